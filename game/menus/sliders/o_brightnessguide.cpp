// o_brightnessguide: the still calibration picture beside the brightness
// slider; the engine's default drawing draws it.
#include "game/identity/identity.h"

GS_EVENT(o_brightnessguide, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_brightnessguide, Create, 0) { F.me(bv::image_speed) = 0; }
