// GET requests of the HTTP layer that resources loaded by URL start.
#pragma once

#include <cstdint>

#include "engine/net/async_request.h"

// Set by every resource load by URL; while it is set the HTTP layer logs
// "Error starting http request\n" and "Growing http buffer to %d bytes\n".
extern bool Http_LogEnabled;

// Starts a GET request for the URL (or queues it behind a running
// transfer). When the transfer has finished, the asynchronous sweep of a
// later step calls `done` on the main thread with the request and
// `userData`; `cleanup` runs when the request is destroyed. `kind` is not
// read.
void LoadSave_HttpGet(const char* url, int32_t kind, AsyncResultCallback done, AsyncCleanupCallback cleanup,
                      void* userData);
