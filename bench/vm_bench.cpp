// A 10-million-iteration arithmetic loop (sum += i * 2 for i below
// 10,000,000) run as bytecode through the interpreter, and the same loop as
// compiled game code writes it (script values and their operators). The
// interpreter's counter "instructions_per_second" is the rate of bytecode
// instructions executed. The sums are read after each run (benchmark's
// DoNotOptimize of a double loses the value with the packaged library).
#include <benchmark/benchmark.h>

#include "engine/script/code.h"
#include "engine/script/object.h"
#include "engine/script/script_value.h"
#include "engine/vm/vm.h"
#include "tests/vm/bytecode_assembler.h"

namespace {

constexpr int32_t kIterations = 10000000;
constexpr int32_t kI = 100000, kSum = 100001;
// Instructions of one pass of the loop body (condition to back branch), of
// the set-up before it and of the exit after it.
constexpr int64_t kBodyInstructions = 15;
constexpr int64_t kSetupInstructions = 6;
constexpr int64_t kExitInstructions = 4 + 2;

std::vector<uint32_t> LoopBytecode() {
    using namespace vmasm;
    Assembler a;
    Label top = a.NewLabel(), done = a.NewLabel();
    a.PushE(0);
    a.Conv(I, V);
    a.PopVar(kLocal, kI);
    a.PushE(0);
    a.Conv(I, V);
    a.PopVar(kLocal, kSum);
    a.Bind(top);
    a.PushLocal(kI);
    a.PushI(kIterations);
    a.Set(LT, I, V);
    a.BranchFalse(done);
    a.PushLocal(kSum);
    a.PushLocal(kI);
    a.PushE(2);
    a.Binary(kMul, I, V);
    a.Binary(kAdd, V, V);
    a.PopVar(kLocal, kSum);
    a.PushLocal(kI);
    a.PushE(1);
    a.Binary(kAdd, I, V);
    a.PopVar(kLocal, kI);
    a.Branch(top);
    a.Bind(done);
    a.PushLocal(kSum);
    a.Ret(V);
    return a.Finish();
}

void BM_LoopBytecode(benchmark::State& state) {
    std::vector<uint32_t> words = LoopBytecode();
    CCode code(-1, 0);
    code.locals = 2;
    code.bytecode = new VMBuffer();
    code.bytecode->bytes = reinterpret_cast<uint8_t*>(words.data());
    code.bytecode->size = static_cast<int32_t>(words.size() * 4);
    DVObjectBase* self = DVObjectBase_Alloc(0, ValueKind::Unset, false);
    double sum = 0;
    for (auto _ : state) {
        ScriptValue result;
        result.setUndefined();
        VM_Run(&code, nullptr, self, self, &result, nullptr, 0, nullptr);
        sum = result.real;
        benchmark::ClobberMemory();
    }
    if (sum != 2.0 * (static_cast<double>(kIterations) * (kIterations - 1) / 2)) state.SkipWithError("wrong sum");
    const double instructions =
        static_cast<double>(kSetupInstructions + kBodyInstructions * kIterations + kExitInstructions);
    state.counters["instructions_per_second"] =
        benchmark::Counter(instructions, benchmark::Counter::kIsIterationInvariantRate);
    DVObjectBase_Free(self, false);
}
BENCHMARK(BM_LoopBytecode)->Unit(benchmark::kMillisecond);

// The loop as compiled code writes it.
ScriptValue* CompiledLoop(ScriptValue* result) {
    ScriptValue i = ScriptValue::Real(0);
    ScriptValue sum = ScriptValue::Real(0);
    while (ScriptValue_LessInt(&i, kIterations)) {
        ScriptValue twice;
        ScriptValue_MultiplyInt(&twice, &i, 2);
        ScriptValue next;
        ScriptValue_Add(&next, &sum, &twice);
        ScriptValue_Free(&sum);
        sum = next;
        ScriptValue_AddAssignInt(&i, 1);
    }
    *result = sum;
    return result;
}

void BM_LoopCompiled(benchmark::State& state) {
    double sum = 0;
    for (auto _ : state) {
        ScriptValue result;
        CompiledLoop(&result);
        sum = result.real;
        benchmark::ClobberMemory();
    }
    if (sum != 2.0 * (static_cast<double>(kIterations) * (kIterations - 1) / 2)) state.SkipWithError("wrong sum");
}
BENCHMARK(BM_LoopCompiled)->Unit(benchmark::kMillisecond);

}  // namespace
