// The window and desktop builtins: fullscreen, caption, cursor, colour,
// position, size, the mouse in window, view and room terms, the window
// handle and the clipboard. Every function has the builtin calling form.
#pragma once

#include "engine/script/builtin_registry.h"

BUILTIN_FUNCTION(F_WindowSetVisible);
BUILTIN_FUNCTION(F_WindowGetVisible);
BUILTIN_FUNCTION(F_WindowSetFullscreen);
BUILTIN_FUNCTION(F_WindowGetFullscreen);
BUILTIN_FUNCTION(F_WindowSetShowborder);
BUILTIN_FUNCTION(F_WindowSetShowicons);
BUILTIN_FUNCTION(F_WindowSetStayontop);
BUILTIN_FUNCTION(F_WindowSetSizeable);
BUILTIN_FUNCTION(F_WindowGetShowborder);
BUILTIN_FUNCTION(F_WindowGetShowicons);
BUILTIN_FUNCTION(F_WindowGetStayontop);
BUILTIN_FUNCTION(F_WindowGetSizeable);
BUILTIN_FUNCTION(F_WindowSetCaption);
BUILTIN_FUNCTION(F_WindowGetCaption);
BUILTIN_FUNCTION(F_WindowSetCursor);
BUILTIN_FUNCTION(F_WindowGetCursor);
BUILTIN_FUNCTION(F_WindowSetColour);
BUILTIN_FUNCTION(F_WindowGetColour);
BUILTIN_FUNCTION(F_WindowSetMinWidth);
BUILTIN_FUNCTION(F_WindowSetMaxWidth);
BUILTIN_FUNCTION(F_WindowSetMinHeight);
BUILTIN_FUNCTION(F_WindowSetMaxHeight);
BUILTIN_FUNCTION(F_WindowSetPosition);
BUILTIN_FUNCTION(F_WindowSetSize);
BUILTIN_FUNCTION(F_WindowSetRectangle);
BUILTIN_FUNCTION(F_WindowCenter);
BUILTIN_FUNCTION(F_WindowDefault);
BUILTIN_FUNCTION(F_WindowGetX);
BUILTIN_FUNCTION(F_WindowGetY);
BUILTIN_FUNCTION(F_WindowGetWidth);
BUILTIN_FUNCTION(F_WindowGetHeight);
BUILTIN_FUNCTION(F_WindowGetVisibleRects);
BUILTIN_FUNCTION(F_WindowMouseGetX);
BUILTIN_FUNCTION(F_WindowMouseGetY);
BUILTIN_FUNCTION(F_WindowMouseSet);
BUILTIN_FUNCTION(F_WindowViewMouseGetX);
BUILTIN_FUNCTION(F_WindowViewMouseGetY);
BUILTIN_FUNCTION(F_WindowViewMouseSet);
BUILTIN_FUNCTION(F_WindowViewsMouseGetX);
BUILTIN_FUNCTION(F_WindowViewsMouseGetY);
BUILTIN_FUNCTION(F_WindowViewsMouseSet);

// Desktop group.
BUILTIN_FUNCTION(F_WindowHandle);
BUILTIN_FUNCTION(F_WindowDevice);
BUILTIN_FUNCTION(F_SetProgramPriority);
BUILTIN_FUNCTION(F_SetApplicationTitle);
BUILTIN_FUNCTION(F_ClipboardHasText);
BUILTIN_FUNCTION(F_ClipboardGetText);
BUILTIN_FUNCTION(F_ClipboardSetText);

// Direct-call form of window_set_caption used by compiled scripts.
void Window_SetCaptionString(const char* caption);

// Window-visible flag, size limits (stored only) back to their start values.
void WindowBuiltins_Reset();
// Whether the window is visible (window_get_visible; this platform never
// hides it).
bool WindowBuiltins_Visible();
int32_t WindowBuiltins_MinWidth();
int32_t WindowBuiltins_MaxWidth();
int32_t WindowBuiltins_MinHeight();
int32_t WindowBuiltins_MaxHeight();

// Registration, in table order, for the registrars that own these groups:
// the window builtins (graphics registrar) and the desktop group
// (miscellaneous registrar).
void WindowBuiltins_Register();
void DesktopBuiltins_Register();
// Its stretches, for registrars that interleave them with other families:
// window_handle, window_device; set_program_priority, set_application_title;
// clipboard_has_text, clipboard_set_text, clipboard_get_text.
void DesktopBuiltins_RegisterWindow();
void DesktopBuiltins_RegisterProgram();
void DesktopBuiltins_RegisterClipboard();
