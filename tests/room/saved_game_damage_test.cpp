// Damaged saved games in a running game: game_load from a file and from a
// buffer applies a state whole or not at all. A state that fails leaves the
// game byte for byte as it was (its own save is unchanged), and the game goes
// on: steps, room changes, saves and the game end stay clean (the sanitizer
// build checks every access). ROOM_STATE_FUZZ_ITERATIONS sets the number of
// mutated states (the sanitizer step raises it).
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/resources.h"
#include "engine/data/buffer.h"
#include "engine/data/byte_buffer.h"
#include "engine/foundation/file_locations.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/result_array.h"
#include "engine/instance/save_stream.h"
#include "engine/instance/variable_access.h"
#include "engine/room/draw_room.h"
#include "engine/room/layer.h"
#include "engine/runner/save_state.h"
#include "engine/instance/save_state_buffer.h"
#include "engine/script/ref_array.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/room/tileset_fixture.h"
#include "tests/runner/step_fixture.h"

namespace room_saved_game_damage_test {

using namespace step_test;

namespace {

int Iterations() {
    const char* text = std::getenv("ROOM_STATE_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

// Offset of the current room index in a state (after the version and the
// game id).
constexpr size_t kCurrentRoomAt = 8;

// Two rooms in the layer format. Room 0 has a view with its camera, layers of
// every kind and three instances; room 1 is persistent and keeps its state
// after a visit, so that a state holds two rooms.
gamepack::GameDescription TwoRoomGame() {
    gamepack::GameDescription g = BaseGame();
    g.header.majorVersion = 2;
    g.header.roomOrder = {0, 1};
    g.header.lastInstanceId = 100010;
    g.variables.globals = 2;
    g.variables.instances = 2;
    gamepack::ObjectDesc a;
    a.name = "obj_a";
    g.objects = {a};
    gamepack::RoomDesc r0;
    r0.name = "room0";
    r0.caption = "First";
    r0.flags = 1;
    gamepack::RoomViewDesc v;
    v.visible = true;
    v.wview = 320;
    v.hview = 240;
    r0.views = {v};
    for (int32_t i = 0; i < 3; ++i) {
        gamepack::RoomInstanceDesc p;
        p.object = 0;
        p.id = 100001 + i;
        p.x = 20 * i;
        r0.instances.push_back(p);
    }
    gamepack::RoomLayerDesc back;
    back.name = "Back";
    back.id = 1;
    back.type = 1;
    back.depth = 100;
    gamepack::RoomLayerDesc inst;
    inst.name = "Instances";
    inst.id = 2;
    inst.type = 2;
    inst.instances = {100001, 100002, 100003};
    gamepack::RoomLayerDesc assets;
    assets.name = "Assets";
    assets.id = 3;
    assets.type = 3;
    assets.depth = 10;
    gamepack::LayerSpriteDesc sprite;
    sprite.name = "s";
    sprite.x = 4;
    assets.sprites = {sprite};
    gamepack::RoomTileDesc tile;
    tile.x = 16;
    assets.tiles = {tile};
    gamepack::RoomLayerDesc map;
    map.name = "Map";
    map.id = 4;
    map.type = 4;
    map.depth = 20;
    map.tileset = 0;  // the test tileset, where a test adds it
    map.tilemapWidth = 2;
    map.tilemapHeight = 2;
    map.cells = {1, 2, 3, 4};
    r0.layers = {back, inst, assets, map};
    gamepack::RoomDesc r1;
    r1.name = "room1";
    r1.persistent = true;
    r1.flags = 0x20000;
    gamepack::RoomInstanceDesc q;
    q.object = 0;
    q.id = 100005;
    r1.instances = {q};
    gamepack::RoomLayerDesc only;
    only.name = "Only";
    only.id = 5;
    only.instances = {100005};
    r1.layers = {only};
    g.rooms = {r0, r1};
    return g;
}

ScriptValue Text(const char* s) {
    ScriptValue v = ScriptValue::Undefined();
    ScriptValue_MakeString(&v, s);
    return v;
}

class SavedGameDamageTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        savedCount_ = Variable_InstanceCount();
        // game_load looks in the save area, kept in a temporary HOME.
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/damaged_save_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        setenv("HOME", root_.c_str(), 1);
        LoadSave_SetProjectName("damagedsave");
        LoadSave_ResetSaveDirectory();
        testing::internal::CaptureStdout();
        Platform_GetSaveDirectory();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        GameLoad_Reset();
        Variable_SetInstanceCount(savedCount_);
        // Ends the game (room end, game end) before the save area goes.
        StepTest::TearDown();
        LoadSave_ResetSaveDirectory();
        LoadSave_SetProjectName("");
        setenv("HOME", savedHome_.c_str(), 1);
        EXPECT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
    }

    // Starts the game, gives it values of every record kind (a global text,
    // an instance array holding a text), visits room 1 and comes back, so
    // that the state holds both rooms.
    void StartRunningGame() {
        Start(TwoRoomGame());
        ASSERT_NE(Room_Current(), nullptr);
        ScriptValue global = Text("kept");
        Variable_SetGlobal(kUserVariableBase + 1, kNoArrayIndex, &global);
        ScriptValue_Free(&global);
        ScriptValue array = ScriptValue::Undefined();
        ScriptValue_MakeRealArray(&array, 3, 1.0, 2.0, 3.0);
        ScriptValue inner = Text("inner");
        ScriptValue_SetElement(&array, &inner, 1);
        ScriptValue_Free(&inner);
        ScriptValue* slot = Instance_FindById(100002)->GetOrAddSlot(1);
        ScriptValue_Free(slot);
        *slot = array;
        Room_Switch(1);
        Room_Switch(0);
        ASSERT_EQ(Room_CurrentIndex, 0);
        ASSERT_NE(Run_LiveRoom(1), nullptr) << "the persistent room is kept";
    }

    // The whole state of the running game.
    static std::vector<uint8_t> State() {
        SaveStateBuffer b;
        GameSave_WriteTo(&b);
        return std::vector<uint8_t>(b.Bytes().begin(), b.Bytes().begin() + static_cast<long>(b.Position()));
    }
    static bool ApplyBytes(const std::vector<uint8_t>& state) {
        SaveStateBuffer b(state.data(), state.size());
        GameLoad_QueueIBuffer(&b);
        return GameLoad_Apply();
    }
    static void WriteSave(const char* name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(LoadSave_WriteSaveFile(name, bytes.data(), static_cast<int32_t>(bytes.size())));
    }
    // A game buffer holding the bytes after a 3-byte lead-in, its position
    // at the state.
    static int32_t GameBuffer(const std::vector<uint8_t>& bytes) {
        const int32_t handle = Buffer_New(static_cast<int32_t>(bytes.size()) + 3, BufferKind::Grow, 1);
        Buffer_Standard* b = Buffer_Get(handle);
        b->WriteRaw("abc", 1, 3);
        if (!bytes.empty()) b->WriteRaw(bytes.data(), 1, static_cast<int32_t>(bytes.size()));
        b->Seek(BufferSeek::Start, 3);
        return handle;
    }
    // The running room is the live room at the current index, and its
    // instances are the ones the id map finds.
    static void ExpectConsistentRunningRoom() {
        ASSERT_NE(Room_Current(), nullptr);
        EXPECT_EQ(Room_Current(), Run_LiveRoom(Room_CurrentIndex));
        for (CInstance* i = Room_Current()->activeFirst; i; i = i->next) EXPECT_EQ(Instance_FindById(i->id), i);
    }

    int32_t savedCount_ = 0;
    std::string root_, savedHome_;
};

// A saved game cut short after 100 bytes, its current room index set to 1:
// the run state, globals and cameras it reaches are whole, the rooms are not.
TEST_F(SavedGameDamageTest, ACutShortSaveLeavesTheRunningGameInItsRoomAndItGoesOnCleanly) {
    StartRunningGame();
    const std::vector<uint8_t> whole = State();
    ASSERT_GT(whole.size(), 100u);
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + 100);
    const int32_t one = 1;
    std::memcpy(&cut[kCurrentRoomAt], &one, 4);
    WriteSave("cut.sav", cut);
    CRoom* running = Room_Current();
    g_RunState.score = 77;
    const std::vector<uint8_t> before = State();

    // Straight through the loader: nothing of the game changes.
    GameLoad_QueueFile("cut.sav");
    EXPECT_FALSE(GameLoad_Apply());
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(GameLoad_Pending());

    // As a game does it: game_load, applied at the start of the next step.
    ScriptValue r = test_support::CallBuiltin("game_load", {test_support::Str("cut.sav")});
    ScriptValue_Free(&r);
    ASSERT_TRUE(GameLoad_Pending());
    DoAStep();
    EXPECT_EQ(Room_CurrentIndex, 0);
    EXPECT_EQ(Room_Current(), running);
    EXPECT_EQ(g_RunState.score, 77);
    ExpectConsistentRunningRoom();
    EXPECT_EQ(Room_Current()->activeCount, 3);

    // A later save, the room change (the running room is not persistent, so
    // it is deleted at its end) and the game end touch no freed room.
    ScriptValue saved = test_support::CallBuiltin("game_save", {test_support::Str("after.sav")});
    ScriptValue_Free(&saved);
    Room_Switch(1);
    ExpectConsistentRunningRoom();
    Room_Switch(0);
    ExpectConsistentRunningRoom();
    EXPECT_EQ(Room_Current()->activeCount, 3);
    // The save made after the failed load is whole.
    GameLoad_QueueFile("after.sav");
    EXPECT_TRUE(GameLoad_Apply());
    ExpectConsistentRunningRoom();
    Run_GameEnd();
    EXPECT_EQ(Room_Current(), nullptr);
}

// The same state cut short from a game buffer: refused with the buffer's
// position left where the state begins; the whole state then loads from it.
TEST_F(SavedGameDamageTest, ACutShortStateInAGameBufferIsRefusedAndTheBufferStaysWhereItWas) {
    StartRunningGame();
    const std::vector<uint8_t> whole = State();
    for (size_t length : {size_t{0}, size_t{3}, size_t{100}, whole.size() / 2, whole.size() - 1}) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        g_RunState.score = 5;
        const std::vector<uint8_t> before = State();
        const int32_t handle = GameBuffer(cut);
        GameLoad_QueueBuffer(handle);
        EXPECT_FALSE(GameLoad_Apply()) << length;
        EXPECT_EQ(State(), before) << length;
        EXPECT_EQ(Buffer_Get(handle)->position, 3) << length;
        Buffer_Free(handle);
    }
    const int32_t handle = GameBuffer(whole);
    GameLoad_QueueBuffer(handle);
    EXPECT_TRUE(GameLoad_Apply());
    EXPECT_EQ(Buffer_Get(handle)->position, static_cast<int32_t>(whole.size()) + 3) << "read to the state's end";
    Buffer_Free(handle);
    ExpectConsistentRunningRoom();
}

// Whole states whose values the running game cannot use are refused as well.
TEST_F(SavedGameDamageTest, StatesTheRunningGameCannotUseAreRefused) {
    StartRunningGame();
    // Two instances of the running room with one id: the id map would hold
    // only one of them.
    CInstance* third = Instance_FindById(100003);
    third->id = 100002;
    const std::vector<uint8_t> sharedId = State();
    third->id = 100003;
    g_RunState.score = 4;
    const std::vector<uint8_t> running = State();
    EXPECT_FALSE(ApplyBytes(sharedId));
    EXPECT_EQ(State(), running);

    const std::vector<uint8_t> whole = State();
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    } cases[] = {
        {"a current room the state does not hold", kCurrentRoomAt, 7},
        {"a negative current room", kCurrentRoomAt, -1},
        {"a room change to no room of the game", kCurrentRoomAt + 4, 9},
        {"a room-change code the frame does not know", kCurrentRoomAt + 4, -300},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> state = whole;
        std::memcpy(&state[c.at], &c.value, 4);
        g_RunState.score = 3;
        const std::vector<uint8_t> before = State();
        EXPECT_FALSE(ApplyBytes(state)) << c.what;
        EXPECT_EQ(State(), before) << c.what;
    }
    // A pending change to a room the game has, or the game end, is kept.
    for (int32_t code : {1, ROOM_GAME_END}) {
        std::vector<uint8_t> state = whole;
        std::memcpy(&state[kCurrentRoomAt + 4], &code, 4);
        EXPECT_TRUE(ApplyBytes(state)) << code;
        EXPECT_EQ(g_RunState.newRoom, code);
        g_RunState.newRoom = ROOM_NONE;
    }
}

// What a state holds is read with the same bounds as the game file: a layer
// position that is not a number, and a port far past any window, come back
// as numbers the drawing can use.
TEST_F(SavedGameDamageTest, LayerPositionsAndPortsAreClampedWhereTheStateIsRead) {
    RecordingDevice_Start(640, 480);
    StartRunningGame();
    ASSERT_EQ(test_support::AddTestTileset(), 0);
    CLayer* map = Layer_Find(Room_Current(), 4);
    ASSERT_NE(map, nullptr);
    map->x = std::nanf("");
    map->y = -INFINITY;
    map->hspeed = std::nanf("");
    Room_Current()->views[0].xport = 0x7FFFFFF0;
    Room_Current()->views[0].wport = 640;
    Room_Current()->views[0].yport = INT32_MIN;
    const std::vector<uint8_t> state = State();
    ASSERT_TRUE(ApplyBytes(state));
    map = Layer_Find(Room_Current(), 4);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->x, 0.0f);
    EXPECT_EQ(map->y, -kLayerPositionLimit);
    EXPECT_EQ(map->hspeed, 0.0f);
    EXPECT_EQ(Room_Current()->views[0].xport, kViewPortLimit);
    EXPECT_EQ(Room_Current()->views[0].wport, 640);
    EXPECT_EQ(Room_Current()->views[0].yport, -kViewPortLimit);
    // The frame sizes the ports and draws the tilemap from the corner.
    DrawRoom();
    // Values of a valid state come back as they were saved.
    const std::vector<uint8_t> again = State();
    ASSERT_TRUE(ApplyBytes(again));
    EXPECT_EQ(State(), again);
    Run_GameEnd();
    AppSurface_Free();
    Background_Free();
    RecordingDevice_Stop();
}

// A room block bounds its counts by the bytes left: a tile (14 values) was
// taken as 15, and a layer without a name (61 bytes) as 64, so that a valid
// room whose tiles or unnamed layers came last was refused as cut short.
TEST_F(SavedGameDamageTest, RoomsEndingInManyTilesOrUnnamedLayersLoadBack) {
    StartRunningGame();
    CRoom tiled;
    for (int32_t i = 0; i < 40; ++i) {
        RoomTile t;
        t.x = static_cast<float>(i);
        tiled.AddRuntimeTile(t);
    }
    CRoom layered;
    for (int32_t i = 0; i < 40; ++i) Layer_CreateDynamic(&layered, i);
    for (CRoom* room : {&tiled, &layered}) {
        SaveStateBuffer written;
        room->Serialise(&written);
        SaveStateBuffer b(written.Bytes().data(), written.Position());
        CRoom back;
        EXPECT_TRUE(back.Deserialise(&b, false)) << (room == &tiled ? "tiles" : "layers");
        EXPECT_EQ(back.tileCount, room->tileCount);
        EXPECT_EQ(back.layerCount, room->layerCount);
        EXPECT_EQ(b.BytesLeft(), 0);
        b.Seek(0);
        SaveCheck check(&b);
        EXPECT_TRUE(CRoom::CheckSaved(check));
        EXPECT_EQ(b.BytesLeft(), 0) << "the check reads what the reader reads";
        back.Clear();
        room->Clear();
    }
}

// While it lives, runtime errors are captured and the main console's output
// is kept (and dropped).
struct Quiet {
    Quiet() {
        MainConsole = &console;
        Error_SetCaptureHook([](const char*) {});
    }
    ~Quiet() {
        MainConsole = saved;
        Error_SetCaptureHook(nullptr);
    }
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
};

void Mutate(std::vector<uint8_t>& state, std::mt19937& rng) {
    const uint32_t nan = 0x7FC00000u, inf = 0x7F800000u, minusInf = 0xFF800000u;
    const uint32_t special[] = {0u, 1u, 2u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0x7FFFFFF0u, 0x10000u,
                                nan, inf, minusInf, 0x7F7FFFFFu, 0xD0000000u /* -8.6e9 */, 852u};
    const int edits = 1 + static_cast<int>(rng() % 3);
    for (int e = 0; e < edits && state.size() > 8; ++e) {
        const size_t size = state.size();
        switch (rng() % 6) {
            case 0:  // a bit of one byte
                state[rng() % size] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            case 1: {  // a word becomes a boundary value
                const size_t at = rng() % (size - 3);
                const uint32_t v = special[rng() % (sizeof special / sizeof special[0])];
                std::memcpy(&state[at], &v, 4);
                break;
            }
            case 2:  // cut short
                state.resize(rng() % size);
                break;
            case 3: {  // a count or index goes up by a little
                const size_t at = (rng() % (size / 4)) * 4;
                uint32_t v = 0;
                std::memcpy(&v, &state[at], 4);
                v += 1 + rng() % 8;
                std::memcpy(&state[at], &v, 4);
                break;
            }
            case 4: {  // bytes go missing in the middle
                const size_t from = rng() % size;
                const size_t to = std::min(size, from + 1 + rng() % 8);
                state.erase(state.begin() + static_cast<long>(from), state.begin() + static_cast<long>(to));
                break;
            }
            default: {  // a random word
                const size_t at = rng() % (size - 3);
                const uint32_t v = static_cast<uint32_t>(rng());
                std::memcpy(&state[at], &v, 4);
                break;
            }
        }
    }
}

TEST_F(SavedGameDamageTest, MutatedStatesFromFilesAndBuffersLoadWholeOrNotAtAll) {
    // Each state that loads is drawn, its tilemap too, on the recording
    // device.
    RecordingDevice_Start(640, 480);
    StartRunningGame();
    ASSERT_EQ(test_support::AddTestTileset(), 0);
    const std::vector<uint8_t> pristine = State();
    // A state of another game is reported, not fatal, and the warnings of
    // the loads ("variable mismatch") go nowhere.
    Quiet quiet;
    std::mt19937 rng(0x5A7E0001u);
    const int n = Iterations();
    int refused = 0, applied = 0;
    for (int i = 0; i < n; ++i) {
        std::vector<uint8_t> state = pristine;
        Mutate(state, rng);
        const std::vector<uint8_t> before = State();
        const bool fromFile = i % 2 == 0;
        int32_t handle = -1;
        if (fromFile) {
            WriteSave("fuzz.sav", state);
            GameLoad_QueueFile("fuzz.sav");
        } else {
            handle = GameBuffer(state);
            GameLoad_QueueBuffer(handle);
        }
        const bool ok = GameLoad_Apply();
        if (!ok) {
            ++refused;
            // Stop at the first state that left anything behind.
            ASSERT_EQ(State(), before) << "iteration " << i;
            if (handle >= 0) {
                ASSERT_EQ(Buffer_Get(handle)->position, 3) << "iteration " << i;
            }
        } else {
            ++applied;
        }
        if (handle >= 0) Buffer_Free(handle);
        ExpectConsistentRunningRoom();
        // The game goes on from whatever it now holds.
        DoAStep();
        if (ok) DrawRoom();
        if (i % 8 == 0 && Room_Current()) {
            const int32_t from = Room_CurrentIndex;
            Room_Switch(from == 0 ? 1 : 0);
            Room_Switch(from);
            (void)State();
        }
        g_RunState.newRoom = ROOM_NONE;
        ASSERT_TRUE(ApplyBytes(pristine)) << "iteration " << i;
        quiet.console.text.clear();
    }
    // Most damage is found; some leaves a state that still loads (a changed
    // value, or bytes past its end).
    EXPECT_GT(refused, 0);
    EXPECT_GT(applied, 0);

}

}  // namespace

}  // namespace room_saved_game_damage_test
