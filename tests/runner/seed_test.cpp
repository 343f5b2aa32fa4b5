// RUNNER_TEST_SEED fixes the seeds randomize() takes as well as the C
// library's generator, so a seeded run repeats exactly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/builtins/random_builtins.h"
#include "engine/foundation/random.h"
#include "engine/runner/startup.h"
#include "tests/engine_fixture.h"

namespace runner_seed_test {

namespace {

double Call(void (*builtin)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*), std::vector<double> args = {}) {
    std::vector<ScriptValue> values;
    for (double a : args) values.push_back(ScriptValue::Real(a));
    ScriptValue result = ScriptValue::Undefined();
    builtin(result, nullptr, nullptr, static_cast<int>(values.size()), values.data());
    return result.real;
}

// What a game start followed by script draws gives: randomize, a draw,
// randomize again, a draw.
std::vector<double> SeededRun() {
    Run_SeedGenerators();
    Random_Seed(0);  // the game start's seed
    std::vector<double> seen;
    seen.push_back(Call(F_Randomize));
    seen.push_back(Call(F_Random, {1000}));
    seen.push_back(Call(F_Randomize));
    seen.push_back(Call(F_Random, {1000}));
    seen.push_back(static_cast<double>(std::rand()));
    return seen;
}

class SeedTest : public EngineTest {
protected:
    void TearDown() override {
        unsetenv("RUNNER_TEST_SEED");
        Run_SeedGenerators();
        EngineTest::TearDown();
    }
};

}  // namespace

TEST_F(SeedTest, FixedSeedMakesRandomizeRepeat) {
    setenv("RUNNER_TEST_SEED", "5", 1);
    const std::vector<double> first = SeededRun();
    const std::vector<double> second = SeededRun();
    EXPECT_EQ(first, second);
    // The first randomize takes the fixed seed itself, the next one the seed after it.
    EXPECT_EQ(first[0], 5.0);
    EXPECT_EQ(first[2], 6.0);
    EXPECT_NE(first[1], first[3]);

    setenv("RUNNER_TEST_SEED", "6", 1);
    const std::vector<double> other = SeededRun();
    EXPECT_EQ(other[0], 6.0);
    EXPECT_EQ(other[1], first[3]) << "seed 6 is the second randomize of a seed-5 run";
    EXPECT_NE(other[4], first[4]);
}

TEST_F(SeedTest, WithoutTheHookRandomizeReadsTheClock) {
    setenv("RUNNER_TEST_SEED", "5", 1);
    Run_SeedGenerators();
    unsetenv("RUNNER_TEST_SEED");
    Run_SeedGenerators();
    // The clock's seed mixes the microseconds: never the small fixed sequence.
    const double seed = Call(F_Randomize);
    EXPECT_NE(seed, 5.0);
    EXPECT_NE(seed, 6.0);
}

}  // namespace runner_seed_test
