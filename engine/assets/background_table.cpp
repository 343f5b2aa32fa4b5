// The background table: slots by index with their names, the "BGND" chunk
// reader, lookups, and the table operations behind the background builtins.
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_image.h"

namespace {

struct BackgroundTable {
    std::vector<std::unique_ptr<CBackground>> items;
    std::vector<std::unique_ptr<char[]>> names;
};

BackgroundTable s_Table;

std::unique_ptr<char[]> CopyName(const char* text) {
    const size_t n = std::strlen(text);
    auto copy = std::make_unique<char[]>(n + 1);
    std::memcpy(copy.get(), text, n + 1);
    return copy;
}

bool InTable(int32_t index) { return index >= 0 && index < static_cast<int32_t>(s_Table.items.size()); }

bool IsUrl(const char* text) { return std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0; }

// A file that exists in the save area or the bundle (in that order).
bool FileExists(const char* name) { return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name); }

CBackground* SlotRecord(int32_t index) {
    auto& slot = s_Table.items[static_cast<size_t>(index)];
    if (!slot) slot = std::make_unique<CBackground>();
    return slot.get();
}

}  // namespace

void Background_Init() {
    s_Table.items.clear();
    s_Table.names.clear();
}

bool Background_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    Background_Init();
    uint32_t count = 0;
    if (!GameFile_ChunkListCount(chunk, length, &count)) return false;
    s_Table.items.resize(count);
    s_Table.names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = nullptr;
        if (!GameFile_ChunkListEntry(chunk, length, count, i, &entry)) return false;
        if (entry == nullptr) continue;
        auto background = std::make_unique<CBackground>();
        if (!background->LoadFromChunk(entry, chunk + length)) return false;
        const uint32_t nameOffset = GameFile_U32(entry);
        const char* name = nameOffset == 0 ? "" : GameFile_String(nameOffset);
        if (name == nullptr) return false;
        s_Table.names[i] = CopyName(name);
        s_Table.items[i] = std::move(background);
    }
    return true;
}

void Background_Free() {
    s_Table.names.clear();
    s_Table.names.shrink_to_fit();
    s_Table.items.clear();
    s_Table.items.shrink_to_fit();
}

void Background_Clear() { s_Table.items.clear(); }

void Background_InitTextures() {
    for (const auto& b : s_Table.items) {
        if (!b) continue;
        b->CreateTexture();
        b->MakeEntry();
    }
}

void Background_FreeTextures() {
    for (const auto& b : s_Table.items)
        if (b) b->FreeTexture();
}

int32_t Background_Count() { return static_cast<int32_t>(s_Table.items.size()); }
CBackground* Background_Get(int32_t index) { return InTable(index) ? s_Table.items[static_cast<size_t>(index)].get() : nullptr; }
bool Background_Exists(int32_t index) { return Background_Get(index) != nullptr; }

const char* Background_GetName(int32_t index) {
    if (!Background_Exists(index) || !s_Table.names[static_cast<size_t>(index)]) return "<undefined>";
    return s_Table.names[static_cast<size_t>(index)].get();
}

int32_t Background_Find(const char* name) {
    if (name == nullptr) return -1;
    for (size_t i = 0; i < s_Table.items.size(); ++i) {
        if (s_Table.items[i] && s_Table.names[i] && std::strcmp(s_Table.names[i].get(), name) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}
int32_t Background_FindByName(const char* name) { return Background_Find(name); }

int32_t Background_Add(CBackground&& background, const char* name) {
    const auto index = static_cast<int32_t>(s_Table.items.size());
    char made[256];
    if (name == nullptr) {
        std::snprintf(made, sizeof made, "__newbackground%d", index);
        name = made;
    }
    s_Table.items.push_back(std::make_unique<CBackground>(std::move(background)));
    s_Table.names.push_back(CopyName(name));
    return index;
}

int32_t Background_AddNew() { return Background_Add(CBackground()); }

// Loads by URL need the asynchronous HTTP layer, which the engine does not
// have yet: such requests are refused rather than left pending for ever.
int32_t Background_Add(const char* fileOrUrl, bool removeBack, bool smooth, bool preload) {
    if (fileOrUrl == nullptr || IsUrl(fileOrUrl) || !FileExists(fileOrUrl)) return -1;
    // Only an image that decodes joins the table.
    CBackground loaded;
    if (!loaded.LoadFromFile(fileOrUrl, removeBack, smooth, preload, !removeBack)) return -1;
    return Background_Add(std::move(loaded));
}

bool Background_Replace(int32_t index, const char* fileOrUrl, bool removeBack, bool smooth, bool preload) {
    if (!InTable(index) || fileOrUrl == nullptr || IsUrl(fileOrUrl) || !FileExists(fileOrUrl)) return false;
    return SlotRecord(index)->LoadFromFile(fileOrUrl, removeBack, smooth, preload, !removeBack);
}

int32_t Background_AddAlpha(const char* file, bool preload) {
    if (file == nullptr || !FileExists(file)) return -1;
    CBackground loaded;
    if (!loaded.LoadFromFile(file, true, false, preload, true)) return -1;
    return Background_Add(std::move(loaded));
}

bool Background_ReplaceAlpha(int32_t index, const char* file, bool preload) {
    if (!InTable(index) || file == nullptr || !FileExists(file)) return false;
    return SlotRecord(index)->LoadFromFile(file, true, false, preload, true);
}

bool Background_Delete(int32_t index) {
    if (!Background_Exists(index)) return false;
    s_Table.items[static_cast<size_t>(index)].reset();
    s_Table.names[static_cast<size_t>(index)].reset();
    return true;
}

int32_t Background_Duplicate(int32_t index) {
    if (!Background_Exists(index)) return -1;
    const int32_t copy = Background_AddNew();
    CBackground* b = Background_Get(copy);
    b->Assign(*Background_Get(index));
    b->CreateBitmapFromTexture();
    return copy;
}

bool Background_Assign(int32_t destination, int32_t source) {
    if (!Background_Exists(source) || !InTable(destination)) return false;
    SlotRecord(destination)->Assign(*Background_Get(source));
    return true;
}
