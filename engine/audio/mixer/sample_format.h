// The sample formats the mixer knows: channels and bytes per sample of each
// code, and which of them alBufferData accepts.
#pragma once

#include "engine/audio/mixer/al_types.h"

namespace zezurava {

// Channels of a format; 0 for an unknown code.
int ALu_FormatChannels(ALenum format);
// Bytes per sample of one channel (8 for the double formats); 0 for an
// unknown code.
int ALu_FormatBytes(ALenum format);
// The mono and stereo formats of 8, 16, 32 and 64 bits.
bool FormatAcceptedByBufferData(ALenum format);

}  // namespace zezurava
