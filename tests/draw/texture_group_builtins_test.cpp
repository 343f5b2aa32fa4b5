// The texture-group builtins on the recording device: groups read from
// texture chunks of the writer, their pages put on the device and taken off,
// and the lists a group holds.
#include "engine/draw/draw_builtins.h"

#include <string>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page.h"
#include "tests/draw/recording_builtin_fixture.h"
#include "tests/gfx/gfx_chunks.h"
#include "tests/gfx/image_fixtures.h"
#include "tests/registered_builtins.h"
#include "tools/gamepack/texture_writers.h"

namespace draw_texture_group_builtins_test {

namespace {

using namespace drawtest;
using test_support::Str;

// The eight names the family adds for games of the second format, in the order AddedBy reports
// them.
const char* const kGroupBuiltins[] = {"texture_is_ready",          "texture_prefetch",          "texture_flush",
                                      "texturegroup_get_textures", "texturegroup_get_sprites",  "texturegroup_get_fonts",
                                      "texturegroup_get_tilesets", "texture_debug_messages"};

class TextureGroupBuiltinTest : public DrawBuiltinTest {
protected:
    void SetUp() override {
        DrawBuiltinTest::SetUp();
        // Registration depends on format2, so it is set before the family is ensured.
        Header_StateForLoad().format2 = true;
        EnsureFamily("texture_is_ready", InitTextureGroupFunctions);

        // Three pages; "Default" lists pages 0 and 1 of the file, "Second"
        // page 2 and a page 9 that no chunk made.
        gamepack::FormWriter w;
        const std::vector<uint8_t> png =
            image_fixtures::Png(4, 2, PNG_COLOR_TYPE_RGBA, 8, std::vector<uint8_t>(32, 9));
        // Of each group's fields, the tests read back the pages (2nd), sprites (3rd), fonts (5th)
        // and tilesets (6th). Page 9 of "Second" matches no page in TXTR.
        gamepack::WriteTGIN(w, {{"Default", {0, 1}, {3, 5}, {}, {2}, {}}, {"Second", {2, 9}, {}, {}, {}, {4, 6, 8}}});
        gamepack::WriteTXTR(w, {{0, 0, png}, {0, 0, png}, {0, 0, png}}, 2);
        bytes_ = w.Finish();
        GfxChunks chunks = FindChunks(bytes_);
        GameFile_SetImage(bytes_.data(), static_cast<uint32_t>(bytes_.size()));
        Header_StateForLoad().header.majorVersion = 2;
        // majorVersion must be set before the chunks are read.
        ASSERT_TRUE(chunks.Read("TGIN", TextureGroup_Load));
        ASSERT_TRUE(chunks.Read("TXTR", TXTR_Load));
        // The tests use the ids TXTR gave pages 0..2, because those ids need not equal the
        // indexes.
        for (int i = 0; i < 3; ++i) pages_.push_back(TXTR_TextureId(i));
        console_.text.clear();  // the device's start-up lines
    }
    void TearDown() override {
        GLTexture_SetLogLevel(0);
        TextureGroup_FreeAll();
        TextureChunk_Release();
        GameFile_SetImage(nullptr, 0);
        Header_StateForLoad().header.majorVersion = 0;
        Header_StateForLoad().format2 = false;
        DrawBuiltinTest::TearDown();
    }
    // Whether the page's texture is currently on the device.
    static bool OnDevice(int32_t page) { return TexturePage_GetTexture(page)->OnGPU(); }
    std::vector<double> List(const char* builtin, const char* group) {
        ScriptValue r = Call(builtin, {Str(group)});
        // Even a missing group has to give an array, which is checked here before it is converted.
        EXPECT_TRUE(r.is(ValueKind::Array)) << builtin << " " << group;
        std::vector<double> out = Reals(r);
        ScriptValue_Clear(&r);
        return out;
    }

    std::vector<uint8_t> bytes_;
    std::vector<int32_t> pages_;
};

TEST(TextureGroupRegistrationTest, OnlyGamesOfTheSecondFormatHaveTheFamily) {
    for (bool version2 : {false, true}) {
        // Without format2, InitTextureGroupFunctions adds nothing. With it, the family adds each
        // of the eight names exactly once. format2 is reset afterwards because it is global header
        // state.
        Header_StateForLoad().format2 = version2;
        const std::vector<test_support::NameCount> added = test_support::AddedBy(InitTextureGroupFunctions);
        for (const test_support::NameCount& e : added) EXPECT_EQ(e.count, 1) << e.name;
        EXPECT_EQ(test_support::NamesOf(added), version2 ? std::vector<std::string>(std::begin(kGroupBuiltins), std::end(kGroupBuiltins))
                                  : std::vector<std::string>{});
    }
    Header_StateForLoad().format2 = false;
}

TEST_F(TextureGroupBuiltinTest, GroupsArePutOnTheDeviceAndTakenOff) {
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Default")}), 0.0);
    // prefetch returns -1 and uploads only the pages its group lists: 0 and 1, not 2.
    EXPECT_EQ(CallReal("texture_prefetch", {Str("Default")}), -1.0);
    EXPECT_TRUE(OnDevice(pages_[0]));
    EXPECT_TRUE(OnDevice(pages_[1]));
    EXPECT_FALSE(OnDevice(pages_[2]));
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Default")}), 1.0);
    // texture_is_ready takes a page id as well as a group name.
    EXPECT_EQ(CallReal("texture_is_ready", {R(pages_[1])}), 1.0);
    EXPECT_EQ(CallReal("texture_is_ready", {R(pages_[2])}), 0.0);

    EXPECT_EQ(CallReal("texture_flush", {R(pages_[0])}), -1.0);
    EXPECT_FALSE(OnDevice(pages_[0]));
    EXPECT_TRUE(OnDevice(pages_[1]));
    // Flushing one page of the group is enough to make the whole group not ready.
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Default")}), 0.0);
    EXPECT_EQ(CallReal("texture_flush", {Str("Default")}), -1.0);
    EXPECT_FALSE(OnDevice(pages_[1]));

    // A group with a page that does not exist is never ready.
    EXPECT_EQ(CallReal("texture_prefetch", {Str("Second")}), -1.0);
    EXPECT_TRUE(OnDevice(pages_[2]));
    // Page 2 is on the device, but page 9 never can be, so "Second" stays not ready.
    EXPECT_EQ(CallReal("texture_is_ready", {Str("Second")}), 0.0);
    // At log level 0 none of this writes to the console.
    EXPECT_EQ(console_.text, "");
}

TEST_F(TextureGroupBuiltinTest, MissingGroupsAndPagesAreLoggedOrIgnored) {
    EXPECT_EQ(CallReal("texture_is_ready", {Str("missing")}), 0.0);
    EXPECT_EQ(CallReal("texture_prefetch", {Str("missing")}), -1.0);
    // Group names are matched with case: "default" is not found although "Default" exists.
    EXPECT_EQ(CallReal("texture_flush", {Str("default")}), -1.0);
    EXPECT_EQ(console_.text,
              "texture_is_ready(): Texture group missing not found\n"
              "texture_prefetch(): Texture group missing not found\n"
              "texture_flush(): Texture group default not found\n");
    // Unknown page ids, unlike unknown group names, are passed over without a log line or a
    // report.
    for (double page : {-1.0, 9.0, 5000.0}) {
        EXPECT_EQ(CallReal("texture_is_ready", {R(page)}), 0.0) << page;
        EXPECT_EQ(CallReal("texture_prefetch", {R(page)}), -1.0) << page;
        EXPECT_EQ(CallReal("texture_flush", {R(page)}), -1.0) << page;
    }
    EXPECT_FALSE(AnyReport());
}

TEST_F(TextureGroupBuiltinTest, TheListsOfAGroup) {
    EXPECT_EQ(List("texturegroup_get_textures", "Default"), (std::vector<double>{double(pages_[0]), double(pages_[1])}));
    // Page 9 is listed even though no page was made for it.
    EXPECT_EQ(List("texturegroup_get_textures", "Second"), (std::vector<double>{double(pages_[2]), 9}));
    EXPECT_EQ(List("texturegroup_get_sprites", "Default"), (std::vector<double>{3, 5}));
    EXPECT_EQ(List("texturegroup_get_fonts", "Default"), (std::vector<double>{2}));
    EXPECT_EQ(List("texturegroup_get_tilesets", "Second"), (std::vector<double>{4, 6, 8}));
    EXPECT_EQ(List("texturegroup_get_tilesets", "Default"), std::vector<double>{});
    for (const char* builtin : {"texturegroup_get_textures", "texturegroup_get_sprites", "texturegroup_get_fonts",
                                "texturegroup_get_tilesets"})
        EXPECT_EQ(List(builtin, "missing"), std::vector<double>{}) << builtin << ": an empty array, not -1";
    EXPECT_FALSE(AnyReport());
}

TEST_F(TextureGroupBuiltinTest, AListWithoutTheGroupNameIsAnError) {
    const std::pair<const char*, std::vector<ScriptValue>> calls[] = {
        {"texturegroup_get_textures", {}},
        {"texturegroup_get_sprites", {Str("Default"), R(1)}},
    };
    // Both no arguments and two arguments give -1. The error state is reset on each pass so that
    // Reported sees only the current call.
    for (const auto& [builtin, args] : calls) {
        Error_ResetState();
        EXPECT_EQ(CallReal(builtin, args), -1.0) << builtin;
        EXPECT_TRUE(Reported(std::string(builtin) + "() - needs the name of the texture group")) << builtin;
    }
}

TEST_F(TextureGroupBuiltinTest, DebugMessagesNameTheGroupOfAPage) {
    EXPECT_EQ(CallReal("texture_debug_messages", {R(1)}), -1.0);
    // Level 1 makes both the upload and the flush of a page log a line naming its group, its id
    // and its 4 x 2 size.
    EXPECT_EQ(GLTexture_LogLevel(), 1);
    CallReal("texture_prefetch", {R(pages_[0])});
    CallReal("texture_flush", {R(pages_[0])});
    const std::string size = "Width: 4, Height 2\n";
    EXPECT_EQ(console_.text, "Texture unpacked - Group: \"Default\", Texture ID: " + std::to_string(pages_[0]) +
                                 ", " + size + "Texture flushed - Group: \"Default\", Texture ID: " +
                                 std::to_string(pages_[0]) + ", " + size);
    // Switching back to 0 stops the messages. TearDown also sets level 0 in case this test fails
    // first.
    CallReal("texture_debug_messages", {R(0)});
    EXPECT_EQ(GLTexture_LogLevel(), 0);
}

}  // namespace

}  // namespace draw_texture_group_builtins_test
