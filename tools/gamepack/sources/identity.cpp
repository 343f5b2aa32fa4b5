/*
 * Checks the identity lists and builds the lookups the pack uses. The Identity constructor first
 * indexes each resource list by name, then verifies object parents, then walks the code table
 * once, binding each event entry to its object and each room code entry to its room. Any bad entry
 * throws PackError naming the list file under the lists' folder and the entry rebuilt in its macro
 * form by EntryText. After construction, lookups are const map searches that return -1 for unknown
 * names. CodeFromName and EventKindType are free helpers that split function names and map event
 * kinds to type numbers.
 */
#include "tools/gamepack/sources/identity.h"

#include <set>

#include "tools/gamepack/sources/json_source.h"

namespace gamepack::src {

namespace {

// A whole, non-negative decimal number; -1 when the text is not one.
int32_t Decimal(const std::string& text) {
    // At most nine digits keeps the value below 10^9, inside int32_t, so the loop cannot overflow.
    // "007" gives 7, while "" or "1a" give -1.
    if (text.empty() || text.size() > 9) return -1;
    int32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Rebuilds the entry in its macro form for error messages; note that EVENT puts the kind before
// the number and ROOMCODE puts the number before the kind. Kinds with no macro form fall back to
// the function name.
std::string EntryText(const IdentityLists::Code& c) {
    switch (c.kind) {
        case IdentityLists::CodeKind::Event: return "EVENT(" + c.owner + ", " + c.what + ", " + c.number + ")";
        case IdentityLists::CodeKind::Script: return "SCRIPT(" + c.owner + ")";
        case IdentityLists::CodeKind::RoomCode: return "ROOMCODE(" + c.owner + ", " + c.number + ", " + c.what + ")";
        case IdentityLists::CodeKind::GlobalScript: return "GLOBAL_SCRIPT(" + c.number + ")";
        case IdentityLists::CodeKind::Other: break;
    }
    return c.function;
}

}  // namespace

// Splits off the prefix: "krl_Script_x" becomes a Script owned by "x", and "krl_GlobalScript_3"
// becomes a GlobalScript with number "3". Any other name becomes Other with empty fields.
IdentityLists::Code CodeFromName(const std::string& function) {
    static const std::string kScript = "krl_Script_", kGlobal = "krl_GlobalScript_";
    if (function.compare(0, kScript.size(), kScript) == 0)
        return {IdentityLists::CodeKind::Script, function, function.substr(kScript.size()), "", ""};
    if (function.compare(0, kGlobal.size(), kGlobal) == 0)
        return {IdentityLists::CodeKind::GlobalScript, function, "", "", function.substr(kGlobal.size())};
    return {IdentityLists::CodeKind::Other, function, "", "", ""};
}

// Matches the kind by exact, case-sensitive name. fixed is the only number allowed for that kind
// (0 for Create, Destroy, CleanUp and PreCreate), or -1 when any number is allowed. An unknown
// kind leaves both outputs untouched and returns false.
bool EventKindType(const std::string& kind, int32_t* type, int32_t* fixedNumber) {
    static const struct {
        const char* name;
        int32_t type, fixed;
    } kKinds[] = {
        {"Create", 0, 0},    {"Destroy", 1, 0},  {"Alarm", 2, -1},      {"Step", 3, -1},
        {"Keyboard", 5, -1}, {"Mouse", 6, -1},   {"Other", 7, -1},      {"Draw", 8, -1},
        {"KeyPress", 9, -1}, {"KeyRelease", 10, -1}, {"CleanUp", 12, 0}, {"PreCreate", 14, 0},
    };
    for (const auto& k : kKinds)
        if (kind == k.name) {
            *type = k.type;
            *fixedNumber = k.fixed;
            return true;
        }
    return false;
}

int32_t Identity::Find(const std::map<std::string, int32_t>& map, const std::string& name) {
    const auto it = map.find(name);
    return it == map.end() ? -1 : it->second;
}

int32_t Identity::RoomCode(int32_t room, int32_t n, bool preCreate) const {
    const auto it = roomCodes_.find({room, n, preCreate});
    return it == roomCodes_.end() ? -1 : it->second;
}

// lists_ is moved in first, so every map below indexes the stored copy. Each map uses the list
// position as the index, and the first duplicate name throws.
Identity::Identity(IdentityLists lists) : lists_(std::move(lists)) {
    auto index = [this](const std::vector<IdentityLists::Resource>& list, const char* file, const char* macro,
                        std::map<std::string, int32_t>* map) {
        for (size_t i = 0; i < list.size(); ++i)
            if (!map->emplace(list[i].name, static_cast<int32_t>(i)).second)
                throw PackError(ListFile(file), std::string(macro) + "(" + list[i].name + ")", "listed twice");
    };
    // Objects are indexed before anything else, because the parent checks and the event entries
    // below look names up in objects_.
    for (size_t i = 0; i < lists_.objects.size(); ++i)
        if (!objects_.emplace(lists_.objects[i].name, static_cast<int32_t>(i)).second)
            throw PackError(ListFile("objects.def"), "OBJECT(" + lists_.objects[i].name + ")", "listed twice");
    index(lists_.rooms, "rooms.def", "ROOM", &rooms_);
    index(lists_.sprites, "sprites.def", "SPRITE", &sprites_);
    index(lists_.sounds, "sounds.def", "SOUND", &sounds_);
    index(lists_.fonts, "fonts.def", "FONT", &fonts_);
    index(lists_.shaders, "shaders.def", "SHADER", &shaders_);
    index(lists_.paths, "paths.def", "PATH", &paths_);
    // Layers map name to ident and carry no index; a duplicate name is reported under the ident of
    // its second entry.
    for (const IdentityLists::Layer& l : lists_.layers)
        if (!layers_.emplace(l.name, l.ident).second)
            throw PackError(ListFile("layers.def"), "LAYER(" + l.ident + ")", "the name \"" + l.name + "\" is listed twice");

    // Parents: a known object or none, and no object its own ancestor.
    for (const IdentityLists::Object& o : lists_.objects)
        if (o.parent != "none" && Object(o.parent) < 0)
            throw PackError(ListFile("objects.def"), "OBJECT(" + o.name + ")", "unknown parent \"" + o.parent + "\"");
    // Follows each parent chain up to "none". Every parent is known after the check above, so
    // Object(p) is not -1 here, and reaching a name already seen means a loop, e.g. A -> B -> A.
    for (const IdentityLists::Object& o : lists_.objects) {
        std::set<std::string> seen = {o.name};
        for (std::string p = o.parent; p != "none"; p = lists_.objects[static_cast<size_t>(Object(p))].parent)
            if (!seen.insert(p).second)
                throw PackError(ListFile("objects.def"), "OBJECT(" + o.name + ")", "its parents loop back to " + p);
    }

    // One event list per object, in objects.def order, so Events()[i] belongs to object i.
    events_.assign(lists_.objects.size(), {});
    std::set<std::string> functions;
    for (size_t i = 0; i < lists_.code.size(); ++i) {
        const IdentityLists::Code& c = lists_.code[i];
        const auto codeIndex = static_cast<int32_t>(i);
        auto fail = [&](const std::string& what) { throw PackError(ListFile("functions.def"), EntryText(c), what); };
        // Function names must be unique across the whole table, whatever their kind.
        if (!functions.insert(c.function).second) fail("listed twice");
        if (c.kind == IdentityLists::CodeKind::Event) {
            const int32_t object = Object(c.owner);
            if (object < 0) fail("unknown object \"" + c.owner + "\"");
            int32_t type = 0, fixed = 0;
            if (!EventKindType(c.what, &type, &fixed)) fail("unknown event kind \"" + c.what + "\"");
            const int32_t n = Decimal(c.number);
            if (n < 0) fail("the event number is not a whole number");
            // A kind with a fixed number rejects any other number: a Create event with n 1 fails,
            // while Step accepts any n.
            if (fixed >= 0 && n != fixed) fail("a " + c.what + " event has the number " + std::to_string(fixed));
            // The duplicate check is a linear scan of this object's events by (type, number). The
            // code index stored with each event is its position in lists_.code.
            for (const EventEntry& e : events_[static_cast<size_t>(object)])
                if (e.type == type && e.number == n) fail("the object has this event twice");
            events_[static_cast<size_t>(object)].push_back({type, n, codeIndex});
        } else if (c.kind == IdentityLists::CodeKind::RoomCode) {
            const int32_t room = Room(c.owner);
            if (room < 0) fail("unknown room \"" + c.owner + "\"");
            if (c.what != "Create" && c.what != "PreCreate") fail("the kind is Create or PreCreate");
            const int32_t n = Decimal(c.number);
            if (n < 0) fail("the code number is not a whole number");
            // The key is (room index, n, whether the kind is PreCreate), and the value is the
            // entry's position in the code table.
            roomCodes_[{room, n, c.what == "PreCreate"}] = codeIndex;
        } else if (c.kind == IdentityLists::CodeKind::GlobalScript) {
            // Global script numbers are only checked for form; nothing is indexed for them.
            if (Decimal(c.number) < 0) fail("the number is not a whole number");
        }
    }
}

}  // namespace gamepack::src
