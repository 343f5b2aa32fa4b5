// The script call stack: every compiled game function links a record into a
// process-wide list on entry and unlinks it on exit, so that a runtime error
// can name each active function and the line it was executing.
#pragma once

#include <cstdint>

struct StackTraceRecord {
    StackTraceRecord* previous;  // the caller's record
    const char* name;            // compiled function name, e.g. "krl_Script_pragma"
    int32_t line;                // source line being executed; negative = unknown
};

// Innermost record, null while no compiled function runs. Script code runs on
// the main thread only.
extern StackTraceRecord* g_StackTraceHead;

inline void StackTrace_Push(StackTraceRecord* record, const char* name, int32_t line) {
    record->previous = g_StackTraceHead;
    record->name = name;
    record->line = line;
    g_StackTraceHead = record;
}

inline void StackTrace_Pop(StackTraceRecord* record) { g_StackTraceHead = record->previous; }

// Pushes on construction and pops on destruction, so the record is unlinked
// on every exit of the function, including unwinding.
class StackTraceScope {
public:
    StackTraceScope(const char* name, int32_t line) { StackTrace_Push(&record_, name, line); }
    ~StackTraceScope() { StackTrace_Pop(&record_); }
    StackTraceScope(const StackTraceScope&) = delete;
    StackTraceScope& operator=(const StackTraceScope&) = delete;

    // Compiled code stores the line before each statement.
    void SetLine(int32_t line) { record_.line = line; }
    StackTraceRecord* Record() { return &record_; }

private:
    StackTraceRecord record_;
};
