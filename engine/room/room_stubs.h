// The room services the script runtime uses.
#pragma once

#include "engine/room/room.h"
