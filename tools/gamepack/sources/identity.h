// The identity lists as gamepack sees them: the entries of the .def files
// (IdentityLists, filled by including the lists, see identity_lists.inc) and
// what the pack looks names up in (Identity: checked, with name maps, event
// tables and room code bindings).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace gamepack::src {

struct IdentityLists {
    struct Object {
        int32_t index;
        std::string name;
        std::string parent;  // an object name or "none"
        bool persistent;
    };
    struct Resource {
        int32_t index;
        std::string name;
        int32_t minFrames = 0;  // sprites only
    };
    struct Layer {
        std::string ident;
        std::string name;
    };
    enum class CodeKind { Event, Script, RoomCode, GlobalScript, Other };
    // One entry of the compiled function table, in code-index order.
    struct Code {
        CodeKind kind;
        std::string function;  // krl_Object_o_x_Step_0, krl_Script_x, krl_RoomCC_R_3_Create, ...
        std::string owner;     // the object, the script name or the room
        std::string what;      // event kind (Create, Step, ...) or room code kind (Create, PreCreate)
        std::string number;    // the n of the entry as written
    };

    std::vector<Object> objects;
    std::vector<Resource> rooms, sprites, sounds, fonts, shaders, paths;
    std::vector<Layer> layers;
    std::vector<Code> code;
    std::vector<std::string> variables, builtinVariables, builtins;
    // Where the lists live, for messages ("game/identity").
    std::string folder = "game/identity";
};

// The game's own lists (game/identity/*.def), compiled into gamepack.
IdentityLists GameIdentityLists();

// An entry of the older single-entry list form (CODE_FUNCTION(name, form)):
// krl_Script_ and krl_GlobalScript_ names are scripts and global code, any
// other name plain code that no table refers to.
IdentityLists::Code CodeFromName(const std::string& function);

struct EventEntry {
    int32_t type = 0;
    int32_t number = 0;
    int32_t codeIndex = 0;
};

// The lists, checked and indexed. Building it fails (PackError naming the
// list file) on an entry that names an unknown object or room, an unknown
// event kind, a number that is not one, a parent loop or a name listed twice.
// Indices are not checked here: the "fixed indices" rule does that.
class Identity {
public:
    explicit Identity(IdentityLists lists);

    const IdentityLists& Lists() const { return lists_; }

    // -1 when the name is not in the list.
    int32_t Object(const std::string& name) const { return Find(objects_, name); }
    int32_t Room(const std::string& name) const { return Find(rooms_, name); }
    int32_t Sprite(const std::string& name) const { return Find(sprites_, name); }
    int32_t Sound(const std::string& name) const { return Find(sounds_, name); }
    int32_t Font(const std::string& name) const { return Find(fonts_, name); }
    int32_t Shader(const std::string& name) const { return Find(shaders_, name); }
    int32_t Path(const std::string& name) const { return Find(paths_, name); }
    bool HasLayer(const std::string& name) const { return layers_.count(name) != 0; }

    // The events of each object (by object index), in list order.
    const std::vector<std::vector<EventEntry>>& Events() const { return events_; }
    // The code index of ROOMCODE(room, n, Create or PreCreate); -1 when none.
    int32_t RoomCode(int32_t room, int32_t n, bool preCreate) const;
    // Every ROOMCODE entry: (room index, n, preCreate) -> code index.
    const std::map<std::tuple<int32_t, int32_t, bool>, int32_t>& RoomCodes() const { return roomCodes_; }

    // The list file a message about a list names, e.g. "game/identity/objects.def".
    std::string ListFile(const char* list) const { return lists_.folder + "/" + list; }

private:
    static int32_t Find(const std::map<std::string, int32_t>& map, const std::string& name);

    IdentityLists lists_;
    std::map<std::string, int32_t> objects_, rooms_, sprites_, sounds_, fonts_, shaders_, paths_;
    std::map<std::string, std::string> layers_;  // name -> ident
    std::vector<std::vector<EventEntry>> events_;
    std::map<std::tuple<int32_t, int32_t, bool>, int32_t> roomCodes_;
};

// Event kind name -> (type, fixed number or -1 when the entry's n is the number).
bool EventKindType(const std::string& kind, int32_t* type, int32_t* fixedNumber);

}  // namespace gamepack::src
