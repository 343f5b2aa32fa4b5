// What the code lists generate (code indices, calling forms, object event,
// room code, script and global script tables), and that the names the
// identity lists give the loader resolve: the fixture game's and the shipped
// game's.
#include <cstring>
#include <string>

#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/variable_names.h"
#include "game/identity/code_tables.h"
#include "tests/gs/gs_fixture.h"

namespace gs_identity_test {

using gs_test::GsTest;

namespace {

bool StartsWith(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

}  // namespace

TEST(GsCodeTables, EventsRoomCodesScriptsAndGlobalsFromTheLists) {
    // Event kinds give their event types.
    struct Event {
        const char* object;
        int32_t type, number, codeIndex;
    };
    const Event expected[] = {
        {"obj_wait", 3, 0, fixture_code_index::krl_Object_obj_wait_Step_0},
        {"obj_loaded", 7, 72, fixture_code_index::krl_Object_obj_loaded_Other_72},
        {"obj_async", 7, 72, fixture_code_index::krl_Object_obj_async_Other_72},
        {"obj_text", 0, 0, fixture_code_index::krl_Object_obj_text_Create_0},
        {"obj_text", 3, 0, fixture_code_index::krl_Object_obj_text_Step_0},
        {"obj_box", 0, 0, fixture_code_index::krl_Object_obj_box_Create_0},
        {"obj_box", 8, 0, fixture_code_index::krl_Object_obj_box_Draw_0},
        {"obj_box", 8, 64, fixture_code_index::krl_Object_obj_box_Draw_64},
        {"obj_box", 3, 0, fixture_code_index::krl_Object_obj_box_Step_0},
        {"obj_ball", 0, 0, fixture_code_index::krl_Object_obj_ball_Create_0},
        {"obj_ball", 3, 0, fixture_code_index::krl_Object_obj_ball_Step_0},
        {"obj_end", 7, 3, fixture_code_index::krl_Object_obj_end_Other_3},
        {"obj_fail", 3, 0, fixture_code_index::krl_Object_obj_fail_Step_0},
    };
    ASSERT_EQ(fixture_code::kObjectEventCount, static_cast<int32_t>(std::size(expected)));
    for (int32_t i = 0; i < fixture_code::kObjectEventCount; ++i) {
        const gs::ObjectEventInfo& e = fixture_code::kObjectEvents[i];
        EXPECT_STREQ(e.object, expected[i].object) << i;
        EXPECT_EQ(e.type, expected[i].type) << i;
        EXPECT_EQ(e.number, expected[i].number) << i;
        EXPECT_EQ(e.codeIndex, expected[i].codeIndex) << i;
    }

    ASSERT_EQ(fixture_code::kRoomCodeCount, 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_STREQ(fixture_code::kRoomCodes[i].room, "room_first");
        EXPECT_EQ(fixture_code::kRoomCodes[i].number, i);
        EXPECT_EQ(fixture_code::kRoomCodes[i].kind, gs::RoomCodeKind::Create);
        const std::string name = "krl_RoomCC_room_first_" + std::to_string(i) + "_Create";
        EXPECT_EQ(fixture_code::kCodeFunctions[fixture_code::kRoomCodes[i].codeIndex].name, name);
    }

    ASSERT_EQ(fixture_code::kScriptCount, 3);
    EXPECT_STREQ(fixture_code::kScripts[0].name, "gs_sum_args");
    EXPECT_EQ(fixture_code::kScripts[0].codeIndex, fixture_code_index::krl_Script_gs_sum_args);
    EXPECT_STREQ(fixture_code::kScripts[2].name, "gs_pair");

    // The global scripts come last.
    ASSERT_EQ(fixture_code::kGlobalScriptCount, 1);
    EXPECT_EQ(fixture_code::kGlobalScripts[0].number, 0);
    EXPECT_EQ(fixture_code::kGlobalScripts[0].codeIndex, fixture_code_index::kCount - 1);

    // The calling form follows the name, in both games' lists; the descriptor's
    // table has the same names in the same order.
    for (int32_t i = 0; i < fixture_code_index::kCount; ++i) {
        const gs::CodeFunctionInfo& f = fixture_code::kCodeFunctions[i];
        EXPECT_EQ(f.form == gs::CodeForm::Script, StartsWith(f.name, "krl_Script_")) << f.name;
        EXPECT_STREQ(fixture_identity::function_table[i].name, f.name);
    }
    EXPECT_EQ(fixture_identity::function_table[fixture_code_index::kCount].name, nullptr);
    for (const gs::CodeFunctionInfo* f = game_code::kCodeFunctions; f->name; ++f)
        EXPECT_EQ(f->form == gs::CodeForm::Script, StartsWith(f->name, "krl_Script_")) << f->name;
    ASSERT_GE(game_code::kGlobalScriptCount, 1);
    EXPECT_EQ(game_code::kGlobalScripts[game_code::kGlobalScriptCount - 1].codeIndex, code_index::kCount - 1);
}

// Every builtin and built-in variable the lists name resolves in the real
// registries: the fixture game's through its own load, the shipped game's by
// name in the same registries.
TEST_F(GsTest, ListedNamesResolveAtLoad) {
    Start();
    for (CompiledNameRef** r = fixture_identity::builtin_refs; *r; ++r) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find((*r)->name, &id)) << (*r)->name;
        EXPECT_EQ((*r)->id, id) << (*r)->name;
    }
    EXPECT_STREQ(bi::new_array.ref->name, "@@NewKRLArray@@");
    for (CompiledNameRef** r = fixture_identity::variable_refs; *r; ++r) {
        const int32_t index = static_cast<int32_t>(r - fixture_identity::variable_refs);
        if (index < fixture_identity::variable_slot::kCount) continue;
        EXPECT_EQ((*r)->id, Variable_FindBuiltin((*r)->name)) << (*r)->name;
        EXPECT_GE((*r)->id, 0) << (*r)->name << " is no built-in variable";
        EXPECT_LT((*r)->id, kBuiltinVariableLimit) << (*r)->name;
    }
    EXPECT_EQ(bv::alarm.ref->id, Variable_FindBuiltin("alarm"));

    // The shipped game's builtins register by its header's format, which
    // this fixture does not have: the game harness checks them on the real
    // game (EveryShippedBuiltinResolvesInTheRealGame).
    const char* const shippedBuiltinVariables[] = {
#define BUILTIN_VARIABLE(name) #name,
#include "game/identity/builtin_variables.def"
#undef BUILTIN_VARIABLE
        nullptr,
    };
    for (const char* const* name = shippedBuiltinVariables; *name; ++name)
        EXPECT_GE(Variable_FindBuiltin(*name), 0) << *name;
}

}  // namespace gs_identity_test
