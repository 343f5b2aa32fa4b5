// Save states: the instance record, a room with layers, instances and
// cameras saved and loaded again, damaged states, the atomic save file and
// game_save / game_load in a running game.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "engine/data/buffer.h"
#include "engine/foundation/file_locations.h"
#include "engine/instance/variable_access.h"
#include "engine/room/camera_manager.h"
#include "engine/room/layer.h"
#include "engine/runner/save_state.h"
#include "engine/instance/save_state_buffer.h"
#include "tests/builtin_by_name.h"
#include "tests/engine_fixture.h"
#include "tests/runner/step_fixture.h"

namespace room_save_state_test {

using namespace step_test;

namespace {

// Copies only the bytes up to the write position, not the buffer's whole storage.
std::vector<uint8_t> Written(const SaveStateBuffer& b) {
    return std::vector<uint8_t>(b.Bytes().begin(), b.Bytes().begin() + static_cast<long>(b.Position()));
}

// Sets the instance-variable count to 0 for each test, so records hold no variable values unless a
// test raises it, and restores the game's count afterwards.
class InstanceStateTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        savedCount_ = Variable_InstanceCount();
        Variable_SetInstanceCount(0);
    }
    void TearDown() override {
        Variable_SetInstanceCount(savedCount_);
        EngineTest::TearDown();
    }
    int32_t savedCount_ = 0;
};

TEST_F(InstanceStateTest, RecordRoundTripsAndKeepsTheTargetsOnLayerFlagAndPathBlock) {
    CInstance source(100005, -1, false, 12.5f, -3.0f);
    source.imageBlend = 0x123456;
    source.SetAlarm(3, 77);
    // Persistent and OnLayer are both set on the source to show which flags the record carries
    // across.
    source.flags |= InstanceFlag::Persistent | InstanceFlag::OnLayer;
    source.layerId = 9;
    SaveStateBuffer buffer;
    source.SaveState(&buffer);
    EXPECT_EQ(buffer.Position(), 45u * 4u) << "no path block: a single 0 for it";

    CInstance target(0, -1, false, 0, 0);
    target.PathTimeline()->pathSpeed = 4.0f;  // an existing block stays untouched
    buffer.Seek(0);
    target.LoadState(&buffer, false);
    EXPECT_EQ(target.id, 100005);
    EXPECT_EQ(target.x, 12.5f);
    EXPECT_EQ(target.y, -3.0f);
    EXPECT_EQ(target.imageBlend, 0x123456u);
    EXPECT_EQ(target.GetAlarm(3), 77);
    EXPECT_TRUE(target.flags & InstanceFlag::Persistent);
    EXPECT_FALSE(target.flags & InstanceFlag::OnLayer) << "the target's own on-layer flag is kept";
    EXPECT_EQ(target.layerId, 9);
    // The record had no path block, so loading leaves the target's existing one as it was.
    EXPECT_EQ(target.pathTimeline->pathSpeed, 4.0f);

    // A saved path block: positions clamped on the way in.
    source.PathTimeline()->pathPositionPrevious = 1.0f;
    SaveStateBuffer withPath;
    source.SaveState(&withPath);
    std::vector<uint8_t> bytes = Written(withPath);
    const float tooFar = 1.5f;
    // Word 47 of the record is overwritten with 1.5 after the save; loading reads it back as 1.0,
    // the top of the allowed range.
    std::memcpy(&bytes[(45 + 2) * 4], &tooFar, 4);  // the previous path position
    SaveStateBuffer patched(bytes.data(), bytes.size());
    target.LoadState(&patched, false);
    EXPECT_EQ(target.pathTimeline->pathPositionPrevious, 1.0f);
}

TEST_F(InstanceStateTest, AVariableCountMismatchWarnsAndWritesNoSlotPastTheInstances) {
    Variable_SetInstanceCount(4);
    CInstance source(100001, -1, false, 0, 0);
    // Slots 0 to 3 hold 10 to 13, so slot 1 holds 11.
    for (int32_t slot = 0; slot < 4; ++slot) *source.GetOrAddSlot(slot) = ScriptValue::Real(slot + 10);
    SaveStateBuffer buffer;
    source.SaveState(&buffer);
    // Saving wrote four variable values; loading now expects two.
    Variable_SetInstanceCount(2);  // the loading game has fewer variables
    buffer.Seek(0);
    CInstance target(0, -1, false, 0, 0);
    testing::internal::CaptureStdout();
    target.LoadState(&buffer, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "WARNING! game_load variable mismatch - unpredictable results!\n");
    EXPECT_EQ(target.FindSlot(1)->real, 11.0);
    EXPECT_EQ(target.FindSlot(2), nullptr);
    // The values past the loading count are still read, so the reader ends at the record's end.
    EXPECT_EQ(buffer.BytesLeft(), 0) << "the extra values were read and dropped";
}

// A game in the layer format with every layer kind, a view with its camera,
// and instances at several depths (one to be deactivated).
gamepack::GameDescription LayeredGame() {
    gamepack::GameDescription g = BaseGame();
    g.header.majorVersion = 2;
    g.header.roomOrder = {0};
    // Ids up to 100010 count as used by the file.
    g.header.lastInstanceId = 100010;
    // Two instance variables, matching the count StartWithVariables sets.
    g.variables.instances = 2;
    gamepack::ObjectDesc a;
    a.name = "obj_a";
    a.depth = 5;
    g.objects = {a};
    gamepack::RoomDesc r;
    r.name = "room0";
    r.caption = "Layered";
    r.flags = 1;
    gamepack::RoomViewDesc v;
    v.visible = true;
    v.wview = 320;
    v.hview = 200;
    r.views = {v};
    // Three instances of obj_a at x 0, 10 and 20; only 100001 is listed on the Instances layer.
    for (int32_t i = 0; i < 3; ++i) {
        gamepack::RoomInstanceDesc p;
        p.object = 0;
        p.id = 100001 + i;
        p.x = 10 * i;
        r.instances.push_back(p);
    }
    gamepack::RoomLayerDesc back;
    back.name = "Back";
    back.id = 1;
    back.type = 1;
    back.depth = 100;
    back.bgColour = 0x80FFFFFF;
    gamepack::RoomLayerDesc inst;
    inst.name = "Instances";
    inst.id = 2;
    inst.type = 2;
    inst.depth = 0;
    inst.instances = {100001};
    gamepack::RoomLayerDesc assets;
    assets.name = "Assets";
    assets.id = 3;
    assets.type = 3;
    assets.depth = 10;
    gamepack::LayerSpriteDesc s1, s2;
    s1.name = "one";
    s1.x = 1;
    s2.name = "two";
    s2.x = 2;
    // The asset layer holds two sprites and, below, two tiles: four elements in all, which the
    // round-trip test counts.
    assets.sprites = {s1, s2};
    gamepack::RoomTileDesc t1, t2;
    t1.x = 16;
    t2.x = 32;
    assets.tiles = {t1, t2};
    gamepack::RoomLayerDesc map;
    map.name = "Map";
    map.id = 4;
    map.type = 4;
    map.depth = 20;
    map.tilemapWidth = 2;
    map.tilemapHeight = 2;
    map.cells = {1, 2, 3, 0x10000004};
    r.layers = {back, inst, assets, map};
    g.rooms = {r};
    return g;
}

// TearDown drops any queued load with GameLoad_Reset, so a load left pending by one test does not
// reach the next, and puts back the instance-variable count.
class SaveStateTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        savedCount_ = Variable_InstanceCount();
    }
    void TearDown() override {
        GameLoad_Reset();
        Variable_SetInstanceCount(savedCount_);
        StepTest::TearDown();
    }
    // Starts the game with two instance variables.
    void StartWithVariables(const gamepack::GameDescription& g) {
        Start(g);
        Variable_SetInstanceCount(2);
    }
    // A whole state of the running game.
    static std::vector<uint8_t> State() {
        SaveStateBuffer b;
        GameSave_WriteTo(&b);
        return Written(b);
    }
    // Queues the bytes as a state and applies it at once, returning whether the load was applied.
    static bool Apply(const std::vector<uint8_t>& state) {
        SaveStateBuffer b(state.data(), state.size());
        GameLoad_QueueIBuffer(&b);
        return GameLoad_Apply();
    }
    int32_t savedCount_ = 0;
};

TEST_F(SaveStateTest, ARoomWithLayersInstancesAndCamerasReserialisesByteForByte) {
    StartWithVariables(LayeredGame());
    ASSERT_NE(Room_Current(), nullptr);
    // Each change below must come back from the state: a moved instance with a slot value, a
    // deactivated instance, a run-time tile and the score.
    Instance_FindById(100002)->SetPosition(70.25f, 8.5f);
    *Instance_FindById(100002)->GetOrAddSlot(1) = ScriptValue::Real(42);
    Instance_FindById(100003)->flags |= InstanceFlag::Deactivated;
    Room_Current()->ApplyActivation();
    RoomTile tile;
    tile.depth = 3;
    Room_Current()->AddRuntimeTile(tile);
    g_RunState.score = 1234;

    const std::vector<uint8_t> first = State();
    Instance_FindById(100002)->SetPosition(0, 0);
    g_RunState.score = 0;
    ASSERT_TRUE(Apply(first));
    // Saving again after the load gives the same bytes, so nothing is lost or reordered on the way
    // out and in.
    EXPECT_EQ(State(), first);

    CInstance* moved = Instance_FindById(100002);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->x, 70.25f);
    ASSERT_NE(moved->FindSlot(1), nullptr);
    EXPECT_EQ(moved->FindSlot(1)->real, 42.0);
    EXPECT_EQ(g_RunState.score, 1234);
    EXPECT_EQ(Room_Current()->deactivatedCount, 1);
    EXPECT_EQ(Instance_FindById(100001)->layerId, 2);
    EXPECT_NE(Camera_Manager().GetCamera(Room_Current()->views[0].camera), nullptr);
    // Restored layers hold their elements in the saved order.
    CLayer* assets = Layer_Find(Room_Current(), 3);
    ASSERT_NE(assets, nullptr);
    // Two sprites and two tiles make the four elements.
    ASSERT_EQ(assets->count, 4);
}

TEST_F(SaveStateTest, LayersMadeAfterALoadTakeIdsPastTheRestoredOnes) {
    Start(LayeredGame());
    // A layer made at run time at depth 7 gets an id past the file's four.
    const int32_t runTime = Layer_Create(Room_Current(), 7, "made")->id;
    const std::vector<uint8_t> state = State();
    // A fresh run knows only the file's layer ids.
    Layer_ResetIdCounters();
    // The reset and a floor of 4 stand for a fresh run that has seen only ids 1 to 4; applying the
    // state must raise the counter past the restored id.
    Layer_RaiseLayerIdFloor(4);
    ASSERT_TRUE(Apply(state));
    ASSERT_NE(Layer_Find(Room_Current(), runTime), nullptr);
    const int32_t next = Layer_Create(Room_Current(), 8, "next")->id;
    EXPECT_GT(next, runTime);
    EXPECT_EQ(Layer_Find(Room_Current(), runTime)->depth, 7);
}

TEST_F(SaveStateTest, DamagedCountsAreBoundedByTheData) {
    Start(LayeredGame());
    SaveStateBuffer good;
    Room_Current()->Serialise(&good);
    const std::vector<uint8_t> bytes = Written(good);
    // The tile count follows the properties, background slots and views.
    const size_t tileCount = std::strlen(Room_Current()->caption) + 1 + 3 * 4 + 3 * 4 + 1 + 8 * 13 * 4 + 4 + 8 * 17 * 4;
    for (uint32_t huge : {0x7FFFFFFFu, 0x10000000u}) {
        for (size_t at : {tileCount, tileCount + 4}) {
            std::vector<uint8_t> damaged = bytes;
            // Each huge value, at the tile count or at the word after it, must make Deserialise
            // return false.
            std::memcpy(&damaged[at], &huge, 4);
            SaveStateBuffer b(damaged.data(), damaged.size());
            CRoom room;
            EXPECT_FALSE(room.Deserialise(&b, false)) << at;
        }
    }
    // A camera block claiming a slot far past its own count, or below the
    // "first free slot" id.
    SaveStateBuffer cams;
    Camera_Manager().Serialise(&cams);
    const std::vector<uint8_t> written = Written(cams);
    for (const int32_t badId : {0x40000000, -7}) {
        std::vector<uint8_t> c = written;
        std::memcpy(&c[8], &badId, 4);  // the id of the camera in slot 0
        SaveStateBuffer damagedCams(c.data(), c.size());
        EXPECT_FALSE(Camera_Manager().Deserialise(&damagedCams)) << badId;
        // The camera store keeps fewer than 1024 slots after each refused block, so the claimed id
        // did not grow it to that size.
        EXPECT_LT(Camera_Manager().Capacity(), 1024);
    }
}

TEST_F(SaveStateTest, WrongVersionLoadsNothing) {
    Start(LayeredGame());
    std::vector<uint8_t> state = State();
    state[0] = 0x53;  // 851
    g_RunState.score = 5;
    // The load is refused before anything changes: the score, the room index and the instance stay
    // as they were.
    EXPECT_FALSE(Apply(state));
    EXPECT_EQ(g_RunState.score, 5);
    EXPECT_EQ(Room_CurrentIndex, 0);
    EXPECT_NE(Instance_FindById(100001), nullptr);
}

// Save files go to a save area inside a temporary HOME.
// The buffer forms: game_save_buffer writes the state into a byte buffer,
// game_load_buffer queues it for the next step.
TEST_F(SaveStateTest, GameSaveBufferThenGameLoadBufferRestoresPositionsAndVariables) {
    gamepack::GameDescription g = LayeredGame();
    g.objects[0].events = {Ev(EventType::Step, StepEvent::Normal, kHook)};
    // A growable buffer starting at 16 bytes takes the whole state.
    const int32_t handle = Buffer_New(16, BufferKind::Grow, 1);
    ASSERT_GE(handle, 0);
    int32_t step = 0;
    // The hook acts only for instance 100002: on its first step it moves, sets slot 0 and saves;
    // on its second it overwrites both and queues a load from the buffer's start.
    g_Hook = [&](CInstance* self) {
        if (self->id != 100002) return;
        ++step;
        if (step == 1) {
            self->SetPosition(77.0f, 31.0f);
            *self->GetOrAddSlot(0) = ScriptValue::Real(5);
            ScriptValue r = test_support::CallBuiltin("game_save_buffer", {ScriptValue::Real(handle)});
            ScriptValue_Free(&r);
        } else if (step == 2) {
            self->SetPosition(0.0f, 0.0f);
            *self->GetOrAddSlot(0) = ScriptValue::Real(-1);
            Buffer_Get(handle)->Seek(BufferSeek::Start, 0);
            ScriptValue r = test_support::CallBuiltin("game_load_buffer", {ScriptValue::Real(handle)});
            ScriptValue_Free(&r);
        }
    };
    StartWithVariables(g);
    DoAStep();
    EXPECT_GT(Buffer_Get(handle)->usedSize, 0) << "the state was written into the buffer";
    DoAStep();
    ASSERT_TRUE(GameLoad_Pending());
    // The third step applies the queued state.
    DoAStep();
    CInstance* restored = Instance_FindById(100002);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->x, 77.0f);
    EXPECT_EQ(restored->y, 31.0f);
    ASSERT_NE(restored->FindSlot(0), nullptr);
    EXPECT_EQ(restored->FindSlot(0)->real, 5.0);
    Buffer_Free(handle);
}

// Points HOME at a fresh temporary directory and sets a project name, so the save directory lies
// inside it; its path is kept in prefix_, with the output of that call captured and dropped.
class SaveFileTest : public SaveStateTest {
protected:
    void SetUp() override {
        SaveStateTest::SetUp();
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/save_state_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        setenv("HOME", root_.c_str(), 1);
        LoadSave_SetProjectName("savetest");
        LoadSave_ResetSaveDirectory();
        testing::internal::CaptureStdout();
        prefix_ = Platform_GetSaveDirectory();
        testing::internal::GetCapturedStdout();
    }
    void TearDown() override {
        LoadSave_ResetSaveDirectory();
        LoadSave_SetProjectName("");
        setenv("HOME", savedHome_.c_str(), 1);
        // After HOME is restored, the temporary tree is removed.
        ASSERT_EQ(std::system(("rm -rf '" + root_ + "'").c_str()), 0);
        SaveStateTest::TearDown();
    }
    std::vector<uint8_t> FileBytes(const std::string& name) const {
        std::ifstream in(prefix_ + name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string root_, prefix_, savedHome_;
};

TEST_F(SaveFileTest, AFailedWriteLeavesTheEarlierSaveWhole) {
    Start(LayeredGame());
    // A successful write leaves a file equal to the running state and no slot.sav.tmp, so the
    // write passes through that temporary name.
    ASSERT_TRUE(GameSave_WriteFile("slot.sav"));
    const std::vector<uint8_t> saved = FileBytes("slot.sav");
    ASSERT_EQ(saved, State());
    struct stat st;
    EXPECT_NE(stat((prefix_ + "slot.sav.tmp").c_str(), &st), 0) << "no temporary file is left";
    // The temporary file cannot be made: the write fails.
    ASSERT_EQ(mkdir((prefix_ + "slot.sav.tmp").c_str(), 0775), 0);
    // The score changes, so a write that did get through would differ from the saved bytes.
    g_RunState.score = 99;
    EXPECT_FALSE(GameSave_WriteFile("slot.sav"));
    // The earlier file is still byte for byte the first save.
    EXPECT_EQ(FileBytes("slot.sav"), saved);
}

TEST_F(SaveFileTest, GameSaveThenGameLoadRestoresPositionsAndVariables) {
    gamepack::GameDescription g = LayeredGame();
    g.objects[0].events = {Ev(EventType::Step, StepEvent::Normal, kHook)};
    int32_t step = 0;
    // On its first step instance 100002 moves, sets slot 0 and saves to slot.sav; on its second it
    // overwrites both and calls game_load.
    g_Hook = [&](CInstance* self) {
        if (self->id != 100002) return;
        ++step;
        if (step == 1) {
            self->SetPosition(123.0f, 45.0f);
            *self->GetOrAddSlot(0) = ScriptValue::Real(7);
            ScriptValue r = test_support::CallBuiltin("game_save", {test_support::Str("slot.sav")});
            ScriptValue_Free(&r);
        } else if (step == 2) {
            self->SetPosition(0.0f, 0.0f);
            *self->GetOrAddSlot(0) = ScriptValue::Real(-1);
            ScriptValue r = test_support::CallBuiltin("game_load", {test_support::Str("slot.sav")});
            ScriptValue_Free(&r);
            // Queued: nothing changes before the next step.
            EXPECT_EQ(self->x, 0.0f);
        }
    };
    StartWithVariables(g);
    DoAStep();
    DoAStep();
    ASSERT_TRUE(GameLoad_Pending());
    DoAStep();  // applies the state first
    CInstance* restored = Instance_FindById(100002);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->x, 123.0f);
    EXPECT_EQ(restored->y, 45.0f);
    ASSERT_NE(restored->FindSlot(0), nullptr);
    EXPECT_EQ(restored->FindSlot(0)->real, 7.0);
    // All three instances are active again and linked into their object's list.
    EXPECT_EQ(Room_Current()->activeCount, 3);
    EXPECT_EQ(Object_Lookup(0)->firstInstance != nullptr, true) << "restored instances are in their object's list";

    // Two loads in one step: the second is ignored with a warning.
    testing::internal::CaptureStdout();
    GameLoad_QueueFile("slot.sav");
    // The second queue in the same step is ignored with a warning, and the missing file gets its
    // own warning.
    GameLoad_QueueFile("slot.sav");
    GameLoad_QueueFile("missing.sav");
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("WARNING: Load game being ignored due to load game already queued\n"), std::string::npos);
    EXPECT_NE(out.find("WARNING: Game load failed,  not found\n"), std::string::npos);
}

}  // namespace

}  // namespace room_save_state_test
