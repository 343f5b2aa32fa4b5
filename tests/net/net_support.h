// Shared set-up of the socket tests: the network builtins registered, the
// main console captured, every network event recorded with a copy of its
// map (and of its buffer for data events), and the step's socket service
// run until a condition holds or two seconds pass. Everything runs over
// loopback on ephemeral ports.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/console.h"
#include "engine/foundation/timing.h"
#include "engine/net/async_request.h"
#include "engine/net/network.h"
#include "engine/net/network_table.h"
#include "engine/net/socket.h"
#include "engine/net/socket_server.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/hang_guard.h"

namespace net_support {

struct NetEvent {
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::string data;  // the buffer's bytes, for data events
    int32_t map = -1;
    double Real(const std::string& key) const {
        auto it = reals.find(key);
        return it == reals.end() ? -999 : it->second;
    }
    int Type() const { return static_cast<int>(Real("type")); }
};

inline std::vector<NetEvent> g_Events;
// Extra work done inside each event (after it is recorded).
inline std::function<void(const NetEvent&)> g_OnEvent;

inline NetEvent ReadEventMap(int32_t handle) {
    NetEvent e;
    e.map = handle;
    CDS_Map* map = DsMap_Get(handle);
    if (map == nullptr) return e;
    for (ScriptValue* key = map->FindFirst(); key != nullptr; key = map->FindNext(key)) {
        if (!key->is(ValueKind::String)) continue;
        const std::string name = key->str->text;
        MapEntry* entry = map->Find(key);
        if (entry->value.is(ValueKind::String)) {
            e.texts[name] = entry->value.str->text;
        } else {
            e.reals[name] = entry->value.real;
        }
    }
    if (e.Type() == 3) {
        Buffer_Standard* b = Buffer_Get(static_cast<int32_t>(e.Real("buffer")));
        if (b != nullptr) e.data.assign(reinterpret_cast<const char*>(b->data), static_cast<size_t>(e.Real("size")));
    }
    return e;
}

inline void RecordEvent(bool) {
    g_Events.push_back(ReadEventMap(AsyncLoad_Map()));
    if (g_OnEvent) g_OnEvent(g_Events.back());
}

inline ScriptValue Num(double d) { return ScriptValue::Real(d); }
inline ScriptValue Text(const char* s) { return test_support::Str(s); }
inline double Call(const char* name, std::vector<ScriptValue> args) {
    return test_support::CallNum(name, std::move(args));
}

// A fixed buffer holding the bytes; freed by the fixture at the end.
inline int32_t BufferOf(const std::string& bytes) {
    const int32_t handle = Buffer_New(static_cast<int32_t>(bytes.size()), 0, 1);
    if (!bytes.empty()) std::memcpy(Buffer_Get(handle)->data, bytes.data(), bytes.size());
    return handle;
}

inline std::string Bytes(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words) {
        uint8_t b[4];
        Net_WriteU32(b, w);
        out.append(reinterpret_cast<const char*>(b), 4);
    }
    return out;
}

class NetTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Timing_Init();
        int32_t id = -1;
        if (!Function_Find("network_create_socket", &id)) Network_RegisterBuiltins();
        saved_ = MainConsole;
        MainConsole = &console_;
        g_Events.clear();
        g_OnEvent = nullptr;
        Network_SetEventRunner(RecordEvent);
    }
    void TearDown() override {
        Network_SetEventRunner(nullptr);
        g_OnEvent = nullptr;
        EngineTest::TearDown();
        MainConsole = saved_;
    }

    // Runs the socket service until the condition holds (true) or the hang
    // guard runs out (false).
    static bool ServeUntil(const std::function<bool()>& done) {
        return test_support::WaitUntil(
            [&] {
                if (done()) return true;
                Network_Service();
                return false;
            },
            std::chrono::microseconds(500));
    }
    // Runs the service for a while (for checks that nothing happens).
    static void ServeFor(int64_t ms) {
        const int64_t start = Timing_Time();
        while (Timing_Time() - start < ms * 1000) {
            Network_Service();
            Timing_Sleep(500);
        }
    }
    static std::vector<NetEvent> EventsOfType(int type) {
        std::vector<NetEvent> out;
        for (const NetEvent& e : g_Events) {
            if (e.Type() == type) out.push_back(e);
        }
        return out;
    }
    static int32_t ServerPort(int32_t server) { return Network_Slot(server).server->listener->port; }
    // The local port a table socket is bound to (its port field follows the
    // senders of the datagrams it receives).
    static int32_t SocketPort(int32_t socket) {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        getsockname(Network_Slot(socket).socket->descriptor, reinterpret_cast<sockaddr*>(&local), &length);
        return ntohs(local.sin_port);
    }

    bool Logged(const std::string& text) const { return console_.Has(text); }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

}  // namespace net_support
