// The vertex_* builtins. Every element writer, vertex_submit and
// vertex_freeze comes in a checked form, which validates the arguments, the
// buffer, the format and the order of the elements, and a fast form for
// release mode, which only keeps itself inside the table and the data.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/data/buffer.h"
#include "engine/foundation/console.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/gfx/vertex_buffer.h"
#include "engine/gfx/vertex_format/vertex_format.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/value_number.h"

namespace {

// Reports through Error_Report with its flag set; every caller returns right after it.
void Fatal(const char* message) { Error_Report(message, true); }

// The element writers.
enum Writer : int {
    W_POSITION,
    W_POSITION_3D,
    W_COLOUR,
    W_COLOR,
    W_ARGB,
    W_TEXCOORD,
    W_NORMAL,
    W_FLOAT1,
    W_FLOAT2,
    W_FLOAT3,
    W_FLOAT4,
    W_UBYTE4,
    W_COUNT
};

// argc counts the buffer index too. kind picks the element that is matched and sets how many bytes
// ElementBytes produces.
struct WriterSpec {
    const char* name;
    int32_t usage;  // 0: the first element of the kind, whatever its usage
    int32_t kind;
    int argc;
};

constexpr WriterSpec kWriters[W_COUNT] = {
    {"vertex_position", VERTEX_USAGE_POSITION, VERTEX_FLOAT2, 3},
    {"vertex_position_3d", VERTEX_USAGE_POSITION, VERTEX_FLOAT3, 4},
    {"vertex_colour", VERTEX_USAGE_COLOUR, VERTEX_COLOUR, 3},
    {"vertex_color", VERTEX_USAGE_COLOUR, VERTEX_COLOUR, 3},
    {"vertex_argb", VERTEX_USAGE_COLOUR, VERTEX_COLOUR, 2},
    {"vertex_texcoord", VERTEX_USAGE_TEXCOORD, VERTEX_FLOAT2, 3},
    {"vertex_normal", VERTEX_USAGE_NORMAL, VERTEX_FLOAT3, 4},
    {"vertex_float1", 0, VERTEX_FLOAT1, 2},
    {"vertex_float2", 0, VERTEX_FLOAT2, 3},
    {"vertex_float3", 0, VERTEX_FLOAT3, 4},
    {"vertex_float4", 0, VERTEX_FLOAT4, 5},
    {"vertex_ubyte4", 0, VERTEX_UBYTE4, 5},
};

// The element's bytes from the arguments; answers their count.
int32_t ElementBytes(int writer, ScriptValue* args, uint8_t out[16]) {
    switch (writer) {
        case W_COLOUR:
        case W_COLOR: {
            // An alpha of 0.5 gives 127.5, which truncates to 127; values outside 0 to 1 clamp to
            // 0 or 255. Only the low 24 bits of the colour are kept below it.
            int32_t alpha = Real_TruncToInt32(DVGR(args, 2) * 255.0);
            alpha = std::clamp(alpha, 0, 255);
            const uint32_t word = (static_cast<uint32_t>(alpha) << 24) | (DVGU32(args, 1) & 0xFFFFFFu);
            std::memcpy(out, &word, 4);
            return 4;
        }
        case W_ARGB: {
            const uint32_t argb = DVGU32(args, 1);
            // Keeps alpha and green and swaps the other two bytes, so 0x80FF0000 becomes
            // 0x800000FF.
            const uint32_t word = (argb & 0xFF00FF00u) | ((argb & 0xFFu) << 16) | ((argb >> 16) & 0xFFu);
            std::memcpy(out, &word, 4);
            return 4;
        }
        case W_UBYTE4:
            // Each integer keeps only its low eight bits.
            for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(DVGI32(args, 1 + i));
            return 4;
        default: {
            // Float elements: VERTEX_FLOAT3 is 12 bytes, so it takes three floats from args[1] to
            // args[3].
            const int32_t n = VertexElement_Size(kWriters[writer].kind) / 4;
            for (int32_t i = 0; i < n; ++i) {
                const float f = DVGF(args, 1 + i);
                std::memcpy(out + i * 4, &f, 4);
            }
            return n * 4;
        }
    }
}

// Writes one element at its own offset within the current vertex, in any order. The vertex is
// counted once every bit of the format's elementMask is set.
template <int W>
BUILTIN_FUNCTION(WriteChecked) {
    const WriterSpec& spec = kWriters[W];
    if (argc != spec.argc) {
        Fatal("VERTEX BUILDER: Illegal argument count");
        return;
    }
    VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    if (vb == nullptr || vb->frozen) {
        Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    if (vb->writingFormatId == -1) {
        Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return;
    }
    const VertexFormat* f = VertexFormat_Find(vb->writingFormatId);
    if (f == nullptr) {
        Fatal("VERTEX BUILDER: vertex format invalid\n\n");
        return;
    }
    // At the start of a vertex (no bits set yet), room for a whole stride is made, so the later
    // elements of that vertex need no growth. A failed growth returns without an error.
    if (vb->writtenBits == 0 && vb->capacity < static_cast<uint64_t>(vb->writeOffset) + f->stride &&
        !VertexBuffer_Grow(vb, vb->writeOffset + static_cast<uint32_t>(f->stride))) {
        return;
    }
    const VertexElement* chosen = nullptr;
    bool found = false;
    // Takes the first matching element not yet written, so two vertex_float2 calls on a format
    // with two float2 elements fill them in turn. found separates a format that has no such
    // element from one whose matching elements are all written.
    for (int32_t i = 0; i < f->elementCount; ++i) {
        const VertexElement& e = f->elements[i];
        if (e.kind != spec.kind || (spec.usage != 0 && e.usage != spec.usage)) continue;
        found = true;
        if ((vb->writtenBits & static_cast<uint32_t>(e.bit)) != 0 && e.bit != 0) continue;
        chosen = &e;
        break;
    }
    if (!found) {
        Fatal("VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        return;
    }
    if (chosen == nullptr) {
        Fatal("VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
        return;
    }
    // Warns once for each lower-bit element still unwritten, and only for the usage-specific
    // writers.
    if (spec.usage != 0 && MainConsole != nullptr) {
        for (int32_t i = 0; i < f->elementCount; ++i) {
            const uint32_t bit = static_cast<uint32_t>(f->elements[i].bit);
            if (bit == 0 || bit >= static_cast<uint32_t>(chosen->bit)) continue;
            if ((vb->writtenBits & bit) == 0) {
                MainConsole->Output(
                    "warning - %s - vertex buffer is being filled out of order, should be filled in same order as "
                    "format declaration\n",
                    spec.name);
            }
        }
    }
    uint8_t bytes[16];
    const int32_t n = ElementBytes(W, args, bytes);
    const uint64_t end = static_cast<uint64_t>(vb->writeOffset) + chosen->offset + n;
    if (end > vb->capacity && !VertexBuffer_Grow(vb, static_cast<uint32_t>(end))) return;
    std::memcpy(vb->data + vb->writeOffset + chosen->offset, bytes, static_cast<size_t>(n));
    vb->writtenBits |= static_cast<uint32_t>(chosen->bit);
    // Completing the vertex moves writeOffset on by one stride and clears the bits for the next
    // vertex.
    if (vb->writtenBits == static_cast<uint32_t>(f->elementMask)) {
        vb->writtenBits = 0;
        vb->writeOffset += static_cast<uint32_t>(f->stride);
        ++vb->vertexCount;
    }
}

// Appends the element's bytes straight after the previous ones, ignoring element offsets and
// kinds, so calls must follow the format's order and sizes. A vertex is counted after elementCount
// calls. Bad arguments or state return silently, and extra arguments are allowed.
template <int W>
BUILTIN_FUNCTION(WriteFast) {
    VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    if (vb == nullptr || vb->frozen || vb->writingFormatId == -1 || argc < kWriters[W].argc) return;
    const VertexFormat* f = VertexFormat_Find(vb->writingFormatId);
    if (f == nullptr) return;
    uint8_t bytes[16];
    const int32_t n = ElementBytes(W, args, bytes);
    // Asks for a whole stride beyond the current position, more than this element needs, so a
    // vertex never runs off the end of the data.
    const uint64_t end = static_cast<uint64_t>(vb->writeOffset) + std::max(f->stride, n);
    if (end > vb->capacity && !VertexBuffer_Grow(vb, static_cast<uint32_t>(end))) return;
    std::memcpy(vb->data + vb->writeOffset, bytes, static_cast<size_t>(n));
    vb->writeOffset += static_cast<uint32_t>(n);
    if (++vb->elementCounter >= vb->elementCount) {
        vb->elementCounter = 0;
        ++vb->vertexCount;
    }
}

BUILTIN_FUNCTION(F_VertexCreateBuffer) {
    if (argc != 0) {
        Fatal("vertex_create_buffer: Illegal argument count");
        return;
    }
    // The result is the slot index, or -1 when creation fails.
    result.setReal(VertexBuffer_Create(kVertexBufferDefaultSize));
}

BUILTIN_FUNCTION(F_VertexCreateBufferExt) {
    double bytes = DVGR(args, 0);
    if (!(bytes >= kVertexBufferMinimumSize)) bytes = kVertexBufferMinimumSize;  // NaN too
    // Caps at the largest 32-bit signed value before the unsigned cast.
    if (bytes > 2147483647.0) bytes = 2147483647.0;
    result.setReal(VertexBuffer_Create(static_cast<uint32_t>(bytes)));
}

BUILTIN_FUNCTION(F_VertexDeleteBuffer) {
    // The result stays -1 on success as well.
    result.setReal(-1.0);
    if (argc != 1) {
        Fatal("vertex_delete_buffer: Illegal argument count");
        return;
    }
    const int32_t index = DVGI32(args, 0);
    if (VertexBuffer_Get(index) == nullptr) {
        Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
        return;
    }
    VertexBuffer_Delete(index);
}

BUILTIN_FUNCTION(F_VertexBegin) {
    const int32_t formatId = DVGI32(args, 1);
    const VertexFormat* f = VertexFormat_Find(formatId);
    if (f == nullptr) {
        Fatal("Illegal vertex format specified");
        return;
    }
    VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    if (vb == nullptr || vb->frozen) {
        Fatal("Illegal vertex buffer specified");
        return;
    }
    // Restarts writing at offset 0, so earlier vertices are overwritten. contentsFormatId keeps
    // its old value until vertex_end.
    vb->writeOffset = 0;
    vb->vertexCount = 0;
    vb->writtenBits = 0;
    vb->elementCounter = 0;
    // Per-vertex element count used by the fast writers.
    vb->elementCount = static_cast<uint32_t>(f->elementCount);
    vb->writingFormatId = formatId;
}

BUILTIN_FUNCTION(F_VertexEnd) {
    VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    if (vb == nullptr) {
        Fatal("Illegal vertex buffer specified.");
        return;
    }
    // Only the checked writers' bits are tested; a partial vertex left by the fast writers passes.
    if (vb->writtenBits != 0) {
        Fatal("Must finish writing vertex before end.");
        return;
    }
    // Outside a vertex_begin the call does nothing.
    if (vb->writingFormatId == -1) return;
    vb->contentsFormatId = vb->writingFormatId;
    vb->writingFormatId = -1;
}

// No checks here; VertexBuffer_Submit ignores a null buffer.
BUILTIN_FUNCTION(F_VertexSubmitFast) {
    VertexBuffer_Submit(VertexBuffer_Get(DVGI32(args, 0)), DVGI32(args, 1), DVGPtrOrInt(args, 2));
}

BUILTIN_FUNCTION(F_VertexSubmitChecked) {
    if (argc != 3) {
        Fatal("vertex_submit: Illegal argument count");
        return;
    }
    VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    if (vb == nullptr) {
        Fatal("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    if (vb->contentsFormatId == -1) {
        Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    const int32_t kind = DVGI32(args, 1);
    // Frozen buffers accept kinds only up to triangle strip, so a fan is refused for them.
    const int32_t highest = vb->frozen ? BATCH_TRIANGLE_STRIP : BATCH_TRIANGLE_FAN;
    if (kind < BATCH_POINT_LIST || kind > highest) {
        Fatal("vertex_submit: Primitive type error.");
        return;
    }
    // Frozen buffers draw with the id stored at freeze time, so only unfrozen ones need a live
    // format.
    if (!vb->frozen && VertexFormat_Find(vb->contentsFormatId) == nullptr) {
        Fatal("vertex_submit: vertex format invalid");
        return;
    }
    VertexBuffer_Submit(vb, kind, DVGPtrOrInt(args, 2));
}

BUILTIN_FUNCTION(F_VertexFreezeFast) {
    VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    // VertexBuffer_Freeze itself refuses a buffer that is already frozen.
    if (vb != nullptr) VertexBuffer_Freeze(vb);
}

BUILTIN_FUNCTION(F_VertexFreezeChecked) {
    if (argc != 1) {
        Fatal("vertex_freeze: Illegal argument count");
        return;
    }
    VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    if (vb == nullptr || vb->frozen) {
        Fatal("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // Freezing in the middle of a build would upload only the vertices finished so far.
    if (vb->writingFormatId != -1) {
        Fatal("vertex_freeze: must end the vertex builder first");
        return;
    }
    VertexBuffer_Freeze(vb);
}

BUILTIN_FUNCTION(F_VertexGetNumber) {
    result.setReal(0.0);
    if (argc != 1) {
        Fatal("vertex_get_number: Illegal argument count");
        return;
    }
    const VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    if (vb == nullptr) {
        Fatal("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    result.setReal(vb->vertexCount);
}

BUILTIN_FUNCTION(F_VertexGetBufferSize) {
    result.setReal(-1.0);
    const VertexBuffer* vb = VertexBuffer_Get(DVGI32(args, 0));
    if (vb == nullptr) {
        Fatal("Vertex Buffer index is out of range");
        return;
    }
    // Bytes of data; a frozen buffer still reports its capacity from before the freeze.
    result.setReal(vb->capacity);
}

// Shared by both from_buffer builtins. With expected 2 it takes the whole byte buffer (count -1);
// with expected 4 it reads offset and count from args[2] and args[3]. Any failure leaves -1 as the
// result, and snprintf truncates each message to 160 bytes.
void FromBuffer(const char* name, ScriptValue& result, int argc, int expected, ScriptValue* args) {
    result.setReal(-1.0);
    char message[160];
    if (argc != expected) {
        std::snprintf(message, sizeof message, "%s: Illegal argument count", name);
        Fatal(message);
        return;
    }
    const int32_t byteBuffer = DVGI32(args, 0);
    if (Buffer_Get(byteBuffer) == nullptr) {
        std::snprintf(message, sizeof message, "%s: specified buffer doesn't exists", name);
        Fatal(message);
        return;
    }
    const int32_t formatId = DVGI32(args, 1);
    if (VertexFormat_Find(formatId) == nullptr) {
        std::snprintf(message, sizeof message, "%s: specified vertex format doesn't exist", name);
        Fatal(message);
        return;
    }
    const int64_t offset = expected == 4 ? DVGI64(args, 2) : 0;
    const int64_t count = expected == 4 ? DVGI64(args, 3) : -1;
    const int32_t index = VertexBuffer_CreateFromBuffer(byteBuffer, formatId, offset, count);
    if (index < 0) {
        std::snprintf(message, sizeof message, "%s: could not create vertex buffer", name);
        Fatal(message);
        return;
    }
    result.setReal(index);
}

BUILTIN_FUNCTION(F_VertexCreateBufferFromBuffer) {
    FromBuffer("vertex_create_buffer_from_buffer", result, argc, 2, args);
}
BUILTIN_FUNCTION(F_VertexCreateBufferFromBufferExt) {
    FromBuffer("vertex_create_buffer_from_buffer_ext", result, argc, 4, args);
}

struct WriterEntry {
    BuiltinFunction checked;
    BuiltinFunction fast;
};

// Instantiates both templates for each writer index, so entry w pairs WriteChecked<w> with
// WriteFast<w>.
template <int... W>
constexpr auto MakeWriterEntries(std::integer_sequence<int, W...>) {
    return std::array<WriterEntry, sizeof...(W)>{WriterEntry{WriteChecked<W>, WriteFast<W>}...};
}
const auto kWriterEntries = MakeWriterEntries(std::make_integer_sequence<int, W_COUNT>{});

}  // namespace

// Replaces the twelve writers, vertex_submit and vertex_freeze by name; the other builtins have
// only one form.
void VertexBuffer_SelectWriters(bool checked) {
    for (int w = 0; w < W_COUNT; ++w) {
        Function_Replace(kWriters[w].name, checked ? kWriterEntries[w].checked : kWriterEntries[w].fast);
    }
    Function_Replace("vertex_submit", checked ? F_VertexSubmitChecked : F_VertexSubmitFast);
    Function_Replace("vertex_freeze", checked ? F_VertexFreezeChecked : F_VertexFreezeFast);
}

void InitVertexBufferFunctions() {
    Function_Register("vertex_create_buffer", F_VertexCreateBuffer, 0);
    Function_Register("vertex_create_buffer_ext", F_VertexCreateBufferExt, 1);
    Function_Register("vertex_delete_buffer", F_VertexDeleteBuffer, 1);
    Function_Register("vertex_begin", F_VertexBegin, 2);
    Function_Register("vertex_end", F_VertexEnd, 1);
    // Every writer is registered in its checked form, with both forms recorded for release mode.
    for (int w = 0; w < W_COUNT; ++w) {
        Function_Register(kWriters[w].name, kWriterEntries[w].checked, kWriters[w].argc);
        Function_SetReleaseVariants(kWriters[w].name, kWriterEntries[w].checked, kWriterEntries[w].fast);
    }
    Function_Register("vertex_submit", F_VertexSubmitChecked, 3);
    Function_SetReleaseVariants("vertex_submit", F_VertexSubmitChecked, F_VertexSubmitFast);
    Function_Register("vertex_freeze", F_VertexFreezeChecked, 1);
    Function_SetReleaseVariants("vertex_freeze", F_VertexFreezeChecked, F_VertexFreezeFast);
    Function_Register("vertex_get_number", F_VertexGetNumber, 1);
    Function_Register("vertex_get_buffer_size", F_VertexGetBufferSize, 1);
    Function_Register("vertex_create_buffer_from_buffer", F_VertexCreateBufferFromBuffer, 2);
    Function_Register("vertex_create_buffer_from_buffer_ext", F_VertexCreateBufferFromBufferExt, 4);
}
