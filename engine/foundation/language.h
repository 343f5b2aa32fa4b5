// The game's language tables from the "LANG" chunk: a list of text names and,
// per language, a name, a region and one text for each text name. All texts
// point into the game image.
#pragma once

#include <cstdint>

struct LanguageEntry {
    const char* name;
    const char* region;
    const char** texts;  // text count entries; owned list, texts in the image
};

struct LanguageTable {
    int32_t languageCount;
    int32_t textCount;
    const char** textNames;  // text count entries, in the image
    LanguageEntry* languages;
    int32_t current;  // -1 when there is no language
};

// The tables as they stand (empty, current -1, before a game is read).
const LanguageTable& Language_Table();

// Reads the chunk into the table (replacing what it held). False when the
// chunk's counts or offsets do not fit the chunk or the image.
bool Language_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// The chunk reader of "LANG" (the runner's chunk walk): Language_Load.
bool LANG_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// Makes the best match the current language: name and region, else the last
// language of that name with an empty region, else the first of that name,
// else the first language. Nothing happens when either text is null or the
// table is empty.
void Language_Select(const char* name, const char* region);

// Fresh heap copies (memory manager) of the current language's name and
// region; both null when the current index is outside the table.
void Language_GetCurrent(char** name, char** region);

// Index of the first language with that name (and that region, unless the
// region is null), or -1.
int32_t Language_Find(const char* name, const char* region = nullptr);

// Index of the text name, or -1.
int32_t Language_FindTextIndex(const char* textName);

// The text of a text name in the current language; null when the name is
// unknown, there is no current language or the text is absent.
const char* Language_GetText(const char* textName);
// The text at (language, text index); null outside the table.
const char* Language_GetTextAt(int32_t language, int32_t textIndex);

// Empties the table; the current index becomes -1.
void Language_Free();
