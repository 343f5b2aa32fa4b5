// o_shader_drawbg: turns alpha blending back on from its Draw event, ending
// the stretch that o_shader_startofframe drew without blending.
#include "game/identity/identity.h"

GS_EVENT(o_shader_drawbg, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_shader_drawbg, Draw, 0) { F.call(bi::gpu_set_blendenable, 1); }

// Draw End.
GS_EVENT(o_shader_drawbg, DrawEnd) { F.call(bi::gpu_set_blendenable, 1); }
