// Input recording and playback ("-record" / "-playback"), and the per-step
// input update that serves them.
//
// A record file has no header: it is the plain sequence of step records, one
// per game step, each INPUT_RECORD_SIZE bytes holding the step state's fields
// from the last character to the mouse y in order, little-endian.
#pragma once

#include <cstdint>
#include <cstdio>

struct InputStepState;

constexpr uint32_t INPUT_RECORD_SIZE = 5086;

// Command-line settings. Both options share one path; the last one given
// names it. Reset clears both flags and the path.
void InputRecord_ResetOptions();
void InputRecord_SetRecord(const char* path);
void InputRecord_SetPlayback(const char* path);
// Takes the flags and the path from the parsed command line.
void InputRecord_ConfigureFromCommandLine();
bool InputRecord_IsRecording();
bool InputRecord_IsPlayingBack();

// Opens the file for the flags set (playback wins and clears the record
// flag); a file left open by an earlier pass is closed first.
void InputRecord_Open();
void InputRecord_Close();

// One step record to or from the open file; nothing when no file is open.
// Playback reads a whole record before touching the step state, so a short
// record at the end of the file changes nothing.
void IO_RecordFrame();
void IO_PlaybackFrame();

// The record layout on its own, for the file functions and their tests.
void InputRecord_Encode(const InputStepState& state, uint8_t out[INPUT_RECORD_SIZE]);
void InputRecord_Decode(const uint8_t in[INPUT_RECORD_SIZE], InputStepState& state);

// Start and end of a pass, and the once-per-step input update: clear the
// step marks, then play back one record or latch live input (and poll the
// gamepads), then record. IO_Init takes the record or playback settings
// from the command line and opens the file.
void IO_Init();
void IO_End();
void IO_Update();
