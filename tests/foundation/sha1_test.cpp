/*
 * Checks CSHA1 against fixed digests and against its state rules. Input feeds bytes, Result
 * finalises and reports success, HexDigest writes the digest as text, and Reset starts over.
 * Feeding bytes after Result, or past the 64-bit bit-count limit, sets corrupted and makes Result
 * fail.
 */
#include "engine/foundation/sha1.h"

#include <gtest/gtest.h>

#include <string>

namespace foundation_sha1_test {

namespace {

std::string Hex(const CSHA1& sha) {
    // Room for 40 hex digits of a 160-bit digest plus the terminating NUL.
    char hex[41];
    sha.HexDigest(hex);
    return hex;
}

std::string Sha1Hex(const std::string& bytes, int repeat = 1) {
    CSHA1 sha;
    // Calling Input repeat times hashes the concatenation, for example "a" a million times.
    for (int i = 0; i < repeat; ++i) sha.Input(bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_TRUE(sha.Result());
    return Hex(sha);
}

std::string Pattern(int n) {
    std::string s;
    // Deterministic bytes computed as (i*7+3) mod 256, so byte 0 is 3 and byte 1 is 10.
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + 3) & 0xff));
    return s;
}

TEST(Sha1, PublishedTestVectors) {
    EXPECT_EQ(Sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(Sha1Hex("a", 1000000), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(Sha1Hex("0123456701234567012345670123456701234567012345670123456701234567", 10),
              "dea356a2cddd90c7a7ecedc5ebb563934f460452");
    EXPECT_EQ(Sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Sha1, LengthsAroundThePaddingEdges) {
    const struct {
        int length;
        const char* digest;
    } cases[] = {
        {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},  {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
        {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132"},  {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},
        {65, "b05a80522b053d6dc7e0a517d0e70212c7dad11f"},  {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"},
        {120, "82134b02fb3f702491be9bed581eeab59334acb2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Sha1Hex(Pattern(c.length)), c.digest) << c.length;
}

TEST(Sha1, ResultIsComputedOnceAndLaterInputCorrupts) {
    CSHA1 sha;
    sha.Input("abc", 3);
    ASSERT_TRUE(sha.Result());
    ASSERT_TRUE(sha.Result());  // a second call pads nothing more
    EXPECT_EQ(Hex(sha), "a9993e364706816aba3e25717850c26c9cd0d89d");

    sha.Input("d", 0);  // nothing to feed: still fine
    EXPECT_FALSE(sha.corrupted);
    EXPECT_TRUE(sha.Result());

    sha.Input("d", 1);  // after the result: only marks the state corrupted
    EXPECT_TRUE(sha.corrupted);
    EXPECT_FALSE(sha.Result());
    // After corruption, the digest computed earlier is still what HexDigest writes.
    EXPECT_EQ(Hex(sha), "a9993e364706816aba3e25717850c26c9cd0d89d");

    sha.Reset();
    EXPECT_FALSE(sha.corrupted);
    sha.Input("abc", 3);
    EXPECT_TRUE(sha.Result());
    EXPECT_EQ(Hex(sha), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST(Sha1, MessageLongerThanTwoToTheSixtyFourBitsCorrupts) {
    CSHA1 sha;
    // The length words count bits, so adding the 8 bits of one byte carries out of both words and
    // marks the state corrupted.
    sha.lengthLow = 0xFFFFFFF8u;  // one byte short of the limit
    sha.lengthHigh = 0xFFFFFFFFu;
    sha.Input("x", 1);
    EXPECT_TRUE(sha.corrupted);
    EXPECT_FALSE(sha.Result());
}

}  // namespace

}  // namespace foundation_sha1_test
