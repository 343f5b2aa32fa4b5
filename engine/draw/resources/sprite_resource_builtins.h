// The sprite resource builtins' part in the sprites' refresh of instances.
// The resource families themselves are declared in draw_builtins.h.
#pragma once

// Gives the sprites the refresh of the running room's instances that show a
// changed sprite (Sprite_RefreshInstances).
void Draw_InstallSpriteRefresh();
