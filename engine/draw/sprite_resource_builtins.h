// The sprite resource builtins and the background prefetch and flush builtins.
#pragma once

// sprite queries, sprite_collision_mask, the cache-size stubs and sprite_get_tpe,
// the sprite changes, the sprite making builtins of the header's version,
// sprite_delete to sprite_flush_multi and (second-format games) the speed builtins
void InitSpriteResourceFunctions();
// background_prefetch ... background_flush_multi
void InitBackgroundPrefetchFunctions();

// Gives the sprites the refresh of the running room's instances that show a
// changed sprite (Sprite_RefreshInstances).
void Draw_InstallSpriteRefresh();
