// Rooms from the game's JSON sources (gamedata/rooms/*.json).
#pragma once

#include <string>

#include "tools/gamepack/json_value.h"
#include "tools/gamepack/room_writer.h"

namespace gamepack {

// Fills `room` from one room source. Layer types are named "background",
// "instances", "assets" or "tilemap". False with `error` set on a value of
// the wrong kind.
bool RoomFromJson(const JsonValue& json, RoomDesc* room, std::string* error);

}  // namespace gamepack
