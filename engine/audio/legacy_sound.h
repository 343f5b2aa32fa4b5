// The legacy sound layer's resources: sounds of the SOND and AUDO chunks
// (when the game options leave the audio engine off) and of `sound_add`,
// each with a hardware sample slot made on first use.
#pragma once

#include <cstdint>
#include <vector>

class CStream;

struct CSoundResource {
    int32_t kind = -1;  // 0 a sound, 1 background music, 3 played through the music player
    char* extension = nullptr;
    char* fileName = nullptr;
    CStream* sampleData = nullptr;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t sampleId = -1;
    // The AUDO entry's bytes (after its length word), checked against the
    // game file; null without an entry.
    const uint8_t* rawData = nullptr;
    uint32_t rawLength = 0;
    int32_t audioId = 0;

    // Frees the texts and the sample data and clears the fields.
    void Reset();
    // Loads the sample now (hardware slot, volume).
    void LoadSample();
    // The sample slot, loading it on first use.
    int32_t GetSampleId();
    // Releases the hardware sample (the resource keeps its data).
    void Discard();
    // Makes the hardware sample again after Discard.
    void Restore();
};

bool Sound_Exists(int32_t index);
// "<undefined>" when there is no resource.
const char* Sound_GetName(int32_t index);
CSoundResource* Sound_Get(int32_t index);
int32_t Sound_Count();
// A new resource from a file: its index, or -1 when the file does not exist.
int32_t Sound_Add(const char* file, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* file, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
// Frees every resource and its name (the end of the run).
void Sound_ReleaseAll();

void Sound_Play(const char* fileName, int32_t slot, bool loop);
void Sound_Stop(const char* fileName, int32_t slot);
bool Sound_IsPlaying(const char* fileName, int32_t slot);
void Sound_StopAll();
// Fades the slot's sample (or the music, for a music slot) to volume over
// timeMs milliseconds, in whole frames of the current speed.
void Sound_SetVolume(int32_t slot, int32_t timeMs, double volume);
// The file name of the resource that started the music (empty when none).
const char* Sound_MusicResourceName();
