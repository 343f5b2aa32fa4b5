/*
 * Streams the mix through the system OpenAL library. OpenPlayback opens the default system device
 * and makes a context on it current. StartPlayback makes one system source and four buffers,
 * queues the buffers filled with silence, plays the source and starts the thread. Run waits for
 * the system to report a played buffer, unqueues it, mixes a fresh 800-frame block into staging
 * memory, refills and requeues that buffer, restarts the source if it has stopped, and only then
 * advances the mixer. StopPlayback has to run before ClosePlayback, as it does in the destructor,
 * because the thread and the system objects depend on the system context.
 */
#include "engine/audio/mixer/alc_device_openal.h"

#include <cstring>

#include "engine/audio/mixer/al_system_library.h"
#include "engine/audio/mixer/alu.h"
#include "engine/foundation/console.h"

namespace zezurava {

namespace {

// 800 frames x 2 channels x 2 bytes gives 3200 bytes per block.
constexpr int32_t kBlockBytes = ALCdevice_openal::kBlockFrames * 2 * 2;
constexpr int32_t kSystemRate = 48000;

}  // namespace

// The system source plays 48 kHz stereo 16-bit blocks; the device's format
// and rate stay those for its life.
ALCdevice_openal::ALCdevice_openal() {
    format = AL_FORMAT_STEREO16;
    frequency = kSystemRate;
    listenerMask = 1;
    // May be null, in which case OpenPlayback and StartPlayback fail and ClosePlayback does
    // nothing.
    m_Library = AlSystemLibrary_Acquire();
}

ALCdevice_openal::~ALCdevice_openal() {
    StopPlayback();
    ClosePlayback();
    AlSystemLibrary_Release(m_Library);
}

bool ALCdevice_openal::OpenPlayback(const char*) {
    if (m_Library == nullptr) return false;
    m_SystemDevice = m_Library->OpenDevice();
    MainConsole->Output("g_device is %p\n", m_SystemDevice);
    if (m_SystemDevice == nullptr) return false;
    m_SystemContext = m_Library->CreateContext(m_SystemDevice);
    MainConsole->Output("g_context is %p\n", m_SystemContext);
    if (m_SystemContext == nullptr) return false;
    if (!m_Library->MakeContextCurrent(m_SystemContext)) {
        m_Library->DestroyContext(m_SystemContext);
        m_Library->CloseDevice(m_SystemDevice);
        m_SystemContext = nullptr;
        m_SystemDevice = nullptr;
        return false;
    }
    MainConsole->Output("g_context is set as current\n");
    return true;
}

void ALCdevice_openal::ClosePlayback() {
    if (m_Library == nullptr) return;
    // Returns early when nothing is open, so a second close does nothing.
    if (m_SystemContext == nullptr && m_SystemDevice == nullptr) return;
    // Detaches the system context before destroying it.
    m_Library->MakeContextCurrent(nullptr);
    if (m_SystemContext) m_Library->DestroyContext(m_SystemContext);
    if (m_SystemDevice) m_Library->CloseDevice(m_SystemDevice);
    m_SystemContext = nullptr;
    m_SystemDevice = nullptr;
}

bool ALCdevice_openal::StartPlayback() {
    if (m_Library == nullptr || m_SystemContext == nullptr) return false;
    const AlSystemLibrary& al = *m_Library;
    // Clears any stale error so the checks below see only errors from these calls.
    al.GetError();
    al.GenBuffers(kBuffers, m_Buffers);
    al.GenSources(1, &m_Source);
    if (al.GetError() != AL_NO_ERROR) {
        MainConsole->Output("Error generating sources + buffers\n");
        return false;
    }
    // Set as soon as the objects exist, so StopPlayback deletes them even if a later step fails.
    m_ObjectsMade = true;
    std::memset(m_Blocks, 0, sizeof(m_Blocks));
    for (int i = 0; i < kBuffers; ++i)
        al.BufferData(m_Buffers[i], AL_FORMAT_STEREO16, m_Blocks[i], kBlockBytes, kSystemRate);
    if (al.GetError() != AL_NO_ERROR) {
        MainConsole->Output("Error buffering data\n");
        return false;
    }
    // All four buffers are queued at once: 4 x 800 frames at 48000 Hz is about 67 ms of lead.
    al.SourceQueueBuffers(m_Source, kBuffers, m_Buffers);
    if (al.GetError() != AL_NO_ERROR) {
        MainConsole->Output("Error queueing data\n");
        return false;
    }
    al.SourcePlay(m_Source);
    if (al.GetError() != AL_NO_ERROR) {
        MainConsole->Output("Error playing data\n");
        return false;
    }
    return m_Thread.Start(&ALCdevice_openal::ThreadEntry, this, "ALCdevice_openal Playback Thread", 0);
}

void ALCdevice_openal::StopPlayback() {
    if (!m_ObjectsMade) return;
    const AlSystemLibrary& al = *m_Library;
    al.SourceStop(m_Source);
    // The thread calls into the system source and buffers: it must be gone
    // before they are.
    m_Thread.Stop();
    al.DeleteSources(1, &m_Source);
    al.DeleteBuffers(kBuffers, m_Buffers);
    if (al.GetError() != AL_NO_ERROR) MainConsole->Output("Error deleting sources + buffers\n");
    m_ObjectsMade = false;
}

void ALCdevice_openal::ThreadEntry(Thread* thread) { static_cast<ALCdevice_openal*>(thread->UserData())->Run(thread); }

void ALCdevice_openal::Run(Thread* thread) {
    const AlSystemLibrary& al = *m_Library;
    while (!thread->StopRequested()) {
        Thread_Sleep(1);
        // Polls every 1 ms; nothing happens until the system has finished playing a buffer.
        if (al.GetSourcei(m_Source, AL_BUFFERS_PROCESSED) <= 0) continue;
        ALuint buffer = 0;
        al.SourceUnqueueBuffers(m_Source, 1, &buffer);
        // Buffer 1 is mixed into block 1 and every other buffer into block 0; BufferData takes the
        // samples before the staging block is reused.
        int16_t* staging = m_Blocks[buffer == m_Buffers[1] ? 1 : 0];
        ALu_Mix(this, staging, kBlockFrames);
        al.BufferData(buffer, AL_FORMAT_STEREO16, staging, kBlockBytes, kSystemRate);
        al.SourceQueueBuffers(m_Source, 1, &buffer);
        if (al.GetError() != AL_NO_ERROR) {
            MainConsole->Output("Error buffering data in mixing loop\n");
            // On error the mixer is not advanced for this block.
            continue;
        }
        // A source that has run out of queued buffers stops, so it is played again to resume after
        // an underrun.
        if (al.GetSourcei(m_Source, AL_SOURCE_STATE) != AL_PLAYING) al.SourcePlay(m_Source);
        // Advance comes after the block is queued, so the mixer's position moves by exactly the
        // frames handed to the system.
        ALu_Advance(this, kBlockFrames);
    }
}

}  // namespace zezurava
