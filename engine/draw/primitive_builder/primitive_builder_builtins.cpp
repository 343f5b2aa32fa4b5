// The builtins of the 2D primitive builder.
#include "engine/draw/draw_builtins.h"
#include "engine/draw/primitive_builder/primitive_builder.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace {

// The plain begin passes -1, so no texture is used and the shared entry is cleared.
BUILTIN_FUNCTION(F_DrawPrimitiveBegin) { DrawPrim_Begin(DVGI32(args, 0), -1); }

BUILTIN_FUNCTION(F_DrawPrimitiveBeginTexture) {
    const int32_t kind = DVGI32(args, 0);
    // The texture argument is taken as a pointer or a number and passed on as 64 bits, so a page
    // id or an entry value both reach PrimitiveTexture_Resolve.
    DrawPrim_Begin(kind, DVGPtrOrInt(args, 1));
}

BUILTIN_FUNCTION(F_DrawVertex) { DrawPrim_Vertex(DVGF(args, 0), DVGF(args, 1)); }

// Scripts give x, y, colour, then alpha, but the builder takes the colour first.
BUILTIN_FUNCTION(F_DrawVertexColour) {
    DrawPrim_VertexColour(static_cast<uint32_t>(DVGI32(args, 2)), DVGF(args, 0), DVGF(args, 1), DVGF(args, 3));
}

BUILTIN_FUNCTION(F_DrawVertexTexture) {
    DrawPrim_VertexTexture(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3));
}

// Colour at index 4 and alpha at index 5 follow the position and the u and v.
BUILTIN_FUNCTION(F_DrawVertexTextureColour) {
    DrawPrim_VertexTextureColour(static_cast<uint32_t>(DVGI32(args, 4)), DVGF(args, 0), DVGF(args, 1),
                                 DVGF(args, 2), DVGF(args, 3), DVGF(args, 5));
}

BUILTIN_FUNCTION(F_DrawPrimitiveEnd) { DrawPrim_End(); }

}  // namespace

// The colour forms are registered under both spellings with the same handler and count.
void InitPrimitiveBuilderFunctions() {
    Function_Register("draw_primitive_begin", F_DrawPrimitiveBegin, 1);
    Function_Register("draw_primitive_begin_texture", F_DrawPrimitiveBeginTexture, 2);
    Function_Register("draw_vertex", F_DrawVertex, 2);
    Function_Register("draw_vertex_colour", F_DrawVertexColour, 4);
    Function_Register("draw_vertex_color", F_DrawVertexColour, 4);
    Function_Register("draw_vertex_texture", F_DrawVertexTexture, 4);
    Function_Register("draw_vertex_texture_colour", F_DrawVertexTextureColour, 6);
    Function_Register("draw_vertex_texture_color", F_DrawVertexTextureColour, 6);
    Function_Register("draw_primitive_end", F_DrawPrimitiveEnd, 0);
}
