// Log consoles: MainConsole always writes to standard output; DebugConsole
// is silent unless "-debugoutput" switched it on. Consoles take no lock of
// their own; messages from several threads interleave whole.
#pragma once

struct tagIConsole {
    virtual ~tagIConsole() = default;
    virtual bool Initialise() { return true; }
    // Formats and writes one message as it stands (no newline is added).
    virtual int Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// Writes to standard output; answers the number of characters written.
struct TConsole : tagIConsole {
    int Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

// Writes nothing.
struct DummyConsole : tagIConsole {
    int Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
};

extern tagIConsole* MainConsole;
extern tagIConsole* DebugConsole;

// Makes DebugConsole write like MainConsole (true) or stay silent (false).
void Console_SetDebugOutput(bool enabled);
