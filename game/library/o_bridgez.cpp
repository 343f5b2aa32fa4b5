// o_bridgez: a bridge piece; the rest of its behaviour comes from o_bridgex.
#include "game/identity/identity.h"

GS_EVENT(o_bridgez, PreCreate, 0) { F.call(bi::event_inherited); }
