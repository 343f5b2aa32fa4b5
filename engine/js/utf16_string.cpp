/*
 * Converts UTF-8 text into a counted array of UTF-16 units, and a run of those units back into
 * UTF-8, using the foundation's UTF8_Decode and UTF8_Encode. The constructor counts units in one
 * decoding pass and fills an exactly sized array in a second; CopyToString clips the run, re-pairs
 * its surrogates and encodes into a zero-filled heap buffer.
 */
#include "engine/js/utf16_string.h"

#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/utf8.h"

C_UTF16String::C_UTF16String(const char* text) {
    if (text == nullptr) return;
    int32_t n = 0;
    for (const char* p = text;;) {
        const uint32_t c = UTF8_Decode(&p);
        if (c == 0) break;
        n += c > 0xFFFF ? 2 : 1;
    }
    if (n == 0) return;
    units = static_cast<uint16_t*>(MM_ALLOC_CLEAR(sizeof(uint16_t) * static_cast<uint64_t>(n)));
    int32_t i = 0;
    for (const char* p = text; i < n;) {
        const uint32_t c = UTF8_Decode(&p);
        if (c == 0) break;
        if (c < 0x10000) {
            units[i++] = static_cast<uint16_t>(c);
        } else {
            // Example: 0x1F600 - 0x10000 = 0xF600 splits into 0xD83D (top ten bits 0x3D) and
            // 0xDE00 (low ten bits 0x200).
            units[i++] = static_cast<uint16_t>(0xD800 | (((c - 0x10000) >> 10) & 0x3FF));
            units[i++] = static_cast<uint16_t>(0xDC00 | (c & 0x3FF));
        }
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
    // Six bytes per unit cover three per lone surrogate or four per pair, plus one for the
    // terminator that the zero fill supplies.
    std::vector<char> buffer(static_cast<size_t>(length) * 6 + 1, 0);
    char* out = buffer.data();
    const uint16_t* u = units + start;
    for (int32_t i = 0; i < length; ++i) {
        uint32_t c = u[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A held high surrogate: a following low one combines with it,
            // another high one replaces it, anything else drops it.
            while (i + 1 < length) {
                const uint32_t next = u[i + 1];
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    // Example: D83D DE00 gives 0x3D * 0x400 + 0x200 + 0x10000 = 0x1F600.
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
        UTF8_Encode(&out, c);
    }
    ScriptValue_SetString(result, buffer.data());
}
