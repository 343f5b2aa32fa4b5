// The bytecode interpreter.
#pragma once

#include <cstdint>

// The interpreter's tables.
void VM_Init();

class CCode;
struct DVObjectBase;
struct ScriptValue;
class VMBuffer;

// The interpreter's entry (bytecode runs) and its handler for an opcode;
// Runner_InstallProviders hands both to the code objects (Code_SetInterpreter).
bool VM_Execute(VMBuffer* buffer, DVObjectBase* self, DVObjectBase* other, CCode* code, ScriptValue* result,
                int32_t argument);
void* VM_HandlerForOpcode(uint32_t opcode);
