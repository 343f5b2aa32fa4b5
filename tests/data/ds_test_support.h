// Shared fixture of the ds tests: a registered builtin table, empty handle
// tables, default precision, a fixed random seed and captured errors.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/data/ds_builtins.h"
#include "engine/data/ds_grid.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/crc32.h"
#include "engine/foundation/random.h"
#include "engine/foundation/value_helpers.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "tests/engine_fixture.h"

// A script value owned by the test: released when it goes out of scope.
class Val {
public:
    // Every constructor starts from undefined, so both the release in the destructor and the store
    // in assignment act on a valid value.
    Val() { v.setUndefined(); }
    explicit Val(const ScriptValue& src) {
        v.setUndefined();
        ScriptValue_Copy(&v, &src);
    }
    Val(const Val& o) : Val(o.v) {}
    Val& operator=(const Val& o) {
        // The self-check stops an assignment to itself from storing into the very value it reads.
        if (this != &o) DsValue_Store(&v, &o.v);
        return *this;
    }
    ~Val() { DsValue_Release(&v); }

    ValueKind kind() const { return v.kind(); }
    double real() const { return v.real; }
    // Gives "" for a value with no string or no text, so tests can compare non-string results
    // without a null check.
    std::string text() const { return (v.str != nullptr && v.str->text != nullptr) ? v.str->text : ""; }
    bool undefined() const { return v.kind() == ValueKind::Undefined; }

    ScriptValue v;
};

inline Val R(double d) {
    Val x;
    x.v.setReal(d);
    return x;
}
inline Val S(const char* s) {
    Val x;
    ScriptValue_MakeString(&x.v, s);
    return x;
}
inline Val I32(int32_t i) {
    Val x;
    x.v.setInt32(i);
    return x;
}
inline Val I64(int64_t i) {
    Val x;
    x.v.setInt64(i);
    return x;
}
inline Val U() { return Val(); }

class DsTest : public EngineTest {
protected:
    // Registered after the reset of every test.
    static void RegisterBuiltins() {
        // The CRC table and the builtins are set up once: finding ds_list_create means
        // registration has already run.
        if (!CRC32_TableReady()) CRC32_InitTable();
        int32_t id;
        if (!Function_Find("ds_list_create", &id)) DataStructures_RegisterBuiltins();
    }

    void SetUp() override {
        // The engine reset comes first, so every step after it applies to a clean state.
        EngineTest::SetUp();
        RegisterBuiltins();
        // The priority search test relies on this precision of 1e-08.
        Ds_SetPrecision(1e-08);
        Random_Seed(0);
        Function_SetChecksEnabled(true);
        DsGrid_SelectAccessors(true);
        Error_ResetState();
        s_fatal.clear();
        // Fatal reports are collected in s_fatal so the tests can check them.
        Error_SetCaptureHook([](const char* m) { s_fatal.push_back(m); });
    }

    // The reset frees the containers while the errors are still captured.
    void TearDown() override {
        EngineTest::TearDown();
        Error_SetCaptureHook(nullptr);
    }

    static BuiltinFunction Lookup(const char* name) {
        int32_t id;
        // An unknown name gives nullptr; Call then fails its expectation but still returns an
        // undefined result.
        if (!Function_Find(name, &id)) return nullptr;
        BuiltinFunction fn = nullptr;
        Function_GetEntry(id, nullptr, &fn, nullptr);
        return fn;
    }
    static bool Fn(const char* name) { return Lookup(name) != nullptr; }

    // Calls a registered builtin with copies of the arguments and returns its result.
    static Val Call(const char* name, std::initializer_list<Val> args) { return Call(name, std::vector<Val>(args)); }
    static Val Call(const char* name, const std::vector<Val>& args) {
        BuiltinFunction fn = Lookup(name);
        EXPECT_NE(fn, nullptr) << name;
        // The arguments are copied into a plain array so the builtin receives ScriptValues and the
        // test's Vals stay untouched; the copies are released after the call.
        std::vector<ScriptValue> a;
        for (const Val& x : args) {
            ScriptValue c;
            c.setUndefined();
            ScriptValue_Copy(&c, &x.v);
            a.push_back(c);
        }
        Val result;
        // The current builtin name is set only for the span of the call and cleared again
        // afterwards.
        Function_SetCurrentBuiltinName(name);
        if (fn != nullptr) fn(result.v, nullptr, nullptr, static_cast<int>(a.size()), a.data());
        Function_SetCurrentBuiltinName(nullptr);
        for (ScriptValue& c : a) DsValue_Release(&c);
        return result;
    }
    static double Num(const char* name, std::initializer_list<Val> args) { return Call(name, args).real(); }
    static std::string Text(const char* name, std::initializer_list<Val> args) { return Call(name, args).text(); }

    // The text of the last non-fatal error report, or "".
    static std::string LastError() {
        return (Error_State().lastText != nullptr && Error_State().lastText->text != nullptr) ? Error_State().lastText->text
                                                                                          : "";
    }
    static bool ReportedBadHandle() {
        // Matches by substring, so a report that carries extra text around the bad-handle message
        // still counts.
        return LastError().find("Data structure with index does not exist.") != std::string::npos;
    }
    static void ClearErrors() { Error_ResetState(); }

    // Inline static, so all DsTest tests share one vector; SetUp clears it each time.
    static inline std::vector<std::string> s_fatal;
};

// Captures standard output (the main console) around a block.
class ConsoleCapture {
public:
    ConsoleCapture() { ::testing::internal::CaptureStdout(); }
    std::string Take() {
        // Only the first call stops the capture, and later calls return the cached text; the
        // destructor calls Take, so the capture never outlives the block even when Take was not
        // called.
        if (!m_taken) m_text = ::testing::internal::GetCapturedStdout();
        m_taken = true;
        return m_text;
    }
    ~ConsoleCapture() { Take(); }

private:
    bool m_taken = false;
    std::string m_text;
};
