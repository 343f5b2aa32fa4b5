#include <gtest/gtest.h>

#include <string>

#include "engine/runner/code_load.h"
#include "engine/runner/game_file.h"
#include "engine/runner/lifecycle.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/variable_names.h"
#include "game/game_descriptor.h"
#include "game/identity/identity.h"
#include "tools/gamepack/game_pack.h"
#include "tools/gamepack/identity.h"
#include "tools/gamepack/json_value.h"

using namespace gamepack;

namespace {

// The checkout's root (the build names it: __FILE__ may be a path relative to
// the build folder when the compiler cache rewrites paths).
std::string SourceDir() { return RUNNER_SOURCE_DIR; }

void Builtin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setUndefined(); }
bool Getter(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(0);
    return true;
}

}  // namespace

TEST(Json, ReadsTheValuesTheSourcesUse) {
    JsonValue v;
    std::string error;
    ASSERT_TRUE(ParseJson(R"( {"a": 1.5, "b": "x\"y\u00e9", "c": [true, false, null], "d": {}} )", &v, &error))
        << error;
    EXPECT_EQ(v.NumberOr("a", 0), 1.5);
    EXPECT_EQ(v.TextOr("b", ""), "x\"y\xc3\xa9");
    ASSERT_EQ(v.Get("c")->items.size(), 3u);
    EXPECT_TRUE(v.Get("c")->items[0].boolean);
    EXPECT_EQ(v.NumberOr("missing", 7), 7);
    for (const char* bad : {"{", "{\"a\" 1}", "[1,]", "\"open", "{} extra", "nul"}) {
        EXPECT_FALSE(ParseJson(bad, &v, &error)) << bad;
    }
}

TEST(GamePack, IdentityListsDecideCodeIndicesScriptsAndGlobalCode) {
    GameDescription g;
    std::string error;
    ASSERT_TRUE(BuildGameFromSources(SourceDir() + "/gamedata", &g, &error)) << error;
    const auto& functions = Identity_Functions();
    ASSERT_EQ(g.code.size(), functions.size());
    for (size_t i = 0; i < functions.size(); ++i) EXPECT_EQ(g.code[i].name, functions[i].name);
    EXPECT_EQ(g.globalInit, (std::vector<int32_t>{code_index::krl_GlobalScript_0, code_index::krl_GlobalScript_1}));
    ASSERT_EQ(g.scripts.size(), 1u);
    EXPECT_EQ(g.scripts[0].name, "scr_identity_check");
    EXPECT_EQ(g.scripts[0].codeIndex, code_index::krl_Script_scr_identity_check);
    ASSERT_EQ(g.variables.entries.size(), static_cast<size_t>(variable_slot::kCount));
    EXPECT_EQ(g.variables.entries[variable_slot::faker].name, "faker");
    EXPECT_EQ(g.header.gameName, "illusions");
    std::string why;
    EXPECT_TRUE(ChunkOrderIsValid(ListChunks(WriteGame(g)), &why)) << why;
    EXPECT_FALSE(BuildGameFromSources(SourceDir() + "/no_such_dir", &g, &error));
}

TEST(GamePack, PackedGameLoadsWithTheGamesOwnDescriptor) {
    GameDescription g;
    std::string error;
    ASSERT_TRUE(BuildGameFromSources(SourceDir() + "/gamedata", &g, &error)) << error;
    std::vector<uint8_t> file = WriteGame(g);

    Variable_Free();
    Function_FreeAll();
    for (const std::string& name : Identity_BuiltinVariables()) Variable_AddBuiltin(name.c_str(), Getter, nullptr);
    for (const std::string& name : Identity_Builtins()) Function_Register(name.c_str(), Builtin, -1);
    CompiledCodeDescriptor d{};
    CompiledCode_FillDescriptor(&d);
    GameFile_SetDescriptor(d);
    ASSERT_TRUE(Code_Load(file.data(), static_cast<uint32_t>(file.size())));
    ASSERT_TRUE(LoadGameData());

    for (int32_t i = 0; i < g_GlobalInitCode.count; ++i) {
        CCode code(g_GlobalInitCode.indices[i], 0);
        ASSERT_NE(code.compiled, nullptr);
        EXPECT_EQ(std::string(code.name).rfind("krl_GlobalScript_", 0), 0u) << code.name;
    }
    int32_t i = 0;
    for (CompiledNameRef** r = d.variableRefs; *r; ++r, ++i) {
        if (i < variable_slot::kCount) {
            EXPECT_EQ((*r)->id, kUserVariableBase + i) << (*r)->name;
        } else {
            EXPECT_EQ((*r)->id, Variable_FindBuiltin((*r)->name)) << (*r)->name;
        }
        EXPECT_GE((*r)->id, 0) << (*r)->name;
    }
    for (CompiledNameRef** r = d.builtinRefs; *r; ++r) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find((*r)->name, &id));
        EXPECT_EQ((*r)->id, id);
    }
    Lifecycle_ResetAll();  // everything the load made, as the runner's shut-down frees it
}
