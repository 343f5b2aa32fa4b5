// Texts that reach the object runtime from outside (a file, a server's
// answer, a player's input), mutated: JSON.parse on damaged documents, and
// RegExp patterns and subjects through construction, exec, test, match,
// search, replace and split. Each input must be handled without a fault
// and without hanging (the hang guard of tests/hang_guard.h; PCRE's match
// limit bounds each match). The sanitizer step raises the count through
// OUTSIDE_INPUT_FUZZ_ITERATIONS.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/timing.h"
#include "engine/js/js_function.h"
#include "tests/capture_console.h"
#include "tests/hang_guard.h"
#include "tests/js/regexp_test_support.h"

namespace js_outside_input_fuzz_test {

using namespace valuetest;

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

}  // namespace

}  // namespace js_outside_input_fuzz_test
