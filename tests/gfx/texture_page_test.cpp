/*
 * Tests texture pages: creating, freeing and reusing page ids, their size relative to the GL
 * texture, alpha maps, loading the TPAG, TGIN, TXTR and EMBI chunks of a game file built in
 * memory, decoding pages ahead on workers, resolving texture arguments, refusing chunk data out of
 * bounds, and upload log lines. Each test runs on a recording device with console output captured,
 * so it can check both the GL calls and the text logged. The chunk tests set the built bytes as
 * the game image and the header's major version to 2, then read the chunks in the order TPAG,
 * TGIN, TXTR, EMBI; the TXTR load rewrites the entries' page fields.
 */
#include "engine/gfx/texture_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_decoder.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page_entry.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx/gfx_chunks.h"
#include "tests/gfx/image_fixtures.h"
#include "tests/gfx_support/recording_device.h"
#include "tools/gamepack/texture_writers.h"

namespace gfx_texture_page_test {

namespace {

// Swaps MainConsole for console_ so that tests can search console_.text; saved_ keeps the previous
// console so TearDown can put it back.
class TexturePageTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start();
    }
    // Releasing chunk data drops the pages and entries a test loaded; the log level goes back to 0
    // because one test raises it; the game image is cleared because it points into a test's local
    // bytes, which are gone once the test returns.
    void TearDown() override {
        EngineTest::TearDown();
        TextureChunk_Release();
        GLTexture_SetLogLevel(0);
        RecordingDevice_Stop();
        GameFile_SetImage(nullptr, 0);
        MainConsole = saved_;
    }
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

// base is the current count, not 0, so the ids asserted are relative to whatever pages already
// exist.
TEST_F(TexturePageTest, FreedIdsAreReusedLowestFirst) {
    const uint32_t white = 0xFFFFFFFFu;
    // All four bytes are 0xFF, so this is one opaque white RGBA pixel whatever the byte order.
    const auto* pixel = reinterpret_cast<const uint8_t*>(&white);
    const int32_t base = TexturePage_Count();  // the device's own white page
    const int32_t a = TexturePage_Create(1, 1, pixel, 4);
    const int32_t b = TexturePage_Create(1, 1, pixel, 4);
    const int32_t c = TexturePage_Create(1, 1, pixel, 4);
    EXPECT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({base, base + 1, base + 2}));
    TexturePage_Free(b);
    EXPECT_FALSE(TexturePage_Exists(b));
    EXPECT_EQ(TexturePage_GetTexture(b), nullptr);
    // b is the lowest free id, so the next create gets it back instead of base + 3.
    EXPECT_EQ(TexturePage_Create(1, 1, pixel, 4), b);
    // Ids that are negative or were never issued must be ignored.
    TexturePage_Free(-1);  // nothing
    TexturePage_Free(1000);
}

// A 2 x 2 RGBA page is 2 * 2 * 4 = 16 bytes; a length of 16 is copied as raw pixels, while 15
// makes the data count as an encoded image.
TEST_F(TexturePageTest, RawPixelsOnlyWhenTheLengthIsExactlyThePixels) {
    const std::vector<uint8_t> pixels(16, 0x80);
    const int32_t raw = TexturePage_Create(2, 2, pixels.data(), 16);
    EXPECT_NE(TexturePage_GetTexture(raw)->pixels, nullptr);  // a pixel copy
    const int32_t decoded = TexturePage_Create(2, 2, pixels.data(), 15);
    GLTexture* t = TexturePage_GetTexture(decoded);
    EXPECT_EQ(t->pixels, nullptr);
    // The pointer is the caller's own buffer, so encoded data is referenced rather than copied;
    // the width still comes from the arguments.
    EXPECT_EQ(t->image, pixels.data());  // taken as image data (of no known kind)
    EXPECT_EQ(TexturePage_Get(decoded)->width, 2);
}

// Without non-power-of-two support, 100 x 60 goes onto a 128 x 64 texture: 100 / 128 = 0.78125 and
// 60 / 64 = 0.9375. Unknown ids answer 1 for both, and the page itself keeps 100.
TEST_F(TexturePageTest, WidthsAreTheShareOfTheGlTexture) {
    GLCapabilities caps = GL_Capabilities();
    caps.nonPowerOfTwo = false;
    GL_OverrideCapabilities(&caps);
    TexturePage* page = nullptr;
    const int32_t id = TexturePage_CreateBlank(100, 60, false, 0, 0, &page);
    // Only the page creation sees the restriction; the shares are fixed at that point and read
    // afterwards.
    GL_OverrideCapabilities(nullptr);
    EXPECT_FLOAT_EQ(TexturePage_GetWidth(id), 0.78125f);
    EXPECT_FLOAT_EQ(TexturePage_GetHeight(id), 60.0f / 64.0f);
    EXPECT_FLOAT_EQ(TexturePage_GetWidth(-1), 1.0f);
    EXPECT_FLOAT_EQ(TexturePage_GetHeight(12345), 1.0f);
    EXPECT_EQ(page->width, 100);
}

// Each coverage byte becomes a white pixel with that byte as alpha, so 0x80 gives FF FF FF 80; a
// zero width is refused with -1.
TEST_F(TexturePageTest, AlphaMapsAreWhiteWithCoverage) {
    const uint8_t coverage[2] = {0x00, 0x80};
    const int32_t id = TexturePage_CreateFromAlphaMap(2, 1, coverage);
    ASSERT_GE(id, 0);
    const uint8_t* p = TexturePage_GetTexture(id)->pixels;
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0x80}));
    EXPECT_EQ(TexturePage_CreateFromAlphaMap(0, 1, coverage), -1);
}

// A file with texture chunks: three pages (file indices 0-2), entries on
// pages 2, 0, -1 and 7, two groups and two embedded images.
struct TextureFile {
    // bytes owns the image that GameFile_SetImage points at, so it has to outlive every read of
    // the chunks; chunks records where each chunk lies in it.
    std::vector<uint8_t> bytes;
    GfxChunks chunks;
};

// All entries are 4 x 2, matching the PNG. The first texture field set on page 0 leaves it without
// the keep-size flag that page 2, with 0, gets, and the 3 on page 1 asks for mips. "Second" lists
// pages 2 and 9 and font 1, and groupVersion goes straight to the TGIN writer.
TextureFile MakeTextureFile(uint32_t groupVersion = 1) {
    gamepack::FormWriter w;
    gamepack::TextureSetDesc set;
    const std::vector<uint8_t> png = image_fixtures::Png(4, 2, PNG_COLOR_TYPE_RGBA, 8, std::vector<uint8_t>(32, 9));
    set.textures = {{1, 0, png}, {0, 3, png}, {0, 0, png}};
    for (int16_t page : {int16_t{2}, int16_t{0}, int16_t{-1}, int16_t{7}}) {
        gamepack::TexturePageEntryDesc e;
        e.width = e.cropWidth = e.fullWidth = 4;
        e.height = e.cropHeight = e.fullHeight = 2;
        e.page = page;
        set.entries.push_back(e);
    }
    set.embedded = {{"pt_shape_pixel", 0}, {"pt_shape_disk", 1}, {"nothing", -1}};
    gamepack::WriteTPAG(w, set.entries);
    gamepack::WriteTGIN(w, {{"Default", {0, 1}, {3}, {}, {}, {}}, {"Second", {2, 9}, {}, {}, {1}, {}}}, groupVersion);
    gamepack::WriteTXTR(w, set.textures, 2);
    gamepack::WriteEMBI(w, set.embedded, set.entries);
    TextureFile f;
    f.bytes = w.Finish();
    f.chunks = FindChunks(f.bytes);
    return f;
}

TEST_F(TexturePageTest, TheTextureChunksMakePagesAndRewriteEntries) {
    TextureFile f = MakeTextureFile();
    GameFile_SetImage(f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
    Header_StateForLoad().header.majorVersion = 2;
    ASSERT_TRUE(f.chunks.Read("TPAG", TPAG_Load));
    ASSERT_TRUE(f.chunks.Read("TGIN", TextureGroup_Load));
    ASSERT_TRUE(f.chunks.Read("TXTR", TXTR_Load));
    ASSERT_TRUE(f.chunks.Read("EMBI", EmbeddedImage_Load));
    ASSERT_EQ(TXTR_Count(), 3);
    // Each page takes its width from the PNG, and its GL texture records which page id owns it.
    for (int i = 0; i < 3; ++i) {
        const int32_t id = TXTR_TextureId(i);
        ASSERT_TRUE(TexturePage_Exists(id));
        EXPECT_EQ(TexturePage_Get(id)->width, 4);
        EXPECT_EQ(TexturePage_GetTexture(id)->texturePageId, id);
    }
    // Scalable flag and mip levels of the entries.
    EXPECT_EQ(TexturePage_GetTexture(TXTR_TextureId(0))->flags & kTextureFlagKeepSize, 0u);
    EXPECT_NE(TexturePage_GetTexture(TXTR_TextureId(2))->flags & kTextureFlagKeepSize, 0u);
    EXPECT_NE(TexturePage_GetTexture(TXTR_TextureId(1))->flags & kTextureFlagWantMips, 0u);
    // Entry pages: file index to page id; -1 and 7 are left with "what!!!!".
    const auto entries = f.chunks.Entries();
    // Entry 0 named file index 2, so it now holds the page id loaded for index 2.
    EXPECT_EQ(entries[0]->texturePage, TXTR_TextureId(2));
    EXPECT_EQ(entries[1]->texturePage, TXTR_TextureId(0));
    EXPECT_EQ(entries[2]->texturePage, -1);
    EXPECT_EQ(entries[3]->texturePage, 7);
    // One line is logged for each of the two entries whose index is not among the three pages.
    EXPECT_EQ(console_.text.find("what!!!!\nwhat!!!!\n") != std::string::npos, true);
    // Groups: listed ids translated when below the table's length.
    const TextureGroup* second = TextureGroup_FindByName("Second");
    ASSERT_NE(second, nullptr);
    // 2 is below the table length of 3 and becomes a page id; 9 is not, so it stays as written.
    EXPECT_EQ(std::vector<int32_t>(second->textures, second->textures + 2),
              (std::vector<int32_t>{TXTR_TextureId(2), 9}));
    EXPECT_EQ(second->fontCount, 1);
    EXPECT_EQ(TextureGroup_ListValue(second->fonts, 0), 1);
    // Page 1 is listed in Default, so the lookup by texture finds that group.
    EXPECT_EQ(TextureGroup_FindByTexture(TXTR_TextureId(1)), TextureGroup_FindByName("Default"));
    EXPECT_EQ(TextureGroup_FindByName("default"), nullptr);  // case-sensitive
    EXPECT_EQ(TextureGroup_FindByName(nullptr), nullptr);
    // Embedded images by name or part of it.
    const EmbeddedImage* disk = EmbeddedImage_Find("disk", true);
    ASSERT_NE(disk, nullptr);
    EXPECT_STREQ(disk->name, "pt_shape_disk");
    EXPECT_EQ(disk->entry, entries[1]);
    EXPECT_EQ(EmbeddedImage_Find("disk", false), nullptr);
    EXPECT_EQ(EmbeddedImage_Find("nothing", false)->entry, nullptr);
    EXPECT_EQ(EmbeddedImage_Find(nullptr, true), nullptr);
}

// Pages decoded ahead on the workers upload exactly what a decode at their
// first upload gives: the same texels, halved alike where the texture scale
// asks for it; a page whose data is damaged past its header fails on the
// worker silently and is decoded, and reported, at its upload as before.
TEST_F(TexturePageTest, PagesDecodedAheadUploadWhatTheirFirstUploadWouldDecode) {
    // Four pages of repeatable noise, widths 40, 48, 56 and 64 by 24. Even pages set the first
    // field to 1 and so are halved at texture scale 2, while odd pages are not. A fifth page is a
    // damaged copy of page 1.
    std::vector<gamepack::TextureDesc> pages;
    uint32_t seed = 7;
    for (int i = 0; i < 4; ++i) {
        const int w = 40 + 8 * i, h = 24;
        std::vector<uint8_t> rows(static_cast<size_t>(w) * h * 4);
        for (uint8_t& b : rows) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        pages.push_back({static_cast<uint32_t>(i % 2 == 0 ? 1 : 0), 0, image_fixtures::Png(w, h, PNG_COLOR_TYPE_RGBA, 8, rows)});
    }
    gamepack::TextureDesc damaged = pages[1];
    // XOR with 0x5A changes every byte from offset 60 to 20 short of the end, so only the later
    // data is corrupted.
    for (size_t i = 60; i < damaged.image.size() - 20; ++i) damaged.image[i] ^= 0x5A;
    pages.push_back(damaged);
    gamepack::FormWriter w;
    gamepack::WriteTXTR(w, pages, 2);
    std::vector<uint8_t> bytes = w.Finish();
    const GfxChunks chunks = FindChunks(bytes);
    const GfxChunks::Chunk txtr = chunks.Find("TXTR");
    GameFile_SetImage(bytes.data(), static_cast<uint32_t>(bytes.size()));
    Header_StateForLoad().header.majorVersion = 2;
    // Scale 2 halves the scalable pages; it is set back to 1 before the assertions, so later tests
    // see the normal scale.
    Texture_SetScale(2);

    struct Upload {
        int32_t width = 0, height = 0;
        std::vector<uint8_t> texels;
    };
    // Runs the same load both ways. DecodeAhead is given the raw TXTR chunk; when decoding ahead,
    // Finish waits for the workers and all five results must be waiting. After every page is
    // uploaded none may remain, and the PNG error must be logged in both modes. Release and
    // disabling the decoder leave the next run starting clean.
    auto uploadAll = [&](bool ahead) {
        console_.text.clear();
        TextureDecoder_SetEnabled(ahead, true);
        TXTR_DecodeAhead(txtr.data, txtr.length);
        if (ahead) {
            TextureDecoder_Finish();
            EXPECT_EQ(TextureDecoder_Pending(), 5);
        }
        EXPECT_TRUE(chunks.Read("TXTR", TXTR_Load));
        std::vector<Upload> out;
        for (int32_t i = 0; i < TXTR_Count(); ++i) {
            GLTexture* t = TexturePage_GetTexture(TXTR_TextureId(i));
            t->Upload(true, -1);
            Upload u{t->width, t->height, {}};
            // Texels are read from the recorder only for textures that reached the GPU; the
            // damaged page leaves them empty.
            if (t->OnGPU()) u.texels = Recorder().textures[static_cast<unsigned>(t->glName)].pixels;
            out.push_back(u);
        }
        EXPECT_EQ(TextureDecoder_Pending(), 0) << "every page handed out once";
        EXPECT_NE(console_.text.find("LoadTextureFromPNG :: a PNG error occured"), std::string::npos);
        TextureChunk_Release();
        TextureDecoder_SetEnabled(false);
        return out;
    };
    const std::vector<Upload> onTheSpot = uploadAll(false);
    const std::vector<Upload> decodedAhead = uploadAll(true);
    Texture_SetScale(1);
    ASSERT_EQ(onTheSpot.size(), 5u);
    ASSERT_EQ(decodedAhead.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decodedAhead[i].width, onTheSpot[i].width);
        EXPECT_EQ(decodedAhead[i].height, onTheSpot[i].height);
        EXPECT_EQ(decodedAhead[i].texels, onTheSpot[i].texels);
        if (i < 4) {
            // For example, page 0 is 40 / 2 = 20 wide and page 1 stays 48.
            EXPECT_EQ(onTheSpot[i].width, (40 + 8 * static_cast<int>(i)) / (i % 2 == 0 ? 2 : 1));
        }
    }
    EXPECT_TRUE(onTheSpot[4].texels.empty());
}

// A texture argument is either a page id or the address of an entry; it resolves to a page only
// while that page exists and, for an address, only if the entry is one the loaded file issued. A
// copy of an issued entry at another address resolves to -1.
TEST_F(TexturePageTest, TextureArgumentsAreHandlesNeverAddresses) {
    TextureFile f = MakeTextureFile();
    GameFile_SetImage(f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
    Header_StateForLoad().header.majorVersion = 2;
    ASSERT_TRUE(f.chunks.Read("TPAG", TPAG_Load));
    ASSERT_TRUE(f.chunks.Read("TXTR", TXTR_Load));
    const TexturePageEntry* entry = f.chunks.Entries()[0];
    const auto address = [](const void* p) { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(p)); };
    struct Case {
        const char* what;
        int64_t value;
        int32_t page;
    };
    TexturePageEntry forged = *entry;
    const uint32_t white = 0xFFFFFFFFu;
    // Creating and freeing a page at once gives a small id that is not in use.
    const int32_t freed = TexturePage_Create(1, 1, reinterpret_cast<const uint8_t*>(&white), 4);
    TexturePage_Free(freed);
    // Entry 3 kept page 7, which names no page, so its address gives -1.
    const Case cases[] = {
        {"a page in use", TXTR_TextureId(1), TXTR_TextureId(1)},
        {"-1", -1, -1},
        {"a small id not in use", freed, -1},
        {"an issued entry", address(entry), TXTR_TextureId(2)},
        {"an entry whose page is not in use", address(f.chunks.Entries()[3]), -1},
        {"an entry this layer never issued", address(&forged), -1},
        {"a wild number", 0x123456789ABCll, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(Texture_ResolveArgument(c.value), c.page) << c.what;
    TexturePage_Free(TXTR_TextureId(2));
    EXPECT_EQ(Texture_ResolveArgument(address(entry)), -1) << "the entry's page was freed";
    TextureChunk_Release();
    EXPECT_EQ(Texture_ResolveArgument(address(entry)), -1) << "the file's entries went with it";
}

// The word at offset 4 of the TXTR chunk is the first entry's offset into the file image, and the
// word 8 bytes into that entry is its image offset. Setting it 4 bytes short of the file's end
// puts it outside the chunk; it is restored before the short-length case.
TEST_F(TexturePageTest, ChunkDataOutsideItsBoundsIsRefused) {
    TextureFile f = MakeTextureFile();
    GameFile_SetImage(f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
    Header_StateForLoad().header.majorVersion = 2;
    ASSERT_TRUE(f.chunks.Read("TPAG", TPAG_Load));
    // An image offset past the chunk, and a count larger than the chunk holds.
    GfxChunks::Chunk txtr = f.chunks.Find("TXTR");
    const uint32_t entryOffset = GameFile_U32(txtr.data + 4);
    uint8_t* entry = f.bytes.data() + entryOffset;
    const uint32_t saved = GameFile_U32(entry + 8);
    const uint32_t outside = static_cast<uint32_t>(f.bytes.size() - 4);
    std::memcpy(entry + 8, &outside, 4);
    EXPECT_FALSE(TXTR_Load(txtr.data, txtr.length, f.bytes.data()));
    std::memcpy(entry + 8, &saved, 4);
    EXPECT_FALSE(TXTR_Load(txtr.data, 8, f.bytes.data()));  // three entries do not fit in 8 bytes
    // A TGIN record pointing outside the file.
    GfxChunks::Chunk tgin = f.chunks.Find("TGIN");
    const uint32_t wild = 0xFFFFFFF0u;
    // The write goes into f.bytes itself, which the loader reads through tgin.data.
    std::memcpy(const_cast<uint8_t*>(tgin.data) + 8, &wild, 4);
    EXPECT_FALSE(TextureGroup_Load(tgin.data, tgin.length, f.bytes.data()));
}

// No major version is set here; a TGIN chunk of version 2 still reads successfully, but no groups
// are kept.
TEST_F(TexturePageTest, LaterGroupVersionsAreSkipped) {
    TextureFile f = MakeTextureFile(2);
    GameFile_SetImage(f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
    EXPECT_TRUE(f.chunks.Read("TGIN", TextureGroup_Load));
    EXPECT_EQ(TextureGroup_Count(), 0);
    EXPECT_EQ(TextureGroup_FindByName("Default"), nullptr);
}

// At level 1 an upload logs only textures in a group; at level 2 ungrouped ones are logged too,
// with "Group: None". Each case unloads first so that the upload unpacks again, and the console is
// cleared in between so that only the upload's lines count.
TEST_F(TexturePageTest, LogLinesNameTheGroupOrOnlyAtLevelTwo) {
    TextureFile f = MakeTextureFile();
    GameFile_SetImage(f.bytes.data(), static_cast<uint32_t>(f.bytes.size()));
    Header_StateForLoad().header.majorVersion = 2;
    ASSERT_TRUE(f.chunks.Read("TGIN", TextureGroup_Load));
    ASSERT_TRUE(f.chunks.Read("TXTR", TXTR_Load));
    const uint32_t white = 0xFFFFFFFFu;
    const int32_t loose = TexturePage_Create(1, 1, reinterpret_cast<const uint8_t*>(&white), 4);
    GLTexture* grouped = TexturePage_GetTexture(TXTR_TextureId(0));
    GLTexture* other = TexturePage_GetTexture(loose);
    struct Case {
        int level;
        GLTexture* texture;
        std::string expected;
    };
    const std::string id = std::to_string(TXTR_TextureId(0));
    const Case cases[] = {
        {1, grouped, "Texture unpacked - Group: \"Default\", Texture ID: " + id + ", Width: 4, Height 2\n"},
        {1, other, ""},
        {2, other, "Texture unpacked - Group: None, Texture ID: " + std::to_string(loose) + ", Width: 1, Height 1\n"},
    };
    for (const Case& c : cases) {
        GLTexture_SetLogLevel(c.level);
        console_.text.clear();
        c.texture->Unload();
        console_.text.clear();
        c.texture->Upload(true, 0);
        // Compares from the first "Texture unpacked" to the end, or an empty string if no such
        // line was logged.
        EXPECT_EQ(console_.text.find("Texture unpacked") == std::string::npos ? "" : console_.text.substr(
                      console_.text.find("Texture unpacked")),
                  c.expected)
            << c.level;
    }
    GLTexture_SetLogLevel(1);
    console_.text.clear();
    // At level 1, unloading a texture in a group logs a flush line that names the group and the
    // page id.
    grouped->Unload();
    EXPECT_TRUE(console_.Has("Texture flushed - Group: \"Default\", Texture ID: " + id));
}

}  // namespace

}  // namespace gfx_texture_page_test
