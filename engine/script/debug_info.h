// Source positions of running bytecode, and the bytecode listing.
//
// A code object's debug records map code offsets to positions (in code
// points) in its source text, in increasing code offset. The source text may
// hold "#line <name> <number>" directives that rename the code and restart
// the line count from the line after the directive.
#pragma once

#include <cstdint>

class VMBuffer;
struct tagIConsole;

struct DebugRecord {
    int32_t codeOffset;
    int32_t textPosition;
};

// The last record whose code offset is not above `offset`; null when there
// are no records or the first one is already above it.
const DebugRecord* DebugInfo_FindEntry(const VMBuffer* records, int32_t offset);
const DebugRecord* DebugInfo_FindEntry(const DebugRecord* records, int32_t sizeInBytes, int32_t offset);
// Source line of the record's position; -1 for a null record. With a
// "#line" directive before the position, `directiveName` (when given)
// receives a memory-manager copy of its name, which the caller frees.
int32_t DebugInfo_GetSourceLine(const DebugRecord* record, const char* text, char** directiveName);
// Text of that source line, in a per-thread buffer of at most 255 bytes that
// the next call overwrites; "<unknown source line>" for a null record.
const char* DebugInfo_GetLineText(const DebugRecord* record, const char* text);

// Names the listing prints for operands; unset entries print "".
struct ListingNames {
    const char* (*gameString)(int32_t index) = nullptr;      // string table of the game file
    const char* (*debuggerString)(int32_t index) = nullptr;  // the debugger's string table
};
void VM_SetListingNames(const ListingNames& names);

// One line per instruction of the code, handed to the console.
void VM_ListCode(const char* data, const VMBuffer* code, tagIConsole* console);
// Lists the instruction at `offset` and answers the offset of the next one.
// Operands that would run past `size` are not read.
int32_t VM_ListInstruction(const char* data, const uint8_t* bytes, int32_t size, int32_t offset,
                           tagIConsole* console);
