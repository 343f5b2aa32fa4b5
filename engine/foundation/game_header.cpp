/*
 * Parses the game file's header chunk into a GameHeader and keeps the file-scope HeaderState that
 * the rest of the runner reads. Header_Parse reads fixed offsets, and each newer format version
 * adds a range that must fit the chunk. It then finds the room order list, whose position depends
 * on the version. Texts stay pointers into the image. HeaderState_Release frees the heap-copied
 * names and puts the state back to its defaults.
 */
#include "engine/foundation/game_header.h"

#include <cstring>
#include <initializer_list>

#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"

namespace {

HeaderState g_HeaderState;

}  // namespace

const HeaderState& Header_State() { return g_HeaderState; }
HeaderState& Header_StateForLoad() { return g_HeaderState; }

// Versions 10 to 14 each add fields before the list, so its count moves: version 9 reads it at
// 100, version 11 at 112, version 7 at 44.
uint32_t Header_RoomOrderOffset(uint8_t version) {
    if (version >= 14) return 128;
    if (version == 13) return 124;
    if (version == 12) return 120;
    if (version == 11) return 112;
    if (version == 10) return 104;
    if (version >= 8) return 100;
    return 44;
}

bool Header_Parse(const uint8_t* chunk, uint32_t length, const uint8_t* image, uint32_t imageSize, GameHeader* out) {
    GameHeader h;
    bool ok = true;
    auto has = [&](uint64_t end) { return end <= length; };
    // A bad text offset does not stop parsing at once; it clears ok, so the whole parse answers
    // false at the end.
    auto text = [&](uint32_t at) -> const char* {
        uint32_t offset = GameFile_U32(chunk + at);
        if (offset == 0) return nullptr;
        if (offset >= imageSize || !std::memchr(image + offset, 0, imageSize - offset)) {
            ok = false;
            return nullptr;
        }
        return reinterpret_cast<const char*>(image + offset);
    };
    if (!has(44)) return false;
    h.chunk = chunk;
    h.length = length;
    h.debugOutputDisabled = chunk[0];
    h.version = chunk[1];
    h.gameName = text(4);
    h.configName = text(8);
    h.lastInstanceId = GameFile_I32(chunk + 12);
    h.lastTileId = GameFile_I32(chunk + 16);
    h.gameId = GameFile_I32(chunk + 20);
    std::memcpy(h.sixteen, chunk + 24, 16);
    h.projectName = text(40);
    const uint8_t v = h.version;
    if (v >= 8) {
        if (!has(72)) return false;
        h.majorVersion = GameFile_I32(chunk + 44);
        h.windowWidth = GameFile_I32(chunk + 60);
        h.windowHeight = GameFile_I32(chunk + 64);
        h.infoFlags = GameFile_U32(chunk + 68);
    }
    if (v >= 10) {
        if (!has(104)) return false;
        h.displayName = text(100);
    }
    if (v >= 11) {
        if (!has(112)) return false;
        h.value104 = GameFile_U64(chunk + 104);
    }
    if (v >= 12) {
        if (!has(120)) return false;
        h.featureBits = GameFile_U64(chunk + 112);
    }
    if (v >= 13) {
        if (!has(124)) return false;
        h.steamAppId = GameFile_U32(chunk + 120);
    }
    if (v >= 14) {
        if (!has(128)) return false;
        h.debuggerPort = GameFile_U32(chunk + 124);
    }
    const uint32_t r = Header_RoomOrderOffset(v);
    if (!has(r + 4ull)) return false;
    uint32_t count = GameFile_U32(chunk + r);
    // The 64-bit sums keep r + 4 + 4 * count from wrapping; e.g. r 128 and count 3 need 144 bytes
    // of chunk.
    if (count > 0x7FFFFFFFu || !has(r + 4ull + 4ull * count)) return false;
    h.roomOrderCount = static_cast<int32_t>(count);
    h.roomOrder = chunk + r + 4;
    if (v >= 14 && h.majorVersion > 1) {
        // The game speed sits 40 bytes past the end of the room list and is copied as raw float
        // bits.
        uint64_t at = r + 44ull + 4ull * count;
        if (!has(at + 4)) return false;
        uint32_t bits = GameFile_U32(chunk + at);
        std::memcpy(&h.gameSpeed, &bits, 4);
        h.hasGameSpeed = true;
    }
    // out is written only on full success, so a failed parse leaves the caller's header as it was.
    if (!ok) return false;
    *out = h;
    return true;
}

int32_t Header_RoomOrderAt(const GameHeader& h, int32_t i) {
    if (!h.roomOrder || i < 0 || i >= h.roomOrderCount) return -1;
    return GameFile_I32(h.roomOrder + 4 * i);
}

void HeaderState_Release() {
    // The copies are freed before the state is reset, because the reset drops the only pointers to
    // them.
    for (char** text : {&g_HeaderState.configName, &g_HeaderState.projectName, &g_HeaderState.displayName}) {
        if (*text) MM_FREE(*text);
        *text = nullptr;
    }
    g_HeaderState = HeaderState{};
}
