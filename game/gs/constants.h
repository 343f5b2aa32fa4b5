// The engine's named constants for game code, k::c_red, k::vk_space and the
// like: their values come from the engine's own constant list at compile
// time, so a name that the engine does not define does not compile. Add a
// name here when the game needs it.
#pragma once

#include <string_view>

namespace gs {

// One entry of the engine's constant list, a name and its value. The name is a string_view so that
// consteval lookups can compare it. Entries come from constant_list.def through the macros below:
// CONSTANT, CONSTANT_V2 and CONSTANT_NOSTEAM produce entries, while CONSTANT_V1 expands to
// nothing, so names that exist only for major version 1 are absent and cannot be looked up.
struct EngineConstant {
    // The text of the macro's name argument, compared exactly, case included, against the names
    // asked for.
    std::string_view name;
    // Every constant is held as a double, the form game code uses for numbers.
    double value;
};

// The engine's list in registration order; a name listed twice keeps its
// first value.
inline constexpr EngineConstant kEngineConstants[] = {
#define CONSTANT(name, value) {#name, value},
#define CONSTANT_V2(name, value) {#name, value},
#define CONSTANT_V1(name, value)
#define CONSTANT_NOSTEAM(name, value) {#name, value},
#include "engine/script/constant_list.def"
#undef CONSTANT
#undef CONSTANT_V2
#undef CONSTANT_V1
#undef CONSTANT_NOSTEAM
};

// The value of a constant of the list (games of major version 2); a name
// not in it stops the compile.
consteval double EngineConstantValue(std::string_view name) {
    // A linear scan in registration order, run only at compile time; because it returns on the
    // first match, a name registered twice resolves to its first value.
    for (const EngineConstant& c : kEngineConstants)
        if (c.name == name) return c.value;
    // Reaching a throw in a consteval function is not a constant expression, so an unknown name
    // becomes a compile error and the string is never thrown at run time.
    throw "not an engine constant";
}

}  // namespace gs

namespace k {
// Each use defines a constant in namespace k named like the engine's constant, with #name turning
// the identifier into the lookup string. Because the initialiser is consteval, a misspelt or
// absent name fails the build at this line. The inline constexpr definition lets every translation
// unit that includes the header share one definition.
#define GS_K(name) inline constexpr double name = ::gs::EngineConstantValue(#name);
// Colours
    GS_K(c_aqua) GS_K(c_black) GS_K(c_blue) GS_K(c_dkgray) GS_K(c_fuchsia) GS_K(c_gray) GS_K(c_green) GS_K(c_lime)
    GS_K(c_ltgray) GS_K(c_maroon) GS_K(c_navy) GS_K(c_olive) GS_K(c_purple) GS_K(c_red) GS_K(c_silver) GS_K(c_teal)
    GS_K(c_white) GS_K(c_yellow) GS_K(c_orange)
// Blend modes
    GS_K(bm_normal) GS_K(bm_add) GS_K(bm_max) GS_K(bm_subtract) GS_K(bm_zero) GS_K(bm_one) GS_K(bm_src_color)
    GS_K(bm_src_colour) GS_K(bm_inv_src_color) GS_K(bm_inv_src_colour) GS_K(bm_src_alpha) GS_K(bm_inv_src_alpha)
    GS_K(bm_dest_alpha) GS_K(bm_inv_dest_alpha) GS_K(bm_dest_color) GS_K(bm_dest_colour) GS_K(bm_inv_dest_colour)
    GS_K(bm_src_alpha_sat)
// Text alignment and file attributes
    GS_K(fa_left) GS_K(fa_center) GS_K(fa_right) GS_K(fa_top) GS_K(fa_middle) GS_K(fa_bottom) GS_K(fa_readonly)
    GS_K(fa_hidden) GS_K(fa_sysfile) GS_K(fa_volumeid) GS_K(fa_directory) GS_K(fa_archive)
// Cursors
    GS_K(cr_default) GS_K(cr_none) GS_K(cr_handpoint)
// Mouse buttons
    GS_K(mb_any) GS_K(mb_none) GS_K(mb_left) GS_K(mb_right) GS_K(mb_middle)
// Virtual keys
    GS_K(vk_nokey) GS_K(vk_anykey) GS_K(vk_enter) GS_K(vk_return) GS_K(vk_shift) GS_K(vk_control) GS_K(vk_alt)
    GS_K(vk_escape) GS_K(vk_space) GS_K(vk_backspace) GS_K(vk_tab) GS_K(vk_pause) GS_K(vk_printscreen) GS_K(vk_left)
    GS_K(vk_right) GS_K(vk_up) GS_K(vk_down) GS_K(vk_home) GS_K(vk_end) GS_K(vk_delete) GS_K(vk_insert)
    GS_K(vk_pageup) GS_K(vk_pagedown) GS_K(vk_f1) GS_K(vk_f2) GS_K(vk_f3) GS_K(vk_f4) GS_K(vk_f5) GS_K(vk_f6)
    GS_K(vk_f7) GS_K(vk_f8) GS_K(vk_f9) GS_K(vk_f10) GS_K(vk_f11) GS_K(vk_f12) GS_K(vk_numpad0) GS_K(vk_numpad1)
    GS_K(vk_numpad2) GS_K(vk_numpad3) GS_K(vk_numpad4) GS_K(vk_numpad5) GS_K(vk_numpad6) GS_K(vk_numpad7)
    GS_K(vk_numpad8) GS_K(vk_numpad9) GS_K(vk_divide) GS_K(vk_multiply) GS_K(vk_subtract) GS_K(vk_add)
    GS_K(vk_decimal) GS_K(vk_lshift) GS_K(vk_lcontrol) GS_K(vk_lalt) GS_K(vk_rshift) GS_K(vk_rcontrol) GS_K(vk_ralt)
// Gamepad buttons and axes
    GS_K(gp_face1) GS_K(gp_face2) GS_K(gp_face3) GS_K(gp_face4) GS_K(gp_shoulderl) GS_K(gp_shoulderr)
    GS_K(gp_shoulderlb) GS_K(gp_shoulderrb) GS_K(gp_select) GS_K(gp_start) GS_K(gp_stickl) GS_K(gp_stickr)
    GS_K(gp_padu) GS_K(gp_padd) GS_K(gp_padl) GS_K(gp_padr) GS_K(gp_axislh) GS_K(gp_axislv) GS_K(gp_axisrh)
    GS_K(gp_axisrv)
// Event types and numbers
    GS_K(ev_create) GS_K(ev_destroy) GS_K(ev_clean_up) GS_K(ev_step) GS_K(ev_alarm) GS_K(ev_keyboard) GS_K(ev_mouse)
    GS_K(ev_collision) GS_K(ev_other) GS_K(ev_draw) GS_K(ev_keypress) GS_K(ev_keyrelease) GS_K(ev_trigger)
    GS_K(ev_cleanup) GS_K(ev_gesture) GS_K(ev_pre_create) GS_K(ev_left_button) GS_K(ev_right_button)
    GS_K(ev_middle_button) GS_K(ev_no_button) GS_K(ev_left_press) GS_K(ev_right_press) GS_K(ev_middle_press)
    GS_K(ev_left_release) GS_K(ev_right_release) GS_K(ev_middle_release) GS_K(ev_mouse_enter) GS_K(ev_mouse_leave)
    GS_K(ev_global_press) GS_K(ev_global_release) GS_K(ev_joystick1_left) GS_K(ev_joystick1_right)
    GS_K(ev_joystick1_up) GS_K(ev_joystick1_down) GS_K(ev_joystick1_button1) GS_K(ev_joystick1_button2)
    GS_K(ev_joystick1_button3) GS_K(ev_joystick1_button4) GS_K(ev_joystick1_button5) GS_K(ev_joystick1_button6)
    GS_K(ev_joystick1_button7) GS_K(ev_joystick1_button8) GS_K(ev_joystick2_left) GS_K(ev_joystick2_right)
    GS_K(ev_joystick2_up) GS_K(ev_joystick2_down) GS_K(ev_joystick2_button1) GS_K(ev_joystick2_button2)
    GS_K(ev_joystick2_button3) GS_K(ev_joystick2_button4) GS_K(ev_joystick2_button5) GS_K(ev_joystick2_button6)
    GS_K(ev_joystick2_button7) GS_K(ev_joystick2_button8) GS_K(ev_global_left_button) GS_K(ev_global_right_button)
    GS_K(ev_global_middle_button) GS_K(ev_global_left_press) GS_K(ev_global_right_press) GS_K(ev_global_middle_press)
    GS_K(ev_global_left_release) GS_K(ev_global_right_release) GS_K(ev_global_middle_release) GS_K(ev_mouse_wheel_up)
    GS_K(ev_mouse_wheel_down) GS_K(ev_outside) GS_K(ev_boundary) GS_K(ev_game_start) GS_K(ev_game_end)
    GS_K(ev_room_start) GS_K(ev_room_end) GS_K(ev_no_more_lives) GS_K(ev_animation_end) GS_K(ev_end_of_path)
    GS_K(ev_no_more_health) GS_K(ev_user0) GS_K(ev_user1) GS_K(ev_user2) GS_K(ev_user3) GS_K(ev_user4) GS_K(ev_user5)
    GS_K(ev_user6) GS_K(ev_user7) GS_K(ev_user8) GS_K(ev_user9) GS_K(ev_user10) GS_K(ev_user11) GS_K(ev_user12)
    GS_K(ev_user13) GS_K(ev_user14) GS_K(ev_user15) GS_K(ev_close_button) GS_K(ev_step_normal) GS_K(ev_step_begin)
    GS_K(ev_step_end) GS_K(ev_gesture_tap) GS_K(ev_gesture_double_tap) GS_K(ev_gesture_drag_start)
    GS_K(ev_gesture_dragging) GS_K(ev_gesture_drag_end) GS_K(ev_gesture_flick) GS_K(ev_gesture_pinch_start)
    GS_K(ev_gesture_pinch_in) GS_K(ev_gesture_pinch_out) GS_K(ev_gesture_pinch_end) GS_K(ev_gesture_rotate_start)
    GS_K(ev_gesture_rotating) GS_K(ev_gesture_rotate_end) GS_K(ev_global_gesture_tap)
    GS_K(ev_global_gesture_double_tap) GS_K(ev_global_gesture_drag_start) GS_K(ev_global_gesture_dragging)
    GS_K(ev_global_gesture_drag_end) GS_K(ev_global_gesture_flick) GS_K(ev_global_gesture_pinch_start)
    GS_K(ev_global_gesture_pinch_in) GS_K(ev_global_gesture_pinch_out) GS_K(ev_global_gesture_pinch_end)
    GS_K(ev_global_gesture_rotate_start) GS_K(ev_global_gesture_rotating) GS_K(ev_global_gesture_rotate_end)
    GS_K(ev_async) GS_K(ev_dialog) GS_K(ev_gui) GS_K(ev_cloud) GS_K(ev_networking) GS_K(ev_steam) GS_K(ev_social)
    GS_K(ev_push_notification) GS_K(ev_save_load) GS_K(ev_audio_recording) GS_K(ev_audio_playback)
    GS_K(ev_system_event)
// Buffers
    GS_K(buffer_fixed) GS_K(buffer_grow) GS_K(buffer_wrap) GS_K(buffer_fast) GS_K(buffer_vbuffer) GS_K(buffer_u8)
    GS_K(buffer_s8) GS_K(buffer_u16) GS_K(buffer_s16) GS_K(buffer_u32) GS_K(buffer_s32) GS_K(buffer_f16)
    GS_K(buffer_f32) GS_K(buffer_f64) GS_K(buffer_bool) GS_K(buffer_string) GS_K(buffer_u64) GS_K(buffer_text)
    GS_K(buffer_seek_start) GS_K(buffer_seek_relative) GS_K(buffer_seek_end) GS_K(buffer_surface_copy)
// Primitive kinds
    GS_K(pr_pointlist) GS_K(pr_linelist) GS_K(pr_linestrip) GS_K(pr_trianglelist) GS_K(pr_trianglestrip)
    GS_K(pr_trianglefan)
#undef GS_K
}  // namespace k
