// The layer family's builtins on a bare running room: registration order,
// argument-count messages, default results, and the behaviours scripts see.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/background.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/room/layer.h"
#include "engine/room/layer_builtins.h"
#include "engine/room/room.h"
#include "engine/runner/lifecycle.h"
#include "engine/script/builtin_registry.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace room_layer_builtins_test {

namespace {

using test_support::CallBuiltin;
using test_support::Str;

// Wraps a double as a script real so argument lists stay short; ids, depths, flags and booleans
// are all passed this way.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// Each test gets a fresh room made current, the layer builtins registered, and the main console
// pointed at a capture, so printed text can be compared exactly and whole.
class LayerBuiltinsTest : public EngineTest {
protected:
    // The base setup runs first, and the header flag is raised before registration. The room is
    // made current before any builtin runs, since the builtins' messages speak of the current
    // room.
    void SetUp() override {
        EngineTest::SetUp();
        Header_StateForLoad().format2 = true;
        // After this the registry holds exactly the names in kOrder, as
        // RegistrarListsTheFamilyInOrder checks by walking every slot.
        InitLayerFunctions();
        room_ = new CRoom();
        Room_SetCurrent(room_);
        // The real console is kept so TearDown can put it back; until then every console line a
        // builtin writes lands in console_.text.
        saved_ = MainConsole;
        MainConsole = &console_;
    }
    // Undoes SetUp in reverse. The global tile mask goes back to 0x7FFFFFFF, the value
    // tilemap_get_global_mask reads in a fresh test, because
    // DrawTileRefusesUnknownTilesetsAndIndices lowers it.
    void TearDown() override {
        Tilemap_SetGlobalMask(0x7FFFFFFF);
        MainConsole = saved_;
        // The current-room pointer is cleared before the room is deleted, so it never points at
        // freed memory.
        Room_SetCurrent(nullptr);
        delete room_;
        Header_StateForLoad().format2 = false;
        EngineTest::TearDown();
    }

    // Calls a builtin and gives its result as a real (NaN when not a number).
    double Num(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = CallBuiltin(name, std::move(args));
        // A Bool result counts as a number, so boolean results compare as 0 or 1 against expected
        // reals.
        const bool number = r.is(ValueKind::Real) || r.is(ValueKind::Bool);
        // NaN equals nothing, so a string or array result makes any EXPECT_EQ against a number
        // fail instead of passing by chance.
        const double value = number ? r.real : std::nan("");
        // The real has been copied out, so the result can be released here.
        ScriptValue_Free(&r);
        return value;
    }
    // An array result as reals; empty for anything else.
    std::vector<double> Arr(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = CallBuiltin(name, std::move(args));
        std::vector<double> out;
        // Only row 0 is read. An array with no rows gives an empty vector, which is what
        // layer_get_all_elements yields once its layer is emptied.
        if (r.is(ValueKind::Array)) {
            if (r.arr->rowCount > 0)
                for (int32_t i = 0; i < r.arr->rows[0].length; ++i) out.push_back(r.arr->rows[0].values[i].real);
        } else {
            // A non-array result gives one NaN, not an empty vector. A builtin answering -1 as a
            // plain number therefore never matches the one-element array {-1} that
            // layer_get_id_at_depth returns.
            out.push_back(std::nan(""));
        }
        ScriptValue_Free(&r);
        return out;
    }
    // Gives the string result, or a marker that no layer name can equal when the result is not
    // text.
    std::string Text(const char* name, std::vector<ScriptValue> args) {
        ScriptValue r = CallBuiltin(name, std::move(args));
        std::string out = r.is(ValueKind::String) ? ScriptValue_Text(&r) : "<not text>";
        ScriptValue_Free(&r);
        return out;
    }
    // Makes an instance of no object (-1) at the given depth, filed in the room's depth order and
    // in the id map, so builtins can look it up by ids such as 100001.
    CInstance* Make(int32_t id, float depth) {
        CInstance* inst = new CInstance(id, -1, false, 0.0f, 0.0f);
        inst->depth = depth;
        room_->InsertByDepth(inst);
        Instance_AddToIdMap(inst);
        return inst;
    }

    // Owned by the fixture and deleted in TearDown.
    CRoom* room_ = nullptr;
    tagIConsole* saved_ = nullptr;
    test_support::CaptureConsole console_;
};

// The registrar's names in their order, with their registered counts.
// clang-format off
const std::pair<const char*, int32_t> kOrder[] = {
    {"layer_get_id", 1}, {"layer_get_id_at_depth", 1}, {"layer_get_depth", 1}, {"layer_create", 2},
    {"layer_destroy", 1}, {"layer_destroy_instances", 1}, {"layer_add_instance", 2}, {"layer_has_instance", 2},
    {"layer_set_visible", 2}, {"layer_get_visible", 1}, {"layer_exists", 1}, {"layer_x", 2}, {"layer_y", 2},
    {"layer_get_x", 1}, {"layer_get_y", 1}, {"layer_hspeed", 2}, {"layer_vspeed", 2}, {"layer_get_hspeed", 1},
    {"layer_get_vspeed", 1}, {"layer_script_begin", 2}, {"layer_script_end", 2}, {"layer_shader", 2},
    {"layer_get_script_begin", 1}, {"layer_get_script_end", 1}, {"layer_get_shader", 1},
    {"layer_set_target_room", 1}, {"layer_get_target_room", 0}, {"layer_reset_target_room", 0},
    {"layer_get_all", 0}, {"layer_get_all_elements", 1}, {"layer_get_name", 1}, {"layer_depth", 2},
    {"layer_get_element_layer", 1}, {"layer_get_element_type", 1}, {"layer_element_move", 2},
    {"layer_force_draw_depth", 2}, {"layer_is_draw_depth_forced", 0}, {"layer_get_forced_depth", 0},
    {"instance_activate_layer", 1}, {"instance_deactivate_layer", 1}, {"layer_instance_get_instance", 1},
    {"layer_background_get_id", 1}, {"layer_background_exists", 2}, {"layer_background_create", 2},
    {"layer_background_destroy", 1}, {"layer_background_visible", 2}, {"layer_background_htiled", 2},
    {"layer_background_vtiled", 2}, {"layer_background_stretch", 2}, {"layer_background_xscale", 2},
    {"layer_background_yscale", 2}, {"layer_background_blend", 2}, {"layer_background_alpha", 2},
    {"layer_background_index", 2}, {"layer_background_speed", 2}, {"layer_background_sprite", 2},
    {"layer_background_change", 2}, {"layer_background_get_visible", 1}, {"layer_background_get_sprite", 1},
    {"layer_background_get_htiled", 1}, {"layer_background_get_vtiled", 1}, {"layer_background_get_stretch", 1},
    {"layer_background_get_xscale", 1}, {"layer_background_get_yscale", 1}, {"layer_background_get_blend", 1},
    {"layer_background_get_alpha", 1}, {"layer_background_get_index", 1}, {"layer_background_get_speed", 1},
    {"layer_sprite_get_id", 2}, {"layer_sprite_exists", 2}, {"layer_sprite_create", 4}, {"layer_sprite_destroy", 1},
    {"layer_sprite_change", 2}, {"layer_sprite_index", 2}, {"layer_sprite_speed", 2}, {"layer_sprite_xscale", 2},
    {"layer_sprite_yscale", 2}, {"layer_sprite_angle", 2}, {"layer_sprite_blend", 2}, {"layer_sprite_alpha", 2},
    {"layer_sprite_x", 2}, {"layer_sprite_y", 2}, {"layer_sprite_get_sprite", 1}, {"layer_sprite_get_index", 1},
    {"layer_sprite_get_speed", 1}, {"layer_sprite_get_xscale", 1}, {"layer_sprite_get_yscale", 1},
    {"layer_sprite_get_angle", 1}, {"layer_sprite_get_blend", 1}, {"layer_sprite_get_alpha", 1},
    {"layer_sprite_get_x", 1}, {"layer_sprite_get_y", 1},
    {"layer_tilemap_get_id", 1}, {"layer_tilemap_exists", 2}, {"layer_tilemap_create", 6},
    {"layer_tilemap_destroy", 1}, {"tilemap_tileset", 2}, {"tilemap_x", 2}, {"tilemap_y", 2},
    {"tilemap_get_tileset", 1}, {"tilemap_get_tile_width", 1}, {"tilemap_get_tile_height", 1},
    {"tilemap_get_width", 1}, {"tilemap_get_height", 1}, {"tilemap_set_width", 1}, {"tilemap_set_height", 1},
    {"tilemap_get_x", 1}, {"tilemap_get_y", 1}, {"tilemap_set", 4}, {"tilemap_set_at_pixel", 4},
    {"tilemap_get", 3}, {"tilemap_get_at_pixel", 3}, {"tilemap_get_cell_x_at_pixel", 3},
    {"tilemap_get_cell_y_at_pixel", 3}, {"tilemap_clear", 2}, {"tilemap_set_global_mask", 1},
    {"tilemap_get_global_mask", 0}, {"tilemap_set_mask", 2}, {"tilemap_get_mask", 1}, {"tilemap_get_frame", 1},
    {"tile_set_empty", 1}, {"tile_set_index", 2}, {"tile_set_flip", 2}, {"tile_set_mirror", 2},
    {"tile_set_rotate", 2}, {"tile_get_empty", 1}, {"tile_get_index", 1}, {"tile_get_flip", 1},
    {"tile_get_mirror", 1}, {"tile_get_rotate", 1}, {"tileset_get_texture", 1}, {"tileset_get_uvs", 1},
    {"tileset_get_name", 1}, {"draw_tilemap", 3}, {"draw_tile", 5},
    {"layer_tile_exists", 2}, {"layer_tile_create", 8}, {"layer_tile_destroy", 1}, {"layer_tile_change", 2},
    {"layer_tile_xscale", 2}, {"layer_tile_yscale", 2}, {"layer_tile_blend", 2}, {"layer_tile_alpha", 2},
    {"layer_tile_x", 2}, {"layer_tile_y", 2}, {"layer_tile_region", 5}, {"layer_tile_visible", 2},
    {"layer_tile_get_sprite", 1}, {"layer_tile_get_xscale", 1}, {"layer_tile_get_yscale", 1},
    {"layer_tile_get_blend", 1}, {"layer_tile_get_alpha", 1}, {"layer_tile_get_x", 1}, {"layer_tile_get_y", 1},
    {"layer_tile_get_visible", 1}, {"layer_tile_get_region", 1},
};
// clang-format on

TEST_F(LayerBuiltinsTest, RegistrarListsTheFamilyInOrder) {
    // Each slot becomes "name/count", so one comparison checks names, their order and their
    // registered argument counts together; an extra or missing registration also fails.
    std::vector<std::string> names, want;
    for (int32_t i = 0; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t count = 0;
        // Fills the entry, the function pointer and the count for slot i; only the name and the
        // count are compared.
        Function_GetEntry(i, &entry, &fn, &count);
        names.push_back(std::string(entry->name) + "/" + std::to_string(count));
    }
    for (const auto& [name, count] : kOrder) want.push_back(std::string(name) + "/" + std::to_string(count));
    EXPECT_EQ(names, want);
}

// Wrong argument counts: the message and the result each builtin gives.
TEST_F(LayerBuiltinsTest, WrongCountsReportTheirMessagesAndReturnMinusOne) {
    // One wrong-count call: the builtin, how many arguments it gets, and the console message it
    // must print.
    struct Case {
        const char* name;
        int args;
        const char* message;
    };
    // The messages vary in wording from builtin to builtin; tilemap_set's message carries its own
    // trailing newline, and tile_get_index reports under a different name.
    const Case cases[] = {
        {"layer_get_id", 0, "layer_get_id() - wrong number of arguments"},
        {"layer_create", 0, "layer_create() - must have at least 1 argument"},
        {"layer_destroy_instances", 2, "layer_destroy_instances() - takes one argument"},
        {"layer_hspeed", 1, "layer_hspeed() - wrong number of arguments"},
        {"layer_get_all", 1, "layer_get_all() - doesn't take any arguments"},
        {"layer_get_name", 0, "layer_get_name() - takes a layer name or ID"},
        {"layer_depth", 1, "layer_depth() - wrong number of parameters"},
        {"layer_element_move", 1, "layer_element_move() - takes two parameters"},
        {"layer_background_xscale", 1, "layer_background_xscale() - wrong number of arguments"},
        {"layer_background_get_visible", 0, "layer_background_get_visible() - wrong number of arguments"},
        {"layer_sprite_get_blend", 2, "layer_sprite_get_blend() - wrong number of arguments"},
        {"layer_tile_exists", 3, "layer_tile_exists() - takes one or two parameters"},
        {"layer_tile_change", 1, "\"layer_tile_change\"() - wrong number of arguments"},
        {"layer_tile_get_region", 2, "layer_tile_get_region() - wrong number of arguments"},
        {"tilemap_set_width", 1, "tilemap_set_width() - wrong number of arguments"},
        {"tilemap_set", 3, "tilemap_set() - wrong number of arguments\n"},
        {"tile_get_index", 2, "tilemap_tile_get_index() - wrong number of arguments"},
        {"tile_set_flip", 1, "tile_set_flip() - wrong number of arguments"},
        {"draw_tile", 4, "draw_tile() - wrong number of arguments"},
    };
    for (const Case& c : cases) {
        // The console is cleared for each case, so a message printed by an earlier case cannot
        // satisfy a later one.
        console_.text.clear();
        // Only the count matters; every argument is a zero real.
        std::vector<ScriptValue> args(static_cast<size_t>(c.args), R(0));
        const double result = Num(c.name, args);
        // tilemap_set is the one builtin here that answers a wrong count with false (0) instead of
        // -1.
        if (std::string(c.name) == "tilemap_set") {
            EXPECT_EQ(result, 0.0) << c.name;  // false
        } else {
            EXPECT_EQ(result, -1.0) << c.name;
        }
        // Has looks for the text anywhere in the capture, and every one of these messages carries
        // the "ERROR!!! :: " prefix.
        EXPECT_TRUE(console_.Has(std::string("ERROR!!! :: ") + c.message)) << c.name << ": " << console_.text;
    }
}

// Getters of a missing element give their own defaults, silently.
TEST_F(LayerBuiltinsTest, GettersOfAMissingElementGiveTheirDefaults) {
    // Id 12345 names nothing in a fresh room. The defaults differ by kind: a missing background
    // reads visible 1 but a missing tile reads 0, alpha reads 0, scales read 1, and an instance
    // element reads -4.
    const std::pair<const char*, double> cases[] = {
        {"layer_background_get_visible", 1},  {"layer_background_get_index", -1},
        {"layer_background_get_alpha", 0},    {"layer_background_get_xscale", 1},
        {"layer_sprite_get_sprite", -1},      {"layer_sprite_get_yscale", 1},
        {"layer_tile_get_visible", 0},        {"layer_tile_get_region", -1},
        {"layer_instance_get_instance", -4},  {"tilemap_get_width", -1},
        {"layer_get_visible", 0},             {"layer_get_script_begin", -1},
        {"layer_get_x", 0},                   {"layer_exists", 0},
    };
    for (const auto& [name, want] : cases) EXPECT_EQ(Num(name, {R(12345)}), want) << name;
    // Silence is checked once at the end: no getter above may have printed any ERROR line.
    EXPECT_EQ(console_.text.find("ERROR"), std::string::npos) << console_.text;
}

TEST_F(LayerBuiltinsTest, CreatedLayersAreNamedAndFoundByNameNotByNumber) {
    // With only a depth, layer_create makes an unnamed layer and gives back its id.
    const double id = Num("layer_create", {R(100)});
    ASSERT_GE(id, 0);
    char name[32];
    // The generated name is "_layer_" plus the id in lowercase hex; an id of 26, for example,
    // gives "_layer_1a".
    std::snprintf(name, sizeof name, "_layer_%x", static_cast<unsigned>(id));
    EXPECT_EQ(Text("layer_get_name", {R(id)}), name);
    const double named = Num("layer_create", {R(50), Str("Walls")});
    // The layer was named "Walls" and is found as "walls", so names compare without case.
    EXPECT_EQ(Num("layer_get_id", {Str("walls")}), named);
    // A number is compared by its text, never taken as an id.
    EXPECT_EQ(Num("layer_get_id", {R(named)}), -1);
    // An upper-case name also reaches the layer's depth.
    EXPECT_EQ(Num("layer_get_depth", {Str("WALLS")}), 50);
    // Both created layers are listed, the depth-50 layer ahead of the depth-100 one.
    EXPECT_EQ(Arr("layer_get_all", {}), (std::vector<double>{named, id}));
    // The result is an array even for a single match, and a depth with no layer gives the array
    // {-1}.
    EXPECT_EQ(Arr("layer_get_id_at_depth", {R(100)}), std::vector<double>{id});
    EXPECT_EQ(Arr("layer_get_id_at_depth", {R(7)}), std::vector<double>{-1});
    // Only dynamic layers at a depth count as none.
    Layer_CreateDynamic(room_, 7);
    EXPECT_EQ(Arr("layer_get_id_at_depth", {R(7)}), std::vector<double>{-1});
    // With no depth argument the result is still {-1}, not a wrong-count -1.
    EXPECT_EQ(Arr("layer_get_id_at_depth", {}), std::vector<double>{-1});
}

TEST_F(LayerBuiltinsTest, MissingLayersWriteTheirConsoleLines) {
    // Layer id 999 does not exist in the fresh room.
    Num("layer_get_depth", {R(999)});
    Num("layer_set_visible", {R(999), R(1)});
    Num("layer_x", {R(999), R(3)});  // silent
    // The capture is compared whole: these two lines carry no ERROR prefix, and layer_x adds
    // nothing.
    EXPECT_EQ(console_.text,
              "layer_get_depth() - layer not found in current room\n"
              "layer_set_visible() - could not find specified layer in current room\n");
    console_.text.clear();
    Num("layer_add_instance", {R(999), R(100001)});
    // layer_add_instance reports the same missing layer with the ERROR prefix.
    EXPECT_TRUE(console_.Has("ERROR!!! :: layer_add_instance() - could not find specified layer in current room"));
}

TEST_F(LayerBuiltinsTest, FieldsRoundTripAndForcedDepthIsClamped) {
    const double id = Num("layer_create", {R(0), Str("a")});
    // Fields can be set by id or by name; here x is set by id and vspeed by the name "a".
    Num("layer_x", {R(id), R(2.5)});
    Num("layer_vspeed", {Str("a"), R(-3)});
    Num("layer_shader", {R(id), R(4)});
    Num("layer_set_visible", {R(id), R(0)});
    EXPECT_EQ(Num("layer_get_x", {R(id)}), 2.5);
    EXPECT_EQ(Num("layer_get_vspeed", {R(id)}), -3);
    // Reading by "A" reaches layer "a", since lookups ignore case.
    EXPECT_EQ(Num("layer_get_shader", {Str("A")}), 4);
    EXPECT_EQ(Num("layer_get_visible", {R(id)}), 0);
    Num("layer_script_begin", {R(id), R(2)});
    // After a begin script is set, Layer_ScriptInstance is no longer null.
    EXPECT_NE(Layer_ScriptInstance(), nullptr);

    // A forced depth is clamped to the range -16000..16000: 20000 keeps 16000, -20000 keeps
    // -16000, and 123 is kept as given.
    const std::pair<double, double> depths[] = {{20000, 16000}, {-20000, -16000}, {123, 123}};
    for (const auto& [given, kept] : depths) {
        // The first argument, 1, turns forcing on; the second is the depth.
        Num("layer_force_draw_depth", {R(1), R(given)});
        EXPECT_EQ(Num("layer_get_forced_depth", {}), kept);
    }
    EXPECT_EQ(Num("layer_is_draw_depth_forced", {}), 1);
}

TEST_F(LayerBuiltinsTest, TargetRoomNamingNoRoomFallsBackToTheCurrentRoom) {
    Num("layer_create", {R(0), Str("here")});
    // Room 4321 is stored and read back as given, even though no such room exists.
    Num("layer_set_target_room", {R(4321)});
    EXPECT_EQ(Num("layer_get_target_room", {}), 4321);
    // Named lookups still find the layer made in the current room while that target is set.
    EXPECT_GE(Num("layer_get_id", {Str("here")}), 0);
    Num("layer_reset_target_room", {});
    // Resetting gives -1, meaning no target room.
    EXPECT_EQ(Num("layer_get_target_room", {}), -1);
}

TEST_F(LayerBuiltinsTest, InstancesOnLayers) {
    const double a = Num("layer_create", {R(10), Str("a")});
    const double b = Num("layer_create", {R(20), Str("b")});
    // Both instances share layer a's depth of 10.
    CInstance* first = Make(100001, 10);
    CInstance* second = Make(100002, 10);
    Num("layer_add_instance", {R(a), R(100001)});
    Num("layer_add_instance", {R(a), R(100002)});
    EXPECT_EQ(Num("layer_has_instance", {R(a), R(100001)}), 1);
    // Not on the layer: -1, not 0.
    EXPECT_EQ(Num("layer_has_instance", {R(b), R(100001)}), -1);
    // Id 100099 belongs to no instance; layer_has_instance reports it without the ERROR prefix,
    // while layer_add_instance uses the prefix.
    Num("layer_has_instance", {R(a), R(100099)});
    EXPECT_TRUE(console_.Has("layer_has_instance() - could not find specified instance\n"));
    Num("layer_add_instance", {R(a), R(100099)});
    EXPECT_TRUE(console_.Has("ERROR!!! :: layer_add_instance() - could not find specified instance"));

    // The newer instance's element leads the layer. Deactivating walks from
    // the front and stops at an instance already off.
    first->SetDeactivated(true);
    // The activation-changed list is emptied so its count reflects only the next call.
    InstanceLists_ActivationChanged().Clear();
    Num("instance_deactivate_layer", {R(a)});
    EXPECT_TRUE(second->flags & InstanceFlag::Deactivated);
    // Only one change is queued: the walk deactivates second, the newer instance at the front, and
    // then stops at first, which is already off.
    EXPECT_EQ(InstanceLists_ActivationChanged().Count(), 1);
    // Activating walks from the back: both come back on.
    InstanceLists_ActivationChanged().Clear();
    Num("instance_activate_layer", {R(a)});
    EXPECT_FALSE(first->flags & InstanceFlag::Deactivated);
    EXPECT_FALSE(second->flags & InstanceFlag::Deactivated);
    // The activation walk from the back turns both instances on, so two changes are queued.
    EXPECT_EQ(InstanceLists_ActivationChanged().Count(), 2);

    // A new depth moves the instances with it; the same depth queues nothing.
    InstanceLists_DepthChanged().Clear();
    // Setting the depth the layer already has queues no depth changes.
    Num("layer_depth", {R(a), R(10)});
    EXPECT_EQ(InstanceLists_DepthChanged().Count(), 0);
    Num("layer_depth", {R(a), R(30)});
    EXPECT_EQ(first->depth, 30.0f);
    // Both instances follow the layer to depth 30, and each queues one depth change.
    EXPECT_EQ(InstanceLists_DepthChanged().Count(), 2);

    // An element moved by id.
    const std::vector<double> elements = Arr("layer_get_all_elements", {R(a)});
    ASSERT_EQ(elements.size(), 2u);
    // Instance elements report type 2.
    EXPECT_EQ(Num("layer_get_element_type", {R(elements[0])}), 2);
    EXPECT_EQ(Num("layer_instance_get_instance", {R(elements[0])}), 100002);
    console_.text.clear();
    // Layer 9999 does not exist, so the move is refused with a console line.
    Num("layer_element_move", {R(elements[0]), R(9999)});
    EXPECT_TRUE(console_.Has("layer_element_move() - can't find target layer\n"));
    Num("layer_element_move", {R(elements[0]), R(b)});
    EXPECT_EQ(Num("layer_get_element_layer", {R(elements[0])}), b);
    // Moving an instance's element also rewrites that instance's layerId.
    EXPECT_EQ(second->layerId, static_cast<int32_t>(b));
    Num("layer_destroy_instances", {R(a)});
    // After the layer's instances are destroyed it has no elements, and an empty array comes back.
    EXPECT_EQ(Arr("layer_get_all_elements", {R(a)}), std::vector<double>{});
}

TEST_F(LayerBuiltinsTest, BackgroundAndSpriteElements) {
    const double layer = Num("layer_create", {R(0), Str("sky")});
    // Creates a background element on the layer by id, showing sprite 3.
    const double bg = Num("layer_background_create", {R(layer), R(3)});
    // The layer is reached by its name; the sprite element is placed at x 5, as the getter below
    // confirms.
    const double spr = Num("layer_sprite_create", {Str("sky"), R(5), R(6), R(7)});
    ASSERT_GE(bg, 0);
    ASSERT_GE(spr, 0);
    // A created background has all blend bits set: signed for backgrounds,
    // unsigned for sprites.
    EXPECT_EQ(Num("layer_background_get_blend", {R(bg)}), -1);
    // 4294967295 is 0xFFFFFFFF, the same all-ones word that reads as -1 for the background.
    EXPECT_EQ(Num("layer_sprite_get_blend", {R(spr)}), 4294967295.0);
    EXPECT_EQ(Num("layer_background_get_sprite", {R(bg)}), 3);
    // A new background's speed starts at 1.
    EXPECT_EQ(Num("layer_background_get_speed", {R(bg)}), 1);
    EXPECT_EQ(Num("layer_sprite_get_x", {R(spr)}), 5);
    // Never found by name: it has none.
    EXPECT_EQ(Num("layer_background_get_id", {R(layer)}), -1);
    EXPECT_EQ(Num("layer_background_exists", {R(layer), R(bg)}), 1);
    // An existence check also matches the element's kind, so the background's id is not found as a
    // sprite.
    EXPECT_EQ(Num("layer_sprite_exists", {R(layer), R(bg)}), 0);
    // Setters of the other kind change nothing.
    Num("layer_background_xscale", {R(spr), R(9)});
    Num("layer_sprite_xscale", {R(bg), R(9)});
    EXPECT_EQ(Num("layer_sprite_get_xscale", {R(spr)}), 1);
    EXPECT_EQ(Num("layer_background_get_xscale", {R(bg)}), 1);
    // Change replaces the background's sprite, here 3 becomes 11.
    Num("layer_background_change", {R(bg), R(11)});
    EXPECT_EQ(Num("layer_background_get_sprite", {R(bg)}), 11);
    // Destroy removes whatever the kind.
    Num("layer_sprite_destroy", {R(bg)});
    EXPECT_EQ(Num("layer_background_exists", {R(layer), R(bg)}), 0);
    console_.text.clear();
    Num("layer_background_create", {R(999), R(3)});
    Num("layer_sprite_create", {R(999), R(0), R(0), R(0)});
    // The background message has no trailing newline, so the two lines run together in the
    // capture.
    EXPECT_EQ(console_.text,
              "layer_background_create() - could not find specified layer in current room"
              "layer_sprite_create() - could not find specified layer in current room\n");
}

TEST_F(LayerBuiltinsTest, TileElements) {
    const double layer = Num("layer_create", {R(0), Str("t")});
    // Arguments are the layer and then 1 through 7; the last four, 4 to 7, come back as the
    // region.
    const double tile = Num("layer_tile_create", {R(layer), R(1), R(2), R(3), R(4), R(5), R(6), R(7)});
    const double spr = Num("layer_sprite_create", {R(layer), R(0), R(0), R(0)});
    EXPECT_EQ(Num("layer_tile_get_blend", {R(tile)}), 4294967295.0);
    EXPECT_EQ(Arr("layer_tile_get_region", {R(tile)}), (std::vector<double>{4, 5, 6, 7}));
    // 16777215 is 0xFFFFFF, and it reads back unchanged.
    Num("layer_tile_blend", {R(tile), R(16777215)});
    EXPECT_EQ(Num("layer_tile_get_blend", {R(tile)}), 16777215);
    Num("layer_tile_visible", {R(tile), R(0)});
    EXPECT_EQ(Num("layer_tile_get_visible", {R(tile)}), 0);
    Num("layer_tile_visible", {R(tile), R(0.4)});
    // 0.4 counts as visible, so any non-zero value sets visibility rather than being rounded.
    EXPECT_EQ(Num("layer_tile_get_visible", {R(tile)}), 1);
    // One argument: any element; two: a tile element on that layer.
    EXPECT_EQ(Num("layer_tile_exists", {R(spr)}), 1);
    EXPECT_EQ(Num("layer_tile_exists", {R(layer), R(spr)}), 0);
    EXPECT_EQ(Num("layer_tile_exists", {R(layer), R(tile)}), 1);
    // For a non-tile element the region getter gives the number -1, not an array.
    EXPECT_EQ(Num("layer_tile_get_region", {R(spr)}), -1);
}

TEST_F(LayerBuiltinsTest, TilemapCellsStayWithinTheirTable) {
    const double layer = Num("layer_create", {R(0), Str("m")});
    // Negative or huge sizes fail cleanly.
    for (const auto& [w, h] : std::vector<std::pair<double, double>>{{-1, 5}, {5, -1}, {1e6, 1e6}, {65536, 65536}}) {
        // Arguments are the layer, x, y, tileset -1 (none), width and height; each size listed
        // makes creation return -1.
        EXPECT_EQ(Num("layer_tilemap_create", {R(layer), R(0), R(0), R(-1), R(w), R(h)}), -1) << w << "x" << h;
    }
    const double map = Num("layer_tilemap_create", {R(layer), R(0), R(0), R(-1), R(3), R(2)});
    ASSERT_GE(map, 0);
    // A 3 by 2 map reports width 3.
    EXPECT_EQ(Num("tilemap_get_width", {R(map)}), 3);
    // A cell x equal to the width is refused silently.
    console_.text.clear();
    // Arguments are map, data, cell x and cell y; data 5 at x 3 falls outside width 3, so the
    // result is false with no console output.
    EXPECT_EQ(Num("tilemap_set", {R(map), R(5), R(3), R(0)}), 0);
    EXPECT_EQ(console_.text, "");
    // Without a tileset any word is stored whole; bit 31 reads unsigned.
    EXPECT_EQ(Num("tilemap_set", {R(map), R(-2147483647.0 - 1), R(2), R(1)}), 1);
    // The same word reads back as the unsigned value 2^31.
    EXPECT_EQ(Num("tilemap_get", {R(map), R(2), R(1)}), 2147483648.0);
    // Reading outside the width gives -1.
    EXPECT_EQ(Num("tilemap_get", {R(map), R(3), R(1)}), -1);
    // Clearing writes 9 into every cell, and the loops below check all six.
    Num("tilemap_clear", {R(map), R(9)});
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y) EXPECT_EQ(Num("tilemap_get", {R(map), R(x), R(y)}), 9);
    // Resizing keeps the top-left cells; 0 becomes 1.
    Num("tilemap_set", {R(map), R(4), R(0), R(0)});
    // Width 0 is raised to 1; cell (0, 0), set to 4 just above, survives the resize.
    Num("tilemap_set_width", {R(map), R(0)});
    EXPECT_EQ(Num("tilemap_get_width", {R(map)}), 1);
    EXPECT_EQ(Num("tilemap_get", {R(map), R(0), R(0)}), 4);
    Num("tilemap_set_height", {R(map), R(4)});
    // The rows added by growing the height to 4 read 0.
    EXPECT_EQ(Num("tilemap_get", {R(map), R(0), R(3)}), 0);
    // A map without cells.
    const double empty = Num("layer_tilemap_create", {R(layer), R(0), R(0), R(-1), R(0), R(4)});
    console_.text.clear();
    // Setting a cell on the empty map returns false and prints without the prefix; clearing it
    // prints the ERROR line.
    EXPECT_EQ(Num("tilemap_set", {R(empty), R(1), R(0), R(0)}), 0);
    Num("tilemap_clear", {R(empty), R(1)});
    EXPECT_EQ(console_.text,
              "tilemap_set() - tilemap is 0 by 0, not setting anything\n"
              "ERROR!!! :: tilemap_clear() - tilemap element corrupted\n");
    // 2147483647 is the default mask 0x7FFFFFFF, the same value TearDown restores.
    EXPECT_EQ(Num("tilemap_get_global_mask", {}), 2147483647.0);
}

TEST_F(LayerBuiltinsTest, TileDataWords) {
    // One tile-word call: the builtin, the data word, the second argument for setters, and the
    // expected result.
    struct Case {
        const char* name;
        double data, extra;
        double want;
    };
    // For example, tile_set_index on 0x10000005 with 7 replaces the low index bits and keeps bit
    // 28, giving 0x10000007. Flip needs a value above 0.5, so 0.51 sets 0x20000000. tile_get_index
    // keeps the low 0x7FFFF bits.
    const Case cases[] = {
        {"tile_set_empty", 0x30000005, 0, 0x30000000},
        {"tile_set_index", 0x10000005, 7, 0x10000007},
        {"tile_set_index", 0, 0x80000, 0x80000},  // the index is not masked
        {"tile_set_flip", 1, 0.5, 1},
        {"tile_set_flip", 1, 0.51, 0x20000001},
        {"tile_set_mirror", 0x10000001, 0, 1},
        {"tile_set_rotate", 0, 1, 0x40000000},
        {"tile_get_empty", 0x70000000, 0, 1},
        {"tile_get_index", 0x7007FFFF, 0, 0x7FFFF},
        {"tile_get_flip", 0x20000000, 0, 1},
        {"tile_get_mirror", 0x20000000, 0, 0},
        {"tile_get_rotate", 0x40000000, 0, 1},
        // Bit 31 makes the word negative.
        {"tile_set_empty", -2147483647.0 - 1, 0, -2147483648.0},
    };
    for (const Case& c : cases) {
        // Every setter except tile_set_empty takes a second argument; the getters and
        // tile_set_empty get the data word alone.
        const bool two = std::string(c.name).find("_set_") != std::string::npos && std::string(c.name) != "tile_set_empty";
        std::vector<ScriptValue> args{R(c.data)};
        if (two) args.push_back(R(c.extra));
        EXPECT_EQ(Num(c.name, args), c.want) << c.name << " " << c.data << " " << c.extra;
    }
}

// draw_tile checks the tileset and the unmasked tile index before drawing.
TEST_F(LayerBuiltinsTest, DrawTileRefusesUnknownTilesetsAndIndices) {
    // A tileset of 4 tiles with one frame per tile, added so draw_tile can find it by the returned
    // index.
    CBackground tileset;
    tileset.tileCount = 4;
    tileset.framesPerTile = 1;
    const int32_t index = Background_Add(std::move(tileset));
    Tilemap_SetGlobalMask(0x3);  // would hide the index bits: the test is made before any mask
    // Tile 5 is past the tileset's 4 tiles.
    Num("draw_tile", {R(index), R(5), R(0), R(0), R(0)});
    // index + 50 names no tileset.
    Num("draw_tile", {R(index + 50), R(1), R(0), R(0), R(0)});
    Num("draw_tile", {R(index), R(0), R(0), R(0), R(0)});  // the empty tile: nothing
    // The empty-tile call adds nothing, so exactly two lines are printed.
    EXPECT_EQ(console_.text,
              "draw_tile() - tile index outside tile set count\n"
              "draw_tile() - couldn't find specified tilemap\n");
    const double layer = Num("layer_create", {R(0), Str("m")});
    // A zero-width tilemap on the real tileset: draw_tilemap finds it but treats it as corrupted.
    const double empty = Num("layer_tilemap_create", {R(layer), R(0), R(0), R(index), R(0), R(3)});
    console_.text.clear();
    Num("draw_tilemap", {R(empty), R(0), R(0)});
    // Id 999999 names no element, giving the not-found line without a prefix.
    Num("draw_tilemap", {R(999999), R(0), R(0)});
    EXPECT_EQ(console_.text,
              "ERROR!!! :: draw_tilemap() - tilemap element corrupted\n"
              "draw_tilemap() - couldn't find specified tilemap\n");
}

}  // namespace

}  // namespace room_layer_builtins_test
