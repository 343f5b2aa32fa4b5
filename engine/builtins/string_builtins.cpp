/*
 * Implements the script's string builtins over UTF-8 text. Positions and counts are in code
 * points, 1-based at the script level; Advance turns them into byte pointers by decoding forward,
 * so positions past the end stop at the terminator instead of failing. Searches go through
 * FindFrom, and edits are spliced with SetSpliced or built in a CTextBuilder. Every text result is
 * handed to ScriptValue_SetString, after which any temporary buffer is freed. The byte builtins
 * (byte length, byte at, set byte at, ansi_char) work on raw bytes instead.
 */
#include "engine/builtins/string_builtins.h"

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <locale.h>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/utf8.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"
#include "engine/script/text_builder.h"

// A builtin called with fewer arguments than it reads leaves its result
// undefined rather than reading past the caller's arguments.
#define NEED_ARGS(n)         \
    do {                     \
        if (argc < (n)) return; \
    } while (0)

namespace {

// The largest text a builtin builds; a RefString measures its text in 32 bits.
constexpr int64_t kMaxResultBytes = 0x7FFFFFF0;

void StringBuiltinsSetReal(ScriptValue& result, double d) {
    ScriptValue_Clear(&result);
    result.setReal(d);
}

void SetText(ScriptValue& result, const char* text) { ScriptValue_SetString(&result, text); }

// end must be reached from start within the same text; the span is measured in 32 bits.
void SetBytes(ScriptValue& result, const char* start, const char* end) {
    CTextBuilder b;
    b.Append(start, static_cast<int32_t>(end - start));
    SetText(result, b.Text());
}

// The text up to `cut`, then `middle`, then `rest`.
void SetSpliced(ScriptValue& result, const char* text, const char* cut, const char* middle, const char* rest) {
    CTextBuilder b;
    b.Append(text, static_cast<int32_t>(cut - text));
    b.Append(middle);
    b.Append(rest);
    SetText(result, b.Text());
}

// Steps n code points forward, stopping at the terminating zero.
const char* Advance(const char* p, int64_t n) {
    // n at or below 0 returns p unchanged; in "héllo", stepping 2 passes 'h' (1 byte) and 'é' (2
    // bytes) and stops at byte offset 3.
    while (n > 0 && *p != 0) {
        UTF8_Decode(&p);
        --n;
    }
    return p;
}

// Number of code points between start and a position reached from it by
// stepping code points.
int32_t CodePointsBetween(const char* start, const char* pos) {
    int32_t n = 0;
    // In "héllo", from the start to byte offset 3 counts 2.
    while (start < pos && *start != 0) {
        UTF8_Decode(&start);
        ++n;
    }
    return n;
}

// First code-point position of text at which the pattern's patternLength
// code points match, or null. The pattern is not empty.
const char* FindFrom(const char* text, const char* pattern, int32_t patternLength) {
    // Candidates are tried left to right at code-point boundaries only, so the leftmost match wins
    // and an empty text yields null at once.
    for (const char* p = text; *p != 0; UTF8_Decode(&p)) {
        if (UTF8_CompareN(p, pattern, patternLength) == 0) return p;
    }
    return nullptr;
}

void AppendCodePoint(CTextBuilder& b, uint32_t c) {
    char bytes[4];
    char* out = bytes;
    UTF8_Encode(&out, c);
    // The encoded length is how far UTF8_Encode advanced out.
    b.Append(bytes, static_cast<int32_t>(out - bytes));
}

// A 1-based position argument as a 0-based one; positions below 1 read as 1.
int64_t ZeroBasedPosition(ScriptValue* args, int i) { return std::max<int64_t>(int64_t{DVGI32(args, i)} - 1, 0); }

// The code point of the text in argument 0 at the position in argument 1,
// or null when the position is past the end.
const char* CodePointAtArgument(ScriptValue* args) {
    const char* text = DVGS(args, 0);
    const int64_t p = ZeroBasedPosition(args, 1);
    // The bound is the code-point length: for "abc", position 4 becomes p = 3, which is not below
    // 3, so the result is null.
    return p < UTF8_Length(text) ? Advance(text, p) : nullptr;
}

// Keeps the code points the filter accepts, in order.
template <typename Keep>
void FilterCodePoints(ScriptValue& result, const char* text, Keep keep) {
    CTextBuilder b;
    const char* p = text;
    while (*p != 0) {
        uint32_t c = UTF8_Decode(&p);
        if (keep(c)) AppendCodePoint(b, c);
    }
    SetText(result, b.Text());
}

// ASCII only: 'é' is neither a letter nor a digit here.
bool IsLetter(uint32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// Maps every code point through the case functions of the user's locale,
// held in a locale object of its own so the process locale stays "C".
void MapCase(ScriptValue& result, const char* text, bool toUpper) {
    locale_t user = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    // The user locale comes from the environment; if it cannot be made, "C" is tried, and if that
    // fails too, code points pass through unmapped.
    if (user == static_cast<locale_t>(0)) user = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));

    // Mapped code points first (never more than the text has bytes), then
    // their encoded size, then the text.
    const uint64_t size = std::strlen(text);
    // Every code point takes at least one byte, so size + 1 slots always suffice: "Aé" has 3 bytes
    // and 2 code points.
    uint32_t* mapped = static_cast<uint32_t*>(MM_ALLOC((size + 1) * sizeof(uint32_t)));
    int64_t count = 0;
    int64_t bytes = 0;
    for (const char* p = text; *p != 0;) {
        uint32_t c = UTF8_Decode(&p);
        wint_t w = static_cast<wint_t>(c);
        if (user != static_cast<locale_t>(0)) {
            if (toUpper) {
                if (iswlower_l(w, user)) c = static_cast<uint32_t>(towupper_l(w, user));
            } else {
                if (iswupper_l(w, user)) c = static_cast<uint32_t>(towlower_l(w, user));
            }
        }
        mapped[count++] = c;
        // The encoded size is summed from the mapped code points, since a case mapping can change
        // how many bytes a character needs.
        bytes += UTF8_CodePointSize(c);
    }
    char* out = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(bytes + 1)));
    char* w = out;
    for (int64_t i = 0; i < count; ++i) UTF8_Encode(&w, mapped[i]);
    *w = 0;
    SetText(result, out);
    MM_FREE(out);
    MM_FREE(mapped);
    // The locale object belongs to this call and is released once the text is built.
    if (user != static_cast<locale_t>(0)) freelocale(user);
}

void Replace(ScriptValue& result, const char* text, const char* pattern, const char* replacement, bool all) {
    // An empty pattern would match at every position, so the text comes back unchanged.
    if (*pattern == 0) {
        SetText(result, text);
        return;
    }
    const int32_t patternLength = UTF8_Length(pattern);
    CTextBuilder b;
    const char* rest = text;
    for (;;) {
        const char* found = FindFrom(rest, pattern, patternLength);
        if (found == nullptr) break;
        b.Append(rest, static_cast<int32_t>(found - rest));
        b.Append(replacement);
        // Searching resumes after the replaced match, so matches never overlap: replacing all "aa"
        // in "aaa" gives "ba".
        rest = Advance(found, patternLength);
        if (!all) break;
    }
    b.Append(rest);
    SetText(result, b.Text());
}

// The text form of a value in a memory-manager block of at least `size`
// bytes, grown as needed.
char* RenderValue(const ScriptValue* v, int32_t size) {
    char* text = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(size)));
    // Starting from an empty text makes ScriptValue_AppendText write the whole form; it may
    // enlarge the block, and the caller frees it with MM_FREE.
    text[0] = 0;
    int32_t capacity = size;
    ScriptValue_AppendText(&text, &capacity, v);
    return text;
}

}  // namespace

// Starts from a 256-byte block; the caller owns the result and frees it with MM_FREE.
char* ScriptValue_ToNewString(const ScriptValue* v) { return RenderValue(v, 256); }

BUILTIN_FUNCTION(F_StringFormat) {
    NEED_ARGS(3);
    // A string argument comes back as it is, ignoring width and decimals.
    if (args[0].is(ValueKind::String)) {
        SetText(result, DVGS(args, 0));
        return;
    }
    const double value = DVGR(args, 0);
    const int32_t total = DVGI32(args, 1);
    const int32_t decimals = DVGI32(args, 2);
    // Absurd widths and precisions are held to a size a text can have.
    constexpr int64_t kMaxField = 4096;
    int64_t precision = decimals > 0 ? decimals : 0;
    // One extra column is kept for the decimal point: total 4 and decimals 2 give "%7.2f", so
    // 3.14159 becomes "   3.14".
    int64_t width = (total > 0 ? total : 0) + precision + (decimals > 0 ? 1 : 0);
    if (precision > kMaxField) precision = kMaxField;
    if (width > kMaxField) width = kMaxField;
    char format[32];
    std::snprintf(format, sizeof format, "%%%d.%df", static_cast<int>(width), static_cast<int>(precision));
    char small[256];
    // The 256-byte buffer covers most values; a larger answer, such as 1e300 with all its digits,
    // is written again into a block of the measured size.
    int needed = std::snprintf(small, sizeof small, format, value);
    if (needed < 0) {
        SetText(result, "");
    } else if (needed < static_cast<int>(sizeof small)) {
        SetText(result, small);
    } else {
        char* big = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(needed) + 1));
        std::snprintf(big, static_cast<size_t>(needed) + 1, format, value);
        SetText(result, big);
        MM_FREE(big);
    }
}

BUILTIN_FUNCTION(F_Chr) {
    NEED_ARGS(1);
    const int32_t code = DVGI32(args, 0);
    char bytes[5] = {};
    // Negative codes also take this branch and keep their low 7 bits (-1 gives 127); code 0 yields
    // the empty string.
    if (code <= 127) {
        bytes[0] = static_cast<char>(code & 0x7F);
    } else {
        char* out = bytes;
        // Above 127 the code is encoded as UTF-8; the fifth byte keeps room for the terminator.
        UTF8_Encode(&out, static_cast<uint32_t>(code));
        *out = 0;
    }
    SetText(result, bytes);
}

BUILTIN_FUNCTION(F_AnsiChar) {
    NEED_ARGS(1);
    // The low 8 bits are stored as one raw byte without UTF-8 encoding: 233 gives the single byte
    // 0xE9, and 256 gives the empty string.
    char bytes[2] = {static_cast<char>(DVGI32(args, 0) & 0xFF), 0};
    SetText(result, bytes);
}

BUILTIN_FUNCTION(F_Ord) {
    NEED_ARGS(1);
    const char* text = DVGS(args, 0);
    StringBuiltinsSetReal(result, static_cast<double>(UTF8_DecodeAt(text)));
}

BUILTIN_FUNCTION(F_StringLength) {
    NEED_ARGS(1);
    // Counts code points, where string_byte_length counts bytes: "é" gives 1 here and 2 there.
    StringBuiltinsSetReal(result, UTF8_Length(DVGS(args, 0)));
}

BUILTIN_FUNCTION(F_StringByteLength) {
    NEED_ARGS(1);
    StringBuiltinsSetReal(result, static_cast<double>(std::strlen(DVGS(args, 0))));
}

BUILTIN_FUNCTION(F_StringPos) {
    NEED_ARGS(2);
    const char* pattern = DVGS(args, 0);
    // The pattern comes first and the text second. The answer is the 1-based code-point position,
    // or 0: finding "lo" in "héllo" gives 4.
    const char* text = DVGS(args, 1);
    int32_t position = 0;
    if (*pattern != 0 && *text != 0) {
        const char* found = FindFrom(text, pattern, UTF8_Length(pattern));
        if (found != nullptr) position = CodePointsBetween(text, found) + 1;
    }
    StringBuiltinsSetReal(result, position);
}

BUILTIN_FUNCTION(F_StringCopy) {
    NEED_ARGS(3);
    const char* text = DVGS(args, 0);
    int64_t index = DVGI32(args, 1);
    int64_t count = DVGI32(args, 2);
    if (index < 1) index = 1;
    if (count < 0) count = 0;
    // Both steps stop at the end: copying ("abc", 2, 10) gives "bc", and an index past the end
    // gives "".
    const char* start = Advance(text, index - 1);
    const char* end = Advance(start, count);
    SetBytes(result, start, end);
}

BUILTIN_FUNCTION(F_StringCharAt) {
    NEED_ARGS(2);
    const char* at = CodePointAtArgument(args);
    if (at == nullptr) {
        SetText(result, "");
        return;
    }
    CTextBuilder b;
    // The character is decoded and encoded again, so exactly one code point is returned.
    AppendCodePoint(b, UTF8_DecodeAt(at));
    SetText(result, b.Text());
}

BUILTIN_FUNCTION(F_StringOrdAt) {
    NEED_ARGS(2);
    const char* at = CodePointAtArgument(args);
    StringBuiltinsSetReal(result, at != nullptr ? static_cast<double>(UTF8_DecodeAt(at)) : -1.0);
}

BUILTIN_FUNCTION(F_StringByteAt) {
    NEED_ARGS(2);
    const char* text = DVGS(args, 0);
    int64_t p = ZeroBasedPosition(args, 1);
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    // The empty text has no byte to give: its terminator answers.
    if (p > length - 1) p = length > 0 ? length - 1 : 0;
    StringBuiltinsSetReal(result, static_cast<unsigned char>(text[p]));
}

BUILTIN_FUNCTION(F_StringSetByteAt) {
    NEED_ARGS(3);
    const char* text = DVGS(args, 0);
    const int32_t index = DVGI32(args, 1);
    const int32_t byte = DVGI32(args, 2);
    char* copy = String_Duplicate(text);
    const int64_t length = static_cast<int64_t>(std::strlen(copy));
    // An out-of-range 1-based byte index reports the error and returns the text unchanged; a byte
    // value of 0 ends the returned text there.
    if (index < 1 || index > length) {
        Error_Report("string_set_byte_at : index beyond end of string", false);
    } else {
        copy[index - 1] = static_cast<char>(byte & 0xFF);
    }
    SetText(result, copy);
    MM_FREE(copy);
}

BUILTIN_FUNCTION(F_StringDelete) {
    NEED_ARGS(3);
    const char* text = DVGS(args, 0);
    const int64_t index = DVGI32(args, 1);
    const int64_t count = DVGI32(args, 2);
    const int64_t n = UTF8_Length(text);
    if (count <= 0 || index <= 0 || index > n) {
        SetText(result, text);
        return;
    }
    // The count is held to what remains after index: deleting ("hello", 4, 10) removes 2 code
    // points and gives "hel".
    const int64_t k = std::min(count, n - index + 1);
    const char* cut = Advance(text, index - 1);
    SetSpliced(result, text, cut, "", Advance(cut, k));
}

BUILTIN_FUNCTION(F_StringInsert) {
    NEED_ARGS(3);
    const char* insert = DVGS(args, 0);
    const char* text = DVGS(args, 1);
    const int64_t index = DVGI32(args, 2);
    // Insertion goes before code point index: index below 1 inserts at the front, past the end
    // appends, and ("X", "abc", 2) gives "aXbc".
    const int64_t k = index < 1 ? 0 : std::min<int64_t>(UTF8_Length(text), index - 1);
    const char* at = Advance(text, k);
    SetSpliced(result, text, at, insert, at);
}

BUILTIN_FUNCTION(F_StringLower) {
    NEED_ARGS(1);
    MapCase(result, DVGS(args, 0), false);
}

BUILTIN_FUNCTION(F_StringUpper) {
    NEED_ARGS(1);
    MapCase(result, DVGS(args, 0), true);
}

BUILTIN_FUNCTION(F_StringRepeat) {
    NEED_ARGS(2);
    const char* text = DVGS(args, 0);
    const int32_t n = DVGI32(args, 1);
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    // A repetition larger than any text can be gives the empty string
    // rather than a failed allocation.
    if (n <= 0 || length == 0 || length * n > kMaxResultBytes) {
        SetText(result, "");
        return;
    }
    char* out = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(length * n + 1)));
    for (int32_t i = 0; i < n; ++i) std::memcpy(out + length * i, text, static_cast<size_t>(length));
    out[length * n] = 0;
    SetText(result, out);
    MM_FREE(out);
}

BUILTIN_FUNCTION(F_StringLetters) {
    NEED_ARGS(1);
    FilterCodePoints(result, DVGS(args, 0), IsLetter);
}

BUILTIN_FUNCTION(F_StringDigits) {
    NEED_ARGS(1);
    FilterCodePoints(result, DVGS(args, 0), IsDigit);
}

BUILTIN_FUNCTION(F_StringLettersdigits) {
    NEED_ARGS(1);
    FilterCodePoints(result, DVGS(args, 0), [](uint32_t c) { return IsLetter(c) || IsDigit(c); });
}

BUILTIN_FUNCTION(F_StringReplace) {
    NEED_ARGS(3);
    Replace(result, DVGS(args, 0), DVGS(args, 1), DVGS(args, 2), false);
}

BUILTIN_FUNCTION(F_StringReplaceAll) {
    NEED_ARGS(3);
    Replace(result, DVGS(args, 0), DVGS(args, 1), DVGS(args, 2), true);
}

BUILTIN_FUNCTION(F_StringCount) {
    NEED_ARGS(2);
    const char* pattern = DVGS(args, 0);
    const char* text = DVGS(args, 1);
    int32_t count = 0;
    if (*text == 0) {
        count = 0;
    } else if (*pattern == 0) {
        count = UTF8_Length(text);
    } else {
        const int32_t patternLength = UTF8_Length(pattern);
        const char* p = text;
        while (*p != 0) {
            const char* found = FindFrom(p, pattern, patternLength);
            if (found == nullptr) break;
            ++count;
            // Searching resumes one code point after each match, so overlapping matches count:
            // "aa" in "aaa" gives 2, unlike string_replace_all.
            p = Advance(found, 1);
        }
    }
    StringBuiltinsSetReal(result, count);
}

BUILTIN_FUNCTION(F_StringHashToNewline) {
    NEED_ARGS(1);
    char* rendered = nullptr;
    const char* text;
    if (args[0].is(ValueKind::String)) {
        text = ScriptValue_Text(&args[0]);
        if (text == nullptr) text = "";
    } else {
        // Non-string values are first rendered to text, starting from a 1024-byte block.
        rendered = RenderValue(&args[0], 1024);
        text = rendered;
    }
    CTextBuilder b;
    bool escaped = false;
    for (const char* p = text; *p != 0;) {
        const uint32_t c = UTF8_Decode(&p);
        if (c == '#' && !escaped) {
            b.Append("\r\n", 2);
        } else {
            AppendCodePoint(b, c);
        }
        // Only the code point just before a '#' escapes it, and the backslash is kept: "a#b\#c"
        // gives "a", CR LF, "b\#c".
        escaped = c == '\\';
    }
    SetText(result, b.Text());
    // Only a rendered block is freed; a string argument's text belongs to the argument.
    if (rendered != nullptr) MM_FREE(rendered);
}
