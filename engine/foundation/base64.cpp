/*
 * Encodes bytes as Base64 text through kAlphabet, and maps characters back to values with SextetOf
 * for both decoding and length counting.
 */
#include "engine/foundation/base64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit index of c in the alphabet, or -1.
int SextetOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void Base64_Encode(const void* bytes, int32_t count, char* out) {
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    int32_t i = 0;
    // Only whole three-byte groups go through the loop. For example, count 4 runs it once for
    // bytes 0 to 2 and leaves one byte for the padded tail.
    for (; i + 2 < count; i += 3) {
        uint32_t n = (static_cast<uint32_t>(in[i]) << 16) | (static_cast<uint32_t>(in[i + 1]) << 8) | in[i + 2];
        *out++ = kAlphabet[(n >> 18) & 63];
        *out++ = kAlphabet[(n >> 12) & 63];
        *out++ = kAlphabet[(n >> 6) & 63];
        *out++ = kAlphabet[n & 63];
    }
    int32_t left = count - i;
    if (left == 1) {
        uint32_t n = static_cast<uint32_t>(in[i]) << 16;
        *out++ = kAlphabet[(n >> 18) & 63];
        *out++ = kAlphabet[(n >> 12) & 63];
        *out++ = '=';
        *out++ = '=';
    } else if (left == 2) {
        uint32_t n = (static_cast<uint32_t>(in[i]) << 16) | (static_cast<uint32_t>(in[i + 1]) << 8);
        *out++ = kAlphabet[(n >> 18) & 63];
        *out++ = kAlphabet[(n >> 12) & 63];
        *out++ = kAlphabet[(n >> 6) & 63];
        *out++ = '=';
    }
    *out = 0;
}

int32_t Base64_Decode(const char* text, int32_t capacity, uint8_t* out, bool terminate) {
    // With terminate, one byte is held back for the zero. Capacity 0 with terminate gives a
    // negative limit, so nothing is written, and the guard at the end writes no terminator.
    const int32_t limit = terminate ? capacity - 1 : capacity;
    int32_t written = 0;
    auto put = [&](uint8_t b) {
        if (written < limit) out[written++] = b;
    };
    // A null text reads as empty and decodes to 0 bytes.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    for (;;) {
        int sextets[4];
        int n = 0;
        while (n < 4) {
            int s = SextetOf(p[n]);
            if (s < 0) break;  // '=', a foreign character or the end
            sextets[n++] = s;
        }
        // Each byte joins the low bits of one sextet to the high bits of the next. For example,
        // the group "TWE" gives 'M' and 'a', and the two spare low bits of 'E' are dropped.
        if (n >= 2) put(static_cast<uint8_t>((sextets[0] << 2) | (sextets[1] >> 4)));
        if (n >= 3) put(static_cast<uint8_t>(((sextets[1] & 15) << 4) | (sextets[2] >> 2)));
        if (n == 4) put(static_cast<uint8_t>(((sextets[2] & 3) << 6) | sextets[3]));
        if (n < 4) break;
        p += 4;
    }
    if (terminate && capacity > 0) out[written] = 0;
    return written;
}

int32_t Base64_DecodedLength(const char* text) {
    if (text == nullptr) return 0;
    const int32_t length = static_cast<int32_t>(std::strlen(text));
    if (length == 0) return 0;
    // For example, "TWFuTWE=" has length 8, so m is 4 and the first group gives 3 bytes.
    // Characters 5 and 6 are in the alphabet and the '=' at 7 stops the count, giving 5.
    const int32_t m = (length - 1) & ~3;
    int32_t result = (m / 4) * 3;
    for (int32_t i = m + 1; i < length && SextetOf(static_cast<unsigned char>(text[i])) >= 0; ++i) ++result;
    return result;
}
