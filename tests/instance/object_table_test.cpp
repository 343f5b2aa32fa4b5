// The object table: the OBJT chunk in each layout, parents and the handlers
// they pass down, collision widening, the per-event lists and pairs.
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/game_image.h"
#include "tests/instance/instance_fixture.h"
#include "tools/gamepack/form_writer.h"
#include "tools/gamepack/objt_writer.h"

namespace instance_object_table_test {

namespace {

using namespace inst_test;
using gamepack::ObjectDesc;
using gamepack::ObjectEventDesc;

// Loads OBJT chunks that are either written by the gamepack writer or built word by word. TearDown
// releases the image and puts the header back to version 0 with every feature bit set, so no later
// test inherits a version or feature bits a test here changed.
class ObjectTableTest : public InstanceTest {
protected:
    // The instances are torn down before the image is released.
    void TearDown() override {
        InstanceTest::TearDown();
        GameFile_ReleaseImage();
        Header_StateForLoad().header.version = 0;
        Header_StateForLoad().header.featureBits = ~0ull;
    }

    // Writes the objects into an OBJT chunk of a file of that format version
    // and reads it.
    bool Load(const std::vector<ObjectDesc>& objects, uint8_t version) {
        // Writes the objects in the given version's layout into file_, then loads that buffer.
        gamepack::FormWriter w;
        gamepack::WriteOBJT(w, objects, version);
        file_ = w.Finish();
        return LoadFile(version);
    }
    bool LoadFile(uint8_t version) {
        // The version goes into the header before Object_Load runs. The per-version tests expect
        // the physics and friction fields to be read differently for 5, 8 and 9.
        Header_StateForLoad().header.version = version;
        // The whole file is registered as the image, and Object_Load gets the chunk body together
        // with the file start. Offsets stored inside the chunk are counted from the start of the
        // file.
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        // A chunk starts with a 4-byte id, then its 4-byte length, then the body.
        const size_t at = Find("OBJT");
        uint32_t length;
        std::memcpy(&length, file_.data() + at + 4, 4);
        return Object_Load(file_.data() + at + 8, length, file_.data());
    }
    // The scan starts at byte 8, past the file's own header, moves one byte at a time and gives 0
    // when the id is not found.
    size_t Find(const char* id) const {
        for (size_t i = 8; i + 8 <= file_.size(); ++i) {
            if (std::memcmp(file_.data() + i, id, 4) == 0) return i;
        }
        return 0;
    }

public:
    // The body start is where the object count sits; the entry offset table follows it at +4.
    uint32_t ChunkStart() const { return static_cast<uint32_t>(Find("OBJT") + 8); }
    // These are public so that the corrupting lambdas in CountsAreNotTrustedBeyondTheChunk can
    // reach them.
    void Poke(uint32_t offset, uint32_t value) { std::memcpy(file_.data() + offset, &value, 4); }
    uint32_t Peek(uint32_t offset) const {
        uint32_t v;
        std::memcpy(&v, file_.data() + offset, 4);
        return v;
    }

protected:
    std::vector<uint8_t> file_;
};

// Only the name and events are set; every other field keeps the ObjectDesc default.
ObjectDesc Described(const std::string& name, std::vector<ObjectEventDesc> events = {}) {
    ObjectDesc d;
    d.name = name;
    d.events = std::move(events);
    return d;
}

// Each case gives what that layout is expected to yield. Version 5 has no physics part, and
// version 8 has physics but reports friction 0.2 and awake true whatever was written. Only version
// 9 gives back the friction, awake and kinematic values that were written.
TEST_F(ObjectTableTest, EveryLayoutVersionLoads) {
    struct Case {
        uint8_t version;
        bool physics;
        float friction;
        bool awake;
        bool kinematic;
    };
    const Case cases[] = {{5, false, 0.0f, false, false}, {8, true, 0.2f, true, false}, {9, true, 0.75f, false, true}};
    for (const Case& c : cases) {
        ObjectDesc a = Described("obj_a", {{3, 0, kLogCode}, {4, 1, kLogCode}, {0, 0, -1}});
        a.sprite = 7;
        a.solid = true;
        a.visible = false;
        a.persistent = true;
        a.depth = -20;
        a.mask = 2;
        a.usesPhysics = true;
        a.sensor = true;
        a.shape = 2;
        a.density = 1.5f;
        a.restitution = 0.25f;
        a.collisionGroup = -3;
        a.linearDamping = 0.5f;
        a.angularDamping = 0.125f;
        a.friction = 0.75f;
        a.awake = false;
        a.kinematic = true;
        a.shapePoints = {{1, 2}, {3, 4}, {5, 6}};
        // An entry marked not present still takes index 1, so obj_b stays at index 2.
        ObjectDesc absent;
        absent.present = false;
        ObjectDesc b = Described("obj_b");
        b.parent = 0;
        ASSERT_TRUE(Load({a, absent, b}, c.version)) << int(c.version);

        EXPECT_EQ(Object_Count(), 3) << "absent entries still count";
        EXPECT_FALSE(Object_Exists(1));
        EXPECT_STREQ(Object_GetName(1), "<undefined>");
        const CObject* o = Object_Lookup(0);
        ASSERT_NE(o, nullptr);
        EXPECT_STREQ(o->name, "obj_a");
        EXPECT_EQ(o->spriteIndex, 7);
        // Visible is missing because the object was written with visible false. CollisionsEnabled
        // and CollisionsWidened appear after the load, although the description does not ask for
        // them.
        EXPECT_EQ(o->flags, ObjectFlag::Solid | ObjectFlag::Persistent | ObjectFlag::CollisionsEnabled |
                                ObjectFlag::CollisionsWidened);
        EXPECT_EQ(o->depth, -20);
        EXPECT_EQ(o->maskIndex, 2);
        EXPECT_EQ(o->usesPhysics, c.physics) << int(c.version);
        EXPECT_EQ(o->sensor, c.physics);
        EXPECT_EQ(o->shape, c.physics ? 2 : 0);
        EXPECT_EQ(o->density, c.physics ? 1.5f : 0.0f);
        EXPECT_EQ(o->collisionGroup, c.physics ? -3 : 0);
        EXPECT_EQ(o->angularDamping, c.physics ? 0.125f : 0.0f);
        EXPECT_EQ(o->friction, c.friction) << int(c.version);
        EXPECT_EQ(o->awake, c.awake) << int(c.version);
        EXPECT_EQ(o->kinematic, c.kinematic) << int(c.version);
        // Three points are stored as six floats, so index 5 is the last y, 6.
        ASSERT_EQ(o->pointCount, c.physics ? 3 : 0);
        if (c.physics) {
            EXPECT_EQ(o->shapePoints[5], 6.0f);
        }
        // Events follow the physics part in every layout.
        ASSERT_NE(o->FindEvent(3, 0), nullptr) << int(c.version);
        EXPECT_NE(o->FindEvent(3, 0)->code, nullptr);
        // The {0, 0, -1} event gives an entry that FindEvent still returns, but with null code.
        EXPECT_EQ(o->FindEvent(0, 0)->code, nullptr) << "an entry without actions has no code";
        EXPECT_EQ(Object_Lookup(2)->parent, o);
        EXPECT_EQ(Object_Lookup(2)->FindEvent(3, 0), o->FindEvent(3, 0)) << "inherited";
        // Each version loads into an empty table.
        Object_FreeAll();
    }
}

// One object written byte by byte in the version 9 layout.
TEST_F(ObjectTableTest, HandWrittenEntryMatchesTheLayout) {
    // at() gives the byte offset of the next word that will be pushed.
    std::vector<uint32_t> words;
    auto at = [&] { return static_cast<uint32_t>(words.size() * 4); };
    // FORM header, then the OBJT chunk; offsets are from the file start.
    words = {0x4D524F46u, 0, 0x544A424Fu, 0};
    // chunk is the offset of the body, just past the chunk id and the length that is patched
    // later.
    const uint32_t chunk = at();
    words.push_back(1);      // count
    words.push_back(0);      // entry offset, patched
    const uint32_t entry = at();
    words[chunk / 4 + 1] = entry;
    // A name offset of 0 is expected to load as a null name. The sprite word has its top bit set,
    // and the test expects that bit removed, leaving sprite 5. The physics run is nine words,
    // ending in a point count of 0.
    const uint32_t fields[] = {0, 0x80000005u, 1, 0, 12, 0, 0xFFFFFFFFu, 0xFFFFFFFFu,  // name .. mask
                               0, 0, 1, 0, 0, 0, 0, 0, 0,                              // physics, no points
                               0, 1, 0};                                               // friction, awake, kinematic
    for (uint32_t f : fields) words.push_back(f);
    // Four type slots follow the count. All except Step hold offset 0, and the Step slot is
    // patched to point at the list built next.
    words.push_back(4);  // T: Create, Destroy, Alarm, Step
    const uint32_t types = at();
    for (int i = 0; i < 4; ++i) words.push_back(0);
    const uint32_t list = at();
    words[types / 4 + 3] = list;  // Step
    // The list holds one event offset. The event entry holds number 2, an action count of 1 and an
    // action offset; the action is eight zero words followed by the code index.
    words.push_back(1);
    words.push_back(at() + 4);  // event entry offset
    words.push_back(2);         // number: End Step
    words.push_back(1);         // one action
    words.push_back(at() + 4);  // action offset
    for (int i = 0; i < 8; ++i) words.push_back(0);
    words.push_back(kLogCode);
    // The chunk length counts from the body start; the file length leaves out the 8-byte file
    // header.
    words[3] = at() - chunk;
    words[1] = at() - 8;
    file_.resize(words.size() * 4);
    std::memcpy(file_.data(), words.data(), file_.size());

    // The flag is cleared first, so the check below sees the load set it.
    Object_SpriteMarkSeen = false;
    ASSERT_TRUE(LoadFile(9));
    const CObject* o = Object_Lookup(0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name, nullptr);
    EXPECT_EQ(o->spriteIndex, 5) << "the marker bit is cleared";
    EXPECT_TRUE(Object_SpriteMarkSeen);
    EXPECT_EQ(o->depth, 12);
    EXPECT_EQ(o->shape, 1);
    EXPECT_TRUE(o->awake);
    ASSERT_NE(o->FindEvent(EventType::Step, 2), nullptr);
    // Owner 0 is the object's own index, because the handler is its own and not inherited.
    EXPECT_EQ(o->FindEvent(EventType::Step, 2)->owner, 0);
}

// Counts and offsets that point past the chunk fail the load instead of
// being followed.
TEST_F(ObjectTableTest, CountsAreNotTrustedBeyondTheChunk) {
    struct Case {
        const char* what;
        std::function<void(ObjectTableTest&, uint32_t chunk, uint32_t entry)> corrupt;
    };
    // Each case damages one field of a freshly written one-object version 9 file. In that layout
    // entry + 64 is the shape point count, the last word of the physics run. After friction, awake
    // and kinematic, entry + 80 holds the event type count and the type offsets follow it.
    const Case cases[] = {
        {"object count", [](ObjectTableTest& t, uint32_t chunk, uint32_t) { t.Poke(chunk, 0x40000000u); }},
        {"event type count", [](ObjectTableTest& t, uint32_t, uint32_t entry) { t.Poke(entry + 80, 0x3FFFFFFFu); }},
        {"event count",
         [](ObjectTableTest& t, uint32_t, uint32_t entry) {
             // The fourth type slot, type 3, holds the list for the written event {3, 0}; the list
             // starts with its count.
             const uint32_t list = t.Peek(entry + 80 + 4 + 4 * 3);
             t.Poke(list, 0x10000000u);
         }},
        {"shape point count", [](ObjectTableTest& t, uint32_t, uint32_t entry) { t.Poke(entry + 64, 0x0FFFFFFFu); }},
        {"negative point count", [](ObjectTableTest& t, uint32_t, uint32_t entry) { t.Poke(entry + 64, 0xFFFFFFFFu); }},
        {"entry offset", [](ObjectTableTest& t, uint32_t chunk, uint32_t) { t.Poke(chunk + 4, 4); }},
        {"action offset",
         [](ObjectTableTest& t, uint32_t, uint32_t entry) {
             // The first event offset is at list + 4; within the event entry, +8 is the action
             // offset, after the number and the action count.
             const uint32_t list = t.Peek(entry + 80 + 4 + 4 * 3);
             const uint32_t ev = t.Peek(list + 4);
             t.Poke(ev + 8, 0xFFFFFF00u);
         }},
    };
    // Each case writes a new file, so each corruption stands alone.
    for (const Case& c : cases) {
        gamepack::FormWriter w;
        gamepack::WriteOBJT(w, {Described("obj_a", {{3, 0, kLogCode}})}, 9);
        file_ = w.Finish();
        const uint32_t chunk = ChunkStart();
        c.corrupt(*this, chunk, Peek(chunk + 4));
        EXPECT_FALSE(LoadFile(9)) << c.what;
        // A failed load leaves no objects behind.
        EXPECT_EQ(Object_Count(), 0) << c.what;
    }
}

TEST_F(ObjectTableTest, ParentsPassHandlersDownNearestFirst) {
    // 0 grandparent, 1 parent, 2 child, 3 grandchild; 4 has no parent.
    AddObject(0, -1, {{EventType::Create, 0}, {EventType::Step, 0}, {EventType::Draw, 0}});
    // The arguments are index, parent index and the object's own handlers.
    AddObject(1, 0, {{EventType::Create, 0}, {EventType::Alarm, 3}});
    AddObject(2, 1, {{EventType::Draw, 0}});
    AddObject(3, 2);
    // Parent 100000 lies outside 0..99999, so the object gets no parent.
    AddObject(4, 100000, {{EventType::Step, 0}});
    Prepare();
    const struct {
        int32_t object, type, number, owner;  // owner -1: no handler
    } cases[] = {
        {1, EventType::Step, 0, 0},   {2, EventType::Step, 0, 0},  {3, EventType::Step, 0, 0},
        {2, EventType::Create, 0, 1}, {3, EventType::Create, 0, 1}, {0, EventType::Create, 0, 0},
        {3, EventType::Draw, 0, 2},   {1, EventType::Draw, 0, 0},  {3, EventType::Alarm, 3, 1},
        {0, EventType::Alarm, 3, -1}, {4, EventType::Create, 0, -1}, {4, EventType::Step, 0, 4},
    };
    for (const auto& c : cases) {
        int32_t owner = -99;
        // owner is preset to -99 so the test can see that Object_FindEvent always writes it.
        const CEvent* e = Object_FindEvent(Object_Lookup(c.object), c.type, c.number, &owner);
        if (c.owner < 0) {
            EXPECT_EQ(e, nullptr) << c.object << " " << c.type;
            EXPECT_EQ(owner, c.object) << "no handler: the object's own index";
        } else {
            ASSERT_NE(e, nullptr) << c.object << " " << c.type;
            EXPECT_EQ(e->owner, c.owner) << c.object << " " << c.type;
            EXPECT_EQ(owner, c.owner);
        }
    }
    EXPECT_EQ(Object_Lookup(3)->FindOwnEvent(EventType::Create, 0), nullptr);
    EXPECT_NE(Object_Lookup(2)->FindOwnEvent(EventType::Draw, 0), nullptr);
    EXPECT_TRUE(Object_Lookup(3)->HasAncestor(0));
    EXPECT_FALSE(Object_Lookup(0)->HasAncestor(3));
    EXPECT_EQ(Object_Lookup(4)->parent, nullptr) << "parent index outside 0..99999";

    // Object 3 owns no handlers, so removing the inherited ones empties it; InheritEvents then
    // refills it from the nearest ancestor that has each one.
    Object_Lookup(3)->RemoveInheritedEvents();
    EXPECT_EQ(Object_Lookup(3)->events.Count(), 0u);
    Object_Lookup(3)->InheritEvents();
    EXPECT_EQ(Object_Lookup(3)->FindEvent(EventType::Draw, 0)->owner, 2);
}

TEST_F(ObjectTableTest, ParentCyclesEndEveryWalk) {
    AddObject(0, 1, {{EventType::Step, 0}});
    AddObject(1, 0, {{EventType::Draw, 0}});
    Prepare();
    // After Prepare at least one link of the 0 <-> 1 cycle must be gone.
    EXPECT_TRUE(Object_Lookup(0)->parent == nullptr || Object_Lookup(1)->parent == nullptr);
    EXPECT_TRUE(Object_Lookup(0)->HasEvent(EventType::Draw, 0));
    // Asking for an ancestor outside the former cycle must return, not walk round it forever.
    EXPECT_FALSE(Object_Lookup(0)->HasAncestor(5));
}

// A collision handler covers the descendants of the object it names, unless a
// more specific handler covers a subtree.
TEST_F(ObjectTableTest, CollisionHandlersWidenToDescendants) {
    // P 1 with children C1 2 and C2 3; D 4 is C2's child. A 0 collides with
    // P; E 5 collides with P and has its own handler for C2; F 6 is A's child.
    AddObject(0, -1, {{EventType::Collision, 1}});
    // The widening is expected to reach any depth: D, a grandchild of P, is included.
    AddObject(1);
    AddObject(2, 1);
    AddObject(3, 1);
    AddObject(4, 3);
    AddObject(5, -1, {{EventType::Collision, 1}, {EventType::Collision, 3}});
    AddObject(6, 0);
    Prepare();
    const CObject* a = Object_Lookup(0);
    const CEvent* withP = a->FindEvent(EventType::Collision, 1);
    for (int32_t other : {2, 3, 4}) EXPECT_EQ(a->FindEvent(EventType::Collision, other), withP) << other;
    const CObject* e = Object_Lookup(5);
    const CEvent* eWithC2 = e->FindEvent(EventType::Collision, 3);
    // E's handler for C2 is a separate entry from its handler for P.
    EXPECT_NE(eWithC2, e->FindEvent(EventType::Collision, 1));
    EXPECT_EQ(e->FindEvent(EventType::Collision, 4), eWithC2) << "D takes the more specific handler";
    EXPECT_EQ(e->FindEvent(EventType::Collision, 2), e->FindEvent(EventType::Collision, 1));
    for (int32_t other : {1, 2, 3, 4}) {
        EXPECT_EQ(Object_Lookup(6)->FindEvent(EventType::Collision, other), withP) << "a child takes them too";
    }
    // Object 0 is flagged once its collision handlers have been widened.
    EXPECT_TRUE(a->flags & ObjectFlag::CollisionsWidened);
}

TEST_F(ObjectTableTest, EventListsHoldTheListedRangesOnly) {
    AddObject(0, -1, {{EventType::Keyboard, 65}, {EventType::KeyPress, 200}, {EventType::Step, 1}});
    AddObject(1, 0, {{EventType::Collision, 0}, {EventType::Draw, 77}, {EventType::Other, 129}});
    AddObject(2, -1, {{EventType::Alarm, 12}, {EventType::CleanUp, 0}});
    Prepare();
    // Each list holds the objects with a handler for that type and number, whether it is their own
    // or inherited. The types that appear only with an empty list here (collision, other 129,
    // clean up) get no list, even when an object has a handler.
    const struct {
        int32_t type, number;
        std::vector<int32_t> objects;
    } cases[] = {
        // Key codes up to 255 are listed: F12 (129) and the left and right
        // modifier keys (160 to 165) have handlers that must run.
        {EventType::Keyboard, 65, {0, 1}},  {EventType::KeyPress, 200, {0, 1}}, {EventType::Step, 1, {0, 1}},
        {EventType::Collision, 0, {}},      {EventType::Draw, 77, {1}},      {EventType::Other, 129, {}},
        {EventType::Alarm, 12, {2}},        {EventType::CleanUp, 0, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(Object_EventList(c.type, c.number), c.objects) << c.type << "/" << c.number;
}

TEST_F(ObjectTableTest, CollisionPairsOrFlagsByTheIndexOption) {
    // Rebuilds the table from nothing, so each option setting gets its own Prepare.
    auto build = [&] {
        Object_FreeAll();
        AddObject(0, -1, {{EventType::Collision, 2}, {EventType::Collision, 0}});
        AddObject(1);
        AddObject(2, -1, {{EventType::Collision, 0}});
        Prepare();
    };
    g_CollisionIndexOption = false;
    build();
    // Object 2's handler for 0 and object 0's handler for 2 together make the single pair {0, 2}.
    const auto& pairs = Object_CollisionPairs();
    ASSERT_EQ(pairs.size(), 2u) << "{0,0} and {0,2} once each";
    EXPECT_EQ(pairs[0].objectA, 0);
    EXPECT_EQ(pairs[0].objectB, 0);
    EXPECT_EQ(pairs[1].objectB, 2);
    EXPECT_FALSE(Object_Lookup(0)->flags & ObjectFlag::InCollisionPair);

    g_CollisionIndexOption = true;
    // With the index option on and no feature bits, no pairs are listed; the objects in a pair
    // carry a flag instead, and object 1, in no pair, has none.
    Header_StateForLoad().header.featureBits = 0;
    build();
    EXPECT_TRUE(Object_CollisionPairs().empty());
    EXPECT_TRUE(Object_Lookup(0)->flags & ObjectFlag::InCollisionPair);
    EXPECT_TRUE(Object_Lookup(2)->flags & ObjectFlag::InCollisionPair);
    EXPECT_FALSE(Object_Lookup(1)->flags & ObjectFlag::InCollisionPair);

    // With the index option still on, setting this header bit brings the pair list back.
    Header_StateForLoad().header.featureBits = 1ull << 57;  // the header asks for the list
    build();
    EXPECT_EQ(Object_CollisionPairs().size(), 2u);
}

TEST_F(ObjectTableTest, AddNamesAndDeleteUnbinds) {
    // The fixture's objects are named obj0 to obj39, and Object_Add takes the next free index.
    for (int32_t i = 0; i < 40; ++i) AddObject(i);
    EXPECT_EQ(Object_Add(), 40);
    EXPECT_STREQ(Object_GetName(40), "__newobject40");
    EXPECT_EQ(Object_FindByName("__newobject40"), 40);
    EXPECT_EQ(Object_FindByName("obj7"), 7);
    // No object 77 exists, so the name lookup answers -1.
    EXPECT_EQ(Object_FindByName("obj77"), -1);

    // Deleting a parent: its instances are unbound and its child keeps no
    // handler the parent defined.
    Object_FreeAll();
    AddObject(0, -1, {{EventType::Step, 0}});
    AddObject(1, 0);
    Prepare();
    CInstance* mine = Make(0);
    CInstance* childs = Make(1);
    ASSERT_NE(Object_Lookup(1)->FindEvent(EventType::Step, 0), nullptr);
    // Deleting the same index a second time reports failure.
    EXPECT_TRUE(Object_Delete(0));
    EXPECT_FALSE(Object_Delete(0));
    EXPECT_EQ(mine->object, nullptr);
    EXPECT_EQ(mine->objectIndex, 0) << "the index stays";
    EXPECT_EQ(Object_Lookup(1)->FindEvent(EventType::Step, 0), nullptr);
    EXPECT_EQ(Object_Lookup(1)->parent, nullptr);
    // The child instance's with-children chain now starts at its own object; there is no node left
    // for the deleted parent.
    EXPECT_EQ(childs->withChildrenNodes->owner, Object_Lookup(1)) << "only its own object's list is left";
    EXPECT_EQ(Object_EventList(EventType::Step, 0), std::vector<int32_t>{});

    // Neither an instance bound outside the lists nor one that is leaving the
    // object keeps pointing at it.
    AddObject(2);
    AddObject(3);
    // This instance is only in the id map, not in any object's instance list, yet deleting object
    // 2 must still clear its object.
    auto* unlisted = new CInstance(nextId_++, 2, false, 0, 0);
    Instance_AddToIdMap(unlisted);
    CInstance* leaving = Make(2);
    // While it changes object, oldObject keeps pointing at object 2 until MoveToActiveList runs.
    leaving->ChangeObject(3);
    ASSERT_EQ(leaving->oldObject, Object_Lookup(2));
    EXPECT_TRUE(Object_Delete(2));
    EXPECT_EQ(unlisted->object, nullptr);
    EXPECT_EQ(leaving->oldObject, nullptr);
    EXPECT_EQ(leaving->object, Object_Lookup(3));
    // After the delete the move still links it into object 3's list.
    leaving->MoveToActiveList();
    EXPECT_EQ(Object_Lookup(3)->firstInstance, leaving);
    // The test created this instance with new, so the test deletes it.
    delete unlisted;
}

// A map with capacity 8 still holds five entries; the sixth insertion grows it to 16.
TEST_F(ObjectTableTest, EventMapDoublesOnTheSixthInsertion) {
    CObject* o = AddObject(0);
    for (int32_t n = 0; n < 5; ++n) o->AddEvent(EventType::Alarm, n, new CEvent());
    EXPECT_EQ(o->events.Capacity(), 8u);
    o->AddEvent(EventType::Alarm, 5, new CEvent());
    EXPECT_EQ(o->events.Capacity(), 16u);
    for (int32_t n = 0; n < 6; ++n) EXPECT_NE(o->FindEvent(EventType::Alarm, n), nullptr) << n;
    // The expected key is all bits set.
    EXPECT_EQ(Event_Key(4, -1), ~0ull) << "a negative number fills the upper half";
}

}  // namespace

}  // namespace instance_object_table_test
