#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/js/builtin_objects/js_regexp.h"
#include "engine/js/js_function.h"
#include "engine/js/js_runtime.h"
#include "tests/capture_console.h"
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
        // Every group of the pattern is inserted, empty where it took no part.
        {"a-b+c", "(-)|(\\+)", -1, {"a", "-", "", "b", "", "+", "c"}},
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
    // the rest of the text, at once: one search. (The x on a line of its
    // own is never reached, but the text holds the x every match needs.)
    const std::string subject = std::string(2000, 'a') + "-\nx";
    for (const double limit : {1.0, -1.0}) {
        std::vector<ScriptValue> args{Rx("(.*)*x")};
        if (limit >= 0) args.push_back(Real(limit));
        const uint64_t before = JS_RegExp_ExecCounts().runs;
        ScriptValue r = CallString(subject.c_str(), "split", args);
        EXPECT_EQ(JS_RegExp_ExecCounts().runs - before, 1u) << limit;
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_EQ(Elements(r), (Strings{subject})) << limit;
    }
}

// 40 capturing groups: more than the match vector holds, so a match counts
// as none in split.
std::string FortyGroups(const char* tail) {
    std::string pattern;
    for (int i = 0; i < 40; ++i) pattern += "()";
    return pattern + tail;
}

TEST_F(SplitReplace, SplitSearchesTheTextOnceWhenNothingMoreMatches) {
    // A search that finds nothing has tried every later start too; searching
    // again from each of them made a long text without a separator cost
    // time growing with the square of its length.
    const std::string plain(10000, 'a');
    const struct {
        std::string subject;
        std::string pattern;
        Strings pieces;
        uint64_t mostRuns;
    } cases[] = {
        {plain, ",", {plain}, 1},
        // An empty match where the first piece starts, then nothing.
        {plain, "(?<![\\s\\S])", {plain}, 2},
        // A match the vector cannot hold, found again from every start
        // before it.
        {plain + ",", FortyGroups(","), {plain + ","}, 1},
        // Pieces, then a rest without separator.
        {"x," + plain, ",", {"x", plain}, 2},
        {"x," + plain + ",y", ",", {"x", plain, "y"}, 3},
    };
    for (const auto& c : cases) {
        const uint64_t before = JS_RegExp_ExecCounts().runs;
        ScriptValue r = CallString(c.subject.c_str(), "split", {Rx(c.pattern.c_str())});
        EXPECT_LE(JS_RegExp_ExecCounts().runs - before, c.mostRuns) << "/" << c.pattern << "/";
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_EQ(Elements(r), c.pieces) << "/" << c.pattern << "/";
    }
}

TEST_F(SplitReplace, MatchingSearchesTheTextOnceWhenNothingMatches) {
    // exec, test, match, search and replace share the matching loop, which
    // searched again from every start after a search that found nothing.
    const std::string subject(10000, 'a');
    const struct {
        const char* method;
        const char* flags;
    } calls[] = {{"match", nullptr}, {"match", "g"}, {"search", nullptr}, {"replace", nullptr}, {"replace", "g"}};
    for (const auto& c : calls) {
        const uint64_t before = JS_RegExp_ExecCounts().runs;
        std::vector<ScriptValue> args{Rx(",", c.flags)};
        if (std::string(c.method) == "replace") args.push_back(Str("-"));
        ScriptValue r = CallString(subject.c_str(), c.method, args);
        EXPECT_EQ(JS_RegExp_ExecCounts().runs - before, 1u) << c.method << " " << (c.flags ? c.flags : "");
        EXPECT_FALSE(Threw()) << TakeThrown();
        const std::string method = c.method;
        if (method == "search") {
            EXPECT_EQ(r.real, -1);
        } else if (method == "replace") {
            EXPECT_EQ(Text(r), subject);
        } else {
            EXPECT_TRUE(r.is(ValueKind::Null));
        }
    }
    ScriptValue rx = Rx(",");
    const uint64_t before = JS_RegExp_ExecCounts().runs;
    Call(rx.obj, "exec", {Str(subject.c_str())});
    Call(rx.obj, "test", {Str(subject.c_str())});
    EXPECT_EQ(JS_RegExp_ExecCounts().runs - before, 2u);
}

TEST_F(SplitReplace, SplitStepsPastAStartInsideACharacter) {
    // In UTF-8 mode a search cannot start inside a character; that start is
    // passed over, not taken as the end of the split. Invalid UTF-8 in the
    // text fails every search alike and does end it.
    const struct {
        const char* subject;
        const char* pattern;
        Strings pieces;
    } cases[] = {
        {"\xC3\xA9\xC3\xA9", "(*UTF8)(?:)", {"\xC3\xA9", "\xC3\xA9"}},
        {"a\xE2\x82\xAC-", "(*UTF8)(?:)", {"a", "\xE2\x82\xAC", "-"}},
        {"\xC3\xA9", "(*UTF8)(?:)", {"\xC3\xA9"}},
        {"\xC3\xA9-\xC3\xA9", "(*UTF8)-", {"\xC3\xA9", "\xC3\xA9"}},
        {"a\xFF-", "(*UTF8)(?:)", {"a\xFF-"}},
    };
    for (const auto& c : cases) {
        ScriptValue r = CallString(c.subject, "split", {Rx(c.pattern)});
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_EQ(Elements(r), c.pieces) << "/" << c.pattern << "/ on " << c.subject;
    }
}

TEST_F(SplitReplace, SearchesSavedGiveTheAnswersOfSearchingFromEveryStart) {
    // Patterns whose outcome depends on where a search begins (\G, the
    // verbs that end or move a search, \K moving a match's start) against
    // plain loops that search afresh from every start.
    const char* const patterns[] = {
        "\\Gx",
        "\\Gb|c",
        "(?!\\G)a",
        "x(*COMMIT)y",
        "a(*COMMIT)b|c",
        "a+(*SKIP)b|a",
        "xa(*SKIP)(*F)|a|b",
        "a\\Kb",
        "(?=ab\\K)",
        "(?<=a)",
        "(?<![\\s\\S])",
        "(*UTF8)\\G(?:)",
        "b*",
        "(?:)",
        "(?=a\\K)|b",
        "X....(*SKIP)(*F)|Ya(*SKIP)(*F)|a",
        "a(*SKIP)(*FAIL)|b",
        "aa(*SKIP)(*F)|a|(?=b)",
        "(*SKIP)b|\\b",
        "a(*MARK:m)b(*SKIP:m)(*F)|b|$",
        "b(*COMMIT)c|a(*SKIP)(*F)|b",
        "(?<=a\\K)b(*SKIP)(*F)|a",
        "(*UTF8)\\W(*SKIP)(*F)|x|(?:)",
    };
    const char* const subjects[] = {
        "axbx", "aab", "xyaxy", "acab", "aaab", "xab", "abab", "ba", "", "\xC3\xA9x\xC3\xA9", "bbcbb", "XYaca"};
    for (const char* pattern : patterns) {
        jstest::NaiveSearch naive(pattern);
        ASSERT_TRUE(naive.compiled()) << pattern;
        for (const char* subject : subjects) {
            EXPECT_EQ(Elements(CallString(subject, "split", {Rx(pattern)})), naive.Split(subject))
                << "/" << pattern << "/ splitting '" << subject << "'";
            EXPECT_EQ(CallString(subject, "search", {Rx(pattern)}).real, naive.Search(subject))
                << "/" << pattern << "/ searching '" << subject << "'";
            const ScriptValue all = CallString(subject, "match", {Rx(pattern, "g")});
            EXPECT_EQ(all.is(ValueKind::Null) ? Strings{} : Elements(all), naive.MatchAll(subject))
                << "/" << pattern << "/g matching '" << subject << "'";
            EXPECT_FALSE(Threw()) << TakeThrown();
        }
    }
    // Two that stopping at the first search that finds nothing gets wrong,
    // and one that trying each later start on its own gets wrong: the search
    // from 1 jumps over the "a" at 2.
    EXPECT_EQ(Elements(CallString("axbx", "split", {Rx("\\Gx")})), (Strings{"a", "b", ""}));
    EXPECT_EQ(CallString("acab", "search", {Rx("a(*COMMIT)b")}).real, 2);
    EXPECT_EQ(Elements(CallString("XYaca", "split", {Rx("X....(*SKIP)(*F)|Ya(*SKIP)(*F)|a")})), (Strings{"XYac", ""}));
}

// One call of a method with a new RegExp: exec, match, search, split, or
// replace by the template `replacement`.
struct MethodCase {
    const char* subject;
    const char* pattern;
    const char* flags;
    const char* method;
    const char* replacement;
    const char* outcome;
};

class MethodCases : public SplitReplace {
protected:
    // What a call gave, as one line: an array's elements quoted (followed by
    // @index where it has an index, as exec's have), a number, a text, or
    // null.
    static std::string Outcome(const ScriptValue& r) {
        if (r.is(ValueKind::Null)) return "null";
        if (r.is(ValueKind::Real)) return std::to_string(static_cast<long long>(r.real));
        if (r.is(ValueKind::String)) return ScriptValue_Text(&r);
        if (!r.is(ValueKind::Object)) return std::string("<") + ScriptValue_KindName(&r) + ">";
        std::string out = "[";
        const Strings elements = Elements(r);
        for (size_t i = 0; i < elements.size(); ++i) out += (i ? ",'" : "'") + elements[i] + "'";
        out += "]";
        const ScriptValue index = Get(r.obj, "index");
        if (index.is(ValueKind::Real)) out += "@" + std::to_string(static_cast<long long>(index.real));
        return out;
    }
    std::string Run(const MethodCase& c) {
        const std::string method = c.method;
        ScriptValue rx = Rx(c.pattern, c.flags);
        ScriptValue r;
        if (method == "exec") {
            r = Call(rx.obj, "exec", {Str(c.subject)});
        } else if (method == "replace") {
            r = CallString(c.subject, "replace", {rx, Str(c.replacement)});
        } else {
            r = CallString(c.subject, c.method, {rx});
        }
        return Outcome(r);
    }
    void RunAll(const std::vector<MethodCase>& cases) {
        for (const MethodCase& c : cases) {
            test_support::CaptureConsole console;
            tagIConsole* saved = MainConsole;
            MainConsole = &console;
            const std::string outcome = Run(c);
            MainConsole = saved;
            EXPECT_FALSE(Threw()) << TakeThrown();
            EXPECT_EQ(outcome, c.outcome)
                << "'" << c.subject << "'." << c.method << "(/" << c.pattern << "/" << (c.flags ? c.flags : "") << ")";
            EXPECT_EQ(console.text, "") << "/" << c.pattern << "/ " << c.method;
        }
    }
};

TEST_F(MethodCases, MatchesThatBeginAfterTheirEnd) {
    // \K inside a lookahead makes PCRE report a match that begins after its
    // end (/(?=a\K)/ on "a": 1 to 0); group texts were copied by that
    // length: replace crashed, match aborted in malloc, and a start before
    // the search began (\K in a lookbehind) cut a split piece of length -1.
    // Such a match is the empty match at its end, beginning no earlier
    // than its search.
    RunAll({
        {"a", "(?=a\\K)", nullptr, "replace", "[$`|$&|$']", "[||a]a"},
        {"ab", "(?=ab\\K)", nullptr, "replace", "[$`|$&|$']", "[||ab]ab"},
        {"ab", "(?=ab\\K)", "g", "replace", "X", "Xab"},
        {"xa", "x(?=a\\K)", nullptr, "replace", "[$`|$&|$']", "x[x||a]a"},
        {"a", "(?=a\\K)", nullptr, "match", nullptr, "['']@0"},
        {"a", "(?=a\\K)", "g", "match", nullptr, "['']"},
        {"a", "(?=(a)\\K)", nullptr, "exec", nullptr, "['','a']@0"},
        {"a", "(?=a\\K)", nullptr, "search", nullptr, "0"},
        {"a", "(?=a\\K)", nullptr, "split", nullptr, "['a']"},
        {"xa", "x(?=a\\K)", nullptr, "split", nullptr, "['x','a']"},
        {"abc", "(?<=\\K.).", nullptr, "split", nullptr, "['','','']"},
        {"abc", "(?<=\\K.).", "g", "replace", "[$`|$&|$']", "[|ab|c][ab|c|]"},
        {"abc", "(?<=\\K.).", "g", "match", nullptr, "['ab','c']"},
    });
    // A replacement function is handed the empty match and its offset.
    EXPECT_EQ(Text(CallString("ab", "replace", {Rx("(?=a(b)\\K)"), Function(Recorder)})), "<>ab");
    EXPECT_EQ(Calls(), (Strings{"|b|0|ab"}));
}

TEST_F(MethodCases, EveryEmptyMatchIsSteppedPast) {
    // A global replace or match moved on by one only past an empty match
    // where its search began; one found further on was found again by the
    // next search and listed twice ("1,,234,,567").
    RunAll({
        {"1234567", "\\B(?=(\\d{3})+$)", "g", "replace", ",", "1,234,567"},
        {"ab", "$", "g", "replace", "-", "ab-"},
        {"ab cd", "\\b", "g", "replace", "|", "|ab| |cd|"},
        {"baa", "a*", "g", "replace", "-", "-b--"},
        {"ab", "(?=b)", "g", "match", nullptr, "['']"},
        {"ab", "$", "g", "match", nullptr, "['']"},
        {"ab cd", "\\b", "g", "match", nullptr, "['','','','']"},
        {"baa", "a*", "g", "match", nullptr, "['','aa','']"},
        // split already stepped past them (its last piece after a match at
        // the end is the empty text).
        {"ab cd", "\\b", nullptr, "split", nullptr, "['ab',' ','cd','']"},
        {"ab", "(?=b)", nullptr, "split", nullptr, "['a','b']"},
        {"ab", "$", nullptr, "split", nullptr, "['ab','']"},
    });
    EXPECT_EQ(Text(CallString("ab", "replace", {Rx("$", "g"), Function(Recorder)})), "ab<>");
    EXPECT_EQ(Calls(), (Strings{"|2|ab"}));
}

TEST_F(MethodCases, UTF8ModeStepsOverStartsInsideACharacter) {
    // replace, match, exec and search stopped at a start inside a character
    // and wrote "unkown error"; they step over it as split does.
    RunAll({
        {"\xC3\xA9\xC3\xA9", "(*UTF8)", "g", "replace", "-", "-\xC3\xA9-\xC3\xA9-"},
        {"\xC3\xA9\xC3\xA9", "(*UTF8)", "g", "match", nullptr, "['','','']"},
        {"a\xE2\x82\xAC", "(*UTF8)(?:)", "g", "replace", "-", "-a-\xE2\x82\xAC-"},
        {"\xC3\xA9x", "(*UTF8)\\Gx", nullptr, "search", nullptr, "2"},
    });
    // exec from a lastIndex inside a character.
    ScriptValue rx = Rx("(*UTF8).", "g");
    SetLastIndex(rx.obj, 1);
    EXPECT_EQ(Outcome(Call(rx.obj, "exec",
                           {Str("\xC3\xA9"
                                "a")})),
              "['a']@2");
    EXPECT_EQ(Number(rx.obj, "lastIndex"), 3);
}

TEST_F(SplitReplace, UTF8ModeChecksTheTextOncePerCall) {
    // Every search checked the whole text as UTF-8 again: a split of 40,000
    // characters took 27 s. One check a call now, whatever the searches.
    std::string accents;
    for (int i = 0; i < 2000; ++i) accents += "\xC3\xA9,";
    const struct {
        const char* method;
        const char* pattern;
        const char* flags;
        size_t elements;  // of the array answered; 0 for replace
    } calls[] = {
        {"split", "(*UTF8)", nullptr, 4000}, {"split", "(*UTF8),", nullptr, 2001}, {"replace", "(*UTF8),", "g", 0},
        {"replace", "(*UTF8)", "g", 0},      {"match", "(*UTF8),", "g", 2000},
    };
    for (const auto& c : calls) {
        std::vector<ScriptValue> args{Rx(c.pattern, c.flags)};
        if (std::string(c.method) == "replace") args.push_back(Str("-"));
        const RegExpExecCounts before = JS_RegExp_ExecCounts();
        ScriptValue r = CallString(accents.c_str(), c.method, args);
        EXPECT_EQ(JS_RegExp_ExecCounts().utf8Checks - before.utf8Checks, 1u) << c.method << " /" << c.pattern << "/";
        EXPECT_GT(JS_RegExp_ExecCounts().runs - before.runs, 1u) << c.method << " /" << c.pattern << "/";
        EXPECT_FALSE(Threw()) << TakeThrown();
        if (c.elements > 0) {
            EXPECT_EQ(Elements(r).size(), c.elements) << c.method << " /" << c.pattern << "/";
        }
    }
    EXPECT_EQ(Text(CallString("\xC3\xA9,\xC3\xA9,", "replace", {Rx("(*UTF8),", "g"), Str("-")})), "\xC3\xA9-\xC3\xA9-");

    // A text that is no valid UTF-8 fails its check once: no match, one
    // console line where the matching loop meets it.
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    const RegExpExecCounts before = JS_RegExp_ExecCounts();
    ScriptValue replaced = CallString("a\xFF-b-", "replace", {Rx("(*UTF8)-", "g"), Str("+")});
    ScriptValue pieces = CallString("a\xFF-b-", "split", {Rx("(*UTF8)-")});
    MainConsole = saved;
    EXPECT_EQ(JS_RegExp_ExecCounts().runs - before.runs, 2u);
    EXPECT_EQ(Text(replaced), "a\xFF-b-");
    EXPECT_EQ(Elements(pieces), (Strings{"a\xFF-b-"}));
    EXPECT_EQ(console.text, "unknown error\n");
}

TEST_F(SplitReplace, SkipPatternsTryEachStartOnce) {
    // With (*SKIP) every start was searched afresh, each search over the
    // rest of the text: split by /a(*SKIP)(*FAIL)|,/ took 131 s at 100,000
    // characters. The searches follow the starts PCRE tries, and each start
    // is tried once a call.
    const std::string letters(20000, 'a');
    std::string fields;
    for (int i = 0; i < 2000; ++i) fields += "aaaa,";
    const Strings fieldPieces = [] {
        Strings out(2000, "aaaa");
        out.emplace_back();
        return out;
    }();
    Strings fieldPieces3(2000, "aaa");
    fieldPieces3.emplace_back();
    const struct {
        const std::string* subject;
        const char* pattern;
        Strings pieces;
        uint64_t mostRuns;
    } cases[] = {
        {&letters, "a(*SKIP)(*FAIL)|,", {letters}, 1},
        {&fields, "a(*SKIP)(*FAIL)|,", fieldPieces, 2001},
        {&letters, "x(*SKIP)(*FAIL)|,", {letters}, 1},
        {&fields, "aaa(*SKIP)(*FAIL)|a,", fieldPieces3, 2001},
    };
    for (const auto& c : cases) {
        const uint64_t before = JS_RegExp_ExecCounts().runs;
        ScriptValue r = CallString(c.subject->c_str(), "split", {Rx(c.pattern)});
        EXPECT_LE(JS_RegExp_ExecCounts().runs - before, c.mostRuns) << "/" << c.pattern << "/";
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_EQ(Elements(r), c.pieces) << "/" << c.pattern << "/";
    }
    // The matching loop of replace, match and search.
    uint64_t before = JS_RegExp_ExecCounts().runs;
    EXPECT_EQ(CallString(letters.c_str(), "search", {Rx("a(*SKIP)(*FAIL)|,")}).real, -1);
    EXPECT_EQ(Text(CallString(letters.c_str(), "replace", {Rx("a(*SKIP)(*FAIL)|,", "g"), Str("-")})), letters);
    // (One search each, and one from the end of the text, which no search
    // before tried.)
    EXPECT_LE(JS_RegExp_ExecCounts().runs - before, 4u);
    before = JS_RegExp_ExecCounts().runs;
    ScriptValue matched = CallString(fields.c_str(), "match", {Rx("a(*SKIP)(*FAIL)|,", "g")});
    EXPECT_EQ(Elements(matched), Strings(2000, ","));
    std::string dashed;
    for (int i = 0; i < 2000; ++i) dashed += "aaaa-";
    EXPECT_EQ(Text(CallString(fields.c_str(), "replace", {Rx("a(*SKIP)(*FAIL)|,", "g"), Str("-")})).substr(0, 500),
              dashed.substr(0, 500));
    EXPECT_LE(JS_RegExp_ExecCounts().runs - before, 2u * 2001);
}

TEST_F(SplitReplace, DeepBacktrackingRunsOnALargeStack) {
    // /(a|b)*c/ recurses in PCRE twice a letter. The recursion cap that kept
    // the stack from overflowing made a long subject answer "no match" (and
    // write "unkown error"): such a search runs again on a thread with a
    // large stack, and matches over 100,000 characters.
    std::string subject;
    for (int i = 0; i < 50000; ++i) subject += "ab";
    subject += 'c';
    // Well past what a search takes of its caller's stack (some 8,000
    // letters).
    const std::string shorter = subject.substr(subject.size() - 30001);
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    uint64_t before = JS_RegExp_ExecCounts().deepRuns;
    const ScriptValue matched = CallString(subject.c_str(), "match", {Rx("(a|b)*c")});
    const ScriptValue found = CallString(shorter.c_str(), "search", {Rx("(a|b)*c")});
    const ScriptValue pieces = CallString(shorter.c_str(), "split", {Rx("(a|b)*c")});
    const ScriptValue replaced = CallString(shorter.c_str(), "replace", {Rx("(a|b)*c", "g"), Str("-")});
    const ScriptValue tested = Call(Rx("(a|b)*c").obj, "test", {Str(shorter.c_str())});
    MainConsole = saved;
    EXPECT_FALSE(Threw()) << TakeThrown();
    EXPECT_GE(JS_RegExp_ExecCounts().deepRuns - before, 5u);
    EXPECT_EQ(Elements(matched), (Strings{subject, "b"}));
    EXPECT_EQ(found.real, 0);
    EXPECT_EQ(Elements(pieces), (Strings{"", "b", ""}));
    EXPECT_EQ(Text(replaced), "-");
    EXPECT_TRUE(tested.is(ValueKind::Bool) && tested.real != 0);
    EXPECT_EQ(console.text, "");

    // Ordinary searches never start the thread.
    before = JS_RegExp_ExecCounts().deepRuns;
    EXPECT_EQ(Elements(CallString("ababc", "match", {Rx("(a|b)*c")})), (Strings{"ababc", "b"}));
    EXPECT_EQ(JS_RegExp_ExecCounts().deepRuns, before);

    // A search that needs more than even that stack (here: more than the
    // pattern's own recursion limit) throws RangeError in every method.
    const std::string deep = subject.substr(subject.size() - 2001);
    const char* limited = "(*LIMIT_RECURSION=1000)(a|b)*c";
    const struct {
        const char* method;
        const char* flags;
    } calls[] = {{"match", nullptr},   {"match", "g"},   {"search", nullptr}, {"split", nullptr},
                 {"replace", nullptr}, {"replace", "g"}, {"exec", nullptr},   {"test", nullptr}};
    for (const auto& c : calls) {
        const std::string method = c.method;
        ScriptValue rx = Rx(limited, c.flags);
        if (method == "exec" || method == "test") {
            Call(rx.obj, c.method, {Str(deep.c_str())});
        } else if (method == "replace") {
            CallString(deep.c_str(), "replace", {rx, Str("-")});
        } else {
            CallString(deep.c_str(), c.method, {rx});
        }
        EXPECT_EQ(TakeThrown(), "RangeError: RegExp match needs more stack than is available")
            << c.method << " " << (c.flags ? c.flags : "");
    }
}

// The searches of one call: on the large stack when they go deep, and the
// answers they must give.
class DeepSearches : public SplitReplace {
protected:
    void TearDown() override {
        JS_RegExp_SetCallerStack(0);
        SplitReplace::TearDown();
    }
    // The matches of `while (rx.exec(text))` over a new string value of
    // `text`: how many, and the offsets of the first three.
    std::pair<int, std::string> ExecLoop(DVObjectBase* rx, const std::string& text) {
        valuetest::Held held(Str(text.c_str()));
        const auto found = RegExpTest::ExecLoop(rx, *held.get());
        std::string offsets;
        for (size_t i = 0; i < found.size() && i < 3; ++i)
            offsets += std::to_string(static_cast<long long>(found[i].first)) + ",";
        return {static_cast<int>(found.size()), offsets};
    }
};

TEST_F(DeepSearches, SearchesThatFindNothingAnswerSo) {
    // Once a search went deep, the rest of its call ran on the large stack
    // under one cap of 4,000,000 steps, and ordinary backtracking ran past
    // it: "a".repeat(12000).search(/(a|b)*c/) threw RangeError after 0.2 s
    // where it should answer -1. Every match of /(a|b)*c/ holds a c; a text
    // without one from a start on is answered without a search.
    const std::string letters(12000, 'a');
    std::string pairs;
    for (int i = 0; i < 100000; ++i) pairs += "ab";
    pairs += 'x';
    const RegExpExecCounts before = JS_RegExp_ExecCounts();
    EXPECT_EQ(CallString(letters.c_str(), "search", {Rx("(a|b)*c")}).real, -1);
    EXPECT_EQ(CallString(pairs.c_str(), "search", {Rx("(a|b)*c")}).real, -1);
    EXPECT_EQ(CallString(letters.c_str(), "search", {Rx("(a(*COMMIT)|b)*c")}).real, -1);
    EXPECT_TRUE(CallString(letters.c_str(), "match", {Rx("(a|b)*c")}).is(ValueKind::Null));
    EXPECT_TRUE(CallString(pairs.c_str(), "match", {Rx("(a|b)*C", "gi")}).is(ValueKind::Null));
    EXPECT_EQ(Elements(CallString(letters.c_str(), "split", {Rx("(a|b)*c")})), (Strings{letters}));
    EXPECT_EQ(Text(CallString(letters.c_str(), "replace", {Rx("(a|b)*c", "g"), Str("-")})), letters);
    EXPECT_TRUE(Call(Rx("(a|b)*c").obj, "exec", {Str(letters.c_str())}).is(ValueKind::Null));
    EXPECT_FALSE(Threw()) << TakeThrown();
    EXPECT_EQ(JS_RegExp_ExecCounts().runs, before.runs);
    EXPECT_EQ(JS_RegExp_ExecCounts().deepRuns, before.deepRuns);
    // Either case of a letter may stand for it in a caseless pattern.
    EXPECT_EQ(CallString((letters + "C").c_str(), "search", {Rx("(a|b)*c", "i")}).real, 0);
    EXPECT_EQ(CallString("abC", "search", {Rx("(a|b)*c")}).real, -1);

    // Without such a character the searches run, and their work, however
    // large, is limited only as PCRE limits each start: with a caller's
    // stack of 512 KB these go deep at once and try every start, each
    // through the rest of the text.
    JS_RegExp_SetCallerStack(512 * 1024);
    const std::string shorter(4000, 'a');
    const RegExpExecCounts deep = JS_RegExp_ExecCounts();
    EXPECT_EQ(CallString(shorter.c_str(), "search", {Rx("(a|b)*(c|d)")}).real, -1);
    EXPECT_TRUE(CallString(shorter.c_str(), "match", {Rx("(a|b)*(c|d)", "g")}).is(ValueKind::Null));
    EXPECT_EQ(CallString((shorter + "d").c_str(), "search", {Rx("(a|b)*(c|d)")}).real, 0);
    EXPECT_FALSE(Threw()) << TakeThrown();
    EXPECT_GE(JS_RegExp_ExecCounts().deepRuns - deep.deepRuns, 3u);
}

TEST_F(DeepSearches, OneDeepMatchLeavesTheOtherSearchesOfItsCallOnTheCallersStack) {
    // After one search of a call went deep, every later one ran on the
    // large-stack thread and drew on one budget: a global match over a
    // 20,000-character quoted literal and 600,000 short ones threw after
    // 12 s. Each search goes to the large stack only when it needs to.
    JS_RegExp_SetCallerStack(1024 * 1024);
    const char* quoted = "\"(?:[^\"\\\\]|\\\\.)*\"";
    std::string text = "\"" + std::string(20000, 'x') + "\"";
    for (int i = 0; i < 3000; ++i) text += " \"b\"";
    const struct {
        const char* method;
        const char* flags;
    } calls[] = {{"match", "g"}, {"replace", "g"}, {"split", nullptr}, {"search", nullptr}, {"exec", "g"}};
    for (const auto& c : calls) {
        const std::string method = c.method;
        const RegExpExecCounts before = JS_RegExp_ExecCounts();
        ScriptValue rx = Rx(quoted, c.flags);
        if (method == "match") {
            EXPECT_EQ(Elements(CallString(text.c_str(), "match", {rx})).size(), 3001u);
        } else if (method == "replace") {
            std::string expected = "-";
            for (int i = 0; i < 3000; ++i) expected += " -";
            EXPECT_EQ(Text(CallString(text.c_str(), "replace", {rx, Str("-")})), expected);
        } else if (method == "split") {
            const Strings pieces = Elements(CallString(text.c_str(), "split", {rx}));
            ASSERT_EQ(pieces.size(), 3002u);
            EXPECT_EQ(pieces[1], " ");
        } else if (method == "search") {
            EXPECT_EQ(CallString(text.c_str(), "search", {rx}).real, 0);
        } else {
            EXPECT_EQ(ExecLoop(rx.obj, text), std::make_pair(3001, std::string("0,20003,20007,")));
        }
        EXPECT_FALSE(Threw()) << c.method << ": " << TakeThrown();
        EXPECT_EQ(JS_RegExp_ExecCounts().deepRuns - before.deepRuns, 1u) << c.method;
        EXPECT_LE(JS_RegExp_ExecCounts().runs - before.runs, 3003u) << c.method;
    }
}

TEST_F(DeepSearches, ExecLoopsPayForWhatTheyFind) {
    // With (*SKIP) every exec compiled the pattern again with callouts and
    // made room for an answer at every start of the text; in UTF-8 mode
    // every exec checked the whole text again. A loop over a text grew with
    // the square of its length.
    std::string fields;
    for (int i = 0; i < 1000; ++i) fields += "aaaa,";
    RegExpExecCounts before = JS_RegExp_ExecCounts();
    const ScriptValue skip = Rx("a(*SKIP)(*FAIL)|,", "g");
    EXPECT_EQ(ExecLoop(skip.obj, fields), std::make_pair(1000, std::string("4,9,14,")));
    EXPECT_EQ(ExecLoop(skip.obj, fields).first, 1000);
    EXPECT_EQ(JS_RegExp_ExecCounts().calloutCopies - before.calloutCopies, 1u);
    EXPECT_LE(JS_RegExp_ExecCounts().startSlots - before.startSlots, 2 * 2 * fields.size());
    EXPECT_LE(JS_RegExp_ExecCounts().runs - before.runs, 2u * 1001);

    std::string accents;
    for (int i = 0; i < 1000; ++i) accents += "\xC3\xA9,";
    before = JS_RegExp_ExecCounts();
    const ScriptValue utf8 = Rx("(*UTF8),", "g");
    valuetest::Held held(Str(accents.c_str()));
    EXPECT_EQ(ExecLoop(utf8.obj, accents).first, 1000);
    // The string remembers its check: a loop over another value of the same
    // text checks that one once too, and test over the first checks nothing.
    ScriptValue copy = ScriptValue::Undefined();
    ScriptValue_Copy(&copy, held.get());
    EXPECT_TRUE(Call(Rx("(*UTF8)\xC3\xA9,").obj, "test", {copy}).real != 0);
    EXPECT_EQ(JS_RegExp_ExecCounts().utf8Checks - before.utf8Checks, 2u);
    ScriptValue again = ScriptValue::Undefined();
    ScriptValue_Copy(&again, held.get());
    EXPECT_TRUE(Call(utf8.obj, "exec", {again}).is(ValueKind::Object));
    EXPECT_EQ(JS_RegExp_ExecCounts().utf8Checks - before.utf8Checks, 2u);
    // A text that is no valid UTF-8 answers null, checked once as well.
    std::string bad = accents + "\xFF";
    before = JS_RegExp_ExecCounts();
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    EXPECT_EQ(ExecLoop(utf8.obj, bad).first, 0);
    MainConsole = saved;
    EXPECT_EQ(JS_RegExp_ExecCounts().utf8Checks - before.utf8Checks, 1u);
}

TEST_F(DeepSearches, VerbPatternsWithoutACalloutCopyGiveTheSameAnswers) {
    // A pattern with (*SKIP) close to PCRE's size limit cannot be compiled
    // again with a callout before every item; its searches start afresh at
    // every start then, and one too deep for the caller's stack threw.
    std::string pattern = "(a|b)*d|x(*SKIP)(*FAIL)|";
    pattern += std::string(12000, 'y');
    {
        const char* error = nullptr;
        int offset = 0;
        pcre* withCallouts =
            pcre_compile(pattern.c_str(), PCRE_JAVASCRIPT_COMPAT | PCRE_AUTO_CALLOUT, &error, &offset, nullptr);
        ASSERT_EQ(withCallouts, nullptr) << "the fixture's pattern must be too large for a callout copy";
    }
    jstest::NaiveSearch naive(pattern);
    ASSERT_TRUE(naive.compiled());
    for (const char* subject : {"xabdx", "xxd", "abxyd", "", "xaxbx", "dxd"}) {
        EXPECT_EQ(Elements(CallString(subject, "split", {Rx(pattern.c_str())})), naive.Split(subject)) << subject;
        EXPECT_EQ(CallString(subject, "search", {Rx(pattern.c_str())}).real, naive.Search(subject)) << subject;
        const ScriptValue all = CallString(subject, "match", {Rx(pattern.c_str(), "g")});
        EXPECT_EQ(all.is(ValueKind::Null) ? Strings{} : Elements(all), naive.MatchAll(subject)) << subject;
    }
    // Deep: on the large stack, with the pattern itself.
    JS_RegExp_SetCallerStack(512 * 1024);
    std::string deep;
    for (int i = 0; i < 3000; ++i) deep += "ab";
    deep += "dx";
    const RegExpExecCounts before = JS_RegExp_ExecCounts();
    EXPECT_EQ(CallString(deep.c_str(), "search", {Rx(pattern.c_str())}).real, 0);
    EXPECT_EQ(Elements(CallString(deep.c_str(), "match", {Rx(pattern.c_str())})),
              (Strings{deep.substr(0, deep.size() - 1), "b"}));
    EXPECT_EQ(Elements(CallString(deep.c_str(), "split", {Rx(pattern.c_str())})), (Strings{"", "b", "x"}));
    EXPECT_EQ(Text(CallString(deep.c_str(), "replace", {Rx(pattern.c_str(), "g"), Str("-")})), "-x");
    EXPECT_EQ(ExecLoop(Rx(pattern.c_str(), "g").obj, deep).first, 1);
    EXPECT_FALSE(Threw()) << TakeThrown();
    EXPECT_GE(JS_RegExp_ExecCounts().deepRuns - before.deepRuns, 5u);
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
        // Two digits name a group where the pattern has ten or more, whether
        // or not they took part.
        {"ab", "(a)|(b)(c)(d)(e)(f)(g)(h)(i)(j)", nullptr, "[$10|$1]", "[|a]b"},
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

    // A global replace replaces every match; only the first 100 were.
    std::string commas;
    for (int i = 0; i < 150; ++i) commas += "a,";
    std::string semicolons;
    for (int i = 0; i < 150; ++i) semicolons += "a;";
    EXPECT_EQ(Text(CallString(commas.c_str(), "replace", {Rx(",", "g"), Str(";")})), semicolons);
    const std::string many(100000, 'a');
    EXPECT_EQ(Text(CallString(many.c_str(), "replace", {Rx("a", "g"), Str("b")})), std::string(100000, 'b'));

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
    // One text for every group of the pattern, whether or not it took part,
    // then the offset and the subject.
    EXPECT_EQ(Calls(), (Strings{"xy|x|y|2|\xC3\xA9xy x", "x|x||5|\xC3\xA9xy x"}));
    Calls().clear();
    EXPECT_EQ(Text(CallString("x", "replace", {Rx("(x)|(y)"), Function(Recorder)})), "<x>");
    EXPECT_EQ(Calls(), (Strings{"x|x||0|x"}));
    Calls().clear();
    EXPECT_EQ(Text(CallString("ab", "replace", {Rx("(a)|(b)(c)?", "g"), Function(Recorder)})), "<a><b>");
    EXPECT_EQ(Calls(), (Strings{"a|a|||0|ab", "b||b||1|ab"}));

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
