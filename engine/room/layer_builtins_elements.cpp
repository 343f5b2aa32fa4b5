// The background, sprite and tile element builtins.
#include <strings.h>

#include <cmath>
#include <cstdio>

#include "engine/foundation/console.h"
#include "engine/room/layer.h"
#include "engine/room/layer_builtins.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

using namespace layer_builtins;

// Frees whatever the result held before writing -1, so an earlier string or array is released.
// Every builtin here calls this first, so a failed count check, a missing room or a missing
// element all leave -1 unless a later line overwrites it.
void LayerBuiltinsElementsSetMinusOne(ScriptValue& result) {
    ScriptValue_Free(&result);
    result.setReal(-1.0);
}

// The layer's element named like the layer, when it is of the wanted kind.
int32_t ElementNamedLikeLayer(CLayer* layer, uint32_t kind) {
    // A null layer or a layer with no name has no element named like it, so the answer is -1.
    if (layer == nullptr || layer->name == nullptr) return -1;
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        // Only the first element whose name matches, ignoring case, decides. If that element is of
        // another kind the answer is -1, even when a later element with the same name is of the
        // wanted kind.
        if (e->name != nullptr && strcasecmp(e->name, layer->name) == 0) return e->kind == kind ? e->id : -1;
    }
    return -1;
}

bool ElementOnLayerIs(CRoom* room, ScriptValue* args, uint32_t kind) {
    // args[0] picks the layer and args[1] is the element id. The answer is true only when an
    // element with that id is found on that layer and it is of the given kind; a missing layer or
    // id gives false.
    CLayerElement* e = FirstElementWithId(FindLayerArg(room, args, 0), DVGI32(args, 1));
    return e != nullptr && e->kind == kind;
}

int32_t AddCreatedElement(CRoom* room, CLayer* layer, CLayerElement* element) {
    // The value Layer_AddElement returns is what each create builtin hands back to the script as
    // the new element's id. The last argument tells it whether the room being changed is the
    // running one.
    return Layer_AddElement(room, layer, element, room == Room_Current());
}

// ---- Background elements ----

LayerBackground* BackgroundArg(ScriptValue* args) {
    // args[0] is an element id that must name a background element. The answer is that element's
    // LayerBackground record, or null when no such element exists or it has no record.
    CLayerElement* e = FindElementArg(Layer_GetTargetRoom(), args, 0, LayerElementKind::Background);
    return e ? static_cast<CLayerBackgroundElement*>(e)->background : nullptr;
}

BUILTIN_FUNCTION(F_BackgroundGetId) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 1, "layer_background_get_id")) return;
    // args[0] names the layer. The result is the id of the background element named like that
    // layer, or -1.
    result.setReal(ElementNamedLikeLayer(FindLayerArg(Layer_GetTargetRoom(), args, 0), LayerElementKind::Background));
}

BUILTIN_FUNCTION(F_BackgroundExists) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 2, "layer_background_exists")) return;
    // Takes the layer in args[0] and the element id in args[1]. The result is 1.0 or 0.0; -1
    // remains only after a wrong argument count.
    result.setReal(ElementOnLayerIs(Layer_GetTargetRoom(), args, LayerElementKind::Background) ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(F_BackgroundCreate) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 2, "layer_background_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    // Without a target room the result stays -1 and nothing is printed.
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        // A missing layer prints a console line and leaves -1 as the result; no element is made.
        MainConsole->Output("layer_background_create() - could not find specified layer in current room");
        return;
    }
    CLayerBackgroundElement* element = Layer_NewBackgroundElement();
    // The element gets a fresh record whose blend has all 32 bits set and whose animation speed is
    // 1. Any other field keeps the LayerBackground default. The sprite comes from args[1].
    element->background = new LayerBackground();
    element->background->spriteIndex = DVGI32(args, 1);
    element->background->blend = 0xFFFFFFFFu;
    element->background->imageSpeed = 1.0f;
    result.setReal(AddCreatedElement(room, layer, element));
}

// The name is a template argument only so that each destroy builtin names itself in its count
// message. All four share one body.
template <const char* kName>
BUILTIN_FUNCTION(F_ElementDestroy) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 1, kName)) return;
    // Removes the element whose id is in args[0] from the target room, whatever its kind. The
    // result stays -1 in every case.
    if (CRoom* room = Layer_GetTargetRoom()) Layer_RemoveElement(room, DVGI32(args, 0), true, false);
}

// These are named arrays because a string literal cannot be a template argument.
constexpr char kBackgroundDestroy[] = "layer_background_destroy";
constexpr char kSpriteDestroy[] = "layer_sprite_destroy";
constexpr char kTileDestroy[] = "layer_tile_destroy";
constexpr char kTilemapDestroy[] = "layer_tilemap_destroy";

// One row of a setter or getter table: its name, and the code that sets or
// reads the field.
template <typename Record>
struct SetterRow {
    // The builtin name; the count message quotes it.
    const char* name;
    // Writes args[1] into one field of the record. args[0] was already used to find the record.
    void (*set)(Record*, ScriptValue*);
};
template <typename Record>
struct GetterRow {
    const char* name;
    // Reads one field of the record as a script real.
    double (*get)(const Record*);
    // What the getter returns when args[0] names no element of this kind, in place of -1.
    double fallback;
};

// The registration code names rows by number (F_BackgroundSet<0> to <9>), so reordering or
// inserting rows changes which field each builtin sets. Boolean fields go through DVGB. Blend is
// cast from int32 to uint32, so -1 is stored as 0xFFFFFFFF.
const SetterRow<LayerBackground> kBackgroundSetters[] = {
    {"layer_background_visible", [](LayerBackground* b, ScriptValue* a) { b->visible = DVGB(a, 1); }},
    {"layer_background_htiled", [](LayerBackground* b, ScriptValue* a) { b->htiled = DVGB(a, 1); }},
    {"layer_background_vtiled", [](LayerBackground* b, ScriptValue* a) { b->vtiled = DVGB(a, 1); }},
    {"layer_background_stretch", [](LayerBackground* b, ScriptValue* a) { b->stretch = DVGB(a, 1); }},
    {"layer_background_xscale", [](LayerBackground* b, ScriptValue* a) { b->xscale = DVGF(a, 1); }},
    {"layer_background_yscale", [](LayerBackground* b, ScriptValue* a) { b->yscale = DVGF(a, 1); }},
    {"layer_background_blend",
     [](LayerBackground* b, ScriptValue* a) { b->blend = static_cast<uint32_t>(DVGI32(a, 1)); }},
    {"layer_background_alpha", [](LayerBackground* b, ScriptValue* a) { b->alpha = DVGF(a, 1); }},
    {"layer_background_index", [](LayerBackground* b, ScriptValue* a) { b->imageIndex = DVGF(a, 1); }},
    {"layer_background_speed", [](LayerBackground* b, ScriptValue* a) { b->imageSpeed = DVGF(a, 1); }},
    {"layer_background_sprite", [](LayerBackground* b, ScriptValue* a) { b->spriteIndex = DVGI32(a, 1); }},
};

// Rows are named by number in the registration code, so their order must match it. Blend is read
// back through int32_t, so 0xFFFFFFFF comes out as -1.0; a blend set to -1 therefore reads as -1
// again.
const GetterRow<LayerBackground> kBackgroundGetters[] = {
    {"layer_background_get_visible", [](const LayerBackground* b) { return b->visible ? 1.0 : 0.0; }, 1.0},
    {"layer_background_get_sprite", [](const LayerBackground* b) { return double(b->spriteIndex); }, -1.0},
    {"layer_background_get_htiled", [](const LayerBackground* b) { return b->htiled ? 1.0 : 0.0; }, 0.0},
    {"layer_background_get_vtiled", [](const LayerBackground* b) { return b->vtiled ? 1.0 : 0.0; }, 0.0},
    {"layer_background_get_stretch", [](const LayerBackground* b) { return b->stretch ? 1.0 : 0.0; }, 0.0},
    {"layer_background_get_xscale", [](const LayerBackground* b) { return double(b->xscale); }, 1.0},
    {"layer_background_get_yscale", [](const LayerBackground* b) { return double(b->yscale); }, 1.0},
    {"layer_background_get_blend",
     [](const LayerBackground* b) { return double(static_cast<int32_t>(b->blend)); }, 0.0},
    {"layer_background_get_alpha", [](const LayerBackground* b) { return double(b->alpha); }, 0.0},
    {"layer_background_get_index", [](const LayerBackground* b) { return double(b->imageIndex); }, -1.0},
    {"layer_background_get_speed", [](const LayerBackground* b) { return double(b->imageSpeed); }, 0.0},
};

template <int kRow>
BUILTIN_FUNCTION(F_BackgroundSet) {
    LayerBuiltinsElementsSetMinusOne(result);
    // The name comes from the row, so the count message names the builtin the script called.
    if (!CountIs(argc, 2, kBackgroundSetters[kRow].name)) return;
    // A missing element is ignored without a message, and the result stays -1.
    if (LayerBackground* b = BackgroundArg(args)) kBackgroundSetters[kRow].set(b, args);
}

template <int kRow>
BUILTIN_FUNCTION(F_BackgroundGet) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 1, kBackgroundGetters[kRow].name)) return;
    const LayerBackground* b = BackgroundArg(args);
    // A missing element yields the row's fallback. For example, get_visible gives 1.0 and
    // get_sprite gives -1.0.
    result.setReal(b ? kBackgroundGetters[kRow].get(b) : kBackgroundGetters[kRow].fallback);
}

// One function under two names: its count message names the first.
BUILTIN_FUNCTION(F_BackgroundSprite) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 2, "layer_background_sprite")) return;
    if (LayerBackground* b = BackgroundArg(args)) b->spriteIndex = DVGI32(args, 1);
}

// ---- Sprite elements ----

CLayerSpriteElement* SpriteArg(ScriptValue* args) {
    // A null lookup passes through the cast as null, so callers test the result once.
    return static_cast<CLayerSpriteElement*>(
        FindElementArg(Layer_GetTargetRoom(), args, 0, LayerElementKind::Sprite));
}

BUILTIN_FUNCTION(F_SpriteGetId) {
    LayerBuiltinsElementsSetMinusOne(result);
    // Takes a layer in args[0] and an element name in args[1], rather than a layer name as the
    // background version does.
    if (!CountIs(argc, 2, "layer_sprite_get_id")) return;
    CLayer* layer = FindLayerArg(Layer_GetTargetRoom(), args, 0);
    if (layer == nullptr) return;
    const char* name = DVGS(args, 1);
    for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
        // A null name matches nothing, so the walk ends with -1.
        if (e->name != nullptr && name != nullptr && strcasecmp(e->name, name) == 0) {
            // The first element with that name, ignoring case, ends the search. If it is not a
            // sprite the result stays -1 and later elements are not looked at.
            if (e->kind == LayerElementKind::Sprite) result.setReal(e->id);
            return;
        }
    }
}

BUILTIN_FUNCTION(F_SpriteExists) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 2, "layer_sprite_exists")) return;
    result.setReal(ElementOnLayerIs(Layer_GetTargetRoom(), args, LayerElementKind::Sprite) ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(F_SpriteCreate) {
    LayerBuiltinsElementsSetMinusOne(result);
    // The arguments are layer, x, y and sprite index, in that order.
    if (!CountIs(argc, 4, "layer_sprite_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_sprite_create() - could not find specified layer in current room\n");
        return;
    }
    // Only the sprite, x and y are set here. Scale, blend, alpha and the other fields keep what
    // Layer_NewSpriteElement gave them.
    CLayerSpriteElement* element = Layer_NewSpriteElement();
    element->spriteIndex = DVGI32(args, 3);
    element->x = DVGF(args, 1);
    element->y = DVGF(args, 2);
    result.setReal(AddCreatedElement(room, layer, element));
}

// Registered as F_SpriteSet<0> to <9>, so the row order must match the registration code.
const SetterRow<CLayerSpriteElement> kSpriteSetters[] = {
    {"layer_sprite_change", [](CLayerSpriteElement* s, ScriptValue* a) { s->spriteIndex = DVGI32(a, 1); }},
    {"layer_sprite_index", [](CLayerSpriteElement* s, ScriptValue* a) { s->imageIndex = DVGF(a, 1); }},
    {"layer_sprite_speed", [](CLayerSpriteElement* s, ScriptValue* a) { s->imageSpeed = DVGF(a, 1); }},
    {"layer_sprite_xscale", [](CLayerSpriteElement* s, ScriptValue* a) { s->xscale = DVGF(a, 1); }},
    {"layer_sprite_yscale", [](CLayerSpriteElement* s, ScriptValue* a) { s->yscale = DVGF(a, 1); }},
    {"layer_sprite_angle", [](CLayerSpriteElement* s, ScriptValue* a) { s->angle = DVGF(a, 1); }},
    {"layer_sprite_blend",
     [](CLayerSpriteElement* s, ScriptValue* a) { s->blend = static_cast<uint32_t>(DVGI32(a, 1)); }},
    {"layer_sprite_alpha", [](CLayerSpriteElement* s, ScriptValue* a) { s->alpha = DVGF(a, 1); }},
    {"layer_sprite_x", [](CLayerSpriteElement* s, ScriptValue* a) { s->x = DVGF(a, 1); }},
    {"layer_sprite_y", [](CLayerSpriteElement* s, ScriptValue* a) { s->y = DVGF(a, 1); }},
};

// Unlike the background getter, blend is read as an unsigned value, so 0xFFFFFFFF reads back as
// 4294967295.0 rather than -1.0.
const GetterRow<CLayerSpriteElement> kSpriteGetters[] = {
    {"layer_sprite_get_sprite", [](const CLayerSpriteElement* s) { return double(s->spriteIndex); }, -1.0},
    {"layer_sprite_get_index", [](const CLayerSpriteElement* s) { return double(s->imageIndex); }, -1.0},
    {"layer_sprite_get_speed", [](const CLayerSpriteElement* s) { return double(s->imageSpeed); }, 0.0},
    {"layer_sprite_get_xscale", [](const CLayerSpriteElement* s) { return double(s->xscale); }, 1.0},
    {"layer_sprite_get_yscale", [](const CLayerSpriteElement* s) { return double(s->yscale); }, 1.0},
    {"layer_sprite_get_angle", [](const CLayerSpriteElement* s) { return double(s->angle); }, 0.0},
    {"layer_sprite_get_blend", [](const CLayerSpriteElement* s) { return double(s->blend); }, 0.0},
    {"layer_sprite_get_alpha", [](const CLayerSpriteElement* s) { return double(s->alpha); }, 0.0},
    {"layer_sprite_get_x", [](const CLayerSpriteElement* s) { return double(s->x); }, 0.0},
    {"layer_sprite_get_y", [](const CLayerSpriteElement* s) { return double(s->y); }, 0.0},
};

template <int kRow>
BUILTIN_FUNCTION(F_SpriteSet) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 2, kSpriteSetters[kRow].name)) return;
    if (CLayerSpriteElement* s = SpriteArg(args)) kSpriteSetters[kRow].set(s, args);
}

template <int kRow>
BUILTIN_FUNCTION(F_SpriteGet) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 1, kSpriteGetters[kRow].name)) return;
    const CLayerSpriteElement* s = SpriteArg(args);
    result.setReal(s ? kSpriteGetters[kRow].get(s) : kSpriteGetters[kRow].fallback);
}

// ---- Tile elements ----

CLayerTileElement* TileArg(ScriptValue* args) {
    // args[0] is an element id that must name a tile element. The answer is null otherwise.
    return static_cast<CLayerTileElement*>(FindElementArg(Layer_GetTargetRoom(), args, 0, LayerElementKind::Tile));
}

// The count message of most tile element builtins quotes the name.
bool TileCountIs(int argc, int want, const char* name) {
    if (argc == want) return true;
    char message[160];
    // For example, the message reads "\"layer_tile_x\"() - wrong number of arguments". snprintf
    // cuts any text past the 160-byte buffer and still ends it with a terminator.
    std::snprintf(message, sizeof message, "\"%s\"() - wrong number of arguments", name);
    Error_Show(message, false);
    return false;
}

BUILTIN_FUNCTION(F_TileExists) {
    LayerBuiltinsElementsSetMinusOne(result);
    // This builtin takes one or two arguments, so it does its own count check instead of CountIs.
    if (argc != 1 && argc != 2) {
        Error_Show("layer_tile_exists() - takes one or two parameters", false);
        return;
    }
    // Once the count check passes, the result is 0 rather than -1, including when there is no
    // target room.
    result.setReal(0.0);
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    if (argc == 2) {
        // With two arguments, args[0] is the layer and args[1] the id, and the element must be a
        // tile.
        result.setReal(ElementOnLayerIs(room, args, LayerElementKind::Tile) ? 1.0 : 0.0);
    } else {
        // With one argument the id is looked up across the room, and no element kind is checked
        // here.
        result.setReal(Layer_FindElement(room, DVGI32(args, 0), nullptr) != nullptr ? 1.0 : 0.0);
    }
}

BUILTIN_FUNCTION(F_TileCreate) {
    LayerBuiltinsElementsSetMinusOne(result);
    // The arguments are layer, x, y, sprite, then left, top, width and height of the sprite
    // region.
    if (!CountIs(argc, 8, "layer_tile_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (room == nullptr) return;
    CLayer* layer = FindLayerArg(room, args, 0);
    if (layer == nullptr) {
        MainConsole->Output("layer_tile_create() - could not find specified layer in current room\n");
        return;
    }
    // Every drawing field is set explicitly: visible, unit scale, blend with all bits set, and
    // alpha 1.
    CLayerTileElement* element = Layer_NewTileElement();
    element->visible = true;
    element->x = DVGF(args, 1);
    element->y = DVGF(args, 2);
    element->spriteIndex = DVGI32(args, 3);
    element->left = DVGI32(args, 4);
    element->top = DVGI32(args, 5);
    element->width = DVGI32(args, 6);
    element->height = DVGI32(args, 7);
    element->xscale = element->yscale = 1.0f;
    element->extra = 0.0f;
    element->blend = 0xFFFFFFFFu;
    element->alpha = 1.0f;
    result.setReal(AddCreatedElement(room, layer, element));
}

// Registered as F_TileSet<0> to <7>. layer_tile_region is not in this table because it sets four
// fields from four arguments.
const SetterRow<CLayerTileElement> kTileSetters[] = {
    {"layer_tile_change", [](CLayerTileElement* t, ScriptValue* a) { t->spriteIndex = DVGI32(a, 1); }},
    {"layer_tile_xscale", [](CLayerTileElement* t, ScriptValue* a) { t->xscale = DVGF(a, 1); }},
    {"layer_tile_yscale", [](CLayerTileElement* t, ScriptValue* a) { t->yscale = DVGF(a, 1); }},
    {"layer_tile_blend",
     [](CLayerTileElement* t, ScriptValue* a) {
         // The colour passes through a float; out-of-range values keep their low 32 bits.
         const float colour = DVGF(a, 1);
         // NaN, infinity or a magnitude past about 9.2e18 gives 0, because converting such a float
         // to int64 is undefined. For example, -1.0f becomes int64 -1, which keeps its low 32 bits
         // as 0xFFFFFFFF.
         const int64_t whole = std::isfinite(colour) && std::fabs(colour) < 9.2e18f ? static_cast<int64_t>(colour) : 0;
         t->blend = static_cast<uint32_t>(whole);
     }},
    {"layer_tile_alpha", [](CLayerTileElement* t, ScriptValue* a) { t->alpha = DVGF(a, 1); }},
    {"layer_tile_x", [](CLayerTileElement* t, ScriptValue* a) { t->x = DVGF(a, 1); }},
    {"layer_tile_y", [](CLayerTileElement* t, ScriptValue* a) { t->y = DVGF(a, 1); }},
    {"layer_tile_visible", [](CLayerTileElement* t, ScriptValue* a) { t->visible = DVGF(a, 1) != 0.0f; }},
};

// Registered as F_TileGet<0> to <7>. Blend is read unsigned, as for sprites.
const GetterRow<CLayerTileElement> kTileGetters[] = {
    {"layer_tile_get_sprite", [](const CLayerTileElement* t) { return double(t->spriteIndex); }, -1.0},
    {"layer_tile_get_xscale", [](const CLayerTileElement* t) { return double(t->xscale); }, 1.0},
    {"layer_tile_get_yscale", [](const CLayerTileElement* t) { return double(t->yscale); }, 1.0},
    {"layer_tile_get_blend", [](const CLayerTileElement* t) { return double(t->blend); }, 0.0},
    {"layer_tile_get_alpha", [](const CLayerTileElement* t) { return double(t->alpha); }, 0.0},
    {"layer_tile_get_x", [](const CLayerTileElement* t) { return double(t->x); }, 0.0},
    {"layer_tile_get_y", [](const CLayerTileElement* t) { return double(t->y); }, 0.0},
    {"layer_tile_get_visible", [](const CLayerTileElement* t) { return t->visible ? 1.0 : 0.0; }, 0.0},
};

template <int kRow>
BUILTIN_FUNCTION(F_TileSet) {
    LayerBuiltinsElementsSetMinusOne(result);
    // Tile setters and getters use the quoted-name message. Region, create and exists use other
    // checks.
    if (!TileCountIs(argc, 2, kTileSetters[kRow].name)) return;
    if (CLayerTileElement* t = TileArg(args)) kTileSetters[kRow].set(t, args);
}

template <int kRow>
BUILTIN_FUNCTION(F_TileGet) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!TileCountIs(argc, 1, kTileGetters[kRow].name)) return;
    const CLayerTileElement* t = TileArg(args);
    result.setReal(t ? kTileGetters[kRow].get(t) : kTileGetters[kRow].fallback);
}

BUILTIN_FUNCTION(F_TileRegion) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 5, "layer_tile_region")) return;
    // args[1] to args[4] are left, top, width and height. A missing tile changes nothing and the
    // result stays -1.
    if (CLayerTileElement* t = TileArg(args)) {
        t->left = DVGI32(args, 1);
        t->top = DVGI32(args, 2);
        t->width = DVGI32(args, 3);
        t->height = DVGI32(args, 4);
    }
}

BUILTIN_FUNCTION(F_TileGetRegion) {
    LayerBuiltinsElementsSetMinusOne(result);
    if (!CountIs(argc, 1, "layer_tile_get_region")) return;
    // A missing tile leaves -1 in place of an array.
    if (const CLayerTileElement* t = TileArg(args)) {
        const double region[4] = {double(t->left), double(t->top), double(t->width), double(t->height)};
        // The array holds four reals in the order left, top, width, height, the same order
        // layer_tile_region takes them in.
        MakeRealArray(result, region, 4);
    }
}

}  // namespace

// The number after each function is the argument count it is registered with. The numbers in
// F_BackgroundSet<N>, F_BackgroundGet<N>, F_SpriteSet<N> and F_SpriteGet<N> are row indices into
// the matching tables.
void layer_builtins::RegisterBackgroundsAndSprites() {
    Function_Register("layer_background_get_id", F_BackgroundGetId, 1);
    Function_Register("layer_background_exists", F_BackgroundExists, 2);
    Function_Register("layer_background_create", F_BackgroundCreate, 2);
    Function_Register("layer_background_destroy", F_ElementDestroy<kBackgroundDestroy>, 1);
    Function_Register("layer_background_visible", F_BackgroundSet<0>, 2);
    Function_Register("layer_background_htiled", F_BackgroundSet<1>, 2);
    Function_Register("layer_background_vtiled", F_BackgroundSet<2>, 2);
    Function_Register("layer_background_stretch", F_BackgroundSet<3>, 2);
    Function_Register("layer_background_xscale", F_BackgroundSet<4>, 2);
    Function_Register("layer_background_yscale", F_BackgroundSet<5>, 2);
    Function_Register("layer_background_blend", F_BackgroundSet<6>, 2);
    Function_Register("layer_background_alpha", F_BackgroundSet<7>, 2);
    Function_Register("layer_background_index", F_BackgroundSet<8>, 2);
    Function_Register("layer_background_speed", F_BackgroundSet<9>, 2);
    // Both names share one function, so a count error always names layer_background_sprite.
    Function_Register("layer_background_sprite", F_BackgroundSprite, 2);
    Function_Register("layer_background_change", F_BackgroundSprite, 2);
    Function_Register("layer_background_get_visible", F_BackgroundGet<0>, 1);
    Function_Register("layer_background_get_sprite", F_BackgroundGet<1>, 1);
    Function_Register("layer_background_get_htiled", F_BackgroundGet<2>, 1);
    Function_Register("layer_background_get_vtiled", F_BackgroundGet<3>, 1);
    Function_Register("layer_background_get_stretch", F_BackgroundGet<4>, 1);
    Function_Register("layer_background_get_xscale", F_BackgroundGet<5>, 1);
    Function_Register("layer_background_get_yscale", F_BackgroundGet<6>, 1);
    Function_Register("layer_background_get_blend", F_BackgroundGet<7>, 1);
    Function_Register("layer_background_get_alpha", F_BackgroundGet<8>, 1);
    Function_Register("layer_background_get_index", F_BackgroundGet<9>, 1);
    Function_Register("layer_background_get_speed", F_BackgroundGet<10>, 1);

    Function_Register("layer_sprite_get_id", F_SpriteGetId, 2);
    Function_Register("layer_sprite_exists", F_SpriteExists, 2);
    Function_Register("layer_sprite_create", F_SpriteCreate, 4);
    Function_Register("layer_sprite_destroy", F_ElementDestroy<kSpriteDestroy>, 1);
    Function_Register("layer_sprite_change", F_SpriteSet<0>, 2);
    Function_Register("layer_sprite_index", F_SpriteSet<1>, 2);
    Function_Register("layer_sprite_speed", F_SpriteSet<2>, 2);
    Function_Register("layer_sprite_xscale", F_SpriteSet<3>, 2);
    Function_Register("layer_sprite_yscale", F_SpriteSet<4>, 2);
    Function_Register("layer_sprite_angle", F_SpriteSet<5>, 2);
    Function_Register("layer_sprite_blend", F_SpriteSet<6>, 2);
    Function_Register("layer_sprite_alpha", F_SpriteSet<7>, 2);
    Function_Register("layer_sprite_x", F_SpriteSet<8>, 2);
    Function_Register("layer_sprite_y", F_SpriteSet<9>, 2);
    Function_Register("layer_sprite_get_sprite", F_SpriteGet<0>, 1);
    Function_Register("layer_sprite_get_index", F_SpriteGet<1>, 1);
    Function_Register("layer_sprite_get_speed", F_SpriteGet<2>, 1);
    Function_Register("layer_sprite_get_xscale", F_SpriteGet<3>, 1);
    Function_Register("layer_sprite_get_yscale", F_SpriteGet<4>, 1);
    Function_Register("layer_sprite_get_angle", F_SpriteGet<5>, 1);
    Function_Register("layer_sprite_get_blend", F_SpriteGet<6>, 1);
    Function_Register("layer_sprite_get_alpha", F_SpriteGet<7>, 1);
    Function_Register("layer_sprite_get_x", F_SpriteGet<8>, 1);
    Function_Register("layer_sprite_get_y", F_SpriteGet<9>, 1);
}

// The numbers in F_TileSet<N> and F_TileGet<N> are row indices into kTileSetters and kTileGetters.
void layer_builtins::RegisterTileElements() {
    Function_Register("layer_tile_exists", F_TileExists, 2);
    Function_Register("layer_tile_create", F_TileCreate, 8);
    Function_Register("layer_tile_destroy", F_ElementDestroy<kTileDestroy>, 1);
    Function_Register("layer_tile_change", F_TileSet<0>, 2);
    Function_Register("layer_tile_xscale", F_TileSet<1>, 2);
    Function_Register("layer_tile_yscale", F_TileSet<2>, 2);
    Function_Register("layer_tile_blend", F_TileSet<3>, 2);
    Function_Register("layer_tile_alpha", F_TileSet<4>, 2);
    Function_Register("layer_tile_x", F_TileSet<5>, 2);
    Function_Register("layer_tile_y", F_TileSet<6>, 2);
    Function_Register("layer_tile_region", F_TileRegion, 5);
    Function_Register("layer_tile_visible", F_TileSet<7>, 2);
    Function_Register("layer_tile_get_sprite", F_TileGet<0>, 1);
    Function_Register("layer_tile_get_xscale", F_TileGet<1>, 1);
    Function_Register("layer_tile_get_yscale", F_TileGet<2>, 1);
    Function_Register("layer_tile_get_blend", F_TileGet<3>, 1);
    Function_Register("layer_tile_get_alpha", F_TileGet<4>, 1);
    Function_Register("layer_tile_get_x", F_TileGet<5>, 1);
    Function_Register("layer_tile_get_y", F_TileGet<6>, 1);
    Function_Register("layer_tile_get_visible", F_TileGet<7>, 1);
    Function_Register("layer_tile_get_region", F_TileGetRegion, 1);
}

void layer_builtins::RegisterTilemapDestroy() {
    // Tilemap destroy shares the generic element removal; only its count-message name differs.
    Function_Register("layer_tilemap_destroy", F_ElementDestroy<kTilemapDestroy>, 1);
}
