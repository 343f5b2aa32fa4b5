// Readers of the "SCPT" and "TMLN" chunks: they check every count and offset
// against the chunk and the image, then fill the script and timeline tables.
#include <cstdint>

#include "engine/runner/game_file.h"
#include "engine/script/code.h"
#include "engine/script/script.h"
#include "engine/instance/timeline.h"

bool SCPT_Load(const uint8_t* chunk, uint32_t length, const uint8_t* /*image*/) {
    // Freed before any check, so a refused chunk leaves none of the earlier scripts.
    Script_FreeAll();
    if (!chunk || length < 4) return false;
    uint32_t count = GameFile_U32(chunk);
    // The sum is taken in 64 bits so that a huge count cannot wrap. A count of 0x40000000 gives
    // 4294967300, which is past any 32-bit length; in 32 bits it would wrap to 4.
    if (4ull + 4ull * count > length) return false;

    const CodeSource& source = Code_GetSource();
    // Records hold a code index when compiled code is used or code is present, and otherwise a
    // source-text offset.
    const bool byIndex = source.useCompiled || source.hasCode;
    Script_InitTable(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        // A zero offset marks an empty slot, which stays unset.
        if (offset == 0) continue;
        // Each record is 8 bytes: a name offset, then the code index or text offset.
        const uint8_t* record = GameFile_Range(offset, 8);
        const char* name = record ? GameFile_String(GameFile_U32(record)) : nullptr;
        // A missing name refuses the whole chunk, even though the earlier slots are already
        // filled.
        if (!name) return false;
        CScript* script = Script_SetSlot(static_cast<int32_t>(i), name);
        if (byIndex) {
            script->SetCodeIndex(GameFile_I32(record + 4));
        } else {
            const char* text = GameFile_String(GameFile_U32(record + 4));
            if (!text) return false;
            script->SetSourceText(text);
        }
    }
    return true;
}

bool TMLN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* /*image*/) {
    TimeLine_Init();
    if (!chunk || length < 4) return false;
    uint32_t count = GameFile_U32(chunk);
    if (4ull + 4ull * count > length) return false;
    TimeLine_InitTable(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        if (offset == 0) continue;
        const uint8_t* record = GameFile_Range(offset, 8);
        const char* name = record ? GameFile_String(GameFile_U32(record)) : nullptr;
        if (!name) return false;
        CTimeLine* timeline = TimeLine_SetSlot(static_cast<int32_t>(i), name);
        // The timeline body is parsed from its record offset within the whole image.
        if (!timeline->LoadFromChunk(GameFile_Image(), GameFile_Size(), offset)) return false;
    }
    return true;
}
