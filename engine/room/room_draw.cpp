// Drawing the current room once through the view set up by the frame: the
// clear, Draw Begin, the layers from the back or the older background,
// instance and tile pass, and Draw End; and the element drawers.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/background.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/matrix4.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/net/profiler.h"
#include "engine/room/camera_manager.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/script/current_event.h"
#include "engine/script/gc.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"
#include "engine/script/value_number.h"

namespace {

RoomParticleHooks g_RoomParticleHooks;

// The width and height of a visible rectangle. Mended: the edges are any
// ints (a view beyond the int range reads as INT32_MIN), and their
// differences overflowed; they are taken in 64 bits.
float VisibleWidth(const int32_t rect[4]) { return static_cast<float>(int64_t{rect[2]} - rect[0]); }
float VisibleHeight(const int32_t rect[4]) { return static_cast<float>(int64_t{rect[3]} - rect[1]); }

}  // namespace

void Room_SetParticleHooks(const RoomParticleHooks& hooks) { g_RoomParticleHooks = hooks; }
const RoomParticleHooks& Room_ParticleHooks() { return g_RoomParticleHooks; }

namespace {

constexpr uint32_t kRoomDrawNotDrawn = InstanceFlag::Deleted | InstanceFlag::Deactivated;

// A position in whole pixels, truncated toward zero as a plain conversion
// does; 0 for not a number, and the nearer end of the int range beyond it.
int64_t WholePixel(float v) {
    if (std::isnan(v)) return 0;
    if (v <= -2147483648.0f) return INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int64_t>(v);
}

// A tile rectangle x .. x + w * xs, y .. y + h * ys (either way round) meets
// the view rectangle, edges included.
bool MeetsView(float x, float y, float w, float h, float xs, float ys, const int32_t rect[4]) {
    float x1 = x, x2 = x + w * xs, y1 = y, y2 = y + h * ys;
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    return x2 >= static_cast<float>(rect[0]) && x1 <= static_cast<float>(rect[2]) &&
           y2 >= static_cast<float>(rect[1]) && y1 <= static_cast<float>(rect[3]);
}

// Whether a quad of this colour over the whole port lands on every pixel as
// the colour itself, alpha 255 included, touching nothing else: an opaque
// colour through the built-in programs, with every channel written, the
// usual blend or none, and no test that could drop a fragment or fog that
// could tint it. Then a clear of the port gives the same pixels.
bool FillIsClear(uint32_t colour) {
    if ((colour >> 24) != 0xFF) return false;
    if (Shader_Current() != nullptr || Shader_Requested() != nullptr) return false;
    auto state = [](int index) { return RenderStateCache::GetState(index); };
    if (state(RS_COLORWRITEENABLE) != 15 || state(RS_ZTESTENABLE) != 0 || state(RS_STENCILENABLE) != 0 ||
        state(RS_FOGENABLE) != 0 || state(RS_LIGHTING) != 0) {
        return false;
    }
    // The built-in programs drop a fragment whose alpha is at most the
    // reference.
    if (state(RS_ALPHATESTENABLE) != 0 && state(RS_ALPHAREF) >= 255) return false;
    if (state(RS_ALPHABLEND) != 0) {
        // Source alpha and its inverse: an alpha of 1 keeps the source.
        if (state(RS_SRCBLEND) != 5 || state(RS_DESTBLEND) != 6) return false;
        if (state(RS_SEPARATEALPHABLEND) != 0 && (state(RS_SRCBLENDALPHA) != 5 || state(RS_DESTBLENDALPHA) != 6))
            return false;
    }
    return true;
}

// The whole target filled with a colour through clip space.
void FillTarget(uint32_t blend, float alpha) {
    // Mended: an alpha that is not a number or beyond the int range (a
    // script sets any) was converted with undefined behaviour; it is clamped
    // before the conversion (not a number: 0).
    const float scaled = alpha * 255.0f;
    const int32_t a = !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<int32_t>(scaled);
    const uint32_t colour = (blend & 0xFFFFFFu) | (static_cast<uint32_t>(a) << 24);
    if (FillIsClear(colour)) {
        // The same pixels as the quad below, without shading the port.
        Graphics_Clear(colour, 0, 1, 1.0f);
        return;
    }
    Matrix4 world, view, projection, identity;
    Graphics_GetMatrix(MATRIX_WORLD, world);
    Graphics_GetMatrix(MATRIX_VIEW, view);
    Graphics_GetMatrix(MATRIX_PROJECTION, projection);
    Matrix_SetIdentity(identity);
    Graphics_SetMatrix(MATRIX_WORLD, identity);
    Graphics_SetMatrix(MATRIX_VIEW, identity);
    Graphics_SetMatrix(MATRIX_PROJECTION, identity);
    RenderStateCache::Push();
    RenderStateCache::SetState(8, 0);
    const float xs[4] = {-1.0f, 1.0f, -1.0f, 1.0f};
    const float ys[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    const int32_t white = Graphics_WhitePage();
    GLTexture* texture = white >= 0 ? TexturePage_GetTexture(white) : nullptr;
    if (Shader_Current() != nullptr && texture) {
        auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(5, texture, 24, 4));
        if (v) {
            for (int i = 0; i < 4; ++i) {
                v[i].u = xs[i] > 0.0f ? 1.0f : 0.0f;
                v[i].v = ys[i] > 0.0f ? 1.0f : 0.0f;
                v[i].colour = colour;
                v[i].x = xs[i];
                v[i].y = ys[i];
                v[i].z = 1.0f;
            }
        }
    } else {
        auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(5, nullptr, 16, 4));
        if (v) {
            for (int i = 0; i < 4; ++i) {
                v[i].x = xs[i];
                v[i].y = ys[i];
                v[i].z = 1.0f;
                v[i].colour = colour;
            }
        }
    }
    Batch_Flush();
    Graphics_SetMatrix(MATRIX_WORLD, world);
    Graphics_SetMatrix(MATRIX_VIEW, view);
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);
    RenderStateCache::Pop();
}

float LayerDepth(const CLayer* layer) { return static_cast<float>(layer->depth); }

}  // namespace

void Layer_RunScript(int32_t layerId, int32_t script, int32_t eventType, int32_t eventNumber) {
    if (script == -1) return;
    const CurrentEventRecord saved = CurrentEvent;
    CurrentEvent.objectIndex = layerId;
    CurrentEvent.eventType = eventType;
    CurrentEvent.eventNumber = eventNumber;
    ScriptValue result;
    result.setUndefined();
    if (Header_State().objectModel) {
        DVObjectBase* global = GC_GetGlobalObject();
        if (global) Script_Execute(script, global, global, 0, &result, nullptr);
    } else {
        Layer_EnsureScriptInstance();
        CInstance* inst = Layer_ScriptInstance();
        inst->flags |= InstanceFlag::OnLayer;
        inst->layerId = layerId;
        Script_Execute(script, inst, inst, 0, &result, nullptr);
        // The script may have ended the room and the instance with it.
        if (CInstance* still = Layer_ScriptInstance()) {
            still->flags &= ~InstanceFlag::OnLayer;
            still->layerId = -1;
        }
    }
    ScriptValue_Free(&result);
    CurrentEvent = saved;
}

void DrawTheRoom(const int32_t rect[4]) {
    ProfileSection section(ProfileMarker::DrawTheRoom);
    CRoom* room = Room_Current();
    Graphics_SetVisibleRect(rect);
    if (!room) return;
    if (room->showColour) {
        Graphics_Clear(0xFF000000u | room->colour, 0, 7, 1.0f);
    } else if (Header_State().format2 || Graphics_Get3DMode()) {
        Graphics_Clear(0, 0, 6, 1.0f);
    }
    Room_PerformDrawEvent(rect, 8, 72);
    if (room->layerCount > 0) {
        Room_DrawLayers(rect);
    } else {
        Room_DrawLegacy(rect);
    }
    Room_PerformDrawEvent(rect, 8, 73);
}

namespace {

// Visible and neither destroyed nor deactivated.
bool Drawable(const CInstance* i) { return (i->flags & InstanceFlag::Visible) && !(i->flags & kRoomDrawNotDrawn); }

// The instance's Draw event, or its sprite when its object has none. With
// `anyDrawEvent` false no object has a Draw event (the per-event object
// list is empty) and no instance's object is asked.
void DrawOneInstance(CInstance* inst, bool anyDrawEvent) {
    if (anyDrawEvent && inst->object && inst->object->HasEvent(8, 0)) {
        Event_PerformInstance(inst, inst, 8, 0);
        return;
    }
    CSprite* sprite = Sprite_Get(inst->spriteIndex);
    if (!sprite) return;
    if (inst->flags & InstanceFlag::SimpleDraw) {
        sprite->DrawInstanceSimple(inst);
    } else {
        sprite->DrawInstance(inst);
    }
}

bool DrawInstanceElement(CLayerElement* element, bool anyDrawEvent) {
    CInstance* inst = static_cast<CLayerInstanceElement*>(element)->instance;
    if (!inst) return true;
    if (inst->flags & InstanceFlag::Deactivated) return false;
    if (Drawable(inst)) DrawOneInstance(inst, anyDrawEvent);
    return true;
}

bool AnyDrawEvent() { return !Object_EventList(8, 0).empty(); }

// Whether some instance of the room draws anything in the instance pass:
// any visible one when an object has a Draw event, else only one with a
// sprite. The scan follows the forward links, which sit in the same cache
// line as the flags and the sprite (the backward walk of the pass reads two
// more lines an instance), and stops at the first such instance, so a room
// of sprites pays for one instance and a room of instances that draw
// nothing is not walked again.
bool AnyInstanceDraws(const CRoom* room, bool anyDrawEvent) {
    for (const CInstance* i = room->activeFirst; i != nullptr; i = i->next) {
        if (Drawable(i) && (anyDrawEvent || i->spriteIndex >= 0)) return true;
    }
    return false;
}

}  // namespace

void Room_DrawLayers(const int32_t rect[4]) {
    CRoom* room = Room_Current();
    if (!room) return;
    for (CLayer* layer = room->layerLast; layer != nullptr; layer = layer->previous) {
        if (!layer->visible) continue;
        Graphics_SetDepth(LayerDepth(layer));
        const bool shader = layer->shader != -1;
        if (shader) Shader_Set(layer->shader);
        Layer_RunScript(layer->id, layer->beginScript, 8, 0);
        // Asked after the layer's script, which may change objects' events;
        // nothing drawn on the layer runs a script unless an object has a
        // Draw event.
        const bool anyDrawEvent = AnyDrawEvent();
        for (CLayerElement* e = layer->first; e != nullptr; e = e->next) {
            switch (e->kind) {
                case LayerElementKind::Background:
                    Room_DrawBackgroundElement(layer, e, rect);
                    break;
                case LayerElementKind::Instance:
                    if (!DrawInstanceElement(e, anyDrawEvent)) e = layer->last;
                    break;
                case LayerElementKind::TileList:
                    Room_DrawTileListElement(layer, e, rect);
                    break;
                case LayerElementKind::Sprite: {
                    auto* s = static_cast<CLayerSpriteElement*>(e);
                    if (CSprite* sprite = Sprite_Get(s->spriteIndex)) {
                        SpriteDraw(sprite, s->blend, s->imageIndex, s->x + layer->x, s->y + layer->y, s->xscale,
                                   s->yscale, s->angle, s->alpha);
                    }
                    break;
                }
                case LayerElementKind::Tilemap:
                    Room_DrawTilemap(layer, static_cast<CLayerTilemapElement*>(e), 0.0f, 0.0f, 0.0f, rect);
                    break;
                case LayerElementKind::Particle:
                    if (g_RoomParticleHooks.draw) g_RoomParticleHooks.draw(static_cast<CLayerParticleElement*>(e)->systemId);
                    break;
                case LayerElementKind::Tile:
                    Room_DrawTileElement(layer, e, rect);
                    break;
                default:
                    break;
            }
        }
        Layer_RunScript(layer->id, layer->endScript, 8, 0);
        if (shader) Shader_Reset();
    }
    Batch_Flush();
}

void Room_DrawBackgroundElement(CLayer* layer, CLayerElement* element, const int32_t rect[4]) {
    const LayerBackground* b = static_cast<CLayerBackgroundElement*>(element)->background;
    if (!b || !b->visible) return;
    CSprite* sprite = Sprite_Get(b->spriteIndex);
    if (!sprite) {
        FillTarget(b->blend, b->alpha);
        return;
    }
    float xs = b->xscale, ys = b->yscale;
    if (b->stretch && Room_Current() && sprite->width > 0 && sprite->height > 0) {
        xs = static_cast<float>(Room_Current()->width) / static_cast<float>(sprite->width);
        ys = static_cast<float>(Room_Current()->height) / static_cast<float>(sprite->height);
    }
    const int32_t ox = sprite->xOrigin, oy = sprite->yOrigin;
    sprite->xOrigin = sprite->yOrigin = 0;
    sprite->DrawTiled(Real_TruncToInt32(b->imageIndex), b->htiled, b->vtiled, b->blend, layer->x, layer->y, xs, ys,
                      static_cast<float>(rect[0]), static_cast<float>(rect[1]), VisibleWidth(rect), VisibleHeight(rect),
                      b->alpha);
    sprite->xOrigin = ox;
    sprite->yOrigin = oy;
}

void Room_DrawInstance(CInstance* inst) { DrawOneInstance(inst, true); }

bool Room_DrawInstanceElement(CLayerElement* element) { return DrawInstanceElement(element, true); }

void Room_DrawTileListElement(CLayer* layer, CLayerElement* element, const int32_t rect[4]) {
    auto* list = static_cast<CLayerTileListElement*>(element);
    for (TileBlock* block = list->blocksFirst; block != nullptr; block = block->next) {
        const int32_t n = block->count < 32 ? block->count : 32;
        for (int32_t i = 0; i < n; ++i) {
            const RoomTile& t = block->tiles[i];
            if (!t.visible) continue;
            CSprite* sprite = Sprite_Get(t.backgroundIndex);
            if (!sprite) continue;
            if (!MeetsView(t.x, t.y, static_cast<float>(t.width), static_cast<float>(t.height), t.xscale, t.yscale,
                           rect)) {
                continue;
            }
            sprite->DrawPart(0, t.blend, static_cast<float>(t.left), static_cast<float>(t.top),
                             static_cast<float>(t.width), static_cast<float>(t.height), t.x + layer->x, t.y + layer->y,
                             t.xscale, t.yscale, t.alpha);
        }
    }
}

void Room_DrawTileElement(CLayer* layer, CLayerElement* element, const int32_t rect[4]) {
    auto* t = static_cast<CLayerTileElement*>(element);
    if (!t->visible) return;
    CSprite* sprite = Sprite_Get(t->spriteIndex);
    if (!sprite) return;
    if (!MeetsView(t->x, t->y, static_cast<float>(t->width), static_cast<float>(t->height), t->xscale, t->yscale, rect)) {
        return;
    }
    sprite->DrawPart(0, t->blend, static_cast<float>(t->left), static_cast<float>(t->top), static_cast<float>(t->width),
                     static_cast<float>(t->height), t->x + layer->x, t->y + layer->y, t->xscale, t->yscale, t->alpha);
}

bool Tilemap_SetUpTexture(const CBackground* tileset, TilemapTexture* out) {
    *out = TilemapTexture{};
    if (!tileset) return false;
    if (tileset->entry) {
        const TexturePageEntry* e = tileset->entry;
        // The page's size in pixels: the entry's place on it is in pixels.
        const TexturePage* page = TexturePage_Get(e->texturePage);
        if (page == nullptr || page->width <= 0 || page->height <= 0) return false;
        const float pw = static_cast<float>(page->width), ph = static_cast<float>(page->height);
        out->texturePage = e->texturePage;
        const bool uncropped = e->xOffset == 0 && e->yOffset == 0 && e->cropWidth == e->fullWidth &&
                               e->cropHeight == e->fullHeight && e->cropWidth > 0 && e->cropHeight > 0;
        if (uncropped) {
            out->r = static_cast<float>(e->width) / static_cast<float>(e->cropWidth);
            out->s = static_cast<float>(e->height) / static_cast<float>(e->cropHeight);
            const float tu = 1.0f / pw, tv = 1.0f / ph;
            out->tileU = static_cast<float>(tileset->tileWidth) * tu * out->r;
            out->tileV = static_cast<float>(tileset->tileHeight) * tv * out->s;
            out->uOrigin = static_cast<float>(e->x) / pw + static_cast<float>(tileset->tileBorderX) * tu * out->r;
            out->vOrigin = static_cast<float>(e->y) / ph + static_cast<float>(tileset->tileBorderY) * tv * out->s;
            out->uStep = 2.0f * static_cast<float>(tileset->tileBorderX) * tu * out->r + out->tileU;
            out->vStep = 2.0f * static_cast<float>(tileset->tileBorderY) * tv * out->s + out->tileV;
            out->direct = true;
        } else {
            out->r = e->fullWidth > 0 ? static_cast<float>(e->width) / static_cast<float>(e->fullWidth) : 1.0f;
            out->s = e->fullHeight > 0 ? static_cast<float>(e->height) / static_cast<float>(e->fullHeight) : 1.0f;
            out->direct = false;
        }
        return true;
    }
    if (tileset->textureId >= 0 && TexturePage_Exists(tileset->textureId)) {
        const float w = static_cast<float>(tileset->width), h = static_cast<float>(tileset->height);
        if (w <= 0.0f || h <= 0.0f) return false;
        out->texturePage = tileset->textureId;
        out->tileU = static_cast<float>(tileset->tileWidth) / w;
        out->tileV = static_cast<float>(tileset->tileHeight) / h;
        out->uOrigin = static_cast<float>(tileset->tileBorderX) / w;
        out->vOrigin = static_cast<float>(tileset->tileBorderY) / h;
        out->uStep = 2.0f * out->uOrigin + out->tileU;
        out->vStep = 2.0f * out->vOrigin + out->tileV;
        out->direct = true;
        return true;
    }
    return false;
}

void Room_DrawTilemap(CLayer* layer, CLayerTilemapElement* map, float x, float y, float depth, const int32_t rect[4]) {
    const CBackground* tileset = Background_Get(map->tilesetIndex);
    TilemapTexture tex;
    if (!tileset || !Tilemap_SetUpTexture(tileset, &tex)) return;
    const int32_t framesPerTile = tileset->framesPerTile;
    // A tileset without frames or columns has no tile to show.
    if (framesPerTile <= 0 || tileset->tileColumns <= 0 || tileset->tileCount <= 0 || !tileset->tileIds) return;
    if (map->width <= 0 || map->height <= 0 || !map->cells) return;
    float cornerX = x, cornerY = y, z = depth;
    if (layer) {
        cornerX = layer->x + map->x;
        cornerY = layer->y + map->y;
        z = Graphics_GetDepth();
    }
    const uint32_t mask = map->mask & Tilemap_GlobalMask();
    int32_t frame = Real_TruncToInt32(map->frame);
    if (frame < 0 || frame >= framesPerTile) frame = ((frame % framesPerTile) + framesPerTile) % framesPerTile;
    const int64_t tableSize = static_cast<int64_t>(tileset->tileCount) * framesPerTile;
    const int32_t columns = tileset->tileColumns;
    const int32_t tw = tileset->tileWidth, th = tileset->tileHeight;
    if (tw <= 0 || th <= 0) return;
    // The tile shown for a cell, 0 for none; indices outside the frame
    // table draw nothing.
    auto shown = [&](uint32_t cell) -> int32_t {
        const int64_t t = cell & 0x7FFFF;
        if (t == 0 || t >= tileset->tileCount) return 0;
        const int64_t slot = frame + t * framesPerTile;
        if (slot < 0 || slot >= tableSize) return 0;
        // The table lies in the game file image, not always on a 4-byte boundary.
        uint32_t shownTile = 0;
        std::memcpy(&shownTile, reinterpret_cast<const uint8_t*>(tileset->tileIds) + slot * 4, 4);
        return static_cast<int32_t>(shownTile);
    };
    if (tex.direct) {
        GLTexture* texture = TexturePage_GetTexture(tex.texturePage);
        if (!texture) return;
        // The cells under the visible rectangle, worked out in 64 bits from
        // a whole-pixel corner. Mended: a corner that was not a number, or
        // lay outside the int range (a layer moved there by a script or by
        // its speed), made the conversion and the subtractions overflow.
        const int64_t ox = WholePixel(cornerX), oy = WholePixel(cornerY);
        const int64_t c0 = std::max<int64_t>((rect[0] - ox) / tw, 0);
        const int64_t c1 = std::min<int64_t>((tw - ox + rect[2]) / tw, map->width);
        const int64_t r0 = std::max<int64_t>((rect[1] - oy) / th, 0);
        const int64_t r1 = std::min<int64_t>((th - oy + rect[3]) / th, map->height);
        if (c0 >= c1 || r0 >= r1) return;
        const int32_t perRun = Batch_GetMaxVertices() / 6;
        int64_t remaining = static_cast<int64_t>(c1 - c0) * (r1 - r0);
        BatchVertex* v = nullptr;
        int32_t left = 0;  // tiles left in the current run
        for (int32_t row = static_cast<int32_t>(r0); row < r1; ++row) {
            for (int32_t col = static_cast<int32_t>(c0); col < c1; ++col, --remaining) {
                if (left == 0) {
                    const int32_t want = remaining < perRun ? static_cast<int32_t>(remaining) : perRun;
                    v = static_cast<BatchVertex*>(Batch_AllocVertices(4, texture, 24, want * 6));
                    if (!v) return;
                    left = want;
                }
                const uint32_t cell = map->cells[static_cast<int64_t>(row) * map->width + col] & mask;
                const int32_t T = shown(cell);
                if (T == 0) continue;
                --left;
                float uA = static_cast<float>(T % columns) * tex.uStep + tex.uOrigin, uB = uA + tex.tileU;
                float vA = static_cast<float>(T / columns) * tex.vStep + tex.vOrigin, vB = vA + tex.tileV;
                if (cell & (1u << 28)) std::swap(uA, uB);
                if (cell & (1u << 29)) std::swap(vA, vB);
                float tl[2] = {uA, vA}, tr[2] = {uB, vA}, bl[2] = {uA, vB}, br[2] = {uB, vB};
                if (cell & (1u << 30)) {
                    tl[0] = uA, tl[1] = vB;
                    tr[0] = uA, tr[1] = vA;
                    bl[0] = uB, bl[1] = vB;
                    br[0] = uB, br[1] = vA;
                }
                const float cx = static_cast<float>(col * tw) + cornerX, cy = static_cast<float>(row * th) + cornerY;
                const float xs[6] = {cx, cx + tw, cx, cx, cx + tw, cx + tw};
                const float ys[6] = {cy, cy, cy + th, cy + th, cy, cy + th};
                const float* uv[6] = {tl, tr, bl, bl, tr, br};
                for (int k = 0; k < 6; ++k) {
                    v->x = xs[k];
                    v->y = ys[k];
                    v->z = z;
                    v->colour = 0xFFFFFFFFu;
                    v->u = uv[k][0];
                    v->v = uv[k][1];
                    ++v;
                }
            }
            // Empty cells leave their reserved vertices unused.
        }
        if (left > 0) Batch_ReturnVertices(left * 6);
        return;
    }
    for (int32_t row = 0; row < map->height; ++row) {
        for (int32_t col = 0; col < map->width; ++col) {
            const uint32_t cell = map->cells[static_cast<int64_t>(row) * map->width + col] & mask;
            const int32_t T = shown(cell);
            if (T == 0) continue;
            const float E = (cell & (1u << 28)) ? -1.0f : 1.0f;
            const float F = (cell & (1u << 29)) ? -1.0f : 1.0f;
            const bool rotated = (cell & (1u << 30)) != 0;
            const float left = static_cast<float>((T % columns) * (tw + 2 * tileset->tileBorderX)) * tex.r +
                               static_cast<float>(tileset->tileBorderX) * tex.r;
            const float top = static_cast<float>((T / columns) * (th + 2 * tileset->tileBorderY)) * tex.s +
                              static_cast<float>(tileset->tileBorderY) * tex.s;
            float hx = 0.0f, hy = 0.0f;
            if (!rotated) {
                hx = tw / 2.0f - E * tw / 2.0f;
                hy = th / 2.0f - F * th / 2.0f;
            } else {
                hx = F * th / 2.0f + th / 2.0f;
                hy = tw / 2.0f - E * tw / 2.0f;
            }
            tileset->DrawGeneral(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, left, top, tw * tex.r, th * tex.s,
                                 static_cast<float>(col * tw) + cornerX + hx, static_cast<float>(row * th) + cornerY + hy,
                                 E / tex.r, F / tex.s, rotated ? -90.0f : 0.0f, 1.0f);
        }
    }
}

void Room_DrawLegacy(const int32_t rect[4]) {
    CRoom* room = Room_Current();
    if (!room) return;
    auto drawSlots = [&](bool foreground) {
        for (const RoomBackground& b : room->backgrounds) {
            if (!b.visible || b.foreground != foreground) continue;
            const CBackground* bg = Background_Get(b.index);
            if (!bg) continue;
            bg->DrawTiled(b.tileX, b.tileY, b.blend, b.x, b.y, b.xscale, b.yscale, static_cast<float>(rect[0]),
                          static_cast<float>(rect[1]), VisibleWidth(rect), VisibleHeight(rect), b.alpha);
        }
    };
    Graphics_SetDepth(12000.0f);
    drawSlots(false);

    const bool particles = g_RoomParticleHooks.maxDepth && g_RoomParticleHooks.nextDepthBelow &&
                           g_RoomParticleHooks.drawAtDepth;
    float P = particles ? g_RoomParticleHooks.maxDepth() : -2e8f;
    const bool anyDrawEvent = AnyDrawEvent();
    // An instance that draws nothing changes nothing the pass leaves behind
    // (where depths are set, every item drawn sets its own): without any
    // that draws, the pass is the tiles' and the particles'.
    CInstance* inst = AnyInstanceDraws(room, anyDrawEvent) ? room->activeLast : nullptr;
    int32_t tileIndex = 0;
    const bool tiles = room->tileCount > 0;
    const bool setDepthAlways = tiles || Graphics_Get3DMode();
    for (;;) {
        while (inst && !Drawable(inst)) inst = inst->previous;
        while (tileIndex < room->tileCount && !room->tiles[tileIndex].visible) ++tileIndex;
        const bool haveP = P > -1e8f;
        const bool haveT = tileIndex < room->tileCount;
        if (!inst && !haveP && !haveT) break;
        // The depth decides only against tiles and particles, or where it is set.
        const float D = inst && (haveP || haveT || setDepthAlways) ? inst->depth : 0.0f;
        const float T = haveT ? room->tiles[tileIndex].depth : 0.0f;
        if ((!inst || P > D) && haveP && (!haveT || P >= T)) {
            if (setDepthAlways) Graphics_SetDepth(std::fmin(11000.0f, P));
            g_RoomParticleHooks.drawAtDepth(P);
            P = g_RoomParticleHooks.nextDepthBelow(P);
        } else if (haveT && (!inst || T > D)) {
            const RoomTile& t = room->tiles[tileIndex++];
            Graphics_SetDepth(std::fmin(11000.0f, T));
            const CBackground* bg = Background_Get(t.backgroundIndex);
            if (bg && MeetsView(t.x, t.y, static_cast<float>(t.width), static_cast<float>(t.height), t.xscale,
                                t.yscale, rect)) {
                bg->DrawPart(t.blend, static_cast<float>(t.left), static_cast<float>(t.top), static_cast<float>(t.width),
                             static_cast<float>(t.height), t.x, t.y, t.xscale, t.yscale, t.alpha);
            }
        } else {
            if (setDepthAlways) Graphics_SetDepth(std::fmin(11000.0f, D));
            CInstance* current = inst;
            inst = inst->previous;
            // Without a Draw event anywhere, an instance without a sprite
            // draws nothing.
            if (anyDrawEvent || current->spriteIndex >= 0) DrawOneInstance(current, anyDrawEvent);
        }
    }
    Batch_Flush();
    Graphics_SetDepth(-12000.0f);
    drawSlots(true);
    Graphics_SetDepth(-13000.0f);
}
