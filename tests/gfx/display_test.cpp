/*
 * Checks the display layer against a fake window whose answers and call counts live in static
 * fields. Each test installs the fake as the display host, then drives start-up, display reset,
 * built-in textures and pointer queries, and compares the results with the fake's fixed sizes. The
 * texture tests also read the built-in data table directly and decode its PNG entries. Because the
 * fake's state is static and outlives each test, SetUp resets it, and TearDown unhooks the host
 * before the next test runs.
 */
#include "engine/gfx/display.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_display_test {

namespace {

// A window on a 800 x 600 monitor whose answers the test sets.
struct FakeWindow {
    // Static so that plain function pointers in kHost can reach them. The tests set the inputs and
    // read the counters after the engine calls back.
    static inline bool fullscreen = false;
    static inline int cursors = 0;
    static inline int resets = 0;
    // The monitor answers 800 x 600 and the client area answers 320 x 240, so a test can tell
    // which of the two sizes the engine took.
    static void Monitor(int32_t* w, int32_t* h) { *w = 800, *h = 600; }
    static void Client(int32_t* w, int32_t* h) { *w = 320, *h = 240; }
    static bool Fullscreen() { return fullscreen; }
    static void Cursor() { ++cursors; }
    // Counts the calls and always reports success, so Graphics_ResetDisplay sees the window reset
    // succeed.
    static bool Reset() {
        ++resets;
        return true;
    }
    // The pointer position Pointer reports; the vectors and counter record every Warp, Interval
    // and RequestReset call in order.
    static inline int32_t pointerX = 0, pointerY = 0;
    static inline std::vector<std::pair<int32_t, int32_t>> warps;
    static inline std::vector<int32_t> intervals;
    static inline int resetRequests = 0;
    static bool Pointer(int32_t* x, int32_t* y) {
        *x = pointerX;
        *y = pointerY;
        return true;
    }
    static void Warp(int32_t x, int32_t y) { warps.emplace_back(x, y); }
    static void Interval(int32_t i) { intervals.push_back(i); }
    static void RequestReset() { ++resetRequests; }
};
// Positional aggregate initialisation: the callbacks must stay in the order of DisplayHost's
// members, or a host slot gets the wrong function.
const DisplayHost kHost{FakeWindow::Monitor, FakeWindow::Client,  FakeWindow::Fullscreen, FakeWindow::Cursor,
                        FakeWindow::Reset,   FakeWindow::Pointer, FakeWindow::Warp,       FakeWindow::Interval,
                        FakeWindow::RequestReset};

class DisplayTest : public EngineTest {
protected:
    // Swaps in a capturing console so tests can search the engine's messages, and clears the
    // recorder and every FakeWindow field left over from the previous test.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        Recorder().Reset();
        FakeWindow::fullscreen = false;
        FakeWindow::cursors = FakeWindow::resets = FakeWindow::resetRequests = 0;
        FakeWindow::warps.clear();
        FakeWindow::intervals.clear();
        Display_SetHost(&kHost);
    }
    // The host is cleared after the engine fixture's own teardown, and the saved console is
    // restored last, so later tests never call into the fake or the capture.
    void TearDown() override {
        EngineTest::TearDown();
        Display_SetHost(nullptr);
        GL_ClearFunctions();
        MainConsole = saved_;
    }
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(DisplayTest, StartUpCapsTheDeviceAtTheMonitorAndUsesTheClientSize) {
    // Asks for 1024 x 500: the width is capped at the monitor's 800, and the height stays at 500
    // because it is already under 600.
    ASSERT_TRUE(GR_D3D_Init(0, 1024, 500, 0));
    int32_t w = 0, h = 0;
    Graphics_GetDeviceSize(&w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 500);
    // Start-up sets the cursor once through the host.
    EXPECT_EQ(FakeWindow::cursors, 1);
    int x, y, pw, ph;
    Graphics_GetViewPort(&x, &y, &pw, &ph);
    EXPECT_EQ(pw, 320);  // the port covers the window's client area
    EXPECT_EQ(ph, 240);
    // The message is matched exactly, trailing spaces included, with the capped 800,500 and the
    // monitor's 800,600.
    EXPECT_TRUE(console_.Has("This is where it would have set them fullscreen= 0, they are 800,500    "
                             "displaywidth/h 800,600\n"));
}

TEST_F(DisplayTest, FullscreenScreensTakeTheMonitorSize) {
    FakeWindow::fullscreen = true;
    // With the fake in fullscreen, the requested 640 x 480 is ignored and the screen reports the
    // monitor size.
    ASSERT_TRUE(GR_D3D_Init(0, 640, 480, 0));
    EXPECT_EQ(Graphics_ScreenWidth(), 800);
    EXPECT_EQ(Graphics_ScreenHeight(), 600);
}

TEST_F(DisplayTest, DisplayResetGoesThroughTheWindowAndClears) {
    ASSERT_TRUE(GR_D3D_Init(0, 640, 480, 0));
    Recorder().ClearCalls();
    // The recorder was cleared just before, so the single Clear counted here comes from the reset
    // alone and not from start-up.
    EXPECT_TRUE(Graphics_ResetDisplay());
    EXPECT_EQ(FakeWindow::resets, 1);
    EXPECT_EQ(Recorder().Count("Clear"), 1);
}

TEST_F(DisplayTest, BuiltinTexturesHaveTheirSizes) {
    struct Case {
        int index, width, height;
    };
    Texture_InitBuiltins();
    // Indices 18 and -1 still give a texture, but a 0 x 0 one, so the loop only needs the null
    // check before reading sizes.
    const Case cases[] = {{0, 64, 64}, {1, 64, 64}, {14, 64, 64}, {15, 256, 128}, {16, 64, 64}, {17, 1920, 1080},
                          {18, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        GLTexture* t = Texture_CreateBuiltin(c.index);
        ASSERT_NE(t, nullptr) << c.index;
        EXPECT_EQ(t->width, c.width) << c.index;
        EXPECT_EQ(t->height, c.height) << c.index;
        // Each texture is freed inside the loop, so no case keeps another's texture alive.
        GLTexture::Free(t);
    }
    // The glyph sheet draws every glyph inside its own box (alpha is the
    // fourth byte of each texel after the 16-byte raw header).
    int32_t size = 0;
    // The entry size is 16 header bytes plus a 256 x 128 sheet at 4 bytes a texel.
    const uint8_t* sheet = Texture_BuiltinEntry(kBuiltinFontEntry, &size);
    ASSERT_EQ(size, 16 + 256 * 128 * 4);
    const BuiltinGlyph* a = BuiltinFont_Glyph('A');
    ASSERT_NE(a, nullptr);
    int inked = 0;
    for (int y = a->y; y < a->y + a->height; ++y)
        for (int x = a->x; x < a->x + a->width; ++x) inked += sheet[16 + (y * 256 + x) * 4 + 3] != 0 ? 1 : 0;
    EXPECT_GT(inked, 10);
    // The top-left texel is fully transparent.
    EXPECT_EQ(sheet[16 + 3], 0u);
    // A character code with no glyph gives null rather than a box.
    EXPECT_EQ(BuiltinFont_Glyph(137), nullptr);
}

// The table is made when the program is built and compiled in as data: its
// two PNG pictures keep their exact sizes and decode whole to their drawings
// (a soft white disc ringed in colour; a red-to-blue gradient in every row).
TEST_F(DisplayTest, BuiltinPicturesDecodeToTheirDrawings) {
    Texture_InitBuiltins();
    uint32_t sum = 0;
    // Every table entry must exist, and the sum of their sizes must match the total that
    // Texture_BuiltinBytes reports.
    for (int i = 0; i < kBuiltinTextureCount; ++i) {
        int32_t size = 0;
        ASSERT_NE(Texture_BuiltinEntry(i, &size), nullptr) << i;
        sum += static_cast<uint32_t>(size);
    }
    EXPECT_EQ(Texture_BuiltinBytes(), sum);
    struct Probe {
        int x, y;
        uint32_t rgba;  // red in the low byte
    };
    struct Case {
        int index, size, width, height;
        std::vector<Probe> probes;
    };
    const Case cases[] = {
        {16, 3018, 64, 64, {{32, 32, 0xFFFFFFFFu}, {0, 0, 0x00FFA040u}, {32, 2, 0xFFFFA040u}}},
        {17, 112826, 1920, 1080,
         {{0, 0, 0x00FF3000u}, {1919, 0, 0x000030FFu}, {0, 1079, 0x00FF3000u}, {1919, 1079, 0x000030FFu},
          {960, 540, 0x0080307Fu}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        int32_t size = 0;
        const uint8_t* png = Texture_BuiltinEntry(c.index, &size);
        EXPECT_EQ(size, c.size);
        int w = 0, h = 0;
        // Decoding the embedded bytes must give exactly the listed size. A probe at (x, y) reads
        // pixels[y * w + x]; for example, (1919, 1079) on 1920 wide is index 2073599, the last
        // pixel.
        const uint32_t* pixels = PNG_Decode(png, size, &w, &h, false);
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(w, c.width);
        ASSERT_EQ(h, c.height);
        for (const Probe& p : c.probes) {
            uint32_t rgba = pixels[static_cast<size_t>(p.y) * w + p.x];
            if (c.index == 17) rgba &= 0x00FFFFFFu;  // RGB: the decoder's alpha is not part of the drawing
            EXPECT_EQ(rgba, p.rgba) << p.x << "," << p.y;
        }
        // Frees this decode before the next case, so the pixels pointer must not be used after it.
        PNG_FreeDecoded();
    }
}

TEST_F(DisplayTest, WithoutAWindowThePointerIsAtTheOriginAndStaysThere) {
    // With the host installed, the window X comes from the fake's pointer.
    FakeWindow::pointerX = 12;
    EXPECT_EQ(Mouse_GetWindowX(), 12);
    // Once the host is removed, every pointer query gives 0.
    Display_SetHost(nullptr);
    EXPECT_EQ(Mouse_GetWindowX(), 0);
    EXPECT_EQ(Mouse_GetScreenX(), 0);
    EXPECT_EQ(Mouse_GetScreenY(), 0);
    // A warp with no host reaches nothing, so the fake records none.
    Mouse_Warp(1, 1);
    EXPECT_TRUE(FakeWindow::warps.empty());
}

}  // namespace

}  // namespace gfx_display_test
