// Requests by URL on the asynchronous request list. A request is an
// HTTP_REQ_CONTEXT_LINUX record: it is made here and handed to the HTTP
// transport installed with Http_SetTransport (the runner installs the
// libcurl transport of http_transport.h; tests install fakes). The
// transport fills the record's data, status and header map and finishes it
// (state 7); the asynchronous sweep then calls the record's result callback
// on the main thread. Without a transport every request fails at once as a
// request that cannot be started does: status 0, no bytes.
#pragma once

#include <cstdint>

#include "engine/net/async_request.h"

struct curl_slist;

// The HTTP layer's log switch: every request made by a script or a resource
// load by URL sets it; while it is set the layer logs
// "Error starting http request\n" and "Growing http buffer to %d bytes\n".
void Http_SetLogEnabled(bool enabled);
bool Http_LogEnabled();

// Bytes a request record holds for the answer at first.
constexpr int32_t kHttpBufferSize = 131072;

// One HTTP request: the record of the async list with what the transfer
// needs. The request body, when there is one, sits at the start of the data
// buffer until the transfer starts (the transport copies it then), after
// which the buffer receives the response body from offset 0.
class HTTP_REQ_CONTEXT_LINUX : public HTTP_REQ_CONTEXT {
public:
    // headerText: request header lines separated by carriage returns and
    // line feeds (empty pieces skipped), or null. body: null for none; a
    // bodyLength below 0 takes it as text (its length without the NUL),
    // otherwise bodyLength bytes are copied (the buffer becomes exactly that
    // long when they do not fit).
    HTTP_REQ_CONTEXT_LINUX(const char* url, const char* method, const char* headerText, int32_t bufferSize,
                           AsyncResultCallback result, AsyncCleanupCallback cleanup, void* userData,
                           const void* body, int32_t bodyLength);
    ~HTTP_REQ_CONTEXT_LINUX() override;

    char* method = nullptr;           // null means "GET"
    char* receivedHeaders = nullptr;  // every header line received, NUL-terminated; null until the first
    curl_slist* requestHeaders = nullptr;
    int32_t bodyLength = 0;     // request body bytes at the start of the data buffer
    void* transfer = nullptr;  // the libcurl easy handle while the transfer runs
};

// Starts the transfer of a request record or queues it (state 8 or 9)
// behind the one that runs; false when it could not be started at all.
// Called with HttpMutex held; the record is always an HTTP_REQ_CONTEXT_LINUX.
using HttpTransport = bool (*)(HTTP_REQ_CONTEXT* record);
// Null: no transport (every request fails at once).
void Http_SetTransport(HttpTransport transport);

// GET of url; the result callback builds the event map when the record has
// finished, the clean-up runs when the record goes.
void LoadSave_HttpGet(const char* url, AsyncResultCallback result, AsyncCleanupCallback cleanup, void* userData);
// POST of a text body.
void LoadSave_HttpPost(const char* url, const char* body, AsyncResultCallback result, AsyncCleanupCallback cleanup,
                       void* userData);
// Any method with header text and a body (bodyLength below 0: the body is
// text; body null: none).
void LoadSave_HttpRequest(const char* url, const char* method, const char* headerText, const void* body,
                          AsyncResultCallback result, AsyncCleanupCallback cleanup, void* userData,
                          int32_t bodyLength);

// Finishes every record with that id (state 7, the status) with text as
// its answer (copied with its NUL; bytes received = length + 1), for a
// platform layer that fetched a result itself. Takes no lock: the caller
// holds HttpMutex or runs where no other thread touches the list.
void LoadSave_SetHttpResult(const char* text, int32_t status, int32_t id);

// The six http_* builtins, in their table order (http_post_string, http_get,
// http_get_file, http_request, http_get_request_crossorigin,
// http_set_request_crossorigin), for the file registrar.
void HttpBuiltins_Register();

// The result callbacks of the http_* builtins (each builds its map, stores
// its handle and answers 62). Text: the answer as a string; file: the answer
// written to the save-area path in the user data; buffer: the answer written
// into the byte buffer the user data names.
int32_t Http_TextResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle);
int32_t Http_FileResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle);
int32_t Http_BufferResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle);
