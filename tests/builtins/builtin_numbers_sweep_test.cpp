// Every registered builtin called with the numbers no script means but any
// script can pass: NaN, the infinities, -0, just past either end of the
// 32-bit range and 1e300, one argument position at a time, the other
// arguments ordinary. A builtin refuses such a number or clamps it; it must
// not crash, reach memory it does not own or convert an out-of-range number
// to an integer (the sanitizer step runs this under ASan and UBSan, which
// report all three). The few builtins that cannot run here are listed with
// the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/assets/resources.h"
#include "engine/foundation/console.h"
#include "engine/instance/instance.h"
#include "engine/room/room.h"
#include "engine/room/view.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/runner/gen8.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "tests/builtin_by_name.h"
#include "tests/call_watchdog.h"
#include "tests/capture_console.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/instance/instance_fixture.h"

namespace builtins_numbers_sweep_test {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Odd {
    const char* name;
    double value;
};
const Odd kOdd[] = {
    {"NaN", std::numeric_limits<double>::quiet_NaN()},
    {"+inf", kInf},
    {"-inf", -kInf},
    {"-0", -0.0},
    {"2^31", 2147483648.0},
    {"-2^31-1", -2147483649.0},
    {"1e300", 1e300},
};

// Builtins that cannot run in a unit test, with the reason.
struct Skipped {
    const char* name;
    const char* reason;
};
const Skipped kSkipped[] = {
    {"game_end", "ends the process"},
    {"sleep", "blocks for as long as it is told"},
    {"action_sleep", "blocks for as long as it is told"},
};

// Single calls left out, with the reason: the builtin does what it is asked,
// and what it is asked cannot be done in a test.
struct Excluded {
    const char* name;
    int position;  // also leaves out the call with every argument this odd
    const char* odd;  // the name in kOdd
    const char* reason;
};
const Excluded kExcluded[] = {
    {"array_create", 0, "-2^31-1",
     "reads as 2^31-1 elements, some 34 GB: the memory manager's out-of-memory end, after minutes of filling"},
    {"part_particles_create", 4, "-2^31-1", "reads as 2^31-1 particles: memory for them all"},
    {"part_particles_create_color", 5, "-2^31-1", "reads as 2^31-1 particles: memory for them all"},
    {"part_emitter_burst", 3, "-2^31-1", "reads as 2^31-1 particles: memory for them all"},
    {"buffer_create", 0, "-2^31-1", "reads as a buffer of 2^31-1 bytes: 2 GB made and cleared"},
    {"buffer_resize", 1, "-2^31-1", "reads as a buffer of 2^31-1 bytes: 2 GB made and cleared"},
    {"vertex_create_buffer_ext", 0, "+inf", "a buffer of 2^31-1 bytes (the largest): 2 GB made and cleared"},
    {"vertex_create_buffer_ext", 0, "2^31", "a buffer of 2^31-1 bytes (the largest): 2 GB made and cleared"},
    {"vertex_create_buffer_ext", 0, "1e300", "a buffer of 2^31-1 bytes (the largest): 2 GB made and cleared"},
};

// The resources made for each builtin (twice: indices 0 and 1), by their
// builtins, with something in them. A call marked `indexed` takes the
// index being made as its first argument.
struct Making {
    const char* name;
    std::vector<double> args;
    bool indexed = false;
};
const Making kMade[] = {
    {"ds_grid_create", {4, 3}},
    {"ds_list_create", {}},
    {"ds_list_add", {0, 5, 6, 7}, true},
    {"ds_map_create", {}},
    {"ds_map_add", {0, 1, 2}, true},
    {"ds_stack_create", {}},
    {"ds_stack_push", {0, 3}, true},
    {"ds_queue_create", {}},
    {"ds_queue_enqueue", {0, 4}, true},
    {"ds_priority_create", {}},
    {"ds_priority_add", {0, 8, 1}, true},
    {"buffer_create", {64, 1, 1}},
    {"surface_create", {32, 32}},
    {"path_add", {}},
    {"path_add_point", {0, 10, 10, 100}, true},
    {"path_add_point", {0, 50, 20, 100}, true},
    {"mp_grid_create", {0, 0, 8, 8, 16, 16}},
    {"part_system_create", {}},
    {"part_type_create", {}},
    {"part_emitter_create", {0}, true},
    {"camera_create", {}},
    {"vertex_create_buffer", {}},
    {"timeline_add", {}},
    {"layer_create", {0}},
};

// The ordinary value of the other arguments: index 0 or 1 of the resources
// above, small coordinates, sizes and flags; 7 for a size, place or count
// that is not the smallest.
const double kBases[] = {0, 1, 7};

// Argument counts a builtin that takes any number of arguments is called with.
const int kVariadicCounts[] = {1, 4};

// Position -1 is the call with every argument odd.
bool IsExcluded(const std::string& name, int position, const char* odd) {
    for (const Excluded& e : kExcluded)
        if (name == e.name && (position == e.position || position < 0) && std::string(odd) == e.odd) return true;
    return false;
}

class NumberSweep : public inst_test::InstanceTest {
protected:
    void SetUp() override {
        InstanceTest::SetUp();
        RecordingDevice_StartCounting();
        Function_FreeAll();
        Builtins_RegisterAll();
        InitCameraFunctions();  // registered once per process by the runner
        Variable_Init();
        BuiltinVariables_RegisterAll();
        saved_ = MainConsole;
        savedDebug_ = DebugConsole;
        MainConsole = &quiet_;
        DebugConsole = &quiet_;
        Error_SetCaptureHook([](const char*) {});
        Error_SetExitHook([](int) {});
        Room_SetCurrent(&world_);
        Room_CurrentInstances = &world_;
        inst_test::g_HookRoom = &world_;
        AddObject(0)->spriteIndex = AddSprite(16, 16, 8, 8, 2);
        AddObject(1)->spriteIndex = AddSprite(8, 8, 0, 0);
        Prepare();
    }
    void TearDown() override {
        while (world_.activeFirst) delete world_.activeFirst;
        while (world_.deactivatedFirst) delete world_.deactivatedFirst;
        Room_SetCurrent(nullptr);
        Room_CurrentInstances = nullptr;
        Error_SetExitHook(nullptr);
        Error_SetCaptureHook(nullptr);
        Error_ResetState();
        MainConsole = saved_;
        DebugConsole = savedDebug_;
        RecordingDevice_StopCounting();
        InstanceTest::TearDown();
    }
    // A fresh world for each builtin, nothing left of what an earlier one
    // did: the whole engine reset, two objects with sprites, the instance the
    // calls run on and one other, and two of each kind of resource that
    // builtins name by index (made through their builtins), so that the
    // ordinary indices 0 and 1 name something.
    void FreshWorld() {
        TearDown();
        SetUp();
        selfId_ = MakeIn(0, 40, 30)->id;
        MakeIn(1, 100, 80);
        for (int n = 0; n < 2; ++n) {
            for (const Making& c : kMade) {
                std::vector<double> args = c.args;
                if (c.indexed) args[0] = n;
                CallOnce(c.name, Find(c.name), args);
            }
        }
    }
    static BuiltinFunction Find(const char* name) {
        int32_t id = -1;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        Function_GetEntry(id, &entry, &fn, &argc);
        return fn;
    }
    // The instance the calls run on; made again when a call took it away.
    CInstance* Self() {
        if (selfId_ < 0 || Instance_FindById(selfId_) == nullptr) selfId_ = MakeIn(0, 40, 30)->id;
        return Instance_FindById(selfId_);
    }
    CInstance* MakeIn(int32_t object, float x, float y) {
        auto* i = new CInstance(inst_test::g_HookNextId++, object, true, x, y);
        world_.InsertByDepth(i);
        Instance_AddToIdMap(i);
        return i;
    }
    void CallOnce(const char* name, BuiltinFunction fn, const std::vector<double>& reals) {
        if (fn == nullptr) return;
        std::vector<ScriptValue> args;
        for (double d : reals) args.push_back(ScriptValue::Real(d));
        CInstance* self = Self();
        ScriptValue result = ScriptValue::Undefined();
        const char* saved = Function_SetCurrentBuiltinName(name);
        watchdog_.Enter(name);
        fn(result, self, self, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
        watchdog_.Leave();
        Function_SetCurrentBuiltinName(saved);
        ScriptValue_Free(&result);
        quiet_.text.clear();
        Error_ResetState();
    }

    CRoom world_;
    int32_t selfId_ = -1;
    // A builtin that has not returned after BUILTIN_SWEEP_HANG_SECONDS (300
    // when unset) is named and ends the run.
    test_support::CallWatchdog watchdog_{test_support::WatchdogSeconds("BUILTIN_SWEEP_HANG_SECONDS")};
    test_support::CaptureConsole quiet_;
    tagIConsole* saved_ = nullptr;
    tagIConsole* savedDebug_ = nullptr;
};

TEST_F(NumberSweep, EveryBuiltinTakesOddNumbersInEveryPosition) {
    // Some builtins write files by the names they are given, relative to the
    // working directory (the legacy file): numbers become names such as "nan".
    const char* tmp = std::getenv("RUNNER_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    const std::string folder = std::string(tmp) + "/builtin_numbers_sweep";
    ASSERT_EQ(std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "'").c_str()), 0);
    char* saved = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // The world each builtin meets: indices 0 and 1 name filled resources.
    FreshWorld();
    for (double index : {0.0, 1.0}) {
        EXPECT_EQ(test_support::CallNum("ds_grid_width", {ScriptValue::Real(index)}), 4);
        EXPECT_EQ(test_support::CallNum("ds_list_size", {ScriptValue::Real(index)}), 3);
        EXPECT_EQ(test_support::CallNum("buffer_get_size", {ScriptValue::Real(index)}), 64);
        EXPECT_EQ(test_support::CallNum("path_get_number", {ScriptValue::Real(index)}), 2);
    }

    std::map<std::string, const char*> skipped;
    for (const Skipped& s : kSkipped) skipped[s.name] = s.reason;
    // One function may be registered under several names; it is swept once
    // for each argument count.
    std::set<std::pair<BuiltinFunction, int32_t>> done;
    // BUILTIN_SWEEP_TRACE names each builtin before its calls (and with the
    // value 2 shows each call's arguments);
    // BUILTIN_SWEEP_FROM starts at the builtin it names (to go on past a
    // fault being mended).
    const bool trace = std::getenv("BUILTIN_SWEEP_TRACE") != nullptr;
    const bool traceCalls = trace && std::string(std::getenv("BUILTIN_SWEEP_TRACE")) == "2";
    const char* from = std::getenv("BUILTIN_SWEEP_FROM");
    bool started = from == nullptr;
    for (int32_t index = 0; index < Function_Count(); ++index) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(index, &entry, &fn, &argc);
        const std::string name = entry->name;
        if (!started && name == from) started = true;
        if (!started || argc == 0 || fn == nullptr || skipped.count(name) != 0) continue;
        if (!done.insert({fn, argc}).second) continue;
        std::vector<int> counts;
        if (argc > 0) {
            counts.push_back(argc);
        } else {
            counts.assign(std::begin(kVariadicCounts), std::end(kVariadicCounts));
        }
        if (trace) std::fprintf(stderr, "sweep %s\n", name.c_str());
        // The reset empties and refills the registry: `name` is the copy.
        FreshWorld();
        // Every argument the same odd number, too.
        for (int count : counts) {
            for (const Odd& odd : kOdd) {
                if (IsExcluded(name, -1, odd.name)) continue;
                CallOnce(name.c_str(), fn, std::vector<double>(static_cast<size_t>(count), odd.value));
            }
        }
        for (double base : kBases) {
            for (int count : counts) {
                for (int position = 0; position < count; ++position) {
                    for (const Odd& odd : kOdd) {
                        if (IsExcluded(name, position, odd.name)) continue;
                        std::vector<double> reals(static_cast<size_t>(count), base);
                        reals[static_cast<size_t>(position)] = odd.value;
                        if (traceCalls) {
                            std::fprintf(stderr, "  (");
                            for (double r : reals) std::fprintf(stderr, " %g", r);
                            std::fprintf(stderr, " )\n");
                        }
                        CallOnce(name.c_str(), fn, reals);
                    }
                }
            }
        }
    }
    // The list of skipped builtins names registered builtins only.
    for (const Skipped& s : kSkipped) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(s.name, &id)) << s.name;
    }
    for (const Excluded& e : kExcluded) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(e.name, &id)) << e.name;
    }
    EXPECT_EQ(chdir(saved), 0);
    std::free(saved);
}

// Mended: x + width overflowed, so a width near the top of the int range
// escaped the clipping of a grab that does not start at 0; and a gradient of a
// size no bitmap may have was drawn pixel by pixel before it was refused.
TEST_F(NumberSweep, HugeRectanglesAreClippedToTheScreenOrRefused) {
    using test_support::CallNum;
    FreshWorld();
    const double top = -2147483649.0;  // reads as 2^31-1
    const double sprite = CallNum("sprite_create_from_screen", {ScriptValue::Real(1), ScriptValue::Real(1),
                                                                ScriptValue::Real(top), ScriptValue::Real(top),
                                                                ScriptValue::Real(0), ScriptValue::Real(0),
                                                                ScriptValue::Real(0), ScriptValue::Real(0)});
    EXPECT_EQ(CallNum("sprite_get_width", {ScriptValue::Real(sprite)}), 639);
    EXPECT_EQ(CallNum("sprite_get_height", {ScriptValue::Real(sprite)}), 479);
    const double background = CallNum("background_create_gradient",
                                      {ScriptValue::Real(top), ScriptValue::Real(1), ScriptValue::Real(0),
                                       ScriptValue::Real(0xFFFFFF), ScriptValue::Real(0)});
    EXPECT_GE(background, 0);
}

}  // namespace

}  // namespace builtins_numbers_sweep_test
