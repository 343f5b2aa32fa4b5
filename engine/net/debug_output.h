// What the running game tells a connected remote debugger beyond the data it
// can inspect: the output queue of short messages (script messages, game
// events, graphics events), the console echo, and the pending error text;
// plus the debug_get_callstack builtin. Texts go into debugger replies as
// length-prefixed strings: u32 length + 1, the bytes and a zero byte.
#pragma once

#include <cstdint>

class IBuffer;

// Message kinds.
namespace DebugOutputKind {
constexpr int32_t Script = 1;
constexpr int32_t Game = 2;
constexpr int32_t Graphics = 4;
}  // namespace DebugOutputKind

// printf-style; adds one entry of at most 511 characters. With 4096 entries
// waiting the line is dropped and the overflow flag set.
void Debug_QueueOutput(int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// u16 count, then per entry u16 kind and the text; empties the queue.
void Debug_WriteOutputQueue(IBuffer* reply);
int32_t Debug_OutputCount();
bool Debug_OutputOverflow();
// The text of entry i (null outside the queue) and its kind.
const char* Debug_OutputText(int32_t i);
int32_t Debug_OutputKindAt(int32_t i);
// Frees the texts of all entries without emptying the queue (they read null).
void Debug_FreeQueueTexts();
// Empties the queue and frees the echo buffer (shut-down and tests).
void Debug_ResetOutput();

// Appends to the console echo (32768 bytes; a text that does not fit is dropped).
void Debug_EchoText(const char* text);
void Debug_WriteEchoText(IBuffer* reply);
// The error reporter sets the text while a debugger is connected.
void Debug_SetPendingError(const char* text);
void Debug_WritePendingError(IBuffer* reply);

// A length-prefixed string; null is written as "<null>".
void Debug_WriteString(IBuffer* reply, const char* text);
// Reads a u32 count, then that many bytes, into a new memory-manager text
// the caller frees. Null when the buffer holds fewer bytes than the count.
char* Debug_ReadString(IBuffer* request);

// Registers debug_get_callstack (0 arguments).
void Debug_RegisterCallstackBuiltin();
