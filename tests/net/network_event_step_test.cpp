/*
 * Checks that UDP datagrams sent between two local sockets reach a script instance as networking
 * events during an ordinary step. The fixture registers the network builtins once, and the test
 * builds a room with one object that has Begin Step, Networking and Step events. A hook records
 * what the networking event sees through async_load: the map's fields and the bytes of its buffer.
 * After one step the test checks the event order, each message's fields, and that the map and
 * buffers are gone once the events end.
 */
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_services.h"
#include "engine/net/network.h"
#include "engine/net/network_table.h"
#include "engine/net/socket.h"
#include "tests/builtin_by_name.h"
#include "tests/runner/step_fixture.h"

namespace net_network_event_step_test {

using namespace step_test;

namespace {

// Reads a real field of a ds_map by string key; a missing map, a missing key or a non-real value
// all give -999, so a failed lookup shows up as a wrong number rather than a crash.
double MapReal(int32_t map, const char* key) {
    ScriptValue k;
    ScriptValue_MakeString(&k, key);
    MapEntry* e = DsMap_Get(map) != nullptr ? DsMap_Get(map)->Find(&k) : nullptr;
    // The key is freed as soon as the lookup is done; the entry pointer still refers to the map's
    // own value.
    ScriptValue_Free(&k);
    return e != nullptr && e->value.is(ValueKind::Real) ? e->value.real : -999;
}

// The string counterpart of MapReal: any failed lookup gives "-".
std::string MapText(int32_t map, const char* key) {
    ScriptValue k;
    ScriptValue_MakeString(&k, key);
    MapEntry* e = DsMap_Get(map) != nullptr ? DsMap_Get(map)->Find(&k) : nullptr;
    ScriptValue_Free(&k);
    return e != nullptr && e->value.is(ValueKind::String) ? e->value.str->text : "-";
}

class NetworkStepTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        int32_t id = -1;
        // Registration is skipped when the builtins are already present, so SetUp can run before
        // every test in one process without registering them twice.
        if (!Function_Find("network_create_socket", &id)) Network_RegisterBuiltins();
    }
};

// The networking event of an instance runs inside the step's socket
// service, after Begin Step and before the Step event, with async_load
// naming the one network map and a buffer that exists only for the event.
TEST_F(NetworkStepTest, DatagramsRaiseTheNetworkingEventInsideTheStep) {
    Start(OneObjectOneRoom({Ev(EventType::Step, StepEvent::Begin), Ev(EventType::Other, OtherEvent::Networking, kHook),
                            Ev(EventType::Step, StepEvent::Normal)}));
    using test_support::CallNum;
    // Both sockets are created the same way; the sender only needs a port that the receiver can
    // report back as the source.
    const int32_t receiver = static_cast<int32_t>(CallNum("network_create_socket_ext", {ScriptValue::Real(1), ScriptValue::Real(0)}));
    const int32_t sender = static_cast<int32_t>(CallNum("network_create_socket_ext", {ScriptValue::Real(1), ScriptValue::Real(0)}));
    const int32_t port = Network_Slot(receiver).socket->port;
    struct Seen {
        double type, id, size, port;
        std::string ip, data;
        int32_t map, buffer;
    };
    std::vector<Seen> seen;
    // Runs inside each networking event and copies out everything the test checks later, because
    // the map entries and the buffer may no longer exist once the event ends.
    g_Hook = [&](CInstance*) {
        const int32_t map = AsyncLoad_Map();
        const int32_t buffer = static_cast<int32_t>(MapReal(map, "buffer"));
        Buffer_Standard* b = Buffer_Get(buffer);
        seen.push_back({MapReal(map, "type"), MapReal(map, "id"), MapReal(map, "size"), MapReal(map, "port"),
                        MapText(map, "ip"),
                        b ? std::string(reinterpret_cast<const char*>(b->data), static_cast<size_t>(b->size)) : "",
                        map, buffer});
    };
    for (const char* text : {"first", "second"}) {
        const int32_t buffer = Buffer_New(static_cast<int32_t>(std::strlen(text)), 0, 1);
        std::memcpy(Buffer_Get(buffer)->data, text, std::strlen(text));
        // The send result is the payload length plus 12, for example 17 for "first".
        EXPECT_EQ(CallNum("network_send_udp", {ScriptValue::Real(sender), test_support::Str("127.0.0.1"),
                                               ScriptValue::Real(port), ScriptValue::Real(buffer),
                                               ScriptValue::Real(static_cast<double>(std::strlen(text)))}),
                  static_cast<double>(std::strlen(text) + 12));
        // The source buffer is freed right after sending, so the text seen in the event cannot
        // come from this buffer.
        Buffer_Free(buffer);
    }
    // Only the events of the next step go into the log.
    g_Log.clear();
    DoAStep();
    ASSERT_EQ(seen.size(), 2u);
    // The two middle entries are identical, one networking event per datagram, placed between the
    // entries before and after them in the order the test's header comment describes.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"3.1:obj_a#100001", "7.68:obj_a#100001", "7.68:obj_a#100001",
                                               "3.0:obj_a#100001"}));
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(seen[i].type, 3);
        EXPECT_EQ(seen[i].id, receiver);
        EXPECT_EQ(seen[i].ip, "127.0.0.1");
        EXPECT_EQ(seen[i].port, Network_Slot(sender).socket->port);
        // The id was captured during the event; by now it must no longer resolve.
        EXPECT_EQ(Buffer_Get(seen[i].buffer), nullptr) << "the message's buffer lives only during its event";
    }
    EXPECT_EQ(seen[0].data, "first");
    // The size field is the payload length, 5 for "first", not the length returned by the send.
    EXPECT_EQ(seen[0].size, 5);
    EXPECT_EQ(seen[1].data, "second");
    // Both events read the same map id, so the map is reused instead of created per message.
    EXPECT_EQ(seen[0].map, seen[1].map);
    // Outside the event, async_load names no map.
    EXPECT_EQ(AsyncLoad_Map(), -1);
}

}  // namespace

}  // namespace net_network_event_step_test
