// Keys held through a clear of the input (input_clear): the engine forgets
// them, but their release still arrives later as a release. Like a gamepad
// button held through the clear (-1 in the button arrays), such a key stays
// blocked until it is let go, so the key that made the clear (the first key
// of a mouse player, which only switches to focus controls), or one held
// across a change of menu, cannot act in the new context.
//
// The persistent controller o_KESTRAVO keeps them in its variable
// `blockedkeys`: not an array while no key is blocked, else an array of 256
// by virtual key code: 1 held since the clear, 2 let go in this step (that
// release is not one), 0 free. Without a controller no key is blocked.
#pragma once

#include "game/identity/identity.h"

namespace gk {

// Blocks every key held now; input_clear calls it before it empties the
// keyboard state.
void BlockHeldKeys(gs::Frame& F);

// Once a step, before any input is read (the controller's Begin Step): a key
// let go in the step before is free again; a blocked key let go in this step
// is marked so that its release is not one; a blocked key pressed again (its
// release went to another window) is free at once.
void UpdateBlockedKeys(gs::Frame& F);

// The blocked keys as the controller holds them (not an array when none is
// blocked, or when there is no controller); read once per key_check.
gs::Val BlockedKeys(gs::Frame& F);

// Whether key_check passes over the key: it reads as neither held, pressed
// nor released. `blocked` is BlockedKeys().
bool KeyBlocked(const gs::Val& blocked, const gs::Val& key);

}  // namespace gk
