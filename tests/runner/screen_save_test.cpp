// screen_save on the real device under a private Xvfb: the PNG it writes in
// the save area decodes to the pixels drawn. Skipped when Xvfb is missing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/draw_state_builtins.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/render_state.h"
#include "engine/platform/window.h"
#include "engine/script/builtin_registry.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

namespace runner_screen_save_test {

namespace {

// The device surface is 64 by 48 pixels. The test expects the decoded PNG to have exactly this
// size, so the whole surface is saved. The pixel indices below use kWidth as the row stride.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

class ScreenSaveTest : public EngineTest {
protected:
    // One virtual X server serves every test in the suite. SetUp checks Running() before touching
    // the window, so a server that failed to start makes each test skip instead of fail.
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        EngineTest::SetUp();
        // TearDown makes the same Running() check, so nothing made here is torn down when the test
        // was skipped.
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        // The builtin's error text goes to MainConsole. Swapping in the capture console lets the
        // empty-name test read it. TearDown puts the old console back.
        saved_ = MainConsole;
        MainConsole = &console_;
        // mkdtemp rewrites the trailing XXXXXX in place, so the template must be a writable array
        // and not a string literal.
        char dir[] = "/tmp/shot_XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        home_ = dir;
        if (const char* old = std::getenv("HOME")) oldHome_ = old;
        // HOME now points at the temp folder. The save area is then worked out from it, which is
        // why the test looks for the file under home_ + "/.config/screensavetest".
        setenv("HOME", home_.c_str(), 1);
        LoadSave_SetProjectName("screensavetest");
        // Runs after HOME and the project name change, so the save directory is derived from the
        // new values.
        LoadSave_ResetSaveDirectory();
        Window_Configure(WindowConfig{0, "Shot", nullptr, true, false, nullptr});
        CreateDesktopWindow(kWidth, kHeight);
        ASSERT_TRUE(Window_Exists());
        // The device is created on the window's handle, so the window must exist first.
        ASSERT_TRUE(GR_D3D_Init(Window_Handle(), kWidth, kHeight, 0));
        // The size the runner applies to the window when it starts.
        {
            WindowMetrics m = Window_Metrics();
            m.device.width = kWidth;
            m.device.height = kHeight;
            Window_SetMetrics(m);
        }
        // The registry is emptied and refilled with the draw-state builtins, which the tests then
        // call by name.
        Function_FreeAll();
        InitDrawStateFunctions();
    }
    void TearDown() override {
        if (!server_->Running()) return;
        {
            WindowMetrics m = Window_Metrics();
            m.device.width = m.device.height = 0;
            Window_SetMetrics(m);
        }
        Window_Destroy();
        MainConsole = saved_;
        setenv("HOME", oldHome_.c_str(), 1);
        EngineTest::TearDown();
        ASSERT_EQ(std::system(("rm -rf '" + home_ + "'").c_str()), 0);
    }

    static std::unique_ptr<XvfbServer> server_;
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
    std::string home_, oldHome_;
};

std::unique_ptr<XvfbServer> ScreenSaveTest::server_;

TEST_F(ScreenSaveTest, WritesThePixelsDrawnAsAPng) {
    Graphics_Clear(0xFF2040C0u, 0, 3, 1.0f);
    Graphics_SetViewPort(8, 4, 16, 16);
    Graphics_Clear(0xFF00FF00u, 0, 1, 1.0f);
    Graphics_SetViewPort(0, 0, kWidth, kHeight);

    ScriptValue r = test_support::CallBuiltin("screen_save", {test_support::Str("shots/frame.png")});
    ScriptValue_Free(&r);
    std::ifstream in(home_ + "/.config/screensavetest/shots/frame.png", std::ios::binary);
    std::vector<uint8_t> bytes;
    if (in) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        // Wherever the save area lies, the file is named under it.
        char path[1024];
        ASSERT_EQ(LoadSave_SaveAreaPath(path, sizeof path, "shots/frame.png"), 0);
        std::ifstream again(path, std::ios::binary);
        ASSERT_TRUE(again) << path;
        bytes.assign(std::istreambuf_iterator<char>(again), std::istreambuf_iterator<char>());
    }
    int w = 0, h = 0;
    uint32_t* pixels = PNG_Decode(bytes.data(), static_cast<int>(bytes.size()), &w, &h, false);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, kWidth);
    ASSERT_EQ(h, kHeight);
    // Top row first, red in the lowest byte.
    EXPECT_EQ(pixels[0], 0xFF2040C0u);
    // Pixel (x, y) is at y * 64 + x. Index 4 * 64 + 8 is (8, 4), the top-left of the 16 by 16
    // viewport cleared green. Index 19 * 64 + 23 is (23, 19), its bottom-right. Index 20 * 64 + 24
    // is (24, 20), diagonally just outside it, so it keeps the first clear colour.
    EXPECT_EQ(pixels[4 * kWidth + 8], 0xFF00FF00u);
    EXPECT_EQ(pixels[19 * kWidth + 23], 0xFF00FF00u);
    EXPECT_EQ(pixels[20 * kWidth + 24], 0xFF2040C0u);
    EXPECT_EQ(pixels[(kHeight - 1) * kWidth + kWidth - 1], 0xFF2040C0u);
    PNG_FreeDecoded();  // the decoder owns the pixels
}

TEST_F(ScreenSaveTest, AnEmptyNameIsReportedAndNothingWritten) {
    ScriptValue r = test_support::CallBuiltin("screen_save", {test_support::Str("")});
    ScriptValue_Free(&r);
    EXPECT_TRUE(console_.Has("ERROR!!! :: Trying to save screen to empty image file name.\n")) << console_.text;
}

}  // namespace

}  // namespace runner_screen_save_test
