/*
 * Checks the script constant table: which built-in names Code_Constant_RegisterBuiltins adds for
 * each pair of version2 and steam flags, and with what real values. It also checks exact and
 * case-insensitive lookup, the order in which resource names and constants are searched, and the
 * trimming and name checks of Code_Constant_Define. kBuiltins and the When conditions drive the
 * first test through the Registered helper. The Constants fixture sends the message dialog to
 * RecordMessage, so a refused Define can be counted through g_Messages.
 */
#include "engine/script/constants.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/show_message.h"
#include "engine/instance/object.h"
#include "engine/room/room.h"
#include "engine/script/script_value.h"
#include "engine/instance/timeline.h"
#include "tests/engine_fixture.h"

namespace script_constants_test {

namespace {

// Each condition says for which flag pair passed to Code_Constant_RegisterBuiltins an entry must
// exist. For example, NoSteam rows such as dll_cdecl are expected in both runs with steam false
// and must be missing in both runs with steam true.
enum When { Always, V2Only, V1Only, NoSteam };

// One row of kBuiltins: the name scripts use, the real value a lookup must return, and the
// condition under which it is registered.
struct Expected {
    const char* name;
    // Compared with EXPECT_EQ, so the stored double must match exactly, not only approximately.
    double value;
    When when;
};

// Every built-in constant with its value and the condition under which it
// is registered.
const Expected kBuiltins[] = {
    {"self", -1, Always},
    {"other", -2, Always},
    {"all", -3, Always},
    {"noone", -4, Always},
    {"global", -5, Always},
    {"local", -7, Always},
    {"true", 1, Always},
    {"false", 0, Always},
    {"pi", 3.1415927410125732, Always},
    {"pr_pointlist", 1, Always},
    {"pr_linelist", 2, Always},
    {"pr_linestrip", 3, Always},
    {"pr_trianglelist", 4, Always},
    {"pr_trianglestrip", 5, Always},
    {"pr_trianglefan", 6, Always},
    {"c_aqua", 16776960, Always},
    {"c_black", 0, Always},
    {"c_blue", 16711680, Always},
    {"c_dkgray", 4210752, Always},
    {"c_fuchsia", 16711935, Always},
    {"c_gray", 8421504, Always},
    {"c_green", 32768, Always},
    {"c_lime", 65280, Always},
    {"c_ltgray", 12632256, Always},
    {"c_maroon", 128, Always},
    {"c_navy", 8388608, Always},
    {"c_olive", 32896, Always},
    {"c_purple", 8388736, Always},
    {"c_red", 255, Always},
    {"c_silver", 12632256, Always},
    {"c_teal", 8421376, Always},
    {"c_white", 16777215, Always},
    {"c_yellow", 65535, Always},
    {"c_orange", 4235519, Always},
    {"bm_normal", 0, Always},
    {"bm_add", 1, Always},
    {"bm_max", 2, Always},
    {"bm_subtract", 3, Always},
    {"bm_zero", 1, Always},
    {"bm_one", 2, Always},
    {"bm_src_color", 3, Always},
    {"bm_src_colour", 3, Always},
    {"bm_inv_src_color", 4, Always},
    {"bm_inv_src_colour", 4, Always},
    {"bm_src_alpha", 5, Always},
    {"bm_inv_src_alpha", 6, Always},
    {"bm_dest_alpha", 7, Always},
    {"bm_inv_dest_alpha", 8, Always},
    {"bm_dest_color", 9, Always},
    {"bm_dest_colour", 9, Always},
    {"bm_inv_dest_colour", 10, Always},
    {"bm_src_alpha_sat", 11, Always},
    {"tf_point", 0, V2Only},
    {"tf_linear", 1, V2Only},
    {"tf_anisotropic", 2, V2Only},
    {"mip_off", 0, V2Only},
    {"mip_on", 1, V2Only},
    {"mip_markedonly", 2, V2Only},
    {"audio_falloff_none", 0, Always},
    {"audio_falloff_inverse_distance", 1, Always},
    {"audio_falloff_inverse_distance_clamped", 2, Always},
    {"audio_falloff_linear_distance", 3, Always},
    {"audio_falloff_linear_distance_clamped", 4, Always},
    {"audio_falloff_exponent_distance", 5, Always},
    {"audio_falloff_exponent_distance_clamped", 6, Always},
    {"audio_old_system", 0, Always},
    {"audio_new_system", 1, Always},
    {"audio_mono", 0, Always},
    {"audio_stereo", 1, Always},
    {"audio_3d", 2, Always},
    {"fa_left", 0, Always},
    {"fa_center", 1, Always},
    {"fa_right", 2, Always},
    {"fa_top", 0, Always},
    {"fa_middle", 1, Always},
    {"fa_bottom", 2, Always},
    {"mb_any", -1, Always},
    {"mb_none", 0, Always},
    {"mb_left", 1, Always},
    {"mb_right", 2, Always},
    {"mb_middle", 3, Always},
    {"vk_nokey", 0, Always},
    {"vk_anykey", 1, Always},
    {"vk_enter", 13, Always},
    {"vk_return", 13, Always},
    {"vk_shift", 16, Always},
    {"vk_control", 17, Always},
    {"vk_alt", 18, Always},
    {"vk_escape", 27, Always},
    {"vk_space", 32, Always},
    {"vk_backspace", 8, Always},
    {"vk_tab", 9, Always},
    {"vk_pause", 19, Always},
    {"vk_printscreen", 44, Always},
    {"vk_left", 37, Always},
    {"vk_right", 39, Always},
    {"vk_up", 38, Always},
    {"vk_down", 40, Always},
    {"vk_home", 36, Always},
    {"vk_end", 35, Always},
    {"vk_delete", 46, Always},
    {"vk_insert", 45, Always},
    {"vk_pageup", 33, Always},
    {"vk_pagedown", 34, Always},
    {"vk_f1", 112, Always},
    {"vk_f2", 113, Always},
    {"vk_f3", 114, Always},
    {"vk_f4", 115, Always},
    {"vk_f5", 116, Always},
    {"vk_f6", 117, Always},
    {"vk_f7", 118, Always},
    {"vk_f8", 119, Always},
    {"vk_f9", 120, Always},
    {"vk_f10", 121, Always},
    {"vk_f11", 128, Always},
    {"vk_f12", 129, Always},
    {"vk_numpad0", 96, Always},
    {"vk_numpad1", 97, Always},
    {"vk_numpad2", 98, Always},
    {"vk_numpad3", 99, Always},
    {"vk_numpad4", 100, Always},
    {"vk_numpad5", 101, Always},
    {"vk_numpad6", 102, Always},
    {"vk_numpad7", 103, Always},
    {"vk_numpad8", 104, Always},
    {"vk_numpad9", 105, Always},
    {"vk_divide", 111, Always},
    {"vk_multiply", 106, Always},
    {"vk_subtract", 109, Always},
    {"vk_add", 107, Always},
    {"vk_decimal", 110, Always},
    {"vk_lshift", 160, Always},
    {"vk_lcontrol", 162, Always},
    {"vk_lalt", 164, Always},
    {"vk_rshift", 161, Always},
    {"vk_rcontrol", 163, Always},
    {"vk_ralt", 165, Always},
    {"gp_face1", 32769, Always},
    {"gp_face2", 32770, Always},
    {"gp_face3", 32771, Always},
    {"gp_face4", 32772, Always},
    {"gp_shoulderl", 32773, Always},
    {"gp_shoulderr", 32774, Always},
    {"gp_shoulderlb", 32775, Always},
    {"gp_shoulderrb", 32776, Always},
    {"gp_select", 32777, Always},
    {"gp_start", 32778, Always},
    {"gp_stickl", 32779, Always},
    {"gp_stickr", 32780, Always},
    {"gp_padu", 32781, Always},
    {"gp_padd", 32782, Always},
    {"gp_padl", 32783, Always},
    {"gp_padr", 32784, Always},
    {"gp_axislh", 32785, Always},
    {"gp_axislv", 32786, Always},
    {"gp_axisrh", 32787, Always},
    {"gp_axisrv", 32788, Always},
    {"ev_create", 0, Always},
    {"ev_destroy", 1, Always},
    {"ev_clean_up", 12, Always},
    {"ev_step", 3, Always},
    {"ev_alarm", 2, Always},
    {"ev_keyboard", 5, Always},
    {"ev_mouse", 6, Always},
    {"ev_collision", 4, Always},
    {"ev_other", 7, Always},
    {"ev_draw", 8, Always},
    {"ev_keypress", 9, Always},
    {"ev_keyrelease", 10, Always},
    {"ev_trigger", 11, Always},
    {"ev_cleanup", 12, V2Only},
    {"ev_gesture", 13, V2Only},
    {"ev_pre_create", 14, V2Only},
    {"ev_left_button", 0, Always},
    {"ev_right_button", 1, Always},
    {"ev_middle_button", 2, Always},
    {"ev_no_button", 3, Always},
    {"ev_left_press", 4, Always},
    {"ev_right_press", 5, Always},
    {"ev_middle_press", 6, Always},
    {"ev_left_release", 7, Always},
    {"ev_right_release", 8, Always},
    {"ev_middle_release", 9, Always},
    {"ev_mouse_enter", 10, Always},
    {"ev_mouse_leave", 11, Always},
    {"ev_global_press", 12, Always},
    {"ev_global_release", 13, Always},
    {"ev_joystick1_left", 16, Always},
    {"ev_joystick1_right", 17, Always},
    {"ev_joystick1_up", 18, Always},
    {"ev_joystick1_down", 19, Always},
    {"ev_joystick1_button1", 21, Always},
    {"ev_joystick1_button2", 22, Always},
    {"ev_joystick1_button3", 23, Always},
    {"ev_joystick1_button4", 24, Always},
    {"ev_joystick1_button5", 25, Always},
    {"ev_joystick1_button6", 26, Always},
    {"ev_joystick1_button7", 27, Always},
    {"ev_joystick1_button8", 28, Always},
    {"ev_joystick2_left", 31, Always},
    {"ev_joystick2_right", 32, Always},
    {"ev_joystick2_up", 33, Always},
    {"ev_joystick2_down", 34, Always},
    {"ev_joystick2_button1", 36, Always},
    {"ev_joystick2_button2", 37, Always},
    {"ev_joystick2_button3", 38, Always},
    {"ev_joystick2_button4", 39, Always},
    {"ev_joystick2_button5", 40, Always},
    {"ev_joystick2_button6", 41, Always},
    {"ev_joystick2_button7", 42, Always},
    {"ev_joystick2_button8", 43, Always},
    {"ev_global_left_button", 50, Always},
    {"ev_global_right_button", 51, Always},
    {"ev_global_middle_button", 52, Always},
    {"ev_global_left_press", 53, Always},
    {"ev_global_right_press", 54, Always},
    {"ev_global_middle_press", 55, Always},
    {"ev_global_left_release", 56, Always},
    {"ev_global_right_release", 57, Always},
    {"ev_global_middle_release", 58, Always},
    {"ev_mouse_wheel_up", 60, Always},
    {"ev_mouse_wheel_down", 61, Always},
    {"ev_outside", 0, Always},
    {"ev_boundary", 1, Always},
    {"ev_game_start", 2, Always},
    {"ev_game_end", 3, Always},
    {"ev_room_start", 4, Always},
    {"ev_room_end", 5, Always},
    {"ev_no_more_lives", 6, Always},
    {"ev_animation_end", 7, Always},
    {"ev_end_of_path", 8, Always},
    {"ev_no_more_health", 9, Always},
    {"ev_user0", 10, Always},
    {"ev_user1", 11, Always},
    {"ev_user2", 12, Always},
    {"ev_user3", 13, Always},
    {"ev_user4", 14, Always},
    {"ev_user5", 15, Always},
    {"ev_user6", 16, Always},
    {"ev_user7", 17, Always},
    {"ev_user8", 18, Always},
    {"ev_user9", 19, Always},
    {"ev_user10", 20, Always},
    {"ev_user11", 21, Always},
    {"ev_user12", 22, Always},
    {"ev_user13", 23, Always},
    {"ev_user14", 24, Always},
    {"ev_user15", 25, Always},
    {"ev_close_button", 30, Always},
    {"ev_step_normal", 0, Always},
    {"ev_step_begin", 1, Always},
    {"ev_step_end", 2, Always},
    {"ev_gesture_tap", 0, V2Only},
    {"ev_gesture_double_tap", 1, V2Only},
    {"ev_gesture_drag_start", 2, V2Only},
    {"ev_gesture_dragging", 3, V2Only},
    {"ev_gesture_drag_end", 4, V2Only},
    {"ev_gesture_flick", 5, V2Only},
    {"ev_gesture_pinch_start", 6, V2Only},
    {"ev_gesture_pinch_in", 7, V2Only},
    {"ev_gesture_pinch_out", 8, V2Only},
    {"ev_gesture_pinch_end", 9, V2Only},
    {"ev_gesture_rotate_start", 10, V2Only},
    {"ev_gesture_rotating", 11, V2Only},
    {"ev_gesture_rotate_end", 12, V2Only},
    {"ev_global_gesture_tap", 64, V2Only},
    {"ev_global_gesture_double_tap", 65, V2Only},
    {"ev_global_gesture_drag_start", 66, V2Only},
    {"ev_global_gesture_dragging", 67, V2Only},
    {"ev_global_gesture_drag_end", 68, V2Only},
    {"ev_global_gesture_flick", 69, V2Only},
    {"ev_global_gesture_pinch_start", 70, V2Only},
    {"ev_global_gesture_pinch_in", 71, V2Only},
    {"ev_global_gesture_pinch_out", 72, V2Only},
    {"ev_global_gesture_pinch_end", 73, V2Only},
    {"ev_global_gesture_rotate_start", 74, V2Only},
    {"ev_global_gesture_rotating", 75, V2Only},
    {"ev_global_gesture_rotate_end", 76, V2Only},
    {"ev_async", 62, Always},
    {"ev_dialog", 63, Always},
    {"ev_gui", 64, Always},
    {"ev_cloud", 67, Always},
    {"ev_networking", 68, Always},
    {"ev_steam", 69, Always},
    {"ev_social", 70, Always},
    {"ev_push_notification", 71, Always},
    {"ev_save_load", 72, Always},
    {"ev_audio_recording", 73, Always},
    {"ev_audio_playback", 74, Always},
    {"ev_system_event", 75, Always},
    {"ty_real", 0, Always},
    {"ty_string", 1, Always},
    {"dll_cdecl", 0, NoSteam},
    {"dll_stdcall", 1, NoSteam},
    {"fa_readonly", 1, Always},
    {"fa_hidden", 2, Always},
    {"fa_sysfile", 4, Always},
    {"fa_volumeid", 8, Always},
    {"fa_directory", 16, Always},
    {"fa_archive", 32, Always},
    {"cr_default", 0, Always},
    {"cr_none", -1, Always},
    {"cr_arrow", -2, Always},
    {"cr_cross", -3, Always},
    {"cr_beam", -4, Always},
    {"cr_size_nesw", -6, Always},
    {"cr_size_ns", -7, Always},
    {"cr_size_nwse", -8, Always},
    {"cr_size_we", -9, Always},
    {"cr_uparrow", -10, Always},
    {"cr_hourglass", -11, Always},
    {"cr_drag", -12, Always},
    {"cr_nodrop", -13, Always},
    {"cr_hsplit", -14, Always},
    {"cr_vsplit", -15, Always},
    {"cr_multidrag", -16, Always},
    {"cr_sqlwait", -17, Always},
    {"cr_no", -18, Always},
    {"cr_appstart", -19, Always},
    {"cr_help", -20, Always},
    {"cr_handpoint", -21, Always},
    {"cr_size_all", -22, Always},
    {"pt_shape_pixel", 0, Always},
    {"pt_shape_disk", 1, Always},
    {"pt_shape_square", 2, Always},
    {"pt_shape_line", 3, Always},
    {"pt_shape_star", 4, Always},
    {"pt_shape_circle", 5, Always},
    {"pt_shape_ring", 6, Always},
    {"pt_shape_sphere", 7, Always},
    {"pt_shape_flare", 8, Always},
    {"pt_shape_spark", 9, Always},
    {"pt_shape_explosion", 10, Always},
    {"pt_shape_cloud", 11, Always},
    {"pt_shape_smoke", 12, Always},
    {"pt_shape_snow", 13, Always},
    {"ps_distr_linear", 0, Always},
    {"ps_distr_gaussian", 1, Always},
    {"ps_distr_invgaussian", 2, Always},
    {"ps_shape_rectangle", 0, Always},
    {"ps_shape_ellipse", 1, Always},
    {"ps_shape_diamond", 2, Always},
    {"ps_shape_line", 3, Always},
    {"ps_force_constant", 0, Always},
    {"ps_force_linear", 1, Always},
    {"ps_force_quadratic", 2, Always},
    {"ps_deflect_vertical", 0, Always},
    {"ps_deflect_horizontal", 1, Always},
    {"ps_change_all", 0, Always},
    {"ps_change_shape", 1, Always},
    {"ps_change_motion", 2, Always},
    {"ef_explosion", 0, Always},
    {"ef_ring", 1, Always},
    {"ef_ellipse", 2, Always},
    {"ef_firework", 3, Always},
    {"ef_smoke", 4, Always},
    {"ef_smokeup", 5, Always},
    {"ef_star", 6, Always},
    {"ef_spark", 7, Always},
    {"ef_flare", 8, Always},
    {"ef_cloud", 9, Always},
    {"ef_rain", 10, Always},
    {"ef_snow", 11, Always},
    {"display_landscape", 0, Always},
    {"display_portrait", 1, Always},
    {"display_landscape_flipped", 2, Always},
    {"display_portrait_flipped", 3, Always},
    {"os_unknown", -1, Always},
    {"os_win32", 0, Always},
    {"os_windows", 0, Always},
    {"os_macosx", 1, Always},
    {"os_psp", 2, V1Only},
    {"os_ios", 3, Always},
    {"os_android", 4, Always},
    {"os_symbian", 5, Always},
    {"os_linux", 6, Always},
    {"os_winphone", 7, Always},
    {"os_tizen", 8, Always},
    {"os_win8native", 9, Always},
    {"os_wiiu", 10, Always},
    {"os_3ds", 11, Always},
    {"os_psvita", 12, Always},
    {"os_bb10", 13, Always},
    {"os_ps4", 14, Always},
    {"os_xboxone", 15, Always},
    {"os_ps3", 16, Always},
    {"os_xbox360", 17, Always},
    {"os_uwp", 18, Always},
    {"os_tvos", 20, Always},
    {"phy_joint_anchor_1_x", 0, Always},
    {"phy_joint_anchor_1_y", 1, Always},
    {"phy_joint_anchor_2_x", 2, Always},
    {"phy_joint_anchor_2_y", 3, Always},
    {"phy_joint_reaction_force_x", 4, Always},
    {"phy_joint_reaction_force_y", 5, Always},
    {"phy_joint_reaction_torque", 6, Always},
    {"phy_joint_angle", 8, Always},
    {"phy_joint_motor_speed", 7, Always},
    {"phy_joint_motor_torque", 9, Always},
    {"phy_joint_max_motor_torque", 10, Always},
    {"phy_joint_translation", 11, Always},
    {"phy_joint_speed", 12, Always},
    {"phy_joint_motor_force", 13, Always},
    {"phy_joint_max_motor_force", 14, Always},
    {"phy_joint_length_1", 15, Always},
    {"phy_joint_length_2", 16, Always},
    {"phy_joint_damping_ratio", 17, Always},
    {"phy_joint_frequency", 18, Always},
    {"phy_debug_render_shapes", 1, Always},
    {"phy_debug_render_joints", 2, Always},
    {"phy_debug_render_coms", 4, Always},
    {"phy_debug_render_aabb", 8, Always},
    {"phy_debug_render_obb", 16, Always},
    {"phy_debug_render_core_shapes", 32, Always},
    {"phy_debug_render_collision_pairs", 64, Always},
    {"audio_falloff_none", 0, Always},
    {"audio_falloff_inverse_distance", 1, Always},
    {"audio_falloff_inverse_distance_clamped", 2, Always},
    {"audio_falloff_linear_distance", 3, Always},
    {"audio_falloff_linear_distance_clamped", 4, Always},
    {"audio_falloff_exponent_distance", 5, Always},
    {"audio_falloff_exponent_distance_clamped", 6, Always},
    {"audio_old_system", 0, Always},
    {"audio_new_system", 1, Always},
    {"audio_mono", 0, Always},
    {"audio_stereo", 1, Always},
    {"audio_3d", 2, Always},
    {"matrix_view", 0, Always},
    {"matrix_projection", 1, Always},
    {"matrix_world", 2, Always},
    {"ov_friends", 0, Always},
    {"ov_community", 1, Always},
    {"ov_players", 2, Always},
    {"ov_settings", 3, Always},
    {"ov_gamegroup", 4, Always},
    {"ov_achievements", 5, Always},
    {"lb_sort_none", 0, Always},
    {"lb_sort_ascending", 1, Always},
    {"lb_sort_descending", 2, Always},
    {"lb_disp_none", 0, Always},
    {"lb_disp_numeric", 1, Always},
    {"lb_disp_time_sec", 2, Always},
    {"lb_disp_time_ms", 3, Always},
    {"ugc_result_success", 1, Always},
    {"ugc_filetype_community", 0, Always},
    {"ugc_filetype_microtrans", 1, Always},
    {"ugc_visibility_public", 0, Always},
    {"ugc_visibility_friends_only", 1, Always},
    {"ugc_visibility_private", 2, Always},
    {"ugc_query_RankedByVote", 0, Always},
    {"ugc_query_RankedByPublicationDate", 1, Always},
    {"ugc_query_AcceptedForGameRankedByAcceptanceDate", 2, Always},
    {"ugc_query_RankedByTrend", 3, Always},
    {"ugc_query_FavoritedByFriendsRankedByPublicationDate", 4, Always},
    {"ugc_query_CreatedByFriendsRankedByPublicationDate", 5, Always},
    {"ugc_query_RankedByNumTimesReported", 6, Always},
    {"ugc_query_CreatedByFollowedUsersRankedByPublicationDate", 7, Always},
    {"ugc_query_NotYetRated", 8, Always},
    {"ugc_query_RankedByTotalVotesAsc", 9, Always},
    {"ugc_query_RankedByVotesUp", 10, Always},
    {"ugc_query_RankedByTextSearch", 11, Always},
    {"ugc_sortorder_CreationOrderDesc", 0, Always},
    {"ugc_sortorder_CreationOrderAsc", 1, Always},
    {"ugc_sortorder_TitleAsc", 2, Always},
    {"ugc_sortorder_LastUpdatedDesc", 3, Always},
    {"ugc_sortorder_SubscriptionDateDesc", 4, Always},
    {"ugc_sortorder_VoteScoreDesc", 5, Always},
    {"ugc_sortorder_ForModeration", 6, Always},
    {"ugc_list_Published", 0, Always},
    {"ugc_list_VotedOn", 1, Always},
    {"ugc_list_VotedUp", 2, Always},
    {"ugc_list_VotedDown", 3, Always},
    {"ugc_list_WillVoteLater", 4, Always},
    {"ugc_list_Favorited", 5, Always},
    {"ugc_list_Subscribed", 6, Always},
    {"ugc_list_UsedOrPlayed", 7, Always},
    {"ugc_list_Followed", 8, Always},
    {"ugc_match_Items", 0, Always},
    {"ugc_match_Items_Mtx", 1, Always},
    {"ugc_match_Items_ReadyToUse", 2, Always},
    {"ugc_match_Collections", 3, Always},
    {"ugc_match_Artwork", 4, Always},
    {"ugc_match_Videos", 5, Always},
    {"ugc_match_Screenshots", 6, Always},
    {"ugc_match_AllGuides", 7, Always},
    {"ugc_match_WebGuides", 8, Always},
    {"ugc_match_IntegratedGuides", 9, Always},
    {"ugc_match_UsableInGame", 10, Always},
    {"ugc_match_ControllerBindings", 11, Always},
    {"timezone_local", 0, Always},
    {"timezone_utc", 1, Always},
    {"buffer_fixed", 0, Always},
    {"buffer_grow", 1, Always},
    {"buffer_wrap", 2, Always},
    {"buffer_fast", 3, Always},
    {"buffer_vbuffer", 4, Always},
    {"buffer_u8", 1, Always},
    {"buffer_s8", 2, Always},
    {"buffer_u16", 3, Always},
    {"buffer_s16", 4, Always},
    {"buffer_u32", 5, Always},
    {"buffer_s32", 6, Always},
    {"buffer_f16", 7, Always},
    {"buffer_f32", 8, Always},
    {"buffer_f64", 9, Always},
    {"buffer_bool", 10, Always},
    {"buffer_string", 11, Always},
    {"buffer_u64", 12, Always},
    {"buffer_text", 13, Always},
    {"buffer_seek_start", 0, Always},
    {"buffer_seek_relative", 1, Always},
    {"buffer_seek_end", 2, Always},
    {"buffer_surface_copy", 0, Always},
};

// Texts handed to the message dialog during a test. The fixture clears it in SetUp, and each
// Define case clears it again, so a count of one belongs to a single call.
std::vector<std::string> g_Messages;
// Installed as the message dialog, so each message is appended here instead of shown. It always
// answers true to its caller.
bool RecordMessage(const char* text) {
    g_Messages.emplace_back(text);
    return true;
}

// Each test runs with RecordMessage as the message dialog, and the dialog is unset again before
// the base tear-down.
class Constants : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_Messages.clear();
        // From here on, every message raised by the code under test lands in g_Messages.
        ShowMessage_SetDialog(RecordMessage);
    }
    void TearDown() override {
        // Passing nullptr removes the recorder, so it does not stay installed after this fixture's
        // test.
        ShowMessage_SetDialog(nullptr);
        EngineTest::TearDown();
    }
};

// Answers whether a row with condition when must be registered for one flag pair. The two booleans
// are the same ones handed to Code_Constant_RegisterBuiltins.
bool Registered(When when, bool version2, bool steam) {
    switch (when) {
        // V1Only is the inverse of V2Only, and NoSteam looks only at steam, ignoring version2.
        case Always: return true;
        case V2Only: return version2;
        case V1Only: return !version2;
        case NoSteam: return !steam;
    }
    // Reached only for a value outside the four enumerators, which then counts as not registered.
    return false;
}

// Runs all four flag pairs. Clearing before each registration means each pass sees only what that
// one call added, so a constant left from an earlier pass cannot hide a missing one.
TEST_F(Constants, EveryBuiltinResolvesByNameUnderEachCondition) {
    for (bool version2 : {false, true}) {
        for (bool steam : {false, true}) {
            Code_Constant_Clear();
            Code_Constant_RegisterBuiltins(version2, steam);
            for (const Expected& e : kBuiltins) {
                ScriptValue v;
                // Find fills v and reports whether the name is known. On a miss it writes -1 into
                // v.real, which the else branch checks.
                bool found = Code_Constant_Find(e.name, &v);
                if (Registered(e.when, version2, steam)) {
                    // ASSERT ends the test at the first missing name, so the value checks below
                    // never run on a v that Find did not fill.
                    ASSERT_TRUE(found) << e.name << " version2=" << version2 << " steam=" << steam;
                    // Every built-in must come back as a real, not as another value kind.
                    ASSERT_TRUE(v.is(ValueKind::Real)) << e.name;
                    EXPECT_EQ(v.real, e.value) << e.name;
                } else {
                    EXPECT_FALSE(found) << e.name << " version2=" << version2 << " steam=" << steam;
                    // A miss must leave -1.0, the same value the exact search gives in
                    // LaterEntryWinsAndNoCaseSearchesFromTheEnd.
                    EXPECT_EQ(v.real, -1.0) << e.name;
                }
            }
        }
    }
}

// Registers without clearing first and checks a few key codes through the pointer-returning
// Code_Constant_Lookup. The key numbers are not one straight run: vk_f10 is 121, but vk_f11 and
// vk_f12 are 128 and 129, so a table built by adding offsets to vk_f1 fails here.
TEST_F(Constants, KeyConstantsFollowTheX11Translation) {
    Code_Constant_RegisterBuiltins(false, false);
    // pi is expected as the single-precision value of pi widened to double, not the full
    // double-precision value, and the comparison is exact.
    struct { const char* name; double value; } keys[] = {
        {"vk_f10", 121}, {"vk_f11", 128}, {"vk_f12", 129}, {"vk_enter", 13}, {"pi", 3.1415927410125732},
    };
    for (const auto& k : keys) {
        // Lookup returns a pointer into the table, or nullptr for an unknown name. The ASSERT
        // keeps the dereference below from running on nullptr.
        const ScriptValue* v = Code_Constant_Lookup(k.name);
        ASSERT_NE(v, nullptr) << k.name;
        EXPECT_EQ(v->real, k.value) << k.name;
    }
    // The upper-case spelling must still reach vk_f11's value, 128, through the case-insensitive
    // search.
    const ScriptValue* f11 = Code_Constant_FindNoCase("VK_F11");
    ASSERT_NE(f11, nullptr);
    EXPECT_EQ(f11->real, 128.0);
    const ScriptValue* left = Code_Constant_FindNoCase("MB_LEFT");
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->real, 1.0);
    // An unknown name gives nullptr, not a default value.
    EXPECT_EQ(Code_Constant_FindNoCase("VK_NOSUCHKEY"), nullptr);
}

// The event numbers the engine runs by name are the ones scripts name.
TEST_F(Constants, EngineEventNamesMatchTheScriptConstants) {
    // version2 is true, so ev_cleanup, ev_gesture and ev_pre_create, which are V2Only in
    // kBuiltins, are present for this test.
    Code_Constant_RegisterBuiltins(true, false);
    // Pairs each script name with the engine's own enum value. If either side is renumbered, the
    // row that moved fails by name.
    const struct {
        const char* name;
        int32_t engine;
    } events[] = {
        {"ev_create", EventType::Create},
        {"ev_destroy", EventType::Destroy},
        {"ev_alarm", EventType::Alarm},
        {"ev_step", EventType::Step},
        {"ev_collision", EventType::Collision},
        {"ev_keyboard", EventType::Keyboard},
        {"ev_mouse", EventType::Mouse},
        {"ev_other", EventType::Other},
        {"ev_draw", EventType::Draw},
        {"ev_keypress", EventType::KeyPress},
        {"ev_keyrelease", EventType::KeyRelease},
        {"ev_cleanup", EventType::CleanUp},
        {"ev_gesture", EventType::Gesture},
        {"ev_pre_create", EventType::PreCreate},
        {"ev_step_normal", StepEvent::Normal},
        {"ev_step_begin", StepEvent::Begin},
        {"ev_step_end", StepEvent::End},
        {"ev_left_button", MouseEvent::LeftButton},
        {"ev_middle_button", MouseEvent::LeftButton + 2},
        {"ev_no_button", MouseEvent::NoButton},
        {"ev_left_press", MouseEvent::LeftPress},
        {"ev_middle_press", MouseEvent::LeftPress + 2},
        {"ev_left_release", MouseEvent::LeftRelease},
        {"ev_middle_release", MouseEvent::LeftRelease + 2},
        {"ev_mouse_enter", MouseEvent::Enter},
        {"ev_mouse_leave", MouseEvent::Leave},
        {"ev_global_press", MouseEvent::GlobalPress},
        {"ev_global_release", MouseEvent::GlobalRelease},
        {"ev_global_left_button", MouseEvent::GlobalLeftButton},
        {"ev_global_middle_button", MouseEvent::GlobalLeftButton + 2},
        {"ev_global_left_press", MouseEvent::GlobalLeftPress},
        {"ev_global_middle_press", MouseEvent::GlobalLeftPress + 2},
        {"ev_global_left_release", MouseEvent::GlobalLeftRelease},
        {"ev_global_middle_release", MouseEvent::GlobalLeftRelease + 2},
        {"ev_mouse_wheel_up", MouseEvent::WheelUp},
        {"ev_mouse_wheel_down", MouseEvent::WheelDown},
        {"ev_outside", OtherEvent::OutsideRoom},
        {"ev_boundary", OtherEvent::IntersectBoundary},
        {"ev_game_start", OtherEvent::GameStart},
        {"ev_game_end", OtherEvent::GameEnd},
        {"ev_room_start", OtherEvent::RoomStart},
        {"ev_room_end", OtherEvent::RoomEnd},
        {"ev_no_more_lives", OtherEvent::NoMoreLives},
        {"ev_animation_end", OtherEvent::AnimationEnd},
        {"ev_end_of_path", OtherEvent::EndOfPath},
        {"ev_no_more_health", OtherEvent::NoMoreHealth},
        {"ev_networking", OtherEvent::Networking},
        {"ev_system_event", OtherEvent::AsyncLast},
    };
    // The middle-button rows are built as the left value plus 2, which ties the engine's mouse
    // numbers to a left, right, middle order: with ev_left_press at 4, ev_middle_press must be 6.
    // ev_system_event must equal OtherEvent::AsyncLast, so that name marks the end of the async
    // range.
    for (const auto& e : events) {
        const ScriptValue* v = Code_Constant_Lookup(e.name);
        ASSERT_NE(v, nullptr) << e.name;
        // The int32_t enum value is converted to double for the comparison, so 6 and 6.0 compare
        // equal.
        EXPECT_EQ(v->real, e.engine) << e.name;
    }
}

// Registering twice with a Clear in between must give the same count. This shows that Clear
// empties the whole table and that each registration adds the same set.
TEST_F(Constants, RegisteringAgainAfterClearDoesNotDouble) {
    Code_Constant_RegisterBuiltins(true, false);
    int32_t first = Code_Constant_Count();
    EXPECT_GT(first, 0);
    Code_Constant_Clear();
    // After Clear the count is zero, and even a common name such as c_red is gone.
    EXPECT_EQ(Code_Constant_Count(), 0);
    EXPECT_EQ(Code_Constant_Lookup("c_red"), nullptr);
    Code_Constant_RegisterBuiltins(true, false);
    EXPECT_EQ(Code_Constant_Count(), first);
}

// AddReal appends instead of replacing, so two entries named x exist, and Find must return the
// later one. FindNoCase also scans from the end: MIXED matches both Mixed and mixed, and the
// answer 6 shows that the later entry wins.
TEST_F(Constants, LaterEntryWinsAndNoCaseSearchesFromTheEnd) {
    Code_Constant_AddReal("x", 1);
    Code_Constant_AddReal("x", 2);
    Code_Constant_AddReal("Mixed", 5);
    Code_Constant_AddReal("mixed", 6);
    ScriptValue v;
    ASSERT_TRUE(Code_Constant_Find("x", &v));
    EXPECT_EQ(v.real, 2.0);
    EXPECT_EQ(Code_Constant_FindNoCase("MIXED")->real, 6.0);
    // The exact search is case-sensitive.
    EXPECT_FALSE(Code_Constant_Find("MIXED", &v));
    // v still held 2.0 from the earlier hit. The miss overwrites it with -1.0, so a failed search
    // never hands back the last value found.
    EXPECT_EQ(v.real, -1.0);
    // A null name is reported as a plain miss.
    EXPECT_FALSE(Code_Constant_Find(nullptr, &v));
}

// TimeLine_Add returns each new timeline's index, 0 then 1, and the second timeline answers to
// __newtimeline1. A constant added under the same name with 99 loses: Find gives 1, the timeline
// index, so resource names are searched before the constant table, while ordinary constants like
// c_red still resolve.
TEST_F(Constants, ResourceNamesComeBeforeConstants) {
    Code_Constant_RegisterBuiltins(true, false);
    ASSERT_EQ(TimeLine_Add(), 0);
    ASSERT_EQ(TimeLine_Add(), 1);
    Code_Constant_AddReal("__newtimeline1", 99);
    ScriptValue v;
    ASSERT_TRUE(Code_Constant_Find("__newtimeline1", &v));
    EXPECT_EQ(v.real, 1.0);
    ASSERT_TRUE(Code_Constant_Find("c_red", &v));
    EXPECT_EQ(v.real, 255.0);
}

// Objects and rooms live in other libraries; their names must still be found,
// objects before timelines and timelines before rooms.
TEST_F(Constants, ObjectAndRoomNamesAreFoundInLookupOrder) {
    ASSERT_EQ(TimeLine_Add(), 0);  // "__newtimeline0"
    // Three object slots. Slot 0 stays empty, and slots 1 and 2 are filled by hand below.
    Object_SetCount(3);
    auto* ball = new CObject();
    ball->name = String_Duplicate("obj_ball");
    Object_Set(2, ball);
    auto* shadow = new CObject();
    // Object 1 takes the name of timeline 0, and room 0 takes it too, so one name sits in three
    // tables under different indexes.
    shadow->name = String_Duplicate("__newtimeline0");
    Object_Set(1, shadow);
    // Two room slots: slot 1 holds rm_level and slot 0 holds the clashing name.
    Room_SetTableLength(2);
    auto* level = new CRoom();
    level->name = String_Duplicate("rm_level");
    Room_SetSlot(1, level);
    auto* late = new CRoom();
    late->name = String_Duplicate("__newtimeline0");
    Room_SetSlot(0, late);

    // __newtimeline0 must come back as 1, the object index, not 0, which both the timeline and the
    // room would give. The object entry therefore wins over the other two.
    struct Case {
        const char* name;
        double index;
    } cases[] = {{"obj_ball", 2}, {"rm_level", 1}, {"__newtimeline0", 1}};
    for (const Case& c : cases) {
        ScriptValue v;
        ASSERT_TRUE(Code_Constant_Find(c.name, &v)) << c.name;
        EXPECT_EQ(v.real, c.index) << c.name;
    }
    // Empties the object and room tables and shrinks the room table to zero, so later tests do not
    // find these names.
    Object_FreeAll();
    Room_FreeAll();
    Room_SetTableLength(0);
}

// Each case defines a name with the value text 123. It then checks for either one new entry under
// the trimmed name, or a refusal with exactly one message and an unchanged count.
TEST_F(Constants, DefineTrimsAndChecksNames) {
    struct Case {
        const char* given;
        const char* stored;  // null: refused
    } cases[] = {
        {" speed ", "speed"},
        {"_a1", "_a1"},
        {"\t\r\nZ9\n", "Z9"},
        {"Z9\x7f", nullptr},  // DEL is not trimmed and is no identifier character
        {"\xC3\xA9name\xC3\xA9", "name"},
        {"2fast", nullptr},
        {"a-b", nullptr},
        {"a b", nullptr},
        {"", nullptr},
        {"   ", nullptr},
    };
    for (const Case& c : cases) {
        // Cleared per case, so the message count below refers only to this Define call.
        g_Messages.clear();
        int32_t before = Code_Constant_Count();
        bool expectedOk = c.stored != nullptr;
        // Define returns true exactly when the trimmed name is accepted.
        EXPECT_EQ(Code_Constant_Define(c.given, "123"), expectedOk) << c.given;
        if (expectedOk) {
            EXPECT_EQ(Code_Constant_Count(), before + 1);
            // Lookup uses the trimmed name. The tab, CR and LF around Z9 are cut, and so are the
            // two non-ASCII bytes on each side of name.
            const ScriptValue* v = Code_Constant_Lookup(c.stored);
            ASSERT_NE(v, nullptr) << c.stored;
            EXPECT_EQ(v->real, 0.0) << "value texts are not evaluated";
            EXPECT_TRUE(g_Messages.empty());
        } else {
            // Refused names add nothing and raise one message each. These include the empty and
            // all-blank names, 2fast with its leading digit, and names with a hyphen or inner
            // space.
            EXPECT_EQ(Code_Constant_Count(), before);
            ASSERT_EQ(g_Messages.size(), 1u) << c.given;
        }
    }
    g_Messages.clear();
    // Called with the name alone, so the default value argument is used. The exact message text,
    // including the double space after the name, is fixed by the check below.
    EXPECT_FALSE(Code_Constant_Define("2fast"));
    ASSERT_EQ(g_Messages.size(), 1u);
    EXPECT_EQ(g_Messages[0], "Constant name 2fast  is not valid.");
}

}  // namespace

}  // namespace script_constants_test
