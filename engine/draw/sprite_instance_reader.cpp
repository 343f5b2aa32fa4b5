/*
 * Copies an instance's image index, position, scale, angle, blend and alpha into a
 * SpriteInstanceState for the sprite code; installing registers that reader and then the sprite
 * refresh.
 */
#include "engine/draw/sprite_instance_reader.h"

#include "engine/assets/sprite.h"
#include "engine/draw/resources/sprite_resource_builtins.h"
#include "engine/instance/instance.h"

namespace {

void ReadInstance(CInstance* i, SpriteInstanceState* out) {
    out->imageIndex = i->GetImageIndex();
    out->x = i->x;
    out->y = i->y;
    out->xscale = i->imageXScale;
    out->yscale = i->imageYScale;
    out->angle = i->imageAngle;
    out->blend = i->imageBlend;
    out->alpha = i->imageAlpha;
}

}  // namespace

void Draw_InstallSpriteInstanceReader() {
    Sprite_SetInstanceReader(ReadInstance);
    Draw_InstallSpriteRefresh();
}
