// asset_get_index and asset_get_type on a game file whose names collide: an
// object and a sprite of one name, a room and a constant of one name, and
// names only a constant has.
#include "engine/builtins/resources/asset_builtins.h"

#include <string>
#include <vector>

#include "engine/script/constants.h"
#include "tests/builtin_by_name.h"
#include "tests/registered_builtins.h"
#include "tests/runner/step_fixture.h"

namespace builtins_asset_builtins_test {

using namespace step_test;
using test_support::CallBuiltin;
using test_support::Str;

namespace {

// Builds the game the fixture starts: object 0 renamed "hero" and "obj_two" added at index 1, two
// 8x8 texture entries at x 0 and x 8, sprites "spr_only" (index 0) and "hero" (index 1), one
// background, one script and one timeline, so "hero" names both an object and a sprite.
gamepack::GameDescription CollidingNames() {
    gamepack::GameDescription g = OneObjectOneRoom({});
    g.objects[0].name = "hero";
    gamepack::ObjectDesc two;
    two.name = "obj_two";
    g.objects.push_back(two);
    for (int i = 0; i < 2; ++i) {
        gamepack::TexturePageEntryDesc e;
        e.x = static_cast<int16_t>(8 * i);
        e.width = e.height = e.cropWidth = e.cropHeight = e.fullWidth = e.fullHeight = 8;
        g.textures.entries.push_back(e);
    }
    for (const char* name : {"spr_only", "hero"}) {
        gamepack::SpriteDesc s;
        s.name = name;
        s.width = s.height = 8;
        // The frame is the sprite count taken before the push: "spr_only" uses texture entry 0 and
        // "hero" entry 1.
        s.frames = {static_cast<int32_t>(g.sprites.size())};
        g.sprites.push_back(s);
    }
    gamepack::BackgroundDesc b;
    b.name = "bg_sky";
    b.entry = 0;
    g.backgrounds = {b};
    g.scripts = {{true, "scr_thing", kLog}};
    g.timelines = {{true, "tl_main", {}}};
    return g;
}

class AssetBuiltinsTest : public StepTest {
protected:
    // Constants are added after Start. "room0" shares the name of room 0 so the lookup order can
    // be seen. "const_twice" is added with 1 and then 2, and only the later value is expected
    // back.
    void SetUp() override {
        StepTest::SetUp();
        Start(CollidingNames());
        ScriptValue text = ScriptValue::Undefined();
        ScriptValue_MakeString(&text, "a constant text");
        Code_Constant_Add("const_text", &text);
        ScriptValue_Free(&text);
        Code_Constant_AddReal("room0", 77);
        Code_Constant_AddReal("only_constant", 42);
        Code_Constant_AddReal("const_twice", 1);
        Code_Constant_AddReal("const_twice", 2);
    }
};

// Each name must appear exactly once in the registry, with a recorded count of 1.
TEST_F(AssetBuiltinsTest, BothAreRegisteredOnceWithOneArgument) {
    for (const char* name : {"asset_get_index", "asset_get_type"}) {
        int32_t count = 0;
        for (const test_support::NameCount& e : test_support::RegistryEntries()) {
            if (e.name != name) continue;
            ++count;
            EXPECT_EQ(e.count, 1) << name;
        }
        EXPECT_EQ(count, 1) << name;
    }
}

// Kinds as expected here: object 0, sprite 1, room 3, background 4, script 6, timeline 8. A name
// with no asset gives -1 for both builtins; so do the wrong case "Hero" and the empty string.
TEST_F(AssetBuiltinsTest, IndexLooksAtSpritesFirstAndTypeAtObjectsFirst) {
    struct Case {
        const char* name;
        double index;
        double type;
    };
    const Case cases[] = {
        {"hero", 1, 0},        // sprite 1 for the index, the object's kind for the type
        {"spr_only", 0, 1},    {"obj_two", 1, 0},     {"bg_sky", 0, 4},  {"scr_thing", 0, 6},
        {"tl_main", 0, 8},     {"room0", 0, 3},       // the room hides the constant of its name
        {"only_constant", 42, -1},  // only a constant: its value, and no kind
        {"const_twice", 2, -1},  // the later of two constants
        {"Hero", -1, -1},      {"missing", -1, -1},   {"", -1, -1},
    };
    // Both results are freed after the checks, so no reference is left behind.
    for (const Case& c : cases) {
        ScriptValue index = CallBuiltin("asset_get_index", {Str(c.name)});
        EXPECT_TRUE(index.is(ValueKind::Real)) << c.name;
        EXPECT_EQ(index.real, c.index) << c.name;
        ScriptValue_Free(&index);
        ScriptValue type = CallBuiltin("asset_get_type", {Str(c.name)});
        EXPECT_TRUE(type.is(ValueKind::Real)) << c.name;
        EXPECT_EQ(type.real, c.type) << c.name;
        ScriptValue_Free(&type);
    }
}

// The constant's string block is handed out, not copied: the result points at the stored text and
// holds a second reference. Freeing the result leaves the constant holding the only one.
TEST_F(AssetBuiltinsTest, AConstantsTextIsShared) {
    const ScriptValue* stored = Code_Constant_Lookup("const_text");
    ASSERT_NE(stored, nullptr);
    ScriptValue r = CallBuiltin("asset_get_index", {Str("const_text")});
    ASSERT_TRUE(r.is(ValueKind::String));
    EXPECT_EQ(r.str, stored->str);
    EXPECT_EQ(r.str->refCount, 2);
    ScriptValue_Free(&r);
    EXPECT_EQ(stored->str->refCount, 1);
}

}  // namespace

}  // namespace builtins_asset_builtins_test
