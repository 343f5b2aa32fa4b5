// Stand-in until the collector lands.
#include "engine/script/gc.h"

DVObjectBase* GC_CurrentContext() { return nullptr; }
void GC_WriteBarrier(DVObjectBase*, DVObjectBase*) {}
