#include "engine/builtins/file_registrar.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/script/builtin_registry.h"

namespace {

// The names and argument counts a registrar call added to the registry.
std::vector<std::pair<std::string, int32_t>> AddedBy(void (*registrar)()) {
    const int32_t before = Function_Count();
    registrar();
    std::vector<std::pair<std::string, int32_t>> out;
    for (int32_t i = before; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(i, &entry, &fn, &argc);
        out.emplace_back(entry->name, argc);
    }
    return out;
}

TEST(FileRegistrarTest, TheHttpBuiltinsComeBetweenTheIniAndJsonFamilies) {
    const auto added = AddedBy(InitFileFunctions);
    EXPECT_EQ(added.size(), 75u);
    const std::vector<std::pair<std::string, int32_t>> expected = {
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
    const std::vector<std::pair<std::string, int32_t>> tail(added.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                                             added.end());
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(added.front(), (std::pair<std::string, int32_t>{"file_bin_open", 2}));
}

}  // namespace
