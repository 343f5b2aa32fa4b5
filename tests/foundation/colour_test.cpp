/*
 * Checks the foundation's colour and text helpers. Colours are packed with red in the high byte,
 * so 0x0000FF is red. HSV values use a 0..255 hue scale, and merging is tested for its rounding
 * and 8-bit wrap-around. Other tests cover integer-to-text by base, the '#' newline rewrite, line
 * counting, UTF-8 code points, powers of two, case and 16-bit text conversion, and the
 * data-structure precision. Most tests run case tables and print the failing case. Only the
 * HashToNewline tests run under the foundation lifecycle fixture, because they switch the '#'
 * convention with String_SetHashIsNewline.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/foundation/colour.h"
#include "engine/foundation/foundation_lifecycle.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/value_helpers.h"
#include "tests/area_fixture.h"

namespace foundation_colour_test {

namespace {

TEST(Colour, Packing) {
    EXPECT_EQ(Colour_Pack(0x12, 0x34, 0x56), 0x123456u);
    // Green and blue are masked; red is not, so it reaches the top byte.
    EXPECT_EQ(Colour_Pack(0x1FF, 0x1FF, 0x1FF), 0x1FFFFFFu);

    // The particle path: pack red-high, store little-endian, read back the
    // bytes: red + green * 256 + blue * 65536.
    const uint32_t word = Colour_Pack(10, 20, 30);
    // For word 0x0A141E the bytes are {30, 20, 10}, so Colour_PackBytes must place bytes[0] in
    // bits 16 to 23 to give 10 + 5120 + 1966080 = 1971210.
    const uint8_t bytes[3] = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8),
                              static_cast<uint8_t>(word >> 16)};
    EXPECT_EQ(Colour_PackBytes(bytes), 10u + 20u * 256u + 30u * 65536u);

    EXPECT_EQ(Colour_SwapRB(0x00112233u), 0x22332211u);
}

TEST(Colour, GetHSV) {
    struct Case {
        uint32_t colour;
        float hue, saturation, value;
    };
    // Hue is degrees scaled to 0..255: blue's 240 degrees gives 240 * 255 / 360 = 170. A colour
    // with equal channels has saturation 0 and its channel as value.
    const Case cases[] = {
        {0x0000FF, 0.0f, 255.0f, 255.0f},                     // red
        {0xFF0000, 240.0f * 255.0f / 360.0f, 255.0f, 255.0f},  // blue: 170
        {0x00FF00, 120.0f * 255.0f / 360.0f, 255.0f, 255.0f},  // green
        {0x808080, 0.0f, 0.0f, 128.0f},                       // grey
        {0x000000, 0.0f, 0.0f, 0.0f},
        // Red and green equal and largest: the red formula, (g - b) * 60 / delta = 60.
        {0x00FFFF, 60.0f * 255.0f / 360.0f, 255.0f, 255.0f},
        // Magenta: red formula with a negative hue, wrapped by 360.
        {0xFF00FF, 300.0f * 255.0f / 360.0f, 255.0f, 255.0f},
    };
    for (const Case& c : cases) {
        const ColourHSV hsv = Colour_GetHSV(c.colour);
        EXPECT_NEAR(hsv.hue, c.hue, 1e-3f) << std::hex << c.colour;
        EXPECT_NEAR(hsv.saturation, c.saturation, 1e-3f) << std::hex << c.colour;
        EXPECT_NEAR(hsv.value, c.value, 1e-3f) << std::hex << c.colour;
    }
    // Blue's hue must come out exactly 170, not just within the tolerance used above.
    EXPECT_FLOAT_EQ(Colour_GetHSV(0xFF0000).hue, 170.0f);
}

TEST(Colour, FromHSV) {
    EXPECT_EQ(Colour_FromHSV({0.0f, 255.0f, 255.0f}), 0x0000FFu);
    // Hue 255 is a full turn, so it maps back to red.
    EXPECT_EQ(Colour_FromHSV({255.0f, 255.0f, 255.0f}), 0x0000FFu);  // a full turn is red again
    EXPECT_EQ(Colour_FromHSV({170.0f, 255.0f, 255.0f}), 0xFF0000u);
    EXPECT_EQ(Colour_FromHSV({85.0f, 255.0f, 255.0f}), 0x00FF00u);
    // With saturation 0 every channel takes the value, 100, which is 0x64.
    EXPECT_EQ(Colour_FromHSV({123.0f, 0.0f, 100.0f}), 0x646464u);  // grey of the value

    // Round trips through HSV keep every channel.
    for (uint32_t colour : {0x123456u, 0xFEDCBAu, 0x00FFFFu, 0x7F7F00u, 0x010203u})
        EXPECT_EQ(Colour_FromHSV(Colour_GetHSV(colour)), colour) << std::hex << colour;

    // Unclamped input stays defined and lands in 0..255 per channel.
    const uint32_t wild = Colour_FromHSV({1e30f, 1e30f, -1e30f});
    EXPECT_EQ(wild & 0xFF000000u, 0u);
    // Clamping limits hue and saturation to 0..255 and keeps the fraction, so value stays 17.5 and
    // is not rounded.
    const ColourHSV clamped = Colour_ClampHSV({-4.0f, 300.0f, 17.5f});
    EXPECT_EQ(clamped.hue, 0.0f);
    EXPECT_EQ(clamped.saturation, 255.0f);
    EXPECT_EQ(clamped.value, 17.5f);
}

TEST(Colour, Merge) {
    // Merged channels are rounded in the current floating-point mode; the expected ties assume
    // round-to-nearest-even, so the test stops in any other mode.
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    EXPECT_EQ(Colour_Merge(0x000000u, 0xFFFFFFu, 0.5f), 0x808080u);  // 127.5 -> even 128
    EXPECT_EQ(Colour_Merge(0x000000u, 0x030303u, 0.5f), 0x020202u);  // 1.5 -> 2
    EXPECT_EQ(Colour_Merge(0x000000u, 0x050505u, 0.5f), 0x020202u);  // 2.5 -> 2
    EXPECT_EQ(Colour_Merge(0x123456u, 0xABCDEFu, 0.0f), 0x123456u);
    EXPECT_EQ(Colour_Merge(0x123456u, 0xABCDEFu, 1.0f), 0xABCDEFu);
    // Both inputs carry 0xFF in bits 24 to 31, and the merge must drop it.
    EXPECT_EQ(Colour_Merge(0xFF123456u, 0xFFABCDEFu, 1.0f), 0xABCDEFu);  // bits 24-31 cleared
    // Amounts outside 0..1 wrap through the 8-bit mask: 2 * 200 - 0 = 400 -> 144.
    EXPECT_EQ(Colour_Merge(0x000000u, 0x0000C8u, 2.0f), 400u & 0xFFu);
    // -1: 10 * -1 + 0 * 2 = -10 -> 246.
    EXPECT_EQ(Colour_Merge(0x000000u, 0x00000Au, -1.0f), 246u);
    // Huge amounts are still defined.
    (void)Colour_Merge(0x010101u, 0xFFFFFFu, 1e30f);

    // The unmasked form lets blue carry past bit 23.
    EXPECT_EQ(Colour_MergeUnmasked(0x000000u, 0xC80000u, 2.0f), 400u << 16);
    // For an amount inside 0..1 no channel overflows, so the two forms agree.
    EXPECT_EQ(Colour_MergeUnmasked(0x123456u, 0xABCDEFu, 0.25f), Colour_Merge(0x123456u, 0xABCDEFu, 0.25f));
}

TEST(IntToString, Bases) {
    struct Case {
        int32_t value;
        int32_t base;
        const char* expected;
    };
    // Bases outside 2..36 give an empty text. INT32_MIN is printed in full in base 10 and base 2,
    // so negation must not overflow. The 'x' fill shows any missing terminator, and 40 bytes hold
    // the 34 that base-2 INT32_MIN needs.
    const Case cases[] = {
        {0, 10, "0"},
        {-255, 16, "-ff"},
        {255, 16, "ff"},
        {123456789, 10, "123456789"},
        {5, 2, "101"},
        {35, 36, "z"},
        {INT32_MIN, 10, "-2147483648"},
        {INT32_MIN, 2, "-10000000000000000000000000000000"},
        {INT32_MAX, 36, "zik0zj"},
        {7, 1, ""},
        {7, 37, ""},
        {7, 0, ""},
        {7, -10, ""},
    };
    for (const Case& c : cases) {
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_STREQ(IntToString(c.value, buffer, c.base), c.expected) << c.value << " base " << c.base;
    }
}

// The reset puts '#' back as a newline.
class HashToNewline : public AreaTest<Foundation_Lifecycle> {};

TEST_F(HashToNewline, OldConventionRewritesInPlace) {
    String_SetHashIsNewline(true);
    struct Case {
        const char* in;
        const char* out;
        int32_t count;
    };
    // The returned count is the number of characters after the rewrite, with each UTF-8 sequence
    // counted once: "\\#" turns into a plain '#', and the é, '#', € case gives 3.
    const Case cases[] = {
        {"a#b", "a\nb", 3},
        {"a\\#b", "a#b", 3},
        {"\\##", "#\n", 2},
        {"\\#", "#", 1},
        {"##", "\n\n", 2},
        {"a\\b", "a\\b", 3},
        {"\xC3\xA9#\xE2\x82\xAC", "\xC3\xA9\n\xE2\x82\xAC", 3},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.in;
        EXPECT_EQ(String_HashToNewline(text.data()), c.count) << c.in;
        EXPECT_STREQ(text.c_str(), c.out) << c.in;
    }
    EXPECT_EQ(String_HashToNewline(nullptr), 0);
}

TEST_F(HashToNewline, CutSequenceAtTheEndStaysInsideTheText) {
    String_SetHashIsNewline(true);
    // A two-byte lead cut short by the terminator: the rewrite must not grow
    // past the terminator.
    char text[8] = {'#', '\xC3', 0, 'Z', 'Z', 'Z', 'Z', 0};
    String_HashToNewline(text);
    EXPECT_EQ(text[0], '\n');
    EXPECT_EQ(text[3], 'Z');
    EXPECT_LE(std::strlen(text), 2u);
}

TEST_F(HashToNewline, NewerGameFilesLeaveTextAlone) {
    String_SetHashIsNewline(false);
    std::string text = "a#b\xE2\x82\xAC";
    // With the old convention off, the text is unchanged but still counted by characters: a, '#',
    // b and € make 4.
    EXPECT_EQ(String_HashToNewline(text.data()), 4);
    EXPECT_EQ(text, "a#b\xE2\x82\xAC");
}

TEST(CountLines, ReturnsAbsorbFollowingBreaks) {
    struct Case {
        const char* text;
        int32_t lines;
    };
    // A '\r' and the break after it count once, so "x\r\ny" and "x\r\ry" give 2 where "x\n\ny"
    // gives 3. A lone "\r" gives 1 and a lone "\n" gives 2.
    const Case cases[] = {
        {nullptr, 0}, {"", 0},           {"x", 1},     {"x\n\ny", 3}, {"x\r\ny", 2},
        {"x\r\ry", 2}, {"\r", 1},        {"\n", 2},    {"x\n", 2},    {"a\rb\nc", 3},
    };
    for (const Case& c : cases) EXPECT_EQ(String_CountLines(c.text), c.lines) << (c.text ? c.text : "(null)");
}

TEST(CodePoints, DecodeInPlaceAndSizeByRange) {
    // Decoding goes by the first byte alone and stops at the terminator.
    const struct {
        const char* bytes;
        uint32_t codePoint;
    } decoded[] = {
        {"A", 'A'},
        {"\xC3\xA9", 0xE9},
        {"\xE2\x82\xAC", 0x20AC},
        {"\xF0\x9F\x98\x80", 0x1F600},
        {"\xC3\x29", (0x03u << 6) | 0x29u},  // continuation high bits ignored
        {"\xE2\x82", (0x2u << 6) | 0x02u},   // cut short by the terminator
        {"", 0},
    };
    // Continuation bytes lose their top two bits without a check, so "\xC3\x29" gives 0xC0 | 0x29.
    for (const auto& c : decoded) EXPECT_EQ(String_CodePointAt(c.bytes), c.codePoint) << c.bytes;
    const uint32_t sized[][2] = {{0, 1},      {0x7F, 1},    {0x80, 2},     {0x7FF, 2},       {0x800, 3},
                                 {0xFFFF, 3}, {0x10000, 4}, {0x10FFFF, 4}, {0xFFFFFFFFu, 4}};
    // Any value above 0xFFFF counts as 4 bytes, including 0xFFFFFFFF.
    for (const auto& c : sized) EXPECT_EQ(String_CodePointSize(c[0]), static_cast<int32_t>(c[1])) << std::hex << c[0];
}

TEST(NextPowerOfTwo, Boundaries) {
    const uint32_t cases[][2] = {{0, 0},          {1, 1},          {2, 2},          {3, 4},
                                 {5, 8},          {4096, 4096},    {4097, 8192},    {0x80000000u, 0x80000000u},
                                 {0x80000001u, 0}, {0xFFFFFFFFu, 0}};
    // No 32-bit power of two is at least 0x80000001, so such inputs give 0, as 0 does.
    for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(CaseAndWideText, ByteWiseConversions) {
    std::string text = "Hello, World \xC3\x84!";
    EXPECT_EQ(String_ToLowerInPlace(text.data()), text.data());
    EXPECT_EQ(text, "hello, world \xC3\x84!");  // C locale: only ASCII letters change
    String_ToUpperInPlace(text.data());
    EXPECT_EQ(text, "HELLO, WORLD \xC3\x84!");

    // Each byte is widened with its sign, so 0xE9 becomes 0xFFE9. The way back keeps only the low
    // byte, so 0x1234 comes back as 0x34.
    uint16_t* wide = String_ToWide16("A\xE9");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide[0], 0x0041u);
    EXPECT_EQ(wide[1], 0xFFE9u);  // sign-extended byte
    EXPECT_EQ(wide[2], 0u);
    char* back = String_FromWide16(wide);
    EXPECT_STREQ(back, "A\xE9");
    // The converted texts come from the memory manager and go back through MM_FREE.
    MM_FREE(wide);
    MM_FREE(back);
    const uint16_t units[] = {0x1234, 0x0041, 0};
    char* low = String_FromWide16(units);
    EXPECT_STREQ(low, "\x34" "A");
    MM_FREE(low);
}

TEST(DsPrecision, StoresTheMagnitude) {
    const double saved = Ds_Precision();
    // A negative precision is stored as its magnitude, and the setter returns the stored value.
    EXPECT_EQ(Ds_SetPrecision(-0.5), 0.5);
    EXPECT_EQ(Ds_Precision(), 0.5);
    EXPECT_EQ(Ds_SetPrecision(0.25), 0.25);
    // The precision is global, so the saved value is put back for the other tests.
    Ds_SetPrecision(saved);
}

}  // namespace

}  // namespace foundation_colour_test
