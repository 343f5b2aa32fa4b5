// Stand-ins for the interpreter's start-up, its entry and its opcode
// handlers until the interpreter is built (VM_Execute and
// VM_HandlerForOpcode are declared with the code objects). Each keeps its
// real name and is a plain definition: when the real one is built, delete
// the stand-in (the linker reports the duplicate otherwise).
#pragma once

// The interpreter's tables.
void VM_Init();
