// The game-function family is registered whole and in its fixed order, with
// the registered argument counts; and the room and game commands set the
// pending room code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runner/builtins/game_functions.h"
#include "engine/services/run_state.h"
#include "engine/script/builtin_registry.h"
#include "tests/engine_fixture.h"

namespace runner_game_functions_test {

namespace {

// One expected registry entry: the function name and the argument count it is registered with.
struct Name {
    const char* name;
    int32_t args;
};

// clang-format off
const Name kOrder[] = {
    {"move_random", 2}, {"place_free", 2}, {"place_empty", 2}, {"place_meeting", 3}, {"place_snapped", 2},
    {"move_snap", 2}, {"move_towards_point", 3}, {"move_contact", 1}, {"move_contact_solid", 2},
    {"move_contact_all", 2}, {"move_outside_solid", 2}, {"move_outside_all", 2}, {"move_bounce", 1},
    {"move_bounce_solid", 1}, {"move_bounce_all", 1}, {"move_wrap", 3}, {"motion_set", 2}, {"motion_add", 2},
    {"distance_to_point", 2}, {"distance_to_object", 1}, {"path_start", 4}, {"path_end", 0},
    {"mp_linear_step", 4}, {"mp_linear_path", 5}, {"mp_linear_step_object", 4}, {"mp_linear_path_object", 5},
    {"mp_potential_settings", 4}, {"mp_potential_step", 4}, {"mp_potential_path", 6},
    {"mp_potential_step_object", 4}, {"mp_potential_path_object", 6}, {"mp_grid_create", 6},
    {"mp_grid_destroy", 1}, {"mp_grid_clear_all", 1}, {"mp_grid_clear_cell", 3}, {"mp_grid_clear_rectangle", 5},
    {"mp_grid_add_cell", 3}, {"mp_grid_get_cell", 3}, {"mp_grid_add_rectangle", 5}, {"mp_grid_add_instances", 3},
    {"mp_grid_path", 7}, {"mp_grid_draw", 1}, {"mp_grid_to_ds_grid", 2},
    {"collision_point", 5}, {"collision_point_list", 7}, {"collision_rectangle", 7},
    {"collision_rectangle_list", 9}, {"collision_circle", 6}, {"collision_circle_list", 8},
    {"collision_ellipse", 7}, {"collision_ellipse_list", 9}, {"collision_line", 7}, {"collision_line_list", 9},
    {"instance_find", 2}, {"instance_exists", 1}, {"instance_number", 1}, {"instance_position", 3},
    {"instance_position_list", 5}, {"instance_nearest", 3}, {"instance_furthest", 3}, {"instance_place", 3},
    {"instance_place_list", 5}, {"instance_create", 3}, {"instance_create_depth", 4},
    {"instance_create_layer", 4}, {"instance_copy", 1}, {"instance_change", 2}, {"instance_destroy", -1},
    {"position_empty", 2}, {"position_meeting", 3}, {"position_destroy", 2}, {"position_change", 4},
    {"instance_id_get", 1}, {"instance_deactivate_all", 1}, {"instance_deactivate_object", 1},
    {"instance_deactivate_region", 6}, {"instance_activate_all", 0}, {"instance_activate_object", 1},
    {"instance_activate_region", 5}, {"instance_deactivate_region_special", 8},
    {"room_goto", 1}, {"room_goto_previous", 0}, {"room_goto_next", 0}, {"room_previous", 1}, {"room_next", 1},
    {"room_restart", 0}, {"game_end", -1}, {"game_restart", 0}, {"game_load", 1}, {"game_save", 1},
    {"game_save_buffer", 1}, {"game_load_buffer", 1}, {"transition_define", 2}, {"transition_exists", 1},
    {"sleep", 1},
    {"point_in_rectangle", 6}, {"point_in_triangle", 8}, {"point_in_circle", 5}, {"rectangle_in_rectangle", 8},
    {"rectangle_in_triangle", 10}, {"rectangle_in_circle", 7},
};
// clang-format on

class GameFunctionsTest : public EngineTest {
protected:
};

// Every registry entry after InitGameFunctions must appear in kOrder, in the same place, so an
// extra, missing or reordered function fails the test.
TEST_F(GameFunctionsTest, RegistersTheWholeFamilyInItsOrder) {
    InitGameFunctions();
    std::vector<std::string> names;
    std::vector<std::string> want;
    for (int32_t i = 0; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t args = 0;
        Function_GetEntry(i, &entry, &fn, &args);
        // Joining name and count into one string lets a single vector comparison report both wrong
        // order and wrong counts.
        names.push_back(std::string(entry->name) + "/" + std::to_string(args));
        EXPECT_NE(fn, nullptr) << entry->name;
    }
    for (const Name& n : kOrder) want.push_back(std::string(n.name) + "/" + std::to_string(n.args));
    EXPECT_EQ(names, want);

    // move_bounce and move_bounce_solid are one function.
    int32_t a = -1, b = -1;
    ASSERT_TRUE(Function_Find("move_bounce", &a));
    ASSERT_TRUE(Function_Find("move_bounce_solid", &b));
    BuiltinEntry* ea = nullptr;
    BuiltinEntry* eb = nullptr;
    BuiltinFunction fa = nullptr, fb = nullptr;
    int32_t n = 0;
    Function_GetEntry(a, &ea, &fa, &n);
    Function_GetEntry(b, &eb, &fb, &n);
    EXPECT_EQ(fa, fb);
}

// Both transition functions return -1 whatever their arguments. result starts undefined, so the -1
// must come from the call.
TEST_F(GameFunctionsTest, TransitionsDoNothingAndRestartAsksForIt) {
    InitGameFunctions();
    for (const char* name : {"transition_define", "transition_exists"}) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(name, &id));
        BuiltinEntry* e = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t n = 0;
        Function_GetEntry(id, &e, &fn, &n);
        ScriptValue args[2] = {ScriptValue::Real(1), ScriptValue::Real(2)};
        ScriptValue result;
        result.setUndefined();
        fn(result, nullptr, nullptr, n, args);
        EXPECT_EQ(result.real, -1.0) << name;
    }
    // newRoom is saved and restored so the pending restart does not reach later tests.
    const int32_t before = g_RunState.newRoom;
    Run_GameRestart();
    EXPECT_EQ(g_RunState.newRoom, ROOM_GAME_RESTART);
    g_RunState.newRoom = before;
}

}  // namespace

}  // namespace runner_game_functions_test
