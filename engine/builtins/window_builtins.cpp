/*
 * Script builtins for the game window, the mouse position in window and view space, the clipboard,
 * and a few desktop-only calls, most forwarding straight to the platform window layer. The file
 * keeps its own visibility flag and min/max size values; scripts set the size values here and
 * other engine code reads them through the WindowBuiltins_ accessors. WindowBuiltins_Reset puts
 * back visible and -1 for all four sizes. Window and view builtins register through
 * WindowBuiltins_Register, and handle, program and clipboard builtins through
 * DesktopBuiltins_Register.
 */
#include "engine/builtins/window_builtins.h"

#include <cstdint>
#include <string>

#include "engine/foundation/console.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/os_platform.h"
#include "engine/foundation/memory_manager.h"
#include "engine/platform/touch.h"
#include "engine/platform/window.h"
#include "engine/room/view.h"
#include "engine/room/layer.h"
#include "engine/script/argument_getters.h"
#include "engine/script/ref_array.h"
#include "engine/script/script_value.h"

namespace {

// Reported by window_get_visible and WindowBuiltins_Visible; nothing in this file changes it
// except Reset.
bool g_WindowVisible = true;
// These builtins only record the values; nothing here applies them to the window.
int32_t g_MinWidth = -1, g_MaxWidth = -1, g_MinHeight = -1, g_MaxHeight = -1;

// An array value with one row holding 8 reals per rectangle.
void MakeRectArray(ScriptValue& result, const double* rects, int count) {
    // Clears the previous result before building. The array always has exactly one row, which is
    // empty when count is 0 and rects is then never read. Count 2 gives a row of 16 reals, with
    // rects[0..7] for the first rectangle.
    ScriptValue_Clear(&result);
    RefArray* block = RefArray_Create(&result);
    block->rows = static_cast<RefArrayRow*>(MM_ALLOC_CLEAR(sizeof(RefArrayRow)));
    block->rowCount = 1;
    const int32_t n = count * 8;
    if (n > 0) {
        block->rows[0].values = static_cast<ScriptValue*>(MM_ALLOC_CLEAR(sizeof(ScriptValue) * n));
        for (int32_t i = 0; i < n; ++i) block->rows[0].values[i].setReal(rects[i]);
        block->rows[0].length = n;
    }
    // The kind word is set only after the array is complete.
    result.arr = block;
    result.flags = 0;
    result.kindWord = static_cast<uint32_t>(ValueKind::Array);
}

// Converts device 0's raw mouse position into the given view's room coordinates; with no argument
// the result is left as it was.
void ViewMouse(ScriptValue& result, int argc, ScriptValue* args, bool wantX) {
    if (argc < 1) return;
    const int32_t view = DVGI32(args, 0);
    float rx = 0.0f, ry = 0.0f;
    ViewPort_WindowToRoom(view, Device_MouseRawX(0), Device_MouseRawY(0), &rx, &ry);
    result.setReal(wantX ? rx : ry);
}

}  // namespace

// Restores the state the file starts with: visible, and -1 for all four size values.
void WindowBuiltins_Reset() {
    g_WindowVisible = true;
    g_MinWidth = g_MaxWidth = g_MinHeight = g_MaxHeight = -1;
}
bool WindowBuiltins_Visible() { return g_WindowVisible; }
int32_t WindowBuiltins_MinWidth() { return g_MinWidth; }
int32_t WindowBuiltins_MaxWidth() { return g_MaxWidth; }
int32_t WindowBuiltins_MinHeight() { return g_MinHeight; }
int32_t WindowBuiltins_MaxHeight() { return g_MaxHeight; }

// Forwards to Window_SetCaption without involving any script value.
void Window_SetCaptionString(const char* caption) { Window_SetCaption(caption); }

void F_WindowSetVisible(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_WindowGetVisible(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(g_WindowVisible ? 1.0 : 0.0);
}
void F_WindowSetFullscreen(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // The argument is read as a boolean.
    Window_SetFullscreen(DVGB(args, 0));
}
void F_WindowGetFullscreen(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Window_GetFullscreen() ? 1.0 : 0.0);
}
void F_WindowSetShowborder(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_WindowSetShowicons(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_WindowSetStayontop(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_WindowSetSizeable(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// These four getters always answer 0.
void F_WindowGetShowborder(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(0.0); }
void F_WindowGetShowicons(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(0.0); }
void F_WindowGetStayontop(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(0.0); }
void F_WindowGetSizeable(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(0.0); }

void F_WindowSetCaption(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    Window_SetCaption(DVGS(args, 0));
}
void F_WindowGetCaption(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Builds a script string from the platform's current caption.
    ScriptValue_MakeString(&result, Window_GetCaption());
}

void F_WindowSetCursor(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    Window_SetCursor(DVGI32(args, 0));
}
void F_WindowGetCursor(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Window_GetCursor());
}

void F_WindowSetColour(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    Window_SetColour(DVGI32(args, 0));
}
void F_WindowGetColour(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // Only the low 24 bits are returned, so 0xFF102030 answers 0x102030.
    result.setReal(static_cast<double>(Window_GetColour() & 0x00FFFFFFu));
}

void F_WindowSetMinWidth(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Stores whatever integer arrives, negative values included.
    if (argc >= 1) g_MinWidth = DVGI32(args, 0);
}
void F_WindowSetMaxWidth(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc >= 1) g_MaxWidth = DVGI32(args, 0);
}
void F_WindowSetMinHeight(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc >= 1) g_MinHeight = DVGI32(args, 0);
}
void F_WindowSetMaxHeight(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc >= 1) g_MaxHeight = DVGI32(args, 0);
}

void F_WindowSetPosition(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    Window_SetPosition(DVGI32(args, 0), DVGI32(args, 1));
}
void F_WindowSetSize(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    Window_SetSize(DVGI32(args, 0), DVGI32(args, 1));
}
void F_WindowSetRectangle(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 4) return;
    Window_SetRectangle(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3));
}
void F_WindowCenter(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { WindowCentre(); }
void F_WindowDefault(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

void F_WindowGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(Window_GetX()); }
void F_WindowGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(Window_GetY()); }
// Width and height come from the platform's window size, while x and y come from the window layer.
void F_WindowGetWidth(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_WindowWidth());
}
void F_WindowGetHeight(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_WindowHeight());
}

void F_WindowGetVisibleRects(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The corners are read for their conversions; the platform reports no
    // visible rectangles whatever they are.
    for (int i = 0; i < 4 && i < argc; ++i) (void)DVGR(args, i);
    (void)Window_GetVisibleRects();
    // Always an empty one-row array.
    MakeRectArray(result, nullptr, 0);
}

// Raw device-0 mouse coordinates with no view conversion.
void F_WindowMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Device_MouseRawX(0));
}
void F_WindowMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Device_MouseRawY(0));
}
void F_WindowMouseSet(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    Window_SetMousePosition(DVGI32(args, 0), DVGI32(args, 1));
}
void F_WindowViewMouseGetX(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ViewMouse(result, argc, args, true);
}
void F_WindowViewMouseGetY(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ViewMouse(result, argc, args, false);
}
void F_WindowViewMouseSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Device 0's room-space position as the view module reports it, with no view argument.
void F_WindowViewsMouseGetX(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(View_DeviceRoomX(0));
}
void F_WindowViewsMouseGetY(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(View_DeviceRoomY(0));
}
void F_WindowViewsMouseSet(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

// Logs the handle to the main console when one exists, then returns it as a pointer value built
// from the integer.
void F_WindowHandle(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    const unsigned long handle = Window_Handle();
    if (MainConsole) MainConsole->Output("Window is %lu\n", handle);
    result.setPointer(reinterpret_cast<void*>(static_cast<uintptr_t>(handle)));
}
void F_WindowDevice(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_SetProgramPriority(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
void F_SetApplicationTitle(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}
// Answers 1 or 0 as a real.
void F_ClipboardHasText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Clipboard_HasText() ? 1.0 : 0.0);
}
void F_ClipboardGetText(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The text is kept in a local string for as long as ScriptValue_MakeString reads it.
    const std::string text = Clipboard_GetText();
    ScriptValue_MakeString(&result, text.c_str());
}
void F_ClipboardSetText(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    Clipboard_SetText(DVGS(args, 0));
}

// Both colour spellings map to the same two functions. window_view_mouse_set and
// window_views_mouse_set declare 3 and 2 arguments but read none.
void WindowBuiltins_Register() {
    Function_Register("window_set_visible", F_WindowSetVisible, 1);
    Function_Register("window_get_visible", F_WindowGetVisible, 0);
    Function_Register("window_set_fullscreen", F_WindowSetFullscreen, 1);
    Function_Register("window_get_fullscreen", F_WindowGetFullscreen, 0);
    Function_Register("window_set_showborder", F_WindowSetShowborder, 1);
    Function_Register("window_set_showicons", F_WindowSetShowicons, 1);
    Function_Register("window_set_stayontop", F_WindowSetStayontop, 1);
    Function_Register("window_set_sizeable", F_WindowSetSizeable, 1);
    Function_Register("window_get_showborder", F_WindowGetShowborder, 0);
    Function_Register("window_get_showicons", F_WindowGetShowicons, 0);
    Function_Register("window_get_stayontop", F_WindowGetStayontop, 0);
    Function_Register("window_get_sizeable", F_WindowGetSizeable, 0);
    Function_Register("window_set_caption", F_WindowSetCaption, 1);
    Function_Register("window_get_caption", F_WindowGetCaption, 0);
    Function_Register("window_set_cursor", F_WindowSetCursor, 1);
    Function_Register("window_get_cursor", F_WindowGetCursor, 0);
    Function_Register("window_set_color", F_WindowSetColour, 1);
    Function_Register("window_set_colour", F_WindowSetColour, 1);
    Function_Register("window_get_color", F_WindowGetColour, 0);
    Function_Register("window_get_colour", F_WindowGetColour, 0);
    Function_Register("window_set_min_width", F_WindowSetMinWidth, 1);
    Function_Register("window_set_max_width", F_WindowSetMaxWidth, 1);
    Function_Register("window_set_min_height", F_WindowSetMinHeight, 1);
    Function_Register("window_set_max_height", F_WindowSetMaxHeight, 1);
    Function_Register("window_set_position", F_WindowSetPosition, 2);
    Function_Register("window_set_size", F_WindowSetSize, 2);
    Function_Register("window_set_rectangle", F_WindowSetRectangle, 4);
    Function_Register("window_center", F_WindowCenter, 0);
    Function_Register("window_default", F_WindowDefault, 0);
    Function_Register("window_get_x", F_WindowGetX, 0);
    Function_Register("window_get_y", F_WindowGetY, 0);
    Function_Register("window_get_width", F_WindowGetWidth, 0);
    Function_Register("window_get_height", F_WindowGetHeight, 0);
    Function_Register("window_get_visible_rects", F_WindowGetVisibleRects, 4);
    Function_Register("window_mouse_get_x", F_WindowMouseGetX, 0);
    Function_Register("window_mouse_get_y", F_WindowMouseGetY, 0);
    Function_Register("window_mouse_set", F_WindowMouseSet, 2);
    Function_Register("window_view_mouse_get_x", F_WindowViewMouseGetX, 1);
    Function_Register("window_view_mouse_get_y", F_WindowViewMouseGetY, 1);
    Function_Register("window_view_mouse_set", F_WindowViewMouseSet, 3);
    Function_Register("window_views_mouse_get_x", F_WindowViewsMouseGetX, 0);
    Function_Register("window_views_mouse_get_y", F_WindowViewsMouseGetY, 0);
    Function_Register("window_views_mouse_set", F_WindowViewsMouseSet, 2);
}

// Desktop-only calls are registered apart from the window set; DesktopBuiltins_Register runs all
// three groups.
void DesktopBuiltins_RegisterWindow() {
    Function_Register("window_handle", F_WindowHandle, 0);
    Function_Register("window_device", F_WindowDevice, 0);
}

void DesktopBuiltins_RegisterProgram() {
    Function_Register("set_program_priority", F_SetProgramPriority, 1);
    Function_Register("set_application_title", F_SetApplicationTitle, 1);
}

void DesktopBuiltins_RegisterClipboard() {
    Function_Register("clipboard_has_text", F_ClipboardHasText, 0);
    Function_Register("clipboard_set_text", F_ClipboardSetText, 1);
    Function_Register("clipboard_get_text", F_ClipboardGetText, 0);
}

// Runs the window, program and clipboard groups in that order.
void DesktopBuiltins_Register() {
    DesktopBuiltins_RegisterWindow();
    DesktopBuiltins_RegisterProgram();
    DesktopBuiltins_RegisterClipboard();
}
