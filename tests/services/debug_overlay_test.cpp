/*
 * Exercises a debug overlay: timing bars nested inside a per-frame "Total" bar, the mapping of bar
 * times to screen x, a glyph table with text measuring and drawing, a click sequence over a 10 x
 * 10 grid of the window that opens a panel and its toggles, the mouse position mapped through the
 * current room, and the draw bracket that swaps render states and matrices. The fixture saves the
 * overlay options, current room and window size, then sets a 640 x 480 window with no room and the
 * recording device before Overlay_Init. Teardown restores those values, and clears the frame flag
 * and stops the device only after the base teardown.
 */
#include "engine/services/debug_overlay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/matrix4.h"
#include "engine/foundation/timing.h"
#include "engine/gfx/graphics.h"
#include "engine/platform/io_input.h"
#include "engine/platform/window.h"
#include "engine/room/room.h"
#include "engine/services/timing_bars.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace services_debug_overlay_test {

namespace {

// Spins until the clock has moved on, so that spans are never empty.
void Tick() {
    // Busy-waits on Timing_Time, so consecutive marks differ and the strict less-than checks
    // between bar edges can hold.
    const int64_t t = Timing_Time();
    while (Timing_Time() == t) {
    }
}

class DebugOverlayTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Timing_Init();
        savedOptions_ = Overlay_Options();
        savedRoom_ = Room_Current();
        savedW_ = Window_Metrics().lastSet.width;
        savedH_ = Window_Metrics().lastSet.height;
        // Options start at zero, so every test begins with the panel closed and nothing toggled.
        Overlay_Options() = 0;
        Room_SetCurrent(nullptr);
        {
            WindowMetrics m = Window_Metrics();
            m.lastSet.width = 640;
            m.lastSet.height = 480;
            Window_SetMetrics(m);
        }
        // Matrices and states reach a device: the recording one.
        RecordingDevice_Start();
        // Overlay_Init runs after the recording device starts, so any state it sets up reaches
        // that device.
        Overlay_Init();
    }
    void TearDown() override {
        Overlay_Options() = savedOptions_;
        Room_SetCurrent(savedRoom_);
        {
            WindowMetrics m = Window_Metrics();
            m.lastSet.width = savedW_;
            m.lastSet.height = savedH_;
            Window_SetMetrics(m);
        }
        EngineTest::TearDown();
        // The frame flag is cleared so that a frame left open by one test does not carry into the
        // next.
        Overlay_SetFrameActive(false);
        RecordingDevice_Stop();
    }

    // A left-button release of device 0 at (x, y) in this step, then a frame end.
    static void ClickAt(int x, int y) {
        // IO_ResetState clears earlier step input, so only this release counts.
        IO_ResetState();
        {
            InputStepState step = IO_StepState();
            step.mouseX = x;
            step.mouseY = y;
            step.buttonReleased[0][0] = 1;
            IO_SetStepState(step);
        }
        // The release is seen by the overlay between this begin and end of a frame.
        Overlay_BeginFrame();
        Overlay_EndFrame();
    }
    // The centre of a grid cell of a 640 x 480 window.
    static void ClickCell(uint32_t cell) { ClickAt(static_cast<int>(cell & 0xff) * 64 + 32, static_cast<int>((cell >> 8) & 0xff) * 48 + 24); }

    uint32_t savedOptions_ = 0;
    CRoom* savedRoom_ = nullptr;
    int32_t savedW_ = 0;
    int32_t savedH_ = 0;
};

TEST_F(DebugOverlayTest, BarsNestAndTotalSpansTheFrame) {
    Overlay_BeginFrame();
    Tick();
    TimingBar_Begin(0xff0000ffu, "Update");
    Tick();
    TimingBar_Begin(0xff00ffffu, "Draw");
    Tick();
    TimingBar_End();
    Tick();
    TimingBar_End();
    Tick();
    // The counter is read before EndFrame, which must raise it by exactly one.
    const int32_t frames = Overlay_FrameCounter();
    Overlay_EndFrame();

    ASSERT_EQ(TimingBar_Count(), 3);
    const TimingBar& total = TimingBar_At(0);
    const TimingBar& update = TimingBar_At(1);
    const TimingBar& draw = TimingBar_At(2);
    EXPECT_STREQ(total.label, "Total");
    EXPECT_EQ(total.colour, 0xff000080u);
    EXPECT_STREQ(update.label, "Update");
    EXPECT_STREQ(draw.label, "Draw");
    EXPECT_LE(Overlay_FrameStart(), total.start);
    EXPECT_LT(total.start, update.start);
    EXPECT_LT(update.start, draw.start);
    EXPECT_LT(draw.end, update.end);
    EXPECT_LT(update.end, total.end);
    EXPECT_EQ(Overlay_FrameCounter(), frames + 1);
    EXPECT_FALSE(Overlay_FrameActive());
    EXPECT_EQ(TimingBar_Depth(), 0);
    // Fps is 1000000 divided by the Total bar's span; a span of 16667 gives about 60.
    EXPECT_EQ(Overlay_Fps(), 1000000.0f / static_cast<float>(total.end - total.start));
}

TEST_F(DebugOverlayTest, ABarWithNoFrameBeginsOneAndEndWithNoBarDoesNothing) {
    // With no frame active, the first Begin opens one, putting "Total" in slot 0 ahead of "Clear".
    Overlay_SetFrameActive(false);
    TimingBar_Begin(0xff808080u, "Clear");
    EXPECT_TRUE(Overlay_FrameActive());
    ASSERT_EQ(TimingBar_Count(), 2);
    EXPECT_STREQ(TimingBar_At(0).label, "Total");
    EXPECT_STREQ(TimingBar_At(1).label, "Clear");
    TimingBar_End();
    // The second End closes Total. The third, at depth 0, neither goes negative nor adds a bar.
    TimingBar_End();
    EXPECT_EQ(TimingBar_Depth(), 0);
    TimingBar_End();
    EXPECT_EQ(TimingBar_Depth(), 0);
    EXPECT_EQ(TimingBar_Count(), 2);
}

TEST_F(DebugOverlayTest, BarsPastThePoolAreIgnoredButTheirCloseStillPops) {
    Overlay_BeginFrame();
    // Total already takes one slot, so kTimingBarMax - 1 more Begins fill the pool exactly.
    for (int i = 1; i < kTimingBarMax; ++i) TimingBar_Begin(0xffffffffu, "Inner");
    ASSERT_EQ(TimingBar_Count(), kTimingBarMax);
    ASSERT_EQ(TimingBar_Depth(), kTimingBarMax);
    TimingBar_Begin(0xffffffffu, "Dropped");
    EXPECT_EQ(TimingBar_Count(), kTimingBarMax);
    EXPECT_EQ(TimingBar_Depth(), kTimingBarMax);
    // The dropped bar was never stored, yet its End still pops one level, taking depth from the
    // maximum to one below.
    TimingBar_End();
    EXPECT_EQ(TimingBar_Depth(), kTimingBarMax - 1);
    // The frame end drops what is still open.
    Overlay_EndFrame();
    EXPECT_EQ(TimingBar_Depth(), 0);
}

TEST_F(DebugOverlayTest, BarSpanScalesOneFifteenthOfASecondToTheWidth) {
    struct Case {
        int64_t start, end;
        float x0, x1;
    };
    const int64_t base = 1000;
    const Case cases[] = {
        {base, base, 0.0f, 0.0f},
        {base, base + 33333, 0.0f, 33333.0f / kOverlayBarTimeScale * 640.0f},
        {base + 16667, base + 66667, 16667.0f / kOverlayBarTimeScale * 640.0f, 66667.0f / kOverlayBarTimeScale * 640.0f},
        {base, base + 133333, 0.0f, 133333.0f / kOverlayBarTimeScale * 640.0f},
    };
    for (const Case& c : cases) {
        // Each span maps to x as (time - base) / kOverlayBarTimeScale * 640. An empty span gives 0
        // at both ends.
        TimingBar bar{c.start, c.end, 0, "x"};
        float x0 = -1, x1 = -1;
        Overlay_BarSpan(bar, base, kOverlayBarTimeScale, 640, &x0, &x1);
        EXPECT_FLOAT_EQ(x0, c.x0);
        EXPECT_FLOAT_EQ(x1, c.x1);
    }
    TimingBar whole{base, base + 66667, 0, "Total"};
    float x0 = 0, x1 = 0;
    Overlay_BarSpan(whole, base, kOverlayBarTimeScale, 640, &x0, &x1);
    // A 66667 span fills the 640-pixel width to within 0.01; a longer one runs past it unclamped.
    EXPECT_NEAR(x1, 640.0f, 0.01f);
    TimingBar longer{base, base + 100000, 0, "Total"};
    Overlay_BarSpan(longer, base, kOverlayBarTimeScale, 640, &x0, &x1);
    EXPECT_GT(x1, 640.0f);
}

TEST_F(DebugOverlayTest, GlyphTableRowsAndTextWidth) {
    struct Row {
        int code;
        OverlayGlyph g;
    };
    // Codes 32 to 136 each have a glyph, compared as whole structs with memcmp; codes outside that
    // range have none.
    const Row rows[] = {{32, {255, 2, 7, 13}},   {'!', {7, 2, 7, 13}},   {'0', {0, 17, 11, 13}},
                        {64, {0, 32, 13, 13}},   {'A', {14, 32, 11, 13}}, {'a', {11, 65, 9, 14}},
                        {'~', {143, 81, 8, 15}}, {127, {152, 81, 14, 15}}, {128, {13, 104, 11, 13}},
                        {136, {134, 103, 13, 13}}};
    for (const Row& r : rows) {
        const OverlayGlyph* g = Overlay_Glyph(r.code);
        ASSERT_NE(g, nullptr) << r.code;
        EXPECT_EQ(std::memcmp(g, &r.g, sizeof r.g), 0) << r.code;
    }
    EXPECT_EQ(Overlay_Glyph(31), nullptr);
    EXPECT_EQ(Overlay_Glyph(137), nullptr);
    // Every glyph lies inside the 256 x 128 font texture.
    for (int c = 33; c <= 136; ++c) {
        const OverlayGlyph* g = Overlay_Glyph(c);
        EXPECT_LE(g->x + g->width, 256) << c;
        EXPECT_LE(g->y + g->height, 128) << c;
    }
    EXPECT_EQ(Overlay_LineHeight(), 15);

    struct Width {
        const char* text;
        int length;
        int width;
    };
    // Widths add per glyph: "A A" is 11 + 7 + 11 = 29. The length limits the count ("AAA" with 2
    // gives 22), and zero, negative or empty gives 0. A tab and code 0x89 add nothing.
    const Width widths[] = {{"A", 10, 11}, {"A A", 10, 29}, {"AAA", 2, 22}, {"A", 0, 0}, {"A", -3, 0},
                            {"", 5, 0},    {"A\tA", 10, 22}, {"A\x89", 10, 11}};
    for (const Width& w : widths) EXPECT_EQ(Overlay_TextWidth(w.text, w.length), w.width) << w.text;
}

TEST_F(DebugOverlayTest, GlyphPenAdvancesAndTabsStopAtMultiplesOf64) {
    struct Case {
        const char* text;
        float x;
        int advance;
    };
    // The returned advance is measured from x, while the pen itself starts at int(x). A tab moves
    // the pen to the next multiple of 64, or stays put if already on one.
    const Case cases[] = {
        {"A", 0, 11},
        {"A", 10.7f, 11},      // the pen starts at int(x): 10 + 11 - 10.7
        {" ", 0, 7},
        {"\t", 0, 0},          // already on a multiple
        {"A\t", 0, 64},
        {"A\t\t", 0, 64},      // a second tab stays on the stop
        {"A\tA", 0, 75},
        {"\t", 65, 63},        // 65 -> 128
        {"A\x89" "A", 0, 22},  // codes above 136 draw nothing
    };
    for (const Case& c : cases) {
        const int advance = Overlay_DrawGlyphs(0xffffffffu, c.text, 100, c.x, 0);
        // Expected values follow the same rounding: int(10 + 11 - 10.7) = int(10.3) = 10.
        EXPECT_EQ(advance, static_cast<int>(static_cast<float>(static_cast<int>(c.x)) + c.advance - c.x)
                               ) << c.text;
    }
    // Length 2 draws only "AA", which is 22.
    EXPECT_EQ(Overlay_DrawGlyphs(0xffffffffu, "AAAA", 2, 0, 0), 22);
    // Outlined text of "AA" reports 24, two more than plain glyphs; a null format returns 0. "%d"
    // of 0 draws "0", which is 11 wide.
    EXPECT_EQ(Overlay_TextOutlined(0, 0xffffffffu, 0, 0, "%s", "AA"), 24);
    EXPECT_EQ(Overlay_TextOutlined(0, 0xffffffffu, 0, 0, nullptr), 0);
    EXPECT_EQ(Overlay_Text(0xffffffffu, 5, 5, "%d", 0), 11);
}

TEST_F(DebugOverlayTest, ClickSequenceAdvancesResetsAndIgnoresClicksOffTheGrid) {
    const uint32_t cells[3] = {0x000000u, 0x000909u, 0x010505u};  // (0,0) (9,9) (5,5)+-1
    // (10, 10) lies in cell (0, 0), the first step, so progress becomes 1 and no match is reported
    // yet.
    EXPECT_FALSE(ClickSequence_Match(cells, 3, 10, 10, 640, 480));
    EXPECT_EQ(ClickSequence_Progress(), 1);
    // Right of the window and above it: ignored, progress kept.
    EXPECT_FALSE(ClickSequence_Match(cells, 3, 700, 10, 640, 480));
    EXPECT_FALSE(ClickSequence_Match(cells, 3, 10, -60, 640, 480));
    EXPECT_EQ(ClickSequence_Progress(), 1);
    // A wrong cell inside the grid restarts.
    EXPECT_FALSE(ClickSequence_Match(cells, 3, 320, 240, 640, 480));
    EXPECT_EQ(ClickSequence_Progress(), 0);

    EXPECT_FALSE(ClickSequence_Match(cells, 3, 10, 10, 640, 480));
    // (630, 470) lies in cell (9, 9), the second step.
    EXPECT_FALSE(ClickSequence_Match(cells, 3, 630, 470, 640, 480));
    // Tolerance 1 around (5,5): cell (6,4) completes.
    EXPECT_TRUE(ClickSequence_Match(cells, 3, 6 * 64 + 1, 4 * 48 + 1, 640, 480));
    EXPECT_EQ(ClickSequence_Progress(), 0);
    // A window with no size cannot be clicked.
    EXPECT_FALSE(ClickSequence_Match(cells, 3, 0, 0, 0, 0));
}

TEST_F(DebugOverlayTest, PanelOpensTogglesAndCloses) {
    // Six cells of the sequence leave the panel bit clear; the seventh sets it.
    for (int i = 0; i < 6; ++i) ClickCell(kOverlayPanelSequence[i]);
    EXPECT_EQ(Overlay_Options() & kOverlayPanel, 0u);
    ClickCell(kOverlayPanelSequence[6]);
    EXPECT_EQ(Overlay_Options(), kOverlayPanel);

    for (uint32_t cell : kOverlayToggleSequence) ClickCell(cell);
    ASSERT_EQ(Overlay_Options(), kOverlayPanel | kOverlayToggles);

    struct Toggle {
        int x, y;
        uint32_t options;
    };
    // Clicks at (11, 11) and (40, 25) both flip the frame-rate bit, and (73, 45) flips audio.
    // Points right of the toggles or between their rows change nothing.
    const Toggle toggles[] = {
        {11, 11, kOverlayPanel | kOverlayToggles | kOverlayFrameRate},
        {73, 45, kOverlayPanel | kOverlayToggles | kOverlayFrameRate | kOverlayAudio},
        {40, 25, kOverlayPanel | kOverlayToggles | kOverlayAudio},
        {74, 20, kOverlayPanel | kOverlayToggles | kOverlayAudio},  // right of the toggles
        {40, 28, kOverlayPanel | kOverlayToggles | kOverlayAudio},  // between the rows
    };
    for (const Toggle& t : toggles) {
        ClickAt(t.x, t.y);
        EXPECT_EQ(Overlay_Options(), t.options) << t.x << "," << t.y;
    }

    // "CLOSE" hides the panel and the toggles; the audio bit stays.
    ClickAt(640 - 50, 88);
    EXPECT_EQ(Overlay_Options(), kOverlayAudio);
    // Reopened, the panel comes back without the toggles.
    for (uint32_t cell : kOverlayPanelSequence) ClickCell(cell);
    EXPECT_EQ(Overlay_Options(), kOverlayAudio | kOverlayPanel);
}

TEST_F(DebugOverlayTest, MousePositionFollowsTheRoomOrItsFirstView) {
    CRoom room;
    room.width = 1280;
    room.height = 960;
    struct Case {
        bool views, visible;
        int32_t x, y;
    };
    // Without a visible first view, the mouse scales by room over window: 100 * 1280 / 640 = 200.
    // With one, it scales by the port: 100 * 320 / 640 = 50 and 100 * 120 / 480 = 25.
    const Case cases[] = {{false, false, 200, 200}, {true, false, 200, 200}, {true, true, 50, 25}};
    for (const Case& c : cases) {
        room.viewsEnabled = c.views;
        room.views[0].visible = c.visible;
        room.views[0].wport = 320;
        room.views[0].hport = 120;
        Room_SetCurrent(&room);
        IO_ResetState();
        {
            InputStepState step = IO_StepState();
            step.mouseX = 100;
            step.mouseY = 100;
            IO_SetStepState(step);
        }
        Overlay_HandleInput();
        EXPECT_EQ(Overlay_MouseX(), c.x);
        EXPECT_EQ(Overlay_MouseY(), c.y);
    }
    // With no room, the window position passes through unchanged.
    Room_SetCurrent(nullptr);
    Overlay_HandleInput();
    EXPECT_EQ(Overlay_MouseX(), 100);
    EXPECT_EQ(Overlay_MouseY(), 100);
}

TEST_F(DebugOverlayTest, DrawBracketSetsScreenSpaceAndRestoresWhatItReplaced) {
    const int states[] = {RS_ZENABLE, RS_CULLMODE, RS_LIGHTING, RS_FOG};
    for (int id : states) RenderState_Set(id, 1);
    // Cull mode gets 2, so the restore must bring back the exact value rather than just 1.
    RenderState_Set(RS_CULLMODE, 2);
    Matrix4 view;
    Matrix_SetIdentity(view);
    view[12] = 123.0f;
    Matrix4 projection;
    Matrix_SetIdentity(projection);
    projection[0] = 0.5f;
    Graphics_SetMatrix(MATRIX_VIEW, view);
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);

    // Depth, culling, lighting and fog are switched off and alpha blending on for the overlay's
    // drawing.
    Overlay_BeginDraw();
    for (int id : states) EXPECT_EQ(RenderState_Get(id), 0) << id;
    EXPECT_EQ(RenderState_Get(RS_ALPHABLEND), 1);
    Matrix4 screen;
    Graphics_GetMatrix(MATRIX_VIEW, screen);
    // Integer halves of 640 x 480, nudged by a texel.
    EXPECT_FLOAT_EQ(screen[12], -320.0f - 1.0f / 640.0f);
    EXPECT_FLOAT_EQ(screen[13], -240.0f + 1.0f / 480.0f);
    EXPECT_FLOAT_EQ(screen[14], 16000.0f);
    Overlay_EndDraw();

    // EndDraw brings back each replaced state and both matrices as they were before BeginDraw.
    EXPECT_EQ(RenderState_Get(RS_ZENABLE), 1);
    EXPECT_EQ(RenderState_Get(RS_CULLMODE), 2);
    EXPECT_EQ(RenderState_Get(RS_LIGHTING), 1);
    EXPECT_EQ(RenderState_Get(RS_FOG), 1);
    Matrix4 back;
    Graphics_GetMatrix(MATRIX_VIEW, back);
    EXPECT_EQ(back[12], 123.0f);
    Graphics_GetMatrix(MATRIX_PROJECTION, back);
    EXPECT_EQ(back[0], 0.5f);
}

}  // namespace

}  // namespace services_debug_overlay_test
