// The legacy sound layer's device layer: it owns the output device and the
// mixer context that both sound systems use, plays samples of hardware
// slots on four sources in turn, fades them frame by frame, and hands music
// names to the music stream.
#pragma once

#include <cstdint>
#include <vector>

struct SoundHardwareSample {
    uint32_t buffer = 0;
    uint32_t sources[4] = {0, 0, 0, 0};
    int32_t nextSource = 0;
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
};

struct SoundSampleSlot {
    bool used = false;
    bool paused = false;
    int32_t kind = 0;  // kind 3 is stored as 1
    SoundHardwareSample* sample = nullptr;
};

namespace SoundHardware {

bool Init();
void Quit();
void Tick();
void SetMasterVolume(float volume);
float MasterVolume();
// The name the next loaded sample's mixer buffer gets (copied when used).
void SetSampleName(const char* name);
// A sample of the WAV bytes on four sources, or null ("error on loading sfx").
SoundHardwareSample* Load(const uint8_t* bytes, uint32_t length, int32_t slot);
void Play(SoundHardwareSample* sample, bool loop);
void Stop(SoundHardwareSample* sample);
bool Playing(const SoundHardwareSample* sample);
void PlayMP3(const char* name, bool loop);
void PlayMIDI(const char* name, bool loop);
void StopMusic();
bool PlayingMP3();
void PauseMusic();
// Pauses every playing sample (all four sources) and marks its slot;
// ResumeAll plays the marked slots again.
void PauseAll();
void ResumeAll();
void ResumeMusic();
// The current music name (empty when none).
const char* MusicName();
// The music's fade (advanced by the tick).
void FadeMusic(float step, int32_t frames);
float MusicVolume();

bool Initialised();
bool DeviceOpen();

}  // namespace SoundHardware

// The hardware sample slots, addressed by slot number.
std::vector<SoundSampleSlot>& SoundHardware_Slots();
// Stops and frees one slot's sample and marks the slot unused.
void SoundHardware_FreeSlot(int32_t slot);
// Frees every slot's sample (its sources and buffer) and the slots.
void SoundHardware_FreeSlots();

// The sound system's start and end (both sound systems): the output device,
// the master volume and the audio engine.
void SoundSystem_Start();
void SoundSystem_End();
