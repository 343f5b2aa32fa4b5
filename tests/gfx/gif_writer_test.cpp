/*
 * Tests the GIF builtins and the colour quantiser behind them. Script calls go through Call, which
 * turns the result into a double, and the bytes a GIF is saved to are read back into giflib
 * through Decoded and ReadFromMemory. FilledSurface writes a colour straight into the recording
 * device's copy of a surface's texture, which is where the writer reads its frames. A typical test
 * opens a GIF, adds surfaces, saves to a buffer, decodes it and frees the buffer. It then checks
 * palette indices, frame delays, loop blocks, offsets and the writer thread's save order. The
 * NeuQuant tests learn palettes from pixel arrays directly.
 */
#include "engine/gfx/gif_writer.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/foundation/file_locations.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/gif/neu_quant.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture_page.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "tests/builtin_by_name.h"
#include "tests/builtin_call_support.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_gif_writer_test {

namespace {

using V = std::vector<ScriptValue>;
// Builtin arguments are passed as real script values.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// A decoded GIF read back with giflib.
struct Decoded {
    // Owns the giflib handle and closes it on destruction. The bytes are a private copy, so the
    // buffer can be freed right after Decode.
    GifFileType* file = nullptr;
    std::vector<uint8_t> bytes;
    size_t position = 0;
    ~Decoded() {
        if (file != nullptr) DGifCloseFile(file, nullptr);
    }
};

// giflib's read callback. It hands out at most the bytes left after position and advances
// position, so reads past the end return a short count instead of touching memory outside the
// copy.
int ReadFromMemory(GifFileType* file, GifByteType* out, int length) {
    auto* d = static_cast<Decoded*>(file->UserData);
    const size_t n = std::min(static_cast<size_t>(length), d->bytes.size() - d->position);
    std::memcpy(out, d->bytes.data() + d->position, n);
    d->position += n;
    return static_cast<int>(n);
}

// Returns false for an unknown buffer id, and otherwise copies only usedSize bytes. DGifSlurp then
// loads every frame before the handle is used.
bool Decode(Decoded& d, int32_t buffer) {
    const Buffer_Standard* b = Buffer_Get(buffer);
    if (b == nullptr) return false;
    d.bytes.assign(b->data, b->data + b->usedSize);
    int error = 0;
    d.file = DGifOpen(&d, ReadFromMemory, &error);
    return d.file != nullptr && DGifSlurp(d.file) == GIF_OK;
}

class GifWriterTest : public EngineTest {
protected:
    // Registered after the reset of every test.
    static void RegisterBuiltins() {
        int32_t id = -1;
        // Registering only when gif_open is missing keeps the builtins from being added twice when
        // the registry was not reset.
        if (!Function_Find("gif_open", &id)) InitGifFunctions();
    }
    void SetUp() override {
        EngineTest::SetUp();
        RegisterBuiltins();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(64, 64);
        // Closes any GIFs an earlier test left open, so slot numbering starts at 0.
        Gif_FreeAll();
        Error_ResetState();
    }
    void TearDown() override {
        // Runs before the engine teardown so that the writer thread is stopped while the engine
        // still exists.
        Gif_FreeAll();  // ends the writer thread too
        EngineTest::TearDown();
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    // Borrowing the arguments, the call clears its result; a non-real result turns into -12345,
    // which no expectation here matches.
    static double Call(const char* name, V args = {}) {
        ScriptValue r = test_support::CallBuiltinBorrowed(name, std::move(args));
        // A builtin that returns a string or undefined therefore fails every numeric check instead
        // of reading as 0.
        const double d = r.is(ValueKind::Real) ? r.real : -12345.0;
        ScriptValue_Clear(&r);
        return d;
    }
    // A surface filled with one colour (red in the low byte).
    static int32_t FilledSurface(int32_t w, int32_t h, uint32_t colour) {
        const int32_t s = Surface_Create(w, h, -1);
        GLTexture* t = TexturePage_GetTexture(Surface_GetTexture(s));
        // Uploading first gives the texture a GL name, which is the key of the recorder's texture
        // map.
        if (t != nullptr && !t->OnGPU()) t->Upload(true, -1);
        EXPECT_NE(t, nullptr);
        // Overwrites the recorded texture in place with w x h texels of the colour, copied four
        // bytes at a time.
        RecordedTexture& recorded = Recorder().textures[static_cast<unsigned>(t->glName)];
        recorded.width = w;
        recorded.height = h;
        recorded.pixels.resize(static_cast<size_t>(w) * h * 4);
        for (size_t i = 0; i < recorded.pixels.size(); i += 4) std::memcpy(&recorded.pixels[i], &colour, 4);
        return s;
    }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(GifWriterTest, OpeningNeedsDimensionsAndReusesSlots) {
    // One argument is refused with a report but no abort, and the call answers -1.
    EXPECT_EQ(Call("gif_open", {R(64)}), -1.0);
    EXPECT_NE(calltest::LastReport().find("gif_open: must specify dimensions for gif"), std::string::npos);
    EXPECT_FALSE(Error_State().aborting);

    // Slots are handed out from 0 upward, and the capacity is 4 after three opens.
    EXPECT_EQ(Call("gif_open", {R(8), R(8)}), 0.0);
    EXPECT_EQ(Call("gif_open", {R(8), R(8)}), 1.0);
    EXPECT_EQ(Call("gif_open", {R(8), R(8)}), 2.0);
    EXPECT_EQ(Gif_Capacity(), 4);
    const double buffer = Call("gif_save_buffer", {R(1)});
    EXPECT_GE(buffer, 0.0);
    // Saving GIF 1 to a buffer closes it, so the next open reuses slot 1 rather than taking 3.
    EXPECT_EQ(Call("gif_open", {R(8), R(8)}), 1.0);
    Buffer_Free(static_cast<int32_t>(buffer));

    // Unknown GIFs and surfaces answer -1; sizes a GIF cannot hold are refused.
    EXPECT_EQ(Call("gif_save_buffer", {R(9)}), -1.0);
    EXPECT_EQ(Call("gif_save", {R(-1), ScriptValue::Undefined()}), -1.0);
    EXPECT_EQ(Call("gif_add_surface", {R(0), R(12345), R(5)}), -1.0);
    // A zero width, a height above 65535, and 65535 x 65535 are each refused with -1.
    EXPECT_EQ(Call("gif_open", {R(0), R(8)}), -1.0);
    EXPECT_EQ(Call("gif_open", {R(8), R(70000)}), -1.0);
    EXPECT_EQ(Call("gif_open", {R(65535), R(65535)}), -1.0);  // too large to hold in memory
}

TEST_F(GifWriterTest, FixedPaletteIndicesAndTheBackground) {
    struct Case {
        uint32_t colour;
        int index;
    };
    // The index is red level times 32, plus green level times 4, plus blue level, with 8, 8 and 4
    // levels. Red 255 gives 7 * 32 = 224, green 255 gives 7 * 4 = 28, blue 255 gives 3, and white
    // gives 224 + 28 + 3 = 255.
    const Case cases[] = {{0x000000, 0}, {0xFFFFFF, 255}, {0x0000FF, 224}, {0x00FF00, 28}, {0xFF0000, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(Gif_FixedPaletteIndex(c.colour & 0xFF, (c.colour >> 8) & 0xFF, c.colour >> 16), c.index) << c.colour;
    }
    const double g = Call("gif_open", {R(64), R(64), R(0xFFFFFF)});
    Call("gif_add_surface", {R(g), R(FilledSurface(8, 8, 0xFF000000u)), R(1), R(0), R(0), R(0)});
    Decoded d;
    const int32_t buffer = static_cast<int32_t>(Call("gif_save_buffer", {R(g)}));
    ASSERT_TRUE(Decode(d, buffer));
    Buffer_Free(buffer);
    // The white background passed to gif_open maps to index 255.
    EXPECT_EQ(d.file->SBackGroundColor, 255);
    // The frame is 64 x 64 over an 8 x 8 black surface: white background elsewhere.
    EXPECT_EQ(d.file->SavedImages[0].RasterBits[0], 0);
    // Pixel 4095 lies outside the 8 x 8 black surface, so it keeps the background index.
    EXPECT_EQ(d.file->SavedImages[0].RasterBits[64 * 64 - 1], 255);
    ASSERT_NE(d.file->SColorMap, nullptr);
    const GifColorType& last = d.file->SColorMap->Colors[255];
    EXPECT_EQ(last.Red, 239);  // floor(7.5 x 255 / 8)
    EXPECT_EQ(last.Blue, 223);
    // Entry 0 holds level centres, not pure black: red floor(0.5 x 255 / 8) = 15 and blue
    // floor(0.5 x 255 / 4) = 31.
    EXPECT_EQ(d.file->SColorMap->Colors[0].Red, 15);
    EXPECT_EQ(d.file->SColorMap->Colors[0].Blue, 31);
}

TEST_F(GifWriterTest, ThreeFramesKeepTheirDelaysAndLoopBlocks) {
    const double g = Call("gif_open", {R(32), R(32)});
    const int32_t colours[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    const int delays[3] = {5, 10, 250};
    for (int i = 0; i < 3; ++i) {
        const int32_t s = FilledSurface(32, 32, 0xFF000000u | colours[i]);
        EXPECT_EQ(Call("gif_add_surface", {R(g), R(s), R(delays[i]), R(0), R(0), R(0)}), 0.0);
    }
    // gif_save writes the file and frees the buffer; the same frames go to
    // a buffer as well to be decoded here.
    const int32_t buffersBefore = Buffer_CountUsed();
    ScriptValue name = test_support::Str("gif_writer_three.gif");
    EXPECT_EQ(Call("gif_save", {R(g), name}), 0.0);
    ScriptValue_Free(&name);
    // The GIF's own buffer is released when gif_save returns, before the file is written.
    EXPECT_EQ(Buffer_CountUsed(), buffersBefore - 1);
    // Waits for the writer thread, and the file check runs only when the save-area path resolves.
    Gif_FinishPendingSaves();
    char path[1024];
    if (LoadSave_SaveAreaPath(path, sizeof path, "gif_writer_three.gif") == 0) {
        Decoded fromFile;
        int error = 0;
        GifFileType* file = DGifOpenFileName(path, &error);
        ASSERT_NE(file, nullptr) << path;
        EXPECT_EQ(DGifSlurp(file), GIF_OK);
        EXPECT_EQ(file->ImageCount, 3);
        DGifCloseFile(file, nullptr);
        std::remove(path);
    }
    const double again = Call("gif_open", {R(32), R(32)});
    for (int i = 0; i < 3; ++i) {
        const int32_t s = FilledSurface(32, 32, 0xFF000000u | colours[i]);
        Call("gif_add_surface", {R(again), R(s), R(delays[i]), R(0), R(0), R(0)});
    }
    const int32_t buffer = static_cast<int32_t>(Call("gif_save_buffer", {R(again)}));
    Decoded d;
    ASSERT_TRUE(Decode(d, buffer));
    ASSERT_EQ(d.file->ImageCount, 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const SavedImage& image = d.file->SavedImages[i];
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(d.file, i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[i]);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        bool loop = false;
        // Looks for the NETSCAPE2.0 application block followed by sub-block 1, 0, 0, a loop count
        // of 0, on every frame and not only the first.
        for (int b = 0; b + 1 < image.ExtensionBlockCount; ++b) {
            const ExtensionBlock& e = image.ExtensionBlocks[b];
            const ExtensionBlock& next = image.ExtensionBlocks[b + 1];
            if (e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
                std::memcmp(e.Bytes, "NETSCAPE2.0", 11) == 0 && next.ByteCount == 3 && next.Bytes[0] == 1 &&
                next.Bytes[1] == 0 && next.Bytes[2] == 0) {
                loop = true;
            }
        }
        EXPECT_TRUE(loop);
        const uint32_t c = static_cast<uint32_t>(colours[i]);
        // Each frame is filled wholly by one colour, so its first pixel must carry that colour's
        // fixed-palette index.
        EXPECT_EQ(image.RasterBits[0], Gif_FixedPaletteIndex(c & 0xFF, (c >> 8) & 0xFF, c >> 16));
    }
    Buffer_Free(buffer);
}

// gif_save hands the GIF to the writer thread and returns at once: the GIF
// is closed and its buffer freed, and its file appears once the thread has
// written it, with the bytes gif_save_buffer gives for the same frames.
// Saves are written in the order asked, so of two saves under one name the
// later one stays.
TEST_F(GifWriterTest, SavesAreWrittenOnTheWriterThreadInTheOrderAsked) {
    // Two 24 x 24 surfaces; their reference bytes from gif_save_buffer must differ, or the
    // overwrite check below proves nothing.
    const int32_t red = FilledSurface(24, 24, 0xFF0000FFu), blue = FilledSurface(24, 24, 0xFFFF0000u);
    auto gifOf = [](int32_t surface) {
        const double g = Call("gif_open", {R(24), R(24)});
        for (int delay : {3, 7}) Call("gif_add_surface", {R(g), R(surface), R(delay), R(0), R(0), R(0)});
        return g;
    };
    auto bytesOf = [&](int32_t surface) {
        const int32_t buffer = static_cast<int32_t>(Call("gif_save_buffer", {R(gifOf(surface))}));
        const Buffer_Standard* b = Buffer_Get(buffer);
        std::string bytes(reinterpret_cast<const char*>(b->data), static_cast<size_t>(b->usedSize));
        Buffer_Free(buffer);
        return bytes;
    };
    const std::string redBytes = bytesOf(red), blueBytes = bytesOf(blue);
    ASSERT_NE(redBytes, blueBytes);
    struct Save {
        int32_t surface;
        const char* name;
    };
    const Save saves[] = {{red, "gif_writer_a.gif"}, {blue, "gif_writer_b.gif"}, {red, "gif_writer_b.gif"}};
    char paths[2][1024];
    ASSERT_EQ(LoadSave_SaveAreaPath(paths[0], sizeof paths[0], "gif_writer_a.gif"), 0);
    ASSERT_EQ(LoadSave_SaveAreaPath(paths[1], sizeof paths[1], "gif_writer_b.gif"), 0);
    for (const char* path : paths) std::remove(path);

    // Holding saves keeps the thread from writing, so the state between asking and writing can be
    // checked.
    Gif_HoldSaves(true);
    const int32_t buffersBefore = Buffer_CountUsed();
    std::vector<double> ids;
    for (const Save& s : saves) ids.push_back(gifOf(s.surface));
    for (size_t i = 0; i < ids.size(); ++i) {
        ScriptValue name = test_support::Str(saves[i].name);
        EXPECT_EQ(Call("gif_save", {R(ids[i]), name}), 0.0);
        ScriptValue_Free(&name);
    }
    // The three GIFs opened by the loop are all closed by their saves, so the used-buffer count
    // returns to its earlier value.
    EXPECT_EQ(Buffer_CountUsed(), buffersBefore);
    EXPECT_EQ(Gif_PendingSaves(), 3);
    for (const char* path : paths) EXPECT_EQ(std::fopen(path, "rb"), nullptr) << path << " before the thread wrote it";
    // The first saved GIF's slot is reused at once even though its save is still pending.
    EXPECT_EQ(Call("gif_open", {R(8), R(8)}), ids[0]) << "the saved GIF's slot is free at once";

    Gif_FinishPendingSaves();
    EXPECT_EQ(Gif_PendingSaves(), 0);
    auto read = [](const char* path) {
        std::string bytes;
        if (FILE* f = std::fopen(path, "rb")) {
            char chunk[4096];
            for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.append(chunk, n);
            std::fclose(f);
        }
        return bytes;
    };
    EXPECT_EQ(read(paths[0]), redBytes);
    // The third save, of red to the b name, runs after the blue one, so the file holds the red
    // bytes.
    EXPECT_EQ(read(paths[1]), redBytes) << "the later save under the name stays";
    for (const char* path : paths) std::remove(path);
}

TEST_F(GifWriterTest, OffsetsLeaveTheBackgroundWhereTheSurfaceEnds) {
    const double g = Call("gif_open", {R(64), R(64), R(0x000000)});
    const int32_t s = FilledSurface(64, 64, 0xFFFFFFFFu);
    // With offsets 10, 10, frame pixel (x, y) shows surface pixel (x + 10, y + 10). From 54 onward
    // in either axis that falls past the 64-pixel surface and keeps the black background, index 0.
    EXPECT_EQ(Call("gif_add_surface", {R(g), R(s), R(1), R(10), R(10), R(0)}), 0.0);
    Decoded d;
    const int32_t buffer = static_cast<int32_t>(Call("gif_save_buffer", {R(g)}));
    ASSERT_TRUE(Decode(d, buffer));
    Buffer_Free(buffer);
    ASSERT_EQ(d.file->ImageCount, 1);
    const GifByteType* raster = d.file->SavedImages[0].RasterBits;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const int expected = x >= 54 || y >= 54 ? 0 : 255;
            ASSERT_EQ(raster[y * 64 + x], expected) << x << "," << y;
        }
    }
}

// Small frames (down to one pixel) are quantised without reading past the
// picture, reported, and still written.
TEST_F(GifWriterTest, TinyQuantisedFramesAreReportedAndStillWritten) {
    // Pixel counts of 256, 1, 21 and 484, all below the 529 of the final check.
    const int sides[][2] = {{16, 16}, {1, 1}, {7, 3}, {22, 22}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side[0]);
        Error_ResetState();
        const double g = Call("gif_open", {R(side[0]), R(side[1])});
        const int32_t s = FilledSurface(side[0], side[1], 0xFF20C040u);
        EXPECT_EQ(Call("gif_add_surface", {R(g), R(s), R(4)}), 0.0);
        // Each too-small frame is reported without aborting and is still added.
        EXPECT_NE(calltest::LastReport().find("Gif too small"), std::string::npos);
        EXPECT_FALSE(Error_State().aborting);
        Decoded d;
        const int32_t buffer = static_cast<int32_t>(Call("gif_save_buffer", {R(g)}));
        ASSERT_TRUE(Decode(d, buffer));
        ASSERT_EQ(d.file->ImageCount, 1);
        // The quantised frame carries a local colour map instead of the fixed global palette.
        ASSERT_NE(d.file->SavedImages[0].ImageDesc.ColorMap, nullptr);  // a palette of its own
        Buffer_Free(buffer);
    }
    // 23 x 23 = 529 pixels is big enough.
    Error_ResetState();
    // 529 pixels draws no report at all, so the last report stays empty.
    const double g = Call("gif_open", {R(23), R(23)});
    Call("gif_add_surface", {R(g), R(FilledSurface(23, 23, 0xFF000000u)), R(4)});
    EXPECT_EQ(calltest::LastReport(), "");
}

TEST(NeuQuantTest, LearntPalettesMapDistinctColoursClosely) {
    // Four quadrants of saturated colours and a grey band.
    const uint32_t colours[5] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FFFFu, 0xFF808080u};
    // 24-row bands and 48-column halves pick colour (y / 24 + x / 48) % 5, so all five colours
    // appear in the 96 x 96 picture.
    std::vector<uint32_t> pixels(96 * 96);
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) pixels[static_cast<size_t>(y) * 96 + x] = colours[(y / 24 + x / 48) % 5];
    auto q = std::make_unique<NeuQuant>();
    NeuQuant_Learn(*q, pixels.data(), static_cast<int32_t>(pixels.size()));
    NeuQuant_BuildIndex(*q);
    for (uint32_t c : colours) {
        const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
        // Search and the network both take channels in blue, green, red order, and the distance
        // sums the three absolute channel differences.
        const int32_t i = NeuQuant_Search(*q, b, g, r);
        ASSERT_GE(i, 0);
        ASSERT_LT(i, 256);
        const int distance = std::abs(static_cast<int>(q->network[i][0]) - b) +
                             std::abs(static_cast<int>(q->network[i][1]) - g) +
                             std::abs(static_cast<int>(q->network[i][2]) - r);
        EXPECT_LE(distance, 12) << std::hex << c;
    }
    // The reserved entries: black, white.
    const int32_t black = NeuQuant_Search(*q, 0, 0, 0);
    // Black may land on entry 0 or entry 2, while white must land on entry 1.
    EXPECT_TRUE(black == 0 || black == 2) << black;  // 2, the background entry, starts black
    EXPECT_EQ(NeuQuant_Search(*q, 255, 255, 255), 1);
}

TEST(NeuQuantTest, EveryPictureSizeStaysInsideThePixels) {
    // Sizes around the sampling steps, each in a block of exactly that size
    // (the sanitizer build catches a read past it).
    const int32_t sizes[] = {1, 2, 30, 499, 500, 998, 499 * 491, 499 * 491 * 487 / 487};
    for (int32_t n : sizes) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> pixels(static_cast<size_t>(n));
        // The multiplication spreads the pixel values so the learning sees varied colours at every
        // size.
        for (int32_t i = 0; i < n; ++i) pixels[static_cast<size_t>(i)] = static_cast<uint32_t>(i * 2654435761u);
        auto q = std::make_unique<NeuQuant>();
        NeuQuant_Learn(*q, pixels.data(), n);
        NeuQuant_BuildIndex(*q);
        // Every learnt channel of all 256 entries must lie within 0 to 255.
        for (int i = 0; i < 256; ++i)
            for (int c = 0; c < 3; ++c) ASSERT_TRUE(q->network[i][c] >= 0 && q->network[i][c] <= 255);
    }
}

}  // namespace

}  // namespace gfx_gif_writer_test
