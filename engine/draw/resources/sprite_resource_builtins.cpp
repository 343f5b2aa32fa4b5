// The sprite resource builtins: the properties of sprites, changing their
// origin, box, precise setting, alpha and speed, making sprites from files,
// the screen and surfaces, adding frames, replacing, duplicating, assigning,
// merging, deleting and saving them, and moving their textures onto and off
// the device (with the background prefetch and flush builtins). Games of the
// older header take the older signatures.
#include "engine/draw/draw_builtins.h"
#include "engine/draw/resources/sprite_resource_builtins.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/t_bitmap.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/instance/collision.h"
#include "engine/instance/instance.h"
#include "engine/instance/room_instances.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/spine/skeleton_sprite.h"

namespace {

// Headers below 800 take the older signatures.
bool SpriteResourceBuiltinsOlderSignatures() { return Header_State().formValue < 800; }

// An integer argument taken as a flag: true above 0.
bool SpriteResourceBuiltinsFlag(ScriptValue* args, int i) { return DVGI32(args, i) > 0; }
// The same for an argument the older registrations do not pass: false then.
bool FlagIfPassed(int argc, ScriptValue* args, int i) { return i < argc && SpriteResourceBuiltinsFlag(args, i); }

// Script builtins over the sprite table: property queries, changes that mark affected instances,
// building sprites from files, the screen and surfaces, frame additions, table operations, PNG
// saving, and loading or unloading textures for sprites and backgrounds. Most operations first
// check the sprite's kind through IsBitmap or Kind() and report vector or skeleton sprites through
// Error_Report. Changes that move the origin or box call Sprite_RefreshInstances; RefreshInstances
// is installed as that refresh through Draw_InstallSpriteRefresh. Prefetch and flush share Apply,
// and their multi forms share TexturesMulti over a one-row array. Registration picks argument
// counts by header, and builtins read the same test.
bool IsBitmap(const CSprite* s) { return s->Kind() == SpriteKind::Bitmap; }

// ---- Queries ----

BUILTIN_FUNCTION(F_SpriteExists) { result.setReal(Sprite_Exists(DVGI32(args, 0)) ? 1 : 0); }

BUILTIN_FUNCTION(F_SpriteGetName) { ScriptValue_MakeString(&result, Sprite_GetName(DVGI32(args, 0))); }

// Sets the result to what `read` gives for the sprite named by argument 0, or to -1 when there is
// none.
template <typename F>
void SpriteResourceBuiltinsQuery(ScriptValue& result, ScriptValue* args, F&& read) {
    const CSprite* s = Sprite_Get(DVGI32(args, 0));
    result.setReal(s != nullptr ? static_cast<double>(read(*s)) : -1.0);
}

// The expression is evaluated inside a capture-free lambda with the sprite bound as `s`, so it may
// only use that name.
#define SPRITE_QUERY(name, expression)                                      \
    BUILTIN_FUNCTION(name) {                                                \
        SpriteResourceBuiltinsQuery(result, args, [](const CSprite& s) { return (expression); }); \
    }

// Bool fields come back as 1 or 0, and a missing sprite gives -1 for every one of these.
SPRITE_QUERY(F_SpriteGetNumber, s.frameCount)
SPRITE_QUERY(F_SpriteGetWidth, s.width)
SPRITE_QUERY(F_SpriteGetHeight, s.height)
SPRITE_QUERY(F_SpriteGetTransparent, s.transparent ? 1 : 0)
SPRITE_QUERY(F_SpriteGetSmooth, s.smooth ? 1 : 0)
SPRITE_QUERY(F_SpriteGetPreload, s.preload ? 1 : 0)
SPRITE_QUERY(F_SpriteGetXOffset, s.xOrigin)
SPRITE_QUERY(F_SpriteGetYOffset, s.yOrigin)
SPRITE_QUERY(F_SpriteGetBBoxMode, s.bboxMode)
SPRITE_QUERY(F_SpriteGetBBoxLeft, s.bboxLeft)
SPRITE_QUERY(F_SpriteGetBBoxRight, s.bboxRight)
SPRITE_QUERY(F_SpriteGetBBoxTop, s.bboxTop)
SPRITE_QUERY(F_SpriteGetBBoxBottom, s.bboxBottom)
SPRITE_QUERY(F_SpriteGetPrecise, s.precise ? 1 : 0)

BUILTIN_FUNCTION(F_SpriteGetSpeed) {
    const int32_t index = DVGI32(args, 0);
    const CSprite* s = Sprite_Get(index);
    // Unlike the macro queries, a missing sprite is logged to the console before -1 is returned.
    if (s == nullptr) MainConsole->Output("Sprite id %d not found\n", index);
    result.setReal(s != nullptr ? static_cast<double>(s->playbackSpeed) : -1.0);
}

BUILTIN_FUNCTION(F_SpriteGetSpeedType) {
    const int32_t index = DVGI32(args, 0);
    const CSprite* s = Sprite_Get(index);
    if (s == nullptr) MainConsole->Output("Sprite id %d not found\n", index);
    result.setReal(s != nullptr ? s->playbackSpeedType : -1);
}

// ---- Changes ----

BUILTIN_FUNCTION(F_SpriteSetOffset) {
    const int32_t index = DVGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    // A missing sprite is ignored without a report.
    if (s == nullptr) return;
    s->xOrigin = DVGI32(args, 1);
    s->yOrigin = DVGI32(args, 2);
    // The cull radius is measured from the origin.
    if (IsBitmap(s)) s->ComputeCullRadius();
    // Called after both the origin and the cull radius are set, so anything it triggers sees the
    // final values.
    Sprite_RefreshInstances(index);
}

BUILTIN_FUNCTION(F_SpriteSetBBoxMode) {
    const int32_t index = DVGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (s == nullptr) return;
    // The sprite's own method applies the mode; instances are refreshed afterwards, as for the
    // offset.
    s->SetBoundingBoxMode(DVGI32(args, 1));
    Sprite_RefreshInstances(index);
}

BUILTIN_FUNCTION(F_SpriteSetBBox) {
    const int32_t index = DVGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (s == nullptr) return;
    s->SetBoundingBox(DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4));
    Sprite_RefreshInstances(index);
}

// True when any source of masks exists: per-frame masks, masks counted from the file, or packed
// masks in vector data.
bool HasMasks(const CSprite* s) {
    if (!s->masks.empty() || s->fileMaskCount > 0) return true;
    return s->vectorData != nullptr && !s->vectorData->packedMasks.empty();
}

BUILTIN_FUNCTION(F_SpriteSetPrecise) {
    const int32_t index = DVGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (s == nullptr) return;
    const bool precise = SpriteResourceBuiltinsFlag(args, 1);
    // Only turning precise on is refused, and only for a non-bitmap sprite without masks. Turning
    // it off, or any change on a bitmap sprite, goes through.
    if (!IsBitmap(s) && !HasMasks(s) && precise) {
        Error_Report("sprite_set_precise: can't set precise collision on vector sprite with no collision masks generated",
                     false);
        return;
    }
    s->SetPrecise(precise);
    Sprite_RefreshInstances(index);
}

BUILTIN_FUNCTION(F_SpriteSetAlphaFromSprite) {
    CSprite* target = Sprite_Get(DVGI32(args, 0));
    const CSprite* source = Sprite_Get(DVGI32(args, 1));
    // Missing sprites are ignored silently. The target is checked before the source, so with both
    // vector only the target message appears.
    if (target == nullptr || source == nullptr) return;
    if (!IsBitmap(target)) {
        Error_Report("sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to change is a vector sprite",
                     false);
        return;
    }
    if (!IsBitmap(source)) {
        Error_Report(
            "sprite_set_alpha_from_sprite: not supported with vector sprites - sprite to derive transparency from is a "
            "vector sprite",
            false);
        return;
    }
    target->AlphaFromSprite(source);
}

BUILTIN_FUNCTION(F_SpriteSetSpeed) {
    const int32_t index = DVGI32(args, 0);
    CSprite* s = Sprite_Get(index);
    if (s == nullptr) {
        MainConsole->Output("Sprite id %d not found\n", index);
        return;
    }
    // The speed is narrowed from the real argument to float; the speed type is stored as given,
    // with no range check.
    s->playbackSpeed = static_cast<float>(DVGR(args, 1));
    s->playbackSpeedType = DVGI32(args, 2);
}

BUILTIN_FUNCTION(F_SpriteCollisionMask) {
    CSprite* s = Sprite_Get(DVGI32(args, 0));
    // All arguments are read before the sprite is checked.
    const bool separate = SpriteResourceBuiltinsFlag(args, 1);
    const int32_t mode = DVGI32(args, 2);
    const int32_t left = DVGI32(args, 3), top = DVGI32(args, 4), right = DVGI32(args, 5), bottom = DVGI32(args, 6);
    const int32_t kind = DVGI32(args, 7);
    // Only the low 8 bits survive the shift into the top byte: 128 gives 0x80000000, and 300
    // (0x12C) gives 0x2C000000.
    const uint32_t tolerance = static_cast<uint32_t>(DVGI32(args, 8)) << 24;
    // A missing sprite or one with no frames returns silently.
    if (s == nullptr || s->frameCount <= 0) return;
    if (!IsBitmap(s)) {
        Error_Report("sprite_collision_mask: not supported for vector sprites", false);
        return;
    }
    // The sprite is marked precise before its masks are built.
    s->precise = true;
    s->CreateCollisionMask(separate, mode, left, top, right, bottom, kind, tolerance);
}

// ---- Stubs ----

BUILTIN_FUNCTION(F_Unsupported) {
    MainConsole->Output("unsupported function\n");
    result.setReal(-1);
}
// Registered for the cache-size builtins and sprite_get_tpe, which do nothing and answer 0.
BUILTIN_FUNCTION(F_Zero) { result.setReal(0); }

// ---- Making, replacing and removing ----

BUILTIN_FUNCTION(F_SpriteAdd) {
    const char* name = DVGS(args, 0);
    const int32_t frames = DVGI32(args, 1);
    // Older headers pass arguments 2 to 5 as four flags and 6 and 7 as integers. Newer ones take
    // only arguments 2 and 3 as flags, fix the first and fourth flag slots to false, and read the
    // integers from 4 and 5.
    if (SpriteResourceBuiltinsOlderSignatures()) {
        result.setReal(Sprite_Add(name, frames, SpriteResourceBuiltinsFlag(args, 2), SpriteResourceBuiltinsFlag(args, 3), SpriteResourceBuiltinsFlag(args, 4), SpriteResourceBuiltinsFlag(args, 5),
                                  DVGI32(args, 6), DVGI32(args, 7)));
    } else {
        result.setReal(
            Sprite_Add(name, frames, false, SpriteResourceBuiltinsFlag(args, 2), SpriteResourceBuiltinsFlag(args, 3), false, DVGI32(args, 4), DVGI32(args, 5)));
    }
}

BUILTIN_FUNCTION(F_SpriteReplace) {
    const int32_t index = DVGI32(args, 0);
    const char* name = DVGS(args, 1);
    const int32_t frames = DVGI32(args, 2);
    bool replaced = false;
    if (!Sprite_Exists(index)) {
        // A missing index gives -1; a replace attempt gives 1 or 0.
        result.setReal(-1);
        return;
    }
    // Same layout as sprite_add, shifted one place by the index. The newer path fixes the first
    // and fourth flag slots to true, where sprite_add fixes them to false.
    if (SpriteResourceBuiltinsOlderSignatures())
        replaced = Sprite_Replace(index, name, frames, SpriteResourceBuiltinsFlag(args, 3), SpriteResourceBuiltinsFlag(args, 4), SpriteResourceBuiltinsFlag(args, 5), SpriteResourceBuiltinsFlag(args, 6),
                                  DVGI32(args, 7), DVGI32(args, 8));
    else
        replaced = Sprite_Replace(index, name, frames, true, SpriteResourceBuiltinsFlag(args, 3), SpriteResourceBuiltinsFlag(args, 4), true, DVGI32(args, 5),
                                  DVGI32(args, 6));
    result.setReal(replaced ? 1 : 0);
}

BUILTIN_FUNCTION(F_SpriteAddAlpha) {
    const char* name = DVGS(args, 0);
    const int32_t frames = DVGI32(args, 1);
    const bool precise = SpriteResourceBuiltinsFlag(args, 2);
    DVGB(args, 3);  // read, without effect
    // Arguments 4 and 5 are passed as the last two integers; argument 3 plays no part.
    result.setReal(Sprite_AddAlpha(name, frames, precise, DVGI32(args, 4), DVGI32(args, 5)));
}

BUILTIN_FUNCTION(F_SpriteReplaceAlpha) {
    const int32_t index = DVGI32(args, 0);
    const char* name = DVGS(args, 1);
    const int32_t frames = DVGI32(args, 2);
    const bool precise = SpriteResourceBuiltinsFlag(args, 3);
    SpriteResourceBuiltinsFlag(args, 4);  // read, without effect
    const int32_t xo = DVGI32(args, 5), yo = DVGI32(args, 6);
    if (Sprite_Exists(index)) Sprite_ReplaceAlpha(index, name, frames, precise, xo, yo);
    result.setReal(-1);
}

// Appends an empty sprite and makes its index the result before anything else.
CSprite* SpriteResourceBuiltinsAppendNew(ScriptValue& result) {
    const int32_t index = Sprite_AddNew();
    // The index is set before the sprite is fetched. A failed grab later still leaves the new
    // empty sprite as the result.
    result.setReal(index);
    return Sprite_Get(index);
}

BUILTIN_FUNCTION(F_SpriteCreateFromScreen) {
    CSprite* s = SpriteResourceBuiltinsAppendNew(result);
    TBitmap* bitmap = Graphics_GrabScreen(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3));
    if (bitmap == nullptr) return;
    // Older headers read four flags from arguments 4 to 7 and integers from 8 and 9, and pass
    // false last. Newer ones fix the first and fourth flag slots to true, read integers from 6 and
    // 7, and pass last the opposite of the argument-4 flag.
    if (SpriteResourceBuiltinsOlderSignatures())
        s->CreateFromBitmap(bitmap, SpriteResourceBuiltinsFlag(args, 4), SpriteResourceBuiltinsFlag(args, 5), SpriteResourceBuiltinsFlag(args, 6), SpriteResourceBuiltinsFlag(args, 7), DVGI32(args, 8),
                            DVGI32(args, 9), false);
    else
        s->CreateFromBitmap(bitmap, true, SpriteResourceBuiltinsFlag(args, 4), SpriteResourceBuiltinsFlag(args, 5), true, DVGI32(args, 6), DVGI32(args, 7),
                            DVGI32(args, 4) <= 0);
    // The grabbed bitmap is owned here and freed after the sprite has been built from it.
    delete bitmap;
}

BUILTIN_FUNCTION(F_SpriteCreateFromSurface) {
    CSprite* s = SpriteResourceBuiltinsAppendNew(result);
    TBitmap* bitmap =
        Surface_GrabBitmap(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4));
    if (bitmap == nullptr) return;
    // Mirrors the screen builtin one argument later, because of the surface index. The
    // differences: older headers pass true last, and newer ones pass false in the fourth flag
    // slot.
    if (SpriteResourceBuiltinsOlderSignatures())
        s->CreateFromBitmap(bitmap, SpriteResourceBuiltinsFlag(args, 5), SpriteResourceBuiltinsFlag(args, 6), SpriteResourceBuiltinsFlag(args, 7), SpriteResourceBuiltinsFlag(args, 8), DVGI32(args, 9),
                            DVGI32(args, 10), true);
    else
        s->CreateFromBitmap(bitmap, true, SpriteResourceBuiltinsFlag(args, 5), SpriteResourceBuiltinsFlag(args, 6), false, DVGI32(args, 7), DVGI32(args, 8),
                            DVGI32(args, 5) <= 0);
    delete bitmap;
}

// Appends the grabbed bitmap as a frame and deletes it.
void AddGrabbedFrame(CSprite* s, TBitmap* bitmap, int argc, ScriptValue* args, int removeBackArg) {
    if (bitmap == nullptr) return;
    // The flags are optional. sprite_add_from_screen is registered with 5 arguments under older
    // headers, so argument 5 is absent and removeBack is false. Newer headers register 7, so
    // arguments 5 and 6 are read.
    const bool removeBack = FlagIfPassed(argc, args, removeBackArg);
    // The last argument is the opposite of removeBack, as in the surface builtins.
    s->AddFrameFromBitmap(bitmap, removeBack, FlagIfPassed(argc, args, removeBackArg + 1), !removeBack);
    delete bitmap;
}

// The sprite argument 0 names when frames can be added to it: a bitmap
// sprite holding its own bitmaps. Null (after reporting) otherwise.
CSprite* FrameTarget(ScriptValue* args, const char* builtin) {
    CSprite* s = Sprite_Get(DVGI32(args, 0));
    if (s == nullptr) return nullptr;
    if (!IsBitmap(s)) {
        // The temporary string lives until the end of the full expression, so the c_str pointer is
        // valid for the whole Error_Report call.
        Error_Report((std::string(builtin) + ": not supported with vector sprites").c_str(), false);
        return nullptr;
    }
    if (!s->HoldsOwnBitmaps()) {
        Error_Report((std::string(builtin) + "() requires the destination sprite to have been duplicated").c_str(),
                     false);
        return nullptr;
    }
    return s;
}

BUILTIN_FUNCTION(F_SpriteAddFromScreen) {
    CSprite* s = FrameTarget(args, "sprite_add_from_screen");
    if (s == nullptr) return;
    AddGrabbedFrame(s, Graphics_GrabScreen(DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4)), argc,
                    args, 5);
}

BUILTIN_FUNCTION(F_SpriteAddFromSurface) {
    CSprite* s = FrameTarget(args, "sprite_add_from_surface");
    if (s == nullptr) return;
    AddGrabbedFrame(
        s, Surface_GrabBitmap(DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4), DVGI32(args, 5)),
        argc, args, 6);
}

BUILTIN_FUNCTION(F_SpriteDelete) {
    const int32_t index = DVGI32(args, 0);
    // -1 for a missing index, otherwise 1 or 0 from Sprite_Delete.
    result.setReal(Sprite_Exists(index) ? (Sprite_Delete(index) ? 1 : 0) : -1);
}

BUILTIN_FUNCTION(F_SpriteDuplicate) {
    const int32_t index = DVGI32(args, 0);
    const CSprite* s = Sprite_Get(index);
    if (s == nullptr) {
        result.setReal(-1);
        return;
    }
    // Skeleton is checked before vector. Either one reports and returns without this builtin
    // setting the result.
    if (s->Kind() == SpriteKind::Skeleton) {
        Error_Report("sprite_duplicate: not supported for skeleton based sprites", false);
        return;
    }
    if (s->Kind() == SpriteKind::Vector) {
        Error_Report("sprite_duplicate: not supported for vector sprites", false);
        return;
    }
    result.setReal(Sprite_Duplicate(index));
}

// The checks sprite_assign and sprite_merge share; false after reporting.
bool BothBitmaps(const char* what, const CSprite* destination, const CSprite* source, const char* missing) {
    // Messages longer than 159 characters are cut by snprintf, which always leaves a terminator.
    char message[160];
    if (destination == nullptr || source == nullptr) {
        Error_Report(missing, false);
        return false;
    }
    // The order of this table decides which single message is reported. A vector destination comes
    // first, then a vector source, then the skeleton cases; a skeleton destination with a vector
    // source reports the source as vector.
    const struct {
        const CSprite* sprite;
        SpriteKind kind;
        const char* text;
    } checks[] = {
        {destination, SpriteKind::Vector, "not supported for vector sprites - destination sprite is a vector sprite"},
        {source, SpriteKind::Vector, "not supported for vector sprites - source sprite is a vector sprite"},
        {destination, SpriteKind::Skeleton,
         "not supported for skeleton based sprites - destination sprite is a skeleton sprite"},
        {source, SpriteKind::Skeleton, "not supported for skeleton based sprites - source sprite is a skeleton sprite"},
    };
    for (const auto& c : checks) {
        if (c.sprite->Kind() != c.kind) continue;
        std::snprintf(message, sizeof message, "%s: %s", what, c.text);
        Error_Report(message, false);
        return false;
    }
    return true;
}

BUILTIN_FUNCTION(F_SpriteAssign) {
    const int32_t destination = DVGI32(args, 0), source = DVGI32(args, 1);
    if (!BothBitmaps("sprite_assign", Sprite_Get(destination), Sprite_Get(source),
                     "Cannot assign to or from non-existing sprite"))
        return;
    // Sprite_Assign's own failure is reported separately from the kind and existence checks.
    if (!Sprite_Assign(destination, source)) Error_Report("Error assigning a sprite.", false);
}

BUILTIN_FUNCTION(F_SpriteMerge) {
    CSprite* destination = Sprite_Get(DVGI32(args, 0));
    const CSprite* source = Sprite_Get(DVGI32(args, 1));
    if (!BothBitmaps("sprite_merge", destination, source, "Cannot merge to or from non-existing sprite")) return;
    // Reached only when both sprites exist and neither is vector or skeleton.
    destination->Merge(source);
}

BUILTIN_FUNCTION(F_SpriteSave) {
    const CSprite* s = Sprite_Get(DVGI32(args, 0));
    const int32_t frame = DVGI32(args, 1);
    const char* name = DVGS(args, 2);
    // All arguments are read before this check, and a missing sprite returns silently.
    if (s == nullptr) return;
    if (!IsBitmap(s)) {
        Error_Report("sprite_save: not supported for vector sprites", false);
        return;
    }
    // The copy is owned here. A null copy gives a console line rather than an Error_Report.
    TBitmap* copy = s->GetBitmapCopy(frame);
    if (copy == nullptr) {
        MainConsole->Output("sprite_save() failed - no bitmap data available\n");
        return;
    }
    // A null name skips the write, but the copy is still freed.
    if (name != nullptr) copy->WritePng(name);
    delete copy;
}

BUILTIN_FUNCTION(F_SpriteSaveStrip) {
    const CSprite* s = Sprite_Get(DVGI32(args, 0));
    const char* name = DVGS(args, 1);
    if (name == nullptr || s == nullptr) return;
    if (!IsBitmap(s)) {
        Error_Report("sprite_save_strip: not supported for vector sprites", false);
        return;
    }
    if (s->frameCount < 1) return;
    // The width is multiplied in 64 bits so the limit test cannot overflow: 70000 frames of 40000
    // pixels is 2.8e9, above 0x7FFFFFFF, so the call returns.
    const int64_t stripWidth = static_cast<int64_t>(s->frameCount) * s->width;
    if (stripWidth > 0x7FFFFFFF || s->width < 1 || s->height < 1) return;
    CBitmap32 strip;
    // The strip starts filled with 0, which stays in any cell a frame does not cover.
    strip.InitBlank(static_cast<int32_t>(stripWidth), s->height, 0);
    if (!strip.IsValid()) return;
    auto* out = strip.GetData()->words;
    for (int32_t i = 0; i < s->frameCount; ++i) {
        // Frames are taken from the sprite's own bitmaps; an index past their count gives null.
        const CBitmap32* frame = i < static_cast<int32_t>(s->owned.bitmaps.size())
                                     ? s->owned.bitmaps[static_cast<size_t>(i)].get()
                                     : nullptr;
        // One missing frame, or frames held only from file, aborts the whole strip, so nothing is
        // written.
        if (frame == nullptr || s->FramesFromFileOnly()) {
            MainConsole->Output("sprite_save_strip() failed - Missing bitmap data\n");
            return;
        }
        // Only what lies inside both the frame's bitmap and its cell.
        const int32_t w = std::min(frame->GetWidth(), s->width), h = std::min(frame->GetHeight(), s->height);
        // A frame without pixels leaves its cell at the fill value and does not abort.
        if (frame->Pixels() == nullptr) continue;
        // Each row of frame i starts at y * stripWidth + i * width words. With width 32 and 3
        // frames, stripWidth is 96, and frame 2 row 5 starts at 5*96+64 = 544. Four bytes are
        // copied per pixel.
        for (int32_t y = 0; y < h; ++y)
            std::memcpy(out + static_cast<size_t>(y) * static_cast<size_t>(stripWidth) +
                            static_cast<size_t>(i) * static_cast<size_t>(s->width),
                        frame->Pixels() + static_cast<size_t>(y) * static_cast<size_t>(frame->GetWidth()),
                        static_cast<size_t>(w) * 4);
    }
    write_png_file(name, out, static_cast<int32_t>(stripWidth), s->height);
}

// ---- Prefetch and flush ----

enum class TextureOp { Prefetch, Flush };

// A page that does not exist, or has no texture, is skipped without a message. Prefetch goes
// through GLTexture_Prefetch, flush through the texture's Unload.
void Apply(TextureOp op, int32_t page) {
    GLTexture* texture = TexturePage_Exists(page) ? TexturePage_GetTexture(page) : nullptr;
    if (texture == nullptr) return;
    if (op == TextureOp::Prefetch)
        GLTexture_Prefetch(texture);
    else
        texture->Unload();
}

// The page a frame is drawn from: its entry's page, or the page of its own.
int32_t FramePage(const CSprite* s, int32_t frame) {
    // When the sprite has page entries, they alone decide the page, and a null or out-of-range
    // entry gives -1. Only sprites without entries fall back to their own texture ids.
    if (!s->frames.empty()) {
        const TexturePageEntry* e =
            frame < static_cast<int32_t>(s->frames.size()) ? s->frames[static_cast<size_t>(frame)] : nullptr;
        return e != nullptr ? e->texturePage : -1;
    }
    return frame < static_cast<int32_t>(s->owned.textureIds.size()) ? s->owned.textureIds[static_cast<size_t>(frame)]
                                                                    : -1;
}

void ApplyFrames(TextureOp op, const CSprite* s) {
    // Frames past both lists are not visited: with frameCount 5, 3 entries and no texture ids, n
    // is 3. The min is taken in 64 bits because the sizes are unsigned.
    const int32_t n = std::min<int64_t>(s->frameCount, std::max(s->frames.size(), s->owned.textureIds.size()));
    for (int32_t f = 0; f < n; ++f) Apply(op, FramePage(s, f));
}

void ApplySkeletonPages(TextureOp op, const CSprite* s, int32_t index, const char* prefix) {
    // A skeleton sprite without skeleton data is logged and touches no texture.
    if (!s->skeletonData) {
        MainConsole->Output("%s: spine sprite does not have skeleton (sprite id %d)\n", prefix, index);
        return;
    }
    const int32_t pages = SkeletonSprite_GetPageCount(s->skeletonData.get());
    for (int32_t p = 0; p < pages; ++p) {
        const int32_t page = SkeletonSprite_GetPageTexture(s->skeletonData.get(), p);
        // A page of -1 is logged and skipped; the remaining pages are still handled.
        if (page == -1) {
            MainConsole->Output("%s: spine sprite atlas texture not valid (sprite id %d)\n", prefix, index);
            continue;
        }
        Apply(op, page);
    }
}

void SpriteTextures(ScriptValue& result, ScriptValue* args, TextureOp op) {
    const char* prefix = op == TextureOp::Prefetch ? "sprite_prefetch" : "sprite_flush";
    // Set to -1 first. A missing sprite then gives 0, as does a bitmap sprite; skeleton and vector
    // sprites leave -1.
    result.setReal(-1);
    const int32_t index = DVGI32(args, 0);
    const CSprite* s = Sprite_Get(index);
    if (s == nullptr) {
        MainConsole->Output("%s: Sprite id %d not found\n", prefix, index);
        result.setReal(0);
        return;
    }
    // Only for flush: the pending batch is flushed before any texture is unloaded.
    if (op == TextureOp::Flush) Batch_Flush();
    switch (s->Kind()) {
        case SpriteKind::Skeleton:
            ApplySkeletonPages(op, s, index, prefix);
            return;
        case SpriteKind::Vector:
            MainConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", prefix, index);
            return;
        case SpriteKind::Bitmap:
            ApplyFrames(op, s);
            result.setReal(0);
            return;
    }
}

BUILTIN_FUNCTION(F_SpritePrefetch) { SpriteTextures(result, args, TextureOp::Prefetch); }
BUILTIN_FUNCTION(F_SpriteFlush) { SpriteTextures(result, args, TextureOp::Flush); }

// Row 0 of a one-row array argument; null (after logging) for anything else.
const RefArrayRow* ArrayRow(ScriptValue* args, const char* prefix, const char* kind) {
    const ScriptValue& a = args[0];
    // A non-array or null array argument is logged with the kind of index expected.
    if (!a.is(ValueKind::Array) || a.arr == nullptr) {
        MainConsole->Output("%s: parameter should be array of %s indices\n", prefix, kind);
        return nullptr;
    }
    // The array must have exactly one row; only row 0 is used.
    if (a.arr->rowCount != 1 || a.arr->rows == nullptr) {
        MainConsole->Output("%s: array parameter invalid\n", prefix);
        return nullptr;
    }
    return &a.arr->rows[0];
}

// Runs `visit` on the index in each entry of the one-row array argument;
// `visit` returns false to end the call there, the result left at -1.
template <typename Visit>
void TexturesMulti(ScriptValue& result, ScriptValue* args, TextureOp op, const char* prefix, Visit&& visit) {
    result.setReal(-1);
    // The background texts say "sprite indices" too.
    const RefArrayRow* row = ArrayRow(args, prefix, "sprite");
    if (row == nullptr) return;
    if (op == TextureOp::Flush) Batch_Flush();
    for (int32_t i = 0; i < row->length; ++i) {
        const ScriptValue& v = row->values[i];
        // Entries that are not reals are logged and skipped without ending the walk; real indices
        // are truncated, so 3.7 names index 3.
        if (!v.is(ValueKind::Real)) {
            MainConsole->Output("%s: array entry %d has wrong type\n", prefix, i);
            continue;
        }
        if (!visit(static_cast<int32_t>(v.real))) return;
    }
    // 0 only when every entry has been visited without `visit` ending the walk.
    result.setReal(0);
}

void SpriteTexturesMulti(ScriptValue& result, ScriptValue* args, TextureOp op) {
    const char* prefix = op == TextureOp::Prefetch ? "sprite_prefetch_multi" : "sprite_flush_multi";
    // Missing sprites are logged and the walk goes on. A vector sprite ends it, and so does a
    // skeleton sprite after its pages are handled, leaving later entries untouched and the result
    // -1.
    TexturesMulti(result, args, op, prefix, [op, prefix](int32_t index) {
        const CSprite* s = Sprite_Get(index);
        if (s == nullptr) {
            MainConsole->Output("%s: Sprite id %d not found\n", prefix, index);
            return true;
        }
        if (s->Kind() == SpriteKind::Vector) {
            MainConsole->Output("%s: not supported for vector sprites (sprite id %d)\n", prefix, index);
            return false;
        }
        if (s->Kind() == SpriteKind::Skeleton) {
            ApplySkeletonPages(op, s, index, prefix);
            return false;
        }
        ApplyFrames(op, s);
        return true;
    });
}

BUILTIN_FUNCTION(F_SpritePrefetchMulti) { SpriteTexturesMulti(result, args, TextureOp::Prefetch); }
BUILTIN_FUNCTION(F_SpriteFlushMulti) { SpriteTexturesMulti(result, args, TextureOp::Flush); }

// A background with a page entry uses that entry's page; otherwise its own texture id.
int32_t BackgroundPage(const CBackground* b) { return b->entry != nullptr ? b->entry->texturePage : b->textureId; }

void BackgroundTextures(ScriptValue& result, ScriptValue* args, TextureOp op) {
    // The result ends as 0 whether or not the background exists; a missing one is only logged.
    result.setReal(-1);
    const int32_t index = DVGI32(args, 0);
    if (const CBackground* b = Background_Get(index)) {
        if (op == TextureOp::Flush) Batch_Flush();
        Apply(op, BackgroundPage(b));
    } else {
        MainConsole->Output("%s: Background id %d not found\n",
                            op == TextureOp::Prefetch ? "background_prefetch" : "background_flush", index);
    }
    result.setReal(0);
}

BUILTIN_FUNCTION(F_BackgroundPrefetch) { BackgroundTextures(result, args, TextureOp::Prefetch); }
BUILTIN_FUNCTION(F_BackgroundFlush) { BackgroundTextures(result, args, TextureOp::Flush); }

void BackgroundTexturesMulti(ScriptValue& result, ScriptValue* args, TextureOp op) {
    const char* prefix = op == TextureOp::Prefetch ? "background_prefetch_multi" : "background_flush_multi";
    // Missing backgrounds are logged, and the walk always continues, so only bad array input
    // leaves -1.
    TexturesMulti(result, args, op, prefix, [op, prefix](int32_t index) {
        if (const CBackground* b = Background_Get(index))
            Apply(op, BackgroundPage(b));
        else
            MainConsole->Output("%s: Background id %d not found\n", prefix, index);
        return true;
    });
}

BUILTIN_FUNCTION(F_BackgroundPrefetchMulti) { BackgroundTexturesMulti(result, args, TextureOp::Prefetch); }
BUILTIN_FUNCTION(F_BackgroundFlushMulti) { BackgroundTexturesMulti(result, args, TextureOp::Flush); }

// ---- Instance refresh ----

void MarkInstances(CInstance* first, int32_t index) {
    // Walks the singly linked list from `first`. Each instance using the sprite gets its bounding
    // box flagged dirty and its collision state marked dirty.
    for (CInstance* i = first; i != nullptr; i = i->next) {
        if (i->spriteIndex != index) continue;
        i->flags |= InstanceFlag::BBoxDirty;
        Collision_MarkDirty(i);
    }
}

void RefreshInstances(int32_t index) {
    // With no current room there are no instances to mark. Otherwise both the active and the
    // deactivated lists are walked.
    if (Room_CurrentInstances == nullptr) return;
    MarkInstances(Room_CurrentInstances->activeFirst, index);
    MarkInstances(Room_CurrentInstances->deactivatedFirst, index);
}

}  // namespace

// Hands RefreshInstances to Sprite_SetInstanceRefresh as the refresh callback.
void Draw_InstallSpriteRefresh() { Sprite_SetInstanceRefresh(RefreshInstances); }

void InitSpriteResourceFunctions() {
    // Read once, so the counts chosen below are fixed for the run and must match what the builtins
    // read by index.
    const bool older = SpriteResourceBuiltinsOlderSignatures();
    Function_Register("sprite_exists", F_SpriteExists, 1);
    Function_Register("sprite_name", F_SpriteGetName, 1);
    Function_Register("sprite_get_name", F_SpriteGetName, 1);
    Function_Register("sprite_get_number", F_SpriteGetNumber, 1);
    Function_Register("sprite_get_width", F_SpriteGetWidth, 1);
    Function_Register("sprite_get_height", F_SpriteGetHeight, 1);
    Function_Register("sprite_get_transparent", F_SpriteGetTransparent, 1);
    Function_Register("sprite_get_smooth", F_SpriteGetSmooth, 1);
    Function_Register("sprite_get_preload", F_SpriteGetPreload, 1);
    Function_Register("sprite_get_xoffset", F_SpriteGetXOffset, 1);
    Function_Register("sprite_get_yoffset", F_SpriteGetYOffset, 1);
    Function_Register("sprite_get_bbox_mode", F_SpriteGetBBoxMode, 1);
    Function_Register("sprite_get_bbox_left", F_SpriteGetBBoxLeft, 1);
    Function_Register("sprite_get_bbox_right", F_SpriteGetBBoxRight, 1);
    Function_Register("sprite_get_bbox_top", F_SpriteGetBBoxTop, 1);
    Function_Register("sprite_get_bbox_bottom", F_SpriteGetBBoxBottom, 1);
    Function_Register("sprite_get_precise", F_SpriteGetPrecise, 1);
    Function_Register("sprite_collision_mask", F_SpriteCollisionMask, 9);
    // These names answer 0 and do nothing.
    Function_Register("sprite_set_cache_size", F_Zero, 2);
    Function_Register("sprite_set_cache_size_ext", F_Zero, 3);
    Function_Register("font_set_cache_size", F_Zero, 2);
    Function_Register("sprite_get_tpe", F_Zero, 2);
    Function_Register("sprite_set_offset", F_SpriteSetOffset, 3);
    Function_Register("sprite_set_bbox_mode", F_SpriteSetBBoxMode, 2);
    Function_Register("sprite_set_bbox", F_SpriteSetBBox, 5);
    Function_Register("sprite_set_precise", F_SpriteSetPrecise, 2);
    Function_Register("sprite_set_alpha_from_sprite", F_SpriteSetAlphaFromSprite, 2);
    if (older) {
        Function_Register("sprite_add", F_SpriteAdd, 8);
        Function_Register("sprite_create_from_screen", F_SpriteCreateFromScreen, 10);
        Function_Register("sprite_add_from_screen", F_SpriteAddFromScreen, 5);
        Function_Register("sprite_create_from_surface", F_SpriteCreateFromSurface, 11);
        Function_Register("sprite_add_from_surface", F_SpriteAddFromSurface, 6);
        Function_Register("sprite_replace", F_SpriteReplace, 9);
        Function_Register("sprite_add_alpha", F_SpriteAddAlpha, 6);
        Function_Register("sprite_replace_alpha", F_SpriteReplaceAlpha, 7);
    } else {
        Function_Register("sprite_add", F_SpriteAdd, 6);
        Function_Register("sprite_create_from_screen", F_SpriteCreateFromScreen, 8);
        // The newer count of 7 for add_from_screen, against 5 for older headers, is what lets
        // FlagIfPassed read arguments 5 and 6.
        Function_Register("sprite_add_from_screen", F_SpriteAddFromScreen, 7);
        Function_Register("sprite_create_from_surface", F_SpriteCreateFromSurface, 9);
        Function_Register("sprite_add_from_surface", F_SpriteAddFromSurface, 8);
        Function_Register("sprite_replace", F_SpriteReplace, 7);
        // Newer headers get these names as unsupported stubs, and only they get sprite_save_strip.
        Function_Register("sprite_add_sprite", F_Unsupported, 1);
        Function_Register("sprite_replace_sprite", F_Unsupported, 2);
        Function_Register("sprite_save_strip", F_SpriteSaveStrip, 2);
    }
    Function_Register("sprite_delete", F_SpriteDelete, 1);
    Function_Register("sprite_duplicate", F_SpriteDuplicate, 1);
    Function_Register("sprite_assign", F_SpriteAssign, 2);
    Function_Register("sprite_merge", F_SpriteMerge, 2);
    Function_Register("sprite_save", F_SpriteSave, 3);
    Function_Register("sprite_prefetch", F_SpritePrefetch, 1);
    Function_Register("sprite_prefetch_multi", F_SpritePrefetchMulti, 1);
    Function_Register("sprite_flush", F_SpriteFlush, 1);
    Function_Register("sprite_flush_multi", F_SpriteFlushMulti, 1);
    // The speed builtins are registered only when the header's format2 is set.
    if (Header_State().format2) {
        Function_Register("sprite_set_speed", F_SpriteSetSpeed, 3);
        Function_Register("sprite_get_speed_type", F_SpriteGetSpeedType, 1);
        Function_Register("sprite_get_speed", F_SpriteGetSpeed, 1);
    }
}

void InitBackgroundPrefetchFunctions() {
    // Registered apart from the sprite builtins through their own entry point; they share Apply
    // and TexturesMulti with the sprite prefetch and flush.
    Function_Register("background_prefetch", F_BackgroundPrefetch, 1);
    Function_Register("background_prefetch_multi", F_BackgroundPrefetchMulti, 1);
    Function_Register("background_flush", F_BackgroundFlush, 1);
    Function_Register("background_flush_multi", F_BackgroundFlushMulti, 1);
}
