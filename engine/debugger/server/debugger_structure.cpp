// The game-structure upload (code, objects, scripts, names, rooms,
// timelines) and the debug side file, sent to a debugger that asks.
#include <cstring>

#include "engine/data/byte_buffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/net/debug_output.h"
#include "engine/debugger/debugger.h"
#include "engine/debugger/server/debugger_commands.h"
#include "engine/debugger/server/debugger_records.h"
#include "engine/debugger/server/debugger_state.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/script/object.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/script.h"
#include "engine/script/variable_names.h"
#include "engine/runner/debug_side_file.h"

namespace {

constexpr uint32_t kTagVersion = 0x5645525Fu;   // VER_
constexpr uint32_t kTagCode = 0x434F4445u;      // CODE
constexpr uint32_t kTagObjects = 0x4F424A5Fu;   // OBJ_
constexpr uint32_t kTagScripts = 0x53435254u;   // SCRT
constexpr uint32_t kTagNames = 0x46554E43u;     // FUNC
constexpr uint32_t kTagRooms = 0x43434F44u;     // CCOD
constexpr uint32_t kTagTimelines = 0x544D4C4Eu; // TMLN
constexpr uint32_t kStructureVersion = 9;
constexpr uint32_t kPlatformLinux = 6;
constexpr int32_t kLocalNameBase = 200000;

// Writes the header count from Code_ListCount rather than from the list walk. Each code object
// then follows in list order as its index, its name, and either its padded bytecode or a bare zero
// length. The running total `written` only feeds the console line, together with the buffer
// position at that point.
void WriteCodeSection(Buffer_Standard* b) {
    Dbg_U32(b, static_cast<uint32_t>(Code_ListCount()));
    int32_t written = 0;
    for (CCode* c = Code_ListHead(); c; c = c->next) {
        Dbg_U32(b, static_cast<uint32_t>(c->index));
        Debug_WriteString(b, c->name);
        // A code object that owns its block sends the bytecode; a function
        // body inside another code object's block sends size 0.
        if (c->bytecode && c->bytecode->bytes && c->parentOffset == 0) {
            Debug_WritePaddedBytes(b, c->bytecode->bytes, c->bytecode->size);
        } else {
            Dbg_U32(b, 0);
        }
        ++written;
    }
    MainConsole->Output("%d code buffers added (%d)\n", written, b->position);
}

void WriteScriptSection(Buffer_Standard* b) {
    // A zero placeholder is reserved here and patched at the end with the number of scripts
    // actually written. Null script slots are skipped, so Script_Count can be larger than the sent
    // count.
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    uint32_t n = 0;
    for (int32_t i = 0; i < Script_Count(); ++i) {
        CScript* script = Script_Get(i);
        if (!script) continue;
        // The index goes out as a u32, so a negative index such as -1 arrives as 0xFFFFFFFF. Only
        // a non-negative index is followed by the two addresses.
        const int32_t index = script->GetCodeIndex();
        Dbg_U32(b, static_cast<uint32_t>(index));
        if (index >= 0) {
            CCode* code = script->GetCode();
            const uint8_t* bytes = code && code->bytecode ? code->bytecode->bytes : nullptr;
            // Sends the block's start address and then the address parentOffset bytes into it.
            // Both are 0 when the code has no bytecode.
            Dbg_U64(b, reinterpret_cast<uint64_t>(bytes));
            Dbg_U64(b, bytes ? reinterpret_cast<uint64_t>(bytes + code->parentOffset) : 0);
        }
        Debug_WriteString(b, script->GetName());
        ++n;
    }
    Dbg_PatchU32(b, at, n);
}

// Sections are written in this order: builtin function names, builtin variable names (format 1
// only), named globals, named instance variables, locals groups, and the string table (format 1
// only). The global names sent here also reseed sentNames, which Debug_NeedGlobalName reads later.
void WriteNameSection(Buffer_Standard* b) {
    DebuggerState& s = Debugger_State();
    const int32_t builtins = Function_Count();
    Dbg_U32(b, static_cast<uint32_t>(builtins));
    for (int32_t i = 0; i < builtins; ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(i, &entry, &fn, &argc);
        // A call is made for every index, even one without an entry, so the i-th name written
        // stays paired with builtin function i.
        Debug_WriteString(b, entry ? entry->name : nullptr);
    }
    if (!Header_State().format2) {
        int32_t n = 0;
        while (Variable_GetBuiltinName(n) != nullptr && n < kBuiltinVariableLimit) ++n;
        Dbg_U32(b, static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n; ++i) Debug_WriteString(b, Variable_GetBuiltinName(i));
    }

    const int32_t globals = Code_Variable_GlobalListCount();
    // Gives one zero byte per global slot and clamps a negative count to an empty table. Slots
    // named below are then marked as already sent.
    s.sentNames.assign(static_cast<size_t>(globals > 0 ? globals : 0), 0);
    s.sentNamesExist = true;
    // Unnamed slots are skipped, so each entry carries its slot number. Example: 3 globals with
    // slot 1 unnamed gives n = 2, entries (0, name0) and (2, name2), and sentNames {1, 0, 1}.
    int32_t at = b->position;
    Dbg_U32(b, 0);
    uint32_t n = 0;
    for (int32_t slot = 0; slot < globals; ++slot) {
        const char* name = Code_Variable_GlobalName(slot);
        if (!name) continue;
        Dbg_S32(b, slot);
        Debug_WriteString(b, name);
        s.sentNames[static_cast<size_t>(slot)] = 1;
        ++n;
    }
    Dbg_PatchU32(b, at, n);

    at = b->position;
    Dbg_U32(b, 0);
    n = 0;
    const int32_t instanceSlots = Code_Variable_InstanceSlotCount();
    for (int32_t slot = 0; slot < instanceSlots; ++slot) {
        const char* name = Code_Variable_GetName(nullptr, kBindInstance, kUserVariableBase + slot);
        if (!name) continue;
        // The id sent is kUserVariableBase + slot, the same number passed to the name lookup.
        Dbg_S32(b, kUserVariableBase + slot);
        Debug_WriteString(b, name);
        ++n;
    }
    Dbg_PatchU32(b, at, n);

    // The code-locals groups: per code object with locals its name and the
    // names of its locals, numbered 200000 + j.
    const int32_t groups = Code_Variable_LocalsGroupCount();
    Dbg_U32(b, static_cast<uint32_t>(groups));
    for (int32_t g = 0; g < groups; ++g) {
        Debug_WriteString(b, Code_Variable_LocalsGroupCode(g));
        const int32_t locals = Code_Variable_LocalsGroupSize(g);
        Dbg_U32(b, static_cast<uint32_t>(locals));
        for (int32_t j = 0; j < locals; ++j) {
            // Local ids restart at 200000 in every group, so the first local of each group is
            // 200000. The preceding group name tells them apart.
            Dbg_S32(b, kLocalNameBase + j);
            Debug_WriteString(b, Code_Variable_LocalsGroupName(g, j));
        }
    }

    // A game file of format 1 also sends its string table.
    if (!Header_State().format2) {
        Debug_WriteStringTable(b);
    }
}

}  // namespace

// Writes a length prefix, the bytes, and then zero bytes up to a 4-byte boundary. For n = 5, 5 & 3
// = 1 and (4 - 1) & 3 = 3 zeros are added, 12 bytes in all; for n = 8 no padding is added. A
// negative n is written as an empty block.
void Debug_WritePaddedBytes(Buffer_Standard* b, const uint8_t* bytes, int32_t n) {
    if (n < 0) n = 0;
    Dbg_U32(b, static_cast<uint32_t>(n));
    Dbg_Bytes(b, bytes, n);
    static const uint8_t kZero[4] = {0, 0, 0, 0};
    Dbg_Bytes(b, kZero, (4 - (n & 3)) & 3);
}

// Returns true when a global's name should be sent. That is always the case for a negative slot, a
// slot above 99999, or any slot before the first structure upload. Otherwise each slot answers
// true once and false after that. Example: with a 10-entry table, slot 12 grows it to 76 entries,
// is marked, and returns true; asking again returns false.
bool Debug_NeedGlobalName(int32_t slot) {
    DebuggerState& s = Debugger_State();
    if (slot > 99999 || slot < 0 || !s.sentNamesExist) return true;
    if (static_cast<size_t>(slot) >= s.sentNames.size()) s.sentNames.resize(static_cast<size_t>(slot) + 64, 0);
    if (s.sentNames[static_cast<size_t>(slot)]) return false;
    s.sentNames[static_cast<size_t>(slot)] = 1;
    return true;
}

// Builds the whole packet from position 0, overwriting anything already in the buffer. The header
// is the magic, a length placeholder at offset 4, and the value 2; then each tag is followed by
// its section.
void Debug_SendGameStructure(dvSocket* connection, Buffer_Standard* b) {
    if (!b) return;
    b->position = 0;
    Dbg_U32(b, kDebugReplyMagic);
    Dbg_U32(b, 0);
    Dbg_U32(b, 2);
    Dbg_U32(b, kTagVersion);
    Dbg_U32(b, kStructureVersion);
    Dbg_U32(b, kPlatformLinux);
    Dbg_U32(b, kTagCode);
    WriteCodeSection(b);
    Dbg_U32(b, kTagObjects);
    Debug_WriteObjectSection(b);
    Dbg_U32(b, kTagScripts);
    WriteScriptSection(b);
    Dbg_U32(b, kTagNames);
    WriteNameSection(b);
    Dbg_U32(b, kTagRooms);
    Debug_WriteRoomSection(b);
    Dbg_U32(b, kTagTimelines);
    Debug_WriteTimelineSection(b);
    const int32_t length = b->position;
    // The patched length is the full packet size, header included.
    Dbg_PatchU32(b, 4, static_cast<uint32_t>(length));
    MainConsole->Output("Debug_SendGameStructure: packet size %d\n", length);
    Debug_Send(connection, b->data, length);
}

// Uses the same magic and length header as the structure packet. The side-file image is copied
// raw, with no length prefix or padding, so only the patched total marks its end. Example: a
// 100-byte image gives length 108, and no image gives a single zero word and length 12.
void Debug_SendDVDebug(dvSocket* connection, Buffer_Standard* b) {
    if (!b) return;
    b->position = 0;
    Dbg_U32(b, kDebugReplyMagic);
    Dbg_U32(b, 0);
    const int32_t n = static_cast<int32_t>(DebugSideFile_Get().size);
    const uint8_t* file = DebugSideFile_Get().image;
    if (file && n > 0) {
        Dbg_Bytes(b, file, n);
    } else {
        Dbg_U32(b, 0);
    }
    const int32_t length = b->position;
    Dbg_PatchU32(b, 4, static_cast<uint32_t>(length));
    MainConsole->Output("Debug_SendDVDebug: packet size %d\n", length);
    Debug_Send(connection, b->data, length);
}

// The thread is stopped first so it no longer polls the server while the server is being
// destroyed. The watch instance is deleted before the assignment that nulls its pointer. The final
// assignment also returns port to 6502 and empties sentNames, so the next upload starts its name
// tracking afresh.
void Debugger_Reset() {
    Debug_StopThread();
    DebugServer_Destroy();
    DebuggerState& s = Debugger_State();
    if (s.pingSocket >= 0) DebuggerDestroyIPSocket();
    Debug_ClearBreakpoints();
    delete s.watchInstance;
    s = DebuggerState{};
}
