/*
 * Implements the script operators over ScriptValue: relational comparison, abstract and strict
 * equality, and the typeof, instanceof, new and delete builtins. JS_Compare and JS_Equals pass
 * operands through F_JS_ToPrimitive and F_JS_ToNumber and hand back their statuses. When a
 * conversion reports kJSNotConvertible, these functions throw the TypeError themselves. JS_Equals
 * keeps each converted operand in a Side, which owns the temporary value and frees it when it is
 * replaced or goes out of scope. The four builtins read their operands from the argument array and
 * report bad operands by throwing a ReferenceError or TypeError through Throw.
 */
#include "engine/js/js_operators.h"

#include <cmath>
#include <cstring>

#include "engine/foundation/utf8.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

using K = ValueKind;

// x < y for two texts: by prefix first, then by the first differing code point.
bool TextLess(const char* x, const char* y) {
    // The two prefix tests settle the cases where one text ends inside the other. For x="abc" and
    // y="ab", y's 2 bytes match, so x is not less. For x="ab" and y="abc", x's 2 bytes match, so x
    // is less. Equal texts take the first test and give false.
    const size_t nx = std::strlen(x);
    const size_t ny = std::strlen(y);
    if (nx >= ny && std::strncmp(x, y, ny) == 0) return false;  // y is a prefix of x
    if (std::strncmp(x, y, nx) == 0) return true;                 // x is a prefix of y
    // Past the prefix tests the texts differ before either one ends. The loop decodes one code
    // point from each, advancing both pointers, until a pair differs. The cx == 0 test only guards
    // the terminator.
    for (;;) {
        const uint32_t cx = UTF8_Decode(&x);
        const uint32_t cy = UTF8_Decode(&y);
        if (cx != cy) return cx < cy;
        if (cx == 0) return false;
    }
}

// A value converted on one side of ==, owned until it is replaced or the
// comparison ends.
struct Side {
    // Starts Unset so that the destructor and Take can clear it even when nothing was converted.
    ScriptValue owned;
    // Points at the caller's operand until the first Take, then at owned.
    const ScriptValue* view;
    explicit Side(const ScriptValue* v) : view(v) { SetUnset(&owned); }
    ~Side() { ScriptValue_Clear(&owned); }
    // Copying is deleted because two Sides would then clear the same owned value.
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;
    void Take(const ScriptValue& converted) {
        // Clearing the earlier conversion first lets one side be converted twice without leaking.
        // For example, an Object becomes the primitive "5" and later the number 5.
        ScriptValue_Clear(&owned);
        owned = converted;
        view = &owned;
    }
};

// Converts one side of == with ToNumber (toPrimitive false) or ToPrimitive;
// status 1 throws the side's message.
int32_t ConvertSide(Side& side, bool toPrimitive, const char* message) {
    // On failure the partial result is cleared and the side keeps its earlier view. Only
    // kJSNotConvertible raises the TypeError here; other failing statuses are passed on unchanged.
    ScriptValue converted;
    SetUnset(&converted);
    const int32_t status = toPrimitive ? F_JS_ToPrimitive(&converted, side.view, K::Real)
                                       : F_JS_ToNumber(&converted, side.view);
    if (status != kJSDone) {
        ScriptValue_Clear(&converted);
        if (status == kJSNotConvertible) JS_ThrowTypeError(message);
        return status;
    }
    side.Take(converted);
    return kJSDone;
}

// Same kinds, or two numbers of any number kinds.
bool EqualAlike(const ScriptValue* x, const ScriptValue* y) {
    const K kx = x->kind();
    if (IsNumberKind(kx)) {
        // Two Int64 values are compared exactly, because converting both to double could merge
        // distinct values above 2^53. Any other pair of numbers goes through NumberOf.
        if (kx == K::Int64 && y->is(K::Int64)) return x->i64 == y->i64;
        return NumberOf(x) == NumberOf(y);  // NaN unequal, +0 == -0
    }
    switch (kx) {
        case K::String: return std::strcmp(TextOf(x), TextOf(y)) == 0;
        case K::Undefined:
        case K::Null: return true;
        case K::Object: return x->obj == y->obj;
        // A Bool keeps its truth value in the real payload.
        case K::Bool: return x->real == y->real;
        // Any other shared kind, Unset included, counts as unequal.
        default: return false;
    }
}

// reference selects ReferenceError, otherwise TypeError. The builtins return through this call
// right after a bad operand.
void Throw(bool reference, const char* message) {
    if (reference) JS_ThrowReferenceError(message);
    else JS_ThrowTypeError(message);
}

}  // namespace

int32_t JS_Compare(ScriptValue* result, const ScriptValue* x, const ScriptValue* y, bool leftFirst) {
    // result starts as Real 0 (false), so every failing path leaves a defined value.
    result->setReal(0.0);
    ScriptValue px, py;
    SetUnset(&px);
    SetUnset(&py);
    int32_t status = kJSDone;
    // leftFirst fixes which operand is converted first, which matters when a conversion runs
    // script code. A failure on the first operand skips the second.
    if (leftFirst) {
        status = F_JS_ToPrimitive(&px, x, K::Real);
        if (status == kJSDone) status = F_JS_ToPrimitive(&py, y, K::Real);
    } else {
        status = F_JS_ToPrimitive(&py, y, K::Real);
        if (status == kJSDone) status = F_JS_ToPrimitive(&px, x, K::Real);
    }
    if (status != kJSDone) {
        ScriptValue_Clear(&px);
        ScriptValue_Clear(&py);
        if (status == kJSNotConvertible) {
            JS_ThrowTypeError("Comparison failed to convert left argument to primitive value.");
            return kJSNotConvertible;
        }
        return kJSThrowing;
    }
    // Only two strings compare as text: "10" < "9" gives 1 because '1' precedes '9'. Any other mix
    // goes to numbers, so "10" < 9 becomes 10 < 9 and gives 0.
    if (px.is(K::String) && py.is(K::String)) {
        result->real = TextLess(TextOf(&px), TextOf(&py)) ? 1.0 : 0.0;
    } else {
        ScriptValue nx = ScriptValue::Real(0.0);
        ScriptValue ny = ScriptValue::Real(0.0);
        // Both operands are primitives by this point; the ToNumber statuses are not consulted.
        F_JS_ToNumber(&nx, &px);
        F_JS_ToNumber(&ny, &py);
        const double a = NumberOf(&nx);
        const double b = NumberOf(&ny);
        if (std::isnan(a) || std::isnan(b)) result->setUndefined();
        else result->real = a < b ? 1.0 : 0.0;
    }
    ScriptValue_Clear(&px);
    ScriptValue_Clear(&py);
    return kJSDone;
}

int32_t JS_Equals(ScriptValue* result, const ScriptValue* x, const ScriptValue* y) {
    // Only the payload is written, so the caller sets the kind. 0.0 stands until a rule decides
    // equality.
    result->real = 0.0;
    Side left(x), right(y);
    // Each round converts one side towards a primitive or a number; four
    // rounds reach two primitives of comparable kinds from any start.
    for (int32_t round = 0; round < 8; ++round) {
        const ScriptValue* a = left.view;
        const ScriptValue* b = right.view;
        const K ka = a->kind();
        const K kb = b->kind();
        // Same kinds, or any two number kinds, end the loop in EqualAlike. For example, Int32 3
        // and Real 3.0 compare as numbers and give 1.0.
        if (ka == kb || (IsNumberKind(ka) && IsNumberKind(kb))) {
            result->real = EqualAlike(a, b) ? 1.0 : 0.0;
            return kJSDone;
        }
        const bool nullishA = ka == K::Undefined || ka == K::Null;
        const bool nullishB = kb == K::Undefined || kb == K::Null;
        // undefined == null is true. A nullish value against anything else reaches the final else
        // and stays unequal.
        if (nullishA && nullishB) {
            result->real = 1.0;
            return kJSDone;
        }
        int32_t status;
        // The rules apply in this order and convert one side per round. Trace true == "1": round 1
        // turns the Bool into 1, round 2 sees a number against a string and turns "1" into 1, and
        // round 3 finds two numbers and answers 1.0.
        if (IsNumberKind(ka) && kb == K::String) {
            status = ConvertSide(right, false, "Failed to convert right-hand-side of == to a number.");
        } else if (ka == K::String && IsNumberKind(kb)) {
            status = ConvertSide(left, false, "Failed to convert left-hand-side of == to a number.");
        } else if (ka == K::Bool) {
            status = ConvertSide(left, false, "Failed to convert left-hand-side of == to a number.");
        } else if (kb == K::Bool) {
            status = ConvertSide(right, false, "Failed to convert right-hand-side of == to a number.");
        } else if ((IsNumberKind(ka) || ka == K::String) && kb == K::Object) {
            status = ConvertSide(right, true, "Failed to convert right-hand-side of == to a primitive.");
        } else if (ka == K::Object && (IsNumberKind(kb) || kb == K::String)) {
            status = ConvertSide(left, true, "Failed to convert left-hand-side of == to a primitive.");
        } else {
            // The remaining pairs, such as an object against null or a string against undefined,
            // are unequal without any conversion.
            return kJSDone;  // unequal
        }
        // A failed conversion ends the comparison with its status, and result is still 0.0.
        if (status != kJSDone) return status;
    }
    // If eight rounds pass without a decision, result stays at 0.0 (unequal).
    return kJSDone;
}

bool JS_StrictEquals(const ScriptValue* x, const ScriptValue* y) {
    const K kx = x->kind();
    const K ky = y->kind();
    // Bool counts among the number kinds here, so true === 1 and false === 0 are both true. Any
    // other mismatch of kinds is false at once.
    const bool numericX = IsNumberKind(kx) || kx == K::Bool;
    const bool numericY = IsNumberKind(ky) || ky == K::Bool;
    if (kx != ky && !(numericX && numericY)) return false;
    if (numericX) {
        // Every numeric pair, Int64 included, is compared as doubles.
        const double a = ScriptValue_ToReal(x);
        const double b = ScriptValue_ToReal(y);
        return a == b;  // NaN never equal, +0 == -0
    }
    switch (kx) {
        case K::String: return std::strcmp(TextOf(x), TextOf(y)) == 0;
        case K::Undefined:
        case K::Null: return true;
        case K::Object: return x->obj == y->obj;
        default: return false;
    }
}

void F_JS_TypeOf(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue v = RawArg(argc, args, 0);
    const char* name = "[[unknown]]";
    // An Object is "function" only when it is a ScriptRef, and a null object pointer reads as
    // "object". A kind outside the switch gives "[[unknown]]".
    switch (v.kind()) {
        case K::Real:
        case K::Int32:
        case K::Int64: name = "number"; break;
        case K::String: name = "string"; break;
        case K::Undefined:
        case K::Unset: name = "undefined"; break;
        case K::Object:
            name = v.obj != nullptr && v.obj->objectKind == ObjectKind::ScriptRef ? "function" : "object";
            break;
        case K::Null: name = "object"; break;
        case K::Bool: name = "boolean"; break;
        default: break;
    }
    ScriptValue_SetString(&result, name);
}

void F_JS_InstanceOf(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const ScriptValue value = RawArg(argc, args, 0);
    const ScriptValue constructor = RawArg(argc, args, 1);
    // Unset operands throw a ReferenceError before result is touched. The checks after the reset
    // leave result as false when they throw.
    if (value.is(K::Unset)) return Throw(true, "lhs of instanceof does not exist");
    if (constructor.is(K::Unset)) return Throw(true, "rhs of instanceof does not exist");
    ScriptValue_Clear(&result);
    result.setBool(false);
    if (!constructor.is(K::Object) || constructor.obj == nullptr)
        return Throw(false, "Trying to look for instances of something which isn't an object");
    DVObjectBase* object = constructor.obj;
    if (object->objectKind != ObjectKind::ScriptRef)
        return Throw(false, "Trying to find instances of something which isn't a function (2)");
    auto* function = static_cast<CScriptRef*>(object);
    if (function->hasInstance == nullptr)
        return Throw(false, "Trying to find instances of something which isn't a function (1)");
    // hasInstance answers 1 for an instance and 2 when the value cannot be tested, which throws a
    // TypeError. Any other answer leaves result false.
    const int32_t answer = function->hasInstance(function, &value);
    if (answer == 2) return Throw(false, "Left-hand side of instanceof is not an object");
    if (answer == 1) result.setBool(true);
}

void F_JS_New(ScriptValue& result, CInstance*, CInstance* other, int argc, ScriptValue* args) {
    // An Unset constructor is a ReferenceError. A missing argument array or a value that is not an
    // Object is a TypeError.
    if (argc >= 1 && args != nullptr && args[0].is(K::Unset))
        return Throw(true, "Trying to find a constructor which does not exist");
    if (argc < 1 || args == nullptr || !args[0].is(K::Object))
        return Throw(false, "Trying to construct something which isn't an object");
    DVObjectBase* object = args[0].obj;
    if (object == nullptr || object->objectKind != ObjectKind::ScriptRef)
        return Throw(false, "Trying to construct something that isn't a function");
    auto* function = static_cast<CScriptRef*>(object);
    if (function->construct == nullptr)
        return Throw(false, "Trying to construct something that does not have a constructor");
    // construct receives the arguments after the constructor (argc - 1 of them, from args + 1)
    // together with other. It runs with the function pushed as the collector's context, and that
    // context is popped as soon as construct returns.
    GC_PushContext(function);
    function->construct(result, function, reinterpret_cast<DVObjectBase*>(other), argc - 1, args + 1);
    GC_PopContext();
}

void F_JS_Delete(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc >= 1 && args != nullptr) {
        // Only argument 0 is released, and it is left as undefined in place. The result is always
        // undefined.
        ScriptValue_Clear(&args[0]);
        args[0].setUndefined();
    }
    ScriptValue_Clear(&result);
    result.setUndefined();
}
