// The window and desktop builtins: fullscreen, caption, cursor, colour,
// position, size, the mouse in window, view and room terms, the window
// handle and the clipboard. Every function has the builtin calling form.
#pragma once

#include "engine/script/builtin_registry.h"

#define WINDOW_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

WINDOW_BUILTIN(F_WindowSetVisible);
WINDOW_BUILTIN(F_WindowGetVisible);
WINDOW_BUILTIN(F_WindowSetFullscreen);
WINDOW_BUILTIN(F_WindowGetFullscreen);
WINDOW_BUILTIN(F_WindowSetShowborder);
WINDOW_BUILTIN(F_WindowSetShowicons);
WINDOW_BUILTIN(F_WindowSetStayontop);
WINDOW_BUILTIN(F_WindowSetSizeable);
WINDOW_BUILTIN(F_WindowGetShowborder);
WINDOW_BUILTIN(F_WindowGetShowicons);
WINDOW_BUILTIN(F_WindowGetStayontop);
WINDOW_BUILTIN(F_WindowGetSizeable);
WINDOW_BUILTIN(F_WindowSetCaption);
WINDOW_BUILTIN(F_WindowGetCaption);
WINDOW_BUILTIN(F_WindowSetCursor);
WINDOW_BUILTIN(F_WindowGetCursor);
WINDOW_BUILTIN(F_WindowSetColour);
WINDOW_BUILTIN(F_WindowGetColour);
WINDOW_BUILTIN(F_WindowSetMinWidth);
WINDOW_BUILTIN(F_WindowSetMaxWidth);
WINDOW_BUILTIN(F_WindowSetMinHeight);
WINDOW_BUILTIN(F_WindowSetMaxHeight);
WINDOW_BUILTIN(F_WindowSetPosition);
WINDOW_BUILTIN(F_WindowSetSize);
WINDOW_BUILTIN(F_WindowSetRectangle);
WINDOW_BUILTIN(F_WindowCenter);
WINDOW_BUILTIN(F_WindowDefault);
WINDOW_BUILTIN(F_WindowGetX);
WINDOW_BUILTIN(F_WindowGetY);
WINDOW_BUILTIN(F_WindowGetWidth);
WINDOW_BUILTIN(F_WindowGetHeight);
WINDOW_BUILTIN(F_WindowGetVisibleRects);
WINDOW_BUILTIN(F_WindowMouseGetX);
WINDOW_BUILTIN(F_WindowMouseGetY);
WINDOW_BUILTIN(F_WindowMouseSet);
WINDOW_BUILTIN(F_WindowViewMouseGetX);
WINDOW_BUILTIN(F_WindowViewMouseGetY);
WINDOW_BUILTIN(F_WindowViewMouseSet);
WINDOW_BUILTIN(F_WindowViewsMouseGetX);
WINDOW_BUILTIN(F_WindowViewsMouseGetY);
WINDOW_BUILTIN(F_WindowViewsMouseSet);

// Desktop group.
WINDOW_BUILTIN(F_WindowHandle);
WINDOW_BUILTIN(F_WindowDevice);
WINDOW_BUILTIN(F_SetProgramPriority);
WINDOW_BUILTIN(F_SetApplicationTitle);
WINDOW_BUILTIN(F_ClipboardHasText);
WINDOW_BUILTIN(F_ClipboardGetText);
WINDOW_BUILTIN(F_ClipboardSetText);

#undef WINDOW_BUILTIN

// Direct-call form of window_set_caption used by compiled scripts.
void Window_SetCaptionString(const char* caption);

// Window-visible flag, size limits (stored only) back to their start values.
void WindowBuiltins_Reset();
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
