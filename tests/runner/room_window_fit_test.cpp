// The window at a room change, on a private virtual X server: a room whose
// views want the size the last room's wanted keeps the window as the game or
// the player left it (size and place); a room that wants another size still
// gets the window fitted to it.
#include "tests/runner/step_fixture.h"

#include "engine/platform/window.h"
#include "engine/runner/room_switch.h"
#include "tests/hang_guard.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <chrono>
#include <functional>

using namespace step_test;

namespace {

// Three rooms: "small" of 160 x 120 without views; "viewed", larger, whose
// one view shows 160 x 120 of it; "wide" of 200 x 100 without views.
gamepack::GameDescription ThreeRooms() {
    gamepack::GameDescription g = OneObjectOneRoom({}, 60);
    g.header.roomOrder = {0, 1, 2};
    g.rooms[0].name = "small";
    g.rooms[0].width = 160;
    g.rooms[0].height = 120;
    gamepack::RoomDesc viewed;
    viewed.name = "viewed";
    viewed.width = 640;
    viewed.height = 480;
    viewed.flags = 1;  // views enabled
    gamepack::RoomViewDesc view;
    view.visible = true;
    view.wview = 320;
    view.hview = 240;
    view.wport = 160;
    view.hport = 120;
    viewed.views = {view};
    gamepack::RoomDesc wide;
    wide.name = "wide";
    wide.width = 200;
    wide.height = 100;
    g.rooms.push_back(viewed);
    g.rooms.push_back(wide);
    return g;
}

class RoomWindowFitTest : public StepTest {
protected:
    static void SetUpTestSuite() { server_ = new XvfbServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        StepTest::SetUp();
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        Window_Configure(WindowConfig{0, "Fit", nullptr, true, false, nullptr});
        client_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_NE(client_, nullptr);
    }

    void TearDown() override {
        Window_Destroy();
        if (client_) XCloseDisplay(client_);
        client_ = nullptr;
        StepTest::TearDown();
    }

    // Pumps the window's events until `done` holds (true), or false when
    // the hang guard runs out.
    static bool PumpUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + test_support::HangGuard();
        while (std::chrono::steady_clock::now() < until) {
            Window_PumpEvents(nullptr);
            if (done()) return true;
            usleep(1000);
        }
        return done();
    }
    // Whatever the runner asked the server to do with the window, it has
    // done: a round trip on the runner's own connection waits for that, and
    // one pump handles the events it brought.
    static void Settle() {
        XSync(static_cast<Display*>(Window_Display()), False);
        Window_PumpEvents(nullptr);
    }

    // The window as the X server has it: size, and place on the screen.
public:
    struct Geometry {
        int x, y, width, height;
        bool operator==(const Geometry&) const = default;
    };

protected:
    Geometry ServerGeometry() {
        XWindowAttributes a{};
        XGetWindowAttributes(client_, Window_Handle(), &a);
        ::Window child = 0;
        int x = 0, y = 0;
        XTranslateCoordinates(client_, Window_Handle(), DefaultRootWindow(client_), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }

    // The display reset of the main loop, as far as the window takes part:
    // the pending size becomes the window's and the window is placed again.
    static void DisplayReset() {
        if (!Window_DisplayResetDue()) return;
        Window_ApplyPendingSize();
        Window_ReapplyPlacement();
        Window_DisplayResetDone();
    }

    static XvfbServer* server_;
    Display* client_ = nullptr;
};

XvfbServer* RoomWindowFitTest::server_ = nullptr;

void PrintTo(const RoomWindowFitTest::Geometry& g, std::ostream* os) {
    *os << g.width << "x" << g.height << " at (" << g.x << ", " << g.y << ")";
}

}  // namespace

TEST_F(RoomWindowFitTest, ARoomOfTheSameViewSizeKeepsTheWindowAndAnotherSizeRefitsIt) {
    Start(ThreeRooms());
    CreateDesktopWindow(160, 120);
    ASSERT_TRUE(Window_Exists());
    ASSERT_TRUE(PumpUntil([&] {
        XWindowAttributes a;
        return XGetWindowAttributes(client_, Window_Handle(), &a) && a.map_state == IsViewable;
    }));

    // The game settles on a larger window (as window_set_size does), then the
    // window is moved off centre (as a player would).
    Window_SetSize(240, 180);
    DisplayReset();
    Settle();  // the runner's own requests reach the server first
    XMoveWindow(client_, Window_Handle(), 37, 41);
    XSync(client_, False);
    const Geometry chosen{37, 41, 240, 180};
    ASSERT_TRUE(PumpUntil([&] { return ServerGeometry() == chosen; })) << ::testing::PrintToString(ServerGeometry());

    // Rooms whose views want the size the first room wanted: nothing moves.
    for (int32_t room : {1, 0}) {
        SCOPED_TRACE(room);
        Room_Switch(room);
        EXPECT_EQ(Room_CurrentIndex, room);
        EXPECT_EQ(Window_PendingSize().width, -1) << "no new window size asked for";
        EXPECT_FALSE(Window_DisplayResetDue());
        DisplayReset();
        Settle();
        EXPECT_EQ(ServerGeometry(), chosen);
    }

    // A room that wants another size: the window follows it.
    Room_Switch(2);
    EXPECT_EQ(Window_PendingSize().width, 200);
    EXPECT_EQ(Window_PendingSize().height, 100);
    DisplayReset();
    EXPECT_TRUE(PumpUntil([&] {
        const Geometry g = ServerGeometry();
        return g.width == 200 && g.height == 100;
    })) << ::testing::PrintToString(ServerGeometry());
}
