// Costs of the value helpers compiled game code calls every frame.
#include <benchmark/benchmark.h>

#include "engine/foundation/memory_manager.h"
#include "engine/script/ref_array.h"
#include "engine/script/script_value.h"
#include "engine/script/value_compare.h"

namespace {

// The sum accumulates in a across passes, growing by 0.5 each time.
void BM_AddRealReal(benchmark::State& state) {
    ScriptValue a = ScriptValue::Real(1.0);
    ScriptValue b = ScriptValue::Real(0.5);
    for (auto _ : state) {
        ScriptValue_AddAssign(&a, &b);
        benchmark::DoNotOptimize(a);
    }
}
BENCHMARK(BM_AddRealReal);

// Two-operand form: int32 3 plus real 0.25, written into r each pass and leaving both operands
// unchanged.
void BM_AddTwoOperandInt32Real(benchmark::State& state) {
    ScriptValue a;
    a.setInt32(3);
    ScriptValue b = ScriptValue::Real(0.25);
    ScriptValue r;
    for (auto _ : state) {
        ScriptValue_Add(&r, &a, &b);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AddTwoOperandInt32Real);

void BM_CompareRealReal(benchmark::State& state) {
    ScriptValue a = ScriptValue::Real(1.0);
    // The operands differ by 0.000001; the comparison is given g_MathEpsilon as its tolerance.
    ScriptValue b = ScriptValue::Real(1.000001);
    for (auto _ : state) benchmark::DoNotOptimize(ScriptValue_Compare(&a, &b, false, g_MathEpsilon));
}
BENCHMARK(BM_CompareRealReal);

void BM_CompareStringString(benchmark::State& state) {
    ScriptValue a, b;
    // The two strings have equal length and differ only in their last character.
    ScriptValue_MakeString(&a, "level_select_button");
    ScriptValue_MakeString(&b, "level_select_buttom");
    for (auto _ : state) benchmark::DoNotOptimize(ScriptValue_Compare(&a, &b, false, g_MathEpsilon));
    // Both strings are freed after timing, outside the measured loop.
    ScriptValue_Free(&a);
    ScriptValue_Free(&b);
}
BENCHMARK(BM_CompareStringString);

void BM_EqualIntScalar(benchmark::State& state) {
    // A real holding 42.0, compared with the integer 42.
    ScriptValue a = ScriptValue::Real(42.0);
    for (auto _ : state) benchmark::DoNotOptimize(ScriptValue_EqualInt(&a, 42));
}
BENCHMARK(BM_EqualIntScalar);

// Each pass concatenates into r and frees it, so the results do not pile up across passes.
void BM_StringConcat(benchmark::State& state) {
    ScriptValue left, right;
    ScriptValue_MakeString(&left, "Score: ");
    ScriptValue_MakeString(&right, "12345");
    ScriptValue r;
    for (auto _ : state) {
        ScriptValue_Add(&r, &left, &right);
        benchmark::DoNotOptimize(r);
        ScriptValue_Free(&r);
    }
    ScriptValue_Free(&left);
    ScriptValue_Free(&right);
}
BENCHMARK(BM_StringConcat);

// Element write through the owner: in place.
void BM_ArrayWriteOwner(benchmark::State& state) {
    ScriptValue a = ScriptValue::Undefined();
    ScriptValue x = ScriptValue::Real(1.0);
    // Writing indexes 0 to 63 into an undefined value builds a 64-element array before timing.
    for (int32_t i = 0; i < 64; ++i) ScriptValue_SetElement(&a, &x, i);
    int32_t i = 0;
    for (auto _ : state) {
        ScriptValue_SetElement(&a, &x, i);
        // The index cycles through 0 to 63: at 63, (63 + 1) & 63 gives 0.
        i = (i + 1) & 63;
    }
    ScriptValue_Free(&a);
}
BENCHMARK(BM_ArrayWriteOwner);

// Element write through a copy of a shared 64-element array: the copy is
// made once per write (the write that separates the two values).
void BM_ArrayWriteCopyOnWrite(benchmark::State& state) {
    ScriptValue a = ScriptValue::Undefined();
    ScriptValue x = ScriptValue::Real(1.0);
    // The shared array has range(0) elements: 8, 64 or 1024.
    for (int32_t i = 0; i < state.range(0); ++i) ScriptValue_SetElement(&a, &x, i);
    for (auto _ : state) {
        ScriptValue copy;
        ScriptValue_Copy(&copy, &a);
        ScriptValue_SetElement(&copy, &x, 0);
        benchmark::DoNotOptimize(copy);
        // Freeing the copy each pass leaves a with its original contents for the next pass.
        ScriptValue_Free(&copy);
    }
    ScriptValue_Free(&a);
}
BENCHMARK(BM_ArrayWriteCopyOnWrite)->Arg(8)->Arg(64)->Arg(1024);

// The text form of a 32-row array of range(0) sevens per row (string(),
// show_debug_message of an array): linear in the text it makes.
void BM_LargeArrayText(benchmark::State& state) {
    ScriptValue a = ScriptValue::Undefined();
    ScriptValue seven = ScriptValue::Real(7.0);
    const int32_t columns = static_cast<int32_t>(state.range(0));
    for (int32_t r = 0; r < 32; ++r)
        for (int32_t c = columns - 1; c >= 0; --c) ScriptValue_SetElement(&a, &seven, ArrayIndex_Pack(r, c));
    for (auto _ : state) {
        char* text = nullptr;
        int32_t capacity = 0;
        // Text starts null with capacity 0; the text buffer is released with MM_FREE after each
        // pass.
        ScriptValue_AppendText(&text, &capacity, &a);
        benchmark::DoNotOptimize(text);
        MM_FREE(text);
    }
    // Counts two bytes per element: 1000 columns give 32 × 1000 × 2 = 64,000 bytes per pass.
    state.SetBytesProcessed(state.iterations() * 32 * columns * 2);
    ScriptValue_Free(&a);
}
BENCHMARK(BM_LargeArrayText)->Arg(1000)->Arg(32000)->Unit(benchmark::kMillisecond);

}  // namespace
