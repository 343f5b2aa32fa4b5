// The generational garbage collector of script objects.
#pragma once

struct DVObjectBase;

// The container an object reference is being stored into (null: a root).
DVObjectBase* GC_CurrentContext();
void GC_WriteBarrier(DVObjectBase* container, DVObjectBase* object);
