// Calls the device layer makes into the areas above it, installed by them at
// start-up: the runner's debug overlay is reset when the device starts,
// counts texture binds and batch flushes and times the clears; the rooms'
// cameras answer for the active camera when surfaces are set and reset as
// targets and when tiles are drawn. Unset hooks do nothing (no camera).
#pragma once

struct Matrix4;

struct GraphicsHooks {
    void (*overlayReset)() = nullptr;
    void (*textureBound)() = nullptr;
    void (*batchFlushed)() = nullptr;
    // A timing bar of the overlay around work of the device.
    void (*timingBarBegin)(unsigned colour, const char* label) = nullptr;
    void (*timingBarEnd)() = nullptr;
};

struct CameraHooks {
    // The active camera's view (x, y, width, height, angle) and matrices;
    // false when the game has no cameras or none is active.
    bool (*activeView)(float view[5], Matrix4* viewMatrix, Matrix4* projection) = nullptr;
    // Gives the active camera a default view of a target's size.
    void (*setDefaultView)(float x, float y, float width, float height, float angle) = nullptr;
    // Gives the active camera back a saved view and its matrices, and applies it.
    void (*restoreView)(const float view[5], const Matrix4& viewMatrix, const Matrix4& projection) = nullptr;
    // Whether the active camera is not plain 2D.
    bool (*activeIs3D)() = nullptr;
    // Whether the frame's GUI pass runs, and its set-up of the window port and GUI view.
    bool (*guiPassRunning)() = nullptr;
    void (*guiSetUp)() = nullptr;
};

void Graphics_SetHooks(const GraphicsHooks& hooks);
void Graphics_SetCameraHooks(const CameraHooks& hooks);
void Graphics_ResetOverlay();
void Graphics_CountTextureBind();
void Graphics_CountBatchFlush();
void Graphics_TimingBarBegin(unsigned colour, const char* label);
void Graphics_TimingBarEnd();

bool Graphics_ActiveCameraView(float view[5], Matrix4* viewMatrix, Matrix4* projection);
// Returns false (nothing done) without a camera hook.
bool Graphics_SetDefaultCameraView(float x, float y, float width, float height, float angle);
bool Graphics_RestoreCameraView(const float view[5], const Matrix4& viewMatrix, const Matrix4& projection);
bool Graphics_ActiveCameraIs3D();
bool Graphics_GUIPassRunning();
void Graphics_GUISetUp();
