/*
 * Parses skeleton JSON text into a SkeletonData, reading the sections in an order that lets each
 * one resolve names against the ones before it. Bones come first, then slots, then the IK,
 * transform and path constraints, then skins, whose attachments the attachment loader creates.
 * Linked meshes are only recorded while reading; they are resolved after every skin exists. Events
 * and animations come last. Any failure disposes the partial data and the parse tree together,
 * stores a message in self->error and returns null. self->scale multiplies lengths and positions,
 * but never angles, scale factors or weights.
 */
#include "engine/spine/runtime/skeleton_json.h"

#include <cstdio>
#include <cstring>

#include "engine/spine/runtime/animation.h"
#include "engine/spine/runtime/arrays.h"
#include "engine/spine/runtime/atlas_attachment_loader.h"
#include "engine/spine/runtime/attachment_loader.h"
#include "engine/spine/runtime/bone_data.h"
#include "engine/spine/runtime/bounding_box_attachment.h"
#include "engine/spine/runtime/clipping_attachment.h"
#include "engine/spine/runtime/event_data.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/ik_constraint_data.h"
#include "engine/spine/runtime/json.h"
#include "engine/spine/runtime/mesh_attachment.h"
#include "engine/spine/runtime/path_attachment.h"
#include "engine/spine/runtime/path_constraint_data.h"
#include "engine/spine/runtime/point_attachment.h"
#include "engine/spine/runtime/region_attachment.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/runtime/skeleton_json_animations.h"
#include "engine/spine/runtime/skin.h"
#include "engine/spine/runtime/slot_data.h"
#include "engine/spine/runtime/transform_constraint_data.h"
#include "engine/spine/runtime/triangulator.h"

namespace {

// The longest message kept. SetError's buffer adds one byte for the terminating zero, and snprintf
// cuts any longer concatenation to this length.
constexpr size_t kErrorLength = 255;

// A member's text, or the fallback when the member is missing or not a text.
const char* Text(Json* object, const char* name, const char* fallback) {
    const char* text = Json_GetString(object, name, nullptr);
    return text ? text : fallback;
}

// Names the file must give; a missing one reads as the empty text so that
// lookups fail with their message rather than on a none name.
const char* RequiredText(Json* object, const char* name) { return Text(object, name, ""); }

// Members of an array have no key. Returning "" lets strcmp and the name lookups run without
// meeting a null pointer.
const char* KeyOf(Json* member) { return member->name ? member->name : ""; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only meaningful after IsHexDigit has accepted c, since every other character falls into the
// uppercase branch. For example, 'b' gives 11 and 'F' gives 15.
int JsonHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Channel i of a colour string: the hex pair at 2i, or -1 when it is missing
// or not hexadecimal.
float ColorChannel(const char* text, int index) {
    // Example with "ff8000": channel 1 sets at to 2 and reads "80", which is 128 / 255, about
    // 0.502. Channel 3 needs 8 characters, the text has only 6, so it gives -1.
    size_t at = static_cast<size_t>(index) * 2;
    if (std::strlen(text) < at + 2) return -1;
    if (!IsHexDigit(text[at]) || !IsHexDigit(text[at + 1])) return -1;
    return static_cast<float>(JsonHexValue(text[at]) * 16 + JsonHexValue(text[at + 1])) / 255.0f;
}

void ReadColor(Color* color, const char* text) {
    // Channels are red, green, blue and alpha, in pair order. A six-digit text therefore gives
    // alpha -1, which is passed on unchanged to Color_SetFromFloats.
    Color_SetFromFloats(color, ColorChannel(text, 0), ColorChannel(text, 1), ColorChannel(text, 2),
                        ColorChannel(text, 3));
}

// Reads the member's colour into color when the member is there.
void ReadOptionalColor(Json* object, const char* name, Color* color) {
    const char* text = Text(object, name, nullptr);
    if (text) ReadColor(color, text);
}

// Tolerates a null node, so optional lists that are absent count as empty.
int32_t ChildCount(Json* node) { return node ? node->size : 0; }

void AddLinkedMesh(SkeletonJson* self, MeshAttachment* mesh, const char* skin, int32_t slotIndex, const char* parent) {
    // When the array is full it is reallocated at double the count, but never below 8. A count of
    // 0 grows to 8, and a count of 8 grows to 16. The old entries are copied with memcpy before
    // the old block is freed.
    if (self->linkedMeshCount == self->linkedMeshCapacity) {
        int32_t capacity = self->linkedMeshCount * 2 > 8 ? self->linkedMeshCount * 2 : 8;
        LinkedMesh* grown = SPINE_MALLOC(LinkedMesh, capacity);
        if (self->linkedMeshCount > 0)
            std::memcpy(grown, self->linkedMeshes, sizeof(LinkedMesh) * static_cast<size_t>(self->linkedMeshCount));
        SPINE_FREE(self->linkedMeshes);
        self->linkedMeshes = grown;
        self->linkedMeshCapacity = capacity;
    }
    LinkedMesh& linked = self->linkedMeshes[self->linkedMeshCount++];
    // The parent and skin names are stored as given, not copied. They must stay valid until the
    // linking loop in SkeletonJson_ReadSkeletonData, which runs before that function disposes
    // root.
    linked.parent = parent;
    linked.skin = skin;
    linked.slotIndex = slotIndex;
    linked.mesh = mesh;
}

// Fills the vertex data of the attachment: unweighted when "vertices" holds
// exactly worldVerticesLength numbers, else weighted groups. False when the
// weighted groups are malformed.
bool ReadVertices(SkeletonJson* self, Json* object, VertexAttachment* attachment, int64_t worldVerticesLength,
                  int32_t bonesInSkeleton) {
    float scale = self->scale;
    Json* list = Json_GetItem(object, "vertices");
    // The number of values in "vertices", or 0 when the member is absent. It drives both the
    // unweighted test and the sizing of the weighted arrays.
    int32_t count = ChildCount(list);
    // Mended: a world length beyond what the numbers given can describe (two
    // per value at most, one group per vertex pair) sized the storage from a
    // count the file merely claimed, overflowing for the largest ones.
    if (worldVerticesLength > 2 * static_cast<int64_t>(count)) return false;
    attachment->worldVerticesLength = static_cast<int32_t>(worldVerticesLength);
    // Example: a 4-vertex attachment has world length 8, and exactly 8 numbers are read as scaled
    // x, y pairs. Null bones with a count of 0 mark the vertices as unweighted.
    if (count == worldVerticesLength) {
        float* vertices = SPINE_MALLOC(float, count);
        int32_t i = 0;
        for (Json* value = list ? list->child : nullptr; value && i < count; value = value->next, ++i)
            vertices[i] = scale != 1 ? value->valueFloat * scale : value->valueFloat;
        attachment->vertices = vertices;
        attachment->verticesCount = count;
        attachment->bones = nullptr;
        attachment->bonesCount = 0;
        return true;
    }
    // Every bone index and weight comes from a value of the list: its count
    // bounds both arrays.
    FloatArray* weights = FloatArray_Create(count > 0 ? count : 1);
    IntArray* bones = IntArray_Create(count > 0 ? count : 1);
    // Mended: a group whose bone count runs past the end of the array, names
    // a bone the skeleton lacks, or a group count that does not match the
    // vertex count would make the world-vertex computation read beyond the
    // stored data; such vertices fail the read instead.
    bool valid = true;
    int32_t groups = 0;
    Json* value = list ? list->child : nullptr;
    // Each group is one vertex: a bone count, then four values per bone (bone index, x, y,
    // weight). Example: [2, 0, 10, 5, 0.5, 3, -4, 2, 0.5] is one group, so bones gets 2, 0, 3, and
    // weights gets 10s, 5s, 0.5, -4s, 2s, 0.5, where s is the scale. One group requires a world
    // length of 2.
    while (value) {
        int32_t boneCount = value->valueInt;
        value = value->next;
        if (boneCount < 0) {
            valid = false;
            break;
        }
        IntArray_Add(bones, boneCount);
        // Four values must remain for every bone. Running out part way through a bone marks the
        // whole read invalid, and no partial group is kept.
        for (int32_t k = 0; k < boneCount && valid; ++k) {
            Json* fields[4];
            for (Json*& field : fields) {
                if (!value) {
                    valid = false;
                    break;
                }
                field = value;
                value = value->next;
            }
            if (!valid) break;
            int32_t boneIndex = fields[0]->valueInt;
            if (boneIndex < 0 || boneIndex >= bonesInSkeleton) {
                valid = false;
                break;
            }
            IntArray_Add(bones, boneIndex);
            // Only the offsets are multiplied by scale; the weight in the fourth value is kept as
            // read.
            FloatArray_Add(weights, fields[1]->valueFloat * scale);
            FloatArray_Add(weights, fields[2]->valueFloat * scale);
            FloatArray_Add(weights, fields[3]->valueFloat);
        }
        if (!valid) break;
        ++groups;
    }
    // Each group yields one vertex with two world coordinates, so any mismatch fails the read.
    // That includes a list that was cut short, or one that was read as weighted only because its
    // length differed from the world length.
    if (groups * 2 != worldVerticesLength) valid = false;
    if (!valid) {
        FloatArray_Dispose(weights);
        IntArray_Dispose(bones);
        return false;
    }
    // In the weighted case verticesCount is the number of weight floats, three per bone reference,
    // not the number of vertices. bonesCount also includes each group's leading bone count.
    attachment->verticesCount = weights->size;
    attachment->vertices = weights->items;
    attachment->bonesCount = bones->size;
    attachment->bones = bones->items;
    // The records go; their storage now belongs to the attachment.
    weights->items = nullptr;
    bones->items = nullptr;
    FloatArray_Dispose(weights);
    IntArray_Dispose(bones);
    return true;
}

// 2 x "vertexCount"; a negative count reads as none.
int64_t WorldLengthOfVertexCount(Json* object) {
    // Example: a vertexCount of 4 gives 8, while 0, a negative value or a missing member gives 0.
    int32_t vertexCount = Json_GetInt(object, "vertexCount", 0);
    // Mended: a negative vertex count would size the vertex storage negative,
    // and doubling the largest counts overflowed.
    return vertexCount > 0 ? static_cast<int64_t>(vertexCount) * 2 : 0;
}

// Every triangle corner must name one of the mesh's vertices (a pair of
// its world length), and corners come in threes; drawing reads the world
// vertices and texture coordinates at each corner.
bool TrianglesFitVertices(const MeshAttachment* mesh) {
    // Example with worldVerticesLength 8, that is 4 vertices: index 3 gives 2 * 3 + 1 = 7, which
    // is under 8 and fits. Index 4 gives 9 and fails, as do 5 corners, because 5 % 3 is not 0.
    if (mesh->trianglesCount % 3 != 0) return false;
    for (int32_t i = 0; i < mesh->trianglesCount; ++i)
        if (2 * static_cast<int64_t>(mesh->triangles[i]) + 1 >= mesh->worldVerticesLength) return false;
    return true;
}

// Exact, case-sensitive match against the seven names, so "Mesh" is unknown. A false result makes
// SkeletonJson_ReadSkeletonData fail with "Unknown attachment type".
bool ParseType(const char* text, AttachmentType* type) {
    static const struct {
        const char* name;
        AttachmentType type;
    } kTypes[] = {{"region", AttachmentType::Region},
                  {"mesh", AttachmentType::Mesh},
                  {"linkedmesh", AttachmentType::LinkedMesh},
                  {"boundingbox", AttachmentType::BoundingBox},
                  {"path", AttachmentType::Path},
                  {"clipping", AttachmentType::Clipping},
                  {"point", AttachmentType::Point}};
    for (const auto& entry : kTypes) {
        if (std::strcmp(entry.name, text) == 0) {
            *type = entry.type;
            return true;
        }
    }
    return false;
}

// An unknown or misspelled name falls back to choice 0, the first entry, rather than failing. For
// example, among the bone modes "noScale" gives 3 and "bogus" gives 0, which is "normal".
int32_t ChoiceOf(const char* text, const char* const* names, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (std::strcmp(names[i], text) == 0) return i;
    return 0;
}

// Allocates a list of count references.
template <typename T>
T** NewList(int32_t count) {
    // Allocates at least one slot, so a zero count still yields a non-null list. The counts, not
    // the capacity, bound every later read.
    return SPINE_CALLOC(T*, count > 0 ? count : 1);
}

// Fails the whole read: every record made so far goes with the data.
SkeletonData* Fail(SkeletonJson* self, Json* root, SkeletonData* data, const char* text1, const char* text2) {
    // SetError also disposes root, so callers return this result at once and must not use root or
    // data again. The message replaces any earlier one.
    if (data) SkeletonData_Dispose(data);
    SkeletonJson_SetError(self, root, text1, text2);
    return nullptr;
}

// Resolves the constraint's "bones" into bones; false with the missing name.
bool ReadConstraintBones(Json* object, SkeletonData* data, BoneData*** bones, int32_t* bonesCount,
                         const char** missing) {
    Json* list = Json_GetItem(object, "bones");
    int32_t count = ChildCount(list);
    *bones = NewList<BoneData>(count);
    *bonesCount = count;
    int32_t i = 0;
    for (Json* name = list ? list->child : nullptr; name && i < count; name = name->next, ++i) {
        // A non-text entry reads as "", so the lookup fails and reports an empty name unless some
        // bone is actually named "".
        const char* boneName = name->valueString ? name->valueString : "";
        BoneData* bone = SkeletonData_FindBone(data, boneName);
        if (!bone) {
            *missing = boneName;
            return false;
        }
        (*bones)[i] = bone;
    }
    return true;
}

}  // namespace

// The loader made here belongs to this reader, and SkeletonJson_Dispose releases it. A loader
// passed to CreateWithLoader stays with the caller.
SkeletonJson* SkeletonJson_Create(Atlas* atlas) {
    SkeletonJson* self = SkeletonJson_CreateWithLoader(AtlasAttachmentLoader_Create(atlas));
    self->ownsLoader = 1;
    return self;
}

SkeletonJson* SkeletonJson_CreateWithLoader(AttachmentLoader* loader) {
    SkeletonJson* self = SPINE_NEW(SkeletonJson);
    // 1 leaves file units unchanged. Set scale before reading to convert lengths and positions;
    // data already read keeps its values.
    self->scale = 1;
    self->attachmentLoader = loader;
    return self;
}

void SkeletonJson_Dispose(SkeletonJson* self) {
    if (self->ownsLoader) AttachmentLoader_Dispose(self->attachmentLoader);
    SPINE_FREE(self->linkedMeshes);
    SPINE_FREE(self->error);
    SPINE_FREE(self);
}

// Also disposes root when one is given. That is how a failed read frees the parse tree along with
// the message.
void SkeletonJson_SetError(SkeletonJson* self, Json* root, const char* text1, const char* text2) {
    char message[kErrorLength + 1];
    std::snprintf(message, sizeof message, "%s%s", text1 ? text1 : "", text2 ? text2 : "");
    SPINE_FREE(self->error);
    self->error = SPINE_COPY_STRING(message);
    if (root) Json_Dispose(root);
}

SkeletonData* SkeletonJson_ReadSkeletonDataFile(SkeletonJson* self, const char* path) {
    int32_t length = 0;
    char* contents = SkeletonHook_ReadFile(path, &length);
    // An empty file counts as unreadable too. contents is freed in case the hook returned a buffer
    // with a zero length.
    if (!contents || length <= 0) {
        SPINE_FREE(contents);
        SkeletonJson_SetError(self, nullptr, "Unable to read skeleton file: ", path);
        return nullptr;
    }
    // The file has no terminating zero byte of its own.
    char* text = SPINE_MALLOC(char, length + 1);
    std::memcpy(text, contents, static_cast<size_t>(length));
    text[length] = '\0';
    SPINE_FREE(contents);
    SkeletonData* data = SkeletonJson_ReadSkeletonData(self, text);
    SPINE_FREE(text);
    return data;
}

// Clears the previous error and the pending linked meshes, since an earlier failed read returns
// through Fail before reaching the reset after linking. scale is captured once, so the whole read
// uses one factor.
SkeletonData* SkeletonJson_ReadSkeletonData(SkeletonJson* self, const char* json) {
    const float scale = self->scale;
    SPINE_FREE(self->error);
    self->error = nullptr;
    self->linkedMeshCount = 0;

    // On a parse failure Json_GetError supplies the position text, and there is no tree to
    // dispose.
    Json* root = Json_Create(json);
    if (!root) {
        const char* at = Json_GetError();
        SkeletonJson_SetError(self, nullptr, "Invalid skeleton JSON: ", at ? at : "");
        return nullptr;
    }

    SkeletonData* data = SkeletonData_Create();

    // The whole skeleton block is optional. hash and version are copied because root is disposed
    // before data is returned.
    if (Json* skeleton = Json_GetItem(root, "skeleton")) {
        if (const char* hash = Text(skeleton, "hash", nullptr)) data->hash = SPINE_COPY_STRING(hash);
        if (const char* spine = Text(skeleton, "spine", nullptr)) data->version = SPINE_COPY_STRING(spine);
        data->width = Json_GetFloat(skeleton, "width", 0);
        data->height = Json_GetFloat(skeleton, "height", 0);
    }

    // Bones: a parent must stand earlier in the array.
    Json* bones = Json_GetItem(root, "bones");
    // The list is sized from the child count, and the check in the loop stops filling once that
    // many bones are stored.
    data->bones = NewList<BoneData>(ChildCount(bones));
    for (Json* boneMap = bones ? bones->child : nullptr; boneMap; boneMap = boneMap->next) {
        if (data->bonesCount >= bones->size) break;
        BoneData* parent = nullptr;
        if (const char* parentName = Text(boneMap, "parent", nullptr)) {
            // The lookup only sees bones already read. A parent listed later in the file therefore
            // fails the read, which keeps parents ahead of their children.
            parent = SkeletonData_FindBone(data, parentName);
            if (!parent) return Fail(self, root, data, "Parent bone not found: ", parentName);
        }
        // The bone's index is its position in the array, which also matches the position
        // FindBoneIndex reports.
        BoneData* bone = BoneData_Create(data->bonesCount, RequiredText(boneMap, "name"), parent);
        bone->length = Json_GetFloat(boneMap, "length", 0) * scale;
        bone->x = Json_GetFloat(boneMap, "x", 0) * scale;
        bone->y = Json_GetFloat(boneMap, "y", 0) * scale;
        bone->rotation = Json_GetFloat(boneMap, "rotation", 0);
        bone->scaleX = Json_GetFloat(boneMap, "scaleX", 1);
        bone->scaleY = Json_GetFloat(boneMap, "scaleY", 1);
        bone->shearX = Json_GetFloat(boneMap, "shearX", 0);
        bone->shearY = Json_GetFloat(boneMap, "shearY", 0);
        static const char* const kModes[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale",
                                             "noScaleOrReflection"};
        // Example: "transform": "noScale" stores mode 3. A missing member uses "normal", and any
        // unknown text also gives 0.
        bone->transformMode = static_cast<TransformMode>(ChoiceOf(Text(boneMap, "transform", "normal"), kModes, 5));
        data->bones[data->bonesCount++] = bone;
    }

    // Slots.
    if (Json* slots = Json_GetItem(root, "slots")) {
        data->slots = NewList<SlotData>(slots->size);
        for (Json* slotMap = slots->child; slotMap && data->slotsCount < slots->size; slotMap = slotMap->next) {
            const char* boneName = RequiredText(slotMap, "bone");
            BoneData* bone = SkeletonData_FindBone(data, boneName);
            if (!bone) return Fail(self, root, data, "Slot bone not found: ", boneName);
            SlotData* slot = SlotData_Create(data->slotsCount, RequiredText(slotMap, "name"), bone);
            // The slot joins data before its colours and attachment name are read, so the slot
            // count always covers every slot created.
            data->slots[data->slotsCount++] = slot;
            ReadOptionalColor(slotMap, "color", &slot->color);
            // darkColor is set only when "dark" is present; otherwise it keeps whatever
            // SlotData_Create left.
            if (const char* dark = Text(slotMap, "dark", nullptr)) {
                slot->darkColor = Color_Create();
                ReadColor(slot->darkColor, dark);
            }
            if (const char* attachment = Text(slotMap, "attachment", nullptr))
                SlotData_SetAttachmentName(slot, attachment);
            // Any text other than "additive", "multiply" or "screen", including a missing member,
            // gives Normal.
            const char* blend = Text(slotMap, "blend", "normal");
            if (std::strcmp(blend, "additive") == 0)
                slot->blendMode = BlendMode::Additive;
            else if (std::strcmp(blend, "multiply") == 0)
                slot->blendMode = BlendMode::Multiply;
            else if (std::strcmp(blend, "screen") == 0)
                slot->blendMode = BlendMode::Screen;
            else
                slot->blendMode = BlendMode::Normal;
        }
    }

    // IK constraints.
    if (Json* ik = Json_GetItem(root, "ik")) {
        data->ikConstraints = NewList<IkConstraintData>(ik->size);
        for (Json* map = ik->child; map && data->ikConstraintsCount < ik->size; map = map->next) {
            IkConstraintData* constraint = IkConstraintData_Create(RequiredText(map, "name"));
            // The constraint is stored before its bones and target are resolved, so a failure
            // below still disposes it together with the data.
            data->ikConstraints[data->ikConstraintsCount++] = constraint;
            constraint->order = Json_GetInt(map, "order", 0);
            const char* missing = nullptr;
            if (!ReadConstraintBones(map, data, &constraint->bones, &constraint->bonesCount, &missing))
                return Fail(self, root, data, "IK bone not found: ", missing);
            const char* targetName = RequiredText(map, "target");
            constraint->target = SkeletonData_FindBone(data, targetName);
            if (!constraint->target) return Fail(self, root, data, "Target bone not found: ", targetName);
            // bendPositive defaults to 1, which gives direction 1. An explicit 0 gives -1.
            constraint->bendDirection = Json_GetInt(map, "bendPositive", 1) ? 1 : -1;
            // Any nonzero flag becomes exactly 1, so these fields only ever hold 0 or 1.
            constraint->compress = Json_GetInt(map, "compress", 0) ? 1 : 0;
            constraint->stretch = Json_GetInt(map, "stretch", 0) ? 1 : 0;
            constraint->uniform = Json_GetInt(map, "uniform", 0) ? 1 : 0;
            constraint->mix = Json_GetFloat(map, "mix", 1);
        }
    }

    // Transform constraints.
    if (Json* transform = Json_GetItem(root, "transform")) {
        data->transformConstraints = NewList<TransformConstraintData>(transform->size);
        for (Json* map = transform->child; map && data->transformConstraintsCount < transform->size; map = map->next) {
            TransformConstraintData* constraint = TransformConstraintData_Create(RequiredText(map, "name"));
            data->transformConstraints[data->transformConstraintsCount++] = constraint;
            constraint->order = Json_GetInt(map, "order", 0);
            const char* missing = nullptr;
            if (!ReadConstraintBones(map, data, &constraint->bones, &constraint->bonesCount, &missing))
                return Fail(self, root, data, "Transform bone not found: ", missing);
            const char* targetName = RequiredText(map, "target");
            constraint->target = SkeletonData_FindBone(data, targetName);
            if (!constraint->target) return Fail(self, root, data, "Target bone not found: ", targetName);
            // local and relative keep the raw integers as read, not 0 or 1.
            constraint->local = Json_GetInt(map, "local", 0);
            constraint->relative = Json_GetInt(map, "relative", 0);
            constraint->offsetRotation = Json_GetFloat(map, "rotation", 0);
            constraint->offsetX = Json_GetFloat(map, "x", 0) * scale;
            constraint->offsetY = Json_GetFloat(map, "y", 0) * scale;
            // Only the x and y offsets are multiplied by scale. Rotation, scale, shear and the
            // mixes are unitless or angles.
            constraint->offsetScaleX = Json_GetFloat(map, "scaleX", 0);
            constraint->offsetScaleY = Json_GetFloat(map, "scaleY", 0);
            constraint->offsetShearY = Json_GetFloat(map, "shearY", 0);
            constraint->rotateMix = Json_GetFloat(map, "rotateMix", 1);
            constraint->translateMix = Json_GetFloat(map, "translateMix", 1);
            constraint->scaleMix = Json_GetFloat(map, "scaleMix", 1);
            constraint->shearMix = Json_GetFloat(map, "shearMix", 1);
        }
    }

    // Path constraints.
    if (Json* path = Json_GetItem(root, "path")) {
        data->pathConstraints = NewList<PathConstraintData>(path->size);
        for (Json* map = path->child; map && data->pathConstraintsCount < path->size; map = map->next) {
            PathConstraintData* constraint = PathConstraintData_Create(RequiredText(map, "name"));
            data->pathConstraints[data->pathConstraintsCount++] = constraint;
            constraint->order = Json_GetInt(map, "order", 0);
            const char* missing = nullptr;
            if (!ReadConstraintBones(map, data, &constraint->bones, &constraint->bonesCount, &missing))
                return Fail(self, root, data, "Path bone not found: ", missing);
            const char* targetName = RequiredText(map, "target");
            // A path constraint's target is a slot, found by name among the slots already read,
            // not a bone.
            constraint->target = SkeletonData_FindSlot(data, targetName);
            if (!constraint->target) return Fail(self, root, data, "Target slot not found: ", targetName);
            static const char* const kPositionModes[] = {"fixed", "percent"};
            static const char* const kSpacingModes[] = {"length", "fixed", "percent"};
            static const char* const kRotateModes[] = {"tangent", "chain", "chainScale"};
            constraint->positionMode =
                static_cast<PositionMode>(ChoiceOf(Text(map, "positionMode", "percent"), kPositionModes, 2));
            constraint->spacingMode =
                static_cast<SpacingMode>(ChoiceOf(Text(map, "spacingMode", "length"), kSpacingModes, 3));
            constraint->rotateMode =
                static_cast<RotateMode>(ChoiceOf(Text(map, "rotateMode", "tangent"), kRotateModes, 3));
            constraint->offsetRotation = Json_GetFloat(map, "rotation", 0);
            constraint->position = Json_GetFloat(map, "position", 0);
            // Only a fixed position is a length. In percent mode the position is a fraction of the
            // path and stays unscaled. Spacing follows the same rule: it is scaled for length and
            // fixed, but not for percent.
            if (constraint->positionMode == PositionMode::Fixed) constraint->position *= scale;
            constraint->spacing = Json_GetFloat(map, "spacing", 0);
            if (constraint->spacingMode == SpacingMode::Length || constraint->spacingMode == SpacingMode::Fixed)
                constraint->spacing *= scale;
            constraint->rotateMix = Json_GetFloat(map, "rotateMix", 1);
            constraint->translateMix = Json_GetFloat(map, "translateMix", 1);
        }
    }

    // Skins and their attachments.
    if (Json* skins = Json_GetItem(root, "skins")) {
        data->skins = NewList<Skin>(skins->size);
        for (Json* skinMap = skins->child; skinMap && data->skinsCount < skins->size; skinMap = skinMap->next) {
            // The skin's name is its member key. If two skins are named "default", the later one
            // becomes defaultSkin.
            Skin* skin = Skin_Create(KeyOf(skinMap));
            data->skins[data->skinsCount++] = skin;
            if (std::strcmp(KeyOf(skinMap), "default") == 0) data->defaultSkin = skin;

            for (Json* slotMap = skinMap->child; slotMap; slotMap = slotMap->next) {
                // A slot key that matches no slot gives -1, which is passed as it is to the
                // linked-mesh record and to Skin_AddAttachment.
                int32_t slotIndex = SkeletonData_FindSlotIndex(data, KeyOf(slotMap));
                for (Json* attachmentMap = slotMap->child; attachmentMap; attachmentMap = attachmentMap->next) {
                    const char* key = KeyOf(attachmentMap);
                    // The name falls back to the member key, and the path falls back to the name,
                    // so a bare entry uses its key for all three.
                    const char* name = Text(attachmentMap, "name", key);
                    const char* path = Text(attachmentMap, "path", name);
                    const char* typeText = Text(attachmentMap, "type", "region");
                    AttachmentType type;
                    if (!ParseType(typeText, &type))
                        return Fail(self, root, data, "Unknown attachment type: ", typeText);

                    AttachmentLoader* loader = self->attachmentLoader;
                    Attachment* attachment = AttachmentLoader_CreateAttachment(loader, skin, type, name, path);
                    // A null attachment with no loader error is skipped silently. With error1 set,
                    // the loader's two texts become the read's error.
                    if (!attachment) {
                        if (loader->error1) return Fail(self, root, data, loader->error1, loader->error2);
                        continue;
                    }

                    // Stays true for attachments that read no vertices, such as regions and
                    // points, so they always reach Skin_AddAttachment.
                    bool verticesRead = true;
                    switch (type) {
                        case AttachmentType::Region: {
                            auto* region = static_cast<RegionAttachment*>(attachment);
                            region->path = SPINE_COPY_STRING(path);
                            region->x = Json_GetFloat(attachmentMap, "x", 0) * scale;
                            region->y = Json_GetFloat(attachmentMap, "y", 0) * scale;
                            region->scaleX = Json_GetFloat(attachmentMap, "scaleX", 1);
                            region->scaleY = Json_GetFloat(attachmentMap, "scaleY", 1);
                            region->rotation = Json_GetFloat(attachmentMap, "rotation", 0);
                            region->width = Json_GetFloat(attachmentMap, "width", 32) * scale;
                            region->height = Json_GetFloat(attachmentMap, "height", 32) * scale;
                            ReadOptionalColor(attachmentMap, "color", &region->color);
                            // Runs after the size, position, rotation and scale are set, because
                            // the offsets are derived from them.
                            RegionAttachment_UpdateOffset(region);
                            AttachmentLoader_ConfigureAttachment(loader, attachment);
                            break;
                        }
                        case AttachmentType::Mesh:
                        case AttachmentType::LinkedMesh: {
                            auto* mesh = static_cast<MeshAttachment*>(attachment);
                            mesh->path = SPINE_COPY_STRING(path);
                            ReadOptionalColor(attachmentMap, "color", &mesh->color);
                            mesh->width = Json_GetFloat(attachmentMap, "width", 32) * scale;
                            mesh->height = Json_GetFloat(attachmentMap, "height", 32) * scale;
                            // A linked mesh reads neither triangles, texture coordinates nor
                            // vertices. It is configured only after linking, but is still added to
                            // the skin below.
                            if (const char* parent = Text(attachmentMap, "parent", nullptr)) {
                                mesh->inheritDeform = Json_GetInt(attachmentMap, "deform", 1);
                                AddLinkedMesh(self, mesh, Text(attachmentMap, "skin", nullptr), slotIndex, parent);
                                break;
                            }
                            Json* triangles = Json_GetItem(attachmentMap, "triangles");
                            mesh->trianglesCount = ChildCount(triangles);
                            // Each index is truncated to 16 bits before TrianglesFitVertices
                            // checks it against the vertices.
                            mesh->triangles = SPINE_MALLOC(uint16_t, mesh->trianglesCount);
                            int32_t t = 0;
                            for (Json* v = triangles ? triangles->child : nullptr; v && t < mesh->trianglesCount;
                                 v = v->next)
                                mesh->triangles[t++] = static_cast<uint16_t>(v->valueInt);
                            Json* uvs = Json_GetItem(attachmentMap, "uvs");
                            int32_t uvCount = ChildCount(uvs);
                            mesh->regionUVs = SPINE_MALLOC(float, uvCount);
                            int32_t u = 0;
                            for (Json* v = uvs ? uvs->child : nullptr; v && u < uvCount; v = v->next)
                                mesh->regionUVs[u++] = v->valueFloat;
                            // Mended: an odd number of texture coordinates
                            // made the coordinate update read one past them.
                            verticesRead = uvCount % 2 == 0 &&
                                           ReadVertices(self, attachmentMap, mesh, uvCount, data->bonesCount);
                            if (!verticesRead) break;
                            // Mended: a triangle naming a vertex the mesh lacks
                            // was drawn from beyond its vertex arrays.
                            if (!TrianglesFitVertices(mesh)) {
                                // The attachment is disposed here because it is not yet in the
                                // skin, so disposing the data would not release it.
                                Attachment_Dispose(attachment);
                                return Fail(self, root, data, "Invalid triangles in attachment: ", name);
                            }
                            MeshAttachment_UpdateUVs(mesh);
                            // A missing hull reads as 0.
                            mesh->hullLength = Json_GetInt(attachmentMap, "hull", 0);
                            if (Json* edges = Json_GetItem(attachmentMap, "edges")) {
                                mesh->edgesCount = edges->size;
                                mesh->edges = SPINE_MALLOC(int32_t, edges->size);
                                int32_t e = 0;
                                for (Json* v = edges->child; v && e < edges->size; v = v->next)
                                    mesh->edges[e++] = v->valueInt;
                            }
                            AttachmentLoader_ConfigureAttachment(loader, attachment);
                            break;
                        }
                        case AttachmentType::BoundingBox: {
                            auto* box = static_cast<BoundingBoxAttachment*>(attachment);
                            // The vertex count comes from "vertexCount", and the read only accepts
                            // a list that describes exactly that many vertices.
                            verticesRead = ReadVertices(self, attachmentMap, box,
                                                        WorldLengthOfVertexCount(attachmentMap), data->bonesCount);
                            if (verticesRead) AttachmentLoader_ConfigureAttachment(loader, attachment);
                            break;
                        }
                        case AttachmentType::Path: {
                            auto* pathAttachment = static_cast<PathAttachment*>(attachment);
                            pathAttachment->closed = Json_GetInt(attachmentMap, "closed", 0);
                            pathAttachment->constantSpeed = Json_GetInt(attachmentMap, "constantSpeed", 1);
                            // The raw count is read again because the number of curve lengths
                            // derives from it, not from the doubled world length. Example: 6
                            // vertices give 2 lengths.
                            int32_t vertexCount = Json_GetInt(attachmentMap, "vertexCount", 0);
                            verticesRead = ReadVertices(self, attachmentMap, pathAttachment,
                                                        WorldLengthOfVertexCount(attachmentMap), data->bonesCount);
                            if (!verticesRead) break;
                            // One length per curve; a shorter array leaves the rest 0
                            // and a longer one is cut.
                            int32_t lengthsCount = vertexCount > 0 ? vertexCount / 3 : 0;
                            pathAttachment->lengthsLength = lengthsCount;
                            pathAttachment->lengths = SPINE_CALLOC(float, lengthsCount > 0 ? lengthsCount : 1);
                            Json* lengths = Json_GetItem(attachmentMap, "lengths");
                            int32_t l = 0;
                            for (Json* v = lengths ? lengths->child : nullptr; v && l < lengthsCount; v = v->next)
                                pathAttachment->lengths[l++] = v->valueFloat * scale;
                            break;
                        }
                        case AttachmentType::Point: {
                            auto* point = static_cast<PointAttachment*>(attachment);
                            point->x = Json_GetFloat(attachmentMap, "x", 0) * scale;
                            point->y = Json_GetFloat(attachmentMap, "y", 0) * scale;
                            point->rotation = Json_GetFloat(attachmentMap, "rotation", 0);
                            ReadOptionalColor(attachmentMap, "color", &point->color);
                            break;
                        }
                        case AttachmentType::Clipping: {
                            auto* clip = static_cast<ClippingAttachment*>(attachment);
                            // endSlot stays unset when "end" is absent, and is null when no slot
                            // has that name.
                            if (const char* end = Text(attachmentMap, "end", nullptr))
                                clip->endSlot = SkeletonData_FindSlot(data, end);
                            // Mended: a polygon longer than the triangulator
                            // takes was read and then drawn from outside its
                            // vertices, wrongly cut, or over seconds per draw.
                            const int64_t worldLength = WorldLengthOfVertexCount(attachmentMap);
                            // The limit is compared on the world length, which holds two floats
                            // per vertex.
                            verticesRead = worldLength <= 2 * kTriangulatorMaxVertices &&
                                           ReadVertices(self, attachmentMap, clip, worldLength, data->bonesCount);
                            if (verticesRead) AttachmentLoader_ConfigureAttachment(loader, attachment);
                            break;
                        }
                    }
                    // Any type that fails its vertex read is disposed before Fail, because it is
                    // not yet in the skin.
                    if (!verticesRead) {
                        Attachment_Dispose(attachment);
                        return Fail(self, root, data, "Invalid vertices in attachment: ", name);
                    }
                    // The entry is stored under the member key, not under "name", so skin lookups
                    // use the key.
                    Skin_AddAttachment(skin, slotIndex, key, attachment);
                }
            }
        }
    }

    // Linked meshes, now that every skin exists.
    for (int32_t i = 0; i < self->linkedMeshCount; ++i) {
        LinkedMesh* linked = &self->linkedMeshes[i];
        // A linked mesh with no "skin" member looks in defaultSkin. If the file has no default
        // skin, the read fails with an empty name.
        Skin* skin = linked->skin ? SkeletonData_FindSkin(data, linked->skin) : data->defaultSkin;
        if (!skin) return Fail(self, root, data, "Skin not found: ", linked->skin ? linked->skin : "");
        Attachment* parent = Skin_GetAttachment(skin, linked->slotIndex, linked->parent);
        // Mended: a parent that is not a mesh (or the linked mesh itself) would
        // have its record read as a mesh's; it counts as not found.
        if (!parent || parent->type != AttachmentType::Mesh || parent == linked->mesh)
            return Fail(self, root, data, "Parent mesh not found: ", linked->parent);
        MeshAttachment_SetParentMesh(linked->mesh, static_cast<MeshAttachment*>(parent));
        // Texture coordinates are recomputed and the mesh is configured only now, after the parent
        // is set. The reading loop deferred both steps for linked meshes.
        MeshAttachment_UpdateUVs(linked->mesh);
        AttachmentLoader_ConfigureAttachment(self->attachmentLoader, linked->mesh);
    }
    // Cleared so the names kept from this read, which do not outlive root, are never revisited.
    self->linkedMeshCount = 0;

    // Events.
    if (Json* events = Json_GetItem(root, "events")) {
        data->events = NewList<EventData>(events->size);
        for (Json* map = events->child; map && data->eventsCount < events->size; map = map->next) {
            // An event's name is its member key. Its text values are copied because root is
            // disposed at the end.
            EventData* event = EventData_Create(KeyOf(map));
            data->events[data->eventsCount++] = event;
            event->intValue = Json_GetInt(map, "int", 0);
            event->floatValue = Json_GetFloat(map, "float", 0);
            if (const char* text = Text(map, "string", nullptr)) event->stringValue = SPINE_COPY_STRING(text);
            // volume and balance are read only when an audio path is present; otherwise they keep
            // what EventData_Create set.
            if (const char* audio = Text(map, "audio", nullptr)) {
                event->audioPath = SPINE_COPY_STRING(audio);
                event->volume = Json_GetFloat(map, "volume", 1);
                event->balance = Json_GetFloat(map, "balance", 0);
            }
        }
    }

    // Animations.
    if (Json* animations = Json_GetItem(root, "animations")) {
        // Mended: an array of animations has members without names.
        if (animations->type != JsonType::Object) return Fail(self, root, data, "Invalid animation: ", "");
        data->animations = NewList<Animation>(animations->size);
        for (Json* map = animations->child; map && data->animationsCount < animations->size; map = map->next) {
            Animation* animation = SkeletonJson_ReadAnimation(self, map, data);
            // The cleanup is done directly instead of through Fail, because Fail would replace
            // whatever error the animation reader set.
            if (!animation) {
                SkeletonData_Dispose(data);
                Json_Dispose(root);
                return nullptr;
            }
            data->animations[data->animationsCount++] = animation;
        }
    }

    // The parse tree is no longer needed, since every text kept in data was copied. The caller
    // owns the returned data.
    Json_Dispose(root);
    return data;
}
