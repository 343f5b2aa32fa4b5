// The graphics chunk readers (TPAG, TGIN, TXTR, EMBI, SHDR) on mutated game
// files, each in an exactly sized block so that the sanitizer build sees any
// read past it; the pages made are then bound, which uploads their images.
// GFX_DECODER_FUZZ_ITERATIONS sets the number of mutations (the sanitizer
// step raises it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/texture_chunk.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page.h"
#include "tests/capture_console.h"
#include "tests/gfx/gfx_chunks.h"
#include "tests/gfx/image_fixtures.h"
#include "tests/gfx_support/recording_device.h"
#include "tools/gamepack/shader_writer.h"
#include "tools/gamepack/texture_writers.h"

namespace gfx_gfx_chunk_fuzz_test {

namespace {

// Reads the round count from the environment; an unset, non-numeric, zero or negative value falls
// back to 200.
int Iterations() {
    const char* text = std::getenv("GFX_DECODER_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    // atoi gives 0 for text it cannot read, which the test above folds into the default.
    return n > 0 ? n : 200;
}

// Builds a small valid file to mutate. It holds a PNG and a raw texture, one 2 x 2 page entry per
// texture, a group, an embedded image and two shaders, the second of them extended.
std::vector<uint8_t> SeedFile() {
    gamepack::FormWriter w;
    gamepack::TextureSetDesc set;
    set.textures.push_back({1, 1, image_fixtures::Png(4, 4, PNG_COLOR_TYPE_RGBA, 8, std::vector<uint8_t>(64, 7))});
    // A 16-byte raw header; the resize then appends 16 filler bytes as the picture data.
    std::vector<uint8_t> raw = {'R', 'A', 'W', ' ', 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0};
    raw.resize(raw.size() + 16, 0x33);
    set.textures.push_back({0, 0, raw});
    // One entry points at page 0 and one at page 1, so binding later touches both the PNG page and
    // the raw page.
    for (int16_t page : {int16_t{0}, int16_t{1}}) {
        gamepack::TexturePageEntryDesc e;
        e.width = e.cropWidth = e.fullWidth = 2;
        e.height = e.cropHeight = e.fullHeight = 2;
        e.page = page;
        set.entries.push_back(e);
    }
    // A single group named "Default" lists both textures.
    set.groups = {{"Default", {0, 1}, {0}, {}, {}, {}}};
    set.embedded = {{"pt_shape_disk", 1}};
    gamepack::WriteTextureSet(w, set, 2);
    // The second shader is marked extended with version 2, so both shader record forms are read.
    gamepack::ShaderDesc extended = gamepack::GlslShader("sh_b", "void main() {}", "void main() {}", {"in_Position"});
    extended.extended = true;
    extended.version = 2;
    gamepack::WriteSHDR(w, {gamepack::GlslShader("sh_a", "void main() {}", "void main() {}", {"in_Position"}), extended});
    return w.Finish();
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, std::mt19937& rng) {
    std::vector<uint8_t> data = seed;
    // Applies between one and six edits to a copy, so the seed itself is never changed.
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits; ++e) {
        // Past the FORM header, so that the chunk walk itself stays valid.
        const size_t at = 8 + rng() % (data.size() - 8);
        // The four edit kinds: flip one bit, write a random byte, write 0xFF or 0x00, or add 1 to
        // 3 with byte wrap-around.
        switch (rng() % 4) {
            case 0: data[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 1: data[at] = static_cast<uint8_t>(rng()); break;
            case 2: data[at] = rng() % 2 != 0 ? 0xFF : 0x00; break;
            default: data[at] = static_cast<uint8_t>(data[at] + 1 + rng() % 3); break;
        }
    }
    return data;
}

TEST(GfxChunkFuzz, MutatedTextureAndShaderChunksStayInsideTheFile) {
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;
    MainConsole = &quiet;
    RecordingDevice_Start();
    Header_StateForLoad().header.majorVersion = 2;
    const std::vector<uint8_t> seed = SeedFile();
    // A fixed seed makes every run mutate the same way, so a failure can be replayed.
    std::mt19937 rng(0x6C4B0000u);
    const int n = Iterations();
    int readable = 0;
    // Runs n + 1 rounds, because round 0 reads the unmutated seed.
    for (int i = 0; i <= n; ++i) {
        // The first round reads the seed itself: every reader takes it.
        const std::vector<uint8_t> mutated = i == 0 ? seed : Mutate(seed, rng);
        // A heap block of exactly the file's size, so the sanitizer build flags any read past its
        // end, which the vector's spare capacity could hide.
        std::unique_ptr<uint8_t[]> block(new uint8_t[mutated.size()]);
        std::copy(mutated.begin(), mutated.end(), block.get());
        std::vector<uint8_t> view(block.get(), block.get() + mutated.size());  // chunk positions only
        GfxChunks chunks = FindChunks(view);
        // Point the chunks into the exactly sized block.
        for (GfxChunks::Chunk& c : chunks.chunks) {
            // Moves each chunk from the view onto the block at the same offset, for example
            // view.data() + 40 becomes block.get() + 40.
            c.data = block.get() + (c.data - view.data());
            // A mutated length that runs past the end of the file is cut to 0, so a reader is
            // never handed bytes beyond the block.
            if (c.data + c.length > block.get() + mutated.size()) c.length = 0;
        }
        chunks.file = block.get();
        // The readers resolve file offsets through the game image, so it must point at the same
        // block as the chunks.
        GameFile_SetImage(block.get(), static_cast<uint32_t>(mutated.size()));
        // The reader call sits left of && all, so every reader still runs after an earlier one has
        // refused its chunk.
        bool all = chunks.Read("TPAG", TPAG_Load);
        all = chunks.Read("TGIN", TextureGroup_Load) && all;
        if (chunks.Read("TXTR", TXTR_Load)) {
            // Binding each page uploads its image, which decodes the possibly mutated PNG or raw
            // data.
            for (int32_t k = 0; k < TXTR_Count(); ++k) GLTexture_Bind(0, TexturePage_GetTexture(TXTR_TextureId(k)));
        } else {
            all = false;
        }
        all = chunks.Read("EMBI", EmbeddedImage_Load) && all;
        all = chunks.Read("SHDR", Shader_LoadChunk) && all;
        // Only the seed round must fully read, with two pages, two shaders and the embedded image
        // found under "disk".
        if (i == 0) {
            ASSERT_TRUE(all);
            ASSERT_EQ(TXTR_Count(), 2);
            ASSERT_EQ(Shader_Count(), 2);
            ASSERT_NE(EmbeddedImage_Find("disk", true), nullptr);
        }
        readable += all ? 1 : 0;
        // Unbinds before freeing the pages, then empties every store and clears the image, so each
        // round starts with nothing loaded.
        GLTexture_Bind(0, nullptr);
        for (int32_t k = 0; k < TXTR_Count(); ++k) TexturePage_Free(TXTR_TextureId(k));
        Shader_FreeAll();
        TextureGroup_FreeAll();
        EmbeddedImage_FreeAll();
        TextureChunk_Release();
        GameFile_SetImage(nullptr, 0);
    }
    RecordingDevice_Stop();
    MainConsole = saved;
    // Besides the seed, at least one mutated file must still read in full, or the mutations would
    // test only the refusal paths.
    EXPECT_GT(readable, 1) << "some mutations still read";
}

}  // namespace

}  // namespace gfx_gfx_chunk_fuzz_test
