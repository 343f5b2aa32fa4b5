#include "tools/gamepack/game_pack.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/gamepack/identity.h"
#include "tools/gamepack/json_value.h"

namespace gamepack {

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
        if (name.compare(0, kScript.size(), kScript) == 0)
            game->scripts.push_back({true, name.substr(kScript.size()), static_cast<int32_t>(i)});
        if (name.compare(0, kGlobal.size(), kGlobal) == 0) game->globalInit.push_back(static_cast<int32_t>(i));
    }
    const auto& vars = Identity_Variables();
    game->variables = VariablesDesc{};
    game->variables.globals = static_cast<int32_t>(vars.size());
    game->variables.instances = static_cast<int32_t>(vars.size());
    for (size_t i = 0; i < vars.size(); ++i)
        game->variables.entries.push_back({vars[i], -1, static_cast<int32_t>(i), {}});
    game->functions.clear();
    for (const std::string& b : Identity_Builtins()) game->functions.push_back({b, {}});
}

namespace {

bool ReadFile(const std::filesystem::path& path, std::string* out) {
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
    if (!std::filesystem::is_directory(dir, ec)) return files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        if (e.is_regular_file() && e.path().extension() == extension) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The width and height of a PNG from its header; false when it is not one.
bool PngSize(const std::string& png, int32_t* width, int32_t* height) {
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
        fragmentPath.replace_extension(".fsh");
        std::string vertex, fragment;
        if (!ReadFile(vertexPath, &vertex) || !ReadFile(fragmentPath, &fragment)) {
            *error = "cannot read the shader pair of " + vertexPath.string();
            return false;
        }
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
        if (!ReadFile(path, &png) || !PngSize(png, &w, &h)) {
            *error = "cannot read the PNG image " + path.string();
            return false;
        }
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

}  // namespace

bool BuildGameFromSources(const std::string& dir, GameDescription* game, std::string* error) {
    std::ifstream in(dir + "/game.json", std::ios::binary);
    if (!in) {
        *error = "cannot read " + dir + "/game.json";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    JsonValue json;
    std::string parseError;
    if (!ParseJson(ss.str(), &json, &parseError) || json.kind != JsonValue::Kind::Object) {
        *error = dir + "/game.json: " + (parseError.empty() ? "not an object" : parseError);
        return false;
    }
    HeaderDesc& h = game->header;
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
    game->options = OptionsDesc{};
    game->options->flags = 1ull << 4;  // show the cursor
    AddIdentity(game);
    return AddShaders(std::filesystem::path(dir) / "shaders", game, error) &&
           AddTextures(std::filesystem::path(dir) / "textures", game, error);
}

}  // namespace gamepack
