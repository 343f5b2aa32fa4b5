/*
 * Registers the script builtins that work on byte buffers held by integer handle. Each builtin
 * reads its arguments with DVGI32 or DVGS and resolves the handle through Buffer_Get: Arg reports
 * an illegal handle, while QuietArg stays silent. It then forwards to a Buffer_Standard method.
 * Most builtins set a failure value (-1 or 0) first, so any early return leaves that value as the
 * answer. Buffers made here get a slot through Adopt, Buffer_New or Buffer_CreateWrapped.
 * InitBufferFunctions installs kSurfaceAccess before registering; vertex-buffer transfers go
 * through g_VertexLookup, and async saves and loads go to the BufferAsync functions.
 */
#include "engine/builtins/buffer_builtins.h"

#include <cstdio>

#include "engine/builtins/buffer_async.h"
#include "engine/data/buffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// The lookup used by the three vertex-buffer builtins. It starts as VertexBuffer_Describe and
// changes only through BufferBuiltins_SetVertexLookup, which never stores null.
BufferVertexLookup g_VertexLookup = VertexBuffer_Describe;

// The result is cleared before the real is stored, so a string or other value it held is released
// rather than overwritten.
void SetReal(ScriptValue& result, double d) {
    ScriptValue_Clear(&result);
    result.setReal(d);
}

// The buffer of argument i, or null after "Illegal Buffer Index %d".
Buffer_Standard* Arg(ScriptValue* args, int i) {
    const int32_t handle = DVGI32(args, i);
    Buffer_Standard* b = Buffer_Get(handle);
    // After the message the function still returns null, and every caller tests the pointer before
    // using it, so nothing here relies on Error_Runtime leaving the builtin.
    if (b == nullptr) Error_Runtime("Illegal Buffer Index %d", handle);
    return b;
}

// A handle argument of a kind that can name a buffer (no message otherwise).
Buffer_Standard* QuietArg(ScriptValue* args, int i) {
    // Only scalar kinds are turned into a handle. Any other kind answers null without calling
    // DVGI32, so buffer_exists, buffer_get_type and buffer_get_alignment accept any value and give
    // false or -1 without a message.
    switch (args[i].kind()) {
        case ValueKind::Real:
        case ValueKind::String:
        case ValueKind::Int32:
        case ValueKind::Int64:
        case ValueKind::Bool:
            return Buffer_Get(DVGI32(args, i));
        default:
            return nullptr;
    }
}

// Stores a buffer made by a builtin in a new slot; its handle.
int32_t Adopt(Buffer_Standard* buffer) {
    // A fresh index is taken before the buffer is stored. Callers delete a buffer themselves only
    // on the paths that fail before Adopt is reached.
    const int32_t handle = Buffer_AllocIndex();
    Buffer_Store(handle, buffer);
    return handle;
}

// ---------------------------------------------------------------------------
// Surfaces, through the graphics device

bool SurfaceSize(int32_t surface, int32_t* width, int32_t* height) {
    // Fails for a missing surface or one whose texture page is negative, and then leaves width and
    // height unwritten.
    Surface* s = Surface_Get(surface);
    if (s == nullptr || s->texturePage < 0) return false;
    *width = s->width;
    *height = s->height;
    return true;
}

// Reads the whole surface, from the origin over its full width and height, out of its texture.
// Answers null when either the surface or its texture is missing.
uint8_t* SurfaceRead(int32_t surface) {
    Surface* s = Surface_Get(surface);
    GLTexture* t = s != nullptr ? TexturePage_GetTexture(s->texturePage) : nullptr;
    return t != nullptr ? GLTexture::ReadTargetPixels(t, 0, 0, s->width, s->height) : nullptr;
}

// Writes width*height RGBA pixels starting at the origin. Does nothing when the surface or its
// texture is missing.
void SurfaceWrite(int32_t surface, const uint8_t* rgba) {
    Surface* s = Surface_Get(surface);
    GLTexture* t = s != nullptr ? TexturePage_GetTexture(s->texturePage) : nullptr;
    if (t != nullptr) GLTexture::WritePixels(rgba, t, 0, 0, s->width, s->height);
}

// Handed to Buffer_SetSurfaceAccess in InitBufferFunctions. The fields are, in order, the size
// query, the read and the write.
const BufferSurfaceAccess kSurfaceAccess = {SurfaceSize, SurfaceRead, SurfaceWrite};

// ---------------------------------------------------------------------------
// Builtins

BUILTIN_FUNCTION(F_BufferCreate) {
    SetReal(result, -1);
    const int32_t size = DVGI32(args, 0);
    const int32_t kind = DVGI32(args, 1);
    const int32_t alignment = DVGI32(args, 2);
    // A size of 0 is accepted; only negative sizes are refused.
    if (size < 0) {
        Error_Runtime("buffer_create: Illegal size %d", size);
        return;
    }
    // Alignment must lie in 1..1024 inclusive, so 0 or 2048 is refused. VertexSource checks the
    // same range.
    if (alignment < 1 || alignment > 1024) {
        Error_Runtime("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    SetReal(result, Buffer_New(size, kind, alignment));
}

BUILTIN_FUNCTION(F_BufferDelete) {
    // An unknown handle is ignored without any message, unlike the builtins that use Arg.
    const int32_t handle = DVGI32(args, 0);
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) return;
    // Any holder counted in referenceCount blocks deletion. BufferAsync_Load's comment names one
    // such case: a pending asynchronous load.
    if (b->referenceCount > 0) {
        Error_Runtime("Cannot delete buffer, it's in use by %d others", b->referenceCount);
        return;
    }
    Buffer_Free(handle);
}

BUILTIN_FUNCTION(F_BufferWrite) {
    SetReal(result, -1);
    // Argument 1 is the data type and args[2] is the value. The answer is whatever WriteTyped
    // returns.
    if (Buffer_Standard* b = Arg(args, 0)) SetReal(result, b->WriteTyped(DVGI32(args, 1), &args[2]));
}

BUILTIN_FUNCTION(F_BufferRead) {
    SetReal(result, 0);
    Buffer_Standard* b = Arg(args, 0);
    if (b == nullptr) return;
    ScriptValue out = ScriptValue::Real(0);
    // Only a failure that leaves out as the real -3 is reported as an out-of-range read, and the
    // answer then stays 0. Any other failure falls through and hands back whatever out holds.
    if (b->ReadTyped(DVGI32(args, 1), &out) != BufferResult::Ok && out.is(ValueKind::Real) && out.real == -3.0) {
        Error_Runtime("Attempting to read from outside the buffer, returning 0");
        return;
    }
    // The old result is released before the read value is assigned.
    ScriptValue_Clear(&result);
    result = out;
}

BUILTIN_FUNCTION(F_BufferPeek) {
    // Cleared first, so an illegal handle leaves the result cleared. Argument 1 is the offset and
    // argument 2 the type.
    ScriptValue_Clear(&result);
    if (Buffer_Standard* b = Arg(args, 0)) b->Peek(DVGI32(args, 1), DVGI32(args, 2), &result);
}

BUILTIN_FUNCTION(F_BufferPoke) {
    // Offset is argument 1, type argument 2 and value args[3]. The buffer's position is not
    // involved.
    if (Buffer_Standard* b = Arg(args, 0)) b->Poke(DVGI32(args, 1), DVGI32(args, 2), &args[3]);
}

BUILTIN_FUNCTION(F_BufferSeek) {
    SetReal(result, -1);
    if (Buffer_Standard* b = Arg(args, 0)) SetReal(result, b->Seek(DVGI32(args, 1), DVGI32(args, 2)));
}

BUILTIN_FUNCTION(F_BufferTell) {
    SetReal(result, -1);
    // The current read/write position, or -1 for an illegal handle.
    if (Buffer_Standard* b = Arg(args, 0)) SetReal(result, b->position);
}

BUILTIN_FUNCTION(F_BufferGetSize) {
    SetReal(result, -1);
    if (Buffer_Standard* b = Arg(args, 0)) SetReal(result, b->size);
}

BUILTIN_FUNCTION(F_BufferGetType) {
    // Silent: a value that names no buffer gives -1 without an error.
    Buffer_Standard* b = QuietArg(args, 0);
    SetReal(result, b != nullptr ? b->kind : -1);
}

BUILTIN_FUNCTION(F_BufferGetAlignment) {
    Buffer_Standard* b = QuietArg(args, 0);
    SetReal(result, b != nullptr ? b->alignment : -1);
}

BUILTIN_FUNCTION(F_BufferExists) {
    ScriptValue_Clear(&result);
    result.setBool(QuietArg(args, 0) != nullptr);
}

BUILTIN_FUNCTION(F_BufferGetAddress) {
    ScriptValue_Clear(&result);
    Buffer_Standard* b = Arg(args, 0);
    result.setPointer(b != nullptr ? b->data : nullptr);
}

// Takes no buffer handle; the argument is passed straight to Buffer_SizeOf.
BUILTIN_FUNCTION(F_BufferSizeof) { SetReal(result, Buffer_SizeOf(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_BufferResize) {
    Buffer_Standard* b = Arg(args, 0);
    if (b == nullptr) return;
    const int32_t size = DVGI32(args, 1);
    // Negative sizes are refused; a size of 0 is passed on to Resize.
    if (size < 0) {
        Error_Runtime("buffer_resize: Illegal size %d", size);
        return;
    }
    b->Resize(size);
}

BUILTIN_FUNCTION(F_BufferFill) {
    // The arguments are reordered for Fill: offset is argument 1, size argument 4, type argument 2
    // and value args[3]. The trailing -1 and true are fixed.
    if (Buffer_Standard* b = Arg(args, 0)) b->Fill(DVGI32(args, 1), DVGI32(args, 4), DVGI32(args, 2), &args[3], -1, true);
}

BUILTIN_FUNCTION(F_BufferCopy) {
    const int32_t source = DVGI32(args, 0);
    const int32_t destination = DVGI32(args, 3);
    // Argument 0 is the source buffer, 1 the source offset, 2 the size, 3 the destination buffer
    // and 4 the destination offset.
    Buffer_Standard* s = Buffer_Get(source);
    if (s == nullptr) {
        Error_Runtime("Illegal Source Buffer Index %d", source);
        return;
    }
    Buffer_Standard* d = Buffer_Get(destination);
    if (d == nullptr) {
        Error_Runtime("Illegal Destination Buffer Index %d", destination);
        return;
    }
    // Compares the resolved buffers, so a copy within one buffer is refused.
    if (s == d) {
        Error_Runtime("Source and Destination buffers can't be the same");
        return;
    }
    s->CopyTo(DVGI32(args, 1), DVGI32(args, 2), d, DVGI32(args, 4));
}

BUILTIN_FUNCTION(F_BufferMd5) {
    ScriptValue_Clear(&result);
    // The digest covers offset argument 1 over size argument 2 and is written straight into the
    // result.
    if (Buffer_Standard* b = Arg(args, 0)) b->Md5(&result, DVGI32(args, 1), DVGI32(args, 2));
}

BUILTIN_FUNCTION(F_BufferSha1) {
    ScriptValue_Clear(&result);
    if (Buffer_Standard* b = Arg(args, 0)) b->Sha1(&result, DVGI32(args, 1), DVGI32(args, 2));
}

BUILTIN_FUNCTION(F_BufferBase64Encode) {
    ScriptValue_Clear(&result);
    if (Buffer_Standard* b = Arg(args, 0)) b->Base64Encode(&result, DVGI32(args, 1), DVGI32(args, 2));
}

BUILTIN_FUNCTION(F_BufferBase64Decode) {
    SetReal(result, -1);
    // The buffer is built outside the table, so a failed decode deletes it before it has taken a
    // slot. Only a successful decode reaches Adopt, and then the new handle is the answer.
    auto* b = new Buffer_Standard();
    if (!b->Base64Decode(DVGS(args, 0), 0, -1)) {
        delete b;
        return;
    }
    SetReal(result, Adopt(b));
}

BUILTIN_FUNCTION(F_BufferBase64DecodeExt) {
    // Decodes into an existing buffer starting at offset argument 2. The result is left untouched.
    if (Buffer_Standard* b = Arg(args, 0)) b->Base64Decode(DVGS(args, 1), DVGI32(args, 2), -1);
}

BUILTIN_FUNCTION(F_BufferSave) {
    // Saves the whole buffer: offset 0 and size -1.
    if (Buffer_Standard* b = Arg(args, 0)) b->Save(DVGS(args, 1), 0, -1);
}

BUILTIN_FUNCTION(F_BufferSaveExt) {
    if (Buffer_Standard* b = Arg(args, 0)) b->Save(DVGS(args, 1), DVGI32(args, 2), DVGI32(args, 3));
}

BUILTIN_FUNCTION(F_BufferLoad) {
    SetReal(result, -1);
    const char* name = DVGS(args, 0);
    auto* b = new Buffer_Standard();
    // Mended: an empty file made no buffer, as if it could not be read. Only
    // a file that cannot be read fails; an empty one gives an empty buffer.
    if (!b->Load(name, 0, -1, 0)) {
        delete b;
        MainConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name);
        return;
    }
    SetReal(result, Adopt(b));
}

BUILTIN_FUNCTION(F_BufferLoadExt) {
    // The file is read whole (0, -1) into the existing buffer at offset argument 2.
    if (Buffer_Standard* b = Arg(args, 0)) b->Load(DVGS(args, 1), 0, -1, DVGI32(args, 2));
}

BUILTIN_FUNCTION(F_BufferLoadPartial) {
    if (Buffer_Standard* b = Arg(args, 0))
        b->Load(DVGS(args, 1), DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4));
}

BUILTIN_FUNCTION(F_BufferCompress) {
    SetReal(result, -1);
    // An illegal handle is reported through Error_Report rather than Error_Runtime, and the answer
    // stays -1.
    Buffer_Standard* b = Buffer_Get(DVGI32(args, 0));
    if (b == nullptr) {
        Error_Report("Error in buffer_compress(): Illegal Buffer Index", false);
        return;
    }
    int32_t length = 0;
    // Compresses offset argument 1 over size argument 2. A non-null block becomes a new buffer
    // through Buffer_CreateWrapped, whose handle is the answer.
    uint8_t* block = b->Compress(DVGI32(args, 1), DVGI32(args, 2), &length);
    if (block != nullptr) SetReal(result, Buffer_CreateWrapped(block, length, true));
}

BUILTIN_FUNCTION(F_BufferDecompress) {
    SetReal(result, -1);
    Buffer_Standard* b = Buffer_Get(DVGI32(args, 0));
    if (b == nullptr) {
        Error_Report("Error in buffer_compress(): Illegal Buffer Index", false);
        return;
    }
    int32_t length = 0;
    uint8_t* block = b->Decompress(&length);
    // A null block leaves -1. A block with a length of 0 or less is freed with MM_FREE, so no
    // empty buffer is ever made.
    if (block == nullptr) return;
    if (length <= 0) {
        MM_FREE(block);
        return;
    }
    SetReal(result, Buffer_CreateWrapped(block, length, true));
}

BUILTIN_FUNCTION(F_BufferGetSurface) {
    Buffer_Standard* b = Arg(args, 0);
    if (b == nullptr) return;
    const int32_t surface = DVGI32(args, 1);
    // The surface is checked before GetSurface runs. Arguments 2 to 4 are passed on unchanged.
    if (!Surface_Exists(surface)) {
        Error_Runtime("surface does not exist %d", surface);
        return;
    }
    b->GetSurface(surface, DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4));
}

BUILTIN_FUNCTION(F_BufferSetSurface) {
    Buffer_Standard* b = Arg(args, 0);
    if (b == nullptr) return;
    const int32_t surface = DVGI32(args, 1);
    if (!Surface_Exists(surface)) {
        Error_Runtime("surface does not exist %d", surface);
        return;
    }
    // Only arguments 3 and 4 are passed on with the surface.
    b->SetSurface(surface, DVGI32(args, 3), DVGI32(args, 4));
}

// The checks shared by the two builtins that make a buffer from a vertex
// buffer; false after the message with the builtin's prefix.
bool VertexSource(const char* prefix, int32_t vertexBuffer, int32_t alignment, VertexBufferView* out) {
    // Checks run in a fixed order: lookup, frozen, empty (no vertices or no bytes), then
    // alignment. Only the first failure is reported, and snprintf truncates the message to 256
    // bytes.
    char message[256];
    if (!g_VertexLookup(vertexBuffer, out)) {
        std::snprintf(message, sizeof message, "%s: Specified vertex buffer doesn't exist.", prefix);
    } else if (out->frozen) {
        std::snprintf(message, sizeof message, "%s: Can't create buffer from frozen vertex buffer.", prefix);
    } else if (out->vertexCount <= 0 || out->bytes == nullptr) {
        std::snprintf(message, sizeof message, "%s: Can't create buffer from empty vertex buffer.", prefix);
    } else if (alignment < 1 || alignment > 1024) {
        std::snprintf(message, sizeof message, "%s: Illegal alignment size", prefix);
    } else {
        return true;
    }
    Error_Report(message, false);
    return false;
}

// A new buffer of count vertices from the first one on; -1 after the message.
int32_t BufferFromVertices(const VertexBufferView& v, int32_t first, int32_t count, int32_t kind,
                           int32_t alignment) {
    // Computed in 64 bits so that count*vertexSize cannot overflow int32. For example, 100000
    // vertices of 32 bytes give 3200000. Zero or anything above kBufferMaxSize returns -1 with no
    // message.
    const int64_t bytes = int64_t{count} * v.vertexSize;
    if (bytes <= 0 || bytes > kBufferMaxSize) return -1;
    const int32_t handle = Buffer_New(static_cast<int32_t>(bytes), kind, alignment);
    Buffer_Standard* b = Buffer_Get(handle);
    if (b == nullptr) {
        Error_Report("buffer_create_from_vertex_buffer: Error occurred created buffer", false);
        return -1;
    }
    // Source bytes start at first*vertexSize within the vertex data and are copied to offset 0 of
    // the new buffer.
    b->CopyFromMemory(v.bytes + int64_t{first} * v.vertexSize, static_cast<int32_t>(bytes), 0, -1, 0, false, false,
                      false);
    return handle;
}

BUILTIN_FUNCTION(F_BufferCreateFromVertexBuffer) {
    SetReal(result, -1);
    VertexBufferView v{};
    const int32_t alignment = DVGI32(args, 2);
    if (!VertexSource("buffer_create_from_vertex_buffer", DVGI32(args, 0), alignment, &v)) return;
    // A non-positive vertex size gives -1 silently here, whereas the _ext builtin reports it.
    if (v.vertexSize <= 0) return;
    SetReal(result, BufferFromVertices(v, 0, v.vertexCount, DVGI32(args, 1), alignment));
}

BUILTIN_FUNCTION(F_BufferCreateFromVertexBufferExt) {
    SetReal(result, -1);
    VertexBufferView v{};
    const int32_t alignment = DVGI32(args, 2);
    if (!VertexSource("buffer_create_from_vertex_buffer_ext", DVGI32(args, 0), alignment, &v)) return;
    const int32_t first = DVGI32(args, 3);
    int32_t count = DVGI32(args, 4);
    // Checks run in order: count at least 1, first in [0, vertexCount), then a positive vertex
    // size.
    if (count < 1) {
        Error_Report("buffer_create_from_vertex_buffer_ext: Specified number of verts invalid.", false);
        return;
    }
    if (first < 0 || first >= v.vertexCount) {
        Error_Report("buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.", false);
        return;
    }
    if (v.vertexSize <= 0) {
        Error_Report("buffer_create_from_vertex_buffer_ext: vertex format is invalid.", false);
        return;
    }
    // The count is clamped to the vertices that remain. With 10 vertices, first 7 and count 5,
    // three are copied.
    if (count > v.vertexCount - first) count = v.vertexCount - first;
    SetReal(result, BufferFromVertices(v, first, count, DVGI32(args, 1), alignment));
}

BUILTIN_FUNCTION(F_BufferCopyFromVertexBuffer) {
    VertexBufferView v{};
    const char* failure = nullptr;
    const int32_t first = DVGI32(args, 1);
    int32_t count = DVGI32(args, 2);
    // One else-if chain, so only the first failing check is reported. The destination handle is
    // argument 3.
    if (!g_VertexLookup(DVGI32(args, 0), &v)) {
        failure = "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index";
    } else if (v.frozen) {
        failure = "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.";
    } else if (v.vertexCount <= 0 || v.bytes == nullptr) {
        failure = "buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer.";
    } else if (count <= 0) {
        failure = "buffer_copy_from_vertex_buffer: Specified number of verts invalid.";
    } else if (first < 0 || first >= v.vertexCount) {
        failure = "buffer_copy_from_vertex_buffer: Specified start vertex out of range.";
    } else if (v.vertexSize <= 0) {
        failure = "buffer_copy_from_vertex_buffer: vertex format is invalid.";
    } else if (Buffer_Get(DVGI32(args, 3)) == nullptr) {
        failure = "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index";
    }
    if (failure != nullptr) {
        Error_Report(failure, false);
        return;
    }
    if (count > v.vertexCount - first) count = v.vertexCount - first;
    Buffer_Standard* d = Buffer_Get(DVGI32(args, 3));
    const int64_t bytes = int64_t{count} * v.vertexSize;
    // A copy larger than kBufferMaxSize returns without a message.
    if (bytes > kBufferMaxSize) return;
    // Writes at destination offset argument 4. The first flag is true for a Grow buffer or an
    // empty one, and the second for a Wrap buffer.
    d->CopyFromMemory(v.bytes + int64_t{first} * v.vertexSize, static_cast<int32_t>(bytes), 0, -1, DVGI32(args, 4),
                      d->kind == BufferKind::Grow || d->size == 0, d->kind == BufferKind::Wrap, false);
}

BUILTIN_FUNCTION(F_BufferSaveAsync) {
    // Arguments, in order: handle, file name, offset, size. The request id from BufferAsync_Save
    // becomes a real.
    SetReal(result, BufferAsync_Save(DVGI32(args, 0), DVGS(args, 1), DVGI32(args, 2), DVGI32(args, 3)));
}

BUILTIN_FUNCTION(F_BufferLoadAsync) {
    SetReal(result, BufferAsync_Load(DVGI32(args, 0), DVGS(args, 1), DVGI32(args, 2), DVGI32(args, 3)));
}

BUILTIN_FUNCTION(F_BufferAsyncGroupBegin) { BufferAsync_GroupBegin(DVGS(args, 0)); }

// args[1] is passed as the option's value, and the double BufferAsync_GroupOption returns is the
// answer.
BUILTIN_FUNCTION(F_BufferAsyncGroupOption) { SetReal(result, BufferAsync_GroupOption(DVGS(args, 0), &args[1])); }

BUILTIN_FUNCTION(F_BufferAsyncGroupEnd) { SetReal(result, BufferAsync_GroupEnd()); }

}  // namespace

void BufferBuiltins_SetVertexLookup(BufferVertexLookup lookup) {
    // Passing null restores VertexBuffer_Describe, so g_VertexLookup is never null.
    g_VertexLookup = lookup != nullptr ? lookup : VertexBuffer_Describe;
}

void InitBufferFunctions() {
    // The surface access is installed before any builtin is registered, so buffer_get_surface and
    // buffer_set_surface never run without it. The third argument of each Function_Register is the
    // builtin's argument count.
    Buffer_SetSurfaceAccess(&kSurfaceAccess);
    Function_Register("buffer_create", F_BufferCreate, 3);
    Function_Register("buffer_delete", F_BufferDelete, 1);
    Function_Register("buffer_write", F_BufferWrite, 3);
    Function_Register("buffer_read", F_BufferRead, 2);
    Function_Register("buffer_peek", F_BufferPeek, 3);
    Function_Register("buffer_poke", F_BufferPoke, 4);
    Function_Register("buffer_seek", F_BufferSeek, 3);
    Function_Register("buffer_tell", F_BufferTell, 1);
    Function_Register("buffer_get_size", F_BufferGetSize, 1);
    Function_Register("buffer_get_type", F_BufferGetType, 1);
    Function_Register("buffer_get_alignment", F_BufferGetAlignment, 1);
    Function_Register("buffer_exists", F_BufferExists, 1);
    Function_Register("buffer_get_address", F_BufferGetAddress, 1);
    Function_Register("buffer_sizeof", F_BufferSizeof, 1);
    Function_Register("buffer_resize", F_BufferResize, 2);
    Function_Register("buffer_fill", F_BufferFill, 5);
    Function_Register("buffer_copy", F_BufferCopy, 5);
    Function_Register("buffer_md5", F_BufferMd5, 3);
    Function_Register("buffer_sha1", F_BufferSha1, 3);
    Function_Register("buffer_base64_encode", F_BufferBase64Encode, 3);
    Function_Register("buffer_base64_decode", F_BufferBase64Decode, 1);
    Function_Register("buffer_base64_decode_ext", F_BufferBase64DecodeExt, 3);
    Function_Register("buffer_save", F_BufferSave, 2);
    Function_Register("buffer_save_ext", F_BufferSaveExt, 4);
    Function_Register("buffer_load", F_BufferLoad, 1);
    Function_Register("buffer_load_ext", F_BufferLoadExt, 3);
    Function_Register("buffer_load_partial", F_BufferLoadPartial, 5);
    Function_Register("buffer_compress", F_BufferCompress, 3);
    Function_Register("buffer_decompress", F_BufferDecompress, 1);
    Function_Register("buffer_get_surface", F_BufferGetSurface, 5);
    Function_Register("buffer_set_surface", F_BufferSetSurface, 5);
    Function_Register("buffer_create_from_vertex_buffer", F_BufferCreateFromVertexBuffer, 3);
    Function_Register("buffer_create_from_vertex_buffer_ext", F_BufferCreateFromVertexBufferExt, 5);
    Function_Register("buffer_copy_from_vertex_buffer", F_BufferCopyFromVertexBuffer, 5);
    Function_Register("buffer_save_async", F_BufferSaveAsync, 4);
    Function_Register("buffer_load_async", F_BufferLoadAsync, 4);
    Function_Register("buffer_async_group_begin", F_BufferAsyncGroupBegin, 1);
    Function_Register("buffer_async_group_option", F_BufferAsyncGroupOption, 2);
    Function_Register("buffer_async_group_end", F_BufferAsyncGroupEnd, 0);
}
