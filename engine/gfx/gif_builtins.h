// The GIF recording builtins.
#pragma once

// gif_open, gif_add_surface, gif_save, gif_save_buffer in the miscellaneous
// registrar's order (format-2 games only).
void Gif_RegisterBuiltins();
