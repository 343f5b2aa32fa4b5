/*
 * A recursive-descent parser that builds a tree of Json nodes, where each node's children form a
 * list through child and then next. ParseValue dispatches on the first character to the string,
 * number, array, object and literal parsers. Each returns the position after what it consumed, or
 * null after Fail has recorded where it stopped. Depth is passed down each level and capped, and
 * Json_Create disposes of a partly built tree when parsing fails. The getters search one node's
 * children in order by name; a single failure position is shared by every parse.
 */
#include "engine/spine/runtime/json.h"

#include <cmath>
#include <cstring>

#include "engine/spine/runtime/extension.h"

namespace {

// Set by Fail and cleared at the start of each Json_Create and by Json_ResetError.
const char* s_ErrorPosition = nullptr;

// Deeper nesting than any skeleton file has; beyond it the text is refused.
constexpr int32_t kMaxDepth = 512;

// Returns null so that a parser can end with "return Fail(p)".
const char* Fail(const char* at) {
    s_ErrorPosition = at;
    return nullptr;
}

// Skips every byte from 1 to 32; the unsigned cast keeps bytes of 128 and up from counting as
// space. A null p passes through, so calls can chain on a failed parse.
const char* SkipSpace(const char* p) {
    while (p && *p && static_cast<unsigned char>(*p) <= 32) ++p;
    return p;
}

Json* NewNode() { return SPINE_NEW(Json); }

int32_t HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Up to four hexadecimal digits before end; the unit through *unit.
const char* ReadHexUnit(const char* p, const char* end, uint32_t* unit) {
    // Stops at the first non-hex character, so "4g" gives 4 with p on the 'g'; with no digits the
    // unit is 0.
    uint32_t value = 0;
    for (int32_t i = 0; i < 4 && p < end; ++i, ++p) {
        int32_t digit = HexValue(*p);
        if (digit < 0) break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    *unit = value;
    return p;
}

// The out buffer needs room for four bytes. For example, 0xE9 becomes 0xC3 0xA9.
int32_t WriteUtf8(uint32_t code, char* out) {
    if (code < 0x80) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = static_cast<char>(0xC0 | (code >> 6));
        out[1] = static_cast<char>(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (code >> 12));
        out[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (code >> 18));
    out[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (code & 0x3F));
    return 4;
}

const char* ParseString(Json* item, const char* text) {
    if (*text != '"') return Fail(text);
    // First pass: where the string ends (closing quote or end of text) and
    // how many characters it holds, an escape counting as one.
    const char* p = text + 1;
    int32_t count = 0;
    // Counts output characters, an escape as one: the content a\nb counts 3. A missing closing
    // quote ends the string at the text's end.
    while (*p && *p != '"') {
        // Mended: a backslash as the text's last character stepped over the
        // terminating zero and read past the end of the text.
        if (*p == '\\' && p[1]) ++p;
        ++p;
        ++count;
    }
    const char* end = p;
    char* out = SPINE_MALLOC(char, count + 1);
    // A failed allocation returns null without calling Fail, so the error position is not updated.
    if (!out) return nullptr;
    // Mended: the second pass stops where the first found the end and
    // never writes more than it counted; an escape cut short by the end of
    // the text or of the string used to run on past both.
    char* w = out;
    char* const limit = out + count;
    p = text + 1;
    while (p < end && w < limit) {
        if (*p != '\\') {
            *w++ = *p++;
            continue;
        }
        ++p;
        // A backslash right before the end writes nothing.
        if (p >= end) break;
        char c = *p++;
        switch (c) {
            case 'b':
                *w++ = '\b';
                break;
            case 'f':
                *w++ = '\f';
                break;
            case 'n':
                *w++ = '\n';
                break;
            case 'r':
                *w++ = '\r';
                break;
            case 't':
                *w++ = '\t';
                break;
            case 'u': {
                uint32_t unit;
                p = ReadHexUnit(p, end, &unit);
                if (unit == 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) break;
                uint32_t code = unit;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (end - p < 2 || p[0] != '\\' || p[1] != 'u') break;
                    uint32_t second;
                    p = ReadHexUnit(p + 2, end, &second);
                    if (second < 0xDC00 || second > 0xDFFF) break;
                    code = 0x10000 + (((unit & 0x3FF) << 10) | (second & 0x3FF));
                }
                char bytes[4];
                int32_t n = WriteUtf8(code, bytes);
                // The bytes are cut to the room the first pass counted.
                if (n > limit - w) n = static_cast<int32_t>(limit - w);
                std::memcpy(w, bytes, static_cast<size_t>(n));
                w += n;
                break;
            }
            // \", \\, \/ and any unknown escape give the character itself.
            default:
                *w++ = c;
                break;
        }
    }
    *w = '\0';
    item->valueString = out;
    item->type = JsonType::String;
    // Returns past the closing quote, or at the terminating zero when the string was never closed.
    return *end == '"' ? end + 1 : end;
}

// Built in double: integer digits, then fraction digits over 10^n, then the sign, then the
// exponent. "-1.5e2" gives 1, then 1.5, then -1.5, then -150. A lone '-' or an empty exponent
// gives a factor of zero or one.
const char* ParseNumber(Json* item, const char* p) {
    double result = 0;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    while (*p >= '0' && *p <= '9') result = result * 10 + (*p++ - '0');
    if (*p == '.') {
        ++p;
        double fraction = 0;
        int32_t n = 0;
        while (*p >= '0' && *p <= '9') {
            fraction = fraction * 10 + (*p++ - '0');
            ++n;
        }
        result += fraction / std::pow(10.0, n);
    }
    if (negative) result = -result;
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negativeExponent = false;
        if (*p == '-' || *p == '+') negativeExponent = *p++ == '-';
        double exponent = 0;
        while (*p >= '0' && *p <= '9') exponent = exponent * 10 + (*p++ - '0');
        double scale = std::pow(10.0, exponent);
        if (negativeExponent)
            result /= scale;
        else
            result *= scale;
    }
    item->valueFloat = static_cast<float>(result);
    // Mended: a number beyond the int32 range (or a NaN) converted with
    // undefined behaviour; it now saturates, NaN reading as 0.
    if (std::isnan(result))
        item->valueInt = 0;
    else if (result >= 2147483647.0)
        item->valueInt = INT32_MAX;
    else if (result <= -2147483648.0)
        item->valueInt = INT32_MIN;
    else
        item->valueInt = static_cast<int32_t>(result);
    item->type = JsonType::Number;
    return p;
}

const char* ParseValue(Json* item, const char* p, int32_t depth);

// p is at '['. Elements are appended in text order and size counts them. On failure, the elements
// already linked stay attached, so disposing the root frees them.
const char* ParseArray(Json* item, const char* p, int32_t depth) {
    item->type = JsonType::Array;
    p = SkipSpace(p + 1);
    if (*p == ']') return p + 1;
    Json* child = NewNode();
    if (!child) return nullptr;
    item->child = child;
    item->size = 1;
    // SkipSpace passes a failed null through, so a single check after it is enough.
    p = SkipSpace(ParseValue(child, SkipSpace(p), depth + 1));
    if (!p) return nullptr;
    while (*p == ',') {
        Json* next = NewNode();
        if (!next) return nullptr;
        child->next = next;
        child = next;
        ++item->size;
        p = SkipSpace(ParseValue(child, SkipSpace(p + 1), depth + 1));
        if (!p) return nullptr;
    }
    if (*p == ']') return p + 1;
    return Fail(p);
}

// The key is parsed as a string, then moved from valueString to name so that the value parse can
// fill valueString.
const char* ParseMember(Json* child, const char* p, int32_t depth) {
    p = SkipSpace(ParseString(child, SkipSpace(p)));
    if (!p) return nullptr;
    child->name = child->valueString;
    child->valueString = nullptr;
    if (*p != ':') return Fail(p);
    return SkipSpace(ParseValue(child, SkipSpace(p + 1), depth + 1));
}

// Same shape as ParseArray; ParseMember skips the space before each key itself.
const char* ParseObject(Json* item, const char* p, int32_t depth) {
    item->type = JsonType::Object;
    p = SkipSpace(p + 1);
    if (*p == '}') return p + 1;
    Json* child = NewNode();
    if (!child) return nullptr;
    item->child = child;
    item->size = 1;
    p = ParseMember(child, p, depth);
    if (!p) return nullptr;
    while (*p == ',') {
        Json* next = NewNode();
        if (!next) return nullptr;
        child->next = next;
        child = next;
        ++item->size;
        p = ParseMember(child, p + 1, depth);
        if (!p) return nullptr;
    }
    if (*p == '}') return p + 1;
    return Fail(p);
}

const char* ParseValue(Json* item, const char* p, int32_t depth) {
    if (!p) return nullptr;
    // Mended: each level of nesting took a level of the machine stack, so a
    // text of a few hundred thousand '[' overflowed it; deeper text fails.
    if (depth > kMaxDepth) return Fail(p);
    switch (*p) {
        case 'n':
            // The whole word must match; "nul" or "nil" fails at the 'n'.
            if (std::strncmp(p + 1, "ull", 3) != 0) break;
            item->type = JsonType::Null;
            return p + 4;
        case 'f':
            if (std::strncmp(p + 1, "alse", 4) != 0) break;
            item->type = JsonType::False;
            return p + 5;
        case 't':
            if (std::strncmp(p + 1, "rue", 3) != 0) break;
            item->type = JsonType::True;
            item->valueInt = 1;
            return p + 4;
        case '"':
            return ParseString(item, p);
        case '[':
            return ParseArray(item, p, depth);
        case '{':
            return ParseObject(item, p, depth);
        default:
            // Numbers must start with '-' or a digit; "+1" and ".5" fail.
            if (*p == '-' || (*p >= '0' && *p <= '9')) return ParseNumber(item, p);
            break;
    }
    return Fail(p);
}

// ASCII letters only; other bytes compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (Lower(*a) != Lower(*b)) return false;
    // Equal only when both strings end together, so "ab" does not match "abc".
    return *a == *b;
}

}  // namespace

Json* Json_Create(const char* text) {
    s_ErrorPosition = nullptr;
    if (!text) return nullptr;
    Json* root = NewNode();
    if (!root) return nullptr;
    // On failure, the root and any subtree linked to it so far are freed.
    if (!ParseValue(root, SkipSpace(text), 0)) {
        Json_Dispose(root);
        return nullptr;
    }
    return root;
}

// Walks siblings in a loop and recurses only into children, so recursion depth follows nesting.
void Json_Dispose(Json* node) {
    while (node) {
        Json* next = node->next;
        if (node->child) Json_Dispose(node->child);
        SPINE_FREE(node->valueString);
        SPINE_FREE(node->name);
        SPINE_FREE(node);
        node = next;
    }
}

const char* Json_GetError() { return s_ErrorPosition; }
void Json_ResetError() { s_ErrorPosition = nullptr; }

// Array elements have no name, so a null name returns the first element. With repeated keys, the
// first in text order wins.
Json* Json_GetItem(Json* object, const char* name) {
    for (Json* child = object->child; child; child = child->next) {
        if (!name) {
            if (!child->name) return child;
        } else if (child->name && EqualIgnoringCase(child->name, name)) {
            return child;
        }
    }
    return nullptr;
}

// A child of another type still returns its own valueString field.
const char* Json_GetString(Json* object, const char* name, const char* defaultValue) {
    Json* item = Json_GetItem(object, name);
    return item ? item->valueString : defaultValue;
}

float Json_GetFloat(Json* object, const char* name, float defaultValue) {
    Json* item = Json_GetItem(object, name);
    return item ? item->valueFloat : defaultValue;
}

int32_t Json_GetInt(Json* object, const char* name, int32_t defaultValue) {
    Json* item = Json_GetItem(object, name);
    return item ? item->valueInt : defaultValue;
}
