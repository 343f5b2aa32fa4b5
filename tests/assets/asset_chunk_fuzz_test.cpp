// The SPRT and BGND readers on mutated game files, each in an exactly sized
// block so that the sanitizer build sees any read past it; what loads is then
// used: masks unpacked and tested, tile tables read, frames drawn.
// GFX_DECODER_FUZZ_ITERATIONS sets the number of mutations.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tools/gamepack/game_writer.h"

namespace assets_asset_chunk_fuzz_test {

namespace {

// Reads the mutation count from the environment; atoi turns an unset, unparsable or non-positive
// value into 0 or less, and that falls back to 300 (e.g. "abc" or "-5" both give 300).
int Iterations() {
    const char* text = std::getenv("GFX_DECODER_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

// Builds the unmutated file: three 8 x 8 page entries side by side at x 0, 8 and 16, sprite spr_a
// on entries 0 and 1 with two masks, an empty sprite slot, spr_b on entry 2, and a tiled
// background on entry 2.
std::vector<uint8_t> SeedFile() {
    gamepack::GameDescription game;
    game.header.majorVersion = 2;
    for (int i = 0; i < 3; ++i) {
        gamepack::TexturePageEntryDesc e;
        e.x = static_cast<int16_t>(8 * i);
        e.width = e.height = e.cropWidth = e.cropHeight = e.fullWidth = e.fullHeight = 8;
        game.textures.entries.push_back(e);
    }
    gamepack::SpriteDesc s;
    s.name = "spr_a";
    s.width = 9;
    s.height = 5;
    s.frames = {0, 1};
    // Each mask holds width times height bytes, 9 * 5 = 45; one is all ones and one all zeros, so
    // the mask code sees both a full and an empty frame.
    s.masks = {std::vector<uint8_t>(45, 1), std::vector<uint8_t>(45, 0)};
    game.sprites.push_back(s);
    gamepack::SpriteDesc none;
    none.empty = true;
    game.sprites.push_back(none);
    // spr_b reuses s, so it keeps the 9 x 5 size but has one frame and no masks.
    s.name = "spr_b";
    s.frames = {2};
    s.masks.clear();
    game.sprites.push_back(s);
    gamepack::BackgroundDesc b;
    b.name = "bg_a";
    b.entry = 2;
    b.tileWidth = b.tileHeight = 4;
    b.tileColumns = 2;
    b.tileCount = 2;
    b.framesPerTile = 2;
    // The id list has tileCount * framesPerTile = 2 * 2 = 4 entries, the count the background loop
    // below reads.
    b.tileIds = {0, 1, 1, 0};
    game.backgrounds.push_back(b);
    return gamepack::WriteGame(game);
}

// Place of a chunk's body (just past its 8-byte id and length) and its length; the zero default
// stands for a chunk that was not found.
struct ChunkAt {
    size_t offset = 0;
    uint32_t length = 0;
};

// Chunk positions, read from the (possibly mutated) file without trusting
// lengths beyond its end.
ChunkAt Find(const std::vector<uint8_t>& f, const char* id) {
    // Chunks follow the 8-byte FORM header, each as a 4-byte id, a 4-byte length and the body;
    // e.g. a chunk at 8 with length 20 has its body at 16 and the next chunk at 36.
    for (size_t at = 8; at + 8 <= f.size();) {
        const uint32_t n = GameFile_U32(f.data() + at + 4);
        // Because the loop keeps at + 8 <= size, this subtraction cannot wrap, so a length near
        // 2^32 stops the search instead of jumping past the end.
        if (n > f.size() - at - 8) return {};
        if (std::string(reinterpret_cast<const char*>(f.data() + at), 4) == id) return {at + 8, n};
        at += 8 + n;
    }
    return {};
}

TEST(AssetChunkFuzz, MutatedSpriteAndBackgroundChunksStayInBounds) {
    // Loader messages go into the capture instead of the real console; the saved console is put
    // back at the end.
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;
    MainConsole = &quiet;
    RecordingDevice_Start(64, 64);
    // The loaders read format-2 layouts while this flag is set; it is cleared again at the end so
    // later tests see the default.
    Header_StateForLoad().format2 = true;
    const std::vector<uint8_t> seed = SeedFile();
    const ChunkAt sprt = Find(seed, "SPRT"), bgnd = Find(seed, "BGND");
    // Both chunks must exist, or random() % c.length below would divide by zero.
    ASSERT_NE(sprt.length, 0u);
    ASSERT_NE(bgnd.length, 0u);
    // A fixed seed makes every run apply the same mutations, so a failure can be repeated.
    std::mt19937 random(17);
    int loaded = 0;
    for (int i = 0; i < Iterations(); ++i) {
        std::vector<uint8_t> bytes = seed;
        // Mutations land in the two chunks: bytes set, words overwritten.
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < edits; ++k) {
            const ChunkAt c = (random() & 1) ? sprt : bgnd;
            // The edited byte is always inside the chosen chunk's body, from c.offset to c.offset
            // + c.length - 1.
            const size_t at = c.offset + random() % c.length;
            // Half the edits set one byte; the rest write a little-endian 32-bit word, either
            // fully random or below 512, and are skipped when four bytes do not fit before the
            // chunk's end.
            if (random() & 1) {
                bytes[at] = static_cast<uint8_t>(random());
            } else if (at + 4 <= c.offset + c.length) {
                const uint32_t word = (random() & 1) ? static_cast<uint32_t>(random()) : static_cast<uint32_t>(random() % 512);
                for (int b = 0; b < 4; ++b) bytes[at + b] = static_cast<uint8_t>(word >> (8 * b));
            }
        }
        // The mutated bytes are copied into a heap block of exactly their size, so any read past
        // the file lands outside the allocation.
        auto block = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), block.get());
        // Mutations never change the file's size, so the chunk offsets found in the seed still
        // point at the same bodies in every copy.
        GameFile_SetImage(block.get(), static_cast<uint32_t>(bytes.size()));
        const bool spritesOk = Sprite_Load(block.get() + sprt.offset, sprt.length, block.get());
        const bool backgroundsOk = Background_Load(block.get() + bgnd.offset, bgnd.length, block.get());
        // Counts the runs in which both chunks loaded, for the check after the loop.
        loaded += spritesOk && backgroundsOk;
        // Each loaded sprite is used: a pose whose box covers the whole sprite, a point test at
        // (1, 1), a precise test against itself and a draw of frame 0.
        for (int32_t s = 0; spritesOk && s < Sprite_Count(); ++s) {
            const CSprite* sp = Sprite_Get(s);
            if (sp == nullptr) continue;
            SpriteMaskPose pose;
            pose.bboxRight = sp->width;
            pose.bboxBottom = sp->height;
            sp->CollisionPoint(pose, 1, 1);
            PreciseCollision(sp, pose, sp, pose);
            SpriteDrawSimple(sp, 0, 10, 10);
        }
        for (int32_t b = 0; backgroundsOk && b < Background_Count(); ++b) {
            const CBackground* bg = Background_Get(b);
            if (bg == nullptr || bg->tileIds == nullptr) continue;
            const auto* ids = reinterpret_cast<const uint8_t*>(bg->tileIds);
            uint32_t sum = 0;
            // The product is taken in 64 bits, so a large mutated tileCount times framesPerTile
            // cannot overflow before the loop bound is checked; every tile word is read so an
            // out-of-bounds table shows up.
            for (int64_t t = 0; t < static_cast<int64_t>(bg->tileCount) * bg->framesPerTile; ++t)
                sum += GameFile_U32(ids + 4 * t);
            (void)sum;
        }
        // Clears the batch, both tables and the image so the next mutation starts from nothing;
        // the block itself is freed when it goes out of scope.
        Batch_Reset();
        Sprite_FreeAll();
        Background_Free();
        GameFile_ReleaseImage();
    }
    // If no mutation ever loaded, the use code above would never have run.
    EXPECT_GT(loaded, 0) << "some mutations leave loadable chunks";
    Header_StateForLoad().format2 = false;
    RecordingDevice_Stop();
    MainConsole = saved;
}

}  // namespace

}  // namespace assets_asset_chunk_fuzz_test
