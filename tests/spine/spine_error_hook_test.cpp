/*
 * Checks that the spine error hook prints each message after a fixed prefix and counts every call.
 * It keeps only the most recent message, cut to 1023 characters, until the areas are reset.
 */
#include "engine/spine/spine_error_hook.h"

#include <gtest/gtest.h>

#include "engine/assets/assets_lifecycle.h"
#include "engine/data/data_lifecycle.h"
#include "engine/foundation/foundation_lifecycle.h"
#include "engine/gfx/gfx_lifecycle.h"
#include "engine/js/js_lifecycle.h"
#include "engine/net/net_lifecycle.h"
#include "engine/platform/platform_lifecycle.h"
#include "engine/script/script_lifecycle.h"
#include "engine/spine/spine_lifecycle.h"
#include "engine/vm/vm_lifecycle.h"
#include "tests/area_fixture.h"
#include "tests/captured_stdout.h"

#include <cstdio>
#include <string>

namespace spine_spine_error_hook_test {

namespace {

using test_support::CapturedStdout;

// The spine area and every area beneath it, the ones this executable links.
using SpineTest = AreaTest<Foundation_Lifecycle, Script_Lifecycle, Js_Lifecycle, Vm_Lifecycle, Data_Lifecycle,
                           Net_Lifecycle, Platform_Lifecycle, Gfx_Lifecycle, Assets_Lifecycle, Spine_Lifecycle>;

class SpineErrorHook : public SpineTest {};

TEST_F(SpineErrorHook, ErrorsAreLoggedCountedAndKeptUntilTheReset) {
    EXPECT_EQ(CapturedStdout([] { Spine_ErrorHook("bad bone"); }), "Spine Error:bad bone\n");
    // 3000 characters, longer than the copy the hook keeps.
    std::string longText(3000, 'x');
    // Captured directly so that the long printout is discarded rather than compared.
    testing::internal::CaptureStdout();
    Spine_ErrorHook(longText.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Spine_ErrorCount(), 2);
    // Only 1023 of the 3000 characters are kept as the last error.
    EXPECT_EQ(std::string(Spine_LastError()), std::string(1023, 'x'));
    // Resetting the areas clears the error count.
    ResetAreas();
    EXPECT_EQ(Spine_ErrorCount(), 0);
}

}  // namespace

}  // namespace spine_spine_error_hook_test
