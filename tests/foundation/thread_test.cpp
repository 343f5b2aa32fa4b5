/*
 * Exercises the engine's thread wrapper, its recursive mutex, the microsecond clock and game
 * clock, environment lookup and temporary-name generation, all through behaviour visible from the
 * test thread. A thread runs an entry lambda that captures nothing and gets the Thread pointer, so
 * each test shares state with it through function statics, UserData or a pointer passed to Start.
 * Each run follows the order Start, then Join or Stop, and only then may the same object Start
 * again. The timing tests call Timing_Init first because Timing_Time and CGameClock measure from
 * that point.
 */
#include "engine/foundation/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <regex>
#include <string>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/foundation/platform_hooks.h"
#include "engine/foundation/random.h"
#include "engine/foundation/timing.h"
#include "tests/foundation/temp_home_fixture.h"

namespace foundation_thread_test {

namespace {

// Copies a string the engine allocated and releases it with MM_FREE, so each call site can compare
// names without leaking; a null result becomes the text "<null>" so a failed match prints
// something readable.
std::string TakeText(char* text) {
    std::string s = text ? text : "<null>";
    MM_FREE(text);
    return s;
}

// Join alone must leave IsRunning false, so the flag is cleared when the entry returns and not
// only by Stop; CreateResult is expected to be 0 after a Start that succeeded.
TEST(ThreadTest, RunningFlagClearsWhenTheEntryReturns) {
    Thread thread;
    // Static because the entry cannot capture; it records the UserData seen inside the thread so
    // the test can check that it is the same &data given to Start.
    static std::atomic<void*> seen{nullptr};
    int data = 7;
    ASSERT_TRUE(thread.Start([](Thread* t) { seen = t->UserData(); }, &data, "quick", 0));
    thread.Join();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(seen.load(), &data);
    EXPECT_EQ(thread.CreateResult(), 0);
}

TEST(ThreadTest, EntryLoopsUntilStopIsRequested) {
    static std::atomic<int> loops{0};
    // The static outlives one run of the test, so it is reset here before the worker starts
    // counting.
    loops = 0;
    Thread thread;
    ASSERT_TRUE(thread.Start(
        [](Thread* t) {
            while (!t->StopRequested()) {
                ++loops;
                Thread_Sleep(1);
            }
        },
        nullptr, "worker", 1));
    while (loops.load() < 3) Thread_Sleep(1);
    // Waiting for three loops proves the worker is really running; Stop must then both request the
    // stop and wait, because IsRunning already reads false when Stop returns.
    EXPECT_TRUE(thread.IsRunning());
    thread.Stop();
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(thread.StopRequested());
}

// Start refuses while an earlier thread is still unjoined, even one whose entry may already have
// returned; a repeated Join is harmless, and after Join the same object starts again.
TEST(ThreadTest, JoinWithoutAThreadAndRestartAfterJoin) {
    Thread thread;
    thread.Join();  // nothing started: returns at once
    ASSERT_TRUE(thread.Start([](Thread*) {}, nullptr, "first", 0));
    EXPECT_FALSE(thread.Start([](Thread*) {}, nullptr, "second", 0)) << "still holds an unjoined thread";
    thread.Join();
    thread.Join();
    ASSERT_TRUE(thread.Start([](Thread*) {}, nullptr, "again", 0));
    thread.Join();
}

TEST(ThreadTest, StopRequestIsWrittenUnderTheTermMutex) {
    Thread worker;
    ASSERT_TRUE(worker.Start([](Thread* t) { while (!t->StopRequested()) Thread_Sleep(1); }, nullptr, "worker", 0));
    // While someone holds the worker's "TermMutex", a stop request waits.
    worker.TermMutex().Lock();
    Thread stopper;
    ASSERT_TRUE(stopper.Start([](Thread* t) { static_cast<Thread*>(t->UserData())->RequestStop(); }, &worker,
                              "stopper", 0));
    Thread_Sleep(30);
    EXPECT_FALSE(worker.StopRequested());
    EXPECT_TRUE(stopper.IsRunning());
    worker.TermMutex().Unlock();
    stopper.Join();
    EXPECT_TRUE(worker.StopRequested());
    worker.Join();
    EXPECT_FALSE(worker.IsRunning());
}

// The owner locks twice, so the contender only gets the mutex after the second Unlock; the 30 ms
// sleep gives it time to acquire the mutex if a single Unlock were enough.
TEST(MutexTest, RecursiveLockNeedsAsManyUnlocks) {
    Mutex mutex("TestMutex");
    static std::atomic<bool> acquired{false};
    acquired = false;
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    Thread other;
    other.Start(
        [](Thread* t) {
            auto* m = static_cast<Mutex*>(t->UserData());
            m->Lock();
            acquired = true;
            m->Unlock();
        },
        &mutex, "contender", 0);
    mutex.Unlock();
    Thread_Sleep(30);
    EXPECT_FALSE(acquired.load()) << "one unlock of two must keep the mutex held";
    mutex.Unlock();
    other.Join();
    EXPECT_TRUE(acquired.load());
}

// Statics because the entries capture nothing; four threads each add 10000 under two nested guards
// of the same mutex, so 4 × 10000 = 40000 shows that no update was lost and that MutexGuard nests.
TEST(MutexTest, GuardsCountedWorkAcrossThreads) {
    static Mutex mutex("Counter");
    static int counter = 0;
    counter = 0;
    Thread threads[4];
    for (Thread& t : threads)
        t.Start(
            [](Thread*) {
                for (int i = 0; i < 10000; ++i) {
                    MutexGuard outer(mutex);
                    MutexGuard inner(mutex);
                    ++counter;
                }
            },
            nullptr, "adder", 0);
    for (Thread& t : threads) t.Join();
    EXPECT_EQ(counter, 40000);
}

TEST(TimingTest, ClockStartsAtZeroAndNeverGoesBack) {
    // Bracketing Timing_Init and the first read with steady_clock bounds the first value by the
    // microseconds between before and after, plus one for rounding; the loop then checks 1000
    // reads never decrease.
    const auto before = std::chrono::steady_clock::now();
    Timing_Init();
    int64_t first = Timing_Time();
    const auto after = std::chrono::steady_clock::now();
    EXPECT_GE(first, 0);
    // No more than the time that passed around the two calls, however long
    // that was.
    EXPECT_LE(first, std::chrono::duration_cast<std::chrono::microseconds>(after - before).count() + 1);
    int64_t last = first;
    for (int i = 0; i < 1000; ++i) {
        int64_t now = Timing_Time();
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(TimingTest, SleepWaitsAtLeastTheTimeAsked) {
    Timing_Init();
    // Zero and negative waits only require a non-negative elapsed time; Thread_Sleep takes
    // milliseconds, so 5 ms must show as at least 5000 on the microsecond clock.
    for (int64_t wait : {int64_t(2500), int64_t(800), int64_t(0), int64_t(-5)}) {
        int64_t start = Timing_Time();
        Timing_Sleep(wait);
        int64_t took = Timing_Time() - start;
        // How much longer a sleep takes depends on the machine's load.
        EXPECT_GE(took, wait > 0 ? wait : 0) << wait;
    }
    int64_t start = Timing_Time();
    Thread_Sleep(5);
    EXPECT_GE(Timing_Time() - start, 5000);
}

// At a fixed 60 per second each Tick advances m_LastTick by exactly 16666 (1000000 / 60 =
// 16666.67, cut), whatever time really passed, so three ticks land at start + 16666, + 33332 and +
// 49998 and accumulate 49998.
TEST(GameClockTest, FixedRateTicksAreEvenlySpaced) {
    Timing_Init();
    CGameClock clock;
    clock.SetFrameRate(60.0);
    int64_t start = clock.m_LastTick;
    for (int i = 1; i <= 3; ++i) {
        clock.Tick();
        EXPECT_EQ(clock.m_LastTick, start + 16666 * i);
    }
    EXPECT_EQ(clock.m_LastFrameLength, 16666);
    EXPECT_EQ(clock.m_AccumulatedTime, 3 * 16666);
    EXPECT_DOUBLE_EQ(clock.GetFrameRate(), 60.0);

    // m_Paused is set directly; a paused Tick must leave the accumulated time where three ticks
    // put it.
    clock.m_Paused = true;
    clock.Tick();
    EXPECT_EQ(clock.m_AccumulatedTime, 3 * 16666) << "paused ticks add nothing";
}

// Frame rate 0 selects measured mode: m_LastTick stays 0 until the first Tick and GetFrameRate
// answers 30 until a frame length exists, after which it is 1000000 / m_LastFrameLength, e.g. 500
// for exactly 2000.
TEST(GameClockTest, MeasuredClockAnswersThirtyUntilItTicks) {
    Timing_Init();
    CGameClock clock;
    clock.SetFrameRate(0.0);
    EXPECT_EQ(clock.m_LastTick, 0);
    EXPECT_DOUBLE_EQ(clock.GetFrameRate(), 30.0);
    clock.Tick();
    Timing_Sleep(2000);
    clock.Tick();
    EXPECT_GE(clock.m_LastFrameLength, 2000);
    EXPECT_NEAR(clock.GetFrameRate(), 1000000.0 / double(clock.m_LastFrameLength), 1e-9);
}

TEST(EnvironmentTest, VariablesAreCopiedOrNull) {
    unsetenv("RUNNER_FOUNDATION_TEST_VAR");
    // An unset name gives null; a set one gives an allocated copy that the caller releases with
    // MM_FREE.
    EXPECT_EQ(Env_GetVariable("RUNNER_FOUNDATION_TEST_VAR"), nullptr);
    setenv("RUNNER_FOUNDATION_TEST_VAR", "abc", 1);
    char* value = Env_GetVariable("RUNNER_FOUNDATION_TEST_VAR");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "abc");
    MM_FREE(value);
    unsetenv("RUNNER_FOUNDATION_TEST_VAR");
}

class TempNameTest : public TempHomeFixture {
protected:
    TempNameTest() : TempHomeFixture("temp_name", "Game") {}
};

// With no temp directory a name is a backslash, the letter a, one to five digits and the suffix;
// reseeding with 1234 replays the same draws, so later calls would give the first name again
// unless a file of that name, in the save area and then in the bundle, makes it skip.
TEST_F(TempNameTest, NamesAreNewInTheSaveAreaAndTheBundle) {
    EXPECT_EQ(Platform_GetTempDirectory(), nullptr);
    Random_Seed(1234);
    std::string first = TakeText(Platform_GetUniqueTempName(".tmp"));
    EXPECT_TRUE(std::regex_match(first, std::regex(R"(\\a[0-9]{1,5}\.tmp)"))) << first;
    // The same draws again, but now the first name is taken (once in the save
    // area, once in the bundle): another one must come out.
    ASSERT_TRUE(LoadSave_WriteSaveFile(first.c_str(), "x", 1));
    Random_Seed(1234);
    std::string second = TakeText(Platform_GetUniqueTempName(".tmp"));
    EXPECT_NE(second, first);
    ASSERT_TRUE(LoadSave_DeleteSaveFile(first.c_str()));
    char bundle[1024];
    // LoadSave_BundlePath returns 0 when it has written the bundle's path of the name into the
    // buffer.
    ASSERT_EQ(LoadSave_BundlePath(bundle, sizeof bundle, first.c_str()), 0);
    WriteFile(bundle, "x");
    Random_Seed(1234);
    EXPECT_NE(TakeText(Platform_GetUniqueTempName(".tmp")), first);
    // A null suffix gives the same form with no extension.
    EXPECT_TRUE(std::regex_match(TakeText(Platform_GetUniqueTempName(nullptr)), std::regex(R"(\\a[0-9]{1,5})")));
}

}  // namespace

}  // namespace foundation_thread_test
