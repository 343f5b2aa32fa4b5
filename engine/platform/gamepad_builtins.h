// The gamepad builtins. Gamepad_RegisterBuiltins registers them, loads the
// mappings (once per process) and opens the input devices.
#pragma once

void Gamepad_RegisterBuiltins();
