// The AL error codes, kept per thread and per context: a failing call
// records its code for the calling thread under the current context, and
// alGetError on that thread with that context current reads and clears it.
// Another thread's alGetError never sees or clears it.
#pragma once

#include <cstdint>

#include "engine/audio/mixer/al_types.h"

namespace zezurava {

struct ALCcontext;

// Records the code for the calling thread and writes the context's field.
void SetError(ALCcontext* context, ALenum code);
// The calling thread's last code under the context of that serial, cleared.
ALenum TakeError(uint64_t contextSerial);

}  // namespace zezurava
