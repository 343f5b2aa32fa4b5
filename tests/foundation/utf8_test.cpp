#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/foundation/utf8.h"

namespace foundation_utf8_test {

namespace {

TEST(Utf8, DecodeByFirstByteRule) {
    struct Case {
        std::string bytes;
        uint32_t codePoint;
        int size;
    };
    const Case cases[] = {
        {"A", 'A', 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        // Not validated: length from the first byte alone, low 6 bits of the rest.
        {"\xA9\x80\x81", (0x09u << 12) | (0x00u << 6) | 0x01u, 3},  // lone continuation starts 3 bytes
        {"\x85\x41", (0x05u << 6) | 0x01u, 2},                      // 0x80..0x9F start 2 bytes
        {"\xF8\xBF\xBF", (0x08u << 12) | (0x3Fu << 6) | 0x3Fu, 3},  // 0xF8..0xFF start 3 bytes
        {"\xC3\x29", (0x03u << 6) | 0x29u, 2},                      // continuation high bits ignored
        {"\xED\xA0\x80", 0xD800, 3},                                // surrogate decoded like any other
    };
    for (const Case& c : cases) {
        const char* p = c.bytes.c_str();
        EXPECT_EQ(UTF8_DecodeAt(p), c.codePoint) << c.bytes;
        EXPECT_EQ(UTF8_Decode(&p), c.codePoint) << c.bytes;
        EXPECT_EQ(p - c.bytes.c_str(), c.size) << c.bytes;
    }
    // A zero decodes as 0 and moves by one.
    const char zero[2] = {0, 'x'};
    const char* p = zero;
    EXPECT_EQ(UTF8_Decode(&p), 0u);
    EXPECT_EQ(p, zero + 1);
}

TEST(Utf8, SequencesCutByTheTerminatorStopThere) {
    for (const char* cut : {"\xE0", "\xE2\x82", "\xF0\x9F\x98", "\xC3", "a\xF0"}) {
        // Bytes after the terminator must never be taken.
        char buffer[8];
        std::memset(buffer, 0x3F, sizeof buffer);
        std::memcpy(buffer, cut, std::strlen(cut) + 1);
        const char* end = buffer + std::strlen(cut);
        const char* p = buffer;
        int32_t steps = 0;
        while (*p != 0) {
            UTF8_Decode(&p);
            ++steps;
            ASSERT_LE(p, end) << "stepped past the terminator";
        }
        EXPECT_EQ(p, end);
        EXPECT_EQ(UTF8_Length(buffer), steps);
    }
    // The bytes present are all that count.
    const char* cut = "\xE2\x82";
    EXPECT_EQ(UTF8_DecodeAt(cut), (0x2u << 6) | 0x02u);
}

TEST(Utf8, EncodeTable) {
    struct Case {
        uint32_t codePoint;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x1FFFFF, "\xF7\xBF\xBF\xBF"},
        {0x21F600, "\xF0\x9F\x98\x80"},  // bits above bit 20 dropped
    };
    for (const Case& c : cases) {
        char out[8] = {};
        char* p = out;
        UTF8_Encode(&p, c.codePoint);
        EXPECT_EQ(std::string(out, p), c.bytes) << std::hex << c.codePoint;
        EXPECT_EQ(UTF8_CodePointSize(c.codePoint), static_cast<int32_t>(c.bytes.size())) << std::hex << c.codePoint;
    }
    // Every encodable code point decodes back to itself.
    for (uint32_t c = 1; c < 0x200000; c += (c < 0x1000 ? 1 : 97)) {
        char out[5] = {};
        char* p = out;
        UTF8_Encode(&p, c);
        const char* q = out;
        ASSERT_EQ(UTF8_Decode(&q), c);
        ASSERT_EQ(q, p);
    }
}

TEST(Utf8, Length) {
    EXPECT_EQ(UTF8_Length(""), 0);
    EXPECT_EQ(UTF8_Length(nullptr), 0);
    EXPECT_EQ(UTF8_Length("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), 4);
    EXPECT_EQ(UTF8_Length("\xA9xyz"), 2);  // 0xA9 swallows two bytes
}

TEST(Utf8, CompareN) {
    EXPECT_EQ(UTF8_CompareN("abc", "abd", 2), 0);
    EXPECT_LT(UTF8_CompareN("abc", "abd", 3), 0);
    EXPECT_EQ(UTF8_CompareN("abc", "abd", 3), 'c' - 'd');
    EXPECT_LT(UTF8_CompareN("ab", "abc", 5), 0);
    EXPECT_GT(UTF8_CompareN("abc", "ab", 5), 0);
    EXPECT_EQ(UTF8_CompareN("ab", "ab", 10), 0);
    EXPECT_EQ(UTF8_CompareN("x", "y", 0), 0);
    // By code point, not byte: é (0xE9) against € (0x20AC).
    EXPECT_EQ(UTF8_CompareN("\xC3\xA9", "\xE2\x82\xAC", 1), 0xE9 - 0x20AC);
}

TEST(Utf8, CompareNoCase) {
    EXPECT_EQ(UTF8_CompareNoCase("ABC", "abc"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("Readme.TXT", "readme.txt"), 0);
    EXPECT_NE(UTF8_CompareNoCase("abc", "abd"), 0);
    EXPECT_NE(UTF8_CompareNoCase("abc", "ab"), 0);
    EXPECT_NE(UTF8_CompareNoCase("", "a"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("", ""), 0);
    // C locale: only ASCII letters fold.
    EXPECT_NE(UTF8_CompareNoCase("\xC3\x84", "\xC3\xA4"), 0);
    EXPECT_EQ(UTF8_CompareNoCase("\xE2\x82\xAC", "\xE2\x82\xAC"), 0);
}

TEST(Utf8, FindString) {
    const char* hello = "hello";
    EXPECT_EQ(UTF8_FindString(hello, ""), hello);
    EXPECT_EQ(UTF8_FindString("", ""), nullptr);
    EXPECT_EQ(UTF8_FindString(hello, "llo"), hello + 2);
    EXPECT_EQ(UTF8_FindString(hello, "hello!"), nullptr);
    EXPECT_EQ(UTF8_FindString(hello, "xyz"), nullptr);
    const char* naive = "na\xC3\xAFve";
    EXPECT_EQ(UTF8_FindString(naive, "\xC3\xAFv"), naive + 2);  // code point index 2
    char mutableText[] = "abcabc";
    EXPECT_EQ(UTF8_FindString(mutableText, "ca"), mutableText + 2);
}

TEST(Utf8, FindLastOf) {
    const char* path = "dir/sub.name/file.ext";
    EXPECT_EQ(UTF8_FindLastOf(path, '/', '\\'), path + 12);
    const char* mixed = "a\\b/c\\d";
    EXPECT_EQ(UTF8_FindLastOf(mixed, '/', '\\'), mixed + 5);
    EXPECT_EQ(UTF8_FindLastOf("no separators", '/', '\\'), nullptr);
    EXPECT_EQ(UTF8_FindLastOf("\xC4\x80o", '/', '\\'), nullptr);
    const char* first = "/abc";
    EXPECT_EQ(UTF8_FindLastOf(first, '/', '/'), first);
    // Steps back over whole multi-byte code points.
    const char* wide = "x.\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(UTF8_FindLastOf(wide, '.', '.'), wide + 1);
    // A zero character matches the terminator.
    const char* text = "abc";
    EXPECT_EQ(UTF8_FindLastOf(text, 0, '/'), text + 3);
    EXPECT_EQ(UTF8_FindLastOf("", '/', '\\'), nullptr);
    // Only code points below 0x80 can match a byte character.
    EXPECT_EQ(UTF8_FindLastOf("\xC3\xA9", static_cast<char>(0xE9), 'x'), nullptr);
}

}  // namespace

}  // namespace foundation_utf8_test
