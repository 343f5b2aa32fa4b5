/*
 * Serves the animation runtime's texture and file requests from one process-wide queue of parallel
 * arrays. A caller sizes the queue with Reserve or Start, fills entries with Set, and empties it
 * with Clear or Finalise. While count is nonzero, each page creation takes the entry at the
 * cursor; otherwise the page image is read from a file and decoded. Texture ids ride in the page's
 * rendererObject pointer, and disposal frees a nonzero id only while SkeletonHook_FreeTextures is
 * set.
 */
#include "engine/spine/runtime_io/skeleton_hooks.h"

#include <cstdint>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture_page.h"
#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/extension.h"

// Nothing in this file sets it; SkeletonHook_ResetFreeTextures clears it.
bool SkeletonHook_FreeTextures = false;

namespace {

SkeletonTextureQueue s_Queue{};

template <typename T>
void Grow(T*& array, int32_t capacity) {
    array = static_cast<T*>(MM_REALLOC(array, sizeof(T) * static_cast<uint64_t>(capacity)));
}

// The texture id is stored as a pointer-sized integer; id 0 becomes a null pointer and reads back
// as 0.
void* TextureAsRenderer(int32_t id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int32_t RendererAsTexture(const void* rendererObject) {
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(rendererObject));
}

// The page image named by path: from the save area when it is there, else
// from the bundle. Leaves the page untouched when it cannot be read or
// decoded.
void LoadPageFromFile(AtlasPage* page, const char* path) {
    int32_t size = 0;
    char* bytes = nullptr;
    // When both the save area and the bundle hold the path, the save area wins.
    if (LoadSave_SaveFileExists(path))
        bytes = LoadSave_ReadSaveFile(path, &size);
    else if (LoadSave_BundleFileExists(path))
        bytes = LoadSave_ReadBundleFile(path, &size);
    if (!bytes) return;
    int width = 0, height = 0;
    // Decoded pixels are 4 bytes each, so their length is width × height × 4; they are released
    // only after the page texture has been made from them.
    uint32_t* pixels = PNG_Decode(reinterpret_cast<const uint8_t*>(bytes), size, &width, &height, false);
    if (pixels) {
        page->width = width;
        page->height = height;
        page->rendererObject = TextureAsRenderer(
            TexturePage_Create(width, height, reinterpret_cast<const uint8_t*>(pixels), width * height * 4));
        PNG_FreeDecoded();
    }
    MemoryManager::Free(bytes);
}

}  // namespace

SkeletonTextureQueue& SkeletonTextureQueue_Get() { return s_Queue; }

void SkeletonTextureQueue_Reserve(int32_t count) {
    // A count below 1 is raised to 1, so the arrays exist after any Reserve.
    if (count < 1) count = 1;
    if (s_Queue.capacity >= count) return;
    Grow(s_Queue.data, count);
    Grow(s_Queue.lengths, count);
    Grow(s_Queue.widths, count);
    Grow(s_Queue.heights, count);
    s_Queue.capacity = count;
}

void SkeletonTextureQueue_Set(int32_t index, const uint8_t* data, int32_t length, int32_t width, int32_t height) {
    if (index < 0 || index >= s_Queue.capacity) return;
    s_Queue.data[index] = data;
    s_Queue.lengths[index] = length;
    s_Queue.widths[index] = width;
    s_Queue.heights[index] = height;
}

void SkeletonTextureQueue_Start(int32_t count) {
    SkeletonTextureQueue_Reserve(count);
    s_Queue.count = count;
    s_Queue.cursor = 0;
}

void SkeletonTextureQueue_Clear() { s_Queue.count = 0; }

void SkeletonTextureQueue_Finalise() {
    MemoryManager::Free(s_Queue.data);
    MemoryManager::Free(s_Queue.lengths);
    MemoryManager::Free(s_Queue.widths);
    MemoryManager::Free(s_Queue.heights);
    s_Queue = SkeletonTextureQueue{};
}

void SkeletonHook_ResetFreeTextures() { SkeletonHook_FreeTextures = false; }

void SkeletonHook_CreatePageTexture(AtlasPage* page, const char* path) {
    if (s_Queue.count != 0) {
        const int32_t i = s_Queue.cursor;
        page->width = s_Queue.widths[i];
        page->height = s_Queue.heights[i];
        // A queued entry goes in as its bytes and byte length with width and height 0, while the
        // page takes its size from the queued width and height.
        page->rendererObject = TextureAsRenderer(TexturePage_Create(0, 0, s_Queue.data[i], s_Queue.lengths[i]));
        // The cursor stops at the last entry: with 2 entries queued and 3 pages, the pages get
        // entries 0, 1 and 1.
        if (s_Queue.cursor < s_Queue.count - 1) ++s_Queue.cursor;
        return;
    }
    LoadPageFromFile(page, path);
}

void SkeletonHook_DisposePageTexture(AtlasPage* page) {
    const int32_t id = RendererAsTexture(page->rendererObject);
    if (id != 0 && SkeletonHook_FreeTextures) TexturePage_Free(id);
}

char* SkeletonHook_ReadFile(const char* path, int32_t* length) { return Spine_ReadFile(path, length); }
