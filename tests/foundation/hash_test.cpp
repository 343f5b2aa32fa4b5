/*
 * Pins the project's CRC-32 and MurmurHash3 functions to fixed values. The CRC functions return
 * the register without the final inversion, so each result is the bitwise complement of the usual
 * checksum. An empty input yields the start value 0xFFFFFFFF, and any result can be passed back as
 * the start value to continue over more bytes. The lookup table can be read, checked and patched,
 * and hashing works before it is built. String_Equal is covered too.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/foundation/crc32.h"
#include "engine/foundation/murmur_hash3.h"

namespace foundation_hash_test {

namespace {

TEST(Crc32, ResultsAreTheComplementOfThePublishedChecksum) {
    CRC32_InitTable();
    // Published CRC-32 check value of "123456789" is 0xCBF43926.
    EXPECT_EQ(CRC32_String("123456789"), ~0xCBF43926u);
    EXPECT_EQ(CRC32_String("123456789"), 0x340BC6D9u);
    EXPECT_EQ(CRC32_String("abc"), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_StringUnchecked("abc"), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_Buffer("123456789", 9), 0x340BC6D9u);
    // Published CRC-32 of "The quick brown fox jumps over the lazy dog" is 0x414FA339.
    EXPECT_EQ(CRC32_String("The quick brown fox jumps over the lazy dog"), ~0x414FA339u);
}

// Null or empty strings and non-positive lengths hash no bytes, so the start value passes through
// unchanged; BufferContinue returns its given 0x1234.
TEST(Crc32, EmptyInputsGiveTheStartValue) {
    EXPECT_EQ(CRC32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Buffer("abc", -5), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_BufferContinue("abc", -1, 0x1234u), 0x1234u);
}

TEST(Crc32, ContinuingOverPiecesEqualsOnePass) {
    const std::string text = "hello, continued world";
    // Every cut point, including 0 and the full length, where one of the two pieces is empty.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        const std::string head = text.substr(0, cut), tail = text.substr(cut);
        EXPECT_EQ(CRC32_BufferContinue(tail.data(), static_cast<int32_t>(tail.size()),
                                       CRC32_Buffer(head.data(), static_cast<int32_t>(head.size()))),
                  CRC32_String(text.c_str()));
        EXPECT_EQ(CRC32_StringContinue(tail.c_str(), CRC32_String(head.c_str())), CRC32_String(text.c_str()));
    }
}

// 0x12345678 is hashed as the bytes 78 56 34 12, lowest first. 1 and 0x01000000 have the same
// bytes in opposite orders and must give different results.
TEST(Crc32, IntegerKeysHashTheirLittleEndianBytes) {
    const uint8_t four[] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(CRC32_Key32(0x12345678u), CRC32_Buffer(four, 4));
    const uint8_t eight[] = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01};
    EXPECT_EQ(CRC32_Key64(0x0123456789ABCDEFull), CRC32_Buffer(eight, 8));
    EXPECT_NE(CRC32_Key32(1), CRC32_Key32(0x01000000u));
}

TEST(Crc32, TableIsUsableBeforeInitAndChecksAfter) {
    // Hashing does not depend on the start-up order having built the table.
    EXPECT_TRUE(CRC32_CheckTable());
    CRC32_InitTable();
    EXPECT_TRUE(CRC32_TableReady());
    EXPECT_TRUE(CRC32_CheckTable());
    EXPECT_EQ(CRC32_TableEntry(1), 0x77073096u);
    EXPECT_EQ(CRC32_TableEntry(255), 0x2D02EF8Du);
    const uint32_t saved = CRC32_TableEntry(200);
    // Flipping one bit of one entry must make the check fail. The entry is then restored so later
    // tests see a correct table.
    CRC32_SetTableEntry(200, saved ^ 1);
    EXPECT_FALSE(CRC32_CheckTable());
    CRC32_SetTableEntry(200, saved);
}

TEST(MurmurHash3, PublishedVectors) {
    struct Case {
        std::string bytes;
        uint32_t seed;
        uint32_t expected;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"", 1, 0x514E28B7u},
        {"", 0xFFFFFFFFu, 0x81F16F39u},
        {std::string("\0\0\0\0", 4), 0, 0x2362F9DEu},
        {"\xff\xff\xff\xff", 0, 0x76293B50u},
        {"\x21\x43\x65\x87", 0, 0xF55B516Bu},
        {"\x21\x43\x65", 0, 0x7E4A8634u},
        {"\x21\x43", 0, 0xA0F7B07Au},
        {"\x21", 0, 0x72661CF4u},
        {"aaaa", 0x9747B28Cu, 0x5A97808Au},
        {"abc", 0, 0xB3DD93FAu},
        {"Hello, world!", 0x9747B28Cu, 0x24884CBAu},
        {"The quick brown fox jumps over the lazy dog", 0x9747B28Cu, 0x2FA826CDu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MurmurHash3(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), c.seed), c.expected)
            << "bytes of length " << c.bytes.size() << " seed " << c.seed;
    }
}

// The string form hashes the bytes up to the terminator with seed 0, matching the buffer form over
// the 13 bytes of "Hello, world!".
TEST(MurmurHash3, StringFormUsesSeedZero) {
    EXPECT_EQ(MurmurHash3_String("abc"), 0xB3DD93FAu);
    EXPECT_EQ(MurmurHash3_String(""), 0u);
    EXPECT_EQ(MurmurHash3_String("Hello, world!"), MurmurHash3("Hello, world!", 13, 0));
}

TEST(StringEqual, ComparesTexts) {
    EXPECT_TRUE(String_Equal("name", "name"));
    EXPECT_FALSE(String_Equal("name", "Name"));
    EXPECT_FALSE(String_Equal("name", "names"));
    // Two nulls compare equal; a null and an empty string do not.
    EXPECT_TRUE(String_Equal(nullptr, nullptr));
    EXPECT_FALSE(String_Equal("", nullptr));
}

}  // namespace

}  // namespace foundation_hash_test
