// Texture pages: the small integer ids that scripts, sprites, fonts,
// backgrounds, surfaces and particles pass around, each behind a GLTexture.
// Ids of freed pages are reused, lowest first. Texture-page entries (where an
// image lies on a page) are handed out as handles too: a value that claims to
// be one is used only when it is an entry this layer issued.
#pragma once

#include <cstdint>

struct GLTexture;
struct TexturePageEntry;
class CBitmap32;
class TBitmap;

struct TexturePage {
    GLTexture* texture = nullptr;
    int16_t width = 0, height = 0;
    float texelWidth = 0.0f, texelHeight = 0.0f;
    uint8_t inUse = 0;
};

// Makers: each answers the new page id (-1 where noted).
// Raw RGBA pixels when length is width x height x 4, else encoded image data.
int32_t TexturePage_Create(int32_t width, int32_t height, const uint8_t* data, int32_t length);
// Encoded image data (the TXTR reader); the size comes from the image header.
int32_t TexturePage_LoadImage(const uint8_t* data, int32_t length, bool scalable);
// The same, never down-scaled (font pages).
int32_t TexturePage_LoadImageData(const uint8_t* data, int32_t length);
// Wraps a texture made elsewhere.
int32_t TexturePage_Register(GLTexture* texture, int32_t width, int32_t height);
// A blank page, or a render target; formatKind 1 and 2 pick the two further
// surface formats. entry, when given, receives the page record.
int32_t TexturePage_CreateBlank(int32_t width, int32_t height, bool renderTarget, int special, int formatKind,
                                TexturePage** entry = nullptr);
int32_t TexturePage_CreateFromBitmap(const CBitmap32* bitmap);
int32_t TexturePage_CreateFromTBitmap(TBitmap* bitmap, bool removeBackground, bool smooth);
// White pixels with the 8-bit coverage as alpha (glyph pages).
int32_t TexturePage_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* alpha);

// Queries: an id is valid when it names a page in use.
bool TexturePage_Exists(int32_t id);
TexturePage* TexturePage_Get(int32_t id);
GLTexture* TexturePage_GetTexture(int32_t id);
// The share of the GL texture the page covers; 1.0 for an invalid id.
float TexturePage_GetWidth(int32_t id);
float TexturePage_GetHeight(int32_t id);
void TexturePage_Preload(int32_t id);
void TexturePage_SetPriority(int32_t id, double priority);
int32_t TexturePage_Count();

// Releasing.
void TexturePage_Free(int32_t id);
// Forgets every page record without touching its texture (graphics start-up).
void TexturePage_ResetList();
// Frees every page's texture and the list, then every surface.
void TexturePage_FlushAll();
// Unloads every texture from the GPU (all false: those without flag 0x100).
void TexturePage_UnloadAll(bool all);

// Texture-page entries handed out as handles.
void TexturePageEntry_Register(const TexturePageEntry* entry);
void TexturePageEntry_Unregister(const TexturePageEntry* entry);
bool TexturePageEntry_IsIssued(const void* entry);
void TexturePageEntry_ForgetAll();

// A texture argument: a page id in use, or an issued entry whose page is in
// use; -1 for anything else.
int32_t Texture_ResolveArgument(int64_t value);

// Texture log lines (texture_debug_messages).
void Texture_LogUnpacked(const GLTexture* texture);
void Texture_LogFlushed(const GLTexture* texture);
