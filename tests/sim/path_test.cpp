// Computed paths (internal points, length, time, positions along them), the
// PATH chunk reader on hand-written bytes, and instances following paths of
// the table through the source the path area installs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/game_image.h"
#include "engine/instance/instance_builtins.h"
#include "engine/sim/path.h"
#include "engine/sim/simulation.h"
#include "tests/engine_fixture.h"
#include "tests/instance/instance_fixture.h"
#include "tests/sim/path_chunk_bytes.h"

namespace sim_path_test {

namespace {

// Builds paths in the table with the CPath setters and checks what the computed path gives: its
// length, internal point count, time, and x, y and speed at a fraction t of the way, for straight
// and smooth kinds, open and closed. Image places bytes from path_bytes::Build after a FORM/PATH
// header at offset 16, installs them as the game image and passes the chunk to PathResource_Load.
// Tests can then damage single 32-bit words or cut the length, and check that each bad chunk is
// refused and leaves an empty table. PathFollowTest calls path_start and path_end through the
// registered builtins on an instance and moves it with one UpdatePath per step. PathTest's
// TearDown clears the game image so later tests never read these bytes.
struct P {
    float x, y, speed = 100.0f;
};

// Points default to speed 100 through P, which the expected speeds below assume.
int32_t MakePath(std::initializer_list<P> points, int32_t kind, bool closed, int32_t precision = 4) {
    const int32_t index = PathResource_Add();
    CPath* p = PathResource_Get(index);
    p->SetKind(kind);
    p->SetClosed(closed);
    p->SetPrecision(precision);
    for (const P& q : points) p->AddPoint(q.x, q.y, q.speed);
    return index;
}

class PathTest : public EngineTest {
protected:
    void TearDown() override {
        EngineTest::TearDown();
        GameFile_SetImage(nullptr, 0);
    }
};

// Sides of 100: 400 pixels closed and 300 open.
const std::initializer_list<P> kSquare = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::initializer_list<P> kCorner = {{0, 0}, {100, 0}, {100, 100}};

// t outside 0..1 is held to the ends, so -3 and 7 both give the start of the closed square. A
// closed straight path counts its first point again as a fifth internal point. In the
// repeated-point case the length is 10 + 0 + 30 = 40 and the repeated point stays among the 4
// internal points. t = 0.5 is 20 pixels in, 10 down the last side: (10, 10). Speed is interpolated
// by distance: a quarter of the way from 100 to 50 is 87.5.
TEST_F(PathTest, PositionsAlongStraightPaths) {
    struct Case {
        const char* what;
        int32_t path;
        float length;
        int32_t internal;
        std::vector<std::vector<float>> at;  // t, x, y, speed
    };
    const Case cases[] = {
        {"closed square: the first point comes again",
         MakePath(kSquare, 0, true),
         400,
         5,
         {{0, 0, 0, 100}, {0.125f, 50, 0, 100}, {0.5f, 100, 100, 100}, {0.875f, 0, 50, 100}, {1, 0, 0, 100},
          {-3, 0, 0, 100}, {7, 0, 0, 100}}},
        {"open square", MakePath(kSquare, 0, false), 300, 4, {{0.5f, 100, 50, 100}, {1, 0, 100, 100}}},
        {"speeds are interpolated too",
         MakePath({{0, 0, 100}, {100, 0, 50}}, 0, false),
         100,
         2,
         {{0.5f, 50, 0, 75}, {0.25f, 25, 0, 87.5f}}},
        {"a repeated point adds no length and is skipped",
         MakePath({{0, 0}, {10, 0}, {10, 0}, {10, 30}}, 0, false),
         40,
         4,
         {{0.25f, 10, 0, 100}, {0.5f, 10, 10, 100}}},
        {"one point: everywhere that point", MakePath({{7, 9, 30}}, 0, false), 0, 1, {{0.5f, 7, 9, 30}}},
        {"no point: the origin at full speed", MakePath({}, 0, true), 0, 0, {{0.5f, 0, 0, 100}, {0, 0, 0, 100}}},
    };
    for (const Case& c : cases) {
        const CPath* p = PathResource_Get(c.path);
        EXPECT_FLOAT_EQ(p->GetLength(), c.length) << c.what;
        EXPECT_EQ(p->GetInternalCount(), c.internal) << c.what;
        for (const auto& a : c.at) {
            float x, y, s;
            p->GetPosition(a[0], &x, &y, &s);
            EXPECT_NEAR(x, a[1], 1e-4) << c.what << " at " << a[0];
            EXPECT_NEAR(y, a[2], 1e-4) << c.what << " at " << a[0];
            EXPECT_NEAR(s, a[3], 1e-4) << c.what << " at " << a[0];
            // GetX, GetY and GetSpeed must give exactly what GetPosition gives for the same t.
            EXPECT_EQ(p->GetX(a[0]), x);
            EXPECT_EQ(p->GetY(a[0]), y);
            EXPECT_EQ(p->GetSpeed(a[0]), s);
        }
    }
}

// Speeds are in hundreds. Each segment takes its length over the mean of its ends' speeds: (100 +
// 50) / 200 = 0.75 and (50 + 200) / 200 = 1.25. The closed square at speed 100 takes 400.
TEST_F(PathTest, TimeIsEachSegmentOverTheMeanSpeedOfItsEnds) {
    const int32_t p = MakePath({{0, 0, 100}, {100, 0, 50}, {100, 30, 200}}, 0, false);
    // 100 / 0.75 + 30 / 1.25
    EXPECT_NEAR(PathResource_Get(p)->GetTime(), 133.33333f + 24.0f, 1e-3);
    EXPECT_FLOAT_EQ(PathResource_Get(MakePath(kSquare, 0, true))->GetTime(), 400.0f);
}

TEST_F(PathTest, SmoothPathsFollowTheCurveThroughTheMiddlesOfTheirSides) {
    // The quadratic curve from (50, 0) over (100, 0) to (100, 50) is 81.16126
    // pixels long; the subdivision's points lie on it, so the polyline is a
    // little shorter.
    constexpr float kArc = 81.161262f;

    // The open smooth path starts and ends on its end points. Between them it runs straight 50 to
    // (50, 0), along the curve, then straight 50 from (100, 50), so its length is at most 100 plus
    // the arc.
    const CPath* corner = PathResource_Get(MakePath(kCorner, 1, false, 4));
    EXPECT_EQ(corner->GetX(0), 0.0f);
    EXPECT_EQ(corner->GetY(0), 0.0f);
    EXPECT_EQ(corner->GetX(1), 100.0f);
    EXPECT_EQ(corner->GetY(1), 100.0f);
    bool through = false;
    for (int32_t i = 0; i < corner->GetInternalCount(); ++i)
        through |= corner->GetInternalPoint(i).x == 87.5f && corner->GetInternalPoint(i).y == 12.5f;
    EXPECT_TRUE(through) << "the middle of the curve";
    EXPECT_GT(corner->GetLength(), 100.0f + kArc - 0.2f);
    EXPECT_LE(corner->GetLength(), 100.0f + kArc);

    // Precision: 0 joins the ends straight, 1 adds the curve's middle.
    struct Case {
        int32_t precision;
        float length;
    } cases[] = {{0, 141.42136f}, {1, 176.77669f}};
    for (const Case& c : cases) {
        const CPath* p = PathResource_Get(MakePath(kCorner, 1, false, c.precision));
        EXPECT_FLOAT_EQ(p->GetLength(), c.length) << c.precision;
    }
    EXPECT_NEAR(PathResource_Get(MakePath(kCorner, 1, false, 0))->GetX(0.5f), 50.0f, 1e-4);

    // Two points: the straight segment.
    const CPath* two = PathResource_Get(MakePath({{0, 0}, {30, 40}}, 1, false));
    EXPECT_FLOAT_EQ(two->GetLength(), 50.0f);
    EXPECT_FLOAT_EQ(two->GetY(0.5f), 20.0f);

    // Closed: four such curves; it starts on the first curve's first point
    // after (50, 0), the curve's value at 1/16, and comes back to it.
    const CPath* ring = PathResource_Get(MakePath(kSquare, 1, true, 4));
    EXPECT_EQ(ring->GetX(0), 56.0546875f);
    EXPECT_EQ(ring->GetY(0), 0.1953125f);
    // t = 1 lands exactly on the t = 0 point: the ring closes on where it started.
    EXPECT_EQ(ring->GetX(1), 56.0546875f);
    EXPECT_EQ(ring->GetY(1), 0.1953125f);
    EXPECT_GT(ring->GetLength(), 4 * kArc - 0.5f);
    EXPECT_LE(ring->GetLength(), 4 * kArc);

    // Closed at precision 0 the pieces give nothing: no internal point.
    const CPath* flat = PathResource_Get(MakePath(kSquare, 1, true, 0));
    EXPECT_EQ(flat->GetInternalCount(), 0);
    EXPECT_EQ(flat->GetLength(), 0.0f);
}

// Each edit recomputes the length. Opening gives 300, and dropping the last point leaves two
// sides, 200. Smoothing cuts the corner below 200. Rescaling the straight path by 2 gives 400, and
// clearing gives 0.
TEST_F(PathTest, EveryEditRecomputesThePath) {
    const int32_t index = MakePath(kSquare, 0, true);
    CPath* p = PathResource_Get(index);
    p->SetClosed(false);
    EXPECT_FLOAT_EQ(p->GetLength(), 300);
    p->DeletePoint(3);
    EXPECT_FLOAT_EQ(p->GetLength(), 200);
    p->Shift(5, 5);
    EXPECT_FLOAT_EQ(p->GetX(0), 5);
    p->SetKind(2);  // straight
    p->SetKind(1);
    EXPECT_LT(p->GetLength(), 200);
    p->SetKind(0);
    p->Rescale(2, 2);
    EXPECT_FLOAT_EQ(p->GetLength(), 400);
    p->Clear();
    EXPECT_EQ(p->GetLength(), 0);
    EXPECT_EQ(p->GetInternalCount(), 0);
}

// --- The PATH chunk.

using path_bytes::Entry;

// "FORM", its length, "PATH", the chunk length, the chunk's data.
struct Image {
    std::vector<uint8_t> bytes;
    path_bytes::Chunk chunk;
    // The header is 16 bytes, and the chunk is built with this offset, so every offset it writes
    // is an offset into the whole image.
    static constexpr uint32_t kAt = 16;

    explicit Image(const std::vector<Entry>& slots) : chunk(path_bytes::Build(kAt, slots)) { Assemble(); }
    // The FORM length counts everything after its first 8 bytes, and the PATH length is the chunk
    // data alone.
    void Assemble() {
        bytes.assign({'F', 'O', 'R', 'M', 0, 0, 0, 0, 'P', 'A', 'T', 'H', 0, 0, 0, 0});
        bytes.insert(bytes.end(), chunk.data.begin(), chunk.data.end());
        path_bytes::SetU32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
        path_bytes::SetU32(bytes, 12, static_cast<uint32_t>(chunk.data.size()));
    }
    // Overwrites the 32-bit word at an image offset.
    void Set(uint32_t at, uint32_t value) { path_bytes::SetU32(bytes, at, value); }
    bool Load(uint32_t length) {
        GameFile_SetImage(bytes.data(), static_cast<uint32_t>(bytes.size()));
        // The whole image is installed first, since the chunk's name and entry offsets are image
        // offsets. Only the chunk's start and the given length go to the reader.
        return PathResource_Load(bytes.data() + kAt, length, bytes.data());
    }
    bool Load() { return Load(static_cast<uint32_t>(chunk.data.size())); }
    uint32_t Length() const { return static_cast<uint32_t>(chunk.data.size()); }
};

// Slot 1 is empty. The ring's precision of 12 is over the range, and the last entry has kind 7,
// precision -2, an empty name and no points.
std::vector<Entry> GameSlots() {
    return {
        {true, "pth_flashlight", 0, 1, 4, {{0, 0, 100}, {100, 0, 100}, {100, 100, 50}, {0, 100, 100}}},
        {false, "", 0, 0, 0, {}},
        {true, "pth_ring", 1, 0, 12, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}},
        {true, "", 7, 0, -2, {}},
    };
}

TEST_F(PathTest, ThePathChunkFillsTheTable) {
    Image image(GameSlots());
    ASSERT_TRUE(image.Load());
    // Count includes the empty slot, while CountUsed counts only present paths.
    ASSERT_EQ(PathResource_Count(), 4);
    EXPECT_EQ(PathResource_CountUsed(), 3);
    EXPECT_FALSE(PathResource_Exists(1)) << "an empty slot";
    EXPECT_STREQ(PathResource_GetName(0), "pth_flashlight");
    EXPECT_STREQ(PathResource_GetName(1), "<undefined>");
    EXPECT_EQ(PathResource_FindByName("pth_ring"), 2);

    const CPath* square = PathResource_Get(0);
    EXPECT_EQ(square->GetKind(), 0);
    EXPECT_TRUE(square->GetClosed());
    EXPECT_EQ(square->GetCount(), 4);
    EXPECT_EQ(square->GetPoint(2).speed, 50.0f);
    EXPECT_FLOAT_EQ(square->GetLength(), 400.0f);
    EXPECT_FLOAT_EQ(square->GetX(0.5f), 100.0f);

    const CPath* ring = PathResource_Get(2);
    EXPECT_EQ(ring->GetKind(), 1);
    EXPECT_FALSE(ring->GetClosed());
    EXPECT_EQ(ring->GetPrecision(), 8) << "a precision past 8 is held at 8";
    EXPECT_EQ(ring->GetX(1), 100.0f);

    // The kind is kept as written (and draws straight); no name is a name too.
    EXPECT_EQ(PathResource_Get(3)->GetKind(), 7);
    // A precision of -2 from the chunk is held at 0.
    EXPECT_EQ(PathResource_Get(3)->GetPrecision(), 0);
    EXPECT_STREQ(PathResource_GetName(3), "");

    // A second load replaces the table.
    Image one({GameSlots()[2]});
    // Only the one entry remains: it is now index 0.
    ASSERT_TRUE(one.Load());
    EXPECT_EQ(PathResource_Count(), 1);
    EXPECT_STREQ(PathResource_GetName(0), "pth_ring");
}

TEST_F(PathTest, AMalformedPathChunkIsRefusedAndLeavesNoPath) {
    struct Case {
        const char* what;
        void (*damage)(Image&);
    };
    // An entry's fifth word, 16 bytes in, is its point count, after the name offset, kind, closed
    // and precision. The offset list starts at kAt + 4, so kAt + 12 is slot 2's offset. The ring
    // entry ends the chunk with 3 points, and 4 asks for 12 more bytes than exist. The
    // unterminated name starts at the image's last byte, changed to 'x', and finds no zero after
    // it.
    const Case cases[] = {
        {"more slots than the chunk lists", [](Image& i) { i.Set(Image::kAt, i.Length() / 4); }},
        {"a slot count whose list overflows 32 bits", [](Image& i) { i.Set(Image::kAt, 0x40000001u); }},
        {"an entry inside the offset list", [](Image& i) { i.Set(Image::kAt + 4, Image::kAt + 8); }},
        {"an entry at the chunk's end", [](Image& i) { i.Set(Image::kAt + 4, Image::kAt + i.Length()); }},
        {"an entry past the image", [](Image& i) { i.Set(Image::kAt + 4, 0xFFFFFFF0u); }},
        {"an entry whose header is cut by the chunk's end",
         [](Image& i) { i.Set(Image::kAt + 4 * 3, Image::kAt + i.Length() - 8); }},
        {"a negative point count", [](Image& i) { i.Set(i.chunk.entryAt[0] + 16, 0xFFFFFFFFu); }},
        {"a point count whose bytes wrap 32 bits",
         [](Image& i) { i.Set(i.chunk.entryAt[0] + 16, 0x15555556u); }},  // x 12 = 2^32 + 8
        {"one point more than the chunk holds", [](Image& i) { i.Set(i.chunk.entryAt[2] + 16, 4); }},
        {"a name past the image", [](Image& i) { i.Set(i.chunk.entryAt[0], static_cast<uint32_t>(i.bytes.size())); }},
        {"a name without its terminator",
         [](Image& i) {
             i.bytes.back() = 'x';  // the last point's last byte; nothing after it
             i.Set(i.chunk.entryAt[0], static_cast<uint32_t>(i.bytes.size() - 1));
         }},
    };
    std::vector<Entry> slots = GameSlots();
    slots.pop_back();  // the last entry is the one with points at the chunk's end
    for (const Case& c : cases) {
        // A good load first, so that the check after the bad one shows a refused load also empties
        // the earlier table.
        Image good(slots);
        ASSERT_TRUE(good.Load()) << c.what;
        Image bad(slots);
        c.damage(bad);
        EXPECT_FALSE(bad.Load()) << c.what;
        EXPECT_EQ(PathResource_Count(), 0) << c.what << ": nothing of it, nor of the last load, stays";
    }
}

TEST_F(PathTest, EveryTruncationOfThePathChunkIsRefused) {
    std::vector<Entry> slots = GameSlots();
    slots.pop_back();
    Image image(slots);
    ASSERT_TRUE(image.Load());
    // Every length shorter than the chunk, down to 0, must be refused and leave the table empty.
    for (uint32_t length = 0; length < image.Length(); ++length) {
        EXPECT_FALSE(image.Load(length)) << length;
        EXPECT_EQ(PathResource_Count(), 0) << length;
    }
}

// --- Instances on paths of the table (path_start, then one UpdatePath per
// step as the game step runs it).

class PathFollowTest : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        PathResource_FreeAll();
        int32_t id = -1;
        // The motion builtins are registered only if path_start is not found yet. Object 0 gives
        // Make something to instance.
        if (!Function_Find("path_start", &id)) InstanceBuiltins_RegisterMotion();
        AddObject(0);
    }
    void TearDown() override {
        PathResource_FreeAll();
        InstanceTest::TearDown();
    }
    static void Call(CInstance* self, const char* name, std::vector<double> args) {
        int32_t id = -1;
        // This ASSERT ends only the Call helper, not the test, when the builtin is missing.
        ASSERT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        std::vector<ScriptValue> values;
        for (double a : args) values.push_back(ScriptValue::Real(a));
        ScriptValue result;
        // The instance is passed as both self and other. The builtin's result is not read.
        fn(result, self, self, static_cast<int>(values.size()), values.data());
    }
};

TEST_F(PathFollowTest, PathStartWithEachEndActionAndSpeed) {
    // 150 pixels: right 100, then down 50.
    const int32_t path = MakePath({{0, 0}, {100, 0}, {100, 50}}, 0, false);
    struct Step {
        float x, y;
        bool ended;
    };
    struct Case {
        const char* what;
        double speed, endAction, absolute;
        float startX, startY;  // where the instance stands before path_start
        std::vector<Step> steps;
        int32_t pathAfter;
        float speedAfter;
    };
    // The path is 150 pixels long. At speed 50 the stop case ends on the third step and reports
    // the end only once, then clears the path index. A restart at 75 lands on 150, jumps to the
    // start and reports the end. Continue at 150, relative from (10,10), covers the whole path
    // each step and shifts it by (100, 50). Reverse ends at each end and flips the speed's sign,
    // and three ends leave -150. A negative speed starts from the end, so -75 goes to 75 pixels
    // in, (75, 0).
    const Case cases[] = {
        {"stop at the end", 50, 0, 1, 7, 7, {{50, 0, false}, {100, 0, false}, {100, 50, true}, {100, 50, false}}, -1,
         50},
        {"restart from the beginning", 75, 1, 1, 7, 7, {{75, 0, false}, {0, 0, true}, {75, 0, false}}, path, 75},
        {"continue from where the end is", 150, 2, 0, 10, 10, {{110, 60, true}, {210, 110, true}}, path, 150},
        {"reverse at each end", 150, 3, 1, 7, 7, {{100, 50, true}, {0, 0, true}, {100, 50, true}}, path, -150},
        {"backwards from the end", -75, 0, 1, 7, 7, {{75, 0, false}, {0, 0, true}}, -1, -75},
        {"relative: the path moved to the instance", 50, 0, 0, 200, 300, {{250, 300, false}}, path, 50},
    };
    for (const Case& c : cases) {
        CInstance* i = Make(0, c.startX, c.startY);
        Call(i, "path_start", {static_cast<double>(path), c.speed, c.endAction, c.absolute});
        // An absolute start puts the instance on the path's first point, or on its last for a
        // negative speed. A relative start moves the path so that its start is where the instance
        // stands.
        if (c.absolute != 0) {
            EXPECT_EQ(i->x, c.speed >= 0 ? 0.0f : 100.0f) << c.what << ": moved onto its start";
            EXPECT_EQ(i->y, c.speed >= 0 ? 0.0f : 50.0f) << c.what;
        } else {
            EXPECT_EQ(i->x, c.startX) << c.what << ": stays where it stands";
        }
        for (size_t n = 0; n < c.steps.size(); ++n) {
            EXPECT_EQ(i->UpdatePath(), c.steps[n].ended) << c.what << " step " << n;
            EXPECT_NEAR(i->x, c.steps[n].x, 1e-3) << c.what << " step " << n;
            EXPECT_NEAR(i->y, c.steps[n].y, 1e-3) << c.what << " step " << n;
        }
        EXPECT_EQ(i->pathTimeline->pathIndex, c.pathAfter) << c.what;
        EXPECT_EQ(i->pathTimeline->pathSpeed, c.speedAfter) << c.what;
        delete i;
    }
}

// The point speeds scale the step by 50 / 100, so a speed of 10 moves 5 pixels.
TEST_F(PathFollowTest, PointSpeedsScaleTheStepAndUnusablePathsAreNotStarted) {
    // Every point at half speed: 10 pixels a step become 5.
    const int32_t slow = MakePath({{0, 0, 50}, {100, 0, 50}}, 0, false);
    CInstance* i = Make(0, 0, 0);
    Call(i, "path_start", {static_cast<double>(slow), 10, 0, 1});
    i->UpdatePath();
    EXPECT_FLOAT_EQ(i->x, 5.0f);
    Call(i, "path_end", {});
    EXPECT_EQ(i->pathTimeline->pathIndex, -1);
    EXPECT_FALSE(i->UpdatePath());
    EXPECT_FLOAT_EQ(i->x, 5.0f) << "path_end leaves it where it is";

    // No length, no such path, a deleted path: not started, not moved.
    const int32_t dot = MakePath({{40, 40}}, 0, false);
    const int32_t gone = MakePath({{0, 0}, {9, 9}}, 0, false);
    PathResource_Delete(gone);
    // The one-point path has no length, gone is deleted and 99 is missing. None is started, and
    // the instance stays at x 5.
    for (int32_t p : {dot, gone, 99}) {
        Call(i, "path_start", {static_cast<double>(p), 10, 0, 1});
        EXPECT_EQ(i->pathTimeline->pathIndex, -1) << p;
        EXPECT_FLOAT_EQ(i->x, 5.0f) << p;
    }
    delete i;
}

}  // namespace

}  // namespace sim_path_test
