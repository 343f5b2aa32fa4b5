/*
 * Tests how script values convert to and from JSON text. The decoder turns an object into a map
 * whose nested arrays and objects become lists and maps, marked on their entries; any other text
 * becomes a single "default" member. The encoder writes a map in the spaced form, following marked
 * entries into their containers. The Json fixture wraps the script calls json_decode, json_encode
 * and ds_map_find_value. It also reads raw map entries, so tests can check the marks that the
 * script-level lookup does not show.
 */
#include "engine/data/json_conversion.h"

#include <json-c/json.h>

#include <cmath>

#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/ref_array.h"
#include "tests/data/file_test_support.h"

namespace data_json_conversion_test {

namespace {

class Json : public FileTest {
protected:
    // The script call answers with a real; it is cast to the map handle that the other helpers
    // take.
    static int32_t Decode(const Val& text) { return static_cast<int32_t>(Num("json_decode", {text})); }
    static std::string Encode(int32_t map) { return Text("json_encode", {R(map)}); }
    static Val Find(int32_t map, const Val& key) { return Call("ds_map_find_value", {R(map), key}); }
    // The raw stored value (marks included) of a map entry.
    static ScriptValue Raw(int32_t map, const char* key) {
        // Looks up the map table directly, bypassing script calls, so the kind word comes back
        // with its List or Map mark bits intact.
        Val k = S(key);
        MapEntry* e = DsMap_Table().Get(map)->Find(&k.v);
        // An absent key gives Undefined rather than a null pointer.
        return e ? e->value : ScriptValue::Undefined();
    }
    static int32_t Size(int32_t map) { return DsMap_Table().Get(map)->Size(); }
};

TEST_F(Json, DecodesNestedObjectsAndArraysIntoMarkedContainers) {
    // Four members are given, but "e" is null, so only three are stored.
    int32_t m = Decode(S(R"({"a":1,"b":[1,"x",null,[2]],"c":{"d":true},"e":null})"));
    ASSERT_GE(m, 0);
    EXPECT_EQ(Size(m), 3);
    EXPECT_EQ(Find(m, S("a")).real(), 1.0);
    // A member whose value is null is dropped entirely, not stored as undefined.
    EXPECT_EQ(Call("ds_map_exists", {R(m), S("e")}).real(), 0.0);

    ScriptValue b = Raw(m, "b");
    // A marked entry keeps the list handle in its real field, which is cast back to a handle
    // below.
    ASSERT_TRUE(b.kindWord & KindMark::List);
    CDS_List* list = DsList_Table().Get(static_cast<int32_t>(b.real));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Size(), 4);
    EXPECT_EQ(list->GetItem(0)->real, 1.0);
    EXPECT_STREQ(ScriptValue_Text(list->GetItem(1)), "x");
    // Inside an array, null stays as an Undefined item, unlike a null object member.
    EXPECT_EQ(list->GetItem(2)->kind(), ValueKind::Undefined);
    EXPECT_TRUE(list->GetItem(3)->kindWord & KindMark::List);

    ScriptValue c = Raw(m, "c");
    ASSERT_TRUE(c.kindWord & KindMark::Map);
    EXPECT_EQ(Find(static_cast<int32_t>(c.real), S("d")).real(), 1.0);

    // The nested containers belong to the map: destroying it takes them along.
    int32_t lists = DsList_CountUsed(), maps = DsMap_CountUsed();
    // The two lists are "b" and the [2] inside it; the two maps are the outer one and "c".
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(maps, 2);
    Call("ds_map_destroy", {R(m)});
    EXPECT_EQ(DsList_CountUsed(), 0);
    EXPECT_EQ(DsMap_CountUsed(), 0);
}

TEST_F(Json, TextThatIsNoObjectBecomesTheDefaultMember) {
    // Each input is decoded alone and must produce a one-member map holding the input's text
    // unchanged.
    const struct {
        Val input;
        const char* defaultText;  // expected string under "default", or null for a list
    } cases[] = {
        {S("hello"), "hello"},
        {S("42"), "42"},
        {R(42), "42.00"},
        {R(3), "3.00"},
        {S("{broken}"), "{broken}"},
        {S("  padded text \n"), "  padded text \n"},
        {S("[1, 2"), "[1, 2"},
        {S("[1], [2]"), "[1], [2]"},
        {S(""), ""},
    };
    for (const auto& c : cases) {
        int32_t m = Decode(c.input);
        ASSERT_GE(m, 0);
        EXPECT_EQ(Size(m), 1);
        Val d = Find(m, S("default"));
        EXPECT_EQ(d.kind(), ValueKind::String) << c.defaultText;
        EXPECT_EQ(d.text(), c.defaultText);
    }
    // Blanks around a well-formed array are accepted: the array becomes a marked list under
    // "default" rather than text.
    int32_t m = Decode(S(" [1,2] "));
    ScriptValue d = Raw(m, "default");
    ASSERT_TRUE(d.kindWord & KindMark::List);
    CDS_List* l = DsList_Table().Get(static_cast<int32_t>(d.real));
    ASSERT_EQ(l->Size(), 2);
    EXPECT_EQ(l->GetItem(1)->real, 2.0);
}

// Text pasted into a wrapper could close the wrapper's string and add
// members of its own; the decoder keeps such text whole as the one member.
TEST_F(Json, TextNeverAddsMembersOfItsOwn) {
    // Each string is shaped to close a surrounding string or object early; every one must come
    // back verbatim as "default".
    const char* attacks[] = {
        R"(x", "admin": "1)",
        R"([1], "admin": [2])",
        R"(a" } , { "admin" : "1)",
        R"({"a":1} {"admin":2})",
    };
    for (const char* text : attacks) {
        int32_t m = Decode(S(text));
        ASSERT_GE(m, 0) << text;
        EXPECT_EQ(Call("ds_map_exists", {R(m), S("admin")}).real(), 0.0) << text;
        EXPECT_EQ(Find(m, S("default")).text(), text);
    }
}

TEST_F(Json, ByteOrderMarkAndBlanksAroundAnObject) {
    // A UTF-8 byte order mark and blank characters before and after the object are skipped,
    // leaving exactly one member.
    int32_t m = Decode(S("\xEF\xBB\xBF  \n{\"k\": \"v\"}\t "));
    EXPECT_EQ(Find(m, S("k")).text(), "v");
    EXPECT_EQ(Size(m), 1);
}

TEST_F(Json, EncodesInTheSpacedForm) {
    int32_t m = static_cast<int32_t>(Num("ds_map_create", {}));
    // An empty map encodes with a space between the braces.
    EXPECT_EQ(Encode(m), "{ }");
    Call("ds_map_add", {R(m), S("k"), R(1)});
    EXPECT_EQ(Encode(m), "{ \"k\": 1.000000 }");

    int32_t l = static_cast<int32_t>(Num("ds_list_create", {}));
    Call("ds_list_add", {R(l), R(1), S("a")});
    // ds_map_add_list marks the entry, so the list is written as a JSON array.
    Call("ds_map_add_list", {R(m), S("l"), R(l)});
    int32_t plain = static_cast<int32_t>(Num("ds_list_create", {}));
    // Added without a mark, the list handle is only a number, written as a real such as "1.000000"
    // for handle 1.
    Call("ds_map_add", {R(m), S("unmarked"), R(plain)});
    std::string text = Encode(m);
    EXPECT_NE(text.find("\"l\": [ 1.000000, \"a\" ]"), std::string::npos) << text;
    EXPECT_NE(text.find("\"unmarked\": " + std::to_string(plain) + ".000000"), std::string::npos) << text;
}

// Keys are written as their text form, so real 3 gives "3" and 2.5 gives "2.50".
TEST_F(Json, ValueKindsAndKeys) {
    int32_t m = static_cast<int32_t>(Num("ds_map_create", {}));
    Val t;
    t.v.setBool(true);
    const struct {
        Val key, value;
        const char* text;
    } cases[] = {
        {R(3), S("three"), R"({ "3": "three" })"},
        {R(2.5), S("x"), R"({ "2.50": "x" })"},
        {S("b"), t, R"({ "b": true })"},
        {S("u"), U(), R"({ "u": null })"},
        {S("i"), I32(-7), R"({ "i": -7 })"},
        {S("big"), I64((int64_t{1} << 32) + 1), R"({ "big": 4294967297 })"},
        {S("max"), I64(INT64_MAX), R"({ "max": 9223372036854775807 })"},
        {S("tiny"), R(1e-7), R"({ "tiny": 1e-07 })"},
        {S("third"), R(1.0 / 3.0), R"({ "third": 0.3333333333333333 })"},
        {S("tenth"), R(0.1), R"({ "tenth": 0.100000 })"},
        {S("neg"), R(-2.5), R"({ "neg": -2.500000 })"},
        {S("esc"), S("a\"b\n/"), R"({ "esc": "a\"b\n\/" })"},
    };
    for (const auto& c : cases) {
        // Clearing first leaves each case's pair as the map's only member, so the whole text can
        // be compared.
        Call("ds_map_clear", {R(m)});
        Call("ds_map_add", {R(m), c.key, c.value});
        EXPECT_EQ(Encode(m), c.text);
    }
}

// What is written reads back as the same numbers: small reals are not
// rounded to zero and 64-bit integers keep every bit.
TEST_F(Json, NumbersSurviveARoundTrip) {
    // Covers tiny, repeating, huge and zero reals; each must come back bit for bit after encode
    // and decode.
    const double reals[] = {1e-7, -3.5e-12, 1.0 / 3.0, 123456789.125, 1e300, 0.0, 2.0};
    for (double d : reals) {
        int32_t m = static_cast<int32_t>(Num("ds_map_create", {}));
        Call("ds_map_add", {R(m), S("v"), R(d)});
        int32_t back = Decode(S(Encode(m).c_str()));
        EXPECT_EQ(Find(back, S("v")).real(), d);
    }
    // Every value here is beyond what a double holds exactly, so it must decode as Int64 to keep
    // every bit.
    const int64_t ints[] = {(int64_t{1} << 53) + 1, INT64_MAX, INT64_MIN, -((int64_t{1} << 60) + 7)};
    for (int64_t i : ints) {
        int32_t m = static_cast<int32_t>(Num("ds_map_create", {}));
        Call("ds_map_add", {R(m), S("v"), I64(i)});
        int32_t back = Decode(S(Encode(m).c_str()));
        ScriptValue v = Raw(back, "v");
        ASSERT_EQ(v.kind(), ValueKind::Int64) << i;
        EXPECT_EQ(v.i64, i);
    }
    // Integers a real holds exactly, and booleans, come back as reals.
    int32_t m = Decode(S(R"({"a":true,"n":9007199254740992,"f":false})"));
    // 2^53 fits a double exactly, so the decoder stores it as a Real.
    EXPECT_EQ(Raw(m, "n").kind(), ValueKind::Real);
    EXPECT_EQ(Raw(m, "n").real, 9007199254740992.0);
    // Booleans are decoded as reals, so encoding them again writes numbers, never "true".
    EXPECT_EQ(Encode(m).find("true"), std::string::npos);
    EXPECT_EQ(Find(m, S("a")).real(), 1.0);
}

TEST_F(Json, BadHandlesAndCycles) {
    // Handle 12 names no map: the call yields a String value with no text and sets no error.
    Val none = Call("json_encode", {R(12)});
    EXPECT_EQ(none.kind(), ValueKind::String);
    EXPECT_EQ(none.v.str, nullptr);
    EXPECT_EQ(LastError(), "");

    // A map marking itself, and a mark naming a destroyed list, write null.
    int32_t m = static_cast<int32_t>(Num("ds_map_create", {}));
    int32_t l = static_cast<int32_t>(Num("ds_list_create", {}));
    Call("ds_map_add_list", {R(m), S("gone"), R(l)});
    {
        DsMutexGuard lock;
        // Taking the list out of the table under the lock leaves the map's marked entry naming a
        // handle that no longer exists.
        CDS_List* list = DsList_Table().Take(l);
        delete list;
    }
    Val self = R(m);
    // The map's own handle with the Map mark added makes a member that points back at the map.
    self.v.kindWord |= KindMark::Map;
    Val key = S("self");
    DsMap_Table().Get(m)->Add(&key.v, &self.v);
    std::string text = Encode(m);
    EXPECT_NE(text.find("\"gone\": null"), std::string::npos) << text;
    EXPECT_NE(text.find("\"self\": null"), std::string::npos) << text;
    // Removing the self entry before teardown keeps map destruction from following the mark back
    // into m.
    DsMap_Table().Get(m)->Delete(&key.v);
}

TEST_F(Json, ArraysAndScalarsThroughTheValueConverter) {
    // Two rows are written as one flat array, row after row.
    Val array;
    Val a = R(1), b = S("b"), c = R(3);
    // Elements (0,0), (0,1) and (1,0) form two rows of lengths 2 and 1, written flat as 1, "b", 3.
    ScriptValue_SetElement(&array.v, &a.v, ArrayIndex_Pack(0, 0));
    ScriptValue_SetElement(&array.v, &b.v, ArrayIndex_Pack(0, 1));
    ScriptValue_SetElement(&array.v, &c.v, ArrayIndex_Pack(1, 0));
    ASSERT_EQ(array.kind(), ValueKind::Array);
    json_object* tree = Json_FromValue(&array.v);
    EXPECT_STREQ(json_object_to_json_string_ext(tree, JSON_C_TO_STRING_SPACED), "[ 1.000000, \"b\", 3.000000 ]");
    // The tree from Json_FromValue belongs to the caller and is released here.
    json_object_put(tree);

    ScriptValue out = ScriptValue::Undefined();
    json_object* s = json_object_new_string("txt");
    Json_ScalarToValue(s, &out);
    EXPECT_STREQ(ScriptValue_Text(&out), "txt");
    // The converted string is owned by out and must be released before out is reused.
    DsValue_Release(&out);
    json_object_put(s);
    // A null JSON object converts to Undefined.
    Json_ScalarToValue(nullptr, &out);
    EXPECT_EQ(out.kind(), ValueKind::Undefined);
}

TEST_F(Json, TextServicesForMapsAndLists) {
    // With -1 as the target, a new map is created and its handle returned.
    int32_t m = DsMap_FromJsonText(R"({"x":[1,2,3],"y":"z"})", -1);
    ASSERT_GE(m, 0);
    char* text = nullptr;
    DsMap_ToJsonText(m, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_NE(std::string(text).find("\"x\": [ 1.000000, 2.000000, 3.000000 ]"), std::string::npos);
    MemoryManager::Free(text);
    text = nullptr;
    // Handle 99 names no map, so the output pointer stays null.
    DsMap_ToJsonText(99, &text);
    EXPECT_EQ(text, nullptr);

    // Into an existing map: existing keys keep their values; the answer is -1.
    EXPECT_EQ(DsMap_FromJsonText(R"({"y":"new","w":1})", m), -1);
    EXPECT_EQ(Find(m, S("y")).text(), "z");
    EXPECT_EQ(Find(m, S("w")).real(), 1.0);
    // A top-level array and broken text both give -1, since only an object fills a map.
    EXPECT_EQ(DsMap_FromJsonText("[1]", -1), -1);
    EXPECT_EQ(DsMap_FromJsonText("{nope", -1), -1);

    int32_t l = Json_MemberToList(R"({"items":["a","b"]})", "items", -1);
    ASSERT_GE(l, 0);
    EXPECT_EQ(DsList_Table().Get(l)->Size(), 2);
    // An empty array creates no list and gives -1.
    EXPECT_EQ(Json_MemberToList(R"({"items":[]})", "items", -1), -1);
    // Passing an existing list appends to it (2 items plus "c" makes 3) and returns -1.
    EXPECT_EQ(Json_MemberToList(R"({"items":["c"]})", "items", l), -1);
    EXPECT_EQ(DsList_Table().Get(l)->Size(), 3);
    EXPECT_EQ(Json_MemberToList("not json", "items", -1), -1);

    const char* spaced = "   x";
    // With 1 and a bound of 10, the scan stops at the x, three characters in; a bound of 2 stops
    // at offset 2, and a bound of 0 returns the start pointer unchanged.
    EXPECT_EQ(Json_SkipSpace(spaced, 1, 10), spaced + 3);
    EXPECT_EQ(Json_SkipSpace(spaced, 1, 2), spaced + 2);
    EXPECT_EQ(Json_SkipSpace(spaced, 1, 0), spaced);
}

TEST_F(Json, DeepNestingIsRefusedNotOverflowed) {
    // That is 100000 brackets each way inside one member: 200006 characters in all.
    std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
    int32_t m = Decode(S(deep.c_str()));
    ASSERT_GE(m, 0);
    // Too deep to be JSON here: kept as text.
    EXPECT_EQ(Find(m, S("default")).text().size(), deep.size());
}

}  // namespace

}  // namespace data_json_conversion_test
