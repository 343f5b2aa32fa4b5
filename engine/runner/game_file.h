// The game data file: a "FORM" container of tagged chunks read whole into
// memory. Strings and tables inside the image are used in place, so the image
// stays loaded (and never changes size) while resources point into it.
//
// Chunk readers all have one shape: they get the chunk's data, its length and
// the start of the whole file image (offsets inside chunks count from there).
// A reader answers false when the chunk is malformed; the load then fails.
// Readers must check every offset and count they read against the image with
// the GameFile_* helpers below before following it.
#pragma once

#include <cstdint>

#include "engine/script/compiled_code.h"
#include "engine/script/script.h"

using ChunkReader = bool (*)(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// Readers of the script-runtime chunks (scripts, timelines, options, languages).
bool SCPT_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool TMLN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool OPTN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool LANG_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// ---------------------------------------------------------------------------
// The loaded image.

// Makes `data` (size bytes, owned by the caller or by the memory manager) the
// current game image. Nothing is parsed.
void GameFile_SetImage(uint8_t* data, uint32_t size);
uint8_t* GameFile_Image();
uint32_t GameFile_Size();

// True when p lies inside the loaded image (base <= p <= end).
bool GameFile_Contains(const void* p);

// Pointer to `size` bytes at `offset` from the start of the image, or null
// when any of them lies outside it.
const uint8_t* GameFile_Range(uint32_t offset, uint64_t size);

// The zero-terminated text at `offset`, or null when the offset is 0, lies
// outside the image, or the text runs off its end.
const char* GameFile_String(uint32_t offset);

// Little-endian reads from a pointer the caller has already bounds-checked.
inline uint32_t GameFile_U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t GameFile_I32(const uint8_t* p) { return static_cast<int32_t>(GameFile_U32(p)); }
inline uint16_t GameFile_U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint64_t GameFile_U64(const uint8_t* p) {
    return static_cast<uint64_t>(GameFile_U32(p)) | (static_cast<uint64_t>(GameFile_U32(p + 4)) << 32);
}

// Reads the u32 at byte `index`*4 past `chunk`, refusing to read beyond
// `length` bytes of it. Answers false when out of range.
bool GameFile_ChunkU32(const uint8_t* chunk, uint32_t length, uint32_t index, uint32_t* out);

// ---------------------------------------------------------------------------
// Whole-file load and the chunk passes.

// True once the image passed the container check ("FORM"/"MROF" tag and a
// length equal to the file size - 8).
bool GameFile_IsValidContainer(const uint8_t* image, uint32_t size);

// Finds, logs and reads the game file, "options.ini" beside it and the debug
// side file. A file that cannot be read or does not begin with "FORM" (or
// "MROF") shows "Unable to find game!!: %s" and ends the process with code 1
// (or the game, when another game launched this pass); the answer is then
// false.
bool RunnerLoadGame(const char* gameFileName);
// The name of the first game file this process loaded (the game a later
// hand-over returns to), or null before any was loaded.
const char* GameFile_CurrentGame();

// First pass: header, CODE, STRG, VARI. False when a chunk it reads is
// corrupt, or when a "FORM" file's length disagrees with its size (no chunk
// is read then); the chunk walk then fails too.
bool Code_Load(uint8_t* image, uint32_t size);

// Second pass: every chunk in file order to its reader. False when a chunk
// id is unknown or a reader refused its chunk.
bool LoadGameData();

// Forgets the image and what points into it.
void GameData_Release();

// After a fatal load message: ends the game when another game launched this
// pass, otherwise the process with code 1. Tests may install an exit hook that
// is called instead of ending the process.
void GameFile_EndAfterFatal();
using GameFileExitHook = void (*)(int status);
void GameFile_SetExitHook(GameFileExitHook hook);

// The compiled-code descriptor of the current load: RunnerLoadGame takes the
// executable's compiled game unless one was set for this load (tests set
// their own before loading; GameData_Release forgets it).
CompiledCodeDescriptor* GameFile_Descriptor();
void GameFile_SetDescriptor(const CompiledCodeDescriptor& descriptor);
// The game compiled into the executable, handed over once by its main
// (through Runner_Main) and kept for every pass of the restart loop. Without
// it a load has no compiled functions.
void GameFile_SetCompiledGame(const CompiledCodeDescriptor& descriptor);

// True once Code_Load met a "CODE" chunk.
extern bool g_GameFileHasCode;
// The runner executes compiled functions (the bytecode path is unused).
extern bool g_UseCompiledCode;

// The remembered "TPAG" chunk (for the texture-page loader).
extern const uint8_t* g_TPAGChunk;
extern uint32_t g_TPAGLength;

// "STRG": string count and the table of u32 string offsets.
extern uint32_t g_StringCount;
extern const uint8_t* g_StringOffsets;

// "GLOB" and "KREN": code indices run once on the global object at script
// preparation and at game end. The "GLOB" list belongs to the scripts
// (engine/script/script.cpp), which run it.
extern CodeIndexList g_GlobalInitCode;
extern CodeIndexList g_GameEndCode;
