/*
 * Runs the packed game inside the test process with no real window, sound library or input device.
 * Tests can step frames, inject key, mouse and gamepad input, read and set globals, call builtins,
 * and read what the game logged and which builtins it called. Start, run by the constructor,
 * builds a fresh temporary folder from the bundle, splicing in a fixture room when one is asked
 * for. It then swaps HOME, the working folder and the main console, and installs the headless
 * window, recording graphics, silent sound and the HarnessPad device as engine hooks before
 * running the engine's startup pass. Finish, run by the destructor, ends the game and undoes those
 * swaps and hooks, and the CallLog gets every builtin call through the observer set in between.
 */
#include "tests/game/harness/game_harness.h"

#include <gtest/gtest.h>
#include <linux/input.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/audio/audio.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/platform/evdev_io.h"
#include "engine/platform/evdev_joystick.h"
#include "engine/platform/io_input.h"
#include "engine/platform/window.h"
#include "engine/room/room.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/lifecycle.h"
#include "engine/runner/main_loop.h"
#include "engine/services/room_goto.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/runner/runner_flags.h"
#include "engine/runner/startup.h"
#include "engine/runner/test_hooks.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/compiled_code.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "game/game_descriptor.h"
#include "tools/gamepack/form_writer.h"

#ifndef GAME_HARNESS_DATA_DIR
#error "GAME_HARNESS_DATA_DIR names the folder the build packs game.unx into"
#endif

namespace fs = std::filesystem;

// Lets gtest print a Val in failure messages: text in quotes, any numeric or boolean kind as its
// real value, and any other kind as its kind name in angle brackets.
void gs::PrintTo(const Val& value, std::ostream* os) {
    const ScriptValue* v = value.raw();
    // Text is tested first, so a string value never reaches the numeric branch.
    if (const char* text = value.text()) {
        *os << '"' << text << '"';
    } else if (v->is(ValueKind::Real) || v->is(ValueKind::Int32) || v->is(ValueKind::Int64) || v->is(ValueKind::Bool)) {
        *os << ScriptValue_ToReal(v);
    } else {
        *os << "<" << ScriptValue_KindName(v) << ">";
    }
}

namespace harness {

namespace {

// The one live harness: the constructor refuses a second, and a destructor tears down only when it
// finds itself here.
GameHarness* g_Active = nullptr;
// Points at the active harness's exits_ from Start to Finish, so the plain-function exit hooks can
// record statuses; outside that span it is null and RecordExit drops them.
std::vector<int>* g_Exits = nullptr;

// A console piece starting with this is also kept as an error, with the prefix and one trailing
// newline taken off.
constexpr const char* kErrorPrefix = "ERROR!!! :: ";

// The folder holding game.unx and the audio group files beside it: the
// build's, unless GAME_HARNESS_DATA names another.
std::string DataDir() {
    // An unset or empty GAME_HARNESS_DATA falls back to the build's folder.
    const char* dir = std::getenv("GAME_HARNESS_DATA");
    return dir && *dir ? dir : GAME_HARNESS_DATA_DIR;
}

void RecordExit(int status) {
    if (g_Exits) g_Exits->push_back(status);
}

// ---- The window stand-in ---------------------------------------------------

// A window of the requested size on a larger monitor, with the input focus.
// Nothing is double-buffered: there is no buffer to swap.
void HeadlessWindow(int32_t width, int32_t height) {
    // Starts from the current metrics, so every field not set below keeps its value.
    WindowMetrics m = Window_Metrics();
    // The monitor is at least 1920 x 1080; a 2560 x 1440 request gets a monitor of exactly that
    // size.
    m.display.width = std::max(1920, width);
    m.display.height = std::max(1080, height);
    m.dpiX = m.dpiY = 96.0f;
    // The device size as a configure event of the real window gives it (the
    // screen reads, screen_save among them, go by it).
    m.device = m.realDevice = m.client = m.window = WindowSize{width, height};
    m.appSurface = AppSurfaceRect{0, 0, width, height};
    m.lastSet = WindowSize{width, height};
    m.pending = WindowSize{-1, -1};
    // With the focus held, WarpPointer below moves the injected pointer.
    m.hasFocus = true;
    m.focusLost = false;
    m.fullscreen = false;
    m.doubleBuffered = false;
    Window_SetMetrics(m);
}

// What the device asks of the window: the stand-in's sizes and the injected
// pointer.
void MonitorSize(int32_t* w, int32_t* h) {
    *w = Window_DisplaySize().width;
    *h = Window_DisplaySize().height;
}
void ClientSize(int32_t* w, int32_t* h) {
    *w = Window_ClientSize().width;
    *h = Window_ClientSize().height;
}
bool Fullscreen() { return Window_GetFullscreen(); }
void NoCursor() {}
// The screen is re-created at the new window size only when a pending size was applied; the reset
// always reports success.
bool ResetWindow() {
    if (Window_ApplyPendingSize()) Screen_Create(Window_Size().width, Window_Size().height);
    return true;
}
// Reads the pointer that MouseTo and WarpPointer inject into the live input state, so it never
// fails.
bool PointerPosition(int32_t* x, int32_t* y) {
    *x = IO_LiveState().pointerX;
    *y = IO_LiveState().pointerY;
    return true;
}
// HeadlessWindow gives the window the focus, so warps land unless something later takes the focus
// away.
void WarpPointer(int32_t x, int32_t y) {
    if (Window_HasFocus()) IO_SetPointer(x, y);
}
void SwapInterval(int32_t) {}
void RequestReset() { Window_RequestDisplayReset(); }

// PointerPosition fills both the sixth slot and the last one of the host table.
const DisplayHost kHeadlessHost{MonitorSize,     ClientSize,  Fullscreen,   NoCursor,     ResetWindow,
                                PointerPosition, WarpPointer, SwapInterval, RequestReset, PointerPosition};

// Copied from the options in Start before the device is created, and read by HeadlessGraphics when
// the runner initialises graphics.
bool g_RecordGl = false;

// The device on the recording GL table, with the stand-in as its window.
bool HeadlessGraphics(unsigned long, int32_t width, int32_t height, uint32_t infoFlags) {
    // Reset before installing, so records from an earlier harness in the same process do not carry
    // over.
    Recorder().Reset();
    Recorder().recordCalls = g_RecordGl;
    Recorder().keepTexels = g_RecordGl;
    Recorder().Install();  // a table that keeps no texels: images are not decoded
    Display_SetHost(&kHeadlessHost);
    return GR_D3D_Init(0, width, height, infoFlags);
}

// No system sound library: the mixer falls back to its silent device.
const char* const kNoSoundLibrary[] = {"libgame-harness-has-no-openal.so"};

// ---- The gamepad -----------------------------------------------------------

// One X360 pad at /dev/input/event0 (when plugged in): its buttons, sticks,
// triggers and hat as the kernel's driver reports them, so the engine's
// built-in mapping for it applies. Changes wait as events for the next read.
class HarnessPad : public EvdevIO {
public:
    // An arbitrary descriptor: every method that takes an fd answers only for this one and returns
    // -1 for any other.
    static constexpr int kFd = 7001;
    static constexpr const char* kPath = "/dev/input/event0";

    // False makes Open and PathExists fail for the pad's path, so the engine finds no device;
    // Start sets it from the gamepad option.
    bool plugged = false;

    int Open(const char* path) override { return plugged && std::strcmp(path, kPath) == 0 ? kFd : -1; }
    void Close(int) override {}
    bool PathExists(const char* path) override { return plugged && std::strcmp(path, kPath) == 0; }
    // Answers the bitmask queries: type 0 lists the event types, EV_KEY the buttons, EV_ABS the
    // axes and both hats. Code n sets bit n % 8 of byte n / 8, so code 10 sets bit 2 of byte 1.
    int GetBits(int fd, int type, void* out, int size) override {
        if (fd != kFd) return -1;
        uint8_t bits[96] = {};
        auto set = [&bits](int n) { bits[n / 8] |= static_cast<uint8_t>(1u << (n % 8)); };
        if (type == 0) {
            set(EV_SYN);
            set(EV_KEY);
            set(EV_ABS);
        } else if (type == EV_KEY) {
            for (int code : kButtons) set(code);
        } else if (type == EV_ABS) {
            for (int code : kAxes) set(code);
            set(ABS_HAT0X);
            set(ABS_HAT0Y);
        }
        // Returns the number of bytes copied: the key mask is cut at 96 bytes and the others at 8,
        // and never more than the caller's size.
        const int n = std::min(size, type == EV_KEY ? 96 : 8);
        std::memcpy(out, bits, static_cast<size_t>(n));
        return n;
    }
    // Fixed bus, vendor, product and version values, so the engine's built-in mapping for this pad
    // applies.
    int GetId(int fd, input_id* out) override {
        if (fd != kFd) return -1;
        *out = input_id{};
        out->bustype = BUS_USB;
        out->vendor = 0x045e;
        out->product = 0x028e;
        out->version = 0x0114;
        return 0;
    }
    // Returns the name's length with its terminator; a short buffer gets a truncated name and the
    // truncated length.
    int GetName(int fd, char* out, int size) override {
        if (fd != kFd || size <= 0) return -1;
        std::snprintf(out, static_cast<size_t>(size), "%s", "Microsoft X-Box 360 pad");
        return static_cast<int>(std::strlen(out)) + 1;
    }
    // Hats range from -1 to 1 and report the value last pushed; the six listed axes use the full
    // signed 16-bit range; any other code fails.
    int GetAbs(int fd, int code, input_absinfo* out) override {
        if (fd != kFd) return -1;
        *out = input_absinfo{};
        if (code == ABS_HAT0X || code == ABS_HAT0Y) {
            out->minimum = -1;
            out->maximum = 1;
            out->value = code == ABS_HAT0X ? hatX_ : hatY_;
            return 0;
        }
        if (std::find(std::begin(kAxes), std::end(kAxes), code) == std::end(kAxes)) return -1;
        out->minimum = -32768;
        out->maximum = 32767;
        out->value = AxisValue(code);
        return 0;
    }
    int SetNonBlocking(int) override { return 0; }
    // Moves as many whole queued events as the buffer holds: five queued and room for three
    // returns 3 events' bytes and leaves two for the next read. An empty queue returns -1.
    long Read(int fd, void* out, size_t size) override {
        if (fd != kFd || pending_.empty()) return -1;
        const size_t n = std::min(pending_.size(), size / sizeof(input_event));
        auto* events = static_cast<input_event*>(out);
        for (size_t i = 0; i < n; ++i) {
            events[i] = pending_.front();
            pending_.pop_front();
        }
        return static_cast<long>(n * sizeof(input_event));
    }

    // gp_ button numbers in the mapped order: a, b, x, y, shoulders,
    // triggers, guide (gp_select), start, sticks, then the four hat ways.
    void Button(int gpButton, bool down) {
        // The button's offset from gp_face1 picks its place in kCodes: offsets 6 and 7 are the
        // triggers, sent as axes. Offsets 12 and 13 put -1 or +1 on the vertical hat, and 14 and
        // 15 put -1 or +1 on the horizontal one. Releasing either way of a hat sets that axis back
        // to 0.
        const int i = gpButton - static_cast<int>(k::gp_face1);
        static const int kCodes[12] = {BTN_A, BTN_B,  BTN_X,    BTN_Y,     BTN_TL,     BTN_TR,
                                       ABS_Z, ABS_RZ, BTN_MODE, BTN_START, BTN_THUMBL, BTN_THUMBR};
        if (i < 0 || i > 15) {
            ADD_FAILURE() << "not a gp_ button: " << gpButton;
            return;
        }
        if (i == 6 || i == 7) {
            // A pressed trigger sits at the top of its range and a released one at the bottom,
            // which is where AxisValue says untouched triggers rest.
            Abs(kCodes[i], down ? 32767 : -32768);
        } else if (i < 12) {
            Push(EV_KEY, kCodes[i], down ? 1 : 0);
        } else if (i < 14) {
            hatY_ = down ? (i == 12 ? -1 : 1) : 0;
            Push(EV_ABS, ABS_HAT0Y, hatY_);
        } else {
            hatX_ = down ? (i == 14 ? -1 : 1) : 0;
            Push(EV_ABS, ABS_HAT0X, hatX_);
        }
        // Each change ends with a report marker so the engine reads it as one complete update.
        Push(EV_SYN, SYN_REPORT, 0);
    }
    // The value is clamped to -1 to 1 and scaled by 32767, truncating: 0.5 becomes 16383 and -1
    // becomes -32767, not the range's -32768.
    void Axis(int gpAxis, double value) {
        static const int kStickCodes[4] = {ABS_X, ABS_Y, ABS_RX, ABS_RY};
        const int i = gpAxis - static_cast<int>(k::gp_axislh);
        if (i < 0 || i > 3) {
            ADD_FAILURE() << "not a gp_ axis: " << gpAxis;
            return;
        }
        const double clamped = std::clamp(value, -1.0, 1.0);
        Abs(kStickCodes[i], static_cast<int>(clamped * 32767.0));
        Push(EV_SYN, SYN_REPORT, 0);
    }

private:
    static constexpr int kButtons[] = {BTN_A,      BTN_B,     BTN_X,    BTN_Y,      BTN_TL,    BTN_TR,
                                       BTN_SELECT, BTN_START, BTN_MODE, BTN_THUMBL, BTN_THUMBR};
    // The six axes GetAbs gives the full 16-bit range; the hats are answered apart.
    static constexpr int kAxes[] = {ABS_X, ABS_Y, ABS_Z, ABS_RX, ABS_RY, ABS_RZ};

    // An axis never moved reports its rest position.
    int AxisValue(int code) const {
        auto it = axes_.find(code);
        if (it != axes_.end()) return it->second;
        return code == ABS_Z || code == ABS_RZ ? -32768 : 0;  // triggers rest at their low end
    }
    // Stores the value as well as queuing it, so a later GetAbs agrees with the event the engine
    // reads.
    void Abs(int code, int value) {
        axes_[code] = value;
        Push(EV_ABS, code, value);
    }
    void Push(int type, int code, int value) {
        input_event e{};
        e.type = static_cast<uint16_t>(type);
        e.code = static_cast<uint16_t>(code);
        e.value = value;
        pending_.push_back(e);
    }

    // First in, first out: Button and Axis append, and Read drains from the front.
    std::deque<input_event> pending_;
    std::map<int, int> axes_;
    int hatX_ = 0, hatY_ = 0;
};

// ---- The main console ------------------------------------------------------

// Keeps everything the main console gets (sound threads write too, so it
// takes a lock); the error reports are also kept apart.
struct HarnessConsole : tagIConsole {
    // Formats twice: once to measure, once into the string. The va_copy is needed because the
    // first vsnprintf uses up the argument list.
    int Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        const int n = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        std::string piece;
        if (n > 0) {
            // One byte more for the terminator vsnprintf writes, trimmed off afterwards.
            piece.resize(static_cast<size_t>(n) + 1);
            std::vsnprintf(piece.data(), piece.size(), format, again);
            piece.resize(static_cast<size_t>(n));
        }
        va_end(again);
        // Formatting runs outside the lock; only the appends are guarded, since sound threads
        // write as well.
        std::lock_guard<std::mutex> lock(mutex);
        text += piece;
        // Only a piece whose own text starts with the prefix is kept as an error.
        if (piece.rfind(kErrorPrefix, 0) == 0) {
            std::string message = piece.substr(std::strlen(kErrorPrefix));
            if (!message.empty() && message.back() == '\n') message.pop_back();
            errors.push_back(std::move(message));
        }
        // Returns the formatted length; when formatting fails the negative result comes back and
        // nothing is appended.
        return n;
    }

    // Mutable so the const Log and Errors can lock it.
    mutable std::mutex mutex;
    std::string text;
    std::vector<std::string> errors;
};

// ---- Fixture rooms ---------------------------------------------------------

uint32_t GetU32(const std::vector<uint8_t>& f, size_t at) {
    // memcpy reads unaligned offsets in host byte order.
    uint32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}
void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v) { std::memcpy(f.data() + at, &v, 4); }

// Data offset of the first chunk with this id (0 when none).
size_t FindChunk(const std::vector<uint8_t>& f, size_t from, const char* id) {
    // Each chunk is a 4-byte id, a 4-byte length and its data. A chunk at 8 with length 100 is
    // followed by one at 116. Callers start at 8, past the FORM header, so a real data offset is
    // never 0.
    size_t pos = from;
    while (pos + 8 <= f.size()) {
        const uint32_t length = GetU32(f, pos + 4);
        if (std::memcmp(f.data() + pos, id, 4) == 0) return pos + 8;
        pos += 8 + static_cast<size_t>(length);
    }
    return 0;
}

// The packed game with one room replaced: the new room's entry and its
// strings are appended as chunks that the loader skips ("DAFL"), laid out
// for their place at the end of the file, and the room table's entry points
// at it; every other byte stays. Fixture instances get fresh ids above the
// game's last one, which the header then names.
bool ReplaceRoom(std::vector<uint8_t>& file, const FixtureRoom& fixture, std::vector<std::pair<int32_t, int32_t>>* ids,
                 std::string* error) {
    if (file.size() < 16 || std::memcmp(file.data(), "FORM", 4) != 0) {
        *error = "game.unx is no FORM file";
        return false;
    }
    const size_t header = FindChunk(file, 8, "GEN8");
    const size_t rooms = FindChunk(file, 8, "ROOM");
    if (header == 0 || rooms == 0) {
        *error = "game.unx has no GEN8 or ROOM chunk";
        return false;
    }
    // The ROOM data begins with a room count followed by one 4-byte entry offset per room.
    const uint32_t count = GetU32(file, rooms);
    if (fixture.room < 0 || static_cast<uint32_t>(fixture.room) >= count) {
        *error = "no room " + std::to_string(fixture.room) + " to replace (the game has " + std::to_string(count) + ")";
        return false;
    }
    // Room 2's entry offset sits at rooms + 4 + 8.
    const size_t slot = rooms + 4 + 4 * static_cast<size_t>(fixture.room);
    const uint32_t realEntry = GetU32(file, slot);
    // An entry's first word is the offset of the room's name; a zero entry gives no name.
    const uint32_t nameOffset = realEntry ? GetU32(file, realEntry) : 0;

    gamepack::RoomDesc desc = fixture.desc;
    desc.present = true;
    // The name is read from the packed file, and a non-zero offset past its end is ignored.
    if (nameOffset != 0 && nameOffset < file.size())
        desc.name = reinterpret_cast<const char*>(file.data() + nameOffset);
    desc.physicsFields = file[header + 1] >= 6;

    // With a last id of 100050 and three fixture instances, they become 100051 to 100053, and the
    // header then names 100053.
    const int32_t lastId = static_cast<int32_t>(GetU32(file, header + 12));
    std::map<int32_t, int32_t> renamed;
    for (size_t i = 0; i < desc.instances.size(); ++i) {
        const int32_t local = desc.instances[i].id;
        const int32_t id = lastId + 1 + static_cast<int32_t>(i);
        // Two instances with the same local id would make the renaming ambiguous, so the room is
        // refused.
        if (!renamed.emplace(local, id).second) {
            *error = "the fixture room names two instances " + std::to_string(local);
            return false;
        }
        desc.instances[i].id = id;
        // These local-to-real pairs are what FixtureId later answers from.
        ids->emplace_back(local, id);
    }
    // Layers list instances by local id, so each is renamed the same way; an id the room does not
    // place fails the whole replacement.
    for (gamepack::RoomLayerDesc& layer : desc.layers) {
        for (int32_t& id : layer.instances) {
            auto it = renamed.find(id);
            if (it == renamed.end()) {
                *error = "layer \"" + layer.name + "\" lists instance " + std::to_string(id) +
                         ", which the room does not place";
                return false;
            }
            id = it->second;
        }
    }
    PutU32(file, header + 12, static_cast<uint32_t>(lastId + static_cast<int32_t>(desc.instances.size())));

    // The writer gets room + 1 entries, so the fixture lands in its own table slot and the earlier
    // slots stay absent.
    std::vector<gamepack::RoomDesc> list(static_cast<size_t>(fixture.room) + 1);
    for (gamepack::RoomDesc& r : list) r.present = false;
    list.back() = std::move(desc);
    gamepack::FormWriter w;
    gamepack::WriteROOM(w, list);
    // Laid out as if the tail begins at the end of the file, so the offsets inside it are right
    // once it is appended.
    std::vector<uint8_t> tail = w.FinishChunksAt(file.size());
    // The new entry's offset is read past the tail's 8-byte chunk header and 4-byte count, at the
    // fixture room's slot.
    const uint32_t entry = GetU32(tail, 8 + 4 + 4 * static_cast<size_t>(fixture.room));
    // Every chunk of the tail is renamed, not just the first, so the loader skips all of it.
    for (size_t pos = 0; pos + 8 <= tail.size(); pos += 8 + static_cast<size_t>(GetU32(tail, pos + 4)))
        std::memcpy(tail.data() + pos, "DAFL", 4);

    // The game's own entry bytes stay in the file, but the table no longer points at them.
    PutU32(file, slot, entry);
    file.insert(file.end(), tail.begin(), tail.end());
    // The FORM length counts everything after its own 8-byte header.
    PutU32(file, 4, static_cast<uint32_t>(file.size() - 8));
    return true;
}

std::string ReadText(const fs::path& path, bool* exists) {
    // A file that cannot be opened gives false in exists and an empty string.
    std::ifstream in(path, std::ios::binary);
    *exists = static_cast<bool>(in);
    if (!in) return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

// ---- Fixture room helpers ----------------------------------------------------

gamepack::RoomDesc NewFixtureRoom() {
    // A 1280 x 720 room with one view of the same size and one instance layer, which PlaceInstance
    // fills.
    gamepack::RoomDesc r;
    r.width = 1280;
    r.height = 720;
    r.speed = 60;
    r.colour = 0xFFFFFFFFu;
    r.flags = 1;  // views enabled
    gamepack::RoomViewDesc view;
    view.visible = true;
    view.wview = view.wport = 1280;
    view.hview = view.hport = 720;
    r.views = {view};
    gamepack::RoomLayerDesc layer;
    layer.name = lay::Instances;
    layer.id = 1000001;
    layer.type = 2;
    layer.depth = 0;
    r.layers = {layer};
    return r;
}

gamepack::RoomInstanceDesc& PlaceInstance(gamepack::RoomDesc& room, int32_t object, int32_t x, int32_t y,
                                          int32_t localId) {
    // Zero picks one more than the largest id placed so far: with ids 1 and 4 placed, the new one
    // gets 5.
    if (localId == 0) {
        localId = 1;
        for (const gamepack::RoomInstanceDesc& p : room.instances) localId = std::max(localId, p.id + 1);
    }
    gamepack::RoomInstanceDesc p;
    p.object = object;
    p.x = x;
    p.y = y;
    p.id = localId;
    room.instances.push_back(p);
    // Only the first instance layer (type 2) gets the id; a room without one places the instance
    // on no layer.
    for (gamepack::RoomLayerDesc& layer : room.layers) {
        if (layer.type != 2) continue;
        layer.instances.push_back(localId);
        break;
    }
    // The reference is into room.instances, so the next push_back into that vector can invalidate
    // it.
    return room.instances.back();
}

// ---- The call log ------------------------------------------------------------

uint32_t CallLog::NameIndex(const char* name) {
    // A null name is logged as the empty name.
    if (name == nullptr) name = "";
    // Builtin names are the registry's own strings: the pointer finds a name
    // seen before without comparing text.
    if (const auto it = nameCache_.find(name); it != nameCache_.end()) return it->second;
    // On a cache miss the text is compared, so two different pointers to the same name share one
    // index.
    uint32_t index = 0;
    while (index < names_.size() && names_[index] != name) ++index;
    if (index == names_.size()) names_.emplace_back(name);
    nameCache_.emplace(name, index);
    return index;
}

// A linear search by text; -1 means the name was never logged, and Count and Named then answer
// empty.
int32_t CallLog::FindName(const std::string& name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int32_t>(i);
    return -1;
}

// The first call reserves large buffers so the log rarely regrows while the game runs. Each record
// keeps its name index, its first argument's place in args_ and its argument count.
void CallLog::OnBuiltinCall(const char* name, int32_t argc, const ScriptValue* const* args) {
    if (records_.capacity() == 0) {
        records_.reserve(1u << 16);
        args_.reserve(1u << 17);
    }
    const Record r{NameIndex(name), static_cast<uint32_t>(args_.size()), static_cast<uint32_t>(argc > 0 ? argc : 0)};
    for (int32_t i = 0; i < argc; ++i) {
        const ScriptValue* v = args[i];
        // Kind 0 is a number in real, 1 is text, and 2 is any other kind, stored as its kind name;
        // both string kinds go into text_ as an offset and a length.
        RawArg a{0, 0.0, 0, 0};
        const char* text = ScriptValue_Text(v);
        if (text != nullptr) {
            a.kind = 1;
        } else if (v->is(ValueKind::Real) || v->is(ValueKind::Int32) || v->is(ValueKind::Int64) ||
                   v->is(ValueKind::Bool)) {
            a.real = ScriptValue_ToReal(v);
        } else {
            a.kind = 2;
            text = ScriptValue_KindName(v);
        }
        if (text != nullptr) {
            a.text = static_cast<uint32_t>(text_.size());
            a.length = static_cast<uint32_t>(std::strlen(text));
            text_.append(text, a.length);
        }
        args_.push_back(a);
    }
    records_.push_back(r);
}

// Expands one flat record back into a BuiltinCall with owned strings.
BuiltinCall CallLog::Make(const Record& r) const {
    BuiltinCall call;
    call.name = names_[r.name];
    call.args.resize(r.count);
    for (uint32_t i = 0; i < r.count; ++i) {
        const RawArg& a = args_[r.first + i];
        BuiltinCall::Arg& out = call.args[i];
        out.isText = a.kind == 1;
        out.real = a.real;
        if (a.kind != 0) out.text.assign(text_, a.text, a.length);
    }
    return call;
}

// all_ is extended only by the records not yet expanded, so repeated calls stay cheap; a later
// call can reallocate it and invalidate the returned reference.
const std::vector<BuiltinCall>& CallLog::All() const {
    all_.reserve(records_.size());
    for (size_t i = all_.size(); i < records_.size(); ++i) all_.push_back(Make(records_[i]));
    return all_;
}

// Clearing all_ along with the records keeps All's expanded prefix in step; names_ and the cache
// are kept, so name indices stay stable.
void CallLog::Clear() {
    records_.clear();
    args_.clear();
    text_.clear();
    all_.clear();
}

int CallLog::Count(const std::string& name) const {
    const int32_t index = FindName(name);
    if (index < 0) return 0;
    return static_cast<int>(std::count_if(records_.begin(), records_.end(),
                                          [index](const Record& r) { return r.name == static_cast<uint32_t>(index); }));
}

// Every call returns fresh copies, in the order the calls were made.
std::vector<BuiltinCall> CallLog::Named(const std::string& name) const {
    std::vector<BuiltinCall> out;
    const int32_t index = FindName(name);
    if (index < 0) return out;
    for (const Record& r : records_)
        if (r.name == static_cast<uint32_t>(index)) out.push_back(Make(r));
    return out;
}

std::vector<std::string> CallLog::Names() const {
    std::vector<std::string> out;
    out.reserve(records_.size());
    for (const Record& r : records_) out.push_back(names_[r.name]);
    return out;
}

// ---- The harness -------------------------------------------------------------

struct GameHarness::Platform {
    // The objects engine hooks point at while the harness lives: the console, the pad and the
    // compiled-code descriptor.
    HarnessConsole console;
    tagIConsole* savedConsole = nullptr;
    HarnessPad pad;
    CompiledCodeDescriptor descriptor{};
};

GameHarness::GameHarness(HarnessOptions options) : options_(std::move(options)), platform_(new Platform) {
    // A second harness records a failure and never starts; since g_Active still names the first
    // one, its destructor does nothing.
    if (g_Active != nullptr) {
        ADD_FAILURE() << "one GameHarness at a time: the engine's state is the process's";
        return;
    }
    g_Active = this;
    Start();
}

GameHarness::~GameHarness() {
    // Only the harness that registered itself tears the engine down.
    if (g_Active != this) return;
    Finish();
    g_Active = nullptr;
}

void GameHarness::Start() {
    // A fresh folder per harness: the working folder with the bundle
    // ("assets/": the packed game and its audio group files) and HOME.
    const char* base = std::getenv("RUNNER_TEST_TMP");
    // mkdtemp replaces the X's in place, so pattern becomes the new folder's path.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/game_harness.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a folder from " << pattern;
        return;
    }
    dir_ = pattern;
    home_ = dir_ + "/home";
    std::error_code ec;
    fs::create_directories(home_, ec);
    fs::create_directories(dir_ + "/assets", ec);
    const fs::path data = DataDir();
    if (!fs::exists(data / "game.unx")) {
        ADD_FAILURE() << "no packed game at " << (data / "game.unx") << " (the build packs it)";
        return;
    }
    for (const fs::directory_entry& e : fs::directory_iterator(data, ec)) {
        // With a fixture room, game.unx is not linked, because a rewritten copy is written in its
        // place below.
        if (e.path().filename() == "game.unx" && options_.room) continue;
        const fs::path to = fs::path(dir_) / "assets" / e.path().filename();
        fs::create_symlink(fs::absolute(e.path()), to, ec);
        if (ec) fs::copy_file(e.path(), to, ec);  // a folder without links
    }
    if (options_.room) {
        bool exists = false;
        const std::string packed = ReadText(data / "game.unx", &exists);
        std::vector<uint8_t> file(packed.begin(), packed.end());
        std::string error;
        if (!ReplaceRoom(file, *options_.room, &fixtureIds_, &error)) {
            ADD_FAILURE() << "fixture room: " << error;
            return;
        }
        std::ofstream out(fs::path(dir_) / "assets" / "game.unx", std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out) {
            ADD_FAILURE() << "cannot write the fixture game";
            return;
        }
    }

    // HOME is saved, including whether it was set at all, so Finish can restore or unset it.
    const char* home = std::getenv("HOME");
    hadHome_ = home != nullptr;
    if (home) savedHome_ = home;
    setenv("HOME", home_.c_str(), 1);
    homeSwapped_ = true;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) != nullptr) savedCwd_ = cwd;
    // Each early return leaves what is already set for Finish, which checks what Start got
    // through, and started_ false keeps Step from running frames.
    if (chdir(dir_.c_str()) != 0) {
        ADD_FAILURE() << "cannot enter " << dir_;
        return;
    }

    Platform& p = *platform_;
    // The console is swapped before any engine code runs, so the whole startup lands in Log.
    p.savedConsole = MainConsole;
    MainConsole = &p.console;

    // Frames run without pacing, and the seed and dialog answer come from the options.
    TestHookOverrides hooks;
    hooks.noPacing = true;
    hooks.seed = options_.seed;
    hooks.dialogAnswer = options_.dialogAnswer;
    TestHooks_SetOverrides(hooks);
    g_RecordGl = options_.recordGl;
    Runner_SetWindowCreate(HeadlessWindow);
    Runner_SetGraphicsInit(HeadlessGraphics);
    Sound_SetSystemLibraryNames(kNoSoundLibrary, 1);
    p.pad.plugged = options_.gamepad;
    Evdev_SetIO(&p.pad);
    // Exit statuses reported by the error path or the game file are recorded instead of ending the
    // process.
    g_Exits = &exits_;
    Error_SetExitHook(RecordExit);
    GameFile_SetExitHook(RecordExit);
    gs::SetCallObserver(&calls_);
    LoadSave_ResetSaveDirectory();

    // The pass as the process entry runs it, without the splash: the
    // options, the lifecycle's inits, the load, the window and the device,
    // the game's start in its first room.
    CompiledCode_FillDescriptor(&p.descriptor);
    GameFile_SetCompiledGame(p.descriptor);
    CommandLine_Parse("-game game.unx");
    g_RunnerFlags.restartRequested = 0;
    Runner_Init();
    Runner_Start();
    // The process's very first latch hands the step state over to the live
    // state, dropping what was injected before it; take it now, so input
    // given before the first Step counts in every harness, first or not.
    IO_Latch();
    // The harness counts as started only when the game runs, nothing has exited and a room is
    // current.
    started_ = g_RunState.running && exits_.empty() && Room_CurrentIndex >= 0;
    if (!started_) ADD_FAILURE() << "the game did not start:\n" << Log();
}

void GameHarness::Finish() {
    // The observer goes first, so the builtins called during teardown are not logged.
    gs::SetCallObserver(nullptr);
    Platform& p = *platform_;
    if (p.savedConsole != nullptr) {
        // The end of the pass, as the process entry runs it; the lifecycle's
        // reset takes the place of its finalisers (nothing is written).
        Run_GameEnd();
        Runner_EndServices();
        // The device slots keep their files across passes: close them while
        // the harness's devices are still the ones installed.
        Evdev_ResetSlots();
        Lifecycle_ResetAll();
        Window_Destroy();
        Run_ReleaseState();
        LoadSave_ResetSaveDirectory();
        IO_ResetState();
        // The recorder is replaced by a default one, so the next harness starts from an empty
        // record.
        Recorder() = RecordingGL{};

        if (::testing::Test::HasFailure()) {
            // The end of the log tells what the game did last.
            const std::string log = Log();
            // When the test failed, at most the last 6000 bytes of the log are printed before the
            // console is given back.
            const size_t keep = 6000;
            std::printf("---- game log (last %zu bytes) ----\n%s\n----\n", std::min(keep, log.size()),
                        log.size() > keep ? log.c_str() + log.size() - keep : log.c_str());
        }
        MainConsole = p.savedConsole;
    }
    // The hooks are cleared even when Start stopped early, since clearing one never installed does
    // no harm here.
    TestHooks_ClearOverrides();
    Runner_SetWindowCreate(nullptr);
    Runner_SetGraphicsInit(nullptr);
    Sound_SetSystemLibraryNames(nullptr, 0);
    Evdev_SetIO(nullptr);
    Error_SetExitHook(nullptr);
    GameFile_SetExitHook(nullptr);
    g_Exits = nullptr;

    // The old working folder is entered before the temporary one is removed.
    if (!savedCwd_.empty() && chdir(savedCwd_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << savedCwd_;
    if (homeSwapped_) {
        if (hadHome_) {
            setenv("HOME", savedHome_.c_str(), 1);
        } else {
            unsetenv("HOME");
        }
    }
    if (!dir_.empty()) {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
}

bool GameHarness::Running() const { return started_ && g_RunState.running; }

// Returns the frames actually run: Step(5) on a game that stops during its second frame returns 2.
int GameHarness::Step(int frames) {
    int run = 0;
    for (; run < frames && Running(); ++run) MainLoop_Pass();
    return run;
}

// The frame limit is installed only for this run and taken out afterwards, so later Steps have
// none.
int64_t GameHarness::RunUntilEnd(int64_t maxFrames) {
    if (maxFrames <= 0) {
        ADD_FAILURE() << "RunUntilEnd needs a frame limit";
        return 0;
    }
    if (!Running()) return 0;
    TestHookOverrides hooks;
    hooks.noPacing = true;
    hooks.seed = options_.seed;
    hooks.dialogAnswer = options_.dialogAnswer;
    hooks.maxFrames = maxFrames;
    TestHooks_SetOverrides(hooks);
    const int64_t before = MainLoop_FramesRun();
    MainLoop_Run();
    hooks.maxFrames.reset();
    TestHooks_SetOverrides(hooks);
    const int64_t run = MainLoop_FramesRun() - before;
    // Stopped by the limit, not by the game: it goes on with the next Step.
    if (run >= maxFrames && g_RunState.newRoom != ROOM_GAME_END && g_RunState.newRoom != ROOM_ABORT && exits_.empty())
        g_RunState.running = true;
    return run;
}

// The room switch happens at once instead of at the next frame, so the test sees the new room
// straight after the call.
void GameHarness::Goto(int32_t room) {
    if (!Running()) return;
    Room_Goto(room);
    if (g_RunState.newRoom >= 0) {
        Room_Switch(g_RunState.newRoom);
    } else if (g_RunState.newRoom == ROOM_ABORT) {
        g_RunState.running = false;
    }
}

int32_t GameHarness::Room() const { return Room_CurrentIndex; }

void GameHarness::Press(int key) { IO_KeyPress(key); }
void GameHarness::Release(int key) { IO_KeyRelease(key); }
// Press and release fall in separate frames, so the game sees a press on one step and a release on
// the next.
void GameHarness::Tap(int key) {
    Press(key);
    Step(1);
    Release(key);
    Step(1);
}

void GameHarness::MouseTo(int x, int y) { IO_SetPointer(x, y); }
void GameHarness::MouseDown(int button) { IO_MouseDown(button); }
void GameHarness::MouseUp(int button) { IO_MouseUp(button); }
// The same split as Tap, with a mouse button.
void GameHarness::Click(int button) {
    MouseDown(button);
    Step(1);
    MouseUp(button);
    Step(1);
}
// Wheel up is mouse button 4 and down is 5, and it is pressed without a release.
void GameHarness::Wheel(bool up) { IO_MouseDown(up ? 4 : 5); }

void GameHarness::PadDown(int gpButton) {
    // Without the gamepad option the expectation fails, but the event is still queued; Open
    // refuses the device, so it is never read.
    EXPECT_TRUE(options_.gamepad) << "the harness has no gamepad plugged in";
    platform_->pad.Button(gpButton, true);
}
void GameHarness::PadUp(int gpButton) {
    EXPECT_TRUE(options_.gamepad) << "the harness has no gamepad plugged in";
    platform_->pad.Button(gpButton, false);
}
void GameHarness::PadAxis(int gpAxis, double value) {
    EXPECT_TRUE(options_.gamepad) << "the harness has no gamepad plugged in";
    platform_->pad.Axis(gpAxis, value);
}

gs::Val GameHarness::Global(gs::GameVar v) const {
    // A frame with no self or other is enough to reach globals.
    DVObjectBase* self = nullptr;
    DVObjectBase* other = nullptr;
    gs::Frame F("GameHarness::Global", 0, self, other);
    return F.g(v).get();
}

void GameHarness::SetGlobal(gs::GameVar v, const gs::Val& value) {
    DVObjectBase* self = nullptr;
    DVObjectBase* other = nullptr;
    gs::Frame F("GameHarness::SetGlobal", 0, self, other);
    F.g(v) = value;
}

gs::Val GameHarness::Call(const char* builtin, std::initializer_list<gs::Val> args) {
    int32_t id = -1;
    // An unknown builtin fails the test and returns an empty Val.
    if (!Function_Find(builtin, &id) || id < 0) {
        ADD_FAILURE() << "no builtin \"" << builtin << "\"";
        return gs::Val();
    }
    BuiltinEntry* entry = nullptr;
    BuiltinFunction fn = nullptr;
    int32_t argc = 0;
    Function_GetEntry(id, &entry, &fn, &argc);
    // The builtin gets bitwise copies; the originals stay the owners.
    std::vector<ScriptValue> values;
    values.reserve(args.size());
    for (const gs::Val& a : args) values.push_back(*a.raw());
    gs::Val result;
    // The builtin runs with no self and no other instance, and writes its result into result.
    fn(*result.raw(), nullptr, nullptr, static_cast<int>(values.size()), values.empty() ? nullptr : values.data());
    return result;
}

int GameHarness::Count(int32_t object) {
    // Counts instances through the game's own instance_number.
    return static_cast<int>(Call("instance_number", {object}).num().value());
}

int32_t GameHarness::Find(int32_t object, int n) {
    return static_cast<int32_t>(Call("instance_find", {object, n}).num().value());
}

// Asks for the count once, then fetches each instance by its index.
std::vector<int32_t> GameHarness::All(int32_t object) {
    std::vector<int32_t> out;
    const int n = Count(object);
    for (int k = 0; k < n; ++k) out.push_back(Find(object, k));
    return out;
}

int32_t GameHarness::Create(int32_t object, double depth, double x, double y) {
    // The builtin takes x, y, depth and object, a different order from this method's parameters.
    return static_cast<int32_t>(Call("instance_create_depth", {x, y, depth, object}).num().value());
}

std::string GameHarness::Log() const {
    // Returns a copy under the lock, since sound threads can still be writing.
    std::lock_guard<std::mutex> lock(platform_->console.mutex);
    return platform_->console.text;
}

std::vector<std::string> GameHarness::Errors() const {
    std::lock_guard<std::mutex> lock(platform_->console.mutex);
    return platform_->console.errors;
}

RecordingGL& GameHarness::GL() { return Recorder(); }

SavedFile GameHarness::SaveFile(const std::string& name) const {
    SavedFile f;
    char path[4096];
    // When the save-area path cannot be built or is empty, an empty SavedFile with exists false
    // comes back.
    if (LoadSave_SaveAreaPath(path, sizeof path, name.c_str()) != 0 || path[0] == '\0') return f;
    f.text = ReadText(path, &f.exists);
    return f;
}

// -1 for a local id the fixture room did not place, or when there was no fixture room.
int32_t GameHarness::FixtureId(int32_t localId) const {
    for (const auto& [local, id] : fixtureIds_)
        if (local == localId) return id;
    return -1;
}

}  // namespace harness

namespace harness {

// Keeps every other option and puts an empty 1280 x 720 fixture room in place of the Startup room.
HarnessOptions WithoutController(HarnessOptions options) {
    options.room = FixtureRoom{rm::Startup, NewFixtureRoom()};
    return options;
}

}  // namespace harness
