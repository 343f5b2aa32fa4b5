// The http_* builtins and the result callbacks that turn a finished request
// into the map of the asynchronous HTTP event (Other event 62). Every
// request builtin answers the request's id at once (-1 for an address that
// is neither "http://" nor "https://"); the event's "id" is the same number.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/data/buffer.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/net/http_request.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

namespace {

constexpr int32_t kHttpEvent = 62;

bool UrlAllowed(const char* url) {
    return url != nullptr && (std::strncmp(url, "http://", 7) == 0 || std::strncmp(url, "https://", 8) == 0);
}

const char* UrlOf(const HTTP_REQ_CONTEXT* record) { return record->url != nullptr ? record->url : ""; }

// The byte buffer an http_request answer goes into. The handle is kept with
// the buffer so that a buffer deleted (or its handle reused) while the
// request ran is noticed.
struct BufferTarget {
    int32_t handle;
    Buffer_Standard* buffer;
};

// Reads the id the next record takes and makes the request under one hold
// of the list's lock, so the id answered is the request's own.
// Mended: another thread posting an event between the read and the request
// took that id, and the script then waited for an id no HTTP event carries.
template <typename Make>
void Request(ScriptValue& result, Make make) {
    MutexGuard lock(HttpMutex());
    const int32_t id = AsyncRequest_NextId();
    make();
    result.setReal(id);
}

const char* TextArgument(int argc, ScriptValue* args, int i) { return argc > i ? DVGS(args, i) : nullptr; }

void F_HttpGet(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Http_SetLogEnabled(true);
    const char* url = TextArgument(argc, args, 0);
    result.setReal(-1);
    if (!UrlAllowed(url)) return;
    Request(result, [&] { LoadSave_HttpGet(url, Http_TextResult, nullptr, nullptr); });
}

void F_HttpPostString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Http_SetLogEnabled(true);
    const char* url = TextArgument(argc, args, 0);
    const char* body = TextArgument(argc, args, 1);
    result.setReal(-1);
    if (!UrlAllowed(url)) return;
    Request(result, [&] { LoadSave_HttpPost(url, body, Http_TextResult, nullptr, nullptr); });
}

void F_HttpGetFile(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Http_SetLogEnabled(true);
    const char* url = TextArgument(argc, args, 0);
    const char* name = TextArgument(argc, args, 1);
    result.setReal(-1);
    if (!UrlAllowed(url)) return;
    char path[1024];
    LoadSave_SaveAreaPath(path, sizeof path, name);
    // The file's folder is made before the transfer.
    char folder[1024];
    std::memcpy(folder, path, sizeof folder);
    char* cut = std::strrchr(folder, '\\');
    if (cut == nullptr) cut = std::strrchr(folder, '/');
    if (cut != nullptr) {
        *cut = '\0';
        Directory_CreatePath(folder);
    }
    char* kept = String_Duplicate(path);
    Request(result, [&] { LoadSave_HttpGet(url, Http_FileResult, nullptr, kept); });
}

// Request header text from a ds_map of header names and values ("Name:
// value\r\n" per entry, in the map's order); a "Content-Length" entry
// limits the expected body length and is written with it.
char* HeaderText(int32_t mapHandle, int32_t* expected) {
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Table().Get(mapHandle);
    if (map == nullptr) {
        auto* empty = static_cast<char*>(MM_ALLOC(1));
        empty[0] = '\0';
        return empty;
    }
    auto textOf = [](const ScriptValue* v) {
        int32_t capacity = 64;
        auto* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(capacity)));
        text[0] = '\0';
        ScriptValue_AppendText(&text, &capacity, v);
        return text;
    };
    auto isContentLength = [](const ScriptValue* key) {
        const char* k = ScriptValue_Text(key);
        return k != nullptr && std::strcmp(k, "Content-Length") == 0;
    };
    size_t room = 1;
    for (ScriptValue* key = map->FindFirst(); key != nullptr; key = map->FindNext(key)) {
        MapEntry* entry = map->Find(key);
        char* k = textOf(key);
        char* v = textOf(&entry->value);
        room += std::strlen(k) + std::strlen(v) + 4;
        if (isContentLength(key)) {
            const int32_t n = static_cast<int32_t>(std::strtol(v, nullptr, 10));
            *expected = *expected < 0 ? n : (n < *expected ? n : *expected);
            room += 16;  // the number written may be longer than the entry's own
        }
        MM_FREE(k);
        MM_FREE(v);
    }
    auto* text = static_cast<char*>(MM_ALLOC(room));
    size_t used = 0;
    for (ScriptValue* key = map->FindFirst(); key != nullptr; key = map->FindNext(key)) {
        MapEntry* entry = map->Find(key);
        char* k = textOf(key);
        char* v = textOf(&entry->value);
        const int n = isContentLength(key)
                          ? std::snprintf(text + used, room - used, "%s%s%d%s", k, ": ", *expected, "\r\n")
                          : std::snprintf(text + used, room - used, "%s%s%s%s", k, ": ", v, "\r\n");
        if (n > 0) used += static_cast<size_t>(n) < room - used ? static_cast<size_t>(n) : room - used - 1;
        MM_FREE(k);
        MM_FREE(v);
    }
    text[used] = '\0';
    return text;
}

void F_HttpRequest(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    Http_SetLogEnabled(true);
    const char* url = TextArgument(argc, args, 0);
    const char* method = TextArgument(argc, args, 1);
    const int32_t mapHandle = argc > 2 ? DVGI32(args, 2) : -1;
    result.setReal(-1);

    const char* textBody = argc > 3 ? ScriptValue_Text(&args[3]) : nullptr;
    int32_t bufferHandle = -1;
    Buffer_Standard* buffer = nullptr;
    int32_t expected = -1;
    if (textBody == nullptr && argc > 3) {
        bufferHandle = DVGI32(args, 3);
        buffer = Buffer_Get(bufferHandle);
        if (buffer != nullptr && buffer->usedSize > 0) expected = buffer->usedSize;
    }
    char* headers = HeaderText(mapHandle, &expected);
    if (!UrlAllowed(url)) {
        MM_FREE(headers);
        return;
    }
    Request(result, [&] {
        if (textBody != nullptr) {
            LoadSave_HttpRequest(url, method, headers, textBody, Http_TextResult, nullptr, nullptr, -1);
        } else if (buffer != nullptr && buffer->usedSize > 0) {
            // Mended: a negative "Content-Length" entry made the length
            // negative, and the buffer's bytes were then read as a text up
            // to a zero byte that need not exist. Nothing is sent instead.
            const int32_t length = expected < 0 ? 0 : expected;
            LoadSave_HttpRequest(url, method, headers, buffer->data, Http_TextResult, nullptr, nullptr, length);
        } else if (buffer != nullptr) {
            auto* target = static_cast<BufferTarget*>(MM_ALLOC(sizeof(BufferTarget)));
            *target = BufferTarget{bufferHandle, buffer};
            LoadSave_HttpRequest(url, method, headers, nullptr, Http_BufferResult, nullptr, target, 0);
        } else {
            // Neither a text nor a buffer: sent without a body, answered as text.
            LoadSave_HttpRequest(url, method, headers, nullptr, Http_TextResult, nullptr, nullptr, 0);
        }
    });
    MM_FREE(headers);
}

void F_HttpGetRequestCrossOrigin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_MakeString(&result, "");
}

void F_HttpSetRequestCrossOrigin(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// The received bytes as a new text (a zero byte in them ends it).
char* BodyText(const HTTP_REQ_CONTEXT* record) {
    const int32_t n = record->bytesReceived > 0 && record->data != nullptr ? record->bytesReceived : 0;
    auto* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(n) + 1));
    if (n > 0) std::memcpy(text, record->data, static_cast<size_t>(n));
    text[n] = '\0';
    return text;
}

double Status(const HTTP_REQ_CONTEXT* record) { return record->bytesReceived > 0 ? 0.0 : -1.0; }

}  // namespace

int32_t Http_TextResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle) {
    char* body = BodyText(record);
    *mapHandle = DsMap_CreateFromArgs(6, "id", static_cast<double>(record->id), nullptr, "url", 0.0, UrlOf(record),
                                      "result", 0.0, body, "http_status", static_cast<double>(record->status),
                                      nullptr, "response_headers", static_cast<double>(record->headerMap), nullptr,
                                      "status", Status(record), nullptr);
    MM_FREE(body);
    if (userData != nullptr) MM_FREE(userData);
    return kHttpEvent;
}

int32_t Http_FileResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle) {
    const char* path = static_cast<const char*>(userData);
    const bool written = path != nullptr && LoadSave_WriteSaveFile(path, record->data, record->bytesReceived);
    *mapHandle = DsMap_CreateFromArgs(6, "id", static_cast<double>(record->id), nullptr, "url", 0.0, UrlOf(record),
                                      "result", 0.0, path != nullptr ? path : "", "http_status",
                                      static_cast<double>(record->status), nullptr, "response_headers",
                                      static_cast<double>(record->headerMap), nullptr, "status",
                                      written ? 0.0 : -1.0, nullptr);
    if (userData != nullptr) MM_FREE(userData);
    return kHttpEvent;
}

int32_t Http_BufferResult(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle) {
    auto* target = static_cast<BufferTarget*>(userData);
    Buffer_Standard* buffer = target != nullptr ? Buffer_Get(target->handle) : nullptr;
    if (target == nullptr || buffer != target->buffer) {
        // Mended: the buffer was deleted while the request ran; writing the
        // answer there wrote into freed memory. It is delivered as text.
        return Http_TextResult(record, target, mapHandle);
    }
    MM_FREE(target);
    const int32_t n = record->bytesReceived;
    if (n > 0) {
        const int32_t after = buffer->CopyFromMemory(record->data, n, 0, n, buffer->position, true, false, false);
        if (after >= 0) buffer->Seek(0, after);
    }
    const int32_t position = buffer->position;
    *mapHandle = DsMap_CreateFromArgs(8, "id", static_cast<double>(record->id), nullptr, "url", 0.0, UrlOf(record),
                                      "result", static_cast<double>(position), nullptr, "http_status",
                                      static_cast<double>(record->status), nullptr, "response_headers",
                                      static_cast<double>(record->headerMap), nullptr, "contentLength",
                                      static_cast<double>(n), nullptr, "sizeDownloaded", static_cast<double>(n),
                                      nullptr, "status", Status(record), nullptr);
    return kHttpEvent;
}

void HttpBuiltins_Register() {
    Function_Register("http_post_string", F_HttpPostString, 2);
    Function_Register("http_get", F_HttpGet, 1);
    Function_Register("http_get_file", F_HttpGetFile, 2);
    Function_Register("http_request", F_HttpRequest, 4);
    Function_Register("http_get_request_crossorigin", F_HttpGetRequestCrossOrigin, 0);
    Function_Register("http_set_request_crossorigin", F_HttpSetRequestCrossOrigin, 1);
}
