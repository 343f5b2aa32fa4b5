// Keys and mouse buttons held through a clear of the input (input_clear):
// the engine forgets them, but their release still arrives later as a
// release. Like a gamepad button held through the clear (-1 in the button
// arrays), such a key or mouse button stays blocked until it is let go, so
// the input that made the clear (the first key of a mouse player, which only
// switches to focus controls; the first click of a focus player, which only
// switches to the mouse), or one held across a change of menu, cannot act
// in the new context.
//
// The persistent controller o_KESTRAVO keeps them in its variables
// `blockedkeys` (by virtual key code, 256) and `blockedbuttons` (by mouse
// button, 1 left, 2 right, 3 middle): not an array while nothing is
// blocked, else an array by code: 1 held since the clear, 2 let go in this
// step (that release is not one), 0 free. Without a controller nothing is
// blocked.
#pragma once

#include "game/identity/identity.h"

namespace gk {

// Blocks every key and mouse button held now; input_clear calls it before
// it empties the keyboard and mouse state.
void BlockHeldKeys(gs::Frame& F);

// Once a step, before any input is read (the controller's Begin Step): a key
// or button let go in the step before is free again; a blocked one let go in
// this step is marked so that its release is not one; a blocked one pressed
// again (its release went to another window) is free at once.
void UpdateBlockedKeys(gs::Frame& F);

// The blocked keys as the controller holds them (not an array when none is
// blocked, or when there is no controller); read once per key_check.
gs::Val BlockedKeys(gs::Frame& F);

// Whether key_check passes over the key: it reads as neither held, pressed
// nor released. `blocked` is BlockedKeys().
bool KeyBlocked(const gs::Val& blocked, const gs::Val& key);

// The game's mouse button checks: mouse_check_button (mode 0, held),
// mouse_check_button_pressed (1) and mouse_check_button_released (2), with a
// blocked button read as neither; mb_any asks for any button that is not
// blocked. Every read of a mouse button in the game goes through here.
gs::Val MouseButton(gs::Frame& F, const gs::Val& button, int mode);

}  // namespace gk
