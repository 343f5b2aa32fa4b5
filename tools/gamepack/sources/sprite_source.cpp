// gamedata/sprites/<name>.json (one per sprite of sprites.def) and
// gamedata/tilesets.json: sizes, origins, frames, masks and boxes, and the
// art of each, queued for the texture pages.
#include <algorithm>
#include <filesystem>

#include "tools/gamepack/sources/art.h"
#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack_context.h"

namespace gamepack::src {

namespace {

// Opaque bounds (alpha not 0): left, top, right, bottom; false when none.
bool OpaqueBounds(const RgbaImage& img, int32_t b[4]) {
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

// One mask filling the box as an ellipse or a diamond, as the engine fills
// its generated masks.
std::vector<uint8_t> ShapeMask(const SpriteDesc& s, bool diamond) {
    std::vector<uint8_t> mask(static_cast<size_t>(s.width) * static_cast<size_t>(s.height), 0);
    const int32_t cx = (s.bboxLeft + s.bboxRight) / 2, cy = (s.bboxTop + s.bboxBottom) / 2;
    const float rx = static_cast<float>(cx - s.bboxLeft) + 0.5f, ry = static_cast<float>(cy - s.bboxTop) + 0.5f;
    if (rx <= 0.0f || ry <= 0.0f) return mask;
    for (int32_t y = s.bboxTop; y <= s.bboxBottom; ++y)
        for (int32_t x = s.bboxLeft; x <= s.bboxRight; ++x) {
            const float u = static_cast<float>(x - cx) / rx, v = static_cast<float>(y - cy) / ry;
            const bool in = diamond ? std::abs(static_cast<double>(u)) + std::abs(static_cast<double>(v)) < 1.0
                                    : u * u + v * v < 1.0f;
            if (in) mask[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)] = 1;
        }
    return mask;
}

int32_t SpeedType(Fields& f, const char* key) {
    return f.Word(key, "per_second", {"per_second", "per_frame"}) == "per_frame" ? 1 : 0;
}

// Every <name>.json of a folder names an entry of the list.
void NoStraySources(const std::filesystem::path& folder, const std::string& shownFolder, const char* list,
                    const std::function<bool(const std::string&)>& known) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& p : files)
        if (p.extension() == ".json" && !known(p.stem().string()))
            throw PackError(shownFolder + "/" + p.filename().string(), "",
                            "\"" + p.stem().string() + "\" is not in " + list);
}

}  // namespace

void ReadSprites(PackContext& c) {
    const auto& list = c.id.Lists().sprites;
    c.game.sprites.assign(list.size(), SpriteDesc{});
    c.model.sprites.assign(list.size(), SpriteFact{});
    NoStraySources(c.dir / "sprites", c.Shown("sprites"), "sprites.def",
                   [&c](const std::string& name) { return c.id.Sprite(name) >= 0; });
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string relative = "sprites/" + list[i].name + ".json";
        const std::string shown = c.Shown(relative);
        if (!std::filesystem::exists(c.dir / relative))
            throw PackError(shown, "", "missing (every sprite of sprites.def needs a source)");
        const JsonFile file = JsonFile::Load(c.dir / relative, shown);
        Fields f = file.Root().Object();
        SpriteDesc& s = c.game.sprites[i];
        s.name = list[i].name;
        s.width = f.RequiredInt("width", 1, 4096);
        s.height = f.RequiredInt("height", 1, 4096);
        const int32_t frames = f.Int("frames", 1, 1, 1000);
        if (std::optional<Value> origin = f.Optional("origin")) {
            if (origin->IsString()) {
                origin->Word({"centre"});
                s.xOrigin = s.width / 2;
                s.yOrigin = s.height / 2;
            } else {
                const std::vector<Value> xy = origin->Array(2, 2);
                s.xOrigin = xy[0].Int(-16384, 16384);
                s.yOrigin = xy[1].Int(-16384, 16384);
            }
        }
        const std::string mask =
            f.Word("mask", "rectangle", {"rectangle", "rotated", "precise", "ellipse", "diamond"});
        s.collisionKind = mask == "rectangle" ? 0 : mask == "rotated" ? 2 : 1;
        const int32_t group = TextureGroupOrDefault(c, f.Optional("texture_group"));
        s.playbackSpeed = static_cast<float>(f.Number("playback_speed", 30.0, -1000.0, 1000.0));
        s.playbackSpeedType = SpeedType(f, "playback_speed_type");
        std::vector<RgbaImage> images = MakeArt(f.Required("art"), s.width, s.height, frames, (c.dir / relative).parent_path());

        // The box: automatic (opaque pixels of every frame; the whole image
        // when nothing is opaque), full, or given.
        s.bboxLeft = s.bboxTop = 0;
        s.bboxRight = s.width - 1;
        s.bboxBottom = s.height - 1;
        s.bboxMode = 0;
        const std::optional<Value> bbox = f.Optional("bbox");
        if (bbox && bbox->IsArray()) {
            const std::vector<Value> b = bbox->Array(4, 4);
            s.bboxMode = 2;
            s.bboxLeft = b[0].Int(0, s.width - 1);
            s.bboxTop = b[1].Int(0, s.height - 1);
            s.bboxRight = b[2].Int(s.bboxLeft, s.width - 1);
            s.bboxBottom = b[3].Int(s.bboxTop, s.height - 1);
        } else if ((bbox ? bbox->Word({"automatic", "full"}) : "automatic") == "full") {
            s.bboxMode = 1;
        } else {
            int32_t box[4] = {s.width, s.height, -1, -1};
            for (const RgbaImage& img : images) {
                int32_t b[4];
                if (!OpaqueBounds(img, b)) continue;
                box[0] = std::min(box[0], b[0]);
                box[1] = std::min(box[1], b[1]);
                box[2] = std::max(box[2], b[2]);
                box[3] = std::max(box[3], b[3]);
            }
            if (box[2] >= 0) {
                s.bboxLeft = box[0];
                s.bboxTop = box[1];
                s.bboxRight = box[2];
                s.bboxBottom = box[3];
            }
        }
        f.Done();

        if (mask == "precise") {
            for (const RgbaImage& img : images) {
                std::vector<uint8_t> m(static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
                for (int32_t y = 0; y < s.height; ++y)
                    for (int32_t x = 0; x < s.width; ++x)
                        m[static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)] =
                            (img.Pixel(x, y) >> 24) != 0;
                s.masks.push_back(std::move(m));
            }
        } else if (mask == "ellipse" || mask == "diamond") {
            s.masks.push_back(ShapeMask(s, mask == "diamond"));
        }

        s.frames.assign(static_cast<size_t>(frames), -1);
        for (int32_t k = 0; k < frames; ++k)
            c.images[static_cast<size_t>(group)].push_back(
                {std::move(images[static_cast<size_t>(k)]), PendingImage::Owner::Sprite, static_cast<int32_t>(i), k});

        SpriteFact& fact = c.model.sprites[i];
        fact.file = shown;
        fact.frames = frames;
        fact.width = s.width;
        fact.height = s.height;
        fact.xOrigin = s.xOrigin;
        fact.yOrigin = s.yOrigin;
        fact.left = s.bboxLeft;
        fact.top = s.bboxTop;
        fact.right = s.bboxRight;
        fact.bottom = s.bboxBottom;
    }
}

void ReadTilesets(PackContext& c) {
    c.tilesets.clear();
    c.game.backgrounds.clear();
    if (!std::filesystem::exists(c.dir / "tilesets.json")) return;
    const JsonFile file = JsonFile::Load(c.dir / "tilesets.json", c.Shown("tilesets.json"));
    Fields all = file.Root().Object();
    for (auto& [name, value] : all.All()) {
        Fields f = value.Object();
        BackgroundDesc b;
        b.name = name;
        b.transparent = true;
        b.tileWidth = f.RequiredInt("tile_width", 1, 4096);
        b.tileHeight = f.RequiredInt("tile_height", 1, 4096);
        b.tileColumns = f.RequiredInt("columns", 1, 4096);
        b.tileCount = f.RequiredInt("count", 1, 65536);
        b.tileBorderX = f.Int("border_x", 0, 0, 64);
        b.tileBorderY = f.Int("border_y", 0, 0, 64);
        b.framesPerTile = 1;
        for (int32_t t = 0; t < b.tileCount; ++t) b.tileIds.push_back(static_cast<uint32_t>(t));
        const int32_t group = TextureGroupOrDefault(c, f.Optional("texture_group"));
        const int32_t rows = (b.tileCount + b.tileColumns - 1) / b.tileColumns;
        const int32_t width = b.tileColumns * (b.tileWidth + 2 * b.tileBorderX);
        const int32_t height = rows * (b.tileHeight + 2 * b.tileBorderY);
        if (width > 16384 || height > 16384) value.Fail("the tileset image would be larger than 16384 pixels");
        std::vector<RgbaImage> images = MakeArt(f.Required("art"), width, height, 1, c.dir);
        f.Done();
        const auto index = static_cast<int32_t>(c.game.backgrounds.size());
        c.images[static_cast<size_t>(group)].push_back({std::move(images[0]), PendingImage::Owner::Tileset, index, 0});
        c.game.backgrounds.push_back(std::move(b));
        c.tilesets.push_back(name);
    }
}

}  // namespace gamepack::src
