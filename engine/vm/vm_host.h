// What the interpreter needs of the runner: the game file's string table,
// which the runner loads. The runner installs it with its providers; until
// then string pushes give "".
#pragma once

#include <cstdint>

struct VMHost {
    // Text `index` of the game file's string table, or null.
    const char* (*stringAt)(uint32_t index) = nullptr;
};

void VM_SetHost(const VMHost& host);
const VMHost& VM_GetHost();
