// The audio group table from the AGRP chunk, the group lists of sounds, and
// loading and unloading groups.
//
// A load reads the group's whole file on the main thread, attaches its AUDO
// entries to the group's sounds and hands the turning of them into mixer
// buffers to the group's load thread. Only the progress crosses threads
// (under the thread's "TermMutex"); the main thread touches the group's
// sounds again only after the tick has seen the thread end and joined it.
#include "engine/audio/groups/audio_group.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_asset.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_off.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/ogg/ogg_audio.h"
#include "engine/audio/ogg/ogg_channel.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/thread.h"
#include "engine/net/async_request.h"

namespace {

enum GroupState : int32_t { kUnloaded = 0, kLoading = 1, kLoaded = 2, kUnloading = 3 };
constexpr const char* kStateNames[4] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};
constexpr int32_t kSaveLoadEvent = 72;

struct AudioGroup {
    int32_t state = kUnloaded;
    int32_t index = 0;
    int32_t assetCount = 0;
    int32_t loadedCount = 0;
    int32_t progress = 0;
    char* fileData = nullptr;
    int32_t fileSize = 0;
    char* name = nullptr;
    Thread* thread = nullptr;
    std::vector<AudioAsset*> assets;
};

std::vector<AudioGroup*> g_Groups;

bool ValidGroup(int32_t group) { return group >= 0 && group < static_cast<int32_t>(g_Groups.size()); }

AudioGroup* Group(int32_t group) { return ValidGroup(group) ? g_Groups[static_cast<size_t>(group)] : nullptr; }

void SetState(AudioGroup* g, int32_t state) {
    g->state = state;
    MainConsole->Output("Audio group %d -> %s\n", g->index, kStateNames[state]);
}

// The load thread: every sound of the group becomes a mixer buffer (or its
// compressed data is kept), and the progress follows.
void LoadThread(Thread* thread) {
    AudioGroup* g = static_cast<AudioGroup*>(thread->UserData());
    for (AudioAsset* a : Audio_Assets().sounds) {
        if (thread->StopRequested()) break;
        if (a == nullptr || a->groupId != g->index) continue;
        Audio_LoadAssetData(a, g->index);
        MutexGuard lock(thread->TermMutex());
        ++g->loadedCount;
        g->progress = g->assetCount > 0 ? g->loadedCount * 100 / g->assetCount : 100;
    }
}

// Forgets every reference of the group's sounds into the group's file.
void DetachFileData(AudioGroup* g) {
    for (AudioAsset* a : g->assets) {
        AudioAsset_ReleaseBuffer(a);
        a->rawData = nullptr;
        a->rawLength = 0;
        a->compressedData = nullptr;
        a->compressedLength = 0;
    }
    MM_FREE(g->fileData);
    g->fileData = nullptr;
    g->fileSize = 0;
}

void PostLoaded(int32_t group) {
    CDS_Map* map = new CDS_Map();
    map->AddByName("type", "audiogroup_load", 0.0);
    map->AddByName("group_id", nullptr, static_cast<double>(group));
    AsyncEvent_PostMap(DsMap_AllocIndex(map), kSaveLoadEvent);
}

}  // namespace

bool AudioGroup_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    MainConsole->Output("AudioGroup_Load()\n");
    AudioGroup_DestroyAll();
    uint32_t count = 0;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = GameFile_Range(GameFile_U32(chunk + 4 + 4 * i), 4);
        if (entry == nullptr) return false;
        const uint32_t nameOffset = GameFile_U32(entry);
        const char* name = nameOffset != 0 ? GameFile_String(nameOffset) : "";
        if (name == nullptr) return false;
        AudioGroup* g = new AudioGroup();
        g->index = static_cast<int32_t>(i);
        const size_t n = std::strlen(name) + 1;
        g->name = static_cast<char*>(MM_ALLOC(n));
        std::memcpy(g->name, name, n);
        g_Groups.push_back(g);
    }
    return true;
}

int32_t AudioGroup_Count() { return static_cast<int32_t>(g_Groups.size()); }

bool AudioGroup_IsLoaded(int32_t group) {
    if (group == 0) return true;
    const AudioGroup* g = Group(group);
    return g != nullptr && g->state == kLoaded;
}

const char* AudioGroup_GetName(int32_t group) {
    const AudioGroup* g = Group(group);
    return g != nullptr ? g->name : "<undefined>";
}

void AudioGroup_AssignAssets() {
    if (g_Groups.empty()) return;
    for (AudioGroup* g : g_Groups) {
        g->assets.clear();
        g->assetCount = 0;
    }
    for (AudioAsset* a : Audio_Assets().sounds)
        if (a != nullptr && ValidGroup(a->groupId)) ++g_Groups[static_cast<size_t>(a->groupId)]->assetCount;
    for (AudioAsset* a : Audio_Assets().sounds)
        if (a != nullptr && ValidGroup(a->groupId)) g_Groups[static_cast<size_t>(a->groupId)]->assets.push_back(a);
}

int32_t AudioGroup_AssetCount(int32_t group) {
    const AudioGroup* g = Group(group);
    return g != nullptr ? static_cast<int32_t>(g->assets.size()) : 0;
}

bool AudioGroup_StartLoad(int32_t group) {
    if (group < 1) return false;
    AudioGroup* g = Group(group);
    if (g == nullptr || g->assetCount < 1 || g->state != kUnloaded) return false;
    char name[128];
    std::snprintf(name, sizeof name, "audiogroup%d.dat", group);
    int32_t size = 0;
    char* data = LoadSave_ReadBundleFile(name, &size);
    if (data == nullptr) {
        MainConsole->Output("Failed to load %s\n", name);
        return false;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data);
    uint32_t chunkLength = 0;
    if (size >= 16) std::memcpy(&chunkLength, bytes + 12, 4);
    // The chunk must lie inside the file: its entries are read from it.
    if (size < 16 || std::memcmp(bytes + 8, "AUDO", 4) != 0 || chunkLength == 0 ||
        chunkLength > static_cast<uint32_t>(size - 16)) {
        MainConsole->Output("Format error loading %s\n", name);
        MM_FREE(data);
        return false;
    }
    g->fileData = data;
    g->fileSize = size;
    SetState(g, kLoading);
    g->loadedCount = 0;
    g->progress = 0;
    Audio_AttachWaves(bytes + 16, chunkLength, bytes, static_cast<uint64_t>(size), group);
    if (g->thread == nullptr) g->thread = new Thread();
    if (!g->thread->Start(LoadThread, g, "Audio group load thread", 1)) {
        // No thread: the sounds load here, and the next tick finishes the load.
        LoadThread(g->thread);
    }
    return true;
}

bool AudioGroup_Unload(int32_t group) {
    if (group < 1) return false;
    AudioGroup* g = Group(group);
    if (g == nullptr || g->state != kLoaded) return false;
    SetState(g, kUnloading);
    Audio_GroupStopAll(group);
    return true;
}

int32_t AudioGroup_Progress(int32_t group) {
    if (group == 0) return 100;
    AudioGroup* g = Group(group);
    if (g == nullptr) return 0;
    if (g->state == kLoaded) return 100;
    if (g->state != kLoading || g->thread == nullptr) return 0;
    MutexGuard lock(g->thread->TermMutex());
    return g->progress;
}

void AudioGroup_Tick() {
    for (size_t i = 1; i < g_Groups.size(); ++i) {
        AudioGroup* g = g_Groups[i];
        if (g == nullptr) continue;
        if (g->state == kLoading && g->thread != nullptr && !g->thread->IsRunning()) {
            g->thread->Join();
            SetState(g, kLoaded);
            PostLoaded(g->index);
        } else if (g->state == kUnloading && Audio_GroupIsIdle(g->index)) {
            DetachFileData(g);
            SetState(g, kUnloaded);
        }
    }
}

void AudioGroup_DestroyAll() {
    for (AudioGroup* g : g_Groups) {
        // A load still running writes into the group's sounds and reads its
        // file: it ends before either goes.
        if (g->thread != nullptr) g->thread->Stop();
        delete g->thread;
        if (g->fileData != nullptr) DetachFileData(g);
        MM_FREE(g->name);
        delete g;
    }
    g_Groups.clear();
    g_Groups.shrink_to_fit();
}

bool Audio_GroupIsIdle(int32_t group) {
    for (const AudioVoice* v : g_Audio.voices) {
        if (!v->active || v->asset < 0 || v->asset >= kAudioBufferSoundBase) continue;
        const AudioAsset* a = Audio_GetAsset(v->asset);
        if (a != nullptr && a->groupId == group) return false;
    }
    // Sounds of sync groups play without a voice; their worker decodes the
    // group's data until the channel ends.
    for (int32_t i = 0; i < g_OggAudio.SyncGroupSlots(); ++i) {
        COggSyncGroup* sg = g_OggAudio.SyncGroup(i);
        if (sg == nullptr || sg->channels == nullptr) continue;
        MutexGuard lock(sg->lock);
        for (int32_t c = 0; c < sg->capacity; ++c) {
            const SOggChannel& channel = sg->channels[c];
            if (channel.active && channel.pendingAsset != nullptr && channel.pendingAsset->groupId == group)
                return false;
        }
    }
    return true;
}

void Audio_GroupStopAll(int32_t group) {
    if (Audio_Off || !g_Audio.useNewAudio) return;
    for (AudioVoice* v : g_Audio.voices) {
        if (!v->active || v->stopping != 0 || v->asset < 0 || v->asset >= kAudioBufferSoundBase) continue;
        const AudioAsset* a = Audio_GetAsset(v->asset);
        if (a != nullptr && a->groupId == group) Audio_StopVoice(v, false);
    }
}

void Audio_GroupSetGain(int32_t group, float gain, double timeMs) {
    const std::vector<AudioAsset*>& sounds = Audio_Assets().sounds;
    for (size_t i = 0; i < sounds.size(); ++i)
        if (sounds[i] != nullptr && sounds[i]->groupId == group) Audio_SetGain(static_cast<int32_t>(i), gain, timeMs);
}
