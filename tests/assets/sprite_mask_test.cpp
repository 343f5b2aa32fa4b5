// Collision masks and the per-pixel tests, with masks drawn as text: 'X' is
// a solid pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/texture_page_entry.h"

namespace assets_sprite_mask_test {

namespace {

// A sprite of one frame whose mask is the picture (rows of equal length).
CSprite Masked(const std::vector<std::string>& rows, int32_t xo = 0, int32_t yo = 0) {
    CSprite s;
    s.width = static_cast<int32_t>(rows[0].size());
    s.height = static_cast<int32_t>(rows.size());
    s.xOrigin = xo;
    s.yOrigin = yo;
    s.frameCount = 1;
    s.precise = true;
    s.masks.emplace_back();
    for (const std::string& r : rows)
        for (char c : r) s.masks[0].push_back(c == 'X');
    s.masksBuilt = true;
    return s;
}

// The pose of an unscaled, unrotated instance at (x, y) whose box is its frame.
SpriteMaskPose At(const CSprite& s, int32_t x, int32_t y) {
    SpriteMaskPose p;
    p.x = x;
    p.y = y;
    p.bboxLeft = x - s.xOrigin;
    p.bboxTop = y - s.yOrigin;
    p.bboxRight = p.bboxLeft + s.width - 1;
    p.bboxBottom = p.bboxTop + s.height - 1;
    return p;
}

std::string Picture(const CSprite& s, size_t mask = 0) {
    std::string out;
    for (int32_t y = 0; y < s.height; ++y) {
        for (int32_t x = 0; x < s.width; ++x) out += s.masks[mask][static_cast<size_t>(y * s.width + x)] ? 'X' : '.';
        out += '\n';
    }
    return out;
}

// Two diagonals that cross only when moved together.
const std::vector<std::string> kSlash = {
    ".......X", "......X.", ".....X..", "....X...", "...X....", "..X.....", ".X......", "X.......",
};
const std::vector<std::string> kBackslash = {
    "X.......", ".X......", "..X.....", "...X....", "....X...", ".....X..", "......X.", ".......X",
};
const std::vector<std::string> kCorner = {
    "XXXX....", "X.......", "X.......", "X.......", "........", "........", "........", "........",
};

TEST(PreciseCollisionTest, SolidPixelsMustMeetNotJustTheBoxes) {
    const CSprite a = Masked(kCorner), b = Masked(kCorner);
    // b's corner lies at (14, 14): inside a's box, on empty pixels of a.
    EXPECT_FALSE(PreciseCollision(&a, At(a, 10, 10), &b, At(b, 14, 14)));
    // Moved so that b's top row crosses a's left column.
    EXPECT_TRUE(PreciseCollision(&a, At(a, 10, 10), &b, At(b, 10, 13)));
    // Diagonals of an even size cross between pixels and share none; one
    // pixel to the side they share (4, 3).
    const CSprite s = Masked(kSlash), t = Masked(kBackslash);
    EXPECT_FALSE(PreciseCollision(&s, At(s, 0, 0), &t, At(t, 0, 0)));
    EXPECT_TRUE(PreciseCollision(&s, At(s, 0, 0), &t, At(t, 1, 0)));
}

TEST(PreciseCollisionTest, ZeroScalesMissingSpritesAndEmptySpritesNeverCollide) {
    const CSprite a = Masked(kCorner);
    SpriteMaskPose p = At(a, 0, 0);
    EXPECT_FALSE(PreciseCollision(&a, p, nullptr, p));
    CSprite none;
    EXPECT_FALSE(PreciseCollision(&a, p, &none, p));
    SpriteMaskPose zero = p;
    zero.yscale = 0.0f;
    EXPECT_FALSE(PreciseCollision(&a, zero, &a, p));
}

TEST(PreciseCollisionTest, AMirroredFrameIsReadFromItsOtherSide) {
    // One solid column at x 1 of a 4-wide frame with origin 2: mirrored, room
    // column x + k shows frame column 2 - k - 1, so column 1 is at k = 0.
    const CSprite s = Masked({".X..", ".X..", ".X..", ".X.."}, 2, 0);
    const CSprite dot = Masked({"X"});
    SpriteMaskPose mirrored = At(s, 20, 0);
    mirrored.xscale = -1.0f;
    mirrored.bboxLeft = 18;
    mirrored.bboxRight = 21;
    for (int32_t k = -2; k <= 1; ++k) {
        EXPECT_EQ(PreciseCollision(&s, mirrored, &dot, At(dot, 20 + k, 1)), k == 0) << "k " << k;
    }
}

TEST(ShapeCollisionTest, PointsRectanglesEllipsesAndLinesAgainstAMask) {
    // An L at (10, 10): the top row and the left column of an 8 x 8 frame.
    const CSprite s = Masked(kCorner);
    const SpriteMaskPose p = At(s, 10, 10);
    struct PointCase {
        int32_t x, y;
        bool hit;
    };
    for (const PointCase& c : {PointCase{10, 10, true}, PointCase{13, 10, true}, PointCase{14, 10, false},
                               PointCase{10, 13, true}, PointCase{11, 11, false}, PointCase{10, 14, false}}) {
        EXPECT_EQ(s.CollisionPoint(p, c.x, c.y), c.hit) << c.x << "," << c.y;
    }
    struct RectCase {
        int32_t l, t, r, b;
        bool rect, ellipse;
    };
    const RectCase rects[] = {
        {12, 12, 17, 17, false, false},  // the empty inside of the L
        {11, 9, 14, 11, true, true},     // over the top row
        {4, 4, 10, 10, true, false},     // the ellipse's corner misses the L's corner
        {6, 6, 14, 14, true, true},      // the ellipse reaches the L's arms
    };
    for (const RectCase& c : rects) {
        EXPECT_EQ(s.CollisionRectangle(p, c.l, c.t, c.r, c.b), c.rect) << "rect " << c.l << "," << c.t;
        EXPECT_EQ(s.CollisionEllipse(p, c.l, c.t, c.r, c.b), c.ellipse) << "ellipse " << c.l << "," << c.t;
    }
    struct LineCase {
        int32_t x1, y1, x2, y2;
        bool hit;
    };
    // Mended: ends at the far ends of the int range (a corner that is not a
    // number reads as INT32_MIN) overflowed the differences of the ends.
    for (const LineCase& c : {LineCase{12, 12, 17, 17, false}, LineCase{17, 17, 9, 9, true},
                              LineCase{12, 16, 16, 12, false}, LineCase{11, 9, 11, 20, true},
                              LineCase{8, 12, 20, 12, true}, LineCase{12, 12, 20, 12, false},
                              LineCase{13, 11, INT32_MIN, 10, true}, LineCase{50, 12, INT32_MIN, INT32_MIN, false},
                              LineCase{10, INT32_MIN, 11, INT32_MAX, true}}) {
        EXPECT_EQ(s.CollisionLine(p, c.x1, c.y1, c.x2, c.y2), c.hit)
            << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    }
}

// Mended: divided by a scale near 0 (or not a number), a room pixel's place
// in the frame lay beyond the int range or was not a number, and was converted
// with undefined behaviour; such a place is outside the frame.
TEST(ShapeCollisionTest, ScalesNearZeroPutThePixelsAroundTheFrameOutsideIt) {
    const CSprite s = Masked(kCorner);
    const CSprite dot = Masked({"X"});
    for (float scale : {1e-30f, -1e-30f, NAN}) {
        for (float angle : {0.0f, 30.0f}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale << ", angle " << angle);
            SpriteMaskPose p = At(s, 10, 10);
            p.xscale = p.yscale = scale;
            p.angle = angle;
            EXPECT_FALSE(s.CollisionPoint(p, 10, 10));
            EXPECT_FALSE(s.CollisionRectangle(p, 8, 8, 12, 12));
            EXPECT_FALSE(s.CollisionEllipse(p, 8, 8, 12, 12));
            EXPECT_FALSE(s.CollisionLine(p, 8, 9, 13, 12)) << "along the columns";
            EXPECT_FALSE(s.CollisionLine(p, 9, 8, 12, 13)) << "along the rows";
            EXPECT_FALSE(PreciseCollision(&s, p, &dot, At(dot, 12, 11)));
            EXPECT_FALSE(PreciseCollision(&dot, At(dot, 12, 11), &s, p));
        }
    }
}

TEST(ShapeCollisionTest, WithoutMasksTheBoxDecidesAndWithoutFramesNothingHits) {
    CSprite s;
    s.width = s.height = 8;
    s.frameCount = 1;
    s.precise = true;
    const SpriteMaskPose p = At(s, 0, 0);
    EXPECT_TRUE(s.CollisionPoint(p, 3, 3));
    EXPECT_TRUE(s.CollisionRectangle(p, 2, 2, 3, 3));
    EXPECT_TRUE(PreciseCollision(&s, p, &s, p));
    s.frameCount = 0;
    EXPECT_FALSE(s.CollisionPoint(p, 3, 3));
    EXPECT_FALSE(s.CollisionLine(p, 0, 0, 7, 5));
}

// A run-time sprite of one frame: every pixel opaque unless cleared.
CSprite FromBitmap(int32_t w, int32_t h, bool transparent = false) {
    CSprite s;
    s.width = w;
    s.height = h;
    s.frameCount = 1;
    auto b = std::make_unique<CBitmap32>();
    b->InitBlank(w, h, 0xFFFFFF);
    if (transparent)
        for (int32_t i = 0; i < w * h; ++i) b->GetData()->words[i] = 0;
    s.owned.bitmaps.push_back(std::move(b));
    return s;
}

TEST(CollisionMaskTest, ShapesFillTheBox) {
    struct Case {
        int32_t kind;
        const char* picture;
    };
    const Case cases[] = {
        {2,
         "..XXXXX...\n.XXXXXXX..\nXXXXXXXXX.\nXXXXXXXXX.\nXXXXXXXXX.\n"
         "XXXXXXXXX.\nXXXXXXXXX.\n.XXXXXXX..\n..XXXXX...\n..........\n"},
        {3,
         "....X.....\n...XXX....\n..XXXXX...\n.XXXXXXX..\nXXXXXXXXX.\n"
         ".XXXXXXX..\n..XXXXX...\n...XXX....\n....X.....\n..........\n"},
    };
    for (const Case& c : cases) {
        CSprite s = FromBitmap(10, 10);
        s.CreateCollisionMask(true, 1, 0, 0, 0, 0, c.kind, 0);
        ASSERT_TRUE(s.masksBuilt);
        EXPECT_EQ(Picture(s), c.picture) << "kind " << c.kind;
    }
    // A rectangle over a manual box.
    CSprite r = FromBitmap(6, 4);
    r.CreateCollisionMask(true, 2, 1, 1, 3, 2, 1, 0);
    EXPECT_EQ(Picture(r), "......\n.XXX..\n.XXX..\n......\n");
}

TEST(CollisionMaskTest, BoxesByMode) {
    CSprite s = FromBitmap(32, 32);
    s.CreateCollisionMask(true, 2, -5, -5, 100, 100, 1, 0);
    EXPECT_EQ((std::vector<int32_t>{s.bboxLeft, s.bboxTop, s.bboxRight, s.bboxBottom}),
              (std::vector<int32_t>{0, 0, 31, 31}));
    CSprite clear = FromBitmap(8, 8, true);
    clear.CreateCollisionMask(true, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<int32_t>{clear.bboxLeft, clear.bboxTop, clear.bboxRight, clear.bboxBottom}),
              (std::vector<int32_t>{0, 0, 0, 0}));
    // One opaque pixel at (5, 2): the automatic box is that pixel.
    CSprite one = FromBitmap(8, 8, true);
    one.owned.bitmaps[0]->GetData()->words[2 * 8 + 5] = 0xFF000000u;
    one.CreateCollisionMask(true, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ((std::vector<int32_t>{one.bboxLeft, one.bboxTop, one.bboxRight, one.bboxBottom}),
              (std::vector<int32_t>{5, 2, 5, 2}));
    EXPECT_TRUE(one.CollisionPoint(At(one, 0, 0), 5, 2));
    EXPECT_FALSE(one.CollisionPoint(At(one, 0, 0), 4, 2));
}

TEST(CollisionMaskTest, BoxModeAndManualBoxSetters) {
    CSprite s = FromBitmap(8, 8);
    s.bboxMode = 0;
    s.SetBoundingBox(1, 1, 2, 2);
    EXPECT_EQ(s.bboxRight, 0) << "only a manual box takes a rectangle";
    s.SetBoundingBoxMode(3);
    EXPECT_EQ(s.bboxMode, 0);
    s.SetBoundingBoxMode(1);
    EXPECT_EQ(s.bboxRight, 7);
    s.SetBoundingBoxMode(2);
    s.SetBoundingBox(1, 1, 2, 2);
    EXPECT_EQ(s.bboxRight, 2);
}

TEST(CollisionMaskTest, AnAutomaticBoxTrimsTheEntriesARunTimeSpriteOwns) {
    // Two 8 x 8 frames: one opaque pixel block (2..4, 1..5), one clear.
    CSprite s = FromBitmap(8, 8, true);
    for (int32_t y = 1; y <= 5; ++y)
        for (int32_t x = 2; x <= 4; ++x) s.owned.bitmaps[0]->GetData()->words[y * 8 + x] = 0xFF000000u;
    auto clear = std::make_unique<CBitmap32>();
    clear->InitBlank(8, 8, 0);
    for (int32_t i = 0; i < 64; ++i) clear->GetData()->words[i] = 0;
    s.owned.bitmaps.push_back(std::move(clear));
    s.frameCount = 2;
    s.CreateTexturePageEntries();
    ASSERT_EQ(s.owned.entries.size(), 2u);
    s.CreateCollisionMask(true, 0, 0, 0, 0, 0, 0, 0);
    const TexturePageEntry& a = *s.owned.entries[0];
    EXPECT_EQ((std::vector<int32_t>{a.x, a.y, a.xOffset, a.yOffset, a.width, a.height, a.cropWidth, a.cropHeight,
                                    a.fullWidth, a.fullHeight}),
              (std::vector<int32_t>{2, 1, 2, 1, 3, 5, 3, 5, 8, 8}));
    const TexturePageEntry& b = *s.owned.entries[1];
    EXPECT_EQ((std::vector<int32_t>{b.xOffset, b.yOffset, b.cropWidth, b.cropHeight, b.width}),
              (std::vector<int32_t>{0, 0, 1, 1, 8}))
        << "a clear frame keeps one pixel";
}

}  // namespace

}  // namespace assets_sprite_mask_test
