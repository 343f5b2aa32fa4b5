/*
 * Collects what the game sends a remote debugger and writes it into reply buffers: a capped queue
 * of formatted lines with their kinds and owned text copies, a console echo in one lazily
 * allocated fixed buffer, and a pending error pointer. Writing the queue, the echo or the error
 * empties it, so each reply carries only what arrived since the last. Strings travel as their
 * length including the zero byte, then one numeric write per byte, and Debug_ReadString reads that
 * form back.
 */
#include "engine/net/debug_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/script/ibuffer.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/script_value.h"
#include "engine/script/stack_trace.h"

namespace {

struct DebugOutputEntry {
    int32_t kind;
    char* text;
};

constexpr int32_t kQueueLimit = 4096;
constexpr uint32_t kEchoSize = 32768;

std::vector<DebugOutputEntry> g_Queue;
bool g_Overflow = false;
char* g_Echo = nullptr;
uint32_t g_EchoUsed = 0;
const char* g_PendingError = nullptr;

void WriteNumber(IBuffer* b, int32_t type, double v) {
    ScriptValue x = ScriptValue::Real(v);
    b->Write(type, &x);
}

}  // namespace

void Debug_QueueOutput(int32_t kind, const char* format, ...) {
    // The limit is checked before formatting, so a dropped line costs no formatting.
    if (static_cast<int32_t>(g_Queue.size()) >= kQueueLimit) {
        g_Overflow = true;
        return;
    }
    if (g_Queue.capacity() == 0) g_Queue.reserve(64);
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    line[sizeof line - 1] = '\0';
    // The entry owns this copy until the queue is written, its texts are freed or the output is
    // reset.
    char* text = String_Duplicate(line);
    g_Queue.push_back(DebugOutputEntry{kind, text});
}

void Debug_WriteOutputQueue(IBuffer* reply) {
    WriteNumber(reply, 3, static_cast<double>(g_Queue.size()));
    for (DebugOutputEntry& e : g_Queue) {
        WriteNumber(reply, 3, e.kind);
        Debug_WriteString(reply, e.text ? e.text : "");
        if (e.text) MM_FREE(e.text);
    }
    g_Queue.clear();
    g_Overflow = false;
}

int32_t Debug_OutputCount() { return static_cast<int32_t>(g_Queue.size()); }
bool Debug_OutputOverflow() { return g_Overflow; }

const char* Debug_OutputText(int32_t i) {
    if (i < 0 || i >= Debug_OutputCount()) return nullptr;
    return g_Queue[static_cast<size_t>(i)].text;
}

int32_t Debug_OutputKindAt(int32_t i) {
    if (i < 0 || i >= Debug_OutputCount()) return 0;
    return g_Queue[static_cast<size_t>(i)].kind;
}

void Debug_FreeQueueTexts() {
    for (DebugOutputEntry& e : g_Queue) {
        if (e.text) MM_FREE(e.text);
        // Nulled texts are written as empty strings by Debug_WriteOutputQueue and are not freed
        // again.
        e.text = nullptr;
    }
}

void Debug_ResetOutput() {
    Debug_FreeQueueTexts();
    g_Queue.clear();
    g_Queue.shrink_to_fit();
    g_Overflow = false;
    if (g_Echo) MM_FREE(g_Echo);
    g_Echo = nullptr;
    g_EchoUsed = 0;
    g_PendingError = nullptr;
}

void Debug_EchoText(const char* text) {
    if (!text) return;
    if (!g_Echo) {
        g_Echo = static_cast<char*>(MM_ALLOC(kEchoSize));
        g_Echo[0] = '\0';
        g_EchoUsed = 0;
    }
    const size_t n = std::strlen(text);
    // The zero byte is copied too, keeping the buffer terminated, while g_EchoUsed excludes it so
    // the next text overwrites it. Example: with 32760 used, a 6-byte text fits (sum 32766) and a
    // 7-byte one is dropped.
    if (g_EchoUsed + n > kEchoSize - 2) return;
    std::memcpy(g_Echo + g_EchoUsed, text, n + 1);
    g_EchoUsed += static_cast<uint32_t>(n);
}

void Debug_WriteEchoText(IBuffer* reply) {
    if (!g_Echo) {
        Debug_WriteString(reply, "");
        return;
    }
    Debug_WriteString(reply, g_Echo);
    g_EchoUsed = 0;
    g_Echo[0] = '\0';
}

// Only the pointer is kept, so the text must stay valid until it is written.
void Debug_SetPendingError(const char* text) { g_PendingError = text; }

void Debug_WritePendingError(IBuffer* reply) {
    if (g_PendingError) {
        Debug_WriteString(reply, g_PendingError);
        g_PendingError = nullptr;
    } else {
        Debug_WriteString(reply, "");
    }
}

void Debug_WriteString(IBuffer* reply, const char* text) {
    if (!text) text = "<null>";
    const size_t n = std::strlen(text);
    WriteNumber(reply, 5, static_cast<double>(n + 1));
    for (size_t i = 0; i <= n; ++i) WriteNumber(reply, 1, static_cast<uint8_t>(text[i]));
}

char* Debug_ReadString(IBuffer* request) {
    ScriptValue v;
    request->Read(5, &v);
    const double count = v.real;
    // A negative count also gives null, before any allocation; a fractional count is truncated and
    // 0 gives an empty text.
    if (count < 0 || count > static_cast<double>(request->BytesLeft())) return nullptr;
    const size_t n = static_cast<size_t>(count);
    char* text = static_cast<char*>(MM_ALLOC(n + 1));
    for (size_t i = 0; i < n; ++i) {
        request->Read(1, &v);
        text[i] = static_cast<char>(static_cast<uint8_t>(v.real));
    }
    text[n] = '\0';
    return text;
}

namespace {

void F_DebugGetCallstack(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    int32_t n = 0;
    for (StackTraceRecord* r = g_StackTraceHead; r != nullptr; r = r->previous) ++n;
    // The last element first, so the row is sized once.
    result.setUndefined();
    ScriptValue zero = ScriptValue::Real(0);
    // The array has n + 1 elements: one text per record, from the head along previous, then this 0
    // at index n.
    ScriptValue_SetElement(&result, &zero, n);
    int32_t k = 0;
    for (StackTraceRecord* r = g_StackTraceHead; r != nullptr; r = r->previous, ++k) {
        std::string text = r->name ? r->name : "";
        if (r->line >= 0) {
            text += ':';
            text += std::to_string(r->line + 1);
        }
        ScriptValue element;
        ScriptValue_MakeString(&element, text.c_str());
        ScriptValue_SetElement(&result, &element, k);
        ScriptValue_Free(&element);
    }
}

}  // namespace

void Debug_RegisterCallstackBuiltin() { Function_Register("debug_get_callstack", F_DebugGetCallstack, 0); }
