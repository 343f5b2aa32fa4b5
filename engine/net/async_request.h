// Asynchronous request and event records. Everything that finishes outside
// the game step and must reach scripts as an asynchronous event (HTTP
// answers, dialog answers, buffer saves and loads, posted event maps) is one
// record on the async list. Producers on any thread create a record and mark
// it finished (state 7) when done; once per step the asynchronous sweep asks
// each finished record for its event map, runs the matching asynchronous
// event and deletes the record.
//
// Locks: HttpMutex guards the list and the request counter; DsMutex is taken
// after it when both are held, never the other way round.
#pragma once

#include <cstdint>

class Mutex;
class HTTP_REQ_CONTEXT;

namespace AsyncState {
constexpr int32_t Running = 1;
constexpr int32_t Progress = 3;
constexpr int32_t Finished = 7;
constexpr int32_t QueuedWithBody = 8;
constexpr int32_t QueuedWithoutBody = 9;
}  // namespace AsyncState

// Builds the event map, stores its handle through mapHandle and answers the
// asynchronous event number (below 60: no event).
using AsyncResultCallback = int32_t (*)(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle);
using AsyncCleanupCallback = void (*)(HTTP_REQ_CONTEXT* record);
using AsyncStepCallback = void (*)(HTTP_REQ_CONTEXT* record);

class HTTP_REQ_CONTEXT {
public:
    // Under HttpMutex then DsMutex: allocates the data buffer (bufferSize
    // bytes of 0xFF, none for 0), links the record (at the tail with append
    // and a non-empty list, else at the head), copies the URL, takes the next
    // id and registers an empty header map.
    HTTP_REQ_CONTEXT(const char* url, int32_t bufferSize, AsyncResultCallback result, AsyncCleanupCallback cleanup,
                     void* userData, bool append);
    // Frees the buffer, the URL and the header map; does not unlink.
    virtual ~HTTP_REQ_CONTEXT();
    HTTP_REQ_CONTEXT(const HTTP_REQ_CONTEXT&) = delete;
    HTTP_REQ_CONTEXT& operator=(const HTTP_REQ_CONTEXT&) = delete;

    HTTP_REQ_CONTEXT* next = nullptr;
    bool active = true;
    int32_t state = AsyncState::Running;
    AsyncResultCallback resultCallback = nullptr;
    AsyncCleanupCallback cleanupCallback = nullptr;
    AsyncStepCallback stepCallback = nullptr;
    void* userData = nullptr;
    char* url = nullptr;
    int32_t id = 0;
    int32_t status = 200;
    int32_t headerMap = -1;
    uint8_t* data = nullptr;
    int32_t bufferSize = 0;
    int32_t bytesReceived = 0;
    int32_t contentLength = -1;
};

// The lock of the list ("HttpMutex"), made on first use.
Mutex& HttpMutex();

// The map handle published as async_load while an asynchronous event runs;
// -1 when none. Whoever runs such an event sets it and puts the previous
// handle back afterwards.
int32_t AsyncLoad_Map();
void AsyncLoad_SetMap(int32_t map);

// Posts a ready event map (the caller hands the map over): it reaches
// scripts in the next sweep, after the maps posted before it.
void AsyncEvent_PostMap(int32_t mapHandle, int32_t eventNumber);
// The same with a buffer handle that is freed after the event (-1: none).
void AsyncEvent_PostMapWithBuffer(int32_t mapHandle, int32_t bufferHandle, int32_t eventNumber);
// A finished record whose map the result callback builds when the sweep asks.
void AsyncEvent_PostCallback(AsyncResultCallback result, void* userData);

// The result and clean-up callbacks of a posted map: the payload's map and
// event number; the map (already gone is fine), the payload's buffer when it
// has one, and the payload.
int32_t AsyncEvent_MapResult(HTTP_REQ_CONTEXT* record, void* payload, int32_t* mapHandle);
void AsyncEvent_MapCleanup(HTTP_REQ_CONTEXT* record);

// The first record of the list, or null (hold HttpMutex while walking it).
HTTP_REQ_CONTEXT* AsyncRequest_Head();
// The first record with that id, or null (hold HttpMutex while using it).
HTTP_REQ_CONTEXT* AsyncRequest_FindById(int32_t id);
// Records on the list.
int32_t AsyncRequest_Count();
// The id the next record takes.
int32_t AsyncRequest_NextId();
// Takes that id without making a record (requests whose answer comes by
// other ways share the counter): answers it and advances the counter.
int32_t AsyncRequest_TakeId();
// Deletes every record without events or callbacks (shut-down).
void AsyncRequest_FreeAll();
// How buffers are freed after their event (the buffer subsystem installs it).
void AsyncEvent_SetBufferFree(void (*freeBuffer)(int32_t handle));

// Destroys the ds map at the handle and clears its slot; an empty slot or a
// handle outside the table is ignored.
void AsyncEvent_DestroyMap(int32_t handle);

// The walk of the asynchronous sweep (see async_request.cpp); `fire` runs
// the asynchronous event of a number on the instances that have it.
void AsyncEvent_Sweep(void (*fire)(int32_t eventNumber));
