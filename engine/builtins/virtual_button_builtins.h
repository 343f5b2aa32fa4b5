// The virtual key builtins over the virtual button table. Each is registered
// twice (a Drovan_ name and the plain name) by the platform-service
// registrar; VirtualButton_RegisterBuiltins does both registrations.
#pragma once

#include "engine/script/builtin_registry.h"

struct CInstance;
struct ScriptValue;

void VirtualButton_RegisterBuiltins();

// virtual_key_add (x, y, width, height, key) -> handle (slot index + 1), -1 when full.
void F_VirtualKeyAdd(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// virtual_key_delete (handle)
void F_VirtualKeyDelete(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// virtual_key_show (handle)
void F_VirtualKeyShow(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// virtual_key_hide (handle)
void F_VirtualKeyHide(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
