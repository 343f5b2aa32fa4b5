// Fakes and helpers shared by the gamepad and evdev tests: input devices
// behind the device layer, a console that keeps what is written, the
// connection events posted to the async list, and builtin calls by name.
#pragma once

#include <gtest/gtest.h>
#include <linux/input.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/net/async_request.h"
#include "engine/platform/evdev_io.h"
#include "engine/script/builtin_registry.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"

namespace gamepad_test {

// A device as the fake IO layer sees it. The ev, key, abs and rel arrays are capability bitmaps;
// each fail flag makes its matching query answer -1, and exists set to false hides the device from
// Open and PathExists. reads holds one chunk of events per Read call, taken oldest first.
struct FakeDevice {
    bool exists = true;
    bool failBits = false;
    bool failName = false;
    bool failId = false;
    bool endless = false;  // every read returns one more event
    // Set by SetNonBlocking so tests can check that the code asked for it.
    bool nonBlocking = false;
    // key holds 96 bytes (768 bits) for key codes; the other bitmaps hold 8 bytes (64 bits).
    uint8_t ev[8] = {}, key[96] = {}, abs[8] = {}, rel[8] = {};
    input_id id = {};
    std::string name;
    std::map<int, input_absinfo> absInfo;
    std::deque<std::vector<input_event>> reads;  // one entry per read

    // Sets bit n % 8 of byte n / 8. For example, BTN_SOUTH (0x130 = 304) sets bit 0 of byte 38.
    static void Set(uint8_t* bits, int n) { bits[n / 8] |= static_cast<uint8_t>(1u << (n % 8)); }
    FakeDevice& Key(int code) {
        Set(ev, EV_KEY);
        Set(key, code);
        return *this;
    }
    // Besides setting the capability bits, records the axis range that GetAbs will report; flat
    // and the current value default to 0.
    FakeDevice& Abs(int code, int min, int max, int flat = 0, int value = 0) {
        Set(ev, EV_ABS);
        Set(abs, code);
        input_absinfo info = {};
        info.value = value;
        info.minimum = min;
        info.maximum = max;
        info.flat = flat;
        absInfo[code] = info;
        return *this;
    }
    FakeDevice& Rel(int code) {
        Set(ev, EV_REL);
        Set(rel, code);
        return *this;
    }
    FakeDevice& Id(uint16_t bus, uint16_t vendor, uint16_t product, uint16_t version) {
        id.bustype = bus;
        id.vendor = vendor;
        id.product = product;
        id.version = version;
        return *this;
    }
};

inline input_event Ev(int type, int code, int value) {
    input_event e = {};
    e.type = static_cast<uint16_t>(type);
    e.code = static_cast<uint16_t>(code);
    e.value = value;
    return e;
}

// Serves paths of the form /dev/input/eventN from the device table. Handles count up from 40 and
// are never reused.
class FakeEvdevIO : public EvdevIO {
public:
    std::map<int, FakeDevice> devices;  // by event number
    std::map<int, int> open;            // fd -> event number
    int nextFd = 40;

    // Replaces any device already at that number with a fresh one.
    FakeDevice& Add(int number) { return devices[number] = FakeDevice(); }
    // Answers null when the handle is not open or its device has been removed from the table.
    FakeDevice* At(int fd) {
        auto o = open.find(fd);
        if (o == open.end()) return nullptr;
        auto d = devices.find(o->second);
        return d == devices.end() ? nullptr : &d->second;
    }
    // Creates the device entry if there is none yet.
    void Queue(int number, std::vector<input_event> events) { devices[number].reads.push_back(std::move(events)); }

    // Answers -1 for any path not of the form /dev/input/eventN, which matches no device.
    static int Number(const char* path) {
        int n = -1;
        return sscanf(path, "/dev/input/event%d", &n) == 1 ? n : -1;
    }
    int Open(const char* path) override {
        auto d = devices.find(Number(path));
        if (d == devices.end() || !d->second.exists) return -1;
        open[nextFd] = d->first;
        return nextFd++;
    }
    void Close(int fd) override { open.erase(fd); }
    bool PathExists(const char* path) override {
        auto d = devices.find(Number(path));
        return d != devices.end() && d->second.exists;
    }
    // Type 0 selects the event-type bitmap; any type other than EV_KEY or EV_ABS falls through to
    // rel. Copies the smaller of the caller's size and the bitmap's size and answers the byte
    // count.
    int GetBits(int fd, int type, void* out, int size) override {
        FakeDevice* d = At(fd);
        if (d == nullptr || d->failBits) return -1;
        const uint8_t* src = type == 0 ? d->ev : type == EV_KEY ? d->key : type == EV_ABS ? d->abs : d->rel;
        const int have = type == EV_KEY ? 96 : 8;
        const int n = size < have ? size : have;
        memcpy(out, src, static_cast<size_t>(n));
        return n;
    }
    int GetId(int fd, input_id* out) override {
        FakeDevice* d = At(fd);
        if (d == nullptr || d->failId) return -1;
        *out = d->id;
        return 0;
    }
    // For example, "Plain Pad" (9 characters) with size 64 copies 10 bytes including the
    // terminator, but with size 5 it copies 5 bytes and no terminator.
    int GetName(int fd, char* out, int size) override {
        FakeDevice* d = At(fd);
        if (d == nullptr || d->failName) return -1;
        // Like the kernel: copies at most size bytes, terminated only when it fits.
        const int n = static_cast<int>(d->name.size()) + 1 < size ? static_cast<int>(d->name.size()) + 1 : size;
        memcpy(out, d->name.c_str(), static_cast<size_t>(n));
        return n;
    }
    // An axis code never registered with Abs answers -1.
    int GetAbs(int fd, int code, input_absinfo* out) override {
        FakeDevice* d = At(fd);
        if (d == nullptr) return -1;
        auto a = d->absInfo.find(code);
        if (a == d->absInfo.end()) return -1;
        *out = a->second;
        return 0;
    }
    int SetNonBlocking(int fd) override {
        FakeDevice* d = At(fd);
        if (d == nullptr) return -1;
        d->nonBlocking = true;
        return 0;
    }
    // An endless device answers one BTN_SOUTH press on every call. Otherwise each call pops
    // exactly one queued chunk, and an empty queue answers -1.
    long Read(int fd, void* out, size_t size) override {
        FakeDevice* d = At(fd);
        if (d == nullptr) return -1;
        if (d->endless) {
            input_event e = Ev(EV_KEY, BTN_SOUTH, 1);
            memcpy(out, &e, sizeof e);
            return sizeof e;
        }
        if (d->reads.empty()) return -1;
        std::vector<input_event> chunk = std::move(d->reads.front());
        d->reads.pop_front();
        const size_t bytes = chunk.size() * sizeof(input_event);
        // A chunk larger than the caller's buffer fails the test, and then only the part that fits
        // is copied.
        EXPECT_LE(bytes, size);
        memcpy(out, chunk.data(), bytes < size ? bytes : size);
        return static_cast<long>(bytes < size ? bytes : size);
    }
};

// Keeps everything written to it.
using test_support::CaptureConsole;

// A connection event as scripts would see it in async_load.
struct Posted {
    int32_t number;
    std::string type;
    // Stays -99 and type stays "?" when the async map lacks the key, so a missing field shows up
    // in the comparison.
    double pad;
    bool operator==(const Posted&) const = default;
};
// Lets gtest print Posted values in failure messages.
inline std::ostream& operator<<(std::ostream& os, const Posted& p) {
    return os << p.number << ":" << p.type << ":" << p.pad;
}

// A single static store, cleared at the start of each drain.
inline std::vector<Posted>& PostedSink() {
    static std::vector<Posted> sink;
    return sink;
}

// Runs the async sweep and answers the events it ran, in order.
inline std::vector<Posted> DrainPosted() {
    PostedSink().clear();
    // Called once per event the sweep runs, with its event number; reads event_type and pad_index
    // from the async_load map as it stands during that call.
    AsyncEvent_Sweep([](int32_t number) {
        Posted p{number, "?", -99};
        // When the map handle does not resolve, the event is recorded with its defaults.
        if (CDS_Map* map = DsMap_Table().Get(AsyncLoad_Map())) {
            map->ForEach([&p](const MapEntry* e) {
                const char* key = ScriptValue_Text(&e->key);
                if (key == nullptr) return;
                if (std::string(key) == "event_type" && ScriptValue_Text(&e->value)) p.type = ScriptValue_Text(&e->value);
                if (std::string(key) == "pad_index" && e->value.is(ValueKind::Real)) p.pad = e->value.real;
            });
        }
        PostedSink().push_back(p);
    });
    return PostedSink();
}

// Calls a registered builtin by name; the arguments are released after.
using test_support::CallBuiltin;
using test_support::Str;
inline ScriptValue Num(double d) { return ScriptValue::Real(d); }

// The text of a string result (released afterwards), or "<not a string>".
inline std::string TextOf(ScriptValue v) {
    const char* t = ScriptValue_Text(&v);
    // A string result with no text gives "", which keeps it apart from a result that is not a
    // string.
    std::string s = t != nullptr ? t : (v.is(ValueKind::String) ? "" : "<not a string>");
    ScriptValue_Free(&v);
    return s;
}
// Bool results also answer their real field; any other kind answers -12345. The value is not freed
// here.
inline double RealOf(ScriptValue v) { return v.is(ValueKind::Real) || v.is(ValueKind::Bool) ? v.real : -12345.0; }

}  // namespace gamepad_test
