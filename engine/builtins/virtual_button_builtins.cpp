/*
 * Script builtins that add, delete, show and hide virtual buttons through 1-based handles over the
 * shared virtual button table. The handle checks live in SlotOfHandle, which reports a bad handle
 * and makes the builtin do nothing.
 */
#include "engine/builtins/virtual_button_builtins.h"

#include "engine/builtins/virtual_button.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// The slot a handle names, or null after reporting the bad handle.
VirtualButton* SlotOfHandle(int argc, ScriptValue* args) {
    // Handles are 1-based and may not exceed the table count. For example, handle 1 is slot 0,
    // while 0, a negative handle or a missing argument is reported as illegal.
    int32_t handle = argc >= 1 ? DVGI32(args, 0) : 0;
    VirtualButton* slot = handle < 1 || handle > VirtualButton_Count() ? nullptr : VirtualButton_Slot(handle - 1);
    if (slot == nullptr) Error_Report("Illegal virtual key handle", false);
    return slot;
}

}  // namespace

// Missing trailing arguments default to 0, and arguments past the fifth are ignored. A full table
// answers -1 and changes nothing. The new button is in use but hidden, with no mouse button and
// zero u, v.
void F_VirtualKeyAdd(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    VirtualButton* slot = VirtualButton_FindFree();
    if (slot == nullptr) {
        result = ScriptValue::Real(-1);
        return;
    }
    int32_t v[5] = {0, 0, 0, 0, 0};
    for (int i = 0; i < 5 && i < argc; ++i) v[i] = DVGI32(args, i);
    slot->x = v[0];
    slot->y = v[1];
    slot->width = v[2];
    slot->height = v[3];
    slot->key = v[4];
    slot->right = VirtualButton_EdgeSum(slot->x, slot->width);
    slot->bottom = VirtualButton_EdgeSum(slot->y, slot->height);
    slot->u = 0;
    slot->v = 0;
    slot->button = 0;
    slot->flags = VIRTUAL_BUTTON_IN_USE;
    result = ScriptValue::Real(slot->index + 1);
}

void F_VirtualKeyDelete(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Clears every flag, so the slot becomes free and hidden at once.
    if (VirtualButton* slot = SlotOfHandle(argc, args)) slot->flags = 0;
}

void F_VirtualKeyShow(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (VirtualButton* slot = SlotOfHandle(argc, args)) slot->flags |= VIRTUAL_BUTTON_SHOWN;
}

void F_VirtualKeyHide(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (VirtualButton* slot = SlotOfHandle(argc, args)) slot->flags &= static_cast<uint16_t>(~VIRTUAL_BUTTON_SHOWN);
}

// Each builtin gets both of its names, next to each other in this order.
void VirtualButton_RegisterBuiltins() {
    Function_Register("Drovan_AddVirtualKey", F_VirtualKeyAdd, 5);
    Function_Register("virtual_key_add", F_VirtualKeyAdd, 5);
    Function_Register("Drovan_DeleteVirtualKey", F_VirtualKeyDelete, 1);
    Function_Register("virtual_key_delete", F_VirtualKeyDelete, 1);
    Function_Register("Drovan_ShowVirtualKey", F_VirtualKeyShow, 1);
    Function_Register("virtual_key_show", F_VirtualKeyShow, 1);
    Function_Register("Drovan_HideVirtualKey", F_VirtualKeyHide, 1);
    Function_Register("virtual_key_hide", F_VirtualKeyHide, 1);
}
