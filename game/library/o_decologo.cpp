// o_decologo: the decorative logo; drawn the default way.
#include "game/identity/identity.h"

GS_EVENT(o_decologo, PreCreate, 0) { F.call(bi::event_inherited); }
