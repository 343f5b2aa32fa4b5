/*
 * Turns script calls into sprite, vector-shape and background draws, and gives compiled code
 * direct entry points to the same draws. Each builtin reads its arguments by position. It resolves
 * the sprite and, for a negative subimg, the frame from the calling instance. A missing sprite is
 * reported and the builtin returns without drawing; otherwise it forwards to the sprite or
 * background draw methods, and the shorter variants fill in white, unit scale and the current draw
 * alpha. The background builtins go through BackgroundTarget, which holds a sprite in games of the
 * second format and a background otherwise. Scripts reach none of these until
 * InitSpriteDrawFunctions has registered them.
 */
#include "engine/draw/sprite_draw_builtins.h"

#include <cmath>

#include "engine/assets/background.h"
#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite_draw.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/graphics_core.h"
#include "engine/instance/instance.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/value_number.h"

namespace {

// The blend colour passed by every variant that takes no colour argument; the ext variants read
// theirs from the script instead.
constexpr uint32_t kSpriteDrawWhite = 0xFFFFFF;

// Float argument i; all coordinates, scales, angles and alphas go through this.
float ArgF(ScriptValue* a, int i) { return DVGF(a, i); }
// Colours arrive as signed 32-bit numbers and are reinterpreted bit for bit, so -1 becomes
// 0xFFFFFFFF.
uint32_t ArgC(ScriptValue* a, int i) { return static_cast<uint32_t>(DVGI32(a, i)); }

// Every missing-resource path reports through here and then returns, so the builtin draws nothing
// and, where it has a result, keeps the default it set first.
void Missing(const char* what) { Error_Report(what, false); }

// The frame of a builtin: a negative subimg is the instance's image index
// rounded down. Mended: an index beyond the int range or not a number (a
// script sets any) was converted with undefined behaviour; it gives
// INT32_MIN, which the frame lookups wrap as any other frame.
int32_t BuiltinFrame(CInstance* self, int32_t subimg) {
    // A frame of 0 or more passes unchanged, as does a negative one when there is no calling
    // instance. With an instance, subimg -1 and image index 2.7 give frame 2, and image index -0.5
    // gives -1 because of the floor.
    if (subimg >= 0 || self == nullptr) return subimg;
    return Real_TruncToInt32(std::floor(self->GetImageIndex()));
}

// Sprite preamble of the draw_sprite family: the frame, then the sprite;
// null (reported) when there is none.
const CSprite* BuiltinSprite(CInstance* self, ScriptValue* args, int32_t* frame) {
    *frame = BuiltinFrame(self, DVGI32(args, 1));
    // The frame is worked out before the sprite is checked, so *frame is set even when null is
    // returned.
    const int32_t index = DVGI32(args, 0);
    // Existence is checked first; Sprite_Get is only reached for an index that Sprite_Exists
    // accepts.
    if (!Sprite_Exists(index)) {
        Missing("Trying to draw non-existing sprite.");
        return nullptr;
    }
    return Sprite_Get(index);
}

// Refuses skeleton and vector sprites with the builtin's own messages.
bool KindSupported(const CSprite* s, const char* builtin) {
    // snprintf cuts a message to 127 characters plus its terminator; the builtin names passed here
    // are far shorter.
    char message[128];
    // Only the part, part_ext, general and pos builtins ask this; the plain, ext, stretched and
    // tiled draws pass every sprite kind on.
    if (s->Kind() == SpriteKind::Skeleton) {
        std::snprintf(message, sizeof message, "%s: not supported for skeleton based sprites", builtin);
    } else if (s->Kind() == SpriteKind::Vector) {
        std::snprintf(message, sizeof message, "%s: not supported for vector sprites", builtin);
    } else {
        return true;
    }
    Missing(message);
    return false;
}

// The room rectangle the tiled draws cover.
void RoomArea(float* w, float* h) {
    *w = Room_Current() != nullptr ? static_cast<float>(Room_Current()->width) : 0.0f;
    *h = Room_Current() != nullptr ? static_cast<float>(Room_Current()->height) : 0.0f;
}

BUILTIN_FUNCTION(F_DrawSelf) {
    // With no calling instance draw_self does nothing; Draw_Self itself has no such check.
    if (self == nullptr) return;
    Draw_Self(self);
}

// Arguments: 0 sprite, 1 subimg, 2 x, 3 y; colour and alpha are left to SpriteDrawSimple.
BUILTIN_FUNCTION(F_DrawSprite) {
    int32_t frame;
    if (const CSprite* s = BuiltinSprite(self, args, &frame)) SpriteDrawSimple(s, frame, ArgF(args, 2), ArgF(args, 3));
}

// Arguments: 0 sprite, 1 subimg, 2 x, 3 y, 4 xscale, 5 yscale, 6 angle, 7 colour, 8 alpha. The
// resolved integer frame is handed over as a float, so SpriteDraw sees no fraction here.
BUILTIN_FUNCTION(F_DrawSpriteExt) {
    int32_t frame;
    if (const CSprite* s = BuiltinSprite(self, args, &frame))
        SpriteDraw(s, ArgC(args, 7), static_cast<float>(frame), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5),
                   ArgF(args, 6), ArgF(args, 8));
}

// Arguments 2 to 5 are x, y, width and height of the target rectangle; white and the current draw
// alpha are filled in.
BUILTIN_FUNCTION(F_DrawSpriteStretched) {
    int32_t frame;
    if (const CSprite* s = BuiltinSprite(self, args, &frame))
        s->DrawStretched(frame, kSpriteDrawWhite, ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5), Draw_GetAlpha());
}

// As draw_sprite_stretched, with colour at 6 and alpha at 7.
BUILTIN_FUNCTION(F_DrawSpriteStretchedExt) {
    int32_t frame;
    if (const CSprite* s = BuiltinSprite(self, args, &frame))
        s->DrawStretched(frame, ArgC(args, 6), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5), ArgF(args, 7));
}

// Arguments 2 to 5 pick the left, top, width and height of the frame's region and 6 and 7 place
// it; scale 1, white and the draw alpha are filled in.
BUILTIN_FUNCTION(F_DrawSpritePart) {
    int32_t frame;
    const CSprite* s = BuiltinSprite(self, args, &frame);
    if (s == nullptr || !KindSupported(s, "draw_sprite_part")) return;
    s->DrawPart(frame, kSpriteDrawWhite, ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5), ArgF(args, 6), ArgF(args, 7), 1.0f, 1.0f,
                Draw_GetAlpha());
}

// Adds xscale and yscale at 8 and 9, colour at 10 and alpha at 11 to the draw_sprite_part layout.
BUILTIN_FUNCTION(F_DrawSpritePartExt) {
    int32_t frame;
    const CSprite* s = BuiltinSprite(self, args, &frame);
    if (s == nullptr || !KindSupported(s, "draw_sprite_part_ext")) return;
    s->DrawPart(frame, ArgC(args, 10), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5), ArgF(args, 6), ArgF(args, 7),
                ArgF(args, 8), ArgF(args, 9), ArgF(args, 11));
}

// Arguments: 2 to 5 region, 6 and 7 position, 8 and 9 scale, 10 rotation, 11 to 14 the four
// colours, 15 alpha.
BUILTIN_FUNCTION(F_DrawSpriteGeneral) {
    int32_t frame;
    const CSprite* s = BuiltinSprite(self, args, &frame);
    if (s == nullptr || !KindSupported(s, "draw_sprite_general")) return;
    s->DrawGeneral(frame, ArgC(args, 11), ArgC(args, 12), ArgC(args, 13), ArgC(args, 14), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4),
                   ArgF(args, 5), ArgF(args, 6), ArgF(args, 7), ArgF(args, 8), ArgF(args, 9), ArgF(args, 10), ArgF(args, 15));
}

// Tiles in both directions from x and y at arguments 2 and 3 over the room rectangle; with no
// running room that rectangle is 0 by 0.
BUILTIN_FUNCTION(F_DrawSpriteTiled) {
    int32_t frame;
    float w, h;
    if (const CSprite* s = BuiltinSprite(self, args, &frame)) {
        RoomArea(&w, &h);
        s->DrawTiled(frame, true, true, kSpriteDrawWhite, ArgF(args, 2), ArgF(args, 3), 1.0f, 1.0f, 0.0f, 0.0f, w, h,
                     Draw_GetAlpha());
    }
}

// Scale at 4 and 5, colour at 6 and alpha at 7; the offsets stay 0.
BUILTIN_FUNCTION(F_DrawSpriteTiledExt) {
    int32_t frame;
    float w, h;
    if (const CSprite* s = BuiltinSprite(self, args, &frame)) {
        RoomArea(&w, &h);
        s->DrawTiled(frame, true, true, ArgC(args, 6), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5), 0.0f, 0.0f, w, h,
                     ArgF(args, 7));
    }
}

BUILTIN_FUNCTION(F_DrawSpritePos) {
    // The sprite is read here rather than through BuiltinSprite, so a negative frame is never
    // replaced by the instance's image index.
    const int32_t index = DVGI32(args, 0);
    if (!Sprite_Exists(index)) {
        Missing("Trying to draw non-existing sprite.");
        return;
    }
    const CSprite* s = Sprite_Get(index);
    if (!KindSupported(s, "draw_sprite_pos")) return;
    // The frame is used as given: the draw wraps it, so -1 is the last frame.
    s->DrawPos(DVGI32(args, 1), 0xFFFFFFFFu, ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5), ArgF(args, 6), ArgF(args, 7),
               ArgF(args, 8), ArgF(args, 9), ArgF(args, 10));
}

// The shape builtins take a shape id, not a frame: nothing is substituted.
const CSprite* ShapeSprite(ScriptValue* args) {
    // A null from Sprite_Get, not Sprite_Exists, decides the report here.
    const CSprite* s = Sprite_Get(DVGI32(args, 0));
    if (s == nullptr) Missing("Trying to draw non-existing sprite.");
    return s;
}

BUILTIN_FUNCTION(F_CollisionShape) {
    // False is set first so a missing sprite answers false.
    result.setBool(false);
    const CSprite* s = ShapeSprite(args);
    if (s == nullptr) return;
    // Arguments: 1 shape, 2 and 3 the point, 4 angle, 5 and 6 scale, 7 and 8 the px and py passed
    // on.
    const int32_t shape = DVGI32(args, 1);
    const float x = DVGF(args, 2), y = DVGF(args, 3), angle = DVGF(args, 4);
    const float xscale = DVGF(args, 5), yscale = DVGF(args, 6), px = DVGF(args, 7), py = DVGF(args, 8);
    result.setBool(Sprite_PointInShape(s, shape, x, y, angle, xscale, yscale, px, py));
}

BUILTIN_FUNCTION(F_DrawShape) {
    const CSprite* s = ShapeSprite(args);
    if (s == nullptr) return;
    // Registered for eleven arguments but twelve are meant: nothing past
    // those passed is read, and an absent alpha is the draw alpha.
    auto integer = [&](int i) { return i < argc ? DVGI32(args, i) : 0; };
    auto real = [&](int i) { return i < argc ? DVGF(args, i) : 0.0f; };
    // With argc 6, for example, x and y come from arguments 4 and 5 while both scales, the angle
    // and both colours are 0.
    const int32_t shape = integer(1), depth = integer(2), clipDepth = integer(3);
    const float x = real(4), y = real(5), xscale = real(6), yscale = real(7), angle = real(8);
    const auto colour = static_cast<uint32_t>(integer(9)), colour2 = static_cast<uint32_t>(integer(10));
    // Alpha is the twelfth argument, index 11.
    const float alpha = argc > 11 ? DVGF(args, 11) : Draw_GetAlpha();
    Sprite_DrawShape(s, shape, depth, clipDepth, colour, colour2, x, y, xscale, yscale, angle, alpha);
}

BUILTIN_FUNCTION(F_DrawShapeString) {
    if (ShapeSprite(args) == nullptr) return;
    if (argc > 1) DVGI32(args, 1);
    if (argc > 2) DVGS(args, 2);
    for (int i = 3; i < argc && i < 11; ++i) {
        if (i == 8 || i == 9) {
            DVGI32(args, i);
        } else {
            DVGF(args, i);
        }
    }
}

// ---- Backgrounds: sprites of that index in games of the second format ----

struct BackgroundTarget {
    // BackgroundOf sets at most one of the two; each draw tests sprite first and otherwise uses
    // background.
    const CSprite* sprite = nullptr;
    const CBackground* background = nullptr;
};

bool BackgroundOf(ScriptValue* args, BackgroundTarget* t) {
    const int32_t index = DVGI32(args, 0);
    // The header's format decides the lookup: second-format games keep backgrounds as sprites of
    // the same index.
    if (Header_State().format2) {
        t->sprite = Sprite_Get(index);
    } else {
        t->background = Background_Get(index);
    }
    // A lookup that finds nothing leaves both null, which is reported and stops the builtin.
    if (t->sprite == nullptr && t->background == nullptr) {
        Missing("Trying to draw non-existing background.");
        return false;
    }
    return true;
}

BUILTIN_FUNCTION(F_DrawBackground) {
    BackgroundTarget t;
    if (!BackgroundOf(args, &t)) return;
    const float x = ArgF(args, 1), y = ArgF(args, 2);
    if (t.sprite) {
        // A sprite drawn as a background always uses frame 0.
        SpriteDrawSimple(t.sprite, 0, x, y);
    } else {
        t.background->Draw(x, y);
    }
}

BUILTIN_FUNCTION(F_DrawBackgroundExt) {
    BackgroundTarget t;
    if (!BackgroundOf(args, &t)) return;
    // Arguments: 1 and 2 position, 3 and 4 scale, 5 rotation, 6 colour, 7 alpha, each one place
    // earlier than in draw_sprite_ext since there is no subimg.
    const float x = ArgF(args, 1), y = ArgF(args, 2), xs = ArgF(args, 3), ys = ArgF(args, 4), rot = ArgF(args, 5);
    const uint32_t c = ArgC(args, 6);
    const float a = ArgF(args, 7);
    if (t.sprite) {
        SpriteDraw(t.sprite, c, 0.0f, x, y, xs, ys, rot, a);
    } else {
        t.background->DrawExt(c, x, y, xs, ys, rot, a);
    }
}

// Shared by both stretched background builtins; a sprite uses frame 0.
void Stretched(const BackgroundTarget& t, uint32_t c, float x, float y, float w, float h, float a) {
    if (t.sprite) {
        t.sprite->DrawStretched(0, c, x, y, w, h, a);
    } else {
        t.background->DrawStretched(c, x, y, w, h, a);
    }
}

// Arguments 1 to 4 are x, y, width and height; white and the draw alpha are filled in.
BUILTIN_FUNCTION(F_DrawBackgroundStretched) {
    BackgroundTarget t;
    if (BackgroundOf(args, &t)) Stretched(t, kSpriteDrawWhite, ArgF(args, 1), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), Draw_GetAlpha());
}

// Colour at 5, alpha at 6.
BUILTIN_FUNCTION(F_DrawBackgroundStretchedExt) {
    BackgroundTarget t;
    if (BackgroundOf(args, &t)) Stretched(t, ArgC(args, 5), ArgF(args, 1), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 6));
}

// Shared part draw: the region l, top, w, h, then position, scale and alpha; a sprite uses frame
// 0.
void Part(const BackgroundTarget& t, uint32_t c, float l, float top, float w, float h, float x, float y, float xs,
          float ys, float a) {
    if (t.sprite) {
        t.sprite->DrawPart(0, c, l, top, w, h, x, y, xs, ys, a);
    } else {
        t.background->DrawPart(c, l, top, w, h, x, y, xs, ys, a);
    }
}

// Region at 1 to 4, position at 5 and 6; unit scale, white and the draw alpha.
BUILTIN_FUNCTION(F_DrawBackgroundPart) {
    BackgroundTarget t;
    if (BackgroundOf(args, &t))
        Part(t, kSpriteDrawWhite, ArgF(args, 1), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5), ArgF(args, 6), 1.0f, 1.0f,
             Draw_GetAlpha());
}

// Scale at 7 and 8, colour at 9, alpha at 10.
BUILTIN_FUNCTION(F_DrawBackgroundPartExt) {
    BackgroundTarget t;
    if (BackgroundOf(args, &t))
        Part(t, ArgC(args, 9), ArgF(args, 1), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 5), ArgF(args, 6), ArgF(args, 7),
             ArgF(args, 8), ArgF(args, 10));
}

// The layout is draw_sprite_general's shifted one place down, since there is no subimg: colours at
// 10 to 13 and alpha at 14.
BUILTIN_FUNCTION(F_DrawBackgroundGeneral) {
    BackgroundTarget t;
    if (!BackgroundOf(args, &t)) return;
    const float l = ArgF(args, 1), top = ArgF(args, 2), w = ArgF(args, 3), h = ArgF(args, 4), x = ArgF(args, 5), y = ArgF(args, 6);
    const float xs = ArgF(args, 7), ys = ArgF(args, 8), rot = ArgF(args, 9);
    const uint32_t c1 = ArgC(args, 10), c2 = ArgC(args, 11), c3 = ArgC(args, 12), c4 = ArgC(args, 13);
    const float a = ArgF(args, 14);
    if (t.sprite) {
        t.sprite->DrawGeneral(0, c1, c2, c3, c4, l, top, w, h, x, y, xs, ys, rot, a);
    } else {
        t.background->DrawGeneral(c1, c2, c3, c4, l, top, w, h, x, y, xs, ys, rot, a);
    }
}

// Tiles both ways over the room rectangle from x and y with offsets 0; a sprite uses frame 0.
void Tiled(const BackgroundTarget& t, uint32_t c, float x, float y, float xs, float ys, float a) {
    float w, h;
    RoomArea(&w, &h);
    if (t.sprite) {
        t.sprite->DrawTiled(0, true, true, c, x, y, xs, ys, 0.0f, 0.0f, w, h, a);
    } else {
        t.background->DrawTiled(true, true, c, x, y, xs, ys, 0.0f, 0.0f, w, h, a);
    }
}

BUILTIN_FUNCTION(F_DrawBackgroundTiled) {
    BackgroundTarget t;
    if (BackgroundOf(args, &t)) Tiled(t, kSpriteDrawWhite, ArgF(args, 1), ArgF(args, 2), 1.0f, 1.0f, Draw_GetAlpha());
}

// Scale at 3 and 4, colour at 5, alpha at 6.
BUILTIN_FUNCTION(F_DrawBackgroundTiledExt) {
    BackgroundTarget t;
    if (BackgroundOf(args, &t)) Tiled(t, ArgC(args, 5), ArgF(args, 1), ArgF(args, 2), ArgF(args, 3), ArgF(args, 4), ArgF(args, 6));
}

// The sprite of a direct entry; a missing one ends the game.
const CSprite* EntrySprite(int32_t index) {
    // A null is still returned after the runtime error, and the callers then skip the draw.
    const CSprite* s = Sprite_Get(index);
    if (s == nullptr) Error_Runtime("Unable to render sprite %d\n", index);
    return s;
}

// The frame of a direct entry: a negative subimg is the instance's image
// index without its fraction.
int32_t EntryFrame(CInstance* self, float subimg) {
    // Only a negative subimg with an instance is replaced; the result is truncated, so an image
    // index of -1.5 gives -1 where BuiltinFrame gives -2, and a subimg of 1.9 gives frame 1.
    const float f = subimg < 0.0f && self != nullptr ? self->GetImageIndex() : subimg;
    // Mended: converted with undefined behaviour beyond the int range (as
    // BuiltinFrame).
    return Real_TruncToInt32(f);
}

}  // namespace

void Draw_Self(CInstance* self) {
    // self must not be null; the sprite comes from the instance's spriteIndex.
    const CSprite* s = Sprite_Get(self->spriteIndex);
    if (s == nullptr) {
        Missing("Trying to draw non-existing sprite.");
        return;
    }
    // Draw_CurrentInstance names self only for the span of this draw and is null once it returns.
    Draw_CurrentInstance = self;
    // All image values come from the instance, and the image index is passed with its fraction.
    SpriteDraw(s, self->imageBlend, self->GetImageIndex(), self->x, self->y, self->imageXScale, self->imageYScale,
               self->imageAngle, self->imageAlpha);
    Draw_CurrentInstance = nullptr;
}

void Draw_Sprite(CInstance* self, int32_t sprite, float subimg, float x, float y) {
    // The frame is resolved before the sprite lookup, so the image index is read even when the
    // lookup fails.
    const int32_t frame = EntryFrame(self, subimg);
    if (const CSprite* s = EntrySprite(sprite)) SpriteDrawSimple(s, frame, x, y);
}

void Draw_SpriteExt(CInstance* self, int32_t sprite, float subimg, float x, float y, float xscale, float yscale,
                    float angle, uint32_t colour, float alpha) {
    // Same frame rule as Draw_Sprite, passed to SpriteDraw as a float.
    const int32_t frame = EntryFrame(self, subimg);
    if (const CSprite* s = EntrySprite(sprite))
        SpriteDraw(s, colour, static_cast<float>(frame), x, y, xscale, yscale, angle, alpha);
}

void Draw_SpritePart(CInstance* self, int32_t sprite, float subimg, float left, float top, float width, float height,
                     float x, float y) {
    // Unit scale, white and the draw alpha, as in draw_sprite_part; no sprite-kind check is made
    // here.
    const int32_t frame = EntryFrame(self, subimg);
    if (const CSprite* s = EntrySprite(sprite))
        s->DrawPart(frame, kSpriteDrawWhite, left, top, width, height, x, y, 1.0f, 1.0f, Draw_GetAlpha());
}

// For most builtins the recorded count is one more than the highest argument index read, for
// example 16 for draw_sprite_general.
void InitSpriteDrawFunctions() {
    Function_Register("draw_self", F_DrawSelf, 0);
    Function_Register("draw_sprite", F_DrawSprite, 4);
    Function_Register("draw_sprite_ext", F_DrawSpriteExt, 9);
    Function_Register("draw_sprite_stretched", F_DrawSpriteStretched, 6);
    Function_Register("draw_sprite_stretched_ext", F_DrawSpriteStretchedExt, 8);
    Function_Register("draw_sprite_part", F_DrawSpritePart, 8);
    Function_Register("draw_sprite_part_ext", F_DrawSpritePartExt, 12);
    Function_Register("draw_sprite_general", F_DrawSpriteGeneral, 16);
    Function_Register("draw_sprite_tiled", F_DrawSpriteTiled, 4);
    Function_Register("draw_sprite_tiled_ext", F_DrawSpriteTiledExt, 8);
    Function_Register("draw_sprite_pos", F_DrawSpritePos, 11);
    Function_Register("collision_shape", F_CollisionShape, 9);
    Function_Register("draw_shape", F_DrawShape, 11);
    Function_Register("draw_shape_string", F_DrawShapeString, 10);
    Function_Register("draw_background", F_DrawBackground, 3);
    Function_Register("draw_background_ext", F_DrawBackgroundExt, 8);
    Function_Register("draw_background_stretched", F_DrawBackgroundStretched, 5);
    Function_Register("draw_background_stretched_ext", F_DrawBackgroundStretchedExt, 7);
    Function_Register("draw_background_part", F_DrawBackgroundPart, 7);
    Function_Register("draw_background_part_ext", F_DrawBackgroundPartExt, 11);
    Function_Register("draw_background_general", F_DrawBackgroundGeneral, 15);
    Function_Register("draw_background_tiled", F_DrawBackgroundTiled, 3);
    Function_Register("draw_background_tiled_ext", F_DrawBackgroundTiledExt, 7);
}
