// String methods by a RegExp over long texts that hold no match: split and
// replace by a separator that never occurs, and split by a pattern that
// matches only where the text begins. The argument is the text's length.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/foundation/foundation_lifecycle.h"
#include "engine/js/builtin_objects/js_regexp.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/js_lifecycle.h"
#include "engine/js/js_runtime.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/script_lifecycle.h"
#include "engine/script/variable_names.h"

namespace {

// The object runtime on a global object of its own, made once.
void StartRuntime() {
    static const bool started = [] {
        const LifecycleList lists[] = {Foundation_Lifecycle(), Script_Lifecycle(), Js_Lifecycle()};
        Lifecycle_ResetEntries(Lifecycle_Compose(lists, 3));
        ObjectServices services = Object_GetServices();
        services.findSlot = Code_Variable_FindPropertySlot;
        services.findOrAddSlot = Code_Variable_FindOrAddPropertySlot;
        services.slotName = Code_Variable_PropertySlotName;
        Object_SetServices(services);
        GC_Init(false);
        GC_SetGlobalObject(DVObjectBase_Alloc(8, ValueKind::Unset, false));
        JS_Runtime_Init();
        return true;
    }();
    (void)started;
}

ScriptValue StringObject(const std::string& text) {
    ScriptValue value;
    value.setUndefined();
    ScriptValue_MakeString(&value, text.c_str());
    ScriptValue made = ScriptValue::Undefined();
    JS_MakeStringObject(made, nullptr, nullptr, 1, &value);
    ScriptValue_Clear(&value);
    return made;
}

ScriptValue RegExp(const char* pattern) {
    ScriptValue source;
    source.setUndefined();
    ScriptValue_MakeString(&source, pattern);
    ScriptValue made = ScriptValue::Undefined();
    JS_RegExp_Construct(made, nullptr, nullptr, 1, &source);
    ScriptValue_Clear(&source);
    return made;
}

// text.method(pattern[, replacement]) over `state.range(0)` letters a.
void RunOverLetters(benchmark::State& state, const char* pattern, bool replace) {
    StartRuntime();
    const ScriptValue text = StringObject(std::string(static_cast<size_t>(state.range(0)), 'a'));
    ScriptValue args[2] = {RegExp(pattern), ScriptValue::Undefined()};
    ScriptValue_MakeString(&args[1], "-");
    auto* self = reinterpret_cast<CInstance*>(text.obj);
    for (auto _ : state) {
        ScriptValue result = ScriptValue::Undefined();
        if (replace) {
            JS_StringProto_Replace(result, self, nullptr, 2, args);
        } else {
            JS_StringProto_Split(result, self, nullptr, 1, args);
        }
        benchmark::DoNotOptimize(result);
        ScriptValue_Clear(&result);
    }
    ScriptValue_Clear(&args[1]);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_SplitBySeparatorNeverFound(benchmark::State& state) { RunOverLetters(state, ",", false); }
BENCHMARK(BM_SplitBySeparatorNeverFound)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SplitByEmptyMatchAtTheStartOnly(benchmark::State& state) { RunOverLetters(state, "(?<![\\s\\S])", false); }
BENCHMARK(BM_SplitByEmptyMatchAtTheStartOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReplaceSeparatorNeverFound(benchmark::State& state) { RunOverLetters(state, ",", true); }
BENCHMARK(BM_ReplaceSeparatorNeverFound)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
