// The external_* builtins: scripts defining and calling native functions.
#include <algorithm>
#include <cstdint>

#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/services/external_call.h"

namespace {

// Arguments past the count the call passed read as "" and 0.
const char* ExternalBuiltinsTextArg(int argc, ScriptValue* args, int i) { return i < argc ? DVGS(args, i) : ""; }
int32_t ExternalBuiltinsIntArg(int argc, ScriptValue* args, int i) { return i < argc ? DVGI32(args, i) : 0; }

// A type of 1 is a string, any other value a real.
int32_t KindOf(int32_t type) { return type == 1 ? 1 : 0; }

// Passes the table number through unchanged. A negative number, which is External_Define's -1, is
// reported through Error_Report and still reaches the script as -1.
void DefineResult(ScriptValue& result, int32_t number) {
    if (number < 0) Error_Report("Error defining an external function.", false);
    result.setReal(number);
}

// Arguments are library, symbol, call type, result type, argument count, then one type per
// argument. So argc must be exactly count + 5; for example, count 2 needs 7 values. The result is
// set to -1 first, so every early return answers -1.
BUILTIN_FUNCTION(F_ExternalDefine) {
    result.setReal(-1);
    if (argc < 5) {
        Error_Report("Wrong number of arguments to external_define()", false);
        return;
    }
    const char* library = DVGS(args, 0);
    // A null library text becomes the empty string, which External_Define refuses with -1.
    const std::string libraryCopy = library != nullptr ? library : "";
    const char* symbol = DVGS(args, 1);
    const std::string symbolCopy = symbol != nullptr ? symbol : "";
    const int32_t callType = DVGI32(args, 2);
    const int32_t resultType = DVGI32(args, 3);
    const int32_t count = DVGI32(args, 4);
    // A negative count is rejected before the comparison. Argc 7 with count 2 passes; argc 7 with
    // count 3 fails.
    if (count < 0 || argc != count + 5) {
        Error_Report("Wrong number of arguments to external_define()", false);
        return;
    }
    if (count > kExternalMaxArguments) {
        Error_Report("DLL functions can have at most 16 arguments", false);
        return;
    }
    // Slots past count stay 0, which means real.
    int32_t kinds[kExternalMaxArguments] = {};
    bool anyNonReal = false;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t type = DVGI32(args, 5 + i);
        // This tracks the raw type, not KindOf's result. A type such as 2, which KindOf maps to
        // real, still counts as non-real here and blocks definitions with more than four
        // arguments.
        anyNonReal = anyNonReal || type != 0;
        kinds[i] = KindOf(type);
    }
    if (count > kExternalMaxMixedArguments && anyNonReal) {
        Error_Report("DLL functions with more than 4 arguments cannot have string arguments", false);
        return;
    }
    DefineResult(result, External_Define(libraryCopy.c_str(), symbolCopy.c_str(), callType, count, kinds,
                                         KindOf(resultType)));
}

BUILTIN_FUNCTION(F_ExternalCall) {
    // A missing or negative number answers -1 without reaching External_Call. The fixed-count
    // forms below pass such a number on and get External_Call's real 0 instead.
    const int32_t number = argc >= 1 ? DVGI32(args, 0) : -1;
    if (number < 0) {
        result.setReal(-1);
        return;
    }
    // Everything after the number goes over as arguments, and External_Call refuses a count other
    // than the definition's.
    External_Call(number, argc - 1, args + 1, &result);
}

BUILTIN_FUNCTION(F_ExternalFree) {
    if (argc >= 1) External_Free(DVGS(args, 0));
}

// external_define0 .. external_define4: library, symbol, the argument types,
// the result type; external_define5 .. 8: library, symbol, result type, and
// that many reals.
template <int N>
BUILTIN_FUNCTION(F_ExternalDefineN) {
    // For N up to 4, external_define2 reads types at indices 2 and 3 and the result type at 4.
    // Above 4 every argument is a real, only the result type at index 2 is read, and the call type
    // is always 0.
    result.setReal(-1);
    const std::string library = ExternalBuiltinsTextArg(argc, args, 0);
    const std::string symbol = ExternalBuiltinsTextArg(argc, args, 1);
    int32_t kinds[kExternalMaxArguments] = {};
    int32_t resultType = 0;
    if constexpr (N <= kExternalMaxMixedArguments) {
        for (int i = 0; i < N; ++i) kinds[i] = KindOf(ExternalBuiltinsIntArg(argc, args, 2 + i));
        resultType = ExternalBuiltinsIntArg(argc, args, 2 + N);
    } else {
        resultType = ExternalBuiltinsIntArg(argc, args, 2);
    }
    DefineResult(result, External_Define(library.c_str(), symbol.c_str(), 0, N, kinds, KindOf(resultType)));
}

template <int N>
BUILTIN_FUNCTION(F_ExternalCallN) {
    const int32_t number = argc >= 1 ? DVGI32(args, 0) : -1;
    // A call given fewer values than its form passes the ones it has, and the
    // count check refuses it.
    const int32_t count = std::min(N, std::max(0, argc - 1));
    // args + 1 is formed only when there is at least one argument. With argc 0 the count is 0 and
    // External_Call takes null.
    External_Call(number, count, argc >= 1 ? args + 1 : nullptr, &result);
}

}  // namespace

// The registered counts follow the layouts read above: 2 + N + 1 for external_define0..4 (5 for
// external_define2), 3 for external_define5..8, and N + 1 for external_callN.
void External_RegisterBuiltins() {
    Function_Register("external_define", F_ExternalDefine, -1);
    Function_Register("external_call", F_ExternalCall, -1);
    Function_Register("external_free", F_ExternalFree, 1);
    Function_Register("external_define0", F_ExternalDefineN<0>, 3);
    Function_Register("external_define1", F_ExternalDefineN<1>, 4);
    Function_Register("external_define2", F_ExternalDefineN<2>, 5);
    Function_Register("external_define3", F_ExternalDefineN<3>, 6);
    Function_Register("external_define4", F_ExternalDefineN<4>, 7);
    Function_Register("external_define5", F_ExternalDefineN<5>, 3);
    Function_Register("external_define6", F_ExternalDefineN<6>, 3);
    Function_Register("external_define7", F_ExternalDefineN<7>, 3);
    Function_Register("external_define8", F_ExternalDefineN<8>, 3);
    Function_Register("external_call0", F_ExternalCallN<0>, 1);
    Function_Register("external_call1", F_ExternalCallN<1>, 2);
    Function_Register("external_call2", F_ExternalCallN<2>, 3);
    Function_Register("external_call3", F_ExternalCallN<3>, 4);
    Function_Register("external_call4", F_ExternalCallN<4>, 5);
    Function_Register("external_call5", F_ExternalCallN<5>, 6);
    Function_Register("external_call6", F_ExternalCallN<6>, 7);
    Function_Register("external_call7", F_ExternalCallN<7>, 8);
    Function_Register("external_call8", F_ExternalCallN<8>, 9);
}
