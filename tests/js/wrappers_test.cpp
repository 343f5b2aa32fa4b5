/*
 * Checks how primitive values become wrapper objects: F_JS_ToObject for each value kind, the
 * Object constructor form JS_ToObjectForConstructor, and the Number, Boolean and String makers.
 * The fixture sets handlerFound on the test interpreter and installs fresh plain objects as the
 * three wrapper prototypes. That lets each result's prototype be compared by identity. Wrappers
 * are inspected through their own [[PrimitiveValue]] slot, and String objects also through length,
 * their UTF-16 copy and one index property per unit. A final test reads C_UTF16String units and
 * CopyToString runs directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/js/builtin_objects/js_string_object.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/text/utf16_string.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_wrappers_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

// The flags that each index property of a String object carries.
constexpr uint32_t ECW = ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable;

class Wrappers : public JSTest {
protected:
    void SetUp() override {
        JSTest::SetUp();
        jstest::Interpreter().handlerFound = true;
        // Each prototype is a distinct fresh object, so checking a result's prototype by pointer
        // also tells the three kinds apart.
        JS_SetIntrinsic(JSIntrinsic::NumberPrototype, NewObject());
        JS_SetIntrinsic(JSIntrinsic::BooleanPrototype, NewObject());
        JS_SetIntrinsic(JSIntrinsic::StringPrototype, NewObject());
    }
    // Null text maps to "<null>", so a missing text differs from an empty one.
    static std::string Text(const ScriptValue& v) {
        const char* t = ScriptValue_Text(&v);
        return t ? t : "<null>";
    }
};

TEST_F(Wrappers, ToObjectOfEveryKind) {
    Held text(Str("hi"));
    DVObjectBase* plain = NewObject();
    // Int32 and Int64 inputs both come back wrapped around a Real primitive. A Bool primitive's
    // truth is read from its real field as 1 or 0.
    const struct {
        const char* what;
        ScriptValue value;
        const char* className;  // null: the same object comes back
        JSIntrinsic prototype;
        ValueKind primitiveKind;
        double primitive;
    } cases[] = {
        {"Real 5", Real(5), "Number", JSIntrinsic::NumberPrototype, ValueKind::Real, 5},
        {"Int32 5", I32(5), "Number", JSIntrinsic::NumberPrototype, ValueKind::Real, 5},
        {"Int64 5", I64(5), "Number", JSIntrinsic::NumberPrototype, ValueKind::Real, 5},
        {"true", Bool(true), "Boolean", JSIntrinsic::BooleanPrototype, ValueKind::Bool, 1},
        {"false", Bool(false), "Boolean", JSIntrinsic::BooleanPrototype, ValueKind::Bool, 0},
        {"a string", text.value, "String", JSIntrinsic::StringPrototype, ValueKind::String, 0},
        {"an object", ObjectValue(plain), nullptr, JSIntrinsic::Count, ValueKind::Unset, 0},
    };
    for (const auto& c : cases) {
        ScriptValue result = OfKind(ValueKind::Unset);
        ASSERT_EQ(F_JS_ToObject(&result, &c.value), kJSDone) << c.what;
        ASSERT_TRUE(result.is(ValueKind::Object)) << c.what;
        if (c.className == nullptr) {
            EXPECT_EQ(result.obj, plain) << c.what;
            continue;
        }
        EXPECT_STREQ(result.obj->className, c.className) << c.what;
        EXPECT_EQ(result.obj->prototype, JS_Intrinsic(c.prototype)) << c.what;
        EXPECT_TRUE(result.obj->IsExtensible()) << c.what;
        const ScriptValue primitive = Own(result.obj, "[[PrimitiveValue]]");
        EXPECT_EQ(primitive.kind(), c.primitiveKind) << c.what;
        // Zero flags: the wrapped primitive is stored with none of the ValueFlag bits set.
        EXPECT_EQ(primitive.flags, 0u) << c.what;
        if (c.primitiveKind == ValueKind::String) EXPECT_EQ(Text(primitive), "hi");
        else EXPECT_EQ(primitive.real, c.primitive) << c.what;
    }
}

TEST_F(Wrappers, ToObjectRefusesUndefinedNullAndOtherKinds) {
    // Undefined and null are refused without a logged message and leave the result untouched. A
    // Pointer value is refused with a message naming its kind by number.
    ErrorCapture errors;
    for (const ScriptValue v : {Undef(), OfKind(ValueKind::Null)}) {
        ScriptValue result = Real(42);
        EXPECT_EQ(F_JS_ToObject(&result, &v), kJSNotConvertible);
        EXPECT_EQ(result.real, 42) << "left untouched";
    }
    EXPECT_TRUE(errors.messages().empty());
    ScriptValue result = Real(42);
    const ScriptValue pointer = OfKind(ValueKind::Pointer);
    EXPECT_EQ(F_JS_ToObject(&result, &pointer), kJSNotConvertible);
    EXPECT_EQ(errors.joined(), "unhandled type (3) for F_JS_ToObject");

    // The Object constructor's form: Int64 is not handled there.
    errors.clear();
    result = Real(42);
    const ScriptValue big = I64(5);
    // The constructor form reports done for Int64, but it only logs and leaves the result
    // unchanged. Null is still refused, and Int32 becomes a Number wrapper.
    EXPECT_EQ(JS_ToObjectForConstructor(&result, nullptr, nullptr, 1, &big), kJSDone);
    EXPECT_EQ(errors.joined(), "Calling ToObject on an unhandled type 10");
    EXPECT_EQ(result.real, 42);
    const ScriptValue null = OfKind(ValueKind::Null);
    EXPECT_EQ(JS_ToObjectForConstructor(&result, nullptr, nullptr, 1, &null), kJSNotConvertible);
    const ScriptValue seven = I32(7);
    ASSERT_EQ(JS_ToObjectForConstructor(&result, nullptr, nullptr, 1, &seven), kJSDone);
    EXPECT_STREQ(result.obj->className, "Number");
}

TEST_F(Wrappers, StringObjectsCountUtf16UnitsAndListOneIndexPerUnit) {
    const struct {
        // Length is in UTF-16 units, not bytes or code points: "h\xC3\xA9llo" is six bytes but
        // five units.
        const char* text;  // null: made without an argument
        int32_t length;
    } cases[] = {
        {"h\xC3\xA9llo", 5},
        {"a\xF0\x9F\x98\x80", 3},  // a code point above 0xFFFF takes two units
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        Held argument(c.text ? Str(c.text) : Undef());
        ScriptValue result = Undef();
        // With no argument, argc is 0 and the primitive becomes the empty string.
        JS_MakeStringObject(result, nullptr, nullptr, c.text ? 1 : 0, argument.get());
        ASSERT_TRUE(result.is(ValueKind::Object));
        DVObjectBase* object = result.obj;
        EXPECT_STREQ(object->className, "String");
        EXPECT_EQ(object->prototype, JS_Intrinsic(JSIntrinsic::StringPrototype));
        EXPECT_EQ(object->getOwnProperty, JS_StringObject_GetOwnProperty);
        EXPECT_EQ(Text(Own(object, "[[PrimitiveValue]]")), c.text ? c.text : "");
        const ScriptValue length = Own(object, "length");
        EXPECT_EQ(length.real, c.length) << (c.text ? c.text : "(none)");
        EXPECT_EQ(length.flags, 0u);
        const ScriptValue utf16 = Own(object, "[[PrimitiveValue_UTF16]]");
        ASSERT_TRUE(utf16.is(ValueKind::Pointer));
        // The UTF-16 copy is stored as a pointer value flagged OwnedPointer, and its unit count
        // equals length.
        EXPECT_EQ(utf16.flags, ValueFlag::OwnedPointer);
        EXPECT_EQ(static_cast<C_UTF16String*>(utf16.ptr)->count, c.length);
        // Index properties are Undefined placeholders. The loop runs one past the end to check
        // that no index exists at length.
        for (int32_t i = 0; i <= c.length; ++i) {
            const ScriptValue index = Own(object, std::to_string(i).c_str());
            if (i < c.length) {
                EXPECT_TRUE(index.is(ValueKind::Undefined)) << i;
                EXPECT_EQ(index.flags, ECW) << i;
            } else {
                EXPECT_TRUE(index.is(ValueKind::Unset)) << "no index past the end";
            }
        }
    }
}

TEST_F(Wrappers, MakersWithoutArgumentsAndUnconvertibleText) {
    ScriptValue number = Undef();
    JS_MakeNumberObject(number, nullptr, nullptr, 0, nullptr);
    const ScriptValue n = Own(number.obj, "[[PrimitiveValue]]");
    EXPECT_TRUE(n.is(ValueKind::Real));
    EXPECT_EQ(n.real, 0);
    // Without arguments, Number gives +0 rather than -0, and Boolean gives false.
    EXPECT_FALSE(std::signbit(n.real));

    ScriptValue boolean = Undef();
    JS_MakeBooleanObject(boolean, nullptr, nullptr, 0, nullptr);
    const ScriptValue b = Own(boolean.obj, "[[PrimitiveValue]]");
    EXPECT_TRUE(b.is(ValueKind::Bool));
    EXPECT_EQ(b.real, 0);

    Held text(Str("12.5"));
    ScriptValue fromText = Undef();
    // A string argument is converted by its text, so "12.5" becomes 12.5.
    JS_MakeNumberObject(fromText, nullptr, nullptr, 1, text.get());
    EXPECT_EQ(Own(fromText.obj, "[[PrimitiveValue]]").real, 12.5);

    // An object without toString or valueOf has no text.
    ScriptValue bare = ObjectValue(NewObject());
    ScriptValue string = Undef();
    // The failure surfaces as a thrown script TypeError, read back through ThrownText.
    JS_MakeStringObject(string, nullptr, nullptr, 1, &bare);
    EXPECT_EQ(ThrownText(), "TypeError: Could not convert argument to a string in new String");
}

// A plain TEST, so none of the JSTest fixture setup runs here.
TEST(UTF16String, UnitsAndCopiesBackToText) {
    C_UTF16String s("a\xC3\xA9\xF0\x9F\x98\x80");
    ASSERT_EQ(s.count, 4);
    EXPECT_EQ((std::vector<uint16_t>(s.units, s.units + 4)), (std::vector<uint16_t>{0x61, 0xE9, 0xD83D, 0xDE00}));
    C_UTF16String lone("");
    // count is forced to 0, so the request for one unit from lone is clipped to nothing.
    lone.count = 0;
    const struct {
        const char* what;
        const C_UTF16String* from;
        int32_t start, count;
        const char* expected;
    } cases[] = {
        {"the whole text", &s, 0, 4, "a\xC3\xA9\xF0\x9F\x98\x80"},
        {"the pair alone", &s, 2, 2, "\xF0\x9F\x98\x80"},
        {"the low surrogate alone", &s, 3, 1, "\xED\xB8\x80"},
        {"a run ending in a high surrogate", &s, 1, 2, "\xC3\xA9\xED\xA0\xBD"},
        {"a run past the end is clipped", &s, 3, 10, "\xED\xB8\x80"},
        {"a start past the end gives nothing", &s, 9, 2, ""},
        {"an empty string", &lone, 0, 1, ""},
    };
    for (const auto& c : cases) {
        ScriptValue out = Undef();
        c.from->CopyToString(&out, c.start, c.count);
        EXPECT_STREQ(ScriptValue_Text(&out), c.expected) << c.what;
        ScriptValue_Clear(&out);
    }
    // A high surrogate followed by a letter: the surrogate is dropped.
    C_UTF16String mixed("xx");
    // The two ASCII units are overwritten in place, putting a high surrogate before 'A'.
    mixed.units[0] = 0xD83D;
    mixed.units[1] = 0x41;
    ScriptValue out = Undef();
    mixed.CopyToString(&out, 0, 2);
    EXPECT_STREQ(ScriptValue_Text(&out), "A");
    ScriptValue_Clear(&out);
}

}  // namespace

}  // namespace js_wrappers_test
