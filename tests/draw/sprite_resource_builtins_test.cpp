// The sprite resource builtins on the recording device: their registration
// in both header versions, queries and changes, making sprites from files,
// surfaces and the screen, assign and merge messages, saving, prefetch and
// flush of sprite and background pages, and the vector shape builtins.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"
#include "engine/assets/vector_sprite_draw.h"
#include "engine/draw/draw_builtins.h"
#include "engine/draw/resources/sprite_resource_builtins.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/instance/instance.h"
#include "engine/instance/room_instances.h"
#include "engine/room/view.h"
#include "tests/assets/vector_data_writer.h"
#include "tests/draw/recording_builtin_fixture.h"
#include "tests/draw/save_area.h"
#include "tests/registered_builtins.h"

namespace draw_sprite_resource_builtins_test {

namespace {

using namespace drawtest;
using test_support::Str;

// Gives each pixel a distinct opaque value, with x in the low byte and y in the next, so a pixel's
// position can be read back from its value. x and y must stay below 256.
uint32_t At(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 8; }

class SpriteResourceTest : public DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        EnsureFamily("sprite_exists", InitSpriteResourceFunctions);
        EnsureFamily("background_prefetch", InitBackgroundPrefetchFunctions);
        EnsureFamily("collision_shape", InitSpriteDrawFunctions);
        EnsureFamily("draw_getpixel", InitDrawStateFunctions);
        Sprite_Init();
        // Sets up the four builtin families the tests call, plus sprite state and the draw
        // refresh, before each test.
        Draw_InstallSpriteRefresh();
    }
    void TearDown() override {
        Sprite_FreeAll();
        Background_Free();
        // Restores form 800 without format2, which the tests take as the default. The view and
        // viewports are reset because one test installs a port.
        Header_StateForLoad().formValue = 800;
        Header_StateForLoad().format2 = false;
        View_SetCurrent(0);
        ViewPort_Init();
        DrawBuiltinTest::TearDown();
    }
    // A run-time sprite of w x h pixels (red = column, green = row) cut
    // into frames.
    static int32_t Pixels(int w, int h, int frames, bool removeBack = false) {
        std::vector<uint32_t> p;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.push_back(At(x, y));
        CSprite s;
        // The w x h strip is cut across into `frames` pieces. For example, Pixels(6, 2, 3) gives
        // three 2 x 2 frames, and frame 1 covers columns 2 and 3.
        s.CreateFromPixels(p.data(), w, h, frames, false, removeBack, false, 0, 0, !removeBack);
        return Sprite_Add(std::move(s));
    }
    // A vector sprite with the writer's one square shape (id 7, 10 x 10).
    static int32_t Vector() {
        CSprite s;
        const std::vector<uint8_t> bytes = vector_test::ShapeData(vector_test::ShapeSpec{});
        EXPECT_TRUE(Sprite_ReadVectorData(&s, bytes.data(), bytes.size(), 0, 0));
        // The vector flag is set explicitly after the shape data has been read.
        s.vector = true;
        return Sprite_Add(std::move(s));
    }
    static int32_t Skeleton() {
        CSprite s;
        s.skeleton = true;
        // A bare sprite with no frames and frameCount at INT32_MAX; the skeleton flag is what the
        // refusal cases check.
        s.frameCount = 2147483647;
        return Sprite_Add(std::move(s));
    }
    // A game-file sprite: one 4 x 4 frame on a page of its own.
    int32_t GameSprite() {
        uint32_t texels[16];
        for (int i = 0; i < 16; ++i) texels[i] = At(i % 4, i / 4);
        // The texels are At(column, row) of a 4 x 4 image. Callers free gamePage_ themselves after
        // Sprite_FreeAll, so that no sprite still points at the page.
        gamePage_ = TexturePage_Create(4, 4, reinterpret_cast<const uint8_t*>(texels), 64);
        gameEntry_ = TexturePageEntry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(gamePage_)};
        CSprite s;
        s.width = s.height = 4;
        s.frameCount = 1;
        s.frames.push_back(&gameEntry_);
        return Sprite_Add(std::move(s), "spr_game");
    }
    static std::vector<ScriptValue> Reals(std::initializer_list<double> values) {
        std::vector<ScriptValue> out;
        for (double d : values) out.push_back(R(d));
        return out;
    }
    static std::string NameOf(int32_t index) {
        ScriptValue r = Call("sprite_get_name", {R(index)});
        // Any result that is not a string reads as "?". The value is then cleared to release its
        // string.
        std::string s = r.is(ValueKind::String) ? r.str->text : "?";
        ScriptValue_Clear(&r);
        return s;
    }
    static bool Resident(int32_t page) {
        GLTexture* t = TexturePage_GetTexture(page);
        // A page counts as resident only if it has a texture and that texture is on the GPU.
        return t != nullptr && t->OnGPU();
    }

    int32_t gamePage_ = -1;
    TexturePageEntry gameEntry_{};
};

// ---- Registration ----

TEST_F(SpriteResourceTest, TheRegistrarListsItsBuiltinsInOrderForEachHeader) {
    using List = std::vector<test_support::NameCount>;
    const List head = {
        {"sprite_exists", 1},          {"sprite_name", 1},           {"sprite_get_name", 1},
        {"sprite_get_number", 1},      {"sprite_get_width", 1},      {"sprite_get_height", 1},
        {"sprite_get_transparent", 1}, {"sprite_get_smooth", 1},     {"sprite_get_preload", 1},
        {"sprite_get_xoffset", 1},     {"sprite_get_yoffset", 1},    {"sprite_get_bbox_mode", 1},
        {"sprite_get_bbox_left", 1},   {"sprite_get_bbox_right", 1}, {"sprite_get_bbox_top", 1},
        {"sprite_get_bbox_bottom", 1}, {"sprite_get_precise", 1},    {"sprite_collision_mask", 9},
        {"sprite_set_cache_size", 2},  {"sprite_set_cache_size_ext", 3}, {"font_set_cache_size", 2},
        {"sprite_get_tpe", 2},         {"sprite_set_offset", 3},     {"sprite_set_bbox_mode", 2},
        {"sprite_set_bbox", 5},        {"sprite_set_precise", 2},    {"sprite_set_alpha_from_sprite", 2},
    };
    const List older = {{"sprite_add", 8},           {"sprite_create_from_screen", 10}, {"sprite_add_from_screen", 5},
                        {"sprite_create_from_surface", 11}, {"sprite_add_from_surface", 6}, {"sprite_replace", 9},
                        {"sprite_add_alpha", 6},     {"sprite_replace_alpha", 7}};
    const List current = {{"sprite_add", 6},           {"sprite_create_from_screen", 8}, {"sprite_add_from_screen", 7},
                          {"sprite_create_from_surface", 9}, {"sprite_add_from_surface", 8}, {"sprite_replace", 7},
                          {"sprite_add_sprite", 1},    {"sprite_replace_sprite", 2},    {"sprite_save_strip", 2}};
    const List tail = {{"sprite_delete", 1}, {"sprite_duplicate", 1},      {"sprite_assign", 2},
                       {"sprite_merge", 2},  {"sprite_save", 3},           {"sprite_prefetch", 1},
                       {"sprite_prefetch_multi", 1}, {"sprite_flush", 1}, {"sprite_flush_multi", 1}};
    const List speed = {{"sprite_set_speed", 3}, {"sprite_get_speed_type", 1}, {"sprite_get_speed", 1}};
    // Four header combinations are checked. The expected list is head, then the older or current
    // sprite-making forms (older when the form is below 800), then tail, then the speed builtins
    // only for version 2.
    for (int form : {700, 800}) {
        for (bool version2 : {false, true}) {
            SCOPED_TRACE(testing::Message() << "header " << form << (version2 ? " version 2" : ""));
            Header_StateForLoad().formValue = form;
            Header_StateForLoad().format2 = version2;
            List expected = head;
            const List& made = form < 800 ? older : current;
            expected.insert(expected.end(), made.begin(), made.end());
            expected.insert(expected.end(), tail.begin(), tail.end());
            if (version2) expected.insert(expected.end(), speed.begin(), speed.end());
            EXPECT_EQ(test_support::RegisteredAlone(InitSpriteResourceFunctions), expected);
        }
    }
    EXPECT_EQ(test_support::RegisteredAlone(InitBackgroundPrefetchFunctions),
              (List{{"background_prefetch", 1}, {"background_prefetch_multi", 1}, {"background_flush", 1},
                    {"background_flush_multi", 1}}));
    // The other tests register what they need again.
    Function_FreeAll();
}

// ---- Queries and changes ----

TEST_F(SpriteResourceTest, QueriesOfAMissingSpriteAnswerMinusOne) {
    const int32_t gone = Pixels(4, 4, 1);
    EXPECT_EQ(CallReal("sprite_delete", {R(gone)}), 1.0);
    // The second delete answers -1, proving that `gone` now names a freed slot.
    EXPECT_EQ(CallReal("sprite_delete", {R(gone)}), -1.0);
    // The three misses are a freed slot, an index past the table, and a negative index.
    for (int32_t missing : {gone, gone + 3, -1}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(CallReal("sprite_exists", {R(missing)}), 0.0);
        EXPECT_EQ(NameOf(missing), "<undefined>");
        for (const char* query :
             {"sprite_get_number", "sprite_get_width", "sprite_get_height", "sprite_get_transparent",
              "sprite_get_smooth", "sprite_get_preload", "sprite_get_xoffset", "sprite_get_yoffset",
              "sprite_get_bbox_mode", "sprite_get_bbox_left", "sprite_get_bbox_right", "sprite_get_bbox_top",
              "sprite_get_bbox_bottom", "sprite_get_precise", "sprite_duplicate", "sprite_delete"})
            EXPECT_EQ(CallReal(query, {R(missing)}), -1.0) << query;
        EXPECT_EQ(CallReal("sprite_replace", {R(missing), Str("x.png"), R(1), R(0), R(0), R(0), R(0)}), -1.0);
    }
    // Missing sprites are answered with -1 and never raise an error report.
    EXPECT_FALSE(AnyReport());
    for (const char* stub : {"sprite_set_cache_size", "sprite_get_tpe", "font_set_cache_size"})
        EXPECT_EQ(CallReal(stub, {R(0), R(0)}), 0.0) << stub;
    EXPECT_EQ(CallReal("sprite_set_cache_size_ext", {R(0), R(0), R(0)}), 0.0);
    for (const char* unsupported : {"sprite_add_sprite", "sprite_replace_sprite"}) {
        console_.text.clear();
        // These two answer -1 and log "unsupported function" whatever their arguments.
        EXPECT_EQ(CallReal(unsupported, {R(0), R(0)}), -1.0);
        EXPECT_TRUE(console_.Has("unsupported function")) << unsupported;
    }
}

TEST_F(SpriteResourceTest, SpeedBuiltinsLogAMissingSprite) {
    Header_StateForLoad().format2 = true;
    // The speed builtins are registered only under format2, so registration is rerun after setting
    // the flag. Function_FreeAll at the end drops them again.
    InitSpriteResourceFunctions();  // the speed builtins join the registry
    const int32_t s = Pixels(2, 2, 1);
    Call("sprite_set_speed", {R(s), R(12.5), R(1)});
    EXPECT_EQ(CallReal("sprite_get_speed", {R(s)}), 12.5);
    EXPECT_EQ(CallReal("sprite_get_speed_type", {R(s)}), 1.0);
    for (const char* query : {"sprite_get_speed", "sprite_get_speed_type"}) {
        console_.text.clear();
        // s + 1 names no sprite; both queries answer -1 and log its id.
        EXPECT_EQ(CallReal(query, {R(s + 1)}), -1.0);
        EXPECT_TRUE(console_.Has("Sprite id " + std::to_string(s + 1) + " not found\n")) << query;
    }
    console_.text.clear();
    Call("sprite_set_speed", {R(s + 1), R(1), R(0)});
    EXPECT_TRUE(console_.Has("not found"));
    Function_FreeAll();
}

TEST_F(SpriteResourceTest, ChangesMarkTheInstancesShowingTheSprite) {
    const int32_t s = Pixels(8, 8, 1);
    const int32_t other = Pixels(8, 8, 1);
    CRoomInstances room;
    Room_CurrentInstances = &room;
    std::vector<CInstance*> showing, notShowing;
    // Three instances show s, one of them deactivated (i == 1), and the fourth shows the other
    // sprite. The deactivated instance must be marked as well.
    for (int i = 0; i < 4; ++i) {
        auto* inst = new CInstance(100001 + i, -1, false, 0, 0);
        inst->spriteIndex = i < 3 ? s : other;
        if (i == 1)
            room.AppendDeactivated(inst);
        else
            room.InsertByDepth(inst);
        (i < 3 ? showing : notShowing).push_back(inst);
    }
    const std::vector<std::pair<const char*, std::vector<ScriptValue>>> changes = {
        {"sprite_set_offset", Reals({double(s), 16, 16})},
        {"sprite_set_bbox_mode", Reals({double(s), 2})},
        {"sprite_set_bbox", Reals({double(s), 1, 1, 5, 5})},
        {"sprite_set_precise", Reals({double(s), 1})},
    };
    for (const auto& [name, args] : changes) {
        SCOPED_TRACE(name);
        // The dirty flags are cleared before each change so that only that call's marking is seen.
        for (CInstance* i : showing) i->flags &= ~InstanceFlag::BBoxDirty;
        for (CInstance* i : notShowing) i->flags &= ~InstanceFlag::BBoxDirty;
        Call(name, args);
        for (CInstance* i : showing) EXPECT_TRUE(i->flags & InstanceFlag::BBoxDirty);
        for (CInstance* i : notShowing) EXPECT_FALSE(i->flags & InstanceFlag::BBoxDirty);
    }
    const CSprite* sprite = Sprite_Get(s);
    EXPECT_EQ(sprite->xOrigin, 16);
    // On an 8 x 8 sprite, the farthest corner from the origin (16, 16) lies about 22.6 away.
    EXPECT_EQ(sprite->cullRadius, 23) << "measured from the new origin";
    EXPECT_EQ(sprite->bboxMode, 2);
    EXPECT_EQ(sprite->bboxRight, 5);
    EXPECT_TRUE(sprite->precise);
    while (room.activeFirst) delete room.activeFirst;
    while (room.deactivatedFirst) delete room.deactivatedFirst;
    // The global pointer is reset because room is a local about to go out of scope.
    Room_CurrentInstances = nullptr;
}

TEST_F(SpriteResourceTest, NonBitmapSpritesAreRefusedWithTheirMessages) {
    const int32_t bitmap = Pixels(4, 4, 1);
    const int32_t vector = Vector();
    const int32_t skeleton = Skeleton();
    struct Case {
        const char* name;
        std::vector<double> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"sprite_set_precise", {double(skeleton), 1},
         "sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated"},
        {"sprite_set_alpha_from_sprite", {double(vector), double(bitmap)},
         "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite"},
        {"sprite_set_alpha_from_sprite", {double(bitmap), double(skeleton)},
         "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
         "vector sprite"},
        {"sprite_collision_mask", {double(vector), 0, 0, 0, 0, 0, 0, 0, 0},
         "sprite_collision_mask: not supported for vector sprites"},
        {"sprite_duplicate", {double(skeleton)}, "sprite_duplicate: not supported for skeleton based sprites"},
        {"sprite_duplicate", {double(vector)}, "sprite_duplicate: not supported for vector sprites"},
        {"sprite_save", {double(vector), 0, 0}, "sprite_save: not supported for vector sprites"},
        {"sprite_add_from_screen", {double(vector), 0, 0, 2, 2, 0, 0},
         "sprite_add_from_screen: not supported with vector sprites"},
        {"sprite_add_from_surface", {double(skeleton), 0, 0, 0, 2, 2, 0, 0},
         "sprite_add_from_surface: not supported with vector sprites"},
        {"sprite_assign", {double(bitmap), double(bitmap + 50)}, "Cannot assign to or from non-existing sprite"},
        {"sprite_assign", {double(vector), double(bitmap)},
         "sprite_assign: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_assign", {double(bitmap), double(vector)},
         "sprite_assign: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_assign", {double(skeleton), double(bitmap)},
         "sprite_assign: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_assign", {double(bitmap), double(skeleton)},
         "sprite_assign: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
        {"sprite_merge", {double(bitmap + 50), double(bitmap)}, "Cannot merge to or from non-existing sprite"},
        {"sprite_merge", {double(vector), double(bitmap)},
         "sprite_merge: not supported for vector sprites - destination sprite is a vector sprite"},
        {"sprite_merge", {double(bitmap), double(vector)},
         "sprite_merge: not supported for vector sprites - source sprite is a vector sprite"},
        {"sprite_merge", {double(skeleton), double(bitmap)},
         "sprite_merge: not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {"sprite_merge", {double(bitmap), double(skeleton)},
         "sprite_merge: not supported for skeleton based sprites - source sprite is a skeleton sprite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The error state is reset for each case so that Reported() sees only that case's message.
        Error_ResetState();
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(R(d));
        const double r = CallReal(c.name, std::move(args));
        EXPECT_TRUE(Reported(c.message)) << calltest::LastReport();
        EXPECT_TRUE(std::isnan(r)) << "no result";
        // The bitmap sprite keeps its single frame in every case, so no refused assign or merge
        // partly changed it.
        EXPECT_EQ(Sprite_Get(bitmap)->frameCount, 1);
    }
    EXPECT_FALSE(Sprite_Get(skeleton)->precise);
}

TEST_F(SpriteResourceTest, SetPreciseBuildsAndDropsTheMasksOfABitmapSprite) {
    const int32_t s = Pixels(4, 4, 2, true);
    ASSERT_TRUE(Sprite_Get(s)->masks.empty());
    Call("sprite_set_precise", Reals({double(s), 1}));
    EXPECT_EQ(CallReal("sprite_get_precise", {R(s)}), 1.0);
    // One mask is built per frame, so the two frames give two masks; turning precise off empties
    // them again.
    EXPECT_EQ(Sprite_Get(s)->masks.size(), 2u);
    Call("sprite_set_precise", Reals({double(s), 0}));
    EXPECT_EQ(CallReal("sprite_get_precise", {R(s)}), 0.0);
    EXPECT_TRUE(Sprite_Get(s)->masks.empty());
    EXPECT_FALSE(AnyReport());
}

TEST_F(SpriteResourceTest, CollisionMaskComparesTheToleranceWithTheAlphaByte) {
    // The alpha bytes are 0x80, 0x81, 0xFF and 0x00. With tolerance 128 the mask comes out {0, 1,
    // 1, 0}: 0x80 is left out and 0x81 is kept, so the alpha must exceed the tolerance, and the
    // bounding box spans columns 1 to 2.
    std::vector<uint32_t> p = {0x80FFFFFFu, 0x81FFFFFFu, 0xFFFFFFFFu, 0x00FFFFFFu};
    CSprite made;
    made.CreateFromPixels(p.data(), 4, 1, 1, false, false, false, 0, 0, true);
    const int32_t s = Sprite_Add(std::move(made));
    Call("sprite_collision_mask", Reals({double(s), 0, 0, 0, 0, 0, 0, 0, 128}));
    const CSprite* sprite = Sprite_Get(s);
    EXPECT_TRUE(sprite->precise);
    ASSERT_EQ(sprite->masks.size(), 1u);
    EXPECT_EQ(sprite->masks[0], (std::vector<uint8_t>{0, 1, 1, 0}));
    EXPECT_EQ(sprite->bboxLeft, 1);
    EXPECT_EQ(sprite->bboxRight, 2);
    // A missing sprite or one without frames is left alone.
    Call("sprite_collision_mask", Reals({double(s + 1), 0, 0, 0, 0, 0, 0, 0, 128}));
    EXPECT_FALSE(AnyReport());
}

// ---- Making sprites ----

TEST_F(SpriteResourceTest, AddAndReplaceSetPreciseAndPreloadAsTheirFormsSay) {
    TemporarySaveArea area("spritebuiltins");
    std::vector<uint32_t> pixels(96 * 32, 0xFF0000FFu);
    ASSERT_TRUE(write_png_file("strip.png", pixels.data(), 96, 32));
    // 96 pixels in 3 frames gives 32-wide frames. The last two arguments come back as the x and y
    // offsets, 4 and 5.
    const int32_t s = static_cast<int32_t>(CallReal("sprite_add", {Str("strip.png"), R(3), R(0), R(0), R(4), R(5)}));
    ASSERT_GE(s, 0);
    EXPECT_EQ(NameOf(s), "__newsprite" + std::to_string(s));
    EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 3.0);
    EXPECT_EQ(CallReal("sprite_get_width", {R(s)}), 32.0);
    EXPECT_EQ(CallReal("sprite_get_xoffset", {R(s)}), 4.0);
    EXPECT_EQ(CallReal("sprite_get_yoffset", {R(s)}), 5.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {R(s)}), 0.0);
    EXPECT_EQ(CallReal("sprite_get_preload", {R(s)}), 1.0) << "file loads always preload";
    EXPECT_EQ(CallReal("sprite_replace", {R(s), Str("strip.png"), R(2), R(1), R(1), R(0), R(0)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 2.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {R(s)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_transparent", {R(s)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_smooth", {R(s)}), 1.0);
    // A missing file makes sprite_replace answer 0, while sprite_add answers -1 and adds nothing
    // to the table.
    EXPECT_EQ(CallReal("sprite_replace", {R(s), Str("missing.png"), R(2), R(1), R(1), R(0), R(0)}), 0.0);
    const int32_t count = Sprite_Count();
    EXPECT_EQ(CallReal("sprite_add", {Str("missing.png"), R(3), R(0), R(0), R(0), R(0)}), -1.0);
    EXPECT_EQ(Sprite_Count(), count);

    // The older forms take precise and preload.
    Header_StateForLoad().formValue = 700;
    // Form 700 switches the registry to the older, longer argument lists.
    InitSpriteResourceFunctions();  // sprite_add_alpha and sprite_replace_alpha join the registry
    const int32_t old =
        static_cast<int32_t>(CallReal("sprite_add", {Str("strip.png"), R(1), R(1), R(0), R(0), R(0), R(0), R(0)}));
    EXPECT_EQ(CallReal("sprite_get_precise", {R(old)}), 1.0);
    EXPECT_EQ(CallReal("sprite_replace", {R(old), Str("strip.png"), R(3), R(0), R(1), R(0), R(0), R(0), R(0)}), 1.0);
    EXPECT_EQ(CallReal("sprite_get_precise", {R(old)}), 0.0);
    EXPECT_EQ(CallReal("sprite_get_transparent", {R(old)}), 1.0);
    const int32_t alpha =
        static_cast<int32_t>(CallReal("sprite_add_alpha", {Str("strip.png"), R(2), R(1), R(0), R(0), R(0)}));
    EXPECT_EQ(CallReal("sprite_get_number", {R(alpha)}), 2.0);
    // sprite_replace_alpha answers -1 for an existing file and for a missing one alike. Only the
    // frame count shows that the existing file replaced the sprite.
    for (const char* file : {"strip.png", "missing.png"})
        EXPECT_EQ(CallReal("sprite_replace_alpha", {R(alpha), Str(file), R(1), R(0), R(0), R(0), R(0)}), -1.0) << file;
    EXPECT_EQ(CallReal("sprite_get_number", {R(alpha)}), 1.0) << "the replacement happened";
    EXPECT_FALSE(AnyReport());
    // Drops the form-700 registration so later tests register afresh.
    Function_FreeAll();
}

TEST_F(SpriteResourceTest, SurfacesAndTheScreenMakeAndExtendSprites) {
    const int32_t surface = static_cast<int32_t>(CallReal("surface_create", {R(16), R(16)}));
    struct Case {
        int form;
        const char* name;
        std::vector<double> args;
        double width, precise, preload;
    };
    const double sf = surface;
    // The width of each new sprite follows the rectangle; precise and preload follow the form. The
    // zero-sized rectangle still adds a sprite, of width 0, so its offset is not checked.
    const std::vector<Case> cases = {
        {800, "sprite_create_from_surface", {sf, 0, 0, 6, 4, 0, 0, 1, 2}, 6, 1, 0},
        {800, "sprite_create_from_screen", {0, 0, 5, 3, 0, 0, 1, 2}, 5, 1, 1},
        {700, "sprite_create_from_surface", {sf, 0, 0, 6, 4, 0, 0, 0, 1, 1, 2}, 6, 0, 1},
        {700, "sprite_create_from_screen", {0, 0, 5, 3, 1, 0, 0, 0, 1, 2}, 5, 1, 0},
        // A rectangle that gives no bitmap still makes the sprite.
        {800, "sprite_create_from_screen", {0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.form << " width " << c.width);
        Header_StateForLoad().formValue = c.form;
        const int32_t before = Sprite_Count();
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(R(d));
        // The new sprite takes the next index, equal to the count before the call.
        EXPECT_EQ(CallReal(c.name, std::move(args)), before);
        EXPECT_EQ(Sprite_Count(), before + 1);
        EXPECT_EQ(NameOf(before), "__newsprite" + std::to_string(before));
        EXPECT_EQ(CallReal("sprite_get_width", {R(before)}), c.width);
        EXPECT_EQ(CallReal("sprite_get_precise", {R(before)}), c.precise);
        EXPECT_EQ(CallReal("sprite_get_preload", {R(before)}), c.preload);
        if (c.width > 0) {
            EXPECT_EQ(CallReal("sprite_get_xoffset", {R(before)}), 1.0);
        }
    }
    Header_StateForLoad().formValue = 800;
    // Frames added from a surface or the screen take the sprite's size.
    const int32_t s = Pixels(4, 4, 1);
    Call("sprite_add_from_surface", {R(s), R(surface), R(0), R(0), R(8), R(8), R(0), R(0)});
    Call("sprite_add_from_screen", {R(s), R(0), R(0), R(2), R(2), R(0), R(0)});
    // One frame plus two added frames makes three. The 8 x 8 and 2 x 2 rectangles both end up 4 x
    // 4.
    EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 3.0);
    EXPECT_EQ(Sprite_Get(s)->owned.bitmaps[1]->GetWidth(), 4);
    EXPECT_EQ(Sprite_Get(s)->owned.bitmaps[2]->GetHeight(), 4);
    // The older five- and six-argument forms read no further.
    Header_StateForLoad().formValue = 700;
    Call("sprite_add_from_surface", {R(s), R(surface), R(0), R(0), R(8), R(8)});
    Call("sprite_add_from_screen", {R(s), R(0), R(0), R(2), R(2)});
    // The two shorter form-700 calls add two more frames, making five.
    EXPECT_EQ(CallReal("sprite_get_number", {R(s)}), 5.0);
    EXPECT_FALSE(AnyReport());
    // A game-file sprite must be duplicated first.
    const int32_t game = GameSprite();
    for (const char* name : {"sprite_add_from_surface", "sprite_add_from_screen"}) {
        Error_ResetState();
        if (std::string(name) == "sprite_add_from_surface")
            Call(name, {R(game), R(surface), R(0), R(0), R(8), R(8)});
        else
            Call(name, {R(game), R(0), R(0), R(2), R(2)});
        EXPECT_TRUE(Reported(std::string(name) + "() requires the destination sprite to have been duplicated"))
            << calltest::LastReport();
        // A refused add leaves the game sprite's single frame in place.
        EXPECT_EQ(Sprite_Get(game)->frameCount, 1);
    }
    // Sprites are freed before the page they point at.
    Sprite_FreeAll();
    TexturePage_Free(gamePage_);
}

TEST_F(SpriteResourceTest, DuplicateAssignAndMergeGoThroughTheTable) {
    const int32_t a = Pixels(8, 4, 2);
    const int32_t b = Pixels(4, 4, 1);
    const int32_t copy = static_cast<int32_t>(CallReal("sprite_duplicate", {R(a)}));
    // The duplicate takes the next free index, after b.
    EXPECT_EQ(copy, b + 1);
    EXPECT_EQ(CallReal("sprite_get_number", {R(copy)}), 2.0);
    Call("sprite_merge", {R(copy), R(b)});
    // Merging appends b's single frame to the copy's two, giving three.
    EXPECT_EQ(CallReal("sprite_get_number", {R(copy)}), 3.0);
    EXPECT_EQ(CallReal("sprite_get_number", {R(a)}), 2.0) << "the source is untouched";
    Call("sprite_assign", {R(b), R(copy)});
    EXPECT_EQ(CallReal("sprite_get_number", {R(b)}), 3.0);
    // Assigning copies the frames into b, but b keeps its own name.
    EXPECT_EQ(NameOf(b), "__newsprite" + std::to_string(b));
    EXPECT_FALSE(AnyReport());
}

TEST_F(SpriteResourceTest, SavingWritesFramesAndStripsOfTheirOwnBitmaps) {
    TemporarySaveArea area("spritebuiltins");
    const int32_t s = Pixels(6, 2, 3);
    Call("sprite_save", {R(s), R(1), Str("frame.png")});
    int w = 0, h = 0;
    // Frame 1 of three 2 x 2 frames covers columns 2 and 3, which the saved pixel values show.
    EXPECT_EQ(area.ReadPng("frame.png", &w, &h), (std::vector<uint32_t>{At(2, 0), At(3, 0), At(2, 1), At(3, 1)}));
    EXPECT_EQ(w, 2);
    Call("sprite_save_strip", {R(s), Str("strip.png")});
    const std::vector<uint32_t> strip = area.ReadPng("strip.png", &w, &h);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 2);
    ASSERT_EQ(strip.size(), 12u);
    // The strip puts the frames back side by side, giving the original 6 x 2 image.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(strip[i], At(i % 6, i / 6)) << i;

    console_.text.clear();
    // Frame 3 is past frames 0 to 2, so the call only logs and writes no file.
    Call("sprite_save", {R(s), R(3), Str("none.png")});
    EXPECT_TRUE(console_.Has("sprite_save() failed - no bitmap data available\n"));
    EXPECT_FALSE(LoadSave_SaveFileExists("none.png"));

    const int32_t game = GameSprite();
    console_.text.clear();
    // The game sprite's frames sit on a texture page with no bitmaps of its own, so there is
    // nothing for the strip to save.
    Call("sprite_save_strip", {R(game), Str("game.png")});
    EXPECT_TRUE(console_.Has("sprite_save_strip() failed - Missing bitmap data\n"));
    EXPECT_FALSE(LoadSave_SaveFileExists("game.png"));
    EXPECT_FALSE(AnyReport());
    Sprite_FreeAll();
    TexturePage_Free(gamePage_);
}

// ---- Prefetch and flush ----

TEST_F(SpriteResourceTest, PrefetchAndFlushMoveSpritePagesOnAndOffTheDevice) {
    const int32_t s = Pixels(4, 2, 2);
    const int32_t vector = Vector();
    const int32_t pages[2] = {Sprite_Get(s)->frames[0]->texturePage, Sprite_Get(s)->frames[1]->texturePage};
    // Flushing first ensures the prefetch that follows is what puts both pages back on the device.
    EXPECT_EQ(CallReal("sprite_flush", {R(s)}), 0.0);
    EXPECT_FALSE(Resident(pages[0]) || Resident(pages[1]));
    EXPECT_EQ(CallReal("sprite_prefetch", {R(s)}), 0.0);
    EXPECT_TRUE(Resident(pages[0]) && Resident(pages[1]));

    struct Case {
        const char* name;
        double index, result;
        const char* log;
    };
    const std::string missing = std::to_string(s + 9), v = std::to_string(vector);
    // A missing sprite answers 0 and logs it, while a vector sprite answers -1.
    const std::vector<std::pair<Case, std::string>> cases = {
        {{"sprite_prefetch", double(s + 9), 0, nullptr}, "sprite_prefetch: Sprite id " + missing + " not found\n"},
        {{"sprite_flush", double(s + 9), 0, nullptr}, "sprite_flush: Sprite id " + missing + " not found\n"},
        {{"sprite_prefetch", double(vector), -1, nullptr},
         "sprite_prefetch: not supported for vector sprites (sprite id " + v + ")\n"},
        {{"sprite_flush", double(vector), -1, nullptr},
         "sprite_flush: not supported for vector sprites (sprite id " + v + ")\n"},
    };
    for (const auto& [c, log] : cases) {
        SCOPED_TRACE(log);
        console_.text.clear();
        EXPECT_EQ(CallReal(c.name, {R(c.index)}), c.result);
        EXPECT_TRUE(console_.Has(log)) << console_.text;
    }
}

TEST_F(SpriteResourceTest, TheMultiFormsStopAtAVectorSprite) {
    const int32_t s1 = Pixels(2, 2, 1), vector = Vector(), s2 = Pixels(2, 2, 1);
    const int32_t p1 = Sprite_Get(s1)->frames[0]->texturePage, p2 = Sprite_Get(s2)->frames[0]->texturePage;
    Call("sprite_flush", {R(s1)});
    Call("sprite_flush", {R(s2)});
    console_.text.clear();
    // The array is processed in order. s1 is fetched, the vector sprite stops the call with -1,
    // and s2 is never reached.
    EXPECT_EQ(CallReal("sprite_prefetch_multi", {Array({double(s1), double(vector), double(s2)})}), -1.0);
    EXPECT_TRUE(Resident(p1));
    EXPECT_FALSE(Resident(p2)) << "elements after the vector sprite are left alone";
    EXPECT_TRUE(console_.Has("sprite_prefetch_multi: not supported for vector sprites (sprite id " +
                             std::to_string(vector) + ")\n"));

    // Missing sprites and elements of the wrong type are skipped.
    ScriptValue mixed, text = Str("x");
    // A missing id and a string are skipped with a log each, and the string's position, 1, is
    // named. Processing goes on to s2, so the call answers 0.
    calltest::FillArray(&mixed, {R(s2 + 7), text, R(s2)});
    ScriptValue_Free(&text);
    console_.text.clear();
    EXPECT_EQ(CallReal("sprite_prefetch_multi", {mixed}), 0.0);
    EXPECT_TRUE(Resident(p2));
    EXPECT_TRUE(console_.Has("sprite_prefetch_multi: Sprite id " + std::to_string(s2 + 7) + " not found\n"));
    EXPECT_TRUE(console_.Has("sprite_prefetch_multi: array entry 1 has wrong type\n"));
    EXPECT_EQ(CallReal("sprite_flush_multi", {Array({double(s1), double(s2)})}), 0.0);
    EXPECT_FALSE(Resident(p1) || Resident(p2));

    struct Bad {
        const char* name;
        const char* log;
    };
    for (const Bad& b : {Bad{"sprite_prefetch_multi", "sprite_prefetch_multi: parameter should be array of sprite indices\n"},
                         Bad{"sprite_flush_multi", "sprite_flush_multi: parameter should be array of sprite indices\n"},
                         Bad{"background_prefetch_multi",
                             "background_prefetch_multi: parameter should be array of sprite indices\n"},
                         Bad{"background_flush_multi",
                             "background_flush_multi: parameter should be array of sprite indices\n"}}) {
        console_.text.clear();
        // A plain number instead of an array answers -1. The background forms log the same "sprite
        // indices" wording.
        EXPECT_EQ(CallReal(b.name, {R(5)}), -1.0) << b.name;
        EXPECT_TRUE(console_.Has(b.log)) << b.name;
    }
}

TEST_F(SpriteResourceTest, BackgroundPagesArePrefetchedAndFlushed) {
    CBackground colour;
    colour.CreateColour(4, 4, 0xFF, true);
    const int32_t b = Background_Add(std::move(colour));
    // The page comes from the entry when there is one, and otherwise from the background's own
    // texture id.
    const int32_t page = Background_Get(b)->entry != nullptr ? Background_Get(b)->entry->texturePage
                                                             : Background_Get(b)->textureId;
    EXPECT_EQ(CallReal("background_flush", {R(b)}), 0.0);
    EXPECT_FALSE(Resident(page));
    EXPECT_EQ(CallReal("background_prefetch", {R(b)}), 0.0);
    EXPECT_TRUE(Resident(page));
    // The missing b + 4 is logged but does not stop the flush of b, and the call still answers 0.
    EXPECT_EQ(CallReal("background_flush_multi", {Array({double(b), double(b + 4)})}), 0.0);
    EXPECT_FALSE(Resident(page));
    EXPECT_TRUE(console_.Has("background_flush_multi: Background id " + std::to_string(b + 4) + " not found\n"));
    EXPECT_EQ(CallReal("background_prefetch_multi", {Array({double(b)})}), 0.0);
    EXPECT_TRUE(Resident(page));
    console_.text.clear();
    // A missing background answers 0 to a single prefetch, and only logs it.
    EXPECT_EQ(CallReal("background_prefetch", {R(b + 4)}), 0.0);
    EXPECT_TRUE(console_.Has("background_prefetch: Background id " + std::to_string(b + 4) + " not found\n"));
}

// ---- Vector shapes and reading pixels ----

TEST_F(SpriteResourceTest, CollisionShapeAsksTheShapeWhereItIsPlaced) {
    const int32_t v = Vector();
    struct Case {
        double px, py;
        bool inside;
    } cases[] = {{105, 55, true}, {111, 55, false}, {99, 50, false}};
    for (const Case& c : cases) {
        ScriptValue r = Call("collision_shape", Reals({double(v), 7, 100, 50, 0, 1, 1, c.px, c.py}));
        EXPECT_TRUE(r.is(ValueKind::Bool));
        EXPECT_EQ(r.real, c.inside ? 1.0 : 0.0) << c.px << "," << c.py;
    }
    ScriptValue scaled = Call("collision_shape", Reals({double(v), 7, 100, 50, 0, 2, 2, 119, 69}));
    // At scale 2 the shape reaches 120, so (119, 69) is inside.
    EXPECT_EQ(scaled.real, 1.0);
    EXPECT_FALSE(AnyReport());
    ScriptValue missing = Call("collision_shape", Reals({double(v + 1), 7, 100, 50, 0, 1, 1, 105, 55}));
    EXPECT_TRUE(missing.is(ValueKind::Bool));
    EXPECT_EQ(missing.real, 0.0);
    // A missing sprite answers Bool false and raises the same report the draw builtins use.
    EXPECT_TRUE(Reported("Trying to draw non-existing sprite."));
}

TEST_F(SpriteResourceTest, DrawShapeDrawsWhatTheShapeSequenceDraws) {
    const int32_t v = Vector();
    // The sequence below passes 0.5 where the builtin calls give no alpha, so the calls match only
    // if draw_shape takes the current draw alpha.
    Draw_SetAlpha(0.5f);
    // What the builtin sends to GL, against the direct calls with the
    // arguments in their places.
    auto drawn = [](auto&& draw) {
        // Flushing before clearing keeps earlier pending draws out of the record.
        Batch_Flush();
        Recorder().ClearCalls();
        draw();
        Batch_Flush();
        std::vector<RecordedCall> calls = Recorder().calls;
        return calls;
    };
    // Equal call by call; the first difference is reported.
    auto sameCalls = [](const std::vector<RecordedCall>& a, const std::vector<RecordedCall>& b) {
        if (a.size() != b.size()) {
            ADD_FAILURE() << a.size() << " calls against " << b.size();
            return false;
        }
        for (size_t i = 0; i < a.size(); ++i) {
            if (a[i].name == b[i].name && a[i].args == b[i].args) continue;
            ADD_FAILURE() << "call " << i << ": " << a[i].name << testing::PrintToString(a[i].args) << " against "
                          << b[i].name << testing::PrintToString(b[i].args);
            return false;
        }
        return true;
    };
    const CSprite* s = Sprite_Get(v);
    auto sequence = [&] {
        Sprite_DrawShape(s, -1, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0.5f);
        // The direct entry takes its two colours before the position, scale and angle, while the
        // builtin takes them last.
        Sprite_DrawShape(s, 7, 1, 0, 0x00FF00, 0x0000FF, 30, 20, 2, 1.5f, 15, 0.5f);
        Sprite_DrawShape(s, 7, 2, 0, 0xFF0000, 0, 5, 6, 1, 1, 0, 0.25f);
        Sprite_DrawShape(s, -2, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0.5f);
    };
    drawn(sequence);  // the device's first draw also sets its program up
    const auto builtin = drawn([&] {
        Call("draw_shape", Reals({double(v), -1, 0, 0, 0, 0, 1, 1, 0, 0, 0}));
        Call("draw_shape", Reals({double(v), 7, 1, 0, 30, 20, 2, 1.5, 15, 0x00FF00, 0x0000FF}));
        Call("draw_shape", Reals({double(v), 7, 2, 0, 5, 6, 1, 1, 0, 0xFF0000, 0, 0.25}));
        Call("draw_shape", Reals({double(v), -2, 0, 0, 0, 0, 1, 1, 0, 0, 0}));
    });
    // The direct run comes after the builtin run, so both see a device that has already been set
    // up.
    const auto direct = drawn(sequence);
    EXPECT_GT(Recorder().drawnVertices, 0u);
    EXPECT_FALSE(builtin.empty());
    EXPECT_TRUE(sameCalls(builtin, direct));
    Draw_SetAlpha(1.0f);
    Error_ResetState();
    Call("draw_shape", Reals({double(v + 1), 7, 1, 0, 0, 0, 1, 1, 0, 0, 0}));
    EXPECT_TRUE(Reported("Trying to draw non-existing sprite."));
}

TEST_F(SpriteResourceTest, GetPixelReadsTheWindowPixelUnderARoomPointOfTheViewBeingDrawn) {
    // Reads as the recorder sees them: the last ReadPixels call's x and y.
    auto readAt = [](auto&& read) {
        Recorder().ClearCalls();
        read();
        std::vector<double> at;
        for (const RecordedCall& c : Recorder().calls)
            if (c.name == "ReadPixels") at = {c.args[0], c.args[1]};
        return at;
    };
    // View 2 shows the room from (100, 50) at half size in a port at (10, 20).
    ViewPort_Set(2, -1, -1, 10, 20, 160, 120, 100, 50, 320, 240, 0);
    struct Case {
        int32_t view;
        double x, y;
        int windowX, windowY;
    };
    // View 0 maps room to window directly, rounding 30.4 to 30 and 40.6 to 41. In view 2, (140,
    // 90) maps to (10 + 40/2, 20 + 40/2) = (30, 40), and the view's corner (100, 50) maps to the
    // port's corner (10, 20).
    const Case cases[] = {{0, 30.4, 40.6, 30, 41}, {2, 140, 90, 30, 40}, {2, 100, 50, 10, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "view " << c.view << " at " << c.x << "," << c.y);
        View_SetCurrent(c.view);
        for (const char* name : {"draw_getpixel", "draw_getpixel_ext"})
            EXPECT_EQ(readAt([&] { Call(name, {R(c.x), R(c.y)}); }),
                      readAt([&] { Graphics_GetPixel(c.windowX, c.windowY); }))
                << name;
    }
}

}  // namespace

}  // namespace draw_sprite_resource_builtins_test
