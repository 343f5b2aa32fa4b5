// Hands the graphics device the window's answers (engine/gfx/display.h).
#pragma once

void Platform_InstallDisplayHost();
void Platform_RemoveDisplayHost();
