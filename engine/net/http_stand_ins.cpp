// The http_* builtins until the HTTP transport is built: each request
// builtin checks its address and makes a request record that fails at once,
// so the game sees its id now and an HTTP event with no answer later.
#include <cstring>

#include "engine/data/ds_services.h"
#include "engine/net/http_request.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

#define STAND_IN

namespace {

// Returned by TextResult together with the map it builds.
constexpr int32_t kHttpEvent = 62;

// Builds a six-entry map for the failed request: id; url (empty text when the record has none);
// result (always empty); http_status; response_headers (the header map handle as a number); and
// status, which is 0 once any bytes arrived and -1 when none did. The map handle goes out through
// mapHandle.
STAND_IN int32_t TextResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapHandle) {
    *mapHandle = DsMap_CreateFromArgs(6, "id", static_cast<double>(record->id), nullptr, "url", 0.0,
                                      record->url != nullptr ? record->url : "", "result", 0.0, "", "http_status",
                                      static_cast<double>(record->status), nullptr, "response_headers",
                                      static_cast<double>(record->headerMap), nullptr, "status",
                                      record->bytesReceived > 0 ? 0.0 : -1.0, nullptr);
    return kHttpEvent;
}

STAND_IN void Request(ScriptValue& result, const char* url) {
    Http_SetLogEnabled(true);
    result.setReal(-1);
    if (url == nullptr || (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0)) return;
    const int32_t id = AsyncRequest_NextId();
    LoadSave_HttpGet(url, TextResult, nullptr, nullptr);
    result.setReal(id);
}

// Serves all four request names. Only the first argument, the URL, is read, and with no arguments
// the null URL yields -1.
STAND_IN void F_HttpRequestByUrl(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Request(result, argc >= 1 ? DVGS(args, 0) : nullptr);
}
STAND_IN void F_HttpGetRequestCrossOrigin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_MakeString(&result, "");
}
STAND_IN void F_HttpSetRequestCrossOrigin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

}  // namespace

STAND_IN void HttpBuiltins_Register() {
    Function_Register("http_post_string", F_HttpRequestByUrl, 2);
    Function_Register("http_get", F_HttpRequestByUrl, 1);
    Function_Register("http_get_file", F_HttpRequestByUrl, 2);
    Function_Register("http_request", F_HttpRequestByUrl, 4);
    Function_Register("http_get_request_crossorigin", F_HttpGetRequestCrossOrigin, 0);
    Function_Register("http_set_request_crossorigin", F_HttpSetRequestCrossOrigin, 1);
}
