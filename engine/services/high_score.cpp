/*
 * Keeps the ten best scores, best first, in a fixed array of owned name texts, and moves them to
 * and from the save-area file. HighScore_Add inserts by shifting lower entries down.
 * HighScore_Load checks the header and parses the entries through ReadEntries. HighScore_Save
 * rebuilds the whole image and patches its total length into the header. A changed flag, set by
 * Add and cleared by a successful Load or any Save that writes, decides whether Save writes.
 * FillEmpty reads the empty-place name from the display settings, so HighScore_Init also creates
 * those settings.
 */
#include "engine/services/high_score.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"

namespace {

constexpr char kFileName[] = "hiscore.dat";
constexpr char kMagic[4] = {'H', 'I', 'S', 'C'};
constexpr uint8_t kNamePad = 0xF0;

struct HighScoreEntry {
    char* name;  // owned, or null for no name
    int32_t score;
};

HighScoreEntry g_Entries[kHighScorePlaces] = {};
bool g_Changed = false;

HighScoreDisplay g_Display = {};
bool g_DisplayReady = false;

// Copies before freeing the old text, so text may point into *slot itself.
void SetText(char** slot, const char* text) {
    char* copy = String_Duplicate(text);
    MM_FREE(*slot);
    *slot = copy;
}

// Each entry gets its own copy, so freeing one entry's name never touches another.
void FillEmpty() {
    const char* empty = HighScore_Display().emptyName;
    for (HighScoreEntry& e : g_Entries) {
        SetText(&e.name, empty != nullptr ? empty : "");
        e.score = 0;
    }
}

// Little-endian, whatever the host byte order.
uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Rounds up to a multiple of 4: 5 gives 8, 8 stays 8, and 0 stays 0.
uint32_t PaddedLength(uint32_t length) { return (length + 3u) & ~3u; }

// Reads the entries of a file image whose header was accepted. `end` is the
// stored length (never beyond the bytes read). Reading stops, leaving this
// and the later places as they were, at a name longer than the limit or at
// an entry that does not lie whole inside the stored length.
void ReadEntries(const uint8_t* data, uint32_t end) {
    // Entries start after the 4-byte magic and the 4-byte length.
    uint32_t pos = 8;
    for (HighScoreEntry& e : g_Entries) {
        // end < pos is checked first, so the subtraction cannot wrap; at least 4 bytes must remain
        // for the length.
        if (end < pos || end - pos < 4) return;
        const uint32_t length = ReadU32(data + pos);
        if (length > static_cast<uint32_t>(kHighScoreMaxNameLength)) return;
        const uint32_t padded = PaddedLength(length);
        // Needs room for the padded name and the 4-byte score. Length 5 at pos 8 needs end >= 8 +
        // 4 + 8 + 4 = 24.
        if (end - pos - 4 < padded || end - pos - 4 - padded < 4) return;
        pos += 4;
        // The old name is released only after the entry is known to fit, so a stopped read leaves
        // this place untouched.
        MM_FREE(e.name);
        e.name = nullptr;
        // Length 0 leaves the name null, which HighScore_Save writes back as an empty entry.
        if (length > 0) {
            e.name = static_cast<char*>(MM_ALLOC(length + 1));
            std::memcpy(e.name, data + pos, length);
            e.name[length] = '\0';
        }
        pos += padded;
        // The stored bits are read back as a signed score.
        e.score = static_cast<int32_t>(ReadU32(data + pos));
        pos += 4;
    }
}

}  // namespace

HighScoreDisplay& HighScore_Display() {
    if (!g_DisplayReady) {
        g_DisplayReady = true;
        SetText(&g_Display.caption, "Top Ten Players");
        SetText(&g_Display.emptyName, "<nobody>");
        SetText(&g_Display.closeHint, "press <Escape> to close");
        SetText(&g_Display.fontName, "Times New Roman");
    }
    return g_Display;
}

void HighScore_SetDisplayText(char** slot, const char* text) { SetText(slot, text); }

void HighScore_Init() { FillEmpty(); }

void HighScore_Clear() { FillEmpty(); }

bool HighScore_Changed() { return g_Changed; }

void HighScore_Add(const char* name, int32_t score) {
    int32_t place = 0;
    while (place < kHighScorePlaces && g_Entries[place].score >= score) ++place;
    // A score equal to a stored one goes after it. A score not above the tenth leaves the table
    // alone.
    if (place == kHighScorePlaces) return;
    // Copy first: the name may be the text of an entry that moves or drops out.
    char* copy = String_Duplicate(name);
    // The tenth name is freed because the shift overwrites that slot. Shifting copies pointers, so
    // each name still has one owner.
    MM_FREE(g_Entries[kHighScorePlaces - 1].name);
    for (int32_t i = kHighScorePlaces - 1; i > place; --i) g_Entries[i] = g_Entries[i - 1];
    g_Entries[place].name = copy;
    g_Entries[place].score = score;
    g_Changed = true;
}

// Places are 1-based; place 1 is index 0.
int32_t HighScore_Value(int32_t place) {
    if (place < 1 || place > kHighScorePlaces) return 0;
    return g_Entries[place - 1].score;
}

const char* HighScore_Name(int32_t place) {
    if (place < 1 || place > kHighScorePlaces) return nullptr;
    return g_Entries[place - 1].name;
}

void HighScore_Show(int32_t) {}

// A bad magic or a stored length beyond the bytes read leaves the table and the changed flag as
// they were. A shorter stored length limits what ReadEntries reads.
void HighScore_Load() {
    int32_t size = 0;
    char* image = LoadSave_ReadSaveFile(kFileName, &size);
    if (image == nullptr) return;
    const auto* data = reinterpret_cast<const uint8_t*>(image);
    if (size >= 8 && std::memcmp(data, kMagic, 4) == 0) {
        const uint32_t stored = ReadU32(data + 4);
        if (stored <= static_cast<uint32_t>(size)) {
            ReadEntries(data, stored);
            g_Changed = false;
        }
    }
    MM_FREE(image);
}

void HighScore_Save() {
    if (!g_Changed) return;
    // The length is written as 0 here and patched at the end, once the size is known.
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    WriteU32(out, 0);
    for (const HighScoreEntry& e : g_Entries) {
        // A null name writes length 0 and score 0. An empty name also writes length 0 but keeps
        // its score.
        if (e.name == nullptr) {
            WriteU32(out, 0);
            WriteU32(out, 0);
            continue;
        }
        const uint32_t length = static_cast<uint32_t>(std::strlen(e.name));
        WriteU32(out, length);
        out.insert(out.end(), e.name, e.name + length);
        // Pads to the multiple of 4 that ReadEntries expects.
        out.resize(out.size() + (PaddedLength(length) - length), kNamePad);
        WriteU32(out, static_cast<uint32_t>(e.score));
    }
    const uint32_t total = static_cast<uint32_t>(out.size());
    // Patches bytes 4 to 7 in the same little-endian order ReadU32 reads.
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(total >> (8 * i));
    LoadSave_WriteSaveFile(kFileName, out.data(), static_cast<int32_t>(out.size()));
    g_Changed = false;
}

void HighScore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2, HighScoreTextDraw draw, HighScoreTextWidth width) {
    // The difference is taken in 64 bits so it cannot overflow. y1 0 and y2 250 give a step of 25;
    // the division truncates.
    const int32_t step = static_cast<int32_t>((static_cast<int64_t>(y2) - y1) / kHighScorePlaces);
    int64_t y = y1;
    for (int32_t place = 1; place <= kHighScorePlaces; ++place) {
        const char* name = HighScore_Name(place);
        draw(name != nullptr ? name : "", static_cast<float>(x1), static_cast<float>(y));
        char number[16];
        std::snprintf(number, sizeof number, "%d", HighScore_Value(place));
        // Right-aligns the score by starting it at x2 minus its measured width.
        draw(number, static_cast<float>(x2) - width(number), static_cast<float>(y));
        y += step;
    }
}
