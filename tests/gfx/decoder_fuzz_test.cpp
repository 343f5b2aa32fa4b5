// Every image reader on mutated copies of valid images: flipped bytes, cut
// data, inserted runs. The data sits in an exactly sized block so that the
// sanitizer build sees any read past its end. GFX_DECODER_FUZZ_ITERATIONS
// sets the number of mutations per seed image (the sanitizer step raises it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/stream.h"
#include "engine/gfx/c_bitmap32.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/t_bitmap.h"
#include "tests/capture_console.h"
#include "tests/gfx/image_fixtures.h"

namespace gfx_decoder_fuzz_test {

namespace {

// A missing, unparseable, zero or negative value falls back to 200 mutations per seed.
int Iterations() {
    const char* text = std::getenv("GFX_DECODER_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 200;
}

std::vector<uint8_t> Mutate(const std::vector<uint8_t>& seed, std::mt19937& rng) {
    std::vector<uint8_t> data = seed;
    // Between 1 and 8 edits. The loop ends early once a cut at offset 0 leaves nothing to edit.
    const int edits = 1 + static_cast<int>(rng() % 8);
    for (int e = 0; e < edits && !data.empty(); ++e) {
        const size_t at = rng() % data.size();
        switch (rng() % 5) {
            case 0: data[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 1: data[at] = static_cast<uint8_t>(rng()); break;
            // Drops everything from at onward.
            case 2: data.resize(at); break;  // cut
            // Inserts 1 to 16 copies of one random byte before at.
            case 3: data.insert(data.begin() + static_cast<long>(at), 1 + rng() % 16, static_cast<uint8_t>(rng())); break;
            default: data[at] = rng() % 2 != 0 ? 0xFF : 0x00; break;  // extreme sizes in headers
        }
    }
    return data;
}

// Runs decode on `iterations` mutations of each seed, each in its own block.
template <typename Decode>
void Fuzz(const std::vector<std::vector<uint8_t>>& seeds, uint32_t salt, Decode decode) {
    // Decoder messages go to a capturing console for the run, and the previous console is put back
    // at the end.
    test_support::CaptureConsole quiet;
    tagIConsole* saved = MainConsole;
    MainConsole = &quiet;
    // A fixed seed plus the salt makes every run repeat exactly and gives each decoder its own
    // sequence.
    std::mt19937 rng(0x5EED0000u + salt);
    const int n = Iterations();
    for (const auto& seed : seeds) {
        ASSERT_FALSE(seed.empty());
        for (int i = 0; i < n; ++i) {
            const std::vector<uint8_t> mutated = Mutate(seed, rng);
            const size_t size = mutated.size();
            // The block is exactly the mutated size, so a read past the end leaves the allocation.
            // Empty data still gets one byte so there is a pointer to pass.
            std::unique_ptr<uint8_t[]> block(new uint8_t[size > 0 ? size : 1]);
            std::copy(mutated.begin(), mutated.end(), block.get());
            decode(block.get(), static_cast<int>(size));
        }
        // Captured text is dropped after each seed so it does not pile up across all mutations.
        quiet.text.clear();
    }
    MainConsole = saved;
}

std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    // i * 37 wraps modulo 256 through the cast, so the bytes vary.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 37);
    return v;
}

TEST(DecoderFuzz, Png) {
    using image_fixtures::Png;
    const std::vector<std::vector<uint8_t>> seeds = {
        Png(5, 4, PNG_COLOR_TYPE_GRAY, 8, Ramp(20)),
        Png(7, 3, PNG_COLOR_TYPE_GRAY, 2, Ramp(6)),
        Png(4, 4, PNG_COLOR_TYPE_PALETTE, 4, Ramp(8), Ramp(48), {0, 100}),
        Png(3, 5, PNG_COLOR_TYPE_RGB, 8, Ramp(45)),
        Png(4, 3, PNG_COLOR_TYPE_RGB_ALPHA, 16, Ramp(96)),
    };
    Fuzz(seeds, 1, [](const uint8_t* data, int size) {
        int w = 0, h = 0;
        // Reading the last word checks that the returned buffer really spans w x h pixels.
        if (const uint32_t* p = PNG_Decode(data, size, &w, &h, true)) {
            volatile uint32_t sink = p[static_cast<size_t>(w) * h - 1];
            (void)sink;
        }
        // PNG results are released through PNG_FreeDecoded, called after every attempt whether it
        // succeeded or not.
        PNG_FreeDecoded();
        // The size-only reader gets the same damaged bytes.
        PNG_ReadSize(data, size, &w, &h);
    });
}

TEST(DecoderFuzz, Jpeg) {
    using image_fixtures::Jpeg;
    const std::vector<std::vector<uint8_t>> seeds = {Jpeg(16, 9, 1, Ramp(144)), Jpeg(9, 17, 3, Ramp(9 * 17 * 3))};
    Fuzz(seeds, 2, [](const uint8_t* data, int size) {
        int w = 0, h = 0;
        if (uint32_t* p = JPEG_Decode(data, size, &w, &h)) {
            volatile uint32_t sink = p[static_cast<size_t>(w) * h - 1];
            (void)sink;
            // JPEG and GIF buffers are the caller's to free with MemoryManager::Free.
            MemoryManager::Free(p);
        }
    });
}

TEST(DecoderFuzz, Gif) {
    using image_fixtures::Gif;
    const std::vector<uint8_t> colours = Ramp(12);
    const std::vector<std::vector<uint8_t>> seeds = {
        Gif(6, 5, 0, 0, 6, 5, colours, std::vector<uint8_t>(30, 2), 3),
        Gif(8, 8, 2, 1, 5, 6, colours, Ramp(30), -1, true),
    };
    Fuzz(seeds, 3, [](const uint8_t* data, int size) {
        int w = 0, h = 0;
        if (uint32_t* p = GIF_Decode(data, size, &w, &h)) {
            volatile uint32_t sink = p[static_cast<size_t>(w) * h - 1];
            (void)sink;
            MemoryManager::Free(p);
        }
    });
}

TEST(DecoderFuzz, Bmp) {
    const std::vector<std::vector<uint8_t>> seeds = {image_fixtures::Bmp24(5, 3, Ramp(45))};
    Fuzz(seeds, 4, [](const uint8_t* data, int size) {
        CStream s;
        // The BMP reader loads from a stream, so the bytes are written into a CStream and rewound.
        s.WriteBlock(data, size);
        s.SetPosition(0);
        TBitmap bitmap;
        bitmap.LoadFromStream(s);
        CBitmap32 image;
        // Conversion with keying and smoothing, then a copy, run on whatever was loaded, including
        // a refused, empty bitmap.
        image.InitFromBitmap(&bitmap, true, true);
        TBitmap copy;
        copy.Assign(bitmap);
    });
}

}  // namespace

}  // namespace gfx_decoder_fuzz_test
