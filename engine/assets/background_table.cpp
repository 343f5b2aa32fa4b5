// The background table: slots by index with their names, the "BGND" chunk
// reader, lookups, and the table operations behind the background builtins.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_image.h"
#include "engine/net/http_request.h"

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

// The user record of a load by URL: the slot it fills and the options,
// carried in the request's user-data word itself, so that nothing is left
// to free when the request list is emptied without running its clean-ups.
struct BackgroundHttpRequest {
    int32_t index;
    int32_t options;  // bit 0 removeBack, bit 1 smooth, bit 2 preload

    void* Pack() const {
        return reinterpret_cast<void*>((static_cast<uintptr_t>(static_cast<uint32_t>(index)) << 3) |
                                       static_cast<uintptr_t>(options & 7));
    }
    static BackgroundHttpRequest Unpack(const void* word) {
        const auto bits = reinterpret_cast<uintptr_t>(word);
        return BackgroundHttpRequest{static_cast<int32_t>(static_cast<uint32_t>(bits >> 3)),
                                     static_cast<int32_t>(bits & 7)};
    }
};

constexpr int32_t kImageLoadedEvent = 60;

// The request has finished (main thread, asynchronous sweep): the image
// goes into the slot when it decodes, and the image-loaded event reports
// how the load went: "status" 0 only when the image is in the slot; an
// error answer, bytes that do not decode or a slot deleted meanwhile
// report -1, as a load that received nothing does.
int32_t Background_HttpLoaded(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle) {
    const BackgroundHttpRequest request = BackgroundHttpRequest::Unpack(userData);
    const char* url = record->url != nullptr ? record->url : "";
    // Never more than the record holds, whatever the transport counted.
    const int32_t received =
        record->data == nullptr ? 0 : std::max(0, std::min(record->bytesReceived, record->bufferSize));
    bool ok = false;
    if (received > 0 && record->status == 200 && Background_Exists(request.index)) {
        const bool removeBack = (request.options & 1) != 0;
        ok = Background_Get(request.index)
                 ->DecodeData(record->data, received, removeBack, (request.options & 2) != 0,
                              (request.options & 4) != 0, !removeBack);
        if (!ok) MainConsole->Output("Failed to decode data in Sprite_Add %s\n", url);
    }
    *mapHandle = DsMap_CreateFromArgs(4, "filename", 0.0, url, "id", static_cast<double>(request.index), nullptr,
                                      "http_status", static_cast<double>(record->status), nullptr, "status",
                                      ok ? 0.0 : -1.0, nullptr);
    return kImageLoadedEvent;
}

// Starts the load of a URL into a slot; the slot keeps what it holds until
// the request finishes.
void StartUrlLoad(int32_t index, const char* url, bool removeBack, bool smooth, bool preload) {
    const BackgroundHttpRequest request{index, (removeBack ? 1 : 0) | (smooth ? 2 : 0) | (preload ? 4 : 0)};
    Http_SetLogEnabled(true);
    LoadSave_HttpGet(url, Background_HttpLoaded, nullptr, request.Pack());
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

// A URL is loaded asynchronously into a new, empty slot whose index is
// answered at once; image-loaded event 60 reports the outcome.
int32_t Background_Add(const char* fileOrUrl, bool removeBack, bool smooth, bool preload) {
    if (fileOrUrl == nullptr) return -1;
    if (IsUrl(fileOrUrl)) {
        const int32_t index = Background_AddNew();
        StartUrlLoad(index, fileOrUrl, removeBack, smooth, preload);
        return index;
    }
    if (!FileExists(fileOrUrl)) return -1;
    // Only an image that decodes joins the table.
    CBackground loaded;
    if (!loaded.LoadFromFile(fileOrUrl, removeBack, smooth, preload, !removeBack)) return -1;
    return Background_Add(std::move(loaded));
}

// A URL is loaded into the slot when its request finishes: false at once.
bool Background_Replace(int32_t index, const char* fileOrUrl, bool removeBack, bool smooth, bool preload) {
    if (!InTable(index) || fileOrUrl == nullptr) return false;
    if (IsUrl(fileOrUrl)) {
        SlotRecord(index);
        StartUrlLoad(index, fileOrUrl, removeBack, smooth, preload);
        return false;
    }
    if (!FileExists(fileOrUrl)) return false;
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
