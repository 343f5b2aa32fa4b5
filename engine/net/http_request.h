// Requests by URL on the asynchronous request list: the record is made
// here and handed to the HTTP transport, which fills its data and status
// and finishes it (state 7); the asynchronous sweep then calls the record's
// result callback on the main thread. The transport registers itself when
// it exists (tests install fakes); without one every request fails at once
// as a request that cannot be started does: status 0, no bytes.
#pragma once

#include <cstdint>

#include "engine/net/async_request.h"

// The HTTP layer's log switch: every request made by a script or a resource
// load by URL sets it; while it is set the layer logs
// "Error starting http request\n".
void Http_SetLogEnabled(bool enabled);
bool Http_LogEnabled();

// Starts the transfer of a record (its URL, method "GET"); false when it
// cannot be started. Called with HttpMutex held.
using HttpTransport = bool (*)(HTTP_REQ_CONTEXT* record);
// Null: no transport (every request fails at once).
void Http_SetTransport(HttpTransport transport);

// Bytes a request record holds for the answer at first.
constexpr int32_t kHttpBufferSize = 131072;

// Starts a GET request of url; the result callback builds the event map
// when the record has finished, the clean-up runs when the record goes.
void LoadSave_HttpGet(const char* url, AsyncResultCallback result, AsyncCleanupCallback cleanup, void* userData);

// The six http_* builtins, in their table order (http_post_string, http_get,
// http_get_file, http_request, http_get_request_crossorigin,
// http_set_request_crossorigin), for the file registrar.
void HttpBuiltins_Register();
