/*
 * Tests SkeletonJson_ReadSkeletonData on whole documents, against a small in-memory atlas and a
 * counting allocator whose live-block count must be zero at the end. Doc turns single quotes into
 * double quotes so documents can be written inline; the fixture's Read disposes the previous
 * result, sets the reader's scale, and keeps the new result so TearDown frees it before the reader
 * and the atlas. Tests cover each document section and attachment type, rereads with one reader,
 * failure messages with full cleanup of partial reads, lenient handling of absent members, colour
 * parsing, scaling, linked meshes, a custom attachment loader and reading from files.
 */
#include "engine/spine/runtime/skeleton_json.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/attachment_loader.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/bounding_box_attachment.h"
#include "engine/spine/runtime/clipping_attachment.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/path_attachment.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/point_attachment.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/transform_constraint_data.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_skeleton_json_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// One 64 x 64 page with four 32 x 32 regions.
const char kAtlas[] =
    "\npage.png\nsize: 64, 64\nformat: RGBA8888\nfilter: Linear, Linear\nrepeat: none\n"
    "head2\n  rotate: false\n  xy: 0, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "body\n  rotate: false\n  xy: 32, 0\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "cloth\n  rotate: false\n  xy: 0, 32\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n"
    "patch\n  rotate: false\n  xy: 32, 32\n  size: 32, 32\n  orig: 32, 32\n  offset: 0, 0\n  index: -1\n";

// Replaces every ' with " so that documents read as plain text here.
std::string Doc(const char* text) {
    // Every apostrophe is replaced, including those inside values, so documents written for Doc
    // can hold no literal apostrophe.
    std::string s(text);
    for (char& c : s)
        if (c == '\'') c = '"';
    return s;
}

class SpineSkeletonJson : public CountingAllocTest {
protected:
    void SetUp() override {
        CountingAllocTest::SetUp();
        // Built from the text and its length with an empty directory and no renderer object;
        // region and mesh attachments later find their regions in it by path.
        atlas = Atlas_Create(kAtlas, static_cast<int32_t>(std::strlen(kAtlas)), "", nullptr);
        ASSERT_NE(atlas, nullptr);
        // The reader uses the atlas to make attachments; TearDown releases the reader before the
        // atlas.
        reader = SkeletonJson_Create(atlas);
    }
    void TearDown() override {
        // Data is null after a failed read, so it is only disposed when present.
        if (data) SkeletonData_Dispose(data);
        SkeletonJson_Dispose(reader);
        Atlas_Dispose(atlas);
        EXPECT_EQ(g_LiveBlocks, 0);
        CountingAllocTest::TearDown();
    }
    // Only one result is held at a time: the previous one is disposed first, and the scale is set
    // on every call, defaulting to 1.
    SkeletonData* Read(const char* text, float scale = 1) {
        if (data) SkeletonData_Dispose(data);
        reader->scale = scale;
        std::string json = Doc(text);
        data = SkeletonJson_ReadSkeletonData(reader, json.c_str());
        return data;
    }
    std::string Error() const { return reader->error ? reader->error : "(none)"; }
    // Gives null for an unknown skin; the slot name is turned into an index and passed on as is,
    // even when it is not found.
    Attachment* Get(const char* skin, const char* slot, const char* key) const {
        Skin* s = SkeletonData_FindSkin(data, skin);
        return s ? Skin_GetAttachment(s, SkeletonData_FindSlotIndex(data, slot), key) : nullptr;
    }

    Atlas* atlas = nullptr;
    SkeletonJson* reader = nullptr;
    SkeletonData* data = nullptr;
};

// Member names are matched regardless of case ("TRANSFORM" is read), while enumeration values are
// compared exactly, so "Additive" and "bogus" fall back to the defaults.
const char kFull[] = R"({
 'skeleton': {'hash': 'h1', 'spine': '3.7.94', 'width': 120.5, 'height': 64},
 'bones': [
  {'name': 'root'},
  {'name': 'hip', 'parent': 'root', 'length': 10, 'x': 3, 'y': -4, 'rotation': 90, 'scaleX': 2, 'scaleY': 0.5,
   'shearX': 5, 'shearY': 6, 'transform': 'noScaleOrReflection'},
  {'name': 'arm', 'parent': 'hip', 'transform': 'bogus'},
  {'name': 'hand', 'parent': 'arm', 'TRANSFORM': 'onlyTranslation'}
 ],
 'slots': [
  {'name': 'torso', 'bone': 'hip', 'color': 'ff000080', 'dark': '00ff00', 'attachment': 'head', 'blend': 'additive'},
  {'name': 'cape', 'bone': 'arm', 'blend': 'Additive'},
  {'name': 'rail', 'bone': 'root', 'blend': 'screen'},
  {'name': 'end', 'bone': 'root', 'blend': 'multiply'}
 ],
 'ik': [{'name': 'reach', 'order': 2, 'bones': ['arm', 'hand'], 'target': 'root', 'bendPositive': false,
         'stretch': true, 'mix': 0.25}],
 'transform': [{'name': 'follow', 'order': 1, 'bones': ['hand'], 'target': 'hip', 'local': true, 'rotation': 30,
                'x': 7, 'y': 8, 'scaleX': 0.1, 'shearY': 4, 'translateMix': 0.5}],
 'path': [{'name': 'along', 'bones': ['arm'], 'target': 'rail', 'spacingMode': 'percent', 'rotateMode': 'chainScale',
           'position': 0.5, 'spacing': 3, 'rotateMix': 0}],
 'skins': {
  'default': {
   'torso': {
    'head': {'name': 'head2', 'x': 1, 'y': 2, 'rotation': 45, 'width': 20, 'height': 10, 'color': '80808080'},
    'box': {'type': 'boundingbox', 'vertexCount': 3, 'vertices': [0, 0, 10, 0, 0, 10]},
    'cut': {'type': 'clipping', 'end': 'end', 'vertexCount': 3, 'vertices': [0, 0, 5, 0, 0, 5]},
    'tip': {'type': 'point', 'x': 4, 'y': 5, 'rotation': 12}
   },
   'rail': {
    'curve': {'type': 'path', 'closed': true, 'constantSpeed': false, 'vertexCount': 6,
              'vertices': [0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5], 'lengths': [11, 22]}
   },
   'cape': {
    'body': {'type': 'mesh', 'uvs': [0, 0, 1, 0, 1, 1], 'triangles': [0, 1, 2], 'hull': 3, 'edges': [0, 2, 2, 4],
             'vertices': [0, 0, 10, 0, 10, 10], 'width': 40, 'height': 30, 'color': '00000000'}
   }
  },
  'alt': {
   'nowhere': {'body': {'type': 'point'}}
  }
 },
 'events': {
  'step': {'int': 3, 'float': 1.5, 'string': 'tap', 'audio': 'tap.ogg'},
  'quiet': {'volume': 0.3, 'balance': 1},
  'loud': {'audio': 'a.ogg', 'volume': 0.8, 'balance': -0.5}
 },
 'animations': {'idle': {}}
})";

TEST_F(SpineSkeletonJson, ReadsEverySectionOfADocument) {
    ASSERT_NE(Read(kFull), nullptr) << Error();
    EXPECT_EQ(reader->error, nullptr);
    EXPECT_STREQ(data->hash, "h1");
    // The version comes from the skeleton's "spine" member.
    EXPECT_STREQ(data->version, "3.7.94");
    EXPECT_FLOAT_EQ(data->width, 120.5f);
    EXPECT_FLOAT_EQ(data->height, 64);

    ASSERT_EQ(data->bonesCount, 4);
    BoneData* hip = data->bones[1];
    EXPECT_EQ(hip->index, 1);
    EXPECT_EQ(hip->parent, data->bones[0]);
    EXPECT_EQ(data->bones[0]->parent, nullptr);
    // Bone members not given keep their defaults, such as a scale of 1.
    EXPECT_FLOAT_EQ(data->bones[0]->scaleX, 1);
    const std::vector<float> hipValues = {hip->length, hip->x,      hip->y,      hip->rotation,
                                          hip->scaleX, hip->scaleY, hip->shearX, hip->shearY};
    // At scale 1 every bone value is stored as written.
    EXPECT_EQ(hipValues, (std::vector<float>{10, 3, -4, 90, 2, 0.5f, 5, 6}));
    EXPECT_EQ(hip->transformMode, TransformMode::NoScaleOrReflection);
    EXPECT_EQ(data->bones[2]->transformMode, TransformMode::Normal);  // unknown text
    EXPECT_EQ(data->bones[3]->transformMode, TransformMode::OnlyTranslation);

    ASSERT_EQ(data->slotsCount, 4);
    SlotData* torso = data->slots[0];
    EXPECT_EQ(torso->boneData, hip);
    EXPECT_STREQ(torso->attachmentName, "head");
    EXPECT_EQ(torso->blendMode, BlendMode::Additive);
    EXPECT_EQ(data->slots[1]->blendMode, BlendMode::Normal);  // values are compared exactly
    EXPECT_EQ(data->slots[2]->blendMode, BlendMode::Screen);
    EXPECT_EQ(data->slots[3]->blendMode, BlendMode::Multiply);
    ASSERT_NE(torso->darkColor, nullptr);
    EXPECT_FLOAT_EQ(torso->darkColor->g, 1);
    // The dark colour "00ff00" has no alpha pair, and its alpha reads as 0.
    EXPECT_FLOAT_EQ(torso->darkColor->a, 0);
    // A slot without "dark" has no dark colour at all, and one without "color" keeps an alpha of
    // 1.
    EXPECT_EQ(data->slots[1]->darkColor, nullptr);
    EXPECT_EQ(data->slots[1]->attachmentName, nullptr);
    EXPECT_FLOAT_EQ(data->slots[1]->color.a, 1);

    ASSERT_EQ(data->ikConstraintsCount, 1);
    IkConstraintData* ik = data->ikConstraints[0];
    EXPECT_STREQ(ik->name, "reach");
    EXPECT_EQ(ik->order, 2);
    ASSERT_EQ(ik->bonesCount, 2);
    EXPECT_EQ(ik->bones[0], data->bones[2]);
    EXPECT_EQ(ik->bones[1], data->bones[3]);
    EXPECT_EQ(ik->target, data->bones[0]);
    // bendPositive false gives -1; compress, not given, stays 0.
    EXPECT_EQ(ik->bendDirection, -1);
    EXPECT_EQ(ik->stretch, 1);
    EXPECT_EQ(ik->compress, 0);
    EXPECT_FLOAT_EQ(ik->mix, 0.25f);

    ASSERT_EQ(data->transformConstraintsCount, 1);
    TransformConstraintData* tc = data->transformConstraints[0];
    EXPECT_EQ(tc->target, hip);
    EXPECT_EQ(tc->local, 1);
    // "local" is read as 1; "relative", not given, stays 0.
    EXPECT_EQ(tc->relative, 0);
    const std::vector<float> tcValues = {tc->offsetRotation, tc->offsetX,      tc->offsetY,   tc->offsetScaleX,
                                         tc->offsetScaleY,   tc->offsetShearY, tc->rotateMix, tc->translateMix,
                                         tc->scaleMix,       tc->shearMix};
    // Offsets not given are 0 and mixes not given are 1, so only the given translate mix reads
    // 0.5.
    EXPECT_EQ(tcValues, (std::vector<float>{30, 7, 8, 0.1f, 0, 4, 1, 0.5f, 1, 1}));

    ASSERT_EQ(data->pathConstraintsCount, 1);
    PathConstraintData* pc = data->pathConstraints[0];
    // A path constraint's target is a slot, here rail at index 2.
    EXPECT_EQ(pc->target, data->slots[2]);
    // With no positionMode given the position mode is percent.
    EXPECT_EQ(pc->positionMode, PositionMode::Percent);
    EXPECT_EQ(pc->spacingMode, SpacingMode::Percent);
    EXPECT_EQ(pc->rotateMode, RotateMode::ChainScale);
    EXPECT_FLOAT_EQ(pc->position, 0.5f);
    EXPECT_FLOAT_EQ(pc->spacing, 3);
    EXPECT_FLOAT_EQ(pc->rotateMix, 0);
    // A rotate mix given as 0 is kept, while the translate mix defaults to 1.
    EXPECT_FLOAT_EQ(pc->translateMix, 1);

    // Skins: the key is the stored name, "name" the attachment's own, and the
    // path defaults to the name (the atlas only has head2).
    ASSERT_EQ(data->skinsCount, 2);
    // The skin under the key "default" becomes the default skin.
    EXPECT_EQ(data->defaultSkin, data->skins[0]);
    auto* head = static_cast<RegionAttachment*>(Get("default", "torso", "head"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->type, AttachmentType::Region);
    EXPECT_STREQ(head->name, "head2");
    EXPECT_STREQ(head->path, "head2");
    // The region was found in the atlas and attached as the renderer object.
    EXPECT_NE(head->rendererObject, nullptr);
    EXPECT_FLOAT_EQ(head->width, 20);
    EXPECT_FLOAT_EQ(head->rotation, 45);
    EXPECT_NEAR(head->color.r, 128 / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(head->scaleX, 1);
    EXPECT_NE(head->offset[0], 0);  // the corners were computed

    auto* box = static_cast<BoundingBoxAttachment*>(Get("default", "torso", "box"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->type, AttachmentType::BoundingBox);
    EXPECT_EQ(box->worldVerticesLength, 6);
    // Three vertices and six numbers mean unweighted vertices, so no bones array is made.
    EXPECT_EQ(box->bones, nullptr);
    EXPECT_EQ(std::vector<float>(box->vertices, box->vertices + 6), (std::vector<float>{0, 0, 10, 0, 0, 10}));

    auto* cut = static_cast<ClippingAttachment*>(Get("default", "torso", "cut"));
    ASSERT_NE(cut, nullptr);
    // The "end" member names slot end, index 3.
    EXPECT_EQ(cut->endSlot, data->slots[3]);
    EXPECT_EQ(cut->worldVerticesLength, 6);

    auto* tip = static_cast<PointAttachment*>(Get("default", "torso", "tip"));
    ASSERT_NE(tip, nullptr);
    EXPECT_FLOAT_EQ(tip->x, 4);
    EXPECT_FLOAT_EQ(tip->rotation, 12);
    EXPECT_FLOAT_EQ(tip->color.a, 0);  // no colour: the zero colour

    auto* curve = static_cast<PathAttachment*>(Get("default", "rail", "curve"));
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->closed, 1);
    EXPECT_EQ(curve->constantSpeed, 0);
    // Six vertices give twelve world numbers and vertexCount / 3 = 2 lengths.
    EXPECT_EQ(curve->worldVerticesLength, 12);
    ASSERT_EQ(curve->lengthsLength, 2);
    EXPECT_FLOAT_EQ(curve->lengths[1], 22);

    auto* body = static_cast<MeshAttachment*>(Get("default", "cape", "body"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->type, AttachmentType::Mesh);
    // With no "path" member the path is the key, body, which the atlas holds.
    EXPECT_STREQ(body->path, "body");
    EXPECT_EQ(body->worldVerticesLength, 6);
    EXPECT_EQ(body->bones, nullptr);
    ASSERT_EQ(body->trianglesCount, 3);
    EXPECT_EQ(body->triangles[2], 2);
    EXPECT_EQ(body->hullLength, 3);
    ASSERT_EQ(body->edgesCount, 4);
    EXPECT_EQ(body->edges[3], 4);
    EXPECT_FLOAT_EQ(body->width, 40);
    EXPECT_FLOAT_EQ(body->color.r, 0);
    // Page coordinates: body is the right half of the top row.
    EXPECT_EQ(std::vector<float>(body->uvs, body->uvs + 6), (std::vector<float>{0.5f, 0, 1, 0, 1, 0.5f}));

    // An unknown slot name files the attachment under index -1, without error.
    Skin* alt = data->skins[1];
    EXPECT_NE(Skin_GetAttachment(alt, -1, "body"), nullptr);
    EXPECT_NE(data->defaultSkin, alt);

    ASSERT_EQ(data->eventsCount, 3);
    EventData* step = data->events[0];
    EXPECT_STREQ(step->name, "step");
    EXPECT_EQ(step->intValue, 3);
    EXPECT_FLOAT_EQ(step->floatValue, 1.5f);
    EXPECT_STREQ(step->stringValue, "tap");
    EXPECT_STREQ(step->audioPath, "tap.ogg");
    EXPECT_FLOAT_EQ(step->volume, 1);             // "audio" without "volume"
    EXPECT_FLOAT_EQ(data->events[1]->volume, 0);  // no "audio": volume and balance stay 0
    EXPECT_FLOAT_EQ(data->events[1]->balance, 0);
    EXPECT_FLOAT_EQ(data->events[2]->volume, 0.8f);
    EXPECT_FLOAT_EQ(data->events[2]->balance, -0.5f);

    ASSERT_EQ(data->animationsCount, 1);
    // An animation with an empty body is still read and named.
    EXPECT_STREQ(data->animations[0]->name, "idle");
}

// Sections absent from the document leave zero counts, a null default skin and a null hash.
TEST_F(SpineSkeletonJson, BonesOnlyDocumentAndRereadsWithTheSameReader) {
    ASSERT_NE(Read("{'bones': [{'name': 'root'}]}"), nullptr) << Error();
    EXPECT_EQ(data->bonesCount, 1);
    EXPECT_EQ(data->slotsCount, 0);
    EXPECT_EQ(data->skinsCount, 0);
    EXPECT_EQ(data->defaultSkin, nullptr);
    EXPECT_EQ(data->eventsCount, 0);
    EXPECT_EQ(data->animationsCount, 0);
    EXPECT_EQ(data->hash, nullptr);
    // A failed read followed by a good one clears the old error.
    EXPECT_EQ(Read("{'bones': [{'name': 'a', 'parent': 'x'}]}"), nullptr);
    EXPECT_NE(reader->error, nullptr);
    ASSERT_NE(Read("{'bones': [{'name': 'root'}], 'skins': {'Default': {}}}"), nullptr);
    EXPECT_EQ(reader->error, nullptr);
    EXPECT_EQ(data->defaultSkin, nullptr);  // the key must be exactly "default"
}

TEST_F(SpineSkeletonJson, EveryFailureGivesItsMessageAndReleasesEverything) {
    struct Case {
        const char* json;
        const char* error;
    };
    // Each case fails at a different stage; the loop checks the message, and TearDown checks that
    // everything already built was released.
    const Case cases[] = {
        {"{'bones': [{'name': 'a'}, ", "Invalid skeleton JSON: "},
        {"{'bones': [{'name': 'child', 'parent': 'later'}, {'name': 'later'}]}", "Parent bone not found: later"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'nope'}]}", "Slot bone not found: nope"},
        {"{'bones': [{'name': 'r'}], 'ik': [{'name': 'i', 'bones': ['r', 'x1'], 'target': 'r'}]}",
         "IK bone not found: x1"},
        {"{'bones': [{'name': 'r'}], 'ik': [{'name': 'i', 'bones': ['r'], 'target': 't1'}]}",
         "Target bone not found: t1"},
        {"{'bones': [{'name': 'r'}], 'transform': [{'name': 't', 'bones': ['x2'], 'target': 'r'}]}",
         "Transform bone not found: x2"},
        {"{'bones': [{'name': 'r'}], 'transform': [{'name': 't', 'bones': ['r'], 'target': 't2'}]}",
         "Target bone not found: t2"},
        {"{'bones': [{'name': 'r'}], 'path': [{'name': 'p', 'bones': ['x3'], 'target': 'r'}]}",
         "Path bone not found: x3"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'path': [{'name': 'p', 'bones': ['r'], 'target': 'r'}]}",
         "Target slot not found: r"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'a': {'type': 'Mesh'}}}}}",
         "Unknown attachment type: Mesh"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'ok': {'path': 'body'}, 'a': {'path': 'missing'}}}}}",
         "Region not found: missing"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'m': {'type': 'linkedmesh', 'path': 'body', 'parent': 'p', 'skin': 'k'}}}}}",
         "Skin not found: k"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'other': {'s': {'m': {'type': 'linkedmesh', 'path': 'body', 'parent': 'p'}}}}}",
         "Skin not found: "},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'m': {'type': 'linkedmesh', 'path': 'body', 'parent': 'p'}}}}}",
         "Parent mesh not found: p"},
        // The parent must be a mesh.
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'p': {'type': 'point'},"
         " 'm': {'type': 'mesh', 'path': 'body', 'parent': 'p'}}}}}",
         "Parent mesh not found: p"},
        // Weighted groups that run past the array's end or name a missing bone.
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'b': {'type': 'boundingbox', 'vertexCount': 2,"
         " 'vertices': [1, 0, 5, 5, 1, 2, 0]}}}}}",
         "Invalid vertices in attachment: b"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'b': {'type': 'boundingbox', 'vertexCount': 1,"
         " 'vertices': [1, 3, 5, 5, 1]}}}}}",
         "Invalid vertices in attachment: b"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'m': {'type': 'mesh', 'path': 'body', 'uvs': [0, 0, 1, 0, 1, 1],"
         " 'triangles': [0, 1, 2], 'vertices': [1, 0, 1, 1, 1]}}}}}",
         "Invalid vertices in attachment: m"},
        // A triangle corner past the mesh's vertices, corners not in threes,
        // and an odd number of texture coordinates.
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'m': {'type': 'mesh', 'path': 'body', 'uvs': [0, 0, 1, 0, 1, 1],"
         " 'triangles': [0, 1, 3], 'vertices': [0, 0, 9, 0, 9, 9]}}}}}",
         "Invalid triangles in attachment: m"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'m': {'type': 'mesh', 'path': 'body', 'uvs': [0, 0, 1, 0, 1, 1],"
         " 'triangles': [0, 1, -1], 'vertices': [0, 0, 9, 0, 9, 9]}}}}}",
         "Invalid triangles in attachment: m"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'m': {'type': 'mesh', 'path': 'body', 'uvs': [0, 0, 1, 0, 1, 1],"
         " 'triangles': [0, 1], 'vertices': [0, 0, 9, 0, 9, 9]}}}}}",
         "Invalid triangles in attachment: m"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'m': {'type': 'mesh', 'path': 'body', 'uvs': [0, 0, 1],"
         " 'triangles': [0, 0, 0], 'vertices': [0, 0, 9]}}}}}",
         "Invalid vertices in attachment: m"},
        // A vertex count far beyond the numbers given.
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'b': {'type': 'boundingbox', 'vertexCount': 2147483647,"
         " 'vertices': [0, 0]}}}}}",
         "Invalid vertices in attachment: b"},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'p': {'type': 'path', 'vertexCount': 1073741824,"
         " 'vertices': [0, 0], 'lengths': [1]}}}}}",
         "Invalid vertices in attachment: p"},
        // Animations given as an array have no names.
        {"{'bones': [{'name': 'r'}], 'animations': [{'bones': {}}]}", "Invalid animation: "},
        // A skin may list attachments under a slot the skeleton lacks; a
        // deform timeline there names no slot.
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'ghost': {'b': {'type': 'boundingbox', 'vertexCount': 1, 'vertices': [0, 0]}}}},"
         " 'animations': {'a': {'deform': {'default': {'ghost': {'b': [{'vertices': [1, 1]}]}}}}}}",
         "Slot not found: ghost"},
    };
    // Each case starts from a fresh read on the same reader, so the message checked is the one
    // from that read.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(Read(c.json), nullptr);
        std::string error = Error();
        // Parse failures append the parser's position text, so only the prefix is compared.
        if (std::strcmp(c.error, "Invalid skeleton JSON: ") == 0)
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
        else
            EXPECT_EQ(error, c.error);
    }
    // The parse failure quotes the text from where it failed.
    EXPECT_EQ(Read("{'bones': [@]}"), nullptr);
    EXPECT_EQ(Error(), "Invalid skeleton JSON: @]}");
    // Every partial read released what it built: the fixture finds zero
    // blocks once the reader and the atlas are gone.
}

// Members that are absent or of the wrong JSON type are skipped or defaulted where possible; only
// a lookup that finds nothing fails the read.
TEST_F(SpineSkeletonJson, MissingRequiredMembersNeitherCrashNorLeak) {
    struct Case {
        const char* json;
        const char* error;  // none: the read succeeds
    };
    const Case cases[] = {
        {"{}", nullptr},
        {"[1, 2]", nullptr},
        {"{'bones': 5}", nullptr},
        {"{'bones': [{}, {'parent': ''}]}", nullptr},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's'}]}", "Slot bone not found: "},
        {"{'bones': [{'name': 'r'}], 'ik': [{'name': 'i'}]}", "Target bone not found: "},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'m': {'type': 'mesh', 'path': 'body'},"
         " 'p': {'type': 'path', 'vertexCount': 3, 'vertices': [0, 0, 1, 1, 2, 2]},"
         " 'b': {'type': 'boundingbox', 'vertexCount': -4}, 'c': {'type': 'clipping', 'end': 'nope'},"
         " 'r': {'type': 7, 'path': 'body'}}}}}",
         nullptr},
        {"{'bones': [{'name': 'r'}], 'skins': ['loose', 3], 'events': [1]}", nullptr},
        {"{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
         " 'skins': {'default': {'s': {'b': {'type': 'boundingbox', 'vertexCount': 2}}}}}",
         "Invalid vertices in attachment: b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        SkeletonData* read = Read(c.json);
        if (c.error) {
            EXPECT_EQ(read, nullptr);
            EXPECT_EQ(Error(), c.error);
        } else {
            EXPECT_NE(read, nullptr) << Error();
        }
    }
    // The lenient reads above keep what they can: an unnamed bone is named
    // "", a path without lengths has zero lengths, a clipping polygon whose
    // end slot is unknown clips to the end.
    ASSERT_NE(Read(cases[6].json), nullptr);
    auto* path = static_cast<PathAttachment*>(Get("default", "s", "p"));
    // vertexCount 3 gives 3 / 3 = 1 length, which is 0 without a lengths array.
    ASSERT_EQ(path->lengthsLength, 1);
    EXPECT_FLOAT_EQ(path->lengths[0], 0);
    auto* clip = static_cast<ClippingAttachment*>(Get("default", "s", "c"));
    EXPECT_EQ(clip->endSlot, nullptr);
    EXPECT_EQ(clip->worldVerticesLength, 0);
    // A negative vertex count leaves a bounding box with no world vertices.
    EXPECT_EQ(static_cast<BoundingBoxAttachment*>(Get("default", "s", "b"))->worldVerticesLength, 0);
    EXPECT_EQ(Get("default", "s", "r")->type, AttachmentType::Region);  // a type that is not text: region
}

TEST_F(SpineSkeletonJson, MessagesAreCutTo255Characters) {
    // The parent name makes the message about 430 characters, so the cut is certain.
    std::string name(400, 'q');
    std::string json = "{'bones': [{'name': 'a', 'parent': '" + name + "'}]}";
    EXPECT_EQ(Read(json.c_str()), nullptr);
    ASSERT_NE(reader->error, nullptr);
    EXPECT_EQ(std::strlen(reader->error), 255u);
    // The cut keeps the start of the message, prefix included.
    EXPECT_EQ(Error().rfind("Parent bone not found: qqq", 0), 0u);
}

// Two hex digits per channel in r, g, b, a order; a pair that is not hex reads 0, letter case is
// ignored, and short text leaves the remaining channels at 0.
TEST_F(SpineSkeletonJson, ColourStringsReadPairByPair) {
    struct Case {
        const char* text;
        float r, g, b, a;
    };
    const Case cases[] = {
        {"ff000080", 1, 0, 0, 128 / 255.0f},
        {"ff0000", 1, 0, 0, 0},  // missing alpha reads as -1, stored as 0
        {"zz0000ff", 0, 0, 0, 1},
        {"FFfF7f00", 1, 1, 127 / 255.0f, 0},
        {"f", 0, 0, 0, 0},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string json = std::string("{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r', 'color': '") +
                           c.text + "', 'dark': '" + c.text + "'}]}";
        ASSERT_NE(Read(json.c_str()), nullptr) << Error();
        const Color& color = data->slots[0]->color;
        EXPECT_NEAR(color.r, c.r, 1e-6f) << c.text;
        EXPECT_NEAR(color.g, c.g, 1e-6f) << c.text;
        EXPECT_NEAR(color.b, c.b, 1e-6f) << c.text;
        EXPECT_NEAR(color.a, c.a, 1e-6f) << c.text;
        // A dark colour is made whenever "dark" is present, even for text that yields all zeros.
        ASSERT_NE(data->slots[0]->darkColor, nullptr);
        EXPECT_NEAR(data->slots[0]->darkColor->a, c.a, 1e-6f) << c.text;
    }
}

// Uvs [0, 0, 1, 1] give the weighted mesh wm two vertices; its fourteen numbers are two groups:
// (0, 1, 2, 0.25) with (1, 3, 4, 0.75), then (1, 5, 6, 1).
const char kScaled[] = R"({
 'bones': [{'name': 'r', 'length': 5, 'x': 1, 'y': 2, 'rotation': 30, 'scaleX': 3}, {'name': 'b', 'parent': 'r'}],
 'slots': [{'name': 's', 'bone': 'r'}],
 'transform': [{'name': 't', 'bones': ['b'], 'target': 'r', 'x': 4, 'y': 5, 'rotation': 6, 'scaleX': 0.5}],
 'path': [{'name': 'fixed', 'bones': ['b'], 'target': 's', 'positionMode': 'fixed', 'position': 10,
           'spacingMode': 'fixed', 'spacing': 3},
          {'name': 'percent', 'bones': ['b'], 'target': 's', 'position': 10, 'spacingMode': 'percent', 'spacing': 3},
          {'name': 'length', 'bones': ['b'], 'target': 's', 'positionMode': 'odd', 'position': 10, 'spacing': 3}],
 'skins': {'default': {'s': {
   'reg': {'path': 'head2', 'x': 1, 'y': 2, 'width': 3, 'rotation': 40},
   'pt': {'type': 'point', 'x': 1, 'y': 2, 'rotation': 40},
   'bb': {'type': 'boundingbox', 'vertexCount': 2, 'vertices': [1, 2, 3, 4]},
   'pa': {'type': 'path', 'vertexCount': 3, 'vertices': [0, 0, 1, 1, 2, 2], 'lengths': [7, 99]},
   'wm': {'type': 'mesh', 'path': 'body', 'uvs': [0, 0, 1, 1], 'triangles': [],
          'vertices': [2, 0, 1, 2, 0.25, 1, 3, 4, 0.75, 1, 1, 5, 6, 1]}
 }}}
})";

// Read at scale 2, so every position or length is doubled and every angle, scale factor or weight
// keeps its value.
TEST_F(SpineSkeletonJson, ScaleMultipliesPositionsAndLengthsOnly) {
    ASSERT_NE(Read(kScaled, 2), nullptr) << Error();
    BoneData* r = data->bones[0];
    // Length, x and y double; rotation 30 and scaleX 3 are unchanged.
    EXPECT_EQ((std::vector<float>{r->length, r->x, r->y, r->rotation, r->scaleX}),
              (std::vector<float>{10, 2, 4, 30, 3}));
    TransformConstraintData* t = data->transformConstraints[0];
    // The x and y offsets double to 8 and 10; the rotation and scale offsets do not.
    EXPECT_EQ((std::vector<float>{t->offsetX, t->offsetY, t->offsetRotation, t->offsetScaleX}),
              (std::vector<float>{8, 10, 6, 0.5f}));

    struct PathCase {
        int index;
        PositionMode positionMode;
        float position;
        float spacing;
    };
    const PathCase paths[] = {
        {0, PositionMode::Fixed, 20, 6},    // fixed position and fixed spacing scale
        {1, PositionMode::Percent, 10, 3},  // percent keeps both
        {2, PositionMode::Fixed, 20, 6},    // an unknown mode reads as fixed; length spacing scales
    };
    for (const PathCase& p : paths) {
        PathConstraintData* c = data->pathConstraints[p.index];
        EXPECT_EQ(c->positionMode, p.positionMode) << c->name;
        EXPECT_FLOAT_EQ(c->position, p.position) << c->name;
        EXPECT_FLOAT_EQ(c->spacing, p.spacing) << c->name;
    }

    auto* reg = static_cast<RegionAttachment*>(Get("default", "s", "reg"));
    ASSERT_NE(reg, nullptr);
    // x, y and width double; height, not given, reads as 64 at this scale; the 40 degrees stay.
    EXPECT_EQ((std::vector<float>{reg->x, reg->y, reg->width, reg->height, reg->rotation}),
              (std::vector<float>{2, 4, 6, 64, 40}));
    auto* pt = static_cast<PointAttachment*>(Get("default", "s", "pt"));
    EXPECT_EQ((std::vector<float>{pt->x, pt->y, pt->rotation}), (std::vector<float>{2, 4, 40}));
    auto* bb = static_cast<BoundingBoxAttachment*>(Get("default", "s", "bb"));
    EXPECT_EQ(std::vector<float>(bb->vertices, bb->vertices + 4), (std::vector<float>{2, 4, 6, 8}));
    auto* pa = static_cast<PathAttachment*>(Get("default", "s", "pa"));
    ASSERT_EQ(pa->lengthsLength, 1);  // vertexCount / 3; the extra length is dropped
    // 7 * 2 = 14.
    EXPECT_FLOAT_EQ(pa->lengths[0], 14);

    // Weighted: two groups for the two vertices of the uvs; bone indices
    // and weights are not scaled, positions are.
    auto* wm = static_cast<MeshAttachment*>(Get("default", "s", "wm"));
    ASSERT_NE(wm, nullptr);
    EXPECT_EQ(wm->worldVerticesLength, 4);
    ASSERT_EQ(wm->bonesCount, 5);
    // The bones array stores each group's count then its bone indices: 2, 0, 1 for the first
    // vertex and 1, 1 for the second.
    EXPECT_EQ(std::vector<int32_t>(wm->bones, wm->bones + 5), (std::vector<int32_t>{2, 0, 1, 1, 1}));
    ASSERT_EQ(wm->verticesCount, 9);
    // x and y double in each triple while the weight stays: (1, 2, 0.25) becomes (2, 4, 0.25).
    EXPECT_EQ(std::vector<float>(wm->vertices, wm->vertices + 9),
              (std::vector<float>{2, 4, 0.25f, 6, 8, 0.75f, 10, 12, 1}));
}

// "early" sits in skin red before its parent exists and, having no "skin", resolves in the default
// skin; "late" precedes "base" in the same skin, so linked meshes are resolved after all skins are
// read.
TEST_F(SpineSkeletonJson, LinkedMeshesResolveAcrossSkinsAndLaterInTheFile) {
    const char json[] = R"({
 'bones': [{'name': 'r'}],
 'slots': [{'name': 's', 'bone': 'r'}],
 'skins': {
  'red': {'s': {'early': {'type': 'linkedmesh', 'path': 'cloth', 'parent': 'base', 'deform': false}}},
  'default': {'s': {
   'late': {'type': 'linkedmesh', 'path': 'patch', 'parent': 'base', 'skin': 'default'},
   'base': {'type': 'mesh', 'path': 'body', 'uvs': [0, 0, 1, 0, 1, 1], 'triangles': [0, 1, 2],
            'vertices': [0, 0, 4, 0, 4, 4], 'hull': 3}
  }}
 }
})";
    ASSERT_NE(Read(json), nullptr) << Error();
    auto* base = static_cast<MeshAttachment*>(Get("default", "s", "base"));
    auto* early = static_cast<MeshAttachment*>(Get("red", "s", "early"));
    auto* late = static_cast<MeshAttachment*>(Get("default", "s", "late"));
    ASSERT_TRUE(base && early && late);
    struct Case {
        const char* what;
        MeshAttachment* mesh;
        int32_t inheritDeform;
        std::vector<float> uvs;  // from the linked mesh's own region
    };
    // cloth spans u 0..0.5 and v 0.5..1, so uv (1, 0) maps to (0.5, 0.5); patch spans u 0.5..1 and
    // v 0.5..1; "deform": false clears inheritDeform, which otherwise is 1.
    const Case cases[] = {
        {"early", early, 0, {0, 0.5f, 0.5f, 0.5f, 0.5f, 1}},
        {"late", late, 1, {0.5f, 0.5f, 1, 0.5f, 1, 1}},
    };
    for (const Case& c : cases) {
        // A linked mesh shares its parent's vertices and triangles arrays rather than holding its
        // own.
        EXPECT_EQ(c.mesh->parentMesh, base) << c.what;
        EXPECT_EQ(c.mesh->vertices, base->vertices) << c.what;
        EXPECT_EQ(c.mesh->triangles, base->triangles) << c.what;
        EXPECT_EQ(c.mesh->worldVerticesLength, 6) << c.what;
        EXPECT_EQ(c.mesh->hullLength, 3) << c.what;
        EXPECT_EQ(c.mesh->inheritDeform, c.inheritDeform) << c.what;
        EXPECT_EQ(std::vector<float>(c.mesh->uvs, c.mesh->uvs + 6), c.uvs) << c.what;
    }
}

// A loader that makes nothing for the path "skip" and sets no error.
Attachment* SkippingCreate(AttachmentLoader*, Skin*, AttachmentType, const char* name, const char* path) {
    // Every other request is answered with a point attachment, whatever type the document asks
    // for.
    if (std::strcmp(path, "skip") == 0) return nullptr;
    return PointAttachment_Create(name);
}
// Counts calls to the loader's configure callback, reset just before the read.
int g_Configured = 0;
void CountingConfigure(AttachmentLoader*, Attachment*) { ++g_Configured; }

TEST_F(SpineSkeletonJson, LoaderMayDeclineAnAttachmentAndIsNotOwned) {
    AttachmentLoader* loader = SPINE_NEW(AttachmentLoader);
    AttachmentLoader_Init(loader, AttachmentLoader_Deinit, SkippingCreate, CountingConfigure, nullptr);
    // The reader uses the loader but leaves its release to the caller.
    SkeletonJson* own = SkeletonJson_CreateWithLoader(loader);
    g_Configured = 0;
    std::string json =
        Doc("{'bones': [{'name': 'r'}], 'slots': [{'name': 's', 'bone': 'r'}],"
            " 'skins': {'default': {'s': {'a': {'path': 'skip'}, 'b': {'type': 'point'},"
            " 'c': {'type': 'boundingbox', 'vertexCount': 1, 'vertices': [1, 2]}}}}}");
    SkeletonData* read = SkeletonJson_ReadSkeletonData(own, json.c_str());
    ASSERT_NE(read, nullptr) << (own->error ? own->error : "");
    int32_t slot = 0;
    // A declined attachment is simply left out of the skin, and the read still succeeds.
    EXPECT_EQ(Skin_GetAttachment(read->defaultSkin, slot, "a"), nullptr);
    EXPECT_NE(Skin_GetAttachment(read->defaultSkin, slot, "b"), nullptr);
    // A point is not configured; a bounding box (made here as a point) is.
    EXPECT_EQ(g_Configured, 1);
    SkeletonData_Dispose(read);
    SkeletonJson_Dispose(own);
    AttachmentLoader_Dispose(loader);  // still ours
}

TEST_F(SpineSkeletonJson, ReadsFromAFileOrReportsTheUnreadablePath) {
    // A path that cannot be opened fails with the path in the message.
    EXPECT_EQ(SkeletonJson_ReadSkeletonDataFile(reader, "/nonexistent/dir/skel.json"), nullptr);
    EXPECT_EQ(Error(), "Unable to read skeleton file: /nonexistent/dir/skel.json");

    char path[] = "/tmp/skeleton_json_testXXXXXX";
    // mkstemp replaces the XXXXXX with a unique name and opens the new file.
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    std::string json = Doc("{'bones': [{'name': 'root'}, {'name': 'b', 'parent': 'root'}]}");
    // The whole document is written and the descriptor closed before the reader opens the file by
    // name.
    ASSERT_EQ(write(fd, json.data(), json.size()), static_cast<ssize_t>(json.size()));
    close(fd);
    // Stored in the fixture's data so TearDown releases it.
    data = SkeletonJson_ReadSkeletonDataFile(reader, path);
    ASSERT_NE(data, nullptr) << Error();
    EXPECT_EQ(data->bonesCount, 2);

    // An empty file cannot be read either.
    FILE* empty = std::fopen(path, "w");
    std::fclose(empty);
    // The result is not stored, so the earlier data stays in the fixture and is still freed in
    // TearDown.
    EXPECT_EQ(SkeletonJson_ReadSkeletonDataFile(reader, path), nullptr);
    EXPECT_EQ(Error(), std::string("Unable to read skeleton file: ") + path);
    // Deletes the temporary file so no test file is left behind.
    std::remove(path);
}

}  // namespace

}  // namespace spine_skeleton_json_test
