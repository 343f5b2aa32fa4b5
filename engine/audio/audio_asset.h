// Audio assets: every playable sound of the audio engine (sounds of the game
// data, buffer sounds, play queues and streams) in one number space, their
// tables, and the asset-level queries.
#pragma once

#include <cstdint>
#include <vector>

struct AudioVoice;

// The number space that scripts see: sounds from 0, then buffer sounds, play
// queues and streams by slot, then voice ids.
inline constexpr int32_t kAudioBufferSoundBase = 100000;
inline constexpr int32_t kAudioPlayQueueBase = 200000;
inline constexpr int32_t kAudioStreamBase = 300000;
inline constexpr int32_t kAudioVoiceIdBase = 400000;

struct AudioAsset {
    char* fileName = nullptr;
    // Read by the sync-group threads while it fades: go through
    // AudioAsset_Gain / AudioAsset_SetGain.
    float gain = 1.0f;
    float pitch = 1.0f;
    // The sample bytes of the sound's AUDO entry (after its length word),
    // checked against the file that holds them; null without an entry.
    const uint8_t* rawData = nullptr;
    uint32_t rawLength = 0;
    int32_t bufferHandle = -1;
    int32_t audioId = 0;
    int32_t mixerBufferId = 0;
    float fadeFrom = 0.0f;
    float fadeTo = 0.0f;
    int64_t fadeStart = 0;
    int64_t fadeEnd = 0;  // 0: no fade
    bool streamed = false;
    bool compressed = false;
    bool decompressOnLoad = false;
    bool deleted = false;
    const uint8_t* compressedData = nullptr;
    int32_t compressedLength = 0;
    char* filePath = nullptr;
    float length = -1.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t sampleCount = 0;
    float startOffset = 0.0f;
    int32_t groupId = 0;
    // Play queues.
    int32_t sampleFormat = 0;
    int32_t channelLayout = 0;
    AudioVoice* queueVoice = nullptr;
    bool isQueue = false;
};

float AudioAsset_Gain(const AudioAsset* asset);
void AudioAsset_SetGain(AudioAsset* asset, float gain);

// The asset tables. Sound slots and names run in parallel; an empty slot
// holds null.
struct AudioAssetTables {
    std::vector<AudioAsset*> sounds;
    std::vector<char*> names;
    std::vector<AudioAsset*> bufferSounds;
    std::vector<AudioAsset*> playQueues;
    std::vector<AudioAsset*> streams;
};
AudioAssetTables& Audio_Assets();

// The asset a number names (a stream marked deleted names none), or null.
AudioAsset* Audio_GetAsset(int32_t number);
inline bool Audio_IsPlayQueueNumber(int32_t number) {
    return number >= kAudioPlayQueueBase && number < kAudioStreamBase;
}
inline bool AudioAsset_IsOgg(const AudioAsset* asset) { return asset->streamed || asset->compressed; }

// Deletes the asset's mixer buffer when it has one; the id becomes -1.
void AudioAsset_ReleaseBuffer(AudioAsset* asset);
// Frees file name, file path, the mixer buffer and the record.
void AudioAsset_Free(AudioAsset* asset);
// Frees every asset of every table and the sound names.
void Audio_FreeAllAssets();

// Names.
const char* Audio_GetName(int32_t number);
int32_t Audio_NameCount();
const char* Audio_NameAt(int32_t index);

// -1, 0 or 1 (audio_get_type).
int32_t Audio_GetType(int32_t number);
// Seconds, -1 when unknown (audio_sound_length).
float Audio_SoundLength(int32_t number);
void Audio_SetTrackPos(int32_t number, float seconds);
float Audio_GetTrackPos(int32_t number);

// A mixer buffer of the WAV bytes, or 0. The buffer points at the bytes.
uint32_t Audio_ReadWav(const uint8_t* bytes, uint32_t length);

// Attaches the AUDO entries of one file to the sounds of group `group`:
// base and baseSize are the whole file that holds the chunk.
bool Audio_AttachWaves(const uint8_t* chunk, uint32_t chunkLength, const uint8_t* base, uint64_t baseSize,
                       int32_t group);
// Turns one sound's raw data into its mixer buffer or compressed data.
void Audio_LoadAssetData(AudioAsset* asset, int32_t group);
