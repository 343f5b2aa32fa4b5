// The interaction family of builtins: splash and media, message and question
// dialogs, high scores, keyboard, mouse and joystick input, the on-screen
// keyboard and GPIO pins.
#pragma once

// Registers the family in its fixed order, then the gesture builtins when the
// game-clock flag is set. Runs once from the builtin registration of start-up.
void InitInteractionFunctions();
