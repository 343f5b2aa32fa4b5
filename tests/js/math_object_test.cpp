/*
 * Checks the runtime's Math global by calling its functions through the MathObject fixture and
 * comparing results with Same. The first test covers special inputs and then each function's
 * attributes and length. The second shows that Math.random draws from the engine generator that
 * Random_Seed resets. The third installs valueOf functions that throw or count their calls, to
 * show the order of conversion and that a throw ends the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/random.h"
#include "engine/js/builtin_objects/js_math.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/script/object.h"
#include "tests/js/js_test_support.h"

namespace js_math_object_test {

using namespace valuetest;
using jstest::RuntimeTest;

namespace {

constexpr double kInf = INFINITY;
constexpr double kNaN = NAN;

// Same number, telling -0 from +0 and every NaN alike.
bool Same(double a, double b) {
    // NaN never equals itself, so two NaNs match only through isnan. For other numbers == alone
    // would take 0.0 and -0.0 as equal, so the sign bits are compared too, and Same(0.0, -0.0) is
    // false.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return a == b && std::signbit(a) == std::signbit(b);
}

class MathObject : public RuntimeTest {
protected:
    // When Math is missing, the EXPECT records the failure and undefined comes back, so the case
    // fails instead of calling through a null object.
    ScriptValue Math(const char* name, std::vector<ScriptValue> args) const {
        DVObjectBase* math = Global("Math");
        EXPECT_NE(math, nullptr);
        return math ? CallMethod(math, name, std::move(args)) : Undef();
    }
};

TEST_F(MathObject, EveryFunctionWithItsSpecialValues) {
    // The string "3" is made once and shared by the cases that check a string argument converts to
    // 3.
    Held three(Str("3"));
    // A case with an empty args vector calls the function with no argument at all: the table
    // expects NaN from abs, asin and round called that way, -Infinity from max and +Infinity from
    // min.
    const struct {
        const char* name;
        std::vector<ScriptValue> args;
        double result;
    } cases[] = {
        {"abs", {}, kNaN},
        {"abs", {Real(-3)}, 3},
        {"abs", {Real(-0.0)}, 0},
        {"abs", {Real(-kInf)}, kInf},
        {"abs", {Undef()}, kNaN},
        {"acos", {Real(1)}, 0},
        {"acos", {Real(2)}, kNaN},
        {"asin", {Real(-0.0)}, -0.0},
        {"asin", {}, kNaN},
        {"atan", {Real(kInf)}, M_PI / 2},
        {"atan2", {Real(1)}, kNaN},
        {"atan2", {Real(1), Real(1)}, M_PI / 4},
        {"atan2", {Real(0), Real(-0.0)}, M_PI},
        {"atan2", {Real(-0.0), Real(1)}, -0.0},
        {"ceil", {Real(-0.5)}, -0.0},
        {"ceil", {Real(1.1)}, 2},
        {"cos", {Real(0)}, 1},
        {"cos", {Real(kInf)}, kNaN},
        {"exp", {Real(-kInf)}, 0},
        {"exp", {Real(0)}, 1},
        {"floor", {Real(-0.5)}, -1},
        {"floor", {Real(-0.0)}, -0.0},
        {"floor", {three.value}, 3},
        {"floor", {I32(-7)}, -7},
        {"log", {Real(0)}, -kInf},
        {"log", {Real(-1)}, kNaN},
        {"log", {Real(1)}, 0},
        {"sin", {Real(-0.0)}, -0.0},
        {"sqrt", {Real(-1)}, kNaN},
        {"sqrt", {Real(-0.0)}, -0.0},
        {"sqrt", {Real(kInf)}, kInf},
        {"tan", {Real(0)}, 0},
        {"max", {}, -kInf},
        {"min", {}, kInf},
        {"max", {Real(kNaN), Real(1)}, kNaN},
        {"max", {Real(1), Real(kNaN)}, kNaN},
        {"max", {Real(1), Real(kNaN), Real(kInf)}, kNaN},
        {"min", {Real(kNaN), Real(-kInf)}, kNaN},
        {"max", {Real(-0.0), Real(0)}, -0.0},
        {"max", {Real(0), Real(-0.0)}, 0},
        {"min", {Real(0), Real(-0.0)}, 0},
        {"min", {Real(-0.0), Real(0)}, -0.0},
        {"max", {Real(1), three.value, Real(2)}, 3},
        {"min", {I32(4), Real(2.5), Bool(true)}, 1},
        {"max", {Undef()}, kNaN},
        {"pow", {Real(2)}, kNaN},
        {"pow", {Real(2), Real(10)}, 1024},
        {"pow", {Real(kNaN), Real(0)}, 1},
        {"pow", {Real(kNaN), Real(-0.0)}, 1},
        {"pow", {Real(1), Real(kNaN)}, kNaN},
        {"pow", {Real(kNaN), Real(1)}, kNaN},
        {"pow", {Real(1), Real(kInf)}, kNaN},
        {"pow", {Real(-1), Real(-kInf)}, kNaN},
        {"pow", {Real(2), Real(kInf)}, kInf},
        {"pow", {Real(2), Real(-kInf)}, 0},
        {"pow", {Real(0.5), Real(kInf)}, 0},
        {"pow", {Real(-0.5), Real(-kInf)}, kInf},
        {"pow", {Real(kInf), Real(0.5)}, kInf},
        {"pow", {Real(kInf), Real(-2)}, 0},
        {"pow", {Real(-kInf), Real(3)}, -kInf},
        {"pow", {Real(-kInf), Real(2)}, kInf},
        {"pow", {Real(-kInf), Real(-3)}, -0.0},
        {"pow", {Real(-kInf), Real(-2)}, 0},
        {"pow", {Real(0), Real(2)}, 0},
        {"pow", {Real(0), Real(-1)}, kInf},
        {"pow", {Real(-0.0), Real(3)}, -0.0},
        {"pow", {Real(-0.0), Real(2)}, 0},
        {"pow", {Real(-0.0), Real(-3)}, -kInf},
        {"pow", {Real(-0.0), Real(-2)}, kInf},
        {"pow", {Real(-8), Real(1.0 / 3)}, kNaN},
        {"pow", {Real(-2), Real(3)}, -8},
        // Beyond the 32-bit range an exponent counts as no integer.
        {"pow", {Real(-2), Real(4294967296.0)}, kNaN},
        {"pow", {Real(-kInf), Real(4294967297.0)}, kInf},
        {"round", {Real(0.5)}, 0},
        {"round", {Real(1.5)}, 2},
        {"round", {Real(2.5)}, 2},
        {"round", {Real(3.5)}, 4},
        {"round", {Real(-2.5)}, -2},
        {"round", {Real(-0.4)}, 0},
        {"round", {Real(-0.5)}, 0},
        {"round", {Real(-0.0)}, 0},
        {"round", {Real(2.4)}, 2},
        {"round", {Real(kNaN)}, kNaN},
        {"round", {Real(-kInf)}, -kInf},
        {"round", {Real(1e300)}, 1e300},
        {"round", {Real(-9.3e18)}, -9.3e18},
        {"round", {}, kNaN},
    };
    // ASSERT returns from the whole test body, so a result that is not a Real ends the run at that
    // case. Every result is expected as a Real, even for floor of I32(-7) and min with a boolean.
    for (const auto& c : cases) {
        const ScriptValue r = Math(c.name, c.args);
        EXPECT_FALSE(Threw()) << c.name;
        ASSERT_TRUE(r.is(ValueKind::Real)) << c.name;
        std::string args;
        // Real arguments print through std::to_string with six decimals (-0.0 shows as -0.000000),
        // and any other kind prints as v, so a failure message shows which row failed.
        for (const auto& a : c.args) args += (a.is(ValueKind::Real) ? std::to_string(a.real) : "v") + " ";
        EXPECT_TRUE(Same(r.real, c.result)) << c.name << "(" << args << ") gave " << r.real << " not " << c.result;
    }
    // Every function is there, with length 0 and no attributes.
    DVObjectBase* math = Global("Math");
    // random, which the table leaves out, is checked here too: each of these own properties must
    // have flags 0 and each function a length of 0.
    for (const char* name : {"abs", "acos", "asin", "atan", "atan2", "ceil", "cos", "exp", "floor", "log", "max",
                             "min", "pow", "random", "round", "sin", "sqrt", "tan"}) {
        EXPECT_EQ(Own(math, name).flags, 0u) << name;
        EXPECT_EQ(Own(GetObject(math, name), "length").real, 0) << name;
    }
    EXPECT_EQ(Own(math, "PI").real, M_PI);
}

TEST_F(MathObject, RandomStaysBelowOneAndSharesTheEngineGenerator) {
    // Two thousand draws under seed 12345 must all lie in [0, 1). Then seed 777 is set twice, and
    // the first Math.random must equal Random_Real(1.0), so both read the same generator state
    // with the same scaling.
    Random_Seed(12345);
    for (int i = 0; i < 2000; ++i) {
        const ScriptValue r = Math("random", {});
        ASSERT_TRUE(r.real >= 0 && r.real < 1) << r.real;
    }
    Random_Seed(777);
    const double fromMath = Math("random", {}).real;
    Random_Seed(777);
    EXPECT_EQ(Random_Real(1.0), fromMath);
}

// A valueOf that throws a RangeError, or one object with nothing to convert.
void ThrowingValueOf(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { JS_ThrowRangeError("valueOf"); }
// The builtin signature carries no state of its own, so calls are counted in this global, which
// the loop below resets before each case.
int g_ValueOfCalls = 0;
void CountingValueOf(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ++g_ValueOfCalls;
    result.setReal(2);
}

TEST_F(MathObject, ConversionFailuresStopTheFunction) {
    DVObjectBase* throwing = NewObject();
    throwing->AddObjectProperty("valueOf", JS_MakeBuiltinFunction(ThrowingValueOf, 0, false),
                                ValueFlag::Configurable | ValueFlag::Writable);
    DVObjectBase* counting = NewObject();
    counting->AddObjectProperty("valueOf", JS_MakeBuiltinFunction(CountingValueOf, 0, false),
                                ValueFlag::Configurable | ValueFlag::Writable);
    // With no prototype the object has neither valueOf nor toString, so converting it throws the
    // TypeError the cases expect.
    DVObjectBase* bare = NewObject();
    bare->prototype = nullptr;
    const struct {
        const char* name;
        std::vector<ScriptValue> args;
        std::string thrown;
        int valueOfCalls;
    } cases[] = {
        {"floor", {ObjectValue(throwing)}, "RangeError: valueOf", 0},
        {"floor", {ObjectValue(bare)}, "TypeError: NoMessage", 0},
        // max converts in order and stops at the throw.
        {"max", {ObjectValue(counting), ObjectValue(throwing), ObjectValue(counting)}, "RangeError: valueOf", 1},
        // pow converts its exponent first.
        {"pow", {ObjectValue(counting), ObjectValue(throwing)}, "RangeError: valueOf", 0},
        {"pow", {ObjectValue(throwing), ObjectValue(counting)}, "RangeError: valueOf", 1},
        {"atan2", {ObjectValue(bare), ObjectValue(counting)}, "TypeError: NoMessage", 0},
        // With too few arguments nothing is converted.
        {"pow", {ObjectValue(throwing)}, "", 0},
        {"atan2", {ObjectValue(counting)}, "", 0},
        // A NaN does not stop max from converting the rest.
        {"max", {Real(kNaN), ObjectValue(counting)}, "", 1},
    };
    // An empty expected text means nothing was thrown. The count shows how many arguments the
    // counting valueOf converted before the call ended, e.g. max(counting, throwing, counting)
    // stops after one.
    for (const auto& c : cases) {
        g_ValueOfCalls = 0;
        Math(c.name, c.args);
        EXPECT_EQ(TakeThrown(), c.thrown) << c.name;
        EXPECT_EQ(g_ValueOfCalls, c.valueOfCalls) << c.name;
    }
}

}  // namespace

}  // namespace js_math_object_test
