// Stand-ins for the platform pieces start-up, shut-down and the error box
// call until they are built: gestures, gamepad and interaction builtins and
// the modal error dialog. Each keeps its real name and is a plain definition:
// when the real one is built, delete the stand-in (the linker reports the
// duplicate otherwise).
#pragma once

#include <cstdint>

#include "engine/platform/gamepad_builtins.h"

// Forgets every touch point and gesture in progress.
void Gesture_Finalise();
// The dialog, keyboard and mouse builtins.
void InitInteractionFunctions();

// Keeps the window's background colour (the alpha byte forced to 0xFF); the
// stand-in keeps nothing.
void Window_SetColour(int32_t colour);
// The orientations the game allows; this platform has nothing to lock.
void Platform_SetOrientations(bool landscape, bool portrait, bool landscapeFlipped, bool portraitFlipped);
// Adds the OS, device and browser constants after the built-in ones; the
// stand-in adds none.
void InitOsConstants();
// The per-step gesture recognition (the mouse sweep calls it first).
void Gesture_Process();
// Every virtual button removed (room end).
void VirtualButton_ClearAll();
