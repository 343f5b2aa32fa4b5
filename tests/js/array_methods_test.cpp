/*
 * Exercises the script runtime's Array.prototype methods by calling them through the intrinsic
 * prototype with a chosen this, then checking the result, the thrown error text and the element
 * store afterwards. The fixture builds arrays from values, arrays with holes, and plain objects
 * with index properties, and prints element stores as compact text so expectations are short
 * strings. Native callback routines, wrapped as builtin functions, record their arguments and this
 * into a global log that SetUp and TearDown reset, and one of them empties an array in the middle
 * of a walk. The table-driven tests clear the argument values they created after their loops.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "engine/js/js_array_builtins.h"
#include "engine/js/js_realm.h"
#include "engine/js/properties/js_property_write.h"
#include "tests/js/js_test_support.h"

namespace js_array_methods_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

// Attribute set for Plain's properties, so the generic methods can read, overwrite and delete
// them.
constexpr uint32_t kECW = ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable;

// What the callbacks saw.
struct CallbackLog {
    // One vector of argument values per callback call, in call order.
    std::vector<std::vector<ScriptValue>> args;
    // The self each call received, cast back to an object; null when the method passed no object
    // as this.
    std::vector<DVObjectBase*> thisObjects;
    DVObjectBase* shortenOnCall = nullptr;  // an array whose length a callback sets to 0
};
// Global because the callbacks are plain builtin routines with no context argument; SetUp and
// TearDown reset it so tests do not see each other's calls.
CallbackLog g_Log;

// Anything that is not a real becomes NaN, so a callback handed the wrong kind yields a NaN result
// rather than a plausible number.
double Num(const ScriptValue& v) { return v.is(ValueKind::Real) ? v.real : std::nan(""); }

// Logs every argument and this and returns undefined, which every treats as false.
void Record(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    g_Log.args.emplace_back(args, args + argc);
    g_Log.thisObjects.push_back(reinterpret_cast<DVObjectBase*>(self));
    result.setUndefined();
}
void IsEven(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setBool(std::fmod(Num(args[0]), 2) == 0);
}
void Double(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) { result.setReal(Num(args[0]) * 2); }
void Sum(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(Num(args[0]) + Num(args[1]));
}
// Text concatenation: reduce(Cat) over strings shows the order.
void Cat(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const char* a = ScriptValue_Text(&args[0]);
    const char* b = ScriptValue_Text(&args[1]);
    // A missing text is shown as ?, so an argument without text stands out in the joined result.
    ScriptValue_MakeString(&result, (std::string(a ? a : "?") + (b ? b : "?")).c_str());
}
void Subtract(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(Num(args[0]) - Num(args[1]));
}
void ReturnsHalf(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(0.5); }
void ReturnsNaN(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(std::nan("")); }
void Throws(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowRangeError("from the callback"); }
// Empties g_Log.shortenOnCall, then answers like Subtract.
void Shortens(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_Log.args.emplace_back(args, args + argc);
    if (g_Log.shortenOnCall) {
        const ScriptValue zero = Real(0);
        // Writing length through the property path shrinks the array while a method is walking it,
        // which the sort and map tests rely on.
        JS_PutPropertyValue(g_Log.shortenOnCall, &zero, "length", true);
    }
    // Needs two arguments; map passes element and index first, so here the result is element minus
    // index, for example 1 - 0 = 1 for the first element of 1,2,3.
    result.setReal(argc >= 2 ? Num(args[0]) - Num(args[1]) : 0);
}

class ArrayMethods : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        g_Log = CallbackLog{};
        // The Array constructor, which WithHoles uses to create arrays of a given length.
        array_ = Global("Array");
    }
    void TearDown() override {
        g_Log = CallbackLog{};
        RuntimeTest::TearDown();
    }
    // A new array of the values (copies; strings given here are released by
    // the fixture's tear-down of the test's values).
    DVObjectBase* Arr(std::vector<ScriptValue> values) {
        ScriptValue made = ScriptValue::Undefined();
        F_JS_NewArray(made, nullptr, nullptr, static_cast<int>(values.size()), values.data());
        for (ScriptValue& v : values) ScriptValue_Clear(&v);
        return made.obj;
    }
    // An array of numbers.
    DVObjectBase* Nums(std::vector<double> values) {
        std::vector<ScriptValue> v;
        for (double d : values) v.push_back(Real(d));
        return Arr(v);
    }
    // An array of strings.
    DVObjectBase* Strs(std::vector<const char*> values) {
        std::vector<ScriptValue> v;
        for (const char* s : values) v.push_back(Str(s));
        return Arr(v);
    }
    // An array of `length` holes with some elements stored.
    DVObjectBase* WithHoles(uint32_t length, std::vector<std::pair<uint32_t, ScriptValue>> elements) {
        // Constructing Array with a single number gives an array of that length whose slots are
        // all holes; the listed elements are then stored straight into the element store.
        DVObjectBase* a = Construct(array_, {Real(length)}).obj;
        for (auto& e : elements) {
            JS_ElementStore_Set(JS_Array_ElementStore(a), e.first, &e.second);
            ScriptValue_Clear(&e.second);
        }
        return a;
    }
    // Wraps a native routine as a callable function object, with the second value passed as the
    // function's length.
    static DVObjectBase* Fn(JSBuiltin routine, int32_t length = 1) {
        return JS_MakeBuiltinFunction(routine, length, false);
    }
    static ScriptValue FnValue(JSBuiltin routine) { return ObjectValue(Fn(routine)); }
    // Array.prototype.<name> called with this.
    static ScriptValue Call(DVObjectBase* self, const char* name, std::vector<ScriptValue> args = {}) {
        // Looks the method up on the intrinsic Array prototype, so it can be applied to any this,
        // including plain objects.
        DVObjectBase* method = GetObject(JS_Intrinsic(JSIntrinsic::ArrayPrototype), name);
        EXPECT_NE(method, nullptr) << name;
        if (method == nullptr) return ScriptValue::Undefined();
        return Invoke(self, method, std::move(args));
    }
    // The elements as text: numbers, 'strings', undefined, null, _ for a hole.
    static std::string Elements(DVObjectBase* array) {
        DVObjectBase* store = JS_Array_ElementStore(array);
        if (store == nullptr) return "<no store>";
        std::ostringstream out;
        // Reads the store's slots directly instead of going through properties, so a hole shows as
        // the Unset kind and prints as _.
        for (uint32_t i = 0; i < store->slotCount; ++i) {
            if (i) out << ",";
            out << Describe(store->slots[i]);
        }
        return out.str();
    }
    static std::string Describe(const ScriptValue& v) {
        std::ostringstream out;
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
            case ValueKind::Null:
                out << "null";
                break;
            case ValueKind::Unset:
                out << "_";
                break;
            case ValueKind::Bool:
                // A boolean keeps its value in the real field, with nonzero meaning true.
                out << (v.real != 0 ? "true" : "false");
                break;
            case ValueKind::Object:
                out << "[" << (v.obj && v.obj->className ? v.obj->className : "?") << "]";
                break;
            default:
                out << "?";
                break;
        }
        return out.str();
    }
    // A plain object with the given properties (enumerable, configurable, writable).
    static DVObjectBase* Plain(std::vector<std::pair<const char*, ScriptValue>> properties) {
        DVObjectBase* o = NewObject();
        for (auto& p : properties) {
            o->AddValueProperty(p.first, &p.second, kECW);
            ScriptValue_Clear(&p.second);
        }
        return o;
    }
    DVObjectBase* array_ = nullptr;
};

}  // namespace

// join and toString: holes suppress one separator, undefined and null give
// nothing, nested arrays join with their own toString.
TEST_F(ArrayMethods, JoinAndToString) {
    DVObjectBase* nested = Nums({2, 3});
    struct Case {
        const char* what;
        DVObjectBase* self;
        const char* method;
        std::vector<ScriptValue> args;
        const char* expected;
    };
    // An undefined separator is turned into its text, so 1 and 2 join as 1undefined2, and 0 gives
    // 102; undefined and null elements give empty text but keep their separators, while a hole
    // drops one, so 1,_,3 joins as 1,3. An absent index of a generic object joins the same way as
    // a hole, and an object with no join falls back to [object Object].
    const Case cases[] = {
        {"default separator", Nums({1, 2, 3}), "join", {}, "1,2,3"},
        {"a separator", Nums({1, 2, 3}), "join", {Str(" - ")}, "1 - 2 - 3"},
        {"undefined separator", Nums({1, 2}), "join", {Undef()}, "1undefined2"},
        {"a number separator", Nums({1, 2}), "join", {Real(0)}, "102"},
        {"undefined and null", Arr({Real(1), Undef(), OfKind(ValueKind::Null), Real(2)}), "join", {}, "1,,,2"},
        {"a hole", WithHoles(3, {{0, Real(1)}, {2, Real(3)}}), "join", {}, "1,3"},
        {"all holes", WithHoles(3, {}), "join", {}, ""},
        {"nested", Arr({Real(1), ObjectValue(nested)}), "join", {Str(";")}, "1;2,3"},
        {"empty", Nums({}), "join", {}, ""},
        {"toString", Arr({Real(1), Str("a"), Bool(true)}), "toString", {}, "1,a,true"},
        {"toString nested", Arr({ObjectValue(nested), Real(4)}), "toString", {}, "2,3,4"},
        {"toLocaleString", Arr({Real(1), Bool(true), Undef()}), "toLocaleString", {}, "1,true,"},
        {"generic join with an absent element",
         Plain({{"length", Real(3)}, {"0", Str("a")}, {"2", Str("c")}}),
         "join",
         {},
         "a,c"},
        {"toString without a join", NewObject(), "toString", {}, "[object Object]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptValue r = Call(c.self, c.method, c.args);
        EXPECT_EQ(TakeThrown(), "");
        EXPECT_EQ(Text(r), c.expected);
        ScriptValue_Clear(&r);
    }
    for (const Case& c : cases)
        for (ScriptValue v : c.args) ScriptValue_Clear(&v);
}

// push, pop, shift and unshift on arrays, and the generic ones on a plain
// object with a length.
TEST_F(ArrayMethods, PushPopShiftUnshift) {
    DVObjectBase* a = Nums({1, 2});
    struct Step {
        const char* method;
        std::vector<ScriptValue> args;
        const char* result;    // Describe of the result
        const char* elements;  // afterwards
    };
    // push and unshift answer the new length, and with no arguments they answer the unchanged
    // length 5; pop and shift answer the element they removed.
    const Step steps[] = {
        {"push", {Real(3)}, "3", "1,2,3"},
        {"push", {Real(4), Real(5)}, "5", "1,2,3,4,5"},
        {"push", {}, "5", "1,2,3,4,5"},
        {"pop", {}, "5", "1,2,3,4"},
        {"shift", {}, "1", "2,3,4"},
        {"unshift", {Real(0), Str("x")}, "5", "0,'x',2,3,4"},
        {"unshift", {}, "5", "0,'x',2,3,4"},
        // (Mended) the unshifted elements are writable: shift moves them down.
        {"pop", {}, "4", "0,'x',2,3"},
        {"shift", {}, "0", "'x',2,3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.method + std::string(" -> ") + s.elements);
        ScriptValue r = Call(a, s.method, s.args);
        EXPECT_EQ(TakeThrown(), "");
        EXPECT_EQ(Describe(r), s.result);
        EXPECT_EQ(Elements(a), s.elements);
        // After every step the length property must equal the store's slot count, so no step may
        // leave trailing slots or a stale length.
        EXPECT_EQ(Get(a, "length").real, JS_Array_ElementStore(a)->slotCount);
        ScriptValue_Clear(&r);
    }
    for (const Step& s : steps)
        for (ScriptValue v : s.args) ScriptValue_Clear(&v);

    DVObjectBase* empty = Nums({});
    // On an empty array, pop and shift answer undefined and leave the store empty.
    EXPECT_TRUE(Call(empty, "pop").is(ValueKind::Undefined));
    EXPECT_TRUE(Call(empty, "shift").is(ValueKind::Undefined));
    EXPECT_EQ(Elements(empty), "");

    // Generic: through [[Get]], [[Put]] and delete with the index names.
    DVObjectBase* o = Plain({{"length", Real(1)}, {"0", Str("a")}});
    // push on a plain object writes index 1 from its length of 1 and sets length to 2; pop then
    // deletes that own property, which Own shows as Unset.
    EXPECT_EQ(Call(o, "push", {Real(7)}).real, 2);
    EXPECT_EQ(Get(o, "1").real, 7);
    EXPECT_EQ(Get(o, "length").real, 2);
    EXPECT_EQ(Call(o, "pop").real, 7);
    EXPECT_TRUE(Own(o, "1").is(ValueKind::Unset));
    EXPECT_EQ(Get(o, "length").real, 1);
    // shift on the remaining one-element object answers a, sets length to 0 and deletes index 0.
    ScriptValue first = Call(o, "shift");
    EXPECT_EQ(Text(first), "a");
    ScriptValue_Clear(&first);
    EXPECT_EQ(Get(o, "length").real, 0);
    EXPECT_TRUE(Own(o, "0").is(ValueKind::Unset));
    EXPECT_EQ(TakeThrown(), "");
}

// slice and splice: negative positions count from the end, positions past
// the length are the length.
TEST_F(ArrayMethods, SliceAndSplice) {
    struct SliceCase {
        std::vector<ScriptValue> args;
        const char* expected;
    };
    // With start 4 and end 1 the range is empty; a negative end such as -1 counts from the end, so
    // 1 to -1 takes indices 1 to 3.
    const SliceCase slices[] = {
        {{}, "0,1,2,3,4"},
        {{Real(1), Real(3)}, "1,2"},
        {{Real(-2)}, "3,4"},
        {{Real(-10), Real(2)}, "0,1"},
        {{Real(3), Real(100)}, "3,4"},
        {{Real(4), Real(1)}, ""},
        {{Real(1), Real(-1)}, "1,2,3"},
    };
    DVObjectBase* source = Nums({0, 1, 2, 3, 4});
    for (const SliceCase& c : slices) {
        SCOPED_TRACE(c.expected);
        const ScriptValue r = Call(source, "slice", c.args);
        ASSERT_TRUE(r.is(ValueKind::Object));
        EXPECT_EQ(Elements(r.obj), c.expected);
        // None of these slices alter the source.
        EXPECT_EQ(Elements(source), "0,1,2,3,4");
    }
    // Generic slice of an object with a length.
    DVObjectBase* o = Plain({{"length", Real(2)}, {"0", Str("a")}, {"1", Str("b")}});
    // slice of a plain object reads its indexed properties and answers a real array holding b.
    EXPECT_EQ(Elements(Call(o, "slice", {Real(1)}).obj), "'b'");

    struct SpliceCase {
        const char* what;
        std::vector<ScriptValue> args;
        const char* removed;
        const char* after;
    };
    // Negative counts clamp to 0, and a start past the end appends at the length; given only a
    // start, or no arguments, splice deletes nothing and answers an empty array.
    const SpliceCase splices[] = {
        {"delete two", {Real(1), Real(2)}, "1,2", "0,3,4"},
        {"negative start", {Real(-2), Real(1)}, "3", "0,1,2,4"},
        {"insert only", {Real(1), Real(0), Str("a"), Str("b")}, "", "0,'a','b',1,2,3,4"},
        {"more items than deleted", {Real(1), Real(1), Str("a"), Str("b"), Str("c")}, "1", "0,'a','b','c',2,3,4"},
        {"fewer items than deleted", {Real(0), Real(3), Str("x")}, "0,1,2", "'x',3,4"},
        {"as many items as deleted", {Real(3), Real(1), Str("x")}, "3", "0,1,2,'x',4"},
        {"count past the end", {Real(2), Real(10)}, "2,3,4", "0,1"},
        {"start before the beginning", {Real(-100), Real(1)}, "0", "1,2,3,4"},
        {"start past the end", {Real(9), Real(1), Str("z")}, "", "0,1,2,3,4,'z'"},
        {"negative count", {Real(1), Real(-5)}, "", "0,1,2,3,4"},
        // Mended: missing arguments were read from beyond the argument list.
        {"start only", {Real(2)}, "", "0,1,2,3,4"},
        {"no arguments", {}, "", "0,1,2,3,4"},
    };
    for (const SpliceCase& c : splices) {
        SCOPED_TRACE(c.what);
        // A fresh array for each case, since every splice changes its array.
        DVObjectBase* a = Nums({0, 1, 2, 3, 4});
        const ScriptValue r = Call(a, "splice", c.args);
        EXPECT_EQ(TakeThrown(), "");
        ASSERT_TRUE(r.is(ValueKind::Object));
        EXPECT_EQ(Elements(r.obj), c.removed);
        EXPECT_EQ(Elements(a), c.after);
    }
    for (const SpliceCase& c : splices)
        for (ScriptValue v : c.args) ScriptValue_Clear(&v);
}

TEST_F(ArrayMethods, ReverseAndConcat) {
    struct Case {
        DVObjectBase* self;
        const char* expected;
    };
    // reverse answers its own this; the even length checks that the middle pair swaps, and the
    // one- and zero-element arrays that nothing moves.
    const Case reversals[] = {
        {Nums({1, 2, 3}), "3,2,1"},
        {Nums({1, 2, 3, 4}), "4,3,2,1"},
        {Nums({}), ""},
        {Nums({1}), "1"},
    };
    for (const Case& c : reversals) {
        const ScriptValue r = Call(c.self, "reverse");
        ASSERT_TRUE(r.is(ValueKind::Object));
        EXPECT_EQ(r.obj, c.self);
        EXPECT_EQ(Elements(c.self), c.expected);
    }
    // A generic object with one element missing: the present one moves, its
    // old index is deleted.
    DVObjectBase* o = Plain({{"length", Real(3)}, {"0", Str("a")}});
    // Length 3 with only index 0 present: a moves to index 2, and because index 2 was absent,
    // index 0 is deleted rather than set to undefined.
    Call(o, "reverse");
    EXPECT_EQ(Text(Get(o, "2")), "a");
    EXPECT_TRUE(Own(o, "0").is(ValueKind::Unset));

    // concat: arrays contribute their elements (holes skipped), anything
    // else its text as one string element.
    DVObjectBase* one = Nums({1});
    struct ConcatCase {
        const char* what;
        DVObjectBase* self;
        std::vector<ScriptValue> args;
        const char* expected;
    };
    // A non-array argument becomes one string element, so 2 gives '2'; a plain this is not an
    // array and contributes '[object Object]' as a single element.
    const ConcatCase concats[] = {
        {"a number", one, {Real(2)}, "1,'2'"},
        {"arrays and a string", one, {ObjectValue(Nums({2, 3})), Str("x")}, "1,2,3,'x'"},
        {"holes", WithHoles(3, {{0, Real(1)}, {2, Real(3)}}), {ObjectValue(WithHoles(2, {{1, Real(4)}}))}, "1,3,4"},
        {"nothing", one, {}, "1"},
        {"a plain this", Plain({}), {Real(1)}, "'[object Object]','1'"},
    };
    for (const ConcatCase& c : concats) {
        SCOPED_TRACE(c.what);
        const ScriptValue r = Call(c.self, "concat", c.args);
        EXPECT_EQ(TakeThrown(), "");
        ASSERT_TRUE(r.is(ValueKind::Object));
        // Whatever this is, concat answers a new Array, and the source array one still holds just
        // 1 afterwards.
        EXPECT_STREQ(r.obj->className, "Array");
        EXPECT_EQ(Elements(r.obj), c.expected);
    }
    EXPECT_EQ(Elements(one), "1");
    for (const ConcatCase& c : concats)
        for (ScriptValue v : c.args) ScriptValue_Clear(&v);
}

TEST_F(ArrayMethods, Sort) {
    struct Case {
        const char* what;
        DVObjectBase* self;
        std::vector<ScriptValue> args;
        const char* expected;
    };
    // Without a comparison, elements sort by text, so 10 comes before 2 and 9; undefined follows
    // every value and holes follow undefined. A comparison answering 0.5 counts as equal and keeps
    // 2,1 as given, while ReturnsNaN turns 1,2 into 2,1.
    const Case cases[] = {
        {"by text, undefined last", Arr({Real(10), Real(9), Undef(), Real(1), Real(2)}), {}, "1,10,2,9,undefined"},
        {"strings", Strs({"pear", "apple", "fig"}), {}, "'apple','fig','pear'"},
        {"holes last", WithHoles(4, {{0, Str("b")}, {2, Str("a")}, {3, Undef()}}), {}, "'a','b',undefined,_"},
        {"with a comparison", Nums({10, 9, 1, 2}), {FnValue(Subtract)}, "1,2,9,10"},
        {"0.5 counts as equal", Nums({2, 1}), {FnValue(ReturnsHalf)}, "2,1"},
        {"NaN counts as less", Nums({1, 2}), {FnValue(ReturnsNaN)}, "2,1"},
        {"empty", Nums({}), {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScriptValue r = Call(c.self, "sort", c.args);
        EXPECT_EQ(TakeThrown(), "");
        ASSERT_TRUE(r.is(ValueKind::Object));
        EXPECT_EQ(r.obj, c.self);
        EXPECT_EQ(Elements(c.self), c.expected);
    }
    // A comparison that is undefined, a number or a non-callable object throws a TypeError naming
    // sort, with the same wording the callback methods use below.
    for (ScriptValue bad : {Undef(), Real(1), ObjectValue(NewObject())}) {
        Call(Nums({2, 1}), "sort", {bad});
        EXPECT_EQ(TakeThrown(), "TypeError: Could not call comparison function from Array.prototype.sort");
    }
    DVObjectBase* a = Nums({2, 1});
    // An error thrown inside the comparison reaches the caller unchanged.
    Call(a, "sort", {FnValue(Throws)});
    EXPECT_EQ(TakeThrown(), "RangeError: from the callback");

    // Mended: a comparison that empties the array stops the sort instead of
    // moving slots that are gone.
    DVObjectBase* shrinking = Nums({5, 4, 3, 2, 1});
    g_Log.shortenOnCall = shrinking;
    // The first comparison sets length to 0; the sort makes no second call and leaves the array
    // empty.
    Call(shrinking, "sort", {FnValue(Shortens)});
    EXPECT_EQ(TakeThrown(), "");
    EXPECT_EQ(g_Log.args.size(), 1u);
    EXPECT_EQ(Elements(shrinking), "");
}

TEST_F(ArrayMethods, IndexOfAndLastIndexOf) {
    // Searches use strict equality: the number 2 never matches the string 2 at index 4.
    DVObjectBase* a = Arr({Real(1), Real(2), Real(3), Real(2), Str("2")});
    struct Case {
        const char* method;
        std::vector<ScriptValue> args;
        double expected;
    };
    // A negative fromIndex answers -1 for both methods here, and a fromIndex past the end clamps:
    // indexOf from 100 finds nothing, while lastIndexOf from 100 starts at the last index and
    // finds 3. With no argument, indexOf answers -1.
    const Case cases[] = {
        {"indexOf", {Real(2)}, 1},
        {"indexOf", {Real(2), Real(2)}, 3},
        {"indexOf", {Real(2), Real(4)}, -1},
        {"indexOf", {Real(2), Real(-1)}, -1},
        {"indexOf", {Real(2), Real(100)}, -1},
        {"indexOf", {Str("2")}, 4},
        {"indexOf", {Real(9)}, -1},
        {"indexOf", {}, -1},
        {"lastIndexOf", {Real(2)}, 3},
        {"lastIndexOf", {Real(2), Real(2)}, 1},
        {"lastIndexOf", {Real(2), Real(100)}, 3},
        {"lastIndexOf", {Real(2), Real(-1)}, -1},
        {"lastIndexOf", {Real(1), Real(0)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.expected));
        const ScriptValue r = Call(a, c.method, c.args);
        EXPECT_EQ(TakeThrown(), "");
        // Compares through Describe so that the answer must be a real, not just equal in value.
        EXPECT_EQ(Describe(r), Describe(Real(c.expected)));
    }
    for (const Case& c : cases)
        for (ScriptValue v : c.args) ScriptValue_Clear(&v);
    EXPECT_EQ(Call(Nums({}), "indexOf", {Real(1)}).real, -1);
    EXPECT_EQ(Call(Nums({}), "lastIndexOf", {Real(1)}).real, -1);
    // A hole is not an undefined element: searching for undefined in an array whose only gap is a
    // hole answers -1.
    EXPECT_EQ(Call(WithHoles(2, {{1, Real(5)}}), "indexOf", {Undef()}).real, -1);
}

// every, some, forEach, map, filter, reduce and reduceRight.
TEST_F(ArrayMethods, CallbackMethods) {
    struct Case {
        const char* what;
        DVObjectBase* self;
        const char* method;
        std::vector<ScriptValue> args;
        const char* expected;  // Describe of the result, or the elements of an array result
    };
    // every on an empty array answers true, and map keeps holes where the source has them. reduce
    // starts from the first present element, so holes are skipped (1 + 2 = 3) and a single element
    // answers 7; with initial value 10 it gives 10 + 1 + 2 + 3 = 16. reduceRight goes from the
    // end, so with initial value > it builds >b and then >ba.
    const Case cases[] = {
        {"every true", Nums({2, 4}), "every", {FnValue(IsEven)}, "true"},
        {"every false", Nums({2, 3}), "every", {FnValue(IsEven)}, "false"},
        {"every on empty", Nums({}), "every", {FnValue(IsEven)}, "true"},
        {"some false", Nums({1, 3}), "some", {FnValue(IsEven)}, "false"},
        {"some true", Nums({1, 2}), "some", {FnValue(IsEven)}, "true"},
        {"forEach", Nums({1}), "forEach", {FnValue(IsEven)}, "undefined"},
        {"map", Nums({1, 2, 3}), "map", {FnValue(Double)}, "2,4,6"},
        {"map keeps holes", WithHoles(3, {{1, Real(5)}}), "map", {FnValue(Double)}, "_,10,_"},
        {"filter", Nums({1, 2, 3, 4}), "filter", {FnValue(IsEven)}, "2,4"},
        {"reduce", Nums({1, 2, 3}), "reduce", {FnValue(Sum)}, "6"},
        {"reduce with an initial value", Nums({1, 2, 3}), "reduce", {FnValue(Sum), Real(10)}, "16"},
        {"reduce order", Strs({"a", "b", "c"}), "reduce", {FnValue(Cat)}, "'abc'"},
        {"reduceRight order", Strs({"a", "b", "c"}), "reduceRight", {FnValue(Cat)}, "'cba'"},
        {"reduceRight with an initial value", Strs({"a", "b"}), "reduceRight", {FnValue(Cat), Str(">")}, "'>ba'"},
        {"reduce skips holes", WithHoles(4, {{0, Real(1)}, {3, Real(2)}}), "reduce", {FnValue(Sum)}, "3"},
        {"reduce of one element", Nums({7}), "reduce", {FnValue(Sum)}, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptValue r = Call(c.self, c.method, c.args);
        EXPECT_EQ(TakeThrown(), "");
        // Array results must be a new Array, not the source, and are compared by their elements;
        // other results are compared by Describe.
        if (r.is(ValueKind::Object)) {
            EXPECT_STREQ(r.obj->className, "Array");
            EXPECT_NE(r.obj, c.self);
            EXPECT_EQ(Elements(r.obj), c.expected);
        } else {
            EXPECT_EQ(Describe(r), c.expected);
        }
        ScriptValue_Clear(&r);
    }
    for (const Case& c : cases)
        for (ScriptValue v : c.args) ScriptValue_Clear(&v);

    // The callbacks see (element, index, the array), holes skipped, and this
    // is the second argument when it is an object.
    DVObjectBase* a = WithHoles(3, {{0, Str("x")}, {2, Str("z")}});
    DVObjectBase* thisArg = NewObject();
    // forEach over x, a hole and z calls twice, skipping the hole; the second call gets z, index 2
    // and the array itself, and this is thisArg.
    Call(a, "forEach", {FnValue(Record), ObjectValue(thisArg)});
    ASSERT_EQ(g_Log.args.size(), 2u);
    EXPECT_EQ(Describe(g_Log.args[1][0]), "'z'");
    EXPECT_EQ(g_Log.args[1][1].real, 2);
    ASSERT_TRUE(g_Log.args[1][2].is(ValueKind::Object));
    EXPECT_EQ(g_Log.args[1][2].obj, a);
    EXPECT_EQ(g_Log.thisObjects[0], thisArg);
    g_Log = CallbackLog{};
    // A number as the second argument is not an object, so this is null; Record's undefined result
    // is false, so every stops after one call.
    Call(a, "every", {FnValue(Record), Real(3)});
    ASSERT_EQ(g_Log.thisObjects.size(), 1u);  // undefined is false: every stops
    EXPECT_EQ(g_Log.thisObjects[0], nullptr);
    g_Log = CallbackLog{};
    // reduceRight with initial value 0 hands four arguments: accumulator, element, index and
    // array; its first call sees element 2 at index 1.
    Call(Nums({1, 2}), "reduceRight", {FnValue(Record), Real(0)});
    ASSERT_EQ(g_Log.args.size(), 2u);
    EXPECT_EQ(g_Log.args[0].size(), 4u);
    EXPECT_EQ(g_Log.args[0][1].real, 2);
    EXPECT_EQ(g_Log.args[0][2].real, 1);
    EXPECT_TRUE(g_Log.args[1][0].is(ValueKind::Undefined));  // the first call's result
    EXPECT_EQ(g_Log.thisObjects[0], nullptr);

    // A callback that is missing or not callable, and one that throws.
    const char* const methods[] = {"every", "some", "forEach", "map", "filter", "reduce", "reduceRight"};
    for (const char* m : methods) {
        SCOPED_TRACE(m);
        const std::string expected =
            std::string("TypeError: Could not call comparison function from Array.prototype.") + m;
        // Each method throws the same TypeError, naming itself, when its callback is missing, a
        // number or a plain object, and a RangeError thrown by the callback passes through every
        // method.
        Call(Nums({1}), m);
        EXPECT_EQ(TakeThrown(), expected);
        Call(Nums({1}), m, {Real(1)});
        EXPECT_EQ(TakeThrown(), expected);
        Call(Nums({1}), m, {ObjectValue(NewObject())});
        EXPECT_EQ(TakeThrown(), expected);
        Call(Nums({1, 2}), m, {FnValue(Throws), Real(0)});
        EXPECT_EQ(TakeThrown(), "RangeError: from the callback");
    }

    // Mended: reduce of an empty array without an initial value read a slot
    // that is not there; it is a TypeError.
    Call(Nums({}), "reduce", {FnValue(Sum)});
    // An empty array with no initial value throws TypeError: NoMessage for both reduce and
    // reduceRight, while with an initial value reduce answers it, here 4.
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    Call(Nums({}), "reduceRight", {FnValue(Sum)});
    EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    EXPECT_EQ(Describe(Call(Nums({}), "reduce", {FnValue(Sum), Real(4)})), "4");

    // Mended: a callback that empties the array it walks is not handed slots
    // that are gone.
    DVObjectBase* shrinking = Nums({1, 2, 3});
    g_Log = CallbackLog{};
    g_Log.shortenOnCall = shrinking;
    // The first call, for element 1 at index 0, answers 1 - 0 = 1 and sets length to 0; map makes
    // no further call, and its result keeps length 3 with holes at 1 and 2.
    const ScriptValue mapped = Call(shrinking, "map", {FnValue(Shortens)});
    EXPECT_EQ(TakeThrown(), "");
    EXPECT_EQ(g_Log.args.size(), 1u);
    ASSERT_TRUE(mapped.is(ValueKind::Object));
    EXPECT_EQ(Elements(mapped.obj), "1,_,_");  // 1 - index 0
}

// The methods that walk the element store refuse a this that is not an
// Array; the generic ones work on it.
TEST_F(ArrayMethods, ArrayOnlyMethodsOnOtherObjects) {
    const char* const arrayOnly[] = {"sort",    "unshift", "indexOf", "lastIndexOf", "every",      "some",
                                     "forEach", "map",     "filter",  "reduce",      "reduceRight"};
    DVObjectBase* o = Plain({{"length", Real(1)}, {"0", Real(5)}});
    // Each of these methods throws TypeError: NoMessage on the plain object, even with a valid
    // callback and initial value, and the object's length stays 1.
    for (const char* m : arrayOnly) {
        SCOPED_TRACE(m);
        Call(o, m, {FnValue(Sum), Real(0)});
        EXPECT_EQ(TakeThrown(), "TypeError: NoMessage");
    }
    EXPECT_EQ(Get(o, "length").real, 1);
}

}  // namespace js_array_methods_test
