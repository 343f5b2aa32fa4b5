/*
 * Checks the CMD5 digest class, used in the order Init, any number of Update calls, Final, then
 * HexDigest; the raw 16 bytes remain in the digest member. The tests cover the published test
 * strings and message lengths on both sides of the 64-byte block padding limits. They also cover
 * split and byte-by-byte updates, and reuse of an object after Init.
 */
#include "engine/foundation/md5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace foundation_md5_test {

namespace {

std::string Md5Hex(const std::string& bytes) {
    CMD5 md5;
    md5.Init();
    md5.Update(bytes.data(), static_cast<uint32_t>(bytes.size()));
    md5.Final();
    // 32 hex digits plus the terminating zero.
    char hex[33];
    md5.HexDigest(hex);
    return hex;
}

// Bytes (i * 7 + 3) & 0xff, i = 0 .. n-1: lengths around the padding edges.
std::string Pattern(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + 3) & 0xff));
    return s;
}

TEST(Md5, PublishedTestSuite) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5, LengthsAroundThePaddingEdges) {
    // 55 bytes leave room for the length in the same block, 56 to 63 do not.
    const struct {
        int length;
        const char* digest;
    } cases[] = {
        {55, "52c0e574e1198de5fe3f8f11440dcb1b"},  {56, "46c9907fc908ee68b1e7b8e71286a518"},
        {63, "a62f6d59e837867693f042f5b8f5a236"},  {64, "7160b8fb5e9e4023d549c3971fbaeead"},
        {65, "70bd662e7aefbda85a0f7244167b7897"},  {119, "e84905d4214f4d1ca56c2cdcc152b143"},
        {120, "e3eb5a6c8669ea01a8c185b8abc8a5dc"},
    };
    // 64 and 65 cross into a second block. 119 bytes plus the 0x80 marker and the 8-byte length
    // fill exactly 128, while 120 needs a third block.
    for (const auto& c : cases) EXPECT_EQ(Md5Hex(Pattern(c.length)), c.digest) << c.length;
}

TEST(Md5, PiecewiseUpdatesEqualOneUpdate) {
    const std::string message = Pattern(200);
    const std::string whole = Md5Hex(message);
    for (int split : {1, 17, 63, 64, 65, 128, 199}) {
        CMD5 md5;
        md5.Init();
        md5.Update(message.data(), static_cast<uint32_t>(split));
        // A zero-length update between the pieces must change nothing.
        md5.Update(message.data() + split, 0);
        md5.Update(message.data() + split, static_cast<uint32_t>(message.size() - split));
        md5.Final();
        char hex[33];
        md5.HexDigest(hex);
        EXPECT_EQ(std::string(hex), whole) << "split at " << split;
    }
    // Byte by byte.
    CMD5 md5;
    md5.Init();
    for (char c : message) md5.Update(&c, 1);
    md5.Final();
    char hex[33];
    md5.HexDigest(hex);
    EXPECT_EQ(std::string(hex), whole);
}

TEST(Md5, InitStartsAFreshMessage) {
    CMD5 md5;
    md5.Update("garbage", 7);
    md5.Final();
    // Init discards the state left by the first message, so the digest is that of "abc" alone.
    md5.Init();
    md5.Update("abc", 3);
    md5.Final();
    const uint8_t expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                  0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(std::memcmp(md5.digest, expected, 16), 0);
}

}  // namespace

}  // namespace foundation_md5_test
