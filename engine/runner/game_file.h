// The game data file: finding and reading it, and the two chunk passes over it.
#pragma once

#include <cstdint>

#include "engine/foundation/game_image.h"
#include "engine/gfx/texture_chunk.h"  // the remembered "TPAG" chunk

#include "engine/script/compiled_code.h"
#include "engine/script/script.h"


// Readers of the script-runtime chunks (scripts, timelines, options, languages).
bool SCPT_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool TMLN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool OPTN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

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
// As GameData_Release, but keeps the image and the header: the lifecycle
// table lets them go last of the game's state (the foundation area's entry),
// after the resources read from the image and the finalisers that consult
// the header.
void GameData_ReleaseTables();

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

// Whether Code_Load met a "CODE" chunk (GameData_ReleaseTables clears it).
bool GameFile_HasCode();
void GameFile_MarkHasCode();
// The runner executes compiled functions (the bytecode path is unused).
bool GameFile_UsesCompiledCode();
void GameFile_SetUseCompiledCode(bool value);

// "STRG": string count and the table of u32 string offsets.
uint32_t GameFile_StringCount();
void GameFile_SetStringCount(uint32_t value);
const uint8_t* GameFile_StringOffsets();
void GameFile_SetStringOffsets(const uint8_t* value);

// "KREN": code indices run once on the global object at game end, by
// Run_GameEnd, and freed with the tables. The "GLOB" list (run at script
// preparation) belongs to the scripts (Script_GlobalInitCode,
// engine/script/script.cpp).
CodeIndexList* GameFile_GameEndCode();
