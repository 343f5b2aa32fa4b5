/*
 * Keeps one singly linked list of records for work that finishes outside the game step, and turns
 * finished records into asynchronous events. The constructor links each record under HttpMutex and
 * gives it the next id; producers set its state, and a posted event map becomes an already
 * finished record whose payload carries the map, the event number and an optional buffer.
 * AsyncEvent_Sweep walks the list, publishing each event map in g_AsyncLoad while the event fires,
 * then destroying the map, running the clean-up callback and deleting the record. Records in the
 * progress state get a fresh progress map per pass instead.
 */
#include "engine/net/async_request.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/script/script_value.h"

namespace {

int32_t g_AsyncLoad = -1;

// Freeing every data structure also forgets the map async_load named.
const bool g_HeldHandleRegistered = (DsTables_RegisterHeldHandle(&g_AsyncLoad), true);

HTTP_REQ_CONTEXT* g_Head = nullptr;
int32_t g_RequestCounter = 0;
// Until the buffer subsystem installs it, buffer handles in payloads are left unfreed.
void (*g_FreeBuffer)(int32_t) = nullptr;

struct AsyncEventMap {
    int32_t map;
    int32_t eventNumber;
    int32_t buffer;
};

// Walks by pointer-to-link so unlinking the head needs no special case; a record not on the list
// is left as is. The sweep, the only caller here, holds HttpMutex.
void Unlink(HTTP_REQ_CONTEXT* record) {
    for (HTTP_REQ_CONTEXT** p = &g_Head; *p != nullptr; p = &(*p)->next) {
        if (*p == record) {
            *p = record->next;
            record->next = nullptr;
            return;
        }
    }
}

void PostPayload(int32_t map, int32_t buffer, int32_t eventNumber) {
    auto* payload = static_cast<AsyncEventMap*>(MM_ALLOC(sizeof(AsyncEventMap)));
    *payload = AsyncEventMap{map, eventNumber, buffer};
    MutexGuard lock(HttpMutex());
    // The list owns the record: the sweep deletes it after the event, and AsyncEvent_MapCleanup
    // frees the payload. Appending keeps posted maps in posting order.
    HTTP_REQ_CONTEXT* record = new HTTP_REQ_CONTEXT(nullptr, 0, AsyncEvent_MapResult, AsyncEvent_MapCleanup, payload, true);
    record->state = AsyncState::Finished;
}

// The progress map of a record in state 3: its handle.
int32_t ProgressMap(const HTTP_REQ_CONTEXT* record) {
    // The map lives for one event only: the sweep destroys it right after firing 62.
    CDS_Map* map = new CDS_Map();
    map->AddByName("id", nullptr, record->id);
    map->AddByName("status", nullptr, 1);
    map->AddByName("url", record->url ? record->url : "", 0);
    map->AddByName("contentLength", nullptr, record->contentLength);
    map->AddByName("sizeDownloaded", nullptr, record->bytesReceived);
    return DsMap_AllocIndex(map);
}

}  // namespace

int32_t AsyncLoad_Map() { return g_AsyncLoad; }
void AsyncLoad_SetMap(int32_t map) { g_AsyncLoad = map; }

int32_t AsyncEvent_MapResult(HTTP_REQ_CONTEXT*, void* userData, int32_t* mapHandle) {
    const AsyncEventMap* payload = static_cast<const AsyncEventMap*>(userData);
    *mapHandle = payload->map;
    return payload->eventNumber;
}

void AsyncEvent_MapCleanup(HTTP_REQ_CONTEXT* record) {
    AsyncEventMap* payload = static_cast<AsyncEventMap*>(record->userData);
    if (!payload) return;
    AsyncEvent_DestroyMap(payload->map);
    if (payload->buffer >= 0 && g_FreeBuffer) g_FreeBuffer(payload->buffer);
    MM_FREE(payload);
    // Clearing userData makes a second call do nothing.
    record->userData = nullptr;
}

Mutex& HttpMutex() {
    // A function-local static, so it exists on first call even when called during the static
    // initialisation of other files.
    static Mutex mutex("HttpMutex");
    return mutex;
}

HTTP_REQ_CONTEXT::HTTP_REQ_CONTEXT(const char* url_, int32_t size, AsyncResultCallback result,
                                   AsyncCleanupCallback cleanup, void* user, bool append) {
    MutexGuard http(HttpMutex());
    DsMutexGuard ds;
    if (size > 0) {
        data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(size)));
        std::memset(data, 0xFF, static_cast<size_t>(size));
    }
    bufferSize = size > 0 ? size : 0;
    bytesReceived = 0;
    contentLength = -1;
    state = AsyncState::Running;
    active = true;
    // Head insertion puts the record first in the next sweep; tail insertion queues it after every
    // record already listed.
    if (append && g_Head != nullptr) {
        HTTP_REQ_CONTEXT* tail = g_Head;
        while (tail->next) tail = tail->next;
        tail->next = this;
    } else {
        next = g_Head;
        g_Head = this;
    }
    resultCallback = result;
    cleanupCallback = cleanup;
    userData = user;
    stepCallback = nullptr;
    url = String_Duplicate(url_);
    id = g_RequestCounter++;
    status = 200;
    headerMap = DsMap_AllocIndex(new CDS_Map());
}

HTTP_REQ_CONTEXT::~HTTP_REQ_CONTEXT() {
    MutexGuard http(HttpMutex());
    if (data) MM_FREE(data);
    data = nullptr;
    if (url) MM_FREE(url);
    url = nullptr;
    // AsyncEvent_DestroyMap takes DsMutex while HttpMutex is held, keeping the lock order.
    if (headerMap != -1) {
        AsyncEvent_DestroyMap(headerMap);
        headerMap = -1;
    }
}

void AsyncEvent_DestroyMap(int32_t handle) {
    DsMutexGuard lock;
    // Take empties the slot before the map is destroyed, so the clean-up's destroy of a map the
    // sweep already destroyed finds an empty slot.
    if (!DsMap_Table().InRange(handle)) return;
    CDS_Map* map = DsMap_Table().Take(handle);
    if (!map) return;
    map->Destroy();
    delete map;
}

void AsyncEvent_PostMap(int32_t mapHandle, int32_t eventNumber) { PostPayload(mapHandle, -1, eventNumber); }

void AsyncEvent_PostMapWithBuffer(int32_t mapHandle, int32_t bufferHandle, int32_t eventNumber) {
    PostPayload(mapHandle, bufferHandle, eventNumber);
}

void AsyncEvent_PostCallback(AsyncResultCallback result, void* userData) {
    MutexGuard lock(HttpMutex());
    HTTP_REQ_CONTEXT* record = new HTTP_REQ_CONTEXT(nullptr, 0, result, nullptr, userData, false);
    record->state = AsyncState::Finished;
}

HTTP_REQ_CONTEXT* AsyncRequest_Head() { return g_Head; }

HTTP_REQ_CONTEXT* AsyncRequest_FindById(int32_t id) {
    MutexGuard lock(HttpMutex());
    for (HTTP_REQ_CONTEXT* r = g_Head; r != nullptr; r = r->next) {
        if (r->id == id) return r;
    }
    return nullptr;
}

int32_t AsyncRequest_Count() {
    MutexGuard lock(HttpMutex());
    int32_t n = 0;
    for (HTTP_REQ_CONTEXT* r = g_Head; r != nullptr; r = r->next) ++n;
    return n;
}

int32_t AsyncRequest_NextId() {
    MutexGuard lock(HttpMutex());
    return g_RequestCounter;
}

int32_t AsyncRequest_TakeId() {
    MutexGuard lock(HttpMutex());
    return g_RequestCounter++;
}

void AsyncRequest_FreeAll() {
    MutexGuard lock(HttpMutex());
    while (g_Head) {
        HTTP_REQ_CONTEXT* r = g_Head;
        g_Head = r->next;
        delete r;
    }
}

void AsyncEvent_SetBufferFree(void (*freeBuffer)(int32_t handle)) { g_FreeBuffer = freeBuffer; }

// Walks the list from the head under both locks, remembering each record's
// successor before handling it. A finished record is unlinked, its event map
// built and its event run, then the map, the clean-up and the record go; the
// walk then starts again at the head, so records made or finished by the
// event are seen in the same pass. A record in state 3 reports its progress
// once per pass.
void AsyncEvent_Sweep(void (*fire)(int32_t eventNumber)) {
    MutexGuard http(HttpMutex());
    DsMutexGuard ds;
    std::vector<const HTTP_REQ_CONTEXT*> reported;
    HTTP_REQ_CONTEXT* next = nullptr;
    for (HTTP_REQ_CONTEXT* record = g_Head; record != nullptr; record = next) {
        next = record->next;
        if (!record->active) continue;
        // The step callback runs before state is read, so it can finish the record in this same
        // visit.
        if (record->stepCallback) record->stepCallback(record);
        const int32_t state = record->state;
        if (state == AsyncState::Finished) {
            Unlink(record);
            // Reset first, so a callback that stores no map leaves -1 and no map is destroyed.
            g_AsyncLoad = -1;
            if (record->resultCallback) {
                const int32_t number = record->resultCallback(record, record->userData, &g_AsyncLoad);
                // Numbers below 60 fire nothing; the map is still destroyed below.
                if (number >= 60 && fire) fire(number);
            }
            if (g_AsyncLoad >= 0) AsyncEvent_DestroyMap(g_AsyncLoad);
            g_AsyncLoad = -1;
            if (record->cleanupCallback) record->cleanupCallback(record);
            // Dropped from reported so a later record at the same address is not skipped.
            std::erase(reported, record);
            delete record;
            // Example: A in progress, B finished, C running; A reports, B fires and is deleted,
            // the walk restarts at A, skips it as already reported, then visits C.
            next = g_Head;
        } else if (state == AsyncState::Progress && record->resultCallback) {
            if (std::find(reported.begin(), reported.end(), record) != reported.end()) continue;
            reported.push_back(record);
            g_AsyncLoad = ProgressMap(record);
            if (fire) fire(62);
            AsyncEvent_DestroyMap(g_AsyncLoad);
            g_AsyncLoad = -1;
        }
    }
}
