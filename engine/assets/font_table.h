// The game's fonts by index: the FONT chunk's fonts and those added at run
// time. Indices are never reused; a deleted font leaves its slot empty.
#pragma once

#include <cstdint>

class CFontKR;

// Empties the table (count and capacity 0); makes the FreeType library
// TrueType fonts share on first use.
void Font_Init();
int32_t Font_Count();
int32_t Font_Capacity();
bool Font_Exists(int32_t index);
CFontKR* Font_Get(int32_t index);
// "<undefined>" for an index that holds no font.
const char* Font_GetName(int32_t index);
// First font with exactly this name (case-sensitive); -1 when none.
int32_t Font_Find(const char* name);

// A font read from a TrueType file (save area, else bundle), appended as
// "__newfont<index>"; the slot is filled even when the file cannot be read.
int32_t Font_AddTrueType(const char* file, bool bold, bool italic, int32_t first, int32_t last, float size);
// The same into an existing slot (the name stays); false out of range.
bool Font_ReplaceTrueType(int32_t index, const char* file, int32_t size, bool bold, bool italic, int32_t first,
                          int32_t last);
// Sprite fonts: one glyph per frame, from the first character on, or from
// a UTF-8 character map. Answer the new index.
int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation);
int32_t Font_AddSpriteExt(int32_t sprite, const char* map, bool proportional, int32_t separation);
// The same into an existing slot (the name stays); false out of range.
bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation);
bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* map, bool proportional, int32_t separation);
// Takes a font made elsewhere into a new slot named "__newfont<index>".
int32_t Font_AddFont(CFontKR* font);
bool Font_Delete(int32_t index);
// Frees every font's own texture page; the glyphs stay.
void Font_ReleaseTextures();
