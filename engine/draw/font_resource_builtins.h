// The font resource builtins (font_exists ... font_add_sprite and their kin).
#pragma once

void InitFontResourceFunctions();
