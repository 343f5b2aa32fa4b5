// The sound resource builtins (sound_exists, sound_get_name and their kin).
#pragma once

void InitSoundResourceFunctions();
