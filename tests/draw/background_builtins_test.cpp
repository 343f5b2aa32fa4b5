/*
 * Tests the background builtins on the recording fixture. It covers the makers that each append
 * one background, and the trailing preload argument that older headers take. It checks the
 * messages and answers for missing indices, and loading and saving PNG files in a temporary save
 * area. It also shows that a background taken from a texture page can only be saved once it is
 * duplicated. All tests share the global background table, the error state, the captured console
 * and the header form value, so TearDown frees the table and puts the form value back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/background.h"
#include "engine/foundation/file_locations.h"
#include "engine/assets/resources.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "tests/draw/recording_builtin_fixture.h"
#include "tests/draw/save_area.h"

namespace draw_background_builtins_test {

namespace {

using namespace drawtest;
using test_support::Str;

class BackgroundBuiltinTest : public DrawBuiltinTest {
protected:
    void TearDown() override {
        Background_Free();
        // OlderHeadersTakeThePreloadArgument lowers the form value to 700, so it is reset to 800
        // here; otherwise the following tests would call the makers with the older argument
        // layout.
        Header_StateForLoad().formValue = 800;
        DrawBuiltinTest::TearDown();
    }
    // Copies the text of background_get_name, or gives "?" when the answer is not a string with
    // text, and clears the returned value before handing back the copy.
    static std::string Name(int32_t index) {
        ScriptValue r = Call("background_get_name", {R(index)});
        std::string s = r.is(ValueKind::String) && r.str != nullptr && r.str->text != nullptr ? r.str->text : "?";
        ScriptValue_Clear(&r);
        return s;
    }
};

TEST_F(BackgroundBuiltinTest, EachMakerAppendsExactlyOneBackgroundAndAnswersItsIndex) {
    // This 8 x 8 surface is the source for background_create_from_surface; the 4 x 2 region read
    // from it gives the expected width and height.
    const int32_t surface = static_cast<int32_t>(CallReal("surface_create", {R(8), R(8)}));
    struct Case {
        const char* name;
        std::vector<double> args;
        double width, height, preload;
    };
    // Each case lists the arguments, then the expected width, height and preload. At form value
    // 800 only background_create_from_screen answers a preload of 0.
    const Case cases[] = {
        {"background_create_colour", {10, 6, 0xFF}, 10, 6, 1},
        {"background_create_color", {3, 4, 0xFF00}, 3, 4, 1},
        {"background_create_gradient", {64, 32, 0xFF, 0xFF0000, 0}, 64, 32, 1},
        {"background_create_from_surface", {static_cast<double>(surface), 0, 0, 4, 2, 0, 0}, 4, 2, 1},
        {"background_create_from_screen", {0, 0, 5, 3, 0, 0}, 5, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t before = Background_Count();
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(R(d));
        // A maker answers the index of the new entry, which is the count before the call: with two
        // backgrounds already present it answers 2 and names the entry "__newbackground2".
        EXPECT_EQ(CallReal(c.name, std::move(args)), before);
        EXPECT_EQ(Background_Count(), before + 1);
        EXPECT_EQ(Name(before), "__newbackground" + std::to_string(before));
        EXPECT_EQ(CallReal("background_get_width", {R(before)}), c.width);
        EXPECT_EQ(CallReal("background_get_height", {R(before)}), c.height);
        EXPECT_EQ(CallReal("background_get_preload", {R(before)}), c.preload);
        EXPECT_EQ(CallReal("background_exists", {R(before)}), 1.0);
    }
    EXPECT_FALSE(AnyReport());
}

TEST_F(BackgroundBuiltinTest, OlderHeadersTakeThePreloadArgument) {
    // At form value 700 each maker takes one more argument at the end, and that argument becomes
    // the preload. For example, colour {10, 10, 0xFF, 0} gives 0 and the same call ending in 1
    // gives 1.
    Header_StateForLoad().formValue = 700;
    const int32_t surface = static_cast<int32_t>(CallReal("surface_create", {R(8), R(8)}));
    struct Case {
        const char* name;
        std::vector<double> args;
        double preload;
    };
    // The gradient case has six arguments: the five used at 800, then the preload 0.
    const Case cases[] = {
        {"background_create_colour", {10, 10, 0xFF, 0}, 0},
        {"background_create_colour", {10, 10, 0xFF, 1}, 1},
        {"background_create_gradient", {8, 8, 0xFF, 0xFF00, 1, 0}, 0},
        {"background_create_from_surface", {static_cast<double>(surface), 0, 0, 4, 4, 0, 0, 0}, 0},
        {"background_create_from_screen", {0, 0, 4, 4, 0, 0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " preload " << c.preload);
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(R(d));
        const int32_t index = static_cast<int32_t>(CallReal(c.name, std::move(args)));
        EXPECT_EQ(CallReal("background_get_preload", {R(index)}), c.preload);
    }
}

TEST_F(BackgroundBuiltinTest, MissingBackgroundsGetTheirMessagesAndAnswers) {
    // kept stays alive so that background_assign and background_set_alpha_from_background have a
    // real target; gone is created and deleted to leave a freed slot.
    const int32_t kept = static_cast<int32_t>(CallReal("background_create_colour", {R(4), R(4), R(0)}));
    const int32_t gone = static_cast<int32_t>(CallReal("background_create_colour", {R(4), R(4), R(0)}));
    EXPECT_EQ(CallReal("background_delete", {R(gone)}), 1.0);
    // Three kinds of missing index: a deleted slot, one past the end of the table, and a negative
    // index.
    for (int32_t missing : {gone, gone + 10, -1}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(CallReal("background_exists", {R(missing)}), 0.0);
        EXPECT_EQ(Name(missing), "<undefined>");
        // Every query answers -1 for a missing background, not 0.
        for (const char* query : {"background_get_width", "background_get_height", "background_get_transparent",
                                  "background_get_smooth", "background_get_preload"})
            EXPECT_EQ(CallReal(query, {R(missing)}), -1.0) << query;
        struct Op {
            const char* name;
            std::vector<ScriptValue> args;
            double result;
            const char* message;
        };
        // A NaN result means the answer must also be NaN. It is tested with isnan, because NaN
        // never compares equal to itself.
        const std::vector<Op> ops = {
            {"background_replace", {R(missing), Str("x.png"), R(0), R(0)}, 0,
             "Trying to replace non-existing background."},
            {"background_delete", {R(missing)}, 0, "Trying to delete non-existing background."},
            {"background_duplicate", {R(missing)}, -1, "Trying to duplicate non-existing background."},
            {"background_save", {R(missing), Str("x.png")}, std::nan(""), "Trying to save non-existing background bitmap."},
            {"background_assign", {R(kept), R(missing)}, std::nan(""), "Error assigning a background."},
        };
        for (const Op& op : ops) {
            // The error state is reset before each call, so Reported can only see the message from
            // that call.
            Error_ResetState();
            const double r = CallReal(op.name, op.args);
            if (std::isnan(op.result))
                EXPECT_TRUE(std::isnan(r)) << op.name;
            else
                EXPECT_EQ(r, op.result) << op.name;
            EXPECT_TRUE(Reported(op.message)) << op.name << ": " << calltest::LastReport();
        }
        Error_ResetState();
        // With a missing source this builtin reports nothing, unlike the operations above.
        Call("background_set_alpha_from_background", {R(kept), R(missing)});
        EXPECT_FALSE(AnyReport());
    }
    Error_ResetState();
    // An empty file name on an existing background reports the same message as a missing
    // background, and the background is still there afterwards.
    Call("background_save", {R(kept), Str("")});
    EXPECT_TRUE(Reported("Trying to save non-existing background bitmap."));
    EXPECT_TRUE(Background_Exists(kept));
}

TEST_F(BackgroundBuiltinTest, TheCurrentSetLogsItsUnsupportedBuiltins) {
    for (const char* name : {"background_add_background", "background_replace_background"}) {
        // The console is cleared so that Has only sees the log line from this builtin.
        console_.text.clear();
        EXPECT_EQ(CallReal(name, {R(0), R(0)}), -1.0) << name;
        EXPECT_TRUE(console_.Has("unsupported function")) << name;
    }
}

TEST_F(BackgroundBuiltinTest, FilesLoadFromTheSaveAreaAndSaveAsPng) {
    TemporarySaveArea area("backgroundtest");
    // The six pixels are all different, so comparing the saved copy checks the pixel order as well
    // as the values.
    const uint32_t pixels[6] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFF000000u, 0xFF808080u};
    ASSERT_TRUE(write_png_file("art/bg.png", pixels, 3, 2));
    // A file that is not present answers -1 and does not report an error.
    EXPECT_EQ(CallReal("background_add", {Str("art/missing.png"), R(0), R(0)}), -1.0);
    // A file that is no image is refused and leaves the table as it was.
    const char junk[] = "\x89PNG but not really";
    ASSERT_TRUE(LoadSave_WriteSaveFile("art/junk.png", junk, sizeof junk));
    const int32_t before = Background_Count();
    EXPECT_EQ(CallReal("background_add", {Str("art/junk.png"), R(0), R(0)}), -1.0);
    EXPECT_EQ(Background_Count(), before);
    const int32_t index = static_cast<int32_t>(CallReal("background_add", {Str("art/bg.png"), R(0), R(0)}));
    ASSERT_TRUE(Background_Exists(index));
    EXPECT_EQ(CallReal("background_get_width", {R(index)}), 3.0);
    EXPECT_EQ(CallReal("background_get_height", {R(index)}), 2.0);

    Call("background_save", {R(index), Str("out/copy.png")});
    int w = 0, h = 0;
    // Saving writes a PNG into the save area that reads back as the same 3 x 2 pixels, in the same
    // order.
    EXPECT_EQ(area.ReadPng("out/copy.png", &w, &h), std::vector<uint32_t>(pixels, pixels + 6));
    EXPECT_EQ(w, 3);

    // Replacing keeps the index and takes the new image.
    const uint32_t one = 0xFF123456u;
    ASSERT_TRUE(write_png_file("art/one.png", &one, 1, 1));
    EXPECT_EQ(CallReal("background_replace", {R(index), Str("art/one.png"), R(0), R(0)}), 1.0);
    EXPECT_EQ(CallReal("background_get_width", {R(index)}), 1.0);
    EXPECT_EQ(CallReal("background_replace", {R(index), Str("art/missing.png"), R(0), R(0)}), 0.0);
    EXPECT_FALSE(AnyReport());
}

TEST_F(BackgroundBuiltinTest, AGameFileBackgroundSavesOnlyOnceDuplicated) {
    TemporarySaveArea area("backgroundtest");
    uint32_t texels[16];
    // Every texel is opaque, with a low byte of i * 16, so a saved pixel shows which texel it came
    // from.
    for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 16);
    const int32_t page = TexturePage_Create(4, 4, reinterpret_cast<const uint8_t*>(texels), 64);
    // The saves below show that this entry covers the bottom-right 2 x 2 quarter of the 4 x 4
    // page.
    TexturePageEntry entry{2, 2, 2, 2, 0, 0, 2, 2, 2, 2, static_cast<int16_t>(page)};
    TexturePageEntry_Register(&entry);
    CBackground fromFile(2, 2);
    // This background has only a page entry and no bitmap of its own, which is why the direct save
    // below fails.
    fromFile.entry = &entry;
    const int32_t index = Background_Add(std::move(fromFile), "bg_file");

    console_.text.clear();
    Call("background_save", {R(index), Str("file.png")});
    // The failure is written to the console instead of raising an error, and no file is created.
    EXPECT_TRUE(console_.Has("background_save() failed - no bitmap data available\n"));
    EXPECT_FALSE(LoadSave_SaveFileExists("file.png"));

    // The duplicate has its own pixels copied from the page. Its 2 x 2 save gives 4 pixels: the
    // first is texel 2 * 4 + 2 = 10 and the last is texel 3 * 4 + 3 = 15.
    const int32_t copy = static_cast<int32_t>(CallReal("background_duplicate", {R(index)}));
    ASSERT_TRUE(Background_Exists(copy));
    Call("background_save", {R(copy), Str("copy.png")});
    int w = 0, h = 0;
    const std::vector<uint32_t> saved = area.ReadPng("copy.png", &w, &h);
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_EQ(saved[0], texels[2 * 4 + 2]);
    EXPECT_EQ(saved[3], texels[3 * 4 + 3]);
    // The backgrounds are freed first because fromFile's entry points at the stack-held entry; the
    // entry is then unregistered and the page freed.
    Background_Free();
    TexturePageEntry_Unregister(&entry);
    TexturePage_Free(page);
}

}  // namespace

}  // namespace draw_background_builtins_test
