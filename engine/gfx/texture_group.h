// Texture groups (the "TGIN" chunk): named sets of texture pages with the
// sprites, skeleton sprites, fonts and tilesets drawn from them, looked up by
// name and by page. Embedded images (the "EMBI" chunk): named texture-page
// entries inside the game file (the particle shapes).
#pragma once

#include <cstdint>

struct TexturePageEntry;

struct TextureGroup {
    const char* name = nullptr;  // in the game file
    int32_t textureCount = 0;
    int32_t spriteCount = 0;
    int32_t skeletonSpriteCount = 0;
    int32_t fontCount = 0;
    int32_t tilesetCount = 0;
    int32_t* textures = nullptr;  // owned: the listed page ids, then skeleton pages
    const uint8_t* sprites = nullptr;  // int32 lists in the game file
    const uint8_t* skeletonSprites = nullptr;
    const uint8_t* fonts = nullptr;
    const uint8_t* tilesets = nullptr;
};

// Reads the chunk; false when an offset or count lies outside the file. A
// chunk of a later version (above 1) is skipped: nothing is loaded.
bool TextureGroup_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Translates the listed page ids from file indices to page ids through the
// TXTR reader's table.
void TextureGroup_RemapTextures();
const TextureGroup* TextureGroup_FindByName(const char* name);
const TextureGroup* TextureGroup_FindByTexture(int32_t pageId);
int32_t TextureGroup_Count();
const TextureGroup* TextureGroup_At(int32_t index);
// Element i of a group's int32 list in the game file.
int32_t TextureGroup_ListValue(const uint8_t* list, int32_t i);
void TextureGroup_FreeAll();
// Where the skeleton sprites' atlas pages come from (the skeletal animation
// installs it): writes up to max page ids of the sprite, answers how many.
void TextureGroup_SetSkeletonPageSource(int32_t (*pages)(int32_t sprite, int32_t* out, int32_t max));

struct EmbeddedImage {
    const char* name;
    const TexturePageEntry* entry;
};
bool EmbeddedImage_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// The first image whose name equals name, or with substring true contains it.
const EmbeddedImage* EmbeddedImage_Find(const char* name, bool substring);
int32_t EmbeddedImage_Count();
void EmbeddedImage_FreeAll();
