/*
 * Lists the asset module's lifecycle entries at the game stage. One entry frees sprites,
 * backgrounds, text and fonts. The other passes VectorDraw_Reset in two hook slots, clearing
 * pending draw_shape clips and the anti-aliasing settings.
 */
#include "engine/assets/assets_lifecycle.h"

#include "engine/assets/resources.h"
#include "engine/assets/text.h"
#include "engine/assets/vector_sprite_draw.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"assets: sprites, backgrounds and fonts", LifecycleStage::Game, nullptr,
     [] {
         Sprite_FreeAll();
         Background_Free();
         Text_Shutdown();
         Font_Shutdown();
     },
     nullptr},
    {"assets: pending draw_shape clips and the anti-aliasing settings", LifecycleStage::Game, nullptr,
     VectorDraw_Reset, VectorDraw_Reset},
};

}  // namespace

LifecycleList Assets_Lifecycle() { return MakeLifecycleList("assets", kEntries); }
