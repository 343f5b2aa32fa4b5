// Input from a real X server to the events of a real game: a private virtual
// X server, the runner's window and event pump, the main loop's passes (pump,
// frame, game step with its input update) and an object from a game file
// whose events log what runs. Keys and buttons are sent through the server's
// test extension, exactly as a user's would arrive.
#include "engine/assets/sprite.h"
#include "tests/runner/step_fixture.h"
#include "tests/hang_guard.h"

#include "engine/platform/window.h"
#include "engine/runner/input_record.h"
#include "engine/runner/main_loop.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

namespace {

// The X headers below define KeyPress and KeyRelease as macros: take the
// event numbers first.
constexpr int32_t kKeyboard = EventType::Keyboard;
constexpr int32_t kKeyPress = EventType::KeyPress;
constexpr int32_t kKeyRelease = EventType::KeyRelease;
constexpr int32_t kMouse = EventType::Mouse;
constexpr int32_t kStep = EventType::Step;

}  // namespace

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

using namespace step_test;

namespace {

namespace fs = std::filesystem;

constexpr const char* kEndOfStep = "3.2";

// One 60-steps-per-second room with one instance (id 100001) of an object
// that has the given events plus an End Step that closes each step's log.
// The room is as large as the window (160 by 120), so a pointer position in
// the window is the same position in the room.
gamepack::GameDescription InputGame(std::vector<gamepack::ObjectEventDesc> events) {
    events.push_back(Ev(kStep, 2));
    gamepack::GameDescription g = OneObjectOneRoom(std::move(events), 60);
    g.rooms[0].width = 160;
    g.rooms[0].height = 120;
    return g;
}

using Step = std::vector<std::string>;

size_t CountIn(const std::vector<Step>& steps, const std::string& event) {
    size_t n = 0;
    for (const Step& s : steps)
        for (const std::string& e : s)
            if (e == event) ++n;
    return n;
}

bool Has(const Step& step, const std::string& event) {
    return std::find(step.begin(), step.end(), event) != step.end();
}

class E2EInputTest : public StepTest {
protected:
    static void SetUpTestSuite() { server_ = new XvfbServer(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        StepTest::SetUp();
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        Window_Configure(WindowConfig{0, "Input", nullptr, true, false, nullptr});
        client_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_NE(client_, nullptr);
        const char* base = std::getenv("RUNNER_TEST_TMP");
        dir_ = fs::path(base ? base : fs::temp_directory_path().string()) /
               ("e2e_input_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }

    void TearDown() override {
        IO_End();
        CommandLine_Parse(nullptr);
        InputRecord_ResetOptions();
        Window_Destroy();
        if (client_) XCloseDisplay(client_);
        client_ = nullptr;
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
        StepTest::TearDown();
    }

    // Starts the game, then opens the window, waits until the server shows
    // it and gives it the keyboard.
    void StartWithWindow(const gamepack::GameDescription& game) {
        Start(game);
        CreateDesktopWindow(160, 120);
        ASSERT_TRUE(Window_Exists());
        ASSERT_TRUE(PumpUntil([&] {
            XWindowAttributes a;
            return XGetWindowAttributes(client_, Window_Handle(), &a) && a.map_state == IsViewable;
        }));
        XSetInputFocus(client_, Window_Handle(), RevertToParent, CurrentTime);
        XSync(client_, False);
        ASSERT_TRUE(PumpUntil([] { return Window_Metrics().hasFocus != 0; }));
        MainLoop_ResetTiming();
    }

    // Pumps the window's events until the condition holds (true), or false
    // when the hang guard runs out.
    bool PumpUntil(const std::function<bool()>& done) {
        auto until = std::chrono::steady_clock::now() + test_support::HangGuard();
        while (std::chrono::steady_clock::now() < until) {
            Window_PumpEvents(nullptr);
            if (done()) return true;
            usleep(1000);
        }
        return false;
    }

    // One main-loop pass; the steps it ran are appended to steps_.
    void Pass() {
        MainLoop_Pass();
        for (const std::string& e : g_Log) {
            const std::string event = e.substr(0, e.find(':'));
            if (event == kEndOfStep) {
                steps_.push_back(open_);
                open_.clear();
            } else {
                open_.push_back(event);
            }
        }
        g_Log.clear();
    }

    // Passes until the latest step holds the event (true), or false when
    // the hang guard runs out.
    bool PassUntil(const std::string& event) {
        auto until = std::chrono::steady_clock::now() + test_support::HangGuard();
        while (std::chrono::steady_clock::now() < until) {
            const size_t before = steps_.size();
            Pass();
            for (size_t i = before; i < steps_.size(); ++i)
                if (Has(steps_[i], event)) return true;
        }
        return false;
    }

    // Passes until the server has repeated the held key (true), or false
    // when the hang guard runs out. This client listens to the game
    // window's keys beside the game; once it has seen a repeat, a round trip
    // on the game's connection brings the game every key event up to it,
    // and one more pass takes them.
    bool PassUntilRepeated(KeySym sym) {
        const unsigned code = XKeysymToKeycode(client_, sym);
        int presses = 0;
        auto until = std::chrono::steady_clock::now() + test_support::HangGuard();
        while (presses < 2 && std::chrono::steady_clock::now() < until) {
            Pass();
            XEvent ev;
            while (XCheckTypedWindowEvent(client_, Window_Handle(), KeyPress, &ev))
                if (ev.xkey.keycode == code) ++presses;
            if (presses < 2) usleep(1000);
        }
        if (presses < 2) return false;
        XSync(static_cast<Display*>(Window_Display()), False);
        Pass();
        return true;
    }

    void PassSteps(size_t count) {
        const size_t target = steps_.size() + count;
        while (steps_.size() < target) Pass();
    }

    void FakeKey(KeySym sym, bool down) {
        XTestFakeKeyEvent(client_, XKeysymToKeycode(client_, sym), down ? True : False, CurrentTime);
        XSync(client_, False);
    }
    // The game's one instance covers 20..29 on both axes (a one-frame sprite 0
    // whose box is set by hand): a click there reaches its own press and
    // release events, a click elsewhere only the global ones.
    static void BoxTheInstance() {
        CInstance* inst = Instance_FindById(100001);
        ASSERT_NE(inst, nullptr);
        if (!Sprite_Exists(0)) Sprite_Add(CSprite{10, 10, 0, 0, 1});
        inst->spriteIndex = 0;
        inst->bboxLeft = 20;
        inst->bboxTop = 20;
        inst->bboxRight = 29;
        inst->bboxBottom = 29;
        inst->flags &= ~InstanceFlag::BBoxDirty;
    }
    void FakeMove(int x, int y) {
        XTestFakeMotionEvent(client_, 0, Window_GetX() + x, Window_GetY() + y, CurrentTime);
        XSync(client_, False);
    }
    void FakeButton(unsigned button, bool down) {
        XTestFakeButtonEvent(client_, button, down ? True : False, CurrentTime);
        XSync(client_, False);
    }

    static XvfbServer* server_;
    Display* client_ = nullptr;
    fs::path dir_;
    std::vector<Step> steps_;
    Step open_;
};

XvfbServer* E2EInputTest::server_ = nullptr;

TEST_F(E2EInputTest, HeldKeyPressesOnceAndRunsKeyboardEveryStepUntilReleased) {
    StartWithWindow(InputGame({Ev(kKeyboard, 65), Ev(kKeyPress, 65), Ev(kKeyRelease, 65)}));
    PassSteps(3);
    ASSERT_EQ(CountIn(steps_, "5.65"), 0u);

    // This client hears the window's keys too: it tells when the server
    // repeats the held key.
    XAutoRepeatOn(client_);
    XSelectInput(client_, Window_Handle(), KeyPressMask);
    XSync(client_, False);
    FakeKey(XK_a, true);
    ASSERT_TRUE(PassUntil("9.65"));
    const size_t pressed = steps_.size() - 1;
    // Held past the server's auto-repeat delay, until the game has had a
    // repeat: repeats must neither press again nor release. Held for a dozen
    // steps at least, however slowly they run.
    ASSERT_TRUE(PassUntilRepeated(XK_a)) << "the server never repeated the key";
    if (steps_.size() < pressed + 12) PassSteps(pressed + 12 - steps_.size());
    FakeKey(XK_a, false);
    ASSERT_TRUE(PassUntil("10.65"));
    const size_t released = steps_.size() - 1;
    PassSteps(3);

    EXPECT_EQ(CountIn(steps_, "9.65"), 1u);
    EXPECT_EQ(CountIn(steps_, "10.65"), 1u);
    EXPECT_GT(released - pressed, 10u) << "the key was held for many steps";
    for (size_t i = 0; i < steps_.size(); ++i) {
        const bool held = i >= pressed && i < released;
        EXPECT_EQ(Has(steps_[i], "5.65"), held) << "step " << i;
    }
    // Keyboard before Key Press in the step the key went down.
    EXPECT_EQ(steps_[pressed], (Step{"5.65", "9.65"}));
}

TEST_F(E2EInputTest, ClickReachesTheInstanceUnderThePointerAndTheGlobalEvents) {
    StartWithWindow(InputGame({Ev(kMouse, 4), Ev(kMouse, 7), Ev(kMouse, 53), Ev(kMouse, 56)}));
    BoxTheInstance();

    struct Click {
        int x, y;
        Step pressStep, releaseStep;
    };
    const Click clicks[] = {
        {25, 25, {"6.4", "6.53"}, {"6.7", "6.56"}},  // on the instance
        {100, 90, {"6.53"}, {"6.56"}},              // beside it: only the global events
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.x);
        FakeMove(c.x, c.y);
        ASSERT_TRUE(PumpUntil([&] { return IO_LiveState().pointerX == c.x && IO_LiveState().pointerY == c.y; }));
        steps_.clear();
        FakeButton(1, true);
        ASSERT_TRUE(PassUntil("6.53"));
        EXPECT_EQ(steps_.back(), c.pressStep);
        PassSteps(2);
        FakeButton(1, false);
        ASSERT_TRUE(PassUntil("6.56"));
        EXPECT_EQ(steps_.back(), c.releaseStep);
        PassSteps(2);
        EXPECT_EQ(CountIn(steps_, "6.53"), 1u);
        EXPECT_EQ(CountIn(steps_, "6.56"), 1u);
    }
}

TEST_F(E2EInputTest, PlaybackRunsTheRecordedStepsWhateverTheLiveInputDoes) {
    const gamepack::GameDescription game =
        InputGame({Ev(kKeyboard, 65), Ev(kKeyPress, 65), Ev(kKeyRelease, 65), Ev(kKeyPress, 66), Ev(kKeyboard, 66),
                   Ev(kMouse, 4), Ev(kMouse, 7), Ev(kMouse, 53), Ev(kMouse, 56), Ev(kMouse, 60)});
    const std::string path = (dir_ / "input.rec").string();

    // Recording: real keys and buttons through the server.
    CommandLine_Parse(("-record \"" + path + "\"").c_str());
    IO_Init();
    StartWithWindow(game);
    BoxTheInstance();
    PassSteps(2);
    FakeKey(XK_a, true);
    ASSERT_TRUE(PassUntil("9.65"));
    PassSteps(3);
    FakeKey(XK_a, false);
    ASSERT_TRUE(PassUntil("10.65"));
    FakeMove(25, 25);
    ASSERT_TRUE(PumpUntil([] { return IO_LiveState().pointerX == 25 && IO_LiveState().pointerY == 25; }));
    FakeButton(1, true);
    ASSERT_TRUE(PassUntil("6.53"));
    ASSERT_TRUE(Has(steps_.back(), "6.4")) << "the recorded click is on the instance";
    FakeButton(1, false);
    ASSERT_TRUE(PassUntil("6.56"));
    FakeButton(4, true);
    FakeButton(4, false);
    ASSERT_TRUE(PassUntil("6.60"));
    PassSteps(2);
    IO_End();
    const std::vector<Step> recorded = steps_;
    ASSERT_EQ(fs::file_size(path), recorded.size() * INPUT_RECORD_SIZE);

    // Playback of the same game: B held on the real keyboard the whole time,
    // clicks of another button and the real pointer away from the instance
    // change nothing; the recorded click still lands on the instance.
    ResetRunner();
    steps_.clear();
    CommandLine_Parse(("-playback \"" + path + "\"").c_str());
    IO_Init();
    Start(game);
    BoxTheInstance();
    FakeMove(100, 90);
    FakeKey(XK_b, true);
    FakeButton(3, true);
    PassSteps(recorded.size());
    FakeKey(XK_b, false);
    FakeButton(3, false);
    IO_End();
    EXPECT_EQ(fs::file_size(path), recorded.size() * INPUT_RECORD_SIZE) << "playback never writes";
    ASSERT_EQ(steps_.size(), recorded.size());
    for (size_t i = 0; i < recorded.size(); ++i) EXPECT_EQ(steps_[i], recorded[i]) << "step " << i;
    EXPECT_EQ(CountIn(steps_, "9.66") + CountIn(steps_, "5.66"), 0u);
}

}  // namespace
