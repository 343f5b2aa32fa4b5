// mp_grid_draw: every cell of a motion-planning grid as a filled rectangle,
// green when free and red when forbidden, in the draw alpha.
#include "engine/sim/motion_grid.h"
#include "engine/sim/simulation.h"
#include "tests/builtin_by_name.h"
#include "tests/draw/draw_fixture.h"

namespace draw_motion_grid_draw_test {
using namespace ::draw_test;
namespace {

using V = ScriptValue;
using test_support::CallBuiltin;

constexpr int kGLTriangleFan = 6;

class MotionGridDrawTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        int32_t id = -1;
        if (!Function_Find("mp_grid_draw", &id)) MotionPlanning_RegisterBuiltins();
    }
    void TearDown() override {
        MotionPlanning_Reset();
        DrawTest::TearDown();
    }
};

TEST_F(MotionGridDrawTest, CellsInTheirColoursAndPlaces) {
    Draw_SetAlpha(0.5f);
    const int32_t one = MotionGrid_Create(10, 20, 1, 1, 8, 6);
    for (const auto& [forbid, colour] : {std::make_pair(false, 0x7F008000u), std::make_pair(true, 0x7F0000FFu)}) {
        if (forbid) MotionGrid_Get(one)->SetCell(0, 0, -1);
        CallBuiltin("mp_grid_draw", {V::Real(one)});
        const XY p = Positions(24);
        ASSERT_EQ(p.size(), 5u);
        EXPECT_EQ(p[0], std::make_pair(10.0f, 20.0f));
        // To (18, 26), which the filled rectangle puts a pixel and a hundredth out.
        EXPECT_FLOAT_EQ(p[2].first, 19.01f);
        EXPECT_FLOAT_EQ(p[2].second, 27.01f);
        for (uint32_t c : Colours(24)) EXPECT_EQ(c, colour);
        Batch_Reset();
    }

    // A 3 x 2 grid: six cells; a missing grid draws nothing.
    Recorder().ClearCalls();
    const int32_t six = MotionGrid_Create(0, 0, 3, 2, 4, 4);
    CallBuiltin("mp_grid_draw", {V::Real(six)});
    CallBuiltin("mp_grid_draw", {V::Real(99)});
    Batch_Flush();
    EXPECT_EQ(Draws(), (std::vector<std::pair<int, int>>(6, {kGLTriangleFan, 5})));
}

}  // namespace
}  // namespace draw_motion_grid_draw_test
