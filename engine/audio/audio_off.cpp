/*
 * Holds the -noaudio switch, which starts cleared.
 */
#include "engine/audio/audio_off.h"

bool Audio_Off = false;
