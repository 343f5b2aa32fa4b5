#include "tools/gamepack/game_pack.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tools/gamepack/identity.h"
#include "tools/gamepack/json_value.h"
#include "tools/gamepack/room_json.h"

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
        if (!RoomFromJson(room, &desc, error)) {
            *error = path + ": " + *error;
            return false;
        }
        game->rooms.push_back(desc);
    }
    game->header.roomOrder.clear();
    if (const JsonValue* order = json.Get("room_order")) {
        for (const JsonValue& i : order->items) game->header.roomOrder.push_back(static_cast<int32_t>(i.number));
    } else {
        for (size_t i = 0; i < game->rooms.size(); ++i) game->header.roomOrder.push_back(static_cast<int32_t>(i));
    }
    return true;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::string LowerBaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}


}  // namespace

bool AddSounds(const JsonValue& json, const std::string& dir, GameDescription* game, std::vector<BundleFile>* files,
               std::string* error) {
    const JsonValue* groups = json.Get("audio_groups");
    if (groups != nullptr && groups->kind == JsonValue::Kind::Array)
        for (const JsonValue& g : groups->items) game->audioGroups.push_back({g.text});
    const JsonValue* sounds = json.Get("sounds");
    if (sounds == nullptr || sounds->kind != JsonValue::Kind::Array || sounds->items.empty()) return true;
    const size_t groupCount = std::max<size_t>(game->audioGroups.size(), 1);
    std::vector<std::vector<std::vector<uint8_t>>> groupData(groupCount);
    for (const JsonValue& entry : sounds->items) {
        SoundDesc s;
        s.name = entry.TextOr("name", "");
        const std::string file = entry.TextOr("file", "");
        const std::string kind = entry.TextOr("kind", "wav");
        s.volume = static_cast<float>(entry.NumberOr("volume", 1.0));
        s.groupId = static_cast<int32_t>(entry.NumberOr("group", 0));
        s.fileName = LowerBaseName(file);
        const size_t dot = s.fileName.find_last_of('.');
        s.extension = dot == std::string::npos ? "" : s.fileName.substr(dot);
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
            if (files != nullptr) files->push_back({s.fileName, bytes});
            bytes.clear();
        } else {
            *error = "sound " + s.name + ": unknown kind " + kind;
            return false;
        }
        auto& table = groupData[static_cast<size_t>(s.groupId)];
        s.audioId = static_cast<int32_t>(table.size());
        table.push_back(std::move(bytes));
        game->sounds.push_back(s);
    }
    game->audioData = groupData[0];
    for (size_t g = 1; g < groupData.size(); ++g)
        if (files != nullptr)
            files->push_back({"audiogroup" + std::to_string(g) + ".dat", WriteAudioGroupFile(groupData[g])});
    if (!game->options) game->options = OptionsDesc{};
    game->options->flags |= 1ull << 2;  // the audio engine
    return true;
}

bool BuildGameFromSources(const std::string& dir, GameDescription* game, std::string* error,
                          std::vector<BundleFile>* files) {
    JsonValue json;
    if (!ReadJsonFile(dir + "/game.json", &json, error)) return false;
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
    return AddRooms(dir, json, game, error) && AddSounds(json, dir, game, files, error);
}

}  // namespace gamepack
