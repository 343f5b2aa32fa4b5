#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/js/builtin_objects/js_regexp.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/object.h"
#include "tests/capture_console.h"
#include "tests/js/regexp_test_support.h"

namespace js_regexp_test {

using namespace valuetest;
using jstest::RegExpTest;
using Strings = std::vector<std::string>;

namespace {

class RegExpObjects : public RegExpTest {};

TEST_F(RegExpObjects, ConstructionSetsSourceFlagsAndLastIndex) {
    const struct {
        const char* pattern;  // null: undefined
        const char* flags;    // null: left out
        const char* source;
        bool global, ignoreCase, multiline;
    } cases[] = {
        {nullptr, nullptr, "", false, false, false},
        {"a+b", nullptr, "a+b", false, false, false},
        {"a+b", "gim", "a+b", true, true, true},
        {"x", "m", "x", false, false, true},
        {"x", "ig", "x", true, true, false},
        {"a/b", "", "a/b", false, false, false},
    };
    for (const auto& c : cases) {
        DVObjectBase* rx = RegExp(c.pattern, c.flags);
        ASSERT_NE(rx, nullptr);
        EXPECT_FALSE(Threw()) << TakeThrown();
        EXPECT_STREQ(rx->className, "RegExp");
        EXPECT_EQ(rx->prototype, JS_Intrinsic(JSIntrinsic::RegExpPrototype));
        EXPECT_TRUE(rx->IsExtensible());
        EXPECT_NE(rx->regularExpression, nullptr);
        EXPECT_EQ(Text(Get(rx, "source")), c.source) << c.source;
        EXPECT_EQ(Flag(rx, "global"), c.global) << c.source;
        EXPECT_EQ(Flag(rx, "ignoreCase"), c.ignoreCase) << c.source;
        EXPECT_EQ(Flag(rx, "multiline"), c.multiline) << c.source;
        EXPECT_EQ(Number(rx, "lastIndex"), 0);
        EXPECT_EQ(Own(rx, "source").flags, 0u);
        EXPECT_EQ(Own(rx, "global").flags, 0u);
        EXPECT_EQ(Own(rx, "lastIndex").flags, ValueFlag::Writable);
    }

    // A number pattern converts to its text.
    ScriptValue twelve = Real(12);
    ScriptValue made = Construct(RegExpConstructor(), {twelve});
    EXPECT_EQ(Text(Get(made.obj, "source")), "12");

    // From a RegExp: its source and flags; called without new it still
    // makes a new object.
    DVObjectBase* original = RegExp("o+", "mg");
    ScriptValue copy = Construct(RegExpConstructor(), {ObjectValue(original)});
    ScriptValue called = Invoke(global_, RegExpConstructor(), {ObjectValue(original)});
    for (const ScriptValue* v : {&copy, &called}) {
        ASSERT_TRUE(v->is(ValueKind::Object));
        EXPECT_NE(v->obj, original);
        EXPECT_EQ(Text(Get(v->obj, "source")), "o+");
        EXPECT_TRUE(Flag(v->obj, "global"));
        EXPECT_FALSE(Flag(v->obj, "ignoreCase"));
        EXPECT_TRUE(Flag(v->obj, "multiline"));
    }
}

TEST_F(RegExpObjects, ConstructionErrors) {
    // Bad flags throw but the object is still made and compiled with the
    // flags seen.
    const struct {
        const char* flags;
        bool global, ignoreCase, multiline;
    } badFlags[] = {
        {"gg", true, false, false},
        {"x", false, false, false},
        {"gim ", true, true, true},
        {"mim", false, true, true},
    };
    for (const auto& c : badFlags) {
        ScriptValue made = NewRegExp("a", c.flags);
        EXPECT_EQ(TakeThrown(), "SyntaxError: malformed flags in RegExp") << c.flags;
        ASSERT_TRUE(made.is(ValueKind::Object)) << c.flags;
        EXPECT_NE(made.obj->regularExpression, nullptr) << c.flags;
        EXPECT_EQ(Text(Get(made.obj, "source")), "a");
        EXPECT_EQ(Flag(made.obj, "global"), c.global) << c.flags;
        EXPECT_EQ(Flag(made.obj, "ignoreCase"), c.ignoreCase) << c.flags;
        EXPECT_EQ(Flag(made.obj, "multiline"), c.multiline) << c.flags;
    }

    // A pattern PCRE refuses: SyntaxError with PCRE's text, no properties.
    for (const char* pattern : {"(", "a[", "*a"}) {
        ScriptValue made = NewRegExp(pattern);
        const std::string thrown = TakeThrown();
        EXPECT_EQ(thrown.rfind("SyntaxError: ", 0), 0u) << pattern << " -> " << thrown;
        EXPECT_GT(thrown.size(), std::string("SyntaxError: ").size()) << pattern;
        ASSERT_TRUE(made.is(ValueKind::Object));
        EXPECT_EQ(made.obj->regularExpression, nullptr);
        EXPECT_TRUE(Own(made.obj, "source").is(ValueKind::Unset));
    }

    // From a RegExp, any flags argument that is not undefined is refused.
    DVObjectBase* original = RegExp("a", "g");
    for (ScriptValue flags : {Str(""), Str("g"), Real(0), OfKind(ValueKind::Null)}) {
        Construct(RegExpConstructor(), {ObjectValue(original), flags});
        EXPECT_EQ(TakeThrown(), "TypeError: flags is not undefined at RegExp construction");
        ScriptValue_Clear(&flags);
    }
    Construct(RegExpConstructor(), {ObjectValue(original), Undef()});
    EXPECT_FALSE(Threw()) << TakeThrown();
}

TEST_F(RegExpObjects, ExecGivesGroupsIndexAndInput) {
    const struct {
        const char* pattern;
        const char* subject;
        Strings elements;  // empty: null
        double index;
        double lastIndex;
    } cases[] = {
        {"a(b)?", "a", {"a", "<undefined>"}, 0, 1},
        {"(x)?a(b)", "ab", {"ab", "", "b"}, 0, 2},
        {"(a)b", "xab", {"ab", "a"}, 1, 3},
        {"(a)|(b)", "b", {"b", "", "b"}, 0, 1},
        {"(a)|(b)", "a", {"a", "a", "<undefined>"}, 0, 1},
        {"", "abc", {""}, 0, 0},
        {"B", "abc", {}, 0, 0},
        {"^b", "ab", {}, 0, 0},
        {"^b", "a\nb", {}, 0, 0},
        {"c$", "abc", {"c"}, 2, 3},
        // Byte offsets: 0xE9 takes two bytes, U+1F600 four.
        {"x", "\xC3\xA9x", {"x"}, 2, 3},
        {"a", "\xF0\x9F\x98\x80" "a", {"a"}, 4, 5},
        {".", "\xC3\xA9", {"\xC3"}, 0, 1},
    };
    for (const auto& c : cases) {
        DVObjectBase* rx = RegExp(c.pattern);
        SetLastIndex(rx, 7);  // not global: ignored
        ScriptValue r = Call(rx, "exec", {Str(c.subject)});
        EXPECT_FALSE(Threw()) << TakeThrown();
        if (c.elements.empty()) {
            EXPECT_TRUE(r.is(ValueKind::Null)) << c.pattern << " on " << c.subject;
            EXPECT_EQ(Number(rx, "lastIndex"), 0) << c.pattern;
            continue;
        }
        ASSERT_TRUE(r.is(ValueKind::Object)) << c.pattern;
        EXPECT_STREQ(r.obj->className, "Array");
        EXPECT_EQ(Elements(r), c.elements) << c.pattern << " on " << c.subject;
        EXPECT_EQ(Number(r.obj, "index"), c.index) << c.pattern;
        EXPECT_EQ(Text(Get(r.obj, "input")), c.subject);
        EXPECT_EQ(Own(r.obj, "index").flags, 7u);
        EXPECT_EQ(Own(r.obj, "input").flags, 7u);
        EXPECT_EQ(Number(rx, "lastIndex"), c.lastIndex) << c.pattern << " on " << c.subject;
    }

    // Multiline and caseless flags reach PCRE.
    EXPECT_EQ(Elements(Call(RegExp("^b", "m"), "exec", {Str("a\nb")})), (Strings{"b"}));
    EXPECT_EQ(Elements(Call(RegExp("AB", "i"), "exec", {Str("xaB")})), (Strings{"aB"}));
    // The subject converts to text.
    EXPECT_EQ(Elements(Call(RegExp("\\d+"), "exec", {Real(125)})), (Strings{"125"}));

    // More groups than the vector holds: still a match, with the groups
    // the vector kept and the others undefined.
    std::string forty;
    for (int i = 0; i < 40; ++i) forty += "(a)";
    const Strings many = Elements(Call(RegExp(forty.c_str()), "exec", {Str(std::string(40, 'a').c_str())}));
    ASSERT_EQ(many.size(), 41u);
    EXPECT_EQ(many[0], std::string(40, 'a'));
    EXPECT_EQ(many[1], "a");
    EXPECT_EQ(many[32], "a");
    EXPECT_EQ(many[40], "<undefined>");
}

TEST_F(RegExpObjects, AReadOnlyLastIndexRefusesTheMovePastAMatch) {
    DVObjectBase* rx = RegExp("b", "g");
    ScriptValue fixed = Real(0);
    fixed.flags = 0;
    ASSERT_EQ(JS_DefineProperty(rx, "lastIndex", &fixed, true), 1);
    ASSERT_EQ(Own(rx, "lastIndex").flags, 0u);
    // A match must move lastIndex: the refused write throws.
    Call(rx, "exec", {Str("abc")});
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    // No match resets it without throwing; the write is dropped.
    EXPECT_TRUE(Call(rx, "exec", {Str("xyz")}).is(ValueKind::Null));
    EXPECT_FALSE(Threw()) << TakeThrown();
    EXPECT_EQ(Number(rx, "lastIndex"), 0);
    CallString("abc", "match", {ObjectValue(rx)});
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
}

TEST_F(RegExpObjects, GlobalExecWalksLastIndexAndTestLeavesIt) {
    DVObjectBase* rx = RegExp("o(.)?", "g");
    const char* subject = "foo bo";
    const struct {
        Strings elements;
        double index, lastIndex;
    } steps[] = {
        {{"oo", "o"}, 1, 3},
        {{"o", "<undefined>"}, 5, 6},
        {{}, 0, 0},
        {{"oo", "o"}, 1, 3},  // starts over
    };
    for (const auto& s : steps) {
        ScriptValue r = Call(rx, "exec", {Str(subject)});
        if (s.elements.empty()) {
            EXPECT_TRUE(r.is(ValueKind::Null));
        } else {
            EXPECT_EQ(Elements(r), s.elements);
            EXPECT_EQ(Number(r.obj, "index"), s.index);
        }
        EXPECT_EQ(Number(rx, "lastIndex"), s.lastIndex);
    }

    // A lastIndex beyond the text: null and back to 0.
    SetLastIndex(rx, 99);
    EXPECT_TRUE(Call(rx, "exec", {Str(subject)}).is(ValueKind::Null));
    EXPECT_EQ(Number(rx, "lastIndex"), 0);
    SetLastIndex(rx, -1);
    EXPECT_TRUE(Call(rx, "exec", {Str(subject)}).is(ValueKind::Null));

    // test reads lastIndex on a global expression but never moves it.
    DVObjectBase* a = RegExp("a", "g");
    for (int i = 0; i < 2; ++i) {
        ScriptValue r = Call(a, "test", {Str("xa")});
        ASSERT_TRUE(r.is(ValueKind::Bool));
        EXPECT_TRUE(r.real != 0) << "call " << i;
        EXPECT_EQ(Number(a, "lastIndex"), 0);
    }
    SetLastIndex(a, 2);
    EXPECT_EQ(Call(a, "test", {Str("xa")}).real, 0) << "starts at lastIndex 2";
    EXPECT_EQ(Number(a, "lastIndex"), 2);
    DVObjectBase* notGlobal = RegExp("a");
    SetLastIndex(notGlobal, 2);
    EXPECT_NE(Call(notGlobal, "test", {Str("xa")}).real, 0) << "lastIndex ignored without g";
    EXPECT_EQ(Call(notGlobal, "test", {Str("xyz")}).real, 0);
}

TEST_F(RegExpObjects, ToStringAndWrongThis) {
    const struct {
        const char* pattern;
        const char* flags;
        const char* text;
    } cases[] = {
        {"a/b", "mi", "/a/b/im"},
        {"x", "gmi", "/x/gim"},
        {nullptr, nullptr, "//"},
        {"\\d+", "g", "/\\d+/g"},
    };
    for (const auto& c : cases) EXPECT_EQ(Text(Call(RegExp(c.pattern, c.flags), "toString", {})), c.text);

    // exec, test and toString want a RegExp this; exec and test also a
    // compiled pattern, which the RegExp prototype lacks.
    DVObjectBase* plain = NewObject();
    for (const char* method : {"exec", "test", "toString"}) {
        DVObjectBase* function = GetObject(JS_Intrinsic(JSIntrinsic::RegExpPrototype), method);
        ASSERT_NE(function, nullptr);
        Held s(Str("a"));
        Invoke(plain, function, {s.value});
        EXPECT_EQ(TakeThrown(), "TypeError: NoMessage") << method;
    }
    for (const char* method : {"exec", "test"}) {
        Held s(Str("a"));
        Invoke(JS_Intrinsic(JSIntrinsic::RegExpPrototype),
               GetObject(JS_Intrinsic(JSIntrinsic::RegExpPrototype), method), {s.value});
        EXPECT_EQ(TakeThrown(), "TypeError: NoMessage") << method;
    }
}

TEST_F(RegExpObjects, StringMatchAndSearch) {
    const struct {
        const char* subject;
        const char* pattern;  // null: undefined argument
        const char* flags;
        Strings match;  // empty: null
        double search;
    } cases[] = {
        {"a1b22", "\\d+", "g", {"1", "22"}, 1},
        {"a1b22", "(\\d)(\\d)?", nullptr, {"1", "1", "<undefined>"}, 1},
        {"abc", "x", "g", {}, -1},
        {"abc", "x", nullptr, {}, -1},
        {"ab", "x*", "g", {"", "", ""}, 0},
        {"aXbx", "x", "gi", {"X", "x"}, 1},
        {"abc", nullptr, nullptr, {""}, 0},
        {"\xC3\xA9" "ab", "a", nullptr, {"a"}, 2},
        {"\xF0\x9F\x98\x80" "b", "b", "g", {"b"}, 4},
    };
    for (const auto& c : cases) {
        for (bool asRegExp : {true, false}) {
            if (!asRegExp && c.flags != nullptr) continue;
            auto argument = [&] {
                if (asRegExp) return ObjectValue(RegExp(c.pattern, c.flags));
                return c.pattern ? Str(c.pattern) : Undef();
            };
            ScriptValue m = CallString(c.subject, "match", {argument()});
            EXPECT_FALSE(Threw()) << TakeThrown();
            if (c.match.empty()) EXPECT_TRUE(m.is(ValueKind::Null)) << c.subject << " " << c.pattern;
            else EXPECT_EQ(Elements(m), c.match) << c.subject << " " << (c.pattern ? c.pattern : "undefined");
            ScriptValue s = CallString(c.subject, "search", {argument()});
            EXPECT_EQ(s.real, c.search) << c.subject << " " << (c.pattern ? c.pattern : "undefined");
        }
    }

    // A global match leaves lastIndex at 0; search ignores global and
    // lastIndex and leaves lastIndex alone.
    DVObjectBase* rx = RegExp("b", "g");
    Call(rx, "exec", {Str("abcb")});
    EXPECT_EQ(Number(rx, "lastIndex"), 2);
    EXPECT_EQ(Elements(CallString("abcb", "match", {ObjectValue(rx)})), (Strings{"b", "b"}));
    EXPECT_EQ(Number(rx, "lastIndex"), 0);
    SetLastIndex(rx, 3);
    EXPECT_EQ(CallString("abcb", "search", {ObjectValue(rx)}).real, 1);
    EXPECT_EQ(Number(rx, "lastIndex"), 3);

    // A pattern text that does not compile: the SyntaxError propagates.
    CallString("abc", "match", {Str("(")});
    EXPECT_EQ(TakeThrown().rfind("SyntaxError: ", 0), 0u);
    EXPECT_EQ(CallString("abc", "search", {Str("(")}).real, -1);
    EXPECT_EQ(TakeThrown().rfind("SyntaxError: ", 0), 0u);
}

TEST_F(RegExpObjects, MatchErrorsAreReportedOnceAndEndTheSearch) {
    // Nested repeats on a text that nearly matches exceed PCRE's match limit.
    const char* subject = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!b";
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    ScriptValue r = Call(RegExp("(a+)+b"), "exec", {Str(subject)});
    const std::string execText = console.text;
    console.text.clear();
    ScriptValue s = CallString(subject, "search", {ObjectValue(RegExp("(a+)+b"))});
    MainConsole = saved;
    EXPECT_TRUE(r.is(ValueKind::Null));
    EXPECT_EQ(execText, "PCRE_ERROR_MATCHLIMIT error\n");
    EXPECT_EQ(s.real, -1);
    EXPECT_EQ(console.text, "PCRE_ERROR_MATCHLIMIT error\n");
}

TEST_F(RegExpObjects, MatchOffsetsAreMadeSoundBeforeAnyTextIsRead) {
    // PCRE reports a match that \K moved past its end (/(?=a\K)/ on "a":
    // 1 to 0), or before where its search began (\K in a lookbehind); group
    // texts were copied by whatever length the offsets gave. Every match
    // passes through this before a text is cut from it, groups included.
    const char* text = "abcdef";
    const struct {
        int from, to;  // as reported
        int soundFrom, soundTo;
        const char* group;  // null: took no part
    } groups[] = {
        {3, 1, 1, 1, ""},          // the whole match, searched from 2: empty at its end
        {5, 2, 2, 2, ""},          // a group past its end: empty at its end
        {-1, 4, -1, -1, nullptr},  // one offset missing: took no part
        {2, 99, 2, 6, "cdef"},     // an end past the text
        {0, 3, 0, 3, "abc"},       // a group may lie before the search's start
    };
    int vector[30] = {};
    for (int g = 0; g < 5; ++g) {
        vector[2 * g] = groups[g].from;
        vector[2 * g + 1] = groups[g].to;
    }
    JS_RegExp_NormalizeMatch(vector, 5, 30, 2, 6);
    for (int g = 0; g < 5; ++g) {
        EXPECT_EQ(vector[2 * g], groups[g].soundFrom) << g;
        EXPECT_EQ(vector[2 * g + 1], groups[g].soundTo) << g;
        const char* at = nullptr;
        int32_t size = -1;
        const bool took = JS_RegExp_GroupText(text, 6, vector, 5, g, &at, &size);
        EXPECT_EQ(took, groups[g].group != nullptr) << g;
        if (took) {
            EXPECT_EQ(std::string(at, static_cast<size_t>(size)), groups[g].group) << g;
        }
    }
    // The whole match moved before its search's start begins there.
    int before[6] = {0, 4, 0, 0, 0, 0};
    JS_RegExp_NormalizeMatch(before, 1, 6, 2, 6);
    EXPECT_EQ(before[0], 2);
    EXPECT_EQ(before[1], 4);
}

TEST_F(RegExpObjects, CompiledPatternsAreReleasedWithTheirObjects) {
    jstest::PcreBlockCount blocks;
    std::vector<DVObjectBase*> made;
    made.push_back(RegExp("(a)(b)?", "g"));
    made.push_back(RegExp("x+", "gim"));
    made.push_back(NewRegExp("(").obj);  // refused: nothing kept
    TakeThrown();
    made.push_back(NewRegExp("a", "gg").obj);  // bad flags: compiled anyway
    TakeThrown();
    EXPECT_GT(blocks.live(), 0u);
    // Matching, replacing and splitting keep no PCRE block of their own.
    Call(made[0], "exec", {Str("zab")});
    CallString("abab", "match", {ObjectValue(made[0])});
    CallString("xxaxx", "replace", {ObjectValue(made[1]), Str("[$&]")});
    CallString("axbx", "split", {ObjectValue(made[1])});
    const size_t whileAlive = blocks.live();
    // Each live RegExp holds its compiled pattern and perhaps study data.
    EXPECT_LE(whileAlive, 6u);
    for (DVObjectBase* rx : made) {
        ASSERT_NE(rx, nullptr);
        DVObjectBase_Free(rx, false);
        EXPECT_EQ(rx->regularExpression, nullptr);
        EXPECT_EQ(rx->regularExpressionData, nullptr);
    }
    EXPECT_EQ(blocks.live(), 0u);
}

}  // namespace
}  // namespace js_regexp_test
