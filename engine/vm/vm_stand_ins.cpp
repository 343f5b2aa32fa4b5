#include "engine/vm/vm_stand_ins.h"

__attribute__((weak)) void VM_Init() {}
