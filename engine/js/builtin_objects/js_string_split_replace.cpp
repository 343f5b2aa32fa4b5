// String.prototype.split and replace, with a text pattern or a RegExp. Both
// work on the UTF-8 bytes of the text: the positions they compute and the
// offset a replacement function receives are byte offsets.
#include <pcre.h>

#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/utf8.h"
#include "engine/js/builtin_objects/js_regexp.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_object_access.h"
#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/text_builder.h"

using namespace js_support;

namespace {

using K = ValueKind;

// No limit on the pieces of a split.
constexpr int64_t kNoLimit = -1;

// ToString into an owned string value; a value without text throws
// TypeError "NoMessage". False when an exception is in flight.
bool ToText(const ScriptValue* value, ScriptValue* text) {
    text->setUndefined();
    const int32_t status = F_JS_ToString(text, value);
    if (status == kJSThrowing) return false;
    if (status != kJSDone || !text->is(K::String)) {
        ScriptValue_Clear(text);
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    return true;
}

bool ThisTextForSplit(CInstance* self, ScriptValue* text) {
    if (self == nullptr) {
        JS_ThrowTypeError("NoMessage");
        return false;
    }
    const ScriptValue thisValue = ObjectValue(reinterpret_cast<DVObjectBase*>(self));
    return ToText(&thisValue, text);
}

bool IsFunctionValue(const ScriptValue* v) { return v->is(K::Object) && v->obj && JS_IsFunctionObject(v->obj); }

// An owned string value holding text[0 .. length).
ScriptValue StringOf(const char* text, size_t length) {
    const std::string copy(text, length);
    ScriptValue v;
    v.setUndefined();
    ScriptValue_MakeString(&v, copy.c_str());
    return v;
}

// The pieces of a split, made into an Array at the end.
class Pieces {
public:
    explicit Pieces(int64_t limit) : limit_(limit) {}
    ~Pieces() {
        for (ScriptValue& v : values_) ScriptValue_Clear(&v);
    }
    Pieces(const Pieces&) = delete;
    Pieces& operator=(const Pieces&) = delete;

    // Appends text[0 .. length); true when the limit is now reached.
    bool Add(const char* text, size_t length) {
        ScriptValue v = StringOf(text, length);
        v.flags = kECW;
        values_.push_back(v);
        return Full();
    }
    bool Full() const { return limit_ != kNoLimit && static_cast<int64_t>(values_.size()) >= limit_; }
    void MakeArray(ScriptValue* result) {
        const auto count = static_cast<int32_t>(values_.size());
        ScriptValue array;
        JS_NewArrayObject(&array, count);
        JS_Array_SetElements(array.obj, values_.data(), count);
        *result = array;
    }

private:
    int64_t limit_;
    std::vector<ScriptValue> values_;
};

// The limit of a split: kNoLimit, or the ToUint32 of the argument. False
// when its conversion threw.
bool SplitLimit(int argc, ScriptValue* args, int64_t* limit) {
    *limit = kNoLimit;
    const ScriptValue* value = Arg(argc, args, 1);
    if (argc < 2 || value->is(K::Undefined)) return true;
    ScriptValue number;
    number.setUndefined();
    const int32_t status = F_JS_ToNumber(&number, value);
    if (status == kJSThrowing) return false;
    double d = status == kJSDone && number.is(K::Real) ? number.real : 0;
    if (std::isnan(d) || std::isinf(d)) d = 0;
    const double whole = std::trunc(d);
    double wrapped = std::fmod(whole, 4294967296.0);
    if (wrapped < 0) wrapped += 4294967296.0;
    const auto u = static_cast<uint32_t>(wrapped);
    *limit = u >= 0x80000000u ? kNoLimit : static_cast<int64_t>(u);
    return true;
}

// Byte length of the UTF-8 character whose lead byte is `lead` (the lead
// byte alone decides, as in the runtime's decoding rule).
size_t CharLength(unsigned char lead) {
    if (lead < 0xC0) return 1;
    if (lead < 0xE0) return 2;
    if (lead < 0xF0) return 3;
    return 4;
}

void SplitByText(Pieces* pieces, std::string_view s, std::string_view r) {
    const size_t n = s.size();
    size_t p = 0;
    size_t q = 0;
    while (q != n) {
        const size_t found = s.find(r, q);
        if (found == std::string_view::npos) break;
        const size_t e = found + r.size();
        if (e == p) {
            // Mended: an empty separator stepped one byte at a time and cut
            // multi-byte characters into invalid UTF-8; it steps by whole
            // characters.
            q = std::min(n, q + CharLength(static_cast<unsigned char>(s[q])));
            continue;
        }
        if (pieces->Add(s.data() + p, found - p)) return;
        p = q = e;
    }
    pieces->Add(s.data() + p, n - p);
}

// False when a search threw (the pieces are then not the answer).
bool JS_RegExp_Split(Pieces* pieces, DVObjectBase* regexp, const ScriptValue& subject) {
    const bool compiled = regexp->regularExpression != nullptr;
    int vector[kRegExpLongVector];
    RegExpSearch search(regexp, subject, vector, kRegExpLongVector);
    const char* s = search.text();
    const int32_t n = search.length();
    if (n == 0) {
        const int rc = compiled ? search.Exec(0) : PCRE_ERROR_NOMATCH;
        if (JS_IsUnwinding()) return false;
        if (rc < 0) pieces->Add(s, 0);
        return true;
    }
    // Mended: the groups inserted were those the match reported, so a match
    // whose last groups took no part inserted fewer pieces than another.
    // Every group of the pattern is inserted (empty when it took no part).
    const int32_t groups = JS_RegExp_GroupCount(regexp);
    int32_t p = 0;
    int32_t q = 0;
    while (compiled) {
        const int rc = search.Exec(q);
        // Mended: after an error other than no match (a match or recursion
        // limit, say) every later start was tried too, each as costly as the
        // first, so a split could run for minutes; such an error counts as
        // no match from here to the end. A start inside a UTF-8 character
        // (a pattern in UTF-8 mode) is no such error: the next start is
        // tried.
        if (rc < PCRE_ERROR_NOMATCH && rc != PCRE_ERROR_BADUTF8_OFFSET) {
            // A search too deep for the stack has thrown.
            if (JS_IsUnwinding()) return false;
            break;
        }
        // Errors and a full vector count as no match, as does an empty
        // match where the current piece starts.
        if (rc <= 0 || vector[1] == p) {
            // Mended: a search that found nothing was followed by one from
            // every later start, each over the rest of the text again, so a
            // long text without a separator took minutes.
            if (rc == PCRE_ERROR_NOMATCH && search.NothingLater()) break;
            if (++q >= n) break;
            continue;
        }
        // The match lies within [q, e]: the searcher puts it in sound form.
        const int32_t e = vector[1];
        if (pieces->Add(s + p, static_cast<size_t>(vector[0] - p))) return true;
        for (int32_t g = 1; g < groups; ++g) {
            const char* at = s;
            int32_t size = 0;
            JS_RegExp_GroupText(s, n, vector, rc, g, &at, &size);
            if (pieces->Add(at, static_cast<size_t>(size))) return true;
        }
        if (e == n) {
            pieces->Add(s, 0);
            return true;
        }
        p = q = e;
    }
    pieces->Add(s + p, static_cast<size_t>(n - p));
    return true;
}

// The matches of a RegExp replace: for each, every group's offsets (-1 for
// a group that took no part), `groups` pairs a match, in one array that
// grows with them.
struct MatchList {
    int32_t groups = 1;
    std::vector<int32_t> offsets;

    size_t size() const { return offsets.size() / (2 * static_cast<size_t>(groups)); }
    const int32_t* Match(size_t k) const { return offsets.data() + k * 2 * static_cast<size_t>(groups); }
    void Add(const char* s, int32_t n, const int* vector, int32_t rc) {
        for (int32_t g = 0; g < groups; ++g) {
            // Mended: group texts were copied by pcre_get_substring with
            // whatever length their offsets gave; a match that \K made begin
            // after its end crashed the process. The searcher gives sound
            // offsets, and only checked ones are kept.
            const char* at = nullptr;
            int32_t size = 0;
            const bool took = JS_RegExp_GroupText(s, n, vector, rc, g, &at, &size);
            offsets.push_back(took ? vector[2 * g] : -1);
            offsets.push_back(took ? vector[2 * g + 1] : -1);
        }
    }
};

// The text of group `g` of a match (empty for one that took no part).
std::string_view GroupOf(const char* s, const int32_t* match, int32_t g) {
    const int32_t from = match[2 * g];
    const int32_t to = match[2 * g + 1];
    return from < 0 ? std::string_view() : std::string_view(s + from, static_cast<size_t>(to - from));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Expands a RegExp replacement template for one match of a pattern with
// `groups` groups.
void ExpandTemplate(CTextBuilder* out, std::string_view t, const int32_t* m, int32_t groups, const char* s, int32_t n) {
    const size_t len = t.size();
    for (size_t i = 0; i < len;) {
        const char c = t[i];
        if (c != '$' || i + 1 >= len) {
            out->Append(&t[i], 1);
            ++i;
            continue;
        }
        const char d = t[i + 1];
        if (d == '$') {
            out->Append("$", 1);
        } else if (d == '&') {
            const std::string_view whole = GroupOf(s, m, 0);
            out->Append(whole.data(), static_cast<int32_t>(whole.size()));
        } else if (d == '`') {
            out->Append(s, m[0]);
        } else if (d == '\'') {
            out->Append(s + m[1], n - m[1]);
        } else if (IsDigit(d)) {
            int32_t group = d - '0';
            if (groups >= 10 && i + 2 < len && IsDigit(t[i + 2])) {
                group = group * 10 + (t[i + 2] - '0');
                ++i;
            }
            if (group < groups) {
                const std::string_view g = GroupOf(s, m, group);
                out->Append(g.data(), static_cast<int32_t>(g.size()));
            }
        } else {
            out->Append(&t[i], 2);
        }
        i += 2;
    }
}

// Builds the result of a RegExp replace from its matches. False when a
// replacement function threw.
bool JS_RegExp_ExpandReplacement(CTextBuilder* out, bool byFunction, const ScriptValue* replaceValue,
                                 std::string_view templateText, const ScriptValue& subject, const char* s, int32_t n,
                                 const MatchList& matches) {
    const size_t count = matches.size();
    const int32_t groups = matches.groups;
    out->Append(s, matches.Match(0)[0]);
    std::vector<ScriptValue> arguments;
    for (size_t k = 0; k < count; ++k) {
        const int32_t* m = matches.Match(k);
        const int32_t next = k + 1 < count ? matches.Match(k + 1)[0] : n;
        if (byFunction) {
            // Mended: the function got one text for each group the match
            // reported, so where the last groups took no part the offset and
            // the text came in their places. It gets one for every group of
            // the pattern, then the offset, then the text.
            arguments.clear();
            for (int32_t g = 0; g < groups; ++g) {
                const std::string_view text = GroupOf(s, m, g);
                arguments.push_back(StringOf(text.data(), text.size()));
            }
            ScriptValue offset;
            offset.setReal(m[0]);
            arguments.push_back(offset);
            ScriptValue subjectCopy;
            subjectCopy.setUndefined();
            ScriptValue_Copy(&subjectCopy, &subject);
            arguments.push_back(subjectCopy);
            ScriptValue replacement;
            replacement.setUndefined();
            const int32_t status = JS_CallFunctionObject(GC_GetGlobalObject(), &replacement, replaceValue->obj,
                                                         static_cast<int32_t>(arguments.size()), arguments.data());
            for (ScriptValue& a : arguments) ScriptValue_Clear(&a);
            if (status == kJSThrowing || JS_IsUnwinding()) {
                ScriptValue_Clear(&replacement);
                return false;
            }
            out->AppendValue(&replacement);
            ScriptValue_Clear(&replacement);
        } else {
            ExpandTemplate(out, templateText, m, groups, s, n);
        }
        if (next > m[1]) out->Append(s + m[1], next - m[1]);
    }
    return true;
}

void JS_RegExp_Replace(ScriptValue& result, DVObjectBase* regexp, const ScriptValue& subject,
                       const ScriptValue* replaceValue) {
    ScriptValue globalValue;
    globalValue.setUndefined();
    if (JS_GetPropertyValue(regexp, &globalValue, "global") == kJSThrowing) return;
    if (globalValue.is(K::Unset)) globalValue.setUndefined();
    const bool global = DVGB(&globalValue, 0);

    const bool byFunction = IsFunctionValue(replaceValue);
    CTextBuilder templateText;
    if (!byFunction) {
        ScriptValue converted;
        if (!ToText(replaceValue, &converted)) return;
        ScriptValue_Clear(&converted);
        templateText.AppendValue(replaceValue);
    }

    int vector[kRegExpLongVector];
    RegExpSearch search(regexp, subject, vector, kRegExpLongVector);
    const char* s = search.text();
    const int32_t n = search.length();
    MatchList matches;
    matches.groups = JS_RegExp_GroupCount(regexp);
    if (!global) {
        int32_t count = 0;
        const int32_t end = JS_RegExp_MatchFrom(search, &count, 0);
        if (end == -2) return;
        if (end >= 0) matches.Add(s, n, vector, count);
    } else {
        if (JS_RegExp_PutLastIndex(regexp, 0, true) == kJSThrowing) return;
        int32_t from = 0;
        for (;;) {
            int32_t count = 0;
            const int32_t end = JS_RegExp_MatchFrom(search, &count, from);
            if (end == -2) return;
            if (end < 0) break;
            // Mended: only the first 100 matches were kept, so a global
            // replace left every later match as it was. Every match is kept,
            // in storage that grows with them.
            matches.Add(s, n, vector, count);
            // Mended: only an empty match where the search began was stepped
            // past, so one found further on ("ab" by /$/g) was found, and
            // replaced, twice. Every empty match is stepped past; a match
            // lies within [from, end], so the kept ones follow each other.
            from = vector[0] == end ? end + 1 : end;
        }
    }
    if (matches.size() == 0) {
        ScriptValue_Copy(&result, &subject);
        return;
    }
    CTextBuilder out;
    if (!JS_RegExp_ExpandReplacement(&out, byFunction, replaceValue, templateText.Text(), subject, s, n, matches)) {
        return;
    }
    ScriptValue_MakeString(&result, out.Text());
}

// Expands a text-pattern template: $$, $&, $` and $' only.
void ExpandTextTemplate(std::string* out, std::string_view t, std::string_view s, std::string_view found, size_t pos) {
    const size_t len = t.size();
    for (size_t i = 0; i < len;) {
        const char c = t[i];
        if (c != '$' || i + 1 >= len) {
            out->push_back(c);
            ++i;
            continue;
        }
        const char d = t[i + 1];
        if (d == '$') {
            out->push_back('$');
        } else if (d == '&') {
            out->append(found);
        } else if (d == '`') {
            out->append(s.substr(0, pos));
        } else if (d == '\'') {
            out->append(s.substr(pos + found.size()));
        } else {
            out->append(t.substr(i, 2));
        }
        i += 2;
    }
}

void ReplaceByText(ScriptValue& result, const ScriptValue& subject, const ScriptValue* searchValue,
                   const ScriptValue* replaceValue) {
    ScriptValue pattern;
    if (!ToText(searchValue, &pattern)) return;
    const char* s = TextOf(subject);
    const char* t = TextOf(pattern);
    const char* at = UTF8_FindString(s, t);
    if (at == nullptr) {
        ScriptValue_Copy(&result, &subject);
        ScriptValue_Clear(&pattern);
        return;
    }
    const std::string_view sv(s);
    const std::string_view found(t);
    const auto pos = static_cast<size_t>(at - s);
    // Mended: the result is built in storage that grows as needed; a fixed
    // 32768-byte buffer overflowed on long texts or expansions.
    std::string out(sv.substr(0, pos));
    if (IsFunctionValue(replaceValue)) {
        ScriptValue arguments[3];
        ScriptValue_Copy(&arguments[0], &pattern);
        arguments[1].setReal(static_cast<double>(pos));
        ScriptValue_Copy(&arguments[2], &subject);
        ScriptValue called;
        called.setUndefined();
        const int32_t status =
            JS_CallFunctionObject(GC_GetGlobalObject(), &called, replaceValue->obj, 3, arguments);
        for (ScriptValue& a : arguments) ScriptValue_Clear(&a);
        ScriptValue text;
        text.setUndefined();
        const bool ok = status != kJSThrowing && !JS_IsUnwinding() && ToText(&called, &text);
        ScriptValue_Clear(&called);
        if (!ok) {
            ScriptValue_Clear(&pattern);
            return;
        }
        out += TextOf(text);
        ScriptValue_Clear(&text);
    } else {
        ScriptValue templateText;
        if (!ToText(replaceValue, &templateText)) {
            ScriptValue_Clear(&pattern);
            return;
        }
        ExpandTextTemplate(&out, TextOf(templateText), sv, found, pos);
        ScriptValue_Clear(&templateText);
    }
    out.append(sv.substr(pos + found.size()));
    ScriptValue_MakeString(&result, out.c_str());
    ScriptValue_Clear(&pattern);
}

}  // namespace

void JS_StringProto_Split(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ScriptValue subject;
    if (!ThisTextForSplit(self, &subject)) return;
    int64_t limit = kNoLimit;
    if (!SplitLimit(argc, args, &limit)) {
        ScriptValue_Clear(&subject);
        return;
    }
    Pieces pieces(limit);
    const char* s = TextOf(subject);
    const ScriptValue* separator = Arg(argc, args, 0);
    if (argc < 1 || separator->is(K::Undefined)) {
        // The whole text, whatever the limit.
        Pieces whole(kNoLimit);
        whole.Add(s, std::strlen(s));
        whole.MakeArray(&result);
        ScriptValue_Clear(&subject);
        return;
    }
    DVObjectBase* regexp = JS_IsRegExpValue(separator) ? separator->obj : nullptr;
    ScriptValue r;
    r.setUndefined();
    if (regexp == nullptr && !ToText(separator, &r)) {
        ScriptValue_Clear(&subject);
        return;
    }
    if (limit != 0) {
        if (regexp != nullptr) {
            if (!JS_RegExp_Split(&pieces, regexp, subject)) {
                ScriptValue_Clear(&r);
                ScriptValue_Clear(&subject);
                return;
            }
        } else if (*s == 0) {
            if (*TextOf(r) != 0) pieces.Add(s, 0);
        } else {
            SplitByText(&pieces, s, TextOf(r));
        }
    }
    pieces.MakeArray(&result);
    ScriptValue_Clear(&r);
    ScriptValue_Clear(&subject);
}

void JS_StringProto_Replace(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ScriptValue subject;
    if (!ThisTextForSplit(self, &subject)) return;
    const ScriptValue* searchValue = Arg(argc, args, 0);
    const ScriptValue* replaceValue = Arg(argc, args, 1);
    if (JS_IsRegExpValue(searchValue)) {
        JS_RegExp_Replace(result, searchValue->obj, subject, replaceValue);
    } else {
        ReplaceByText(result, subject, searchValue, replaceValue);
    }
    ScriptValue_Clear(&subject);
}
