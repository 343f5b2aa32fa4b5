/*
 * Loads the LANG chunk into one file-scope LanguageTable and answers lookups against it.
 * Language_Load checks the counts against the chunk length, allocates the name list and one text
 * list per language, and fills them with pointers into the image. It frees everything at the first
 * bad offset. The current index starts at -1, becomes 0 after a load that finds languages, and is
 * moved by Language_Select; the text getters read through it.
 */
#include "engine/foundation/language.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/game_image.h"

namespace {

LanguageTable g_Languages = {0, 0, nullptr, nullptr, -1};

// A text offset of the chunk: 0 is no text; anything else must name a text
// that lies wholly inside the image.
bool TextAt(int32_t offset, const char** out) {
    if (offset == 0) {
        *out = nullptr;
        return true;
    }
    // Negative offsets are turned away before the cast, which would otherwise make them huge
    // unsigned offsets.
    if (offset < 0) return false;
    *out = GameFile_String(static_cast<uint32_t>(offset));
    return *out != nullptr;
}

// A memory-manager copy of a text (null stays null).
char* LanguageText_Copy(const char* text) {
    if (text == nullptr) return nullptr;
    // n counts the terminator, so the copy is a complete zero-terminated text.
    const size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(MM_ALLOC(n));
    std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

void Language_Free() {
    if (g_Languages.languages) {
        // Each language's text list is freed before the array that holds the pointers to those
        // lists.
        for (int32_t i = 0; i < g_Languages.languageCount; ++i) MM_FREE(g_Languages.languages[i].texts);
    }
    MM_FREE(g_Languages.languages);
    MM_FREE(g_Languages.textNames);
    g_Languages = {0, 0, nullptr, nullptr, -1};
}

bool Language_Load(const uint8_t* chunk, uint32_t length, const uint8_t* /*image*/) {
    Language_Free();
    if (!chunk || length < 12) return false;
    int32_t languageCount = GameFile_I32(chunk + 4);
    int32_t textCount = GameFile_I32(chunk + 8);
    // Counts of zero or less leave the empty table from Language_Free and still succeed, so a game
    // without languages loads.
    if (languageCount <= 0 || textCount <= 0) return true;

    // The counts come from the file: the tables they describe must fit the chunk.
    uint64_t need = 12 + 4ull * static_cast<uint64_t>(textCount) +
                    static_cast<uint64_t>(languageCount) * (8 + 4ull * static_cast<uint64_t>(textCount));
    // e.g. 2 languages and 3 texts need 12 + 12 + 2 * (8 + 12) = 64 bytes: the counts, the text
    // names, then for each language a name, a region and its texts.
    if (need > length) return false;

    LanguageTable table = {languageCount, textCount, nullptr, nullptr, 0};
    table.textNames = static_cast<const char**>(MM_ALLOC_CLEAR(sizeof(char*) * static_cast<uint64_t>(textCount)));
    table.languages =
        static_cast<LanguageEntry*>(MM_ALLOC_CLEAR(sizeof(LanguageEntry) * static_cast<uint64_t>(languageCount)));
    g_Languages = table;  // from here on Language_Free releases what is built

    const uint8_t* p = chunk + 12;
    for (int32_t t = 0; t < textCount; ++t, p += 4) {
        if (!TextAt(GameFile_I32(p), &g_Languages.textNames[t])) {
            Language_Free();
            return false;
        }
    }
    // p goes on from the end of the text names; each language reads its name, its region, then
    // textCount texts, in file order.
    for (int32_t l = 0; l < languageCount; ++l) {
        LanguageEntry& entry = g_Languages.languages[l];
        entry.texts = static_cast<const char**>(MM_ALLOC_CLEAR(sizeof(char*) * static_cast<uint64_t>(textCount)));
        // texts is stored in the entry before anything is checked, so Language_Free also frees it
        // when this language fails.
        bool ok = TextAt(GameFile_I32(p), &entry.name) && TextAt(GameFile_I32(p + 4), &entry.region);
        p += 8;
        for (int32_t t = 0; ok && t < textCount; ++t, p += 4) ok = TextAt(GameFile_I32(p), &entry.texts[t]);
        if (!ok) {
            Language_Free();
            return false;
        }
    }
    return true;
}

bool LANG_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image) {
    return Language_Load(chunk, length, image);
}

void Language_Select(const char* name, const char* region) {
    if (!name || !region || g_Languages.languageCount <= 0) return;
    int32_t candidate = -1;
    int32_t winner = -1;
    for (int32_t i = 0; i < g_Languages.languageCount; ++i) {
        const LanguageEntry& entry = g_Languages.languages[i];
        if (!entry.name || std::strcmp(entry.name, name) != 0) continue;
        const char* entryRegion = entry.region ? entry.region : "";
        if (std::strcmp(entryRegion, region) == 0) {
            winner = i;
            break;
        }
        // candidate takes the first entry with the name, then moves to each later one whose region
        // is empty, so the last empty-region entry is preferred over the others.
        if (candidate < 0 || entryRegion[0] == '\0') candidate = i;
    }
    if (winner < 0) winner = candidate;
    // When no entry has that name, the first language becomes current.
    g_Languages.current = winner < 0 ? 0 : winner;
}

void Language_GetCurrent(char** name, char** region) {
    *name = nullptr;
    *region = nullptr;
    int32_t i = g_Languages.current;
    // A current of -1, as before any load, falls outside the table and leaves both outputs null.
    if (i < 0 || i >= g_Languages.languageCount) return;
    *name = LanguageText_Copy(g_Languages.languages[i].name);
    *region = LanguageText_Copy(g_Languages.languages[i].region);
}

int32_t Language_Find(const char* name, const char* region) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_Languages.languageCount; ++i) {
        const LanguageEntry& entry = g_Languages.languages[i];
        if (!entry.name || std::strcmp(entry.name, name) != 0) continue;
        if (region && std::strcmp(entry.region ? entry.region : "", region) != 0) continue;
        return i;
    }
    return -1;
}

int32_t Language_FindTextIndex(const char* textName) {
    if (!textName) return -1;
    for (int32_t t = 0; t < g_Languages.textCount; ++t) {
        if (g_Languages.textNames[t] && std::strcmp(g_Languages.textNames[t], textName) == 0) return t;
    }
    return -1;
}

const char* Language_GetTextAt(int32_t language, int32_t textIndex) {
    if (language < 0 || language >= g_Languages.languageCount) return nullptr;
    if (textIndex < 0 || textIndex >= g_Languages.textCount) return nullptr;
    return g_Languages.languages[language].texts[textIndex];
}

const char* Language_GetText(const char* textName) {
    // An unknown name gives index -1, which Language_GetTextAt turns away, as it does a current of
    // -1.
    return Language_GetTextAt(g_Languages.current, Language_FindTextIndex(textName));
}

const LanguageTable& Language_Table() { return g_Languages; }
