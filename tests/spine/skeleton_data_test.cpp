/*
 * Tests for the Spine runtime's data records: what freshly created bones, slots, constraints and
 * events hold, how a skeleton's finds match names, how a skin's hash table files and returns
 * attachments, and how skin swaps and slot attachment changes reset a slot's time and deform.
 * Records are built and linked by hand, then handed to a container whose dispose frees them. Each
 * test ends by expecting the counting allocator's live-block count back at zero, so any block a
 * dispose leaves behind fails it. The slot tests use a stack-built skeleton, so only attachments
 * and skins go through the allocator.
 */
#include "engine/spine/runtime/skeleton_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/event.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/transform_constraint_data.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_skeleton_data_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// Every allocation made through the runtime's allocator in a test is counted in g_LiveBlocks.
class SpineSkeletonData : public CountingAllocTest {};

// The attachment returned is owned by whoever it is handed to: a skin disposes what it holds,
// anything else the test disposes itself.
Attachment* Region(const char* name) { return RegionAttachment_Create(name); }

// Every bucket entry of a skin, as (slot index, name) pairs, head first.
std::vector<std::pair<int32_t, std::string>> Bucket(const Skin* skin, int32_t bucket) {
    // Walks the bucket's singly linked list through next, so entries come out head first, which is
    // the order the asserts below rely on.
    std::vector<std::pair<int32_t, std::string>> entries;
    for (const SkinHashNode* node = skin->buckets[bucket]; node; node = node->next)
        entries.emplace_back(node->entry->slotIndex, node->entry->name);
    return entries;
}

TEST_F(SpineSkeletonData, NewRecordsStartFromTheirDefaults) {
    BoneData* root = BoneData_Create(0, "root", nullptr);
    BoneData* arm = BoneData_Create(1, "arm", root);
    EXPECT_STREQ(arm->name, "arm");
    EXPECT_EQ(arm->parent, root);
    EXPECT_EQ(arm->scaleX, 1);
    EXPECT_EQ(arm->scaleY, 1);
    EXPECT_EQ(arm->rotation, 0);
    EXPECT_EQ(arm->transformMode, TransformMode::Normal);

    SlotData* slot = SlotData_Create(3, "hand", arm);
    EXPECT_EQ(slot->index, 3);
    EXPECT_EQ(slot->boneData, arm);
    EXPECT_EQ(slot->color.r, 1);
    EXPECT_EQ(slot->color.a, 1);
    EXPECT_EQ(slot->darkColor, nullptr);
    EXPECT_EQ(slot->attachmentName, nullptr);
    EXPECT_EQ(slot->blendMode, BlendMode::Normal);
    // Setting a name replaces the earlier copy and nullptr clears it; "open" is set once more so
    // the slot holds a copy for SkeletonData_Dispose to free.
    SlotData_SetAttachmentName(slot, "fist");
    SlotData_SetAttachmentName(slot, "open");
    EXPECT_STREQ(slot->attachmentName, "open");
    SlotData_SetAttachmentName(slot, nullptr);
    EXPECT_EQ(slot->attachmentName, nullptr);
    SlotData_SetAttachmentName(slot, "open");
    // Given a dark colour so that disposing the slot has to free it as well.
    slot->darkColor = Color_Create();

    IkConstraintData* ik = IkConstraintData_Create("reach");
    EXPECT_EQ(ik->bendDirection, 1);
    EXPECT_EQ(ik->mix, 1);
    EXPECT_EQ(ik->compress, 0);
    PathConstraintData* path = PathConstraintData_Create("follow");
    EXPECT_EQ(path->positionMode, PositionMode::Fixed);
    EXPECT_EQ(path->spacingMode, SpacingMode::Length);
    EXPECT_EQ(path->rotateMode, RotateMode::Tangent);
    EXPECT_EQ(path->rotateMix, 0);
    EXPECT_EQ(path->translateMix, 0);
    TransformConstraintData* transform = TransformConstraintData_Create("copy");
    EXPECT_EQ(transform->rotateMix, 0);
    EXPECT_EQ(transform->offsetScaleX, 0);

    EventData* eventData = EventData_Create("step");
    EXPECT_EQ(eventData->intValue, 0);
    EXPECT_EQ(eventData->stringValue, nullptr);
    // Copied strings are owned by the event data, so the data's dispose must release both.
    eventData->stringValue = SPINE_COPY_STRING("left");
    eventData->audioPath = SPINE_COPY_STRING("step.ogg");
    Event* event = Event_Create(1.5f, eventData);
    EXPECT_EQ(event->data, eventData);
    EXPECT_EQ(event->time, 1.5f);
    // A new event does not take the data's string; its own copy below is freed by Event_Dispose.
    EXPECT_EQ(event->stringValue, nullptr);
    event->stringValue = SPINE_COPY_STRING("right");
    Event_Dispose(event);

    // A container takes what it is given: the data disposes every record,
    // including the constraints' bone arrays and the slot's dark colour.
    SkeletonData* data = SkeletonData_Create();
    EXPECT_EQ(data->bonesCount, 0);
    EXPECT_EQ(data->bones, nullptr);
    data->bonesCount = 2;
    data->bones = SPINE_MALLOC(BoneData*, 2);
    data->bones[0] = root;
    data->bones[1] = arm;
    data->slotsCount = 1;
    data->slots = SPINE_MALLOC(SlotData*, 1);
    data->slots[0] = slot;
    data->eventsCount = 1;
    data->events = SPINE_MALLOC(EventData*, 1);
    data->events[0] = eventData;
    // root and arm are listed both in data->bones and in the constraints' bone arrays; the test
    // still expects the count to reach zero after the single dispose below.
    ik->bonesCount = 2;
    ik->bones = SPINE_MALLOC(BoneData*, 2);
    ik->bones[0] = root;
    ik->bones[1] = arm;
    data->ikConstraintsCount = 1;
    data->ikConstraints = SPINE_MALLOC(IkConstraintData*, 1);
    data->ikConstraints[0] = ik;
    transform->bonesCount = 1;
    transform->bones = SPINE_MALLOC(BoneData*, 1);
    transform->bones[0] = arm;
    data->transformConstraintsCount = 1;
    data->transformConstraints = SPINE_MALLOC(TransformConstraintData*, 1);
    data->transformConstraints[0] = transform;
    data->pathConstraintsCount = 1;
    data->pathConstraints = SPINE_MALLOC(PathConstraintData*, 1);
    data->pathConstraints[0] = path;
    // The version and hash strings are freed with the data too.
    data->version = SPINE_COPY_STRING("3.8");
    data->hash = SPINE_COPY_STRING("abc");
    SkeletonData_Dispose(data);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineSkeletonData, FindsTakeTheFirstExactNameOrReportMissing) {
    SkeletonData* data = SkeletonData_Create();
    const char* boneNames[] = {"root", "twin", "Twin", "twin"};
    data->bonesCount = 4;
    data->bones = SPINE_MALLOC(BoneData*, 4);
    // Every bone after the first gets root as parent; "twin" appears at 1 and 3 to show which
    // match wins.
    for (int32_t i = 0; i < 4; ++i) data->bones[i] = BoneData_Create(i, boneNames[i], i ? data->bones[0] : nullptr);
    data->slotsCount = 2;
    data->slots = SPINE_MALLOC(SlotData*, 2);
    data->slots[0] = SlotData_Create(0, "body", data->bones[0]);
    // Both slots are named "body", so the slot find must return index 0.
    data->slots[1] = SlotData_Create(1, "body", data->bones[1]);
    data->skinsCount = 2;
    data->skins = SPINE_MALLOC(Skin*, 2);
    data->skins[0] = Skin_Create("default");
    data->skins[1] = Skin_Create("armour");
    data->defaultSkin = data->skins[0];
    data->eventsCount = 1;
    data->events = SPINE_MALLOC(EventData*, 1);
    data->events[0] = EventData_Create("hit");
    data->ikConstraintsCount = 1;
    data->ikConstraints = SPINE_MALLOC(IkConstraintData*, 1);
    data->ikConstraints[0] = IkConstraintData_Create("reach");
    data->transformConstraintsCount = 1;
    data->transformConstraints = SPINE_MALLOC(TransformConstraintData*, 1);
    data->transformConstraints[0] = TransformConstraintData_Create("copy");
    data->pathConstraintsCount = 1;
    data->pathConstraints = SPINE_MALLOC(PathConstraintData*, 1);
    data->pathConstraints[0] = PathConstraintData_Create("follow");

    // Matching is exact and case-sensitive: "twin" gives the first of its two entries, "TWIN" and
    // the prefix "twi" give -1.
    EXPECT_EQ(SkeletonData_FindBoneIndex(data, "twin"), 1);
    EXPECT_EQ(SkeletonData_FindBoneIndex(data, "Twin"), 2);
    EXPECT_EQ(SkeletonData_FindBoneIndex(data, "TWIN"), -1);
    EXPECT_EQ(SkeletonData_FindBoneIndex(data, "twi"), -1);
    EXPECT_EQ(SkeletonData_FindBone(data, "twin"), data->bones[1]);
    EXPECT_EQ(SkeletonData_FindBone(data, "tail"), nullptr);
    EXPECT_EQ(SkeletonData_FindSlotIndex(data, "body"), 0);
    EXPECT_EQ(SkeletonData_FindSlotIndex(data, "head"), -1);
    EXPECT_EQ(SkeletonData_FindSlot(data, "body"), data->slots[0]);
    EXPECT_EQ(SkeletonData_FindSkin(data, "armour"), data->skins[1]);
    EXPECT_EQ(SkeletonData_FindSkin(data, "Armour"), nullptr);
    EXPECT_EQ(SkeletonData_FindEvent(data, "hit"), data->events[0]);
    EXPECT_EQ(SkeletonData_FindEvent(data, "miss"), nullptr);
    // No animations were added, so every animation find reports missing.
    EXPECT_EQ(SkeletonData_FindAnimation(data, "walk"), nullptr);
    EXPECT_EQ(SkeletonData_FindIkConstraint(data, "reach"), data->ikConstraints[0]);
    // Each find searches only its own kind: the transform constraint's name is not found among the
    // IK constraints.
    EXPECT_EQ(SkeletonData_FindIkConstraint(data, "copy"), nullptr);
    EXPECT_EQ(SkeletonData_FindTransformConstraint(data, "copy"), data->transformConstraints[0]);
    EXPECT_EQ(SkeletonData_FindPathConstraint(data, "follow"), data->pathConstraints[0]);
    EXPECT_EQ(SkeletonData_FindPathConstraint(data, "reach"), nullptr);
    SkeletonData_Dispose(data);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// Skin entries are chained per bucket by slot index, newest at the head.
TEST_F(SpineSkeletonData, SkinTableBucketsBySlotIndexAndFindsTheNewestOfAKey) {
    Skin* skin = Skin_Create("default");
    Attachment* slot5 = Region("a");
    Attachment* slot105 = Region("a");
    Attachment* unknownSlot = Region("a");
    Skin_AddAttachment(skin, 5, "a", slot5);
    Skin_AddAttachment(skin, 105, "a", slot105);
    Skin_AddAttachment(skin, -1, "a", unknownSlot);
    // Slots 5 and 105 share bucket 5, with 105 added later at its head; slot -1 lands in bucket
    // 95.
    EXPECT_EQ(Bucket(skin, 5), (std::vector<std::pair<int32_t, std::string>>{{105, "a"}, {5, "a"}}));
    EXPECT_EQ(Bucket(skin, 95), (std::vector<std::pair<int32_t, std::string>>{{-1, "a"}}));
    EXPECT_EQ(Skin_GetAttachment(skin, 105, "a"), slot105);
    EXPECT_EQ(Skin_GetAttachment(skin, 5, "a"), slot5);
    // Sharing a bucket is not a match: slot 95 misses the slot -1 entry because the slot index is
    // compared too.
    EXPECT_EQ(Skin_GetAttachment(skin, 95, "a"), nullptr);
    // Names compare case-sensitively.
    EXPECT_EQ(Skin_GetAttachment(skin, 5, "A"), nullptr);
    EXPECT_EQ(Skin_GetAttachment(skin, 6, "a"), nullptr);

    // A second attachment under the same key is kept; lookups see the newer.
    Attachment* newer = Region("a");
    // The older entry for (5, "a") stays in the chain and is freed with the skin; the new one goes
    // ahead of it, so lookups stop there.
    Skin_AddAttachment(skin, 5, "a", newer);
    EXPECT_EQ(Skin_GetAttachment(skin, 5, "a"), newer);

    // Names by position count only the slot's entries, newest first.
    Skin_AddAttachment(skin, 2, "a", Region("a"));
    // An entry of slot 3 sits between those of slot 2 and must not count towards slot 2's
    // positions.
    Skin_AddAttachment(skin, 3, "x", Region("x"));
    Skin_AddAttachment(skin, 2, "b", Region("b"));
    // Slot 2 holds "b" (newest) at 0 and "a" at 1; position 2 is past its end. For slot 5,
    // position 1 is the older "a", and slot 7 has no entries.
    EXPECT_STREQ(Skin_GetAttachmentName(skin, 2, 0), "b");
    EXPECT_STREQ(Skin_GetAttachmentName(skin, 2, 1), "a");
    EXPECT_EQ(Skin_GetAttachmentName(skin, 2, 2), nullptr);
    EXPECT_STREQ(Skin_GetAttachmentName(skin, 5, 1), "a");
    EXPECT_EQ(Skin_GetAttachmentName(skin, 7, 0), nullptr);

    // The skin disposes its entries, their attachments and every node.
    Skin_Dispose(skin);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// A skeleton of one bone and three slots, built by hand.
struct HandSkeleton {
    // Plain members on the stack: nothing here goes through the counting allocator, so only
    // attachments affect the live count.
    Skeleton skeleton{};
    Bone bone{};
    Slot slots[3]{};
    // skeleton.slots is an array of Slot pointers, so these point into slots.
    Slot* slotRefs[3];
    HandSkeleton() {
        // Slots reach the skeleton's time through their bone, which is how a changed attachment
        // gets attachmentTime 2.5.
        bone.skeleton = &skeleton;
        skeleton.time = 2.5f;
        for (int32_t i = 0; i < 3; ++i) {
            slots[i].bone = &bone;
            slotRefs[i] = &slots[i];
        }
        skeleton.slotsCount = 3;
        skeleton.slots = slotRefs;
    }
};

TEST_F(SpineSkeletonData, AttachAllSwapsOnlySlotsShowingTheOldSkinsAttachment) {
    Skin* oldSkin = Skin_Create("old");
    Skin* newSkin = Skin_Create("new");
    Attachment* oldHead = Region("head");
    Attachment* oldHand = Region("hand");
    Attachment* oldFoot = Region("foot");
    Skin_AddAttachment(oldSkin, 0, "head", oldHead);
    Skin_AddAttachment(oldSkin, 1, "hand", oldHand);
    Skin_AddAttachment(oldSkin, 2, "foot", oldFoot);
    // Slot indices 7 and -1 have no slot in the three-slot skeleton, so attaching all must pass
    // over their entries.
    Skin_AddAttachment(oldSkin, 7, "tail", Region("tail"));  // a slot the skeleton lacks
    Skin_AddAttachment(oldSkin, -1, "wing", Region("wing"));
    Attachment* newHead = Region("head");
    Attachment* newHand = Region("hand");
    Skin_AddAttachment(newSkin, 0, "head", newHead);
    Skin_AddAttachment(newSkin, 1, "hand", newHand);
    Skin_AddAttachment(newSkin, 7, "tail", Region("tail"));
    Skin_AddAttachment(newSkin, -1, "wing", Region("wing"));

    HandSkeleton hand;
    Attachment* animated = Region("animated");
    // Only a slot showing exactly the old skin's attachment for its index and name is replaced,
    // and only when the new skin has that key.
    hand.slots[0].attachment = oldHead;  // the old skin's: swapped
    hand.slots[0].deformCount = 4;
    hand.slots[1].attachment = animated;  // set by an animation: kept
    hand.slots[2].attachment = oldFoot;   // the new skin has no foot: kept
    Skin_AttachAll(newSkin, &hand.skeleton, oldSkin);
    EXPECT_EQ(hand.slots[0].attachment, newHead);
    EXPECT_EQ(hand.slots[0].attachmentTime, 2.5f);
    // The swap goes through the slot's attachment change: time is taken from the skeleton and the
    // deform is cleared.
    EXPECT_EQ(hand.slots[0].deformCount, 0);
    EXPECT_EQ(hand.slots[1].attachment, animated);
    EXPECT_EQ(hand.slots[2].attachment, oldFoot);

    // The animated attachment belongs to no skin, so the test frees it; each skin frees its own
    // entries.
    Attachment_Dispose(animated);
    Skin_Dispose(oldSkin);
    Skin_Dispose(newSkin);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// Slot_SetAttachment with the attachment already shown returns without touching time or deform;
// any other value, nullptr included, resets both.
TEST_F(SpineSkeletonData, SettingTheShownAttachmentAgainKeepsItsTimeAndDeform) {
    HandSkeleton hand;
    Slot& slot = hand.slots[0];
    Attachment* a = Region("a");
    slot.attachment = a;
    slot.attachmentTime = 1.0f;
    slot.deformCount = 6;
    Slot_SetAttachment(&slot, a);
    EXPECT_EQ(slot.attachmentTime, 1.0f);
    EXPECT_EQ(slot.deformCount, 6);
    Slot_SetAttachment(&slot, nullptr);
    EXPECT_EQ(slot.attachment, nullptr);
    EXPECT_EQ(slot.attachmentTime, 2.5f);
    EXPECT_EQ(slot.deformCount, 0);
    // The slot does not own its attachment, so it is disposed here.
    Attachment_Dispose(a);
    EXPECT_EQ(g_LiveBlocks, 0);
}

}  // namespace

}  // namespace spine_skeleton_data_test
