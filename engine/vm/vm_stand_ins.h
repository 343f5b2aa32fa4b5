// Stand-in for the interpreter's start-up until the interpreter is built. It
// keeps its real name and is a weak definition.
#pragma once

// The interpreter's tables.
void VM_Init();
