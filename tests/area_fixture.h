// The base fixture of an area's tests that link only that area and the
// areas beneath it: every test starts and ends with one reset pass through
// the lifecycle entries of those areas (engine/<area>/<area>_lifecycle.h),
// named bottom area first, e.g. AreaTest<Foundation_Lifecycle>.
#pragma once

#include <gtest/gtest.h>

#include "engine/foundation/lifecycle_entry.h"

template <LifecycleList (*... Lists)()>
class AreaTest : public ::testing::Test {
public:
    static void ResetAreas() {
        static const std::vector<const LifecycleEntry*> table = [] {
            const LifecycleList lists[] = {Lists()...};
            return Lifecycle_Compose(lists, static_cast<int32_t>(sizeof...(Lists)));
        }();
        Lifecycle_ResetEntries(table);
    }

protected:
    void SetUp() override { ResetAreas(); }
    void TearDown() override { ResetAreas(); }
};
