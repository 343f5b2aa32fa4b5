/*
 * Runs the mixer against the mixer clock without producing output. Run works out how many frames
 * are due since start, mixes and advances whole blocks of updateSize frames until it has caught
 * up, and then sleeps 1 ms. Moving start forward by one block's duration after each block, instead
 * of re-reading the clock, keeps the block count tied to elapsed time.
 */
#include "engine/audio/mixer/alc_device_null.h"

#include "engine/audio/mixer/alu.h"
#include "engine/audio/mixer/mixer_clock.h"
#include "engine/audio/mixer/sample_format.h"
#include "engine/foundation/memory_manager.h"

namespace zezurava {

ALCdevice_null::~ALCdevice_null() { StopPlayback(); }

bool ALCdevice_null::StartPlayback() {
    // A zero block size or rate would divide by zero in the block timing or make the loop unable
    // to advance.
    if (updateSize == 0 || frequency == 0) return false;
    if (m_Thread.IsRunning()) return true;
    // Joins a thread that ended on its own before starting a new one.
    m_Thread.Join();
    return m_Thread.Start(&ALCdevice_null::ThreadEntry, this, "ALCdevice_null thread", 0);
}

void ALCdevice_null::StopPlayback() { m_Thread.Stop(); }

void ALCdevice_null::ThreadEntry(Thread* thread) { static_cast<ALCdevice_null*>(thread->UserData())->Run(thread); }

void ALCdevice_null::Run(Thread* thread) {
    const uint64_t blockBytes =
        static_cast<uint64_t>(ALu_FormatBytes(format)) * ALu_FormatChannels(format) * updateSize;
    void* block = MM_ALLOC(blockBytes);
    // 1600 frames at 48000 Hz last 33333 microseconds; the integer division drops the remainder.
    const int64_t blockMicroseconds = static_cast<int64_t>(updateSize) * 1000000 / frequency;
    int64_t start = Mixer_Now();
    while (!thread->StopRequested()) {
        // Frames due since start: after 50000 us at 48000 Hz, 2400 frames are due, so one
        // 1600-frame block is mixed and 800 frames wait.
        int64_t due = (Mixer_Now() - start) * frequency / 1000000;
        bool mixed = false;
        while (due >= updateSize && !thread->StopRequested()) {
            // If the block allocation failed, sources still advance, only without mixing.
            if (block) ALu_Mix(this, block, static_cast<int>(updateSize));
            ALu_Advance(this, static_cast<int>(updateSize));
            due -= updateSize;
            start += blockMicroseconds;
            mixed = true;
        }
        if (!mixed) Thread_Sleep(1);
    }
    MM_FREE(block);
}

}  // namespace zezurava
