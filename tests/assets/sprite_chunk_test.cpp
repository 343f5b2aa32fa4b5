// The "SPRT" reader against hand-written bytes of the entry layout: plain
// and extended entries, an empty slot, names, origins, boxes, frames on
// texture-page entries and packed masks; and files whose counts and offsets
// point outside the chunk.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/texture_page_entry.h"
#include "tests/assets/byte_image.h"
#include "tests/engine_fixture.h"

namespace assets_sprite_chunk_test {

namespace {

// Holds the built image and the byte positions that tests compare against or overwrite; every
// position is an offset from the start of the image, the same base Sprite_Load gets, so a frame
// offset written here is the address the loaded sprite points at.
struct SpriteFixture {
    ByteImage img = NewForm();
    size_t entryA = 0, entryB = 0, pageA = 0, pageB = 0;
    // sprtAt is where the SPRT body begins with its slot count; sprtLength keeps what Chunk
    // returned so CloseChunk can finish the chunk once its entries are written.
    size_t sprtAt = 0, sprtLength = 0;
    // Positions of entry A's mask count and frame count words; the word after frameCountA is the
    // offset of the first frame, which two refusal cases rewrite.
    size_t maskCountA = 0, frameCountA = 0;
};

// Names and two texture-page entries in a chunk of their own, then SPRT with
// three slots: a plain entry, an empty slot, an extended entry.
SpriteFixture Build(bool format2, const std::function<void(ByteImage&, size_t entryA)>& spoilA = nullptr) {
    SpriteFixture f;
    ByteImage& img = f.img;
    // Names and page entries live in a separate DATA chunk, so every name and frame offset in SPRT
    // points outside the SPRT chunk, into the image as a whole.
    const size_t data = img.Chunk("DATA");
    const size_t nameA = img.Text("spr_ball");
    const size_t nameB = img.Text("spr_ball_big");
    // Keeps each page entry on a four-byte boundary; a refusal case moves a frame offset to pageA
    // + 1 and expects the load to fail.
    img.Align(4);
    f.pageA = img.PageEntry(0, 0, 10, 3, 0);
    img.Align(4);
    f.pageB = img.PageEntry(16, 0, 4, 4, 0);
    img.Align(4);
    img.CloseChunk(data);

    f.sprtLength = img.Chunk("SPRT");
    f.sprtAt = img.Pos();
    // Three slots, then a table of three offsets written as zeros because the entries' positions
    // are only known after they are written; slots 0 and 2 are patched below, and slot 1 stays 0
    // and reads as empty.
    img.U32(3);
    const size_t offsets = img.Pos();
    img.U32(0);
    img.U32(0);
    img.U32(0);

    // Plain entry: 10 x 3, box in the file order left, right, bottom, top.
    f.entryA = img.U32(static_cast<uint32_t>(nameA));
    // Width 10 and height 3, which also fix the size of the packed mask below.
    img.I32(10);
    img.I32(3);
    for (int32_t v : {1, 8, 2, 0}) img.I32(v);  // left 1, right 8, bottom 2, top 0
    for (uint32_t v : {1u, 0u, 1u}) img.U32(v);  // transparent, smooth, preload
    img.I32(2);                                   // manual box
    img.I32(1);                                   // precise
    img.I32(5);                                   // x origin
    img.I32(1);                                   // y origin
    // U32 and I32 return the position they wrote at, which is how the fixture remembers this word,
    // the mask count and entryA for later spoiling.
    f.frameCountA = img.I32(2);
    img.U32(static_cast<uint32_t>(f.pageA));
    img.U32(static_cast<uint32_t>(f.pageB));
    // One mask of 10 x 3 pixels packs into rows of ceil(10 / 8) = 2 bytes, so 3 rows take the 6
    // bytes that follow.
    f.maskCountA = img.U32(1);
    // Rows of two bytes, most significant bit first:
    // row 0: x 0 and x 9 set; row 1: x 4; row 2: none.
    img.Raw({0x80, 0x40, 0x08, 0x00, 0x00, 0x00});
    // Pads the 6 mask bytes to 8 so the extended entry starts on a four-byte boundary.
    img.Align(4);

    // Extended bitmap entry: kind 0 with the speed fields in format-2 files.
    f.entryB = img.U32(static_cast<uint32_t>(nameB));
    // A 4 x 4 frame; with the origin (2, 2) below this gives the cull radius of 3 checked in the
    // first test.
    img.I32(4);
    img.I32(4);
    // Box in file order: left 0, right 3, bottom 3, top 0.
    for (int32_t v : {0, 3, 3, 0}) img.I32(v);
    for (uint32_t v : {1u, 0u, 0u}) img.U32(v);
    img.I32(1);  // full image
    img.I32(2);  // rotated rectangle
    // x origin 2 and y origin 2; the -1 sits where a plain entry has its frame count, and the
    // version and kind words follow it instead.
    img.I32(2);
    img.I32(2);
    img.I32(-1);
    img.U32(1);  // entry version
    img.U32(0);  // bitmap
    // Only format-2 files carry playback speed 15, speed type 1, one frame and its page offset;
    // without them the older-file test expects no frames and a speed of 30.
    if (format2) {
        img.F32(15.0f);
        img.U32(1);
        img.U32(1);  // the frame count
        img.U32(static_cast<uint32_t>(f.pageB));
    }
    // A mask count of 0 leaves fileMasks null in the loaded sprite.
    img.U32(0);  // no masks
    img.CloseChunk(f.sprtLength);

    // Entry offsets are absolute positions in the image; slot 1 at offsets + 4 keeps its 0.
    img.Set32(offsets, static_cast<uint32_t>(f.entryA));
    img.Set32(offsets + 8, static_cast<uint32_t>(f.entryB));
    // The hook sees the finished bytes before Load; the refusal cases instead spoil the returned
    // image and call Load again themselves.
    if (spoilA) spoilA(img, f.entryA);
    img.Load();
    return f;
}

class SpriteChunkTest : public EngineTest {
protected:
    // format2 lives in shared header state, so it is cleared after each test to give the next one
    // the plain default.
    void TearDown() override {
        EngineTest::TearDown();
        Header_StateForLoad().format2 = false;
    }
    static bool Load(const SpriteFixture& f) {
        const uint8_t* chunk = f.img.At(f.sprtAt);
        // The length runs from the body to the end of the image, which is also the end of SPRT
        // because SPRT is the last chunk written.
        const auto length = static_cast<uint32_t>(f.img.bytes.size() - f.sprtAt);
        // The image start is the base that every name and frame offset is resolved against.
        return Sprite_Load(chunk, length, f.img.bytes.data());
    }
};

TEST_F(SpriteChunkTest, PlainAndExtendedEntriesWithAnEmptySlot) {
    Header_StateForLoad().format2 = true;
    const SpriteFixture f = Build(true);
    ASSERT_TRUE(Load(f));
    // The empty slot counts toward Sprite_Count but not toward Sprite_CountLoaded.
    EXPECT_EQ(Sprite_Count(), 3);
    EXPECT_EQ(Sprite_CountLoaded(), 2);
    EXPECT_FALSE(Sprite_Exists(1));
    // Indexes below 0 and at or past the count give null, and their names, like the empty slot's,
    // read as "<undefined>".
    EXPECT_EQ(Sprite_Get(-1), nullptr);
    EXPECT_EQ(Sprite_Get(3), nullptr);
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(3), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(0), "spr_ball");
    EXPECT_STREQ(Sprite_GetName(2), "spr_ball_big");

    const CSprite* a = Sprite_Get(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width, 10);
    EXPECT_EQ(a->height, 3);
    EXPECT_EQ(a->xOrigin, 5);
    EXPECT_EQ(a->yOrigin, 1);
    EXPECT_EQ(a->frameCount, 2);
    // left, right, bottom, top in the file; left, top, right, bottom here.
    EXPECT_EQ(a->bboxLeft, 1);
    EXPECT_EQ(a->bboxTop, 0);
    EXPECT_EQ(a->bboxRight, 8);
    EXPECT_EQ(a->bboxBottom, 2);
    EXPECT_TRUE(a->precise);
    EXPECT_FALSE(a->rotatedRect);
    EXPECT_EQ(a->bboxMode, 2);
    EXPECT_TRUE(a->transparent);
    EXPECT_FALSE(a->smooth);
    // Frames point into the image, masks stay packed until a test needs them.
    ASSERT_EQ(a->frames.size(), 2u);
    // Each frame is the address of its page entry inside the image bytes, not a copy of it.
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a->frames[0]), f.img.At(f.pageA));
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(a->frames[1]), f.img.At(f.pageB));
    EXPECT_EQ(a->fileMaskCount, 1);
    EXPECT_FALSE(a->masksBuilt);
    // Texture values wrap the frame: -1 is the last, 3 the second.
    EXPECT_EQ(a->GetTexture(-1), static_cast<int64_t>(reinterpret_cast<uintptr_t>(a->frames[1])));
    EXPECT_EQ(a->GetTexture(3), static_cast<int64_t>(reinterpret_cast<uintptr_t>(a->frames[1])));

    const CSprite* b = Sprite_Get(2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->frameCount, 1);
    EXPECT_TRUE(b->rotatedRect);
    EXPECT_FALSE(b->precise);
    EXPECT_FLOAT_EQ(b->playbackSpeed, 15.0f);
    EXPECT_EQ(b->playbackSpeedType, 1);
    // Origin (2, 2) of a 4 x 4 frame: ceil(sqrt(8)).
    EXPECT_EQ(b->cullRadius, 3);
    EXPECT_EQ(b->fileMasks, nullptr);
}

TEST_F(SpriteChunkTest, PackedMasksUnpackMostSignificantBitFirst) {
    const SpriteFixture f = Build(false);
    ASSERT_TRUE(Load(f));
    const CSprite* a = Sprite_Get(0);
    // Called through a const pointer: unpacking happens on demand and sets masksBuilt.
    a->UnpackFileMasks();
    ASSERT_TRUE(a->masksBuilt);
    ASSERT_EQ(a->masks.size(), 1u);
    // From the bytes: 0x80 in row 0's first byte is x 0, 0x40 in its second byte is x 8 + 1 = 9,
    // and 0x08 in row 1's first byte is x 4.
    const std::string expected =
        "X........X"
        "....X....."
        "..........";
    std::string got;
    for (uint8_t v : a->masks[0]) got += v ? 'X' : '.';
    EXPECT_EQ(got, expected);
}

TEST_F(SpriteChunkTest, AnExtendedEntryOfAnOlderFileHasNoFrames) {
    // format2 is false here because TearDown clears it, so entry B is read without speed fields or
    // frames.
    const SpriteFixture f = Build(false);
    ASSERT_TRUE(Load(f));
    EXPECT_EQ(Sprite_Get(2)->frameCount, 0);
    // 30 is the speed the reader gives an extended entry that has none in the file.
    EXPECT_FLOAT_EQ(Sprite_Get(2)->playbackSpeed, 30.0f);
}

TEST_F(SpriteChunkTest, NamesResolveByTheWholeName) {
    const SpriteFixture f = Build(false);
    ASSERT_TRUE(Load(f));
    // Both lookups take the exact name; sharing a prefix with the longer name spr_ball_big does
    // not confuse them.
    EXPECT_EQ(Sprite_Find("spr_ball"), 0);
    EXPECT_EQ(Sprite_Find("spr_ball_big"), 2);
    EXPECT_EQ(Sprite_FindByName("spr_ball"), 0);
    // A prefix, a trailing space, other case, the empty name and the longer name cut short all
    // miss and give -1.
    for (const char* other : {"spr_bal", "spr_ball ", "SPR_BALL", "", "spr_ball_bi"}) {
        EXPECT_EQ(Sprite_Find(other), -1) << other;
    }
}

TEST_F(SpriteChunkTest, CountsAndOffsetsOutsideTheChunkAreRefused) {
    struct Case {
        const char* what;
        std::function<void(ByteImage&, const SpriteFixture&)> spoil;
    };
    // Each case overwrites one word of a valid image: a count of 1000 needs 4000 bytes of offsets,
    // 0x40000000 four-byte frame offsets come to 2^32 bytes, 200 masks of 6 bytes need 1200 bytes,
    // and 0x7FFFFFF0 lies far beyond the image.
    const Case cases[] = {
        {"count beyond the offset table",
         [](ByteImage& img, const SpriteFixture& f) { img.Set32(f.sprtAt, 1000); }},
        {"entry offset past the chunk",
         [](ByteImage& img, const SpriteFixture& f) {
             // An offset 64 bytes past the end of the whole image.
             img.Set32(f.sprtAt + 4, static_cast<uint32_t>(img.bytes.size() + 64));
         }},
        {"entry offset inside the offset table",
         [](ByteImage& img, const SpriteFixture& f) { img.Set32(f.sprtAt + 4, static_cast<uint32_t>(f.sprtAt)); }},
        {"frame count beyond the chunk",
         [](ByteImage& img, const SpriteFixture& f) { img.Set32(f.frameCountA, 0x40000000); }},
        {"masks beyond the chunk",
         [](ByteImage& img, const SpriteFixture& f) { img.Set32(f.maskCountA, 200); }},
        {"texture-page entry outside the image",
         [](ByteImage& img, const SpriteFixture& f) { img.Set32(f.frameCountA + 4, 0x7FFFFFF0); }},
        {"texture-page entry at an odd offset",
         [](ByteImage& img, const SpriteFixture& f) {
             // One byte past the page entry breaks the four-byte alignment that the other entries
             // keep.
             img.Set32(f.frameCountA + 4, static_cast<uint32_t>(f.pageA + 1));
         }},
        {"name outside the image",
         [](ByteImage& img, const SpriteFixture& f) { img.Set32(f.entryA, 0x7FFFFFF0); }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh image, so only one word differs from the valid one.
        SpriteFixture f = Build(false);
        c.spoil(f.img, f);
        // The image's Load is repeated after the change, as Build does after its own hook.
        f.img.Load();
        EXPECT_FALSE(Load(f)) << c.what;
        // Clears anything a refused load left in the sprite table before the next case.
        Sprite_FreeAll();
    }
}

TEST_F(SpriteChunkTest, CullRadiusReachesTheFarthestCorner) {
    struct Case {
        int32_t w, h, xo, yo, radius;
    };
    // Farthest corner traced: 32 x 32 at (16, 16) gives sqrt(16² + 16²) ≈ 22.6, so 23; origin (0,
    // 0) gives sqrt(32² + 32²) ≈ 45.3, so 46; 10 x 4 at (12, -3) has corners up to 12 across and 7
    // down, sqrt(193) ≈ 13.9, so 14.
    for (const Case& c : {Case{32, 32, 16, 16, 23}, Case{32, 32, 0, 0, 46}, Case{10, 4, 12, -3, 14}}) {
        CSprite s;
        s.width = c.w;
        s.height = c.h;
        s.xOrigin = c.xo;
        s.yOrigin = c.yo;
        s.ComputeCullRadius();
        EXPECT_EQ(s.cullRadius, c.radius) << c.w << "x" << c.h << " at " << c.xo << "," << c.yo;
    }
}

class SpriteTableTest : public EngineTest {};

TEST_F(SpriteTableTest, DeletedAndDiscardedSpritesLeaveNoName) {
    // Two sprites under one name, to see which index the name resolves to before and after a
    // delete.
    const int32_t a = Sprite_Add(CSprite{8, 8, 0, 0, 1}, "spr_shared");
    const int32_t b = Sprite_Add(CSprite{8, 8, 0, 0, 1}, "spr_shared");
    EXPECT_EQ(Sprite_Find("spr_shared"), a) << "the lower index answers for a shared name";
    ASSERT_TRUE(Sprite_Delete(a));
    EXPECT_EQ(Sprite_Find("spr_shared"), b) << "the other sprite of the name takes over";
    // Deleting a slot twice fails, and the deleted slot still counts, leaving Sprite_Count at 2.
    EXPECT_FALSE(Sprite_Delete(a));
    EXPECT_EQ(Sprite_Count(), 2);

    // An addition that failed goes whole: slot, sprite and name.
    const int32_t c = Sprite_Add(CSprite{4, 4, 0, 0, 1});
    EXPECT_STREQ(Sprite_GetName(c), "__newsprite2");
    EXPECT_FALSE(Sprite_DiscardNew(b)) << "only the last slot can be discarded";
    ASSERT_TRUE(Sprite_DiscardNew(c));
    EXPECT_EQ(Sprite_Count(), 2);
    EXPECT_EQ(Sprite_Find("__newsprite2"), -1);
    // The next addition reuses the index and its name resolves to it.
    const int32_t d = Sprite_Add(CSprite{4, 4, 0, 0, 1});
    EXPECT_EQ(d, 2);
    EXPECT_EQ(Sprite_Find("__newsprite2"), d);
    // FreeAll empties both the slots and the name lookup.
    Sprite_FreeAll();
    EXPECT_EQ(Sprite_Count(), 0);
    EXPECT_EQ(Sprite_Find("spr_shared"), -1);
}

TEST_F(SpriteTableTest, ACopiedRecordKeepsWhatItDoesNotOwn) {
    TexturePageEntry fileFrame{};
    CSprite record{16, 8, 3, 4, 1};
    // The frame is an address outside the table, and the copy must keep that same pointer.
    record.frames.push_back(&fileFrame);
    record.bboxRight = 15;
    record.precise = true;
    record.masks = {std::vector<uint8_t>(128, 1)};
    record.masksBuilt = true;
    const int32_t i = Sprite_Add(record, "spr_copy");
    const CSprite* copy = Sprite_Get(i);
    EXPECT_EQ(copy->width, 16);
    EXPECT_EQ(copy->yOrigin, 4);
    EXPECT_EQ(copy->bboxRight, 15);
    ASSERT_EQ(copy->frames.size(), 1u);
    EXPECT_EQ(copy->frames[0], &fileFrame);
    EXPECT_TRUE(copy->masksBuilt);
    // Sprite_Add copies the record rather than taking its frames.
    EXPECT_EQ(record.frames.size(), 1u) << "the record itself is untouched";
}

TEST(SpriteFrameTest, FramesWrapAsIntegersAndAsPositions) {
    struct Case {
        int32_t f, n, wrapped;
    };
    // Integer wrap traced: -1 of 4 is 3, 9 is 1, -8 is 0 and -9 is 3, each landing in 0 to n - 1.
    for (const Case& c : {Case{-1, 4, 3}, Case{9, 4, 1}, Case{5, 4, 1}, Case{-8, 4, 0}, Case{-9, 4, 3}}) {
        EXPECT_EQ(Sprite_WrapIndex(c.f, c.n), c.wrapped) << c.f << " of " << c.n;
    }
    EXPECT_FLOAT_EQ(Sprite_WrapFrame(5.5f, 4), 1.5f);
    EXPECT_FLOAT_EQ(Sprite_WrapFrame(-0.5f, 4), 3.5f);
    // With no frames the position comes back unchanged.
    EXPECT_FLOAT_EQ(Sprite_WrapFrame(7.0f, 0), 7.0f);
}

}  // namespace

}  // namespace assets_sprite_chunk_test
