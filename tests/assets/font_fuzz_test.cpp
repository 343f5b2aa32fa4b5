// The FONT reader on mutated game files, each in an exactly sized block so
// that the sanitizer build sees any read past it; every font that loads is
// then measured and drawn. GFX_DECODER_FUZZ_ITERATIONS sets the number of
// mutations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/resources.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/gfx_support/recording_device.h"
#include "tools/gamepack/game_writer.h"

namespace assets_font_fuzz_test {

namespace {

// A missing, non-numeric, zero or negative value makes atoi give a count below 1, so the run falls
// back to 300 mutations.
int Iterations() {
    const char* text = std::getenv("GFX_DECODER_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

// Builds a seed game with one 64 x 64 page entry and three font slots: the same font twice, with
// an empty slot between them, so slot counting, empty slots and duplicate names are all in the
// bytes that get mutated.
std::vector<uint8_t> SeedFile(uint8_t version) {
    gamepack::GameDescription game;
    game.header.version = version;
    gamepack::TexturePageEntryDesc e;
    e.width = e.height = e.cropWidth = e.cropHeight = e.fullWidth = e.fullHeight = 64;
    game.textures.entries.push_back(e);
    gamepack::FontDesc f;
    f.name = "fnt_a";
    f.face = "Face";
    f.entry = 0;
    for (uint16_t c = 32; c < 40; ++c)
        f.glyphs.push_back({c, static_cast<int16_t>(c - 30), 1, 5, 9, 6, 0});
    gamepack::FontDesc gap;
    gap.empty = true;
    game.fonts = {f, gap, f};
    return gamepack::WriteGame(game);
}

TEST(FontChunkFuzz, MutatedFontChunksStayInBounds) {
    RecordingDevice_Start(64, 64);
    TexturePage_CreateBlank(64, 64, false, 0, 0);
    for (uint8_t version : {15, 17}) {
        Header_StateForLoad().header.version = version;
        const std::vector<uint8_t> seed = SeedFile(version);
        size_t offset = 0;
        uint32_t length = 0;
        // Walks the chunks from byte 8, past the form header: each chunk has a 4-byte tag and a
        // 4-byte length, and the next one starts 8 + length further on. If several chunks are
        // tagged FONT, the last one wins.
        for (size_t at = 8; at + 8 <= seed.size();) {
            const uint32_t n = GameFile_U32(seed.data() + at + 4);
            if (std::string(reinterpret_cast<const char*>(seed.data() + at), 4) == "FONT") {
                offset = at + 8;
                length = n;
            }
            at += 8 + n;
        }
        // A length of 0 means the walk found no FONT chunk to mutate.
        ASSERT_NE(length, 0u);
        // The seed depends only on the version, so a failing mutation repeats on every run.
        std::mt19937 random(23 + version);
        int loaded = 0;
        // Covers every glyph, adds 'x', which the font lacks, and ends with the 0 terminator the
        // draws stop at.
        const std::vector<uint32_t> line{32, 33, 34, 35, 36, 37, 38, 39, 'x', 0};
        for (int i = 0; i < Iterations(); ++i) {
            std::vector<uint8_t> bytes = seed;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int k = 0; k < edits; ++k) {
                const size_t at = offset + random() % length;
                // Half the edits set one byte. The other half write a little-endian word, and only
                // when all four bytes stay inside the chunk body.
                if (random() & 1) {
                    bytes[at] = static_cast<uint8_t>(random());
                } else if (at + 4 <= offset + length) {
                    const uint32_t word =
                        (random() & 1) ? static_cast<uint32_t>(random()) : static_cast<uint32_t>(random() % 1024);
                    for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(word >> (8 * b));
                }
            }
            // The bytes are copied into a block of exactly their size, because the vector's
            // capacity could hide a read past the end.
            auto block = std::make_unique<uint8_t[]>(bytes.size());
            std::copy(bytes.begin(), bytes.end(), block.get());
            GameFile_SetImage(block.get(), static_cast<uint32_t>(bytes.size()));
            if (Font_Load(block.get() + offset, length, block.get())) {
                ++loaded;
                for (int32_t f = 0; f < Font_Count(); ++f) {
                    const CFontKR* font = Font_Get(f);
                    // Empty slots, and slots whose entry offset was mutated to 0, come back as
                    // null.
                    if (font == nullptr) continue;
                    font->StringWidth(line.data());
                    font->Draw(line.data(), 0xFFFFFFFFu, 0, 0, 1.0f);
                    font->DrawTransformed(line.data(), 0xFFFFFFFFu, 0, 0, 1, 1, 45, 1.0f);
                    font->DrawColour(line.data(), 1, 2, 3, 4, 0, 0, 1.0f);
                }
            }
            // Clears the pending vertices, the font table and the image, so that each mutation
            // starts from nothing and no font points into a freed block.
            Batch_Reset();
            Font_Init();
            GameFile_SetImage(nullptr, 0);
        }
        EXPECT_GT(loaded, 0) << "no mutation left a loadable chunk";
    }
    // Puts the header version back to 0 so later tests do not inherit 17.
    Header_StateForLoad().header.version = 0;
    RecordingDevice_Stop();
}

}  // namespace

}  // namespace assets_font_fuzz_test
