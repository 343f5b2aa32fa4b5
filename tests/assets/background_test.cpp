// The "BGND" reader against hand-written bytes (game-file backgrounds with
// and without an image, the tileset fields of format-2 files), the table
// operations, run-time images and the background draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/device.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/assets/byte_image.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"
#include "tools/gamepack/texture_packer.h"

namespace assets_background_test {

namespace {

// Each test runs with its own captured console, a 640 x 480 recording device, full alpha and an
// empty batch, so Pending sees only the vertices the test queued; TearDown undoes the format-2
// flag and the capability override.
class BackgroundTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(640, 480);
        console_.text.clear();
        Draw_SetAlpha(1.0f);
        Batch_Flush();
    }
    void TearDown() override {
        EngineTest::TearDown();
        Header_StateForLoad().format2 = false;
        GL_OverrideCapabilities(nullptr);
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    // The vertices queued and not yet flushed, read straight from the batch memory as
    // Batch_VertexCount entries.
    static std::vector<BatchVertex> Pending() {
        const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory());
        return std::vector<BatchVertex>(v, v + Batch_VertexCount());
    }

    // The built image plus the byte offsets the tests patch: the BGND body (its count word), the
    // first entry, and the tile-count word of that entry.
    struct File {
        ByteImage img = NewForm();
        size_t chunk = 0, entryA = 0, tileCount = 0;
    };
    // Slots: a tileset on page `page`, an empty slot, a background without
    // an image, and a second background named like the first.
    static File Build(int32_t page, bool format2) {
        // Layout: a DATA chunk with both names and an 8 x 4 page entry, then BGND with a count of
        // 4, four offset words and the entries; slot 1 keeps offset 0 and so stays empty.
        File f;
        ByteImage& img = f.img;
        const size_t data = img.Chunk("DATA");
        const size_t name = img.Text("bg_tiles");
        const size_t other = img.Text("bg_plain");
        img.Align(4);
        const size_t pageEntry = img.PageEntry(0, 0, 8, 4, static_cast<int16_t>(page));
        img.Align(4);
        img.CloseChunk(data);
        const size_t length = img.Chunk("BGND");
        f.chunk = img.Pos();
        img.U32(4);
        const size_t offsets = img.Pos();
        // The offset table is first written as zeros and filled in once the entries' places are
        // known.
        for (int i = 0; i < 4; ++i) img.U32(0);
        // Each entry is five words: name offset, transparent, smooth, preload and page-entry
        // offset. Format 2 adds a tileset version, 2 with a layout and 1 without; the layout is
        // six ints, a tile count of 3, a zero word, a 64-bit frame length and tileCount *
        // framesPerTile = 3 * 2 = 6 tile ids.
        auto entry = [&](size_t nameAt, size_t texture, bool tileset) {
            const size_t at = img.U32(static_cast<uint32_t>(nameAt));
            img.U32(1);  // transparent
            img.U32(0);  // smooth
            img.U32(1);  // preload
            img.U32(static_cast<uint32_t>(texture));
            if (!format2) return at;
            img.U32(tileset ? 2 : 1);
            if (!tileset) return at;
            for (int32_t v : {2, 2, 1, 1, 2, 2}) img.I32(v);  // tile w, h, border x, y, columns, frames per tile
            f.tileCount = img.I32(3);
            img.U32(0);
            img.U64(250000);
            for (uint32_t id : {0u, 1u, 1u, 0u, 2u, 3u}) img.U32(id);
            return at;
        };
        f.entryA = entry(name, pageEntry, true);
        // A page-entry offset of 0 gives a background with no image: width 0 and a null entry.
        const size_t c = entry(other, 0, false);
        const size_t d = entry(name, pageEntry, false);
        img.CloseChunk(length);
        img.Set32(offsets, static_cast<uint32_t>(f.entryA));
        img.Set32(offsets + 8, static_cast<uint32_t>(c));
        img.Set32(offsets + 12, static_cast<uint32_t>(d));
        // Load writes the FORM length and makes these bytes the loaded image, so the name and
        // entry offsets resolve into them.
        img.Load();
        return f;
    }
    // BGND is the last chunk, so the bytes from its body to the file's end are exactly its length.
    static bool Load(const File& f) {
        return Background_Load(f.img.At(f.chunk), static_cast<uint32_t>(f.img.bytes.size() - f.chunk),
                               f.img.bytes.data());
    }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(BackgroundTest, ChunkEntriesWithTheirTilesets) {
    Header_StateForLoad().format2 = true;
    const File f = Build(5, true);
    ASSERT_TRUE(Load(f));
    // The count word gives four slots even though slot 1 has offset 0; that slot reads as absent
    // with the name "<undefined>".
    EXPECT_EQ(Background_Count(), 4);
    EXPECT_FALSE(Background_Exists(1));
    EXPECT_STREQ(Background_GetName(1), "<undefined>");
    EXPECT_STREQ(Background_GetName(0), "bg_tiles");
    EXPECT_EQ(Background_Find("bg_tiles"), 0) << "the lower of two equal names";
    EXPECT_EQ(Background_Find("bg_plain"), 2);
    // Names match whole: "bg_tile" is a prefix of "bg_tiles" and is not found.
    EXPECT_EQ(Background_Find("bg_tile"), -1);

    const CBackground* a = Background_Get(0);
    EXPECT_EQ(a->GetWidth(), 8);
    EXPECT_EQ(a->GetHeight(), 4);
    EXPECT_TRUE(a->GetTransparent());
    EXPECT_FALSE(a->GetSmooth());
    EXPECT_TRUE(a->GetPreload());
    EXPECT_EQ(a->textureId, -1);
    EXPECT_FALSE(a->ownsEntry);
    // The fifth word of the entry (entryA + 16) holds the page-entry offset; the loaded entry
    // points at those very bytes in the image rather than at a copy.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a->entry) + 0, f.img.At(GameFile_U32(f.img.At(f.entryA + 16))));
    EXPECT_EQ(a->tileWidth, 2);
    EXPECT_EQ(a->tileHeight, 2);
    EXPECT_EQ(a->tileBorderX, 1);
    EXPECT_EQ(a->tileBorderY, 1);
    EXPECT_EQ(a->tileColumns, 2);
    EXPECT_EQ(a->framesPerTile, 2);
    EXPECT_EQ(a->tileCount, 3);
    EXPECT_EQ(a->frameLength, 250000);
    ASSERT_NE(a->tileIds, nullptr);
    // Tile id 5 is the last of {0, 1, 1, 0, 2, 3}.
    EXPECT_EQ(GameFile_U32(reinterpret_cast<const uint8_t*>(a->tileIds) + 4 * 5), 3u);

    const CBackground* plain = Background_Get(2);
    EXPECT_EQ(plain->GetWidth(), 0);
    EXPECT_EQ(plain->entry, nullptr);
    EXPECT_EQ(plain->tileCount, 0) << "tileset version 1 has no layout";
    plain->Draw(10, 10);
    EXPECT_EQ(Batch_VertexCount(), 0) << "no image, nothing drawn";
}

// Without format 2, entries have no tileset words, so the first background gets no layout but
// still takes its 8 x 4 size from the page entry.
TEST_F(BackgroundTest, OlderFilesHaveNoTilesetWords) {
    const File f = Build(5, false);
    ASSERT_TRUE(Load(f));
    EXPECT_EQ(Background_Get(0)->tileCount, 0);
    EXPECT_EQ(Background_Get(0)->GetWidth(), 8);
}

// Each spoil breaks one built file: a tile table past the chunk, a count whose product with frames
// and 4 bytes passes 32 bits, a slot count past the chunk, a slot offset past the file, and
// page-entry and name offsets far past the end. Every one must make the load fail.
TEST_F(BackgroundTest, TileTablesAndOffsetsOutsideTheChunkAreRefused) {
    Header_StateForLoad().format2 = true;
    const std::function<void(File&)> spoils[] = {
        [](File& f) { f.img.Set32(f.tileCount, 1000); },
        [](File& f) { f.img.Set32(f.tileCount, 0x80000000u); },
        [](File& f) { f.img.Set32(f.chunk, 5000); },
        [](File& f) { f.img.Set32(f.chunk + 4, static_cast<uint32_t>(f.img.bytes.size() + 8)); },
        [](File& f) { f.img.Set32(f.entryA + 16, 0x7FFFFFF0u); },
        [](File& f) { f.img.Set32(f.entryA, 0x7FFFFFF0u); },
    };
    int i = 0;
    for (const auto& spoil : spoils) {
        File f = Build(5, true);
        spoil(f);
        // Loading again rewrites the FORM length and sets the patched bytes as the image;
        // Background_Free after each case starts the next from an empty table.
        f.img.Load();
        EXPECT_FALSE(Load(f)) << "case " << i++;
        Background_Free();
    }
}

TEST_F(BackgroundTest, TableOperations) {
    // a gets index 0 and b index 1.
    const int32_t a = Background_Add(CBackground{16, 16});
    const int32_t b = Background_AddNew();
    EXPECT_STREQ(Background_GetName(b), "__newbackground1");
    const int32_t c = Background_AddNew();
    // A second delete of the same slot fails.
    ASSERT_TRUE(Background_Delete(b));
    EXPECT_FALSE(Background_Delete(b));
    EXPECT_EQ(Background_Count(), 3) << "a deleted slot stays";
    // The deleted slot keeps its index, so the count stays 3 and c's index does not move, but it
    // cannot be duplicated.
    EXPECT_EQ(Background_Duplicate(b), -1);
    EXPECT_TRUE(Background_Exists(c));
    EXPECT_FALSE(Background_Assign(a, b)) << "an empty source";
    EXPECT_EQ(Background_Get(a)->GetWidth(), 16);
    EXPECT_TRUE(Background_Assign(b, a)) << "an empty destination gets a record";
    EXPECT_EQ(Background_Get(b)->GetWidth(), 16);
    // A missing file gives -1 and adds no slot; replacing an index that does not exist fails, and
    // the count stays 3.
    EXPECT_EQ(Background_Add("no_such_file.png", false, false, false), -1);
    EXPECT_FALSE(Background_Replace(a, "no_such_file.png", false, false, false));
    EXPECT_FALSE(Background_Replace(99, "x.png", false, false, false));
    EXPECT_EQ(Background_Count(), 3);
}

// CreateColour with a 0 x 0 size still makes a 1-pixel bitmap, its own page and its own entry,
// while the background reports width 0; GetTexture is the entry's address as an integer.
TEST_F(BackgroundTest, RunTimeImagesOwnTheirPageAndEntry) {
    CBackground bg;
    bg.CreateColour(0, 0, 0x00FF00, false);
    EXPECT_EQ(bg.GetWidth(), 0);
    ASSERT_NE(bg.bitmap, nullptr);
    EXPECT_EQ(bg.bitmap->GetWidth(), 1);
    ASSERT_TRUE(bg.ownsEntry);
    EXPECT_EQ(bg.entry->width, 1);
    EXPECT_TRUE(TexturePage_Exists(bg.textureId));
    EXPECT_EQ(bg.GetTexture(), static_cast<int64_t>(reinterpret_cast<uintptr_t>(bg.entry)));
    EXPECT_TRUE(TexturePageEntry_IsIssued(bg.entry));

    // Copies share a file entry but make their own page from a bitmap.
    CBackground copy;
    copy.Assign(bg);
    EXPECT_NE(copy.textureId, bg.textureId);
    EXPECT_NE(copy.entry, bg.entry);

    // Clear frees the page this record owns along with its entry.
    const int32_t page = bg.textureId;
    bg.Clear();
    EXPECT_FALSE(TexturePage_Exists(page)) << "the page goes with the record";
    EXPECT_EQ(bg.entry, nullptr);
}

TEST_F(BackgroundTest, ImagesBeyondTheTextureSizeBecomeRed) {
    // The capabilities are overridden to a 4096 maximum, so a 5000-wide image is clipped to 4096 x
    // 10 and the error is logged.
    GLCapabilities caps = GL_Capabilities();
    caps.maxTextureSize = 4096;
    GL_OverrideCapabilities(&caps);
    std::vector<uint32_t> pixels(5000u * 10u, 0xFF00FF00u);
    CBackground bg;
    ASSERT_TRUE(bg.CreateFromPixels(reinterpret_cast<const uint8_t*>(pixels.data()), 5000, 10, false, false, false,
                                    true));
    EXPECT_EQ(bg.GetWidth(), 4096);
    EXPECT_EQ(bg.GetHeight(), 10);
    EXPECT_TRUE(console_.Has(
        "Error creating background: image width or height exceeds maximum texture size of 4096\n"));
    ASSERT_NE(bg.bitmap, nullptr);
    // Only the top byte is checked: every pixel of the replacement bitmap is fully opaque.
    EXPECT_EQ(bg.bitmap->Pixels()[0] & 0xFF000000u, 0xFF000000u) << "opaque";
}

TEST_F(BackgroundTest, UndecodableBytesAreReported) {
    CBackground bg;
    // Bytes that start with the PNG signature but are not a PNG fail to decode, log the file name
    // and leave no page (textureId -1).
    const uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(bg.LoadFromData("junk.png", junk, sizeof junk, false, false, false, true));
    EXPECT_TRUE(console_.Has("Failed to decode background data in junk.png\n")) << console_.text;
    EXPECT_EQ(bg.textureId, -1);
}

TEST_F(BackgroundTest, DrawsGoThroughTheEntry) {
    // A 32 x 16 image: stretched to 64 x 16 it draws at scales 2 and 1.
    std::vector<uint32_t> pixels(32u * 16u, 0xFFFFFFFFu);
    CBackground bg;
    ASSERT_TRUE(bg.CreateFromPixels(reinterpret_cast<const uint8_t*>(pixels.data()), 32, 16, false, false, false,
                                    true));
    // Two triangles make six vertices; v[2] is the far corner, at x 10 + 64 = 74 and y 20 + 16 =
    // 36.
    bg.DrawStretched(0xFFFFFF, 10, 20, 64, 16, 1);
    auto v = Pending();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, 10);
    EXPECT_FLOAT_EQ(v[2].x, 74);
    EXPECT_FLOAT_EQ(v[2].y, 36);
    Batch_Reset();
    // A zero width queues no vertices at all.
    bg.DrawStretched(0xFFFFFF, 10, 20, 0, 16, 1);
    EXPECT_EQ(Batch_VertexCount(), 0);
    // A quarter turn about the top-left corner: the right edge points up.
    bg.DrawExt(0xFFFFFF, 100, 100, 1, 1, 90, 1);
    v = Pending();
    EXPECT_NEAR(v[1].x, 100, 1e-3);
    // v[1] is the top-right corner, 32 to the right of the origin; turned 90 degrees it lies 32
    // above, at (100, 100 - 32 = 68).
    EXPECT_NEAR(v[1].y, 68, 1e-3);
    Batch_Reset();
    // The part is 8 wide at scale 1, so its vertices span x 50 to 50 + 8 = 58 whatever the source
    // offset.
    bg.DrawPart(0xFFFFFF, 4, 2, 8, 8, 50, 60, 1, 1, 1);
    v = Pending();
    ASSERT_EQ(v.size(), 6u);
    float left = 1e9f, right = -1e9f;
    for (const BatchVertex& p : v) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
    }
    EXPECT_FLOAT_EQ(left, 50);
    EXPECT_FLOAT_EQ(right, 58);
    Batch_Reset();
    // The four colours 1 to 4 go to the corners in order; only the low 24 bits are compared, so
    // v[0] gets 1 and v[2] gets 3.
    bg.DrawGeneral(1, 2, 3, 4, 0, 0, 32, 16, 0, 0, 1, 1, 0, 1);
    v = Pending();
    EXPECT_EQ(v[0].colour & 0xFFFFFF, 1u);
    EXPECT_EQ(v[2].colour & 0xFFFFFF, 3u);
}

TEST_F(BackgroundTest, DuplicatingAFileBackgroundReadsItsImageBack) {
    // An 8 x 4 page of one colour stands for the game's texture page.
    std::vector<uint32_t> texels(8u * 4u, 0xFF3366CCu);
    // The page holds 8 x 4 pixels of one value, and Build points the file's page entry at it.
    const int32_t page = TexturePage_Create(8, 4, reinterpret_cast<const uint8_t*>(texels.data()), 8 * 4 * 4);
    ASSERT_GE(page, 0);
    Header_StateForLoad().format2 = true;
    const File f = Build(page, true);
    ASSERT_TRUE(Load(f));
    // Assigning shares the file's entry; duplicating makes a bitmap of its own.
    const int32_t shared = Background_AddNew();
    ASSERT_TRUE(Background_Assign(shared, 0));
    EXPECT_EQ(Background_Get(shared)->entry, Background_Get(0)->entry);
    EXPECT_EQ(Background_Get(shared)->bitmap, nullptr);
    EXPECT_EQ(Background_Get(shared)->textureId, -1);
    // Duplicate reads the pixels back from the page into an 8 x 4 bitmap and an entry of its own,
    // so the first pixel matches the page's value.
    const int32_t copy = Background_Duplicate(0);
    ASSERT_GE(copy, 0);
    const CBackground* d = Background_Get(copy);
    ASSERT_NE(d->bitmap, nullptr);
    EXPECT_EQ(d->bitmap->GetWidth(), 8);
    EXPECT_EQ(d->bitmap->GetHeight(), 4);
    EXPECT_TRUE(d->ownsEntry);
    EXPECT_EQ(d->bitmap->Pixels()[0], 0xFF3366CCu);
    EXPECT_EQ(d->tileCount, 0) << "the tile layout is not copied";
}

TEST_F(BackgroundTest, PngBytesBecomeARunTimeImage) {
    gamepack::RgbaImage img;
    img.width = 3;
    img.height = 2;
    // Pixel i has bytes (10i, 20, 30, alpha): alpha is 255 except for pixel 5, which is fully
    // clear.
    for (int i = 0; i < 6; ++i)
        for (uint8_t b : {uint8_t(10 * i), uint8_t(20), uint8_t(30), uint8_t(i == 5 ? 0 : 255)}) img.pixels.push_back(b);
    const std::vector<uint8_t> png = gamepack::EncodePng(img);
    ASSERT_FALSE(png.empty());
    CBackground bg;
    ASSERT_TRUE(bg.LoadFromData("strip.png", png.data(), static_cast<int32_t>(png.size()), false, false, true, true));
    EXPECT_EQ(bg.GetWidth(), 3);
    EXPECT_EQ(bg.GetHeight(), 2);
    ASSERT_NE(bg.bitmap, nullptr);
    // Pixel 1 is bytes 10, 20, 30, 255, which read as the word 0xFF1E140A with the first byte
    // lowest.
    EXPECT_EQ(bg.bitmap->Pixels()[1], 0xFF1E140Au) << "red lowest, alpha kept";
    EXPECT_EQ(bg.bitmap->Pixels()[5] >> 24, 0u) << "a clear pixel stays clear";
    EXPECT_TRUE(bg.ownsEntry);
    EXPECT_TRUE(TexturePage_Exists(bg.textureId));
    // A JPEG signature over PNG-less bytes: every decoder is tried and fails.
    const uint8_t fake[] = {0xFF, 0xD8, 0xFF, 0, 1, 2, 3, 4};
    EXPECT_FALSE(bg.LoadFromData("fake.jpg", fake, sizeof fake, false, false, true, true));
    EXPECT_EQ(bg.GetWidth(), 3) << "a failed decode keeps the image";
}

}  // namespace

}  // namespace assets_background_test
