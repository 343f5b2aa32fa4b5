// Writes the game data files the whole-runner tests start the fixture runner
// on; code indices come from the fixture game's identity list.
// usage: fixture_writer <fixture> <output file>
//   hello  the global script shows "hello"; the first room's creation code
//          ends the game with code 7
//   empty  one empty room that runs until the runner is stopped
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/fixture_game/identity/identity.h"
#include "tools/gamepack/game_writer.h"

namespace {

gamepack::GameDescription OneRoom(int32_t creationCode) {
    gamepack::GameDescription game;
    game.header.displayName = "e2e";
    game.header.projectName = "e2e_fixture";
    game.header.windowWidth = 320;
    game.header.windowHeight = 240;
    game.header.roomOrder = {0};
    gamepack::RoomDesc room;
    room.name = "room_first";
    room.width = 320;
    room.height = 240;
    room.speed = 60;
    room.creationCode = creationCode;
    game.rooms.push_back(room);
    return game;
}

bool Write(const std::vector<uint8_t>& bytes, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s hello|empty|unknown_chunk <output file>\n", argv[0]);
        return 2;
    }
    const std::string fixture = argv[1];
    gamepack::GameDescription game;
    if (fixture == "hello") {
        game = OneRoom(fixture_code_index::krl_TestFixture_RoomEnd7);
        game.globalInit = {fixture_code_index::krl_TestFixture_GlobalHello};
    } else if (fixture == "empty") {
        game = OneRoom(-1);
    } else if (fixture == "unknown_chunk") {
        game = OneRoom(-1);
        game.extra.push_back({"ABCD", {1, 2, 3, 4}});
    } else {
        std::fprintf(stderr, "unknown fixture %s\n", argv[1]);
        return 2;
    }
    if (!Write(gamepack::WriteGame(game), argv[2])) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
