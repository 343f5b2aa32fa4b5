// A small skeleton for the animation tests, made by hand: skeleton data with
// two bones, four slots, one constraint of each kind, a default skin with
// region and mesh attachments and two events, and a posed skeleton over it
// whose records live in the rig (only the data is made through the runtime).
#pragma once

#include <cstring>
#include <vector>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/color.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/path_constraint.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/transform_constraint.h"
#include "engine/spine/runtime/transform_constraint_data.h"

namespace spine_animation_rig {

// Unweighted mesh of four vertices: (0, 0) (10, 0) (10, 10) (0, 10).
inline const float kMeshVertices[8] = {0, 0, 10, 0, 10, 10, 0, 10};

// Builds a small skeleton by hand, plus a posed skeleton over it, for the animation tests to use.
// MakeMesh fills a mesh attachment from a flat float array, setting both the vertex count and
// worldVerticesLength to count, which suits an unweighted mesh. MakeData allocates the skeleton
// data with the runtime's create calls and SPINE_MALLOC, wiring two bones, four slots, one default
// skin, one constraint of each kind and two events. Rig lays out bones, slots, dark colours and
// constraints in its own members and points the Skeleton's arrays at them, so a Rig cannot be
// copied and must stay where it is while the skeleton is in use. ToSetup restores the setup pose
// and can be called again at any time.
inline MeshAttachment* MakeMesh(const char* name, const float* vertices, int32_t count) {
    MeshAttachment* mesh = MeshAttachment_Create(name);
    mesh->verticesCount = count;
    mesh->vertices = SPINE_MALLOC(float, count);
    std::memcpy(mesh->vertices, vertices, sizeof(float) * count);
    mesh->worldVerticesLength = count;
    return mesh;
}

inline SkeletonData* MakeData() {
    SkeletonData* data = SkeletonData_Create();
    data->bonesCount = 2;
    data->bones = SPINE_MALLOC(BoneData*, 2);
    data->bones[0] = BoneData_Create(0, "root", nullptr);
    BoneData* arm = data->bones[1] = BoneData_Create(1, "arm", data->bones[0]);
    // Every transform field has a non-identity value, and the scaleY of -1 makes the arm mirrored.
    arm->rotation = 10, arm->x = 1, arm->y = 2, arm->scaleX = 2, arm->scaleY = -1, arm->shearX = 3, arm->shearY = 4;

    const char* slotNames[4] = {"A", "B", "C", "D"};
    data->slotsCount = 4;
    data->slots = SPINE_MALLOC(SlotData*, 4);
    // i % 2 puts slots A and C on root and slots B and D on arm.
    for (int32_t i = 0; i < 4; ++i) data->slots[i] = SlotData_Create(i, slotNames[i], data->bones[i % 2]);
    // Only slot A has a setup attachment name and a dark colour; the other slots start with
    // neither.
    SlotData_SetAttachmentName(data->slots[0], "head");
    Color_SetFromFloats(&data->slots[0]->color, 0.5f, 0.5f, 0.5f, 1);
    data->slots[0]->darkColor = Color_Create();
    Color_SetFromFloats(data->slots[0]->darkColor, 0.25f, 0.25f, 0.25f, 1);

    Skin* skin = Skin_Create("default");
    Skin_AddAttachment(skin, 0, "head", RegionAttachment_Create("head"));
    Skin_AddAttachment(skin, 0, "head2", RegionAttachment_Create("head2"));
    MeshAttachment* mesh = MakeMesh("mesh", kMeshVertices, 8);
    Skin_AddAttachment(skin, 1, "mesh", mesh);
    MeshAttachment* linked = MeshAttachment_Create("linked");
    MeshAttachment_SetParentMesh(linked, mesh);
    // inheritDeform is set only on linked; loner never sets it.
    linked->inheritDeform = 1;
    Skin_AddAttachment(skin, 1, "linked", linked);
    MeshAttachment* loner = MeshAttachment_Create("loner");
    MeshAttachment_SetParentMesh(loner, mesh);
    Skin_AddAttachment(skin, 1, "loner", loner);  // linked, but keeps its own deforms
    // Weighted: two vertices, one influence each: {1, bone 0}, {1, bone 1}.
    const float weighted[6] = {5, 6, 1, 7, 8, 1};
    MeshAttachment* wmesh = MakeMesh("wmesh", weighted, 6);
    // bones lists, for each vertex, its influence count and then its bone indices: {1, 0} for the
    // first vertex and {1, 1} for the second, matching the x, y, weight triples above.
    wmesh->bonesCount = 4;
    wmesh->bones = SPINE_MALLOC(int32_t, 4);
    const int32_t bones[4] = {1, 0, 1, 1};
    std::memcpy(wmesh->bones, bones, sizeof bones);
    // Two vertices times two world coordinates give 4, replacing the 6 raw floats that MakeMesh
    // set.
    wmesh->worldVerticesLength = 4;
    Skin_AddAttachment(skin, 2, "wmesh", wmesh);
    data->skinsCount = 1;
    data->skins = SPINE_MALLOC(Skin*, 1);
    data->skins[0] = skin;
    // The single skin is also the default skin, the one ToSetup and Find look attachments up in.
    data->defaultSkin = skin;

    data->ikConstraintsCount = 1;
    data->ikConstraints = SPINE_MALLOC(IkConstraintData*, 1);
    IkConstraintData* ik = data->ikConstraints[0] = IkConstraintData_Create("ik");
    // ToSetup copies these setup values into the posed constraints.
    ik->mix = 0.5f, ik->bendDirection = 1, ik->compress = 0, ik->stretch = 1;
    data->transformConstraintsCount = 1;
    data->transformConstraints = SPINE_MALLOC(TransformConstraintData*, 1);
    TransformConstraintData* tc = data->transformConstraints[0] = TransformConstraintData_Create("tc");
    tc->rotateMix = 1, tc->translateMix = 0.5f, tc->scaleMix = 0.25f, tc->shearMix = 0;
    data->pathConstraintsCount = 1;
    data->pathConstraints = SPINE_MALLOC(PathConstraintData*, 1);
    PathConstraintData* pc = data->pathConstraints[0] = PathConstraintData_Create("pc");
    pc->position = 4, pc->spacing = 2, pc->rotateMix = 1, pc->translateMix = 1;
    pc->positionMode = PositionMode::Fixed, pc->spacingMode = SpacingMode::Percent;

    data->eventsCount = 2;
    data->events = SPINE_MALLOC(EventData*, 2);
    EventData* step = data->events[0] = EventData_Create("step");
    // The first event carries int, float and string values; the second has only an audio path.
    step->intValue = 7, step->floatValue = 1.5f, step->stringValue = SPINE_COPY_STRING("left");
    EventData* boom = data->events[1] = EventData_Create("boom");
    boom->audioPath = SPINE_COPY_STRING("boom.ogg");
    return data;
}

// A posed skeleton over data (which it does not own), at the setup pose.
struct Rig {
    // Not owned: it comes from MakeData and must outlive the Rig, whose bones, slots and
    // constraints all point into it.
    SkeletonData* data;
    Skeleton skeleton{};
    // Sized once in the constructor and never resized, so the element addresses held in bonePtrs,
    // the slots and the skeleton stay valid.
    std::vector<Bone> bones;
    std::vector<Bone*> bonePtrs;
    std::vector<Slot> slots;
    std::vector<Slot*> slotPtrs, drawOrder;
    // One entry per slot, but only slots whose data has a dark colour point at theirs.
    std::vector<Color> darkColors;
    IkConstraint ik{};
    TransformConstraint tc{};
    PathConstraint pc{};
    // Each of these acts as a one-element array, because the skeleton holds arrays of constraint
    // pointers.
    IkConstraint* ikPtr = &ik;
    TransformConstraint* tcPtr = &tc;
    PathConstraint* pcPtr = &pc;

    // Members are initialized in declaration order with data first, and the vector sizes come from
    // d's counts.
    explicit Rig(SkeletonData* d) : data(d), bones(d->bonesCount), slots(d->slotsCount), darkColors(d->slotsCount) {
        skeleton.data = d;
        skeleton.bonesCount = d->bonesCount;
        for (int32_t i = 0; i < d->bonesCount; ++i) {
            bones[i] = Bone{};
            bones[i].data = d->bones[i];
            bones[i].skeleton = &skeleton;
            bonePtrs.push_back(&bones[i]);
        }
        skeleton.bones = bonePtrs.data();
        skeleton.slotsCount = d->slotsCount;
        for (int32_t i = 0; i < d->slotsCount; ++i) {
            slots[i] = Slot{};
            slots[i].data = d->slots[i];
            // A slot's bone is found through its bone data's index into the rig's bones.
            slots[i].bone = &bones[d->slots[i]->boneData->index];
            if (d->slots[i]->darkColor) slots[i].darkColor = &darkColors[i];
            slotPtrs.push_back(&slots[i]);
        }
        skeleton.slots = slotPtrs.data();
        // drawOrder is a separate vector, so reordering it in a test leaves skeleton.slots alone.
        drawOrder = slotPtrs;
        skeleton.drawOrder = drawOrder.data();
        ik.data = d->ikConstraints[0];
        tc.data = d->transformConstraints[0];
        pc.data = d->pathConstraints[0];
        skeleton.ikConstraintsCount = skeleton.transformConstraintsCount = skeleton.pathConstraintsCount = 1;
        skeleton.ikConstraints = &ikPtr;
        skeleton.transformConstraints = &tcPtr;
        skeleton.pathConstraints = &pcPtr;
        ToSetup();
    }
    // Frees each slot's deformVertices, which the animation code may have allocated during a test.
    ~Rig() {
        for (Slot& slot : slots) SPINE_FREE(slot.deformVertices);
    }
    // A copy's skeleton would point into the original's vectors, so copying is refused.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    void ToSetup() {
        for (Bone& b : bones) {
            const BoneData* d = b.data;
            b.x = d->x, b.y = d->y, b.rotation = d->rotation, b.scaleX = d->scaleX, b.scaleY = d->scaleY;
            b.shearX = d->shearX, b.shearY = d->shearY;
        }
        for (Slot& s : slots) {
            s.color = s.data->color;
            // Only slots given a dark colour record in the constructor get the setup dark colour
            // copied.
            if (s.darkColor) *s.darkColor = *s.data->darkColor;
            // The setup attachment is looked up by name in the default skin; a slot without a name
            // gets none.
            s.attachment = s.data->attachmentName
                               ? Skin_GetAttachment(data->defaultSkin, s.data->index, s.data->attachmentName)
                               : nullptr;
            // deformCount goes back to 0, but the deformVertices buffer stays allocated until the
            // destructor frees it.
            s.deformCount = 0;
        }
        // drawOrder is rebuilt from slot order and its data pointer is taken again, since a test
        // may have changed the vector.
        drawOrder = slotPtrs;
        skeleton.drawOrder = drawOrder.data();
        ik.mix = ik.data->mix, ik.bendDirection = ik.data->bendDirection;
        ik.compress = ik.data->compress, ik.stretch = ik.data->stretch;
        tc.rotateMix = tc.data->rotateMix, tc.translateMix = tc.data->translateMix;
        tc.scaleMix = tc.data->scaleMix, tc.shearMix = tc.data->shearMix;
        pc.position = pc.data->position, pc.spacing = pc.data->spacing;
        pc.rotateMix = pc.data->rotateMix, pc.translateMix = pc.data->translateMix;
    }

    // Looks up an attachment by slot index and name in the default skin, the only skin.
    Attachment* Find(int32_t slot, const char* name) const { return Skin_GetAttachment(data->defaultSkin, slot, name); }
};

}  // namespace spine_animation_rig
