// The game's shared constants, in one place: the no-instance value,
// the special targets of a room transition, the modes of key_check, the
// audio groups and pi; with the input names of input_codes.h. Colours are
// the engine's names (k::c_white and the like, game/gs/constants.h). Game
// code writes these names, never the numbers (scripts/lint_game.py refuses the
// colour literals, a bare -4 and bare numbers compared with room variables).
#pragma once

#include <cstdint>

#include "game/identity/identity.h"
#include "game/library/input_codes.h"

namespace gk {

// The value of an instance, object or sprite variable that names none (-4;
// gs::noone is the same value as a target).
inline constexpr int32_t noone = gs::noone.id;

// pi to the precision the game's scripts use.
inline constexpr gs::Real pi = 3.141592653589793;

}  // namespace gk

// What o_transition does at full cover when its target is not a room.
namespace trans {
enum : int32_t {
    Restart = -1,       // restart the current room
    ShuffleNext = -2,   // go to the next room of the shuffle pool
    EndGame = -3,       // end the game
    TitleScreen = -4,   // start the automated tester's title-screen run
    Credits = -5,       // reset level and points and show the end screen
};
}  // namespace trans

// The second argument of key_check: the action held now, pressed this step
// (and no key of it held from before), released this step.
namespace keystate {
enum : int32_t { Held = 0, Pressed = 1, Released = 2 };
}  // namespace keystate

// The game's audio groups (game.json lists them in this order).
namespace agroup {
enum : int32_t { Default = 0, Music = 1, Sfx = 2 };
}  // namespace agroup
