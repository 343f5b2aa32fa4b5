/*
 * Keeps two pieces of process-wide state, the "#" line-break switch (starting on) and the
 * data-structure precision (starting at 1e-8); everything else is stateless. String_HashToNewline
 * consults the switch and rewrites text in place through the UTF-8 decoder and encoder.
 */
#include "engine/foundation/value_helpers.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/utf8.h"

namespace {

bool g_HashIsNewline = true;
double g_DsPrecision = 0.00000001;

}  // namespace

bool String_HashIsNewline() { return g_HashIsNewline; }
void String_SetHashIsNewline(bool on) { g_HashIsNewline = on; }
double Ds_Precision() { return g_DsPrecision; }

char* IntToString(int32_t value, char* buffer, int32_t base) {
    // Centred on '0' so that negative remainders give the same digits as
    // positive ones and the smallest int needs no negation.
    static const char kDigits[] = "zyxwvutsrqponmlkjihgfedcba9876543210123456789abcdefghijklmnopqrstuvwxyz";
    if (base < 2 || base > 36) {
        buffer[0] = 0;
        return buffer;
    }
    char* p = buffer;
    int32_t v = value;
    do {
        // Division truncates toward zero, so for a negative v the remainder is -(base-1)..0 and
        // index 35 plus it lands on the mirrored digit left of '0'. Example: -10 in base 10 writes
        // '0', then '1', then '-', and the reversal gives "-10".
        const int32_t q = v / base;
        *p++ = kDigits[35 + (v - q * base)];
        v = q;
    } while (v != 0);
    if (value < 0) *p++ = '-';
    *p = 0;
    // Digits come out least significant first, so the filled span is reversed in place.
    for (char *a = buffer, *b = p - 1; a < b; ++a, --b) {
        const char t = *a;
        *a = *b;
        *b = t;
    }
    return buffer;
}

int32_t String_HashToNewline(char* text) {
    if (text == nullptr) return 0;
    if (!g_HashIsNewline) return UTF8_Length(text);

    const char* in = text;
    char* out = text;
    int32_t count = 0;
    uint32_t previous = 0;
    for (;;) {
        const uint32_t c = UTF8_Decode(&in);
        if (c == 0) break;
        if (c == '#') {
            // Example: a\#b#c becomes a#b, a line feed, then c, and 5 is returned. previous then
            // holds '#', so \## gives "#" followed by a line feed.
            if (previous == '\\') {
                // The backslash already written becomes the "#".
                out[-1] = '#';
            } else {
                *out++ = '\n';
                ++count;
            }
        } else {
            UTF8_Encode(&out, c);
            ++count;
        }
        previous = c;
    }
    *out = 0;
    return count;
}

int32_t String_CountLines(const char* text) {
    if (text == nullptr || *text == 0) return 0;
    bool afterReturn = false;
    int32_t count = 0;
    for (const char* p = text; *p != 0; ++p) {
        // A line feed straight after a carriage return belongs to the same break: "a\r\nb" counts
        // one break and returns 2.
        if (*p == '\n') {
            if (!afterReturn) ++count;
        } else if (*p == '\r') {
            if (!afterReturn) ++count;
            afterReturn = true;
        } else {
            afterReturn = false;
        }
    }
    // The last line counts unless the text ends in a carriage return: "a\n" gives 2 but "a\r"
    // gives 1.
    return afterReturn ? count : count + 1;
}

uint32_t String_CodePointAt(const char* pos) { return UTF8_DecodeAt(pos); }

int32_t String_CodePointSize(uint32_t c) { return UTF8_CodePointSize(c); }

uint32_t NextPowerOfTwo(uint32_t n) {
    // Subtracting one first keeps exact powers unchanged; the shifts then copy the top set bit
    // into every lower bit. Example: 5 becomes 4, then 7, and 8 is returned; 0 wraps to all ones
    // and back to 0.
    n -= 1;
    n |= n >> 1;
    n |= n >> 2;
    n |= n >> 4;
    n |= n >> 8;
    n |= n >> 16;
    return n + 1;
}

char* String_ToLowerInPlace(char* text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p != 0; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (std::isupper(c)) *p = static_cast<char>(std::tolower(c));
    }
    return text;
}

char* String_ToUpperInPlace(char* text) {
    if (text == nullptr) return nullptr;
    for (char* p = text; *p != 0; ++p) {
        const int c = static_cast<unsigned char>(*p);
        if (std::islower(c)) *p = static_cast<char>(std::toupper(c));
    }
    return text;
}

uint16_t* String_ToWide16(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t len = std::strlen(text);
    uint16_t* out = static_cast<uint16_t*>(MM_ALLOC((len + 1) * sizeof(uint16_t)));
    // Going through signed char sign-extends, so byte 0xE9 becomes 0xFFE9; String_FromWide16 masks
    // it back to 0xE9.
    for (size_t i = 0; i < len; ++i) out[i] = static_cast<uint16_t>(static_cast<int16_t>(static_cast<signed char>(text[i])));
    out[len] = 0;
    return out;
}

char* String_FromWide16(const uint16_t* text) {
    if (text == nullptr) return nullptr;
    size_t len = 0;
    while (text[len] != 0) ++len;
    char* out = static_cast<char*>(MM_ALLOC(len + 1));
    for (size_t i = 0; i < len; ++i) out[i] = static_cast<char>(text[i] & 0xFFu);
    out[len] = 0;
    return out;
}

double Ds_SetPrecision(double x) {
    g_DsPrecision = std::fabs(x);
    return g_DsPrecision;
}
