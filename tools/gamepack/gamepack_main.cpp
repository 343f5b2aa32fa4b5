// gamepack <gamedata dir> <out file>: writes the game data file and the audio
// group files beside it, from gamedata/ and the game's identity lists.
#include <cstdio>
#include <string>

#include "tools/gamepack/sources/pack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gamepack <gamedata dir> <out file>\n");
        return 2;
    }
    using namespace gamepack::src;
    PackedGame packed;
    std::string error;
    if (!PackSources(argv[1], GameIdentityLists(), GameRules(), &packed, &error) ||
        !WritePackedGame(packed, argv[2], &error)) {
        std::fprintf(stderr, "gamepack: %s\n", error.c_str());
        return 1;
    }
    std::printf("gamepack: wrote %s and %zu bundle file(s)\n", argv[2], packed.files.size());
    return 0;
}
