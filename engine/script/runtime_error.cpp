// Stand-in until the full reporter lands: prints the message and exits 1.
#include "engine/script/runtime_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void Error_Runtime(const char* format, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    Error_Report(buf, true);
    std::exit(1);
}

void Error_Report(const char* message, bool fatal) { Error_Show(message, fatal); }

void Error_Show(const char* text, bool) { std::printf("ERROR!!! :: %s\n", text ? text : ""); }
