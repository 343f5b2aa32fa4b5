// Save states: a snapshot of the running game (run state, global variables,
// cameras, the rooms with their instances, virtual buttons) in a byte
// buffer. Saving happens at once; a load is queued and applied at the start
// of the next game step, so that no instance is deleted while its events run.
#pragma once

#include <cstdint>

class IBuffer;

// The state's format version.
constexpr int32_t kSaveStateVersion = 852;

// Writes a state at the buffer's position.
void GameSave_WriteTo(IBuffer* buffer);
// game_save_buffer: false, with nothing written, when the handle names no buffer.
bool GameSave_Write(int32_t bufferHandle);
// game_save: writes a state into the save area under that name. The bytes
// go to a temporary file that is then renamed over the name, so a failed
// write leaves any earlier save whole. True when the file was written.
bool GameSave_WriteFile(const char* name);
// game_load: reads a state file (save area first, then the bundle) and queues it.
void GameLoad_QueueFile(const char* name);
// game_load_buffer: queues a buffer the game owns, read from its position
// when the state is applied.
void GameLoad_QueueBuffer(int32_t bufferHandle);
// Queues a buffer the caller keeps (as game_load_buffer does).
void GameLoad_QueueIBuffer(IBuffer* buffer);
// Applies the queued state, if any (start of the game step). The state is
// checked whole first: one that is cut short or malformed, or whose current
// room it does not hold, is refused and the running game (and a game
// buffer's position) stays exactly as it was. True when a state was applied.
bool GameLoad_Apply();
// Reads the run-state items; false when the version is not 852.
bool GameSave_Read(IBuffer* buffer);
// Forgets a queued state, freeing a file load's buffer.
void GameLoad_Reset();
// Whether a state waits to be applied.
bool GameLoad_Pending();

// Registers game_save, game_load, game_save_buffer and game_load_buffer.
void SaveState_RegisterBuiltins();
