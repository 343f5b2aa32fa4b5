// Vertex layouts described by scripts: elements added in order, registered
// under an id with bit 0x1000000 set, so that an id can stand wherever a
// stride is accepted.
#pragma once

#include <cstdint>

constexpr int32_t kVertexFormatIdBit = 0x1000000;

// Element kinds and usages.
enum VertexElementKind : int32_t {
    VERTEX_FLOAT1 = 1,
    VERTEX_FLOAT2 = 2,
    VERTEX_FLOAT3 = 3,
    VERTEX_FLOAT4 = 4,
    VERTEX_COLOUR = 5,
    VERTEX_UBYTE4 = 6,
};
enum VertexUsage : int32_t {
    VERTEX_USAGE_POSITION = 1,
    VERTEX_USAGE_COLOUR = 2,
    VERTEX_USAGE_NORMAL = 3,
    VERTEX_USAGE_TEXCOORD = 4,
};

struct VertexElement {
    int32_t offset;
    int32_t kind;
    int32_t usage;
    int32_t bit;  // 1 for the first element, doubling; 0 past the 32nd
};

struct VertexAttributeDescriptor {
    uint32_t glType;
    int32_t components;
    uint8_t normalised;
    int32_t usageIndex;  // elements of the same usage before this one
};

struct VertexFormat {
    int32_t id = 0;
    int32_t elementCount = 0;
    VertexElement* elements = nullptr;
    VertexAttributeDescriptor* attributes = nullptr;
    int32_t elementMask = 0;
    int32_t stride = 0;
    VertexFormat* next = nullptr;  // registry bucket chain

    void AddElement(int32_t kind, int32_t usage, int32_t bit);
    static void BuildAttributes(VertexFormat* format);
};

// Size in bytes of an element kind (0 for an unknown kind).
int32_t VertexElement_Size(int32_t kind);

// The registered format with that id, or null.
VertexFormat* VertexFormat_Find(int32_t id);
// Takes the format out of the registry and frees it.
void VertexFormat_Delete(VertexFormat* format);
// Gives a built format the next id and registers it; answers the id.
int32_t VertexFormat_Register(VertexFormat* format);
// Frees every format and the one under construction; ids start again at 0.
void VertexFormat_FreeAll();

// Builder state shared by the vertex_format_* builtins.
VertexFormat* VertexFormat_Building();
void VertexFormat_SetBuilding(VertexFormat* format);
int32_t& VertexFormat_NextBit();
