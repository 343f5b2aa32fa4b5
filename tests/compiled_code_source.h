// Makes a test's table of compiled functions the code source, as a game with
// compiled code has it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/script/code.h"
#include "engine/script/compiled_code.h"

template <size_t N>
inline void UseCompiledFunctions(const CompiledFunction (&functions)[N]) {
    CodeSource source;
    source.useCompiled = true;
    source.functions = functions;
    source.functionCount = static_cast<int32_t>(N);
    Code_SetSource(source);
}
