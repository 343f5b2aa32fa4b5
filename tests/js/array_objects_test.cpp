/*
 * Tests the engine's array objects and the ordinary-object property operations they share:
 * construction, element-store growth, "length" writes, [[Put]], [[CanPut]], deletion checks,
 * Arguments writes and the property dump. The fixture fetches the global Array constructor before
 * each test and resets the file-scope setter record. Its helpers read an array's separate element
 * store, where slotCount is the length and slotCapacity the room, and render that store as text so
 * cases compare against short strings. After each step that may throw, the test checks the pending
 * error text with TakeThrown.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/js/js_array_builtins.h"
#include "engine/js/js_realm.h"
#include "engine/js/properties/js_property_write.h"
#include "tests/js/js_test_support.h"

namespace js_array_objects_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

// Attribute masks compared against a value's flags field. Constructor-made elements and direct
// store writes carry kCW, while properties created by [[Put]] and elements from F_JS_NewArray
// carry kECW.
constexpr uint32_t kE = ValueFlag::Enumerable;
constexpr uint32_t kCW = ValueFlag::Configurable | ValueFlag::Writable;
constexpr uint32_t kECW = kE | kCW;

// The setter of the accessor tests: records this and the value.
DVObjectBase* g_SetterThis = nullptr;
double g_SetterValue = 0;
int g_SetterRuns = 0;
// Has the builtin function shape (result, self, other, argc, args). self is the object the
// property was written on, which the inherited-setter case checks against o.
void RecordSetter(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    ++g_SetterRuns;
    g_SetterThis = reinterpret_cast<DVObjectBase*>(self);
    // -1 marks a call made without arguments, which sets it apart from the 0 that SetUp leaves.
    g_SetterValue = argc > 0 ? args[0].real : -1;
}
// Always answers 1, so reading any accessor built with it gives 1, the "unchanged" value the
// [[Put]] cases expect.
void Getter(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(1); }

class ArrayObjects : public RuntimeTest {
protected:
    // The setter record is file-scope, so it is reset here and counts from one test never reach
    // the next. array_ is the Array constructor that later calls Construct and Invoke on.
    void SetUp() override {
        RuntimeTest::SetUp();
        array_ = Global("Array");
        g_SetterThis = nullptr;
        g_SetterValue = 0;
        g_SetterRuns = 0;
    }
    static DVObjectBase* Store(DVObjectBase* array) { return JS_Array_ElementStore(array); }
    static uint32_t Length(DVObjectBase* array) { return Store(array)->slotCount; }
    static uint32_t Capacity(DVObjectBase* array) { return Store(array)->slotCapacity; }
    // The elements as text: numbers, 'strings', undefined, _ for a hole.
    static std::string Elements(DVObjectBase* array) {
        DVObjectBase* store = Store(array);
        std::ostringstream out;
        // Only slots below slotCount are rendered, so spare capacity never shows. TailUnset checks
        // that spare room separately.
        for (uint32_t i = 0; i < store->slotCount; ++i) {
            const ScriptValue& v = store->slots[i];
            if (i) out << ",";
            switch (v.kind()) {
                case ValueKind::Real:
                    out << v.real;
                    break;
                case ValueKind::String:
                    out << "'" << ScriptValue_Text(&v) << "'";
                    break;
                case ValueKind::Undefined:
                    out << "undefined";
                    break;
                case ValueKind::Unset:
                    out << "_";
                    break;
                case ValueKind::Bool:
                    // A Bool keeps its truth in the real field, so any nonzero value prints as
                    // true.
                    out << (v.real != 0 ? "true" : "false");
                    break;
                default:
                    // No case expects "?", so any unlisted kind shows up as a mismatch in the
                    // compared string.
                    out << "?";
                    break;
            }
        }
        return out.str();
    }
    // Every slot from the length up to the capacity is Unset.
    static bool TailUnset(DVObjectBase* array) {
        DVObjectBase* store = Store(array);
        // When length equals capacity the loop is empty and the answer is true.
        for (uint32_t i = store->slotCount; i < store->slotCapacity; ++i)
            if (!store->slots[i].is(ValueKind::Unset)) return false;
        return true;
    }
    static DVObjectBase* NewArray(int32_t capacity) {
        ScriptValue v;
        // The argument is room to reserve, not a length: NewArray(10) gives length 0 with capacity
        // 10.
        JS_NewArrayObject(&v, capacity);
        return v.obj;
    }
    DVObjectBase* array_ = nullptr;
};

}  // namespace

// Array(...) and new Array(...) alike: one number is a length (whole, 0 to
// 2^32 - 1, else RangeError), anything else lists the elements.
TEST_F(ArrayObjects, ConstructorCalledAndConstructed) {
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        // A null value marks a case that must throw instead of yielding an array.
        const char* elements;  // null: RangeError
    };
    const Case cases[] = {
        {"no argument", {}, ""},
        {"a length", {Real(3)}, "_,_,_"},
        {"length 0", {Real(0)}, ""},
        {"an int32 length", {I32(2)}, "_,_"},
        {"an int64 length", {I64(1)}, "_"},
        {"a fraction", {Real(3.5)}, nullptr},
        {"a negative length", {Real(-1)}, nullptr},
        {"NaN", {Real(std::nan(""))}, nullptr},
        {"2^32", {Real(4294967296.0)}, nullptr},
        {"a negative int32", {I32(-1)}, nullptr},
        {"an int64 above 32 bits", {I64(int64_t{1} << 32)}, nullptr},
        {"one string", {Str("3")}, "'3'"},
        {"one bool", {Bool(true)}, "true"},
        {"two numbers", {Real(1), Real(2)}, "1,2"},
        {"undefined and a string", {Undef(), Str("x")}, "undefined,'x'"},
    };
    // Each case runs twice, as a plain call and with new, because both forms must agree.
    for (const Case& c : cases) {
        for (bool construct : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (construct ? " (new)" : " (call)"));
            // The called form passes global_ as this.
            const ScriptValue made = construct ? Construct(array_, c.args) : Invoke(global_, array_, c.args);
            if (c.elements == nullptr) {
                // A RangeError case is checked only for its error, and the result value is not
                // inspected.
                EXPECT_EQ(TakeThrown(), "RangeError: NoMessage");
                continue;
            }
            EXPECT_EQ(TakeThrown(), "");
            ASSERT_TRUE(made.is(ValueKind::Object));
            EXPECT_STREQ(made.obj->className, "Array");
            EXPECT_EQ(made.obj->prototype, JS_Intrinsic(JSIntrinsic::ArrayPrototype));
            EXPECT_EQ(Elements(made.obj), c.elements);
            // The "length" accessor must report the same number as the store's slotCount.
            EXPECT_EQ(Get(made.obj, "length").real, static_cast<double>(Length(made.obj)));
            DVObjectBase* store = Store(made.obj);
            for (uint32_t i = 0; i < store->slotCount; ++i) {
                // Holes stay Unset and carry no flags. Each filled slot from the constructor has
                // kCW, without Enumerable.
                if (!store->slots[i].is(ValueKind::Unset)) {
                    EXPECT_EQ(store->slots[i].flags, kCW) << i;
                }
            }
        }
    }
    // Runs after both loops, because each case value is reused by both the call form and the new
    // form.
    for (const Case& c : cases)
        for (ScriptValue v : c.args) ScriptValue_Clear(&v);
}

// Mended: a length of up to 2^32 - 1 is refused with a RangeError once it is
// more than a store may hold, instead of allocating it at once; the same for
// "length" writes and far element writes.
TEST_F(ArrayObjects, LengthsBeyondWhatAStoreHoldsAreRangeErrors) {
    // 2^32 - 1 is an allowed array length, but it exceeds what a store may hold, so it is refused
    // instead of being allocated at once.
    Construct(array_, {Real(4294967295.0)});
    EXPECT_EQ(TakeThrown(), "RangeError: NoMessage");

    DVObjectBase* a = NewArray(0);
    const ScriptValue big = Real(3e9);
    // A "length" write of 3e9 through [[Put]] also throws and leaves the length at 0, with nothing
    // partly grown.
    JS_PutPropertyValue(a, &big, "length", true);
    EXPECT_EQ(TakeThrown(), "RangeError: NoMessage");
    EXPECT_EQ(Length(a), 0u);
    const ScriptValue one = Real(1);
    // 2000000000 fits an int32 and so reaches the store as an index. It is refused as too far, and
    // the length stays 0.
    JS_PutPropertyValue(a, &one, "2000000000", true);
    EXPECT_EQ(TakeThrown(), "RangeError: NoMessage");
    EXPECT_EQ(Length(a), 0u);
}

// The layout of a new array: empty whatever its room, "length" an accessor,
// slot 0 a bare object whose constructor is the array, the Array hooks.
TEST_F(ArrayObjects, NewArrayObjectLayoutAndNewArrayBuiltin) {
    DVObjectBase* a = NewArray(10);
    EXPECT_EQ(Length(a), 0u);
    EXPECT_EQ(Capacity(a), 10u);
    EXPECT_TRUE(TailUnset(a));
    EXPECT_EQ(Get(a, "length").real, 0);
    const ScriptValue length = Own(a, "length");
    EXPECT_TRUE(JS_IsAccessorPair(&length));
    EXPECT_EQ(length.flags, kCW);
    EXPECT_TRUE(a->IsExtensible());
    EXPECT_EQ(a->getOwnProperty, JS_Array_GetOwnProperty);
    EXPECT_EQ(a->defineOwnProperty, JS_Array_DefineOwnProperty);
    // Slot 0 of the array object itself, separate from the element store, holds a flag-free holder
    // object whose "constructor" points back to the array.
    const ScriptValue* holderCell = a->FindSlot(0);
    ASSERT_NE(holderCell, nullptr);
    ASSERT_TRUE(holderCell->is(ValueKind::Object));
    EXPECT_EQ(holderCell->flags, 0u);
    DVObjectBase* holder = holderCell->obj;
    EXPECT_EQ(holder->prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    const ScriptValue constructor = Own(holder, "constructor");
    ASSERT_TRUE(constructor.is(ValueKind::Object));
    EXPECT_EQ(constructor.obj, a);
    EXPECT_EQ(constructor.flags, kCW);

    ScriptValue args[3] = {Real(1), Str("two"), Undef()};
    ScriptValue made = ScriptValue::Undefined();
    // Three arguments give capacity 8, not 3, and the elements carry kECW, unlike the
    // constructor's kCW.
    F_JS_NewArray(made, nullptr, nullptr, 3, args);
    ASSERT_TRUE(made.is(ValueKind::Object));
    EXPECT_EQ(Elements(made.obj), "1,'two',undefined");
    EXPECT_EQ(Capacity(made.obj), 8u);
    EXPECT_EQ(Store(made.obj)->slots[1].flags, kECW);
    ScriptValue_Clear(&args[1]);
}

TEST_F(ArrayObjects, IsArray) {
    // isArray is read as a property of the Array constructor and is called with Array as this.
    DVObjectBase* isArray = GetObject(array_, "isArray");
    ASSERT_NE(isArray, nullptr);
    ScriptValue arguments;
    const ScriptValue a[1] = {Real(1)};
    // An Arguments object with one element also has an element store, which shows that isArray
    // does not accept array-like objects.
    JS_MakeArguments(&arguments, nullptr, 1, a, true);
    struct Case {
        const char* what;
        std::vector<ScriptValue> args;
        bool expected;
    };
    const Case cases[] = {
        {"nothing", {}, false},
        {"an array", {ObjectValue(NewArray(0))}, true},
        {"an Arguments object", {arguments}, false},
        {"a plain object", {ObjectValue(NewObject())}, false},
        {"the Array prototype", {ObjectValue(JS_Intrinsic(JSIntrinsic::ArrayPrototype))}, false},
        {"a number", {Real(1)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptValue r = Invoke(array_, isArray, c.args);
        // The answer is a Bool kind whose truth is held in real.
        ASSERT_TRUE(r.is(ValueKind::Bool));
        EXPECT_EQ(r.real != 0, c.expected);
    }
}

// The element store grows by half (at least to the index written), fills
// skipped Unset slots with undefined, and "length" writes make the store
// exactly that long.
TEST_F(ArrayObjects, ElementStoreGrowthAndLengthWrites) {
    DVObjectBase* a = NewArray(0);
    const ScriptValue x = Real(7);
    // Writing index 5 into an empty store makes its capacity exactly 6, enough for the index.
    // Slots 0 to 4 become undefined, not holes.
    ASSERT_TRUE(JS_ElementStore_Set(Store(a), 5, &x));
    EXPECT_EQ(Elements(a), "undefined,undefined,undefined,undefined,undefined,7");
    EXPECT_EQ(Capacity(a), 6u);
    EXPECT_EQ(Store(a)->slots[5].flags, kCW);

    DVObjectBase* b = NewArray(8);
    // A store with capacity 8 that is written at index 8 grows by half to 12, more than the 9
    // needed. The length becomes 9 and slots 9 to 11 stay Unset.
    ASSERT_TRUE(JS_ElementStore_Set(Store(b), 8, &x));
    EXPECT_EQ(Capacity(b), 12u);
    EXPECT_EQ(Length(b), 9u);
    EXPECT_TRUE(TailUnset(b));

    // Setting the length: up to 10 gives ten undefined elements, back to 2
    // releases the others (a string held there gives its reference back).
    DVObjectBase* c = NewArray(0);
    const ScriptValue ten = Real(10);
    // Setting "length" to 10 on an empty array fills ten undefined elements rather than holes.
    JS_PutPropertyValue(c, &ten, "length", true);
    EXPECT_EQ(Length(c), 10u);
    EXPECT_EQ(Elements(c),
              "undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined,undefined,"
              "undefined");
    Held text(Str("kept"));
    // The reference count is read through atomic_ref. Storing the string in element 7 must add
    // exactly one reference.
    const int32_t refs = std::atomic_ref<int32_t>(text->str->refCount).load();
    JS_PutPropertyValue(c, text.get(), "7", true);
    EXPECT_EQ(std::atomic_ref<int32_t>(text->str->refCount).load(), refs + 1);
    const ScriptValue two = Real(2);
    // Shrinking to 2 cuts the capacity to exactly 2 and releases element 7, so the count falls
    // back to the value read before the store.
    JS_PutPropertyValue(c, &two, "length", true);
    EXPECT_EQ(Length(c), 2u);
    EXPECT_EQ(Capacity(c), 2u);
    EXPECT_EQ(std::atomic_ref<int32_t>(text->str->refCount).load(), refs);
    EXPECT_EQ(Get(c, "length").real, 2);

    // Element writes through [[Put]]: index names reach the store, others
    // (and indexes too large for an int32) are ordinary properties.
    DVObjectBase* d = NewArray(0);
    const ScriptValue one = Real(1);
    JS_PutPropertyValue(d, &one, "0", true);
    // Writing index 3 after index 0 fills 1 and 2 with undefined and makes the length 4.
    JS_PutPropertyValue(d, &x, "3", true);
    EXPECT_EQ(Elements(d), "1,undefined,undefined,7");
    EXPECT_EQ(Get(d, "length").real, 4);
    JS_PutPropertyValue(d, &x, "name", true);
    // 99999999999 is too large for an int32, so it becomes an ordinary property and the length
    // stays 4.
    JS_PutPropertyValue(d, &x, "99999999999", true);
    EXPECT_EQ(Length(d), 4u);
    EXPECT_EQ(Own(d, "name").real, 7);
    EXPECT_EQ(Own(d, "name").flags, kECW);
    EXPECT_EQ(Own(d, "99999999999").real, 7);
    EXPECT_EQ(TakeThrown(), "");

    // Reads: an index past the length answers undefined as an own property;
    // a hole answers nothing.
    ScriptValue own = OfKind(ValueKind::Unset);
    // Index 10 is past length 4 and answers undefined as an own property.
    JS_GetOwnProperty(d, &own, "10");
    EXPECT_TRUE(own.is(ValueKind::Undefined));
    // Array(2) holds two holes, and a hole leaves the result Unset.
    DVObjectBase* holes = Construct(array_, {Real(2)}).obj;
    JS_GetOwnProperty(holes, &own, "1");
    EXPECT_TRUE(own.is(ValueKind::Unset));
    ScriptValue element = OfKind(ValueKind::Unset);
    const ScriptValue dValue = ObjectValue(d);
    // x holds 7 and serves as the index here, which is past d's length of 4.
    EXPECT_TRUE(JS_Array_GetElement(&dValue, &x, &element));  // index 7: past the length
    EXPECT_TRUE(element.is(ValueKind::Undefined));
    const ScriptValue zero = Real(0);
    EXPECT_TRUE(JS_Array_GetElement(&dValue, &zero, &element));
    EXPECT_EQ(element.real, 1);
}

// [[Put]] and [[CanPut]] on ordinary objects.
TEST_F(ArrayObjects, PutPropertyValueOnObjects) {
    DVObjectBase* proto = NewObject();
    // The prototype offers an inherited writable value, an inherited read-only value and an
    // inherited accessor with a setter.
    proto->AddRealProperty("inheritedWritable", 1, kECW);
    proto->AddRealProperty("inheritedReadOnly", 1, kE);
    proto->AddObjectProperty("inheritedSetter", JS_MakeBuiltinAccessor(Getter, RecordSetter), kECW);
    DVObjectBase* o = NewObject();
    JS_SetPrototypeLink(o, proto);
    o->AddRealProperty("readOnly", 1, kE);
    o->AddRealProperty("writableOnly", 1, ValueFlag::Writable);
    o->AddObjectProperty("getterOnly", JS_MakeBuiltinAccessor(Getter, nullptr), kCW);

    struct Case {
        const char* name;
        bool canPut;
        double after;    // the value read back after writing 5
        uint32_t flags;  // its own attributes then
        bool ownCreated;
    };
    // inheritedWritable is shadowed by a new own kECW property and the prototype keeps 1.
    // inheritedReadOnly is refused and creates nothing own.
    const Case cases[] = {
        {"readOnly", false, 1, kE, true},
        {"writableOnly", true, 5, ValueFlag::Writable, true},
        {"inheritedWritable", true, 5, kECW, true},
        {"inheritedReadOnly", false, 1, 0, false},
        {"fresh", true, 5, kECW, true},
        {"getterOnly", false, 1, 0, true},  // its own accessor stays
    };
    for (const Case& c : cases) {
        // The second pass reruns each case on the same object, so "fresh" and "inheritedWritable"
        // are already own properties by then. The throwing flag changes only whether a refusal
        // raises a TypeError.
        for (bool throwing : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (throwing ? " throwing" : ""));
            EXPECT_EQ(JS_CanPut(o, c.name), c.canPut);
            const ScriptValue five = Real(5);
            JS_PutPropertyValue(o, &five, c.name, throwing);
            EXPECT_EQ(TakeThrown(), (!c.canPut && throwing) ? "TypeError: NoMessage" : "");
            EXPECT_EQ(Get(o, c.name).real, c.after);
            const ScriptValue own = Own(o, c.name);
            // c.name is a char pointer, so it is compared as a std::string, not by address.
            if (c.name == std::string("getterOnly")) {
                EXPECT_TRUE(JS_IsAccessorPair(&own));
            } else if (c.ownCreated) {
                ASSERT_TRUE(own.is(ValueKind::Real));
                EXPECT_EQ(own.flags, c.flags);
            } else if (!c.ownCreated) {
                EXPECT_TRUE(own.is(ValueKind::Unset));
            }
        }
    }
    EXPECT_EQ(Own(proto, "inheritedWritable").real, 1);

    // An inherited accessor runs its setter with the object written to and
    // creates nothing.
    const ScriptValue nine = Real(9);
    // An inherited setter runs with o as this and the written value as its only argument.
    JS_PutPropertyValue(o, &nine, "inheritedSetter", true);
    EXPECT_EQ(g_SetterRuns, 1);
    EXPECT_EQ(g_SetterThis, o);
    EXPECT_EQ(g_SetterValue, 9);
    EXPECT_TRUE(Own(o, "inheritedSetter").is(ValueKind::Unset));

    // A non-extensible object takes no new property.
    DVObjectBase* sealed = NewObject();
    // Clears the Extensible bit directly on the object's flags.
    sealed->flags &= static_cast<uint8_t>(~ObjectFlag::Extensible);
    EXPECT_FALSE(JS_CanPut(sealed, "fresh"));
    JS_PutPropertyValue(sealed, &nine, "fresh", true);
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    EXPECT_TRUE(Own(sealed, "fresh").is(ValueKind::Unset));
}

TEST_F(ArrayObjects, DeleteTestsDefinesByKeyAndArgumentsWrites) {
    DVObjectBase* o = NewObject();
    o->AddRealProperty("configurable", 1, ValueFlag::Configurable);
    o->AddRealProperty("fixed", 1, kE);
    const ScriptValue undefinedValue = ScriptValue::Undefined();
    o->AddValueProperty("undefinedValue", &undefinedValue, 0);
    // An absent name counts as deletable.
    EXPECT_TRUE(JS_CanDeleteProperty(o, "absent", true));
    EXPECT_TRUE(JS_CanDeleteProperty(o, "configurable", true));
    // undefinedValue has flags 0, so it is not Configurable, yet it is reported as deletable.
    EXPECT_TRUE(JS_CanDeleteProperty(o, "undefinedValue", true));
    // Without throwing, a refusal just returns false and leaves no pending error. With throwing
    // on, it raises a TypeError.
    EXPECT_FALSE(JS_CanDeleteProperty(o, "fixed", false));
    EXPECT_EQ(TakeThrown(), "");
    EXPECT_FALSE(JS_CanDeleteProperty(o, "fixed", true));
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");

    Held key(Str("byKey"));
    const ScriptValue value = Data(Real(4), kCW);
    // The attributes come from the Data value's flags, and a success returns 1.
    EXPECT_EQ(JS_DefinePropertyByKey(o, key.get(), &value, false), 1);
    EXPECT_EQ(Own(o, "byKey").real, 4);
    EXPECT_EQ(Own(o, "byKey").flags, kCW);

    // Arguments objects: an index inside the element store replaces that
    // element and keeps the count; (Mended) an index past it becomes an
    // ordinary property instead of a write beyond the store.
    const ScriptValue a[2] = {Real(1), Real(2)};
    ScriptValue arguments;
    JS_MakeArguments(&arguments, nullptr, 2, a, true);
    DVObjectBase* args = arguments.obj;
    const ScriptValue seven = Real(7);
    JS_PutPropertyValue(args, &seven, "1", true);
    // Index 5 lies past the two-slot store, so it becomes an ordinary property and the slot count
    // stays 2.
    JS_PutPropertyValue(args, &seven, "5", true);
    EXPECT_EQ(TakeThrown(), "");
    DVObjectBase* store = JS_Array_ElementStore(args);
    EXPECT_EQ(store->slotCount, 2u);
    EXPECT_EQ(store->slots[1].real, 7);
    // The replaced element carries kECW and keeps its place in the store.
    EXPECT_EQ(store->slots[1].flags, kECW);
    EXPECT_EQ(Get(args, "5").real, 7);
    EXPECT_EQ(Get(args, "length").real, 2);
}

TEST_F(ArrayObjects, NonJSValueKindsAndPropertyDump) {
    const struct {
        ValueKind kind;
        bool nonJS;
    } kinds[] = {{ValueKind::Real, false},   {ValueKind::String, false},   {ValueKind::Object, false},
                 {ValueKind::Int32, false},  {ValueKind::Int64, false},    {ValueKind::Array, true},
                 {ValueKind::Pointer, true}, {ValueKind::Undefined, true}, {ValueKind::Null, true},
                 {ValueKind::Bool, true},    {ValueKind::Accessor, true},  {ValueKind::Iterator, true},
                 {ValueKind::Vec3, true},    {ValueKind::Unset, true}};
    // Real, String, Object, Int32 and Int64 count as JS kinds. Every other kind listed, Undefined,
    // Null and Bool included, counts as non-JS.
    for (const auto& k : kinds) {
        const ScriptValue v = OfKind(k.kind);
        EXPECT_EQ(JS_IsNonJSValueKind(&v), k.nonJS) << static_cast<int>(k.kind);
    }

    DVObjectBase* o = NewObject();
    // A null prototype means only the object's own properties can appear in the dump.
    JS_SetPrototypeLink(o, nullptr);
    o->AddRealProperty("a", 1, kECW);
    o->AddStringProperty("b", "x", 0);
    // A name written in double brackets is kept out of the dump.
    o->AddRealProperty("[[Hidden]]", 3, kECW);
    Held dump(ScriptValue::Undefined());
    JS_Object_DumpProperties(o, dump.get());
    ASSERT_TRUE(dump->is(ValueKind::String));
    const std::string text = ScriptValue_Text(dump.get());
    EXPECT_NE(text.find("a = 1"), std::string::npos) << text;
    // Each entry ends with a newline, and a property with flags 0, which is not enumerable, is
    // still listed.
    EXPECT_NE(text.find("b = x\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Hidden"), std::string::npos) << text;

    DVObjectBase* empty = NewObject();
    JS_SetPrototypeLink(empty, nullptr);
    Held none(ScriptValue::Undefined());
    // An object with no properties dumps to an empty string, not to undefined.
    JS_Object_DumpProperties(empty, none.get());
    EXPECT_STREQ(ScriptValue_Text(none.get()), "");
}

}  // namespace js_array_objects_test
