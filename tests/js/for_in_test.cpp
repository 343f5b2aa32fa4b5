/*
 * Tests for-in iteration through its three builtins: F_JS_ForInIterator starts an iteration and
 * returns an iterator value, F_JS_ForInIteratorGetNext yields one name per call, and
 * F_JS_ForInIteratorDelete ends the iteration. The fixture wraps these as Start, Next and Stop,
 * and Loop chains them while capping the count at 100000 names, so an iterator that never ends
 * cannot hang a test. The cases cover shadowing, enumerability and internal names, primitive
 * operands, deletion during the loop, wrong or stale iterator values, the JS_ForInIterator record
 * used directly, and the collector keeping the loop's wrapper object alive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/properties/js_for_in.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_for_in_test {

using namespace valuetest;
using jstest::JSTest;

namespace {

// E makes a property enumerable only; ECW also makes it configurable and writable, which the
// deletion test needs.
constexpr uint32_t E = ValueFlag::Enumerable;
constexpr uint32_t ECW = ValueFlag::Enumerable | ValueFlag::Configurable | ValueFlag::Writable;

class ForIn : public JSTest {
protected:
    void SetUp() override {
        JSTest::SetUp();
        // A handler is reported found, so a TypeError thrown by Start unwinds and can be read back
        // through ThrownText.
        jstest::Interpreter().handlerFound = true;
    }
    static ScriptValue Start(ScriptValue operand) {
        ScriptValue iterator = Undef();
        // The operand is the single argument. Undefined comes back when there is nothing to
        // iterate, as for undefined, null or Unset.
        F_JS_ForInIterator(iterator, nullptr, nullptr, 1, &operand);
        return iterator;
    }
    // The next name, or "<end>".
    static std::string Next(ScriptValue& iterator) {
        ScriptValue name = Undef();
        F_JS_ForInIteratorGetNext(name, nullptr, nullptr, 1, &iterator);
        // An undefined name means the iteration has run out; it is mapped to the marker <end>.
        if (name.is(ValueKind::Undefined)) return "<end>";
        EXPECT_TRUE(name.is(ValueKind::String));
        // A null text pointer becomes <null>, so the mismatch shows up in the comparison instead
        // of as a crash.
        std::string text = ScriptValue_Text(&name) ? ScriptValue_Text(&name) : "<null>";
        ScriptValue_Clear(&name);
        return text;
    }
    static void Stop(ScriptValue& iterator) {
        ScriptValue result = Undef();
        F_JS_ForInIteratorDelete(result, nullptr, nullptr, 1, &iterator);
    }
    // Every name the loop yields, in order.
    static std::vector<std::string> Loop(ScriptValue operand) {
        ScriptValue iterator = Start(operand);
        std::vector<std::string> names;
        // An undefined iterator needs no Stop, and the tests below show that deleting one does
        // nothing.
        if (iterator.is(ValueKind::Undefined)) return names;
        EXPECT_TRUE(iterator.is(ValueKind::Iterator));
        // The cap of 100000 ends the loop if names keep coming; the cyclic chain test checks that
        // the result stays below it.
        for (std::string n; (n = Next(iterator)) != "<end>" && names.size() < 100000;) names.push_back(n);
        Stop(iterator);
        return names;
    }
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

TEST_F(ForIn, ShadowingByTheNearerObject) {
    DVObjectBase* prototype = NewObject();
    prototype->AddRealProperty("a", 1, E);
    prototype->AddRealProperty("b", 2, E);
    DVObjectBase* object = NewObject();
    object->prototype = prototype;
    // The own a holds 5 while the prototype's holds 1, so it shadows the inherited a and only one
    // a is expected.
    object->AddRealProperty("a", 5, E);
    EXPECT_EQ(Sorted(Loop(ObjectValue(object))), (std::vector<std::string>{"a", "b"}));

    // The same value on both: not shadowed, so listed from each.
    object->AddRealProperty("a", 1, E);
    EXPECT_EQ(Sorted(Loop(ObjectValue(object))), (std::vector<std::string>{"a", "a", "b"}));

    // The own names come before the inherited ones.
    const std::vector<std::string> names = Loop(ObjectValue(object));
    ASSERT_EQ(names.size(), 3u);
    // Only the first entry is pinned; the order of the rest is left open.
    EXPECT_EQ(names[0], "a");
}

TEST_F(ForIn, OnlyEnumerableNamesAndNeverInternalOnes) {
    DVObjectBase* object = NewObject();
    object->AddRealProperty("shown", 1, E);
    object->AddRealProperty("hidden", 2, ValueFlag::Configurable | ValueFlag::Writable);
    // Enumerable, yet skipped: a name wrapped in double square brackets counts as internal.
    object->AddRealProperty("[[Internal]]", 3, ECW);
    object->AddRealProperty("[[", 4, E);  // too short to be an internal name
    EXPECT_EQ(Sorted(Loop(ObjectValue(object))), (std::vector<std::string>{"[[", "shown"}));

    // An Arguments object: named enumerable properties, then the element
    // indexes; "length" and "callee" are not enumerable.
    ScriptValue function;
    JS_MakeFunction(&function);
    ScriptValue args[2] = {Real(10), Real(20)};
    ScriptValue arguments;
    // The arguments 10 and 20 give the element indexes 0 and 1; this case compares the exact
    // order, not a sorted list.
    JS_MakeArguments(&arguments, function.obj, 2, args, false);
    arguments.obj->AddRealProperty("extra", 1, E);
    EXPECT_EQ(Loop(arguments), (std::vector<std::string>{"extra", "0", "1"}));
}

TEST_F(ForIn, PrimitivesWalkTheirWrapperAndItsPrototype) {
    // A fresh NumberPrototype with one enumerable and one non-enumerable property, so only shared
    // should appear.
    JS_SetIntrinsic(JSIntrinsic::NumberPrototype, NewObject());
    JS_Intrinsic(JSIntrinsic::NumberPrototype)->AddRealProperty("shared", 1, E);
    JS_Intrinsic(JSIntrinsic::NumberPrototype)
        ->AddRealProperty("method", 1, ValueFlag::Configurable | ValueFlag::Writable);
    EXPECT_EQ(Loop(Real(5)), (std::vector<std::string>{"shared"}));
    // An Int32 value goes through the same Number wrapper as a real.
    EXPECT_EQ(Loop(I32(5)), (std::vector<std::string>{"shared"}));

    Held text(Str("ab"));
    // A string yields its character indexes, so ab gives 0 and 1.
    EXPECT_EQ(Sorted(Loop(text.value)), (std::vector<std::string>{"0", "1"}));
    EXPECT_TRUE(Loop(Bool(true)).empty());

    // undefined and null run no iteration: no iterator at all.
    for (const ScriptValue v : {Undef(), OfKind(ValueKind::Null), OfKind(ValueKind::Unset)}) {
        EXPECT_TRUE(Start(v).is(ValueKind::Undefined));
    }
    ErrorCapture errors;
    // A pointer cannot become an object: Start throws a TypeError and still returns undefined.
    EXPECT_TRUE(Start(OfKind(ValueKind::Pointer)).is(ValueKind::Undefined));
    EXPECT_EQ(ThrownText(), "TypeError: Cannot convert argument of for-in loop to an object");
}

TEST_F(ForIn, PropertiesDeletedDuringTheLoop) {
    DVObjectBase* object = NewObject();
    for (const char* name : {"p", "q", "r"}) object->AddRealProperty(name, 1, ECW);
    ScriptValue iterator = Start(ObjectValue(object));
    const std::string first = Next(iterator);
    std::vector<std::string> rest;
    // The order of names is not fixed, so the two names not yet yielded are worked out from the
    // first one.
    for (const char* name : {"p", "q", "r"}) {
        if (first != name) rest.push_back(name);
    }
    ASSERT_EQ(rest.size(), 2u);
    ScriptValue deleted;
    JS_DeleteProperty(object, &deleted, rest[0].c_str(), false);
    // A nonzero real in deleted shows that the delete succeeded.
    ASSERT_TRUE(deleted.real != 0);
    // A property added under the loop is not a fault either way; one
    // deleted before it was reached is never listed.
    EXPECT_EQ(Next(iterator), rest[1]);
    EXPECT_EQ(Next(iterator), "<end>");
    EXPECT_EQ(Next(iterator), "<end>") << "the end stays the end";
    Stop(iterator);
}

TEST_F(ForIn, WrongAndStaleIteratorValues) {
    ErrorCapture errors;
    // GetNext and Delete both report this message when their argument is not an iterator.
    const char* kMessage =
        "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";
    ScriptValue notIterator = Real(1);
    ScriptValue name = Real(9);
    // A real instead of an iterator: the name is set to undefined, overwriting the 9, and one
    // message is reported.
    F_JS_ForInIteratorGetNext(name, nullptr, nullptr, 1, &notIterator);
    EXPECT_TRUE(name.is(ValueKind::Undefined));
    ScriptValue result = Undef();
    // Delete reports the same message, which makes two messages in total.
    F_JS_ForInIteratorDelete(result, nullptr, nullptr, 1, &notIterator);
    ASSERT_EQ(errors.messages().size(), 2u);
    EXPECT_EQ(errors.messages()[0], kMessage);
    EXPECT_EQ(errors.messages()[1], kMessage);

    // Deleting an undefined iterator (a loop over undefined) does nothing.
    errors.clear();
    ScriptValue undefined = Undef();
    F_JS_ForInIteratorDelete(result, nullptr, nullptr, 1, &undefined);
    EXPECT_TRUE(errors.messages().empty());

    // A copy of a freed iterator neither reads nor frees the record again.
    DVObjectBase* object = NewObject();
    object->AddRealProperty("x", 1, E);
    ScriptValue iterator = Start(ObjectValue(object));
    // The copy points to the same record as the original. After Stop, the copy must read as ended,
    // and a second Stop must report nothing.
    const ScriptValue copy = iterator;
    Stop(iterator);
    ScriptValue stale = copy;
    EXPECT_EQ(Next(stale), "<end>");
    Stop(stale);
    EXPECT_TRUE(errors.messages().empty());
}

TEST_F(ForIn, RecordsListAsAskedAndEndOnACyclicChain) {
    DVObjectBase* prototype = NewObject();
    prototype->AddRealProperty("inherited", 1, E);
    DVObjectBase* object = NewObject();
    object->prototype = prototype;
    // Flags 0, so neither property is enumerable, yet mask 0 below still lists both.
    object->AddRealProperty("own", 1, 0);
    object->AddRealProperty("[[Inner]]", 1, 0);
    {
        // Mask 0 with internal names: every present own property, no prototypes.
        JS_ForInIterator record(object, 0);
        // Without this flag, [[Inner]] would be filtered out.
        record.includeInternalNames = true;
        std::vector<std::string> names;
        // Next returns false once no names are left; each name is copied and then cleared.
        for (ScriptValue n; record.Next(&n);) {
            names.push_back(ScriptValue_Text(&n));
            ScriptValue_Clear(&n);
        }
        EXPECT_EQ(Sorted(names), (std::vector<std::string>{"[[Inner]]", "own"}));
    }
    {
        // A null object with mask 1 yields nothing, and Next returns false at once.
        JS_ForInIterator record(ObjectValue(nullptr).obj, 1);
        ScriptValue n;
        EXPECT_FALSE(record.Next(&n));
    }
    // A chain that loops back on itself still ends.
    prototype->prototype = object;
    // Only the count is checked: hitting the cap in Loop would fail this comparison.
    EXPECT_LT(Loop(ObjectValue(object)).size(), 100000u);
}

TEST_F(ForIn, TheCollectorKeepsTheLoopsWrapperAlive) {
    // A fresh object table, a global object and collection run on the calling thread, so
    // GC_CollectAll has finished before live is checked.
    objtest::StartClean(true);
    objtest::FindOrAddSlot("declared variable 0");
    objtest::FindOrAddSlot("declared variable 1");
    DVObjectBase* global = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    GC_SetGlobalObject(global);
    GC_SetThreadedRelease(false);
    // An object counts as live while its tableIndex is valid and the table entry at that index
    // still points back to it.
    auto live = [](const DVObjectBase* o) { return o->tableIndex >= 0 && ObjectTable_View().entries[o->tableIndex] == o; };

    Held text(Str("ab"));
    ScriptValue iterator = Start(text.value);
    ASSERT_TRUE(iterator.is(ValueKind::Iterator));
    // The iterator value's ptr is the JS_ForInIterator record, and its object is the wrapper made
    // for the string primitive.
    DVObjectBase* wrapper = static_cast<JS_ForInIterator*>(iterator.ptr)->object;
    std::vector<std::string> names{Next(iterator)};
    // Collected mid-loop, after one of the two names.
    GC_CollectAll();
    ASSERT_TRUE(live(wrapper)) << "only the running loop refers to it";
    names.push_back(Next(iterator));
    EXPECT_EQ(Sorted(names), (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(Next(iterator), "<end>");
    Stop(iterator);
    GC_CollectAll();
    // After Stop, nothing refers to the wrapper any more, so this collection removes it from the
    // table.
    EXPECT_FALSE(live(wrapper)) << "the loop is over";
    // Detaches the global object so that later tests do not see it.
    GC_SetGlobalObject(nullptr);
}

}  // namespace

}  // namespace js_for_in_test
