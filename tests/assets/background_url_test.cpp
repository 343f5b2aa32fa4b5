// Backgrounds loaded by URL: the request goes through the asynchronous
// request list to a transport the test supplies (or none), and the
// image-loaded event 60 reports the load with its map.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"
#include "engine/net/http_request.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace assets_background_url_test {

namespace {

// What the fake transport answers every request with.
struct Answer {
    // The defaults answer 200 with no body; SetUp restores them before every test.
    int32_t status = 200;
    std::vector<uint8_t> bytes;
};
Answer g_Answer;
// Every URL the transport was asked for, in order.
std::vector<std::string> g_Urls;

// Answers at once: it refuses when the body is larger than the request's buffer, and otherwise
// copies the body, sets the byte count and status, and marks the request Finished so the next
// sweep reports it.
bool FakeTransport(HTTP_REQ_CONTEXT* record) {
    g_Urls.emplace_back(record->url);
    const auto n = static_cast<int32_t>(g_Answer.bytes.size());
    if (n > record->bufferSize) return false;
    if (n > 0) std::memcpy(record->data, g_Answer.bytes.data(), g_Answer.bytes.size());
    record->bytesReceived = n;
    record->status = g_Answer.status;
    record->state = AsyncState::Finished;
    return true;
}

// The event-60 maps the sweep ran, as text.
struct EventMap {
    // Fields start at -2, so a key the map lacks shows as -2.
    int32_t number;
    std::string filename;
    double id, httpStatus, status;
};
std::vector<EventMap> g_Events;

// Builds a string key, looks it up and frees the key; the answer points into the map and holds
// only while that map entry does.
const ScriptValue* Entry(CDS_Map* map, const char* key) {
    ScriptValue k;
    ScriptValue_MakeString(&k, key);
    MapEntry* e = map->Find(&k);
    ScriptValue_Free(&k);
    return e != nullptr ? &e->value : nullptr;
}

// Called by the sweep for each event; it copies the load map's fields while the map still exists.
// ASSERT_NE here only returns from Fire, not from the test.
void Fire(int32_t number) {
    CDS_Map* map = DsMap_Table().Get(AsyncLoad_Map());
    ASSERT_NE(map, nullptr);
    EventMap e{number, "", -2, -2, -2};
    if (const ScriptValue* v = Entry(map, "filename"); v && v->is(ValueKind::String)) e.filename = ScriptValue_Text(v);
    if (const ScriptValue* v = Entry(map, "id")) e.id = v->real;
    if (const ScriptValue* v = Entry(map, "http_status")) e.httpStatus = v->real;
    if (const ScriptValue* v = Entry(map, "status")) e.status = v->real;
    g_Events.push_back(e);
}

// Encodes width * height pixels of one value to PNG and frees the encoder's buffer through the
// memory manager.
std::vector<uint8_t> Png(int width, int height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xFF00FF00u);
    int length = 0;
    uint8_t* encoded = PNG_Encode(pixels.data(), width, height, &length);
    std::vector<uint8_t> out(encoded, encoded + length);
    MemoryManager::Free(encoded);
    return out;
}

class BackgroundUrlTest : public EngineTest {
protected:
    // Background_Init and the cleared globals give each test an empty table, the default answer
    // and no recorded URLs or events.
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(64, 64);
        Background_Init();
        g_Answer = Answer{};
        g_Urls.clear();
        g_Events.clear();
    }
    void TearDown() override {
        // The transport and the log flag are global, so they are reset here before the next test.
        Http_SetTransport(nullptr);
        Http_SetLogEnabled(false);
        EngineTest::TearDown();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(BackgroundUrlTest, ADecodedImageFillsTheSlotWhenEvent60Arrives) {
    Http_SetTransport(FakeTransport);
    g_Answer.bytes = Png(6, 4);
    // The slot added first is kept empty, later to be replaced by URL.
    const int32_t kept = Background_AddNew();
    const int32_t index = Background_Add("https://example.invalid/sky.png", false, false, false);
    // The URL add returns its index before anything has loaded, and it turns on HTTP logging.
    EXPECT_EQ(index, kept + 1) << "the next index, at once";
    EXPECT_EQ(g_Urls, std::vector<std::string>{"https://example.invalid/sky.png"});
    ASSERT_NE(Background_Get(index), nullptr);
    EXPECT_EQ(Background_Get(index)->GetWidth(), 0) << "empty until the event";
    EXPECT_TRUE(Http_LogEnabled());

    // One sweep finishes the request and fires event 60 with the slot's id, HTTP status 200 and
    // status 0; the image is 6 x 4 after that and no request is left.
    AsyncEvent_Sweep(Fire);
    ASSERT_EQ(g_Events.size(), 1u);
    EXPECT_EQ(g_Events[0].number, 60);
    EXPECT_EQ(g_Events[0].filename, "https://example.invalid/sky.png");
    EXPECT_EQ(g_Events[0].id, index);
    EXPECT_EQ(g_Events[0].httpStatus, 200);
    EXPECT_EQ(g_Events[0].status, 0);
    EXPECT_EQ(Background_Get(index)->GetWidth(), 6);
    EXPECT_EQ(Background_Get(index)->GetHeight(), 4);
    EXPECT_EQ(AsyncRequest_Count(), 0);

    // Replacing by URL answers false at once and changes the image later.
    g_Answer.bytes = Png(3, 5);
    // A URL replace answers false and leaves width 0 until the sweep, which reports the kept
    // slot's id and gives it the new 3 x 5 image.
    EXPECT_FALSE(Background_Replace(kept, "http://example.invalid/b.png", true, false, false));
    EXPECT_EQ(Background_Get(kept)->GetWidth(), 0);
    AsyncEvent_Sweep(Fire);
    ASSERT_EQ(g_Events.size(), 2u);
    EXPECT_EQ(g_Events[1].id, kept);
    EXPECT_EQ(Background_Get(kept)->GetWidth(), 3);
}

TEST_F(BackgroundUrlTest, FailedLoadsPostTheFailureStatusAndAddNoImage) {
    struct Case {
        const char* what;
        bool transport;
        int32_t status;
        std::vector<uint8_t> bytes;
        double httpStatus;
        bool logsDecodeFailure;
    };
    // With no transport the HTTP status is 0; only the two bodies that reach the decoder log the
    // decode failure, while an empty body and a 404 do not.
    const Case cases[] = {
        {"no transport", false, 200, {}, 0, false},
        {"undecodable bytes", true, 200, {0x89, 'P', 'N', 'G', 1, 2, 3, 4}, 200, true},
        {"not an image at all", true, 200, {'<', 'h', 't', 'm', 'l', '>'}, 200, true},
        {"nothing received", true, 200, {}, 200, false},
        {"an error status", true, 404, Png(2, 2), 404, false},
    };
    // Each case still gets a slot index and exactly one event with status -1, and the slot keeps
    // width 0 and a null entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Events.clear();
        console_.text.clear();
        Http_SetTransport(c.transport ? FakeTransport : nullptr);
        g_Answer = Answer{c.status, c.bytes};
        const int32_t index = Background_Add("http://example.invalid/x.png", false, false, false);
        ASSERT_GE(index, 0);
        AsyncEvent_Sweep(Fire);
        ASSERT_EQ(g_Events.size(), 1u);
        EXPECT_EQ(g_Events[0].id, index);
        EXPECT_EQ(g_Events[0].httpStatus, c.httpStatus);
        EXPECT_EQ(g_Events[0].status, -1);
        EXPECT_EQ(Background_Get(index)->GetWidth(), 0);
        EXPECT_EQ(Background_Get(index)->entry, nullptr);
        EXPECT_EQ(console_.Has("Failed to decode data in Sprite_Add http://example.invalid/x.png\n"),
                  c.logsDecodeFailure);
    }
    EXPECT_EQ(AsyncRequest_Count(), 0);
}

// A slot deleted while its request runs is left alone; the event still
// tells the game about the load.
TEST_F(BackgroundUrlTest, ASlotDeletedBeforeTheAnswerStaysEmpty) {
    Http_SetTransport(FakeTransport);
    g_Answer.bytes = Png(2, 2);
    const int32_t index = Background_Add("https://example.invalid/gone.png", false, false, false);
    // The slot is deleted while its request is still pending; the sweep still reports its id, but
    // with status -1, and the slot is not brought back.
    ASSERT_TRUE(Background_Delete(index));
    AsyncEvent_Sweep(Fire);
    ASSERT_EQ(g_Events.size(), 1u);
    EXPECT_EQ(g_Events[0].id, index);
    EXPECT_EQ(g_Events[0].status, -1) << "no image went anywhere";
    EXPECT_FALSE(Background_Exists(index));
}

}  // namespace

}  // namespace assets_background_url_test
