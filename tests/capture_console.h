// A console for tests that keeps everything written to it as one text.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>

#include "engine/foundation/console.h"

namespace test_support {

// Gathers every formatted Output call into one string, text, so that a test can look for messages
// afterwards with Has. Each message is measured with a null vsnprintf and then formatted straight
// into the string's tail.
struct CaptureConsole : tagIConsole {
    int Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        va_list again;
        // The measuring vsnprintf uses up args, so a copy is kept for the real write.
        va_copy(again, args);
        const int n = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        if (n > 0) {
            const size_t start = text.size();
            // The extra byte holds the NUL that vsnprintf writes; the next resize drops it.
            text.resize(start + static_cast<size_t>(n) + 1);
            std::vsnprintf(text.data() + start, static_cast<size_t>(n) + 1, format, again);
            text.resize(start + static_cast<size_t>(n));
        }
        va_end(again);
        return n;
    }
    bool Has(const std::string& s) const { return text.find(s) != std::string::npos; }

    std::string text;
};

}  // namespace test_support
