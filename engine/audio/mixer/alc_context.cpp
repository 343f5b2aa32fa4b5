/*
 * Keeps the process-wide registry of mixer contexts: which ones are live, which one is current,
 * and a serial for each context that keys the error slots. Every entry point checks a context
 * pointer against the live list under s_ContextsMutex before using it, so a destroyed or unknown
 * context is ignored. ContextScope takes the current context, counts itself in users and holds the
 * context's own lock. DestroyContext first unlists the context, then waits for users to reach zero
 * before deleting it, so scopes already entered run to their end before the memory goes.
 */
#include "engine/audio/mixer/alc_context.h"

#include <algorithm>

#include "engine/audio/mixer/al_error.h"
#include "engine/audio/mixer/alc_device.h"
#include "engine/audio/mixer/mixer_buffer.h"
#include "engine/audio/mixer/mixer_functions.h"
#include "engine/audio/mixer/mixer_source.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/thread.h"

namespace zezurava {

namespace {

// Guards the current-context pointer, the list of live contexts and the
// users counts' increments.
Mutex s_ContextsMutex{"ALCcontexts"};
ALCcontext* s_Current = nullptr;
std::vector<ALCcontext*> s_Live;
uint64_t s_NextSerial = 1;

// Linear search; the caller must hold s_ContextsMutex.
bool IsLive(ALCcontext* context) {
    return context != nullptr && std::find(s_Live.begin(), s_Live.end(), context) != s_Live.end();
}

}  // namespace

ALCcontext::ALCcontext() = default;

// Frees the live and recycled sources, then the buffers; a buffer's data and name are freed only
// when its flags say the buffer owns them.
ALCcontext::~ALCcontext() {
    MixerSource* s = sourceHead;
    while (s) {
        MixerSource* next = s->next;
        delete s;
        s = next;
    }
    s = freeSources;
    while (s) {
        MixerSource* next = s->next;
        delete s;
        s = next;
    }
    MixerBuffer* b = bufferHead;
    while (b) {
        MixerBuffer* next = b->next;
        if (b->flags & MixerBuffer::kOwnsData) MM_FREE(const_cast<void*>(b->data));
        if (b->flags & MixerBuffer::kOwnsName) MM_FREE(const_cast<char*>(b->name));
        delete b;
        b = next;
    }
}

MixerSource* ALCcontext::FindSource(ALuint id) const {
    // Ids are 1-based, so id 3 reads slot 2; id 0 and any id past the table's end answer null
    // without indexing.
    if (id == 0 || id > sourcesById.size()) return nullptr;
    return sourcesById[id - 1];
}

MixerBuffer* ALCcontext::FindBuffer(ALuint id) const {
    if (id == 0 || id > buffersById.size()) return nullptr;
    return buffersById[id - 1];
}

ContextScope::ContextScope() {
    s_ContextsMutex.Lock();
    m_Context = s_Current;
    // The count goes up while the registry mutex is held, so DestroyContext has either already
    // cleared s_Current, in which case this scope stays empty, or it will see this user and wait.
    if (m_Context) m_Context->users.fetch_add(1, std::memory_order_relaxed);
    s_ContextsMutex.Unlock();
    // The context lock is taken after the registry mutex is released, so a scope waiting on a busy
    // context does not block other registry calls.
    if (m_Context) m_Context->lock.Lock();
}

ContextScope::~ContextScope() {
    if (m_Context == nullptr) return;
    m_Context->lock.Unlock();
    // The release store pairs with DestroyContext's acquire load, so writes made under the scope
    // are visible before the delete.
    m_Context->users.fetch_sub(1, std::memory_order_release);
}

uint64_t CurrentContextSerial() {
    MutexGuard guard(s_ContextsMutex);
    return s_Current ? s_Current->serial : 0;
}

void ForgetContextsDevice(ALCdevice_struct* device) {
    MutexGuard guard(s_ContextsMutex);
    // Clears the back-pointer so that GetContextsDevice on a context outliving its device answers
    // null.
    for (ALCcontext* c : s_Live)
        if (c->device == device) c->device = nullptr;
}

ALenum GetError() { return TakeError(CurrentContextSerial()); }

ALCenum GetDeviceError(ALCdevice_struct* device) { return device ? device->error : 0; }

ALCcontext* CreateContext(ALCdevice_struct* device) {
    ALCcontext* context = new ALCcontext();
    context->device = device;
    MutexGuard guard(s_ContextsMutex);
    // The serial is taken under the mutex, so two contexts made at once never share one; the
    // counter starts at 1, leaving 0 to mean no context.
    context->serial = s_NextSerial++;
    s_Live.push_back(context);
    return context;
}

bool MakeContextCurrent(ALCcontext* context) {
    MutexGuard guard(s_ContextsMutex);
    // Null is accepted and clears the current context; a pointer not in the live list is refused.
    if (context != nullptr && !IsLive(context)) return false;
    s_Current = context;
    return true;
}

ALCcontext* GetCurrentContext() {
    MutexGuard guard(s_ContextsMutex);
    return s_Current;
}

ALCdevice_struct* GetContextsDevice(ALCcontext* context) {
    MutexGuard guard(s_ContextsMutex);
    return IsLive(context) ? context->device : nullptr;
}

void SuspendContext(ALCcontext* context) {
    {
        MutexGuard guard(s_ContextsMutex);
        if (!IsLive(context)) return;
    }
    // Holds the context's lock until ProcessContext releases it, and every ContextScope on this
    // context waits in between.
    context->lock.Lock();
}

void ProcessContext(ALCcontext* context) {
    {
        MutexGuard guard(s_ContextsMutex);
        if (!IsLive(context)) return;
    }
    context->lock.Unlock();
}

void DestroyContext(ALCcontext* context) {
    {
        MutexGuard guard(s_ContextsMutex);
        if (!IsLive(context)) return;
        // Once the context is unlisted, IsLive fails for every later call, so no new suspend,
        // process or lookup reaches it.
        s_Live.erase(std::find(s_Live.begin(), s_Live.end(), context));
        if (s_Current == context) s_Current = nullptr;
    }
    // No new user can find the context now; wait for the calls and the mix
    // that took it before (the device thread holds it for one block at most).
    while (context->users.load(std::memory_order_acquire) != 0) Thread_Sleep(1);
    delete context;
}

}  // namespace zezurava
