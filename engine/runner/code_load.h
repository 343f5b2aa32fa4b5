// Binding the game's code at load: the variable table ("VARI"), the function
// table ("FUNC"), the bytecode ("CODE"), the code-index lists ("GLOB",
// "KREN") and the compiled-code descriptor's own name references.
#pragma once

#include <cstdint>

// The variable counts in force (Variable_GlobalCount, Variable_InstanceCount).
#include "engine/instance/variable_access.h"

bool VARI_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool FUNC_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool CODE_PrepareBytecode(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool GLOB_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
bool KREN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// Before the chunk walk: sizes the variable tables from the descriptor,
// names the slots, resolves built-in variable references, creates the
// global object.
void Descriptor_BindNames();
// After the chunk walk: every variable reference gets its id and every
// builtin reference its registry id. An unresolved builtin ends the load.
void Descriptor_BindReferences();


// Rewrites one instruction word of the older opcode numbering.
uint32_t Code_RemapLegacyOpcode(uint32_t word);

// Creates the global object with that many slots (and, with the object-model
// flag, starts the collector's thread); releases it at the end of a pass.
void GlobalObject_Create(int32_t slotCount);
void GlobalObject_Release();

// Records that the file is corrupt; the chunk walk then fails. The message
// goes to the main console once.
void GameFile_ReportCorrupt(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool GameFile_IsCorrupt();
void GameFile_ClearCorrupt();
