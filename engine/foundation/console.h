// Log consoles: MainConsole always writes to standard output; DebugConsole
// is silent unless "-debugoutput" switched it on.
#pragma once

struct tagIConsole {
    virtual ~tagIConsole() = default;
    virtual bool Initialise() { return true; }
    virtual int Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

extern tagIConsole* MainConsole;
extern tagIConsole* DebugConsole;
