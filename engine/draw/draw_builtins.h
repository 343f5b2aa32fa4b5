// The drawing builtin families.
#pragma once

#include <cstdint>

// The 3D set-up and graphics-state builtins (d3d_registrar.cpp).
void Init3DFunctions();

// Drawing families of the graphics registrar (engine/builtins), in the
// order it calls them.
void InitDrawStateFunctions();         // screen_save, draw state, colour, blend, alpha test, clears
void InitPrimitive2DFunctions();       // the 2D primitives
void InitPrimitiveBuilderFunctions();  // draw_primitive_begin ... draw_primitive_end
void InitResourceTextureFunctions();   // sprite_get_texture, the *_get_texture and *_get_uvs of resources
void InitTextureFunctions();           // texture_exists ... texture_set_priority
void InitTextFunctions();              // the text builtins
void InitSpriteDrawFunctions();        // sprite, shape and background drawing, collision_shape
void InitSurfaceFunctions();           // the surface builtins
void InitCornerIdFunctions();          // shader_enable_corner_id
void InitSkeletonDrawFunctions();      // the skeleton_* builtins and draw_skeleton*
void InitTextureScaleFunctions();      // texture_global_scale, texture_get_uvs

// Families of the 3D registrar.
void InitD3DFunctions();          // the d3d_* family of games without the version-2 flag
void InitMatrixFunctions();       // matrices, frustum, draw_texture_flush, draw_flush
void InitMatrixStackFunctions();  // matrix_stack_*
void InitGpuStateFunctions();     // the gpu_* builtins
void InitLightFunctions();        // draw_light_* and draw_set_lighting, draw_get_lighting
// Slot 0 of the matrix stack becomes the identity.
void MatrixStack_ResetTop();

// Families of the resource registrar (engine/builtins), kept in
// resources/.
// sprite queries, sprite_collision_mask, the cache-size stubs and sprite_get_tpe,
// the sprite changes, the sprite making builtins of the header's version,
// sprite_delete to sprite_flush_multi and (second-format games) the speed builtins
void InitSpriteResourceFunctions();
// The background resource builtins (background_exists ... background_save),
// in the signatures of the game's header version.
void InitBackgroundResourceFunctions();
void InitBackgroundPrefetchFunctions();  // background_prefetch ... background_flush_multi
// The texture-group builtins of second-format games (texture_is_ready ...
// texture_debug_messages).
void InitTextureGroupFunctions();
void InitFontResourceFunctions();  // font_exists ... font_add_sprite and their kin

// Direct entry of compiled game code: surface_set_target without the value
// wrapping.
bool Surface_SetTarget(int32_t id);
