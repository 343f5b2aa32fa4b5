/*
 * A recursive-descent JSON reader. ParseJson resets the output, lets Parser::Value read one value
 * and rejects anything other than whitespace after it. The accessors on JsonValue look up object
 * members by key. They give null or the fallback when the value is not an object, when the key is
 * absent, or when the member has another kind. The Parser holds the text, a byte cursor into it
 * and the first error message.
 */
#include "tools/gamepack/json_value.h"

#include <cstdlib>
#include <cstring>

namespace gamepack {

// The pointer refers into members, so it stays valid until that member is erased or this value is
// reassigned.
const JsonValue* JsonValue::Get(const std::string& key) const {
    if (kind != Kind::Object) return nullptr;
    auto it = members.find(key);
    return it == members.end() ? nullptr : &it->second;
}

// A key holding a string such as "5" gives the fallback; the string is not converted.
double JsonValue::NumberOr(const std::string& key, double fallback) const {
    const JsonValue* v = Get(key);
    return v && v->kind == Kind::Number ? v->number : fallback;
}

std::string JsonValue::TextOr(const std::string& key, const std::string& fallback) const {
    const JsonValue* v = Get(key);
    return v && v->kind == Kind::String ? v->text : fallback;
}

namespace {

struct Parser {
    const std::string& s;
    size_t p = 0;
    std::string error;

    // Only space, tab, newline and carriage return count as whitespace.
    void Skip() {
        while (p < s.size() && (s[p] == ' ' || s[p] == '\t' || s[p] == '\n' || s[p] == '\r')) ++p;
    }
    bool Fail(const char* what) {
        // Only the first message is kept, so a failure passed up through nested calls reports
        // where it first happened.
        if (error.empty()) error = std::string(what) + " at byte " + std::to_string(p);
        return false;
    }
    bool Literal(const char* word) {
        size_t n = std::strlen(word);
        if (s.compare(p, n, word) != 0) return Fail("unexpected text");
        p += n;
        return true;
    }
    bool String(std::string* out) {
        if (p >= s.size() || s[p] != '"') return Fail("expected a string");
        ++p;
        while (p < s.size() && s[p] != '"') {
            char c = s[p++];
            if (c != '\\') {
                out->push_back(c);
                continue;
            }
            // A backslash as the last byte leaves the loop, and the check after it reports an
            // unterminated string.
            if (p >= s.size()) break;
            char e = s[p++];
            switch (e) {
                case 'n': out->push_back('\n'); break;
                case 't': out->push_back('\t'); break;
                case 'r': out->push_back('\r'); break;
                case 'b': out->push_back('\b'); break;
                case 'f': out->push_back('\f'); break;
                case 'u': {
                    if (p + 4 > s.size()) return Fail("bad escape");
                    unsigned cp = static_cast<unsigned>(std::strtoul(s.substr(p, 4).c_str(), nullptr, 16));
                    p += 4;
                    if (cp < 0x80) {
                        out->push_back(static_cast<char>(cp));
                    } else if (cp < 0x800) {
                        out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
                        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                    } else {
                        out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
                        out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
                        out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
                    }
                    break;
                }
                // Any other escaped character, such as a quote, backslash or slash, is kept as
                // itself.
                default: out->push_back(e); break;
            }
        }
        if (p >= s.size()) return Fail("unterminated string");
        ++p;
        return true;
    }
    bool Value(JsonValue* v, int depth) {
        // Depth counts nested arrays and objects. Past 64 levels parsing stops instead of
        // recursing further.
        if (depth > 64) return Fail("nesting too deep");
        Skip();
        if (p >= s.size()) return Fail("unexpected end");
        char c = s[p];
        if (c == '{') {
            v->kind = JsonValue::Kind::Object;
            ++p;
            Skip();
            if (p < s.size() && s[p] == '}') return ++p, true;
            for (;;) {
                Skip();
                std::string key;
                if (!String(&key)) return false;
                Skip();
                if (p >= s.size() || s[p] != ':') return Fail("expected ':'");
                ++p;
                // members[key] creates the entry, so a repeated key overwrites the earlier value.
                // A comma just before '}' fails in String, since a key is then expected.
                if (!Value(&v->members[key], depth + 1)) return false;
                Skip();
                if (p < s.size() && s[p] == ',') { ++p; continue; }
                if (p < s.size() && s[p] == '}') return ++p, true;
                return Fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            v->kind = JsonValue::Kind::Array;
            ++p;
            Skip();
            if (p < s.size() && s[p] == ']') return ++p, true;
            for (;;) {
                // A comma just before ']' fails here: Value sees ']' and strtod reads nothing.
                v->items.emplace_back();
                if (!Value(&v->items.back(), depth + 1)) return false;
                Skip();
                if (p < s.size() && s[p] == ',') { ++p; continue; }
                if (p < s.size() && s[p] == ']') return ++p, true;
                return Fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            v->kind = JsonValue::Kind::String;
            return String(&v->text);
        }
        if (c == 't') { v->kind = JsonValue::Kind::Bool; v->boolean = true; return Literal("true"); }
        // Literal compares the whole word, so text like "tru" fails even though the kind has
        // already been set.
        if (c == 'f') { v->kind = JsonValue::Kind::Bool; return Literal("false"); }
        if (c == 'n') { v->kind = JsonValue::Kind::Null; return Literal("null"); }
        const char* start = s.c_str() + p;
        char* end = nullptr;
        // The number is read by strtod at the cursor, and the cursor moves on by exactly the
        // characters it consumed.
        double d = std::strtod(start, &end);
        if (end == start) return Fail("unexpected character");
        v->kind = JsonValue::Kind::Number;
        v->number = d;
        p += static_cast<size_t>(end - start);
        return true;
    }
};

}  // namespace

bool ParseJson(const std::string& text, JsonValue* out, std::string* error) {
    Parser parser{text, 0, {}};
    *out = JsonValue{};
    bool ok = parser.Value(out, 0);
    if (ok) {
        parser.Skip();
        // Text left after a complete value fails. For "{} x" the error names byte 3, where the 'x'
        // is.
        if (parser.p != text.size()) ok = parser.Fail("trailing text");
    }
    // The error pointer may be null; the message is then dropped.
    if (!ok && error) *error = parser.error;
    return ok;
}

}  // namespace gamepack
