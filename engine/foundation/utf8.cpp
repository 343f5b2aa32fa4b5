/*
 * Decodes, encodes, counts, compares and searches zero-terminated UTF-8 text one code point at a
 * time. Decoding takes the sequence length from the lead byte alone and does not check the
 * continuation bytes. It stops at a zero byte, so it never reads past the terminator. Encoding
 * writes 1 to 4 bytes chosen by value range and advances the caller's pointer. The compare and
 * search functions all step through UTF8_Decode.
 */
#include "engine/foundation/utf8.h"

#include <cctype>
#include <cstring>

namespace {

// Sequence length and the lead-byte payload mask from the first byte alone.
inline int SequenceLength(unsigned b, unsigned* mask) {
    if (b < 0x80) {
        *mask = 0xFF;
        return 1;
    }
    // Tested first because 0xF0–0xF7 also have bit 0x20 set and would otherwise count as 3 bytes.
    if ((b & 0xF8) == 0xF0) {
        *mask = 0x07;
        return 4;
    }
    // Any other byte from 0x80 up with bit 0x20 set counts as 3 bytes: 0xE0–0xEF, but also
    // 0xA0–0xBF and 0xF8–0xFF. The rest (0x80–0x9F, 0xC0–0xDF) count as 2.
    if (b & 0x20) {
        *mask = 0x0F;
        return 3;
    }
    *mask = 0x1F;
    return 2;
}

// Decodes at p; returns the number of bytes taken, never stepping onto or
// past a zero that cuts a sequence short. A cut sequence gives the bits of
// the bytes present, so re-encoding it never takes more bytes than it came
// from (in-place rewrites rely on that).
inline int DecodeBytes(const unsigned char* p, uint32_t* out) {
    unsigned mask;
    int len = SequenceLength(p[0], &mask);
    if (len == 1) {
        *out = p[0];
        return 1;
    }
    uint32_t c = p[0] & mask;
    int i = 1;
    // For C3 A9: (0x03 << 6) | 0x29 = 0xE9.
    for (; i < len && p[i] != 0; ++i) c = (c << 6) | (p[i] & 0x3Fu);
    *out = c;
    return i;
}

}  // namespace

uint32_t UTF8_Decode(const char** pos) {
    uint32_t c;
    *pos += DecodeBytes(reinterpret_cast<const unsigned char*>(*pos), &c);
    return c;
}

uint32_t UTF8_DecodeAt(const char* pos) {
    uint32_t c;
    DecodeBytes(reinterpret_cast<const unsigned char*>(pos), &c);
    return c;
}

void UTF8_Encode(char** out, uint32_t c) {
    unsigned char* p = reinterpret_cast<unsigned char*>(*out);
    if (c < 0x80) {
        *p++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | ((c >> 6) & 0x1F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | ((c >> 12) & 0x0F));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xF0 | ((c >> 18) & 0x07));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    *out = reinterpret_cast<char*>(p);
}

// Uses the same ranges as UTF8_Encode, so it answers the number of bytes UTF8_Encode writes for c.
int32_t UTF8_CodePointSize(uint32_t c) {
    if (c < 0x80) return 1;
    if (c > 0xFFFF) return 4;
    if (c >= 0x800) return 3;
    return 2;
}

int32_t UTF8_Length(const char* text) {
    // Null counts as 0; the count is of code points, not bytes.
    if (text == nullptr) return 0;
    int32_t n = 0;
    while (*text != 0) {
        UTF8_Decode(&text);
        ++n;
    }
    return n;
}

int32_t UTF8_CompareN(const char* a, const char* b, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        // An ended string keeps giving 0 without moving, so a shorter string differs at the
        // other's next code point. The unsigned difference is cast, so 'a' against 'b' gives -1; n
        // of 0 or less gives 0.
        uint32_t ca = *a ? UTF8_Decode(&a) : 0;
        uint32_t cb = *b ? UTF8_Decode(&b) : 0;
        if (ca != cb) return static_cast<int32_t>(ca - cb);
        if (ca == 0) return 0;
    }
    return 0;
}

int32_t UTF8_CompareNoCase(const char* a, const char* b) {
    for (;;) {
        uint32_t ca = *a ? UTF8_Decode(&a) : 0;
        uint32_t cb = *b ? UTF8_Decode(&b) : 0;
        // Only code points below 256 are case-folded, through std::tolower; the answer is -1 or 1,
        // not a difference.
        if (ca < 256) ca = static_cast<uint32_t>(std::tolower(static_cast<int>(ca)));
        if (cb < 256) cb = static_cast<uint32_t>(std::tolower(static_cast<int>(cb)));
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

const char* UTF8_FindString(const char* text, const char* pattern) {
    int32_t i = UTF8_Length(text);
    int32_t j = UTF8_Length(pattern);
    const char* pos = text;
    // Tries each code point start of text against the whole pattern. An empty or null text gives
    // null, while an empty pattern matches at the start of a non-empty text.
    for (int32_t k = 0; k < i; ++k) {
        if (UTF8_CompareN(pos, pattern, j) == 0) return pos;
        UTF8_Decode(&pos);
    }
    return nullptr;
}

const char* UTF8_FindLastOf(const char* text, char a, char b) {
    if (text == nullptr) return nullptr;
    const uint32_t ua = static_cast<unsigned char>(a);
    const uint32_t ub = static_cast<unsigned char>(b);
    // Starts on the terminator, which decodes as 0 and so matches only when a or b is zero.
    const char* p = text + std::strlen(text);
    for (;;) {
        uint32_t c = UTF8_DecodeAt(p);
        if (c < 0x80 && (c == ua || c == ub)) return p;
        if (p == text) return nullptr;
        // Steps back over continuation bytes (10xxxxxx) to the lead byte of the previous code
        // point; only code points below 0x80 can match.
        --p;
        while (p > text && (static_cast<unsigned char>(*p) & 0xC0) == 0x80) --p;
    }
}
