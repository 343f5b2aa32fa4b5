/*
 * Checks the string builtins by calling them directly, with no self or other instance. MakeArg
 * turns each test argument into a ScriptValue, CallValues runs the builtin and then clears the
 * arguments, and TextResult reads a string result and clears it. RunCases steps through tables of
 * Case rows; each row runs under SCOPED_TRACE with its own ErrorCapture, which must stay empty,
 * and compares either the text or the real result. The tables fix the builtins' position rules:
 * positions start at 1 and count code points, except in the byte builtins, and the tables cover 0,
 * negative and past-the-end positions. TearDown resets temporary strings before the base fixture
 * tears down.
 */
#include "engine/builtins/string_builtins.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <variant>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/temp_string.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_test_support.h"

namespace script_string_builtins_test {

namespace {

using valuetest::ErrorCapture;
using BuiltinFn = void (*)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);
using Arg = std::variant<std::string, double>;
using Expected = std::variant<std::string, double>;

ScriptValue MakeArg(const Arg& a) {
    // Strings become script strings through valuetest::Str; every other argument is a real.
    if (const std::string* s = std::get_if<std::string>(&a)) return valuetest::Str(s->c_str());
    return ScriptValue::Real(std::get<double>(a));
}

// Calls a builtin on owned copies of the arguments and gives back its result;
// the caller clears the result.
ScriptValue CallValues(BuiltinFn fn, std::vector<ScriptValue> args, ScriptValue result = ScriptValue::Undefined()) {
    // The builtin writes into result, which defaults to undefined; a caller can pass a result that
    // already holds a value to check how the builtin overwrites it.
    fn(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    // Each argument is cleared after the call, so string arguments built by MakeArg are released
    // here.
    for (ScriptValue& v : args) ScriptValue_Clear(&v);
    return result;
}

ScriptValue Call(BuiltinFn fn, const std::vector<Arg>& args) {
    std::vector<ScriptValue> values;
    for (const Arg& a : args) values.push_back(MakeArg(a));
    return CallValues(fn, values);
}

std::string TextResult(ScriptValue v) {
    // A result of the wrong kind is reported with its numeric kind, and its text is still read.
    EXPECT_TRUE(v.is(ValueKind::String)) << "kind " << static_cast<int>(v.kind());
    const char* t = ScriptValue_Text(&v);
    // A null text reads as the empty string.
    std::string s = t ? t : "";
    // The result is cleared here, so callers must not clear it again.
    ScriptValue_Clear(&v);
    return s;
}

class StringBuiltinsTest : public EngineTest {
protected:
    void TearDown() override {
        // Temporary strings are reset while the engine is still up, before the base teardown.
        TempString_Reset();
        EngineTest::TearDown();
    }
};

struct Case {
    const char* label;
    BuiltinFn fn;
    std::vector<Arg> args;
    Expected expected;
};

const std::string kEuro = "\xE2\x82\xAC";    // U+20AC, 3 bytes
const std::string kEAcute = "\xC3\xA9";      // U+00E9, 2 bytes
const std::string kGrin = "\xF0\x9F\x98\x80";  // U+1F600, 4 bytes

void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh capture for each row ties any message to the row that produced it.
        ErrorCapture errors;
        ScriptValue r = Call(c.fn, c.args);
        if (const std::string* s = std::get_if<std::string>(&c.expected)) {
            EXPECT_EQ(TextResult(r), *s);
        } else {
            ASSERT_TRUE(r.is(ValueKind::Real)) << "kind " << static_cast<int>(r.kind());
            // An exact comparison works because each expected real here is a whole number.
            EXPECT_EQ(r.real, std::get<double>(c.expected));
        }
        EXPECT_TRUE(errors.messages().empty()) << errors.joined();
    }
}

TEST_F(StringBuiltinsTest, FormatPadsAndRoundsNumbersAndPassesStringsThrough) {
    RunCases({
        {"width 8 with two decimals", F_StringFormat, {3.14159, 5.0, 2.0}, std::string("    3.14")},
        {"no width, no decimals", F_StringFormat, {-2.0, 0.0, 0.0}, std::string("-2")},
        {"string ignores the layout", F_StringFormat, {std::string("abc"), 9.0, 9.0}, std::string("abc")},
        {"negative total and decimals count as 0", F_StringFormat, {7.6, -5.0, -3.0}, std::string("8")},
        {"rounding to one decimal", F_StringFormat, {0.25, 1.0, 1.0}, std::string("0.2")},
        {"wider number than the width", F_StringFormat, {123456.0, 1.0, 0.0}, std::string("123456")},
    });
}

TEST_F(StringBuiltinsTest, FormatOfHugeNumbersAndWidthsStaysWhole) {
    ErrorCapture errors;
    // 1e300 needs more than 300 digits: nothing is cut.
    std::string big = TextResult(Call(F_StringFormat, {1e300, 0.0, 0.0}));
    EXPECT_EQ(big.size(), 301u);
    EXPECT_EQ(big.substr(0, 4), "1000");
    // A width no text can hold is bounded, not overflowed.
    std::string wide = TextResult(Call(F_StringFormat, {1.0, 2147483647.0, 2147483647.0}));
    EXPECT_GT(wide.size(), 255u);
    EXPECT_LT(wide.size(), 100000u);
    EXPECT_NE(wide.find("1."), std::string::npos);
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
}

TEST_F(StringBuiltinsTest, CharactersAndCodes) {
    RunCases({
        {"chr of the euro sign", F_Chr, {8364.0}, kEuro},
        {"chr of a 4-byte code point", F_Chr, {128512.0}, kGrin},
        {"chr of 65", F_Chr, {65.0}, std::string("A")},
        {"chr of -1 keeps the low 7 bits", F_Chr, {-1.0}, std::string("\x7F")},
        {"chr of 0 is empty", F_Chr, {0.0}, std::string("")},
        {"chr of -128 is empty", F_Chr, {-128.0}, std::string("")},
        {"chr of 233", F_Chr, {233.0}, kEAcute},
        {"ansi_char of 233 is one byte", F_AnsiChar, {233.0}, std::string("\xE9")},
        {"ansi_char keeps the low 8 bits", F_AnsiChar, {256.0 + 66.0}, std::string("B")},
        {"ansi_char of 0 is empty", F_AnsiChar, {0.0}, std::string("")},
        {"ord of the empty text", F_Ord, {std::string("")}, 0.0},
        {"ord of a multi-byte first code point", F_Ord, {kEuro + "uro"}, 8364.0},
        {"ord of ascii", F_Ord, {std::string("a")}, 97.0},
    });
}

TEST_F(StringBuiltinsTest, LengthsCountCodePointsOrBytes) {
    // 1 + 2 + 3 = 6 bytes, which are 3 code points.
    const std::string mixed = "a" + kEAcute + kEuro;
    RunCases({
        {"code points", F_StringLength, {mixed}, 3.0},
        {"bytes", F_StringByteLength, {mixed}, 6.0},
        {"empty length", F_StringLength, {std::string("")}, 0.0},
        {"four widths", F_StringLength, {"a" + kEAcute + kEuro + kGrin}, 4.0},
        {"number argument is its text", F_StringLength, {12345.0}, 5.0},
        {"real argument is its text", F_StringByteLength, {2.5}, 4.0},  // "2.50"
    });
}

TEST_F(StringBuiltinsTest, PositionsAndCounts) {
    RunCases({
        {"pos found", F_StringPos, {std::string("lo"), std::string("hello")}, 4.0},
        {"pos of the empty pattern", F_StringPos, {std::string(""), std::string("hello")}, 0.0},
        {"pos in the empty text", F_StringPos, {std::string("a"), std::string("")}, 0.0},
        {"pos absent", F_StringPos, {std::string("xyz"), std::string("hello")}, 0.0},
        {"pos counts code points", F_StringPos, {std::string("b"), kEuro + kEAcute + "b"}, 3.0},
        {"pos of a pattern longer than the rest", F_StringPos, {std::string("lop"), std::string("hello")}, 0.0},
        {"pos finds the first", F_StringPos, {std::string("l"), std::string("hello")}, 3.0},
        {"count overlapping", F_StringCount, {std::string("aa"), std::string("aaaa")}, 3.0},
        {"count multi-byte", F_StringCount, {kEAcute, kEAcute + kEAcute}, 2.0},
        {"count the empty pattern", F_StringCount, {std::string(""), "x" + kEuro + "y"}, 3.0},
        {"count in the empty text", F_StringCount, {std::string("a"), std::string("")}, 0.0},
        {"count absent", F_StringCount, {std::string("q"), std::string("abc")}, 0.0},
        {"count at the very end", F_StringCount, {std::string("c"), std::string("abcabc")}, 2.0},
    });
}

TEST_F(StringBuiltinsTest, CopyCharAndOrdAtClampPositions) {
    const std::string word = "h" + kEAcute + "llo";  // 5 code points, 6 bytes
    RunCases({
        {"copy from 0", F_StringCopy, {std::string("hello"), 0.0, 2.0}, std::string("he")},
        {"copy beyond the end stops", F_StringCopy, {std::string("hello"), 4.0, 10.0}, std::string("lo")},
        {"copy past the end", F_StringCopy, {std::string("hello"), 9.0, 2.0}, std::string("")},
        {"copy with a negative count", F_StringCopy, {std::string("hello"), 2.0, -3.0}, std::string("")},
        {"copy by code points", F_StringCopy, {word, 2.0, 2.0}, kEAcute + "l"},
        {"copy from a negative index", F_StringCopy, {std::string("abc"), -7.0, 1.0}, std::string("a")},
        {"char_at 0 is the first", F_StringCharAt, {std::string("abc"), 0.0}, std::string("a")},
        {"char_at a multi-byte code point", F_StringCharAt, {word, 2.0}, kEAcute},
        {"char_at past the end", F_StringCharAt, {std::string("abc"), 4.0}, std::string("")},
        {"char_at of the empty text", F_StringCharAt, {std::string(""), 1.0}, std::string("")},
        {"ord_at past the end", F_StringOrdAt, {std::string("abc"), 4.0}, -1.0},
        {"ord_at negative is the first", F_StringOrdAt, {std::string("abc"), -2.0}, 97.0},
        {"ord_at by code points", F_StringOrdAt, {word, 3.0}, 108.0},
        {"ord_at of a 4-byte code point", F_StringOrdAt, {"x" + kGrin, 2.0}, 128512.0},
    });
}

TEST_F(StringBuiltinsTest, ByteAtCountsBytesAndClampsToTheText) {
    RunCases({
        {"past the end is the last byte", F_StringByteAt, {std::string("abc"), 10.0}, 99.0},
        {"0 is the first byte", F_StringByteAt, {std::string("abc"), 0.0}, 97.0},
        {"bytes, not code points", F_StringByteAt, {"a" + kEAcute, 2.0}, 195.0},
        {"a high byte is unsigned", F_StringByteAt, {"a" + kEAcute, 3.0}, 169.0},
        {"empty text gives 0", F_StringByteAt, {std::string(""), 5.0}, 0.0},
    });
}

TEST_F(StringBuiltinsTest, SetByteAtReplacesOneByte) {
    RunCases({
        {"middle byte", F_StringSetByteAt, {std::string("abc"), 2.0, 88.0}, std::string("aXc")},
        {"low 8 bits", F_StringSetByteAt, {std::string("abc"), 3.0, 256.0 + 90.0}, std::string("abZ")},
        {"a zero byte ends the text", F_StringSetByteAt, {std::string("abcd"), 2.0, 0.0}, std::string("a")},
        {"inside a multi-byte sequence", F_StringSetByteAt, {kEAcute, 2.0, 168.0}, std::string("\xC3\xA8")},
    });
}

TEST_F(StringBuiltinsTest, SetByteAtOutsideTheTextReportsAndReturnsItUnchanged) {
    const struct {
        const char* text;
        double index;
    } cases[] = {{"abc", 0.0}, {"abc", 4.0}, {"abc", -1.0}, {"", 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.index));
        // Reset so that lastText and the flags describe only this case.
        Error_ResetState();
        ErrorCapture capture;
        // The text comes back unchanged, and the error text is checked separately.
        EXPECT_EQ(TextResult(Call(F_StringSetByteAt, {std::string(c.text), c.index, 65.0})), c.text);
        // Reported as a non-fatal error: shown and kept as the last error,
        // with the game going on.
        ASSERT_NE(Error_State().lastText, nullptr);
        ASSERT_NE(Error_State().lastText->text, nullptr);
        EXPECT_NE(std::strstr(Error_State().lastText->text, "string_set_byte_at : index beyond end of string"), nullptr)
            << Error_State().lastText->text;
        EXPECT_EQ(std::strstr(Error_State().lastText->text, "FATAL"), nullptr) << Error_State().lastText->text;
        EXPECT_TRUE(Error_State().shown);
        EXPECT_FALSE(Error_State().aborting);
    }
}

TEST_F(StringBuiltinsTest, DeleteAndInsert) {
    const std::string word = "a" + kEuro + "b" + kEAcute;  // 4 code points
    RunCases({
        {"delete the middle", F_StringDelete, {std::string("hello"), 2.0, 3.0}, std::string("ho")},
        {"delete from 0 changes nothing", F_StringDelete, {std::string("hello"), 0.0, 3.0}, std::string("hello")},
        {"delete past the end", F_StringDelete, {std::string("hello"), 6.0, 1.0}, std::string("hello")},
        {"delete a count of 0", F_StringDelete, {std::string("hello"), 2.0, 0.0}, std::string("hello")},
        {"delete a negative count", F_StringDelete, {std::string("hello"), 2.0, -1.0}, std::string("hello")},
        {"delete up to the end", F_StringDelete, {std::string("hello"), 4.0, 100.0}, std::string("hel")},
        {"delete the last", F_StringDelete, {std::string("hello"), 5.0, 1.0}, std::string("hell")},
        {"delete by code points", F_StringDelete, {word, 2.0, 2.0}, "a" + kEAcute},
        {"insert inside", F_StringInsert, {std::string("X"), std::string("abc"), 2.0}, std::string("aXbc")},
        {"insert at 0 is at the start", F_StringInsert, {std::string("X"), std::string("abc"), 0.0}, std::string("Xabc")},
        {"insert past the end appends", F_StringInsert, {std::string("X"), std::string("abc"), 99.0}, std::string("abcX")},
        {"insert just after the end", F_StringInsert, {std::string("X"), std::string("abc"), 4.0}, std::string("abcX")},
        {"insert by code points", F_StringInsert, {std::string("-"), word, 3.0}, "a" + kEuro + "-b" + kEAcute},
        {"insert into the empty text", F_StringInsert, {std::string("X"), std::string(""), 5.0}, std::string("X")},
    });
}

TEST_F(StringBuiltinsTest, RepeatAndFilters) {
    RunCases({
        {"repeat", F_StringRepeat, {std::string("ab"), 3.0}, std::string("ababab")},
        {"repeat 0", F_StringRepeat, {std::string("ab"), 0.0}, std::string("")},
        {"repeat negative", F_StringRepeat, {std::string("ab"), -4.0}, std::string("")},
        {"repeat once", F_StringRepeat, {kEuro, 1.0}, kEuro},
        {"repeat the empty text", F_StringRepeat, {std::string(""), 1000000.0}, std::string("")},
        {"letters", F_StringLetters, {"Ab1" + kEAcute + "-z"}, std::string("Abz")},
        {"digits", F_StringDigits, {"a1" + kEuro + "2b3"}, std::string("123")},
        {"letters and digits", F_StringLettersdigits, {"Ab1" + kEAcute + "-z9_"}, std::string("Ab1z9")},
        {"no letters", F_StringLetters, {std::string("123 _!")}, std::string("")},
    });
}

TEST_F(StringBuiltinsTest, RepeatBeyondAnyTextSizeGivesTheEmptyString) {
    ErrorCapture errors;
    // 8 bytes times the int32 maximum is larger than any text can be, so the result is empty and
    // no error is reported.
    EXPECT_EQ(TextResult(Call(F_StringRepeat, {std::string("abcdefgh"), 2147483647.0})), "");
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();
}

TEST_F(StringBuiltinsTest, ReplaceFirstOrEveryOccurrence) {
    RunCases({
        {"all without overlap", F_StringReplaceAll, {std::string("aaaa"), std::string("aa"), std::string("b")}, std::string("bb")},
        {"first with empty", F_StringReplace, {std::string("abcabc"), std::string("b"), std::string("")}, std::string("acabc")},
        {"all with empty", F_StringReplaceAll, {std::string("abcabc"), std::string("b"), std::string("")}, std::string("acac")},
        {"empty pattern copies", F_StringReplaceAll, {std::string("abc"), std::string(""), std::string("x")}, std::string("abc")},
        {"absent", F_StringReplace, {std::string("abc"), std::string("z"), std::string("x")}, std::string("abc")},
        {"replacement not searched again", F_StringReplaceAll, {std::string("aXa"), std::string("a"), std::string("aa")}, std::string("aaXaa")},
        {"multi-byte", F_StringReplaceAll, {kEuro + "1" + kEuro, kEuro, std::string("EUR")}, std::string("EUR1EUR")},
        {"at the end", F_StringReplace, {std::string("xyz"), std::string("yz"), std::string("!")}, std::string("x!")},
        {"pattern longer than text", F_StringReplace, {std::string("ab"), std::string("abc"), std::string("!")}, std::string("ab")},
        {"whole text", F_StringReplaceAll, {std::string("ab"), std::string("ab"), std::string("")}, std::string("")},
    });
}

TEST_F(StringBuiltinsTest, HashToNewlineTurnsUnescapedHashesIntoLineBreaks) {
    RunCases({
        {"escaped hash stays", F_StringHashToNewline, {std::string("a#b\\#c")}, std::string("a\r\nb\\#c")},
        {"leading and doubled", F_StringHashToNewline, {std::string("##")}, std::string("\r\n\r\n")},
        {"escape covers one hash only", F_StringHashToNewline, {std::string("\\##")}, std::string("\\#\r\n")},
        {"backslash not before a hash", F_StringHashToNewline, {std::string("\\a#")}, std::string("\\a\r\n")},
        {"two backslashes", F_StringHashToNewline, {std::string("\\\\#")}, std::string("\\\\#")},
        {"multi-byte kept", F_StringHashToNewline, {kEuro + "#" + kEAcute}, kEuro + "\r\n" + kEAcute},
        {"empty", F_StringHashToNewline, {std::string("")}, std::string("")},
        {"a number is its text", F_StringHashToNewline, {2.5}, std::string("2.50")},
    });
}

TEST_F(StringBuiltinsTest, CaseMappingFollowsTheUserLocaleAndLeavesTheProcessInC) {
    const char* saved = std::getenv("LC_ALL");
    // The value is copied, since the pointer getenv returns may not survive the later setenv
    // calls.
    const std::string savedValue = saved ? saved : "";

    // ASCII maps in any locale.
    setenv("LC_ALL", "C", 1);
    RunCases({
        {"lower", F_StringLower, {std::string("AbC-1")}, std::string("abc-1")},
        {"upper", F_StringUpper, {std::string("AbC-1")}, std::string("ABC-1")},
        {"c locale keeps non-ascii", F_StringUpper, {kEAcute}, kEAcute},
    });

    // With a UTF-8 user locale wide letters map too, and the encoded size
    // may change (U+0131 dotless i, 2 bytes, upper-cases to 'I', 1 byte).
    setenv("LC_ALL", "C.UTF-8", 1);
    RunCases({
        {"upper e acute", F_StringUpper, {"x" + kEAcute}, std::string("X\xC3\x89")},
        {"lower E acute", F_StringLower, {std::string("\xC3\x89Z")}, "" + kEAcute + "z"},
        {"size changes", F_StringUpper, {std::string("\xC4\xB1")}, std::string("I")},
        {"no case kept", F_StringLower, {kEuro + kGrin}, kEuro + kGrin},
    });

    // Restores the environment as it was: the old value, or no variable at all.
    if (saved) {
        setenv("LC_ALL", savedValue.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    // The builtins must leave the process locale at "C" even after mapping case under the UTF-8
    // user locale.
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

TEST_F(StringBuiltinsTest, TruncatedSequencesNeverReadPastTheText) {
    // A lead byte of a 3-byte sequence right before the terminator.
    const std::string cut = "ab\xE0";
    RunCases({
        {"length", F_StringLength, {cut}, 3.0},
        {"copy all", F_StringCopy, {cut, 1.0, 10.0}, cut},
        {"delete the cut one", F_StringDelete, {cut, 3.0, 1.0}, std::string("ab")},
        {"count", F_StringCount, {std::string("b"), cut}, 1.0},
        {"pos of the cut tail", F_StringPos, {std::string("b\xE0"), cut}, 2.0},
        {"insert after", F_StringInsert, {std::string("X"), cut, 9.0}, cut + "X"},
    });
}

TEST_F(StringBuiltinsTest, NonTextArgumentsAreReportedByTheGetter) {
    ErrorCapture errors;
    // An undefined value is not text, so the argument getter reports it.
    std::vector<ScriptValue> args{ScriptValue::Undefined()};
    ScriptValue r = CallValues(F_StringLength, args);
    // After the report the builtin still returns the real 0.
    EXPECT_TRUE(r.is(ValueKind::Real));
    EXPECT_EQ(r.real, 0.0);
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_NE(errors.messages()[0].find("expecting a String (DVGS)"), std::string::npos) << errors.joined();
}

TEST_F(StringBuiltinsTest, ResultReleasesWhatItHeldAndMissingArgumentsReadNothing) {
    ErrorCapture errors;
    ScriptValue held = valuetest::Str("old text");
    // The result passed in already holds a string; afterwards it must hold the real length, 4.
    ScriptValue r = CallValues(F_StringLength, {valuetest::Str("four")}, held);
    ASSERT_TRUE(r.is(ValueKind::Real));
    EXPECT_EQ(r.real, 4.0);

    // Through the registry with too few arguments: nothing is read beyond
    // those given and the result stays undefined.
    Function_FreeAll();
    Function_Register("string_copy", F_StringCopy, 3);
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("string_copy", &id));
    ScriptValue text = valuetest::Str("abc");
    ScriptValue* argv[] = {&text};
    ScriptValue out = ScriptValue::Undefined();
    // One argument is given where 3 are declared.
    Function_CallByIndex(nullptr, nullptr, &out, 1, id, argv);
    EXPECT_TRUE(out.is(ValueKind::Undefined));
    // The argument was built here, so this test clears it.
    ScriptValue_Clear(&text);
    // Leaves the registry empty again for the base teardown.
    Function_FreeAll();
}

TEST_F(StringBuiltinsTest, ToNewStringRendersAnyValueIntoAGrowingBlock) {
    const std::string longText(1000, 'q');
    const struct {
        ScriptValue value;
        std::string expected;
    } cases[] = {
        {ScriptValue::Real(3.0), "3"},
        {ScriptValue::Real(2.5), "2.50"},
        {ScriptValue::Undefined(), "undefined"},
        {valuetest::Str(longText.c_str()), longText},
    };
    for (const auto& c : cases) {
        // Each call returns a new block that the caller frees with MM_FREE; the 1000-character
        // case checks that long text is not cut.
        char* text = ScriptValue_ToNewString(&c.value);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.expected);
        MM_FREE(text);
    }
    for (const auto& c : cases) {
        // cases is const, so each value is cleared through a local copy.
        ScriptValue v = c.value;
        ScriptValue_Clear(&v);
    }
}

}  // namespace

}  // namespace script_string_builtins_test
