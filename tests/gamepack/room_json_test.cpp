// Rooms from the game's JSON sources.
#include <gtest/gtest.h>

#include <string>

#include "tools/gamepack/game_pack.h"
#include "tools/gamepack/json_value.h"
#include "tools/gamepack/room_json.h"

using namespace gamepack;

namespace {

// A JSON parse failure only marks the test failed. RoomFromJson still runs on whatever `json`
// holds, and its result goes to `*ok`.
RoomDesc Parse(const char* text, bool* ok, std::string* error) {
    JsonValue json;
    EXPECT_TRUE(ParseJson(text, &json, error)) << *error;
    RoomDesc room;
    *ok = RoomFromJson(json, &room, error);
    return room;
}

}  // namespace

// This room format names layer kinds with "type" and links layers to instances by numeric id. The
// packed sources in the fixture use "kind" and names instead.
TEST(RoomJson, EveryLayerKindAndTheViewsAreRead) {
    bool ok = false;
    std::string error;
    const RoomDesc r = Parse(R"({
        "name": "rm", "width": 800, "speed": 60, "views_enabled": true, "clear_display": false,
        "views": [{"visible": true, "width": 400, "height": 300, "object": 2}],
        "instances": [{"x": 3, "y": 4, "object": 1, "id": 100005}],
        "layers": [
          {"name": "B", "id": 1, "type": "background", "depth": 100, "colour": 4278190335, "htiled": true},
          {"name": "I", "id": 2, "type": "instances", "instances": [100005]},
          {"name": "A", "id": 3, "type": "assets", "tiles": [{"x": 16, "background": 2}],
           "sprites": [{"name": "s", "sprite": 4, "x": 5}]},
          {"name": "T", "id": 4, "type": "tilemap", "tileset": 1, "width": 2, "height": 1, "cells": [7, 8]}
        ]})",
                             &ok, &error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.flags, 1u | 4u);
    ASSERT_EQ(r.views.size(), 1u);
    // The view gives no port size, so the port takes the view's 400 width.
    EXPECT_EQ(r.views[0].wport, 400) << "the port defaults to the view size";
    EXPECT_EQ(r.views[0].object, 2);
    ASSERT_EQ(r.instances.size(), 1u);
    EXPECT_EQ(r.instances[0].id, 100005);
    ASSERT_EQ(r.layers.size(), 4u);
    EXPECT_EQ(r.layers[0].type, 1);
    // The colour is a plain integer kept as given: 4278190335 is 0xFF0000FF.
    EXPECT_EQ(r.layers[0].bgColour, 0xFF0000FFu);
    EXPECT_TRUE(r.layers[0].htiled);
    // A layer's "instances" lists instance ids, here the 100005 of the only instance.
    EXPECT_EQ(r.layers[1].instances, std::vector<int32_t>{100005});
    EXPECT_EQ(r.layers[2].tiles.at(0).background, 2);
    EXPECT_EQ(r.layers[2].sprites.at(0).sprite, 4);
    EXPECT_EQ(r.layers[3].cells, (std::vector<uint32_t>{7, 8}));
}

// These messages carry no file name or key path, unlike the ones from packing sources.
TEST(RoomJson, WrongKindsAreReported) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"({"layers": [{"type": "particles"}]})", "unknown layer type \"particles\""},
        {R"({"layers": 3})", "\"layers\" is not an array"},
        {R"({"layers": [{"type": "assets", "tiles": {}}]})", "\"tiles\" is not an array"},
    };
    for (const Case& c : cases) {
        bool ok = true;
        std::string error;
        Parse(c.text, &ok, &error);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

TEST(RoomJson, TheShippedGameHasItsTitleRoomFirst) {
    GameDescription g;
    std::string error;
    // RUNNER_SOURCE_DIR is a build-time define. This test reads the real game's sources, not the
    // fixture.
    ASSERT_TRUE(BuildGameFromSources(std::string(RUNNER_SOURCE_DIR) + "/gamedata", &g, &error)) << error;
    ASSERT_FALSE(g.rooms.empty());
    EXPECT_EQ(g.rooms[0].name, "rm_title");
    EXPECT_FALSE(g.rooms[0].layers.empty());
    // The first entry of the room order is index 0, the title room.
    EXPECT_EQ(g.header.roomOrder.front(), 0);
}
