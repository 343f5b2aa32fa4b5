// The sound resource builtins: the legacy sound table's resources by index
// (queries, hardware sample discard and restore, sounds added, replaced and
// deleted at run time). While the game runs the audio engine the changes do
// nothing and the queries answer from the audio engine where they can.
#include "engine/audio/sound_resource_builtins.h"

#include <cstdint>

#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/legacy_sound.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// Read on every call, so each builtin follows the current engine choice.
bool NewAudio() { return g_Audio.useNewAudio; }

// Answers 1 or 0, from the audio engine's table or from the legacy sound table.
BUILTIN_FUNCTION(F_SoundExists) {
    const int32_t index = DVGI32(args, 0);
    result.setReal((NewAudio() ? Audio_Exists(index) : Sound_Exists(index)) ? 1 : 0);
}

BUILTIN_FUNCTION(F_SoundGetName) {
    const int32_t index = DVGI32(args, 0);
    ScriptValue_MakeString(&result, NewAudio() ? Audio_GetName(index) : Sound_GetName(index));
}

// Kind and preload always come from the legacy table, even under the audio engine; an index with
// no sound gives -1 for kind and 0 for preload.
BUILTIN_FUNCTION(F_SoundGetKind) {
    const CSoundResource* sound = Sound_Get(DVGI32(args, 0));
    result.setReal(sound != nullptr ? sound->kind : -1);
}

BUILTIN_FUNCTION(F_SoundGetPreload) {
    const CSoundResource* sound = Sound_Get(DVGI32(args, 0));
    result.setReal(sound != nullptr && sound->preload ? 1 : 0);
}

// Does nothing under the audio engine, and also does nothing for an index with no legacy sound.
BUILTIN_FUNCTION(F_SoundDiscard) {
    const int32_t index = DVGI32(args, 0);
    if (NewAudio()) return;
    if (CSoundResource* sound = Sound_Get(index)) sound->Discard();
}

BUILTIN_FUNCTION(F_SoundRestore) {
    const int32_t index = DVGI32(args, 0);
    if (NewAudio()) return;
    if (CSoundResource* sound = Sound_Get(index)) sound->Restore();
}

// Under the audio engine this returns without setting result; otherwise result is Sound_Add's
// return value.
BUILTIN_FUNCTION(F_SoundAdd) {
    if (NewAudio()) return;
    const char* file = DVGS(args, 0);
    const int32_t kind = DVGI32(args, 1);
    const bool preload = DVGB(args, 2);
    result.setReal(Sound_Add(file, kind, preload));
}

BUILTIN_FUNCTION(F_SoundReplace) {
    if (NewAudio()) return;
    const int32_t index = DVGI32(args, 0);
    const char* file = DVGS(args, 1);
    const int32_t kind = DVGI32(args, 2);
    const bool preload = DVGB(args, 3);
    // Because of the short-circuit, a missing index gives 0 without calling Sound_Replace.
    result.setReal(Sound_Exists(index) && Sound_Replace(index, file, kind, preload) ? 1 : 0);
}

BUILTIN_FUNCTION(F_SoundDelete) {
    if (NewAudio()) return;
    const int32_t index = DVGI32(args, 0);
    // Deleting a missing sound reports an error and answers 0 rather than calling Sound_Delete.
    if (!Sound_Exists(index)) {
        Error_Report("Trying to delete non-existing sound.", false);
        result.setReal(0);
        return;
    }
    result.setReal(Sound_Delete(index) ? 1 : 0);
}

}  // namespace

// Each builtin is registered with its argument count. sound_name and sound_get_name share one
// handler, and so do sound_delete and audio_delete, so audio_delete also does nothing under the
// audio engine.
void InitSoundResourceFunctions() {
    Function_Register("sound_exists", F_SoundExists, 1);
    Function_Register("sound_name", F_SoundGetName, 1);
    Function_Register("sound_get_name", F_SoundGetName, 1);
    Function_Register("sound_get_kind", F_SoundGetKind, 1);
    Function_Register("sound_get_preload", F_SoundGetPreload, 1);
    Function_Register("sound_discard", F_SoundDiscard, 1);
    Function_Register("sound_restore", F_SoundRestore, 1);
    Function_Register("sound_add", F_SoundAdd, 3);
    Function_Register("sound_replace", F_SoundReplace, 4);
    Function_Register("sound_delete", F_SoundDelete, 1);
    Function_Register("audio_delete", F_SoundDelete, 1);
}
