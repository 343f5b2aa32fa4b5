// The graphics device layer as the rest of the engine sees it: start-up and
// shut-down, frames, the shared vertex batch, textures and texture pages,
// their drawing, surfaces, shaders, matrices and render states. Each part has
// a header of its own, included here for callers that use several of them;
// the OpenGL device itself (engine/gfx/gl) is private to the area.
#pragma once

#include <cstdint>

#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/device.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_draw.h"
#include "engine/gfx/vertex_batch.h"

// Builtin families: vertex formats and buffers, GIF files (shaders:
// shader_resource.h, display: display.h; the gpu_* state builtins belong to
// the 3D family of engine/draw).
void InitVertexFormatFunctions();
void InitVertexBufferFunctions();
void InitGifFunctions();
