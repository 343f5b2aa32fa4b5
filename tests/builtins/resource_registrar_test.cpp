// The sound, font and path families of the resource registrar: their names
// and argument counts in the order of the builtin table, each registered
// once in the whole registry, and font_get_texture and font_get_uvs beside
// the other resource texture builtins.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/builtins/resource_registrar.h"
#include "engine/runner/gen8.h"
#include "engine/script/builtin_registry.h"
#include "tests/engine_fixture.h"
#include "tests/registered_builtins.h"

namespace builtins_resource_registrar_test {

namespace {

// One expected registry row: a builtin name and the argument count it is registered with.
struct Expected {
    const char* name;
    int32_t argc;
};

// The sound builtins, in the order they must appear next to each other in the registry.
const std::vector<Expected> kSounds = {
    {"sound_exists", 1}, {"sound_name", 1}, {"sound_get_name", 1}, {"sound_get_kind", 1},
    {"sound_get_preload", 1}, {"sound_discard", 1}, {"sound_restore", 1}, {"sound_add", 3},
    {"sound_replace", 4}, {"sound_delete", 1}, {"audio_delete", 1},
};

// The font builtins in registry order. font_get_texture and font_get_uvs are not in this list;
// they are checked separately beside the background builtins.
const std::vector<Expected> kFonts = {
    {"font_exists", 1}, {"font_name", 1}, {"font_get_name", 1}, {"font_get_fontname", 1}, {"font_get_size", 1},
    {"font_get_bold", 1}, {"font_get_italic", 1}, {"font_get_first", 1}, {"font_get_last", 1},
    {"font_add_enable_aa", 1}, {"font_add_get_enable_aa", 0}, {"font_set_dynamic_texture_size", 1},
    {"font_get_dynamic_texture_size", 0}, {"font_add", 6}, {"font_add_sprite", 4}, {"font_add_sprite_ext", 4},
    {"font_replace_sprite", 5}, {"font_replace_sprite_ext", 5}, {"font_delete", 1},
};

// The path builtins in registry order. The argument counts range from 0 for path_add to 5 for the
// point insert and change calls.
const std::vector<Expected> kPaths = {
    {"path_exists", 1}, {"path_name", 1}, {"path_get_name", 1}, {"path_get_length", 1}, {"path_get_time", 2},
    {"path_get_kind", 1}, {"path_get_closed", 1}, {"path_get_precision", 1}, {"path_get_number", 1},
    {"path_get_point_x", 2}, {"path_get_point_y", 2}, {"path_get_point_speed", 2}, {"path_get_x", 2},
    {"path_get_y", 2}, {"path_get_speed", 2}, {"path_set_kind", 2}, {"path_set_closed", 2},
    {"path_set_precision", 2}, {"path_add", 0}, {"path_duplicate", 1}, {"path_assign", 2}, {"path_append", 2},
    {"path_delete", 1}, {"path_add_point", 4}, {"path_insert_point", 5}, {"path_change_point", 5},
    {"path_delete_point", 2}, {"path_clear_points", 1}, {"path_reverse", 1}, {"path_mirror", 1},
    {"path_flip", 1}, {"path_rotate", 2}, {"path_rescale", 3}, {"path_shift", 3},
};

// No state beyond the engine fixture; each test clears the registry itself before registering.
class ResourceRegistrarTest : public EngineTest {
protected:
};

// Only the resource registrar runs on an empty registry. Each family is found by its first name
// and must continue row for row from that point.
TEST_F(ResourceRegistrarTest, EachFamilyInTheOrderOfTheTable) {
    Function_FreeAll();
    InitResourceFunctions();
    // A snapshot of name and argument-count pairs, taken in registry order.
    const std::vector<test_support::NameCount> all = test_support::RegistryEntries();
    for (const std::vector<Expected>* family : {&kSounds, &kFonts, &kPaths}) {
        const std::string first = family->front().name;
        size_t at = 0;
        while (at < all.size() && all[at].name != first) ++at;
        // Fails when the first name is missing (at ends at all.size()) or when the family would
        // run past the end. For example, 11 sounds found at 95 of 100 entries gives 106 < 101,
        // which fails.
        ASSERT_LT(at + family->size(), all.size() + 1) << first;
        for (size_t i = 0; i < family->size(); ++i) {
            EXPECT_EQ(all[at + i].name, (*family)[i].name);
            EXPECT_EQ(all[at + i].count, (*family)[i].argc) << (*family)[i].name;
        }
    }
    // Sounds come before fonts, fonts before paths.
    int32_t sound = -1, font = -1, path = -1;
    // Registry ids grow in registration order, so comparing the ids of the three first names
    // checks the family order.
    ASSERT_TRUE(Function_Find("sound_exists", &sound));
    ASSERT_TRUE(Function_Find("font_exists", &font));
    ASSERT_TRUE(Function_Find("path_exists", &path));
    EXPECT_LT(sound, font);
    EXPECT_LT(font, path);
}

// Registers every builtin family, so a name repeated by another registrar would show up as a count
// above 1.
TEST_F(ResourceRegistrarTest, EveryNameIsRegisteredOnceInTheWholeRegistry) {
    Function_FreeAll();
    Builtins_RegisterAll();
    std::map<std::string, int> seen;
    // operator[] creates a zero count for a name that is absent, so a missing builtin fails the
    // check for 1 just as a duplicate does.
    for (const test_support::NameCount& e : test_support::RegistryEntries()) ++seen[e.name];
    for (const std::vector<Expected>* family : {&kSounds, &kFonts, &kPaths})
        for (const Expected& e : *family) EXPECT_EQ(seen[e.name], 1) << e.name;
    // These two font builtins are registered outside the font family, yet each must still appear
    // exactly once.
    for (const char* name : {"font_get_texture", "font_get_uvs"}) EXPECT_EQ(seen[name], 1) << name;
    int32_t background = -1, texture = -1, uvs = -1;
    ASSERT_TRUE(Function_Find("background_get_uvs", &background));
    ASSERT_TRUE(Function_Find("font_get_texture", &texture));
    ASSERT_TRUE(Function_Find("font_get_uvs", &uvs));
    // Both must sit directly after background_get_uvs, as the next two ids.
    EXPECT_EQ(texture, background + 1);
    EXPECT_EQ(uvs, background + 2);
    EXPECT_EQ(Function_GetArgCount(texture), 1);
    EXPECT_EQ(Function_GetArgCount(uvs), 2);
}

}  // namespace

}  // namespace builtins_resource_registrar_test
