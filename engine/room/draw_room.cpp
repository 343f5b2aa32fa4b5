// One frame of the current room: the application surface, Pre-Draw on the
// window, the views with their ports, cameras and surfaces, Post-Draw, the
// application surface into the window, the GUI events and the cursor.
#include "engine/room/draw_room.h"

#include <cmath>
#include <initializer_list>

#include "engine/foundation/game_header.h"
#include "engine/foundation/matrix4.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/net/profiler.h"
#include "engine/platform/window.h"
#include "engine/room/camera_manager.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/room/view.h"
#include "engine/script/runtime_error.h"

namespace {

// Wanted, in use and drawn to the window; its size and remembered size.
struct AppSurfaceState {
    // Set by AppSurface_Enable; whether the game asks for an application surface.
    bool wanted = true;
    // Recomputed each frame by UpkeepApplicationSurface; true only when a surface actually exists
    // to draw into.
    bool inUse = true;
    // When false, DrawRoom leaves the application surface out of the window and the game draws it
    // itself.
    bool drawToWindow = true;
    int32_t width = 0, height = 0;
    // Size saved by AppSurface_Enable while the surface was wanted, and restored when it is wanted
    // again.
    int32_t rememberedWidth = 0, rememberedHeight = 0;
};
AppSurfaceState g_AppSurface;
// The frame state: drawing GUI and the current view surface's texture.
bool g_DrawingGui = false;
// -1 whenever no view surface is the current target.
int32_t g_ViewSurfaceTexture = -1;
// The size the views of the room fitted last wanted; 0 x 0 before the first.
int32_t g_FittedViewsWidth = 0;
int32_t g_FittedViewsHeight = 0;

}  // namespace

namespace {

// Null draws no cursor.
void (*s_DrawCursor)() = nullptr;

constexpr uint32_t kNotDrawn = InstanceFlag::Deleted | InstanceFlag::Deactivated;

// Drawable means visible, neither deleted nor deactivated, and of an object that has the event.
bool Eligible(const CInstance* inst, int32_t type, int32_t number) {
    return inst && (inst->flags & InstanceFlag::Visible) && !(inst->flags & kNotDrawn) && inst->object &&
           inst->object->HasEvent(type, number);
}

// Runs the event on an eligible instance; the pending clear comes first.
void PerformOn(CInstance* inst, int32_t type, int32_t number, bool* pendingClear) {
    if (!Eligible(inst, type, number)) return;
    // The clear runs just before the first instance that actually performs the event, so a pass
    // where none does leaves it pending; the caller learns this from PerformDraw's result and
    // clears later.
    if (pendingClear && *pendingClear) {
        Draw_Clear(Window_GetColour());
        *pendingClear = false;
    }
    Event_PerformInstance(inst, inst, type, number);
}

float LayerDrawDepth(const CLayer* layer) {
    return static_cast<float>(layer->depth);
}

// The walk over every visible layer, greatest depth first. The layers'
// scripts run even when no object has the event; the instances are walked
// only when one has.
void FullWalk(CRoom* room, int32_t type, int32_t number, bool* pendingClear) {
    // With no object having the event, the element walk starts at nullptr, so only the layer
    // scripts run.
    const bool anyObject = !Object_EventList(type, number).empty();
    for (CLayer* layer = room->layerLast; layer != nullptr; layer = layer->previous) {
        if (!layer->visible) continue;
        const bool shader = layer->shader != -1;
        if (shader) Shader_Set(layer->shader);
        Layer_RunScript(layer->id, layer->beginScript, type, number);
        Graphics_SetDepth(LayerDrawDepth(layer));
        // Only the leading run of instance elements is visited: the loop ends at the first
        // non-instance element and at the first deactivated instance.
        for (CLayerElement* e = anyObject ? layer->first : nullptr;
             e != nullptr && e->kind == LayerElementKind::Instance; e = e->next) {
            CInstance* inst = static_cast<CLayerInstanceElement*>(e)->instance;
            if (!inst) continue;
            if (inst->flags & InstanceFlag::Deactivated) break;
            PerformOn(inst, type, number, pendingClear);
        }
        Layer_RunScript(layer->id, layer->endScript, type, number);
        if (shader) Shader_Reset();
    }
}

// Runs (type, number) on the room's instances; answers whether the clear ran.
bool PerformDraw(const int32_t rect[4], int32_t type, int32_t number, bool clear) {
    // The visible rect is set even when there is no room; the result is true only when a clear was
    // asked for and actually ran.
    CRoom* room = Room_Current();
    bool pendingClear = clear;
    Graphics_SetVisibleRect(rect);
    if (!room) return false;
    if (room->layerCount == 0) {
        // No object has the event: no instance can run it.
        if (Object_EventList(type, number).empty()) return false;
        // The previous link is read before the event runs, since the event may remove the instance
        // from the list.
        for (CInstance* inst = room->activeLast; inst != nullptr;) {
            CInstance* previous = inst->previous;
            PerformOn(inst, type, number, &pendingClear);
            inst = previous;
        }
        return clear && !pendingClear;
    }
    // With a layer script instance present, every visible layer is walked so that layer scripts
    // run even when no object has the event.
    if (Layer_ScriptInstance()) {
        FullWalk(room, type, number, &pendingClear);
        return clear && !pendingClear;
    }
    const std::vector<int32_t>& objects = Object_EventList(type, number);
    if (objects.empty()) return false;
    bool anyInstance = false;
    CInstance* single = nullptr;
    // With a single object that has exactly one instance, that instance is drawn without a layer
    // walk; with several objects only whether any has an instance is learned.
    if (objects.size() == 1) {
        CObject* object = Object_Lookup(objects[0]);
        if (object && object->instanceCount == 1) single = object->firstInstance;
        anyInstance = object && object->instanceCount > 0;
    } else {
        for (int32_t index : objects) {
            CObject* object = Object_Lookup(index);
            if (object && object->instanceCount > 0) anyInstance = true;
        }
    }
    if (single) {
        // One instance can receive the event: no layer walk. An instance on
        // no layer of the room (a layer id that names none) is drawn at its
        // own depth without layer scripts.
        CLayer* layer = Layer_Find(room, single->layerId);
        if (!layer) {
            if (Eligible(single, type, number)) {
                Graphics_SetDepth(single->depth);
                PerformOn(single, type, number, &pendingClear);
            }
            return clear && !pendingClear;
        }
        // An invisible layer runs nothing, not even its scripts, and the clear stays pending.
        if (!layer->visible) return false;
        const bool shader = layer->shader != -1;
        if (shader) Shader_Set(layer->shader);
        Layer_RunScript(layer->id, layer->beginScript, type, number);
        if (Eligible(single, type, number)) {
            Graphics_SetDepth(LayerDrawDepth(layer));
            PerformOn(single, type, number, &pendingClear);
        }
        Layer_RunScript(layer->id, layer->endScript, type, number);
        if (shader) Shader_Reset();
        return clear && !pendingClear;
    }
    // With no instance of any listed object, nothing runs and no clear is reported.
    if (anyInstance) FullWalk(room, type, number, &pendingClear);
    return clear && !pendingClear;
}

int32_t WindowWidth() { return Frame_WindowWidth(); }
int32_t WindowHeight() { return Frame_WindowHeight(); }

void WindowRect(int32_t rect[4]) {
    rect[0] = 0;
    rect[1] = 0;
    rect[2] = WindowWidth();
    rect[3] = WindowHeight();
}

// For example, wanted with inUse false and a remembered 640 x 480 brings the surface back at 640 x
// 480; with no size at all it takes the window size.
void UpkeepApplicationSurface() {
    AppSurfaceState& a = g_AppSurface;
    if (a.wanted) {
        if (!a.inUse && a.rememberedWidth > 0 && a.rememberedHeight > 0) {
            a.width = a.rememberedWidth;
            a.height = a.rememberedHeight;
        }
        if (a.width <= 0 || a.height <= 0) {
            a.width = WindowWidth();
            a.height = WindowHeight();
        }
        // A size asked for with surface_resize: the surface takes it now (one
        // that is still to be made is made at it).
        int32_t rw = 0, rh = 0;
        if (AppSurface_TakePendingResize(&rw, &rh)) {
            a.width = rw;
            a.height = rh;
            if (Surface_ApplicationId() >= 0 && Surface_Exists(Surface_ApplicationId())) {
                Surface_Resize(Surface_ApplicationId(), rw, rh);
            } else {
                Surface_SetApplicationSize(rw, rh);
            }
        }
        // The id is set to none before creating, so a failed create leaves no stale id behind.
        if (Graphics_IsReady() && (Surface_ApplicationId() < 0 || !Surface_Exists(Surface_ApplicationId()))) {
            Surface_SetApplicationId(kNoApplicationSurface);
            const int32_t id = Surface_Create(a.width, a.height, -1);
            if (id >= 0) {
                Surface_SetApplicationId(id);
                Surface_SetApplicationSize(a.width, a.height);
            }
        }
    } else {
        // While unwanted, the size follows the window and any existing surface is freed.
        a.width = WindowWidth();
        a.height = WindowHeight();
        if (Surface_ApplicationId() != kNoApplicationSurface && Surface_Exists(Surface_ApplicationId())) {
            Surface_Free(Surface_ApplicationId(), true);
        }
        Surface_SetApplicationId(kNoApplicationSurface);
    }
    // Without a surface (no device, or the target could not be made) the
    // frame draws straight into the window.
    a.inUse = a.wanted && Graphics_IsReady() && Surface_ApplicationId() != kNoApplicationSurface;
}

// The camera hooks the device calls.
bool HookActiveView(float view[5], Matrix4* viewMatrix, Matrix4* projection) {
    // Answers only for format2 games with an active camera; view[] receives x, y, width, height
    // and angle in that order.
    if (!Header_State().format2) return false;
    CCamera* camera = Camera_Manager().GetActiveCamera();
    if (!camera) return false;
    view[0] = camera->viewX;
    view[1] = camera->viewY;
    view[2] = camera->viewWidth;
    view[3] = camera->viewHeight;
    view[4] = camera->angle;
    *viewMatrix = camera->view;
    *projection = camera->projection;
    return true;
}

void HookSetDefaultView(float x, float y, float w, float h, float angle) {
    // Uses the default camera when one exists, otherwise sets the graphics view directly.
    if (Header_State().format2 && Camera_Manager().GetCamera(Camera_DefaultId())) {
        Camera_SetDefaultView(x, y, w, h, angle);
    } else {
        Graphics_SetViewArea(x, y, w, h, angle);
    }
}

void HookRestoreView(const float view[5], const Matrix4& viewMatrix, const Matrix4& projection) {
    // Without an active camera the saved rectangle goes straight to the graphics core.
    CCamera* camera = Header_State().format2 ? Camera_Manager().GetActiveCamera() : nullptr;
    if (!camera) {
        Graphics_SetViewArea(view[0], view[1], view[2], view[3], view[4]);
        return;
    }
    camera->viewX = view[0];
    camera->viewY = view[1];
    camera->viewWidth = view[2];
    camera->viewHeight = view[3];
    camera->angle = view[4];
    camera->view = viewMatrix;
    camera->projection = projection;
    camera->ComputeDerived();
    // The matrices were supplied directly, so nothing may rebuild them from the fields.
    camera->dirty = false;
    camera->Apply();
}

bool HookActiveIs3D() {
    CCamera* camera = Camera_Manager().GetActiveCamera();
    // No active camera counts as 2D.
    return camera && !camera->Is2D();
}

bool HookGuiPassRunning() { return g_DrawingGui; }

}  // namespace

int32_t Frame_WindowWidth() {
    int32_t w = 0, h = 0;
    if (Graphics_IsReady()) Graphics_GetDeviceSize(&w, &h);
    // Falls back to the window's device size when the graphics device is not ready or reports 0.
    return w > 0 ? w : Window_DeviceSize().width;
}

int32_t Frame_WindowHeight() {
    int32_t w = 0, h = 0;
    if (Graphics_IsReady()) Graphics_GetDeviceSize(&w, &h);
    return h > 0 ? h : Window_DeviceSize().height;
}

// ---- The application surface ----

void AppSurface_ResetState() {
    g_AppSurface = AppSurfaceState{};
    g_DrawingGui = false;
    g_ViewSurfaceTexture = -1;
}

void AppSurface_SetInitialSize(int32_t width, int32_t height) {
    g_AppSurface.width = width;
    g_AppSurface.height = height;
}

// Falls back to the window size when the surface is not in use or has no size.
int32_t AppSurface_Width() { return g_AppSurface.inUse && g_AppSurface.width > 0 ? g_AppSurface.width : WindowWidth(); }
int32_t AppSurface_Height() {
    return g_AppSurface.inUse && g_AppSurface.height > 0 ? g_AppSurface.height : WindowHeight();
}
bool AppSurface_InUse() { return g_AppSurface.inUse; }
bool AppSurface_Wanted() { return g_AppSurface.wanted; }
void AppSurface_SetInUse(bool inUse) { g_AppSurface.inUse = inUse; }
bool AppSurface_KeepAspect() { return (Header_State().header.infoFlags & 0x10) != 0; }

// The size is remembered only while the surface is wanted, because while unwanted the width and
// height just mirror the window.
void AppSurface_Enable(bool on) {
    if (g_AppSurface.wanted) {
        g_AppSurface.rememberedWidth = g_AppSurface.width;
        g_AppSurface.rememberedHeight = g_AppSurface.height;
    }
    g_AppSurface.wanted = on;
}

void AppSurface_EnableDrawToWindow(bool on) { g_AppSurface.drawToWindow = on; }

void AppSurface_DrawToWindow(int32_t surface, float x, float y, float width, float height, bool keepAspect,
                             bool resetStates) {
    // Flushed first so batched drawing reaches the current target before the surface is drawn.
    Batch_Flush();
    // A missing surface, or one without a texture, draws nothing.
    if (!Surface_Exists(surface) || Surface_GetTexture(surface) < 0) return;
    if (resetStates) {
        // The listed render states are set to 0 for this draw, and RenderStateCache::ApplyAll
        // restores them afterwards.
        for (int state : {8, 1, 21, 13, 12, 5, 25}) GLState_Apply(state, 0);
    }
    const float sw = static_cast<float>(Surface_GetWidth(surface));
    const float sh = static_cast<float>(Surface_GetHeight(surface));
    float dw = width, dh = height, left = 0.0f, top = 0.0f;
    // Letterboxing: a 320 x 240 surface in an 800 x 800 window gives dh 600 and top 100, and in a
    // 1000 x 600 window gives dw 800 and left 100.
    if (keepAspect && sw > 0.0f && sh > 0.0f) {
        if (height > sh / sw * width) {
            dh = sh / sw * width;
            top = (height - dh) / 2.0f;
        } else if (height < width * sh / sw) {
            dw = sw / sh * height;
            left = (width - dw) / 2.0f;
        }
    }
    // At its own size, on whole pixels and with blending off the surface is
    // copied into the window rather than drawn: the same pixels, and no
    // window-sized pass through the rasterizer.
    const float px = x + left, py = y + top;
    // The 1e6 limit keeps the integer casts below in range.
    const bool oneToOne = dw == sw && dh == sh && px == std::floor(px) && py == std::floor(py) &&
                          std::fabs(px) < 1e6f && std::fabs(py) < 1e6f;
    // The copy is tried only when states were reset; when it fails, the surface is drawn stretched
    // instead.
    if (!(resetStates && oneToOne && Surface_CopyToWindow(surface, static_cast<int32_t>(px), static_cast<int32_t>(py))))
        Surface_DrawStretched(surface, 0xFFFFFF, px, py, dw, dh, 1.0f);
    Batch_Flush();
    if (resetStates) RenderStateCache::ApplyAll();
}

// ---- Views ----

void Room_UpdateViews() {
    // With no room or with views off, all eight ports are cleared and no view follows anything.
    CRoom* room = Room_Current();
    if (!room || !room->viewsEnabled) {
        for (int32_t i = 0; i < 8; ++i) ViewPort_Clear(i);
        return;
    }
    for (int32_t i = 0; i < 8; ++i) {
        RoomView& v = room->views[i];
        if (!v.visible) continue;
        if (Header_State().format2) {
            // The current view index is set so that the camera update sees the view it belongs to,
            // then reset to 0.
            View_SetCurrent(i);
            if (CCamera* camera = Camera_Manager().GetCamera(v.camera)) camera->Update();
            View_SetCurrent(0);
            continue;
        }
        if (v.object < 0) continue;
        CInstance* target = nullptr;
        // Values of 100000 and above are instance ids; lower values are object indices, resolved
        // to the object's first instance that is neither deleted nor deactivated.
        if (v.object >= 100000) {
            target = Instance_FindById(v.object);
        } else if (CObject* object = Object_Lookup(v.object)) {
            for (CInstance* inst = object->firstInstance; inst != nullptr; inst = inst->objectNext) {
                if (!(inst->flags & kNotDrawn)) {
                    target = inst;
                    break;
                }
            }
        }
        if (!target || (target->flags & kNotDrawn)) continue;
        if (target->flags & InstanceFlag::BBoxDirty) Compute_BoundingBox(target, true);
        const float tx = std::floor(target->x), ty = std::floor(target->y);
        // For example pos 0, size 320, border 32 and target 300: 332 passes the right edge, so p
        // is 12; speed 5 then limits it to 5. Borders covering half the size centre the view on
        // the target, and a negative speed means no limit.
        auto follow = [](float pos, float size, float border, int32_t speed, float t, float roomSize) {
            float p = pos;
            if (2.0f * border >= size) {
                p = t - size / 2.0f;
            } else if (pos > t - border) {
                p = t - border;
            } else if (t + border > pos + size) {
                p = t + border - size;
            }
            if (p < 0.0f) p = 0.0f;
            // The room clamp comes after the zero clamp, so a view larger than the room ends up at
            // a negative position.
            if (p + size > roomSize) p = roomSize - size;
            if (speed >= 0) {
                const float s = static_cast<float>(speed);
                if (pos - p > s) p = pos - s;
                if (p - pos > s) p = pos + s;
            }
            return p;
        };
        v.xview = follow(v.xview, v.wview, static_cast<float>(v.hborder), v.hspeed, tx, static_cast<float>(room->width));
        v.yview = follow(v.yview, v.hview, static_cast<float>(v.vborder), v.vspeed, ty, static_cast<float>(room->height));
    }
    // Start values that any port replaces, giving the union of the visible ports.
    float left = 999999.0f, top = 999999.0f, right = -999999.0f, bottom = -999999.0f;
    bool any = false;
    for (int32_t i = 0; i < 8; ++i) {
        ViewPort_Clear(i);
        const RoomView& v = room->views[i];
        if (!v.visible) continue;
        float vx = v.xview, vy = v.yview, vw = v.wview, vh = v.hview, angle = v.angle;
        // In format2 games the camera's rectangle replaces the view record's.
        if (Header_State().format2) {
            if (const CCamera* camera = Camera_Manager().GetCamera(v.camera)) {
                vx = camera->viewX;
                vy = camera->viewY;
                vw = camera->viewWidth;
                vh = camera->viewHeight;
                angle = camera->angle;
            }
        }
        ViewPort_Set(i, v.surfaceId, v.camera, static_cast<float>(v.xport), static_cast<float>(v.yport),
                     static_cast<float>(v.wport), static_cast<float>(v.hport), vx, vy, vw, vh, angle);
        any = true;
        left = std::fmin(left, static_cast<float>(v.xport));
        top = std::fmin(top, static_cast<float>(v.yport));
        right = std::fmax(right, static_cast<float>(v.xport + v.wport));
        bottom = std::fmax(bottom, static_cast<float>(v.yport + v.hport));
    }
    // With no visible view there is no port union: the scales stay 1 so
    // that the coordinate mappings keep their meaning.
    if (!any || right <= left || bottom <= top) {
        ViewPort_SetScale(1.0f, 1.0f);
        return;
    }
    // Maps the port union onto the application surface: a 1280-wide surface over ports spanning 0
    // to 640 gives an x scale of 2.
    ViewPort_SetScale(static_cast<float>(AppSurface_Width()) / (right - left),
                      static_cast<float>(AppSurface_Height()) / (bottom - top));
}

void Room_ForgetFittedViews() { g_FittedViewsWidth = g_FittedViewsHeight = 0; }

void Room_FitWindowToViews() {
    CRoom* room = Room_Current();
    if (!room) return;
    int32_t w = 0, h = 0;
    if (room->viewsEnabled) {
        for (const RoomView& v : room->views) {
            if (!v.visible) continue;
            if (v.xport + v.wport > w) w = v.xport + v.wport;
            if (v.yport + v.hport > h) h = v.yport + v.hport;
        }
        // At least 8 x 8, even when no view is visible.
        if (w < 8) w = 8;
        if (h < 8) h = 8;
    } else {
        w = room->width;
        h = room->height;
    }
    const int32_t dw = Display_GetWidth(), dh = Display_GetHeight();
    if (dw > 0 && w > dw) w = dw;
    if (dh > 0 && h > dh) h = dh;
    // Only a change of the views' size refits the window: comparing with the
    // size the window was last given instead set a window the game had sized
    // to the player's choice (window_set_size after a drag of its edge) back
    // to the room's size, and centred it, at every room change.
    const bool first = g_FittedViewsWidth == 0 && g_FittedViewsHeight == 0;
    // On the first fit the window's last set size is compared instead, so a window already at the
    // right size is left alone.
    const int32_t beforeWidth = first ? Window_LastSetSize().width : g_FittedViewsWidth;
    const int32_t beforeHeight = first ? Window_LastSetSize().height : g_FittedViewsHeight;
    g_FittedViewsWidth = w;
    g_FittedViewsHeight = h;
    // The views' size is remembered even without a window, so the first fit after the window
    // exists compares against it.
    if (!Window_Exists()) return;
    // The device takes the size at once; the window follows through the
    // display reset.
    if (w != beforeWidth || h != beforeHeight) {
        Graphics_SetDeviceSize(w, h);
        Window_SetSize(w, h);
    }
}

// ---- Draw-type events ----

void Room_PerformDrawEvent(const int32_t rect[4], int32_t type, int32_t number) {
    // Draw events never clear the window.
    PerformDraw(rect, type, number, false);
}

bool Room_PerformPreDraw(const int32_t rect[4], int32_t type, int32_t number, bool clear) {
    return PerformDraw(rect, type, number, clear);
}

// ---- The frame ----

void Room_SetCursorDraw(void (*draw)()) { s_DrawCursor = draw; }

void DrawRoom() {
    ProfileSection section(ProfileMarker::DrawRoom);
    CRoom* room = Room_Current();
    const bool format2 = Header_State().format2;
    // Advanced before anything is drawn, so view cache hits this frame are stamped with this
    // frame.
    Camera_AdvanceCacheFrame();
    // Must run before inUse is read, since it decides whether a surface exists this frame.
    UpkeepApplicationSurface();
    const bool inUse = g_AppSurface.inUse;
    const int32_t ww = WindowWidth(), wh = WindowHeight();
    int32_t windowRect[4];
    WindowRect(windowRect);

    // Pre-Draw on the window.
    const bool mode3d = Graphics_Get3DMode();
    // Pre-Draw runs in 2D over the whole window; the game's 3D mode is restored right after.
    if (format2) Graphics_Set3DMode(false);
    Graphics_SetViewPort(0, 0, ww, wh);
    if (format2 && Camera_Manager().GetCamera(Camera_DefaultId())) {
        Camera_SetDefaultView(0.0f, 0.0f, static_cast<float>(ww), static_cast<float>(wh), 0.0f);
    } else {
        Graphics_SetViewArea(0.0f, 0.0f, static_cast<float>(ww), static_cast<float>(wh), 0.0f);
    }
    ViewPort_SetScale(1.0f, 1.0f);
    // A clear is asked for only when drawing into the application surface; Pre-Draw may leave it
    // pending.
    const bool clear = room && room->clearDisplay && inUse;
    const bool cleared = Room_PerformPreDraw(windowRect, 8, 76, clear);
    if (format2) Graphics_Set3DMode(mode3d);

    // When the push fails or the surface is not in use, the room is drawn straight into the
    // window.
    const bool appPushed = inUse && Surface_PushTarget(0, Surface_ApplicationId());
    Room_UpdateViews();
    if (room && room->layerCount == 0) room->SortTiles();

    if (room && room->viewsEnabled) {
        if (room->clearViews) Draw_Clear(Window_GetColour());
        for (int32_t i = 0; i < 8; ++i) {
            const RoomView& v = room->views[i];
            if (!v.visible) continue;
            View_SetCurrent(i);
            const float savedX = ViewPort_ScaleX(), savedY = ViewPort_ScaleY();
            bool pushed = false;
            CCamera* camera = format2 ? Camera_Manager().GetCamera(v.camera) : nullptr;
            // A view with a surface is flushed first so pending drawing stays on the old target,
            // and its viewport covers the whole surface instead of the port.
            if (v.surfaceId != -1 && Surface_Exists(v.surfaceId)) {
                Batch_Flush();
                if (format2) Camera_Manager().SetActiveCamera(v.camera);
                pushed = Surface_PushTarget(0, v.surfaceId);
                if (pushed) g_ViewSurfaceTexture = Surface_GetTexture(v.surfaceId);
                Graphics_SetViewPort(0, 0, Surface_GetWidth(v.surfaceId), Surface_GetHeight(v.surfaceId));
            } else {
                // The port is scaled to application surface pixels: x 320 with scale 2 starts at
                // 640.
                Graphics_SetViewPort(static_cast<int>(static_cast<float>(v.xport) * savedX),
                                     static_cast<int>(static_cast<float>(v.yport) * savedY),
                                     static_cast<int>(static_cast<float>(v.wport) * savedX),
                                     static_cast<int>(static_cast<float>(v.hport) * savedY));
            }
            if (format2) {
                // Set again for every view, including those with surfaces, before the begin script
                // runs and the camera is applied.
                camera = Camera_Manager().SetActiveCamera(v.camera);
                if (camera) {
                    camera->RunBeginScript();
                    camera->Apply();
                }
            } else {
                Graphics_SetViewArea(v.xview, v.yview, v.wview, v.hview, v.angle);
            }
            int32_t rect[4];
            Graphics_GetVisibleBounds(rect);
            DrawTheRoom(rect);
            if (pushed) {
                g_ViewSurfaceTexture = -1;
                Surface_ResetTarget();
            }
            // Restored after each view so the next view's port uses the scale Room_UpdateViews
            // computed.
            ViewPort_SetScale(savedX, savedY);
            if (format2) {
                if (CCamera* active = Camera_Manager().GetActiveCamera()) active->RunEndScript();
                // No camera stays active after a view, so Post-Draw and the next view begin
                // without one.
                Camera_Manager().SetActiveCamera(-1);
            }
        }
        Batch_Flush();
    } else {
        View_SetCurrent(0);
        Batch_Flush();
        // Without views the viewport covers the application surface and the view area covers the
        // whole room, or the window when there is no room.
        Graphics_SetViewPort(0, 0, AppSurface_Width(), AppSurface_Height());
        const float rw = room ? static_cast<float>(room->width) : static_cast<float>(ww);
        const float rh = room ? static_cast<float>(room->height) : static_cast<float>(wh);
        if (format2 && Camera_Manager().GetCamera(Camera_DefaultId())) {
            Camera_SetDefaultView(0.0f, 0.0f, rw, rh, 0.0f);
        } else {
            Graphics_SetViewArea(0.0f, 0.0f, rw, rh, 0.0f);
        }
        int32_t rect[4];
        Graphics_GetVisibleBounds(rect);
        DrawTheRoom(rect);
    }
    if (appPushed) Surface_ResetTarget();

    // Post-Draw on the window.
    Graphics_Set3DMode(false);
    Graphics_SetViewPort(0, 0, ww, wh);
    Camera_Manager().SetActiveCamera(-1);
    Graphics_SetViewArea(0.0f, 0.0f, static_cast<float>(ww), static_cast<float>(wh), 0.0f);
    // The scales are set to 1 for Post-Draw and restored for the application surface draw and the
    // GUI.
    const float viewScaleX = ViewPort_ScaleX(), viewScaleY = ViewPort_ScaleY();
    ViewPort_SetScale(1.0f, 1.0f);
    // The clear Pre-Draw left pending runs now.
    if (clear && !cleared) Draw_Clear(Window_GetColour());
    Room_PerformDrawEvent(windowRect, 8, 77);

    if (Surface_StackDepth() > 0) {
        // The stack keeps a target the game set and never reset: nothing
        // further of this frame is drawn, and the frame state goes back to
        // where it was so the next frame starts sane.
        Error_Report("Unbalanced surface stack. You MUST use surface_reset_target() for each set.", false);
        Graphics_Set3DMode(mode3d);
        View_SetCurrent(0);
        return;
    }
    ViewPort_SetScale(viewScaleX, viewScaleY);
    if (format2) Graphics_SetDepth(0.0f);
    if (g_AppSurface.drawToWindow && inUse) {
        AppSurface_DrawToWindow(Surface_ApplicationId(), 0.0f, 0.0f, static_cast<float>(ww), static_cast<float>(wh),
                                AppSurface_KeepAspect(), true);
    }
    if (!format2) Graphics_SetDepth(0.0f);

    // Read by the GUI pass hook while the GUI events run.
    g_DrawingGui = true;
    GUI_SetUp();
    int32_t guiRect[4];
    Graphics_GetVisibleBounds(guiRect);
    Room_PerformDrawEvent(guiRect, 8, 74);
    Room_PerformDrawEvent(guiRect, 8, 64);
    Room_PerformDrawEvent(guiRect, 8, 75);
    g_DrawingGui = false;

    if (s_DrawCursor) {
        Matrix4 view;
        Matrix_SetIdentity(view);
        // Moves the window centre to the origin and 16000 units along z so the cursor is drawn in
        // window pixels; culling is turned off for the cursor and then restored.
        view.m[12] = -static_cast<float>(ww) / 2.0f;
        view.m[13] = -static_cast<float>(wh) / 2.0f;
        view.m[14] = 16000.0f;
        Graphics_SetMatrix(MATRIX_VIEW, view);
        const bool noCull = Surface_SpriteNoCull();
        Surface_SetSpriteNoCull(true);
        s_DrawCursor();
        Surface_SetSpriteNoCull(noCull);
    }
    Graphics_Set3DMode(mode3d);
    View_SetCurrent(0);
}

// Gives the graphics core the functions it calls to read and set the camera view, ask about 3D,
// and run the GUI set-up.
void Room_InstallCameraHooks() {
    CameraHooks hooks;
    hooks.activeView = HookActiveView;
    hooks.setDefaultView = HookSetDefaultView;
    hooks.restoreView = HookRestoreView;
    hooks.activeIs3D = HookActiveIs3D;
    hooks.guiPassRunning = HookGuiPassRunning;
    hooks.guiSetUp = GUI_SetUp;
    Graphics_SetCameraHooks(hooks);
}
