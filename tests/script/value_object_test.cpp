/*
 * Tests how object and method values are created, named, copied, compared, turned into text and
 * read by the argument getters. The ObjectValues fixture replaces the object slot lookup with a
 * small local name table and sets a current builtin name, restoring both in TearDown. Because
 * objects hold no count, every object a test creates is pushed onto objects_ and freed in
 * TearDown, while other values kept alive go into held_ and are cleared there first.
 * ObjectWithMethod attaches a native routine as a named member, which is how the toString and
 * valueOf paths are driven.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"
#include "engine/script/value_compare.h"
#include "engine/script/variable_names.h"
#include "engine/script/temp_string.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_test_support.h"

namespace script_value_object_test {

using namespace valuetest;

namespace {

// A tiny name table standing in for the variable names, so that objects can
// hold named members.
std::vector<std::string>& Names() {
    // Function-local static, so names added by one test remain for later ones; a slot number is
    // the name's insertion position.
    static std::vector<std::string> names;
    return names;
}
// Linear search over the table; -1 means the name is not present.
int32_t FindSlot(const char* name) {
    for (size_t i = 0; i < Names().size(); ++i)
        if (Names()[i] == name) return static_cast<int32_t>(i);
    return -1;
}
// Returns the existing slot when the name is known, so no duplicate is added; otherwise the name
// is appended and gets the next index, for example 0 for the first new name, 1 for the second.
int32_t FindOrAddSlot(const char* name) {
    int32_t id = FindSlot(name);
    if (id >= 0) return id;
    Names().push_back(name);
    return static_cast<int32_t>(Names().size() - 1);
}

// Native method body that ignores its receiver and arguments and always yields the string "42";
// used as toString.
void ReturnsText(ScriptValue& result, DVObjectBase*, DVObjectBase*, int, ScriptValue*) {
    ScriptValue_MakeString(&result, "42");
}
// Native method yielding the Real 7.5; used as valueOf.
void ReturnsNumber(ScriptValue& result, DVObjectBase*, DVObjectBase*, int, ScriptValue*) { result.setReal(7.5); }

class ObjectValues : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Kept so TearDown can put the original services back for other tests.
        saved_ = Object_GetServices();
        ObjectServices s = saved_;
        s.findSlot = FindSlot;
        s.findOrAddSlot = FindOrAddSlot;
        Object_SetServices(s);
        saved_name_ = Function_CurrentBuiltinName();
        Function_SetCurrentBuiltinName("test_fn");
    }
    void TearDown() override {
        // Held values are cleared before the objects they may contain are freed.
        for (ScriptValue& v : held_) ScriptValue_Clear(&v);
        for (DVObjectBase* o : objects_) DVObjectBase_Free(o, false);
        Object_SetServices(saved_);
        Function_SetCurrentBuiltinName(saved_name_);
        TempString_Reset();
        EngineTest::TearDown();
    }

    // An object whose member `name` is a method with the given routine.
    ScriptValue ObjectWithMethod(const char* name, ScriptRefNative routine) {
        // Builds the object, then a method value whose native routine is set directly, and stores
        // the method under the given name; both objects are recorded for freeing.
        ScriptValue o;
        ScriptValue_MakeObject(&o);
        ScriptValue m;
        ScriptValue_MakeScriptRef(&m);
        // m.obj is a base pointer; the made value is a ScriptRef, as MadeValuesAndKindNames
        // checks.
        static_cast<CScriptRef*>(m.obj)->native = routine;
        o.obj->AddValueProperty(name, &m, 0);
        objects_.push_back(o.obj);
        objects_.push_back(m.obj);
        return o;
    }

    std::vector<ScriptValue> held_;
    std::vector<DVObjectBase*> objects_;

private:
    ObjectServices saved_;
    const char* saved_name_ = nullptr;
};

TEST_F(ObjectValues, MadeValuesAndKindNames) {
    ScriptValue o;
    ScriptValue_MakeObject(&o);
    ScriptValue m;
    ScriptValue_MakeScriptRef(&m);
    objects_.push_back(o.obj);
    objects_.push_back(m.obj);
    ASSERT_TRUE(o.is(ValueKind::Object));
    ASSERT_NE(o.obj, nullptr);
    EXPECT_EQ(o.obj->objectKind, ObjectKind::Plain);
    EXPECT_GE(o.obj->tableIndex, 0);
    EXPECT_STREQ(ScriptValue_KindName(&o), "object");
    EXPECT_EQ(m.obj->objectKind, ObjectKind::ScriptRef);
    EXPECT_STREQ(ScriptValue_KindName(&m), "method");
    // Objects hold no count: a copy is the same object.
    ScriptValue c;
    ScriptValue_Copy(&c, &o);
    EXPECT_EQ(c.obj, o.obj);
    EXPECT_EQ(ScriptValue_Compare(&c, &o, false, 1e-5), 1);  // objects never compare equal
}

TEST_F(ObjectValues, MadeObjectsCarryTheGamesInstanceVariableCount) {
    // The second argument is what made objects carry as their slot count, here 7.
    Code_Variable_Init(4, 7);
    ScriptValue o;
    ScriptValue_MakeObject(&o);
    objects_.push_back(o.obj);
    EXPECT_EQ(o.obj->slotCount, 7u);
    EXPECT_EQ(o.obj->slots, nullptr);  // members live in the property map
    // Reset so objects made in later tests do not pick up a count of 7.
    Code_Variable_Init(0, 0);
}

TEST_F(ObjectValues, TextFormCallsToString) {
    ScriptValue o = ObjectWithMethod("toString", ReturnsText);
    // Text conversion calls the toString member, giving the routine's "42".
    EXPECT_EQ(TextOf(&o), "42");
    ScriptValue plain;
    ScriptValue_MakeObject(&plain);
    objects_.push_back(plain.obj);
    EXPECT_EQ(TextOf(&plain), "");  // no toString: nothing
    // An object met twice in one rendering is rendered once.
    ScriptValue a = Undef();
    ScriptValue_SetElement(&a, &o, 0);
    ScriptValue_SetElement(&a, &o, 1);
    held_.push_back(a);
    EXPECT_EQ(TextOf(&a), "{ { 42, },  }");
}

TEST_F(ObjectValues, GettersConvertObjectsThroughToNumber) {
    // Index 1 holds an object whose valueOf yields 7.5, so the real getter returns 7.5 and both
    // integer getters truncate it to 7.
    ScriptValue args[2] = {Real(0), ObjectWithMethod("valueOf", ReturnsNumber)};
    ErrorCapture errors;
    EXPECT_EQ(DVGR(args, 1), 7.5);
    EXPECT_EQ(DVGI32(args, 1), 7);
    EXPECT_EQ(DVGI64(args, 1), 7);
    ScriptValue text[1] = {ObjectWithMethod("toString", ReturnsText)};
    // With only toString present, the string getter returns its text unchanged.
    EXPECT_STREQ(DVGS(text, 0), "42");
    EXPECT_EQ(DVGR(text, 0), 42.0);  // valueOf missing: toString's text read as a number
    EXPECT_TRUE(errors.messages().empty()) << errors.joined();

    // No primitive at all: the value reads as 0.
    ScriptValue bare[1];
    ScriptValue_MakeObject(&bare[0]);
    objects_.push_back(bare[0].obj);
    EXPECT_EQ(DVGR(bare, 0), 0.0);
}

}  // namespace

}  // namespace script_value_object_test
