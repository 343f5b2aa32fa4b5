// The header of the loaded game data file ("GEN8"; "GEN7" and "GENL" are
// older forms read the same way): game names, window size, info flags,
// format version, room order and game speed. The runner reads it; every area
// may consult it.
#pragma once

#include <cstdint>

struct GameHeader {
    const uint8_t* chunk = nullptr;  // the header data inside the image
    uint32_t length = 0;
    uint8_t debugOutputDisabled = 0;
    uint8_t version = 0;
    const char* gameName = nullptr;     // in the image
    const char* configName = nullptr;   // in the image
    int32_t lastInstanceId = 0;
    int32_t lastTileId = 0;
    int32_t gameId = 0;
    uint8_t sixteen[16] = {};
    const char* projectName = nullptr;  // in the image
    int32_t majorVersion = 0;           // version 8 and above
    int32_t windowWidth = 0;            // version 8 and above
    int32_t windowHeight = 0;
    uint32_t infoFlags = 0;
    const char* displayName = nullptr;  // version 10 and above
    uint64_t value104 = 0;              // version 11 and above
    uint64_t featureBits = ~0ull;       // version 12 and above, else all bits set
    uint32_t steamAppId = 0;            // version 13 and above
    uint32_t debuggerPort = 0;          // version 14 and above
    int32_t roomOrderCount = 0;
    const uint8_t* roomOrder = nullptr; // roomOrderCount little-endian i32 room indices
    bool hasGameSpeed = false;          // version 14 and above with major version above 1
    float gameSpeed = 0.0f;
};

// Offset of the room order count for a header version.
uint32_t Header_RoomOrderOffset(uint8_t version);

// Reads the header chunk field by field. Every field is checked against the
// chunk length and every text offset against the image: false when the chunk
// is too short for its version or a text does not lie inside the image.
bool Header_Parse(const uint8_t* chunk, uint32_t length, const uint8_t* image, uint32_t imageSize, GameHeader* out);

// Room index `i` of the play order (0 <= i < roomOrderCount).
int32_t Header_RoomOrderAt(const GameHeader& h, int32_t i);

// Values that the rest of the runner reads, set when the header is handled.
struct HeaderState {
    GameHeader header;
    bool loaded = false;           // the chunk walk handled the header
    int32_t formValue = 800;       // 700 for "GEN7" and "GENL"
    bool format2 = false;          // major version above 1 (the second format of the game data)
    bool objectModel = false;      // info flags bit 15
    bool newCodeLayout = false;    // version above 14
    bool fullscreenAllowed = false;
    // Heap copies made by the first pass.
    char* configName = nullptr;
    char* projectName = nullptr;
    char* displayName = nullptr;
};
// The header as the game read it; every area reads it through this.
const HeaderState& Header_State();
// Write access for what fills the header: the chunk walk, a save state's
// restore, and tests that stand in for a loaded game.
HeaderState& Header_StateForLoad();

// Frees the heap copies and forgets the header (the image's release).
void HeaderState_Release();
