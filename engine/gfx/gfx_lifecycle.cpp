#include "engine/gfx/gfx_lifecycle.h"

#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/gif_writer.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_decoder.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/gfx/vertex_buffer.h"
#include "engine/gfx/vertex_format/vertex_format.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"gfx: built-in textures, device, shaders, texture pages and groups, surfaces", LifecycleStage::Process,
     Texture_InitBuiltins,
     [] {
         TextureDecoder_Reset();
         Shader_Shutdown();
         Graphics_Shutdown();
         TexturePage_FlushAll();
         AppSurface_Free();
         TextureGroup_FreeAll();
         EmbeddedImage_FreeAll();
     },
     nullptr},
    {"gfx: vertex buffers, vertex formats and open GIFs", LifecycleStage::Process, nullptr,
     [] {
         Gif_FreeAll();
         VertexBuffer_FreeAll();
         VertexFormat_FreeAll();
     },
     nullptr},
    // The last decoded PNG stays with the decoder until the next decode: its
    // libpng structures live outside the memory manager's blocks.
    {"gfx: the last decoded PNG", LifecycleStage::Game, nullptr, PNG_FreeDecoded, nullptr},
    // The device's shut-down empties the batch; only the tests' reset, which
    // keeps the device, empties it on its own.
    {"gfx: the vertex batch being filled", LifecycleStage::Game, nullptr, nullptr, Batch_Reset},
};

}  // namespace

LifecycleList Gfx_Lifecycle() { return MakeLifecycleList("gfx", kEntries); }
