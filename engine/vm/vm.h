// The bytecode interpreter.
#pragma once

#include <cstdint>

// The interpreter's tables.
void VM_Init();
