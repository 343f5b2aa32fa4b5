/*
 * Keeps texture pages in a growable array of page objects indexed by page id, and reuses freed
 * slots. Every creation path builds a GLTexture and passes it to Fill. Fill takes a slot, stores
 * the page size and the reciprocal texture size, and writes the id back into the texture. A set of
 * issued TexturePageEntry addresses lets Texture_ResolveArgument accept either a page id or an
 * entry address. TexturePage_FlushAll frees every texture and deletes the page objects, so ids
 * start over from 0.
 */
#include "engine/gfx/texture_page.h"

#include <unordered_set>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/t_bitmap.h"

namespace {

constexpr const char* kTexturePageMemorySource = "Files/Graphics/Graphics_Texture";

struct PageList {
    TexturePage** pages = nullptr;
    int32_t length = 0;
};

PageList s_List;
// Entry addresses registered by the TPAG loader; only these are ever dereferenced as entries.
std::unordered_set<const void*> s_IssuedEntries;

// Gives 1 / v for a positive size and 0 otherwise: 256 gives 0.00390625.
float Reciprocal(int32_t v) { return v > 0 ? 1.0f / static_cast<float>(v) : 0.0f; }

// The first entry not in use, or a new one at the end.
int32_t TakeSlot() {
    // A linear scan for a freed slot; its page object is reused, so the lowest freed id comes back
    // first.
    for (int32_t i = 0; i < s_List.length; ++i)
        if (s_List.pages[i]->inUse == 0) return i;
    const int32_t id = s_List.length;
    // Grows by one slot at a time. The page objects themselves do not move, so TexturePage
    // pointers survive growth.
    s_List.pages = static_cast<TexturePage**>(MemoryManager::ReAlloc(
        s_List.pages, static_cast<uint64_t>(id + 1) * sizeof(TexturePage*), kTexturePageMemorySource, __LINE__));
    s_List.pages[id] = new TexturePage();
    s_List.length = id + 1;
    return id;
}

int32_t Fill(GLTexture* texture, int32_t width, int32_t height) {
    const int32_t id = TakeSlot();
    TexturePage* p = s_List.pages[id];
    p->texture = texture;
    p->width = static_cast<int16_t>(width);
    p->height = static_cast<int16_t>(height);
    // Texel sizes come from the GL texture, whose size need not match the page size; with no
    // texture they are 0.
    p->texelWidth = Reciprocal(texture != nullptr ? texture->width : 0);
    p->texelHeight = Reciprocal(texture != nullptr ? texture->height : 0);
    p->inUse = 1;
    if (texture != nullptr) texture->texturePageId = id;
    return id;
}

void LogLine(const GLTexture* t, const char* what) {
    if (t == nullptr || t->texturePageId < 0) return;
    if (const TextureGroup* g = TextureGroup_FindByTexture(t->texturePageId)) {
        MainConsole->Output("Texture %s - Group: \"%s\", Texture ID: %d, Width: %d, Height %d\n", what, g->name,
                            t->texturePageId, t->width, t->height);
    } else if (GLTexture_LogLevel() > 1) {
        MainConsole->Output("Texture %s - Group: None, Texture ID: %d, Width: %d, Height %d\n", what,
                            t->texturePageId, t->width, t->height);
    }
}

}  // namespace

int32_t TexturePage_Create(int32_t width, int32_t height, const uint8_t* data, int32_t length) {
    GLTexture* t = nullptr;
    // Exactly width * height * 4 bytes with positive sides is taken as raw RGBA, for example 4 x 4
    // with 64 bytes. Any other length goes to GLTexture_CreateFromData as encoded data.
    if (static_cast<int64_t>(length) == static_cast<int64_t>(width) * height * 4 && width > 0 && height > 0)
        t = GLTexture_CreateFromPixels(data, width, height, nullptr);
    else
        t = GLTexture_CreateFromData(data, length, nullptr, kTextureFormatRGBA8, true);
    return Fill(t, width, height);
}

int32_t TexturePage_LoadImage(const uint8_t* data, int32_t length, bool scalable) {
    GLTextureInfo info;
    GLTexture* t = GLTexture_CreateFromData(data, length, &info, kTextureFormatRGBA8, scalable);
    return Fill(t, info.width, info.height);
}

int32_t TexturePage_LoadImageData(const uint8_t* data, int32_t length) {
    return TexturePage_LoadImage(data, length, false);
}

int32_t TexturePage_Register(GLTexture* texture, int32_t width, int32_t height) {
    const int32_t id = Fill(texture, width, height);
    // The texel sizes are taken from the given size instead, so this page's GetWidth and GetHeight
    // give 1.0.
    s_List.pages[id]->texelWidth = Reciprocal(width);
    s_List.pages[id]->texelHeight = Reciprocal(height);
    return id;
}

int32_t TexturePage_CreateBlank(int32_t width, int32_t height, bool renderTarget, int special, int formatKind,
                                TexturePage** entry) {
    // Kinds 1 and 2 pick the two surface formats; any other kind, 4 included, gives RGBA8.
    const int32_t format =
        formatKind == 1 ? kTextureFormatSurface12 : (formatKind == 2 ? kTextureFormatSurface13 : kTextureFormatRGBA8);
    int flags = 0;
    // Depth and the special bits apply only to render targets.
    if (renderTarget) {
        flags = kTextureCreateTarget;
        if (Surface_DepthEnabled()) flags |= kTextureCreateDepth;
        flags |= special * 0x8;
    }
    GLTexture* t = GLTexture_CreateBlank(width, height, flags, format);
    const int32_t id = Fill(t, width, height);
    if (entry != nullptr) *entry = s_List.pages[id];
    return id;
}

int32_t TexturePage_CreateFromBitmap(const CBitmap32* bitmap) {
    if (bitmap == nullptr) return -1;
    const int32_t w = bitmap->GetWidth(), h = bitmap->GetHeight();
    return TexturePage_Create(w, h, reinterpret_cast<const uint8_t*>(bitmap->Pixels()),
                              bitmap->Pixels() != nullptr ? w * h * 4 : 0);
}

int32_t TexturePage_CreateFromTBitmap(TBitmap* bitmap, bool removeBackground, bool smooth) {
    if (bitmap == nullptr) return -1;
    CBitmap32 converted;
    converted.InitFromBitmap(bitmap, removeBackground, smooth);
    return TexturePage_CreateFromBitmap(&converted);
}

int32_t TexturePage_CreateFromAlphaMap(int32_t w, int32_t h, const uint8_t* alpha) {
    if (w <= 0 || h <= 0 || alpha == nullptr) return -1;
    const uint64_t count = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    auto* pixels = static_cast<uint32_t*>(MemoryManager::Alloc(count * 4, kTexturePageMemorySource, __LINE__, false));
    // Each pixel is white, with the map's value as alpha in the top byte: 0x80 becomes 0x80FFFFFF.
    for (uint64_t i = 0; i < count; ++i) pixels[i] = static_cast<uint32_t>(alpha[i]) << 24 | 0xFFFFFFu;
    TexturePage* page = nullptr;
    int32_t id = TexturePage_CreateBlank(w, h, false, 0, 4, &page);
    // On a missing texture or a failed SetPixels, the page is freed and -1 is returned; the pixel
    // buffer is freed in both cases.
    if (page->texture == nullptr ||
        !page->texture->SetPixels(page->width, page->height, reinterpret_cast<const uint8_t*>(pixels))) {
        TexturePage_Free(id);
        id = -1;
    }
    MemoryManager::Free(pixels);
    return id;
}

bool TexturePage_Exists(int32_t id) { return id >= 0 && id < s_List.length && s_List.pages[id]->inUse != 0; }

TexturePage* TexturePage_Get(int32_t id) { return TexturePage_Exists(id) ? s_List.pages[id] : nullptr; }

GLTexture* TexturePage_GetTexture(int32_t id) { return TexturePage_Exists(id) ? s_List.pages[id]->texture : nullptr; }

float TexturePage_GetWidth(int32_t id) {
    const TexturePage* p = TexturePage_Get(id);
    // The fraction of the texture the page covers: a 100-wide page on a 128-wide texture gives 100
    // / 128 = 0.78125. A missing page gives 1.0.
    return p != nullptr ? static_cast<float>(p->width) * p->texelWidth : 1.0f;
}

float TexturePage_GetHeight(int32_t id) {
    const TexturePage* p = TexturePage_Get(id);
    return p != nullptr ? static_cast<float>(p->height) * p->texelHeight : 1.0f;
}

void TexturePage_Preload(int32_t) {}
void TexturePage_SetPriority(int32_t, double) {}
int32_t TexturePage_Count() { return s_List.length; }

void TexturePage_Free(int32_t id) {
    TexturePage* p = TexturePage_Get(id);
    if (p == nullptr) return;
    // The slot and its page object remain, marked free for TakeSlot to reuse.
    GLTexture::Free(p->texture);
    p->texture = nullptr;
    p->inUse = 0;
}

void TexturePage_ResetList() {
    for (int32_t i = 0; i < s_List.length; ++i) delete s_List.pages[i];
    MemoryManager::Free(s_List.pages);
    s_List = PageList{};
}

void TexturePage_FlushAll() {
    for (int32_t i = 0; i < s_List.length; ++i) {
        TexturePage* p = s_List.pages[i];
        if (p->inUse != 0) GLTexture::Free(p->texture);
        p->texture = nullptr;
        p->inUse = 0;
    }
    // Every page object is then deleted and the array freed, so earlier TexturePage pointers
    // become invalid.
    TexturePage_ResetList();
    Surface_ForgetAll();
}

void TexturePage_UnloadAll(bool all) {
    // Walks every GLTexture; unless all is set, textures flagged to stay resident are kept.
    for (GLTexture* t = GLTexture_First(); t != nullptr; t = t->next)
        if (all || (t->flags & kTextureFlagKeepResident) == 0) t->Unload();
}

void TexturePageEntry_Register(const TexturePageEntry* entry) {
    if (entry != nullptr) s_IssuedEntries.insert(entry);
}
void TexturePageEntry_Unregister(const TexturePageEntry* entry) { s_IssuedEntries.erase(entry); }
bool TexturePageEntry_IsIssued(const void* entry) { return entry != nullptr && s_IssuedEntries.count(entry) != 0; }
void TexturePageEntry_ForgetAll() { s_IssuedEntries.clear(); }

int32_t Texture_ResolveArgument(int64_t value) {
    // A value below the page count is read as a page id, giving -1 when that slot is free.
    if (value >= 0 && value < s_List.length) return TexturePage_Exists(static_cast<int32_t>(value)) ? static_cast<int32_t>(value) : -1;
    if (value < 0) return -1;
    // Any other number is an entry only when this layer handed it out.
    const auto* entry = reinterpret_cast<const TexturePageEntry*>(static_cast<uintptr_t>(value));
    // Larger values are dereferenced only if registered, so an arbitrary number yields -1 without
    // being read as an entry.
    if (!TexturePageEntry_IsIssued(entry)) return -1;
    return TexturePage_Exists(entry->texturePage) ? entry->texturePage : -1;
}

void Texture_LogUnpacked(const GLTexture* t) { LogLine(t, "unpacked"); }
void Texture_LogFlushed(const GLTexture* t) { LogLine(t, "flushed"); }
