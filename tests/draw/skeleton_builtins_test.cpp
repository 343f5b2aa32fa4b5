// The skeleton builtins on an instance showing the fixture skeleton sprite:
// their results, the initial results without a skeleton, the sprite and
// list checks with their messages, drawing, and the Animation Event run on
// the instance being drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_services.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/instance/instance.h"
#include "engine/script/builtin_registry.h"
#include "engine/spine/skeleton_instance.h"
#include "engine/spine/skeleton_sprite.h"
#include "tests/draw/recording_builtin_fixture.h"
#include "tests/spine/skeleton_sprite_fixture.h"

namespace draw_skeleton_builtins_test {

namespace {

using drawtest::g_Fatal;
using V = ScriptValue;

// Makes a string value. CallAs clears every argument after the call, so values built here need no
// other release.
V Text(const char* s) {
    V v = V::Undefined();
    ScriptValue_MakeString(&v, s);
    return v;
}

// Reals print through std::to_string with six decimals, which is why expected results read like
// "1.000000". Any other kind gives "?".
std::string AsText(const V& v) {
    if (v.is(ValueKind::String)) return ScriptValue_Text(&v);
    if (v.is(ValueKind::Real)) return std::to_string(v.real);
    return "?";
}

class SkeletonBuiltins : public drawtest::DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        // Sprites are freed first, so the sprites added below are the only ones present.
        Sprite_FreeAll();
        int32_t id = -1;
        if (!Function_Find("draw_skeleton", &id)) InitSkeletonDrawFunctions();
        // The hero skeleton's block is built from the spine fixture's JSON, atlas and a 16 × 16
        // PNG, and is held in block_ for the whole test.
        block_ = spine_test_support::Format1Block(spine_test_support::kHeroJson, spine_test_support::HeroAtlas(),
                                                  spine_test_support::Png(16, 16));
        CSprite hero;
        hero.name = "spr_hero";
        SkeletonSprite_LoadBlock(&hero, block_.data(), block_.size());
        // Every later check depends on the block loading into skeleton data, so a failure stops
        // here.
        ASSERT_TRUE(hero.skeletonData);
        hero_ = Sprite_Add(std::move(hero), "spr_hero");
        CSprite plain{16, 16, 0, 0, 1};
        plain_ = Sprite_Add(std::move(plain), "spr_plain");
        // self_ stands at (32, 32) and shows the hero sprite, so it gets a skeleton instance.
        // bare_ never gets a sprite and serves as the instance without one.
        self_ = new CInstance(100001, -1, false, 32, 32);
        bare_ = new CInstance(100002, -1, false, 0, 0);
        self_->SetSpriteIndex(hero_);
        ASSERT_NE(self_->GetSkeleton(), nullptr);
        list_ = DsList_AllocIndex(new CDS_List);
    }
    void TearDown() override {
        // Take removes the list from the handle table and returns it, so it can be deleted here.
        delete DsList_Table().Take(list_);
        delete self_;
        delete bare_;
        Sprite_FreeAll();
        // The blend-mode flag is global, so it is cleared to keep it from reaching the next test.
        SkeletonBlendModesEnabled = false;
        DrawBuiltinTest::TearDown();
    }

    // Calls a builtin as `as` with exactly these arguments.
    static V CallAs(CInstance* as, const char* name, std::vector<V> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        V result = V::Undefined();
        fn(result, as, as, static_cast<int>(args.size()), args.data());
        // The arguments are owned by this call, so they are cleared once the builtin has used
        // them, whether it used them or not.
        for (V& a : args) ScriptValue_Clear(&a);
        return result;
    }
    V Call(const char* name, std::vector<V> args) { return CallAs(self_, name, std::move(args)); }
    std::string CallText(const char* name, std::vector<V> args) {
        V r = Call(name, std::move(args));
        const std::string s = AsText(r);
        ScriptValue_Clear(&r);
        return s;
    }
    std::vector<std::string> ListTexts() const {
        std::vector<std::string> out;
        const int32_t n = DsList_Get(list_)->Size();
        for (int32_t i = 0; i < n; ++i) {
            const char* s = DsList_GetString(list_, i);
            // A list item that is not a string is shown as its real, in std::to_string form.
            out.emplace_back(s ? s : std::to_string(DsList_GetReal(list_, i)));
        }
        return out;
    }

    std::vector<uint8_t> block_;
    int32_t hero_ = -1, plain_ = -1, list_ = -1;
    CInstance* self_ = nullptr;
    CInstance* bare_ = nullptr;
};

TEST_F(SkeletonBuiltins, WithoutASkeletonEachKeepsItsInitialResult) {
    const struct {
        const char* name;
        std::vector<V> args;
        const char* result;
    } cases[] = {
        {"skeleton_animation_set", {Text("wave")}, "0.000000"},
        {"skeleton_animation_get", {}, ""},
        {"skeleton_animation_set_ext", {Text("wave"), V::Real(1)}, "-1.000000"},
        {"skeleton_animation_mix", {Text("idle"), Text("wave"), V::Real(1)}, "-1.000000"},
        {"skeleton_animation_get_duration", {Text("wave")}, "0.000000"},
        {"skeleton_animation_get_frame", {V::Real(0)}, "-1.000000"},
        {"skeleton_skin_set", {Text("alt")}, "-1.000000"},
        {"skeleton_skin_get", {}, ""},
        {"skeleton_attachment_set", {Text("back"), Text("square")}, "-1.000000"},
        {"skeleton_slot_colour_get", {Text("back")}, "-1.000000"},
        {"skeleton_get_num_bounds", {}, "0.000000"},
        {"skeleton_collision_draw_set", {V::Real(1)}, "-1.000000"},
    };
    for (const auto& c : cases) {
        // bare_ has no skeleton, so each builtin returns its initial result. Some give 0, most
        // give -1, and the getters give an empty string.
        V r = CallAs(bare_, c.name, c.args);
        EXPECT_EQ(AsText(r), c.result) << c.name;
        ScriptValue_Clear(&r);
    }
    V box = CallAs(bare_, "skeleton_get_minmax", {});
    // With no skeleton the minmax array is four zeros.
    EXPECT_EQ(drawtest::Reals(box), (std::vector<double>{0, 0, 0, 0}));
    ScriptValue_Clear(&box);
}

TEST_F(SkeletonBuiltins, AnimationsSkinsSlotsAndBounds) {
    EXPECT_EQ(CallText("skeleton_animation_get", {}), "idle");
    self_->imageIndex = 7.0f;
    // Setting an animation returns 1 and resets the image index from 7 to 0.
    EXPECT_EQ(CallText("skeleton_animation_set", {Text("wave")}), "1.000000");
    EXPECT_EQ(self_->imageIndex, 0.0f);
    EXPECT_EQ(CallText("skeleton_animation_get", {}), "wave");
    // Called with two arguments, the _ext form reports track 0.
    EXPECT_EQ(CallText("skeleton_animation_get_ext", {V::Real(1), V::Real(5)}), "wave");
    // Called with only one argument, the _ext form gives an empty string.
    EXPECT_EQ(CallText("skeleton_animation_get_ext", {V::Real(1)}), "");
    EXPECT_EQ(CallText("skeleton_animation_get_duration", {Text("wave")}), "2.000000");
    // A 2 s animation read as 60 frames means 30 frames a second.
    EXPECT_EQ(CallText("skeleton_animation_get_frames", {Text("wave")}), "60.000000");
    console_.text.clear();
    // An unknown animation gives duration 0 and logs a warning naming it.
    EXPECT_EQ(CallText("skeleton_animation_get_duration", {Text("nope")}), "0.000000");
    EXPECT_TRUE(console_.Has("WARNING: Could not find animation \"nope\""));

    EXPECT_EQ(CallText("skeleton_skin_set", {Text("alt")}), "1.000000");
    EXPECT_EQ(CallText("skeleton_skin_get", {}), "alt");
    EXPECT_EQ(CallText("skeleton_attachment_get", {Text("back")}), "square");
    // An unknown attachment name still returns 1, but the slot keeps "square".
    EXPECT_EQ(CallText("skeleton_attachment_set", {Text("back"), Text("nothing-like-it")}), "1.000000");
    EXPECT_EQ(CallText("skeleton_attachment_get", {Text("back")}), "square");

    // A missing slot and opaque white both read as 4294967295.
    EXPECT_EQ(CallText("skeleton_slot_colour_get", {Text("missing")}), "4294967295.000000");
    EXPECT_EQ(CallText("skeleton_slot_color_set", {Text("back"), V::Real(0x0000FF), V::Real(0.25)}), "1.000000");
    // 4278190335 is 0xFF0000FF: the low 24 bits of the set colour under a top byte of 0xFF. The
    // 0.25 alpha reads back only through skeleton_slot_alpha_get.
    EXPECT_EQ(CallText("skeleton_slot_colour_get", {Text("back")}), std::to_string(4278190335.0));
    EXPECT_EQ(CallText("skeleton_slot_alpha_get", {Text("back")}), "0.250000");

    // Bounds of the pose at (32, 32).
    int32_t box[4];
    // The bounding box must exist at this pose before the bound queries mean anything.
    ASSERT_TRUE(Skeleton_GetBoundingBox(self_->GetSkeleton(), SkeletonPose{0, 32, 32, 1, 1, 0}, box));
    EXPECT_EQ(CallText("skeleton_get_num_bounds", {}), "1.000000");
    V bounds = Call("skeleton_get_bounds", {V::Real(0)});
    ASSERT_TRUE(bounds.is(ValueKind::Array));
    // Bound 0 comes back as a 10-element row whose first value is 4 and whose second is the name
    // "box".
    ASSERT_EQ(bounds.arr->rows[0].length, 10);
    EXPECT_EQ(AsText(bounds.arr->rows[0].values[0]), "4.000000");
    EXPECT_EQ(AsText(bounds.arr->rows[0].values[1]), "box");
    ScriptValue_Clear(&bounds);
    V none = Call("skeleton_get_bounds", {V::Real(3)});
    // Index 3 names no bound, so the row holds just two elements with an empty name.
    ASSERT_EQ(none.arr->rows[0].length, 2);
    EXPECT_EQ(AsText(none.arr->rows[0].values[1]), "");
    ScriptValue_Clear(&none);
    V minmax = Call("skeleton_get_minmax", {});
    // The box spans 10 either side of the instance at (32, 32).
    EXPECT_EQ(drawtest::Reals(minmax), (std::vector<double>{22, 22, 42, 42}));
    ScriptValue_Clear(&minmax);
}

TEST_F(SkeletonBuiltins, ListsCheckTheSpriteThenTheList) {
    // skeleton_animation_list returns -1 even while it fills the list.
    EXPECT_EQ(CallText("skeleton_animation_list", {V::Real(hero_), V::Real(list_)}), "-1.000000");
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"idle", "wave"}));
    DsList_Get(list_)->Clear();
    Call("skeleton_skin_list", {V::Real(hero_), V::Real(list_)});
    Call("skeleton_bone_list", {V::Real(hero_), V::Real(list_)});
    Call("skeleton_slot_list", {V::Real(hero_), V::Real(list_)});
    // Each list builtin appends without clearing: skins, then bones, then slots, in call order.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"default", "alt", "root", "back", "front", "hitbox", "clip"}));

    const struct {
        const char* name;
        double sprite, list;
        const char* report;
    } refusals[] = {
        {"skeleton_animation_list", static_cast<double>(plain_), static_cast<double>(list_),
         "skeleton_animation_list: Sprite is not a Skeleton"},
        {"skeleton_slot_list", 99, -1, "skeleton_slot_list: Sprite is not a Skeleton"},
        {"skeleton_bone_list", static_cast<double>(hero_), 999, "Data structure with index does not exist."},
    };
    for (const auto& r : refusals) {
        Error_ResetState();
        V result = Call(r.name, {V::Real(r.sprite), V::Real(r.list)});
        EXPECT_EQ(AsText(result), "-1.000000") << r.name;
        EXPECT_TRUE(Reported(r.report)) << r.name << ": " << calltest::LastReport();
    }

    DsList_Get(list_)->Clear();
    // slot_data adds one map index per slot, four in all. The fourth is "clip", whose attachment
    // reads "(none)".
    EXPECT_EQ(CallText("skeleton_slot_data", {V::Real(hero_), V::Real(list_)}), "1.000000");
    ASSERT_EQ(DsList_Get(list_)->Size(), 4);
    CDS_Map* clip = DsMap_Get(static_cast<int32_t>(DsList_GetReal(list_, 3)));
    ASSERT_NE(clip, nullptr);
    V key = Text("attachment");
    ASSERT_NE(clip->Find(&key), nullptr);
    EXPECT_EQ(AsText(clip->Find(&key)->value), "(none)");
    ScriptValue_Clear(&key);
}

TEST_F(SkeletonBuiltins, DrawingBuiltinsAndBlendModeFlag) {
    EXPECT_EQ(CallText("draw_get_enable_skeleton_blendmodes", {}), "0.000000");
    Call("draw_enable_skeleton_blendmodes", {V::Real(1)});
    EXPECT_EQ(CallText("draw_get_enable_skeleton_blendmodes", {}), "1.000000");
    Call("draw_enable_skeleton_blendmodes", {V::Real(0)});

    const std::vector<double> at = {32, 32, 1, 1, 0, 0xFFFFFF, 1};
    // Appends the seven trailing values of `at` to each draw call's leading arguments.
    auto args = [&](std::vector<V> head) {
        for (double d : at) head.push_back(V::Real(d));
        return head;
    };
    // Flushing first makes the zero count below belong to the plain sprite's call alone.
    Batch_Flush();
    // A sprite that is not a skeleton draws nothing.
    Call("draw_skeleton", args({V::Real(plain_), Text("idle"), Text("default"), V::Real(0)}));
    EXPECT_EQ(Batch_VertexCount(), 0);
    Call("draw_skeleton", args({V::Real(hero_), Text("idle"), Text("default"), V::Real(2.7)}));
    Call("draw_skeleton_time", args({V::Real(hero_), Text("wave"), Text("alt"), V::Real(0.5)}));
    Batch_Flush();
    // The two skeleton draws together must send at least 18 vertices.
    EXPECT_GE(Recorder().drawnVertices, 18u);
    // The instance's own sprite: its skeleton instance is posed (frame 2.7 read as 2).
    EXPECT_EQ(self_->GetSkeleton()->lastFrame, 2.0f);

    // The texture groups' source of page textures.
    int32_t pages[4] = {-1, -1, -1, -1};
    // The hero sprite has one page texture, matching its skeleton data's page 0; a plain sprite
    // has none.
    EXPECT_EQ(SkeletonSprite_PageTextures(hero_, pages, 4), 1);
    EXPECT_EQ(pages[0], Sprite_Get(hero_)->skeletonData->GetPageTexture(0));
    EXPECT_EQ(SkeletonSprite_PageTextures(plain_, pages, 4), 0);

    console_.text.clear();
    Call("draw_skeleton_instance", args({V::Real(-5), Text(""), Text(""), V::Real(0)}));
    // An unknown instance id is logged by value.
    EXPECT_TRUE(console_.Has("skeleton_draw_instance: could not find specified instance -5\n"));
}

TEST_F(SkeletonBuiltins, SpriteAttachmentsInstanceCopiesAndCollisionLines) {
    // A one-frame bitmap sprite on a page of its own.
    const int32_t page = TexturePage_CreateBlank(16, 16, false, 0, 0);
    // The entry is not registered; the sprite frame just points at it.
    TexturePageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    CSprite frame{8, 8, 4, 4, 1};
    frame.frames.push_back(&entry);
    const int32_t framed = Sprite_Add(std::move(frame), "spr_badge");
    // Made once per slot and name; later calls only select it.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(CallText("skeleton_attachment_set", {Text("back"), V::Real(framed)}), "1.000000");
        EXPECT_EQ(CallText("skeleton_attachment_get", {Text("back")}), "spr_badge");
    }
    EXPECT_EQ(self_->GetSkeleton()->spriteAttachmentCount, 1);
    // A sprite index that names no sprite clears the slot.
    Call("skeleton_attachment_set", {Text("back"), V::Real(999)});
    EXPECT_EQ(CallText("skeleton_attachment_get", {Text("back")}), "");
    // skeleton_attachment_create refuses a sprite that is not a bitmap.
    console_.text.clear();
    EXPECT_EQ(CallText("skeleton_attachment_create", {Text("h"), V::Real(hero_), V::Real(0), V::Real(0), V::Real(0),
                                                      V::Real(1), V::Real(1), V::Real(0)}),
              "-1.000000");
    EXPECT_TRUE(console_.Has("ERROR: Sprite 'spr_hero' is not valid for use as an attachment (must be a bitmap)"));

    // draw_skeleton_instance copies the instance's skeleton; an instance
    // without one is logged.
    Instance_AddToIdMap(self_);
    Instance_AddToIdMap(bare_);
    Batch_Flush();
    // Clearing the recorded calls after a flush makes drawnVertices count only the copied
    // skeleton's draw.
    Recorder().ClearCalls();
    const std::vector<double> at = {32, 32, 1, 1, 0, 0xFFFFFF, 1};
    std::vector<V> copyArgs = {V::Real(self_->id), Text("idle"), Text("default"), V::Real(1.5)};
    for (double d : at) copyArgs.push_back(V::Real(d));
    Call("draw_skeleton_instance", copyArgs);
    Batch_Flush();
    EXPECT_GT(Recorder().drawnVertices, 0u);
    console_.text.clear();
    std::vector<V> bareArgs = {V::Real(bare_->id), Text(""), Text(""), V::Real(0)};
    for (double d : at) bareArgs.push_back(V::Real(d));
    Call("draw_skeleton_instance", bareArgs);
    // bare_'s id is found, but its missing skeleton is logged.
    EXPECT_TRUE(console_.Has("skeleton_draw_instance: specified instance 100002 does not have skeleton data\n"));
    Instance_RemoveFromIdMap(self_);
    Instance_RemoveFromIdMap(bare_);

    // draw_skeleton_collision: the box and the polygon's four edges as lines.
    Batch_Flush();
    Recorder().ClearCalls();
    Call("draw_skeleton_collision", {V::Real(hero_), Text("idle"), V::Real(0), V::Real(32), V::Real(32), V::Real(1),
                                     V::Real(1), V::Real(0), V::Real(0xFFFFFF)});
    EXPECT_EQ(Batch_Kind(), BATCH_LINE_LIST);
    Batch_Flush();
    // 16 vertices are 8 lines: the box's 4 edges plus the polygon's 4.
    EXPECT_EQ(Recorder().drawnVertices, 16u);
}

// Other event 59 seen through the hooks: which instance, and event_data.
std::vector<CInstance*> g_EventInstances;

TEST_F(SkeletonBuiltins, AnimationEventsRunOnTheInstanceBeingDrawn) {
    // The installed hooks are copied so only performEvent is replaced, and the copy can be
    // restored afterwards.
    const SkeletonSpriteHooks installed = SkeletonSprite_Hooks();
    SkeletonSpriteHooks hooks = installed;
    g_EventInstances.clear();
    // Records only calls with type 7 and number 59; the list is global because the lambda captures
    // nothing.
    hooks.performEvent = [](CInstance* instance, int32_t type, int32_t number) {
        if (type == 7 && number == 59) g_EventInstances.push_back(instance);
    };
    SkeletonSprite_SetHooks(hooks);
    // "idle" keys "ping" at 0.1 s: frame 0 to frame 6 (0.2 s at 30 frames a second) passes it.
    self_->imageIndex = 0.0f;
    // Drawing at frame 0 passes no key, so no event is raised.
    Sprite_Get(hero_)->DrawInstance(self_);
    EXPECT_TRUE(g_EventInstances.empty());
    self_->imageIndex = 6.0f;
    Sprite_Get(hero_)->DrawInstance(self_);
    // The hooks are restored before the assertions, so a failing ASSERT cannot return with the
    // test hook still installed.
    SkeletonSprite_SetHooks(installed);
    ASSERT_EQ(g_EventInstances.size(), 1u);
    EXPECT_EQ(g_EventInstances[0], self_);
    // After drawing, no instance is left marked as the one being drawn.
    EXPECT_EQ(Draw_CurrentInstance, nullptr);
}

}  // namespace

}  // namespace draw_skeleton_builtins_test
