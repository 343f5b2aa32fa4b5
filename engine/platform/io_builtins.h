// Registration of the keyboard, mouse and io builtins (keyboard_check,
// keyboard_set_map, mouse_clear, io_clear and the ones that do nothing here).
#pragma once

void IO_RegisterBuiltins();
// The flag of device_mouse_dbclick_enable (nothing on this platform reads it).
bool IO_MouseDoubleClickEnabled();
