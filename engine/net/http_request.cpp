/*
 * Builds HTTP request records and hands them to the installed transport. Each LoadSave_Http* entry
 * point takes HttpMutex, constructs a record (method copy, header lines as a libcurl list, request
 * body copied into the data buffer) and passes it to Issue. When no transport is set or it
 * refuses, the record is marked finished at once with status 0 and no bytes. The log switch and
 * transport pointer are process-wide and set through their setters before requests are made.
 */
#include "engine/net/http_request.h"

#include <cstring>
#include <string>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/net/http/curl_library.h"
#include "engine/script/script_value.h"

namespace {

bool s_LogEnabled = false;
// Null until Http_SetTransport is called; while null, Issue fails every record.
HttpTransport s_Transport = nullptr;

// Replaces the record's data buffer by a block of `size` bytes (contents
// not kept).
void ReplaceBuffer(HTTP_REQ_CONTEXT* record, int32_t size) {
    // The old block is freed, not copied, so callers call this only before overwriting the whole
    // block: the constructor before copying the body, LoadSave_SetHttpResult before copying the
    // text.
    if (record->data) MM_FREE(record->data);
    record->data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(size)));
    record->bufferSize = size;
}

// Hands a new record to the transport; a record that cannot be started
// finishes at once with no answer.
void Issue(HTTP_REQ_CONTEXT_LINUX* record) {
    // On refusal the record is not deleted; it is left finished with an empty answer, so its
    // result callback still sees it.
    if (s_Transport != nullptr && s_Transport(record)) return;
    if (s_LogEnabled) DebugConsole->Output("Error starting http request\n");
    record->status = 0;
    record->bytesReceived = 0;
    record->state = AsyncState::Finished;
}

}  // namespace

void Http_SetLogEnabled(bool enabled) { s_LogEnabled = enabled; }
bool Http_LogEnabled() { return s_LogEnabled; }

void Http_SetTransport(HttpTransport transport) { s_Transport = transport; }

HTTP_REQ_CONTEXT_LINUX::HTTP_REQ_CONTEXT_LINUX(const char* url_, const char* method_, const char* headerText,
                                               int32_t size, AsyncResultCallback result,
                                               AsyncCleanupCallback cleanup, void* user, const void* body,
                                               int32_t length)
    : HTTP_REQ_CONTEXT(url_, size, result, cleanup, user, false) {
    method = String_Duplicate(method_);
    // Without libcurl no transfer can start, and the lines have no use.
    const CurlLibrary* curl = headerText != nullptr ? Curl_Library() : nullptr;
    if (curl != nullptr) {
        const char* p = headerText;
        // strcspn gives the length up to the next CR or LF, and p then skips one separator, so "A:
        // 1\r\nB: 2" yields "A: 1", an empty piece at "\n" that is skipped, then "B: 2".
        while (*p != '\0') {
            const size_t n = std::strcspn(p, "\r\n");
            if (n > 0) {
                std::string line(p, n);
                requestHeaders = curl->slistAppend(requestHeaders, line.c_str());
            }
            p += n;
            if (*p != '\0') ++p;
        }
    }
    if (body == nullptr) {
        bodyLength = 0;
    } else if (length < 0) {
        // A negative length means text: POST of "abc" copies 3 bytes without the NUL. The block is
        // replaced only when the body exceeds bufferSize (131072 for records made here).
        const size_t n = std::strlen(static_cast<const char*>(body));
        bodyLength = static_cast<int32_t>(n);
        if (bodyLength > bufferSize) ReplaceBuffer(this, bodyLength);
        if (bodyLength > 0) std::memcpy(data, body, n);
    } else {
        bodyLength = length;
        if (bodyLength > bufferSize) ReplaceBuffer(this, bodyLength);
        if (bodyLength > 0) std::memcpy(data, body, static_cast<size_t>(bodyLength));
    }
}

HTTP_REQ_CONTEXT_LINUX::~HTTP_REQ_CONTEXT_LINUX() {
    if (method) MM_FREE(method);
    method = nullptr;
    if (receivedHeaders) MM_FREE(receivedHeaders);
    receivedHeaders = nullptr;
    // Lines exist only once the library is open.
    if (requestHeaders != nullptr) Curl_Library()->slistFreeAll(requestHeaders);
    requestHeaders = nullptr;
}

void LoadSave_HttpGet(const char* url, AsyncResultCallback result, AsyncCleanupCallback cleanup, void* userData) {
    // The lock spans construction and Issue because the transport must be called with HttpMutex
    // held.
    MutexGuard lock(HttpMutex());
    Issue(new HTTP_REQ_CONTEXT_LINUX(url, "GET", nullptr, kHttpBufferSize, result, cleanup, userData, nullptr, 0));
}

void LoadSave_HttpPost(const char* url, const char* body, AsyncResultCallback result, AsyncCleanupCallback cleanup,
                       void* userData) {
    MutexGuard lock(HttpMutex());
    Issue(new HTTP_REQ_CONTEXT_LINUX(url, "POST", nullptr, kHttpBufferSize, result, cleanup, userData, body, -1));
}

void LoadSave_HttpRequest(const char* url, const char* method, const char* headerText, const void* body,
                          AsyncResultCallback result, AsyncCleanupCallback cleanup, void* userData,
                          int32_t bodyLength) {
    MutexGuard lock(HttpMutex());
    Issue(new HTTP_REQ_CONTEXT_LINUX(url, method, headerText, kHttpBufferSize, result, cleanup, userData, body,
                                     bodyLength));
}

void LoadSave_SetHttpResult(const char* text, int32_t status, int32_t id) {
    // Every record with the id is finished, not only the first. A null text sets state and status
    // but leaves data and bytesReceived as they were.
    for (HTTP_REQ_CONTEXT* r = AsyncRequest_Head(); r != nullptr; r = r->next) {
        if (r->id != id) continue;
        r->state = AsyncState::Finished;
        r->status = status;
        if (text == nullptr) continue;
        // n counts the NUL, so "ok" gives n = 3 and bytesReceived 3.
        const int32_t n = static_cast<int32_t>(std::strlen(text)) + 1;
        // Grown first, as the transfer's writes grow it: a longer answer
        // must not run past the block.
        if (n > r->bufferSize) ReplaceBuffer(r, n);
        std::memcpy(r->data, text, static_cast<size_t>(n));
        r->bytesReceived = n;
    }
}
