// Function values called by callv (native routines, bound functions, script
// functions with their arguments object and scope), arguments of an
// enclosing function read and written at depth 1, and instance user
// variables stored and read back from bytecode.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/instance/variable_access.h"
#include "engine/js/js_arguments.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_function.h"
#include "engine/runner/startup.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/object.h"
#include "engine/vm/vm.h"
#include "tests/vm/vm_fixture.h"

namespace vm_calls_test {
using namespace ::vm_test;
namespace {

using namespace vmasm;

constexpr int32_t kVar0 = 100000, kVar1 = 100001, kVar2 = 100002;

// Builds a value of object kind around `object`, with its flags cleared first; the callers use it
// to put function, this and scope objects into globals and slots.
ScriptValue ObjectValue(DVObjectBase* object) {
    ScriptValue v;
    v.obj = object;
    v.flags = 0;
    v.setKind(ValueKind::Object);
    return v;
}

// Stores `value` as a scalar global: kNoArrayIndex writes the plain variable, not an element of an
// array.
void SetGlobal(int32_t id, const ScriptValue& value) { Variable_SetGlobal(id, kNoArrayIndex, &value); }

// A native function: argc * 1000 + the sum of argument i * 10^i; remembers self.
DVObjectBase* g_NativeSelf = nullptr;
// Worked example: f(1, 2) gives argc 2 and arguments 1 and 2, so 2000 + 1*1 + 2*10 = 2021. With
// bound arguments 7 and 8 placed first, argc is 4: 4000 + 7 + 80 + 100 + 2000. Each argument's
// digit position shows its place in the list, so a check of the sum also checks the order.
void Collect(ScriptValue& result, DVObjectBase* self, DVObjectBase*, int argc, ScriptValue* args) {
    g_NativeSelf = self;
    double sum = argc * 1000.0;
    for (int i = 0; i < argc; ++i) sum += ScriptValue_ToReal(&args[i]) * std::pow(10.0, i);
    result.setReal(sum);
}

// Tracks every object a test creates so that TearDown can free them all, including the ones the VM
// made and the test found afterwards.
class VMCallTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        // Function objects name their members ("length", "[[BoundArgs]]").
        UseRunnerObjectServices();
    }
    void TearDown() override {
        // Kept objects are freed before the base fixture tears the VM down.
        for (DVObjectBase* o : objects_) DVObjectBase_Free(o, false);
        VMTest::TearDown();
    }
    // Registers an object for freeing and hands it back, so a test can allocate and register it in
    // one expression.
    template <typename T>
    T* Keep(T* object) {
        objects_.push_back(object);
        return object;
    }
    DVObjectBase* NewObject(uint32_t slots) { return Keep(DVObjectBase_Alloc(slots, ValueKind::Unset, true)); }
    // Makes an arguments object of reals. The temporary list is only needed during the call, and
    // the resulting object is registered for freeing.
    ScriptValue Arguments(std::initializer_list<double> values) {
        std::vector<ScriptValue> list;
        for (double v : values) list.push_back(ScriptValue::Real(v));
        ScriptValue out;
        out.setUndefined();
        JS_MakeArgumentsObject(&out, nullptr, static_cast<int32_t>(list.size()), list.data(), 0);
        objects_.push_back(out.obj);
        return out;
    }

    std::vector<DVObjectBase*> objects_;
};

// f(1, 2) with f in global var0 and this in global var1.
Program CallFromGlobals() {
    // Operands go on in the order callv expects: the arguments last-first (2, then 1), then the
    // this value from var1, then the function value from var0 on top. The call's result is
    // returned as a variable.
    Program p{"call_value", Assembler()};
    PushReal(p.code, 2);
    PushReal(p.code, 1);
    p.code.PushGlobal(kVar1);
    p.code.PushGlobal(kVar0);
    p.code.CallValue(2);
    p.code.Ret(V);
    return p;
}

TEST_F(VMCallTest, NativeFunctionValuesGetThisAndTheirBoundArguments) {
    std::vector<Program> programs;
    programs.push_back(CallFromGlobals());
    Load(programs);
    // Two distinct objects, so the final check can tell which one became self.
    DVObjectBase* thisObject = NewObject(2);
    DVObjectBase* boundObject = NewObject(2);
    const struct {
        const char* what;
        bool bound;
        bool array;  // the bound arguments in an Array object (as bind makes them)
        double expected;  // argc * 1000 + digits
    } cases[] = {
        {"this from the stack", false, false, 2000 + 1 + 20},
        {"a bound this and its bound argument 7 before the given ones", true, false, 3000 + 7 + 10 + 200},
        {"bound arguments 7 and 8 in an Array object", true, true, 4000 + 7 + 80 + 100 + 2000},
    };
    // Every case stores a fresh function into var0 and the this object into var1, so the one
    // loaded program serves all the cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* function = Keep(new CScriptRef());
        function->native = Collect;
        if (c.bound) {
            function->boundThis = ObjectValue(boundObject);
            ScriptValue bound;
            if (c.array) {
                // The bound arguments are placed in a real Array object. The object found in its
                // slot 1 is registered too, so it is also freed at TearDown.
                JS_NewArrayObject(&bound, 2);
                const ScriptValue elements[] = {ScriptValue::Real(7), ScriptValue::Real(8)};
                JS_Array_SetElements(bound.obj, elements, 2);
                objects_.push_back(bound.obj->FindSlot(1)->obj);
                objects_.push_back(bound.obj);
            } else {
                bound = Arguments({7});
            }
            // The call path reads the bound arguments from the "[[BoundArgs]]" property. In the
            // array case, 7 and 8 come before the stack's 1 and 2.
            function->AddValueProperty("[[BoundArgs]]", &bound, 0);
        }
        SetGlobal(kVar0, ObjectValue(function));
        SetGlobal(kVar1, ObjectValue(thisObject));
        // Cleared so that a case whose call never reaches Collect cannot pass on the self value
        // left by the previous case.
        g_NativeSelf = nullptr;
        ScriptValue r = Run(0);
        EXPECT_TRUE(Errors().empty()) << Errors();
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&r), c.expected);
        // When a this value is bound, it replaces the one passed on the stack.
        EXPECT_EQ(g_NativeSelf, c.bound ? boundObject : thisObject);
    }
}

TEST_F(VMCallTest, ScriptFunctionValuesRunAsFramesWithTheirArguments) {
    std::vector<Program> programs;
    programs.push_back(CallFromGlobals());
    {
        // body(a, b, c): self.var2 = a + b; return c (one argument short: undefined)
        Program p{"body", Assembler()};
        // The flag sits above bit 13 and the parameter count (3) in the low bits. Script_Get(1)'s
        // code must report the flag, as the assertion below checks.
        p.arguments = static_cast<uint16_t>((kCodeFlagUsesArguments << 13) | 3);
        p.code.PushVar(kArgument, 0);
        p.code.PushVar(kArgument, 1);
        p.code.Binary(kAdd, V, V);
        p.code.PopVar(kSelf, kVar2);
        p.code.PushVar(kArgument, 2);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    // Index 1 is the second loaded program, "body"; index 0 is the caller.
    CCode* body = Script_Get(1)->GetCode();
    ASSERT_TRUE(body->codeFlags & kCodeFlagUsesArguments);
    DVObjectBase* thisObject = NewObject(8);
    DVObjectBase* scope = NewObject(1);
    auto* function = Keep(new CScriptRef());
    function->code = body;
    function->scope = ObjectValue(scope);
    // The "length" property gives the declared parameter count, 3. The call passes only 2, so
    // parameter c arrives as undefined.
    const ScriptValue length = ScriptValue::Real(3);
    function->AddValueProperty("length", &length, 0);
    SetGlobal(kVar0, ObjectValue(function));
    SetGlobal(kVar1, ObjectValue(thisObject));

    // Trace: body(1, 2) stores 1 + 2 = 3 into self.var2, which is thisObject's slot 2, and returns
    // the missing c, which is undefined.
    ScriptValue r = Run(0);
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_TRUE(r.is(ValueKind::Undefined)) << static_cast<int>(r.kind());
    // The body ran with the this value as self.
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&thisObject->slots[2]), 3);
    // Its arguments object holds the call's arguments, the missing one undefined.
    const ScriptValue* arguments = function->FindSlot(1);
    ASSERT_TRUE(arguments && arguments->is(ValueKind::Object));
    ASSERT_EQ(arguments->obj->slotCount, 3u);
    EXPECT_DOUBLE_EQ(arguments->obj->slots[0].real, 1);
    EXPECT_DOUBLE_EQ(arguments->obj->slots[1].real, 2);
    EXPECT_TRUE(arguments->obj->slots[2].is(ValueKind::Undefined));
    objects_.push_back(arguments->obj);
    // Every stack block the frames took must be released once the run ends.
    EXPECT_EQ(VM_UsedStackBlocks(), 0);
}

TEST_F(VMCallTest, ObjectRuntimeCallsRunBytecodeBodiesAndScriptRefsConstruct) {
    std::vector<Program> programs;
    programs.push_back(CallFromGlobals());
    {
        // body(a, b, c): self.var2 = a + b; return c
        Program p{"body", Assembler()};
        p.arguments = static_cast<uint16_t>((kCodeFlagUsesArguments << 13) | 3);
        p.code.PushVar(kArgument, 0);
        p.code.PushVar(kArgument, 1);
        p.code.Binary(kAdd, V, V);
        p.code.PopVar(kSelf, kVar2);
        p.code.PushVar(kArgument, 2);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        // getter(): return self.var1
        Program p{"getter", Assembler()};
        p.code.PushVar(kSelf, kVar1);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    // Registers the function builtins, among them "@@script_ref@@", which is looked up later in
    // this test.
    JS_RegisterFunctionBuiltins();
    CCode* body = Script_Get(1)->GetCode();
    DVObjectBase* scope = NewObject(1);

    // A function object around the body, called from native code with two
    // arguments: the third parameter is padded with undefined.
    auto* function = Keep(new CScriptRef());
    function->code = body;
    function->scope = ObjectValue(scope);
    const ScriptValue length = ScriptValue::Real(3);
    function->AddValueProperty("length", &length, 0);
    DVObjectBase* thisObject = NewObject(8);
    ScriptValue args[] = {ScriptValue::Real(1), ScriptValue::Real(2)};
    ScriptValue result = ScriptValue::Real(-1);
    // A call from native code: a return of 0 together with an empty error log counts as success
    // here. The body again stores 3 into slot 2 and returns undefined.
    EXPECT_EQ(JS_CallFunctionObject(thisObject, &result, function, 2, args), 0);
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_TRUE(result.is(ValueKind::Undefined)) << static_cast<int>(result.kind());
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&thisObject->slots[2]), 3);
    const ScriptValue* arguments = function->FindSlot(1);
    ASSERT_TRUE(arguments && arguments->is(ValueKind::Object));
    EXPECT_EQ(arguments->obj->slotCount, 3u);
    objects_.push_back(arguments->obj);

    // A bytecode getter runs with the object as self and no arguments.
    auto* getter = Keep(new CScriptRef());
    getter->code = Script_Get(2)->GetCode();
    // The getter goes into slot 0 of the pair with Accessor kind. JS_CallGetter then runs its
    // bytecode with holder as self, so self.var1 reads holder's slot 1, which is 21.
    DVObjectBase* pair = JS_MakeAccessorPair();
    objects_.push_back(pair);
    pair->slots[0].obj = getter;
    pair->slots[0].setKind(ValueKind::Accessor);
    const ScriptValue pairValue = ObjectValue(pair);
    DVObjectBase* holder = NewObject(8);
    holder->slots[1] = ScriptValue::Real(21);
    // `got` starts as the pair value and is overwritten with the getter's result.
    ScriptValue got = pairValue;
    JS_CallGetter(holder, &got, &pairValue);
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&got), 21);

    // @@script_ref@@ for script 1: length from the code, a FunctionPrototype
    // whose constructor is the function, and construction through the body.
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("@@script_ref@@", &id));
    BuiltinFunction scriptRef = nullptr;
    Function_GetEntry(id, nullptr, &scriptRef, nullptr);
    ScriptValue ref = ScriptValue::Undefined();
    ScriptValue scriptId = ScriptValue::Real(100001);
    // Asks for the function object of script 1 by the id 100001. The checks that follow inspect
    // its code, class name, construct routine and prototype.
    scriptRef(ref, nullptr, nullptr, 1, &scriptId);
    ASSERT_TRUE(ref.is(ValueKind::Object));
    auto* made = Keep(static_cast<CScriptRef*>(ref.obj));
    EXPECT_EQ(made->code, body);
    EXPECT_STREQ(made->className, "Function");
    EXPECT_EQ(made->construct, JS_ScriptConstruct);
    const ScriptValue* proto = made->FindSlot(0);
    ASSERT_TRUE(proto && proto->is(ValueKind::Object));
    objects_.push_back(proto->obj);
    EXPECT_STREQ(proto->obj->className, "FunctionPrototype");
    const ScriptValue* constructor = proto->obj->FindProperty("constructor");
    ASSERT_TRUE(constructor && constructor->is(ValueKind::Object));
    EXPECT_EQ(constructor->obj, made);
    ScriptValue newArgs[] = {ScriptValue::Real(4), ScriptValue::Real(5), ScriptValue::Real(6)};
    ScriptValue constructed = ScriptValue::Undefined();
    // Constructs with arguments 4, 5 and 6. The new object's prototype must be the
    // FunctionPrototype found in slot 0.
    made->construct(constructed, made, nullptr, 3, newArgs);
    ASSERT_TRUE(constructed.is(ValueKind::Object));
    objects_.push_back(constructed.obj);
    EXPECT_EQ(constructed.obj->prototype, proto->obj);
    EXPECT_TRUE(Errors().empty()) << Errors();
    const ScriptValue* arguments2 = made->FindSlot(1);
    // Registered only when the construction left an arguments object in slot 1.
    if (arguments2 && arguments2->is(ValueKind::Object)) objects_.push_back(arguments2->obj);
    // An id that names no script leaves the result alone.
    ScriptValue none = ScriptValue::Real(7);
    ScriptValue badId = ScriptValue::Real(100099);
    // 100099 names no script, so `none` keeps its 7.
    scriptRef(none, nullptr, nullptr, 1, &badId);
    EXPECT_DOUBLE_EQ(none.real, 7);
    EXPECT_EQ(VM_UsedStackBlocks(), 0);
}

TEST_F(VMCallTest, ArgumentsOfTheEnclosingFunctionAreReadAndWrittenAtDepthOne) {
    // Setting bit 8 of an argument id moves the access one function out, while the low bits still
    // choose the argument.
    constexpr int32_t kDepthOne = 1 << 8;
    std::vector<Program> programs;
    {
        // enclosing argument 0 = enclosing argument 1 * 7; return enclosing argument 0
        Program p{"inner", Assembler()};
        p.code.PushVar(kArgument, kDepthOne | 1);
        p.code.PushE(7);
        // The right-hand type is the top entry (the immediate 7), and the left-hand type is the
        // variable read below it.
        p.code.Binary(kMul, I, V);
        p.code.PopVar(kArgument, kDepthOne | 0);
        p.code.PushVar(kArgument, kDepthOne | 0);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    CCode* inner = Script_Get(0)->GetCode();
    // inner's Locals -> the enclosing Locals (slot 0: its function) -> the
    // function's slot 1: the arguments of its running call (5, 6).
    DVObjectBase* enclosing = Keep(Locals_Create(4));
    auto* function = Keep(new CScriptRef());
    const ScriptValue arguments = Arguments({5, 6});
    ScriptValue_Copy(function->GetOrAddSlot(1), &arguments);
    const ScriptValue functionValue = ObjectValue(function);
    ScriptValue_Copy(&enclosing->slots[0], &functionValue);
    DVObjectBase* locals = Keep(Locals_Create(4));
    locals->prototype = enclosing;
    DVObjectBase* self = GC_GetGlobalObject();

    ScriptValue result;
    result.setUndefined();
    // Trace: enclosing argument 1 is 6, and 6 * 7 = 42 is written to argument 0 and read back. The
    // write has to land in the shared arguments object itself.
    ASSERT_TRUE(VM_Run(inner, nullptr, self, self, &result, locals, 0, nullptr));
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&result), 42);
    EXPECT_DOUBLE_EQ(arguments.obj->slots[0].real, 42);

    // Without an enclosing function the write has no frame to go to.
    locals->prototype = nullptr;
    ClearErrors();
    VM_Run(inner, nullptr, self, self, &result, locals, 0, nullptr);
    EXPECT_NE(Errors().find("Push :: Execution Error - Variable Get"), std::string::npos) << Errors();
}

// An accessor pair's getter answers 99; its setter remembers its argument.
double g_SetterArgument = 0;
void Getter(ScriptValue& result, DVObjectBase*, DVObjectBase*, int, ScriptValue*) { result.setReal(99); }
// Records the first argument, or -1 when the setter is called with none.
void Setter(ScriptValue&, DVObjectBase*, DVObjectBase*, int argc, ScriptValue* args) {
    g_SetterArgument = argc > 0 ? ScriptValue_ToReal(&args[0]) : -1;
}

TEST_F(VMCallTest, MembersAreFoundUpThePrototypeChainAndThroughAccessors) {
    // Each member access first pushes o from global var0 and then uses target -9.
    constexpr int16_t kMemberTarget = -9;
    std::vector<Program> programs;
    {
        // o.var2 = 5; return o.var1 + o.var2, with o in global var0
        Program p{"members", Assembler()};
        Assembler& a = p.code;
        a.PushGlobal(kVar0);
        PushReal(a, 5);
        a.PopVar(kMemberTarget, kVar2);
        a.PushGlobal(kVar0);
        a.PushVar(kMemberTarget, kVar1);
        a.PushGlobal(kVar0);
        a.PushVar(kMemberTarget, kVar2);
        a.Binary(kAdd, V, V);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    // var1 lives on the prototype; var2 is an accessor pair on the object.
    DVObjectBase* prototype = NewObject(4);
    prototype->slots[1] = ScriptValue::Real(11);
    DVObjectBase* object = NewObject(4);
    object->prototype = prototype;
    DVObjectBase* pair = NewObject(2);
    // The Accessor kind is what makes slot 2 behave as a getter and setter pair rather than a
    // plain value.
    pair->objectKind = ObjectKind::Accessor;
    auto* getter = Keep(new CScriptRef());
    getter->native = Getter;
    auto* setter = Keep(new CScriptRef());
    setter->native = Setter;
    pair->slots[0] = ObjectValue(getter);
    pair->slots[1] = ObjectValue(setter);
    object->slots[2] = ObjectValue(pair);
    SetGlobal(kVar0, ObjectValue(object));
    g_SetterArgument = 0;
    ScriptValue r = Run(0);
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&r), 11 + 99);
    EXPECT_DOUBLE_EQ(g_SetterArgument, 5);
    // The pair stays in place: the store went to the setter.
    EXPECT_EQ(object->slots[2].obj, pair);
    // The pair is set back to Plain before the fixture frees it.
    pair->objectKind = ObjectKind::Plain;
}

TEST_F(VMCallTest, InstanceUserVariablesAreStoredAndReadBack) {
    std::vector<Program> programs;
    {
        // Run on 100001: self.var0 = 5; (100002).var1 = 8; obj_b.var2 = 3;
        // return self.var0 + (100002).var1 + obj_b.var2
        Program p{"instance_vars", Assembler()};
        Assembler& a = p.code;
        PushReal(a, 5);
        a.PopVar(kSelf, kVar0);
        PushReal(a, 8);
        // The target instance id is pushed above the value, as the target-on-stack form of pop
        // expects.
        a.PushI(100002);
        a.PopVarTargetOnStack(kVar1);
        PushReal(a, 3);
        // Target 1: the stored table below shows that this write lands on instance 100003.
        a.PopVar(1, kVar2);
        a.PushVar(kSelf, kVar0);
        a.PushI(100002);
        a.PushVarTargetOnStack(kVar1);
        a.Binary(kAdd, V, V);
        a.PushVar(1, kVar2);
        a.Binary(kAdd, V, V);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    // Runs with instance 100001 as self. Trace: 5 + 8 + 3 = 16.
    ScriptValue r = Run(0, InstanceObject(100001));
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&r), 16);
    const struct {
        int32_t instance;
        int32_t id;
        double expected;
    } stored[] = {{100001, kVar0, 5}, {100002, kVar1, 8}, {100003, kVar2, 3}};
    // Each variable is read back from the instance that was written, outside the VM.
    for (const auto& s : stored) {
        ScriptValue v;
        ASSERT_TRUE(Variable_GetValue(InstanceObject(s.instance), s.id, kNoArrayIndex, &v)) << s.instance;
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&v), s.expected) << s.instance;
    }
    // Only the instance written holds the variable.
    ScriptValue v;
    // var0 was written only on 100001, so reading it from 100002 finds nothing.
    EXPECT_FALSE(Variable_GetValue(InstanceObject(100002), kVar0, kNoArrayIndex, &v));
}

}  // namespace
}  // namespace vm_calls_test
