// The view-port slots and the mappings between window, port and room
// coordinates.
#include <cmath>

#include "engine/foundation/game_header.h"
#include "engine/platform/io_input.h"
#include "engine/platform/touch.h"
#include "engine/platform/window.h"
#include "engine/room/camera_manager.h"
#include "engine/room/draw_room.h"
#include "engine/room/room.h"
#include "engine/room/view.h"
#include "engine/script/value_number.h"

namespace {

// The 32 slots; ViewPort_Set and ViewPort_Clear keep g_ViewPortCount equal to the number of slots
// with inUse set, counting a slot only on its first Set and dropping it only if it was in use.
ViewPort g_ViewPorts[kViewPortSlots];
int32_t g_ViewPortCount = 0;
// Every window-to-port mapping below divides by these scales; ViewPort_Init puts both back to 1.
float g_PortScaleX = 1.0f, g_PortScaleY = 1.0f;
int32_t g_ViewCurrent = 0;

// The bounds are tested before the array is read, so a slot out of range never indexes
// g_ViewPorts.
bool SlotUsable(int32_t slot) { return slot >= 0 && slot < kViewPortSlots && g_ViewPorts[slot].inUse; }

// Window size, application surface size and letterbox margins.
struct Frame {
    // w and h are the window size, sw and sh the application surface size, and lx and ly the left
    // and top of the drawing rectangle; the letterbox is centred, so lx and ly stand for the
    // margin on both sides.
    float w, h, sw, sh, lx, ly;
};

// Surface pixels per window pixel along one axis; 1 when the window has no
// area left besides its margins (no window yet), so no mapping divides by 0.
float Ratio(float surface, float window, float margin) {
    // For example, a 640-pixel surface in a 1280-pixel window with margins of 160 gives 640 /
    // (1280 - 320) ≈ 0.667 surface pixels per window pixel.
    const float d = window - 2.0f * margin;
    return d > 0.0f && surface > 0.0f ? surface / d : 1.0f;
}

// The sizes and the drawing rectangle are read afresh on each call, so a resized window takes
// effect on the next conversion.
Frame CurrentFrame() {
    Frame f;
    f.w = static_cast<float>(Frame_WindowWidth());
    f.h = static_cast<float>(Frame_WindowHeight());
    f.sw = static_cast<float>(AppSurface_Width());
    f.sh = static_cast<float>(AppSurface_Height());
    int32_t l = 0, t = 0, r = 0, b = 0;
    Window_GetDrawRect(&l, &t, &r, &b);
    f.lx = static_cast<float>(l);
    f.ly = static_cast<float>(t);
    return f;
}

// A position as a whole number: NaN as 0 and far values held to a billion
// either way, so that a damaged room's views never overflow the sums below.
int32_t Whole(double v) {
    // The cast truncates toward zero after clamping: 2.7 gives 2, 3.0e9 gives 1e9, and minus
    // infinity gives -1e9.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::fmax(-1.0e9, std::fmin(1.0e9, v)));
}

// Halves to even, as lrint does under the default rounding.
int32_t RoundEven(double v) { return Whole(std::nearbyint(v)); }

// Slots 0 to 7 that are in use, whose room view is visible and has no
// surface of its own.
bool IsCandidate(int32_t slot) {
    // Only the room's first eight views are looked at, and views[slot] is read only after the room
    // and the slot range have been checked.
    if (!Room_Current() || slot < 0 || slot >= 8 || !g_ViewPorts[slot].inUse) return false;
    const RoomView& v = Room_Current()->views[slot];
    return v.visible && v.surfaceId == -1;
}

bool ContainsRoomPoint(const ViewPort& p, float rx, float ry) {
    // The test is half-open, so a point on a view's right or bottom edge falls outside it.
    return p.viewX <= rx && rx < p.viewX + p.viewWidth && p.viewY <= ry && ry < p.viewY + p.viewHeight;
}

bool ContainsWindowPoint(const ViewPort& p, const Frame& f, int32_t wx, int32_t wy) {
    // Mended: a port scale of 0 or one that is not a number (a damaged
    // room's view) made these conversions undefined.
    const int32_t mx = Real_TruncToInt32(Ratio(f.sw, f.w, f.lx) / g_PortScaleX * static_cast<float>(wx));
    const int32_t my = Real_TruncToInt32(Ratio(f.sh, f.h, f.ly) / g_PortScaleY * static_cast<float>(wy));
    const float fx = static_cast<float>(mx), fy = static_cast<float>(my);
    return p.portX <= fx && fx < p.portX + p.portWidth && p.portY <= fy && fy < p.portY + p.portHeight;
}

// The hit test of a candidate slot; the conversion is written to rx, ry.
bool SlotHit(int32_t slot, const Frame& f, int32_t wx, int32_t wy, float* rx, float* ry) {
    // The conversion runs before the test in either format, so rx and ry always hold this slot's
    // result; a caller that stops at the first hit is left with the hit slot's room point. Files
    // of the second format test the port in window space, older files test the converted room
    // point against the view rectangle.
    ViewPort_WindowToRoom(slot, wx, wy, rx, ry);
    if (Header_State().format2) return ContainsWindowPoint(g_ViewPorts[slot], f, wx, wy);
    return ContainsRoomPoint(g_ViewPorts[slot], *rx, *ry);
}

}  // namespace

// Not bounds-checked: the slot must lie in 0 .. kViewPortSlots - 1.
const ViewPort& ViewPort_Get(int32_t slot) { return g_ViewPorts[slot]; }
int32_t ViewPort_Count() { return g_ViewPortCount; }

float ViewPort_ScaleX() { return g_PortScaleX; }
float ViewPort_ScaleY() { return g_PortScaleY; }

void ViewPort_SetScale(float x, float y) {
    g_PortScaleX = x;
    g_PortScaleY = y;
}

int32_t View_Current() { return g_ViewCurrent; }
void View_SetCurrent(int32_t view) { g_ViewCurrent = view; }

void ViewPort_Init() {
    // The application surface state is reset before the slots, count, scales and current view.
    AppSurface_ResetState();
    for (ViewPort& p : g_ViewPorts) p = ViewPort{};
    g_ViewPortCount = 0;
    g_PortScaleX = g_PortScaleY = 1.0f;
    g_ViewCurrent = 0;
}

void ViewPort_Set(int32_t slot, int32_t surfaceId, int32_t cameraId, float portX, float portY, float portWidth,
                  float portHeight, float viewX, float viewY, float viewWidth, float viewHeight, float angle) {
    // A slot out of range is ignored, and the count is unchanged.
    if (slot < 0 || slot >= kViewPortSlots) return;
    ViewPort& p = g_ViewPorts[slot];
    if (!p.inUse) ++g_ViewPortCount;
    p.inUse = true;
    p.surfaceId = surfaceId;
    p.cameraId = cameraId;
    p.portX = portX;
    p.portY = portY;
    p.portWidth = portWidth;
    p.portHeight = portHeight;
    p.viewX = viewX;
    p.viewY = viewY;
    p.viewWidth = viewWidth;
    p.viewHeight = viewHeight;
    p.angle = angle;
}

void ViewPort_Clear(int32_t slot) {
    if (slot < 0 || slot >= kViewPortSlots) return;
    // Clearing a slot twice decrements the count once; the slot's other fields keep their values
    // until the next Set.
    if (g_ViewPorts[slot].inUse) --g_ViewPortCount;
    g_ViewPorts[slot].inUse = false;
}

void Window_GetDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    const int32_t w = Frame_WindowWidth(), h = Frame_WindowHeight();
    int32_t l = 0, t = 0, r = w, b = h;
    const int32_t sw = AppSurface_Width(), sh = AppSurface_Height();
    // The letterbox applies only when the aspect is kept, the surface is in use and both of its
    // sizes are positive; otherwise the rectangle is the whole window.
    if (AppSurface_KeepAspect() && AppSurface_InUse() && sw > 0 && sh > 0) {
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        const float fsw = static_cast<float>(sw), fsh = static_cast<float>(sh);
        // The window is taller than the surface's aspect, so the bars go above and below. For
        // example, a 1280×1024 window with a 640×480 surface needs a height of 960, giving t = 32
        // and b = 992.
        if (fh > fw / (fsw / fsh)) {
            t = static_cast<int32_t>((fh - fw * fsh / fsw) / 2.0f);
            b = static_cast<int32_t>(static_cast<float>(t) + fw * fsh / fsw);
            l = 0;
            r = w;
        } else {
            // The window is wider, so the bars go left and right. For example, a 1920×1080 window
            // with a 640×480 surface needs a width of 1440, giving l = 240 and r = 1680.
            l = static_cast<int32_t>((fw - (fsw / fsh) * fh) / 2.0f);
            r = static_cast<int32_t>(static_cast<float>(l) + (fsw / fsh) * fh);
            t = 0;
            b = h;
        }
    }
    // A null output is skipped, so a caller can ask for only some of the edges.
    if (left) *left = l;
    if (top) *top = t;
    if (right) *right = r;
    if (bottom) *bottom = b;
}

void ViewPort_WindowToRoom(int32_t slot, int32_t wx, int32_t wy, float* roomX, float* roomY) {
    if (!SlotUsable(slot)) return;
    const ViewPort& p = g_ViewPorts[slot];
    // An empty port would divide by zero below, so nothing is written and the caller's values
    // stay.
    if (p.portWidth == 0.0f || p.portHeight == 0.0f) return;
    const Frame f = CurrentFrame();
    // Mended: a damaged room's port (not a number, or far out) overflowed
    // these differences; each term is held to a whole number in range.
    const int32_t px = Whole(Ratio(f.sw, f.w, f.lx) / g_PortScaleX * (static_cast<float>(wx) - f.lx)) - Whole(p.portX);
    const int32_t py = Whole(Ratio(f.sh, f.h, f.ly) / g_PortScaleY * (static_cast<float>(wy) - f.ly)) - Whole(p.portY);
    int32_t rx = px, ry = py;
    // The port offset is mapped to -1 .. 1 across the port (px = 0 gives -1, px = portWidth gives
    // 1) and passed through the 2D part of the camera's inverse view-projection; adding 0.5 before
    // Whole's truncation rounds positive results. With no camera, rx and ry stay the port offsets.
    if (Header_State().format2) {
        CCamera* camera = Camera_Manager().GetCamera(p.cameraId);
        if (camera) {
            camera->Refresh();
            const float nx = 2.0f * static_cast<float>(px) / p.portWidth - 1.0f;
            const float ny = 2.0f * static_cast<float>(py) / p.portHeight - 1.0f;
            const float* m = camera->inverseViewProjection.m;
            rx = Whole(m[0] * nx + m[4] * ny + m[12] + 0.5f);
            ry = Whole(m[1] * nx + m[5] * ny + m[13] + 0.5f);
        }
    } else {
        // For example, a port 200 wide showing a view 400 wide gives cx = 50 × 2 = 100 for px =
        // 50; with viewX = 32 the room x is 132.
        const float cx = static_cast<float>(px) * p.viewWidth / p.portWidth;
        const float cy = static_cast<float>(py) * p.viewHeight / p.portHeight;
        // Angles under 0.0001 degrees count as none; otherwise the point is turned by minus the
        // angle about the view's centre.
        if (std::fabs(p.angle) < 0.0001f) {
            rx = RoundEven(cx + p.viewX);
            ry = RoundEven(cy + p.viewY);
        } else {
            const float a = -p.angle * 3.1415927f / 180.0f;
            const float hx = p.viewWidth / 2.0f, hy = p.viewHeight / 2.0f;
            rx = RoundEven(hx + p.viewX + std::cos(a) * (cx - hx) + std::sin(a) * (cy - hy));
            ry = RoundEven(hy + p.viewY - std::sin(a) * (cx - hx) + std::cos(a) * (cy - hy));
        }
    }
    if (roomX) *roomX = static_cast<float>(rx);
    if (roomY) *roomY = static_cast<float>(ry);
}

void ViewPort_RoomToWindow(int32_t slot, float rx, float ry, int32_t* outX, int32_t* outY) {
    // The rounded input is the result for an unusable slot, an empty view, or a second-format file
    // whose camera is not found.
    int32_t x = RoundEven(rx), y = RoundEven(ry);
    if (SlotUsable(slot) && g_ViewPorts[slot].viewWidth != 0.0f && g_ViewPorts[slot].viewHeight != 0.0f) {
        const ViewPort& p = g_ViewPorts[slot];
        if (Header_State().format2) {
            if (CCamera* camera = Camera_Manager().GetCamera(p.cameraId)) {
                camera->Refresh();
                const float* v = camera->viewProjection.m;
                // w is the homogeneous divisor; the result, from -1 to 1, is mapped onto the port
                // as (n × 0.5 + 0.5) × size + origin and truncated by the cast.
                const float w = v[3] * rx + v[7] * ry + v[15];
                x = static_cast<int32_t>(((v[0] * rx + v[4] * ry + v[12]) / w * 0.5f + 0.5f) * p.portWidth + p.portX);
                y = static_cast<int32_t>(((v[1] * rx + v[5] * ry + v[13]) / w * 0.5f + 0.5f) * p.portHeight + p.portY);
            }
        } else {
            // This reverses the older-format mapping. Here the no-rotation threshold is 0.01
            // degrees, and the turn is by plus the angle about the port's centre.
            const float bx = (rx - p.viewX) * p.portWidth / p.viewWidth;
            const float by = (ry - p.viewY) * p.portHeight / p.viewHeight;
            if (std::fabs(p.angle) < 0.01f) {
                x = RoundEven(bx + p.portX);
                y = RoundEven(by + p.portY);
            } else {
                const float a = p.angle * 3.1415927f / 180.0f;
                const float hx = p.portWidth / 2.0f, hy = p.portHeight / 2.0f;
                x = RoundEven(hx + p.portX + std::cos(a) * (bx - hx) + std::sin(a) * (by - hy));
                y = RoundEven(hy + p.portY - std::sin(a) * (bx - hx) + std::cos(a) * (by - hy));
            }
        }
    }
    if (outX) *outX = x;
    if (outY) *outY = y;
}

int32_t ViewPort_FindAtWindow(int32_t wx, int32_t wy) {
    if (!Room_Current()) return -1;
    const Frame f = CurrentFrame();
    // The slots run from 7 down to 0, so where ports overlap the higher-numbered visible slot
    // wins.
    for (int32_t slot = 7; slot >= 0; --slot) {
        if (!IsCandidate(slot)) continue;
        float rx = 0.0f, ry = 0.0f;
        if (SlotHit(slot, f, wx, wy, &rx, &ry)) return slot;
    }
    return -1;
}

void View_WindowToRoom(int32_t wx, int32_t wy, float* roomX, float* roomY) {
    const Frame f = CurrentFrame();
    if (!Room_Current()) {
        // With no room, the window point minus the margins is taken one to one and truncated.
        if (roomX) *roomX = static_cast<float>(static_cast<int32_t>(static_cast<float>(wx) - f.lx));
        if (roomY) *roomY = static_cast<float>(static_cast<int32_t>(static_cast<float>(wy) - f.ly));
        return;
    }
    bool any = false;
    float rx = 0.0f, ry = 0.0f;
    // When no candidate is hit, rx and ry keep the last conversion written, which comes from the
    // lowest-numbered candidate tried.
    for (int32_t slot = 7; slot >= 0; --slot) {
        if (!IsCandidate(slot)) continue;
        any = true;
        if (SlotHit(slot, f, wx, wy, &rx, &ry)) break;
    }
    if (!any) {
        // No view: the room fills the drawing rectangle. Without a window
        // area (no window yet) the point is taken one to one.
        const float aw = f.w - 2.0f * f.lx, ah = f.h - 2.0f * f.ly;
        // For example, a room 1280 wide shown across a 640-pixel area gives kx = 2, so wx = 100
        // with no margin maps to room x 200.
        const float kx = aw > 0.0f ? static_cast<float>(Room_Current()->width) / aw : 1.0f;
        const float ky = ah > 0.0f ? static_cast<float>(Room_Current()->height) / ah : 1.0f;
        rx = static_cast<float>(static_cast<int32_t>((static_cast<float>(wx) - f.lx) * kx));
        ry = static_cast<float>(static_cast<int32_t>((static_cast<float>(wy) - f.ly) * ky));
    }
    if (roomX) *roomX = rx;
    if (roomY) *roomY = ry;
}

namespace {

// Device 0 is the mouse, whose position the input step keeps on its own.
int32_t WindowX(int32_t device) { return device == 0 ? IO_MouseX() : Device_MouseRawX(device); }
int32_t WindowY(int32_t device) { return device == 0 ? IO_MouseY() : Device_MouseRawY(device); }

}  // namespace

int32_t View_DeviceRoomX(int32_t device) {
    // With no room, the raw window coordinate is returned without the margin subtracted; otherwise
    // the room point is truncated to a whole number.
    if (device < 0 || device > 9) return 0;
    const int32_t wx = WindowX(device), wy = WindowY(device);
    if (!Room_Current()) return wx;
    float rx = 0.0f, ry = 0.0f;
    View_WindowToRoom(wx, wy, &rx, &ry);
    return static_cast<int32_t>(rx);
}

int32_t View_DeviceRoomY(int32_t device) {
    // This mirrors View_DeviceRoomX for the y coordinate.
    if (device < 0 || device > 9) return 0;
    const int32_t wx = WindowX(device), wy = WindowY(device);
    if (!Room_Current()) return wy;
    float rx = 0.0f, ry = 0.0f;
    View_WindowToRoom(wx, wy, &rx, &ry);
    return static_cast<int32_t>(ry);
}
