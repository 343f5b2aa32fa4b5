// Shared fixture of the buffer and file tests: a temporary HOME with a save
// area and a bundle folder, the buffer and file-handle builtins registered,
// empty buffer and file tables, and captured error reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/builtins/buffer_async.h"
#include "engine/builtins/buffer_builtins.h"
#include "engine/data/buffer.h"
#include "engine/data/file_handles.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "tests/foundation/temp_home_fixture.h"

// A script value owned by the test.
struct Owned {
    Owned() { v.setUndefined(); }
    explicit Owned(const ScriptValue& x) : v(x) {}
    // Moving takes the value and leaves the source undefined, so only one destructor frees it.
    Owned(Owned&& o) noexcept : v(o.v) { o.v.setUndefined(); }
    // Copying is deleted: two owners would free the same value twice.
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { ScriptValue_Free(&v); }
    // Gives "" for a value that is not a string, or for a string whose text pointer is null.
    std::string text() const { return v.is(ValueKind::String) && ScriptValue_Text(&v) ? ScriptValue_Text(&v) : ""; }
    // Int32 and Int64 are converted to double; any other kind is read from real.
    double number() const {
        if (v.is(ValueKind::Int32)) return v.i32;
        if (v.is(ValueKind::Int64)) return static_cast<double>(v.i64);
        return v.real;
    }
    ScriptValue v;
};

inline ScriptValue Num(double d) { return ScriptValue::Real(d); }
// The string value made here is freed by Call after the builtin returns.
inline ScriptValue Text(const char* s) {
    ScriptValue v = ScriptValue::Undefined();
    ScriptValue_MakeString(&v, s);
    return v;
}

class BufferFileTest : public TempHomeFixture {
protected:
    BufferFileTest() : TempHomeFixture("buffer_file", "BufferGame") {}

    void SetUp() override {
        TempHomeFixture::SetUp();
        int32_t id;
        // Registration happens at most once per process; finding a name skips registering again.
        if (!Function_Find("buffer_create", &id)) InitBufferFunctions();
        if (!Function_Find("file_bin_open", &id)) FileHandles_RegisterBuiltins();
        FileHandles_Reset();
        BufferAsync_Reset();
        Buffer_FreeAll();
        Error_ResetState();
        s_errors.clear();
        // Every fatal report text is appended to s_errors for Raised.
        Error_SetCaptureHook([](const char* m) { s_errors.push_back(m); });
    }

    void TearDown() override {
        FileHandles_Reset();
        BufferAsync_Reset();
        Buffer_FreeAll();
        // The hook is removed before the state is reset, so nothing pushes into s_errors after the
        // test.
        Error_SetCaptureHook(nullptr);
        Error_ResetState();
        TempHomeFixture::TearDown();
    }

    // Calls a registered builtin; the arguments are released after the call.
    static Owned Call(const char* name, std::vector<ScriptValue> args) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        Owned result;
        // An unknown name fails the expectation above and yields an undefined result.
        if (id < 0) return result;
        BuiltinFunction fn = nullptr;
        Function_GetEntry(id, nullptr, &fn, nullptr);
        // The current builtin name is set around the call and cleared after it.
        Function_SetCurrentBuiltinName(name);
        // The arguments are passed as the vector's data, or as null when there are none.
        fn(result.v, nullptr, nullptr, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
        Function_SetCurrentBuiltinName(nullptr);
        for (ScriptValue& a : args) ScriptValue_Free(&a);
        return result;
    }
    static double CallNum(const char* name, std::vector<ScriptValue> args) { return Call(name, std::move(args)).number(); }
    static std::string CallText(const char* name, std::vector<ScriptValue> args) {
        return Call(name, std::move(args)).text();
    }

    // The last non-fatal report, or "".
    static std::string LastReport() {
        // Checks both the entry and its text for null before reading.
        return Error_State().lastText != nullptr && Error_State().lastText->text != nullptr ? Error_State().lastText->text
                                                                                        : "";
    }
    // True when a fatal report holding the text was raised.
    static bool Raised(const std::string& text) {
        for (const std::string& e : s_errors)
            if (e.find(text) != std::string::npos) return true;
        return false;
    }

    // Joins the fixture's prefix with a name to give a path in the save area.
    std::string SaveFile(const std::string& name) const { return prefix_ + name; }
    static std::string ReadAll(const std::string& path) {
        std::string out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.append(chunk, n);
            std::fclose(f);
        }
        return out;
    }
    static bool Exists(const std::string& path) {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }

    // Inline static, so the capture hook lambda can reach it without capturing anything.
    static inline std::vector<std::string> s_errors;
};
