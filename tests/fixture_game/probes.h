// What the fixture game needs of the test scripts around it and no builtin
// offers: files in the runner's working folder, outside the save area, by
// which frame_drawing_e2e.sh and the game hand over ("ready", "done").
#pragma once

// Creates an empty file of that name in the working folder.
void Probe_TouchFile(const char* name);
// Whether that file exists in the working folder.
bool Probe_FileExists(const char* name);
