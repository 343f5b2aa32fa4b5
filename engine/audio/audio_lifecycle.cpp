/*
 * Lists two Game-stage lifecycle entries for the audio area, one with Sound_FreeAll and one with
 * Audio_Finalise, and hands them out as the "audio" list.
 */
#include "engine/audio/audio_lifecycle.h"

#include "engine/audio/audio.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"audio: sounds", LifecycleStage::Game, nullptr, Sound_FreeAll, nullptr},
    {"audio: sound system, voices, audio assets and the Ogg layer", LifecycleStage::Game, nullptr, Audio_Finalise,
     nullptr},
};

}  // namespace

LifecycleList Audio_Lifecycle() { return MakeLifecycleList("audio", kEntries); }
