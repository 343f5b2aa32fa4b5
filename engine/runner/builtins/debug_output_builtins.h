// The builtins scripts use for diagnostics: show_debug_message prints a
// value on the main console, show_debug_overlay switches the overlay's
// frame-rate line and timing bars, debug_event runs one of a fixed set of
// named debug actions. With a game file of major version 2 or more whose
// header leaves debug output enabled, the texts of show_debug_message and
// debug_event also go to the debugger's output queue (kind 1).
// debug_event "VMBadRefsIgnore" and "VMBadRefsCrash" set and clear the
// interpreter's bad-reference switch (VM_SetIgnoreBadRefs, engine/vm/vm.h).
#pragma once

#include <cstdint>

struct ScriptValue;
class CInstance;

// The bit of the debug-options word that shows the frame-rate line and the
// timing bars (the only bit show_debug_overlay touches).
constexpr uint32_t kDebugOverlayFrameRateBit = 0x02;

// show_debug_message's direct form, which compiled scripts call. Prints the
// value's text on the main console followed by a line break; a text longer
// than 1024 bytes goes out in pieces of 1023 bytes first.
void Debug_ShowMessage(const ScriptValue* value);

// Runs the named debug action (see debug_event); a text that names none
// does nothing.
void Debug_Event(const char* text);

// Prints "Resource Counts" and one line per resource table.
void Debug_OutputResourceCounts();

// show_debug_message (any value), show_debug_overlay (flag), debug_event
// (action name). The result is left as the caller set it (undefined).
void F_ShowDebugMessage(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShowDebugOverlay(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_DebugEvent(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Registers the three builtins, one argument each, in this order:
// show_debug_message, show_debug_overlay, debug_event.
void DebugOutput_RegisterBuiltins();
