/*
 * Tests the number-to-text routines. JS_FormatNumber writes a number into a caller's buffer of the
 * given size and returns a pointer to the closing zero, or null when the size is too small.
 * JS_LayoutDigits places a given digit string around a decimal exponent. The cases cover shortest
 * text, digit counts, small buffers, digit placement and a strtod round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "engine/js/text/number_format.h"

namespace js_number_format_test {

namespace {

std::string Format(double x, int32_t count = 0, int32_t size = 256) {
    // The array is larger than any size the tests pass, so only the size argument limits the
    // write; null becomes the text <null>.
    char buffer[512];
    char* end = JS_FormatNumber(buffer, x, count, size);
    if (end == nullptr) return "<null>";
    EXPECT_EQ(*end, 0);
    EXPECT_EQ(static_cast<size_t>(end - buffer), std::strlen(buffer));
    return buffer;
}

TEST(NumberFormat, ShortestTexts) {
    const struct {
        double x;
        const char* text;
    } cases[] = {
        {1, "1"},
        {0.1, "0.1"},
        {100, "100"},
        {123456789, "123456789"},
        {123.456, "123.456"},
        {-2.5, "-2.5"},
        {1e21, "1e+21"},
        {1.5e21, "1500000000000000000000"},
        {1.2345e25, "1.2345e+25"},
        {1.23456e25, "12345600000000000000000000"},
        {1e-6, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {0.000123, "0.000123"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "-0"},
        {0.0, "0"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {4294967296.0, "4294967296"},
        {-1e-7, "-1e-7"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.x), c.text) << c.text;
}

TEST(NumberFormat, CountedDigits) {
    // A positive count rounds to that many significant digits: 123.456 to 2 gives 120, and 9.99 to
    // 2 carries into 10.
    EXPECT_EQ(Format(123.456, 2), "120");
    EXPECT_EQ(Format(2.0 / 3.0, 3), "0.667");
    EXPECT_EQ(Format(1.5, 5), "1.5");  // trailing zeros dropped
    EXPECT_EQ(Format(9.99, 2), "10");
    EXPECT_EQ(Format(1234.5, -3), "1234.5");  // a negative count is shortest
}

TEST(NumberFormat, SmallBuffersGiveNull) {
    // Size 9 is refused even for 0, whose text takes two bytes, so the check does not rest on the
    // text's length.
    for (double x : {0.0, 1.0, static_cast<double>(NAN), 123.0}) {
        EXPECT_EQ(Format(x, 0, 9), "<null>");
    }
    EXPECT_EQ(Format(1.0, 5, 14), "<null>");  // count + 10 bytes needed
    EXPECT_EQ(Format(1.5e21, 0, 12), "<null>");  // the zeros would not fit
    EXPECT_EQ(Format(1.5e21, 0, 23), "1500000000000000000000");
}

TEST(NumberFormat, LayoutOfGivenDigits) {
    char buffer[64];
    const char digits[] = "125";
    const struct {
        int32_t n;
        bool negative;
        const char* text;
    } cases[] = {
        {1, false, "1.25"}, {3, false, "125"}, {5, false, "12500"}, {0, false, "0.125"},
        {-5, true, "-0.00000125"}, {-6, false, "1.25e-7"}, {24, false, "1.25e+23"}, {23, false, "12500000000000000000000"},
    };
    // n counts the digits before the point: 1 gives 1.25, 0 gives 0.125, and -5 puts five zeros
    // after the point. The exponent written is n - 1, used from n = -6, and, as these cases show,
    // once more than 20 zeros would follow the digits.
    for (const auto& c : cases) {
        char* end = JS_LayoutDigits(buffer, digits, digits + 3, c.n, c.negative, sizeof buffer);
        ASSERT_NE(end, nullptr);
        EXPECT_STREQ(buffer, c.text);
    }
    EXPECT_EQ(JS_LayoutDigits(buffer, digits, digits + 3, 1, false, 8), nullptr);  // under k + 6
}

TEST(NumberFormat, ShortestTextReadsBackExactly) {
    std::mt19937_64 rng(12345);
    char buffer[256];
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach subnormals and extreme exponents. Each finite nonzero value
        // must read back from its shortest text as the very same double.
        uint64_t bits = rng();
        double x;
        std::memcpy(&x, &bits, sizeof x);
        if (!std::isfinite(x) || x == 0.0) continue;
        ASSERT_NE(JS_FormatNumber(buffer, x, 0, sizeof buffer), nullptr);
        EXPECT_EQ(std::strtod(buffer, nullptr), x) << buffer;
    }
}

}  // namespace

}  // namespace js_number_format_test
