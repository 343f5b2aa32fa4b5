// The realm: the built-in objects the runtime's set-up makes and that the
// code making new objects and raising errors refers back to (the prototypes
// of the built-in types, the Object constructor and the engine namespace
// object), and the Date functions' NaN. Every cell is null (the NaN 0) until
// the set-up fills it and again after JS_Realm_Reset.
#pragma once

#include <cstdint>

struct DVObjectBase;

enum class JSIntrinsic : uint8_t {
    ObjectPrototype,
    FunctionPrototype,
    ArrayPrototype,
    NumberPrototype,
    BooleanPrototype,
    StringPrototype,
    DatePrototype,
    RegExpPrototype,
    ErrorPrototype,
    EvalErrorPrototype,
    RangeErrorPrototype,
    ReferenceErrorPrototype,
    SyntaxErrorPrototype,
    TypeErrorPrototype,
    URIErrorPrototype,
    ObjectConstructor,  // the global "Object"
    KrObject,           // the engine namespace object: every builtin, named constant and
                        // global built-in variable; the global object's outer scope
    Count,
};

DVObjectBase* JS_Intrinsic(JSIntrinsic which);
void JS_SetIntrinsic(JSIntrinsic which, DVObjectBase* object);

// The NaN the Date functions answer for a time they cannot represent (the
// stored NaN once the Date set-up ran, 0 before).
double JS_DateNaN();
void JS_SetDateNaN(double nan);

// Empties every cell (the lifecycle table's reset; the objects belong to the
// collector).
void JS_Realm_Reset();
