// The optional debug side file beside the game file: the game file's name
// with its last extension replaced by ".dvdebug", read from the bundle. Its
// chunks "DBGI" (debug information), "INST" (instance entries) and "SCPT"
// (script debug information) are kept for the code objects and the debugger.
//
// The debug information ("DBGI" data after its first 4 bytes) is a table
// indexed by code index: u32 entry count, then per entry {u32 source text
// offset, u32 debug record block offset}, both from the start of the side
// file, 0 for none. A source text is zero-terminated; a record block is a
// u32 word count followed by that many words, pairs of {code offset, text
// position}.
//
// The instance entries ("INST" data after its count) are the debugger's
// instance-code name list: per entry a u32 offset from the start of the side
// file to a zero-terminated name, in the order the placed instances with
// creation code appear over all rooms.
#pragma once

#include <cstdint>

struct DebugSideFile {
    uint8_t* image = nullptr;
    uint32_t size = 0;
    const uint8_t* debugInfo = nullptr;  // "DBGI" data + 4
    uint32_t debugInfoLength = 0;
    const uint8_t* instances = nullptr;  // "INST" entries after the count
    uint32_t instanceCount = 0;          // as the file says: check entries against instancesLength
    uint32_t instancesLength = 0;        // bytes after the count
    const uint8_t* scriptInfo = nullptr;  // "SCPT" data + 4
    uint32_t scriptInfoLength = 0;
};
// The side file read for this game (all null when there is none).
const DebugSideFile& DebugSideFile_Get();

// The side file's name for a game file name; false when the name has no '.'.
bool DebugSideFile_Name(const char* gameFile, char* out, int outSize);
// Reads the side file of the game file when the bundle has one.
void DebugSideFile_Load(const char* gameFile);
// Walks an image already in memory (takes ownership of a memory-manager block).
void DebugSideFile_Read(uint8_t* image, uint32_t size);
void DebugSideFile_Release();
