#include "engine/runner/process_entry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "engine/foundation/memory_manager.h"
#include "engine/script/runtime_error.h"
#include "tests/leak_check.h"

namespace runner_process_entry_test {

namespace {

// The hook start-up installs turns a failed allocation into a fatal report
// and a non-zero exit.
TEST(ProcessEntryDeathTest, FailedAllocationEndsTheProcessWithItsMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        uint64_t size;
        const char* message;
    };
    const Case cases[] = {
        {uint64_t(1) << 62, "Memory allocation failed: Attempting to allocate 4611686018427387904 bytes"},
        {uint64_t(1) << 61, "Memory allocation failed: Attempting to allocate 2305843009213693952 bytes"},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                test_support::SkipLeakCheckAtExit();
                dup2(STDERR_FILENO, STDOUT_FILENO);  // the report goes to standard output
                MemoryManager::Init();
                MemoryManager::FatalErrorHook = Error_AllocationFailed;
                void* p = MM_ALLOC(c.size);
                // Only reached when the report did not end the process.
                std::_Exit(p == nullptr ? 0 : 3);
            },
            ::testing::ExitedWithCode(1), c.message);
    }
}

}  // namespace

}  // namespace runner_process_entry_test
