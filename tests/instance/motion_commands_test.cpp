// Motion commands against solids and against all instances: contact,
// escape, bounce, snapping, wrapping, distances and random places.
#include <cmath>

#include "engine/foundation/random.h"
#include "engine/instance/instance_builtins.h"
#include "engine/script/builtin_registry.h"
#include "tests/instance/instance_fixture.h"

namespace instance_motion_commands_test {

namespace {

using namespace inst_test;

// Each test starts from a registry holding only the motion builtins and three objects that share
// one 10 by 10 sprite: 0 is the mover, 1 a solid wall and 2 a non-solid object. With those sizes a
// box at x spans x to x + 9, which is where the expected numbers below come from.
class MotionTest : public InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        // Emptying the registry before registering leaves only the motion commands in it; TearDown
        // empties it again so the next test finds no stale entries.
        Function_FreeAll();
        InstanceBuiltins_RegisterMotion();
        box_ = AddSprite(10, 10, 0, 0);
        AddObject(0)->spriteIndex = box_;  // the mover
        CObject* wall = AddObject(1);
        wall->spriteIndex = box_;
        wall->flags |= ObjectFlag::Solid;
        AddObject(2)->spriteIndex = box_;  // not solid
        // Prepare runs only after every object has its sprite and flags, so it sees the finished
        // table.
        Prepare();
    }
    void TearDown() override {
        Function_FreeAll();
        InstanceTest::TearDown();
    }
    // Looks the builtin up by name, wraps each double as a real and calls it with self as the
    // calling instance and no other instance. A name that is not registered fails the expectation,
    // and the message carries the name.
    ScriptValue Call(const char* name, std::initializer_list<double> args, CInstance* self) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        std::vector<ScriptValue> a;
        for (double d : args) a.push_back(ScriptValue::Real(d));
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t count = 0;
        Function_GetEntry(id, &entry, &fn, &count);
        ScriptValue result;
        // The result starts undefined, so a builtin that sets nothing hands back an undefined
        // value.
        result.setUndefined();
        fn(result, self, nullptr, static_cast<int>(a.size()), a.data());
        return result;
    }
    int32_t box_ = -1;
};

// Direction 0 is to the right, and maxdist 0 sets no limit on the distance.
TEST_F(MotionTest, ContactStopsBeforeTheFirstSolidAndDoesNotStartInsideOne) {
    CInstance* m = Make(0, 0, 0);
    Make(1, 30, 0);  // wall from x = 30
    Call("move_contact_solid", {0, 0}, m);
    EXPECT_EQ(m->x, 20.0f) << "box 20..29 touches the wall at 30 without entering";
    // Placed at 25, the box 25..34 already overlaps the wall at 30..39, so the solid-only contact
    // move leaves it where it is.
    m->SetPosition(25, 0);  // inside the wall
    Call("move_contact_solid", {0, 0}, m);
    EXPECT_EQ(m->x, 25.0f);
    // Against all instances, from inside the wall: the first x whose box clears the wall's 30..39
    // is 40.
    Call("move_contact", {0}, m);
    EXPECT_EQ(m->x, 40.0f) << "inside: moves right until free";
    m->SetPosition(0, 0);
    // With maxdist 5 the mover stops after 5 units, long before it reaches the wall.
    Call("move_contact_solid", {0, 5}, m);
    EXPECT_EQ(m->x, 5.0f) << "at most maxdist units";
}

// Direction 90 lowers y. Object 2 is not solid, so only the "all" variant sees it as something to
// get out of.
TEST_F(MotionTest, OutsideAllStopsAtTheFirstEmptyPlaceWithinMaxDistance) {
    CInstance* m = Make(0, 0, 0);
    Make(2, 0, 0);  // a non-solid instance under it
    Call("move_outside_solid", {90, 5}, m);
    EXPECT_EQ(m->y, 0.0f) << "free of solids already";
    Call("move_outside_all", {90, 5}, m);
    EXPECT_NEAR(m->y, -5.0f, 1e-4) << "5 units up and still not clear";
    // maxdist 0 puts no limit on the move, so it carries on from -5 until the box -10..-1 no
    // longer touches 0..9.
    Call("move_outside_all", {90, 0}, m);
    EXPECT_NEAR(m->y, -10.0f, 1e-4) << "box 0..9 of the other ends at 9: clear from -10";
}

TEST_F(MotionTest, PlainBounceNegatesTheBlockedComponents) {
    struct Case {
        float wx, wy;  // a wall position
        float hs, vs;
        float wantH, wantV;
    };
    // Wall boxes span w to w + 9 on each axis. At 12,12 neither a purely horizontal step (x 4..13,
    // y 0..9) nor a purely vertical one touches the wall, but the diagonal step does.
    const Case cases[] = {
        {12, 0, 4, 2, -4, 2},     // wall to the right: h blocked, v free
        {0, 12, 2, 4, 2, -4},     // wall below
        {12, 12, 4, 4, -4, -4},   // only the diagonal blocked
        {30, 30, 4, 4, 4, 4},     // nothing near
    };
    // Each case makes its own mover and wall and deletes both, so no wall left over from one case
    // can block the next.
    for (const Case& c : cases) {
        CInstance* m = Make(0, 0, 0);
        CInstance* w = Make(1, c.wx, c.wy);
        m->SetHSpeed(c.hs);
        m->SetVSpeed(c.vs);
        // Argument 0 selects the plain bounce; the advanced test below passes 1.
        Call("move_bounce_solid", {0}, m);
        EXPECT_FLOAT_EQ(m->hspeed, c.wantH) << c.wx << "," << c.wy;
        EXPECT_FLOAT_EQ(m->vspeed, c.wantV) << c.wx << "," << c.wy;
        delete m;
        delete w;
    }
    // A corner: both sides blocked.
    CInstance* m = Make(0, 0, 0);
    // Walls to the right and below; move_bounce_all sees them as well, because they are solid
    // instances.
    Make(1, 12, 0);
    Make(1, 0, 12);
    m->SetHSpeed(4);
    m->SetVSpeed(4);
    Call("move_bounce_all", {0}, m);
    EXPECT_FLOAT_EQ(m->hspeed, -4.0f);
    EXPECT_FLOAT_EQ(m->vspeed, -4.0f);
}

// Eight walls at x = 12 with y from -40 up to 39 form one long straight wall across the mover's
// path.
TEST_F(MotionTest, AdvancedBounceOffAWallAheadTurnsBack) {
    CInstance* m = Make(0, 0, 0);
    Make(1, 12, -40);
    Make(1, 12, -30);
    Make(1, 12, -20);
    Make(1, 12, -10);
    Make(1, 12, 0);
    Make(1, 12, 10);
    Make(1, 12, 20);
    Make(1, 12, 30);
    m->SetDirection(0);
    m->SetSpeed(4);
    Call("move_bounce_solid", {1}, m);
    // The advanced bounce is only required to send the mover back roughly the way it came, within
    // 30 degrees of 180.
    EXPECT_NEAR(m->direction, 180.0f, 30.0f);
}

// A grid value of 0 means that axis is not snapped. y = 47 is not a multiple of 32, so the first
// place_snapped check answers 0.
TEST_F(MotionTest, SnapWrapAndDistances) {
    CInstance* m = Make(0, 13, 47);
    EXPECT_EQ(Call("place_snapped", {0, 32}, m).real, 0.0);
    // Only y snaps: 47 goes to 32 and x stays at 13.
    Call("move_snap", {0, 32}, m);
    EXPECT_EQ(m->x, 13.0f);
    EXPECT_EQ(m->y, 32.0f);
    EXPECT_EQ(Call("place_snapped", {0, 32}, m).real, 1.0);

    m->SetPosition(-0.5f, 10);
    // Horizontal wrapping only, with no margin: -0.5 leaves the left edge and comes back at the
    // room width less 0.5, which is 639.5 in the expected value.
    Call("move_wrap", {1, 0, 0}, m);
    EXPECT_EQ(m->x, 639.5f);

    m->SetPosition(0, 0);
    // The distance is measured from the mover's box 0..9. A point inside it gives 0, and at 12,9
    // only x lies outside, 3 past the right edge at 9.
    EXPECT_EQ(Call("distance_to_point", {5, 5}, m).real, 0.0) << "inside the box";
    EXPECT_EQ(Call("distance_to_point", {12, 9}, m).real, 3.0);
    // Index -4 names no object here, and like an object with no instances it gives the 1000000
    // answer.
    EXPECT_EQ(Call("distance_to_object", {-4}, m).real, 1000000.0);
    EXPECT_EQ(Call("distance_to_object", {2}, m).real, 1000000.0) << "no instances";
    Make(2, 13, 4);
    EXPECT_EQ(Call("distance_to_object", {2}, m).real, 4.0) << "box gap 13 - 9";
}

// Mended: the gap's square overflowed the int range for boxes more than 46341
// pixels apart, and the gap itself for a box beyond the room (its edges read
// as INT32_MIN).
TEST_F(MotionTest, DistancesToBoxesFarAwayOrBeyondTheRoom) {
    // The gap here is 100004. Its square, about 1.0e10, lies beyond the 32-bit int range, and the
    // expected answer is the gap itself.
    CInstance* m = Make(0, 0, 0);
    CInstance* far = Make(2, 100013, 4);
    EXPECT_FLOAT_EQ(static_cast<float>(Call("distance_to_object", {2}, m).real), 100004.0f) << "box gap 100013 - 9";
    // With a NaN x the far box has no usable edge, and the expected answer is the same 1000000 as
    // for an object with no instances.
    far->SetPosition(NAN, 4);
    EXPECT_EQ(Call("distance_to_object", {2}, m).real, 1000000.0) << "further than the largest answer";
}

TEST_F(MotionTest, MoveRandomLandsOnTheGridInsideTheRoomAndOffSolids) {
    // A fixed seed makes the 40 draws the same on every run.
    Random_Seed(3);
    g_HookRoomWidth = 200;
    g_HookRoomHeight = 120;
    Make(1, 0, 0);  // a solid in the top left corner
    CInstance* m = Make(0, 50, 50);
    for (int k = 0; k < 40; ++k) {
        Call("move_random", {16, 16}, m);
        EXPECT_EQ(std::fmod(m->x, 16.0f), 0.0f);
        EXPECT_EQ(std::fmod(m->y, 16.0f), 0.0f);
        EXPECT_GE(m->x, 0.0f);
        // In a 200 by 120 room a 10-wide box can start at most at x = 190 and y = 110.
        EXPECT_LE(m->x, 190.0f) << "the box stays inside the room";
        EXPECT_LE(m->y, 110.0f);
        // The solid's box covers 0..9 on both axes.
        EXPECT_FALSE(m->x < 10.0f && m->y < 10.0f) << "never onto the solid";
    }
}

// The four solids cover the 20 by 20 room in 10 by 10 tiles at 0 and 10 on each axis.
TEST_F(MotionTest, MoveRandomStaysPutWhenNothingIsFreeAndCopesWithARoomSizedBox) {
    Random_Seed(5);
    g_HookRoomWidth = 20;
    g_HookRoomHeight = 20;
    for (int k = 0; k < 4; ++k) Make(1, static_cast<float>((k % 2) * 10), static_cast<float>((k / 2) * 10));
    CInstance* m = Make(0, 3, 3);
    // Grid 0,0 lets any position be drawn; none is free, so the mover keeps its place.
    Call("move_random", {0, 0}, m);
    EXPECT_EQ(m->x, 3.0f) << "room full of solids: stays";
    EXPECT_EQ(m->y, 3.0f);

    // A box as large as the room: no range to draw from, and no division.
    Reset();
    // After Reset the compiled functions and the room's instance list are set again before the
    // object is added and Prepare runs.
    UseCompiledFunctions(kFunctions);
    Room_CurrentInstances = &room_;
    // A 9-unit room less a 10-unit box leaves a range of -1 on each axis.
    g_HookRoomWidth = 9;  // box 10 wide: the room leaves it no range at all
    g_HookRoomHeight = 9;
    AddObject(0)->spriteIndex = AddSprite(10, 10, 0, 0);
    Prepare();
    CInstance* big = Make(0, 4, 4);
    Call("move_random", {8, 8}, big);
    // The box is expected at the origin on both axes, not left at its start of 4,4.
    EXPECT_EQ(big->x, 0.0f);
    EXPECT_EQ(big->y, 0.0f);
}

}  // namespace

}  // namespace instance_motion_commands_test
