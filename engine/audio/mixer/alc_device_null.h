// The silent output device: its thread runs the mixer in real time (by the
// mixer's clock) and throws the samples away, so sources advance, voices
// end, queues drain and streams finish exactly as they would with sound.
#pragma once

#include "engine/audio/mixer/alc_device.h"
#include "engine/foundation/thread.h"

namespace zezurava {

class ALCdevice_null : public ALCdevice_struct {
public:
    ALCdevice_null() = default;
    ~ALCdevice_null() override;

    bool StartPlayback() override;
    // Stops the thread and waits for it.
    void StopPlayback() override;

private:
    static void ThreadEntry(Thread* thread);
    void Run(Thread* thread);

    Thread m_Thread;
};

}  // namespace zezurava
