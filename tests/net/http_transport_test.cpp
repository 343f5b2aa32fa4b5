/*
 * Drives the libcurl HTTP transport end to end against HttpTestServer on loopback: each test calls
 * the script builtins http_get, http_post_string, http_get_file and http_request through CallNum,
 * then Pump runs Http_Poll and AsyncEvent_Sweep until enough events arrive. Fire copies each
 * event's async_load map, and the response-header map it names, into g_Events while the event
 * runs, because those maps are gone afterwards. Later tests build records and call the header and
 * write callbacks directly without a transport, to check header lists, body copies, buffer growth
 * and the 32-bit limit. The fixture installs the libcurl transport, registers the HTTP builtins
 * once, and captures the console so logged lines can be counted.
 */
#include "engine/net/http_transport.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/network.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/hang_guard.h"
#include "tests/net/http_test_server.h"

namespace net_http_transport_test {

using net_test::HttpRequestSeen;
using net_test::HttpResponse;
using net_test::HttpTestServer;
using test_support::CallNum;
using test_support::Str;

namespace {

using Values = std::map<std::string, std::string>;

// What one asynchronous event saw: its number, its async_load map and the
// map its "response_headers" entry named, read while the event ran.
struct Event {
    int32_t number;
    Values values;
    Values headers;
    // Stays -1 when the event had no "response_headers" entry.
    int32_t headerHandle = -1;
};
// Filled by Fire during sweeps; each test clears it before it waits for new events.
std::vector<Event> g_Events;

// Renders any value as text for comparison: strings as they are, reals with 17 significant digits
// so whole numbers print bare (200.0 gives "200", 0.5 gives "0.5"), other kinds as their kind name
// in angle brackets.
std::string Text(const ScriptValue* v) {
    if (const char* t = ScriptValue_Text(v)) return t;
    if (v->is(ValueKind::Real)) {
        char number[64];
        std::snprintf(number, sizeof number, "%.17g", v->real);
        return number;
    }
    return "<" + std::string(ScriptValue_KindName(v)) + ">";
}

// Copies every key and value of a ds_map into a std::map; a handle with no map gives an empty
// result.
Values Snapshot(int32_t handle) {
    Values out;
    CDS_Map* map = DsMap_Table().Get(handle);
    if (map == nullptr) return out;
    for (ScriptValue* key = map->FindFirst(); key != nullptr; key = map->FindNext(key)) {
        out[Text(key)] = Text(&map->Find(key)->value);
    }
    return out;
}

// Callback for AsyncEvent_Sweep; the header map handle is parsed back from its text form, e.g. "3"
// gives 3, and read at once while the event runs.
void Fire(int32_t number) {
    Event e{number, Snapshot(AsyncLoad_Map()), {}, -1};
    if (e.values.count("response_headers")) {
        e.headerHandle = std::stoi(e.values["response_headers"]);
        e.headers = Snapshot(e.headerHandle);
    }
    g_Events.push_back(std::move(e));
}

// Runs the asynchronous sweep as the game step does (the transport first)
// until `done` holds, or false when the hang guard runs out.
bool Pump(const std::function<bool()>& done) {
    // WaitUntil re-runs the lambda under the hang guard; polling the transport before each sweep
    // lets a transfer that just finished become an event in the same pass.
    return test_support::WaitUntil([&] {
        Http_Poll();
        AsyncEvent_Sweep(Fire);
        return done();
    });
}
bool PumpEvents(size_t count) {
    // Counts all recorded events, not only new ones, so callers clear g_Events first.
    return Pump([count] { return g_Events.size() >= count; });
}

// A save area of its own while it lives: $HOME points at a fresh folder
// under the test temporary folder.
class OwnSaveArea {
public:
    OwnSaveArea() {
        const char* base = std::getenv("RUNNER_TEST_TMP");
        // RUNNER_TEST_TMP chooses the parent folder, with /tmp when it is unset.
        std::string pattern = std::string(base ? base : "/tmp") + "/http_save_XXXXXX";
        // mkdtemp fills in the XXXXXX in place; if it fails, home_ stays empty and nothing is
        // removed later.
        if (mkdtemp(pattern.data()) != nullptr) home_ = pattern;
        if (const char* old = std::getenv("HOME")) oldHome_ = old;
        setenv("HOME", home_.c_str(), 1);
        LoadSave_SetProjectName("HttpTest");
        // The save directory is reset after HOME changes here, and again after HOME is restored in
        // the destructor, so it follows the current HOME.
        LoadSave_ResetSaveDirectory();
    }
    ~OwnSaveArea() {
        setenv("HOME", oldHome_.c_str(), 1);
        LoadSave_ResetSaveDirectory();
        // The folder is removed last, after HOME and the save directory no longer point into it.
        if (!home_.empty()) std::filesystem::remove_all(home_);
    }
    OwnSaveArea(const OwnSaveArea&) = delete;
    OwnSaveArea& operator=(const OwnSaveArea&) = delete;

private:
    std::string home_, oldHome_;
};

// Request ids come back as reals; this gives the same integer text Fire's snapshot holds, e.g.
// 12.0 gives "12".
std::string Id(double id) { return std::to_string(static_cast<int>(id)); }

class HttpTransportTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        saved_ = DebugConsole;
        DebugConsole = &console_;
        g_Events.clear();
        Http_SetTransport(Http_LibcurlTransport);
        int32_t id = -1;
        // Registration happens only when http_get is not already in the function table, so
        // repeated set-ups do not add the builtins twice.
        if (!Function_Find("http_get", &id)) HttpBuiltins_Register();
    }
    void TearDown() override {
        Http_SetTransport(nullptr);
        EngineTest::TearDown();
        DebugConsole = saved_;
    }
    int Count(const std::string& line) const {
        int n = 0;
        // Counts occurrences of `line` in the captured console text; the search restarts one
        // character on, so overlapping matches count too.
        for (size_t at = console_.text.find(line); at != std::string::npos; at = console_.text.find(line, at + 1)) ++n;
        return n;
    }
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

// A server answering GET /ok with 200, /missing with 404 (both with a
// body), each with two cookies and a custom header.
std::string Answer(const HttpRequestSeen& r) {
    // Every response carries these three header lines; the echoed method and body let a test see
    // what the server received.
    const std::string headers = "X-Test: a: b\r\nSet-Cookie: first=1\r\nSet-Cookie: second=2\r\n";
    if (r.path == "/missing") return HttpResponse(404, "not here", headers);
    return HttpResponse(200, "hello " + r.method + " " + r.body, headers);
}

TEST_F(HttpTransportTest, GetAndPostDeliverTheBodyStatusAndHeaders) {
    HttpTestServer server(Answer);
    ASSERT_NE(server.Port(), 0);
    struct Case {
        const char* builtin;
        std::string path;
        const char* body;  // http_post_string's body, or null
        std::string status, result;
    };
    // Each case gives the builtin, the path, an optional body and the expected status and result;
    // only the POST case passes a second string argument.
    const Case cases[] = {
        {"http_get", "/ok", nullptr, "200", "hello GET "},
        {"http_get", "/missing", nullptr, "404", "not here"},  // an error status still delivers its body
        {"http_post_string", "/ok", "a=1&b=2", "200", "hello POST a=1&b=2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.builtin) + " " + c.path);
        g_Events.clear();
        const std::string url = server.Url(c.path);
        const double id = c.body ? CallNum(c.builtin, {Str(url.c_str()), Str(c.body)})
                                 : CallNum(c.builtin, {Str(url.c_str())});
        ASSERT_GE(id, 0);
        ASSERT_TRUE(PumpEvents(1));
        const Event& e = g_Events[0];
        // Every HTTP answer in these tests arrives as event number 62.
        EXPECT_EQ(e.number, 62);
        EXPECT_EQ(e.values.at("id"), Id(id));
        EXPECT_EQ(e.values.at("url"), url);
        EXPECT_EQ(e.values.at("result"), c.result);
        EXPECT_EQ(e.values.at("http_status"), c.status);
        // The transfer status is "0" even for the 404; only http_status carries the server's code.
        EXPECT_EQ(e.values.at("status"), "0");
        // The first of two values stays; a value may itself hold ": ".
        EXPECT_EQ(e.headers.at("Set-Cookie"), "first=1");
        EXPECT_EQ(e.headers.at("X-Test"), "a: b");
        // Content-Length matches the body the server built, e.g. 10 for "hello GET ".
        EXPECT_EQ(e.headers.at("Content-Length"), std::to_string(c.result.size()));
        EXPECT_EQ(e.headers.count("HTTP/1.1 200 Whatever"), 0u) << "status lines are not headers";
        // Checked after the sweep: the handle Fire saved no longer resolves to a map.
        EXPECT_EQ(DsMap_Table().Get(e.headerHandle), nullptr) << "the header map goes with the record";
    }
    const std::vector<HttpRequestSeen> seen = server.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].Header("User-Agent"), "libcurl-agent/1.0");
    EXPECT_EQ(seen[2].method, "POST");
    EXPECT_EQ(seen[2].body, "a=1&b=2");
}

TEST_F(HttpTransportTest, AddressesWithoutAnHttpSchemeAreRefusedWithoutARequest) {
    const int32_t next = AsyncRequest_NextId();
    // Only the lowercase schemes pass: other schemes, uppercase or mixed-case variants, the empty
    // string and "http:/x" with one slash are refused by all four builtins.
    for (const char* url : {"ftp://127.0.0.1/a", "HTTP://127.0.0.1/a", "Https://127.0.0.1/a", "", "http:/x"}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(CallNum("http_get", {Str(url)}), -1);
        EXPECT_EQ(CallNum("http_post_string", {Str(url), Str("x")}), -1);
        EXPECT_EQ(CallNum("http_get_file", {Str(url), Str("f.txt")}), -1);
        // http_request takes the URL, a method, a header map handle (-1 for none) and a body.
        EXPECT_EQ(CallNum("http_request", {Str(url), Str("GET"), ScriptValue::Real(-1), Str("")}), -1);
    }
    // The id counter not moving shows that refusal comes before any record is created.
    EXPECT_EQ(AsyncRequest_NextId(), next) << "nothing was made";
    EXPECT_EQ(AsyncRequest_Count(), 0);
    EXPECT_EQ(test_support::CallText("http_get_request_crossorigin", {}), "");
    // The setter is called through its raw entry with a result already holding 7, to check that
    // neither the result nor the getter's text changes.
    ScriptValue untouched = ScriptValue::Real(7);
    ScriptValue arg = Str("use-credentials");
    int32_t fn = -1;
    ASSERT_TRUE(Function_Find("http_set_request_crossorigin", &fn));
    BuiltinEntry* entry = nullptr;
    BuiltinFunction call = nullptr;
    int32_t argc = 0;
    // Fills in the entry, the callable pointer and its argument count for index fn.
    Function_GetEntry(fn, &entry, &call, &argc);
    call(untouched, nullptr, nullptr, 1, &arg);
    ScriptValue_Free(&arg);
    EXPECT_EQ(untouched.real, 7) << "the result is left as it was";
    EXPECT_EQ(test_support::CallText("http_get_request_crossorigin", {}), "");
}

TEST_F(HttpTransportTest, RequestsRunOneAtATimeInTheOrderMade) {
    HttpTestServer server([](const HttpRequestSeen& r) { return HttpResponse(200, r.path); });
    const double first = CallNum("http_get", {Str(server.Url("/1").c_str())});
    const double second = CallNum("http_get", {Str(server.Url("/2").c_str())});
    const double third = CallNum("http_post_string", {Str(server.Url("/3").c_str()), Str("body")});
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(third, first + 2);
    // Made back to back: only the first is running, the second waits without a body and the POST
    // waits with one.
    EXPECT_EQ(AsyncRequest_FindById(static_cast<int32_t>(first))->state, AsyncState::Running);
    EXPECT_EQ(AsyncRequest_FindById(static_cast<int32_t>(second))->state, AsyncState::QueuedWithoutBody);
    EXPECT_EQ(AsyncRequest_FindById(static_cast<int32_t>(third))->state, AsyncState::QueuedWithBody);
    ASSERT_TRUE(PumpEvents(3));
    ASSERT_EQ(g_Events.size(), 3u);
    // Results come back in the order the requests were made.
    EXPECT_EQ(g_Events[0].values.at("result"), "/1");
    EXPECT_EQ(g_Events[1].values.at("result"), "/2");
    EXPECT_EQ(g_Events[2].values.at("result"), "/3");
    EXPECT_EQ(g_Events[2].values.at("id"), Id(third));
    // The transport went idle once, after the last one.
    EXPECT_EQ(Count("done 1\n"), 1);
    EXPECT_FALSE(Http_Busy());
    EXPECT_EQ(AsyncRequest_Count(), 0);
    // The next request starts a new transfer from idle.
    g_Events.clear();
    CallNum("http_get", {Str(server.Url("/4").c_str())});
    // A request made while the transport is idle starts at once, before any pump.
    EXPECT_TRUE(Http_Busy());
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(g_Events[0].values.at("result"), "/4");
    // The idle line appears a second time, after this single request finishes.
    EXPECT_EQ(Count("done 1\n"), 2);
}

TEST_F(HttpTransportTest, ALargeAnswerGrowsTheBufferAndArrivesWhole) {
    std::string big(300000, 'x');
    // Every 997th byte is a letter cycling through a to z, so a misplaced or repeated chunk
    // changes the text.
    for (size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + (i / 997) % 26);
    HttpTestServer server([&](const HttpRequestSeen&) { return HttpResponse(200, big); });
    CallNum("http_get", {Str(server.Url("/big").c_str())});
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(g_Events[0].values.at("result"), big);
    // Each growth is logged with the new size, which always leaves room.
    int previous = 0;
    int growths = 0;
    for (size_t at = console_.text.find("Growing http buffer to "); at != std::string::npos;
         at = console_.text.find("Growing http buffer to ", at + 1)) {
        // 23 is the length of the "Growing http buffer to " prefix, so stoi reads the number right
        // after it.
        const int size = std::stoi(console_.text.substr(at + 23));
        EXPECT_GT(size, previous);
        EXPECT_NE(console_.text.find(" bytes\n", at), std::string::npos);
        previous = size;
        ++growths;
    }
    EXPECT_GE(growths, 1);
    // The sizes rise strictly, and the last one exceeds the 300000-byte answer.
    EXPECT_GT(previous, 300000);
}

TEST_F(HttpTransportTest, FailedConnectionsEndWithStatusZeroAndNoAnswer) {
    // A port nobody listens on: bound, read back, closed again.
    int closedPort = 0;
    {
        // The server is destroyed at the end of the block, so its listener is closed and the port
        // is left unused.
        HttpTestServer gone([](const HttpRequestSeen&) { return std::string(); });
        closedPort = gone.Port();
    }
    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
    // Addresses that fail before any packet leaves: a port out of range and
    // an empty host.
    for (const std::string& url : {refused, std::string("http://127.0.0.1:99999/"), std::string("http:///a")}) {
        SCOPED_TRACE(url);
        g_Events.clear();
        const double id = CallNum("http_get", {Str(url.c_str())});
        // Each request still gets an id; the failure shows up only in the event.
        ASSERT_GE(id, 0);
        // Reported as soon as the connection fails (the hang guard is far
        // below the transfer library's own five-minute connect time-out).
        ASSERT_TRUE(PumpEvents(1));
        const Event& e = g_Events[0];
        EXPECT_EQ(e.values.at("id"), Id(id));
        EXPECT_EQ(e.values.at("http_status"), "0");
        // A failed connection gives status -1 with http_status 0, an empty result and no response
        // headers.
        EXPECT_EQ(e.values.at("status"), "-1");
        EXPECT_EQ(e.values.at("result"), "");
        EXPECT_TRUE(e.headers.empty());
    }
}

TEST_F(HttpTransportTest, GetFileWritesTheAnswerIntoTheSaveArea) {
    HttpTestServer server([](const HttpRequestSeen& r) {
        // The full answer has a zero byte in the middle, so a copy that stopped at the first zero
        // would keep only "file".
        return r.path == "/empty" ? HttpResponse(200, "") : HttpResponse(200, std::string("file\0body", 9));
    });
    struct Case {
        const char* path;
        const char* name;
        std::string contents;
    };
    // The first name has two folder levels, to check that they are created.
    const Case cases[] = {{"/full", "HttpDir/Sub/A.txt", std::string("file\0body", 9)}, {"/empty", "empty.txt", ""}};
    OwnSaveArea saveArea;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Events.clear();
        char mapped[1024];
        LoadSave_SaveAreaPath(mapped, sizeof mapped, c.name);
        // The mapped path is computed before the request for comparison with the event's result,
        // and any file left from an earlier run is deleted.
        LoadSave_DeleteSaveFile(c.name);
        // The returned folder string is allocated and released with MM_FREE after the folder
        // check.
        char* folder = Path_GetDirectory(mapped);
        const double id = CallNum("http_get_file", {Str(server.Url(c.path).c_str()), Str(c.name)});
        ASSERT_GE(id, 0);
        EXPECT_TRUE(Directory_Exists(folder)) << "the folder is made before the transfer: " << folder;
        MM_FREE(folder);
        ASSERT_TRUE(PumpEvents(1));
        const Event& e = g_Events[0];
        EXPECT_EQ(e.values.at("id"), Id(id));
        // For a file download, the result is the full mapped path, not the contents.
        EXPECT_EQ(e.values.at("result"), mapped);
        EXPECT_EQ(e.values.at("http_status"), "200");
        EXPECT_EQ(e.values.at("status"), "0") << "an empty answer writes an empty file";
        int32_t size = -1;
        // The size comes back through the out parameter, so the comparison keeps the zero byte
        // inside the file.
        char* written = LoadSave_ReadSaveFile(c.name, &size);
        ASSERT_NE(written, nullptr);
        EXPECT_EQ(std::string(written, static_cast<size_t>(size)), c.contents);
        MM_FREE(written);
        LoadSave_DeleteSaveFile(c.name);
    }
}

// http_request: the header map becomes the request's header lines, a
// "Content-Length" entry limits a buffer body, an empty buffer receives the
// answer.
TEST_F(HttpTransportTest, RequestSendsHeadersAndBodiesAndAnswersIntoAnEmptyBuffer) {
    HttpTestServer server([](const HttpRequestSeen& r) { return HttpResponse(201, "answer:" + r.body); });
    // This map has X-One and a Content-Length of 10; the case below expects only the first 10
    // bytes of the 100-byte buffer to be sent.
    const int32_t headers = DsMap_CreateFromArgs(2, "X-One", 0.0, "1", "Content-Length", 10.0, nullptr);
    const int32_t textHeaders = DsMap_CreateFromArgs(1, "Content-Length", 0.0, "5", nullptr);
    const int32_t full = Buffer_New(100, BufferKind::Grow, 1);
    std::string hundred;
    // 100 bytes of the repeating alphabet, written at the start of the buffer.
    for (int i = 0; i < 100; ++i) hundred += static_cast<char>('A' + i % 26);
    Buffer_WriteBlockAt(full, reinterpret_cast<const uint8_t*>(hundred.data()), 100);
    // A 4-byte growable buffer, used later as the answer target.
    const int32_t empty = Buffer_New(4, BufferKind::Grow, 1);

    struct Case {
        const char* what;
        const char* method;
        int32_t map;
        ScriptValue body;
        std::string sentBody, contentLength, extra;
    };
    // The "no map" case passes 9999 as the handle, so no X-One header is sent and Content-Length
    // comes from the text, 3 for "abc".
    const Case cases[] = {
        {"buffer cut by Content-Length", "PUT", headers, ScriptValue::Real(full), hundred.substr(0, 10), "10", "1"},
        {"text with its own Content-Length", "POST", textHeaders, Str("hello"), "hello", "5", "<none>"},
        {"no map", "DELETE", 9999, Str("abc"), "abc", "3", "<none>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Events.clear();
        const double id = CallNum("http_request", {Str(server.Url("/r").c_str()), Str(c.method),
                                                   ScriptValue::Real(c.map), c.body});
        ASSERT_GE(id, 0);
        ASSERT_TRUE(PumpEvents(1));
        // The server's last stored request is this case's, as requests run one at a time.
        const HttpRequestSeen seen = server.Requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.sentBody);
        EXPECT_EQ(seen.Header("Content-Length"), c.contentLength);
        EXPECT_EQ(seen.Header("X-One"), c.extra);
        EXPECT_EQ(g_Events[0].values.at("result"), "answer:" + c.sentBody);
        EXPECT_EQ(g_Events[0].values.at("http_status"), "201");
    }

    // The answer goes into the empty buffer at its position.
    g_Events.clear();
    // A GET with no header map and the empty buffer as the body argument: the answer is written
    // into that buffer instead of being returned as text.
    const double id = CallNum("http_request", {Str(server.Url("/b").c_str()), Str("GET"), ScriptValue::Real(-1),
                                               ScriptValue::Real(empty)});
    ASSERT_TRUE(PumpEvents(1));
    const Event& e = g_Events[0];
    const std::string answer = "answer:";
    EXPECT_EQ(e.values.at("id"), Id(id));
    // The GET sends no body, so the answer is "answer:", 7 bytes; result, contentLength and
    // sizeDownloaded all read 7.
    EXPECT_EQ(e.values.at("result"), std::to_string(answer.size())) << "the position after the data";
    EXPECT_EQ(e.values.at("contentLength"), std::to_string(answer.size()));
    EXPECT_EQ(e.values.at("sizeDownloaded"), std::to_string(answer.size()));
    EXPECT_EQ(e.values.at("status"), "0");
    Buffer_Standard* b = Buffer_Get(empty);
    ASSERT_NE(b, nullptr);
    // The position moved past the written bytes, and all 7 bytes read back whole from a buffer
    // created with 4.
    EXPECT_EQ(b->position, static_cast<int32_t>(answer.size()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b->data), answer.size()), answer);
    EXPECT_EQ(Buffer_Get(full)->usedSize, 100) << "a body buffer stays as it was";
}

// Mended: an answer meant for a buffer that was deleted while the request
// ran is delivered as text instead of being written into freed memory.
TEST_F(HttpTransportTest, AnAnswerForADeletedBufferArrivesAsText) {
    HttpTestServer server([](const HttpRequestSeen&) { return HttpResponse(200, "late"); });
    const int32_t target = Buffer_New(4, BufferKind::Grow, 1);
    const double id = CallNum("http_request", {Str(server.Url("/").c_str()), Str("GET"), ScriptValue::Real(-1),
                                               ScriptValue::Real(target)});
    // The buffer is freed right after the request is made and before any pump, so the answer
    // arrives for a handle that no longer exists.
    Buffer_Free(target);
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(g_Events[0].values.at("id"), Id(id));
    EXPECT_EQ(g_Events[0].values.at("result"), "late");
    // No sizeDownloaded key is set, as with any plain text answer.
    EXPECT_EQ(g_Events[0].values.count("sizeDownloaded"), 0u);
}

// Mended: a negative "Content-Length" entry with a buffer body read the
// buffer as a text; now nothing is sent.
TEST_F(HttpTransportTest, ANegativeContentLengthSendsNoBufferBody) {
    HttpTestServer server([](const HttpRequestSeen& r) { return HttpResponse(200, "got " + r.body); });
    const int32_t headers = DsMap_CreateFromArgs(1, "Content-Length", -5.0, nullptr);
    const int32_t body = Buffer_New(8, BufferKind::Fixed, 1);
    const uint8_t bytes[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};  // no zero byte anywhere
    // The Content-Length entry of -5 is sent as given, while the 8 bytes in the fixed buffer are
    // not sent at all.
    Buffer_WriteBlockAt(body, bytes, 8);
    CallNum("http_request",
            {Str(server.Url("/").c_str()), Str("POST"), ScriptValue::Real(headers), ScriptValue::Real(body)});
    ASSERT_TRUE(PumpEvents(1));
    // The empty body shows as nothing after "got ".
    EXPECT_EQ(g_Events[0].values.at("result"), "got ");
    EXPECT_EQ(server.Requests().back().Header("Content-Length"), "-5");
}

TEST_F(HttpTransportTest, ANullMethodIsSentAsGet) {
    HttpTestServer server([](const HttpRequestSeen& r) { return HttpResponse(200, r.method); });
    // Called below the builtin layer with a null method, raw header text and Http_TextResult as
    // the result callback.
    LoadSave_HttpRequest(server.Url("/").c_str(), nullptr, "X-A: 1\r\nX-B: 2\r\n", nullptr, Http_TextResult, nullptr,
                         nullptr, 0);
    ASSERT_TRUE(PumpEvents(1));
    EXPECT_EQ(g_Events[0].values.at("result"), "GET");
    EXPECT_EQ(server.Requests().back().Header("X-A"), "1");
    EXPECT_EQ(server.Requests().back().Header("X-B"), "2");
}

// The record's parts without a transfer.
TEST_F(HttpTransportTest, RecordsKeepHeaderLinesAndBodies) {
    Http_SetTransport(nullptr);
    struct Case {
        const char* headerText;
        std::vector<std::string> lines;
    };
    // Header text is split on CR and LF in any mix and empty lines are skipped; empty or null text
    // gives no list.
    const Case cases[] = {{"A: 1\r\nB: 2", {"A: 1", "B: 2"}},
                          {"\r\n\r\nA: 1\n\rB: 2\r\n", {"A: 1", "B: 2"}},
                          {"", {}},
                          {nullptr, {}}};
    for (const Case& c : cases) {
        // Records are built directly, with no transport set; AsyncRequest_FreeAll at the end
        // releases them.
        auto* r = new HTTP_REQ_CONTEXT_LINUX("http://x/", "GET", c.headerText, kHttpBufferSize, nullptr, nullptr,
                                             nullptr, nullptr, 0);
        std::vector<std::string> lines;
        for (curl_slist* l = r->requestHeaders; l != nullptr; l = l->next) lines.push_back(l->data);
        EXPECT_EQ(lines, c.lines) << (c.headerText ? c.headerText : "(null)");
        // No body was given, so bodyLength is 0.
        EXPECT_EQ(r->bodyLength, 0);
    }
    // Bodies: text takes its length; bytes their given length; either grows
    // the buffer to fit exactly.
    const std::string longText(200000, 't');
    std::vector<uint8_t> bytes(150000, 0);
    bytes[149999] = 7;
    // A length of -1 treats the body as text measured up to its zero byte; a non-negative length
    // copies exactly that many bytes.
    auto make = [](const char* method, const void* body, int32_t length) {
        return new HTTP_REQ_CONTEXT_LINUX("http://x/", method, nullptr, kHttpBufferSize, nullptr, nullptr, nullptr,
                                          body, length);
    };
    const HTTP_REQ_CONTEXT_LINUX* text = make("POST", "abc", -1);
    EXPECT_EQ(text->bodyLength, 3);
    // Three bytes fit in the default buffer, so its size is unchanged.
    EXPECT_EQ(text->bufferSize, kHttpBufferSize);
    EXPECT_EQ(std::memcmp(text->data, "abc", 3), 0);
    const HTTP_REQ_CONTEXT_LINUX* longer = make("POST", longText.c_str(), -1);
    EXPECT_EQ(longer->bodyLength, 200000);
    EXPECT_GE(longer->bufferSize, 200000);
    EXPECT_EQ(longer->data[199999], 't');
    const HTTP_REQ_CONTEXT_LINUX* binary = make("PUT", bytes.data(), 150000);
    EXPECT_EQ(binary->bodyLength, 150000);
    // The binary body sets the size to exactly 150000, and its last byte 7 after the zeros shows
    // the copy does not stop at a zero byte.
    EXPECT_EQ(binary->bufferSize, 150000);
    EXPECT_EQ(binary->data[149999], 7);
    AsyncRequest_FreeAll();
}

TEST_F(HttpTransportTest, ResponseHeadersAndWritesFillTheRecord) {
    Http_SetTransport(nullptr);
    auto* r = new HTTP_REQ_CONTEXT_LINUX("http://x/", "GET", nullptr, kHttpBufferSize, nullptr, nullptr, nullptr,
                                         nullptr, 0);
    // A redirect's header block followed by the final one, each ending with an empty line;
    // "Odd:value" has no space after the colon.
    const char* pieces[] = {"HTTP/1.1 302 Found\r\n", "Location: /b\r\n", "\r\n", "HTTP/1.1 200 OK\r\n",
                            "Location: /c\r\n",       "Odd:value\r\n",    "Empty: \r\n", "\r\n"};
    for (const char* p : pieces) {
        // Each call must return the full byte count, which tells libcurl the data was taken.
        EXPECT_EQ(Http_HeaderCallback(const_cast<char*>(p), 1, std::strlen(p), r), std::strlen(p));
    }
    // Headers are stored raw and in arrival order, starting with the first status line.
    EXPECT_EQ(std::string(r->receivedHeaders).substr(0, 20), "HTTP/1.1 302 Found\r\n");
    Http_ParseResponseHeaders(r, r->receivedHeaders);
    const Values headers = Snapshot(r->headerMap);
    // Parsing keeps the first value of a repeated name (Location "/b", not "/c"), skips status
    // lines and "Odd:value", which lacks ": ", and keeps "Empty" with an empty value.
    EXPECT_EQ(headers, (Values{{"Location", "/b"}, {"Empty", ""}}));
    Http_ParseResponseHeaders(r, nullptr);  // nothing to read

    // Writes append in place while they fit; one that reaches the end of
    // the block grows it by the write plus 128 KB.
    std::vector<char> chunk(100000, 'q');
    EXPECT_EQ(Http_WriteCallback(chunk.data(), 1, chunk.size(), r), chunk.size());
    EXPECT_EQ(r->bufferSize, kHttpBufferSize);
    // 1000 items of 100 bytes make 100000 bytes, the same count returned as for the first write;
    // this write reaches the end of the block and grows it.
    EXPECT_EQ(Http_WriteCallback(chunk.data(), 1000, 100, r), chunk.size());
    EXPECT_EQ(r->bytesReceived, 200000);
    EXPECT_EQ(r->bufferSize, 200000 + kHttpBufferSize);
    EXPECT_EQ(r->data[199999], 'q');
    EXPECT_EQ(console_.text, "") << "growth is logged only once a script asked for HTTP";

    // Mended: a write that would take the byte count past 32 bits is
    // refused (libcurl then ends the transfer) instead of wrapping it.
    r->bytesReceived = INT32_MAX - kHttpBufferSize - 10;
    // Returning 0, fewer bytes than offered, is how a write callback refuses data; the byte count
    // is left untouched.
    EXPECT_EQ(Http_WriteCallback(chunk.data(), 1, 100, r), 0u);
    EXPECT_EQ(r->bytesReceived, INT32_MAX - kHttpBufferSize - 10);
    // Set back before the next step so the later length checks start from the bytes actually
    // written.
    r->bytesReceived = 200000;

    // A result a platform layer fetched itself: copied with its zero byte,
    // the buffer grown first when it is longer.
    const std::string longer(kHttpBufferSize + 500000, 'r');
    // The record is found by its id; the result is longer than the current buffer, so the buffer
    // must grow before the copy.
    LoadSave_SetHttpResult(longer.c_str(), 203, r->id);
    EXPECT_EQ(r->state, AsyncState::Finished);
    EXPECT_EQ(r->status, 203);
    // The stored length counts the terminating zero: kHttpBufferSize + 500000 characters plus one.
    EXPECT_EQ(r->bytesReceived, static_cast<int32_t>(longer.size()) + 1);
    EXPECT_EQ(r->data[longer.size()], 0);
    AsyncRequest_FreeAll();
}

// Requests made while another thread posts events keep ids that match
// their events.
TEST_F(HttpTransportTest, IdsAnsweredMatchTheEventsWhileAnotherThreadPosts) {
    // This transport finishes every request on the spot, so no network is touched and the URL is
    // never contacted.
    Http_SetTransport([](HTTP_REQ_CONTEXT* record) {
        record->state = AsyncState::Finished;
        return true;
    });
    std::atomic<bool> stop{false};
    std::thread poster([&] {
        // A second thread posts up to 3000 unrelated map events while the main thread makes 200
        // requests, so both kinds of event are queued concurrently.
        for (int i = 0; i < 3000 && !stop; ++i) AsyncEvent_PostMap(DsMap_CreateFromArgs(1, "posted", 1.0, nullptr), 70);
    });
    std::vector<std::string> ids;
    for (int i = 0; i < 200; ++i) ids.push_back(Id(CallNum("http_get", {Str("http://127.0.0.1/x")})));
    stop = true;
    poster.join();
    AsyncEvent_Sweep(Fire);
    std::vector<std::string> seen;
    for (const Event& e : g_Events) {
        // Only the answers numbered 62 are kept; the posted events use 70.
        if (e.number == 62) seen.push_back(e.values.at("id"));
    }
    std::sort(seen.begin(), seen.end());
    std::sort(ids.begin(), ids.end());
    // Both lists are sorted because only the set of ids has to match, not their order.
    EXPECT_EQ(seen, ids);
}

}  // namespace

}  // namespace net_http_transport_test
