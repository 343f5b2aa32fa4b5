/*
 * Reads and writes UTF-8 by one shared rule, splits code points into UTF-16 units, and converts
 * between UTF-8 text and a counted array of UTF-16 units. The constructor decodes the text twice,
 * first counting units (two per code point above 0xFFFF), then filling an array of exactly that
 * size, so both passes must decode alike. CopyToString runs the other way, re-pairing surrogates
 * of a clipped run and encoding each code point into a zero-filled buffer.
 */
#include "engine/js/text/utf16_string.h"

#include <cstring>
#include <vector>

#include "engine/foundation/memory_manager.h"

uint32_t JS_UTF8_Decode(const char** pos) {
    const auto* p = reinterpret_cast<const unsigned char*>(*pos);
    const unsigned b = p[0];
    // A zero byte is answered without advancing, so further calls at the end keep answering 0.
    if (b < 0x80) {
        if (b != 0) ++*pos;
        return b;
    }
    int32_t length = 2;
    // Example: C3 A9 has neither bit 0x10 nor 0x20, so it is two bytes: c starts at 0x03 and
    // becomes (0x03 << 6) | 0x29 = 0xE9.
    uint32_t c = b & 0x1Fu;
    if (b & 0x10) {
        length = 4;
        c = b & 0x07u;
    } else if (b & 0x20) {
        length = 3;
        c = b & 0x0Fu;
    }
    // Mended: a sequence cut short by the end of the text read the bytes
    // after its terminating zero; the missing bytes count as zero bits and
    // the position stops on the zero.
    int32_t i = 1;
    for (; i < length && p[i] != 0; ++i) c = (c << 6) | (p[i] & 0x3Fu);
    // Example: C3 followed by the zero stops with i = 1; one shift gives 0xC0 and *pos lands on
    // the zero.
    for (int32_t missing = i; missing < length; ++missing) c <<= 6;
    *pos += i;
    return c;
}

void JS_UTF8_Encode(char** out, uint32_t c) {
    auto* p = reinterpret_cast<unsigned char*>(*out);
    if (c < 0x80) {
        *p++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | (c >> 12));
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

int32_t UTF16_EncodeCodePoint(uint32_t codePoint, uint16_t* first, uint16_t* second) {
    // Example: 0x1F600 - 0x10000 = 0xF600, whose top ten bits 0x3D give 0xD83D, and the low ten
    // bits 0x200 give 0xDE00; masking the code point itself works because 0x10000 has zero low
    // bits.
    if (codePoint > 0xFFFF) {
        *first = static_cast<uint16_t>(0xD800 | (((codePoint - 0x10000) >> 10) & 0x3FF));
        *second = static_cast<uint16_t>(0xDC00 | (codePoint & 0x3FF));
        return 2;
    }
    *first = static_cast<uint16_t>(codePoint);
    return 1;
}

void StringCursor_Init(StringCursor* cursor, const char* text) {
    cursor->start = text;
    cursor->position = text;
    cursor->length = text ? static_cast<int32_t>(std::strlen(text)) : 0;
}

void StringCursor_Rewind(StringCursor* cursor) { cursor->position = cursor->start; }

C_UTF16String::C_UTF16String(const char* text) {
    if (text == nullptr) return;
    int32_t n = 0;
    for (const char* p = text;;) {
        const uint32_t c = JS_UTF8_Decode(&p);
        if (c == 0) break;
        n += c > 0xFFFF ? 2 : 1;
    }
    if (n == 0) return;
    units = static_cast<uint16_t*>(MM_ALLOC_CLEAR(sizeof(uint16_t) * static_cast<uint64_t>(n)));
    int32_t i = 0;
    for (const char* p = text; i < n;) {
        const uint32_t c = JS_UTF8_Decode(&p);
        if (c == 0) break;
        uint16_t second = 0;
        // A pair fills units[i] and units[i + 1]; the pre-increment steps onto the second slot.
        if (UTF16_EncodeCodePoint(c, &units[i], &second) == 2) units[++i] = second;
        ++i;
    }
    count = n;
}

C_UTF16String::~C_UTF16String() { MM_FREE(units); }

void C_UTF16String::CopyToString(ScriptValue* result, int32_t start, int32_t length) const {
    // Mended: a run reaching outside the units read beyond the buffer; it is
    // clipped to the units there are.
    if (start < 0) start = 0;
    if (start > count) start = count;
    if (length < 0) length = 0;
    if (length > count - start) length = count - start;
    // Short runs (the usual one-character cuts) stay on the stack.
    char small[6 * 64 + 1];
    std::vector<char> large;
    char* buffer = small;
    // Six bytes per unit cover three per lone surrogate or four per pair, plus the terminator; 64
    // units need 385 bytes and fit small exactly, while 65 need 391 and use the vector.
    const size_t size = static_cast<size_t>(length) * 6 + 1;
    if (size > sizeof small) {
        large.assign(size, 0);
        buffer = large.data();
    }
    // Zeroing the whole buffer is what terminates the text after the last encoded byte.
    std::memset(buffer, 0, size);
    char* out = buffer;
    const uint16_t* u = units + start;
    for (int32_t i = 0; i < length; ++i) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A held high surrogate: a following low one combines with it,
            // another high one replaces it, anything else drops it.
            while (i + 1 < length) {
                const uint32_t next = u[i + 1];
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    c = (c - 0xD800) * 0x400 + (next - 0xDC00) + 0x10000;
                    ++i;
                    break;
                }
                if (next >= 0xD800 && next <= 0xDBFF) {
                    c = next;
                    ++i;
                    continue;
                }
                c = next;
                ++i;
                break;
            }
        }
        JS_UTF8_Encode(&out, c);
    }
    ScriptValue_SetString(result, buffer);
}
