/*
 * Checks the engine's UTF-8 to UTF-16 text layer and three helpers beside it. The UTF-8 decoder is
 * driven through C_UTF16String construction and directly through JS_UTF8_Decode. CopyToString is
 * checked on runs that cut, pair or drop surrogates, with each result read back through a held
 * ScriptValue. Each code point is encoded both to UTF-8 bytes and to one or two UTF-16 units. The
 * remaining tests pin CTextBuilder's capacity growth, StringCursor's rewind, and what
 * ValuePairList::Clear does to nodes and their value references under each policy.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/js/builtin_objects/value_pair_list.h"
#include "engine/js/text/utf16_string.h"
#include "engine/script/text_builder.h"
#include "tests/js/js_test_support.h"

namespace js_utf16_text_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

using Units = std::vector<uint16_t>;

// Copies exactly count units out, so a decoder that stops early shows up as a shorter vector
// rather than as trailing zeros.
Units UnitsOf(const char* text) {
    C_UTF16String s(text);
    return Units(s.units, s.units + s.count);
}

// Held takes over the copied value, so its string reference is dropped when the helper returns. A
// null text becomes "<null>", so a missing result never compares equal to the empty string.
std::string Copy(const C_UTF16String& s, int32_t start, int32_t count) {
    ScriptValue v = Undef();
    s.CopyToString(&v, start, count);
    Held held(v);
    const char* t = ScriptValue_Text(&held.value);
    return t ? t : "<null>";
}

// A C_UTF16String holding exactly these units.
struct UnitRun {
    // Starts empty, then swaps in a zeroed block one unit longer than the run, so the units stay
    // zero-terminated. The run can then hold any units, unpaired surrogates included, without
    // going through the decoder.
    explicit UnitRun(const Units& u) : s(nullptr) {
        s.units = static_cast<uint16_t*>(MM_ALLOC_CLEAR(sizeof(uint16_t) * (u.size() + 1)));
        std::memcpy(s.units, u.data(), sizeof(uint16_t) * u.size());
        s.count = static_cast<int32_t>(u.size());
    }
    C_UTF16String s;
};

class Utf16Text : public JSTest {};

TEST_F(Utf16Text, DecodingCountsUnitsForAstralAndInvalidBytes) {
    // Worked examples for the bad-byte cases: 0xC3 read as a two-byte lead over 'A' gives (0x03 <<
    // 6) | (0x41 & 0x3F) = 0xC1. Likewise 0x81 0x81 gives (1 << 6) | 1 = 0x41. A pair that decodes
    // to zero ends the text even though Z follows.
    const struct {
        const char* what;
        const char* text;
        Units units;
    } cases[] = {
        {"empty", "", {}},
        {"ascii", "Hi", {0x48, 0x69}},
        {"a, e acute, grinning face", "a\xC3\xA9\xF0\x9F\x98\x80", {0x61, 0xE9, 0xD83D, 0xDE00}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"three-byte euro sign", "\xE2\x82\xAC!", {0x20AC, 0x21}},
        // Continuation bytes are not checked: the lead byte decides the length.
        {"lead byte with bad continuation", "\xC3" "A" "B", {0xC1, 0x42}},
        {"stray continuation byte 0x81 reads two bytes", "\x81\x81Z", {0x41, 0x5A}},
        {"stray 0x80 pair decodes to zero and ends", "\x80\x80Z", {}},
        {"0xB1 has bit 0x10: four bytes", "\xB1\x80\x80\x81Z", {0xD8C0, 0xDC01, 0x5A}},
        {"0xF8 has bit 0x10: four bytes", "\xF8\x81\x81\x81", {0x1041}},
        {"overlong two-byte zero ends the text", "a\xC0\x80" "b", {0x61}},
        // A sequence cut short by the end stops there (missing bits zero).
        {"four-byte lead at the end", "a\xF0", {0x61}},
        {"two-byte lead at the end", "a\xC3", {0x61, 0xC0}},
        {"three-byte sequence cut after one byte", "\xE2\x82", {0x2080}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitsOf(c.text), c.units) << c.what;
    }
    // A null text gives the same empty result as the "" case.
    C_UTF16String none(nullptr);
    EXPECT_EQ(none.count, 0);
}

TEST_F(Utf16Text, DecoderNeverStepsPastTheTerminatingZero) {
    const char* texts[] = {"\xF0", "\xF0\x9F", "\xF0\x9F\x98", "\xE2", "\xC3", "x\xF7"};
    for (const char* text : texts) {
        const char* p = text;
        // Decodes until a zero code point comes back. Each text ends in a lead byte whose declared
        // length runs past the terminator, so the decoder must stop at the zero byte rather than
        // read the full length.
        while (JS_UTF8_Decode(&p) != 0) {
        }
        // p may stop on the terminating zero itself, but not beyond it.
        EXPECT_LE(p, text + std::strlen(text)) << "ran past the end of a text of " << std::strlen(text) << " bytes";
    }
}

TEST_F(Utf16Text, CopyToStringCutsRunsAndHandlesSurrogates) {
    // Four units: 0x61, 0xE9, then the pair 0xD83D 0xDE00, so index 2 holds the high surrogate and
    // index 3 the low one.
    C_UTF16String s("a\xC3\xA9\xF0\x9F\x98\x80");
    UnitRun highThenA({0xD83D, 0x41});
    UnitRun endsHigh({0x41, 0xD83D});
    UnitRun twoHighsThenLow({0xD83D, 0xD83E, 0xDD14});
    UnitRun lowAlone({0xDE00, 0x42});
    // A surrogate left alone is written as the three-byte form of its own value, as for the low
    // unit at index 3. A high surrogate followed by a non-low unit is dropped. A second high
    // replaces the first, so 0xD83E and 0xDD14 join into one four-byte character.
    const struct {
        const char* what;
        const C_UTF16String* s;
        int32_t start, count;
        std::string text;
    } cases[] = {
        {"whole text", &s, 0, 4, "a\xC3\xA9\xF0\x9F\x98\x80"},
        {"the pair", &s, 2, 2, "\xF0\x9F\x98\x80"},
        {"last unit alone: the low surrogate", &s, 3, 1, "\xED\xB8\x80"},
        {"high surrogate cut off its pair", &s, 2, 1, "\xED\xA0\xBD"},
        {"first two", &s, 0, 2, "a\xC3\xA9"},
        {"nothing", &s, 1, 0, ""},
        {"high then A drops the high", &highThenA.s, 0, 2, "A"},
        {"run ending in a high surrogate", &endsHigh.s, 0, 2, "A\xED\xA0\xBD"},
        {"second high replaces the first", &twoHighsThenLow.s, 0, 3, "\xF0\x9F\xA4\x94"},
        {"lone low surrogate", &lowAlone.s, 0, 2, "\xED\xB8\x80" "B"},
        // Runs outside the units are clipped to them.
        {"run past the end", &s, 3, 10, "\xED\xB8\x80"},
        {"negative start", &s, -2, 1, "a"},
        {"start past the end", &s, 9, 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Copy(*c.s, c.start, c.count), c.text) << c.what;
    }
    // A long run (past the small stack buffer) keeps every character.
    std::string longText;
    // Each round adds a four-byte character (two units) and one ASCII letter (one unit). So 100
    // rounds give 300 units and 500 bytes of expected text.
    for (int i = 0; i < 100; ++i) longText += "\xF0\x9F\x98\x80x";
    C_UTF16String big(longText.c_str());
    EXPECT_EQ(big.count, 300);
    EXPECT_EQ(Copy(big, 0, big.count), longText);
}

TEST_F(Utf16Text, EncodingWritesShortestFormAndUnitPairs) {
    // The boundary pairs 0x7F/0x80, 0x7FF/0x800 and 0xFFFF/0x10000 are where the UTF-8 byte count
    // or the UTF-16 unit count steps up. 0xD800 is encoded as a plain three-byte value, not
    // refused.
    const struct {
        uint32_t codePoint;
        std::string bytes;
        int32_t units;
        uint16_t first, second;
    } cases[] = {
        {0x41, "A", 1, 0x41, 0},
        {0x7F, "\x7F", 1, 0x7F, 0},
        {0x80, "\xC2\x80", 1, 0x80, 0},
        {0x7FF, "\xDF\xBF", 1, 0x7FF, 0},
        {0x800, "\xE0\xA0\x80", 1, 0x800, 0},
        {0xD800, "\xED\xA0\x80", 1, 0xD800, 0},
        {0xFFFF, "\xEF\xBF\xBF", 1, 0xFFFF, 0},
        {0x10000, "\xF0\x90\x80\x80", 2, 0xD800, 0xDC00},
        {0x1F600, "\xF0\x9F\x98\x80", 2, 0xD83D, 0xDE00},
        {0x10FFFF, "\xF4\x8F\xBF\xBF", 2, 0xDBFF, 0xDFFF},
    };
    for (const auto& c : cases) {
        // Eight zeroed bytes cover the longest four-byte form. Encode advances out past what it
        // wrote, so buffer..out is exactly the output.
        char buffer[8] = {};
        char* out = buffer;
        JS_UTF8_Encode(&out, c.codePoint);
        EXPECT_EQ(std::string(buffer, out), c.bytes) << std::hex << c.codePoint;
        uint16_t first = 0;
        uint16_t second = 0;
        EXPECT_EQ(UTF16_EncodeCodePoint(c.codePoint, &first, &second), c.units) << std::hex << c.codePoint;
        EXPECT_EQ(first, c.first) << std::hex << c.codePoint;
        // second is compared only for two-unit results.
        if (c.units == 2) {
            EXPECT_EQ(second, c.second) << std::hex << c.codePoint;
        }
    }
}

TEST_F(Utf16Text, TextCursorStartsAtTheTextAndRewinds) {
    StringCursor cursor;
    StringCursor_Init(&cursor, "h\xC3\xA9llo");
    // length counts bytes: h, the two bytes of e acute and llo make 6.
    EXPECT_EQ(cursor.length, 6);
    const char* start = cursor.start;
    EXPECT_EQ(cursor.position, start);
    // Moved by hand so the check shows that Rewind restores start rather than stepping back a
    // fixed amount.
    cursor.position += 3;
    StringCursor_Rewind(&cursor);
    EXPECT_EQ(cursor.position, start);
}

TEST_F(Utf16Text, TextBuilderAppendGrowsByHalf) {
    {
        CTextBuilder b;
        b.AppendString("");
        // An empty append still allocates one byte for the terminating zero, and a null text then
        // changes nothing.
        EXPECT_EQ(b.capacity, 1);
        EXPECT_EQ(b.length, 0);
        EXPECT_STREQ(b.Text(), "");
        b.AppendString(nullptr);
        EXPECT_EQ(b.capacity, 1);
    }
    {
        CTextBuilder b;
        b.AppendString("abc");
        // (0 + 3 + 1) * 3 / 2 = 6, the same formula used for each later growth.
        EXPECT_EQ(b.capacity, 6);
        EXPECT_EQ(b.length, 3);
        // "de" and its zero would fill the six bytes exactly: it grows to 9.
        b.AppendString("de");
        // 9 is (3 + 2 + 1) * 3 / 2: the block grows once the text plus its zero reaches the
        // capacity, not only when it passes it.
        EXPECT_EQ(b.capacity, 9);
        EXPECT_EQ(b.length, 5);
        // A text larger than half again the block: (length + n + 1) * 3 / 2.
        b.AppendString("0123456789012345678");
        // (5 + 19 + 1) * 3 / 2 = 37 bytes for the 24 characters and their zero.
        EXPECT_EQ(b.capacity, (5 + 19 + 1) * 3 / 2);
        EXPECT_EQ(b.length, 24);
        EXPECT_STREQ(b.Text(), "abcde0123456789012345678");
    }
    {
        CTextBuilder b;
        std::string expected;
        // Five hundred appends force many growths, each of which must keep the bytes already
        // written. Capacity staying above length leaves room for the zero.
        for (int i = 0; i < 500; ++i) {
            b.AppendString("xyz");
            expected += "xyz";
        }
        EXPECT_EQ(b.Text(), expected);
        EXPECT_GT(b.capacity, b.length);
    }
}

TEST_F(Utf16Text, ValuePairListClearingPolicies) {
    // Policy 0 and an unknown policy release nothing: the nodes and their
    // strings stay with the test.
    for (int32_t policy : {ValuePairList::kKeep, 7}) {
        // Nodes on the stack: these policies must not free or delete them.
        ValuePairNode a;
        ValuePairNode b;
        a.first = Str("first");
        a.second = Real(1);
        b.first = Str("second");
        b.second = Real(2);
        ValuePairList list;
        list.Append(&a);
        list.Append(&b);
        EXPECT_EQ(list.count, 2);
        EXPECT_EQ(list.head, &a);
        EXPECT_EQ(list.tail, &b);
        list.Clear(policy);
        EXPECT_EQ(list.head, nullptr);
        EXPECT_EQ(list.tail, nullptr);
        EXPECT_EQ(list.count, 0);
        EXPECT_STREQ(ScriptValue_Text(&a.first), "first") << policy;
        EXPECT_STREQ(ScriptValue_Text(&b.first), "second") << policy;
        // Drops the string references Str made, since neither policy released them.
        ScriptValue_Clear(&a.first);
        ScriptValue_Clear(&b.first);
    }
    // Policy 1 releases both values and deletes the nodes; another holder of
    // the string sees its count drop back.
    {
        // Held keeps one reference, and each of the three nodes copies the string into both slots,
        // adding six, for a count of 7.
        Held shared(Str("shared"));
        ValuePairList list;
        for (int i = 0; i < 3; ++i) {
            auto* node = new ValuePairNode;
            ScriptValue_Copy(&node->first, &shared.value);
            ScriptValue_Copy(&node->second, &shared.value);
            list.Append(node);
        }
        EXPECT_EQ(shared.value.str->refCount, 7);
        list.Clear(ValuePairList::kReleaseDelete);
        // Releasing the six node values leaves only the Held's own reference.
        EXPECT_EQ(shared.value.str->refCount, 1);
        EXPECT_EQ(list.count, 0);
    }
    // Policy 2 frees the blocks without touching the values; policy 3
    // releases the values first.
    {
        Held shared(Str("shared"));
        ValuePairList kept;
        ValuePairList released;
        for (ValuePairList* list : {&kept, &released}) {
            // Zeroed raw blocks rather than new, since these two policies free the memory rather
            // than delete it.
            auto* node = static_cast<ValuePairNode*>(MM_ALLOC_CLEAR(sizeof(ValuePairNode)));
            ScriptValue_Copy(&node->first, &shared.value);
            node->second = Real(3);
            list->Append(node);
        }
        // One reference per node plus the Held's gives 3.
        EXPECT_EQ(shared.value.str->refCount, 3);
        kept.Clear(ValuePairList::kFree);
        EXPECT_EQ(shared.value.str->refCount, 3);
        released.Clear(ValuePairList::kReleaseFree);
        // kFree left the kept node's reference in place, which is why it is released by hand
        // below.
        EXPECT_EQ(shared.value.str->refCount, 2);
        EXPECT_EQ(released.head, nullptr);
        // The reference the freed node held is the test's to drop.
        RefString_Release(shared.value.str);
    }
}

}  // namespace

}  // namespace js_utf16_text_test
