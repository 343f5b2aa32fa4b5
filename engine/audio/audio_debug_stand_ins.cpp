// Stand-ins for the audio debug displays, until the overlay hands the audio
// area its drawing services.
#include "engine/audio/audio.h"

#define STAND_IN

STAND_IN void Audio_DrawDebug() {}
STAND_IN void Audio_DrawSyncDebug() {}
