// Sprites made while the game runs, on the recording device: strips cut from
// PNG files of the save area, vector files, failures that leave the table as
// it was, merging, duplicating (game-file frames read back from half-size
// pages), assigning, deleting, and the completion of loads by URL.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/net/async_request.h"
#include "engine/script/runtime_error.h"
#include "tests/assets/vector_data_writer.h"
#include "tests/builtin_call_support.h"
#include "tests/capture_console.h"
#include "tests/draw/save_area.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace assets_sprite_runtime_test {

namespace {

// Each pixel tells its column and row: red = column, green = row.
uint32_t At(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x) | static_cast<uint32_t>(y) << 8; }

// Builds the picture row by row, so element y * w + x holds At(x, y). The column goes into the low
// byte and the row into the next byte, so each must stay below 256 for the two to remain apart.
std::vector<uint32_t> Image(int w, int h) {
    std::vector<uint32_t> p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p.push_back(At(x, y));
    return p;
}

// Reads from the frame's owned bitmap, not from its texture page. at() throws on a frame past the
// end, so a missing frame fails the test instead of reading past the vector. Rows are indexed with
// the bitmap's own width.
uint32_t FramePixel(const CSprite* s, int frame, int x, int y) {
    const CBitmap32* b = s->owned.bitmaps.at(static_cast<size_t>(frame)).get();
    return b->Pixels()[y * b->GetWidth() + x];
}

class SpriteRuntimeTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The console is swapped in so that tests can read the messages a call prints, such as the
        // decode failure in the URL test.
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(64, 64);
        Sprite_Init();
        // Error state is cleared after Sprite_Init, so Error_State().shown reflects only what the
        // test itself does.
        Error_ResetState();
    }
    void TearDown() override {
        EngineTest::TearDown();
        RecordingDevice_Stop();
        // The real console is put back last, after the device stops, so anything printed during
        // teardown still lands in the capture member.
        MainConsole = saved_;
    }
    // A PNG of the save area with the pixels of Image.
    static void WriteStrip(const char* name, int w, int h) {
        const std::vector<uint32_t> pixels = Image(w, h);
        // ASSERT_TRUE inside a void helper returns only from the helper. The calling test goes on,
        // and its own checks then fail on the missing file.
        ASSERT_TRUE(write_png_file(name, pixels.data(), w, h));
    }
    // A sprite made from pixels, as the makers from files make it.
    static int32_t FromPixels(int w, int h, int frames) {
        CSprite s;
        const std::vector<uint32_t> pixels = Image(w, h);
        // The sprite is built on the stack and moved into the table, so the returned index is the
        // only handle the test keeps.
        s.CreateFromPixels(pixels.data(), w, h, frames, false, false, false, 0, 0, true);
        return Sprite_Add(std::move(s));
    }
    // Runtime additions are named "__newsprite" followed by their slot index. Tests look this name
    // up with Sprite_Find to check that the name table agrees with the slot.
    static std::string NewName(int32_t index) { return "__newsprite" + std::to_string(index); }

    // The temporary save area receives the files that WriteStrip and LoadSave_WriteSaveFile write,
    // and the file-name additions below read them back from it.
    drawtest::TemporarySaveArea area_{"spriteruntime"};
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(SpriteRuntimeTest, APngStripIsCutIntoFramesOfEqualWidth) {
    struct Case {
        int width, height, frames;
        int expectFrames, expectWidth;
    };
    // Frame width is width / frames, rounded down and at least 1, and the frame count is capped by
    // what fits. For 100 wide in 3, each frame is 33 wide and column 99 is lost. For 2 wide in 5,
    // the width 0 becomes 1 and only 2 frames fit.
    const Case cases[] = {
        {96, 32, 3, 3, 32},
        {96, 32, 0, 1, 96},   // below 1: one frame
        {100, 10, 3, 3, 33},  // the last column is dropped
        {2, 4, 5, 2, 1},      // never narrower than a pixel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " in " << c.frames);
        WriteStrip("art/strip.png", c.width, c.height);
        const int32_t before = Sprite_Count();
        const int32_t index = Sprite_Add("art/strip.png", c.frames, false, false, false, false, 7, 5);
        // A successful addition appends, so its index is the count before the call.
        ASSERT_EQ(index, before);
        EXPECT_EQ(Sprite_Find(NewName(index).c_str()), index);
        const CSprite* s = Sprite_Get(index);
        EXPECT_EQ(s->frameCount, c.expectFrames);
        EXPECT_EQ(s->width, c.expectWidth);
        EXPECT_EQ(s->height, c.height);
        EXPECT_EQ(s->xOrigin, 7);
        EXPECT_EQ(s->yOrigin, 5);
        EXPECT_FALSE(s->transparent);
        EXPECT_TRUE(s->preload) << "sprites added from files always preload";
        ASSERT_EQ(s->owned.bitmaps.size(), static_cast<size_t>(c.expectFrames));
        ASSERT_EQ(s->frames.size(), static_cast<size_t>(c.expectFrames));
        for (int f = 0; f < c.expectFrames; ++f) {
            // Frame f begins at strip column f * width. For the 100 x 10 case, frame 2 starts at
            // At(66, 0) and ends at At(98, 9).
            EXPECT_EQ(FramePixel(s, f, 0, 0), At(f * c.expectWidth, 0)) << "frame " << f;
            EXPECT_EQ(FramePixel(s, f, c.expectWidth - 1, c.height - 1),
                      At(f * c.expectWidth + c.expectWidth - 1, c.height - 1))
                << "frame " << f;
            // Each frame also has a texture page entry, and that entry's page must still exist.
            EXPECT_TRUE(TexturePage_Exists(s->frames[static_cast<size_t>(f)]->texturePage));
        }
        EXPECT_EQ(std::string(Sprite_GetName(index)), s->name);
    }
}

TEST_F(SpriteRuntimeTest, AnImagesOwnAlphaIsKeptWhenNoBackgroundIsRemoved) {
    // Transparent but for an opaque 2 x 2 block at (3, 3); the bottom-left
    // pixel is opaque white, the colour a background removal would take.
    std::vector<uint32_t> pixels(64, 0x00000000u);
    for (int y = 3; y < 5; ++y)
        for (int x = 3; x < 5; ++x) pixels[static_cast<size_t>(y * 8 + x)] = 0xFF0000FFu;
    pixels[56] = 0xFFFFFFFFu;
    ASSERT_TRUE(write_png_file("alpha.png", pixels.data(), 8, 8));
    const int32_t kept = Sprite_Add("alpha.png", 1, true, false, false, false, 0, 0);
    const CSprite* s = Sprite_Get(kept);
    EXPECT_FALSE(s->transparent);
    EXPECT_EQ(FramePixel(s, 0, 0, 0), 0x00000000u);
    EXPECT_EQ(FramePixel(s, 0, 0, 7), 0xFFFFFFFFu);
    // The box covers both the 2 x 2 block and the white corner, from column 0 to 4 and from row 3
    // to 7.
    EXPECT_EQ(s->bboxLeft, 0);
    EXPECT_EQ(s->bboxTop, 3);
    EXPECT_EQ(s->bboxRight, 4);
    EXPECT_EQ(s->bboxBottom, 7);
    EXPECT_TRUE(s->masks.empty()) << "the whole frame is solid";
    // Removing the background clears the bottom-left colour and builds masks.
    const CSprite* removed = Sprite_Get(Sprite_Add("alpha.png", 1, true, true, false, false, 0, 0));
    EXPECT_TRUE(removed->transparent);
    EXPECT_EQ(FramePixel(removed, 0, 0, 7) >> 24, 0u);
    ASSERT_EQ(removed->masks.size(), 1u);
    // Mask cells are indexed as y * 8 + x. Cell 27 lies in the opaque block, and cell 56 is the
    // corner that was cleared.
    EXPECT_EQ(removed->masks[0][3 * 8 + 3], 1);
    EXPECT_EQ(removed->masks[0][7 * 8 + 0], 0);
}

TEST_F(SpriteRuntimeTest, AFailedAdditionLeavesNoSpriteNameOrPage) {
    const char junk[] = "\x89PNG but nothing more";
    const char jpegJunk[] = "\xFF\xD8\xFF and no picture";
    const char gifJunk[] = "GIF89a and no picture";
    // sizeof includes the terminating zero, so each file holds the signature, the text and one
    // zero byte.
    ASSERT_TRUE(LoadSave_WriteSaveFile("junk.png", junk, sizeof junk));
    ASSERT_TRUE(LoadSave_WriteSaveFile("junk.jpg", jpegJunk, sizeof jpegJunk));
    ASSERT_TRUE(LoadSave_WriteSaveFile("junk.gif", gifJunk, sizeof gifJunk));
    ASSERT_TRUE(LoadSave_WriteSaveFile("junk.dvs", junk, sizeof junk));
    ASSERT_TRUE(LoadSave_WriteSaveFile("junk.json", junk, sizeof junk));
    // One sprite is added first, so the failures run against a table that is not empty.
    FromPixels(4, 4, 1);
    const int32_t count = Sprite_Count(), pages = TexturePage_Count();
    for (const char* name : {"missing.png", "junk.png", "junk.jpg", "junk.gif", "junk.dvs", "junk.json"}) {
        SCOPED_TRACE(name);
        // Both the plain and the alpha addition are tried. After each failure the count, the page
        // count and the name of the would-be slot must be unchanged.
        EXPECT_EQ(Sprite_Add(name, 1, false, true, false, false, 0, 0), -1);
        EXPECT_EQ(Sprite_AddAlpha(name, 1, false, 0, 0), -1);
        EXPECT_EQ(Sprite_Count(), count);
        EXPECT_EQ(Sprite_Find(NewName(count).c_str()), -1);
        EXPECT_EQ(TexturePage_Count(), pages);
    }
    EXPECT_EQ(Sprite_Add(nullptr, 1, false, false, false, false, 0, 0), -1);
    // The next addition takes the index the failures did not keep.
    WriteStrip("ok.png", 2, 2);
    // A failed addition reserves no slot, so the first success takes the old count as its index.
    EXPECT_EQ(Sprite_Add("ok.png", 1, false, false, false, false, 0, 0), count);
}

TEST_F(SpriteRuntimeTest, AVectorFileOfAnyLetterCaseBecomesAVectorSprite) {
    vector_test::ShapeSpec spec;
    spec.frames = 2;
    const std::vector<uint8_t> data = vector_test::ShapeData(spec);
    for (const char* name : {"shape.dvs", "SHAPE2.DVS"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(LoadSave_WriteSaveFile(name, data.data(), static_cast<int32_t>(data.size())));
        // The frame count comes from the vector data, which has 2 frames, and not from the 1
        // passed here. The origin arguments are still applied.
        const int32_t index = Sprite_Add(name, 1, false, false, false, false, 3, 4);
        ASSERT_GE(index, 0);
        const CSprite* s = Sprite_Get(index);
        EXPECT_EQ(s->Kind(), SpriteKind::Vector);
        EXPECT_EQ(s->frameCount, 2);
        EXPECT_EQ(s->xOrigin, 3);
        EXPECT_EQ(s->yOrigin, 4);
        EXPECT_NE(s->vectorData, nullptr);
        EXPECT_EQ(std::string(s->name), NewName(index));
    }
}

TEST_F(SpriteRuntimeTest, MergingAppendsTheOtherFramesScaledToTheDestination) {
    const int32_t big = FromPixels(32, 32, 1);
    // A 32-wide strip in 2 frames gives two 16 x 16 frames.
    const int32_t small = FromPixels(32, 16, 2);  // two 16 x 16 frames
    CSprite* destination = Sprite_Get(big);
    destination->Merge(Sprite_Get(small));
    EXPECT_EQ(destination->frameCount, 3);
    EXPECT_EQ(destination->width, 32);
    EXPECT_EQ(destination->height, 32);
    ASSERT_EQ(destination->owned.bitmaps.size(), 3u);
    ASSERT_EQ(destination->frames.size(), 3u);
    for (int f = 1; f < 3; ++f) {
        const CBitmap32* b = destination->owned.bitmaps[static_cast<size_t>(f)].get();
        EXPECT_EQ(b->GetWidth(), 32);
        EXPECT_EQ(b->GetHeight(), 32);
        // Nearest neighbour: each source pixel covers 2 x 2.
        const int base = (f - 1) * 16;
        EXPECT_EQ(FramePixel(destination, f, 0, 0), At(base, 0));
        EXPECT_EQ(FramePixel(destination, f, 3, 5), At(base + 1, 2));
        EXPECT_EQ(FramePixel(destination, f, 31, 31), At(base + 15, 15));
    }
    // Merging a sprite into itself doubles its frames.
    destination->Merge(destination);
    EXPECT_EQ(destination->frameCount, 6);
    // Frame 5 is the copy of frame 2, whose bottom-right pixel came from strip column 16 + 15 =
    // 31.
    EXPECT_EQ(FramePixel(destination, 5, 31, 31), At(31, 15));
    EXPECT_FALSE(Error_State().shown);
}

TEST_F(SpriteRuntimeTest, MergingAndAlphaNeedSpritesThatHoldTheirOwnBitmaps) {
    uint32_t texels[16] = {};
    const int32_t page = TexturePage_Create(4, 4, reinterpret_cast<const uint8_t*>(texels), 64);
    // entry is a local, and the game sprite holds its address. Sprite_FreeAll must therefore run
    // before this function returns and entry goes out of scope.
    TexturePageEntry entry{0, 0, 4, 4, 0, 0, 4, 4, 4, 4, static_cast<int16_t>(page)};
    CSprite record;
    record.width = record.height = 4;
    record.frameCount = 1;
    // A sprite made only from page entries has no owned bitmaps. That is what the four cases check
    // Merge and AlphaFromSprite against.
    record.frames.push_back(&entry);
    const int32_t game = Sprite_Add(std::move(record), "spr_game");
    const int32_t own = FromPixels(8, 8, 1);
    struct Case {
        int32_t destination, source;
        bool alpha;
        const char* message;
    };
    const Case cases[] = {
        {own, game, false, "sprite_merge() requires the source sprite to have been duplicated"},
        {game, own, false, "sprite_merge() requires the destination sprite to have been duplicated"},
        {own, game, true, "sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated"},
        {game, own, true, "sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The state is cleared per case, so each report checked below comes from this case's call.
        Error_ResetState();
        CSprite* d = Sprite_Get(c.destination);
        const int32_t frames = d->frameCount;
        if (c.alpha)
            d->AlphaFromSprite(Sprite_Get(c.source));
        else
            d->Merge(Sprite_Get(c.source));
        EXPECT_NE(calltest::LastReport().find(c.message), std::string::npos) << calltest::LastReport();
        // A refused operation leaves the destination's frames as they were.
        EXPECT_EQ(d->frameCount, frames);
    }
    Sprite_FreeAll();
    // The page is freed only after every sprite that points at it is gone.
    TexturePage_Free(page);
}

TEST_F(SpriteRuntimeTest, AlphaComesFromTheOtherSpritesBrightness) {
    const int32_t target = FromPixels(4, 4, 1);
    CSprite grey;
    std::vector<uint32_t> g(16, 0xFF404040u);
    grey.CreateFromPixels(g.data(), 4, 4, 1, false, false, false, 0, 0, true);
    const int32_t mask = Sprite_Add(std::move(grey));
    Sprite_Get(target)->AlphaFromSprite(Sprite_Get(mask));
    // The mask's grey level 0x40 becomes the target's alpha, while the target keeps its own red,
    // green and blue.
    EXPECT_EQ(FramePixel(Sprite_Get(target), 0, 1, 1) >> 24, 0x40u);
    EXPECT_EQ(FramePixel(Sprite_Get(target), 0, 1, 1) & 0xFFFFFFu, At(1, 1) & 0xFFFFFFu);
}

TEST_F(SpriteRuntimeTest, DuplicatingAGameSpriteGivesItPagesOfItsOwnAtTheLogicalSize) {
    // A game-file sprite of 8 x 8 whose page holds it at half size.
    uint32_t texels[16];
    for (int i = 0; i < 16; ++i) texels[i] = At(i % 4, i / 4);
    const int32_t page = TexturePage_Create(4, 4, reinterpret_cast<const uint8_t*>(texels), 64);
    // The page is 4 x 4 texels while the sprite's crop and full sizes are 8 x 8, so the page holds
    // the sprite at half size.
    TexturePageEntry entry{0, 0, 4, 4, 0, 0, 8, 8, 8, 8, static_cast<int16_t>(page)};
    CSprite record;
    record.width = record.height = 8;
    record.frameCount = 1;
    record.xOrigin = 2;
    record.frames.push_back(&entry);
    const int32_t game = Sprite_Add(std::move(record), "spr_game");

    const int32_t copy = Sprite_Duplicate(game);
    // Duplicating appends, so the copy lands right after the source.
    ASSERT_EQ(copy, game + 1);
    EXPECT_EQ(Sprite_Find(NewName(copy).c_str()), copy);
    const CSprite* c = Sprite_Get(copy);
    EXPECT_FALSE(c->FramesFromFileOnly());
    EXPECT_TRUE(c->HoldsOwnBitmaps());
    EXPECT_EQ(c->width, 8);
    EXPECT_EQ(c->xOrigin, 2);
    ASSERT_EQ(c->owned.entries.size(), 1u);
    const TexturePageEntry* e = c->frames.at(0);
    // The copy's frame points at an entry the copy owns, on a page other than the source's.
    EXPECT_EQ(e, c->owned.entries[0].get());
    EXPECT_NE(e->texturePage, page);
    EXPECT_EQ(e->width, 4);
    EXPECT_EQ(e->cropWidth, 8);
    EXPECT_EQ(e->cropHeight, 8);
    EXPECT_EQ(e->fullWidth, 8);
    EXPECT_EQ(e->fullHeight, 8);
    // The owned bitmap keeps the page's texels as they were: pixel (3, 2) equals texel At(3, 2),
    // and the entry keeps width 4.
    EXPECT_EQ(FramePixel(c, 0, 3, 2), At(3, 2));

    // The copy outlives its source.
    EXPECT_TRUE(Sprite_Delete(game));
    // Deleting the source does not free the copy's page.
    EXPECT_TRUE(TexturePage_Exists(Sprite_Get(copy)->frames[0]->texturePage));
    // Duplicating a deleted slot, or an index past the end, returns -1.
    EXPECT_EQ(Sprite_Duplicate(game), -1);
    EXPECT_EQ(Sprite_Duplicate(copy + 5), -1);
    Sprite_FreeAll();
    TexturePage_Free(page);
}

TEST_F(SpriteRuntimeTest, AssigningCopiesIntoAnyExistingSlot) {
    for (int i = 0; i < 10; ++i) FromPixels(2, 2, 1);
    // After the ten 2 x 2 sprites, this one is at index 10 and the count is 11. Its 6-wide strip
    // gives three 2-wide frames.
    const int32_t source = FromPixels(6, 3, 3);
    const int32_t count = Sprite_Count();
    struct Case {
        int32_t destination, source;
        bool ok;
    };
    // Sources 99 and -1 do not exist, destination count is one past the end, and -1 is negative.
    // Only the last case is valid.
    const Case cases[] = {{3, 99, false}, {3, -1, false}, {count, source, false}, {-1, source, false}, {3, source, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destination << " <- " << c.source);
        EXPECT_EQ(Sprite_Assign(c.destination, c.source), c.ok);
        // Assigning never appends, and slot 3 keeps 1 frame until the valid case copies 3 frames
        // into it.
        EXPECT_EQ(Sprite_Count(), count);
        EXPECT_EQ(Sprite_Get(3)->frameCount, c.ok ? 3 : 1);
    }
    const CSprite* d = Sprite_Get(3);
    EXPECT_EQ(d->width, 2);
    // Frame 2 starts at strip column 4, so its column 1 reads At(5, 2).
    EXPECT_EQ(FramePixel(d, 2, 1, 2), At(5, 2));
    EXPECT_NE(d->frames[0], Sprite_Get(source)->frames[0]) << "own entries";
    // The slot keeps its own name, not the source's name.
    EXPECT_EQ(std::string(d->name), NewName(3));

    // A deleted slot is filled again; its name comes back.
    EXPECT_TRUE(Sprite_Delete(5));
    // Deleting removes the name, and a second delete of the same slot returns false.
    EXPECT_EQ(Sprite_Find(NewName(5).c_str()), -1);
    EXPECT_FALSE(Sprite_Delete(5));
    // An assignment into a deleted slot fills it again and registers its name once more.
    EXPECT_TRUE(Sprite_Assign(5, source));
    EXPECT_EQ(Sprite_Find(NewName(5).c_str()), 5);
    EXPECT_EQ(Sprite_Get(5)->frameCount, 3);
    // Assigning a sprite to itself succeeds and keeps its frames.
    EXPECT_TRUE(Sprite_Assign(source, source));
    EXPECT_EQ(Sprite_Get(source)->frameCount, 3);
}

TEST_F(SpriteRuntimeTest, ReplacingReloadsTheSlotAndKeepsItsName) {
    WriteStrip("a.png", 8, 4);
    WriteStrip("b.png", 12, 6);
    const int32_t index = Sprite_Add("a.png", 2, false, false, false, false, 0, 0);
    // The slot is reloaded from b.png in 3 frames, so 12 / 3 gives a width of 4.
    EXPECT_TRUE(Sprite_Replace(index, "b.png", 3, true, false, false, true, 1, 1));
    const CSprite* s = Sprite_Get(index);
    EXPECT_EQ(s->frameCount, 3);
    EXPECT_EQ(s->width, 4);
    EXPECT_EQ(std::string(s->name), NewName(index));
    EXPECT_EQ(Sprite_Find(NewName(index).c_str()), index);
    // A failed replacement leaves the slot's earlier contents in place.
    EXPECT_FALSE(Sprite_Replace(index, "missing.png", 1, true, false, false, true, 0, 0));
    EXPECT_EQ(Sprite_Get(index)->frameCount, 3);
    // The slot after the one added here holds no sprite, so the replacement fails.
    EXPECT_FALSE(Sprite_Replace(index + 1, "a.png", 1, true, false, false, true, 0, 0));
    // The alpha replacement loads a.png as a single frame, giving its full width of 8.
    EXPECT_TRUE(Sprite_ReplaceAlpha(index, "a.png", 1, false, 0, 0));
    EXPECT_EQ(Sprite_Get(index)->width, 8);
}

TEST_F(SpriteRuntimeTest, AUrlAdditionExistsAtOnceWithoutFrames) {
    const int32_t count = Sprite_Count();
    // A URL addition takes its slot at once, with 0 frames, and queues one request to fill it
    // later.
    const int32_t index = Sprite_Add("https://example.invalid/s.png", 3, false, false, false, false, 0, 0);
    EXPECT_EQ(index, count);
    EXPECT_EQ(Sprite_Count(), count + 1);
    EXPECT_EQ(Sprite_Find(NewName(index).c_str()), index);
    EXPECT_EQ(Sprite_Get(index)->frameCount, 0);
    EXPECT_EQ(AsyncRequest_Count(), 1);
    // Replacing with a URL returns false, yet it still queues a request, so the count grows to 2.
    EXPECT_FALSE(Sprite_Replace(index, "http://example.invalid/t.png", 1, false, false, false, false, 0, 0));
    EXPECT_EQ(AsyncRequest_Count(), 2);
    // The requests complete (and free their records) in a later sweep.
    AsyncEvent_Sweep([](int32_t) {});
    AsyncRequest_FreeAll();
}

// A finished request as the HTTP layer leaves it.
struct Answer {
    int32_t status;
    std::vector<uint8_t> body;
};

TEST_F(SpriteRuntimeTest, AUrlAnswerPostsItsEventMapAndFillsTheSprite) {
    const std::vector<uint32_t> pixels = Image(6, 2);
    int pngLength = 0;
    // The encoder's buffer is copied and then freed through MemoryManager::Free, so the cases
    // below own plain byte vectors.
    uint8_t* png = PNG_Encode(pixels.data(), 6, 2, &pngLength);
    ASSERT_NE(png, nullptr);
    const std::vector<uint8_t> pngBytes(png, png + pngLength);
    MemoryManager::Free(png);
    const std::string gif = "GIF89a not really";
    struct Case {
        const char* what;
        Answer answer;
        double status;
        int32_t frames;
        bool decodeFailure;
    };
    // The PNG with status 200 fills 3 frames. A 404 keeps the sprite empty even though a body is
    // present. An empty body reports status -1, and a broken GIF body reports a decode failure.
    const Case cases[] = {
        {"png", {200, pngBytes}, 0, 3, false},
        {"404 with a body", {404, pngBytes}, 0, 0, false},
        {"no body", {200, {}}, -1, 0, false},
        {"broken gif", {200, std::vector<uint8_t>(gif.begin(), gif.end())}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console_.text.clear();
        // Each case starts from a new, empty slot, so frameCount reflects only this answer.
        const int32_t index = Sprite_AddNew();
        // On the request list, which frees it below.
        auto* request = new HTTP_REQ_CONTEXT("https://example.invalid/a.png",
                                             static_cast<int32_t>(c.answer.body.size()), nullptr, nullptr, nullptr, true);
        // The body is copied only when present. The request's buffer was sized to the body length
        // above.
        if (!c.answer.body.empty()) std::memcpy(request->data, c.answer.body.data(), c.answer.body.size());
        request->bytesReceived = static_cast<int32_t>(c.answer.body.size());
        request->status = c.answer.status;
        // The user record as the URL loads make it (index, frames, origin,
        // option bits): 3 frames, no options.
        struct {
            int32_t index, frames, xo, yo, options;
        } record{index, 3, 0, 0, 0};
        // The loader writes the index of the event map it posts through this pointer.
        int32_t map = -1;
        EXPECT_EQ(Sprite_HttpLoaded(request, &record, &map), 60);
        ASSERT_NE(DsMap_Get(map), nullptr);
        // The key is built as a temporary script string and freed before returning. The entry
        // returned belongs to the map and is valid only until the map is destroyed.
        auto value = [&](const char* key) {
            ScriptValue k = ScriptValue::Undefined();
            ScriptValue_MakeString(&k, key);
            MapEntry* e = DsMap_Get(map)->Find(&k);
            ScriptValue_Free(&k);
            return e;
        };
        EXPECT_EQ(value("id")->value.real, index);
        EXPECT_EQ(value("http_status")->value.real, c.answer.status);
        EXPECT_EQ(value("status")->value.real, c.status);
        EXPECT_STREQ(value("filename")->value.str->text, "https://example.invalid/a.png");
        // The map is destroyed once its values are read, so no map carries over into the next
        // case.
        DsMap_DestroyIndex(map);
        EXPECT_EQ(Sprite_Get(index)->frameCount, c.frames);
        EXPECT_EQ(console_.Has("Failed to decode data in Sprite_Add https://example.invalid/a.png\n"),
                  c.decodeFailure);
        // The request is freed on each pass, so every case starts with an empty request list.
        AsyncRequest_FreeAll();
    }
}

}  // namespace

}  // namespace assets_sprite_runtime_test
