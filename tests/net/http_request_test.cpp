/*
 * Tests how LoadSave_HttpGet hands a request to whatever transport Http_SetTransport installed,
 * and how AsyncEvent_Sweep then passes each record to the result callback and the cleanup
 * callback. Result copies every record it is given into g_Seen and Cleanup counts its calls, so
 * after one sweep a test can check status, byte count, id and url. The fixture routes DebugConsole
 * into a capture and resets the transport, the log flag and the console afterwards.
 */
#include "engine/net/http_request.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace net_http_request_test {

namespace {

struct Seen {
    int32_t id, status, bytes;
    std::string url;
};
std::vector<Seen> g_Seen;
int g_CleanedUp = 0;

int32_t Result(HTTP_REQ_CONTEXT* record, void*, int32_t* mapHandle) {
    // Copies the fields, since the record is gone once the sweep ends; a null url is stored as an
    // empty string.
    g_Seen.push_back({record->id, record->status, record->bytesReceived, record->url ? record->url : ""});
    *mapHandle = -1;
    return 0;  // no event to run
}
void Cleanup(HTTP_REQ_CONTEXT*) { ++g_CleanedUp; }

// A transport that answers every request at once with "hello".
bool AnsweringTransport(HTTP_REQ_CONTEXT* record) {
    // Answers inside the start call: it fills five bytes and marks the record Finished with status
    // 200, so the next sweep delivers it.
    std::memcpy(record->data, "hello", 5);
    record->bytesReceived = 5;
    record->status = 200;
    record->state = AsyncState::Finished;
    return true;
}
// Returning false reports that the transfer could not start.
bool RefusingTransport(HTTP_REQ_CONTEXT*) { return false; }

class HttpRequestTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = DebugConsole;
        DebugConsole = &console_;
        g_Seen.clear();
        g_CleanedUp = 0;
    }
    void TearDown() override {
        // Transport and log flag are cleared so no test leaks them to the next; the console is
        // restored after the base teardown.
        Http_SetTransport(nullptr);
        Http_SetLogEnabled(false);
        EngineTest::TearDown();
        DebugConsole = saved_;
    }
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(HttpRequestTest, WithoutATransportARequestFailsAtOnceAndReachesTheSweep) {
    // Ids come from a counter, so the two requests below should get id and id + 1.
    const int32_t id = AsyncRequest_NextId();
    LoadSave_HttpGet("http://example.invalid/a.png", Result, Cleanup, nullptr);
    EXPECT_EQ(console_.text, "") << "the log flag is off";
    Http_SetLogEnabled(true);
    LoadSave_HttpGet("http://example.invalid/b.png", Result, Cleanup, nullptr);
    // Only the request made with logging on writes the start error; both still create records.
    EXPECT_EQ(console_.text, "Error starting http request\n");
    AsyncEvent_Sweep(nullptr);
    ASSERT_EQ(g_Seen.size(), 2u);
    for (const Seen& s : g_Seen) {
        EXPECT_EQ(s.status, 0);
        EXPECT_EQ(s.bytes, 0);
    }
    // Both records were made in order and both are gone after the sweep.
    EXPECT_TRUE((g_Seen[0].id == id && g_Seen[1].id == id + 1) || (g_Seen[0].id == id + 1 && g_Seen[1].id == id));
    EXPECT_EQ(g_CleanedUp, 2);
    // Each record was cleaned up once and none remain after the sweep.
    EXPECT_EQ(AsyncRequest_Count(), 0);
}

TEST_F(HttpRequestTest, ATransportFinishesTheRecordWithItsAnswer) {
    Http_SetTransport(AnsweringTransport);
    LoadSave_HttpGet("https://example.invalid/c", Result, Cleanup, nullptr);
    AsyncEvent_Sweep(nullptr);
    ASSERT_EQ(g_Seen.size(), 1u);
    EXPECT_EQ(g_Seen[0].status, 200);
    EXPECT_EQ(g_Seen[0].bytes, 5);
    EXPECT_EQ(g_Seen[0].url, "https://example.invalid/c");
    // A transport that cannot start the transfer fails the request as none does.
    g_Seen.clear();
    Http_SetTransport(RefusingTransport);
    LoadSave_HttpGet("https://example.invalid/d", Result, Cleanup, nullptr);
    AsyncEvent_Sweep(nullptr);
    ASSERT_EQ(g_Seen.size(), 1u);
    // A refusing transport ends the request with status 0, the same as having no transport.
    EXPECT_EQ(g_Seen[0].status, 0);
}

}  // namespace

}  // namespace net_http_request_test
