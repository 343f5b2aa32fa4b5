/*
 * Owns the OpenAL device and context and the legacy layer's sample slots; each sample has one
 * buffer shared by four sources that play in turn. SoundSystem_Start allocates the master volume,
 * opens output through SoundHardware::Init, reads the engine choice from the options and starts
 * the audio engine with that volume. Sound_Prepare then either prepares the engine's assets or
 * preloads the legacy sounds. SoundTick steps the sample and music fades and the music stream,
 * then ticks the audio engine. Music is played by name through the music stream, with MIDI names
 * turned into MP3 names.
 */
#include "engine/audio/sound_system/sound_hardware.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/audio.h"
#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/mixer/al_functions.h"
#include "engine/audio/mixer/al_system_library.h"
#include "engine/audio/sound_system/music_stream.h"
#include "engine/foundation/console.h"
#include "engine/net/profiler.h"

namespace {

// SetMusicName refuses names of 272 characters or more, so the longest name kept is 271 characters
// plus the terminator.
constexpr size_t kMusicNameBytes = 272;
// The profiler's marker "SoundTick".
constexpr uint32_t kSoundTickMarker = 17;

struct HardwareState {
    // Points at the float that SoundSystem_Start allocates and also hands to Audio_Init, so both
    // layers read one master volume; it is null before start and after end.
    float* masterVolume = nullptr;
    bool initialised = false;
    char musicName[kMusicNameBytes] = {};
    float musicVolume = 1.0f;
    // The volume added to the music on each Tick, for the next musicFadeFrames ticks.
    float musicFadeStep = 0.0f;
    int32_t musicFadeFrames = 0;
    bool deviceOpen = false;
    ALCcontext* context = nullptr;
};

HardwareState g_Hardware;
// The name for the buffer made by the next Load; Load uses it and then clears it, so it must be
// set just before each Load.
const char* g_SampleName = nullptr;
std::vector<SoundSampleSlot> g_Slots;

// The error code is passed twice so the format can print it both in hex and in decimal.
void SoundHardwareLogAlError(const char* format) {
    const ALenum e = alGetError();
    if (e != AL_NO_ERROR) MainConsole->Output(format, e, e);
}

float Master() { return g_Hardware.masterVolume != nullptr ? *g_Hardware.masterVolume : 1.0f; }

// Returns false if output is already open, so a second Init reports failure while the device stays
// open. Each failure step undoes the earlier ones.
bool OpenOutput() {
    if (g_Hardware.deviceOpen) return false;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        alcCloseDevice(device);
        return false;
    }
    if (alcMakeContextCurrent(context) != ALC_TRUE) {
        alcDestroyContext(context);
        alcCloseDevice(device);
        return false;
    }
    g_Hardware.context = context;
    g_Hardware.deviceOpen = true;
    return true;
}

// Sets the music name; a name that does not fit is not music at all.
bool SetMusicName(const char* name) {
    const size_t n = name != nullptr ? std::strlen(name) : 0;
    if (n >= kMusicNameBytes) {
        g_Hardware.musicName[0] = '\0';
        return false;
    }
    // A null name copies just the terminator, leaving an empty music name.
    std::memcpy(g_Hardware.musicName, name != nullptr ? name : "", n + 1);
    return true;
}

// Deletes a slot's sample with its sources and buffer (nothing for null).
void FreeSample(SoundHardwareSample* sample) {
    if (sample == nullptr) return;
    alDeleteSources(4, sample->sources);
    alDeleteBuffers(1, &sample->buffer);
    delete sample;
}

}  // namespace

std::vector<SoundSampleSlot>& SoundHardware_Slots() { return g_Slots; }

// An out-of-range index is ignored. The sample's sources are stopped before they and the buffer
// are deleted, and the slot is then reset to its defaults.
void SoundHardware_FreeSlot(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Slots.size())) return;
    SoundSampleSlot& slot = g_Slots[static_cast<size_t>(index)];
    if (slot.sample != nullptr) SoundHardware::Stop(slot.sample);
    FreeSample(slot.sample);
    slot = SoundSampleSlot{};
}

// Frees every slot's sample and empties the vector, so any slot index held elsewhere becomes
// invalid.
void SoundHardware_FreeSlots() {
    for (SoundSampleSlot& slot : g_Slots) FreeSample(slot.sample);
    g_Slots.clear();
}

namespace SoundHardware {

// Marks the hardware initialised even if the device fails to open, so Quit still runs its
// teardown; returns whether the output opened.
bool Init() {
    if (Audio_Off) return false;
    g_Hardware.initialised = true;
    Music_Init();
    g_Hardware.musicName[0] = '\0';
    const bool opened = OpenOutput();
    SoundHardwareLogAlError("AL Error : %08x(%d)\n");
    return opened;
}

// Tears down in order: the music stream, the audio engine, the slots, and then the context and
// device. The context is made non-current before it is destroyed. deviceOpen stays true unless the
// device closes without an error, and the music volume and fade are reset.
void Quit() {
    if (Audio_Off || !g_Hardware.initialised) return;
    Music_Quit();
    Audio_Shutdown();
    SoundHardware_FreeSlots();
    if (g_Hardware.deviceOpen && alcMakeContextCurrent(nullptr) == ALC_TRUE) {
        ALCdevice* device = alcGetContextsDevice(g_Hardware.context);
        alcDestroyContext(g_Hardware.context);
        g_Hardware.context = nullptr;
        if (alcGetError(device) == 0 && alcCloseDevice(device) == ALC_TRUE) g_Hardware.deviceOpen = false;
    }
    g_Hardware.initialised = false;
    g_Hardware.musicVolume = 1.0f;
    g_Hardware.musicFadeStep = 0.0f;
    g_Hardware.musicFadeFrames = 0;
}

// Each slot with fade frames left adds fadeStep to its volume, clamps it to 0..1 and counts one
// frame down; for example 0.9 plus 0.25 gives 1.0. Only playing sources get the new gain at once,
// and the others pick it up on their next Play. The music fade is stepped after the slots.
void Tick() {
    if (g_Audio.suspended || Audio_Off) return;
    Audio_CheckError("SoundHardware::Tick");
    Music_Update();
    for (SoundSampleSlot& slot : g_Slots) {
        SoundHardwareSample* s = slot.sample;
        if (!slot.used || s == nullptr || s->fadeFrames <= 0) continue;
        s->volume = std::clamp(s->volume + s->fadeStep, 0.0f, 1.0f);
        --s->fadeFrames;
        for (uint32_t source : s->sources) {
            ALint state = AL_INITIAL;
            alGetSourcei(source, AL_SOURCE_STATE, &state);
            if (state == AL_PLAYING) alSourcef(source, AL_GAIN, s->volume * Master());
        }
    }
    if (g_Hardware.musicFadeFrames > 0) {
        g_Hardware.musicVolume += g_Hardware.musicFadeStep;
        --g_Hardware.musicFadeFrames;
        Music_SetVolume(g_Hardware.musicVolume);
    }
}

// Before start the pointer is null and nothing is stored. Sources already playing keep their gain
// until a fade step or their next Play.
void SetMasterVolume(float volume) {
    if (Audio_Off) return;
    if (g_Hardware.masterVolume != nullptr) *g_Hardware.masterVolume = volume;
}

float MasterVolume() { return Master(); }

void SetSampleName(const char* name) { g_SampleName = name; }

// Reads the WAV bytes into one buffer and attaches it to four new sources; the third argument is
// not used.
SoundHardwareSample* Load(const uint8_t* bytes, uint32_t length, int32_t) {
    if (Audio_Off) return nullptr;
    const uint32_t buffer = Audio_ReadWav(bytes, length);
    if (buffer == 0) {
        MainConsole->Output("error on loading sfx\n");
        return nullptr;
    }
    const ALenum e = alGetError();
    if (e != AL_NO_ERROR) {
        MainConsole->Output("AL error on load %08x(%d)\n", e, e);
        return nullptr;
    }
    SoundHardwareSample* s = new SoundHardwareSample();
    s->buffer = buffer;
    alGenSources(4, s->sources);
    SoundHardwareLogAlError("AL Error : %08x(%d)\n");
    for (uint32_t source : s->sources) {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
        SoundHardwareLogAlError("AL Error : %08x(%d)\n");
    }
    alBufferName(buffer, g_SampleName);
    g_SampleName = nullptr;
    SoundHardwareLogAlError("AL Error : %08x(%d)\n");
    return s;
}

// Sources are used round-robin, 0 to 3 and back to 0, so up to four plays of the sample overlap
// and a fifth restarts the oldest source. Gain is the sample volume times the master volume.
void Play(SoundHardwareSample* s, bool loop) {
    if (Audio_Off || s == nullptr) return;
    const uint32_t source = s->sources[s->nextSource];
    s->nextSource = (s->nextSource + 1) % 4;
    alSourcef(source, AL_GAIN, s->volume * Master());
    alSourcei(source, AL_LOOPING, loop ? 1 : 0);
    alSourcePlay(source);
    SoundHardwareLogAlError("AL Error : %08x(%d)\n");
}

void Stop(SoundHardwareSample* s) {
    if (Audio_Off || s == nullptr) return;
    for (uint32_t source : s->sources) alSourceStop(source);
}

bool Playing(const SoundHardwareSample* s) {
    if (Audio_Off || s == nullptr) return false;
    for (uint32_t source : s->sources) {
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING) return true;
    }
    return false;
}

// Stops the current music if a name is set; a name that is too long leaves no music and an empty
// name.
void PlayMP3(const char* name, bool loop) {
    if (Audio_Off) return;
    if (g_Hardware.musicName[0] != '\0') StopMusic();
    if (!SetMusicName(name)) return;
    OpenAL_PlayMP3(g_Hardware.musicName, loop);
}

// The last three characters become "mp3": "song.mid" becomes "song.mp3", and Music_PathFor then
// turns the last four into ".ogg". Names shorter than three characters are passed on unchanged.
void PlayMIDI(const char* name, bool loop) {
    if (Audio_Off) return;
    if (g_Hardware.musicName[0] != '\0') StopMusic();
    if (!SetMusicName(name)) return;
    const size_t n = std::strlen(g_Hardware.musicName);
    if (n >= 3) std::memcpy(g_Hardware.musicName + n - 3, "mp3", 3);
    OpenAL_PlayMP3(g_Hardware.musicName, loop);
}

void StopMusic() {
    if (Audio_Off) return;
    g_Hardware.musicName[0] = '\0';
    Music_Stop();
}

bool PlayingMP3() { return !Audio_Off && Music_IsPlaying(); }

// Only slots with a playing source are paused and marked; ResumeAll calls play on every source of
// each marked slot and clears the mark.
void PauseAll() {
    if (Audio_Off) return;
    for (SoundSampleSlot& slot : g_Slots) {
        if (!slot.used || !Playing(slot.sample)) continue;
        for (uint32_t source : slot.sample->sources) alSourcePause(source);
        slot.paused = true;
    }
}

void ResumeAll() {
    if (Audio_Off) return;
    for (SoundSampleSlot& slot : g_Slots) {
        if (!slot.used || !slot.paused) continue;
        if (slot.sample != nullptr)
            for (uint32_t source : slot.sample->sources) alSourcePlay(source);
        slot.paused = false;
    }
}

void PauseMusic() {
    if (!Audio_Off) Music_Pause();
}

void ResumeMusic() {
    if (!Audio_Off) Music_Resume();
}

const char* MusicName() { return g_Hardware.musicName; }

// Tick adds `step` to the music volume on each of the next `frames` ticks; from 1.0, a step of
// -0.1 over 10 frames ends near 0.
void FadeMusic(float step, int32_t frames) {
    g_Hardware.musicFadeStep = step;
    g_Hardware.musicFadeFrames = frames;
}

float MusicVolume() { return g_Hardware.musicVolume; }

bool Initialised() { return g_Hardware.initialised; }

bool DeviceOpen() { return g_Hardware.deviceOpen; }

}  // namespace SoundHardware

// The master volume is allocated once and reset to 1.0 on every start. Init's result is ignored,
// so the audio engine starts even without a device. The engine choice is read before Audio_Init
// runs.
void SoundSystem_Start() {
    if (g_Hardware.masterVolume == nullptr) g_Hardware.masterVolume = new float(1.0f);
    *g_Hardware.masterVolume = 1.0f;
    SoundHardware::Init();
    g_Slots.clear();
    g_Audio.useNewAudio = Audio_EngineFlagFromOptions();
    Audio_Init(g_Hardware.masterVolume);
}

void Sound_SetSystemLibraryNames(const char* const* names, int count) {
    zezurava::AlSystemLibrary_SetNames(names, count);
}

// Quit does nothing under audio off or when not initialised; the asset tables are freed either
// way. The engine's pointer to the master volume is cleared along with the deletion.
void SoundSystem_End() {
    SoundHardware::Quit();
    // Under "-noaudio" the engine never started; its tables still go.
    Audio_FreeAllAssets();
    delete g_Hardware.masterVolume;
    g_Hardware.masterVolume = nullptr;
    g_Audio.masterVolumeOwner = nullptr;
}

void SoundTick() {
    // Before the sound system starts (and after it ends) nothing plays.
    if (Audio_Off || g_Hardware.masterVolume == nullptr) return;
    // The profiler section stays open across both the hardware tick and the engine tick.
    ProfileSection section(kSoundTickMarker);
    SoundHardware::Tick();
    Audio_Tick();
}

// Always returns true; the branch follows the engine choice made in SoundSystem_Start.
bool Sound_Prepare() {
    SoundSystem_Start();
    if (g_Audio.useNewAudio)
        Audio_Prepare();
    else
        Sound_PreloadAll();
    return true;
}

// When Quit was skipped under audio off, SoundHardware_FreeSlots here is what frees the slots. The
// audio engine is shut down only if it started, and its state is reset last.
void Audio_Finalise() {
    SoundSystem_End();
    SoundHardware_FreeSlots();
    if (g_Audio.started) Audio_Shutdown();
    g_OggAudio.Shutdown();
    AudioGroup_DestroyAll();
    Audio_FreeAllAssets();
    Audio_ResetEngineState();
}
