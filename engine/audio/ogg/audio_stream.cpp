// Streams and the script side of sync groups.
#include "engine/audio/ogg/audio_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/groups/audio_group.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"

namespace {

// Duplicates a C string, terminator included, into memory from MM_ALLOC; the caller owns the copy.
char* Copy(const char* text) {
    const size_t n = std::strlen(text) + 1;
    char* out = static_cast<char*>(MM_ALLOC(n));
    std::memcpy(out, text, n);
    return out;
}

}  // namespace

int32_t Audio_CreateStream(const char* fileName) {
    if (fileName == nullptr) fileName = "";
    char path[1024];
    bool found = false;
    // The save area is tried before the bundle, so a file of the same name in the save area wins.
    // path counts only when the matching path call answered 0.
    if (LoadSave_SaveFileExists(fileName) && LoadSave_SaveAreaPath(path, sizeof path, fileName) == 0)
        found = true;
    else if (LoadSave_BundleFileExists(fileName) && LoadSave_BundlePath(path, sizeof path, fileName) == 0)
        found = true;
    if (!found) {
        MainConsole->Output("audio_create_stream : could not file file '%s'\n", fileName);
        return -1;
    }
    std::vector<AudioAsset*>& table = Audio_Assets().streams;
    // The first null slot of the streams table is reused; the table grows by one only when there
    // is no free slot.
    auto free = std::find(table.begin(), table.end(), nullptr);
    if (free == table.end()) free = table.insert(table.end(), nullptr);
    const int32_t slot = static_cast<int32_t>(free - table.begin());
    AudioAsset* a = new AudioAsset();
    a->mixerBufferId = 0;
    a->channels = 1;
    a->length = 0.0f;
    a->streamed = true;
    a->compressed = true;
    // Both names hold the resolved path, each in its own copy.
    a->fileName = Copy(path);
    a->filePath = Copy(path);
    table[static_cast<size_t>(slot)] = a;
    const int32_t id = kAudioStreamBase + slot;
    MainConsole->Output("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id) {
    // Stream ids lie from kAudioStreamBase up to just below kAudioVoiceIdBase.
    if (id < kAudioStreamBase || id >= kAudioVoiceIdBase) {
        MainConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    std::vector<AudioAsset*>& table = Audio_Assets().streams;
    const size_t slot = static_cast<size_t>(id - kAudioStreamBase);
    if (slot >= table.size() || table[slot] == nullptr) return -1;
    // Every voice playing this stream stops first. The asset is only marked deleted here;
    // COggAudio::Tick frees it once no active Ogg channel refers to it.
    for (AudioVoice* v : g_Audio.voices)
        if (v->asset == id) Audio_StopVoice(v, true);
    table[slot]->deleted = true;
    return 1;
}

int32_t Audio_CreateSyncGroup(bool looping) {
    const int32_t group = g_OggAudio.CreateSyncGroup(looping);
    Audio_CheckError("Audio_CreateSyncGroup");
    return group;
}

int32_t Audio_PlayInSyncGroup(int32_t group, int32_t sound) {
    if (Audio_Off || !g_Audio.useNewAudio) return -1;
    AudioAsset* a = Audio_GetAsset(sound);
    if (a == nullptr) {
        MainConsole->Output("Error: no sound exists for soundid %d\n", sound);
        return -1;
    }
    if (!AudioAsset_IsOgg(a)) {
        MainConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(a->groupId)) {
        MainConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(sound), a->groupId);
        return -1;
    }
    // A streamed asset with no path yet gets its bundle path here, when the file exists there.
    // Otherwise filePath stays null and PlaySound answers -1.
    if (a->streamed && a->filePath == nullptr && a->fileName != nullptr) {
        char path[1024];
        if (LoadSave_BundlePath(path, sizeof path, a->fileName) == 0 && LoadSave_BundleFileExists(a->fileName))
            a->filePath = Copy(path);
    }
    // This passes voice -1, no looping and listener mask 1. Because a sync group is given,
    // PlaySound hands the sound to that group's AddSound.
    return g_OggAudio.PlaySound(-1, a, false, 1, group, 0.0f);
}
