// The HTTP transport over libcurl's multi interface: one transfer at a
// time, no thread of its own. A request starts at once when no transfer
// runs, otherwise it waits on the async list in state 8 (with a body) or 9
// (without); Http_Poll, run at the start of every asynchronous sweep,
// drives the transfer, finishes its record (state 7) with the status, the
// body in the data buffer and the headers in the header map, and starts the
// oldest waiting request. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/net/http_request.h"

// The transport the runner installs with Http_SetTransport: starts the
// request, or queues it behind the transfer that runs. Always true.
bool Http_LibcurlTransport(HTTP_REQ_CONTEXT* record);

// Starts the transfer of a record (libcurl initialised on first use, the
// multi handle made when there is none): 0, or -1 when the multi handle
// cannot be made (the record is then finished at once with status 0).
int Http_StartRequest(HTTP_REQ_CONTEXT_LINUX* record);

// True while a transfer runs.
bool Http_Busy();

// libcurl's write and header callbacks; the user pointer is the record.
size_t Http_WriteCallback(char* data, size_t size, size_t count, void* record);
size_t Http_HeaderCallback(char* data, size_t size, size_t count, void* record);

// Fills the record's header map from the received header text ("Name:
// value" lines; status lines skipped; a name met twice keeps its first
// value). Cuts the text in place; null does nothing.
void Http_ParseResponseHeaders(HTTP_REQ_CONTEXT_LINUX* record, char* text);

// Http_Poll and Http_Shutdown are declared in network.h.
