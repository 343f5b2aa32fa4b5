// A game whose EXTN chunk names the test library by a foreign-style name
// ("testext.dll"), run through the runner's own load, preparation, game
// start and game end: the library is found as "libtestext_linux.so" in the
// bundle folder, its init function runs once before the first room, compiled
// code calls every signature through the names it binds at load (ids from
// 500000 on), its final function runs at game end; with "-ext" every call
// answers real 0 and nothing of the library runs.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/timing.h"
#include "engine/instance/instance.h"
#include "engine/room/room.h"
#include "engine/runner/code_load.h"
#include "engine/runner/command_line.h"
#include "engine/runner/game_file.h"
#include "engine/runner/lifecycle.h"
#include "engine/runner/room_switch.h"
#include "engine/services/run_state.h"
#include "engine/runner/startup.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "engine/script/compiled_code.h"
#include "engine/script/object.h"
#include "engine/script/stack_trace.h"
#include "engine/script/variable_names.h"
#include "tests/services/services_fixture.h"
#include "tools/gamepack/game_writer.h"

namespace services_extension_runner_test {

using namespace services_test;

namespace {

// The symbol encodes the signature: tx_<one letter per argument, r or s>_<r or s result> for up to
// four arguments, tr<n>_<r or s> for n reals.
struct Signature {
    std::string symbol;
    std::vector<int32_t> types;  // the chunk's argument types: 1 string, 2 real
    bool textResult;
};

// For each count n from 0 to 4, each n-bit mask sets bit i for a string argument. For n = 2 and
// mask 2 the letters are "rs" and the types {2, 1}. The order matters: Game gives ids in this
// order and the test checks id = base + index.
std::vector<Signature> AllSignatures() {
    std::vector<Signature> out;
    for (int n = 0; n <= 4; ++n) {
        for (unsigned mask = 0; mask < (1u << n); ++mask) {
            std::string letters;
            std::vector<int32_t> types;
            for (int i = 0; i < n; ++i) {
                const bool text = ((mask >> i) & 1u) != 0;
                letters += text ? 's' : 'r';
                types.push_back(text ? 1 : 2);
            }
            out.push_back({"tx_" + letters + "_r", types, false});
            out.push_back({"tx_" + letters + "_s", types, true});
        }
    }
    for (int n = 5; n <= 16; ++n) {
        out.push_back({"tr" + std::to_string(n) + "_r", std::vector<int32_t>(static_cast<size_t>(n), 2), false});
        out.push_back({"tr" + std::to_string(n) + "_s", std::vector<int32_t>(static_cast<size_t>(n), 2), true});
    }
    return out;
}

// Argument i: the real i + 1, or a text of i + 5 letters; the library's
// answers for them (see testext.cpp).
std::string TextArgument(size_t i) { return std::string(i + 5, static_cast<char>('a' + i)); }
// Argument i adds its value times 8^i, and a text counts its length i + 5. For types {2, 1}: 1 + 6
// * 8 = 49.
double ExpectedReal(const Signature& s) {
    double sum = 0, weight = 1;
    for (size_t i = 0; i < s.types.size(); ++i, weight *= 8)
        sum += (s.types[i] == 1 ? static_cast<double>(i + 5) : static_cast<double>(i + 1)) * weight;
    return sum;
}
// The library joins its arguments with commas, and answers "none" when there are none.
std::string ExpectedText(const Signature& s) {
    if (s.types.empty()) return "none";
    std::string out;
    for (size_t i = 0; i < s.types.size(); ++i)
        out += (i ? "," : "") + (s.types[i] == 1 ? TextArgument(i) : std::to_string(i + 1));
    return out;
}

// The counter functions start at 1000 so their ids stay clear of the signature ids 0 to 85.
constexpr int32_t kCountersId = 1000;  // ids of the counter functions from here

// The names compiled code calls, bound at load like the game's builtins.
struct Names {
    std::vector<std::string> texts;
    std::vector<CompiledNameRef> refs;
    std::vector<CompiledNameRef*> list;
    explicit Names(const std::vector<std::string>& names) : texts(names) {
        refs.reserve(texts.size());
        for (const std::string& t : texts) refs.push_back({t.c_str(), -1});
        for (CompiledNameRef& r : refs) list.push_back(&r);
        list.push_back(nullptr);
    }
    // A linear search; it answers -1 for a name that is not listed or not yet bound.
    int32_t Id(const std::string& name) const {
        for (const CompiledNameRef& r : refs)
            if (name == r.name) return r.id;
        return -1;
    }
};

// These globals let ProbeCreate, a plain function with no access to the fixture, reach the bound
// names and record its result.
Names* g_Names = nullptr;
double g_InitCountAtCreate = -1;

// Calls a bound name as compiled code does.
void CallBound(DVObjectBase* self, const std::string& name, std::vector<ScriptValue> args, Called* out) {
    std::vector<ScriptValue*> pointers;
    for (ScriptValue& a : args) pointers.push_back(&a);
    Function_CallByIndex(self, self, &out->value, static_cast<int32_t>(args.size()), g_Names->Id(name),
                         pointers.data());
    for (ScriptValue& a : args) ScriptValue_Free(&a);
}

// The probe's Create event: what the init function did before the room.
void ProbeCreate(DVObjectBase* self, DVObjectBase*) {
    Called c;
    CallBound(self, "ext_init_count", {}, &c);
    g_InitCountAtCreate = c.AsReal();
}

const CompiledFunction kFunctions[] = {
    CompiledFunction_Code("probe_create", ProbeCreate),
    CompiledFunction{},
};

class ExtensionRunnerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        // The library is placed under the platform form of the name, so loading the chunk's
        // "testext.dll" must go on to that form.
        Timing_Init();
        PlaceLibrary("libtestext_linux.so");
        g_InitCountAtCreate = -1;
    }
    // Parsing a null command line and reinstalling the services keeps a "-ext" switch from one
    // test out of the next.
    void TearDown() override {
        Reset();
        g_Names = nullptr;
        CommandLine_Parse(nullptr);
        Runner_InstallServices();
        ServicesTest::TearDown();
    }

    static void Reset() {
        Run_GameEnd();
        Lifecycle_ResetAll();
        GameFile_SetUseCompiledCode(true);
    }

    // The single file is named "testext.dll"; the script name of each function is "ext_" plus its
    // library symbol.
    gamepack::GameDescription Game() {
        gamepack::ExtensionFileDesc file;
        file.fileName = "testext.dll";
        file.initFunction = "ext_init";
        file.finalFunction = "ext_final";
        std::vector<std::string> names;
        int32_t id = 0;
        for (const Signature& s : AllSignatures()) {
            gamepack::ExtensionFunctionDesc f;
            f.name = "ext_" + s.symbol;
            f.id = id++;
            f.externalName = s.symbol;
            f.argumentTypes = s.types;
            f.returnType = s.textResult ? 1 : 2;
            file.functions.push_back(f);
            names.push_back(*f.name);
        }
        id = kCountersId;
        for (const char* symbol : {"testext_init", "testext_final", "testext_init_count", "testext_final_count"}) {
            gamepack::ExtensionFunctionDesc f;
            // symbol + 8 skips "testext_", so "testext_init" becomes "ext_init", the file's init
            // name, and "testext_final" becomes "ext_final".
            f.name = std::string("ext_") + (symbol + 8);
            f.id = id++;
            f.externalName = symbol;
            file.functions.push_back(f);
            names.push_back(*f.name);
        }
        // Names are built from the same list Game writes, so the refs handed to code loading match
        // the chunk's functions.
        names_ = std::make_unique<Names>(names);
        g_Names = names_.get();

        gamepack::ExtensionPackageDesc package;
        package.name = "testpkg";
        package.files = {file};
        gamepack::GameDescription g;
        g.header.version = 15;
        g.header.majorVersion = 1;
        g.header.roomOrder = {0};
        g.extensions = std::vector<gamepack::ExtensionPackageDesc>{package};
        g.code.push_back({"probe_create", {}, 0, 0, 0, {}});
        gamepack::ObjectDesc probe;
        probe.name = "obj_probe";
        probe.events = {gamepack::ObjectEventDesc{0, 0, 0}};
        g.objects = {probe};
        gamepack::RoomDesc room;
        room.name = "room0";
        gamepack::RoomInstanceDesc placed;
        placed.object = 0;
        placed.id = 100001;
        room.instances = {placed};
        g.rooms = {room};
        return g;
    }

    // The runner's steps from the parsed command line to the first room.
    void Start(const char* commandLine) {
        CommandLine_Parse(commandLine);
        Runner_InstallServices();
        Reset();
        file_ = gamepack::WriteGame(Game());
        desc_ = CompiledCodeDescriptor{};
        desc_.functionCount = 1;
        desc_.variableRefs = noVariables_;
        desc_.builtinRefs = names_->list.data();
        desc_.functions = kFunctions;
        desc_.stackTraceHead = &g_StackTraceHead;
        GameFile_SetDescriptor(desc_);
        ASSERT_TRUE(Code_Load(file_.data(), static_cast<uint32_t>(file_.size())));
        ASSERT_TRUE(LoadGameData());
        ASSERT_TRUE(Extension_Prepare());
        g_RunState.running = true;
        Run_GameStart();
    }

    std::unique_ptr<Names> names_;
    CompiledNameRef* noVariables_[1] = {nullptr};
    CompiledCodeDescriptor desc_{};
    std::vector<uint8_t> file_;
};

TEST_F(ExtensionRunnerTest, TheGameCallsItsLibraryFromStartToEnd) {
    // The second argument picks the library by the chunk's name, reaching the same loaded library
    // the game uses.
    Counter("testext_reset", "testext.dll");
    Start(nullptr);
    ASSERT_NE(Room_Current(), nullptr);
    EXPECT_EQ(g_InitCountAtCreate, 1) << "the init function ran once, before the first room";
    // The log shows the failed first attempt under the chunk's name before the platform form was
    // found.
    EXPECT_TRUE(log_.Has("error trying to load testext.dll")) << "first tried under its own name";

    const std::vector<Signature> all = AllSignatures();
    for (size_t i = 0; i < all.size(); ++i) {
        const Signature& s = all[i];
        const std::string name = "ext_" + s.symbol;
        // Loading bound each name to the extension base plus its chunk id, which here is its
        // signature index.
        ASSERT_EQ(g_Names->Id(name), kFunctionIdExtensionBase + static_cast<int32_t>(i)) << name;
        std::vector<ScriptValue> args;
        for (size_t k = 0; k < s.types.size(); ++k)
            args.push_back(s.types[k] == 1 ? Text(TextArgument(k).c_str()) : Real(static_cast<double>(k + 1)));
        Called c;
        CallBound(nullptr, name, std::move(args), &c);
        if (s.textResult)
            EXPECT_EQ(c.AsText(), ExpectedText(s)) << name;
        else
            EXPECT_EQ(c.AsReal(), ExpectedReal(s)) << name;
    }

    Called finals;
    CallBound(nullptr, "ext_final_count", {}, &finals);
    // The final function has not run before game end.
    EXPECT_EQ(finals.AsReal(), 0);
    Run_GameEnd();
    EXPECT_EQ(Counter("testext_final_count", "testext.dll"), 1) << "the final function ran at game end";
    EXPECT_EQ(Counter("testext_init_count", "testext.dll"), 1);
}

// With "-ext", the probe sees an init count of 0 and every call, even those with a text result,
// answers real 0.
TEST_F(ExtensionRunnerTest, WithExtCallsAnswerZeroAndNothingOfTheLibraryRuns) {
    Counter("testext_reset", "testext.dll");
    Start("-ext");
    ASSERT_NE(Room_Current(), nullptr);
    EXPECT_EQ(g_InitCountAtCreate, 0);
    for (const Signature& s : AllSignatures()) {
        std::vector<ScriptValue> args;
        for (size_t k = 0; k < s.types.size(); ++k) args.push_back(Real(1));
        Called c;
        CallBound(nullptr, "ext_" + s.symbol, std::move(args), &c);
        EXPECT_TRUE(c.IsReal()) << s.symbol;
        EXPECT_EQ(c.AsReal(), 0) << s.symbol;
    }
    Run_GameEnd();
    EXPECT_EQ(Counter("testext_init_count", "testext.dll"), 0);
    EXPECT_EQ(Counter("testext_final_count", "testext.dll"), 0);
}

}  // namespace

}  // namespace services_extension_runner_test
