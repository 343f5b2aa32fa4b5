#include <gtest/gtest.h>
#include <json-c/json.h>

#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/data/json_conversion.h"
#include "engine/foundation/memory_manager.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_json.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_json_object_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

constexpr uint32_t kE = ValueFlag::Enumerable;
constexpr uint32_t kCW = ValueFlag::Configurable | ValueFlag::Writable;
constexpr uint32_t kECW = kE | kCW;

class JsonObject : public RuntimeTest {
protected:
    ScriptValue Parse(std::vector<ScriptValue> args) {
        DVObjectBase* json = Global("JSON");
        EXPECT_NE(json, nullptr);
        return json ? CallMethod(json, "parse", std::move(args)) : Undef();
    }
    ScriptValue ParseText(const char* text) {
        Held argument(Str(text));
        return Parse({argument.value});
    }
    std::string Stringify(std::vector<ScriptValue> args) {
        DVObjectBase* json = Global("JSON");
        EXPECT_NE(json, nullptr);
        if (json == nullptr) return "";
        Held result(CallMethod(json, "stringify", std::move(args)));
        return Text(result.value);
    }
    std::string StringifyObject(DVObjectBase* object) { return Stringify({ObjectValue(object)}); }
    // The cell an element or property reads as through the object's hooks.
    static ScriptValue Effective(DVObjectBase* object, const char* name) {
        ScriptValue v = OfKind(ValueKind::Unset);
        JS_GetOwnProperty(object, &v, name);
        return v;
    }
    static double Length(DVObjectBase* array) { return Get(array, "length").real; }
    // An Array whose elements carry the given attribute bits.
    static DVObjectBase* ArrayOf(std::vector<ScriptValue> values) {
        ScriptValue made;
        JS_NewArrayObject(&made, static_cast<int32_t>(values.size()));
        JS_Array_SetElements(made.obj, values.data(), static_cast<int32_t>(values.size()));
        return made.obj;
    }
    // The members of a JSON text as json-c reads them back (property order
    // follows the object's own enumeration order, so tests compare sets).
    static json_object* Reparse(const std::string& text) { return json_tokener_parse(text.c_str()); }
};

// Nested objects and arrays become Objects and Arrays with the attributes
// the parser gives them; scalars keep the number/undefined conventions.
TEST_F(JsonObject, ParseBuildsNestedObjectsAndArrays) {
    Held result(ParseText(
        R"({"a": [1, 2.5, "x\u00e9\n\"q\"\/", true, false, null, {"b": -3e2}], "s": "tab\tend", "n": null,)"
        R"( "o": {"deep": {"deeper": [[]]}}})"));
    ASSERT_EQ(TakeThrown(), "");
    ASSERT_TRUE(result->is(ValueKind::Object));
    DVObjectBase* object = result->obj;
    EXPECT_STREQ(object->className, "Object");
    EXPECT_EQ(object->prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    EXPECT_TRUE(object->IsExtensible());
    for (const char* name : {"a", "s", "n", "o"}) EXPECT_EQ(Own(object, name).flags, kECW) << name;
    EXPECT_EQ(Text(Own(object, "s")), "tab\tend");
    EXPECT_TRUE(Own(object, "n").is(ValueKind::Undefined));

    DVObjectBase* array = GetObject(object, "a");
    ASSERT_NE(array, nullptr);
    EXPECT_STREQ(array->className, "Array");
    EXPECT_EQ(array->prototype, JS_Intrinsic(JSIntrinsic::ArrayPrototype));
    EXPECT_EQ(Length(array), 7);
    EXPECT_EQ(Effective(array, "0").real, 1);
    EXPECT_EQ(Effective(array, "1").real, 2.5);
    EXPECT_EQ(Text(Effective(array, "2")), "x\xC3\xA9\n\"q\"/");
    // Booleans become the numbers 1 and 0; null becomes undefined.
    EXPECT_TRUE(Effective(array, "3").is(ValueKind::Real));
    EXPECT_EQ(Effective(array, "3").real, 1);
    EXPECT_TRUE(Effective(array, "4").is(ValueKind::Real));
    EXPECT_EQ(Effective(array, "4").real, 0);
    EXPECT_TRUE(Effective(array, "5").is(ValueKind::Undefined));
    for (const char* index : {"0", "2", "6"}) EXPECT_EQ(Effective(array, index).flags, kCW) << index;
    const ScriptValue inner = Effective(array, "6");
    ASSERT_TRUE(inner.is(ValueKind::Object));
    EXPECT_EQ(Own(inner.obj, "b").real, -300);

    DVObjectBase* deeper = GetObject(GetObject(GetObject(object, "o"), "deep"), "deeper");
    ASSERT_NE(deeper, nullptr);
    EXPECT_EQ(Length(deeper), 1);
    const ScriptValue empty = Effective(deeper, "0");
    ASSERT_TRUE(empty.is(ValueKind::Object));
    EXPECT_EQ(Length(empty.obj), 0);
}

TEST_F(JsonObject, ParseOfScalarTexts) {
    const struct {
        const char* text;
        ValueKind kind;
        double number;
        const char* string;
    } cases[] = {
        {"true", ValueKind::Real, 1, nullptr},       {"false", ValueKind::Real, 0, nullptr},
        {"null", ValueKind::Undefined, 0, nullptr},  {"42", ValueKind::Real, 42, nullptr},
        {"-0.5", ValueKind::Real, -0.5, nullptr},    {" 7 \n", ValueKind::Real, 7, nullptr},
        {"1e3", ValueKind::Real, 1000, nullptr},     {"\"hi\\u0021\"", ValueKind::String, 0, "hi!"},
        {"[1,2,3]", ValueKind::Object, 3, nullptr},  {"  []  ", ValueKind::Object, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Held result(ParseText(c.text));
        EXPECT_EQ(TakeThrown(), "");
        ASSERT_TRUE(result->is(c.kind)) << ScriptValue_KindName(result.get());
        if (c.string) {
            EXPECT_EQ(Text(result.value), c.string);
        }
        if (c.kind == ValueKind::Real) {
            EXPECT_EQ(result->real, c.number);
        }
        if (c.kind == ValueKind::Object) {
            EXPECT_EQ(Length(result->obj), c.number);
        }
    }
    // [1,2,3]: the elements are the numbers in order.
    Held list(ParseText("[1,2,3]"));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Effective(list->obj, std::to_string(i).c_str()).real, i + 1);
    // A number argument is parsed from its text.
    Held number(Parse({Real(12)}));
    EXPECT_EQ(number->real, 12);
}

// A text that is not one JSON value throws SyntaxError: stray characters by
// the position where the value ended, anything else as a parse error.
TEST_F(JsonObject, MalformedTextThrowsSyntaxError) {
    const std::string atPos = "SyntaxError: JSON.parse - unexpected non-whitespace character at pos ";
    const std::string failed = "SyntaxError: JSON.parse - error parsing input data";
    const struct {
        const char* text;
        std::string thrown;
    } cases[] = {
        {"[1] x", atPos + "4 of input"},
        {"{\"a\":1}}", atPos + "7 of input"},
        {"12 13", atPos + "3 of input"},
        {"[1,x]", atPos + "3 of input"},
        {"undefined", atPos + "0 of input"},
        {"", failed},
        {"   \t\n", failed},
        {"[1, 2", failed},
        {"{\"a\":", failed},
        {"\"open string", failed},
        {"tru", failed},
        {"-", failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Held result(ParseText(c.text));
        EXPECT_EQ(TakeThrown(), c.thrown);
    }
    // No argument: the text "undefined".
    Held missing(Parse({}));
    EXPECT_EQ(TakeThrown(), atPos + "0 of input");
    // Nesting beyond the parser's depth fails instead of recursing.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    Held nested(ParseText(deep.c_str()));
    EXPECT_EQ(TakeThrown().rfind("SyntaxError: JSON.parse - ", 0), 0u);
}

TEST_F(JsonObject, ArgumentWithoutTextThrowsTypeError) {
    // An object with no prototype has neither toString nor valueOf.
    DVObjectBase* bare = NewObject();
    bare->prototype = nullptr;
    Held result(Parse({ObjectValue(bare)}));
    EXPECT_EQ(TakeThrown(), "TypeError: Could not convert JSON.parse argument to string before parsing");
}

TEST_F(JsonObject, StringifyOfScalars) {
    Held quoted(Str("a\"b\\c\n\t/"));
    const struct {
        const char* what;
        std::vector<ScriptValue> args;
        const char* text;
    } cases[] = {
        {"no argument", {}, "null"},
        {"undefined", {Undef()}, "null"},
        {"null", {OfKind(ValueKind::Null)}, "null"},
        {"true", {Bool(true)}, "true"},
        {"int32", {I32(-4)}, "-4"},
        {"real", {Real(1.5)}, "1.500000"},
        {"tiny real keeps its digits", {Real(1e-9)}, "1e-09"},
        {"string with escapes", {quoted.value}, "\"a\\\"b\\\\c\\n\\t\\/\""},
        {"only the first argument", {Real(2), Real(3)}, "2.000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Stringify(c.args), c.text);
    }
}

// Members are the own enumerable properties: non-enumerable and inherited
// ones are left out, undefined members are written as null, nested objects
// nest; parse of the text gives the values back.
TEST_F(JsonObject, StringifyOfObjectsKeepsOwnEnumerableProperties) {
    DVObjectBase* base = NewObject();
    base->AddRealProperty("inherited", 1, kECW);
    DVObjectBase* object = NewObject();
    JS_SetPrototypeLink(object, base);
    object->AddRealProperty("a", 1, kECW);
    object->AddStringProperty("s", "t\"x", kE);
    object->AddRealProperty("hidden", 2, kCW);
    ScriptValue undefined = Undef();
    object->AddValueProperty("u", &undefined, kECW);
    DVObjectBase* inner = NewObject();
    inner->AddRealProperty("x", -1, kECW);
    object->AddObjectProperty("inner", inner, kECW);

    const std::string text = StringifyObject(object);
    json_object* tree = Reparse(text);
    ASSERT_NE(tree, nullptr) << text;
    EXPECT_EQ(json_object_object_length(tree), 4) << text;
    json_object* member = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(tree, "a", &member));
    EXPECT_EQ(json_object_get_double(member), 1);
    ASSERT_TRUE(json_object_object_get_ex(tree, "s", &member));
    EXPECT_STREQ(json_object_get_string(member), "t\"x");
    ASSERT_TRUE(json_object_object_get_ex(tree, "u", &member));
    EXPECT_EQ(member, nullptr);
    ASSERT_TRUE(json_object_object_get_ex(tree, "inner", &member));
    EXPECT_EQ(json_object_to_json_string(member), std::string("{ \"x\": -1.000000 }"));
    EXPECT_FALSE(json_object_object_get_ex(tree, "hidden", nullptr));
    EXPECT_FALSE(json_object_object_get_ex(tree, "inherited", nullptr));
    json_object_put(tree);

    // The text parses back into the same values.
    Held text1(Str(text.c_str()));
    Held back(Parse({text1.value}));
    ASSERT_TRUE(back->is(ValueKind::Object));
    EXPECT_EQ(Own(back->obj, "a").real, 1);
    EXPECT_EQ(Text(Own(back->obj, "s")), "t\"x");
    EXPECT_TRUE(Own(back->obj, "u").is(ValueKind::Undefined));
    EXPECT_EQ(Own(GetObject(back->obj, "inner"), "x").real, -1);
    EXPECT_TRUE(Own(back->obj, "hidden").is(ValueKind::Unset));

    // The engine's converter writes an object value the same way.
    ScriptValue value = ObjectValue(inner);
    json_object* converted = Json_FromValue(&value);
    EXPECT_EQ(json_object_to_json_string(converted), std::string("{ \"x\": -1.000000 }"));
    json_object_put(converted);
}

// Arrays are objects here: enumerable elements (as array literals make
// them) become members named by their indexes, and elements without the
// enumerable bit (as JSON.parse stores them) are left out.
TEST_F(JsonObject, StringifyOfArraysListsEnumerableElements) {
    ScriptValue hiddenElement = Real(3);
    hiddenElement.flags = kCW;
    ScriptValue one = Real(1), two = Real(2);
    one.flags = two.flags = kECW;
    DVObjectBase* array = ArrayOf({one, two, hiddenElement});
    EXPECT_EQ(StringifyObject(array), "{ \"0\": 1.000000, \"1\": 2.000000 }");

    Held parsed(ParseText("[1, 2]"));
    ASSERT_TRUE(parsed->is(ValueKind::Object));
    EXPECT_EQ(StringifyObject(parsed->obj), "{ }");
}

// An object that holds itself, directly or through others, is written as
// null where it comes round again; deep nesting stops at a fixed depth.
TEST_F(JsonObject, StringifyOfCyclesEnds) {
    DVObjectBase* self = NewObject();
    self->AddObjectProperty("me", self, kECW);
    EXPECT_EQ(StringifyObject(self), "{ \"me\": null }");

    DVObjectBase* a = NewObject();
    DVObjectBase* b = NewObject();
    a->AddObjectProperty("b", b, kECW);
    b->AddObjectProperty("a", a, kECW);
    EXPECT_EQ(StringifyObject(a), "{ \"b\": { \"a\": null } }");

    // The same object twice side by side is no cycle.
    DVObjectBase* shared = NewObject();
    shared->AddRealProperty("v", 1, kECW);
    ScriptValue first = ObjectValue(shared), second = ObjectValue(shared);
    first.flags = second.flags = kECW;
    DVObjectBase* twice = ArrayOf({first, second});
    EXPECT_EQ(StringifyObject(twice), "{ \"0\": { \"v\": 1.000000 }, \"1\": { \"v\": 1.000000 } }");

    // A loop through an engine map (json_encode's path): the map holds the
    // object and the object the map's handle.
    CDS_Map* map = new CDS_Map(CDS_Map::kDefaultBuckets);
    const int32_t handle = DsMap_AllocIndex(map);
    DVObjectBase* holder = NewObject();
    ScriptValue marked = Real(handle);
    marked.kindWord |= KindMark::Map;
    holder->AddValueProperty("m", &marked, kECW);
    Held key(Str("o"));
    ScriptValue held = ObjectValue(holder);
    map->Add(key.get(), &held);
    char* encoded = nullptr;
    DsMap_ToJsonText(handle, &encoded);
    ASSERT_NE(encoded, nullptr);
    EXPECT_STREQ(encoded, "{ \"o\": { \"m\": { \"o\": null } } }");
    MM_FREE(encoded);
    FreeAllDataStructures();

    // A chain far deeper than any real data ends without exhausting the stack.
    DVObjectBase* head = NewObject();
    DVObjectBase* tail = head;
    for (int i = 0; i < 5000; ++i) {
        DVObjectBase* next = NewObject();
        tail->AddObjectProperty("n", next, kECW);
        tail = next;
    }
    const std::string text = StringifyObject(head);
    EXPECT_NE(text.find("null"), std::string::npos);
    EXPECT_LT(text.size(), 5000u);
}

}  // namespace

}  // namespace js_json_object_test
