#include "engine/platform/window.h"

// gtest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

namespace platform_window_size_hints_test {

namespace {

TEST(WindowSizeHints, MinimumAndMaximumBothBecomeTheSize) {
    Window_SetSizeHints(200, 150);  // no window yet: nothing happens
    XvfbServer server;
    if (!server.Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
    Window_Configure(WindowConfig{WINDOW_INFO_SIZEABLE, "Hints", nullptr, true, false, nullptr});
    CreateDesktopWindow(320, 240);
    ASSERT_TRUE(Window_Exists());
    Window_SetSizeHints(200, 150);
    XSync(static_cast<Display*>(Window_Display()), False);

    Display* client = XOpenDisplay(server.Display().c_str());
    ASSERT_NE(client, nullptr);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(client, Window_Handle(), &hints, &supplied));
    EXPECT_EQ(hints.flags, 48);  // minimum size and maximum size given
    EXPECT_EQ(hints.min_width, 200);
    EXPECT_EQ(hints.min_height, 150);
    EXPECT_EQ(hints.max_width, 200);
    EXPECT_EQ(hints.max_height, 150);
    XCloseDisplay(client);
    Window_Destroy();
}

}  // namespace

}  // namespace platform_window_size_hints_test
