#include "engine/foundation/console.h"

#include <cstdarg>
#include <cstdio>

namespace {

// The consoles stay usable until the very end of the process: code that logs
// from a static destructor still finds a live object.
template <typename T>
union Immortal {
    constexpr Immortal() : value() {}
    ~Immortal() {}
    T value;
};

constinit Immortal<TConsole> s_MainConsole;
constinit Immortal<TConsole> s_DebugWritingConsole;
constinit Immortal<DummyConsole> s_DebugSilentConsole;

}  // namespace

tagIConsole* MainConsole = &s_MainConsole.value;
tagIConsole* DebugConsole = &s_DebugSilentConsole.value;

int TConsole::Output(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = std::vprintf(format, ap);
    va_end(ap);
    return n;
}

int DummyConsole::Output(const char*, ...) { return 0; }

void Console_SetDebugOutput(bool enabled) {
    DebugConsole = enabled ? static_cast<tagIConsole*>(&s_DebugWritingConsole.value)
                           : static_cast<tagIConsole*>(&s_DebugSilentConsole.value);
}
