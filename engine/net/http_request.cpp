#include "engine/net/http_request.h"

#include "engine/foundation/console.h"
#include "engine/foundation/mutex.h"

namespace {

bool s_LogEnabled = false;
HttpTransport s_Transport = nullptr;

}  // namespace

void Http_SetLogEnabled(bool enabled) { s_LogEnabled = enabled; }
bool Http_LogEnabled() { return s_LogEnabled; }

void Http_SetTransport(HttpTransport transport) { s_Transport = transport; }

void LoadSave_HttpGet(const char* url, AsyncResultCallback result, AsyncCleanupCallback cleanup, void* userData) {
    MutexGuard lock(HttpMutex());
    auto* record = new HTTP_REQ_CONTEXT(url, kHttpBufferSize, result, cleanup, userData, false);
    if (s_Transport != nullptr && s_Transport(record)) return;
    // Nothing could be started: the record finishes at once with no answer.
    if (s_LogEnabled) DebugConsole->Output("Error starting http request\n");
    record->status = 0;
    record->bytesReceived = 0;
    record->state = AsyncState::Finished;
}
