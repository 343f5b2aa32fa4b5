// Shared set-up of the extension and platform-service tests: a temporary
// folder as HOME and working directory (its "assets/" is the bundle folder),
// the test library copied in under the names the loader tries, the main
// console captured, and the tables of this area emptied before and after.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/services/extension.h"
#include "engine/services/external_call.h"
#include "engine/services/platform_services.h"
#include "engine/services/platform_services/achievement_queue.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"

namespace services_test {

constexpr const char* kLibrary = TESTEXT_PATH;

inline std::string ErrorText() {
    return Error_State().lastText != nullptr && Error_State().lastText->text != nullptr ? Error_State().lastText->text
                                                                                      : "";
}

inline ScriptValue Real(double d) { return ScriptValue::Real(d); }
inline ScriptValue Text(const char* s) {
    ScriptValue v = ScriptValue::Undefined();
    ScriptValue_MakeString(&v, s);
    return v;
}

// Calls function `number` of the native table and gives the result.
struct Called {
    ScriptValue value = ScriptValue::Undefined();
    Called() = default;
    Called(const Called&) = delete;
    Called& operator=(const Called&) = delete;
    ~Called() { ScriptValue_Free(&value); }
    bool IsReal() const { return value.is(ValueKind::Real); }
    double AsReal() const { return value.is(ValueKind::Real) ? value.real : -999; }
    std::string AsText() const {
        const char* t = ScriptValue_Text(&value);
        return value.is(ValueKind::String) ? (t != nullptr ? t : "") : "<not a string>";
    }
};

class ServicesTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/services_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        savedCwd_ = std::filesystem::current_path().string();
        setenv("HOME", root_.c_str(), 1);
        std::filesystem::current_path(root_);
        std::filesystem::create_directories("assets");
        LoadSave_SetProjectName("servicestest");
        savedConsole_ = MainConsole;
        MainConsole = &log_;
        saveArea_ = Platform_GetSaveDirectory();
        log_.text.clear();
        External_SetCallsDisabled(false);
        Error_SetExitHook([](int) {});
    }

    void TearDown() override {
        External_SetCallsDisabled(false);
        Error_SetExitHook(nullptr);
        MainConsole = savedConsole_;
        EngineTest::TearDown();
        LoadSave_SetProjectName("");
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
        std::filesystem::current_path(savedCwd_);
        std::filesystem::remove_all(root_);
    }

    // The test library under `name` in the bundle folder (or the save area).
    void PlaceLibrary(const std::string& name, bool inSaveArea = false) const {
        const std::filesystem::path to = inSaveArea ? std::filesystem::path(saveArea_) / name
                                                    : std::filesystem::path(root_) / "assets" / name;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(kLibrary, to, std::filesystem::copy_options::overwrite_existing);
    }

    // Defines a function of the test library (by its full path unless
    // another name is given).
    static int32_t Define(const char* symbol, std::vector<int32_t> kinds = {}, int32_t resultKind = 0,
                          const char* library = kLibrary) {
        return External_Define(library, symbol, 0, static_cast<int32_t>(kinds.size()),
                               kinds.empty() ? nullptr : kinds.data(), resultKind);
    }

    // Calls a function with made arguments, which are released afterwards.
    static void Call(int32_t number, std::vector<ScriptValue> args, Called* out) {
        External_Call(number, static_cast<int32_t>(args.size()), args.empty() ? nullptr : args.data(), &out->value);
        for (ScriptValue& a : args) ScriptValue_Free(&a);
    }

    // The library's argument-less counters, read through the library opened
    // under `library` (each file the tests load keeps counters of its own).
    static double Counter(const char* symbol, const char* library = kLibrary) {
        const bool off = External_CallsDisabled();
        External_SetCallsDisabled(false);
        Called c;
        Call(Define(symbol, {}, 0, library), {}, &c);
        External_SetCallsDisabled(off);
        return c.AsReal();
    }

    int LoadFailures() const {
        int n = 0;
        for (size_t at = log_.text.find("error trying to load "); at != std::string::npos;
             at = log_.text.find("error trying to load ", at + 1))
            ++n;
        return n;
    }

    std::string root_;
    std::string saveArea_;
    test_support::CaptureConsole log_;

private:
    std::optional<std::string> savedHome_;
    std::string savedCwd_;
    tagIConsole* savedConsole_ = nullptr;
};

}  // namespace services_test
