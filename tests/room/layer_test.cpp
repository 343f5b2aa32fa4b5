// Layers and their elements on a bare room: ids, depth order, merging,
// element order, destruction, pools, copies and instances following depth.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/instance/instance.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/runner/lifecycle.h"
#include "tests/engine_fixture.h"

namespace room_layer_test {

namespace {

// Each test gets a fresh room that is never made current; every Layer_ call is handed the room
// directly.
class LayerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Header_StateForLoad().format2 = true;
        room_ = new CRoom();
    }
    void TearDown() override {
        // Deletes the room made in SetUp before the base fixture tears down.
        delete room_;
        Header_StateForLoad().format2 = false;
        EngineTest::TearDown();
    }

    // An instance of no object at a depth, filed in the room and the id map.
    CInstance* Make(int32_t id, float depth) {
        // Object index -1 means no object; the instance is filed in the room's depth order and the
        // id map, so layer calls can reach it by id.
        CInstance* inst = new CInstance(id, -1, false, 0.0f, 0.0f);
        inst->depth = depth;
        room_->InsertByDepth(inst);
        Instance_AddToIdMap(inst);
        return inst;
    }

    // The depths (and, for dynamic layers, a "d") of the room's layers in order.
    std::vector<std::string> Depths() const {
        std::vector<std::string> out;
        // For example, a dynamic layer at depth 110 shows as "110d" and a named layer at 0 as "0".
        for (CLayer* l = room_->layerFirst; l; l = l->next) out.push_back(std::to_string(l->depth) + (l->dynamic ? "d" : ""));
        return out;
    }

    // The element ids of a layer in list order.
    static std::vector<int32_t> Elements(const CLayer* layer) {
        std::vector<int32_t> out;
        for (CLayerElement* e = layer->first; e; e = e->next) out.push_back(e->id);
        return out;
    }

    CRoom* room_ = nullptr;
};

TEST_F(LayerTest, RunTimeLayerIdsStartPastTheGameFilesLayers) {
    // Raising the floor to 100 makes the next run-time ids 101 and 102.
    Layer_RaiseLayerIdFloor(100);
    EXPECT_EQ(Layer_Create(room_, 0, "a")->id, 101);
    EXPECT_EQ(Layer_Create(room_, 0, nullptr)->id, 102);
    // A lower floor later changes nothing.
    Layer_RaiseLayerIdFloor(12);
    // Dynamic layers share the same counter and get 103, since the lower floor of 12 was ignored.
    EXPECT_EQ(Layer_CreateDynamic(room_, 0)->id, 103);
    EXPECT_EQ(Layer_FindByName(room_, "A"), Layer_Find(room_, 101)) << "names compare without case";
}

TEST_F(LayerTest, SetDepthPlacesAfterEqualDepthsGoingDeeperAndBeforeThemGoingShallower) {
    struct Case {
        int32_t from;
        std::vector<std::string> expected;  // names in list order
    };
    // Moving deeper from 0 to 100 puts the layer after the two already at 100; moving shallower
    // from 200 puts it before them.
    const Case cases[] = {
        {0, {"a", "b", "moved"}},
        {200, {"moved", "a", "b"}},
    };
    for (const Case& c : cases) {
        // The room is emptied of layers so each case starts from none.
        Layer_FreeRoomLayers(room_);
        Layer_Create(room_, 100, "a");
        Layer_Create(room_, 100, "b");
        CLayer* moved = Layer_Create(room_, c.from, "moved");
        // false asks for no merge, so the moved layer keeps its own place.
        Layer_SetDepth(room_, moved, 100, false);
        std::vector<std::string> names;
        for (CLayer* l = room_->layerFirst; l; l = l->next) names.push_back(l->name);
        EXPECT_EQ(names, c.expected) << "from " << c.from;
        EXPECT_EQ(moved->depth, 100);
    }
}

TEST_F(LayerTest, SetDepthWithMergeEmptiesADynamicLayerIntoAnother) {
    for (bool merge : {true, false}) {
        Layer_FreeRoomLayers(room_);
        CLayer* target = Layer_CreateDynamic(room_, 110);
        CLayer* moving = Layer_CreateDynamic(room_, 100);
        // Each layer gets one sprite element, so the merge can be seen in the element order.
        CLayerSpriteElement* kept = Layer_NewSpriteElement();
        const int32_t keptId = Layer_AddElement(room_, target, kept, false);
        CLayerSpriteElement* moved = Layer_NewSpriteElement();
        const int32_t movedId = Layer_AddElement(room_, moving, moved, false);
        // Free count of pool 0, the layer pool, taken before the move.
        const int32_t freeBefore = Layer_PoolFree(0);
        Layer_SetDepth(room_, moving, 110, merge);
        if (merge) {
            EXPECT_EQ(Depths(), (std::vector<std::string>{"110d"}));
            // The moving layer's element is appended after the target's own element, and its layer
            // pointer now names the target.
            EXPECT_EQ(Elements(target), (std::vector<int32_t>{keptId, movedId}));
            EXPECT_EQ(moved->layer, target);
            EXPECT_EQ(Layer_Find(room_, moving->id == -1 ? -1 : moving->id), nullptr);
            EXPECT_EQ(Layer_PoolFree(0), freeBefore + 1) << "the emptied layer went back to the pool";
        } else {
            // Without merging, two dynamic layers stand at depth 110.
            EXPECT_EQ(Depths(), (std::vector<std::string>{"110d", "110d"}));
        }
    }
}

TEST_F(LayerTest, NonInstanceElementsGoAfterTheLeadingActiveInstances) {
    CLayer* layer = Layer_Create(room_, 0, "l");
    CInstance* a = Make(100001, 0);
    CInstance* b = Make(100002, 0);
    Layer_AddInstance(room_, layer, a);
    Layer_AddInstance(room_, layer, b);
    // The sprite element lands third, behind the two active instance elements.
    const int32_t sprite = Layer_AddElement(room_, layer, Layer_NewSpriteElement(), false);
    ASSERT_EQ(layer->count, 3);
    EXPECT_EQ(Elements(layer)[2], sprite) << "third, after two active instances";

    // A layer whose first element belongs to a deactivated instance.
    CLayer* other = Layer_Create(room_, 5, "m");
    CInstance* off = Make(100003, 5);
    // The instance is off before it joins the layer, so no active instance leads this layer.
    off->flags |= InstanceFlag::Deactivated;
    Layer_AddInstance(room_, other, off);
    const int32_t first = Layer_AddElement(room_, other, Layer_NewTileElement(), false);
    // With no active instance at the front, the tile element goes first.
    EXPECT_EQ(Elements(other).front(), first);
}

TEST_F(LayerTest, DeactivatedInstancesElementsStandLastAndReturnToTheFront) {
    CLayer* layer = Layer_Create(room_, 0, "l");
    CInstance* a = Make(100001, 0);
    CInstance* b = Make(100002, 0);
    Layer_AddInstance(room_, layer, a);
    Layer_AddInstance(room_, layer, b);
    const int32_t aElement = layer->last->id;  // instance elements go in at the front
    a->flags |= InstanceFlag::Deactivated;
    // Applying activation sends the deactivated instance's element to the back of the layer and
    // the instance into the room's deactivated list.
    room_->ApplyActivation();
    EXPECT_EQ(layer->last->id, aElement);
    EXPECT_EQ(room_->deactivatedFirst, a);
    a->flags &= ~InstanceFlag::Deactivated;
    // Turned on again, its element returns to the front and the deactivated list empties.
    room_->ApplyActivation();
    EXPECT_EQ(layer->first->id, aElement);
    EXPECT_EQ(room_->deactivatedCount, 0);
}

// The frame's layer update walks only layers holding animated elements; the
// count behind that follows every add, move and removal, so a sprite element
// keeps advancing wherever it goes and a layer of instances is passed over.
TEST_F(LayerTest, TheLayerUpdateAdvancesSpriteElementsWhereverTheyMove) {
    CLayer* a = Layer_Create(room_, 0, "a");
    CLayer* b = Layer_Create(room_, 10, "b");
    Layer_AddInstance(room_, a, Make(100001, 0));
    EXPECT_EQ(a->animatedCount, 0);
    CLayerSpriteElement* sprite = Layer_NewSpriteElement();
    sprite->imageSpeed = 0.25f;
    sprite->speedType = 1;  // frames per step
    const int32_t id = Layer_AddElement(room_, a, sprite, false);
    EXPECT_EQ(a->animatedCount, 1);
    // One update at 0.25 frames per step moves imageIndex from 0 to 0.25.
    room_->UpdateLayers();
    EXPECT_FLOAT_EQ(sprite->imageIndex, 0.25f) << "advanced on its first layer";
    // The move transfers the animated count from a to b.
    Layer_MoveElement(room_, sprite, b);
    EXPECT_EQ(a->animatedCount, 0);
    EXPECT_EQ(b->animatedCount, 1);
    const float before = sprite->imageIndex;
    room_->UpdateLayers();
    EXPECT_NE(sprite->imageIndex, before) << "and on the layer it moved to";
    // Removal by id drops b's animated count back to 0.
    Layer_RemoveElement(room_, id, false, false);
    EXPECT_EQ(b->animatedCount, 0);
}

TEST_F(LayerTest, DestroyingALayerDestroysItsInstancesAndEndsOnAnUnknownKind) {
    CLayer* layer = Layer_Create(room_, 0, "l");
    CInstance* on = Make(100001, 0);
    Layer_AddInstance(room_, layer, on);
    Layer_AddElement(room_, layer, Layer_NewSpriteElement(), false);
    // An element of a kind no pool knows (as a damaged list would hold).
    CLayerElement* odd = new CLayerElement();
    odd->kind = 99;
    odd->id = 5000;
    // The odd element is inserted directly, bypassing the element pools.
    Layer_InsertElement(room_, layer, odd, true);
    const int32_t id = layer->id;
    // Destroying the layer marks the instance on it Deleted, clears its OnLayer flag, and takes
    // every element off, including the odd one.
    Layer_Destroy(room_, id);
    EXPECT_EQ(Layer_Find(room_, id), nullptr);
    EXPECT_EQ(room_->layerCount, 0);
    EXPECT_TRUE(on->flags & InstanceFlag::Deleted);
    EXPECT_FALSE(on->flags & InstanceFlag::OnLayer);
    EXPECT_EQ(Layer_FindElement(room_, 5000, nullptr), nullptr);
}

TEST_F(LayerTest, RemovingAnElementLeavesItsInstanceAndDestroysAnEmptiedDynamicLayerOnlyWhenAsked) {
    for (bool destroyEmpty : {true, false}) {
        Layer_FreeRoomLayers(room_);
        CLayer* layer = Layer_CreateDynamic(room_, 7);
        const int32_t layerId = layer->id;
        // The id differs between the two passes (100011, then 100010), so the second instance is
        // not filed under an id already in the map.
        CInstance* inst = Make(100010 + destroyEmpty, 7);
        Layer_AddInstance(room_, layer, inst);
        const int32_t element = layer->first->id;
        // Removing the instance's element leaves the instance alive and off any layer; the emptied
        // dynamic layer goes only when destroyEmpty is true.
        Layer_RemoveElement(room_, element, destroyEmpty, false);
        EXPECT_FALSE(inst->flags & InstanceFlag::Deleted);
        EXPECT_FALSE(inst->flags & InstanceFlag::OnLayer);
        EXPECT_EQ(inst->layerId, -1);
        EXPECT_EQ(Layer_Find(room_, layerId) == nullptr, destroyEmpty);
    }
}

TEST_F(LayerTest, PoolsGrowByTheirGrowthThenDouble) {
    // Empty the layer pool, then take one more: a growth's worth arrives.
    std::vector<CLayer*> taken;
    const int32_t growth = Layer_PoolGrowth(0);
    while (Layer_PoolFree(0) > 0) taken.push_back(Layer_CreateDynamic(room_, 0));
    taken.push_back(Layer_CreateDynamic(room_, 0));
    // The extra layer made the pool grow by growth entries and used one, leaving growth - 1 free,
    // and the next growth step is doubled.
    EXPECT_EQ(Layer_PoolFree(0), growth - 1);
    EXPECT_EQ(Layer_PoolGrowth(0), growth * 2);
}

TEST_F(LayerTest, ACopiedRoomKeepsLayerAndElementIdsAndNoLayerIsDynamic) {
    CLayer* a = Layer_CreateDynamic(room_, 3);
    CLayer* b = Layer_Create(room_, 9, "named");
    const int32_t sprite = Layer_AddElement(room_, a, Layer_NewSpriteElement(), false);
    CLayerTilemapElement* map = Layer_NewTilemapElement();
    map->width = 2;
    map->height = 1;
    // The original map's cells live on the stack, so the copy must hold its own buffer.
    uint32_t cells[2] = {3, 4};
    map->cells = cells;
    const int32_t tilemap = Layer_AddElement(room_, b, map, false);
    CRoom copy;
    // The copy keeps the layer ids, the element ids and the layer order.
    copy.CopyFrom(room_, false, false);
    map->cells = nullptr;  // the original's cells were on the stack
    ASSERT_EQ(copy.layerCount, 2);
    EXPECT_EQ(copy.layerFirst->id, a->id);
    EXPECT_EQ(copy.layerLast->id, b->id);
    // A layer that was dynamic in the source is not dynamic in the copy.
    for (CLayer* l = copy.layerFirst; l; l = l->next) EXPECT_FALSE(l->dynamic);
    CLayer* holder = nullptr;
    ASSERT_NE(Layer_FindElement(&copy, sprite, &holder), nullptr);
    EXPECT_EQ(holder, copy.layerFirst);
    auto* copied = static_cast<CLayerTilemapElement*>(Layer_FindElement(&copy, tilemap, nullptr));
    ASSERT_NE(copied, nullptr);
    // The copied map points at its own buffer, which holds the same values.
    ASSERT_NE(copied->cells, cells);
    EXPECT_EQ(copied->cells[1], 4u);
}

TEST_F(LayerTest, InstancesGoOnDynamicLayersOfTheirTruncatedDepth) {
    CInstance* a = Make(100001, 99.7f);
    CInstance* b = Make(100002, 99.2f);
    // Depths 99.7 and 99.2 both truncate to 99, so the two instances share one dynamic layer.
    Layer_AssignInstance(room_, a);
    Layer_AssignInstance(room_, b);
    EXPECT_EQ(Depths(), (std::vector<std::string>{"99d"}));
    EXPECT_EQ(a->layerId, b->layerId);
    // Taking the layer also rewrites the instance's depth to the truncated 99.
    EXPECT_EQ(a->depth, 99.0f);
    EXPECT_EQ(room_->layerFirst->count, 2);
}

// Mended: a depth beyond the int range or not a number (a script sets any)
// was converted with undefined behaviour when the instance took a layer.
TEST_F(LayerTest, DepthsBeyondTheIntRangeGoOnLayersAtItsEnds) {
    // Values above the int range and +infinity go to a layer at 2147483647; values below it and
    // NaN go to one at -2147483648.
    const struct {
        float depth;
        const char* layer;
    } cases[] = {
        {1e20f, "2147483647d"},
        {INFINITY, "2147483647d"},
        {-1e20f, "-2147483648d"},
        {NAN, "-2147483648d"},
    };
    int32_t id = 100200;
    for (const auto& c : cases) {
        Layer_FreeRoomLayers(room_);
        CInstance* inst = Make(id++, c.depth);
        Layer_AssignInstance(room_, inst);
        EXPECT_EQ(Depths(), (std::vector<std::string>{c.layer})) << c.depth;
        // The out-of-range value is written back so that the depth-update path converts it a
        // second time.
        inst->depth = c.depth;
        Layer_UpdateInstanceDepth(room_, inst);
        EXPECT_EQ(Depths(), (std::vector<std::string>{c.layer})) << c.depth << ", written again";
        // The instance is taken off its layer so the next case starts from an empty room.
        Layer_RemoveInstance(room_, inst);
    }
}

TEST_F(LayerTest, AnInstanceAloneOnItsDynamicLayerDragsItAlongForSmallDepthChanges) {
    struct Case {
        float newDepth;
        bool otherAt110;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {110.0f, false, {"110d"}},          // the layer moves
        {110.0f, true, {"110d"}},           // and merges into the one there
        {130.0f, false, {"130d"}},          // too far: a new layer, the old one destroyed
    };
    for (const Case& c : cases) {
        Layer_FreeRoomLayers(room_);
        // The id is built from the case's depth and flag, so each case gets an id not yet in the
        // map.
        CInstance* inst = Make(100100 + static_cast<int32_t>(c.newDepth) + c.otherAt110, 100.0f);
        Layer_AssignInstance(room_, inst);
        // The second layer at 110 is made after the assignment, so the instance begins alone on
        // its own layer.
        if (c.otherAt110) Layer_CreateDynamic(room_, 110);
        inst->depth = c.newDepth;
        Layer_UpdateInstanceDepth(room_, inst);
        EXPECT_EQ(Depths(), c.expected) << c.newDepth << " " << c.otherAt110;
        CLayer* layer = Layer_Find(room_, inst->layerId);
        ASSERT_NE(layer, nullptr);
        // Whichever way it got there, the instance's layer sits at the truncated new depth.
        EXPECT_EQ(layer->depth, static_cast<int32_t>(c.newDepth));
        EXPECT_TRUE(inst->flags & InstanceFlag::OnLayer);
        Layer_RemoveInstance(room_, inst);
    }
}

TEST_F(LayerTest, AnInstanceLeavesANonDynamicLayerWhenItsDepthChanges) {
    CLayer* fixed = Layer_Create(room_, 0, "fixed");
    CInstance* inst = Make(100001, 0.0f);
    Layer_AddInstance(room_, fixed, inst);
    inst->depth = 5.0f;
    // The fixed layer is not dynamic, so the instance leaves it for a new dynamic layer at 5, and
    // the fixed layer stays with no elements.
    Layer_UpdateInstanceDepth(room_, inst);
    EXPECT_EQ(Depths(), (std::vector<std::string>{"0", "5d"}));
    EXPECT_EQ(fixed->count, 0);
    // The room's id lookup agrees with the layerId stored on the instance.
    EXPECT_EQ(Layer_GetInstanceLayerId(room_, inst->id), inst->layerId);
}

TEST_F(LayerTest, AddingAnInstanceTwicePrintsOnceAndKeepsOneElement) {
    CLayer* layer = Layer_Create(room_, 0, "l");
    CInstance* inst = Make(100001, 0.0f);
    Layer_AddInstance(room_, layer, inst);
    // Clearing the flag lets the second add reach the instance map.
    inst->flags &= ~InstanceFlag::OnLayer;
    // The duplicate report goes to standard output, which is captured here.
    testing::internal::CaptureStdout();
    Layer_AddInstance(room_, layer, inst);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Attempting to add instance 100001 multiple times to a layer\n");
    // The layer still holds a single element for the instance.
    EXPECT_EQ(layer->count, 1);
}

TEST_F(LayerTest, RemovingFromTheWrongLayerReportsAndChangesNothing) {
    CLayer* a = Layer_Create(room_, 0, "a");
    CLayer* b = Layer_Create(room_, 1, "b");
    CInstance* inst = Make(100001, 0.0f);
    Layer_AddInstance(room_, a, inst);
    testing::internal::CaptureStdout();
    // Layer b does not hold the instance, so the call prints b's id and leaves layer a and the
    // OnLayer flag as they were.
    Layer_RemoveInstanceFromLayer(room_, b, inst);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Layer system integrity compromised, instance 100001 not on layer " + std::to_string(b->id) + "\n");
    EXPECT_EQ(a->count, 1);
    EXPECT_TRUE(inst->flags & InstanceFlag::OnLayer);
}

}  // namespace

}  // namespace room_layer_test
