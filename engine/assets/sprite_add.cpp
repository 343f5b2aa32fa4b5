// The sprite table's run-time operations: adding sprites from files and
// URLs, replacing, duplicating and assigning them, and completing loads by
// URL in the asynchronous sweep.
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/net/http_request.h"

namespace {

// Sprite_HttpLoaded returns this value on every path, whether the image decoded or not, along with
// the map it fills.
constexpr int32_t kSpriteAddImageLoadedEvent = 60;

// The user record of a load by URL.
struct SpriteHttpRequest {
    // Slot in the sprite table that was reserved before the request started. Sprite_HttpLoaded
    // decodes into whatever sprite sits at this index when the response arrives.
    int32_t index = -1;
    int32_t frames = 0;
    int32_t xOrigin = 0, yOrigin = 0;
    int32_t options = 0;  // bit 0 precise, 1 remove background, 2 smooth, 3 preload
};
// Each flag is the bit value for its position in options. For example, precise with smooth packs
// to 1|4 = 5, and precise with preload packs to 1|8 = 9.
constexpr int32_t kPrecise = 1, kRemoveBack = 2, kSmooth = 4, kPreload = 8;

// Set by Sprite_SetInstanceRefresh. While it is null, Sprite_RefreshInstances does nothing.
void (*s_InstanceRefresh)(int32_t) = nullptr;

bool SpriteAddIsUrl(const char* text) { return std::strncmp(text, "http://", 7) == 0 || std::strncmp(text, "https://", 8) == 0; }

// Checks the save area first and then the bundle, the same order LoadFromFile reads in.
bool SpriteAddFileExists(const char* name) { return LoadSave_SaveFileExists(name) || LoadSave_BundleFileExists(name); }

// Compares from the last dot without regard to case, so "a.DVS" counts as a vector file. A path
// with no dot is never one.
bool IsVectorFile(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot != nullptr && strcasecmp(dot, ".dvs") == 0;
}

// The record is allocated here and belongs to the request. Sprite_HttpLoaded reads it and
// Sprite_HttpCleanup deletes it.
void StartRequest(int32_t index, const char* url, int32_t frames, bool precise, bool removeBack, bool smooth,
                  bool preload, int32_t xOrigin, int32_t yOrigin) {
    auto* record = new SpriteHttpRequest{index, frames, xOrigin, yOrigin,
                                         (precise ? kPrecise : 0) | (removeBack ? kRemoveBack : 0) |
                                             (smooth ? kSmooth : 0) | (preload ? kPreload : 0)};
    Http_SetLogEnabled(true);
    LoadSave_HttpGet(url, Sprite_HttpLoaded, Sprite_HttpCleanup, record);
}

// Returns false for null data or fewer than n bytes, so memcmp never reads past length.
bool SpriteAddHasSignature(const uint8_t* data, int32_t length, const char* signature, int32_t n) {
    return data != nullptr && length >= n && std::memcmp(data, signature, static_cast<size_t>(n)) == 0;
}

}  // namespace

void Sprite_SetInstanceRefresh(void (*refresh)(int32_t)) { s_InstanceRefresh = refresh; }
void Sprite_RefreshInstances(int32_t index) {
    if (s_InstanceRefresh != nullptr) s_InstanceRefresh(index);
}

// For a URL, returns the new index at once while the slot still holds no image; the pixels arrive
// later in Sprite_HttpLoaded. For a file, returns -1 when the file is missing or does not load.
int32_t Sprite_Add(const char* path, int32_t frames, bool precise, bool removeBack, bool smooth, bool preload,
                   int32_t xOrigin, int32_t yOrigin) {
    if (path == nullptr) return -1;
    if (SpriteAddIsUrl(path)) {
        // The slot is reserved before any data exists so the caller gets its index immediately.
        const int32_t index = Sprite_AddNew();
        StartRequest(index, path, frames, precise, removeBack, smooth, preload, xOrigin, yOrigin);
        return index;
    }
    if (!SpriteAddFileExists(path)) return -1;
    // Built aside and added only when it loaded: a failure leaves no slot,
    // no name and nothing allocated behind.
    CSprite loaded;
    // Vector files go through LoadVectorFile, which ignores frames, precise, removeBack and
    // smooth. Other files pass keepAlpha as the opposite of removeBack.
    const bool ok = IsVectorFile(path)
                        ? loaded.LoadVectorFile(path, xOrigin, yOrigin)
                        : loaded.LoadFromFile(path, frames, precise, removeBack, smooth, xOrigin, yOrigin, !removeBack);
    if (!ok) return -1;
    return Sprite_Add(std::move(loaded));
}

// For a URL, returns false even though the request has started into the slot. For a file, the slot
// is made before loading. The name and the instance refresh then happen whether or not the load
// succeeded, and the result reports only the load.
bool Sprite_Replace(int32_t index, const char* path, int32_t frames, bool precise, bool removeBack, bool smooth,
                    bool preload, int32_t xOrigin, int32_t yOrigin) {
    if (index < 0 || index >= Sprite_Count() || path == nullptr) return false;
    if (SpriteAddIsUrl(path)) {
        Sprite_MakeSlot(index);
        StartRequest(index, path, frames, precise, removeBack, smooth, preload, xOrigin, yOrigin);
        return false;
    }
    if (!SpriteAddFileExists(path)) return false;
    CSprite* sprite = Sprite_MakeSlot(index);
    const bool ok = sprite->LoadFromFile(path, frames, precise, removeBack, smooth, xOrigin, yOrigin, !removeBack);
    // After loading, the sprite takes the table's name for its slot again.
    sprite->name = Sprite_GetName(index);
    Sprite_RefreshInstances(index);
    return ok;
}

// Always loads with removeBack true, smooth false and keepAlpha true. URLs are not fetched here;
// they only pass when a file of that name exists.
int32_t Sprite_AddAlpha(const char* path, int32_t frames, bool precise, int32_t xOrigin, int32_t yOrigin) {
    if (path == nullptr || !SpriteAddFileExists(path)) return -1;
    CSprite loaded;
    if (!loaded.LoadFromFile(path, frames, precise, true, false, xOrigin, yOrigin, true)) return -1;
    return Sprite_Add(std::move(loaded));
}

// Unlike Sprite_Replace, does not reset the name or refresh instances after loading.
bool Sprite_ReplaceAlpha(int32_t index, const char* path, int32_t frames, bool precise, int32_t xOrigin,
                         int32_t yOrigin) {
    if (index < 0 || index >= Sprite_Count() || path == nullptr || !SpriteAddFileExists(path)) return false;
    CSprite* sprite = Sprite_MakeSlot(index);
    return sprite->LoadFromFile(path, frames, precise, true, false, xOrigin, yOrigin, true);
}

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (source == nullptr) return -1;
    // Sprite_Get is called on the fresh index to reach the new sprite that Assign fills.
    const int32_t copyIndex = Sprite_AddNew();
    CSprite* copy = Sprite_Get(copyIndex);
    copy->Assign(source);
    // Frames of the game file become pages of the copy's own, drawn at the
    // logical size of the source's entries.
    if (copy->FramesFromFileOnly() && copy->Kind() == SpriteKind::Bitmap &&
        (static_cast<int64_t>(copy->owned.bitmaps.size()) >= copy->frameCount || copy->BitmapsFromTextures())) {
        // Entries are copied by value before frames is cleared. A null entry becomes a default
        // entry whose width is 0, so its scale below falls back to 1.
        std::vector<TexturePageEntry> kept;
        for (const TexturePageEntry* e : copy->frames) kept.push_back(e != nullptr ? *e : TexturePageEntry{});
        // Dropping the links to the game file's entries and masks makes CreateTextures and
        // CreateTexturePageEntries build the copy's own.
        copy->frames.clear();
        copy->fileMasks = nullptr;
        copy->fileMaskCount = 0;
        copy->CreateTextures();
        copy->CreateTexturePageEntries();
        for (size_t i = 0; i < copy->owned.entries.size() && i < kept.size(); ++i) {
            TexturePageEntry* e = copy->owned.entries[i].get();
            const TexturePageEntry& k = kept[i];
            // Scale is the whole-number ratio of the kept crop width to width. cropWidth 64 over
            // width 32 gives 2, so a new crop of 32 by 20 becomes 64 by 40. cropWidth 48 over 32
            // truncates to 1.
            int32_t s = k.width != 0 ? static_cast<int32_t>(static_cast<float>(k.cropWidth) / k.width) : 1;
            // A ratio below 1 is raised to 1, so entries are never shrunk.
            if (s < 1) s = 1;
            e->cropWidth = static_cast<int16_t>(e->cropWidth * s);
            e->cropHeight = static_cast<int16_t>(e->cropHeight * s);
            e->fullWidth = e->cropWidth;
            e->fullHeight = e->cropHeight;
        }
        // Masks are built after the entries have their final sizes.
        copy->CreateMasks();
    }
    copy->name = Sprite_GetName(copyIndex);
    return copyIndex;
}

// Returns true once both indices are valid, whatever CSprite::Assign then copies. A source that is
// not of bitmap kind leaves the fresh slot as Sprite_MakeSlot made it.
bool Sprite_Assign(int32_t destination, int32_t source) {
    const CSprite* from = Sprite_Get(source);
    if (from == nullptr || destination < 0 || destination >= Sprite_Count()) return false;
    CSprite* to = Sprite_MakeSlot(destination);
    to->Assign(from);
    to->name = Sprite_GetName(destination);
    return true;
}

// The result map is filled before any check, so failed requests are reported too. Its status key
// is 0 when bytes arrived and -1 when none did.
int32_t Sprite_HttpLoaded(HTTP_REQ_CONTEXT* request, void* userData, int32_t* mapHandle) {
    const auto* record = static_cast<const SpriteHttpRequest*>(userData);
    const char* url = request->url != nullptr ? request->url : "";
    const int32_t length = request->data != nullptr ? request->bytesReceived : 0;
    const int32_t index = record != nullptr ? record->index : -1;
    *mapHandle = DsMap_CreateFromArgs(4, "filename", 0.0, url, "id", static_cast<double>(index), nullptr,
                                      "http_status", static_cast<double>(request->status), nullptr, "status",
                                      length > 0 ? 0.0 : -1.0, nullptr);
    CSprite* sprite = Sprite_Get(index);
    // On a non-200 status, an empty body or a missing sprite, the sprite is left untouched and no
    // refresh happens.
    if (request->status != 200 || length <= 0 || sprite == nullptr) return kSpriteAddImageLoadedEvent;
    const bool precise = (record->options & kPrecise) != 0, removeBack = (record->options & kRemoveBack) != 0;
    const bool smooth = (record->options & kSmooth) != 0;
    const uint8_t* data = request->data;
    // The received bytes never reach past the buffer that holds them.
    const int32_t n = request->bufferSize > 0 && length > request->bufferSize ? request->bufferSize : length;
    bool decoded = false;
    // The format is chosen by the leading signature bytes. Data matching none of them is left
    // undecoded and logged.
    if (SpriteAddHasSignature(data, n, "\xFF\xD8\xFF", 3))
        decoded = sprite->LoadFromJPEG(data, n, record->frames, precise, removeBack, smooth, record->xOrigin,
                                       record->yOrigin, !removeBack);
    else if (SpriteAddHasSignature(data, n, "GIF8", 4))
        decoded = sprite->LoadFromGIF(data, n, record->frames, precise, removeBack, smooth, record->xOrigin,
                                      record->yOrigin, !removeBack);
    else if (SpriteAddHasSignature(data, n, "\x89PNG", 4))
        decoded = sprite->LoadFromPNG(data, n, record->frames, precise, removeBack, smooth, record->xOrigin,
                                      record->yOrigin, !removeBack);
    if (!decoded) MainConsole->Output("Failed to decode data in Sprite_Add %s\n", url);
    // The name and the instance refresh happen even when decoding failed.
    sprite->name = Sprite_GetName(index);
    Sprite_RefreshInstances(index);
    return kSpriteAddImageLoadedEvent;
}

void Sprite_HttpCleanup(HTTP_REQ_CONTEXT* request) {
    if (request == nullptr) return;
    // Deleting through the cast frees the record StartRequest allocated. Clearing userData makes a
    // second cleanup delete nullptr, which does nothing.
    delete static_cast<SpriteHttpRequest*>(request->userData);
    request->userData = nullptr;
}
