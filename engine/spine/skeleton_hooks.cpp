// The engine's side of the skeletal-animation runtime's calls into it.
#include "engine/spine/runtime/extension.h"

char* SkeletonHook_ReadFile(const char* path, int32_t* length) { return Spine_ReadFile(path, length); }
