// Every sprite resource builtin and background prefetch builtin is in the
// whole registry once, under whichever header and format the game has.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/foundation/game_header.h"
#include "engine/runner/gen8.h"
#include "engine/script/builtin_registry.h"
#include "tests/registered_builtins.h"

namespace runner_sprite_registration_test {

namespace {

// The registry is rebuilt for each combination of header form value (700 or 800) and version 2
// flag. Every listed name must appear exactly once each time. Three builtins depend on the header:
// sprite_get_speed only with version 2, sprite_save_strip only from form 800, and sprite_add_alpha
// only below 800.
TEST(SpriteRegistrationTest, EachSpriteResourceBuiltinIsRegisteredOnce) {
    const char* names[] = {
        "sprite_exists", "sprite_name", "sprite_get_name", "sprite_get_number", "sprite_get_width",
        "sprite_get_bbox_bottom", "sprite_get_precise", "sprite_collision_mask", "sprite_set_cache_size",
        "sprite_set_cache_size_ext", "font_set_cache_size", "sprite_get_tpe", "sprite_set_offset",
        "sprite_set_alpha_from_sprite", "sprite_add", "sprite_create_from_screen", "sprite_add_from_surface",
        "sprite_replace", "sprite_delete", "sprite_duplicate", "sprite_assign", "sprite_merge", "sprite_save",
        "sprite_prefetch", "sprite_prefetch_multi", "sprite_flush", "sprite_flush_multi", "background_prefetch",
        "background_prefetch_multi", "background_flush", "background_flush_multi"};
    for (int form : {700, 800}) {
        for (bool version2 : {false, true}) {
            SCOPED_TRACE(testing::Message() << "header " << form << (version2 ? " version 2" : ""));
            Header_StateForLoad().formValue = form;
            Header_StateForLoad().format2 = version2;
            Function_FreeAll();
            Builtins_RegisterAll();
            std::map<std::string, int> count;
            for (const test_support::NameCount& e : test_support::RegistryEntries()) ++count[e.name];
            for (const char* name : names) EXPECT_EQ(count[name], 1) << name;
            EXPECT_EQ(count["sprite_get_speed"], version2 ? 1 : 0);
            EXPECT_EQ(count["sprite_save_strip"], form < 800 ? 0 : 1);
            EXPECT_EQ(count["sprite_add_alpha"], form < 800 ? 1 : 0);
        }
    }
    // Puts the header back to form 800 without version 2 and empties the registry, so later tests
    // do not see the last combination.
    Header_StateForLoad().formValue = 800;
    Header_StateForLoad().format2 = false;
    Function_FreeAll();
}

}  // namespace

}  // namespace runner_sprite_registration_test
