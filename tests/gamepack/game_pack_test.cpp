// The shipped gamedata/ packed with the game's own identity lists and rules:
// the code table is the game library's function table, and the file loads
// with the game's own descriptor.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/runner/code_load.h"
#include "engine/runner/game_file.h"
#include "engine/runner/lifecycle.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/script.h"
#include "engine/script/variable_names.h"
#include "game/game_descriptor.h"
#include "tools/gamepack/sources/art.h"
#include "tools/gamepack/sources/json_source.h"
#include "tools/gamepack/sources/pack.h"

namespace gamepack_game_pack_test {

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

src::PackedGame PackShipped() {
    src::PackedGame packed;
    std::string error;
    EXPECT_TRUE(
        src::PackSources(SourceDir() + "/gamedata", src::GameIdentityLists(), src::GameRules(), &packed, &error))
        << error;
    return packed;
}

}  // namespace

TEST(GamePack, TheShippedGameLoadsWithTheGamesOwnDescriptor) {
    const src::PackedGame packed = PackShipped();
    const GameDescription& g = packed.game;
    std::vector<uint8_t> file = WriteGame(g);
    std::string why;
    EXPECT_TRUE(ChunkOrderIsValid(ListChunks(file), &why)) << why;

    CompiledCodeDescriptor d{};
    CompiledCode_FillDescriptor(&d);
    ASSERT_EQ(g.code.size(), static_cast<size_t>(d.functionCount));
    for (size_t i = 0; i < g.code.size(); ++i) EXPECT_EQ(g.code[i].name, d.functions[i].name) << i;
    EXPECT_EQ(g.variables.entries.size(), static_cast<size_t>(d.globalVariableCount));

    Variable_Free();
    Function_FreeAll();
    const src::IdentityLists lists = src::GameIdentityLists();
    for (const std::string& name : lists.builtinVariables) Variable_AddBuiltin(name.c_str(), Getter, nullptr);
    for (const std::string& name : lists.builtins) Function_Register(name.c_str(), Builtin, -1);
    GameFile_SetDescriptor(d);
    ASSERT_TRUE(Code_Load(file.data(), static_cast<uint32_t>(file.size())));
    ASSERT_TRUE(LoadGameData());

    for (int32_t i = 0; i < Script_GlobalInitCode().count; ++i) {
        CCode code(Script_GlobalInitCode().indices[i], 0);
        ASSERT_NE(code.compiled, nullptr);
        EXPECT_EQ(std::string(code.name).rfind("krl_GlobalScript_", 0), 0u) << code.name;
    }
    int32_t i = 0;
    for (CompiledNameRef** r = d.variableRefs; *r; ++r, ++i) {
        if (i < d.globalVariableCount) {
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

// The quit button draws icons 8 and 9 of the setting icon sheet (plain and
// focused): they are the sheet's close marks, not the question mark of its
// unused frames.
TEST(GamePack, TheQuitButtonsIconsAreCloseMarks) {
    const src::JsonFile f = src::JsonFile::Load(SourceDir() + "/gamedata/sprites/spr_settingicons.json", "icons");
    src::Fields fields(f.Root());
    const int32_t w = fields.RequiredInt("width"), h = fields.RequiredInt("height");
    const int32_t frames = fields.RequiredInt("frames");
    ASSERT_GE(frames, 21);
    const auto icons = src::MakeArt(fields.Required("art"), w, h, frames, SourceDir() + "/gamedata");
    ASSERT_EQ(icons.size(), static_cast<size_t>(frames));
    EXPECT_EQ(icons[8].pixels, icons[10].pixels) << "plain: the close mark";
    EXPECT_EQ(icons[9].pixels, icons[11].pixels) << "focused: the bold close mark";
    EXPECT_NE(icons[8].pixels, icons[20].pixels) << "not the question mark";
    EXPECT_NE(icons[9].pixels, icons[20].pixels) << "not the question mark";
}

TEST(GamePack, AMissingFolderIsReported) {
    src::PackedGame packed;
    std::string error;
    EXPECT_FALSE(
        src::PackSources(SourceDir() + "/no_such_dir", src::GameIdentityLists(), src::GameRules(), &packed, &error));
    EXPECT_EQ(error, SourceDir() + "/no_such_dir: (file): not a folder");
}

// The overlap rule takes a figure's box from the game's hit box list, the
// one the game's Create events read: the cafe-wall rows stack 72 apart with
// the listed box (34 up, 35 down), so 2 more pixels up still leave them
// apart and 3 make neighbours share an edge. A child without a row of its
// own has its parent's box; no row writes a box the list already holds.
TEST(GamePack, TheOverlapRuleReadsTheGamesHitBoxes) {
    const src::Identity id(src::GameIdentityLists());
    std::vector<int32_t> box;
    ASSERT_TRUE(src::ListedHitBox(id, "o_cafewall", &box));
    EXPECT_EQ(box, (std::vector<int32_t>{-600, -34, 540, 35}));
    ASSERT_TRUE(src::ListedHitBox(id, "o_colortut", &box));
    EXPECT_EQ(box, (std::vector<int32_t>{-105, -105, 105, 105}));
    ASSERT_TRUE(src::ListedHitBox(id, "o_tline", &box));  // the interactable parent's empty box
    EXPECT_EQ(box, (std::vector<int32_t>{0, 0, -1, -1}));
    EXPECT_FALSE(src::ListedHitBox(id, "o_nosuchobject", &box));

    const std::set<std::string> ownRow = {
#define HITBOX(object, left, top, right, bottom) #object,
#include "game/identity/hitboxes.def"
#undef HITBOX
    };
    for (const src::Rule& rule : src::GameRules()) {
        if (rule.kind != src::RuleKind::NoOverlap) continue;
        for (const std::string& object : rule.objects) {
            if (rule.box.size() == 4)
                EXPECT_EQ(ownRow.count(object), 0u) << rule.name << ": " << object;
            else
                EXPECT_TRUE(src::ListedHitBox(id, object, &box)) << rule.name << ": " << object;
        }
    }

    struct Case {
        std::vector<int32_t> grow;
        bool apart;
    };
    for (const Case& c : {Case{{}, true}, Case{{0, 2, 0, 0}, true}, Case{{0, 3, 0, 0}, false}}) {
        const src::Rule rule{"rows apart", src::RuleKind::NoOverlap, {"CafeWall"}, {"o_cafewall"}, {}, {}, {},
                             c.grow};
        src::PackedGame packed;
        std::string error;
        const bool ok = src::PackSources(SourceDir() + "/gamedata", src::GameIdentityLists(), {rule}, &packed, &error);
        EXPECT_EQ(ok, c.apart) << error;
        if (!c.apart) {
            EXPECT_NE(error.find("rooms/CafeWall.json: rule \"rows apart\": the hit boxes of instances[3] (copy 0) "
                                 "and instances[3] (copy 1) overlap"),
                      std::string::npos)
                << error;
        }
    }
}

}  // namespace gamepack_game_pack_test
