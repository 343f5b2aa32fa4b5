/*
 * Checks the graphics registrars by how the function registry changes when they run. One test
 * toggles the header's format2 flag to show that Init3DFunctions adds the gpu_ builtins and resets
 * the draw colour to opaque white only for second-format games. Others check InitGraphicsFunctions
 * against an ordered table of names and argument counts by registry id. They also check that every
 * name spelt with "colour" has a "color" twin bound to the same function and argument count. The
 * fixture's TearDown restores format2 and the draw alpha and colour, since these tests change
 * them.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/builtins/graphics_registrar.h"
#include "engine/draw/draw_builtins.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/graphics_core.h"
#include "engine/script/builtin_registry.h"
#include "tests/engine_fixture.h"
#include "tests/registered_builtins.h"

namespace builtins_graphics_registrar_test {

namespace {

// The names a registrar call added to the registry.
template <typename F>
std::vector<std::string> NamesAddedBy(F&& registrar) {
    // Keeps only the names, in order, from the entries the registrar call added to the registry.
    return test_support::NamesOf(test_support::AddedBy(registrar));
}

// Linear search over the name list; a missing name returns false.
bool Holds(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
        if (n == name) return true;
    return false;
}

class RegistrarTest : public EngineTest {
protected:
    // Init3DFunctions changes the draw colour, so both the draw state and the format flag are put
    // back before the base teardown. Later tests then start from alpha 1 and colour 0.
    void TearDown() override {
        Header_StateForLoad().format2 = false;
        Draw_SetAlpha(1.0f);
        Draw_SetColour(0);
        EngineTest::TearDown();
    }
};

// The colour is set to 0x123456 before registering with format2 off. Reading it back as 0xFF123456
// shows the registrar left it alone, with alpha 1.0 filling the top byte.
TEST_F(RegistrarTest, TheGpuFamilyIsThereOnlyForGamesOfTheSecondFormat) {
    Header_StateForLoad().format2 = false;
    Draw_SetAlpha(1.0f);
    Draw_SetColour(0x123456);
    // rfind with a start position of 0 can only match at the front, so a result other than 0 means
    // the name does not begin with gpu_.
    for (const std::string& name : NamesAddedBy(Init3DFunctions)) EXPECT_NE(name.rfind("gpu_", 0), 0u) << name;
    EXPECT_EQ(Draw_GetColour(), 0xFF123456u);

    Header_StateForLoad().format2 = true;
    const std::vector<std::string> names = NamesAddedBy(Init3DFunctions);
    for (const char* name : {"gpu_set_blendenable", "gpu_set_alphatestenable", "gpu_set_blendmode", "gpu_get_state",
                             "gpu_set_tex_filter_ext", "gpu_get_texrepeat", "gpu_set_colourwriteenable"})
        EXPECT_TRUE(Holds(names, name)) << name;
    // With format2 on, the same call replaces the earlier colour with 0xFFFFFFFF, so the reset
    // depends on the flag rather than on the colour already set.
    EXPECT_EQ(Draw_GetColour(), 0xFFFFFFFFu) << "second-format games start drawing in opaque white";
}

// Spot-checks names from several families, including both spellings of the vertex colour builtins.
TEST_F(RegistrarTest, TheGraphicsFamiliesAreRegisteredWithTheirColorSpellings) {
    const std::vector<std::string> names = NamesAddedBy(InitGraphicsFunctions);
    for (const char* name : {"draw_primitive_begin_texture", "draw_vertex_texture_colour", "draw_vertex_texture_color",
                             "draw_vertex_colour", "draw_vertex_color", "texture_exists", "surface_create",
                             "surface_copy_part", "texture_global_scale", "texture_get_uvs"})
        EXPECT_TRUE(Holds(names, name)) << name;
    // draw_surface_general must be findable by name and must take 15 arguments, the same count the
    // ordered table gives it.
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("draw_surface_general", &id));
    EXPECT_EQ(Function_GetArgCount(id), 15);
}

// The graphics builtins in their registration order with their argument
// counts: display, window, draw state and colour, 2D primitives, the 2D
// builder, resource textures and texture_*, text, sprite and background
// drawing, tiles, surfaces, the corner id, skeletons, the texture scale.
struct NameAndCount {
    const char* name;
    int32_t argc;
};
// The graphics builtins in the exact order InitGraphicsFunctions registers them, each with its
// argument count. Adding, removing or reordering a registration means changing this table in the
// same place, and changing the 325 checked below. A mismatch is reported at the first differing
// index and shifts every later entry.
const NameAndCount kGraphicsBuiltins[] = {
        {"display_get_width", 0}, {"display_get_height", 0}, {"display_get_colordepth", 0},
        {"display_get_frequency", 0}, {"display_get_orientation", 0}, {"display_set_size", 2},
        {"display_set_colordepth", 1}, {"display_set_frequency", 1}, {"display_set_all", 4}, {"display_test_all", 4},
        {"display_reset", 2}, {"display_mouse_get_x", 0}, {"display_mouse_get_y", 0}, {"display_mouse_set", 2},
        {"draw_enable_drawevent", 1}, {"display_get_windows_vertex_buffer_method", 0},
        {"display_get_windows_alternate_sync", 0}, {"display_set_windows_vertex_buffer_method", 1},
        {"display_set_ui_visibility", 1}, {"display_set_windows_alternate_sync", 1},
        {"display_set_timing_method", 1}, {"display_get_timing_method", 0}, {"display_set_sleep_margin", 1},
        {"display_get_sleep_margin", 0}, {"draw_enable_swf_aa", 1}, {"draw_set_swf_aa_level", 1},
        {"draw_get_swf_aa_level", 0}, {"window_set_visible", 1}, {"window_get_visible", 0},
        {"window_set_fullscreen", 1}, {"window_get_fullscreen", 0}, {"window_set_showborder", 1},
        {"window_set_showicons", 1}, {"window_set_stayontop", 1}, {"window_set_sizeable", 1},
        {"window_get_showborder", 0}, {"window_get_showicons", 0}, {"window_get_stayontop", 0},
        {"window_get_sizeable", 0}, {"window_set_caption", 1}, {"window_get_caption", 0}, {"window_set_cursor", 1},
        {"window_get_cursor", 0}, {"window_set_color", 1}, {"window_set_colour", 1}, {"window_get_color", 0},
        {"window_get_colour", 0}, {"window_set_min_width", 1}, {"window_set_max_width", 1},
        {"window_set_min_height", 1}, {"window_set_max_height", 1}, {"window_set_position", 2},
        {"window_set_size", 2}, {"window_set_rectangle", 4}, {"window_center", 0}, {"window_default", 0},
        {"window_get_x", 0}, {"window_get_y", 0}, {"window_get_width", 0}, {"window_get_height", 0},
        {"window_get_visible_rects", 4}, {"window_mouse_get_x", 0}, {"window_mouse_get_y", 0},
        {"window_mouse_set", 2}, {"window_view_mouse_get_x", 1}, {"window_view_mouse_get_y", 1},
        {"window_view_mouse_set", 3}, {"window_views_mouse_get_x", 0}, {"window_views_mouse_get_y", 0},
        {"window_views_mouse_set", 2}, {"screen_save", 1}, {"screen_save_part", 5}, {"draw_set_colour", 1},
        {"draw_set_color", 1}, {"draw_set_alpha", 1}, {"draw_get_colour", 0}, {"draw_get_color", 0},
        {"draw_get_alpha", 0}, {"make_colour_rgb", 3}, {"make_color_rgb", 3}, {"make_colour", 3}, {"make_color", 3},
        {"make_colour_hsv", 3}, {"make_color_hsv", 3}, {"colour_get_red", 1}, {"color_get_red", 1},
        {"colour_get_green", 1}, {"color_get_green", 1}, {"colour_get_blue", 1}, {"color_get_blue", 1},
        {"colour_get_hue", 1}, {"color_get_hue", 1}, {"colour_get_saturation", 1}, {"color_get_saturation", 1},
        {"colour_get_value", 1}, {"color_get_value", 1}, {"merge_colour", 3}, {"merge_color", 3},
        {"draw_set_blend_mode", 1}, {"draw_set_blend_mode_ext", 2}, {"draw_set_colour_write_enable", 4},
        {"draw_set_color_write_enable", 4}, {"draw_set_alpha_test", 1}, {"draw_get_alpha_test", 0},
        {"draw_set_alpha_test_ref_value", 1}, {"draw_get_alpha_test_ref_value", 0}, {"draw_clear", 1},
        {"draw_clear_alpha", 2}, {"draw_getpixel", 2}, {"draw_getpixel_ext", 2}, {"draw_point", 2},
        {"draw_point_colour", 3}, {"draw_point_color", 3}, {"draw_line", 4}, {"draw_line_width", 5},
        {"draw_line_colour", 6}, {"draw_line_color", 6}, {"draw_line_width_colour", 7}, {"draw_line_width_color", 7},
        {"draw_rectangle", 5}, {"draw_rectangle_colour", 9}, {"draw_rectangle_color", 9}, {"draw_roundrect", 5},
        {"draw_roundrect_ext", 7}, {"draw_roundrect_colour", 7}, {"draw_roundrect_color", 7},
        {"draw_roundrect_colour_ext", 9}, {"draw_roundrect_color_ext", 9}, {"draw_triangle", 7},
        {"draw_triangle_colour", 10}, {"draw_triangle_color", 10}, {"draw_circle", 4}, {"draw_circle_colour", 6},
        {"draw_circle_color", 6}, {"draw_ellipse", 5}, {"draw_ellipse_colour", 7}, {"draw_ellipse_color", 7},
        {"draw_arrow", 5}, {"draw_button", 5}, {"draw_healthbar", 11}, {"draw_path", 4},
        {"draw_set_circle_precision", 1}, {"draw_get_circle_precision", 0}, {"draw_primitive_begin", 1},
        {"draw_primitive_begin_texture", 2}, {"draw_vertex", 2}, {"draw_vertex_colour", 4}, {"draw_vertex_color", 4},
        {"draw_vertex_texture", 4}, {"draw_vertex_texture_colour", 6}, {"draw_vertex_texture_color", 6},
        {"draw_primitive_end", 0}, {"sprite_get_texture", 2}, {"sprite_get_uvs", 2}, {"background_get_texture", 1},
        {"background_get_uvs", 2}, {"font_get_texture", 1}, {"font_get_uvs", 2}, {"texture_exists", 1},
        {"texture_get_width", 1}, {"texture_get_height", 1}, {"texture_set_interpolation", 1},
        {"texture_set_interpolation_ext", 2}, {"texture_set_repeat", 1}, {"texture_set_repeat_ext", 2},
        {"texture_set_blending", 1}, {"texture_preload", 1}, {"texture_set_priority", 2}, {"draw_set_font", 1},
        {"draw_get_font", 0}, {"draw_set_halign", 1}, {"draw_get_halign", 0}, {"draw_set_valign", 1},
        {"draw_get_valign", 0}, {"string_width", 1}, {"string_height", 1}, {"string_width_ext", 3},
        {"string_height_ext", 3}, {"draw_text", 3}, {"draw_text_ext", 5}, {"draw_text_transformed", 6},
        {"draw_text_ext_transformed", 8}, {"draw_text_colour", 8}, {"draw_text_color", 8},
        {"draw_text_ext_colour", 10}, {"draw_text_ext_color", 10}, {"draw_text_transformed_colour", 11},
        {"draw_text_transformed_color", 11}, {"draw_text_ext_transformed_colour", 13},
        {"draw_text_ext_transformed_color", 13}, {"draw_self", 0}, {"draw_sprite", 4}, {"draw_sprite_ext", 9},
        {"draw_sprite_stretched", 6}, {"draw_sprite_stretched_ext", 8}, {"draw_sprite_part", 8},
        {"draw_sprite_part_ext", 12}, {"draw_sprite_general", 16}, {"draw_sprite_tiled", 4},
        {"draw_sprite_tiled_ext", 8}, {"draw_sprite_pos", 11}, {"collision_shape", 9}, {"draw_shape", 11},
        {"draw_shape_string", 10}, {"draw_background", 3}, {"draw_background_ext", 8},
        {"draw_background_stretched", 5}, {"draw_background_stretched_ext", 7}, {"draw_background_part", 7},
        {"draw_background_part_ext", 11}, {"draw_background_general", 15}, {"draw_background_tiled", 3},
        {"draw_background_tiled_ext", 7}, {"tile_get_x", 1}, {"tile_get_y", 1}, {"tile_get_left", 1},
        {"tile_get_top", 1}, {"tile_get_width", 1}, {"tile_get_height", 1}, {"tile_get_depth", 1},
        {"tile_get_visible", 1}, {"tile_get_xscale", 1}, {"tile_get_yscale", 1}, {"tile_get_blend", 1},
        {"tile_get_alpha", 1}, {"tile_get_background", 1}, {"tile_set_visible", 2}, {"tile_set_background", 2},
        {"tile_set_region", 5}, {"tile_set_position", 3}, {"tile_set_depth", 2}, {"tile_set_scale", 3},
        {"tile_set_blend", 2}, {"tile_set_alpha", 2}, {"tile_get_count", 0}, {"tile_get_id", 1}, {"tile_get_ids", 0},
        {"tile_get_ids_at_depth", 1}, {"tile_add", 8}, {"tile_exists", 1}, {"tile_delete", 1},
        {"tile_layer_hide", 1}, {"tile_layer_show", 1}, {"tile_layer_delete", 1}, {"tile_layer_shift", 3},
        {"tile_layer_find", 3}, {"tile_layer_delete_at", 3}, {"tile_layer_depth", 2}, {"surface_create", 2},
        {"surface_create_special", 3}, {"surface_create_ext", 3}, {"surface_resize", 3}, {"surface_exists", 1},
        {"surface_free", 1}, {"surface_get_width", 1}, {"surface_get_height", 1}, {"surface_get_texture", 1},
        {"surface_set_target", 1}, {"surface_set_target_ext", 2}, {"surface_get_target", 0},
        {"surface_get_target_ext", 1}, {"surface_reset_target", 0}, {"surface_depth_disable", 1},
        {"surface_get_depth_disable", 0}, {"draw_surface", 3}, {"draw_surface_ext", 8}, {"draw_surface_part", 7},
        {"draw_surface_part_ext", 11}, {"draw_surface_general", 15}, {"draw_surface_stretched", 5},
        {"draw_surface_stretched_ext", 7}, {"draw_surface_tiled", 3}, {"draw_surface_tiled_ext", 7},
        {"surface_save", 2}, {"surface_save_part", 6}, {"surface_getpixel", 3}, {"surface_getpixel_ext", 3},
        {"surface_copy", 4}, {"surface_copy_part", 8}, {"shader_enable_corner_id", 1}, {"skeleton_animation_set", 1},
        {"skeleton_animation_get", 0}, {"skeleton_animation_get_ext", 1}, {"skeleton_animation_set_ext", 2},
        {"skeleton_animation_mix", 3}, {"skeleton_animation_clear", 1}, {"skeleton_animation_get_duration", 1},
        {"skeleton_animation_get_frames", 1}, {"skeleton_animation_get_frame", 1},
        {"skeleton_animation_set_frame", 2}, {"skeleton_skin_set", 1}, {"skeleton_skin_get", 0},
        {"skeleton_attachment_set", 2}, {"skeleton_attachment_get", 1}, {"skeleton_attachment_create", 8},
        {"skeleton_attachment_create_colour", 10}, {"skeleton_attachment_create_color", 10},
        {"skeleton_collision_draw_set", 1}, {"skeleton_bone_data_get", 2}, {"skeleton_bone_data_set", 2},
        {"skeleton_bone_state_get", 2}, {"skeleton_bone_state_set", 2}, {"skeleton_slot_colour_set", 3},
        {"skeleton_slot_color_set", 3}, {"skeleton_slot_colour_get", 1}, {"skeleton_slot_color_get", 1},
        {"skeleton_slot_alpha_get", 1}, {"skeleton_slot_data_instance", 1}, {"skeleton_get_minmax", 0},
        {"skeleton_get_num_bounds", 0}, {"skeleton_get_bounds", 1}, {"skeleton_find_slot", 3},
        {"skeleton_animation_list", 2}, {"skeleton_skin_list", 2}, {"skeleton_bone_list", 2},
        {"skeleton_slot_list", 2}, {"skeleton_slot_data", 2}, {"draw_skeleton", 11}, {"draw_skeleton_time", 11},
        {"draw_skeleton_instance", 11}, {"draw_skeleton_collision", 9}, {"draw_enable_skeleton_blendmodes", 1},
        {"draw_get_enable_skeleton_blendmodes", 0}, {"texture_global_scale", 1}, {"texture_get_uvs", 1},
};

// Registry ids given out during the call are consecutive from the count before it, so table entry
// i is checked against id before + i.
TEST_F(RegistrarTest, TheGraphicsTableListsEveryNameInOrderWithItsArgumentCount) {
    const int32_t before = Function_Count();
    InitGraphicsFunctions();
    const int32_t added = Function_Count() - before;
    // The registry count and the table size are both asserted to be 325 before comparing, so a
    // missing or extra registration fails here rather than indexing past the table.
    ASSERT_EQ(added, 325);
    ASSERT_EQ(std::size(kGraphicsBuiltins), 325u);
    for (int32_t i = 0; i < added; ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(before + i, &entry, &fn, &argc);
        EXPECT_STREQ(entry->name, kGraphicsBuiltins[i].name) << "entry " << i;
        EXPECT_EQ(argc, kGraphicsBuiltins[i].argc) << entry->name;
        // Every entry must come with a function, not just a name and count.
        EXPECT_NE(fn, nullptr) << entry->name;
    }
}

// For each newly added name containing "colour", the test looks among the same new entries for the
// name with "color" in its place. The twin must exist and carry the same function pointer and
// argument count. For example, draw_line_width_colour must pair with draw_line_width_color, with 7
// arguments and one function.
TEST_F(RegistrarTest, EveryColourNameIsAlsoRegisteredAsColorWithTheSameFunction) {
    const int32_t before = Function_Count();
    InitGraphicsFunctions();
    int colourNames = 0;
    for (int32_t i = before; i < Function_Count(); ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(i, &entry, &fn, &argc);
        std::string name = entry->name;
        // Only the first "colour" in a name is replaced. "colour" is six characters, which is the
        // length passed to replace below.
        const size_t at = name.find("colour");
        if (at == std::string::npos) continue;
        ++colourNames;
        name.replace(at, 6, "color");
        bool found = false;
        for (int32_t j = before; j < Function_Count() && !found; ++j) {
            BuiltinEntry* other = nullptr;
            BuiltinFunction otherFn = nullptr;
            int32_t otherArgc = 0;
            Function_GetEntry(j, &other, &otherFn, &otherArgc);
            if (name != other->name) continue;
            found = true;
            EXPECT_EQ(otherFn, fn) << name;
            EXPECT_EQ(otherArgc, argc) << name;
        }
        EXPECT_TRUE(found) << name;
    }
    // Requiring more than twenty colour names keeps the test from passing with nothing checked if
    // the registrar stopped adding these names.
    EXPECT_GT(colourNames, 20);
}

}  // namespace

}  // namespace builtins_graphics_registrar_test
