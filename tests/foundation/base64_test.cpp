/*
 * Tests the Base64 encoder and decoder through two helpers that guard their output buffers. Encode
 * checks that the sized buffer ends exactly at its terminator. Decode puts guard bytes after the
 * capacity to catch any write past it. The cases cover padding, partial final groups, stopping at
 * '=' and at characters such as '*' or a space, capacity limits with and without a terminator,
 * round trips of every byte value, and the length predicted from the text alone.
 */
#include "engine/foundation/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace foundation_base64_test {

namespace {

std::string Encode(const std::string& bytes) {
    // The buffer is sized by Base64_EncodedSize and filled with '#', so a last byte of zero proves
    // the size includes the terminator and nothing more; "abc" needs 4 characters plus 1.
    std::vector<char> out(static_cast<size_t>(Base64_EncodedSize(static_cast<int64_t>(bytes.size()))), '#');
    Base64_Encode(bytes.data(), static_cast<int32_t>(bytes.size()), out.data());
    EXPECT_EQ(out.back(), '\0') << "the terminator ends the buffer exactly";
    return out.data();
}

// Decodes into a buffer with guard bytes after capacity; returns what was
// written (terminator included when terminate) and checks the guards.
std::string Decode(const char* text, int32_t capacity, bool terminate, int32_t* count = nullptr) {
    // The 0xAA bytes after the capacity must survive the decode.
    std::vector<uint8_t> out(static_cast<size_t>(capacity) + 8, 0xAA);
    int32_t n = Base64_Decode(text, capacity, out.data(), terminate);
    if (count) *count = n;
    for (size_t i = static_cast<size_t>(capacity); i < out.size(); ++i)
        EXPECT_EQ(out[i], 0xAA) << "wrote past the capacity at " << i;
    // The terminator is counted only when one was asked for and there was room; capacity 0 gets no
    // terminator, as the case with capacity 0 and terminate set checks.
    size_t kept = static_cast<size_t>(n) + (terminate && capacity > 0 ? 1 : 0);
    return std::string(reinterpret_cast<char*>(out.data()), kept);
}

TEST(Base64, EncodesGroupsAndPadding) {
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"", ""},
        {"a", "YQ=="},
        {"ab", "YWI="},
        {"abc", "YWJj"},
        {"abcd", "YWJjZA=="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0\xff\xfe", 3), "AP/+"},
        {std::string("\xfb\xff", 2), "+/8="},
    };
    for (const auto& c : cases) EXPECT_EQ(Encode(c.bytes), c.text);
}

// A lone leftover character holds only 6 bits, too few for a byte, so "YWJjZ" decodes to the same
// three bytes as "YWJj".
TEST(Base64, DecodeStopsAtPaddingForeignCharactersAndTheEnd) {
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"YWJj", "abc"},
        {"YQ", "a"},           // partial group of 2
        {"YWI", "ab"},         // partial group of 3
        {"YWJjZ", "abc"},      // a single trailing character gives nothing
        {"YW=J", "a"},         // stops at '='
        {"YWJj*YWJj", "abc"},  // stops at a foreign character
        {"YW Jj", "a"},
        {"", ""},
        {"AGE=", std::string("\0a", 2)},
        {"AP/+", std::string("\0\xff\xfe", 3)},
    };
    for (const auto& c : cases) {
        int32_t n = -1;
        std::string got = Decode(c.text, 64, false, &n);
        EXPECT_EQ(got, c.bytes) << c.text;
        EXPECT_EQ(n, static_cast<int32_t>(c.bytes.size())) << c.text;
    }
}

TEST(Base64, DecodeWritesOnlyWhatFits) {
    int32_t n = -1;
    // With the terminator: at most capacity - 1 bytes, then the zero.
    EXPECT_EQ(Decode("YWJjZGVm", 4, true, &n), std::string("abc\0", 4));
    EXPECT_EQ(n, 3);
    EXPECT_EQ(Decode("YWJjZGVm", 1, true, &n), std::string("\0", 1));
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Decode("YWJjZGVm", 0, true, &n), "");  // no room even for the terminator
    EXPECT_EQ(n, 0);
    // Without it: at most capacity bytes.
    EXPECT_EQ(Decode("YWJjZGVm", 4, false, &n), "abcd");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(Decode("YWJjZGVm", 0, false, &n), "");
    // Enough room: everything and the terminator.
    EXPECT_EQ(Decode("YWJjZGVm", 7, true, &n), std::string("abcdef\0", 7));
    EXPECT_EQ(n, 6);
}

TEST(Base64, EveryByteValueSurvivesARoundTrip) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // The lengths 254, 255 and 256 leave remainders 2, 0 and 1 after dividing by 3, so the
    // encodings end with one '=', no padding and two '='.
    for (size_t len : {size_t{255}, size_t{256}, size_t{254}}) {
        std::string bytes = all.substr(0, len);
        std::string text = Encode(bytes);
        EXPECT_EQ(Base64_DecodedLength(text.c_str()), static_cast<int32_t>(len));
        EXPECT_EQ(Decode(text.c_str(), static_cast<int32_t>(len), false), bytes);
    }
}

TEST(Base64, DecodedLengthFromTheLastGroup) {
    const struct {
        const char* text;
        int32_t length;
    } cases[] = {
        {"", 0},         {"Y", 0},      {"YQ", 1},       {"YWI", 2},  {"YWJj", 3},
        {"YWI=", 2},     {"YQ==", 1},   {"YWJjZA==", 4}, {"YWJjZGU=", 5}, {"YWJjZGVm", 6},
        {"YWJjZ", 3},    {"YWJj*", 3},
    };
    for (const auto& c : cases) EXPECT_EQ(Base64_DecodedLength(c.text), c.length) << c.text;
    // Lengths follow the same stopping rules as decoding: "Y" gives 0, "YWJj*" gives 3, and a null
    // text gives 0.
    EXPECT_EQ(Base64_DecodedLength(nullptr), 0);
}

}  // namespace

}  // namespace foundation_base64_test
