// o_shader_startofframe: turns alpha blending off from its Draw event, so the
// layers drawn after it (up to o_shader_drawbg) draw without blending, and
// back on before the GUI is drawn.
#include "game/identity/identity.h"

GS_EVENT(o_shader_startofframe, PreCreate, 0) { F.call(bi::event_inherited); }

GS_EVENT(o_shader_startofframe, Draw, 0) { F.call(bi::gpu_set_blendenable, 0); }

// Draw End.
GS_EVENT(o_shader_startofframe, DrawEnd) { F.call(bi::gpu_set_blendenable, 0); }

// Draw GUI Begin.
GS_EVENT(o_shader_startofframe, DrawGuiBegin) { F.call(bi::gpu_set_blendenable, 1); }
