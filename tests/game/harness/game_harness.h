// The in-process game harness: the real engine runs the real packed game
// (game.unx from gamedata/, packed at build time) inside the test process,
// without a display. Its window is a stand-in of 1280 x 720 that has the
// input focus, the graphics device draws into the recording GL table, sound
// goes to the silent output device, and input is written straight into the
// engine's live key, mouse and gamepad state. Frames run back to back with a
// fixed random seed. Every harness gets a fresh temporary HOME (the save
// area) and working folder, and its end takes the whole engine down through
// the lifecycle table's reset, so the next harness starts clean.
//
//   GameHarness h({.seed = 7, .dialogAnswer = 1});
//   h.Step(2);
//   h.Goto(rm::CheckerShadow);
//   h.Step(1);
//   h.Tap(vk::Space);
//   h.MouseTo(640, 360);
//   h.Click(1);
//   EXPECT_EQ(h.Global(v::faker), 1);
//   EXPECT_THAT(h.Log(), HasSubstr("Viable fakers"));
//   EXPECT_EQ(h.Calls().Count("draw_sprite_ext"), 9);
//   EXPECT_TRUE(h.SaveFile("user-default/save.ini").Contains("Progress"));
//
// One harness at a time per process (the engine's state is process-wide).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/gs/constants.h"
#include "game/gs/frame.h"
#include "game/gs/value.h"
#include "game/identity/identity.h"
#include "tests/gfx_support/recording_gl.h"
#include "tools/gamepack/room_writer.h"

namespace gs {
// Failure messages show values as scripts would print them.
void PrintTo(const Val& value, std::ostream* os);
}  // namespace gs

namespace harness {

// Keys by their virtual-key codes (the k::vk_ constants of game code);
// letters and digits are their upper-case character codes: vk::Key('A').
namespace vk {
inline constexpr int Enter = static_cast<int>(k::vk_enter);
inline constexpr int Escape = static_cast<int>(k::vk_escape);
inline constexpr int Space = static_cast<int>(k::vk_space);
inline constexpr int Backspace = static_cast<int>(k::vk_backspace);
inline constexpr int Tab = static_cast<int>(k::vk_tab);
inline constexpr int Shift = static_cast<int>(k::vk_shift);
inline constexpr int Control = static_cast<int>(k::vk_control);
inline constexpr int Alt = static_cast<int>(k::vk_alt);
inline constexpr int Left = static_cast<int>(k::vk_left);
inline constexpr int Right = static_cast<int>(k::vk_right);
inline constexpr int Up = static_cast<int>(k::vk_up);
inline constexpr int Down = static_cast<int>(k::vk_down);
constexpr int Key(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
}  // namespace vk

// Mouse buttons as the engine numbers them.
namespace mb {
inline constexpr int Left = 1;
inline constexpr int Right = 2;
inline constexpr int Middle = 3;
}  // namespace mb

// A room that takes the place of one of the game's rooms: its index (rm::),
// and the room as gamepack's writer describes it. Objects, sprites and code
// indices are the real game's (obj::, spr::, ...). The room keeps the real
// room's name. Instance ids in it are the test's own names for its
// instances: the harness gives each a fresh id above the game's last one, in
// placement order, and rewrites the layers' instance lists to match
// (GameHarness::FixtureId answers the id an instance got).
struct FixtureRoom {
    int32_t room = -1;
    gamepack::RoomDesc desc;
};

// A room of the game's window size (1280 x 720, speed 60) with one
// instances layer "Instances" at depth 0.
gamepack::RoomDesc NewFixtureRoom();
// Places an instance of `object` at (x, y) on the room's first instances
// layer; `localId` names it in the test (0: the next free name from 1).
// Answers the placement for further settings.
gamepack::RoomInstanceDesc& PlaceInstance(gamepack::RoomDesc& room, int32_t object, int32_t x, int32_t y,
                                          int32_t localId = 0);

struct HarnessOptions {
    // The random seed (randomize() takes seed, seed + 1, ...): runs repeat.
    int64_t seed = 1;
    // Every dialog (questions, messages, text fields, the error box) is
    // answered at once with this button value (OK/YES/Abort 1, NO/Cancel/
    // Ignore 0); unset, a dialog is not answered (none appears headless).
    std::optional<int32_t> dialogAnswer = std::nullopt;
    // A gamepad (a standard X360 pad, mapped) is plugged into slot 0.
    bool gamepad = false;
    std::optional<FixtureRoom> room = std::nullopt;
    // The recording GL table keeps every call (GL().calls) and the texels
    // of every texture; off, only its counters and the texture sizes move,
    // which keeps long runs fast.
    bool recordGl = false;
};

// The game with an empty room in place of its first room, so no controller
// runs: for tests of scripts that the controller's own events would also run
// every step (input state, gamepad state, key maps).
HarnessOptions WithoutController(HarnessOptions options = {});

// One builtin call the game's code made, as the call observer saw it.
struct BuiltinCall {
    struct Arg {
        bool isText = false;
        double real = 0.0;  // numbers (reals, integers, booleans)
        std::string text;   // strings; the kind's name for anything else
    };
    std::string name;
    std::vector<Arg> args;
    double Num(size_t i) const { return i < args.size() ? args[i].real : 0.0; }
};

// Every builtin call of game code while the harness runs (through gs, by
// index and through direct entries), in order. The frames of one test make
// hundreds of thousands of calls, so each is kept as a compact record (its
// name interned, its arguments in one shared array) and made a BuiltinCall
// only when a test reads it.
class CallLog : public gs::CallObserver {
public:
    void OnBuiltinCall(const char* name, int32_t argc, const ScriptValue* const* args) override;
    int Count(const std::string& name) const;
    std::vector<BuiltinCall> Named(const std::string& name) const;
    std::vector<std::string> Names() const;
    const std::vector<BuiltinCall>& All() const;
    void Clear();

private:
    struct Record {
        uint32_t name;   // index into names_
        uint32_t first;  // first argument in args_
        uint32_t count;
    };
    struct RawArg {
        uint8_t kind;  // 0 number, 1 text, 2 the kind's name of another value
        double real;
        uint32_t text;  // offset into text_, for kinds 1 and 2
        uint32_t length;
    };
    uint32_t NameIndex(const char* name);
    int32_t FindName(const std::string& name) const;
    BuiltinCall Make(const Record& r) const;

    std::vector<Record> records_;
    std::vector<RawArg> args_;
    std::string text_;
    std::vector<std::string> names_;
    std::unordered_map<const char*, uint32_t> nameCache_;  // by the name's pointer
    mutable std::vector<BuiltinCall> all_;  // All(), made up to the calls so far
};

// A file of the save area as a test reads it.
struct SavedFile {
    bool exists = false;
    std::string text;
    bool Contains(const std::string& part) const { return exists && text.find(part) != std::string::npos; }
};

class GameHarness {
public:
    explicit GameHarness(HarnessOptions options = {});
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // True when the game loaded and started (a failure is also reported to
    // the test).
    bool Started() const { return started_; }
    // True while the game runs: a game end, a fatal error or a load failure
    // stops it, and Step then runs nothing.
    bool Running() const;

    // Runs frames as the main loop does (input, step, draw), while the game
    // runs; answers the frames run.
    int Step(int frames = 1);
    // Runs the main loop itself until the game ends or `maxFrames` frames
    // have run (the frame-limit hook); answers the frames run. A game the
    // limit stopped goes on with the next Step.
    int64_t RunUntilEnd(int64_t maxFrames);
    // Moves to a room as the end of a frame does after room_goto: the room's
    // end events, then the new room's start. A room that does not exist is
    // the engine's fatal error.
    void Goto(int32_t room);
    // The current room's index (-1 without one).
    int32_t Room() const;

    // Keyboard (virtual-key codes, vk::), between frames.
    void Press(int key);
    void Release(int key);
    // Press, one frame, release, one frame.
    void Tap(int key);
    // Mouse, in window pixels; buttons 1 left, 2 right, 3 middle.
    void MouseTo(int x, int y);
    void MouseDown(int button);
    void MouseUp(int button);
    // Down, one frame, up, one frame.
    void Click(int button);
    void Wheel(bool up);
    // Gamepad in slot 0 (HarnessOptions::gamepad); buttons and axes by
    // their gp_ numbers (k::gp_face1 ...), axes from -1 to 1. The device
    // reports the change; the pad reads it in the next frame's input step.
    void PadDown(int gpButton);
    void PadUp(int gpButton);
    void PadAxis(int gpAxis, double value);

    // Game globals (v::).
    gs::Val Global(gs::GameVar v) const;
    void SetGlobal(gs::GameVar v, const gs::Val& value);
    // Calls a builtin by its registered name, as code outside any instance
    // would (self and other are none); the engine's checks and messages.
    gs::Val Call(const char* builtin, std::initializer_list<gs::Val> args = {});
    // Instances, through the builtins: how many of an object (its children
    // included) there are, the n-th of them (noone, -4, past the last), all
    // of them in the engine's order, and a new one at (x, y) and depth.
    int Count(int32_t object);
    int32_t Find(int32_t object, int n = 0);
    std::vector<int32_t> All(int32_t object);
    int32_t Create(int32_t object, double depth = 0, double x = 0, double y = 0);

    // Everything the main console got since the harness started.
    std::string Log() const;
    // The texts of the error reports shown ("ERROR!!! :: <text>"), in order.
    std::vector<std::string> Errors() const;
    // The exit statuses the engine asked for (a fatal error ends the
    // process in the real runner; here the request is only recorded).
    const std::vector<int>& ExitRequests() const { return exits_; }
    CallLog& Calls() { return calls_; }
    RecordingGL& GL();

    // The save-area file of a name as game code names it ("user-default/
    // save.ini"); exists false when there is none.
    SavedFile SaveFile(const std::string& name) const;
    const std::string& Home() const { return home_; }
    // The id a fixture instance got for its local name (-1 for none).
    int32_t FixtureId(int32_t localId) const;

private:
    struct Platform;
    void Start();
    void Finish();

    HarnessOptions options_;
    bool started_ = false;
    std::string dir_, home_, savedHome_, savedCwd_;
    bool hadHome_ = false, homeSwapped_ = false;
    std::vector<std::pair<int32_t, int32_t>> fixtureIds_;  // local name -> id
    CallLog calls_;
    std::vector<int> exits_;
    std::unique_ptr<Platform> platform_;
};

}  // namespace harness
