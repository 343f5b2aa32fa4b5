// The GUI transform: GUI space mapped onto the window for the Draw GUI
// events, and window points mapped back into GUI space.
#include <cmath>
#include <initializer_list>

#include "engine/foundation/matrix4.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/platform/touch.h"
#include "engine/platform/window.h"
#include "engine/room/draw_room.h"
#include "engine/room/view.h"
#include "engine/script/value_number.h"

namespace {

// Maps window points to GUI space for Device_WindowToGui; it stays the identity until GUI_SetUp or
// Display_UpdateGUIBounds stores a built inverse.
float g_WindowToGuiMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Only GUI_SetUp sets this; Display_UpdateGUIBounds refreshes the matrix without marking it ready.
bool g_GuiTransformReady = false;

// The unset marker counts as no offset, so an unset GUI offset adds nothing to the centring below.
float Offset(float value) { return value == GUI_OFFSET_UNSET ? 0.0f : value; }

// The GUI area of the window for the transform's scales and offsets. Mended:
// a GUI size a script set so that the area lies beyond the int range (or
// scales that are not numbers) made these conversions undefined; such edges
// give INT32_MIN.
void GuiArea(const float t[4], int32_t out[4]) {
    const float ww = static_cast<float>(Frame_WindowWidth()), wh = static_cast<float>(Frame_WindowHeight());
    const float sx = t[0], sy = t[1], ox = t[2], oy = t[3];
    // Worked case: a 640-wide window with sx 1 and ox -320 gives left floor(0) = 0 and right
    // ceil(640) = 640.
    out[0] = Real_TruncToInt32(std::floor((-ww / 2.0f - ox) / sx));
    out[2] = Real_TruncToInt32(std::ceil((ww / 2.0f - ox) / sx));
    out[1] = Real_TruncToInt32(std::floor((-oy - wh / 2.0f) / sy));
    out[3] = Real_TruncToInt32(std::ceil((wh / 2.0f - oy) / sy));
}

}  // namespace

void GUI_BuildTransform(Matrix4* view, Matrix4* inverse, float out[4]) {
    Matrix4 v, inv;
    Matrix_SetIdentity(v);
    Matrix_SetIdentity(inv);
    const float ww = static_cast<float>(Frame_WindowWidth()), wh = static_cast<float>(Frame_WindowHeight());
    const GuiSettings gui = Gui_Settings();
    int32_t gw = gui.width, gh = gui.height;
    // A GUI size at or below zero falls back to the application surface's size while the surface
    // is in use and has a size, else to the window's.
    if (gw <= 0) gw = AppSurface_InUse() && AppSurface_Width() > 0 ? AppSurface_Width() : Frame_WindowWidth();
    if (gh <= 0) gh = AppSurface_InUse() && AppSurface_Height() > 0 ? AppSurface_Height() : Frame_WindowHeight();
    float sx = 1.0f, sy = 1.0f, ox = 0.0f, oy = 0.0f;
    // Maximised, the scales come straight from the settings and the origin is pulled to the
    // window's top-left by half the window size.
    if (gui.maximise) {
        ox = Offset(gui.xOffset) - std::floor(ww / 2.0f);
        oy = Offset(gui.yOffset) - std::floor(wh / 2.0f);
        sx = gui.xScale;
        sy = gui.yScale;
    } else {
        int32_t l = 0, t = 0, r = 0, b = 0;
        Window_GetDrawRect(&l, &t, &r, &b);
        // Otherwise the GUI is stretched over the window's draw rectangle: a 1280-wide rectangle
        // over a 640-wide GUI gives sx 2 and ox -640.
        sx = gw > 0 ? static_cast<float>(r - l) / static_cast<float>(gw) : 1.0f;
        sy = gh > 0 ? static_cast<float>(b - t) / static_cast<float>(gh) : 1.0f;
        ox = -std::floor(static_cast<float>(r - l) / 2.0f);
        oy = -std::floor(static_cast<float>(b - t) / 2.0f);
    }
    // A zero scale (an empty window) would make the inverse infinite.
    if (sx == 0.0f) sx = 1.0f;
    if (sy == 0.0f) sy = 1.0f;
    for (int i : {0, 4, 8}) v.m[i] *= sx;
    for (int i : {1, 5, 9}) v.m[i] *= sy;
    v.m[12] += ox;
    v.m[13] += oy;
    // The depth of 16000 lies inside the 1 to 32000 range of the orthographic projection GUI_SetUp
    // builds.
    v.m[14] += 16000.0f;
    for (int i : {0, 4, 8}) inv.m[i] *= 1.0f / sx;
    for (int i : {1, 5, 9}) inv.m[i] *= 1.0f / sy;
    // Undoes the scale and centring: with ww 1280, ox -640 and sx 2 the shift is 0, so window x
    // 1280 maps to GUI x 640.
    inv.m[12] -= (ww / 2.0f + ox) / sx;
    inv.m[13] -= (wh / 2.0f + oy) / sy;
    inv.m[14] += -1.0f;
    // Each output is optional; a null pointer is skipped.
    if (view) *view = v;
    if (inverse) *inverse = inv;
    if (out) {
        out[0] = sx;
        out[1] = sy;
        out[2] = ox;
        out[3] = oy;
    }
}

void GUI_SetUp() {
    const int32_t ww = Frame_WindowWidth(), wh = Frame_WindowHeight();
    Graphics_SetViewPort(0, 0, ww, wh);
    Matrix4 projection, view, inverse;
    // The height's sign follows the device's projection orientation.
    Matrix_BuildOrtho(projection, static_cast<float>(ww),
                      -static_cast<float>(wh) * static_cast<float>(Graphics_ProjectionOrientation()), 1.0f, 32000.0f);
    float t[4];
    GUI_BuildTransform(&view, &inverse, t);
    for (int i = 0; i < 16; ++i) g_WindowToGuiMatrix[i] = inverse.m[i];
    g_GuiTransformReady = true;
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);
    Graphics_SetMatrix(MATRIX_VIEW, view);
    int32_t area[4];
    GuiArea(t, area);
    Graphics_SetVisibleRect(area);
}

void Display_UpdateGUIBounds() {
    Matrix4 view, inverse;
    float t[4];
    GUI_BuildTransform(&view, &inverse, t);
    for (int i = 0; i < 16; ++i) g_WindowToGuiMatrix[i] = inverse.m[i];
    // The inverse is stored even before the graphics device is ready, so window points still map
    // to GUI space; the projection is left as it is.
    if (!Graphics_IsReady()) return;
    Graphics_SetMatrix(MATRIX_VIEW, view);
    int32_t area[4];
    GuiArea(t, area);
    Graphics_SetVisibleRect(area);
}

const float* GUI_WindowToGuiMatrix() { return g_WindowToGuiMatrix; }

// The next GUI_SetUp or Display_UpdateGUIBounds overwrites this matrix.
void GUI_SetWindowToGuiMatrix(const float matrix[16]) {
    for (int i = 0; i < 16; ++i) g_WindowToGuiMatrix[i] = matrix[i];
}

bool GUI_TransformReady() { return g_GuiTransformReady; }

// Uses only the x and y rows of the matrix; depth plays no part in the mapping.
void Device_WindowToGui(float x, float y, float* guiX, float* guiY) {
    const float* m = g_WindowToGuiMatrix;
    *guiX = m[0] * x + m[4] * y + m[12];
    *guiY = m[1] * x + m[5] * y + m[13];
}
