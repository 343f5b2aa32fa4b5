/*
 * Keeps a registry of vertex formats in 128 hash buckets keyed by the low seven bits of the id,
 * with a one-entry lookup cache and the builder state that the script builtins share. A format
 * grows through AddElement, which places each element at the current stride and then advances the
 * stride by that element's size. Registering gives the format an id from a running serial with
 * kVertexFormatIdBit set, appends it to its bucket chain and then derives one GL attribute
 * descriptor per element. Find checks the last format it returned before walking a chain. Delete
 * unlinks and frees one format, and FreeAll frees every format and resets the serial and the bit
 * counter.
 */
#include "engine/gfx/vertex_format/vertex_format.h"

#include <GL/gl.h>

#include "engine/foundation/memory_manager.h"

namespace {

// Tag passed with every allocation this file makes through MemoryManager.
constexpr const char* kVertexFormatMemorySource = "Files/Buffer/VertexFormat";
// Must stay a power of two, because a bucket is chosen with id & (kBuckets - 1).
constexpr int kBuckets = 128;

VertexFormat* s_Buckets[kBuckets] = {};
// Must be cleared whenever the format it points to is freed, or Find would return freed memory.
VertexFormat* s_LastFound = nullptr;
// Serial of the next format: the first registered id is 0x1000000, the second 0x1000001.
int32_t s_VertexFormatSerial = 0;
VertexFormat* s_Building = nullptr;
// Bit for the next element (1, 2, 4, ...); the adders treat 0 as no bit left.
int32_t s_NextBit = 1;

// Arrays come from MemoryManager and the struct from new, so each is released its own way; a null
// format is ignored.
void FreeFormat(VertexFormat* f) {
    if (f == nullptr) return;
    if (f->elements != nullptr) MemoryManager::Free(f->elements);
    if (f->attributes != nullptr) MemoryManager::Free(f->attributes);
    delete f;
}

}  // namespace

// The colour and ubyte4 kinds both pack four bytes, e.g. RGBA.
int32_t VertexElement_Size(int32_t kind) {
    switch (kind) {
        case VERTEX_FLOAT1: return 4;
        case VERTEX_FLOAT2: return 8;
        case VERTEX_FLOAT3: return 12;
        case VERTEX_FLOAT4: return 16;
        case VERTEX_COLOUR:
        case VERTEX_UBYTE4: return 4;
        default: return 0;
    }
}

void VertexFormat::AddElement(int32_t kind, int32_t usage, int32_t bit) {
    // The new element starts where the previous one ended: position (FLOAT2) at 0 and then colour
    // at 8 gives a stride of 12.
    const int32_t offset = stride;
    // Grows the array by exactly one element on each call.
    auto* grown = static_cast<VertexElement*>(MemoryManager::ReAlloc(
        elements, static_cast<uint64_t>(elementCount + 1) * sizeof(VertexElement), kVertexFormatMemorySource, __LINE__));
    elements = grown;
    elements[elementCount++] = VertexElement{offset, kind, usage, bit};
    elementMask |= bit;
    stride = offset + VertexElement_Size(kind);
}

// Fills one descriptor per element from its kind; a null or empty format gets no attributes array.
void VertexFormat::BuildAttributes(VertexFormat* format) {
    if (format == nullptr || format->elementCount == 0) return;
    format->attributes = static_cast<VertexAttributeDescriptor*>(
        MemoryManager::Alloc(static_cast<uint64_t>(format->elementCount) * sizeof(VertexAttributeDescriptor),
                             kVertexFormatMemorySource, __LINE__, true));
    for (int i = 0; i < format->elementCount; ++i) {
        const VertexElement& e = format->elements[i];
        VertexAttributeDescriptor& a = format->attributes[i];
        switch (e.kind) {
            case VERTEX_FLOAT1: a = {GL_FLOAT, 1, 0, 0}; break;
            case VERTEX_FLOAT2: a = {GL_FLOAT, 2, 0, 0}; break;
            case VERTEX_FLOAT3: a = {GL_FLOAT, 3, 0, 0}; break;
            case VERTEX_FLOAT4: a = {GL_FLOAT, 4, 0, 0}; break;
            // Colour bytes are normalised to 0..1; ubyte4 bytes are passed as they are.
            case VERTEX_COLOUR: a = {GL_UNSIGNED_BYTE, 4, 1, 0}; break;
            case VERTEX_UBYTE4: a = {GL_UNSIGNED_BYTE, 4, 0, 0}; break;
            // An unknown kind is described as four floats, although VertexElement_Size gave it 0
            // bytes of stride.
            default: a = {GL_FLOAT, 4, 0, 0}; break;
        }
        // usageIndex counts earlier elements of the same usage: two texcoords get 0 and 1. This
        // costs a quadratic scan in the element count.
        for (int j = 0; j < i; ++j)
            if (format->elements[j].usage == e.usage) ++a.usageIndex;
    }
}

VertexFormat* VertexFormat_Find(int32_t id) {
    // Fast path for repeated lookups of the same id.
    if (s_LastFound != nullptr && s_LastFound->id == id) return s_LastFound;
    for (VertexFormat* f = s_Buckets[id & (kBuckets - 1)]; f != nullptr; f = f->next) {
        if (f->id == id) {
            s_LastFound = f;
            return f;
        }
    }
    return nullptr;
}

void VertexFormat_Delete(VertexFormat* format) {
    if (format == nullptr) return;
    // Walking a pointer to the link unlinks a head and a mid-chain entry the same way; a format
    // not found in its chain is still freed.
    VertexFormat** link = &s_Buckets[format->id & (kBuckets - 1)];
    while (*link != nullptr && *link != format) link = &(*link)->next;
    if (*link == format) *link = format->next;
    if (s_LastFound == format) s_LastFound = nullptr;
    FreeFormat(format);
}

int32_t VertexFormat_Register(VertexFormat* format) {
    // The bucket is the serial's low seven bits, since the id bit lies above them: serials 1 and
    // 129 share bucket 1.
    format->id = kVertexFormatIdBit | s_VertexFormatSerial++;
    format->next = nullptr;
    // Appending at the tail keeps each chain in registration order.
    VertexFormat** link = &s_Buckets[format->id & (kBuckets - 1)];
    while (*link != nullptr) link = &(*link)->next;
    *link = format;
    // Attributes are derived only now, so every element must be added before the format is
    // registered.
    VertexFormat::BuildAttributes(format);
    return format->id;
}

void VertexFormat_FreeAll() {
    // Each head is advanced until null, which leaves every bucket empty.
    for (VertexFormat*& head : s_Buckets) {
        while (head != nullptr) {
            VertexFormat* next = head->next;
            FreeFormat(head);
            head = next;
        }
    }
    // The format under construction is not in any bucket, so it is freed separately.
    FreeFormat(s_Building);
    s_Building = nullptr;
    s_LastFound = nullptr;
    s_VertexFormatSerial = 0;
    s_NextBit = 1;
}

VertexFormat* VertexFormat_Building() { return s_Building; }
void VertexFormat_SetBuilding(VertexFormat* format) { s_Building = format; }
// Returned by reference so that the adders can test and shift the bit in place.
int32_t& VertexFormat_NextBit() { return s_NextBit; }
