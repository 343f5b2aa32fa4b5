/*
 * Checks the reader of the game header chunk. A version-15 header is written byte by byte and
 * placed in a form with a second chunk holding its texts. `Parse` passes the whole file to
 * `Header_Parse`, so text offsets are checked against the file and not the chunk. The tests then
 * read each field, refuse short or broken input, and check the room order offset for each version
 * against the gamepack writer. They also load the whole file through `LoaderTest` to check the
 * loaded header state and the game clock.
 */
#include <cstring>

#include "engine/foundation/timing.h"

#include "tests/runner/loader_fixture.h"
#include "tools/gamepack/chunk_writers.h"

namespace runner_gen8_test {

using namespace loader_test;

namespace {

// A version-15 header with major version 2, written byte by byte from the
// header layout, followed by a chunk holding its texts.
struct HandHeader {
    // Form layout: an 8-byte form header, then the chunk id at 8, its length at 12 and its data at
    // 16.
    std::vector<uint8_t> file;
    const uint8_t* chunk() const { return file.data() + 16; }
    uint32_t length() const { return 184; }

    HandHeader() {
        Bytes h;
        h.u8(0).u8(15).u8(0xEF).u8(0xBE);         // 0: debug output enabled, version 15, 2 bytes not read
        // Text offsets count from the file start: 16 + 184 header bytes + 8 for the DAFL chunk
        // header gives 208. "Game" plus its terminator then puts "Cfg" at 213, "Proj" at 217 and
        // "Display" at 222.
        h.u32(208).u32(213);                      // 4: game name, 8: configuration name
        h.i32(100123).i32(10000456).i32(777);     // 12: last instance id, 16: last tile id, 20: game id
        for (uint8_t i = 1; i <= 16; ++i) h.u8(i);  // 24: sixteen bytes
        h.u32(217);                               // 40: project name
        h.i32(2);                                 // 44: major version
        for (int i = 0; i < 12; ++i) h.u8(0xEE);  // 48: not read
        h.i32(1024).i32(768).u32(0x8081);         // 60: width, 64: height, 68: info flags (bits 0, 7, 15)
        for (int i = 0; i < 28; ++i) h.u8(0xCC);  // 72: not interpreted
        h.u32(222);                               // 100: display name
        h.u64(0x1122334455667788ull);             // 104
        h.u64((1ull << 57) | 5);                  // 112: feature bits
        h.u32(480).u32(6509);                     // 120: Steam app id, 124: debugger port
        // Count 2, then room ids 3 and 1, at offset 128, where versions 14 to 16 keep the room
        // order.
        h.u32(2).i32(3).i32(1);                   // 128: room order
        // 128 + 12 room order bytes + 40 + 4 game speed bytes = 184.
        for (int i = 0; i < 40; ++i) h.u8(0xAA);  // five 64-bit values
        float speed = 30.0f;
        uint32_t bits;
        std::memcpy(&bits, &speed, 4);
        h.u32(bits);                              // game speed
        EXPECT_EQ(h.size(), 184u);
        Bytes texts;
        texts.text("Game").text("Cfg").text("Proj").text("Display");
        file = Form({{"GEN8", h.b}, {"DAFL", texts.b}});
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 208)), "Game");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 222)), "Display");
    }
};

// The file bounds are passed so any text offset can be refused when it points outside the file.
bool Parse(const std::vector<uint8_t>& file, const uint8_t* chunk, uint32_t length, GameHeader* out) {
    return Header_Parse(chunk, length, file.data(), static_cast<uint32_t>(file.size()), out);
}

}  // namespace

TEST(HeaderChunk, HandWrittenVersion15HeaderIsReadFieldByField) {
    HandHeader f;
    GameHeader h;
    ASSERT_TRUE(Parse(f.file, f.chunk(), f.length(), &h));
    EXPECT_EQ(h.debugOutputDisabled, 0);
    EXPECT_EQ(h.version, 15);
    EXPECT_STREQ(h.gameName, "Game");
    EXPECT_STREQ(h.configName, "Cfg");
    EXPECT_EQ(h.lastInstanceId, 100123);
    EXPECT_EQ(h.lastTileId, 10000456);
    EXPECT_EQ(h.gameId, 777);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(h.sixteen[i], i + 1);
    EXPECT_STREQ(h.projectName, "Proj");
    EXPECT_EQ(h.majorVersion, 2);
    EXPECT_EQ(h.windowWidth, 1024);
    EXPECT_EQ(h.windowHeight, 768);
    EXPECT_EQ(h.infoFlags, 0x8081u);
    EXPECT_STREQ(h.displayName, "Display");
    EXPECT_EQ(h.value104, 0x1122334455667788ull);
    EXPECT_EQ(h.featureBits, (1ull << 57) | 5);
    EXPECT_EQ(h.steamAppId, 480u);
    EXPECT_EQ(h.debuggerPort, 6509u);
    ASSERT_EQ(h.roomOrderCount, 2);
    EXPECT_EQ(Header_RoomOrderAt(h, 0), 3);
    EXPECT_EQ(Header_RoomOrderAt(h, 1), 1);
    // An index past the room order count answers -1.
    EXPECT_EQ(Header_RoomOrderAt(h, 2), -1);
    EXPECT_TRUE(h.hasGameSpeed);
    EXPECT_EQ(h.gameSpeed, 30.0f);
}

TEST(HeaderChunk, EveryShorterLengthAndAnyStrayTextOffsetIsRefused) {
    HandHeader f;
    GameHeader h;
    // With major version 2 the game speed is required, so even 180 bytes, which only lack the
    // speed, must be refused.
    for (uint32_t len = 0; len < f.length(); ++len) EXPECT_FALSE(Parse(f.file, f.chunk(), len, &h)) << len;
    for (uint32_t at : {4u, 8u, 40u, 100u}) {
        HandHeader bad;
        uint32_t outside = static_cast<uint32_t>(bad.file.size());
        // The file size is one byte past the end; the chunk data starts at 16, so a header field
        // at `at` sits at 16 + at.
        std::memcpy(bad.file.data() + 16 + at, &outside, 4);
        EXPECT_FALSE(Parse(bad.file, bad.chunk(), bad.length(), &h)) << "text offset at " << at;
    }
    HandHeader unterminated;
    // The last byte of the file is the terminator of "Display", the last text.
    unterminated.file.back() = 'x';  // "Display" loses its terminator at the end of the file
    EXPECT_FALSE(Parse(unterminated.file, unterminated.chunk(), unterminated.length(), &h));
    HandHeader huge;
    uint32_t count = 0x40000000u;
    // 0x40000000 four-byte entries need 2^32 bytes, which a 32-bit product wraps to zero; the
    // parse must still refuse.
    std::memcpy(huge.file.data() + 16 + 128, &count, 4);
    EXPECT_FALSE(Parse(huge.file, huge.chunk(), huge.length(), &h)) << "room order count beyond the chunk";
}

TEST(HeaderChunk, EachVersionPlacesTheRoomOrderWhereTheReaderLooks) {
    struct Case {
        uint8_t version;
        uint32_t roomOrderAt;
    };
    const Case cases[] = {{7, 44},   {8, 100},  {9, 100},  {10, 104}, {11, 112},
                          {12, 120}, {13, 124}, {14, 128}, {15, 128}, {16, 128}};
    for (const Case& c : cases) {
        EXPECT_EQ(Header_RoomOrderOffset(c.version), c.roomOrderAt) << int(c.version);
        // The writer and the reader must agree on the offset, or files the tools write would not
        // load.
        EXPECT_EQ(gamepack::HeaderRoomOrderOffset(c.version), c.roomOrderAt) << int(c.version);
        gamepack::FormWriter w;
        gamepack::HeaderDesc d;
        d.version = c.version;
        d.majorVersion = 2;
        d.roomOrder = {5, 6, 7};
        d.gameSpeed = 45.0f;
        d.featureBits = 3;
        gamepack::WriteGEN8(w, d);
        std::vector<uint8_t> file = w.Finish();
        GameHeader h;
        // The chunk length is read from offset 12 of the written file.
        ASSERT_TRUE(Parse(file, file.data() + 16, GameFile_U32(file.data() + 12), &h)) << int(c.version);
        ASSERT_EQ(h.roomOrderCount, 3) << int(c.version);
        EXPECT_EQ(Header_RoomOrderAt(h, 2), 7) << int(c.version);
        // Only version 14 and later carry the game speed.
        EXPECT_EQ(h.hasGameSpeed, c.version >= 14) << int(c.version);
        if (c.version >= 14) {
            EXPECT_EQ(h.gameSpeed, 45.0f);
        }
        // Before version 12 there are no feature bits, and the reader reports all ones.
        EXPECT_EQ(h.featureBits, c.version >= 12 ? 3ull : ~0ull) << int(c.version);
        EXPECT_STREQ(h.gameName, "game");
    }
}

TEST(HeaderChunk, MajorVersionOneHasNoGameSpeed) {
    gamepack::FormWriter w;
    gamepack::HeaderDesc d;
    d.majorVersion = 1;
    gamepack::WriteGEN8(w, d);
    std::vector<uint8_t> file = w.Finish();
    // Without the game speed the five values after the room order are not needed either.
    uint32_t length = GameFile_U32(file.data() + 12) - 44;
    GameHeader h;
    // 44 bytes short of the written length: the five 8-byte values and the 4-byte speed, 40 + 4.
    ASSERT_TRUE(Parse(file, file.data() + 16, length, &h));
    EXPECT_FALSE(h.hasGameSpeed);
}

TEST_F(LoaderTest, HeaderFlagsAndFormValueAfterLoading) {
    struct Case {
        const char* id;
        bool inAWindow;
        int32_t formValue;
        uint32_t infoFlags;
    };
    // GEN8 gives form value 800, GEN7 and GENL give 700; running in a window clears bit 0 of the
    // info flags, turning 0x8081 into 0x8080.
    const Case cases[] = {{"GEN8", false, 800, 0x8081}, {"GEN8", true, 800, 0x8080}, {"GEN7", false, 700, 0x8081},
                          {"GENL", false, 700, 0x8081}};
    for (const Case& c : cases) {
        // Each case needs fresh fixture state, so it is torn down and set up again.
        TearDown();
        SetUp();
        HandHeader f;
        // Overwrites the chunk id at offset 8 of the form.
        std::memcpy(f.file.data() + 8, c.id, 4);
        g_StartupOptions.inAWindow = c.inAWindow;
        ASSERT_TRUE(Load(f.file)) << c.id;
        EXPECT_TRUE(Header_State().loaded);
        EXPECT_EQ(Header_State().formValue, c.formValue) << c.id;
        EXPECT_EQ(Header_State().header.infoFlags, c.infoFlags) << c.id << " in a window " << c.inAWindow;
        EXPECT_TRUE(Header_State().format2);
        EXPECT_TRUE(Header_State().objectModel);
        EXPECT_TRUE(Header_State().newCodeLayout);
        EXPECT_STREQ(Header_State().projectName, "Proj");
        EXPECT_STREQ(Header_State().displayName, "Display");
        EXPECT_EQ(GameClock_Get().m_FixedFrameRate, 30.0) << "the game speed paces the game clock";
        // Puts the frame rate set by the game speed back to 0, so later cases and tests do not
        // keep the 30.
        GameClock_SetFrameRate(0);
    }
}

}  // namespace runner_gen8_test
