// Views, view ports, the window's draw rectangle and the GUI transform.
#pragma once

#include <cstdint>

// Left, top, right and bottom of the draw rectangle in window pixels.
void Window_GetDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

// Window-to-GUI matrix (column-major 4x4; elements 0, 1, 4, 5, 12, 13 are
// the 2D affine part).
extern float g_WindowToGuiMatrix[16];

// True once the GUI transform has been set up.
extern bool g_GuiTransformReady;

// Recomputes the GUI transform from the GUI settings.
void Display_UpdateGUIBounds();

// A window point to room coordinates through a view port.
void ViewPort_WindowToRoom(int32_t view, int32_t windowX, int32_t windowY, float* roomX, float* roomY);

// A window point to room coordinates through the view the point lies in.
void View_WindowToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY);

// The visible view port under a window point, or -1.
int32_t ViewPort_FindAtWindow(int32_t windowX, int32_t windowY);

// The mouse position of a device in room coordinates (through the views).
int32_t View_DeviceRoomX(int32_t device);
int32_t View_DeviceRoomY(int32_t device);

// The view being drawn.
extern int32_t g_ViewCurrent;

// The 32 view ports back to their start state.
void ViewPort_Init();

// The camera and view builtins.
void InitCameraFunctions();

// Window point to GUI point through the window-to-GUI matrix.
void Device_WindowToGui(float x, float y, float* guiX, float* guiY);
