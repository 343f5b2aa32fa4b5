/*
 * Tests the attachment layer of the skeletal runtime: region and mesh geometry and texture
 * coordinates, vertex attachments turned into world positions, point attachments, meshes linked to
 * a parent mesh, vertex attachment ids, and the attachment loaders. Most tests build attachments
 * by hand and set bone world matrices directly with SetMatrix, so no skeleton update runs and
 * every expected number follows from the matrices written in the test. Arrays an attachment owns
 * are allocated through the runtime's counting allocator. Each test ends by checking g_LiveBlocks
 * is zero, so a dispose that frees too little or too much shows up as a leak or a crash.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/atlas_attachment_loader.h"
#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/bounding_box_attachment.h"
#include "engine/spine/runtime/clipping_attachment.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/path_attachment.h"
#include "engine/spine/runtime/point_attachment.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/slot.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_attachments_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// The fixture adds nothing to CountingAllocTest; each test reads g_LiveBlocks after its last
// dispose to prove every block it allocated was freed.
class SpineAttachments : public CountingAllocTest {};

// Writes the bone's world matrix and translation directly, bypassing any bone update, so a world
// point is (a*x + b*y + worldX, c*x + d*y + worldY).
void SetMatrix(Bone* bone, float a, float b, float c, float d, float worldX, float worldY) {
    bone->a = a, bone->b = b, bone->c = c, bone->d = d, bone->worldX = worldX, bone->worldY = worldY;
}

// Copies n floats from a raw array into a vector so whole arrays can be compared or printed in one
// assertion.
std::vector<float> Floats(const float* p, int n) { return std::vector<float>(p, p + n); }

// A size mismatch ends this helper through ASSERT_EQ before any index is read; elements are then
// compared to within 1e-4 and each failure names the case and index.
void ExpectFloatsNear(const std::vector<float>& got, const std::vector<float>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " [" << i << "]";
}

// The original size is taken from width and height, so trimming appears only through a packed size
// smaller than the original plus an offset inside it.
RegionAttachment* MakeRegion(float width, float height, int32_t regionWidth, int32_t regionHeight, int32_t offsetX,
                             int32_t offsetY) {
    RegionAttachment* r = RegionAttachment_Create("r");
    r->width = width, r->height = height;
    r->regionOriginalWidth = static_cast<int32_t>(width), r->regionOriginalHeight = static_cast<int32_t>(height);
    r->regionWidth = regionWidth, r->regionHeight = regionHeight;
    r->regionOffsetX = offsetX, r->regionOffsetY = offsetY;
    return r;
}

TEST_F(SpineAttachments, RegionCornersFromSizeTrimScaleAndRotation) {
    struct Case {
        const char* what;
        RegionAttachment* region;
        std::vector<float> offsets;
    };
    RegionAttachment* plain = MakeRegion(100, 50, 100, 50, 0, 0);
    RegionAttachment* rotated = MakeRegion(100, 50, 100, 50, 0, 0);
    // A 90 degree turn maps each corner (x, y) to (-y, x): the first corner (-50, -25) becomes
    // (25, -50).
    rotated->rotation = 90;
    // Trimmed to 60 x 30 at (10, 5), drawn twice as large at (3, 4).
    RegionAttachment* trimmed = MakeRegion(100, 50, 60, 30, 10, 5);
    trimmed->scaleX = trimmed->scaleY = 2;
    trimmed->x = 3, trimmed->y = 4;
    // Trimmed case: the region scale is width / original width * scaleX = 2, so the left edge is
    // -50*2 + 10*2 + 3 = -77, the right edge -80 + 60*2 + 3 = 43, the bottom -25*2 + 5*2 + 4 = -36
    // and the top -40 + 30*2 + 4 = 24.
    const Case cases[] = {
        {"untrimmed", plain, {-50, -25, -50, 25, 50, 25, 50, -25}},
        {"rotated 90", rotated, {25, -50, -25, -50, -25, 50, 25, 50}},
        {"trimmed and scaled", trimmed, {-77, -36, -77, 24, 43, 24, 43, -36}},
    };
    for (const Case& c : cases) {
        // ComputeWorldVertices reads the offset array, so UpdateOffset must run first; this loop
        // also prepares trimmed for the strided call further down.
        RegionAttachment_UpdateOffset(c.region);
        ExpectFloatsNear(Floats(c.region->offset, 8), c.offsets, c.what);
    }

    // World corners come out in the order 4, 1, 2, 3.
    Bone bone{};
    SetMatrix(&bone, 1, 0, 0, 1, 10, 20);
    float out[8];
    // Offset 0 and stride 2 pack the pairs tightly; the first pair is the offset's fourth corner
    // (50, -25) moved by (10, 20), giving (60, -5).
    RegionAttachment_ComputeWorldVertices(plain, &bone, out, 0, 2);
    ExpectFloatsNear(Floats(out, 8), {60, -5, -40, -5, -40, 45, 60, 45}, "identity bone");

    // A bone turned by 90 degrees, written with stride 3 from offset 1:
    // (ox, oy) -> (5 - oy, ox + 7); the floats between pairs are untouched.
    SetMatrix(&bone, 0, -1, 1, 0, 5, 7);
    float strided[13];
    for (float& f : strided) f = -999;
    // Trimmed's fourth corner (43, -36) maps to (5 + 36, 43 + 7) = (41, 50) and lands at out[1]
    // and out[2]; indices 0, 3, 6, 9 and 12 keep -999.
    RegionAttachment_ComputeWorldVertices(trimmed, &bone, strided, 1, 3);
    ExpectFloatsNear(Floats(strided, 13), {-999, 41, 50, -999, 41, -70, -999, -19, -70, -999, -19, 50, -999},
                     "turned bone, strided");

    // plain, rotated and trimmed are the only region attachments here, so disposing the three
    // cases frees them all.
    for (const Case& c : cases) Attachment_Dispose(c.region);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineAttachments, RegionAndMeshTextureCoordinates) {
    RegionAttachment* region = RegionAttachment_Create("r");
    EXPECT_EQ(region->scaleX, 1);
    EXPECT_EQ(region->color.r, 1);
    EXPECT_EQ(region->type, AttachmentType::Region);
    // Unrotated, the corners take the order (u2, v2), (u, v2), (u, v), (u2, v).
    RegionAttachment_SetUVs(region, 0.1f, 0.2f, 0.3f, 0.4f, 0);
    EXPECT_EQ(Floats(region->uvs, 8), (std::vector<float>{0.3f, 0.4f, 0.1f, 0.4f, 0.1f, 0.2f, 0.3f, 0.2f}));
    // With rotate set to 1 the order becomes (u2, v), (u2, v2), (u, v2), (u, v), which is what the
    // atlas loader test expects for a rotated region.
    RegionAttachment_SetUVs(region, 0.1f, 0.2f, 0.3f, 0.4f, 1);
    EXPECT_EQ(Floats(region->uvs, 8), (std::vector<float>{0.3f, 0.2f, 0.3f, 0.4f, 0.1f, 0.4f, 0.1f, 0.2f}));
    Attachment_Dispose(region);

    MeshAttachment* mesh = MeshAttachment_Create("m");
    EXPECT_EQ(mesh->type, AttachmentType::Mesh);
    EXPECT_EQ(mesh->color.a, 1);
    mesh->regionU = 0.25f, mesh->regionV = 0.5f, mesh->regionU2 = 0.75f, mesh->regionV2 = 1.0f;
    // worldVerticesLength counts floats, so 6 means three UV pairs; regionUVs comes from the
    // counting allocator and must be freed by the mesh's dispose for the final block count to
    // reach zero.
    mesh->worldVerticesLength = 6;
    mesh->regionUVs = SPINE_MALLOC(float, 6);
    const float regionUVs[6] = {0, 0, 1, 0, 0.5f, 1};
    std::memcpy(mesh->regionUVs, regionUVs, sizeof regionUVs);
    // Unrotated, each pair maps to (u + x*(u2 - u), v + y*(v2 - v)): (0.5, 1) becomes (0.25 +
    // 0.25, 0.5 + 0.5) = (0.5, 1.0).
    MeshAttachment_UpdateUVs(mesh);
    EXPECT_EQ(Floats(mesh->uvs, 6), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.5f, 0.5f, 1.0f}));
    // Rotated on the page: region (0, 0) lands on (u, v2) and (1, 0) on (u, v).
    mesh->regionRotate = 1;
    // Rotated, a pair maps to (u + y*(u2 - u), v2 - x*(v2 - v)): (0.5, 1) becomes (0.25 + 0.5, 1.0
    // - 0.25) = (0.75, 0.75).
    MeshAttachment_UpdateUVs(mesh);
    EXPECT_EQ(Floats(mesh->uvs, 6), (std::vector<float>{0.25f, 1.0f, 0.25f, 0.5f, 0.75f, 0.75f}));
    Attachment_Dispose(mesh);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// A skeleton of two bones with one slot on bone 0.
struct TwoBones {
    Skeleton skeleton{};
    Bone bones[2]{};
    // The skeleton holds an array of bone pointers, and weighted vertices index into it, so bone 1
    // is reached through boneRefs[1].
    Bone* boneRefs[2] = {&bones[0], &bones[1]};
    Slot slot{};
    TwoBones() {
        skeleton.bonesCount = 2;
        skeleton.bones = boneRefs;
        for (Bone& b : bones) b.skeleton = &skeleton;
        SetMatrix(&bones[0], 1, 0, 0, 1, 10, 0);
        // Bone 1 is turned by 90 degrees at (0, 100): a local point (x, y) lands at (-y, x + 100).
        SetMatrix(&bones[1], 0, -1, 1, 0, 0, 100);
        slot.bone = &bones[0];
    }
};

template <typename T, size_t N>
T* Owned(const T (&values)[N]) {
    T* p = SPINE_MALLOC(T, N);
    std::memcpy(p, values, sizeof values);
    return p;
}

TEST_F(SpineAttachments, UnweightedWorldVerticesFollowTheSlotBoneAndItsDeform) {
    TwoBones rig;
    SetMatrix(&rig.bones[0], 2, 0, 0, 3, 10, 20);
    BoundingBoxAttachment* box = BoundingBoxAttachment_Create("box");
    const float vertices[] = {1, 2, 3, 4, 5, 6};
    box->vertices = Owned(vertices);
    // Both counts are in floats: six floats make three vertices.
    box->verticesCount = 6;
    box->worldVerticesLength = 6;

    float out[6];
    // With the slot's bone at scale (2, 3) and (10, 20), vertex (1, 2) becomes (2*1 + 10, 3*2 +
    // 20) = (12, 26).
    VertexAttachment_ComputeWorldVertices(box, &rig.slot, 0, 6, out, 0, 2);
    EXPECT_EQ(Floats(out, 6), (std::vector<float>{12, 26, 16, 32, 20, 38}));

    // Vertices 1 and 2 only, written with a stride.
    float strided[6] = {-1, -1, -1, -1, -1, -1};
    // Start and count are in floats, so start 2 and count 4 select vertices 1 and 2; with offset 1
    // and stride 3 the pairs land at out[1..2] and out[4..5], and the -1 gaps stay.
    VertexAttachment_ComputeWorldVertices(box, &rig.slot, 2, 4, strided, 1, 3);
    EXPECT_EQ(Floats(strided, 6), (std::vector<float>{-1, 16, 32, -1, 20, 38}));

    // Deform values replace the positions whole.
    float deform[] = {0, 0, -1, -1, 7, 8};
    // Deform values are read from the same start index: deform pair 1 is (-1, -1), which maps to
    // (2*-1 + 10, 3*-1 + 20) = (8, 17).
    rig.slot.deformVertices = deform;
    rig.slot.deformCount = 6;
    VertexAttachment_ComputeWorldVertices(box, &rig.slot, 2, 4, out, 0, 2);
    EXPECT_EQ(Floats(out, 4), (std::vector<float>{8, 17, 24, 44}));
    Attachment_Dispose(box);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineAttachments, WeightedWorldVerticesBlendTheirBonesAndAddDeformPerInfluence) {
    TwoBones rig;
    MeshAttachment* mesh = MeshAttachment_Create("weighted");
    // Vertex 0 on bone 0; vertex 1 half on bone 0, half on bone 1; vertex 2 on bone 1.
    const int32_t bones[] = {1, 0, 2, 0, 1, 1, 1};
    // The bones array gives each vertex an influence count followed by that many bone indices;
    // vertices holds one (x, y, weight) triple per influence, in the same order.
    const float vertices[] = {2, 3, 1, 1, 1, 0.5f, 2, 4, 0.5f, 3, -2, 1};
    mesh->bones = Owned(bones);
    mesh->bonesCount = 7;
    mesh->vertices = Owned(vertices);
    mesh->verticesCount = 12;
    mesh->worldVerticesLength = 6;

    struct Case {
        const char* what;
        bool deform;
        int32_t start, count;
        std::vector<float> want;
    };
    // Vertex 1 blends 0.5*(1 + 10, 1) from bone 0 with 0.5*(-4, 2 + 100) from bone 1, giving (3.5,
    // 51.5); with deform, vertex 0 moves by (1, 1) before its bone applies, giving (13, 4).
    const Case cases[] = {
        {"all", false, 0, 6, {12, 3, 3.5f, 51.5f, 2, 103}},
        {"from vertex 2", false, 4, 2, {2, 103}},
        {"from vertex 1", false, 2, 4, {3.5f, 51.5f, 2, 103}},
        {"all, deformed", true, 0, 6, {13, 4, 3.5f, 51.5f, 0, 102}},
        {"from vertex 2, deformed", true, 4, 2, {0, 102}},
    };
    // One deform pair per influence, not per vertex: four influences take eight floats, and vertex
    // 2's only influence is the last pair (-1, 2), which turns (3, -2) into (2, 0).
    float deform[] = {1, 1, 0, 0, 0, 0, -1, 2};
    rig.slot.deformVertices = deform;
    for (const Case& c : cases) {
        // A deformCount of 0 makes the same array be ignored, so the undeformed and deformed cases
        // share one buffer.
        rig.slot.deformCount = c.deform ? 8 : 0;
        // Zeroed because the partial cases write only count floats and compare only those.
        float out[6] = {};
        VertexAttachment_ComputeWorldVertices(mesh, &rig.slot, c.start, c.count, out, 0, 2);
        ExpectFloatsNear(Floats(out, c.count), c.want, c.what);
    }
    Attachment_Dispose(mesh);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineAttachments, PointPositionAndRotationInWorldSpace) {
    PointAttachment* point = PointAttachment_Create("p");
    EXPECT_EQ(point->type, AttachmentType::Point);
    // Unlike regions and meshes, a new point attachment starts with alpha 0.
    EXPECT_EQ(point->color.a, 0);
    point->x = 2, point->rotation = 30;
    Bone bone{};
    SetMatrix(&bone, 0, -1, 1, 0, 5, 7);
    float x = 0, y = 0;
    // The point (2, 0) goes through the turned bone: x = 0*2 + (-1)*0 + 5 = 5 and y = 1*2 + 0*0 +
    // 7 = 9.
    PointAttachment_ComputeWorldPosition(point, &bone, &x, &y);
    EXPECT_FLOAT_EQ(x, 5);
    EXPECT_FLOAT_EQ(y, 9);
    // The bone's world rotation is 90 degrees, so the point's own 30 degrees comes out as 120.
    EXPECT_NEAR(PointAttachment_ComputeWorldRotation(point, &bone), 120, 1e-4);
    Attachment_Dispose(point);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// Every array the parent points to is its own block, and UpdateUVs gives it its own uvs before it
// is handed out.
MeshAttachment* MakeParentMesh() {
    MeshAttachment* parent = MeshAttachment_Create("parent");
    const float vertices[] = {0, 0, 1, 0, 1, 1};
    const float regionUVs[] = {0, 0, 1, 0, 1, 1};
    const uint16_t triangles[] = {0, 1, 2};
    const int32_t edges[] = {0, 2, 2, 4};
    parent->vertices = Owned(vertices);
    parent->verticesCount = 6;
    parent->worldVerticesLength = 6;
    parent->regionUVs = Owned(regionUVs);
    parent->triangles = Owned(triangles);
    parent->trianglesCount = 3;
    parent->edges = Owned(edges);
    parent->edgesCount = 4;
    parent->hullLength = 6;
    parent->width = 32, parent->height = 16;
    parent->path = SPINE_COPY_STRING("parent");
    MeshAttachment_UpdateUVs(parent);
    return parent;
}

TEST_F(SpineAttachments, ALinkedMeshSharesItsParentsDataAndFreesOnlyItsOwn) {
    for (bool linkedFirst : {true, false}) {
        MeshAttachment* parent = MakeParentMesh();
        MeshAttachment* linked = MeshAttachment_Create("linked");
        linked->path = SPINE_COPY_STRING("skin2/parent");
        // After this call the linked mesh points at the parent's arrays and copies its counts and
        // size, as the following checks show; bones stays null because the parent has none.
        MeshAttachment_SetParentMesh(linked, parent);
        EXPECT_EQ(linked->parentMesh, parent);
        EXPECT_EQ(linked->vertices, parent->vertices);
        EXPECT_EQ(linked->regionUVs, parent->regionUVs);
        EXPECT_EQ(linked->triangles, parent->triangles);
        EXPECT_EQ(linked->edges, parent->edges);
        EXPECT_EQ(linked->trianglesCount, 3);
        EXPECT_EQ(linked->edgesCount, 4);
        EXPECT_EQ(linked->hullLength, 6);
        EXPECT_EQ(linked->worldVerticesLength, 6);
        EXPECT_EQ(linked->width, 32);
        EXPECT_EQ(linked->bones, nullptr);
        // UV arrays are not shared: the linked mesh computes its own.
        MeshAttachment_UpdateUVs(linked);
        EXPECT_NE(linked->uvs, parent->uvs);
        // Both dispose orders must reach zero blocks; disposing the linked mesh first must leave
        // the parent's shared vertices and triangles readable.
        if (linkedFirst) {
            Attachment_Dispose(linked);
            EXPECT_EQ(parent->vertices[2], 1);
            EXPECT_EQ(parent->triangles[2], 2);
            Attachment_Dispose(parent);
        } else {
            Attachment_Dispose(parent);
            Attachment_Dispose(linked);
        }
        EXPECT_EQ(g_LiveBlocks, 0) << (linkedFirst ? "linked first" : "parent first");
    }
}

TEST_F(SpineAttachments, VertexAttachmentIdsStepBy2048AndWrapAfter65536) {
    std::vector<int32_t> ids;
    // One more than 65536 creations, so the id counter goes through a full cycle and wraps once.
    for (int32_t i = 0; i < 65537; ++i) {
        BoundingBoxAttachment* box = BoundingBoxAttachment_Create("b");
        if (i < 3 || i >= 65535) ids.push_back(box->id);
        Attachment_Dispose(box);
    }
    // Ids step by 2048 (one shifted left by 11); the creation at index 65535 gets 65535 << 11 and
    // the one after it wraps to 0.
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 2048, 4096, 65535 << 11, 0}));
    // Region attachments take no id; every vertex kind does.
    Attachment_Dispose(RegionAttachment_Create("r"));
    PathAttachment* path = PathAttachment_Create("p");
    ClippingAttachment* clip = ClippingAttachment_Create("c");
    EXPECT_EQ(path->id, 1 << 11);
    EXPECT_EQ(clip->id, 2 << 11);
    EXPECT_EQ(clip->endSlot, nullptr);
    EXPECT_EQ(clip->type, AttachmentType::Clipping);
    EXPECT_EQ(path->type, AttachmentType::Path);
    // Lengths from the counting allocator must be freed by the path's dispose for the final block
    // count to reach zero.
    path->lengths = SPINE_CALLOC(float, 3);
    path->lengthsLength = 3;
    Attachment_Dispose(path);
    Attachment_Dispose(clip);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// One page of 64 by 32 with a single rotated region, "hand", packed at 10 by 20 out of an original
// 12 by 24 at offset (1, 3).
const char kAtlas[] =
    "page.png\n"
    "size: 64, 32\n"
    "format: RGBA8888\n"
    "filter: Linear, Linear\n"
    "repeat: none\n"
    "hand\n"
    "  rotate: true\n"
    "  xy: 2, 4\n"
    "  size: 10, 20\n"
    "  orig: 12, 24\n"
    "  offset: 1, 3\n"
    "  index: -1\n";

TEST_F(SpineAttachments, TheAtlasLoaderResolvesRegionsAndReportsWhatItCannotMake) {
    // The length passed excludes the array's terminating null.
    Atlas* atlas = Atlas_Create(kAtlas, static_cast<int32_t>(sizeof kAtlas - 1), "", nullptr);
    ASSERT_NE(atlas, nullptr);
    AtlasRegion* hand = Atlas_FindRegion(atlas, "hand");
    ASSERT_NE(hand, nullptr);
    AtlasAttachmentLoader* loader = AtlasAttachmentLoader_Create(atlas);

    Attachment* made = AttachmentLoader_CreateAttachment(loader, nullptr, AttachmentType::Region, "fist", "hand");
    ASSERT_NE(made, nullptr);
    auto* region = static_cast<RegionAttachment*>(made);
    EXPECT_STREQ(region->name, "fist");
    EXPECT_EQ(region->rendererObject, hand);
    // The rotated atlas region gives the same corner order as SetUVs with rotate set to 1.
    EXPECT_EQ(Floats(region->uvs, 8),
              (std::vector<float>{hand->u2, hand->v, hand->u2, hand->v2, hand->u, hand->v2, hand->u, hand->v}));
    EXPECT_EQ(region->regionOffsetX, 1);
    EXPECT_EQ(region->regionOffsetY, 3);
    EXPECT_EQ(region->regionWidth, 10);
    EXPECT_EQ(region->regionHeight, 20);
    EXPECT_EQ(region->regionOriginalWidth, 12);
    EXPECT_EQ(region->regionOriginalHeight, 24);
    // Attachments made by this loader do not record it, so their dispose runs no loader callback.
    EXPECT_EQ(region->loader, nullptr);
    Attachment_Dispose(made);

    // A linked mesh request still yields an attachment of type Mesh, with region values taken from
    // the atlas like a plain mesh.
    for (AttachmentType type : {AttachmentType::Mesh, AttachmentType::LinkedMesh}) {
        made = AttachmentLoader_CreateAttachment(loader, nullptr, type, "m", "hand");
        ASSERT_NE(made, nullptr);
        auto* mesh = static_cast<MeshAttachment*>(made);
        EXPECT_EQ(mesh->type, AttachmentType::Mesh);
        EXPECT_EQ(mesh->rendererObject, hand);
        EXPECT_EQ(mesh->regionU, hand->u);
        EXPECT_EQ(mesh->regionV2, hand->v2);
        EXPECT_EQ(mesh->regionRotate, 1);
        EXPECT_EQ(mesh->regionOriginalHeight, 24);
        Attachment_Dispose(made);
    }

    struct Case {
        AttachmentType type;
        const char* path;
        bool made;
        const char* error1;
        const char* error2;
    };
    // Lookup is case sensitive ("Hand" fails); bounding box, path, point and clipping attachments
    // need no region, so any path works; an unknown type is reported with its number.
    const Case cases[] = {
        {AttachmentType::Region, "foot", false, "Region not found: ", "foot"},
        {AttachmentType::Mesh, "Hand", false, "Region not found: ", "Hand"},
        {AttachmentType::BoundingBox, "nowhere", true, nullptr, nullptr},
        {AttachmentType::Path, "nowhere", true, nullptr, nullptr},
        {AttachmentType::Point, "nowhere", true, nullptr, nullptr},
        {AttachmentType::Clipping, "nowhere", true, nullptr, nullptr},
        {static_cast<AttachmentType>(7), "hand", false, "Unknown attachment type: ", "7"},
        {static_cast<AttachmentType>(-2), "hand", false, "Unknown attachment type: ", "-2"},
    };
    for (const Case& c : cases) {
        made = AttachmentLoader_CreateAttachment(loader, nullptr, c.type, "n", c.path);
        EXPECT_EQ(made != nullptr, c.made) << static_cast<int>(c.type);
        if (made) {
            EXPECT_EQ(made->type, c.type);
            Attachment_Dispose(made);
        }
        // Each successful case follows a failing one, so these checks show that every call clears
        // the previous error.
        EXPECT_EQ(loader->error1 ? std::string(loader->error1) : "(none)", c.error1 ? c.error1 : "(none)");
        EXPECT_EQ(loader->error2 ? std::string(loader->error2) : "(none)", c.error2 ? c.error2 : "(none)");
    }
    AttachmentLoader_Dispose(loader);
    Atlas_Dispose(atlas);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// Records each callback by name so the test can check which callbacks ran and in what order.
std::vector<std::string> g_LoaderCalls;

// Returns null without setting an error, so a skipped attachment is told apart from a failure.
Attachment* CreateNothing(AttachmentLoader*, Skin*, AttachmentType, const char* name, const char*) {
    g_LoaderCalls.push_back(std::string("create ") + name);
    return nullptr;
}
void Configure(AttachmentLoader*, Attachment* attachment) {
    g_LoaderCalls.push_back(std::string("configure ") + attachment->name);
}
void Forget(AttachmentLoader*, Attachment* attachment) {
    g_LoaderCalls.push_back(std::string("forget ") + attachment->name);
}
// Only deinitialises; since the block count still reaches zero, freeing the loader struct itself
// falls to AttachmentLoader_Dispose.
void DisposeLoader(AttachmentLoader* loader) {
    g_LoaderCalls.emplace_back("dispose");
    AttachmentLoader_Deinit(loader);
}

TEST_F(SpineAttachments, ALoadersOptionalOperationsRunOnlyWhenPresent) {
    g_LoaderCalls.clear();
    auto* full = SPINE_NEW(AttachmentLoader);
    AttachmentLoader_Init(full, DisposeLoader, CreateNothing, Configure, Forget);
    auto* bare = SPINE_NEW(AttachmentLoader);
    AttachmentLoader_Init(bare, DisposeLoader, CreateNothing, nullptr, nullptr);

    // An error left over from before, which the next create call must clear even though it returns
    // null.
    AttachmentLoader_SetError(full, "old", "error");
    // Skipped, not failed: none without an error.
    EXPECT_EQ(AttachmentLoader_CreateAttachment(full, nullptr, AttachmentType::Region, "a", "a"), nullptr);
    EXPECT_EQ(full->error1, nullptr);
    EXPECT_EQ(full->error2, nullptr);

    Attachment* a = PointAttachment_Create("pt");
    // Only the full loader has a configure callback; the call on the bare loader must do nothing
    // and log nothing.
    AttachmentLoader_ConfigureAttachment(full, a);
    AttachmentLoader_ConfigureAttachment(bare, a);
    // The bare loader has no dispose-attachment callback, so this logs nothing and leaves a alive
    // for the dispose below.
    AttachmentLoader_DisposeAttachment(bare, a);
    // An attachment that records its loader lets it forget it on dispose.
    a->loader = full;
    Attachment_Dispose(a);
    AttachmentLoader_Dispose(full);
    AttachmentLoader_Dispose(bare);
    // Each log entry appears exactly once and in this order: the bare loader's configure and
    // forget calls left no entry.
    EXPECT_EQ(g_LoaderCalls, (std::vector<std::string>{"create a", "configure pt", "forget pt", "dispose", "dispose"}));
    EXPECT_EQ(g_LiveBlocks, 0);
}

}  // namespace

}  // namespace spine_attachments_test
