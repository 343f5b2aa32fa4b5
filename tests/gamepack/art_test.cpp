// Art made at pack time: recipe frames of the stated size and count, what each
// shape covers, values that vary by frame, and PNG frames.
#include "tools/gamepack/sources/art.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "tests/gamepack/pack_fixture.h"
#include "tools/gamepack/sources/json_source.h"

namespace gamepack_art_test {

using namespace gamepack;
using namespace gamepack::src;

namespace {

// Builds art from recipe JSON and checks the frames it yields: each test parses a recipe through
// the helper, asks for a frame size and count, and reads pixels back as alpha and colour. The
// recipe is parsed under the name "art.json", so every error message checked below starts with
// that prefix. The default folder does not exist, so only the PNG test, which passes a real
// folder, can load image files. A shape's coverage is judged by alpha alone, its colour by the low
// 24 bits, and bad recipes are expected to throw PackError.
std::vector<RgbaImage> Art(const std::string& json, int32_t w, int32_t h, int32_t frames,
                           const std::filesystem::path& folder = "/nonexistent") {
    const JsonFile f = JsonFile::Parse(json, "art.json");
    return MakeArt(f.Root(), w, h, frames, folder);
}

// A pixel packs red in the low byte, then green, then blue, with alpha in the top byte, so pure
// red reads back as 0x0000FF and alpha is the pixel shifted right by 24.
uint8_t Alpha(const RgbaImage& img, int32_t x, int32_t y) { return static_cast<uint8_t>(img.Pixel(x, y) >> 24); }
uint32_t Rgb(const RgbaImage& img, int32_t x, int32_t y) { return img.Pixel(x, y) & 0xFFFFFFu; }

}  // namespace

TEST(Art, EveryShapeCoversWhatItSays) {
    // Each case draws one shape on an 8x8 frame; `in` pixels are covered
    // fully, `out` pixels not at all, `edge` pixels in part (anti-aliased).
    struct Pixel {
        int32_t x, y;
    };
    struct Case {
        const char* shape;
        std::vector<Pixel> in, out, edge;
    };
    // The rect at x 2 with width 4 covers columns 2 to 5, so 6 is out; with thickness 1 only the
    // one-pixel border is drawn and the inside stays empty; the disc and ring give no centre, and
    // (4,4) being covered or in the hole places them about the frame's middle; the two lines, 2
    // wide and 4 apart, cover rows 1-2 and 5-6 only.
    const Case cases[] = {
        {R"({"shape": "rect", "x": 2, "y": 2, "width": 4, "height": 3, "colour": "#FF0000"})",
         {{2, 2}, {5, 4}},
         {{1, 2}, {6, 2}, {2, 5}},
         {}},
        {R"({"shape": "rect", "x": 1, "y": 1, "width": 6, "height": 6, "thickness": 1, "colour": "#FF0000"})",
         {{1, 1}, {6, 3}, {3, 6}},
         {{2, 2}, {4, 4}, {0, 0}},
         {}},
        {R"({"shape": "disc", "radius": 3, "colour": "#FF0000"})", {{4, 4}, {3, 3}}, {{0, 0}, {7, 7}}, {{1, 4}}},
        {R"({"shape": "ring", "radius": 4, "thickness": 1.5, "colour": "#FF0000"})",
         {{4, 0}, {0, 4}},
         {{4, 4}, {3, 3}},
         {}},
        {R"({"shape": "polygon", "points": [[0, 0], [8, 0], [0, 8]], "colour": "#FF0000"})",
         {{0, 0}, {2, 2}, {6, 0}},
         {{7, 7}, {5, 5}},
         {{3, 4}}},
        {R"({"shape": "line", "from": [0, 2], "to": [8, 2], "width": 2, "count": 2, "step": [0, 4], "colour": "#FF0000"})",
         {{0, 1}, {7, 2}, {3, 5}, {3, 6}},
         {{3, 0}, {3, 3}, {3, 4}, {3, 7}},
         {}},
        {R"({"shape": "stripes", "direction": "vertical", "width": 2, "colours": ["#FF0000", "#00000000"]})",
         {{0, 0}, {1, 7}, {4, 3}},
         {{2, 0}, {3, 5}, {7, 7}},
         {}},
        {R"({"shape": "checker", "cell": 4, "colours": ["#FF0000", "#00000000"], "area": [0, 0, 8, 4]})",
         {{0, 0}, {3, 3}},
         {{4, 0}, {0, 4}, {7, 7}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        // Each case holds a single shape object, so it is wrapped into a one-element "shapes"
        // array.
        const std::vector<RgbaImage> frames = Art(std::string(R"({"shapes": [)") + c.shape + "]}", 8, 8, 1);
        ASSERT_EQ(frames.size(), 1u);
        const RgbaImage& img = frames[0];
        ASSERT_EQ(img.width, 8);
        ASSERT_EQ(img.height, 8);
        for (const Pixel& p : c.in) {
            EXPECT_EQ(Alpha(img, p.x, p.y), 255) << p.x << "," << p.y;
            EXPECT_EQ(Rgb(img, p.x, p.y), 0x0000FFu) << "red in RGBA byte order";
        }
        for (const Pixel& p : c.out) EXPECT_EQ(Alpha(img, p.x, p.y), 0) << p.x << "," << p.y;
        for (const Pixel& p : c.edge) {
            EXPECT_GT(Alpha(img, p.x, p.y), 0) << p.x << "," << p.y;
            EXPECT_LT(Alpha(img, p.x, p.y), 255) << p.x << "," << p.y;
        }
    }
}

TEST(Art, GradientsBlendAndLaterShapesDrawOver) {
    const std::vector<RgbaImage> f = Art(R"({"background": "#00FF00", "shapes": [
        {"shape": "gradient", "direction": "horizontal", "from": "#000000", "to": "#FFFFFF", "area": [0, 0, 8, 4]},
        {"shape": "rect", "x": 0, "y": 6, "width": 8, "height": 2, "colour": "#0000FF80"}]})",
                                         8, 8, 1);
    const RgbaImage& img = f[0];
    // The red byte must rise strictly from column to column along the black-to-white gradient in
    // the top rows.
    for (int32_t x = 1; x < 8; ++x) EXPECT_GT(img.Pixel(x, 0) & 0xFF, img.Pixel(x - 1, 0) & 0xFF) << x;
    EXPECT_EQ(Rgb(img, 3, 5), 0x00FF00u) << "the background";
    EXPECT_EQ(Alpha(img, 3, 7), 255);
    // Blue at alpha 0x80 (128 of 255) over the opaque green background: green keeps about 255 *
    // 127/255 = 127, blue gains about 128, and the result stays fully opaque.
    const uint32_t mixed = img.Pixel(3, 7);
    EXPECT_NEAR(static_cast<int>((mixed >> 8) & 0xFF), 127, 2) << "half green left";
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 128, 2) << "half blue over it";
}

// With 8 frames, frame_linear [1, 8] steps the width by one per frame, so frame k covers k + 1
// pixels; per_frame picks the list element by frame index.
TEST(Art, FramesVaryByPerFrameListsAndLinearValues) {
    const std::vector<RgbaImage> f = Art(R"({"shapes": [
        {"shape": "rect", "width": {"frame_linear": [1, 8]}, "height": 1, "colour": "#FFFFFF"},
        {"shape": "rect", "y": 1, "height": 1, "colour": {"per_frame": ["#FF0000", "#00FF00", "#0000FF", "#FFFFFF",
                                                                         "#000000", "#FF0000", "#00FF00", "#0000FF"]}}]})",
                                         8, 2, 8);
    ASSERT_EQ(f.size(), 8u);
    for (int32_t k = 0; k < 8; ++k) {
        int32_t width = 0;
        for (int32_t x = 0; x < 8; ++x) width += Alpha(f[static_cast<size_t>(k)], x, 0) == 255 ? 1 : 0;
        EXPECT_EQ(width, k + 1) << "frame " << k;
    }
    // Frames 0 to 2 take red, green and blue, read in the stored byte order.
    EXPECT_EQ(Rgb(f[0], 0, 1), 0x0000FFu);
    EXPECT_EQ(Rgb(f[1], 0, 1), 0x00FF00u);
    EXPECT_EQ(Rgb(f[2], 0, 1), 0xFF0000u);
}

TEST(Art, SectorsTakeTheirColoursInTurnFromTheirStartAngle) {
    // Eight 45-degree sectors of a ring (radius 18, 8 thick) about (20, 20),
    // four colours twice round; frame 1 starts them 45 degrees further on.
    const std::vector<RgbaImage> f = Art(R"({"shapes": [{"shape": "sectors", "radius": 18, "thickness": 8,
        "count": 8, "angle": {"per_frame": [0, 45]},
        "colours": ["#FF0000", "#00FF00", "#0000FF", "#FFFFFF"]}]})",
                                         40, 40, 2);
    ASSERT_EQ(f.size(), 2u);
    const uint32_t rgb[] = {0x0000FFu, 0x00FF00u, 0xFF0000u, 0xFFFFFFu};  // red, green, blue, white as stored
    for (int32_t k = 0; k < 8; ++k) {
        // The middle of sector k, clockwise from +x with y downwards.
        const double a = (22.5 + 45.0 * k) * std::numbers::pi / 180.0;
        const auto x = static_cast<int32_t>(std::floor(20.0 + 14.0 * std::cos(a)));
        const auto y = static_cast<int32_t>(std::floor(20.0 + 14.0 * std::sin(a)));
        SCOPED_TRACE(testing::Message() << "sector " << k << " at " << x << "," << y);
        EXPECT_EQ(Alpha(f[0], x, y), 255);
        EXPECT_EQ(Rgb(f[0], x, y), rgb[k % 4]);
        // Starting 45 degrees later, frame 1 puts at each position the colour of the sector before
        // it, index k - 1, written as (k + 3) % 4 to stay non-negative.
        EXPECT_EQ(Rgb(f[1], x, y), rgb[(k + 3) % 4]) << "turned one sector on";
    }
    EXPECT_EQ(Alpha(f[0], 20, 20), 0) << "the hole";
    EXPECT_EQ(Alpha(f[0], 0, 0), 0) << "outside";
    // A pixel astride the line between sectors 0 and 1 (the 45-degree
    // diagonal) is covered whole by the two colours mixed.
    const uint32_t astride = f[0].Pixel(30, 30);
    EXPECT_EQ(astride >> 24, 255u);
    EXPECT_GT(astride & 0xFF, 0x20u) << "red of sector 0";
    EXPECT_GT((astride >> 8) & 0xFF, 0x20u) << "green of sector 1";

    // Without a thickness the sectors fill the disc; one colour is enough.
    const std::vector<RgbaImage> disc =
        Art(R"({"shapes": [{"shape": "sectors", "radius": 6, "count": 3, "colours": ["#FF0000"]}]})", 16, 16, 1);
    EXPECT_EQ(Alpha(disc[0], 8, 8), 255);
    EXPECT_EQ(Rgb(disc[0], 8, 8), 0x0000FFu);

    // Each bad recipe must throw, and its message must contain the named key: a zero count, an
    // empty colour list, and a missing count.
    const struct {
        const char* json;
        const char* message;
    } bad[] = {
        {R"({"shapes": [{"shape": "sectors", "radius": 6, "count": 0, "colours": ["#FF0000"]}]})", "count"},
        {R"({"shapes": [{"shape": "sectors", "radius": 6, "count": 4, "colours": []}]})", "colours"},
        {R"({"shapes": [{"shape": "sectors", "radius": 6, "colours": ["#FF0000"]}]})", "count"},
    };
    for (const auto& b : bad) {
        try {
            Art(b.json, 16, 16, 1);
            ADD_FAILURE() << b.json;
        } catch (const PackError& e) {
            EXPECT_NE(std::string(e.what()).find(b.message), std::string::npos) << e.what();
        }
    }
}

TEST(Art, KeyCapsAndTextUseTheFontAndGlyphSheetsDifferByFrame) {
    const std::vector<RgbaImage> caps = Art(R"({"shapes": [{"shape": "keycap", "colour": "#FFFFFF", "radius": 6,
        "border": "#808080", "label": {"per_frame": ["A", "W"]}, "size": 14}]})",
                                            24, 24, 2);
    ASSERT_EQ(caps.size(), 2u);
    // With corner radius 6 the top-left pixel lies outside the rounded cap, while the top middle
    // lies on the grey border.
    EXPECT_EQ(Alpha(caps[0], 0, 0), 0) << "rounded corner";
    EXPECT_EQ(Alpha(caps[0], 12, 0), 255);
    EXPECT_EQ(Rgb(caps[0], 12, 0), 0x808080u) << "the border";
    int32_t dark = 0;
    // The cap is filled white, so any pixel in the middle square whose red byte is below 0x80
    // belongs to the dark label.
    for (int32_t y = 4; y < 20; ++y)
        for (int32_t x = 4; x < 20; ++x) dark += (caps[0].Pixel(x, y) & 0xFF) < 0x80 ? 1 : 0;
    EXPECT_GT(dark, 8) << "the label is drawn";
    EXPECT_NE(caps[0].pixels, caps[1].pixels) << "A and W differ";

    const std::vector<RgbaImage> glyphs = Art(R"({"shapes": [{"shape": "text", "text": {"per_frame": ["1", "2", "é"]},
        "font": "DejaVuSans.ttf", "size": 12, "colour": "#FFFFFF"}]})",
                                              12, 16, 3);
    for (const RgbaImage& g : glyphs) {
        int32_t ink = 0;
        // Starting at index 3 and stepping by 4 visits only the alpha bytes; each glyph, the
        // non-ASCII one included, must ink more than 5 pixels.
        for (size_t i = 3; i < g.pixels.size(); i += 4) ink += g.pixels[i] != 0 ? 1 : 0;
        EXPECT_GT(ink, 5);
    }
    EXPECT_NE(glyphs[0].pixels, glyphs[1].pixels);

    // A character the default font has no glyph for must fail with its code point in the message.
    try {
        Art(R"({"shapes": [{"shape": "text", "text": "\u4e2d", "size": 12, "colour": "#FFFFFF"}]})", 12, 16, 1);
        ADD_FAILURE() << "a character the font lacks";
    } catch (const PackError& e) {
        EXPECT_STREQ(e.what(), "art.json: shapes[0]: the font has no glyph for U+4E2D");
    }
}

TEST(Art, PngFramesComeFromAStripOrOneFilePerFrame) {
    gamepack_test::SourceDir src;
    RgbaImage strip;
    strip.width = 6;
    strip.height = 2;
    strip.pixels.assign(6 * 2 * 4, 0);
    // Row 0 gets alpha 40x + 1 at column x, so column 2 holds 81 and a frame's left edge can be
    // told from its alpha.
    for (int32_t x = 0; x < 6; ++x) strip.pixels[static_cast<size_t>(x) * 4 + 3] = static_cast<uint8_t>(40 * x + 1);
    const std::vector<uint8_t> png = EncodePng(strip);
    src.Write("art/strip.png", std::string(png.begin(), png.end()));

    const std::filesystem::path folder = std::filesystem::path(src.Dir()) / "art";
    // With frames 2 wide, the 6-pixel strip splits into 3 frames, and frame 1 starts at column 2.
    const std::vector<RgbaImage> three = Art(R"({"png": "strip.png"})", 2, 2, 3, folder);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(Alpha(three[1], 0, 0), 81) << "frame 1 starts at x 2";
    // A list gives one file per frame, each of the full frame size, so each frame equals the whole
    // strip.
    const std::vector<RgbaImage> files = Art(R"({"png": ["strip.png", "strip.png"]})", 6, 2, 2, folder);
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[1].pixels, strip.pixels);

    // A strip must be exactly width times frames wide (2 frames of 2 make 4, not 6), a list must
    // have one file per frame, and an unreadable file reports its reason after the given prefix.
    const struct {
        const char* json;
        int32_t width, frames;
        const char* message;
    } bad[] = {
        {R"({"png": "strip.png"})", 2, 2, "art.json: png: the image is 6x2, expected 4x2"},
        {R"({"png": ["strip.png"]})", 6, 2, "art.json: png: expected an array of 2 elements, found 1"},
        {R"({"png": "none.png"})", 6, 1, "art.json: png: cannot read the PNG file ("},
    };
    for (const auto& b : bad) {
        try {
            Art(b.json, b.width, 2, b.frames, folder);
            ADD_FAILURE() << b.json;
        } catch (const PackError& e) {
            // rfind with position 0 matches only at the start, so this checks that the message
            // begins with the expected text.
            EXPECT_EQ(std::string(e.what()).rfind(b.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace gamepack_art_test
