// The audio group table from the AGRP chunk and the group lists of sounds.
#include "engine/audio/audio_group.h"

#include <cstring>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/audio/audio_asset.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"

namespace {

enum GroupState : int32_t { kUnloaded = 0, kLoading = 1, kLoaded = 2, kUnloading = 3 };

// Each group owns its name, allocated with MM_ALLOC and freed in AudioGroup_DestroyAll; its asset
// list holds pointers into the sound table that the group never frees.
struct AudioGroup {
    int32_t state = kUnloaded;
    int32_t index = 0;
    char* name = nullptr;
    std::vector<AudioAsset*> assets;
};

std::vector<AudioGroup*> g_Groups;

bool ValidGroup(int32_t group) { return group >= 0 && group < static_cast<int32_t>(g_Groups.size()); }

}  // namespace

bool AudioGroup_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    MainConsole->Output("AudioGroup_Load()\n");
    // Any previous table is freed first, so loading twice replaces it.
    AudioGroup_DestroyAll();
    uint32_t count = 0;
    // The chunk starts with a count followed by that many 4-byte offsets; a count too large for
    // the chunk's length fails the load.
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Each offset points at an entry whose first word is a name offset; 0 gives an empty name,
        // and an entry or name that cannot be read ends the load with false, keeping the groups
        // made so far.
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
    // Group 0 always counts as loaded, even with no table.
    if (group == 0) return true;
    if (!ValidGroup(group) || g_Groups[static_cast<size_t>(group)] == nullptr) return false;
    return g_Groups[static_cast<size_t>(group)]->state == kLoaded;
}

const char* AudioGroup_GetName(int32_t group) {
    if (!ValidGroup(group)) return "<undefined>";
    return g_Groups[static_cast<size_t>(group)]->name;
}

void AudioGroup_AssignAssets() {
    if (g_Groups.empty()) return;
    // Lists are rebuilt from scratch; sounds whose group number is outside the table join no list.
    for (AudioGroup* g : g_Groups) g->assets.clear();
    for (AudioAsset* a : Audio_Assets().sounds)
        if (a != nullptr && ValidGroup(a->groupId)) g_Groups[static_cast<size_t>(a->groupId)]->assets.push_back(a);
}

int32_t AudioGroup_AssetCount(int32_t group) {
    return ValidGroup(group) ? static_cast<int32_t>(g_Groups[static_cast<size_t>(group)]->assets.size()) : 0;
}

void AudioGroup_DestroyAll() {
    for (AudioGroup* g : g_Groups) {
        MM_FREE(g->name);
        delete g;
    }
    g_Groups.clear();
    g_Groups.shrink_to_fit();
}
