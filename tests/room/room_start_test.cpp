// Starting rooms of real game files: the copy's depth order, created ids and
// creation-code slots, and instances placed on the layers of the layer format.
#include "engine/room/layer.h"
#include "tests/runner/step_fixture.h"

namespace room_room_start_test {

using namespace step_test;

namespace {

// Only the name and depth are set; every other field of the object keeps its default.
gamepack::ObjectDesc Obj(const char* name, int32_t depth) {
    gamepack::ObjectDesc o;
    o.name = name;
    o.depth = depth;
    return o;
}

// A creation or pre-creation value of -1 leaves that code field empty; the first test also passes
// object -1 to make a record that places nothing.
gamepack::RoomInstanceDesc Place(int32_t object, int32_t id, int32_t creation = -1, int32_t pre = -1) {
    gamepack::RoomInstanceDesc p;
    p.object = object;
    p.id = id;
    p.creationCode = creation;
    p.preCreationCode = pre;
    return p;
}

class RoomStartTest : public StepTest {
protected:
    // Writes and loads the game without starting it.
    void Load(const gamepack::GameDescription& g) {
        // The bytes are kept in the fixture's file_, so the buffer whose pointer Code_Load
        // receives lives until the test ends.
        file_ = gamepack::WriteGame(g);
        GameFile_SetDescriptor(desc_.d);
        Code_Load(file_.data(), static_cast<uint32_t>(file_.size()));
        ASSERT_TRUE(LoadGameData());
        // Only the running flag is set and no game-start step runs, so a test can change the
        // loaded rooms first and call Run_GameStart itself, as the added-record test does.
        g_RunState.running = true;
    }
};

TEST_F(RoomStartTest, CopyMakesInstancesInDepthOrderWithTheirCodeSlots) {
    gamepack::GameDescription g = BaseGame();
    g.header.roomOrder = {0};
    g.objects = {Obj("shallow", 0), Obj("deep", 10)};
    gamepack::RoomDesc r;
    r.name = "room0";
    // Four records: object 0 (depth 0) with creation code, object 1 (depth 10) without code,
    // object -1, and object 0 again with only pre-creation code.
    r.instances = {Place(0, 100001, kInstanceCode), Place(1, 100002), Place(-1, 100009),
                   Place(0, 100003, -1, kPreCode)};
    g.rooms = {r};
    Load(g);
    const std::vector<RoomInstanceRecord>& records = *Room_Get(0)->InstanceRecords();
    ASSERT_EQ(records.size(), 4u);
    // Each record took a slot for each code field, a slot without code for -1.
    EXPECT_EQ(records[0].preCreationCodeSlot, records[0].creationCodeSlot + 1);
    ASSERT_NE(Code_Get(records[0].creationCodeSlot), nullptr);
    EXPECT_EQ(Code_Get(records[0].creationCodeSlot)->index, kInstanceCode);
    // Record 1 passed -1, so it still has a slot, but Code_Get gives nullptr for it.
    EXPECT_EQ(Code_Get(records[1].creationCodeSlot), nullptr);
    EXPECT_EQ(Code_Get(records[3].preCreationCodeSlot)->index, kPreCode);

    CRoom live;
    // CopyFrom builds the live room from the loaded room 0 and creates its instances.
    live.CopyFrom(Room_Get(0), true);
    EXPECT_EQ(live.createdIds, (std::vector<int32_t>{100001, 100002, 100003})) << "record order; object -1 places nothing";
    std::vector<int32_t> order;
    // Walks the active list from activeFirst along next to read the order the copy linked the
    // instances in.
    for (CInstance* i = live.activeFirst; i; i = i->next) order.push_back(i->id);
    // Depth 0 comes before depth 10, and of the two depth-0 instances the later record, 100003,
    // follows 100001, giving 100001, 100003, 100002.
    EXPECT_EQ(order, (std::vector<int32_t>{100001, 100003, 100002})) << "depth 0, the newer 0, then 10";
    // Each instance points at the same code object its record's slot holds, so the slots decide
    // what runs.
    EXPECT_EQ(Instance_FindById(100001)->creationCode, Code_Get(records[0].creationCodeSlot));
    EXPECT_EQ(Instance_FindById(100003)->preCreationCode, Code_Get(records[3].preCreationCodeSlot));
    EXPECT_EQ(Instance_FindById(100002)->creationCode, nullptr);
}

TEST_F(RoomStartTest, RecordsFromTheColourGiveBlendAlphaAndTheSimpleDrawFlag) {
    gamepack::GameDescription g = OneObjectOneRoom({});
    gamepack::RoomInstanceDesc tinted = Place(0, 100002);
    // The top byte 0x80 becomes the alpha, 128 / 255, and the low three bytes 0xFF0000 the blend;
    // a record with such a colour loses SimpleDraw while the file's plain record keeps it.
    tinted.colour = 0x80FF0000;
    g.rooms[0].instances.push_back(tinted);
    Start(g);
    const CInstance* plain = Instance_FindById(100001);
    const CInstance* t = Instance_FindById(100002);
    EXPECT_TRUE(plain->flags & InstanceFlag::SimpleDraw);
    EXPECT_EQ(t->imageBlend, 0xFF0000u);
    EXPECT_FLOAT_EQ(t->imageAlpha, 128.0f / 255.0f);
    EXPECT_FALSE(t->flags & InstanceFlag::SimpleDraw);
}

TEST_F(RoomStartTest, AnAddedRecordRunsNoOtherInstancesCreationCode) {
    gamepack::GameDescription g = OneObjectOneRoom({});
    g.rooms[0].instances[0].creationCode = kInstanceCode;
    g.header.lastInstanceId = 100001;  // the file's placed instances are below it
    Load(g);
    // Appends a record for object 0 at (5, 6) and returns its id, which the test looks up after
    // the start.
    const int32_t added = Room_Get(0)->AddInstanceRecord(0, 5.0f, 6.0f);
    Run_GameStart();
    // Only the file record's creation code runs at game start; the added record takes none, even
    // though it comes after a record that has code.
    EXPECT_EQ(Matching("icc:"), (std::vector<std::string>{"icc:obj_a#100001"}));
    ASSERT_NE(Instance_FindById(added), nullptr);
    EXPECT_EQ(Instance_FindById(added)->x, 5.0f);
}

TEST_F(RoomStartTest, LayerFormatPutsPlacedInstancesOnTheirLayersAndOthersOnDynamicOnes) {
    gamepack::GameDescription g = BaseGame();
    // Major version 2 gives this game the layer format.
    g.header.majorVersion = 2;
    g.header.roomOrder = {0};
    g.objects = {Obj("obj_a", 3)};
    gamepack::RoomDesc r;
    r.name = "room0";
    r.instances = {Place(0, 100001), Place(0, 100002)};
    gamepack::RoomLayerDesc instances;
    instances.name = "Instances";
    instances.id = 5;
    instances.type = 2;
    instances.depth = 50;
    // Only 100001 is listed on the Instances layer; 100002 belongs to no file layer.
    instances.instances = {100001};
    gamepack::RoomLayerDesc assets;
    assets.name = "Assets";
    assets.id = 6;
    assets.type = 3;
    assets.depth = 60;
    gamepack::LayerSpriteDesc s1, s2;
    s1.name = "first";
    s2.name = "second";
    assets.sprites = {s1, s2};
    r.layers = {instances, assets};
    g.rooms = {r};
    Start(g);
    CInstance* onLayer = Instance_FindById(100001);
    CInstance* dynamic = Instance_FindById(100002);
    EXPECT_EQ(onLayer->layerId, 5);
    EXPECT_EQ(onLayer->depth, 50.0f) << "an instance takes its layer's depth";
    // 100002 was on no file layer, so it sits on a layer made at run time whose depth is the
    // object's depth, 3.
    CLayer* d = Layer_Find(Room_Current(), dynamic->layerId);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->dynamic);
    EXPECT_EQ(d->depth, 3);
    EXPECT_GT(d->id, 6) << "run-time layers take ids past the file's";
    // The started room's asset layer lists its sprites in file order.
    CLayer* a = Layer_Find(Room_Current(), 6);
    ASSERT_EQ(a->count, 2);
    EXPECT_STREQ(a->first->name, "first");
    EXPECT_STREQ(a->last->name, "second");
    // Every element of the asset layer is marked ready by the room start.
    for (CLayerElement* e = a->first; e; e = e->next) EXPECT_TRUE(e->ready);
}

}  // namespace

namespace {

// Two rooms of the layer format; a persistent instance starts in room0 on
// the layer "Actors" (id 7).
gamepack::GameDescription CarryGame(bool targetHasActors) {
    gamepack::GameDescription g = BaseGame();
    g.header.majorVersion = 2;
    g.header.roomOrder = {0, 1};
    gamepack::ObjectDesc o = Obj("obj_keep", 0);
    // A persistent object's instance outlives the room switch, so it must be placed on a layer of
    // room1.
    o.persistent = true;
    g.objects = {o};
    gamepack::RoomDesc r0;
    r0.name = "room0";
    r0.instances = {Place(0, 100001)};
    gamepack::RoomLayerDesc actors;
    actors.name = "Actors";
    actors.id = 7;
    actors.type = 2;
    actors.depth = 50;
    actors.instances = {100001};
    r0.layers = {actors};
    gamepack::RoomDesc r1;
    r1.name = "room1";
    // Room1's layer with the id the instance's old layer had is another layer.
    gamepack::RoomLayerDesc other;
    other.name = "Other";
    other.id = 7;
    other.type = 2;
    other.depth = 300;
    r1.layers = {other};
    if (targetHasActors) {
        gamepack::RoomLayerDesc there;
        there.name = "actors";  // names match whatever their case
        there.id = 8;
        there.type = 2;
        // Its depth, -20, differs from the old layer's 50, so the test can tell which layer was
        // chosen.
        there.depth = -20;
        r1.layers.push_back(there);
    }
    g.rooms = {r0, r1};
    return g;
}

}  // namespace

TEST_F(RoomStartTest, ACarriedInstanceGoesOnTheLayerOfItsName) {
    // With a matching layer the instance joins it at depth -20; without one it still lands on a
    // layer named Actors with the old depth 50, not on the layer Other that shares the old id 7.
    struct Case {
        bool targetHasActors;
        int32_t depth;
    } cases[] = {{true, -20}, {false, 50}};
    for (const Case& c : cases) {
        Start(CarryGame(c.targetHasActors));
        ASSERT_EQ(Room_CurrentIndex, 0);
        Room_Switch(1);
        ASSERT_EQ(Room_CurrentIndex, 1);
        CInstance* inst = Instance_FindById(100001);
        ASSERT_NE(inst, nullptr);
        CLayer* layer = Layer_Find(Room_Current(), inst->layerId);
        ASSERT_NE(layer, nullptr) << "target has Actors: " << c.targetHasActors;
        EXPECT_STRCASEEQ(layer->name, "Actors");
        EXPECT_EQ(layer->depth, c.depth);
        EXPECT_EQ(inst->depth, static_cast<float>(c.depth));
        EXPECT_TRUE(inst->flags & InstanceFlag::OnLayer);
        // Each case starts a new game, so the runner is reset before the next one.
        ResetRunner();
    }
}

TEST_F(RoomStartTest, RoomEndMakesTheLayerElementsNotReadyAndRevisitsBindThemAgain) {
    gamepack::GameDescription g = CarryGame(true);
    // Here the room is persistent rather than the object, so the instance stays with room0 instead
    // of following the switch to room1.
    g.objects[0].persistent = false;
    g.rooms[0].persistent = true;
    Start(g);
    CRoom* first = Room_Current();
    Room_Switch(1);
    // The persistent room is kept; its instance's element lost its binding.
    CLayer* actors = Layer_FindByName(first, "Actors");
    ASSERT_NE(actors, nullptr);
    ASSERT_NE(actors->first, nullptr);
    EXPECT_FALSE(actors->first->ready);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(actors->first)->instance, nullptr);
    // Returning reuses the kept CRoom and binds the element to the instance again, which keeps its
    // layer id 7.
    Room_Switch(0);
    ASSERT_EQ(Room_Current(), first);
    EXPECT_TRUE(actors->first->ready);
    CInstance* inst = Instance_FindById(100001);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(static_cast<CLayerInstanceElement*>(actors->first)->instance, inst);
    EXPECT_EQ(inst->layerId, 7);
}

}  // namespace room_room_start_test
