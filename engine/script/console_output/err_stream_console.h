// A console whose output is appended to its own growing text; the error
// reporter builds its report in two of them.
#pragma once

#include <cstdint>

#include "engine/foundation/console.h"

class TErrStreamConsole : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    int Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Append(const char* text);
    const char* Text() const { return text_ != nullptr ? text_ : ""; }

private:
    char* text_ = nullptr;
    int32_t length_ = 0;
    int32_t capacity_ = 0;
};
