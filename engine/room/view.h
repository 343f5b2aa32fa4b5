// View ports, the window's drawing rectangle and the mappings between
// window, port and room coordinates, and the GUI transform.
#pragma once

#include <cstdint>

struct Matrix4;

// One of the 32 view-port slots the frame fills from the room's views.
struct ViewPort {
    bool inUse = false;
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    float portX = 0.0f, portY = 0.0f, portWidth = 0.0f, portHeight = 0.0f;
    float angle = 0.0f;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};
constexpr int32_t kViewPortSlots = 32;
// The slot's port; slot must lie in 0 .. kViewPortSlots - 1.
const ViewPort& ViewPort_Get(int32_t slot);
// The slots in use.
int32_t ViewPort_Count();

// Port scales of the frame (application surface over the union of the
// visible ports); 1 outside the view loop.
float ViewPort_ScaleX();
float ViewPort_ScaleY();
void ViewPort_SetScale(float x, float y);

// The 32 view ports back to their start state; the application surface
// wanted and in use.
void ViewPort_Init();
void ViewPort_Set(int32_t slot, int32_t surfaceId, int32_t cameraId, float portX, float portY, float portWidth,
                  float portHeight, float viewX, float viewY, float viewWidth, float viewHeight, float angle);
void ViewPort_Clear(int32_t slot);

// Left, top, right and bottom of the drawing rectangle in window pixels:
// the whole window, or the letterbox of the application surface when the
// game keeps its aspect ratio.
void Window_GetDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

// A window point to room coordinates through a view port; nothing written
// for a slot out of range, not in use or with an empty port.
void ViewPort_WindowToRoom(int32_t view, int32_t windowX, int32_t windowY, float* roomX, float* roomY);
// A room point to port coordinates of the application surface; the rounded
// input for a slot out of range, not in use or with an empty view.
void ViewPort_RoomToWindow(int32_t view, float roomX, float roomY, int32_t* x, int32_t* y);
// A window point to room coordinates through the view the point lies in.
void View_WindowToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY);
// The visible view port under a window point, or -1.
int32_t ViewPort_FindAtWindow(int32_t windowX, int32_t windowY);
// The mouse position of a device in room coordinates (through the views);
// 0 for devices outside 0 to 9.
int32_t View_DeviceRoomX(int32_t device);
int32_t View_DeviceRoomY(int32_t device);

// The view being drawn.
int32_t View_Current();
void View_SetCurrent(int32_t view);

// The camera and view builtins.
void InitCameraFunctions();

// ---- GUI ----

// Window-to-GUI matrix (elements 0, 1, 4, 5, 12, 13 are the 2D affine part).
const float* GUI_WindowToGuiMatrix();
void GUI_SetWindowToGuiMatrix(const float matrix[16]);
// True once the GUI transform has been set up.
bool GUI_TransformReady();
// The GUI view matrix and its inverse; answers the scales and offsets
// {x scale, y scale, x offset, y offset}.
void GUI_BuildTransform(Matrix4* view, Matrix4* inverse, float out[4]);
// Port, projection, view and visible rectangle of the GUI pass.
void GUI_SetUp();
// The GUI transform becomes the view matrix and the GUI area the visible
// rectangle (after the GUI size or maximise changed).
void Display_UpdateGUIBounds();
// Window point to GUI point through the window-to-GUI matrix.
void Device_WindowToGui(float x, float y, float* guiX, float* guiY);
