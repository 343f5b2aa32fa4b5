// The audio builtins: thin adapters that read their arguments, call one
// operation of the audio engine or the legacy sound layer and write the
// result. InitSoundFunctions registers them in their fixed order.
#include <cstdint>

#include "engine/audio/audio.h"
#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_overlay.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/buffers/audio_queue.h"
#include "engine/audio/buffers/audio_recorder.h"
#include "engine/audio/emitters/audio_emitter.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/audio/legacy_sound.h"
#include "engine/audio/ogg/audio_stream.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/audio/sound_system/sound_hardware.h"
#include "engine/foundation/console.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// These options bits select the overlay's audio display (0x10) and its sync-group display (0x20).
constexpr uint32_t kOverlayAudio = 0x10;
constexpr uint32_t kOverlayAudioSync = 0x20;

// The old value is cleared first, so whatever result held is released before the real number
// replaces it.
void SetReal(ScriptValue& result, double d) {
    ScriptValue_Clear(&result);
    result.setReal(d);
}

// A null text becomes the empty string, so callers can pass a lookup that failed.
void SetText(ScriptValue& result, const char* text) {
    ScriptValue_Clear(&result);
    ScriptValue_MakeString(&result, text != nullptr ? text : "");
}

// The adapters of audio_ builtins do nothing under "-noaudio".
#define AUDIO_ON()      \
    (void)result;       \
    (void)argc;         \
    (void)args;         \
    if (Audio_Off) return

// Playback, gain and pitch.
BUILTIN_FUNCTION(F_audio_play_sound) {
    // Under "-noaudio" the early return leaves result untouched, so the script gets no new value.
    AUDIO_ON();
    const int32_t index = DVGI32(args, 0);
    const double priority = DVGR(args, 1);
    const int32_t loop = DVGI32(args, 2);
    // Scripts pass the sound, then the priority, then loop, but Audio_PlaySimpleSound takes loop
    // before priority.
    SetReal(result, Audio_PlaySimpleSound(index, loop, static_cast<float>(priority)));
}
BUILTIN_FUNCTION(F_audio_play_sound_on) {
    AUDIO_ON();
    SetReal(result, Audio_PlaySound(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGF(args, 3)));
}
BUILTIN_FUNCTION(F_audio_play_sound_at) {
    AUDIO_ON();
    // Nine arguments pass through in script order, which is why audio_play_sound_at is registered
    // with 9.
    SetReal(result, Audio_PlaySoundAt(DVGI32(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4),
                                      DVGF(args, 5), DVGF(args, 6), DVGI32(args, 7), DVGF(args, 8)));
}
BUILTIN_FUNCTION(F_audio_stop_sound) {
    AUDIO_ON();
    Audio_StopSound(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_pause_sound) {
    AUDIO_ON();
    Audio_PauseSound(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_resume_sound) {
    AUDIO_ON();
    Audio_ResumeSound(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_pause_all) {
    AUDIO_ON();
    Audio_PauseAll();
}
BUILTIN_FUNCTION(F_audio_resume_all) {
    AUDIO_ON();
    Audio_ResumeAll();
}
BUILTIN_FUNCTION(F_audio_stop_all) {
    AUDIO_ON();
    Audio_StopAll(false);
}
BUILTIN_FUNCTION(F_audio_is_playing) {
    AUDIO_ON();
    // Boolean answers become 1.0 or 0.0.
    SetReal(result, Audio_IsPlaying(DVGI32(args, 0)) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_is_paused) {
    AUDIO_ON();
    SetReal(result, Audio_IsPaused(DVGI32(args, 0)) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_exists) {
    AUDIO_ON();
    SetReal(result, Audio_Exists(DVGI32(args, 0)) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_sound_is_playable) {
    (void)argc;
    // This one is not guarded by AUDIO_ON, so it asks Audio_Exists even under "-noaudio".
    SetReal(result, Audio_Exists(DVGI32(args, 0)) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_system_is_available) {
    (void)argc;
    (void)args;
    // Answers 1 whether or not "-noaudio" is set.
    SetReal(result, 1.0);
}
BUILTIN_FUNCTION(F_audio_system) {
    AUDIO_ON();
    // Answers 1 when the audio engine is in use and 0 under the legacy sound layer.
    SetReal(result, g_Audio.useNewAudio ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_get_type) {
    AUDIO_ON();
    SetReal(result, Audio_GetType(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_get_name) {
    AUDIO_ON();
    SetText(result, Audio_GetName(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_sound_gain) {
    AUDIO_ON();
    const int32_t index = DVGI32(args, 0);
    const float gain = DVGF(args, 1);
    // The third argument is read as a real and passed on together with the gain.
    Audio_SetGain(index, gain, DVGR(args, 2));
}
BUILTIN_FUNCTION(F_audio_sound_pitch) {
    AUDIO_ON();
    Audio_SetPitch(DVGI32(args, 0), DVGF(args, 1));
}
BUILTIN_FUNCTION(F_audio_sound_get_gain) {
    AUDIO_ON();
    SetReal(result, Audio_GetGain(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_sound_get_pitch) {
    AUDIO_ON();
    SetReal(result, Audio_GetPitch(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_sound_length) {
    AUDIO_ON();
    SetReal(result, Audio_SoundLength(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_sound_set_track_position) {
    AUDIO_ON();
    Audio_SetTrackPos(DVGI32(args, 0), DVGF(args, 1));
}
BUILTIN_FUNCTION(F_audio_sound_get_track_position) {
    AUDIO_ON();
    SetReal(result, Audio_GetTrackPos(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_channel_num) {
    AUDIO_ON();
    Audio_SetChannelCount(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_master_gain) {
    AUDIO_ON();
    Audio_SetMasterGain(DVGF(args, 0));
}
BUILTIN_FUNCTION(F_audio_set_master_gain) {
    AUDIO_ON();
    const int32_t listener = DVGI32(args, 0);
    const float gain = DVGF(args, 1);
    // Only listener 0 has a master gain here; any other listener index is ignored.
    if (listener == 0) Audio_SetMasterGain(gain);
}
BUILTIN_FUNCTION(F_audio_get_master_gain) {
    AUDIO_ON();
    // Listener indices other than 0 answer 0.
    SetReal(result, DVGI32(args, 0) == 0 ? Audio_GetMasterGain() : 0.0f);
}
BUILTIN_FUNCTION(F_audio_falloff_set_model) {
    AUDIO_ON();
    Audio_SetFalloffModel(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_debug) {
    AUDIO_ON();
    // Any positive argument passes bit 0x10; zero or a negative argument passes 0.
    Audio_SetOverlayFlags(DVGI32(args, 0) > 0 ? kOverlayAudio : 0u);
}
// Defines F_<name>, which prints "<name> :: deprecated function" to the console and sets no
// result.
#define AUDIO_DEPRECATED(name)                                  \
    BUILTIN_FUNCTION(F_##name) {                                \
        AUDIO_ON();                                             \
        MainConsole->Output(#name " :: deprecated function\n"); \
    }
AUDIO_DEPRECATED(audio_play_music)
AUDIO_DEPRECATED(audio_stop_music)
AUDIO_DEPRECATED(audio_pause_music)
AUDIO_DEPRECATED(audio_resume_music)
BUILTIN_FUNCTION(F_audio_music_is_playing) {
    AUDIO_ON();
    MainConsole->Output("audio_music_is_playing :: deprecated function\n");
    // Unlike the other music builtins, this one also answers 0.
    SetReal(result, 0.0);
}
AUDIO_DEPRECATED(audio_music_gain)

// Listener and emitters.
BUILTIN_FUNCTION(F_audio_listener_position) {
    AUDIO_ON();
    // The older listener builtins always address listener 0, while the _set_ forms take the
    // listener index as their first argument.
    Audio_ListenerSetPosition(0, DVGF(args, 0), DVGF(args, 1), DVGF(args, 2));
}
BUILTIN_FUNCTION(F_audio_listener_velocity) {
    AUDIO_ON();
    Audio_ListenerSetVelocity(0, DVGF(args, 0), DVGF(args, 1), DVGF(args, 2));
}
BUILTIN_FUNCTION(F_audio_listener_orientation) {
    AUDIO_ON();
    Audio_ListenerSetOrientation(0, DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4),
                                 DVGF(args, 5));
}
BUILTIN_FUNCTION(F_audio_listener_set_position) {
    AUDIO_ON();
    Audio_ListenerSetPosition(DVGI32(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}
BUILTIN_FUNCTION(F_audio_listener_set_velocity) {
    AUDIO_ON();
    Audio_ListenerSetVelocity(DVGI32(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}
BUILTIN_FUNCTION(F_audio_listener_set_orientation) {
    AUDIO_ON();
    Audio_ListenerSetOrientation(DVGI32(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4),
                                 DVGF(args, 5), DVGF(args, 6));
}
BUILTIN_FUNCTION(F_audio_listener_get_data) {
    AUDIO_ON();
    SetReal(result, Audio_ListenerGetData(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_get_listener_count) {
    AUDIO_ON();
    // Answers one listener.
    SetReal(result, 1.0);
}
BUILTIN_FUNCTION(F_audio_get_listener_info) {
    AUDIO_ON();
    SetReal(result, Audio_GetListenerInfo(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_get_listener_mask) {
    AUDIO_ON();
    SetReal(result, g_Audio.defaultListenerMask);
}
BUILTIN_FUNCTION(F_audio_set_listener_mask) {
    AUDIO_ON();
    // Writes the engine's default listener mask directly, reading the argument as an unsigned
    // 32-bit value.
    g_Audio.defaultListenerMask = DVGU32(args, 0);
}
BUILTIN_FUNCTION(F_audio_emitter_create) {
    AUDIO_ON();
    SetReal(result, Audio_EmitterCreate());
}
BUILTIN_FUNCTION(F_audio_emitter_free) {
    AUDIO_ON();
    Audio_EmitterFree(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_emitter_exists) {
    AUDIO_ON();
    SetReal(result, Audio_EmitterExists(DVGI32(args, 0)) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_emitter_position) {
    AUDIO_ON();
    Audio_EmitterSetPosition(DVGI32(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}
BUILTIN_FUNCTION(F_audio_emitter_velocity) {
    AUDIO_ON();
    Audio_EmitterSetVelocity(DVGI32(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}
BUILTIN_FUNCTION(F_audio_emitter_falloff) {
    AUDIO_ON();
    Audio_EmitterSetFalloff(DVGI32(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}
BUILTIN_FUNCTION(F_audio_emitter_gain) {
    AUDIO_ON();
    Audio_EmitterSetGain(DVGI32(args, 0), DVGF(args, 1));
}
BUILTIN_FUNCTION(F_audio_emitter_pitch) {
    AUDIO_ON();
    Audio_EmitterSetPitch(DVGI32(args, 0), DVGF(args, 1));
}
BUILTIN_FUNCTION(F_audio_emitter_get_gain) {
    AUDIO_ON();
    SetReal(result, Audio_EmitterGetGain(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_emitter_get_pitch) {
    AUDIO_ON();
    SetReal(result, Audio_EmitterGetPitch(DVGI32(args, 0)));
}
// Defines F_<name>, which answers one coordinate of the emitter. As the uses below pick them, 0 to
// 2 are x, y and z, and 3 to 5 are vx, vy and vz.
#define EMITTER_COORDINATE(name, which)                                      \
    BUILTIN_FUNCTION(F_##name) {                                             \
        AUDIO_ON();                                                          \
        SetReal(result, Audio_EmitterGetCoordinate(DVGI32(args, 0), which)); \
    }
EMITTER_COORDINATE(audio_emitter_get_x, 0)
EMITTER_COORDINATE(audio_emitter_get_y, 1)
EMITTER_COORDINATE(audio_emitter_get_z, 2)
EMITTER_COORDINATE(audio_emitter_get_vx, 3)
EMITTER_COORDINATE(audio_emitter_get_vy, 4)
EMITTER_COORDINATE(audio_emitter_get_vz, 5)
BUILTIN_FUNCTION(F_audio_emitter_get_listener_mask) {
    AUDIO_ON();
    SetReal(result, Audio_EmitterGetListenerMask(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_emitter_set_listener_mask) {
    AUDIO_ON();
    Audio_EmitterSetListenerMask(DVGI32(args, 0), DVGU32(args, 1));
}
BUILTIN_FUNCTION(F_audio_sound_get_listener_mask) {
    AUDIO_ON();
    SetReal(result, Audio_GetSoundListenerMask(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_sound_set_listener_mask) {
    AUDIO_ON();
    Audio_SetSoundListenerMask(DVGI32(args, 0), DVGU32(args, 1));
}

// Groups, buffer sounds, play queues, recorders, sync groups and streams.
BUILTIN_FUNCTION(F_audio_group_load) {
    AUDIO_ON();
    // Answers 1 when AudioGroup_StartLoad reports success; audio_group_is_loaded and
    // audio_group_load_progress report on the group after that.
    SetReal(result, AudioGroup_StartLoad(DVGI32(args, 0)) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_group_unload) {
    AUDIO_ON();
    SetReal(result, AudioGroup_Unload(DVGI32(args, 0)) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_group_is_loaded) {
    AUDIO_ON();
    SetReal(result, AudioGroup_IsLoaded(DVGI32(args, 0)) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_group_load_progress) {
    AUDIO_ON();
    SetReal(result, AudioGroup_Progress(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_group_name) {
    AUDIO_ON();
    SetText(result, AudioGroup_GetName(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_group_stop_all) {
    AUDIO_ON();
    Audio_GroupStopAll(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_group_set_gain) {
    AUDIO_ON();
    const int32_t group = DVGI32(args, 0);
    const float gain = DVGF(args, 1);
    Audio_GroupSetGain(group, gain, DVGR(args, 2));
}
BUILTIN_FUNCTION(F_audio_create_buffer_sound) {
    AUDIO_ON();
    // The six integer arguments pass through in order.
    SetReal(result, Audio_CreateBufferSound(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3),
                                            DVGI32(args, 4), DVGI32(args, 5)));
}
BUILTIN_FUNCTION(F_audio_free_buffer_sound) {
    AUDIO_ON();
    SetReal(result, Audio_FreeBufferSound(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_create_play_queue) {
    AUDIO_ON();
    SetReal(result, Audio_CreatePlayQueue(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2)));
}
BUILTIN_FUNCTION(F_audio_free_play_queue) {
    AUDIO_ON();
    SetReal(result, Audio_FreePlayQueue(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_queue_sound) {
    AUDIO_ON();
    SetReal(result, Audio_QueueSound(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3)));
}
BUILTIN_FUNCTION(F_audio_start_recording) {
    AUDIO_ON();
    SetReal(result, Audio_StartRecording(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_stop_recording) {
    (void)argc;
    // This one is not guarded by AUDIO_ON, so Audio_StopRecording is reached even under
    // "-noaudio".
    SetReal(result, Audio_StopRecording(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_get_recorder_count) {
    AUDIO_ON();
    SetReal(result, Audio_EnumerateRecorders());
}
BUILTIN_FUNCTION(F_audio_get_recorder_info) {
    AUDIO_ON();
    SetReal(result, Audio_GetRecorderInfo(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_create_sync_group) {
    AUDIO_ON();
    // Any positive argument becomes true; 0 or a negative argument becomes false.
    SetReal(result, Audio_CreateSyncGroup(DVGI32(args, 0) > 0));
}
BUILTIN_FUNCTION(F_audio_destroy_sync_group) {
    AUDIO_ON();
    // Sync-group operations that answer nothing go straight to the Ogg reader.
    g_OggAudio.DestroySyncGroup(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_play_in_sync_group) {
    AUDIO_ON();
    SetReal(result, Audio_PlayInSyncGroup(DVGI32(args, 0), DVGI32(args, 1)));
}
BUILTIN_FUNCTION(F_audio_start_sync_group) {
    AUDIO_ON();
    g_OggAudio.PlaySyncGroup(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_pause_sync_group) {
    AUDIO_ON();
    g_OggAudio.PauseSyncGroup(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_resume_sync_group) {
    AUDIO_ON();
    g_OggAudio.ResumeSyncGroup(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_stop_sync_group) {
    AUDIO_ON();
    g_OggAudio.StopSyncGroup(DVGI32(args, 0));
}
BUILTIN_FUNCTION(F_audio_sync_group_get_track_pos) {
    AUDIO_ON();
    SetReal(result, g_OggAudio.GetSyncGroupPosition(DVGI32(args, 0)));
}
BUILTIN_FUNCTION(F_audio_sync_group_debug) {
    AUDIO_ON();
    const int32_t group = DVGI32(args, 0);
    // -1 switches the overlay off. Any other group turns on bit 0x20, and the reader is told which
    // group to show.
    Audio_SetOverlayFlags(group == -1 ? 0u : kOverlayAudioSync);
    g_OggAudio.SetSyncDebugGroup(group);
}
BUILTIN_FUNCTION(F_audio_sync_group_is_playing) {
    AUDIO_ON();
    const int32_t group = DVGI32(args, 0);
    // Answers 0 under the legacy sound layer, whatever the reader holds.
    SetReal(result, g_Audio.useNewAudio && g_OggAudio.IsSyncGroupPlaying(group) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_audio_create_stream) {
    AUDIO_ON();
    // The only audio_ builtin here that reads its argument as a string.
    SetReal(result, Audio_CreateStream(DVGS(args, 0)));
}
BUILTIN_FUNCTION(F_audio_destroy_stream) {
    AUDIO_ON();
    SetReal(result, Audio_DestroyStream(DVGI32(args, 0)));
}

// The legacy sound builtins: nothing under "-noaudio" or the audio engine.
bool LegacyOff() { return Audio_Off || g_Audio.useNewAudio; }

// The resource of the first argument, or null after the runtime error.
CSoundResource* SoundArg(ScriptValue* args) {
    // Every legacy builtin that goes through SoundArg reports the same runtime error for an index
    // that names no sound.
    CSoundResource* r = Sound_Get(DVGI32(args, 0));
    if (r == nullptr) Error_Report("Sound does not exist.", false);
    return r;
}

// Works like AUDIO_ON but leaves args in use, and it also returns when the audio engine is
// selected.
#define LEGACY_ON() \
    (void)result;   \
    (void)argc;     \
    if (LegacyOff()) return

// Shared by sound_play and sound_loop. It plays the resource's sample, then applies the volume
// stored on the resource with the same call sound_volume makes.
void PlayResource(ScriptValue* args, bool loop) {
    CSoundResource* r = SoundArg(args);
    if (r == nullptr) return;
    const int32_t sample = r->GetSampleId();
    Sound_Play(r->fileName, sample, loop);
    Sound_SetVolume(r->sampleId, 1, r->volume);
}

BUILTIN_FUNCTION(F_sound_play) {
    LEGACY_ON();
    PlayResource(args, false);
}
BUILTIN_FUNCTION(F_sound_loop) {
    LEGACY_ON();
    PlayResource(args, true);
}
BUILTIN_FUNCTION(F_sound_stop) {
    LEGACY_ON();
    // For a missing sound, the error is reported and nothing is stopped.
    if (CSoundResource* r = SoundArg(args)) Sound_Stop(r->fileName, r->sampleId);
}
BUILTIN_FUNCTION(F_sound_stop_all) {
    LEGACY_ON();
    (void)args;
    Sound_StopAll();
}
BUILTIN_FUNCTION(F_sound_isplaying) {
    LEGACY_ON();
    // Sound_Get is called directly rather than SoundArg, so a bad index answers 0 without a
    // runtime error.
    const CSoundResource* r = Sound_Get(DVGI32(args, 0));
    SetReal(result, r != nullptr && Sound_IsPlaying(r->fileName, r->sampleId) ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_sound_volume) {
    LEGACY_ON();
    CSoundResource* r = SoundArg(args);
    if (r == nullptr) return;
    // The volume is stored on the resource as well as applied, so later sound_play and sound_loop
    // calls reuse it.
    r->volume = DVGR(args, 1);
    Sound_SetVolume(r->sampleId, 1, r->volume);
}
BUILTIN_FUNCTION(F_sound_fade) {
    LEGACY_ON();
    CSoundResource* r = SoundArg(args);
    if (r == nullptr) return;
    const double volume = DVGR(args, 1);
    // The third argument goes where sound_volume passes 1. The volume is not stored, so the next
    // play goes back to the stored volume.
    Sound_SetVolume(r->sampleId, DVGI32(args, 2), volume);
}
BUILTIN_FUNCTION(F_sound_global_volume) {
    LEGACY_ON();
    // The legacy global volume goes to the sound hardware's master volume.
    SoundHardware::SetMasterVolume(DVGF(args, 0));
}
BUILTIN_FUNCTION(F_sound_background_tempo) {
    LEGACY_ON();
    // The argument is read and dropped; the same holds for sound_set_search_directory.
    DVGR(args, 0);
}
BUILTIN_FUNCTION(F_sound_set_search_directory) {
    LEGACY_ON();
    DVGS(args, 0);
}
// Looks the sound up, loads its sample and reads its values: no effect.
#define SOUND_NO_EFFECT(name, values)                      \
    BUILTIN_FUNCTION(F_##name) {                           \
        LEGACY_ON();                                       \
        CSoundResource* r = SoundArg(args);                \
        if (r == nullptr) return;                          \
        r->GetSampleId();                                  \
        for (int i = 1; i <= (values); ++i) DVGR(args, i); \
    }
// Each values count equals the registered argument count minus one for the sound index: sound_pan
// registers 2 and reads 1 value, and sound_effect_chorus registers 8 and reads 7.
SOUND_NO_EFFECT(sound_pan, 1)
SOUND_NO_EFFECT(sound_effect_set, 1)
SOUND_NO_EFFECT(sound_effect_chorus, 7)
SOUND_NO_EFFECT(sound_effect_compressor, 6)
SOUND_NO_EFFECT(sound_effect_echo, 5)
SOUND_NO_EFFECT(sound_effect_flanger, 7)
SOUND_NO_EFFECT(sound_effect_gargle, 2)
SOUND_NO_EFFECT(sound_effect_equalizer, 3)
SOUND_NO_EFFECT(sound_effect_reverb, 4)
SOUND_NO_EFFECT(sound_3d_set_sound_position, 3)
SOUND_NO_EFFECT(sound_3d_set_sound_velocity, 3)
SOUND_NO_EFFECT(sound_3d_set_sound_distance, 2)
SOUND_NO_EFFECT(sound_3d_set_sound_cone, 6)

// CD and MCI: fixed answers, no effect. FIXED_ANSWER(name, answer) defines
// F_<name>, which answers `answer`, or leaves the result alone for -1.
#define FIXED_ANSWER(name, answer)                    \
    BUILTIN_FUNCTION(F_##name) {                      \
        if ((answer) >= 0) SetReal(result, (answer)); \
    }
FIXED_ANSWER(cd_init, -1)
FIXED_ANSWER(cd_present, 1)
FIXED_ANSWER(cd_number, 0)
FIXED_ANSWER(cd_playing, 0)
FIXED_ANSWER(cd_paused, 0)
FIXED_ANSWER(cd_track, 0)
FIXED_ANSWER(cd_length, 0)
FIXED_ANSWER(cd_track_length, 0)
FIXED_ANSWER(cd_position, 0)
FIXED_ANSWER(cd_track_position, 0)
FIXED_ANSWER(cd_play, -1)
FIXED_ANSWER(cd_stop, -1)
FIXED_ANSWER(cd_pause, -1)
FIXED_ANSWER(cd_resume, -1)
FIXED_ANSWER(cd_set_position, -1)
FIXED_ANSWER(cd_set_track_position, -1)
FIXED_ANSWER(cd_open_door, -1)
FIXED_ANSWER(cd_close_door, -1)
BUILTIN_FUNCTION(F_MCI_command) { SetText(result, ""); }

}  // namespace

void InitSoundFunctions() {
// REG turns the name into the script-visible string and pastes F_ onto it to find the adapter. The
// count is the number of arguments the builtin is registered with.
#define REG(name, count) Function_Register(#name, F_##name, count)
    // Each count must cover every argument index its adapter reads; audio_sound_gain, for example,
    // reads indices 0 to 2 and registers 3.
    REG(audio_play_sound, 3);
    REG(audio_play_sound_on, 4);
    REG(audio_play_sound_at, 9);
    REG(audio_stop_sound, 1);
    REG(audio_pause_sound, 1);
    REG(audio_resume_sound, 1);
    REG(audio_pause_all, 0);
    REG(audio_resume_all, 0);
    REG(audio_stop_all, 0);
    REG(audio_is_playing, 1);
    REG(audio_is_paused, 1);
    REG(audio_exists, 1);
    REG(audio_sound_is_playable, 1);
    REG(audio_system_is_available, 0);
    REG(audio_system, 0);
    REG(audio_get_type, 1);
    REG(audio_get_name, 1);
    REG(audio_sound_gain, 3);
    REG(audio_sound_pitch, 2);
    REG(audio_sound_get_gain, 1);
    REG(audio_sound_get_pitch, 1);
    REG(audio_sound_length, 1);
    REG(audio_sound_set_track_position, 2);
    REG(audio_sound_get_track_position, 1);
    REG(audio_channel_num, 1);
    REG(audio_master_gain, 1);
    REG(audio_set_master_gain, 2);
    REG(audio_get_master_gain, 1);
    REG(audio_falloff_set_model, 1);
    REG(audio_debug, 1);
    // The music builtins keep their argument counts even though their adapters read no arguments.
    REG(audio_play_music, 2);
    REG(audio_stop_music, 0);
    REG(audio_pause_music, 0);
    REG(audio_resume_music, 0);
    REG(audio_music_is_playing, 0);
    REG(audio_music_gain, 2);

    REG(audio_listener_position, 3);
    REG(audio_listener_velocity, 3);
    REG(audio_listener_orientation, 6);
    REG(audio_listener_set_position, 4);
    REG(audio_listener_set_velocity, 4);
    // The _set_ forms register one more argument than the older forms above them, for the listener
    // index.
    REG(audio_listener_set_orientation, 7);
    REG(audio_listener_get_data, 1);
    REG(audio_get_listener_count, 0);
    REG(audio_get_listener_info, 1);
    REG(audio_get_listener_mask, 0);
    REG(audio_set_listener_mask, 1);
    REG(audio_emitter_create, 0);
    REG(audio_emitter_free, 1);
    REG(audio_emitter_exists, 1);
    REG(audio_emitter_position, 4);
    REG(audio_emitter_velocity, 4);
    REG(audio_emitter_falloff, 4);
    REG(audio_emitter_gain, 2);
    REG(audio_emitter_pitch, 2);
    REG(audio_emitter_get_gain, 1);
    REG(audio_emitter_get_pitch, 1);
    REG(audio_emitter_get_x, 1);
    REG(audio_emitter_get_y, 1);
    REG(audio_emitter_get_z, 1);
    REG(audio_emitter_get_vx, 1);
    REG(audio_emitter_get_vy, 1);
    REG(audio_emitter_get_vz, 1);
    REG(audio_emitter_get_listener_mask, 1);
    REG(audio_emitter_set_listener_mask, 2);
    REG(audio_sound_get_listener_mask, 1);
    REG(audio_sound_set_listener_mask, 2);

    REG(audio_group_load, 1);
    REG(audio_group_unload, 1);
    REG(audio_group_is_loaded, 1);
    REG(audio_group_load_progress, 1);
    REG(audio_group_name, 1);
    REG(audio_group_stop_all, 1);
    REG(audio_group_set_gain, 3);
    // audio_create_buffer_sound reads six integers, matching the 6 registered here.
    REG(audio_create_buffer_sound, 6);
    REG(audio_free_buffer_sound, 1);
    REG(audio_create_play_queue, 3);
    REG(audio_free_play_queue, 1);
    REG(audio_queue_sound, 4);
    REG(audio_start_recording, 1);
    REG(audio_stop_recording, 1);
    REG(audio_get_recorder_count, 0);
    REG(audio_get_recorder_info, 1);
    REG(audio_create_sync_group, 1);
    REG(audio_destroy_sync_group, 1);
    REG(audio_play_in_sync_group, 2);
    REG(audio_start_sync_group, 1);
    REG(audio_pause_sync_group, 1);
    REG(audio_resume_sync_group, 1);
    REG(audio_stop_sync_group, 1);
    REG(audio_sync_group_get_track_pos, 1);
    REG(audio_sync_group_debug, 1);
    REG(audio_sync_group_is_playing, 1);
    REG(audio_create_stream, 1);
    REG(audio_destroy_stream, 1);

    // The legacy counts include the sound index as the first argument.
    REG(sound_play, 1);
    REG(sound_loop, 1);
    REG(sound_stop, 1);
    REG(sound_stop_all, 0);
    REG(sound_isplaying, 1);
    REG(sound_volume, 2);
    REG(sound_fade, 3);
    REG(sound_pan, 2);
    REG(sound_background_tempo, 1);
    REG(sound_global_volume, 1);
    REG(sound_set_search_directory, 1);
    REG(sound_effect_set, 2);
    REG(sound_effect_chorus, 8);
    REG(sound_effect_compressor, 7);
    REG(sound_effect_echo, 6);
    REG(sound_effect_flanger, 8);
    REG(sound_effect_gargle, 3);
    REG(sound_effect_equalizer, 4);
    REG(sound_effect_reverb, 5);
    REG(sound_3d_set_sound_position, 4);
    REG(sound_3d_set_sound_velocity, 4);
    REG(sound_3d_set_sound_distance, 3);
    REG(sound_3d_set_sound_cone, 7);

    // The CD builtins and MCI_command keep their counts even though their adapters read no
    // arguments.
    REG(cd_init, 0);
    REG(cd_present, 0);
    REG(cd_number, 0);
    REG(cd_playing, 0);
    REG(cd_paused, 0);
    REG(cd_track, 0);
    REG(cd_length, 0);
    REG(cd_track_length, 1);
    REG(cd_position, 0);
    REG(cd_track_position, 0);
    REG(cd_play, 2);
    REG(cd_stop, 0);
    REG(cd_pause, 0);
    REG(cd_resume, 0);
    REG(cd_set_position, 1);
    REG(cd_set_track_position, 1);
    REG(cd_open_door, 0);
    REG(cd_close_door, 0);
    REG(MCI_command, 1);
#undef REG
}
