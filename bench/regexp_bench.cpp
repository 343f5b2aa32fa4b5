// String methods by a RegExp over long texts: split and replace by a
// separator that never occurs, split by a pattern that matches only where
// the text begins, split and global replace in UTF-8 mode, split and
// global replace by a pattern with (*SKIP), a global match whose first
// match is deep followed by many short ones, and loops of exec calls with
// (*SKIP) and in UTF-8 mode. The argument is the text's length in
// characters unless said otherwise.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/foundation/foundation_lifecycle.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_function.h"
#include "engine/js/js_lifecycle.h"
#include "engine/js/js_object.h"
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

// The object a property holds (null when it holds none).
DVObjectBase* ObjectProperty(DVObjectBase* object, const char* name) {
    ScriptValue v = ScriptValue::Undefined();
    JS_GetPropertyValue(object, &v, name);
    return v.is(ValueKind::Object) ? v.obj : nullptr;
}

// text.method(new RegExp(pattern, flags)[, "-"]) over `text`; the bytes
// processed are counted as `state.range(0)` characters a call.
void RunOver(benchmark::State& state, const std::string& subject, const char* pattern, const char* flags,
             const char* method, bool replace) {
    StartRuntime();
    ScriptValue text = ScriptValue::Undefined();
    ScriptValue_MakeString(&text, subject.c_str());
    ScriptValue object = ScriptValue::Undefined();
    F_JS_ToObject(&object, &text);
    ScriptValue source[2] = {ScriptValue::Undefined(), ScriptValue::Undefined()};
    ScriptValue_MakeString(&source[0], pattern);
    ScriptValue_MakeString(&source[1], flags);
    ScriptValue args[2] = {ScriptValue::Undefined(), ScriptValue::Undefined()};
    DVObjectBase* global = GC_GetGlobalObject();
    JS_CallFunctionObject(global, &args[0], ObjectProperty(global, "RegExp"), 2, source);
    ScriptValue_MakeString(&args[1], "-");
    DVObjectBase* routine = ObjectProperty(object.obj, method);
    for (auto _ : state) {
        ScriptValue result = ScriptValue::Undefined();
        JS_CallFunctionObject(object.obj, &result, routine, replace ? 2 : 1, args);
        benchmark::DoNotOptimize(result);
        ScriptValue_Clear(&result);
    }
    ScriptValue_Clear(&args[1]);
    ScriptValue_Clear(&source[1]);
    ScriptValue_Clear(&source[0]);
    ScriptValue_Clear(&text);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// text.method(new RegExp(pattern)[, "-"]) over `state.range(0)` letters a.
void RunOverLetters(benchmark::State& state, const char* pattern, const char* method, bool replace) {
    RunOver(state, std::string(static_cast<size_t>(state.range(0)), 'a'), pattern, "", method, replace);
}

// `state.range(0)` characters: the piece repeated (and cut to that length).
std::string Repeated(benchmark::State& state, const std::string& piece, size_t charactersInPiece) {
    std::string out;
    const auto n = static_cast<size_t>(state.range(0));
    for (size_t c = 0; c < n; c += charactersInPiece) out += piece;
    return out;
}

void BM_SplitBySeparatorNeverFound(benchmark::State& state) { RunOverLetters(state, ",", "split", false); }
BENCHMARK(BM_SplitBySeparatorNeverFound)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_SplitByEmptyMatchAtTheStartOnly(benchmark::State& state) {
    RunOverLetters(state, "(?<![\\s\\S])", "split", false);
}
BENCHMARK(BM_SplitByEmptyMatchAtTheStartOnly)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ReplaceSeparatorNeverFound(benchmark::State& state) { RunOverLetters(state, ",", "replace", true); }
BENCHMARK(BM_ReplaceSeparatorNeverFound)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

// UTF-8 mode: every character a piece, and a global replace of every comma
// between two-byte characters.
void BM_SplitUTF8EveryCharacter(benchmark::State& state) {
    RunOver(state, Repeated(state, "\xC3\xA9", 1), "(*UTF8)", "", "split", false);
}
BENCHMARK(BM_SplitUTF8EveryCharacter)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReplaceUTF8GlobalCommas(benchmark::State& state) {
    RunOver(state, Repeated(state, "\xC3\xA9,", 2), "(*UTF8),", "g", "replace", true);
}
BENCHMARK(BM_ReplaceUTF8GlobalCommas)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// (*SKIP) over letters without a comma, and over fields of four letters.
void BM_SplitBySkipNoSeparator(benchmark::State& state) { RunOverLetters(state, "a(*SKIP)(*FAIL)|,", "split", false); }
BENCHMARK(BM_SplitBySkipNoSeparator)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReplaceBySkipGlobalNoSeparator(benchmark::State& state) {
    RunOver(state, std::string(static_cast<size_t>(state.range(0)), 'a'), "a(*SKIP)(*FAIL)|,", "g", "replace", true);
}
BENCHMARK(BM_ReplaceBySkipGlobalNoSeparator)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SplitBySkipFields(benchmark::State& state) {
    RunOver(state, Repeated(state, "aaaa,", 5), "a(*SKIP)(*FAIL)|,", "", "split", false);
}
BENCHMARK(BM_SplitBySkipFields)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ReplaceBySkipGlobalFields(benchmark::State& state) {
    RunOver(state, Repeated(state, "aaaa,", 5), "a(*SKIP)(*FAIL)|,", "g", "replace", true);
}
BENCHMARK(BM_ReplaceBySkipGlobalFields)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A global match of quoted literals over one literal of `state.range(0)`
// characters followed by 600,000 literals of one (2.3 MB): with 20,000 the
// first search needs more than the caller's stack and goes to the large
// one, with 200 it does not.
void BM_GlobalMatchQuotedFirstLiteral(benchmark::State& state) {
    std::string text = "\"" + std::string(static_cast<size_t>(state.range(0)), 'x') + "\"";
    for (int i = 0; i < 600000; ++i) text += " \"b\"";
    RunOver(state, text, "\"(?:[^\"\\\\]|\\\\.)*\"", "g", "match", false);
}
BENCHMARK(BM_GlobalMatchQuotedFirstLiteral)->Arg(200)->Arg(20000)->Unit(benchmark::kMillisecond);

// `while (rx.exec(text))` with a global RegExp of `pattern` over one string
// value: `state.range(0)` bytes of pieces of 1,000 bytes that each end in
// the one match.
void RunExecLoop(benchmark::State& state, const std::string& piece, const char* pattern) {
    StartRuntime();
    std::string subject;
    while (subject.size() < static_cast<size_t>(state.range(0))) subject += piece;
    ScriptValue text = ScriptValue::Undefined();
    ScriptValue_MakeString(&text, subject.c_str());
    ScriptValue source[2] = {ScriptValue::Undefined(), ScriptValue::Undefined()};
    ScriptValue_MakeString(&source[0], pattern);
    ScriptValue_MakeString(&source[1], "g");
    ScriptValue rx = ScriptValue::Undefined();
    DVObjectBase* global = GC_GetGlobalObject();
    JS_CallFunctionObject(global, &rx, ObjectProperty(global, "RegExp"), 2, source);
    DVObjectBase* exec = ObjectProperty(rx.obj, "exec");
    int64_t matches = 0;
    for (auto _ : state) {
        for (;;) {
            ScriptValue result = ScriptValue::Undefined();
            JS_CallFunctionObject(rx.obj, &result, exec, 1, &text);
            const bool found = result.is(ValueKind::Object);
            ScriptValue_Clear(&result);
            if (!found) break;
            ++matches;
        }
    }
    state.counters["matches"] = benchmark::Counter(static_cast<double>(matches), benchmark::Counter::kAvgIterations);
    ScriptValue_Clear(&source[1]);
    ScriptValue_Clear(&source[0]);
    ScriptValue_Clear(&text);
}

void BM_ExecLoopSkip(benchmark::State& state) { RunExecLoop(state, std::string(999, 'a') + ",", "a(*SKIP)(*FAIL)|,"); }
BENCHMARK(BM_ExecLoopSkip)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);

void BM_ExecLoopUTF8(benchmark::State& state) {
    std::string piece;
    for (int i = 0; i < 499; ++i) piece += "\xC3\xA9";
    RunExecLoop(state, piece + "a,", "(*UTF8),");
}
BENCHMARK(BM_ExecLoopUTF8)->Arg(1000000)->Arg(2000000)->Unit(benchmark::kMillisecond);
