#include "engine/net/async_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_services.h"
#include "tests/engine_fixture.h"

namespace net_async_request_test {

namespace {

// "<event number>:<tag of async_load>" per event, in order.
std::vector<std::string> g_Fired;

std::string Tag(int32_t handle) {
    CDS_Map* map = DsMap_Table().Get(handle);
    if (map == nullptr) return "-";
    ScriptValue key;
    ScriptValue_MakeString(&key, "tag");
    MapEntry* entry = map->Find(&key);
    ScriptValue_Free(&key);
    return entry != nullptr && ScriptValue_Text(&entry->value) ? ScriptValue_Text(&entry->value) : "?";
}

void Fire(int32_t number) { g_Fired.push_back(std::to_string(number) + ":" + Tag(AsyncLoad_Map())); }

int32_t Map(const char* tag) { return DsMap_CreateFromArgs(1, "tag", 0.0, tag, nullptr); }

// A result callback that answers event 61 with a map tagged by its user data.
int32_t TaggedResult(HTTP_REQ_CONTEXT*, void* userData, int32_t* mapHandle) {
    *mapHandle = Map(static_cast<const char*>(userData));
    return 61;
}

int g_Steps = 0;
// Finishes its record on the second time it runs.
void FinishOnSecondStep(HTTP_REQ_CONTEXT* record) {
    if (++g_Steps == 2) record->state = AsyncState::Finished;
}

class AsyncRequestTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Fired.clear();
        g_Steps = 0;
    }
};

// Posted maps go to the tail in the order posted; callback posts and other
// records go to the head, so they are met first.
TEST_F(AsyncRequestTest, TheWalkMeetsHeadRecordsFirstAndPostedMapsInOrder) {
    AsyncEvent_PostMap(Map("first"), 63);
    AsyncEvent_PostMap(Map("second"), 72);
    AsyncEvent_PostCallback(TaggedResult, const_cast<char*>("callback"));
    auto* running = new HTTP_REQ_CONTEXT("u", 0, TaggedResult, nullptr, const_cast<char*>("running"), false);
    AsyncEvent_Sweep(Fire);
    EXPECT_EQ(g_Fired, (std::vector<std::string>{"61:callback", "63:first", "72:second"}));
    EXPECT_EQ(AsyncRequest_Count(), 1) << "a running record stays";
    EXPECT_EQ(AsyncRequest_Head(), running);
    EXPECT_EQ(DsMap_CountUsed(), 1) << "only the running record's header map is left";
}

TEST_F(AsyncRequestTest, AStepCallbackRunsBeforeTheStateIsRead) {
    auto* record = new HTTP_REQ_CONTEXT("u", 0, TaggedResult, nullptr, const_cast<char*>("stepped"), false);
    record->stepCallback = FinishOnSecondStep;
    AsyncEvent_Sweep(Fire);
    EXPECT_EQ(g_Steps, 1);
    EXPECT_TRUE(g_Fired.empty());
    // The second run finishes it, and its event comes in that same pass.
    AsyncEvent_Sweep(Fire);
    EXPECT_EQ(g_Fired, (std::vector<std::string>{"61:stepped"}));
    EXPECT_EQ(AsyncRequest_Count(), 0);
}

TEST_F(AsyncRequestTest, APostedBufferIsFreedAfterItsEventAndAGoneMapIsIgnored) {
    AsyncEvent_SetBufferFree(Buffer_Free);  // as the buffer builtins' registration does
    const int32_t buffer = Buffer_New(16, BufferKind::Grow, 1);
    const int32_t withBuffer = Map("with buffer");
    AsyncEvent_PostMapWithBuffer(withBuffer, buffer, 70);
    bool bufferDuringEvent = false;
    static bool* s_Seen = nullptr;
    static int32_t s_Buffer = -1;
    s_Seen = &bufferDuringEvent;
    s_Buffer = buffer;
    AsyncEvent_Sweep([](int32_t number) {
        *s_Seen = Buffer_Get(s_Buffer) != nullptr;
        Fire(number);
    });
    EXPECT_TRUE(bufferDuringEvent);
    EXPECT_EQ(g_Fired, (std::vector<std::string>{"70:with buffer"}));
    EXPECT_EQ(Buffer_Get(buffer), nullptr);
    EXPECT_EQ(DsMap_Table().Get(withBuffer), nullptr);

    // A map the producer destroyed already: the event sees no map and the
    // clean-up passes over the empty slot.
    g_Fired.clear();
    const int32_t gone = Map("gone");
    AsyncEvent_PostMap(gone, 63);
    AsyncEvent_DestroyMap(gone);
    AsyncEvent_Sweep(Fire);
    EXPECT_EQ(g_Fired, (std::vector<std::string>{"63:-"}));
    EXPECT_EQ(AsyncRequest_Count(), 0);
}

}  // namespace

}  // namespace net_async_request_test
