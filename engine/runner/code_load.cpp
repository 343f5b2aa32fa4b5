/*
 * Binds the game file's compiled code at load time by rewriting reference words in place in the
 * loaded file image. VARI_Load and FUNC_Load walk each name's chain of references and write in its
 * variable slot or function id. CODE_PrepareBytecode renumbers old-layout opcodes, and GLOB_Load
 * and KREN_Load read code-index lists. Descriptor_BindNames runs before the chunk walk and
 * Descriptor_BindReferences after it. Any reader can set the sticky corrupt flag, which stays set
 * until GameFile_ClearCorrupt.
 */
#include "engine/runner/code_load.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/runner/game_file.h"
#include "engine/foundation/game_header.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/variable_names.h"

namespace {

// Sticky across chunks: set by GameFile_ReportCorrupt, cleared only by GameFile_ClearCorrupt, so
// only the first report of a pass reaches the console.
bool g_Corrupt = false;

// The id that "arguments" has under the object model.
constexpr int32_t kArgumentsId = 10000000;

// Shared by FUNC_Load and Descriptor_BindReferences: shows a fatal error box, then ends the game
// once that fatal error is done.
void UnresolvedFunction(const char* name) {
    char message[1024];
    std::snprintf(message, sizeof message, "Error on load\nUnable to find function %s\n", name);
    Error_Show(message, true);
    GameFile_EndAfterFatal();
}

// Walks a reference chain of n references from `first` (a file offset) and
// writes `value` into each reference word: the whole word for functions,
// the low 28 bits (top 4 kept) for variables. False when a reference lies
// outside the image.
bool PatchChain(uint32_t first, uint32_t n, int32_t value, bool variable) {
    // Each reference is an 8-byte-or-longer instruction whose second word both holds the link to
    // the next reference and receives the value.
    uint8_t* image = GameFile_Image();
    const uint32_t size = GameFile_Size();
    if (n == 0) return true;
    // Every reference is an instruction of at least 8 bytes.
    if (n > size / 8) return false;
    // Signed 64-bit so that a negative link cannot wrap before the range check.
    int64_t pos = first;
    for (uint32_t i = 0; i < n; ++i) {
        // Rejects references before offset 8 or whose 8 bytes would pass the image end; words
        // patched before this are left patched.
        if (pos < 8 || pos + 8 > size) return false;
        uint8_t* word = image + pos + 4;
        uint32_t w = GameFile_U32(word);
        int64_t distance;
        uint32_t patched;
        if (variable) {
            // The low 28 bits are sign-extended. For example, w = 0x2FFFFFF8 gives a distance of
            // -8 and keeps 0x2 in the top nibble.
            distance = static_cast<int32_t>((w & 0x0FFFFFFFu) << 4) >> 4;
            patched = (w & 0xF0000000u) | (static_cast<uint32_t>(value) & 0x0FFFFFFFu);
        } else {
            distance = static_cast<int32_t>(w);
            patched = static_cast<uint32_t>(value);
        }
        word[0] = static_cast<uint8_t>(patched);
        word[1] = static_cast<uint8_t>(patched >> 8);
        word[2] = static_cast<uint8_t>(patched >> 16);
        word[3] = static_cast<uint8_t>(patched >> 24);
        // The link is relative to this reference's start, so a chain may run forwards or
        // backwards.
        pos += distance;
    }
    return true;
}

// Frees out's old index array only after the count has passed the check; a zero count leaves
// indices null.
bool ReadIndexList(const uint8_t* chunk, uint32_t length, const char* id, CodeIndexList* out) {
    uint32_t count;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) {
        GameFile_ReportCorrupt("%s chunk lists more code indices than it holds", id);
        return false;
    }
    if (out->indices) MM_FREE(out->indices);
    out->indices = nullptr;
    out->count = static_cast<int32_t>(count);
    if (count > 0) {
        out->indices = static_cast<int32_t*>(MM_ALLOC(sizeof(int32_t) * count));
        for (uint32_t i = 0; i < count; ++i) out->indices[i] = GameFile_I32(chunk + 4 + 4 * i);
    }
    return true;
}

// Checks every entry up to i for null, so it answers null when the null-terminated list is shorter
// than i + 1.
const char* RefName(CompiledNameRef** refs, int32_t i) {
    if (!refs) return nullptr;
    for (int32_t k = 0; k <= i; ++k)
        if (!refs[k]) return nullptr;
    return refs[i]->name;
}

}  // namespace

void GameFile_ReportCorrupt(const char* format, ...) {
    char text[512];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    // Only the first message of a pass is printed; later reports just keep the flag set.
    if (!g_Corrupt) MainConsole->Output("Corrupt game file: %s\n", text);
    g_Corrupt = true;
}

bool GameFile_IsCorrupt() { return g_Corrupt; }
void GameFile_ClearCorrupt() { g_Corrupt = false; }

bool VARI_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    // Chunks under 32 bytes are rejected in both layouts, without a corrupt report.
    if (length < 32) return false;
    const bool objectModel = Header_State().objectModel;
    // New layout: a 12-byte header of global, instance and local counts, then 20-byte entries of
    // name offset, type, id, reference count and first reference.
    if (Header_State().newCodeLayout) {
        int32_t globals = GameFile_I32(chunk);
        int32_t instances = GameFile_I32(chunk + 4);
        int32_t locals = GameFile_I32(chunk + 8);
        // A zero instance count is read as 2.
        if (instances == 0) instances = 2;
        // Slot counts beyond what a file of this size could name are corrupt.
        const int32_t limit = static_cast<int32_t>(GameFile_Size() / 4) + 1024;
        if (globals < 0 || instances < 0 || globals > limit || instances > limit) {
            GameFile_ReportCorrupt("VARI chunk gives %d global and %d instance variables", globals, instances);
            return false;
        }
        g_GlobalVariableCount = globals;
        g_InstanceVariableCount = instances;
        Code_Variable_Init(globals, instances);
        DebugConsole->Output("got %d global variables\n", globals);
        DebugConsole->Output("got %d instance variables\n", instances);
        DebugConsole->Output("got %d local variables\n", locals);
        // Binds "arguments" before any entry, so its fixed id is in place even when the chunk does
        // not list it.
        if (objectModel) Code_Variable_Bind("arguments", kBindInstance, kArgumentsId);
        for (uint64_t pos = 12; pos + 20 <= length; pos += 20) {
            const uint8_t* e = chunk + pos;
            uint32_t nameOffset = GameFile_U32(e);
            // A zero name offset ends the entry list before the chunk's end.
            if (nameOffset == 0) break;
            const char* name = GameFile_String(nameOffset);
            if (!name) {
                GameFile_ReportCorrupt("VARI entry names no text (offset %u)", nameOffset);
                return false;
            }
            int32_t type = GameFile_I32(e + 4);
            int32_t id = GameFile_I32(e + 8);
            uint32_t refs = GameFile_U32(e + 12);
            uint32_t first = GameFile_U32(e + 16);
            // An entry whose id is kBindLookup always binds by lookup, whatever its stored type.
            // Under the object model, an entry named "arguments" is forced to the fixed instance
            // id.
            if (id == kBindLookup) {
                type = kBindLookup;
            } else if (objectModel && std::strcmp(name, "arguments") == 0) {
                type = kBindInstance;
                id = kArgumentsId;
            }
            int32_t slot = Code_Variable_Bind(name, type, id);
            if (slot < 0) {
                Error_Runtime("Error on load\nUnable to find variable %s\n", name);
                GameFile_EndAfterFatal();
                return false;
            }
            if (!PatchChain(first, refs, slot, true)) {
                GameFile_ReportCorrupt("references of variable %s lie outside the file", name);
                return false;
            }
        }
    } else {
        // Old layout: 12-byte entries of name offset, reference count and first reference; each
        // name gets a slot through FindOrAdd, and any trailing bytes are ignored.
        for (uint64_t pos = 0; pos + 12 <= length; pos += 12) {
            const uint8_t* e = chunk + pos;
            const char* name = GameFile_String(GameFile_U32(e));
            if (!name) {
                GameFile_ReportCorrupt("VARI entry names no text (offset %u)", GameFile_U32(e));
                return false;
            }
            int32_t slot = Code_Variable_FindOrAdd(name);
            if (slot < 0) {
                char message[1024];
                std::snprintf(message, sizeof message, "Error on load\nUnable to find variable %s\n", name);
                Error_Show(message, true);
                GameFile_EndAfterFatal();
                return false;
            }
            if (!PatchChain(GameFile_U32(e + 8), GameFile_U32(e + 4), slot, true)) {
                GameFile_ReportCorrupt("references of variable %s lie outside the file", name);
                return false;
            }
        }
    }
    return true;
}

bool FUNC_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image) {
    const bool newLayout = Header_State().newCodeLayout;
    uint64_t count;
    uint64_t start = 0;
    if (newLayout) {
        uint32_t n;
        // New layout: a count word, then 12-byte entries of name offset, reference count and first
        // reference, then the code-locals list.
        if (!GameFile_ChunkU32(chunk, length, 0, &n) || n > (length - 4) / 12) {
            GameFile_ReportCorrupt("FUNC chunk lists more functions than it holds");
            return false;
        }
        count = n;
        start = 4;
    } else {
        // The old layout has no count; trailing bytes short of a whole entry are ignored.
        count = length / 12;
    }
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = chunk + start + 12 * i;
        const char* name = GameFile_String(GameFile_U32(e));
        if (!name) {
            GameFile_ReportCorrupt("FUNC entry names no text (offset %u)", GameFile_U32(e));
            return false;
        }
        int32_t id = -1;
        if (!Function_Find(name, &id) || id < 0) {
            UnresolvedFunction(name);
            return false;
        }
        // Functions get the whole reference word, unlike variables, which keep the top four bits.
        if (!PatchChain(GameFile_U32(e + 8), GameFile_U32(e + 4), id, false)) {
            GameFile_ReportCorrupt("references of function %s lie outside the file", name);
            return false;
        }
    }
    if (newLayout) {
        uint64_t at = start + 12 * count;
        // The code-locals list starts right after the last function entry and takes the rest of
        // the chunk.
        if (!Code_Variable_LoadLocals(chunk + at, static_cast<uint32_t>(length - at), image, GameFile_Size())) {
            GameFile_ReportCorrupt("FUNC chunk's code-locals list is truncated or names no text");
            return false;
        }
    }
    return true;
}

// The opcode is in bits 24 to 28. Old 1 to 16 gain 4, 23 to 30 lose 1, and 0 and 31 stay. Old 17
// to 22 all become 21, with old - 16 stored in bits 8 to 15; for example, old 18 gives 21 with 2
// in that byte.
uint32_t Code_RemapLegacyOpcode(uint32_t word) {
    uint32_t old = (word >> 24) & 0x1F;
    uint32_t now = old;
    uint32_t kind = 0;
    if (old >= 1 && old <= 16) {
        now = old + 4;
    } else if (old >= 17 && old <= 22) {
        now = 21;
        kind = old - 16;
    } else if (old >= 23 && old <= 30) {
        now = old - 1;
    }
    word = (word & ~0x1F000000u) | (now << 24);
    if (kind) word = (word & ~0x0000FF00u) | (kind << 8);
    return word;
}

bool CODE_PrepareBytecode(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    // New-layout bytecode needs no renumbering.
    if (Header_State().newCodeLayout) return true;
    static const uint8_t kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
    uint32_t count;
    if (!GameFile_ChunkU32(chunk, length, 0, &count) || count > (length - 4) / 4) {
        GameFile_ReportCorrupt("CODE chunk lists more entries than it holds");
        return false;
    }
    uint8_t* image = GameFile_Image();
    const uint32_t size = GameFile_Size();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = GameFile_U32(chunk + 4 + 4 * i);
        // A zero offset marks an entry with no code.
        if (offset == 0) continue;
        if (!GameFile_Range(offset, 8)) {
            GameFile_ReportCorrupt("CODE entry %u lies outside the file", i);
            return false;
        }
        // Each entry's record holds its byte count at +4, and its code starts at +8.
        uint32_t bytes = GameFile_U32(image + offset + 4);
        uint64_t begin = offset + 8ull;
        if (bytes > size - begin) {
            GameFile_ReportCorrupt("CODE entry %u runs past the end of the file", i);
            return false;
        }
        uint64_t end = begin + bytes;
        for (uint64_t pc = begin; pc + 4 <= end;) {
            uint8_t* p = image + pc;
            uint32_t word = Code_RemapLegacyOpcode(GameFile_U32(p));
            p[0] = static_cast<uint8_t>(word);
            p[1] = static_cast<uint8_t>(word >> 8);
            p[2] = static_cast<uint8_t>(word >> 16);
            p[3] = static_cast<uint8_t>(word >> 24);
            pc += 4;
            // Bit 30 marks an instruction with an operand, sized by table entry (bits 16 to 19).
            // The remap leaves those bits alone, and operand bytes are stepped over without being
            // rewritten.
            if (word & 0x40000000u) pc += kOperandSize[(word >> 16) & 0xF];
        }
    }
    return true;
}

bool GLOB_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    // Works on a copy of the current list. ReadIndexList frees its old indices, and the result is
    // stored back even when the read fails, in which case the list is unchanged.
    CodeIndexList list = Script_GlobalInitCode();
    const bool read = ReadIndexList(chunk, length, "GLOB", &list);
    Script_SetGlobalInitCode(list);
    return read;
}

bool KREN_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    return ReadIndexList(chunk, length, "KREN", GameFile_GameEndCode());
}

void Descriptor_BindNames() {
    CompiledCodeDescriptor* d = GameFile_Descriptor();
    // The descriptor's positive counts are taken only while no global object exists; otherwise the
    // counts in force are kept.
    if (!GC_GetGlobalObject()) {
        if (d->globalVariableCount > 0) g_GlobalVariableCount = d->globalVariableCount;
        if (d->instanceVariableCount > 0) g_InstanceVariableCount = d->instanceVariableCount;
    }
    Code_Variable_Init(g_GlobalVariableCount, g_InstanceVariableCount);
    for (int32_t i = 0; i < g_InstanceVariableCount; ++i) {
        // Instance and global slots are both named from the same reference list by index, each
        // stopping at its first missing name.
        const char* name = RefName(d->variableRefs, i);
        if (!name) break;
        Code_Variable_Bind(name, kBindInstance, i);
    }
    for (int32_t i = 0; i < g_GlobalVariableCount; ++i) {
        const char* name = RefName(d->variableRefs, i);
        if (!name) break;
        Code_Variable_AddGlobalName(name);
    }
    if (d->variableRefs) {
        for (CompiledNameRef** r = d->variableRefs; *r; ++r)
            if ((*r)->id == -1) (*r)->id = Variable_FindBuiltin((*r)->name);
    }
    // The global object gets as many slots as the larger of the two counts.
    int32_t slots = g_GlobalVariableCount > g_InstanceVariableCount ? g_GlobalVariableCount : g_InstanceVariableCount;
    GlobalObject_Create(slots);
}

void Descriptor_BindReferences() {
    CompiledCodeDescriptor* d = GameFile_Descriptor();
    if (d->variableRefs) {
        // Every variable reference is overwritten with its FindOrAdd slot, including any id set
        // earlier by Descriptor_BindNames.
        for (CompiledNameRef** r = d->variableRefs; *r; ++r) (*r)->id = Code_Variable_FindOrAdd((*r)->name);
    }
    if (d->builtinRefs) {
        for (CompiledNameRef** r = d->builtinRefs; *r; ++r) {
            int32_t id = -1;
            // The first unresolved builtin is set to -1 and ends the load; the references after it
            // are left as they were.
            if (!Function_Find((*r)->name, &id) || id < 0) {
                (*r)->id = -1;
                UnresolvedFunction((*r)->name);
                return;
            }
            (*r)->id = id;
        }
    }
}

void GlobalObject_Create(int32_t slotCount) {
    // The collector's four generation records, then the global object: slots
    // in a property map, no prototype. It keeps the plain object kind: kind 3
    // is the method value's, whose release deletes it as one.
    GC_Init(Header_State().objectModel);
    DVObjectBase* global = DVObjectBase_Alloc(static_cast<uint32_t>(slotCount), ValueKind::Unset, false);
    global->prototype = nullptr;
    GC_SetGlobalObject(global);
    if (Header_State().objectModel && !GC_ThreadRunning()) GC_StartThread();
}

void GlobalObject_Release() {
    // Stops the collector's thread before the global object it may use is detached and freed.
    if (GC_ThreadRunning()) GC_StopThread();
    DVObjectBase* global = GC_GetGlobalObject();
    GC_SetGlobalObject(nullptr);
    DVObjectBase_Free(global, false);
}
