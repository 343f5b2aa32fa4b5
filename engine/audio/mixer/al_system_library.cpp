/*
 * Loads the system OpenAL library by file name under one mutex, resolves its 23 entry points into
 * a single shared table, and counts its users. The first acquire loads it, the last release
 * unloads it, and the acquires in between only add to the count. Each wrapper method casts its
 * table slot to the C signature and calls it. When a slot is empty, the wrapper returns 0, null or
 * AL_NO_ERROR instead. The capture-device listing acquires the library only for the length of the
 * call, and copies the system's string into storage kept in this file.
 */
#include "engine/audio/mixer/al_system_library.h"

#include <dlfcn.h>

#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/mutex.h"

namespace zezurava {

namespace {

// The order matches the Entry enum, because Acquire stores dlsym(kEntryNames[i]) into entries[i].
constexpr const char* kEntryNames[AlSystemLibrary::kEntryCount] = {
    "alcCreateContext", "alcOpenDevice",   "alcMakeContextCurrent", "alGenBuffers",
    "alGenSources",     "alGetError",      "alBufferData",          "alSourceQueueBuffers",
    "alSourcePlay",     "alSourceStop",    "alGetSourcei",          "alSourceUnqueueBuffers",
    "alDeleteSources",  "alDeleteBuffers", "alcDestroyContext",     "alcCloseDevice",
    "alcGetString",     "alcGetIntegerv",  "alcCaptureOpenDevice",  "alcCaptureCloseDevice",
    "alcCaptureStart",  "alcCaptureStop",  "alcCaptureSamples",
};

// The library resolves its own calls inside itself, never to the mixer's
// functions of the same names. The sanitizers' runtimes refuse deep binding.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#else
// RTLD_NOW binds every symbol at load, and RTLD_LOCAL keeps the library's symbols out of the
// global lookup.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND;
#endif

Mutex s_Mutex{"ALsystem"};
AlSystemLibrary s_Library;
void* s_Handle = nullptr;
// The number of successful acquires not yet released. The library stays loaded while this is above
// 0.
int s_Users = 0;
std::vector<std::string> s_Names = {"libopenal.so", "libopenal.so.1"};
// Holds the last copied capture list; AlSystemLibrary_CaptureDeviceList returns a pointer into it.
std::string s_CaptureList;

// Casts a table slot back to the function type the caller names. A missing entry stays null, and
// every wrapper checks for that before calling.
template <typename F>
F Fn(const AlSystemLibrary* library, AlSystemLibrary::Entry e) {
    return reinterpret_cast<F>(library->entries[e]);
}

}  // namespace

void* AlSystemLibrary::CreateContext(void* device) const {
    auto f = Fn<void* (*)(void*, const ALCint*)>(this, kCreateContext);
    return f ? f(device, nullptr) : nullptr;
}

void* AlSystemLibrary::OpenDevice() const {
    auto f = Fn<void* (*)(const char*)>(this, kOpenDevice);
    // A null name opens the system's default device.
    return f ? f(nullptr) : nullptr;
}

bool AlSystemLibrary::MakeContextCurrent(void* context) const {
    auto f = Fn<ALCboolean (*)(void*)>(this, kMakeContextCurrent);
    return f ? f(context) != 0 : false;
}

void AlSystemLibrary::GenBuffers(int32_t n, ALuint* ids) const {
    if (auto f = Fn<void (*)(ALsizei, ALuint*)>(this, kGenBuffers)) f(n, ids);
}

void AlSystemLibrary::GenSources(int32_t n, ALuint* ids) const {
    if (auto f = Fn<void (*)(ALsizei, ALuint*)>(this, kGenSources)) f(n, ids);
}

ALenum AlSystemLibrary::GetError() const {
    auto f = Fn<ALenum (*)()>(this, kGetError);
    return f ? f() : AL_NO_ERROR;
}

void AlSystemLibrary::BufferData(ALuint buffer, ALenum format, const void* data, int32_t size,
                                 int32_t frequency) const {
    if (auto f = Fn<void (*)(ALuint, ALenum, const void*, ALsizei, ALsizei)>(this, kBufferData))
        f(buffer, format, data, size, frequency);
}

void AlSystemLibrary::SourceQueueBuffers(ALuint source, int32_t n, const ALuint* ids) const {
    if (auto f = Fn<void (*)(ALuint, ALsizei, const ALuint*)>(this, kSourceQueueBuffers)) f(source, n, ids);
}

void AlSystemLibrary::SourcePlay(ALuint source) const {
    if (auto f = Fn<void (*)(ALuint)>(this, kSourcePlay)) f(source);
}

void AlSystemLibrary::SourceStop(ALuint source) const {
    if (auto f = Fn<void (*)(ALuint)>(this, kSourceStop)) f(source);
}

ALint AlSystemLibrary::GetSourcei(ALuint source, ALenum param) const {
    // value starts at 0, so a missing function, or one that writes nothing, yields 0.
    ALint value = 0;
    if (auto f = Fn<void (*)(ALuint, ALenum, ALint*)>(this, kGetSourcei)) f(source, param, &value);
    return value;
}

void AlSystemLibrary::SourceUnqueueBuffers(ALuint source, int32_t n, ALuint* ids) const {
    if (auto f = Fn<void (*)(ALuint, ALsizei, ALuint*)>(this, kSourceUnqueueBuffers)) f(source, n, ids);
}

void AlSystemLibrary::DeleteSources(int32_t n, const ALuint* ids) const {
    if (auto f = Fn<void (*)(ALsizei, const ALuint*)>(this, kDeleteSources)) f(n, ids);
}

void AlSystemLibrary::DeleteBuffers(int32_t n, const ALuint* ids) const {
    if (auto f = Fn<void (*)(ALsizei, const ALuint*)>(this, kDeleteBuffers)) f(n, ids);
}

void AlSystemLibrary::DestroyContext(void* context) const {
    if (auto f = Fn<void (*)(void*)>(this, kDestroyContext)) f(context);
}

void AlSystemLibrary::CloseDevice(void* device) const {
    if (auto f = Fn<ALCboolean (*)(void*)>(this, kCloseDevice)) f(device);
}

const char* AlSystemLibrary::GetString(void* device, ALCenum param) const {
    auto f = Fn<const char* (*)(void*, ALCenum)>(this, kGetString);
    return f ? f(device, param) : nullptr;
}

ALCint AlSystemLibrary::GetInteger(void* device, ALCenum param) const {
    ALCint value = 0;
    // Asks for exactly one integer and writes it into the local that is returned.
    if (auto f = Fn<void (*)(void*, ALCenum, ALCsizei, ALCint*)>(this, kGetIntegerv)) f(device, param, 1, &value);
    return value;
}

void* AlSystemLibrary::CaptureOpenDevice(const char* name, ALCuint frequency, ALCenum format,
                                         ALCsizei bufferSize) const {
    auto f = Fn<void* (*)(const char*, ALCuint, ALCenum, ALCsizei)>(this, kCaptureOpenDevice);
    return f ? f(name, frequency, format, bufferSize) : nullptr;
}

void AlSystemLibrary::CaptureCloseDevice(void* device) const {
    if (auto f = Fn<ALCboolean (*)(void*)>(this, kCaptureCloseDevice)) f(device);
}

void AlSystemLibrary::CaptureStart(void* device) const {
    if (auto f = Fn<void (*)(void*)>(this, kCaptureStart)) f(device);
}

void AlSystemLibrary::CaptureStop(void* device) const {
    if (auto f = Fn<void (*)(void*)>(this, kCaptureStop)) f(device);
}

void AlSystemLibrary::CaptureSamples(void* device, void* buffer, ALCsizei samples) const {
    if (auto f = Fn<void (*)(void*, void*, ALCsizei)>(this, kCaptureSamples)) f(device, buffer, samples);
}

AlSystemLibrary* AlSystemLibrary_Acquire() {
    MutexGuard guard(s_Mutex);
    // Loads only when no handle is held; later acquires just add a user.
    if (s_Handle == nullptr) {
        for (const std::string& name : s_Names) {
            // Names are tried in order and the first one that opens wins. A failure leaves s_Users
            // unchanged, so the next acquire tries again.
            s_Handle = dlopen(name.c_str(), kOpenFlags);
            if (s_Handle) break;
        }
        if (s_Handle == nullptr) {
            MainConsole->Output("dlopen failed to open libopenal.so, there will be no sound!\n");
            return nullptr;
        }
        MainConsole->Output("Opened libopenal.so...\n");
        for (int i = 0; i < AlSystemLibrary::kEntryCount; ++i) {
            // A name the library lacks gives a null slot, which is logged with its address; calls
            // through that slot are skipped.
            s_Library.entries[i] = dlsym(s_Handle, kEntryNames[i]);
            MainConsole->Output("%s : %p\n", kEntryNames[i], s_Library.entries[i]);
        }
    }
    ++s_Users;
    return &s_Library;
}

void AlSystemLibrary_Release(AlSystemLibrary* library) {
    if (library == nullptr) return;
    MutexGuard guard(s_Mutex);
    // Releases past zero are ignored, and only the release that brings the count to 0 unloads.
    if (s_Users <= 0 || --s_Users > 0) return;
    // The slots are cleared before dlclose, so a call through the s_Library pointer finds null and
    // is skipped instead of jumping into the closed library.
    for (void*& entry : s_Library.entries) entry = nullptr;
    dlclose(s_Handle);
    s_Handle = nullptr;
}

// Takes effect only at the next load, because Acquire reads s_Names only while no handle is held.
void AlSystemLibrary_SetNames(const char* const* names, int count) {
    MutexGuard guard(s_Mutex);
    s_Names.clear();
    for (int i = 0; names && i < count; ++i) s_Names.emplace_back(names[i]);
    if (s_Names.empty()) s_Names = {"libopenal.so", "libopenal.so.1"};
}

const char* AlSystemLibrary_CaptureDeviceList() {
    // Acquiring here loads the library just for this call if no device holds it, and the release
    // below unloads it again.
    AlSystemLibrary* library = AlSystemLibrary_Acquire();
    if (library == nullptr) return nullptr;
    // The query runs outside the mutex; only the copy into s_CaptureList is guarded.
    const char* list = library->GetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    const char* result = nullptr;
    {
        MutexGuard guard(s_Mutex);
        s_CaptureList.clear();
        // When the library gives no list, result stays null and s_CaptureList is still cleared.
        if (list) {
            // Names up to the empty one that ends the list.
            const char* p = list;
            while (*p) p += std::char_traits<char>::length(p) + 1;
            s_CaptureList.assign(list, static_cast<size_t>(p - list));
            s_CaptureList.push_back('\0');
            result = s_CaptureList.c_str();
        }
    }
    AlSystemLibrary_Release(library);
    return result;
}

}  // namespace zezurava
