#include "engine/vm/vm.h"

#include "engine/script/code.h"

void VM_Init() {}

// Until the interpreter is built, bytecode runs nothing.
bool VM_Execute(VMBuffer*, DVObjectBase*, DVObjectBase*, CCode*, ScriptValue*, int32_t) { return false; }

// No handlers yet: a pre-decoded table holds null entries.
void* VM_HandlerForOpcode(uint32_t) { return nullptr; }
