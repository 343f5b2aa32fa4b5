// gamepack <gamedata dir> <out file>: writes the game data file.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/gamepack/game_pack.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: gamepack <gamedata dir> <out file>\n");
        return 2;
    }
    gamepack::GameDescription game;
    std::string error;
    std::vector<gamepack::BundleFile> files;
    if (!gamepack::BuildGameFromSources(argv[1], &game, &error, &files)) {
        std::fprintf(stderr, "gamepack: %s\n", error.c_str());
        return 1;
    }
    std::vector<uint8_t> file = gamepack::WriteGame(game);
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out) {
            std::fprintf(stderr, "gamepack: cannot write %s\n", tmp.c_str());
            std::remove(tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "gamepack: cannot write %s\n", argv[2]);
        std::remove(tmp.c_str());
        return 1;
    }
    std::printf("gamepack: wrote %s (%zu bytes)\n", argv[2], file.size());
    // Audio group files and streamed sounds go beside the game file.
    const std::string out = argv[2];
    const size_t slash = out.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : out.substr(0, slash + 1);
    for (const gamepack::BundleFile& f : files) {
        const std::string path = folder + f.name;
        std::ofstream bundled(path, std::ios::binary | std::ios::trunc);
        bundled.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
        if (!bundled) {
            std::fprintf(stderr, "gamepack: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("gamepack: wrote %s (%zu bytes)\n", path.c_str(), f.bytes.size());
    }
    return 0;
}
