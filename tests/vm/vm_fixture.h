// Interpreter tests on real game files: programs assembled with the test
// assembler are written as CODE entries (each also a script of the same
// index) with gamepack's writer, loaded with compiled code switched off, and
// run through the code objects. The game has two objects and one room with
// three instances: 100001 and 100002 of obj_a (index 0), 100003 of obj_b.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/game_image.h"
#include "engine/foundation/timing.h"
#include "engine/instance/instance.h"
#include "engine/runner/code_load.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/lifecycle.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/runner/startup.h"
#include "engine/script/code.h"
#include "engine/script/compiled_code.h"
#include "engine/script/current_event.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/variable_names.h"
#include "engine/vm/vm.h"
#include "tests/engine_fixture.h"
#include "tests/vm/bytecode_assembler.h"
#include "tools/gamepack/game_writer.h"

namespace vm_test {

struct Program {
    std::string name;
    vmasm::Assembler code;
    uint16_t locals = 4;
    uint16_t arguments = 0;
};

inline std::vector<std::string> g_Errors;
inline int g_ExitStatus = 0;

constexpr int32_t kSlots = 8;

// The index of a text in the written file's string table, or -1.
inline int32_t StringIndexIn(const std::vector<uint8_t>& file, const std::string& text) {
    for (size_t pos = 8; pos + 8 <= file.size();) {
        uint32_t length;
        std::memcpy(&length, &file[pos + 4], 4);
        if (std::memcmp(&file[pos], "STRG", 4) == 0) {
            uint32_t count;
            std::memcpy(&count, &file[pos + 8], 4);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t at;
                std::memcpy(&at, &file[pos + 12 + 4 * i], 4);
                uint32_t n;
                std::memcpy(&n, &file[at], 4);
                if (std::string(reinterpret_cast<const char*>(&file[at + 4]), n) == text) return static_cast<int32_t>(i);
            }
            return -1;
        }
        pos += 8 + length;
    }
    return -1;
}

class VMTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Timing_Init();
        CommandLine_Parse(nullptr);
        Runner_InstallProviders();
        Reset();
        Error_SetCaptureHook([](const char* message) { g_Errors.emplace_back(message); });
        Error_SetExitHook([](int status) { g_ExitStatus = status; });
        Error_GetEnvironment().dialogsEnabled = false;
        g_Errors.clear();
        g_ExitStatus = 0;
    }
    void TearDown() override {
        Reset();
        Error_SetCaptureHook(nullptr);
        Error_SetExitHook(nullptr);
        if (servicesSaved_) Object_SetServices(savedServices_);
        servicesSaved_ = false;
        EngineTest::TearDown();
    }
    // The object services of the runner, so that objects name their
    // members, without its function lookups (the other tests run without
    // them). TearDown puts the services before back.
    void UseRunnerObjectServices() {
        const FunctionLookups lookups = Function_GetLookups();
        savedServices_ = Object_GetServices();
        servicesSaved_ = true;
        Runner_InstallServices();
        Function_SetLookups(lookups);
    }
    static void Reset() {
        Run_GameEnd();
        Lifecycle_ResetAll();
        GameFile_SetUseCompiledCode(true);
        CurrentEvent = {};
    }

    // Writes the programs (code index and script index = position), loads
    // the file with compiled code off and starts the game in its room.
    void Load(std::vector<Program>& programs, uint8_t version = 15) {
        file_ = Write(programs, version);
        // Texts get their string-table index; the layout does not change.
        bool patched = false;
        for (Program& p : programs) {
            for (const auto& [word, text] : p.code.Texts()) {
                const int32_t index = StringIndexIn(file_, text);
                ASSERT_GE(index, 0) << text;
                patches_.push_back({&p, word, static_cast<uint32_t>(index)});
                patched = true;
            }
        }
        if (patched) file_ = Write(programs, version);
        functions_.assign(programs.size() + 1, CompiledFunction{});
        for (size_t i = 0; i < programs.size(); ++i) functions_[i].name = programs[i].name.c_str();
        desc_ = CompiledCodeDescriptor{};
        desc_.globalVariableCount = kSlots;
        desc_.instanceVariableCount = kSlots;
        desc_.functionCount = static_cast<int32_t>(programs.size());
        desc_.variableRefs = varList_;
        desc_.builtinRefs = builtinList_;
        desc_.functions = functions_.data();
        desc_.stackTraceHead = &g_StackTraceHead;
        GameFile_SetUseCompiledCode(false);
        GameFile_SetDescriptor(desc_);
        Code_Load(file_.data(), static_cast<uint32_t>(file_.size()));
        ASSERT_TRUE(LoadGameData());
        ASSERT_TRUE(Script_Prepare());
        g_RunState.running = true;
        Run_GameStart();
    }

    // Runs code index `index` through its code object on self (the global
    // object when null); the result of the run.
    ScriptValue Run(int32_t index, DVObjectBase* self = nullptr) {
        if (!self) self = GC_GetGlobalObject();
        CCode code(index, 0);
        ScriptValue result;
        result.setUndefined();
        Code_Execute(self, self, &code, &result, 0);
        return result;
    }

    // Runs script `index` with real arguments.
    ScriptValue RunScript(int32_t index, std::vector<double> args, DVObjectBase* self = nullptr) {
        if (!self) self = GC_GetGlobalObject();
        std::vector<ScriptValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) values[i].setReal(args[i]);
        ScriptArguments list{static_cast<int32_t>(values.size()), values.data()};
        ScriptValue result;
        result.setReal(-1);
        Script_Execute(index, self, self, static_cast<int32_t>(values.size()), &result, &list);
        return result;
    }

    // Every error message of the last run: those Error_Runtime handed to the
    // capture hook, then the last report shown (the interpreter's errors).
    static std::string Errors() {
        std::string all;
        for (const std::string& e : g_Errors) all += e + "\n";
        if (Error_State().lastText && Error_State().lastText->text) all += Error_State().lastText->text;
        return all;
    }
    static void ClearErrors() {
        g_Errors.clear();
        g_ExitStatus = 0;
        Error_ResetState();
    }

    static DVObjectBase* InstanceObject(int32_t id) { return Instance_FindById(id); }

    std::vector<uint8_t> file_;
    ObjectServices savedServices_{};
    bool servicesSaved_ = false;

private:
    struct Patch {
        Program* program;
        size_t word;
        uint32_t value;
    };

    std::vector<uint8_t> Write(const std::vector<Program>& programs, uint8_t version) {
        using namespace gamepack;
        FormWriter w;
        HeaderDesc header;
        header.version = version;
        header.majorVersion = 1;
        header.roomOrder = {0};
        WriteGEN8(w, header);
        ObjectDesc a, b;
        a.name = "obj_a";
        b.name = "obj_b";
        WriteOBJT(w, {a, b}, version);
        RoomDesc room;
        room.name = "room0";
        RoomInstanceDesc i1, i2, i3;
        i1.id = 100001;
        i2.id = 100002;
        i3.id = 100003;
        i3.object = 1;
        room.instances = {i1, i2, i3};
        WriteROOM(w, {room});
        std::vector<ScriptDesc> scripts;
        for (size_t i = 0; i < programs.size(); ++i) scripts.push_back({true, programs[i].name, static_cast<int32_t>(i)});
        // Texts that programs push are named by extra script slots, so that
        // the string table holds them.
        for (const Program& p : programs)
            for (const auto& [word, text] : p.code.Texts()) scripts.push_back({true, text, 0});
        WriteSCPT(w, scripts);
        WriteCodeIndexList(w, "GLOB", {});
        std::vector<CodeDesc> code;
        std::vector<FunctionRefDesc> functions;
        for (const Program& p : programs) {
            CodeDesc c;
            c.name = p.name;
            c.bytecode = p.code.Finish();
            for (const Patch& patch : patches_)
                if (patch.program == &p) c.bytecode[patch.word] = patch.value;
            c.locals = p.locals;
            c.arguments = p.arguments;
            for (const auto& [word, name] : p.code.BuiltinCalls()) {
                Label l = w.NewLabel();
                c.labels.push_back({static_cast<uint32_t>(word), l});
                FunctionRefDesc* f = nullptr;
                for (FunctionRefDesc& existing : functions)
                    if (existing.name == name) f = &existing;
                if (!f) {
                    functions.push_back({name, {}});
                    f = &functions.back();
                }
                f->refs.push_back(l);
            }
            code.push_back(std::move(c));
        }
        WriteCODE(w, code, version);
        VariablesDesc variables;
        variables.globals = kSlots;
        variables.instances = kSlots;
        WriteVARI(w, variables, version);
        WriteFUNC(w, functions, {}, version);
        WriteCodeIndexList(w, "KREN", {});
        w.StringChunk();
        return w.Finish();
    }

    std::vector<Patch> patches_;
    std::vector<CompiledFunction> functions_;
    CompiledCodeDescriptor desc_{};
    CompiledNameRef* varList_[1] = {nullptr};
    CompiledNameRef* builtinList_[1] = {nullptr};
};

}  // namespace vm_test
