#include "tools/gamepack/sources/rules.h"

#include <algorithm>
#include <cmath>

#include "tools/gamepack/sources/json_source.h"

namespace gamepack::src {

// The data contract of the game, one row per rule. Rows for the figures of
// each puzzle (no two pickable figures overlapping) come with the puzzles
// that place them.
const std::vector<Rule>& GameRules() {
    // The puzzle rooms: each has the "Background" layer whose colour the code
    // reads as the room's background colour.
    static const std::vector<std::string> puzzleRooms = {
        "Tutorial",      "MullerLyer", "HermannGrid",     "Zollner",         "ColorContrast", "Ebbinghaus",
        "CheckerShadow", "TLine",      "IllusoryContour", "AnomalousMotion", "Ponzo",         "Shuffle",
        "Poggendorff",   "Watercolor", "Cornsweet",       "FlashLag",        "Jastrow",       "Ehrenstein",
        "CafeWall",      "Munker",     "UltimateShuffle"};
    static const std::vector<Rule> rules = {
        {"fixed indices", RuleKind::FixedIndices, {}, {}, {}, ""},
        {"frame counts", RuleKind::FrameCounts, {}, {}, {}, ""},
        {"room codes bound", RuleKind::RoomCodesBound, {}, {}, {}, ""},

        // The layers the code looks up by name, in the rooms whose code does.
        {"puzzle rooms have a Background layer", RuleKind::RoomHasLayer, puzzleRooms, {}, {}, "Background"},
        // A room's "Background" colour is its background colour as the code
        // reads it; the layer is hidden only where a fill in front covers it
        // (colour contrast, the tutorial), to spare a window-sized pass.
        {"a hidden Background lies under an opaque fill", RuleKind::HiddenUnderFill, puzzleRooms, {}, {}, "Background"},
        {"Hermann grid layer Bg", RuleKind::RoomHasLayer, {"HermannGrid"}, {}, {}, "Bg"},
        {"Hermann grid layer Depth_0", RuleKind::RoomHasLayer, {"HermannGrid"}, {}, {}, "Depth_0"},
        {"checker shadow layer Background_Moving",
         RuleKind::RoomHasLayer,
         {"CheckerShadow"},
         {},
         {},
         "Background_Moving"},
        {"checker shadow layer Background_Radial",
         RuleKind::RoomHasLayer,
         {"CheckerShadow"},
         {},
         {},
         "Background_Radial"},
        {"checker shadow layer Background_Finish",
         RuleKind::RoomHasLayer,
         {"CheckerShadow"},
         {},
         {},
         "Background_Finish"},
        {"checker shadow layer Foreground_Blocker",
         RuleKind::RoomHasLayer,
         {"CheckerShadow"},
         {},
         {},
         "Foreground_Blocker"},
        {"colour stage layer Backgrounds_1",
         RuleKind::RoomHasLayer,
         {"ColorContrast", "Tutorial"},
         {},
         {},
         "Backgrounds_1"},
        {"Munker layer Lines", RuleKind::RoomHasLayer, {"Munker"}, {}, {}, "Lines"},
        {"anomalous motion layer L_Flashlight", RuleKind::RoomHasLayer, {"AnomalousMotion"}, {}, {}, "L_Flashlight"},
        {"Zollner layer ForegroundHard", RuleKind::RoomHasLayer, {"Zollner"}, {}, {}, "ForegroundHard"},
        {"Ehrenstein layer Orbison", RuleKind::RoomHasLayer, {"Ehrenstein"}, {}, {}, "Orbison"},
        {"menu layer Cubes", RuleKind::RoomHasLayer, {"LevelSelect", "KeyMap"}, {}, {}, "Cubes"},

        // The code looks the clip uniforms up on sh_clip and uses the
        // handles with sh_clip_outside too.
        {"clip shaders share their uniform order",
         RuleKind::SharedUniformOrder,
         {},
         {},
         {"sh_clip", "sh_clip_outside"}},

        // Each room's controller or manager runs the room.
        {"start-up room holds the game manager", RuleKind::RoomHoldsObjects, {"Startup"}, {"o_KESTRAVO"}},
        {"level select holds its menu", RuleKind::RoomHoldsObjects, {"LevelSelect"}, {"o_levelselect"}},
        {"key map holds its menu", RuleKind::RoomHoldsObjects, {"KeyMap"}, {"o_keymapmenu"}},
        {"end screen holds its manager", RuleKind::RoomHoldsObjects, {"EndScreen"}, {"o_thankyou"}},
        {"Tutorial holds its controllers",
         RuleKind::RoomHoldsObjects,
         {"Tutorial"},
         {"o_shapescontroller", "o_tutorialcolorcontroller"}},
        {"MullerLyer holds its controller", RuleKind::RoomHoldsObjects, {"MullerLyer"}, {"o_mullerlyercontrol"}},
        {"HermannGrid holds its controller", RuleKind::RoomHoldsObjects, {"HermannGrid"}, {"o_hermanncontroller"}},
        {"Zollner holds its controller", RuleKind::RoomHoldsObjects, {"Zollner"}, {"o_zollnercontroller"}},
        {"ColorContrast holds its controller", RuleKind::RoomHoldsObjects, {"ColorContrast"}, {"o_colorcontroller"}},
        {"Ebbinghaus holds its controller", RuleKind::RoomHoldsObjects, {"Ebbinghaus"}, {"o_ebbinghauscontroller"}},
        {"CheckerShadow holds its controller", RuleKind::RoomHoldsObjects, {"CheckerShadow"}, {"o_checkercontrol"}},
        {"TLine holds its controller", RuleKind::RoomHoldsObjects, {"TLine"}, {"o_tcontroller"}},
        {"IllusoryContour holds its controller", RuleKind::RoomHoldsObjects, {"IllusoryContour"}, {"o_contourcontrol"}},
        {"AnomalousMotion holds its controller",
         RuleKind::RoomHoldsObjects,
         {"AnomalousMotion"},
         {"o_anomalouscontrol"}},
        {"Ponzo holds its controller", RuleKind::RoomHoldsObjects, {"Ponzo"}, {"o_ponzocontroller"}},
        {"shuffle rooms hold their starter",
         RuleKind::RoomHoldsObjects,
         {"Shuffle", "UltimateShuffle"},
         {"o_enableshuffle"}},
        {"Poggendorff holds its controller", RuleKind::RoomHoldsObjects, {"Poggendorff"}, {"o_poggencontrol"}},
        {"Watercolor holds its controller", RuleKind::RoomHoldsObjects, {"Watercolor"}, {"o_watercontroller"}},
        {"Cornsweet holds its controller", RuleKind::RoomHoldsObjects, {"Cornsweet"}, {"o_corncontroller"}},
        {"FlashLag holds its controller", RuleKind::RoomHoldsObjects, {"FlashLag"}, {"o_flashcontrol"}},
        {"Jastrow holds its controller", RuleKind::RoomHoldsObjects, {"Jastrow"}, {"o_jastrovcontroller"}},
        {"Ehrenstein holds its controller", RuleKind::RoomHoldsObjects, {"Ehrenstein"}, {"o_ehrencontroller"}},
        {"CafeWall holds its controller", RuleKind::RoomHoldsObjects, {"CafeWall"}, {"o_cafewallcontroller"}},
        {"Munker holds its controller", RuleKind::RoomHoldsObjects, {"Munker"}, {"o_munkercontroller"}},

        // Mended: figures whose hit boxes overlap took one click as two picks
        // (two judgements, points lost twice); pickable figures must lie
        // apart. The box is the one the figure's Create gives it, from the
        // hit box list where it is fixed.
        {"checker-shadow squares lie apart", RuleKind::NoOverlap, {"CheckerShadow"}, {"o_checkergridsquare"}},
        {"colour-contrast figures lie apart", RuleKind::NoOverlap, {"ColorContrast"}, {"o_colorparent"}},
        // The tutorial's squares and its colour figures are never in play
        // together: each kind lies apart from its own.
        {"tutorial squares lie apart", RuleKind::NoOverlap, {"Tutorial"}, {"o_shape"}},
        {"tutorial colour figures lie apart", RuleKind::NoOverlap, {"Tutorial"}, {"o_colortut"}},
        {"Ebbinghaus figures lie apart", RuleKind::NoOverlap, {"Ebbinghaus"}, {"o_ebbinghaus"}},
        // A Mueller-Lyer line is pickable along the room's whole height:
        // the lines lie apart side by side.
        {"Mueller-Lyer lines lie apart",
         RuleKind::NoOverlap,
         {"MullerLyer"},
         {"o_MLline"},
         {},
         {},
         {-55, -9999, 55, 9999}},
        {"illusory-contour figures lie apart", RuleKind::NoOverlap, {"IllusoryContour"}, {"o_contourobject"}},
        {"Ehrenstein figures lie apart", RuleKind::NoOverlap, {"Ehrenstein"}, {"o_ehrenstein"}},
        // A Jastrow band's box is widest with the longer arcs or the size
        // pulse (110 past its listed right edge, 450) and tallest with the
        // thin band (15 above its listed top, 65 up).
        {"Jastrow bands lie apart",
         RuleKind::NoOverlap,
         {"Jastrow"},
         {"o_jastrovobject"},
         {},
         {},
         {},
         {0, 15, 110, 0}},
        // The controller moves the Ponzo bars onto its rings; the room places
        // them where the rings put them when the turn drawn is 0.
        {"Ponzo bars lie apart", RuleKind::NoOverlap, {"Ponzo"}, {"o_ponzotarget"}},
        // A T-line figure's box runs 92 either side and from 15 above its
        // position to 15 below its stem; the figure starts up to 20 off its
        // place and the faker moves up by up to 60 (20 x the largest
        // multiplier), so the boxes below hold all of that.
        {"T-line figures lie apart",
         RuleKind::NoOverlap,
         {"TLine"},
         {"o_tline"},
         {},
         {},
         {-112, -95, 112, 185}},
        // A Zollner line is pickable along the room's whole height, from 45
        // at most left of it to 41 at most right of it.
        {"Zollner lines lie apart",
         RuleKind::NoOverlap,
         {"Zollner"},
         {"o_zollnerarrow"},
         {},
         {},
         {-45, -720, 41, 720}},
        // The Poggendorff lines' listed box is the one of a line laid out
        // level (the turned boxes of parallel lines lie apart as well); the
        // cafe-wall rows stack.
        {"Poggendorff lines lie apart", RuleKind::NoOverlap, {"Poggendorff"}, {"o_poggenline"}},
        {"cafe-wall rows lie apart", RuleKind::NoOverlap, {"CafeWall"}, {"o_cafewall"}},
        // Munker bars are pickable along the room's whole height, from 20
        // pixels left of the bar to 20 right of its 80-pixel segments.
        {"Munker bars lie apart", RuleKind::NoOverlap, {"Munker"}, {"o_munkerline"}, {}, {}, {-20, -9999, 100, 9999}},
        {"watercolour figures lie apart", RuleKind::NoOverlap, {"Watercolor"}, {"o_watercolor"}},
    };
    return rules;
}

namespace {

struct ListedBox {
    const char* object;
    int32_t left, top, right, bottom;
};

// The game's fixed hit boxes; the game's code reads the same list.
constexpr ListedBox kListedBoxes[] = {
#define HITBOX(object, left, top, right, bottom) {#object, left, top, right, bottom},
#include "game/identity/hitboxes.def"
#undef HITBOX
};

}  // namespace

bool ListedHitBox(const Identity& identity, const std::string& object, std::vector<int32_t>* box) {
    const auto& objects = identity.Lists().objects;
    std::string name = object;
    // A parent loop is refused when the lists are read; the bound only
    // keeps a broken list from hanging here.
    for (size_t depth = 0; depth <= objects.size() && name != "none"; ++depth) {
        for (const ListedBox& b : kListedBoxes)
            if (name == b.object) {
                *box = {b.left, b.top, b.right, b.bottom};
                return true;
            }
        const int32_t index = identity.Object(name);
        if (index < 0) return false;
        name = objects[static_cast<size_t>(index)].parent;
    }
    return false;
}

namespace {

[[noreturn]] void Broken(const Rule& rule, const std::string& file, const std::string& what) {
    throw PackError(file, "rule \"" + rule.name + "\"", what);
}

std::string RulesFile() { return "tools/gamepack/sources/rules.cpp"; }

// A room, object or shader a row names; a name the lists do not hold breaks
// the row itself.
int32_t Named(const Rule& rule, int32_t index, const char* kind, const std::string& name) {
    if (index < 0) Broken(rule, RulesFile(), "names the unknown " + std::string(kind) + " \"" + name + "\"");
    return index;
}

template <typename Entry>
void Dense(const Rule& rule, const Identity& id, const std::vector<Entry>& list, const char* file, const char* macro) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].index != static_cast<int32_t>(i))
            Broken(rule, id.ListFile(file),
                   std::string(macro) + "(" + std::to_string(list[i].index) + ", " + list[i].name +
                       ") stands at position " + std::to_string(i) + "; the list must be dense and ascending from 0");
}

struct Box {
    double left, top, right, bottom;
    bool closed = false;  // edges belong to the box
};

// An instance's hit box in the room: the box of its object's sprite or mask,
// moved to the instance and scaled about the origin (rotation left out).
bool HitBox(const PackModel& m, const Rule& rule, const InstanceFact& i, Box* box) {
    std::vector<int32_t> edges = rule.box;
    const std::string& object = m.identity->Lists().objects[static_cast<size_t>(i.object)].name;
    if (edges.size() != 4 && ListedHitBox(*m.identity, object, &edges) && rule.grow.size() == 4) {
        edges[0] -= rule.grow[0];
        edges[1] -= rule.grow[1];
        edges[2] += rule.grow[2];
        edges[3] += rule.grow[3];
    }
    if (edges.size() == 4) {
        *box = {i.x + static_cast<double>(edges[0]), i.y + static_cast<double>(edges[1]),
                i.x + static_cast<double>(edges[2]), i.y + static_cast<double>(edges[3]), true};
        return true;
    }
    const int32_t sprite = m.objectSprite[static_cast<size_t>(i.object)];
    if (sprite < 0) return false;
    const SpriteFact& s = m.sprites[static_cast<size_t>(sprite)];
    double x0 = i.x + (s.left - s.xOrigin) * i.scaleX, x1 = i.x + (s.right + 1 - s.xOrigin) * i.scaleX;
    double y0 = i.y + (s.top - s.yOrigin) * i.scaleY, y1 = i.y + (s.bottom + 1 - s.yOrigin) * i.scaleY;
    *box = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    return true;
}

void CheckRule(const Rule& rule, const PackModel& m) {
    const Identity& id = *m.identity;
    const IdentityLists& lists = id.Lists();
    std::vector<int32_t> rooms, objects;
    for (const std::string& r : rule.rooms) rooms.push_back(Named(rule, id.Room(r), "room", r));
    for (const std::string& o : rule.objects) objects.push_back(Named(rule, id.Object(o), "object", o));
    auto holds = [&](int32_t room, int32_t object) {
        const auto& in = m.rooms[static_cast<size_t>(room)].instances;
        return std::any_of(in.begin(), in.end(), [object](const InstanceFact& i) { return i.object == object; });
    };
    auto isNamedObject = [&](int32_t object) {
        return std::find(objects.begin(), objects.end(), object) != objects.end();
    };
    switch (rule.kind) {
        case RuleKind::FixedIndices: {
            for (size_t i = 0; i < lists.objects.size(); ++i)
                if (lists.objects[i].index != static_cast<int32_t>(i))
                    Broken(rule, id.ListFile("objects.def"),
                           "OBJECT(" + std::to_string(lists.objects[i].index) + ", " + lists.objects[i].name +
                               ") stands at position " + std::to_string(i) +
                               "; the list must be dense and ascending from 0");
            Dense(rule, id, lists.rooms, "rooms.def", "ROOM");
            Dense(rule, id, lists.sprites, "sprites.def", "SPRITE");
            Dense(rule, id, lists.sounds, "sounds.def", "SOUND");
            Dense(rule, id, lists.fonts, "fonts.def", "FONT");
            Dense(rule, id, lists.shaders, "shaders.def", "SHADER");
            Dense(rule, id, lists.paths, "paths.def", "PATH");
            break;
        }
        case RuleKind::FrameCounts:
            for (size_t i = 0; i < lists.sprites.size(); ++i)
                if (m.sprites[i].frames < lists.sprites[i].minFrames)
                    Broken(rule, m.sprites[i].file,
                           "the sprite has " + std::to_string(m.sprites[i].frames) +
                               " frames; sprites.def asks for at least " + std::to_string(lists.sprites[i].minFrames));
            break;
        case RuleKind::RoomCodesBound:
            for (const auto& [key, code] : id.RoomCodes())
                if (m.boundRoomCodes.count(key) == 0) {
                    const auto& [room, n, pre] = key;
                    Broken(rule, m.rooms[static_cast<size_t>(room)].file,
                           "nothing binds ROOMCODE(" + lists.rooms[static_cast<size_t>(room)].name + ", " +
                               std::to_string(n) + ", " + (pre ? "PreCreate" : "Create") + ") (code index " +
                               std::to_string(code) + ")");
                }
            break;
        case RuleKind::RoomHoldsObjects:
            for (int32_t room : rooms)
                for (size_t k = 0; k < objects.size(); ++k)
                    if (!holds(room, objects[k]))
                        Broken(rule, m.rooms[static_cast<size_t>(room)].file, "the room places no " + rule.objects[k]);
            break;
        case RuleKind::RoomHasLayer: {
            if (!id.HasLayer(rule.layer)) Broken(rule, RulesFile(), "names the unknown layer \"" + rule.layer + "\"");
            std::vector<int32_t> need = rooms;
            if (rule.rooms.empty())
                for (size_t r = 0; r < m.rooms.size(); ++r)
                    for (int32_t o : objects)
                        if (holds(static_cast<int32_t>(r), o)) {
                            need.push_back(static_cast<int32_t>(r));
                            break;
                        }
            for (int32_t room : need) {
                const auto& layers = m.rooms[static_cast<size_t>(room)].layers;
                if (std::find(layers.begin(), layers.end(), rule.layer) == layers.end())
                    Broken(rule, m.rooms[static_cast<size_t>(room)].file,
                           "the room has no layer \"" + rule.layer + "\"");
            }
            break;
        }
        case RuleKind::HiddenUnderFill: {
            if (!id.HasLayer(rule.layer)) Broken(rule, RulesFile(), "names the unknown layer \"" + rule.layer + "\"");
            std::vector<int32_t> check = rooms;
            if (rule.rooms.empty())
                for (size_t r = 0; r < m.rooms.size(); ++r) check.push_back(static_cast<int32_t>(r));
            for (int32_t room : check) {
                const RoomFact& r = m.rooms[static_cast<size_t>(room)];
                for (const LayerFact& hidden : r.layerFacts) {
                    if (hidden.name != rule.layer || hidden.visible) continue;
                    const bool covered = std::any_of(r.layerFacts.begin(), r.layerFacts.end(), [&](const LayerFact& l) {
                        return l.opaqueFill && l.depth < hidden.depth;
                    });
                    if (!covered)
                        Broken(rule, r.file,
                               "the layer \"" + rule.layer +
                                   "\" is hidden, but no visible opaque colour fill lies in front of it");
                }
            }
            break;
        }
        case RuleKind::SharedUniformOrder: {
            std::vector<int32_t> shaders;
            for (const std::string& s : rule.shaders) shaders.push_back(Named(rule, id.Shader(s), "shader", s));
            for (size_t k = 1; k < shaders.size(); ++k) {
                const ShaderFact& first = m.shaders[static_cast<size_t>(shaders[0])];
                const ShaderFact& other = m.shaders[static_cast<size_t>(shaders[k])];
                if (other.uniforms != first.uniforms) {
                    auto list = [](const std::vector<std::string>& u) {
                        std::string s;
                        for (const std::string& n : u) s += (s.empty() ? "" : ", ") + n;
                        return "(" + s + ")";
                    };
                    Broken(rule, other.file,
                           "the uniforms " + list(other.uniforms) + " differ from " + rule.shaders[0] + "'s " +
                               list(first.uniforms));
                }
            }
            break;
        }
        case RuleKind::NoOverlap: {
            std::vector<int32_t> where = rooms;
            if (rule.rooms.empty())
                for (size_t r = 0; r < m.rooms.size(); ++r) where.push_back(static_cast<int32_t>(r));
            for (int32_t room : where) {
                const RoomFact& rf = m.rooms[static_cast<size_t>(room)];
                std::vector<std::pair<const InstanceFact*, Box>> boxes;
                for (const InstanceFact& i : rf.instances) {
                    Box b;
                    if (isNamedObject(i.object) && HitBox(m, rule, i, &b)) boxes.emplace_back(&i, b);
                }
                for (size_t a = 0; a < boxes.size(); ++a)
                    for (size_t b = a + 1; b < boxes.size(); ++b) {
                        const Box &p = boxes[a].second, &q = boxes[b].second;
                        const bool apart = p.closed && q.closed
                                               ? p.right < q.left || q.right < p.left || p.bottom < q.top ||
                                                     q.bottom < p.top
                                               : p.right <= q.left || q.right <= p.left || p.bottom <= q.top ||
                                                     q.bottom <= p.top;
                        if (!apart)
                            Broken(rule, rf.file,
                                   "the hit boxes of " + boxes[a].first->path + " and " + boxes[b].first->path +
                                       " overlap");
                    }
            }
            break;
        }
    }
}

}  // namespace

void CheckRules(const std::vector<Rule>& rules, const PackModel& model, bool listsOnly) {
    for (const Rule& rule : rules)
        if ((rule.kind == RuleKind::FixedIndices) == listsOnly) CheckRule(rule, model);
}

}  // namespace gamepack::src
