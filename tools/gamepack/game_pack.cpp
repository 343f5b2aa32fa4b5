/*
 * Builds a GameDescription from a folder of sources. BuildGameFromSources reads game.json into the
 * header and default options and fills code, scripts, variables and builtins from the identity
 * tables. It then adds rooms, sounds, shaders, textures, and finally sprites, backgrounds and
 * fonts, stopping at the first failing step with its message in error. Sprite frames, background
 * images and font sheets are gathered into one image list and packed onto texture pages together,
 * and the returned entry indices go back to each item by its position in that list. Sounds are
 * split by audio group: group 0 stays in the game, and other groups and streamed sounds go to
 * bundle files.
 */
#include "tools/gamepack/game_pack.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/gamepack/identity.h"
#include "tools/gamepack/json_value.h"
#include "tools/gamepack/room_json.h"
#include "tools/gamepack/texture_packer.h"

namespace gamepack {

// Replaces code, scripts, global init, variables and functions wholesale; code entries follow the
// identity functions one for one, so script and global-init indices are code indices.
void AddIdentity(GameDescription* game) {
    const auto& functions = Identity_Functions();
    static const std::string kScript = "krl_Script_";
    static const std::string kGlobal = "krl_GlobalScript_";
    game->code.clear();
    game->scripts.clear();
    game->globalInit.clear();
    for (size_t i = 0; i < functions.size(); ++i) {
        const std::string& name = functions[i].name;
        CodeDesc c;
        c.name = name;
        game->code.push_back(c);
        // A name with the script prefix becomes a script named by the remainder, so
        // krl_Script_move gives script move pointing at code entry i.
        if (name.compare(0, kScript.size(), kScript) == 0)
            game->scripts.push_back({true, name.substr(kScript.size()), static_cast<int32_t>(i)});
        if (name.compare(0, kGlobal.size(), kGlobal) == 0) game->globalInit.push_back(static_cast<int32_t>(i));
    }
    const auto& vars = Identity_Variables();
    game->variables = VariablesDesc{};
    // Globals and instances are both set to the full variable count, and each entry carries -1 and
    // its own index.
    game->variables.globals = static_cast<int32_t>(vars.size());
    game->variables.instances = static_cast<int32_t>(vars.size());
    for (size_t i = 0; i < vars.size(); ++i)
        game->variables.entries.push_back({vars[i], -1, static_cast<int32_t>(i), {}});
    game->functions.clear();
    for (const std::string& b : Identity_Builtins()) game->functions.push_back({b, {}});
}

namespace {

// Reads the whole file and accepts only a top-level JSON object; a parse message is prefixed with
// the path, and valid JSON of another kind reports "not an object".
bool ReadJsonFile(const std::string& path, JsonValue* json, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string parseError;
    if (!ParseJson(ss.str(), json, &parseError) || json->kind != JsonValue::Kind::Object) {
        *error = path + ": " + (parseError.empty() ? "not an object" : parseError);
        return false;
    }
    return true;
}

// The rooms listed in game.json ("rooms": file names under the data folder,
// in room index order) and the room order ("room_order", else every room in
// index order).
bool AddRooms(const std::string& dir, const JsonValue& json, GameDescription* game, std::string* error) {
    const JsonValue* rooms = json.Get("rooms");
    if (!rooms) return true;
    if (rooms->kind != JsonValue::Kind::Array) {
        *error = dir + "/game.json: \"rooms\" is not an array";
        return false;
    }
    for (const JsonValue& file : rooms->items) {
        JsonValue room;
        const std::string path = dir + "/" + file.text;
        if (!ReadJsonFile(path, &room, error)) return false;
        RoomDesc desc;
        // The room parser's message is prefixed with the file path, and the first failing room
        // ends the whole load.
        if (!RoomFromJson(room, &desc, error)) {
            *error = path + ": " + *error;
            return false;
        }
        game->rooms.push_back(desc);
    }
    game->header.roomOrder.clear();
    // The room_order numbers are truncated to int32; without the key the order is every loaded
    // room, 0 to n-1.
    if (const JsonValue* order = json.Get("room_order")) {
        for (const JsonValue& i : order->items) game->header.roomOrder.push_back(static_cast<int32_t>(i.number));
    } else {
        for (size_t i = 0; i < game->rooms.size(); ++i) game->header.roomOrder.push_back(static_cast<int32_t>(i));
    }
    return true;
}

// Reads raw bytes; failing to open is the only failure reported.
bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Keeps the part after the last slash or backslash, lowercased: Sounds\Jump.WAV gives jump.wav.
std::string LowerBaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}


bool ReadText(const std::filesystem::path& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    *out = ss.str();
    return true;
}

// The files of a folder with an extension, in name order (none when the
// folder does not exist).
std::vector<std::filesystem::path> FilesWith(const std::filesystem::path& dir, const std::string& extension) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // A folder that does not exist gives an empty list rather than an error.
    if (!std::filesystem::is_directory(dir, ec)) return files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path());
    // Sorting by path makes page and shader order independent of the directory listing order.
    std::sort(files.begin(), files.end());
    return files;
}

// The width and height of a PNG from its header; false when it is not one.
bool PngSize(const std::string& png, int32_t* width, int32_t* height) {
    // Checks bytes 1-3 of the signature, then reads the IHDR width and height as big-endian words
    // at offsets 16 and 20; both must lie in 1..0x7FFF because the entries store them as int16.
    if (png.size() < 24 || png.compare(1, 3, "PNG") != 0) return false;
    auto big = [&png](size_t at) {
        return static_cast<int32_t>(static_cast<uint8_t>(png[at]) << 24 | static_cast<uint8_t>(png[at + 1]) << 16 |
                                    static_cast<uint8_t>(png[at + 2]) << 8 | static_cast<uint8_t>(png[at + 3]));
    };
    *width = big(16);
    *height = big(20);
    return *width > 0 && *height > 0 && *width <= 0x7FFF && *height <= 0x7FFF;
}

// gamedata/shaders: one shader per <name>.vsh and <name>.fsh pair, GLSL.
bool AddShaders(const std::filesystem::path& dir, GameDescription* game, std::string* error) {
    for (const auto& vertexPath : FilesWith(dir, ".vsh")) {
        std::filesystem::path fragmentPath = vertexPath;
        // Each .vsh needs a .fsh with the same stem, and a missing one fails the whole build; a
        // .fsh without a matching .vsh is ignored.
        fragmentPath.replace_extension(".fsh");
        std::string vertex, fragment;
        if (!ReadText(vertexPath, &vertex) || !ReadText(fragmentPath, &fragment)) {
            *error = "cannot read the shader pair of " + vertexPath.string();
            return false;
        }
        // The shader is named by the file stem, so blur.vsh and blur.fsh give blur.
        game->shaders.push_back(GlslShader(vertexPath.stem().string(), vertex, fragment));
    }
    return true;
}

// gamedata/textures: one PNG page per image, a texture-page entry covering
// each, all in the group "Default".
bool AddTextures(const std::filesystem::path& dir, GameDescription* game, std::string* error) {
    const auto files = FilesWith(dir, ".png");
    if (files.empty()) return true;
    TextureGroupDesc group;
    group.name = "Default";
    for (const auto& path : files) {
        std::string png;
        int32_t w = 0, h = 0;
        if (!ReadText(path, &png) || !PngSize(png, &w, &h)) {
            *error = "cannot read the PNG image " + path.string();
            return false;
        }
        // Each PNG is stored whole as its own page, and its entry covers the full image, so the
        // size, crop and full dimensions are all the image size.
        const auto page = static_cast<int16_t>(game->textures.textures.size());
        game->textures.textures.push_back({0, 0, std::vector<uint8_t>(png.begin(), png.end())});
        TexturePageEntryDesc e;
        e.width = e.cropWidth = e.fullWidth = static_cast<int16_t>(w);
        e.height = e.cropHeight = e.fullHeight = static_cast<int16_t>(h);
        e.page = page;
        game->textures.entries.push_back(e);
        group.textures.push_back(page);
    }
    game->textures.groups.push_back(group);
    return true;
}


// Opaque bounds (alpha not 0) of a frame: left, top, right, bottom; false
// when no pixel is opaque.
bool OpaqueBounds(const RgbaImage& img, int32_t b[4]) {
    // The box starts empty (left and top at the image size, right and bottom at -1) and grows over
    // each pixel whose alpha byte is nonzero; bounds are inclusive, so one opaque pixel at (3,5)
    // gives 3,5,3,5.
    b[0] = img.width;
    b[1] = img.height;
    b[2] = b[3] = -1;
    for (int32_t y = 0; y < img.height; ++y)
        for (int32_t x = 0; x < img.width; ++x)
            if ((img.Pixel(x, y) >> 24) != 0) {
                b[0] = std::min(b[0], x);
                b[1] = std::min(b[1], y);
                b[2] = std::max(b[2], x);
                b[3] = std::max(b[3], y);
            }
    return b[2] >= 0;
}

// Copies a full-height strip starting at column x0; x0 + width must stay within img.width.
RgbaImage SubImage(const RgbaImage& img, int32_t x0, int32_t width) {
    RgbaImage out;
    out.width = width;
    out.height = img.height;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(img.height) * 4);
    for (int32_t y = 0; y < img.height; ++y)
        std::copy_n(img.pixels.begin() + (static_cast<ptrdiff_t>(y) * img.width + x0) * 4, width * 4,
                    out.pixels.begin() + static_cast<ptrdiff_t>(y) * width * 4);
    return out;
}

// Side length of the texture pages handed to PackImages.
constexpr int32_t kPageSize = 1024;

// game.json "fonts" (in font index order): {"name", "file" (a TrueType file:
// an absolute path, or one under the data folder), "size" (pixels), "first",
// "last", "bold", "italic"}. Each is rasterised into a glyph sheet that is
// packed with the other images.
bool AddFonts(const JsonValue& json, GameDescription* game, std::vector<RgbaImage>* images,
              std::vector<size_t>* fontImages, std::string* error, const std::string& dir = "") {
    const JsonValue* fonts = json.Get("fonts");
    if (fonts == nullptr || fonts->kind != JsonValue::Kind::Array) return true;
    for (const JsonValue& entry : fonts->items) {
        FontDesc f;
        f.name = entry.TextOr("name", "");
        std::string file = entry.TextOr("file", "");
        // A path not starting with '/' is taken relative to the data folder.
        if (!file.empty() && file[0] != '/') file = dir + "/" + file;
        f.size = static_cast<float>(entry.NumberOr("size", 12));
        f.first = static_cast<int32_t>(entry.NumberOr("first", 32));
        f.last = static_cast<int32_t>(entry.NumberOr("last", 127));
        if (const JsonValue* b = entry.Get("bold"); b != nullptr && b->kind == JsonValue::Kind::Bool) f.bold = b->boolean;
        if (const JsonValue* i = entry.Get("italic"); i != nullptr && i->kind == JsonValue::Kind::Bool)
            f.italic = i->boolean;
        const size_t slash = file.find_last_of('/');
        // The face name is the file name without folder or last extension, so fonts/title.ttf
        // gives title.
        f.face = file.substr(slash == std::string::npos ? 0 : slash + 1);
        const size_t dot = f.face.find_last_of('.');
        if (dot != std::string::npos) f.face.resize(dot);
        RgbaImage sheet;
        // The size is truncated to whole pixels for rendering, while the fractional value stays in
        // f.size for the chunk.
        if (!RasteriseFont(file, static_cast<int32_t>(f.size), f.first, f.last, &sheet, &f.glyphs, error)) return false;
        // Records where this sheet sits in the shared image list, so the packed entry can be given
        // to the font afterwards.
        fontImages->push_back(images->size());
        images->push_back(std::move(sheet));
        game->fonts.push_back(std::move(f));
    }
    return true;
}

// game.json "sprites" (in sprite index order): {"name", "file" (a PNG of
// "frames" frames side by side), "origin": [x, y], "collision": "precise",
// "rectangle" or "rotated", "bbox": "automatic" or "full"}; "backgrounds":
// {"name", "file", and for tilesets "tile": [width, height], "border": [x,
// y], "columns", "tiles"}. Their images are packed onto pages of their own.
bool AddSpritesAndBackgrounds(const std::string& dir, const JsonValue& json, GameDescription* game,
                              std::string* error) {
    std::vector<RgbaImage> images;
    std::vector<std::pair<size_t, size_t>> spriteImages;  // first image, count
    const JsonValue* sprites = json.Get("sprites");
    if (sprites != nullptr && sprites->kind == JsonValue::Kind::Array) {
        for (const JsonValue& entry : sprites->items) {
            RgbaImage strip;
            const std::string file = dir + "/" + entry.TextOr("file", "");
            if (!ReadPng(file, &strip, error)) return false;
            // frames must divide the strip width evenly: a 96-pixel strip with 3 frames gives
            // 32-pixel frames.
            const auto frames = static_cast<int32_t>(entry.NumberOr("frames", 1));
            if (frames < 1 || strip.width % frames != 0) {
                *error = file + ": the width is not a whole number of frames";
                return false;
            }
            SpriteDesc s;
            s.name = entry.TextOr("name", "");
            s.width = strip.width / frames;
            s.height = strip.height;
            if (const JsonValue* o = entry.Get("origin"); o != nullptr && o->items.size() == 2) {
                s.xOrigin = static_cast<int32_t>(o->items[0].number);
                s.yOrigin = static_cast<int32_t>(o->items[1].number);
            }
            const std::string collision = entry.TextOr("collision", "rectangle");
            // Any collision string other than precise or rotated falls back to rectangle (0).
            s.collisionKind = collision == "precise" ? 1 : (collision == "rotated" ? 2 : 0);
            s.bboxMode = entry.TextOr("bbox", "automatic") == "full" ? 1 : 0;
            s.bboxLeft = s.bboxTop = 0;
            s.bboxRight = s.width - 1;
            s.bboxBottom = s.height - 1;
            // box gathers the union of the opaque bounds of every frame.
            int32_t box[4] = {s.width, s.height, -1, -1};
            // Frames are appended one after another, so the first index plus the frame number
            // finds each frame's packed entry.
            spriteImages.emplace_back(images.size(), static_cast<size_t>(frames));
            for (int32_t f = 0; f < frames; ++f) {
                // Frame f is cut from the strip at x = f times the frame width.
                RgbaImage frame = SubImage(strip, f * s.width, s.width);
                int32_t b[4];
                if (OpaqueBounds(frame, b)) {
                    box[0] = std::min(box[0], b[0]);
                    box[1] = std::min(box[1], b[1]);
                    box[2] = std::max(box[2], b[2]);
                    box[3] = std::max(box[3], b[3]);
                }
                // Precise collision keeps one mask per frame, with 1 wherever alpha is nonzero.
                if (s.collisionKind == 1) {
                    std::vector<uint8_t> mask(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
                    for (int32_t y = 0; y < s.height; ++y)
                        for (int32_t x = 0; x < s.width; ++x)
                            mask[static_cast<size_t>(y * s.width + x)] = (frame.Pixel(x, y) >> 24) != 0;
                    s.masks.push_back(std::move(mask));
                }
                images.push_back(std::move(frame));
            }
            // Automatic mode shrinks the box to the opaque union; full mode, or a fully
            // transparent sprite, keeps the whole frame.
            if (s.bboxMode == 0 && box[2] >= 0) {
                s.bboxLeft = box[0];
                s.bboxTop = box[1];
                s.bboxRight = box[2];
                s.bboxBottom = box[3];
            }
            game->sprites.push_back(std::move(s));
        }
    }
    std::vector<size_t> backgroundImages;
    const JsonValue* backgrounds = json.Get("backgrounds");
    if (backgrounds != nullptr && backgrounds->kind == JsonValue::Kind::Array) {
        for (const JsonValue& entry : backgrounds->items) {
            RgbaImage img;
            // A background image is read whole; the tileset fields only describe how it is
            // divided.
            if (!ReadPng(dir + "/" + entry.TextOr("file", ""), &img, error)) return false;
            BackgroundDesc b;
            b.name = entry.TextOr("name", "");
            if (const JsonValue* t = entry.Get("tile"); t != nullptr && t->items.size() == 2) {
                b.tileWidth = static_cast<int32_t>(t->items[0].number);
                b.tileHeight = static_cast<int32_t>(t->items[1].number);
                if (const JsonValue* br = entry.Get("border"); br != nullptr && br->items.size() == 2) {
                    b.tileBorderX = static_cast<int32_t>(br->items[0].number);
                    b.tileBorderY = static_cast<int32_t>(br->items[1].number);
                }
                b.tileColumns = static_cast<int32_t>(entry.NumberOr("columns", 1));
                b.tileCount = static_cast<int32_t>(entry.NumberOr("tiles", 1));
                b.framesPerTile = 1;
                // Tile ids are simply 0 to tiles-1.
                for (int32_t i = 0; i < b.tileCount; ++i) b.tileIds.push_back(static_cast<uint32_t>(i));
            }
            backgroundImages.push_back(images.size());
            images.push_back(std::move(img));
            game->backgrounds.push_back(std::move(b));
        }
    }
    std::vector<size_t> fontImages;
    if (!AddFonts(json, game, &images, &fontImages, error, dir)) return false;
    // With no images at all, packing is skipped and no pages are added.
    if (images.empty()) return true;
    // PackImages gives one entry index per image in input order, and an empty result is treated as
    // an image too large for a page.
    const std::vector<int32_t> entries = PackImages(images, kPageSize, &game->textures);
    if (entries.empty()) {
        *error = "an image is larger than a texture page";
        return false;
    }
    // Entries are handed back by position in the image list, using the first index and count
    // recorded for each sprite.
    for (size_t i = 0; i < spriteImages.size(); ++i)
        for (size_t f = 0; f < spriteImages[i].second; ++f)
            game->sprites[i].frames.push_back(entries[spriteImages[i].first + f]);
    for (size_t i = 0; i < backgroundImages.size(); ++i) game->backgrounds[i].entry = entries[backgroundImages[i]];
    for (size_t i = 0; i < fontImages.size(); ++i) game->fonts[i].entry = entries[fontImages[i]];
    return true;
}


}  // namespace

bool AddSounds(const JsonValue& json, const std::string& dir, GameDescription* game, std::vector<BundleFile>* files,
               std::string* error) {
    // Group names are appended in order, and a sound's group number indexes this list.
    const JsonValue* groups = json.Get("audio_groups");
    if (groups != nullptr && groups->kind == JsonValue::Kind::Array)
        for (const JsonValue& g : groups->items) game->audioGroups.push_back({g.text});
    const JsonValue* sounds = json.Get("sounds");
    // Without sounds there is no audio data, no bundle file and no options bit, but audio_groups
    // are still recorded.
    if (sounds == nullptr || sounds->kind != JsonValue::Kind::Array || sounds->items.empty()) return true;
    // There is always at least one group, even when audio_groups is absent, so group 0 is always
    // valid.
    const size_t groupCount = std::max<size_t>(game->audioGroups.size(), 1);
    std::vector<std::vector<std::vector<uint8_t>>> groupData(groupCount);
    for (const JsonValue& entry : sounds->items) {
        SoundDesc s;
        s.name = entry.TextOr("name", "");
        const std::string file = entry.TextOr("file", "");
        const std::string kind = entry.TextOr("kind", "wav");
        s.volume = static_cast<float>(entry.NumberOr("volume", 1.0));
        s.groupId = static_cast<int32_t>(entry.NumberOr("group", 0));
        // fileName is the lowercased base name and extension its last dot onwards: music/Theme.OGG
        // gives theme.ogg and .ogg.
        s.fileName = LowerBaseName(file);
        const size_t dot = s.fileName.find_last_of('.');
        s.extension = dot == std::string::npos ? "" : s.fileName.substr(dot);
        // The group is checked before the file is read, against audio_groups or the single default
        // group.
        if (s.groupId < 0 || static_cast<size_t>(s.groupId) >= groupCount) {
            *error = "sound " + s.name + ": group " + std::to_string(s.groupId) + " is not in audio_groups";
            return false;
        }
        std::vector<uint8_t> bytes;
        if (!ReadFile(dir + "/" + file, &bytes)) {
            *error = "cannot read " + dir + "/" + file;
            return false;
        }
        if (kind == "wav") {
            s.flags = 0;
        } else if (kind == "ogg") {
            s.flags = 102;
        } else if (kind == "ogg_decoded") {
            s.flags = 103;
        } else if (kind == "stream") {
            s.flags = 100;
            // A streamed sound goes out as a separate bundle file under its file name, and its
            // table slot holds no bytes; with no files list its bytes are dropped.
            if (files != nullptr) files->push_back({s.fileName, bytes});
            bytes.clear();
        } else {
            *error = "sound " + s.name + ": unknown kind " + kind;
            return false;
        }
        auto& table = groupData[static_cast<size_t>(s.groupId)];
        // audioId is the position in the sound's own group table, so ids restart at 0 in every
        // group.
        s.audioId = static_cast<int32_t>(table.size());
        table.push_back(std::move(bytes));
        game->sounds.push_back(s);
    }
    // Group 0's data stays in the game; groups 1 and up become audiogroupN.dat files such as
    // audiogroup1.dat, only when a files list is given.
    game->audioData = groupData[0];
    for (size_t g = 1; g < groupData.size(); ++g)
        if (files != nullptr)
            files->push_back({"audiogroup" + std::to_string(g) + ".dat", WriteAudioGroupFile(groupData[g])});
    if (!game->options) game->options = OptionsDesc{};
    // Reached only after at least one sound was added; options are created if none exist.
    game->options->flags |= 1ull << 2;  // the audio engine
    return true;
}

bool BuildGameFromSources(const std::string& dir, GameDescription* game, std::string* error,
                          std::vector<BundleFile>* files) {
    JsonValue json;
    if (!ReadJsonFile(dir + "/game.json", &json, error)) return false;
    HeaderDesc& h = game->header;
    // Each field keeps its existing value when its key is absent; the display and project names
    // default to the game name just read.
    h.gameName = json.TextOr("name", h.gameName);
    h.displayName = json.TextOr("display_name", h.gameName);
    h.projectName = json.TextOr("project_name", h.gameName);
    h.configName = json.TextOr("config", h.configName);
    h.gameId = static_cast<int32_t>(json.NumberOr("game_id", h.gameId));
    h.version = static_cast<uint8_t>(json.NumberOr("version", h.version));
    h.majorVersion = static_cast<int32_t>(json.NumberOr("major_version", h.majorVersion));
    h.windowWidth = static_cast<int32_t>(json.NumberOr("window_width", h.windowWidth));
    h.windowHeight = static_cast<int32_t>(json.NumberOr("window_height", h.windowHeight));
    h.infoFlags = static_cast<uint32_t>(json.NumberOr("info_flags", h.infoFlags));
    h.gameSpeed = static_cast<float>(json.NumberOr("game_speed", h.gameSpeed));
    h.steamAppId = static_cast<uint32_t>(json.NumberOr("steam_app_id", h.steamAppId));
    h.debugOutputDisabled = static_cast<uint8_t>(json.NumberOr("debug_output_disabled", h.debugOutputDisabled));
    // Options are reset here, discarding any earlier flags, and AddSounds later adds its bit to
    // them.
    game->options = OptionsDesc{};
    game->options->flags = 1ull << 4;  // show the cursor
    AddIdentity(game);
    // The steps run in this order and && stops at the first failure, leaving whatever earlier
    // steps already added in game.
    return AddRooms(dir, json, game, error) && AddSounds(json, dir, game, files, error) &&
           AddShaders(std::filesystem::path(dir) / "shaders", game, error) &&
           AddTextures(std::filesystem::path(dir) / "textures", game, error) &&
           AddSpritesAndBackgrounds(dir, json, game, error);
}

}  // namespace gamepack
