// The save-area and bundle paths of names the game data or scripts give, as
// texts of any length: a name too long for a path gives the empty text,
// never a cut one.
#pragma once

#include <string>

#include "engine/foundation/file_locations.h"

std::string Services_SaveAreaPath(const char* name);
std::string Services_BundlePath(const char* name);
