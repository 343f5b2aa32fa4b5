#include "engine/vm/vm.h"

#include "engine/script/code.h"

#define STAND_IN

STAND_IN void VM_Init() {}

// Until the interpreter is built, bytecode runs nothing.
STAND_IN bool VM_Execute(VMBuffer*, DVObjectBase*, DVObjectBase*, CCode*, ScriptValue*, int32_t) { return false; }

// No handlers yet: a pre-decoded table holds null entries.
STAND_IN void* VM_HandlerForOpcode(uint32_t) { return nullptr; }
