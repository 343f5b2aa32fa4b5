/*
 * Checks what InitFileFunctions adds to the builtin registry, as name and argument-count pairs in
 * registration order. The test expects 75 entries, the fixed list of eleven at the end, and
 * file_bin_open with two arguments first. The HTTP builtins must therefore sit between
 * ini_section_delete and the JSON, zip and CSV entries.
 */
#include "engine/builtins/file_registrar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/script/builtin_registry.h"
#include "tests/registered_builtins.h"

namespace builtins_file_registrar_test {

namespace {

using test_support::AddedBy;
using test_support::NameCount;

TEST(FileRegistrarTest, TheHttpBuiltinsComeBetweenTheIniAndJsonFamilies) {
    const auto added = AddedBy(InitFileFunctions);
    EXPECT_EQ(added.size(), 75u);
    const std::vector<NameCount> expected = {
        {"ini_section_delete", 1},
        {"http_post_string", 2},
        {"http_get", 1},
        {"http_get_file", 2},
        {"http_request", 4},
        {"http_get_request_crossorigin", 0},
        {"http_set_request_crossorigin", 1},
        {"json_encode", 1},
        {"json_decode", 1},
        {"zip_unzip", 2},
        {"load_csv", 1},
    };
    ASSERT_GE(added.size(), expected.size());
    // Takes the last expected.size() pairs; the ASSERT_GE above keeps this subtraction from
    // stepping before begin().
    const std::vector<NameCount> tail(added.end() - static_cast<std::ptrdiff_t>(expected.size()), added.end());
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(added.front(), (NameCount{"file_bin_open", 2}));
}

}  // namespace

}  // namespace builtins_file_registrar_test
