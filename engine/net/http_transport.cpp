/*
 * Runs HTTP requests over libcurl's multi interface, one transfer at a time, with module-level
 * handles shared by every function. Http_LibcurlTransport hands a record to Http_StartRequest when
 * s_Current is empty, and otherwise marks it queued. Http_Poll advances the one transfer. Once
 * libcurl reports nothing running, it stores the response code, parses the collected header text
 * into the header map, frees the easy handle and starts the oldest queued record, or closes the
 * multi handle when none waits. While a transfer runs, the callbacks append body bytes to the
 * record's data and header text to receivedHeaders.
 */
#include "engine/net/http_transport.h"

#include <climits>
#include <cstring>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/net/http/curl_library.h"
#include "engine/net/network.h"

namespace {

// Set the first time a request finds the library open. Http_Shutdown clears it, so a later request
// initialises libcurl again.
bool s_CurlInitialised = false;
// Made by Http_StartRequest when missing. Cleaned up by Http_Poll once no request waits, and by
// Http_Shutdown.
CURLM* s_Multi = nullptr;
// The one record whose transfer runs. Non-null means busy, which is what sends new requests to the
// queue.
HTTP_REQ_CONTEXT_LINUX* s_Current = nullptr;

CURL* EasyOf(HTTP_REQ_CONTEXT_LINUX* record) { return static_cast<CURL*>(record->transfer); }

// Takes the record's transfer out of the multi handle and releases it.
void EndTransfer(HTTP_REQ_CONTEXT_LINUX* record) {
    if (record == nullptr || record->transfer == nullptr) return;
    // A transfer exists only once the library is open.
    const CurlLibrary* curl = Curl_Library();
    if (s_Multi != nullptr) curl->multiRemoveHandle(s_Multi, EasyOf(record));
    curl->easyCleanup(EasyOf(record));
    // Cleared so that a second EndTransfer on the same record returns at the first check instead
    // of cleaning the handle twice.
    record->transfer = nullptr;
}

// The oldest waiting request: new requests go to the head of the list, so
// the last waiting one met from the head.
HTTP_REQ_CONTEXT_LINUX* OldestWaiting() {
    MutexGuard lock(HttpMutex());
    HTTP_REQ_CONTEXT* chosen = nullptr;
    // Inactive records are skipped. With the list C (queued), B (running), A (queued) read from
    // the head, A is returned.
    for (HTTP_REQ_CONTEXT* r = AsyncRequest_Head(); r != nullptr; r = r->next) {
        if (r->active && (r->state == AsyncState::QueuedWithBody || r->state == AsyncState::QueuedWithoutBody)) {
            chosen = r;
        }
    }
    return static_cast<HTTP_REQ_CONTEXT_LINUX*>(chosen);
}

}  // namespace

bool Http_Busy() { return s_Current != nullptr; }

bool Http_LibcurlTransport(HTTP_REQ_CONTEXT* base) {
    auto* record = static_cast<HTTP_REQ_CONTEXT_LINUX*>(base);
    if (s_Current != nullptr) {
        // A queued record keeps whether it has a body: bodyLength 0 gives QueuedWithoutBody, and 1
        // or more gives QueuedWithBody.
        record->state = record->bodyLength >= 1 ? AsyncState::QueuedWithBody : AsyncState::QueuedWithoutBody;
        return true;
    }
    // The result of Http_StartRequest is dropped; on failure the record is already marked finished
    // with status 0.
    Http_StartRequest(record);
    return true;
}

int Http_StartRequest(HTTP_REQ_CONTEXT_LINUX* record) {
    const CurlLibrary* curl = Curl_Library();
    if (curl != nullptr && !s_CurlInitialised) {
        curl->globalInit(CURL_GLOBAL_ALL);
        s_CurlInitialised = true;
    }
    if (s_Multi == nullptr) {
        s_Multi = curl != nullptr ? curl->multiInit() : nullptr;
        if (s_Multi == nullptr) {
            if (Http_LogEnabled()) DebugConsole->Output("Error starting http request\n");
            record->state = AsyncState::Finished;
            record->status = 0;
            DebugConsole->Output("done 1\n");
            return -1;
        }
    }
    CURL* easy = curl->easyInit();
    record->transfer = easy;
    curl->easySetopt(easy, CURLOPT_URL, record->url);
    curl->easySetopt(easy, CURLOPT_WRITEFUNCTION, Http_WriteCallback);
    curl->easySetopt(easy, CURLOPT_WRITEDATA, record);
    curl->easySetopt(easy, CURLOPT_HEADERFUNCTION, Http_HeaderCallback);
    curl->easySetopt(easy, CURLOPT_HEADERDATA, record);
    curl->easySetopt(easy, CURLOPT_USERAGENT, "libcurl-agent/1.0");
    if (record->bodyLength > 0) {
        // POSTFIELDSIZE is set before COPYPOSTFIELDS so that libcurl copies exactly bodyLength
        // bytes, zeros included, at this call.
        curl->easySetopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(record->bodyLength));
        curl->easySetopt(easy, CURLOPT_COPYPOSTFIELDS, record->data);
    }
    curl->easySetopt(easy, CURLOPT_CUSTOMREQUEST, record->method != nullptr ? record->method : "GET");
    if (record->requestHeaders != nullptr) curl->easySetopt(easy, CURLOPT_HTTPHEADER, record->requestHeaders);
    curl->multiAddHandle(s_Multi, easy);
    record->state = AsyncState::Running;
    // s_Current is set only here, after the handle joins the multi, so the failure path above
    // leaves the transport idle.
    s_Current = record;
    return 0;
}

void Http_Poll() {
    if (s_Current == nullptr) return;
    const CurlLibrary* curl = Curl_Library();  // open: a transfer runs
    int running = 0;
    curl->multiPerform(s_Multi, &running);
    if (running > 0) return;

    HTTP_REQ_CONTEXT_LINUX* done = s_Current;
    long code = 0;
    // A failed lookup records status 0; libcurl also reports 0 when no response arrived.
    if (curl->easyGetinfo(EasyOf(done), CURLINFO_RESPONSE_CODE, &code) != CURLE_OK) code = 0;
    done->state = AsyncState::Finished;
    done->status = static_cast<int32_t>(code);
    Http_ParseResponseHeaders(done, done->receivedHeaders);
    EndTransfer(done);

    if (HTTP_REQ_CONTEXT_LINUX* next = OldestWaiting()) {
        // The multi handle stays open for the next transfer, and Http_StartRequest makes that
        // record the current one.
        Http_StartRequest(next);
        return;
    }
    DebugConsole->Output("done 1\n");
    curl->multiCleanup(s_Multi);
    s_Multi = nullptr;
    s_Current = nullptr;
}

// Appends body bytes at bytesReceived and grows the block when the new total reaches bufferSize.
// With 100 bytes held, 50 arriving and a 128-byte block, needed is 150, so a block of 150 +
// kHttpBufferSize is allocated, the 100 old bytes are copied over and the old block is freed.
// Returning n tells libcurl every byte was taken.
size_t Http_WriteCallback(char* bytes, size_t size, size_t count, void* user) {
    auto* record = static_cast<HTTP_REQ_CONTEXT_LINUX*>(user);
    const size_t n = size * count;
    // Mended: the byte counts are 32-bit; an answer of about 2 GB would wrap
    // them and write past the block. The transfer is refused (libcurl ends
    // it with a write error) before the count can wrap.
    if (n > static_cast<size_t>(INT32_MAX - kHttpBufferSize - 1) - static_cast<size_t>(record->bytesReceived)) {
        return 0;
    }
    const int32_t needed = record->bytesReceived + static_cast<int32_t>(n);
    if (needed >= record->bufferSize) {
        const int32_t grown = needed + kHttpBufferSize;
        if (Http_LogEnabled()) DebugConsole->Output("Growing http buffer to %d bytes\n", grown);
        auto* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(grown)));
        if (record->data != nullptr && record->bytesReceived > 0) {
            std::memcpy(block, record->data, static_cast<size_t>(record->bytesReceived));
        }
        if (record->data != nullptr) MM_FREE(record->data);
        record->data = block;
        record->bufferSize = grown;
    }
    if (n > 0) std::memcpy(record->data + record->bytesReceived, bytes, n);
    record->bytesReceived = needed;
    return n;
}

// Appends each header line libcurl delivers to one NUL-terminated string, reallocated to the old
// length plus n plus the terminator; strlen finds the current end on each call.
size_t Http_HeaderCallback(char* bytes, size_t size, size_t count, void* user) {
    auto* record = static_cast<HTTP_REQ_CONTEXT_LINUX*>(user);
    const size_t n = size * count;
    const size_t length = record->receivedHeaders != nullptr ? std::strlen(record->receivedHeaders) : 0;
    record->receivedHeaders = static_cast<char*>(MM_REALLOC(record->receivedHeaders, length + n + 1));
    std::memcpy(record->receivedHeaders + length, bytes, n);
    record->receivedHeaders[length + n] = '\0';
    return n;
}

// Splits on CR and LF, so blank lines vanish, and skips lines without ": ", such as a status line.
// "Content-Type: text/html" becomes key "Content-Type" with value "text/html". When the handle
// names no map, the text is still cut but nothing is stored.
void Http_ParseResponseHeaders(HTTP_REQ_CONTEXT_LINUX* record, char* text) {
    if (text == nullptr) return;
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Table().Get(record->headerMap);
    char* save = nullptr;
    for (char* line = strtok_r(text, "\r\n", &save); line != nullptr; line = strtok_r(nullptr, "\r\n", &save)) {
        char* separator = std::strstr(line, ": ");
        if (separator == nullptr) continue;
        *separator = '\0';
        if (map != nullptr) map->AddByName(line, separator + 2, 0.0);
    }
}

void Http_Shutdown() {
    // There is nothing to release when libcurl was never initialised. EndTransfer accepts a null
    // s_Current.
    if (!s_CurlInitialised) return;
    const CurlLibrary* curl = Curl_Library();  // open: it was initialised
    DebugConsole->Output("done 1\n");
    if (s_Multi != nullptr) {
        EndTransfer(s_Current);
        s_Current = nullptr;
        curl->multiCleanup(s_Multi);
        s_Multi = nullptr;
    }
    curl->globalCleanup();
    s_CurlInitialised = false;
}
