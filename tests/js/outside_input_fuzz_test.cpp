// Texts that reach the object runtime from outside (a file, a server's
// answer, a player's input), mutated: JSON.parse on damaged documents, and
// RegExp patterns and subjects through construction, exec, test, match,
// search, replace and split, over short texts and long ones. Each input must
// be handled without a fault (the hang guard of tests/hang_guard.h catches a
// hang), and split and search must answer as searching afresh from every
// start does; over texts whose first match is deep, every method answers
// alike on either stack. The sanitizer step raises the count through
// OUTSIDE_INPUT_FUZZ_ITERATIONS.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/timing.h"
#include "engine/js/builtin_objects/js_regexp.h"
#include "engine/js/js_function.h"
#include "tests/capture_console.h"
#include "tests/hang_guard.h"
#include "tests/js/regexp_test_support.h"

namespace js_outside_input_fuzz_test {

using namespace valuetest;
using Strings = std::vector<std::string>;

namespace {

int Iterations() {
    const char* text = std::getenv("OUTSIDE_INPUT_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 150;
}

// Edits of a text: boundary numbers, bracket swaps, runs of one character,
// cut and repeated pieces, random bytes.
std::string Mutate(const std::string& seed, std::mt19937& rng, const std::vector<std::string>& pieces) {
    std::string text = seed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t at = text.empty() ? 0 : rng() % (text.size() + 1);
        switch (rng() % 7) {
            case 0:
                text.insert(at, pieces[rng() % pieces.size()]);
                break;
            case 1:
                if (!text.empty() && at < text.size()) text[at] = static_cast<char>(rng() % 256);
                break;
            case 2:
                if (at < text.size()) text.erase(at, 1 + rng() % 8);
                break;
            case 3:
                if (!text.empty()) text.insert(at, text.substr(rng() % text.size(), 1 + rng() % 12));
                break;
            case 4:
                text.insert(at, std::string(1 + rng() % 30, "a([{*+?.\\-"[rng() % 11]));
                break;
            case 5:
                text.resize(at);
                break;
            default:
                if (at < text.size()) {
                    const char c = text[at];
                    text[at] = c == '{' ? '[' : c == '[' ? '{' : c == ')' ? '(' : c == '(' ? ')' : c;
                }
                break;
        }
    }
    return text;
}

class OutsideInputFuzz : public jstest::RegExpTest {
protected:
    void SetUp() override {
        RegExpTest::SetUp();
        saved_ = MainConsole;
        MainConsole = &quiet_;
    }
    void TearDown() override {
        MainConsole = saved_;
        RegExpTest::TearDown();
    }
    void Settle() {
        if (Threw()) ClearThrow();
        quiet_.text.clear();
    }

    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(OutsideInputFuzz, JsonParseOfMutatedDocuments) {
    const std::vector<std::string> seeds = {
        R"({"name": "quevora", "levels": [1, 2.5, -3e2, true, false, null], "nested": {"a": {"b": [[], {}]}}})",
        R"([{"id": 1, "text": "caf\u00e9 \ud83d\ude00 \n\t\"q\""}, {"id": 2e308, "x": -0.0}])",
        R"("just a string")",
    };
    const std::vector<std::string> pieces = {"1e999", "-2147483649", "\\u0000", "\\ud800", "[[[[[[[[", "]]]]",
                                             "{\"\":", "\"__proto__\":", ",", ":", "\"", "NaN", "\xC3", "\xF0\x9F"};
    DVObjectBase* json = Global("JSON");
    ASSERT_NE(json, nullptr);
    std::mt19937 rng(0x750A0001u);
    const int n = Iterations();
    int parsed = 0;
    for (const std::string& seed : seeds) {
        for (int i = 0; i < n; ++i) {
            const std::string text = Mutate(seed, rng, pieces);
            const int64_t start = Timing_Time();
            ScriptValue result = Call(json, "parse", {Str(text.c_str())});
            if (!Threw()) {
                ++parsed;
                ScriptValue copy = ScriptValue::Undefined();
                ScriptValue_Copy(&copy, &result);  // the call releases its arguments
                Call(json, "stringify", {copy});
            }
            Settle();
            ASSERT_LT(Timing_Time() - start, test_support::HangGuardMicroseconds()) << text;
        }
    }
    EXPECT_GT(parsed, 0);
}

TEST_F(OutsideInputFuzz, RegExpOfMutatedPatternsAndSubjects) {
    const std::vector<std::string> patterns = {"(a|b)*c",     "^\\w+@\\w+\\.(com|org)$", "(\\d{1,3})(?:\\.(\\d+))?",
                                               "[^,]*,",      "(x)?a(b)",                "(?:)",
                                               "(.*)*x",      "\\s+|-"};
    const std::vector<std::string> subjects = {"aabbc-abc", "someone@example.org", "192.168.0.1, 10.0",
                                               "a,b,,c",    "\xC3\xA9x\xC3\xA9",   "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-"};
    const std::vector<std::string> pieces = {"(", ")", "*", "+?", "{2147483647}", "{1,}", "\\", "[", "]", "|",
                                             "(?=", "(?<=a)", "\\1", "$", "^", "\xC3", "(?i)", "(*UTF8)"};
    const char* const flags[] = {nullptr, "g", "gim", "i"};
    std::mt19937 rng(0x7E6E0002u);
    const int n = Iterations();
    int compiled = 0;
    for (int i = 0; i < n; ++i) {
        const std::string pattern = Mutate(patterns[rng() % patterns.size()], rng, pieces);
        std::string subject = subjects[rng() % subjects.size()];
        if (rng() % 2) subject = Mutate(subject, rng, pieces);
        const int64_t start = Timing_Time();
        ScriptValue rx = Keep(NewRegExp(pattern.c_str(), flags[rng() % 4]));
        const bool made = rx.is(ValueKind::Object) && !Threw();
        Settle();
        if (made) {
            ++compiled;
            Call(rx.obj, "exec", {Str(subject.c_str())});
            Settle();
            Call(rx.obj, "test", {Str(subject.c_str())});
            Settle();
            CallString(subject.c_str(), "match", {rx});
            Settle();
            CallString(subject.c_str(), "search", {rx});
            Settle();
            CallString(subject.c_str(), "replace", {rx, Str("<$1$&$'$`$$>")});
            Settle();
            CallString(subject.c_str(), "split", {rx, Real(rng() % 2 ? 3 : 4294967295.0)});
            Settle();
        }
        ASSERT_LT(Timing_Time() - start, test_support::HangGuardMicroseconds()) << "/" << pattern << "/ on " << subject;
    }
    EXPECT_GT(compiled, 0);
}

// split, replace, match and search by mutated patterns, among them those
// whose outcome depends on where a search begins (\G, (*COMMIT), (*SKIP),
// \K): over short texts split and search answer as plain loops that search
// afresh from every start; over long texts (thousands of bytes, with and
// without separators, multi-byte characters) they end without a fault and
// without a hang.
TEST_F(OutsideInputFuzz, StringMethodsOfMutatedPatternsOverShortAndLongTexts) {
    const std::vector<std::string> patterns = {",",        "(?:)",        "\\s+|-",  "x(-)?",  "(?<![\\s\\S])",
                                               "[^,]*,",   "\\b",         "(a|b)*c", "\\Gb|,", "a(*COMMIT)b|,",
                                               "\\w+\\Kc", "(*UTF8)(?:)", "(.*)*x",  "(?=b)|,"};
    const std::vector<std::string> pieces = {"(",   ")",   "*",         "+?",      "{0,2}", "\\", "[", "]",
                                             "|",   "(?=", "(?<=a)",    "(?<!b)",  "\\1",   "$",  "^", "\xC3",
                                             "\\G", "\\K", "(*COMMIT)", "(*UTF8)", "()",    ","};
    const std::vector<std::string> shortSubjects = {"aabbc-abc", "a,b,,c", "\xC3\xA9x\xC3\xA9,b", "bbab", "",
                                                    "x-a b",     "XYaca"};
    // Long enough that backtracking one letter at a time goes deeper than
    // the stack holds.
    const std::string letters(12000, 'a');
    std::string words;
    while (words.size() < 6000) words += "lorem ipsum, dolor-sit amet ";
    std::string accents;
    while (accents.size() < 6000) accents += "\xC3\xA9\xE2\x82\xAC-";
    std::string twoRuns(3000, 'a');
    twoRuns += ',';
    twoRuns.append(3000, 'b');
    // String objects of the long texts, made once (each holds a name per
    // character).
    std::vector<DVObjectBase*> longSubjects;
    for (const std::string& text : {letters, twoRuns, words, accents})
        longSubjects.push_back(StringObject(text.c_str()));
    std::mt19937 rng(0x5B117003u);
    const int n = Iterations();
    int compared = 0;
    for (int i = 0; i < n; ++i) {
        std::string pattern = patterns[rng() % patterns.size()];
        if (rng() % 4 != 0) pattern = Mutate(pattern, rng, pieces);
        // Over short texts a pattern may also jump over starts.
        std::string shortPattern = rng() % 8 == 0 ? "a+(*SKIP)" + pattern : pattern;
        const int64_t start = Timing_Time();
        jstest::NaiveSearch naive(shortPattern);
        ScriptValue rx = Keep(NewRegExp(shortPattern.c_str()));
        const bool made = rx.is(ValueKind::Object) && !Threw();
        Settle();
        ASSERT_EQ(made, naive.compiled()) << "/" << shortPattern << "/";
        if (made) {
            for (const std::string& subject : shortSubjects) {
                EXPECT_EQ(Elements(CallString(subject.c_str(), "split", {rx})), naive.Split(subject))
                    << "/" << shortPattern << "/ splitting '" << subject << "'";
                Settle();
                EXPECT_EQ(CallString(subject.c_str(), "search", {rx}).real, naive.Search(subject))
                    << "/" << shortPattern << "/ searching '" << subject << "'";
                Settle();
                ++compared;
            }
        }
        ScriptValue longRx = Keep(NewRegExp(pattern.c_str(), rng() % 2 ? "g" : nullptr));
        if (longRx.is(ValueKind::Object) && !Threw()) {
            Settle();
            // One method a pattern: a pattern that backtracks without end
            // costs each search PCRE's whole match limit.
            DVObjectBase* subject = longSubjects[rng() % longSubjects.size()];
            switch (rng() % 4) {
                case 0:
                    Call(subject, "split", {longRx, Real(rng() % 2 ? 3 : 4294967295.0)});
                    break;
                case 1:
                    Call(subject, "replace", {longRx, Str("<$1$&>")});
                    break;
                case 2:
                    Call(subject, "match", {longRx});
                    break;
                default:
                    Call(subject, "search", {longRx});
                    break;
            }
        }
        Settle();
        ASSERT_LT(Timing_Time() - start, test_support::HangGuardMicroseconds()) << "/" << pattern << "/";
    }
    EXPECT_GT(compared, 0);
}

// Patterns with \K, lookarounds and backtracking verbs put at random places,
// with and without (*UTF8), over long texts (fields, digits, multi-byte
// characters, a byte that is no UTF-8): exec, match, replace, search and
// split end without a fault and without a hang, and split, search and a
// global match answer as plain loops that search afresh from every start.
// One text of 100,000 bytes takes one method a pattern.
TEST_F(OutsideInputFuzz, VerbsKAndLookaroundsAtRandomPlacesOverLongTexts) {
    const std::vector<std::string> bases = {
        "a(*SKIP)(*FAIL)|,", "(?=a\\K)", "\\B(?=(\\d{3})+$)", "x(?=a\\K)|b", "(?<=\\K.).", "a+(*SKIP)b|a", ",", "(?:)",
        "\\w+(*COMMIT),|;",  "\\b"};
    const std::vector<std::string> pieces = {"\\K",      "(?=a\\K)", "(?<=\\K.)", "(?=",       "(?!",       "(?<=a)",
                                             "(?<!b)",   ")",        "(*SKIP)",   "(*F)",      "(*FAIL)",   "(*COMMIT)",
                                             "(*PRUNE)", "(*THEN)",  "(*ACCEPT)", "(*MARK:m)", "(*SKIP:m)", "\\b",
                                             "\\B",      "$",        "^",         "a",         ",",         "|",
                                             ".",        "\\W",      "(",         "*",         "+?",        "\xC3\xA9"};
    // The texts the answers are checked on, and one long text.
    std::string fields;
    while (fields.size() < 1500) fields += "aaa,ab,xa;b,,1234567 ";
    std::string accents;
    while (accents.size() < 1500)
        accents +=
            "\xC3\xA9"
            "a,\xE2\x82\xAC\xC3\xA9 b";
    std::string broken = accents.substr(0, 700) + "\xFF" + accents.substr(0, 700);
    std::string letters(1500, 'a');
    const std::vector<std::string> subjects = {fields, accents, broken, letters, "a", ""};
    std::string huge;
    while (huge.size() < 100000)
        huge +=
            "aaa,\xC3\xA9"
            "b;xa 12 ";
    DVObjectBase* hugeObject = StringObject(huge.c_str());
    const char* const methods[] = {"exec", "match", "replace", "search", "split"};
    std::mt19937 rng(0x4B5E7004u);
    const int n = Iterations();
    int compared = 0;
    for (int i = 0; i < n; ++i) {
        std::string pattern = bases[rng() % bases.size()];
        const int inserts = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < inserts; ++k) pattern.insert(rng() % (pattern.size() + 1), pieces[rng() % pieces.size()]);
        if (rng() % 2) pattern = "(*UTF8)" + pattern;
        const std::string& subject = subjects[rng() % subjects.size()];
        const int64_t start = Timing_Time();
        jstest::NaiveSearch naive(pattern);
        ScriptValue rx = Keep(NewRegExp(pattern.c_str()));
        const bool made = rx.is(ValueKind::Object) && !Threw();
        Settle();
        ASSERT_EQ(made, naive.compiled()) << "/" << pattern << "/";
        if (!made) continue;
        ScriptValue globalRx = Keep(NewRegExp(pattern.c_str(), "g"));
        const Strings pieces = Elements(CallString(subject.c_str(), "split", {rx}));
        const bool splitThrew = Threw();
        Settle();
        const double found = CallString(subject.c_str(), "search", {rx}).real;
        const bool searchThrew = Threw();
        Settle();
        const ScriptValue all = CallString(subject.c_str(), "match", {globalRx});
        const Strings matches = all.is(ValueKind::Null) ? Strings{} : Elements(all);
        const bool matchThrew = Threw();
        Settle();
        const Strings naivePieces = naive.Split(subject);
        const int naiveFound = naive.Search(subject);
        const Strings naiveMatches = naive.MatchAll(subject);
        if (!naive.inconclusive() && !splitThrew && !searchThrew && !matchThrew) {
            EXPECT_EQ(pieces, naivePieces) << "/" << pattern << "/ splitting " << subject.substr(0, 40);
            EXPECT_EQ(found, naiveFound) << "/" << pattern << "/ searching " << subject.substr(0, 40);
            EXPECT_EQ(matches, naiveMatches) << "/" << pattern << "/g matching " << subject.substr(0, 40);
            ++compared;
        }
        SetLastIndex(globalRx.obj, static_cast<double>(rng() % (subject.size() + 2)));
        Call(globalRx.obj, "exec", {Str(subject.c_str())});
        Settle();
        CallString(subject.c_str(), "replace", {globalRx, Str("<$1$&$'$`$$>")});
        Settle();
        CallString(subject.c_str(), "replace", {rx, Str("[$&]")});
        Settle();
        const std::string method = methods[rng() % 5];
        if (method == "exec") {
            Call(globalRx.obj, "exec", {ObjectValue(hugeObject)});
        } else if (method == "replace") {
            Call(hugeObject, "replace", {globalRx, Str("<$&>")});
        } else {
            Call(hugeObject, method.c_str(), {globalRx});
        }
        Settle();
        ASSERT_LT(Timing_Time() - start, test_support::HangGuardMicroseconds()) << "/" << pattern << "/";
    }
    EXPECT_GT(compared, 0);
}

// What a replacement function was handed, one entry a call.
std::vector<std::vector<ScriptValue>>& Handed() {
    static std::vector<std::vector<ScriptValue>> calls;
    return calls;
}

void KeepsItsArguments(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    std::vector<ScriptValue> copies;
    for (int i = 0; i < argc; ++i) {
        ScriptValue copy = ScriptValue::Undefined();
        ScriptValue_Copy(&copy, &args[i]);
        copies.push_back(copy);
    }
    Handed().push_back(copies);
    ScriptValue_MakeString(&result, "#");
}

void ReleaseHanded() {
    for (std::vector<ScriptValue>& call : Handed())
        for (ScriptValue& v : call) ScriptValue_Clear(&v);
    Handed().clear();
}

// What the methods answered over one text, as lines.
struct Answers {
    Strings pieces;
    double found = 0;
    Strings matches;
    std::string replaced;
    std::string replacedByFunction;
    // Each match of an exec loop: its index and its elements (undefined as
    // "<undefined>").
    std::vector<std::pair<double, Strings>> execs;
    bool operator==(const Answers&) const = default;
};

// Long subjects whose first match is deep followed by many short ones, by
// patterns given groups that may take no part: every method answers the
// same whether the first search runs on the caller's stack (8 MB) or goes
// to the large stack (a caller's stack of 512 KB), and so do the searches
// after it. A replacement function gets one text for every group of the
// pattern (the empty text where one took no part), then the offset of the
// match and the subject.
TEST_F(OutsideInputFuzz, DeepFirstMatchesThenShortOnesOnEitherStack) {
    struct Base {
        const char* pattern;
        const char* open;
        const char* unit;
        const char* close;
        const char* shortOne;
        const char* between;
    };
    const Base bases[] = {
        {"\"(?:[^\"\\\\]|\\\\.)*\"", "\"", "ab\\\"", "\"", "\"b\"", " "},
        {"(a|b)*c", "", "ab", "c", "bc", ","},
        {"<(?:[^<>]|<[^<>]*>)*>", "<", "x<y>", ">", "<z>", " "},
        {"(x)?(?:a|b)+(y)?c|(d)", "", "ab", "c", "d", "-"},
        {"a(*SKIP)(*FAIL)|(b|c)*d", "", "bc", "d", "bd", "a"},
    };
    const std::vector<std::string> groups = {"(z)?", "(?:(q)|)", "()", "(w)*", "(?:(v)|(u))?"};
    std::mt19937 rng(0x0DEE7005u);
    const int n = Iterations();
    int compared = 0;
    const uint64_t deepBefore = JS_RegExp_ExecCounts().deepRuns;
    for (int i = 0; i < n; ++i) {
        const Base& base = bases[rng() % std::size(bases)];
        std::string pattern = base.pattern;
        const int inserts = static_cast<int>(rng() % 3);
        for (int k = 0; k < inserts; ++k) pattern.insert(rng() % (pattern.size() + 1), groups[rng() % groups.size()]);
        std::string subject = base.open;
        const int units = 200 + static_cast<int>(rng() % 800);
        for (int k = 0; k < units; ++k) subject += base.unit;
        subject += base.close;
        const int shortOnes = 20 + static_cast<int>(rng() % 200);
        for (int k = 0; k < shortOnes; ++k) subject += std::string(base.between) + base.shortOne;
        const int64_t start = Timing_Time();
        ScriptValue probe = Keep(NewRegExp(pattern.c_str()));
        const bool made = probe.is(ValueKind::Object) && !Threw();
        Settle();
        if (!made) continue;
        const int32_t groupCount = JS_RegExp_GroupCount(probe.obj);
        Answers answers[2];
        for (int side = 0; side < 2; ++side) {
            JS_RegExp_SetCallerStack(side == 0 ? 0 : 512 * 1024);
            Answers& a = answers[side];
            valuetest::Held text(Str(subject.c_str()));
            DVObjectBase* object = StringObject(subject.c_str());
            a.pieces = Elements(Call(object, "split", {ObjectValue(Keep(NewRegExp(pattern.c_str())).obj)}));
            a.found = Call(object, "search", {ObjectValue(Keep(NewRegExp(pattern.c_str())).obj)}).real;
            const ScriptValue all = Call(object, "match", {ObjectValue(Keep(NewRegExp(pattern.c_str(), "g")).obj)});
            a.matches = all.is(ValueKind::Null) ? Strings{} : Elements(all);
            a.replaced = Text(Call(object, "replace", {Keep(NewRegExp(pattern.c_str(), "g")), Str("<$1$&>")}));
            ReleaseHanded();
            a.replacedByFunction = Text(Call(object, "replace",
                                             {Keep(NewRegExp(pattern.c_str(), "g")),
                                              ObjectValue(JS_MakeBuiltinFunction(KeepsItsArguments, 0, false))}));
            a.execs = ExecLoop(Keep(NewRegExp(pattern.c_str(), "g")).obj, *text.get());
            EXPECT_FALSE(Threw()) << "/" << pattern << "/: " << TakeThrown();
            Settle();
            // The function's arguments against the exec loop's matches.
            ASSERT_EQ(Handed().size(), a.execs.size()) << "/" << pattern << "/";
            for (size_t m = 0; m < Handed().size(); ++m) {
                const std::vector<ScriptValue>& call = Handed()[m];
                ASSERT_EQ(call.size(), static_cast<size_t>(groupCount) + 2) << "/" << pattern << "/";
                const Strings& elements = a.execs[m].second;
                ASSERT_EQ(elements.size(), static_cast<size_t>(groupCount));
                for (int32_t g = 0; g < groupCount; ++g) {
                    const std::string expected = elements[g] == "<undefined>" ? "" : elements[g];
                    EXPECT_EQ(Text(call[g]), expected) << "/" << pattern << "/ group " << g;
                }
                EXPECT_TRUE(call[groupCount].is(ValueKind::Real));
                EXPECT_EQ(call[groupCount].real, a.execs[m].first) << "/" << pattern << "/";
                EXPECT_TRUE(Text(call[groupCount + 1]) == subject) << "/" << pattern << "/";
            }
            ReleaseHanded();
        }
        JS_RegExp_SetCallerStack(0);
        EXPECT_TRUE(answers[0] == answers[1])
            << "/" << pattern << "/ over " << units << " units and " << shortOnes << " short ones";
        ++compared;
        ASSERT_LT(Timing_Time() - start, test_support::HangGuardMicroseconds()) << "/" << pattern << "/";
    }
    EXPECT_GT(compared, 0);
    EXPECT_GT(JS_RegExp_ExecCounts().deepRuns, deepBefore);
}

}  // namespace

}  // namespace js_outside_input_fuzz_test
