/*
 * Forwards each device-layer call to the function pointer that the overlay or the rooms installed,
 * so the device code needs no link to those areas. Both hook tables start empty, and each setter
 * replaces its table whole. Any hook left null makes its call do nothing, and the camera queries
 * then answer false.
 */
#include "engine/gfx/graphics_hooks.h"

namespace {
// Copied by value from the caller's table, so that table need not outlive the call to
// Graphics_SetHooks.
GraphicsHooks s_Hooks{};
CameraHooks s_Camera{};
}  // namespace

void Graphics_SetHooks(const GraphicsHooks& hooks) { s_Hooks = hooks; }
void Graphics_SetCameraHooks(const CameraHooks& hooks) { s_Camera = hooks; }

void Graphics_ResetOverlay() {
    if (s_Hooks.overlayReset != nullptr) s_Hooks.overlayReset();
}

void Graphics_CountTextureBind() {
    if (s_Hooks.textureBound != nullptr) s_Hooks.textureBound();
}

void Graphics_CountBatchFlush() {
    if (s_Hooks.batchFlushed != nullptr) s_Hooks.batchFlushed();
}

void Graphics_TimingBarBegin(unsigned colour, const char* label) {
    if (s_Hooks.timingBarBegin != nullptr) s_Hooks.timingBarBegin(colour, label);
}

void Graphics_TimingBarEnd() {
    if (s_Hooks.timingBarEnd != nullptr) s_Hooks.timingBarEnd();
}

// False without a hook, and the outputs are then left untouched, so callers must not read them.
bool Graphics_ActiveCameraView(float view[5], Matrix4* viewMatrix, Matrix4* projection) {
    return s_Camera.activeView != nullptr && s_Camera.activeView(view, viewMatrix, projection);
}

bool Graphics_SetDefaultCameraView(float x, float y, float width, float height, float angle) {
    if (s_Camera.setDefaultView == nullptr) return false;
    s_Camera.setDefaultView(x, y, width, height, angle);
    return true;
}

bool Graphics_RestoreCameraView(const float view[5], const Matrix4& viewMatrix, const Matrix4& projection) {
    if (s_Camera.restoreView == nullptr) return false;
    s_Camera.restoreView(view, viewMatrix, projection);
    return true;
}

bool Graphics_ActiveCameraIs3D() { return s_Camera.activeIs3D != nullptr && s_Camera.activeIs3D(); }
bool Graphics_GUIPassRunning() { return s_Camera.guiPassRunning != nullptr && s_Camera.guiPassRunning(); }

void Graphics_GUISetUp() {
    if (s_Camera.guiSetUp != nullptr) s_Camera.guiSetUp();
}
