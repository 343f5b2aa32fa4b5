#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/timing.h"
#include "engine/js/builtin_objects/js_regexp.h"
#include "engine/js/js_function.h"
#include "engine/js/js_runtime.h"
#include "tests/js/regexp_test_support.h"

namespace js_string_split_replace_test {

using namespace valuetest;
using jstest::RegExpTest;
using Strings = std::vector<std::string>;

namespace {

// What a replacement function saw, one line per call: its arguments'
// texts (numbers as whole numbers) joined by '|'.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

std::string ArgumentText(const ScriptValue& v) {
    if (v.is(ValueKind::Real)) return std::to_string(static_cast<long long>(v.real));
    if (v.is(ValueKind::String)) return ScriptValue_Text(&v);
    return std::string("<") + ScriptValue_KindName(&v) + ">";
}

// Records its arguments and answers "<" + the first + ">".
void Recorder(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    std::string line;
    for (int i = 0; i < argc; ++i) line += (i ? "|" : "") + ArgumentText(args[i]);
    Calls().push_back(line);
    const std::string out = "<" + (argc > 0 ? ArgumentText(args[0]) : std::string()) + ">";
    ScriptValue_MakeString(&result, out.c_str());
}

void AnswersNumber(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(7); }

void Throws(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowRangeError("from the replacer"); }

void AnswersUndefined(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setUndefined(); }

class SplitReplace : public RegExpTest {
protected:
    void SetUp() override {
        RegExpTest::SetUp();
        Calls().clear();
    }
    static ScriptValue Function(JSBuiltin routine) { return ObjectValue(JS_MakeBuiltinFunction(routine, 0, false)); }
    ScriptValue Rx(const char* pattern, const char* flags = nullptr) const { return ObjectValue(RegExp(pattern, flags)); }
};

TEST_F(SplitReplace, SplitByText) {
    const double kNoArg = -12345;
    const struct {
        const char* subject;
        int argc;  // 0: no arguments, 1: separator, 2: separator and limit
        const char* separator;  // null: undefined
        double limit;
        Strings pieces;
    } cases[] = {
        {"a,b", 0, nullptr, kNoArg, {"a,b"}},
        {"a,b", 1, nullptr, kNoArg, {"a,b"}},
        {"a,b", 2, nullptr, 0, {"a,b"}},
        {"", 1, "", kNoArg, {}},
        {"", 1, ",", kNoArg, {""}},
        {"a,b,c", 1, ",", kNoArg, {"a", "b", "c"}},
        {"a,b,c", 2, ",", 2, {"a", "b"}},
        {"a,b,c", 2, ",", 0, {}},
        {"a,b,c", 2, ",", -1, {"a", "b", "c"}},
        {"a,b,c", 2, ",", NAN, {}},
        {"a,b,c", 2, ",", 4294967297.0, {"a"}},
        {"a,b,c", 2, ",", 2147483648.0, {"a", "b", "c"}},
        {"a,b,c", 2, ",", 1.9, {"a"}},
        {"abc", 1, "", kNoArg, {"a", "b", "c"}},
        {"abc", 2, "", 2, {"a", "b"}},
        {",a,,b,", 1, ",", kNoArg, {"", "a", "", "b", ""}},
        {"xabyabz", 1, "ab", kNoArg, {"x", "y", "z"}},
        {"abc", 1, "x", kNoArg, {"abc"}},
        {"abc", 1, "abc", kNoArg, {"", ""}},
        {"\xC3\xA9\xF0\x9F\x98\x80" "a", 1, "", kNoArg, {"\xC3\xA9", "\xF0\x9F\x98\x80", "a"}},
        {"\xC3\xA9-\xC3\xA9", 1, "-", kNoArg, {"\xC3\xA9", "\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        std::vector<ScriptValue> args;
        if (c.argc >= 1) args.push_back(c.separator ? Str(c.separator) : Undef());
        if (c.argc >= 2) args.push_back(Real(c.limit));
        ScriptValue r = CallString(c.subject, "split", args);
        EXPECT_FALSE(Threw()) << TakeThrown();
        ASSERT_TRUE(r.is(ValueKind::Object));
        EXPECT_STREQ(r.obj->className, "Array");
        EXPECT_EQ(Elements(r), c.pieces) << "'" << c.subject << "' by '" << (c.separator ? c.separator : "undefined")
                                         << "' limit " << c.limit;
    }
    // A number separator converts to its text; the limit converts too.
    EXPECT_EQ(Elements(CallString("a1b1c", "split", {Real(1), Str("2")})), (Strings{"a", "b"}));
}

TEST_F(SplitReplace, SplitByRegExp) {
    const struct {
        const char* subject;
        const char* pattern;
        double limit;  // negative: none
        Strings pieces;
    } cases[] = {
        {"a,b,", ",", -1, {"a", "b", ""}},
        {"ax-b", "x(-)", -1, {"a", "-", "b"}},
        {"a-b+c", "(-)|(\\+)", -1, {"a", "-", "b", "", "+", "c"}},
        {"a-b-c", "(-)", 2, {"a", "-"}},
        {"a-b-c", "(-)", 3, {"a", "-", "b"}},
        {"a1b22c", "\\d+", -1, {"a", "b", "c"}},
        {"ab", "(?:)", -1, {"a", "b"}},
        {"abc", "x", -1, {"abc"}},
        {"", "x", -1, {""}},
        {"", "(?:)", -1, {}},
        {"a b", "\\s*", -1, {"a", "b"}},
        {"aXbxc", "x", 0, {}},
        {"\xC3\xA9x\xC3\xA9", "x", -1, {"\xC3\xA9", "\xC3\xA9"}},
    };
    for (const auto& c : cases) {
        std::vector<ScriptValue> args{Rx(c.pattern)};
        if (c.limit >= 0) args.push_back(Real(c.limit));
        ScriptValue r = CallString(c.subject, "split", args);
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_EQ(Elements(r), c.pieces) << "'" << c.subject << "' by /" << c.pattern << "/ limit " << c.limit;
    }
    // Caseless flag applies; global and lastIndex play no part.
    ScriptValue rx = Rx("x", "gi");
    SetLastIndex(rx.obj, 3);
    EXPECT_EQ(Elements(CallString("aXbxc", "split", {rx})), (Strings{"a", "b", "c"}));
    EXPECT_EQ(Number(rx.obj, "lastIndex"), 3);
}

TEST_F(SplitReplace, SplitEndsAtALastingMatchError) {
    // /(.*)*x/ runs into PCRE's match limit at the first start; trying every
    // later start as well took minutes. The error counts as no match for
    // the rest of the text, at once.
    const std::string subject = std::string(2000, 'a') + "-";
    for (const double limit : {1.0, -1.0}) {
        std::vector<ScriptValue> args{Rx("(.*)*x")};
        if (limit >= 0) args.push_back(Real(limit));
        const int64_t start = Timing_Time();
        ScriptValue r = CallString(subject.c_str(), "split", args);
        EXPECT_LT(Timing_Time() - start, 1000000) << limit;
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_EQ(Elements(r), (Strings{subject})) << limit;
    }
}

TEST_F(SplitReplace, ReplaceWithTextPattern) {
    const struct {
        const char* subject;
        const char* search;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"abcabc", "b", "x", "axcabc"},
        {"abcabc", "b", "[$&]", "a[b]cabc"},
        {"abcd", "bc", "[$`]", "a[a]d"},
        {"abcd", "bc", "[$']", "a[d]d"},
        {"abc", "b", "$$", "a$c"},
        {"abc", "b", "$1$2", "a$1$2c"},
        {"abc", "b", "x$", "ax$c"},
        {"abc", "b", "$x", "a$xc"},
        {"abc", "", "-", "-abc"},
        {"", "", "-", ""},
        {"abc", "x", "-", "abc"},
        {"\xC3\xA9" "a\xC3\xA9", "\xC3\xA9", "e", "ea\xC3\xA9"},
        {"a.c", ".", "$&$&", "a..c"},
    };
    for (const auto& c : cases) {
        ScriptValue r = CallString(c.subject, "replace", {Str(c.search), Str(c.replacement)});
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_EQ(Text(r), c.result) << c.subject << " / " << c.search << " / " << c.replacement;
    }
    // A result beyond 32 KiB is built whole.
    std::string longTemplate;
    for (int i = 0; i < 20000; ++i) longTemplate += "$`";
    const std::string longResult = Text(CallString("xxby", "replace", {Str("b"), Str(longTemplate.c_str())}));
    EXPECT_EQ(longResult, "xx" + std::string(40000, 'x') + "y");

    // Values other than strings convert.
    EXPECT_EQ(Text(CallString("a1c", "replace", {Real(1), Real(5)})), "a5c");
    EXPECT_EQ(Text(CallString("abc", "replace", {Str("b"), Undef()})), "aundefinedc");
    EXPECT_EQ(Text(CallString("abc", "replace", {Undef(), Str("x")})), "abc");

    // A function gets (match, byte offset, subject) with this the global object.
    ScriptValue r = CallString("\xC3\xA9xyx", "replace", {Str("x"), Function(Recorder)});
    EXPECT_EQ(Text(r), "\xC3\xA9<x>yx");
    EXPECT_EQ(Calls(), (Strings{"x|2|\xC3\xA9xyx"}));
    EXPECT_EQ(Text(CallString("abc", "replace", {Str("b"), Function(AnswersNumber)})), "a7c");
    EXPECT_EQ(Text(CallString("abc", "replace", {Str("b"), Function(AnswersUndefined)})), "aundefinedc");
    CallString("abc", "replace", {Str("b"), Function(Throws)});
    EXPECT_EQ(TakeThrown(), "RangeError: from the replacer");
}

TEST_F(SplitReplace, ReplaceWithRegExpTemplate) {
    const struct {
        const char* subject;
        const char* pattern;
        const char* flags;
        const char* replacement;
        const char* result;
    } cases[] = {
        {"abcb", "b", nullptr, "x", "axcb"},
        {"abcb", "b", "g", "x", "axcx"},
        {"abcb", "B", "gi", "x", "axcx"},
        {"a1b2", "(\\w)(\\d)", "g", "$2$1", "1a2b"},
        {"a1b2", "(\\w)(\\d)", "g", "[$&]", "[a1][b2]"},
        {"abcd", "bc", nullptr, "[$`|$']", "a[a|d]d"},
        {"abcd", "(b)(c)", nullptr, "$0", "abcd"},
        {"abcd", "(b)(c)", nullptr, "[$5]", "a[]d"},
        {"abcd", "(b)(x)?", nullptr, "[$2]", "a[]cd"},
        {"abc", "b", nullptr, "$$-$x-$", "a$-$x-$c"},
        {"abcdefghijk", "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", nullptr, "$10$1", "jak"},
        {"abc", "(a)(b)", nullptr, "$10", "a0c"},
        {"abc", "x", nullptr, "-", "abc"},
        {"abc", "x", "g", "-", "abc"},
        {"ab", "x*", "g", "-", "-a-b-"},
        {"aab", "a*", "g", "X", "XXbX"},
        {"", "x*", "g", "-", "-"},
        {"\xC3\xA9x", "x", nullptr, "[$`]", "\xC3\xA9[\xC3\xA9]"},
    };
    for (const auto& c : cases) {
        ScriptValue r = CallString(c.subject, "replace", {Rx(c.pattern, c.flags), Str(c.replacement)});
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_EQ(Text(r), c.result) << c.subject << " /" << c.pattern << "/ " << c.replacement;
    }

    // Only the first 100 matches of a global replace are replaced.
    const std::string many(150, 'a');
    const std::string expected = std::string(100, 'b') + std::string(50, 'a');
    EXPECT_EQ(Text(CallString(many.c_str(), "replace", {Rx("a", "g"), Str("b")})), expected);

    // lastIndex: past the match without g, 0 after a global run.
    ScriptValue once = Rx("b");
    CallString("abcb", "replace", {once, Str("x")});
    EXPECT_EQ(Number(once.obj, "lastIndex"), 2);
    ScriptValue all = Rx("b", "g");
    SetLastIndex(all.obj, 3);
    EXPECT_EQ(Text(CallString("abcb", "replace", {all, Str("x")})), "axcx") << "starts at 0 whatever lastIndex";
    EXPECT_EQ(Number(all.obj, "lastIndex"), 0);

    // A template value that is undefined cannot be added to a string.
    ErrorCapture errors;
    CallString("abc", "replace", {Rx("b"), Undef()});
    EXPECT_EQ(errors.joined(), "unable to add undefined to a string");
}

TEST_F(SplitReplace, ReplaceWithRegExpFunction) {
    ScriptValue r = CallString("\xC3\xA9xy x", "replace", {Rx("(x)(y)?", "g"), Function(Recorder)});
    EXPECT_FALSE(Threw()) << TakeThrown();
    EXPECT_EQ(Text(r), "\xC3\xA9<xy> <x>");
    EXPECT_EQ(Calls(), (Strings{"xy|x|y|2|\xC3\xA9xy x", "x|x|5|\xC3\xA9xy x"}));

    Calls().clear();
    EXPECT_EQ(Text(CallString("aXa", "replace", {Rx("a"), Function(Recorder)})), "<a>Xa");
    EXPECT_EQ(Calls(), (Strings{"a|0|aXa"}));
    EXPECT_EQ(Text(CallString("ab", "replace", {Rx("b"), Function(AnswersNumber)})), "a7");

    // An exception from the function propagates.
    CallString("abc", "replace", {Rx("b", "g"), Function(Throws)});
    EXPECT_EQ(TakeThrown(), "RangeError: from the replacer");

    // A function answering undefined cannot be added to a string.
    ErrorCapture errors;
    CallString("abc", "replace", {Rx("b"), Function(AnswersUndefined)});
    EXPECT_EQ(errors.joined(), "unable to add undefined to a string");
}

}  // namespace
}  // namespace js_string_split_replace_test
