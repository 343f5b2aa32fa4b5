// The draw family's view of instances: the sprite code below the instance
// area reads an instance's image values through this reader.
#pragma once

// Installs the reader and the refresh of instances after sprite changes
// (the runner does so with its providers).
void Draw_InstallSpriteInstanceReader();
