// Shared set-up for the loader tests: a small compiled-code descriptor, a
// clean loader state per test, and helpers to load a file image and capture
// what the loader prints.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runner/code_load.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/foundation/game_header.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/compiled_code.h"
#include "engine/script/runtime_error.h"
#include "engine/script/variable_names.h"
#include "tools/gamepack/game_writer.h"
#include "tests/engine_fixture.h"

namespace loader_test {

// Each compiled function writes its own index here, so a test can tell which entry of kFunctions
// ran; -1 means none has run.
inline int g_CalledCode = -1;
inline void Fn0(DVObjectBase*, DVObjectBase*) { g_CalledCode = 0; }
inline void Fn1(DVObjectBase*, DVObjectBase*) { g_CalledCode = 1; }
inline void Fn2(DVObjectBase*, DVObjectBase*) { g_CalledCode = 2; }
inline void Fn3(DVObjectBase*, DVObjectBase*) { g_CalledCode = 3; }

// The empty CompiledFunction{} ends the list, and SmallGame stops at its null name. The four
// entries before it match functionCount.
inline const CompiledFunction kFunctions[] = {
    CompiledFunction_Code("krl_Script_alpha", Fn0),
    CompiledFunction_Code("krl_Object_o_thing_Create_0", Fn1),
    CompiledFunction_Code("krl_GlobalScript_0", Fn2),
    CompiledFunction_Code("krl_GlobalScript_1", Fn3),
    CompiledFunction{},
};

// Builtin always yields 1, and Getter always reports 0 and succeeds, whatever the instance or
// slot.
inline void Builtin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(1); }
inline bool Getter(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(0);
    return true;
}

// The descriptor's name references: two own variables (slots 0, 1), then two
// built-in variables; two builtins.
struct TestDescriptor {
    // Slots 0 and 1 are the descriptor's own variables. -1 marks names found among the built-ins
    // SetUp registers, here x and room.
    CompiledNameRef vars[4] = {{"score_total", 0}, {"faker", 1}, {"x", -1}, {"room", -1}};
    CompiledNameRef builtins[2] = {{"show_debug_message", -1}, {"instance_create", -1}};
    // Both lists end in nullptr.
    CompiledNameRef* varList[5] = {&vars[0], &vars[1], &vars[2], &vars[3], nullptr};
    CompiledNameRef* builtinList[3] = {&builtins[0], &builtins[1], nullptr};
    CompiledCodeDescriptor d{};

    TestDescriptor() {
        // Two globals, two instance variables and four functions, matching SmallGame's variable
        // counts and the four named entries of kFunctions.
        d.globalVariableCount = 2;
        d.instanceVariableCount = 2;
        d.functionCount = 4;
        d.variableRefs = varList;
        d.builtinRefs = builtinList;
        d.functions = kFunctions;
        d.stackTraceHead = &g_StackTraceHead;
    }
};

inline int g_ExitStatus = -1;
// RecordExit and CaptureError record instead of acting. SetUp clears what they recorded, and
// TearDown unhooks them so later tests never call them.
inline void RecordExit(int status) { g_ExitStatus = status; }
inline std::vector<std::string> g_Captured;
inline void CaptureError(const char* message) { g_Captured.emplace_back(message); }

class LoaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Reset();
        // These registrations let the descriptor's built-in names resolve: x and room to
        // variables, show_debug_message and instance_create to functions.
        Variable_AddBuiltin("x", Getter, nullptr);
        Variable_AddBuiltin("y", Getter, nullptr);
        Variable_AddBuiltin("room", Getter, nullptr);
        Variable_AddBuiltin("score", Getter, nullptr);
        Function_Register("show_debug_message", Builtin, 1);
        Function_Register("instance_create", Builtin, 3);
        Function_Register("sprite_exists", Builtin, 1);
        // The descriptor is set here and again in Load, so a test that edits desc.d before loading
        // is seen.
        GameFile_SetDescriptor(desc.d);
        g_ExitStatus = -1;
        g_Captured.clear();
    }
    void TearDown() override {
        Reset();
        GameFile_SetExitHook(nullptr);
        Error_SetCaptureHook(nullptr);
        EngineTest::TearDown();
    }
    // What the lifecycle table does not hold: the test's own settings.
    static void Reset() {
        // Defaults a test may change: compiled code on, and not in a window. Reset runs both
        // before and after each test.
        GameFile_SetUseCompiledCode(true);
        g_StartupOptions.inAWindow = false;
    }

    // Loads the image through both passes; answers LoadGameData's result.
    bool Load(std::vector<uint8_t>& file) {
        GameFile_SetDescriptor(desc.d);
        // Code_Load takes the image first and LoadGameData reads it afterwards; the answer comes
        // from LoadGameData alone.
        Code_Load(file.data(), static_cast<uint32_t>(file.size()));
        return LoadGameData();
    }

    // Loads and returns what was printed to standard output.
    std::string LoadCapturing(std::vector<uint8_t>& file, bool* result) {
        ::testing::internal::CaptureStdout();
        *result = Load(file);
        // CaptureStdout and GetCapturedStdout must pair up, with Load between them, so only the
        // loader's output is returned.
        return ::testing::internal::GetCapturedStdout();
    }

    TestDescriptor desc;
};

// A small valid game: header, scripts, GLOB and KREN lists, empty code
// entries for the four functions, variables and builtin references.
inline gamepack::GameDescription SmallGame(uint8_t version = 15) {
    gamepack::GameDescription g;
    g.header.version = version;
    g.header.roomOrder = {0};
    g.scripts = {{true, "alpha", 0}};
    // 2 and 3 are the positions of the two GlobalScript entries in kFunctions; 1 is that of the
    // Create entry.
    g.globalInit = {2, 3};
    g.gameEnd = {1};
    // Adds one empty code entry per named function, in kFunctions order.
    for (const CompiledFunction* f = kFunctions; f->name; ++f) g.code.push_back({f->name, {}, 0, 0, 0, {}});
    g.variables.globals = 2;
    g.variables.instances = 2;
    // The names and slots match the descriptor's own variables, score_total and faker.
    g.variables.entries = {{"score_total", -1, 0, {}}, {"faker", -1, 1, {}}};
    g.functions = {{"show_debug_message", {}}};
    return g;
}

// Little-endian byte builder for hand-written fixtures.
struct Bytes {
    std::vector<uint8_t> b;
    Bytes& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    // Writes the low 32 bits first, then the high ones, keeping the value little-endian.
    Bytes& u64(uint64_t v) { return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32)); }
    Bytes& text(const char* s) {
        // Writes the characters, then a zero terminator.
        for (; *s; ++s) b.push_back(static_cast<uint8_t>(*s));
        b.push_back(0);
        return *this;
    }
    Bytes& zeros(size_t n) {
        b.resize(b.size() + n, 0);
        return *this;
    }
    Bytes& id(const char* s) {
        // Copies exactly four bytes, so s must hold at least four characters.
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(s[i]));
        return *this;
    }
    size_t size() const { return b.size(); }
};

// Wraps chunks (id, data) into a FORM file.
inline std::vector<uint8_t> Form(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    Bytes f;
    // The FORM length starts as a zero placeholder and is patched once the size is known.
    f.id("FORM").u32(0);
    for (const auto& [id, data] : chunks) {
        f.id(id.c_str()).u32(static_cast<uint32_t>(data.size()));
        f.b.insert(f.b.end(), data.begin(), data.end());
    }
    // The length excludes the 8-byte FORM header: one chunk of 4 data bytes makes 20 bytes in all
    // and a length of 12.
    uint32_t len = static_cast<uint32_t>(f.size() - 8);
    for (int i = 0; i < 4; ++i) f.b[4 + i] = static_cast<uint8_t>(len >> (8 * i));
    return f.b;
}

}  // namespace loader_test
