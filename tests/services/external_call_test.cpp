// The native call layer on a library of the tests' own: every signature the
// thunks cover reaches the library with its arguments in order, the name
// forms the loader tries, shared and freed libraries, the callbacks handed to
// "RegisterCallbacks", the "-ext" switch, and the external_* builtins.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_map.h"
#include "engine/net/async_request.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "tests/builtin_by_name.h"
#include "tests/registered_builtins.h"
#include "tests/services/services_fixture.h"

namespace services_external_call_test {

using namespace services_test;

namespace {

// Kinds here use the call layer's encoding, 0 real and 1 string, not the chunk's 2 and 1.
struct Signature {
    std::string symbol;
    std::vector<int32_t> kinds;  // 0 real, 1 string
    bool textResult;
};

// Every signature the layer can call: 62 of up to four mixed arguments, 24
// of five to sixteen reals.
std::vector<Signature> AllSignatures() {
    // Its order and count, 2 * (1 + 2 + 4 + 8 + 16) + 2 * 12 = 86, are checked by the first test.
    std::vector<Signature> out;
    for (int n = 0; n <= 4; ++n) {
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            std::string letters;
            std::vector<int32_t> kinds;
            for (int i = 0; i < n; ++i) {
                const bool text = ((mask >> i) & 1u) != 0;
                letters += text ? 's' : 'r';
                kinds.push_back(text ? 1 : 0);
            }
            out.push_back({"tx_" + letters + "_r", kinds, false});
            out.push_back({"tx_" + letters + "_s", kinds, true});
        }
    }
    for (int n = 5; n <= 16; ++n) {
        out.push_back({"tr" + std::to_string(n) + "_r", std::vector<int32_t>(static_cast<size_t>(n), 0), false});
        out.push_back({"tr" + std::to_string(n) + "_s", std::vector<int32_t>(static_cast<size_t>(n), 0), true});
    }
    return out;
}

// Argument i: the real i + 1, or a text of i + 5 letters.
std::string TextArgument(size_t i) { return std::string(i + 5, static_cast<char>('a' + i)); }

std::vector<ScriptValue> ArgumentsFor(const Signature& s) {
    std::vector<ScriptValue> args;
    for (size_t i = 0; i < s.kinds.size(); ++i)
        args.push_back(s.kinds[i] != 0 ? Text(TextArgument(i).c_str()) : Real(static_cast<double>(i + 1)));
    return args;
}

// What the library answers for those arguments (see testext.cpp).
double ExpectedReal(const Signature& s) {
    double sum = 0, weight = 1;
    for (size_t i = 0; i < s.kinds.size(); ++i) {
        sum += (s.kinds[i] != 0 ? static_cast<double>(i + 5) : static_cast<double>(i + 1)) * weight;
        weight *= 8;
    }
    return sum;
}

std::string ExpectedText(const Signature& s) {
    if (s.kinds.empty()) return "none";
    std::string out;
    for (size_t i = 0; i < s.kinds.size(); ++i)
        out += (i ? "," : "") + (s.kinds[i] != 0 ? TextArgument(i) : std::to_string(i + 1));
    return out;
}

using ExternalCallTest = ServicesTest;

// The events an asynchronous sweep delivered: number and async_load as texts.
std::vector<std::pair<int32_t, std::map<std::string, std::string>>>& Delivered() {
    static std::vector<std::pair<int32_t, std::map<std::string, std::string>>> events;
    return events;
}

TEST_F(ExternalCallTest, EverySignatureReachesTheLibraryWithItsArgumentsInOrder) {
    const std::vector<Signature> all = AllSignatures();
    ASSERT_EQ(all.size(), 86u);
    for (const Signature& s : all) {
        // Each definition gets its own number, and the library's answer shows whether the
        // arguments arrived in order and kind.
        const int32_t number = Define(s.symbol.c_str(), s.kinds, s.textResult ? 1 : 0);
        ASSERT_GE(number, 0) << s.symbol;
        Called c;
        Call(number, ArgumentsFor(s), &c);
        if (s.textResult)
            EXPECT_EQ(c.AsText(), ExpectedText(s)) << s.symbol;
        else
            EXPECT_EQ(c.AsReal(), ExpectedReal(s)) << s.symbol;
    }
    EXPECT_EQ(External_Count(), 86);
    // No load attempt failed, because the library was found under the name as given.
    EXPECT_EQ(LoadFailures(), 0);
}

TEST_F(ExternalCallTest, ArgumentsConvertByTheParameterKind) {
    const int32_t textIn = Define("tx_s_s", {1}, 1);
    const int32_t realIn = Define("tx_r_s", {0}, 1);
    ASSERT_GE(textIn, 0);
    ASSERT_GE(realIn, 0);
    static const char kRaw[] = "raw pointer";
    ScriptValue pointer = ScriptValue::Undefined();
    pointer.setPointer(const_cast<char*>(kRaw));
    ScriptValue int32 = ScriptValue::Undefined();
    int32.setInt32(7);
    ScriptValue int64 = ScriptValue::Undefined();
    int64.setInt64(1234567890123LL);
    ScriptValue boolean = ScriptValue::Undefined();
    boolean.setBool(true);
    struct Case {
        int32_t number;
        ScriptValue argument;
        const char* expected;
    } cases[] = {
        {textIn, pointer, "raw pointer"},  // a pointer value passes the pointer itself
        {textIn, Real(3), "(null)"},       // a real for a text passes null
        {textIn, Text("abc"), "abc"},
        {realIn, Text("abc"), "0"},  // a text for a real passes 0
        {realIn, int32, "7"},
        {realIn, int64, "1.23457e+12"},
        {realIn, boolean, "1"},
        {realIn, ScriptValue::Undefined(), "0"},
    };
    for (Case& k : cases) {
        Called c;
        Call(k.number, {k.argument}, &c);
        EXPECT_EQ(c.AsText(), k.expected) << k.expected;
    }
}

TEST_F(ExternalCallTest, SignaturesTheLayerCannotCallAreRefused) {
    const std::vector<int32_t> reals17(17, 0);
    std::vector<int32_t> fiveWithText(5, 0);
    fiveWithText[4] = 1;
    const int32_t oneReal[] = {0};
    struct Case {
        const char* what;
        const char* library;
        const char* symbol;
        int32_t count;
        const int32_t* kinds;
    } cases[] = {
        {"17 arguments", kLibrary, "tr16_r", 17, reals17.data()},
        {"a text among 5 arguments", kLibrary, "tr5_r", 5, fiveWithText.data()},
        {"a negative count", kLibrary, "tx__r", -1, nullptr},
        {"a missing symbol", kLibrary, "no_such_symbol", 1, oneReal},
        {"an empty library name", "", "tx__r", 0, nullptr},
        {"no library name", nullptr, "tx__r", 0, nullptr},
        {"no symbol", kLibrary, nullptr, 0, nullptr},
    };
    // Each refused definition answers -1 and registers nothing, as the count of 0 afterwards
    // shows.
    for (const Case& k : cases) EXPECT_EQ(External_Define(k.library, k.symbol, 0, k.count, k.kinds, 0), -1) << k.what;
    EXPECT_EQ(External_Count(), 0);
}

// failedAttempts counts the console lines for forms tried before a match. "epsilon.dll" matches as
// given with 0 failures, "alpha.dll" matches after 4, and "eta.dll" fails all 5 forms.
TEST_F(ExternalCallTest, ALibraryIsFoundUnderThePlatformsNameForms) {
    struct Case {
        const char* onDisk;
        bool inSaveArea;
        const char* given;
        bool found;
        int failedAttempts;  // console lines "error trying to load"
    } cases[] = {
        {"libalpha_linux.so", false, "alpha.dll", true, 4},
        {"beta.so", false, "beta.dll", true, 1},
        {"libgamma.so", true, "gamma.dll", true, 2},
        {"delta_linux.so", true, "delta.DLL", true, 3},
        {"epsilon.dll", false, "epsilon.dll", true, 0},
        {nullptr, false, "zeta", false, 1},  // no '.': no other form is tried
        {nullptr, false, "eta.dll", false, 5},
    };
    for (const Case& k : cases) {
        if (k.onDisk) PlaceLibrary(k.onDisk, k.inSaveArea);
        log_.text.clear();
        const int32_t number = Define("tx_r_r", {0}, 0, k.given);
        EXPECT_EQ(number >= 0, k.found) << k.given;
        EXPECT_EQ(LoadFailures(), k.failedAttempts) << k.given << "\n" << log_.text;
        if (number < 0) continue;
        Called c;
        // tx_r_r answers its single real, so 21 comes back only if the right library and symbol
        // were bound.
        Call(number, {Real(21)}, &c);
        EXPECT_EQ(c.AsReal(), 21) << k.given;
    }
}

// The three functions come from one loaded library: reset, then two calls of tx__r, leave its call
// counter at 2.
TEST_F(ExternalCallTest, FunctionsOfOneLibraryShareItUntilItIsFreedByItsResolvedPath) {
    PlaceLibrary("libshared_linux.so");
    const int32_t reset = Define("testext_reset", {}, 0, "shared.dll");
    const int32_t bump = Define("tx__r", {}, 0, "shared.dll");
    const int32_t calls = Define("testext_calls", {}, 0, "shared.dll");
    ASSERT_GE(reset, 0);
    ASSERT_GE(bump, 0);
    ASSERT_GE(calls, 0);
    log_.text.clear();
    {
        Called c;
        Call(reset, {}, &c);
        Call(bump, {}, &c);
        Call(bump, {}, &c);
        Called n;
        Call(calls, {}, &n);
        EXPECT_EQ(n.AsReal(), 2) << "both functions live in one loaded library";
    }
    // The stored path is the resolved one: the name as given closes nothing.
    External_Free("shared.dll");
    {
        Called n;
        Call(calls, {}, &n);
        EXPECT_EQ(n.AsReal(), 2);
    }
    // Freeing by the resolved path unloads the library, and every function bound to it then
    // answers real 0.
    External_Free("assets/libshared_linux.so");
    for (int32_t number : {bump, calls}) {
        Called c;
        c.value = Text("left over");
        Call(number, {}, &c);
        EXPECT_TRUE(c.IsReal());
        EXPECT_EQ(c.AsReal(), 0) << "a freed library answers real 0";
    }
    // Defining again opens it again.
    const int32_t again = Define("tx_r_r", {0}, 0, "shared.dll");
    ASSERT_GE(again, 0);
    Called c;
    Call(again, {Real(5)}, &c);
    EXPECT_EQ(c.AsReal(), 5);
}

// A count of 1 or 3 for a two-argument definition, the number -1, or a number never defined each
// answer real 0, replacing the earlier text.
TEST_F(ExternalCallTest, CallsThatDoNotFitTheDefinitionAnswerRealZero) {
    const int32_t number = Define("tx_rr_s", {0, 0}, 1);
    ASSERT_GE(number, 0);
    struct Case {
        int32_t number;
        int32_t count;
    } cases[] = {{number, 1}, {number, 3}, {-1, 2}, {number + 1, 2}};
    for (const Case& k : cases) {
        ScriptValue args[3] = {Real(1), Real(2), Real(3)};
        Called c;
        c.value = Text("old");
        External_Call(k.number, k.count, args, &c.value);
        EXPECT_TRUE(c.IsReal()) << k.number << "/" << k.count;
        EXPECT_EQ(c.AsReal(), 0);
    }
}

TEST_F(ExternalCallTest, WithCallsSwitchedOffNothingNativeRuns) {
    Called r;
    // The counters are reset while calls still run, so the zero counts read afterwards cover only
    // the switched-off stretch.
    Call(Define("testext_reset"), {}, &r);
    const int32_t text = Define("tx__s", {}, 1);
    const int32_t real = Define("tx__r");
    External_SetCallsDisabled(true);
    for (int32_t number : {text, real}) {
        Called c;
        Call(number, {}, &c);
        EXPECT_TRUE(c.IsReal());
        EXPECT_EQ(c.AsReal(), 0);
    }
    // Nor is "RegisterCallbacks" called when defined.
    EXPECT_GE(Define("testext_RegisterCallbacks"), 0);
    External_SetCallsDisabled(false);
    EXPECT_EQ(Counter("testext_calls"), 0);
    EXPECT_EQ(Counter("testext_registered"), 0);
}

TEST_F(ExternalCallTest, RegisterCallbacksHandsOverMapsAndEventPosting) {
    Called r;
    Call(Define("testext_reset"), {}, &r);
    ASSERT_GE(Define("testext_RegisterCallbacks"), 0);
    // Defining testext_RegisterCallbacks calls it once, at definition time.
    EXPECT_EQ(Counter("testext_registered"), 1) << "called once, when defined";
    Called posted;
    // The library posts an asynchronous event numbered by its argument, 70, and answers a
    // non-negative value.
    Call(Define("testext_post", {0}), {Real(70)}, &posted);
    ASSERT_GE(posted.AsReal(), 0);

    Delivered().clear();
    // Each delivered event's async_load map is copied into strings, with reals printed through %g,
    // so it can be compared as a whole.
    AsyncEvent_Sweep([](int32_t number) {
        std::map<std::string, std::string> load;
        if (CDS_Map* map = DsMap_Table().Get(AsyncLoad_Map())) {
            map->ForEach([&](const MapEntry* e) {
                char real[32];
                std::snprintf(real, sizeof real, "%g", e->value.real);
                load[ScriptValue_Text(&e->key)] =
                    e->value.is(ValueKind::String) ? ScriptValue_Text(&e->value) : std::string(real);
            });
        }
        Delivered().emplace_back(number, load);
    });
    const auto& got = Delivered();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 70);
    const std::map<std::string, std::string> want = {{"real", "1.5"}, {"text", "abc"}, {"added", "2.5"}, {"note", "hi"}};
    EXPECT_EQ(got[0].second, want);
    // Cleared again so the static list does not carry into another test.
    Delivered().clear();
}

// ---- The builtins -----------------------------------------------------------

class ExternalBuiltinsTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // Freeing all functions before registering leaves the registry with only the external
        // builtins, in the order they are registered.
        Function_FreeAll();
        External_RegisterBuiltins();
    }
    void TearDown() override {
        Function_FreeAll();
        ServicesTest::TearDown();
    }
    static double Num(const char* name, std::vector<ScriptValue> args) {
        return test_support::CallNum(name, std::move(args));
    }
};

TEST_F(ExternalBuiltinsTest, RegisteredInTheirFixedOrder) {
    using test_support::NameCount;
    // Each count is the number of arguments the builtin takes, number included: external_callN
    // takes N + 1. external_define and external_call have -1 and check their own counts, as the
    // next test shows for external_define.
    const std::vector<NameCount> expected = {
        {"external_define", -1}, {"external_call", -1},   {"external_free", 1},    {"external_define0", 3},
        {"external_define1", 4}, {"external_define2", 5}, {"external_define3", 6}, {"external_define4", 7},
        {"external_define5", 3}, {"external_define6", 3}, {"external_define7", 3}, {"external_define8", 3},
        {"external_call0", 1},   {"external_call1", 2},   {"external_call2", 3},   {"external_call3", 4},
        {"external_call4", 5},   {"external_call5", 6},   {"external_call6", 7},   {"external_call7", 8},
        {"external_call8", 9},
    };
    EXPECT_EQ(test_support::RegistryEntries(), expected);
}

TEST_F(ExternalBuiltinsTest, DefineReportsWhatItRefuses) {
    struct Case {
        std::vector<ScriptValue> args;
        const char* message;
    } cases[] = {
        {{Text(kLibrary), Text("tx__r"), Real(0), Real(0)}, "Wrong number of arguments to external_define()"},
        {{Text(kLibrary), Text("tx_r_r"), Real(0), Real(0), Real(1)},
         "Wrong number of arguments to external_define()"},
        {{Text(kLibrary), Text("tr16_r"), Real(0), Real(0), Real(17), Real(0), Real(0), Real(0), Real(0), Real(0),
          Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0), Real(0)},
         "DLL functions can have at most 16 arguments"},
        {{Text(kLibrary), Text("tr5_r"), Real(0), Real(0), Real(5), Real(0), Real(0), Real(0), Real(0), Real(1)},
         "DLL functions with more than 4 arguments cannot have string arguments"},
        {{Text(kLibrary), Text("no_such_symbol"), Real(0), Real(0), Real(0)}, "Error defining an external function."},
    };
    // Each refusal answers -1 and logs its own message.
    for (Case& k : cases) {
        log_.text.clear();
        EXPECT_EQ(Num("external_define", std::move(k.args)), -1) << k.message;
        EXPECT_TRUE(log_.Has(k.message)) << k.message << "\n" << log_.text;
    }
}

TEST_F(ExternalBuiltinsTest, DefinedFunctionsAreCalledThroughTheCallBuiltins) {
    const double add = Num("external_define", {Text(kLibrary), Text("tx_rs_r"), Real(1), Real(0), Real(2), Real(0),
                                                Real(1)});
    ASSERT_GE(add, 0);
    // tx_rs_r answers the real 3 plus the text "four", which counts its length 4, times 8: 3 + 32
    // = 35.
    EXPECT_EQ(Num("external_call", {Real(add), Real(3), Text("four")}), 3 + 4 * 8);
    EXPECT_EQ(Num("external_call2", {Real(add), Real(3), Text("four")}), 3 + 4 * 8);
    // external_call1 passes one argument to a two-argument definition, so the call answers 0.
    EXPECT_EQ(Num("external_call1", {Real(add), Real(3)}), 0) << "the count differs from the definition";

    const double two = Num("external_define2", {Text(kLibrary), Text("tx_sr_s"), Real(1), Real(0), Real(1)});
    ASSERT_GE(two, 0);
    EXPECT_EQ(test_support::CallText("external_call2", {Real(two), Text("x"), Real(9)}), "x,9");

    // Five reals with a text result.
    const double five = Num("external_define5", {Text(kLibrary), Text("tr5_s"), Real(1)});
    ASSERT_GE(five, 0);
    EXPECT_EQ(test_support::CallText("external_call5", {Real(five), Real(1), Real(2), Real(3), Real(4), Real(5)}),
              "1,2,3,4,5");

    // The generic external_call answers -1 for an undefined number or no arguments, while
    // external_call1 answers 0 for the undefined number.
    EXPECT_EQ(Num("external_call", {Real(-3)}), -1);
    EXPECT_EQ(Num("external_call1", {Real(-3), Real(1)}), 0);
    EXPECT_EQ(Num("external_call", {}), -1);
}

}  // namespace

}  // namespace services_external_call_test
