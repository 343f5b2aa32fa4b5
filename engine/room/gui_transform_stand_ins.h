// Stand-ins for the GUI transform and the view-port conversion until views
// are built. Each keeps its real name and is a plain definition: when the
// real one is built, delete the stand-in.
#pragma once

#include <cstdint>

// Window-to-GUI matrix (column-major 4x4; elements 0, 1, 4, 5, 12, 13 are
// the 2D affine part).
extern float g_WindowToGuiMatrix[16];
// True once the GUI transform has been set up.
extern bool g_GuiTransformReady;
// Recomputes the GUI transform from the GUI settings.
void Display_UpdateGUIBounds();
// A window point to room coordinates through a view port.
void ViewPort_WindowToRoom(int32_t view, int32_t windowX, int32_t windowY, float* roomX, float* roomY);
