/*
 * Registers the OS, device, browser, keyboard and service constants, six read-only OS variables
 * and a set of OS query builtins for scripts. InitOsConstants adds the constant tables in a fixed
 * order. It puts os_psp between the two OS tables only when format2 is false, and adds the
 * keyboard table only when it is true. The variable getters and most builtins pass straight
 * through to Platform_ queries. A few answer fixed values (os_browser -1, window_has_focus 1,
 * code_is_compiled 1, both permission builtins 0), and several handlers are registered under two
 * names.
 */
#include "engine/services/os_builtins.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/platform/os_platform.h"
#include "engine/foundation/game_header.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/constants.h"
#include "engine/platform/window.h"

namespace {

// One script constant: the name it is registered under and its real value. The tables below are
// registered entry by entry in declaration order.
struct NamedValue {
    const char* name;
    double value;
};

// The OS constants that come before the os_psp slot. os_win32 and os_windows share the value 0.
constexpr NamedValue kOsConstantsBeforePsp[] = {
    {"os_unknown", -1}, {"os_win32", 0}, {"os_windows", 0}, {"os_macosx", 1},
};

// Everything registered after the os_psp slot. Values repeat across and within groups
// (device_tablet and device_ios_ipad are both 2), which is harmless because each name is
// registered on its own.
constexpr NamedValue kOsConstantsAfterPsp[] = {
    {"os_ios", 3}, {"os_android", 4}, {"os_symbian", 5}, {"os_linux", 6}, {"os_winphone", 7},
    {"os_tizen", 8}, {"os_win8native", 9}, {"os_wiiu", 10}, {"os_3ds", 11}, {"os_psvita", 12},
    {"os_bb10", 13}, {"os_ps4", 14}, {"os_xboxone", 15}, {"os_ps3", 16}, {"os_xbox360", 17},
    {"os_uwp", 18}, {"os_amazon", 19},
    {"os_llvm_win32", 65536}, {"os_llvm_macosx", 65537}, {"os_llvm_psp", 65538}, {"os_llvm_ios", 65539},
    {"os_llvm_android", 65540}, {"os_llvm_symbian", 65541}, {"os_llvm_linux", 65542},
    {"os_llvm_winphone", 65543},
    {"device_ios_unknown", -1}, {"device_ios_iphone", 0}, {"device_ios_iphone_retina", 1},
    {"device_ios_ipad", 2}, {"device_ios_ipad_retina", 3}, {"device_ios_iphone5", 4},
    {"device_emulator", 256}, {"device_tablet", 2},
    {"browser_not_a_browser", -1}, {"browser_unknown", 0}, {"browser_ie", 1}, {"browser_firefox", 2},
    {"browser_chrome", 3}, {"browser_safari", 4}, {"browser_safari_mobile", 5}, {"browser_opera", 6},
    {"browser_android_default", 7}, {"browser_windows_store", 8}, {"browser_tizen", 9},
    {"browser_ie_mobile", 10},
    {"of_challenge_win", 0}, {"of_challenge_lose", 1}, {"of_challenge_tie", 2},
    {"leaderboard_type_number", 0}, {"leaderboard_type_time_mins_secs", 1},
    {"achievement_our_info", 1002}, {"achievement_friends_info", 1003},
    {"achievement_leaderboard_info", 1004}, {"achievement_achievement_info", 1005},
    {"achievement_pic_loaded", 1006}, {"achievement_challenge_completed", 1007},
    {"achievement_challenge_completed_by_remote", 1008}, {"achievement_challenge_received", 1009},
    {"achievement_challenge_list_received", 1010}, {"achievement_challenge_launched", 1011},
    {"achievement_stat_event", 1015},
    {"achievement_filter_all_players", 0}, {"achievement_filter_friends_only", 1},
    {"achievement_filter_favorites_only", 2}, {"achievement_filter_friends_alt", 3},
    {"achievement_type_achievement_challenge", 0}, {"achievement_type_achievement_score", 1},
    {"asset_unknown", -1}, {"asset_object", 0}, {"asset_sprite", 1}, {"asset_sound", 2},
    {"asset_room", 3}, {"asset_background", 4}, {"asset_path", 5}, {"asset_script", 6},
    {"asset_font", 7}, {"asset_timeline", 8},
    {"ds_type_map", 1}, {"ds_type_list", 2}, {"ds_type_stack", 3}, {"ds_type_queue", 4},
    {"ds_type_grid", 5}, {"ds_type_priority", 6},
};

// Keyboard constants, added only for the second format. Each of the three groups starts again at
// 0.
constexpr NamedValue kKeyboardConstants[] = {
    {"kbv_type_default", 0}, {"kbv_type_ascii", 1}, {"kbv_type_url", 2}, {"kbv_type_email", 3},
    {"kbv_type_numbers", 4}, {"kbv_type_phone", 5}, {"kbv_type_phone_name", 6},
    {"kbv_returnkey_default", 0}, {"kbv_returnkey_go", 1}, {"kbv_returnkey_google", 2},
    {"kbv_returnkey_join", 3}, {"kbv_returnkey_next", 4}, {"kbv_returnkey_route", 5},
    {"kbv_returnkey_search", 6}, {"kbv_returnkey_send", 7}, {"kbv_returnkey_yahoo", 8},
    {"kbv_returnkey_done", 9}, {"kbv_returnkey_continue", 10}, {"kbv_returnkey_emergency", 11},
    {"kbv_autocapitalize_none", 0}, {"kbv_autocapitalize_words", 1},
    {"kbv_autocapitalize_sentences", 2}, {"kbv_autocapitalize_characters", 3},
};

// Taking the table by array reference lets N be deduced, so callers pass only the table and every
// entry is registered in order.
template <size_t N>
void AddAll(const NamedValue (&list)[N]) {
    for (const NamedValue& c : list) Code_Constant_AddReal(c.name, c.value);
}

// Variable getters: the instance and index arguments are ignored. Each writes a real into out and
// returns true.
bool GetOsType(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(Platform_GetOSType());
    return true;
}
bool GetOsDevice(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(Platform_GetDeviceType());
    return true;
}
bool GetOsVersion(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(Platform_GetOSVersion());
    return true;
}
// Always answers -1, the same value as browser_not_a_browser in the table above.
bool GetOsBrowser(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(-1);
    return true;
}
// browser_width and browser_height report the window's size from the platform, not a browser's.
bool GetBrowserWidth(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(Platform_WindowWidth());
    return true;
}
bool GetBrowserHeight(CInstance*, int32_t, ScriptValue* out) {
    out->setReal(Platform_WindowHeight());
    return true;
}

}  // namespace

// Platform_InitOsConstants runs before any table. With format2 false the order is os_unknown
// through os_macosx, then os_psp = 2, then the after-PSP table, with no keyboard names. With
// format2 true there is no os_psp and the keyboard table comes last.
void InitOsConstants(bool format2) {
    Platform_InitOsConstants();
    AddAll(kOsConstantsBeforePsp);
    if (!format2) Code_Constant_AddReal("os_psp", 2);
    AddAll(kOsConstantsAfterPsp);
    if (format2) AddAll(kKeyboardConstants);
}

// The third argument is nullptr for each of the six, matching the header's description of them as
// read-only.
void InitOsVariables() {
    Variable_AddBuiltin("os_type", GetOsType, nullptr);
    Variable_AddBuiltin("os_device", GetOsDevice, nullptr);
    Variable_AddBuiltin("os_version", GetOsVersion, nullptr);
    Variable_AddBuiltin("os_browser", GetOsBrowser, nullptr);
    Variable_AddBuiltin("browser_width", GetBrowserWidth, nullptr);
    Variable_AddBuiltin("browser_height", GetBrowserHeight, nullptr);
}

// Builtins take (result, self, other, argc, args); these query builtins ignore all but result.
// Timing_Time is widened to double so the script sees a real.
void F_GetTimer(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(static_cast<double>(Timing_Time()));
}

// Answers the same value as the os_type variable, through the same platform call.
void F_DrovanGetPlatform(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_GetOSType());
}

void F_DrovanGetDevice(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_GetDeviceType());
}

void F_DrovanGetCPUDetails(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_GetCPUDetails());
}

void F_OsGetConfig(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // A config name set on the header state wins over the one read into the header itself. When
    // both are null the script gets an empty string.
    const char* name = Header_State().configName ? Header_State().configName : Header_State().header.configName;
    ScriptValue_SetString(&result, name ? name : "");
}

// Answers as a real whatever Platform_GetInfoMap returns.
void F_OsGetInfo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_GetInfoMap());
}

void F_OsGetLanguage(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_SetString(&result, Platform_GetLanguage());
}

void F_OsGetRegion(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_SetString(&result, Platform_GetRegion());
}

// Registered with one argument, which is never read; always answers 0.
void F_OsRequestPermission(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(0); }

void F_OsCheckPermission(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(0); }

// 1 only during the step OS_PausePoll marked as paused, otherwise 0.
void F_OsIsPaused(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(OS_IsPaused() ? 1 : 0);
}

// Always 1; the window's focus is not consulted.
void F_WindowHasFocus(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(1); }

void F_CodeIsCompiled(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(1); }

void F_OsIsNetworkConnected(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(Platform_IsNetworkConnected() ? 1 : 0);
}

// With no argument, nothing happens and result is left as the caller set it. Otherwise the first
// argument is read as a bool for the platform.
void F_OsPowersaveEnable(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    Platform_SetPowerSave(DVGB(args, 0));
}

// The last argument of Function_Register is the argument count. The Drovan_ names reuse the same
// handlers, so get_timer and Drovan_GetTimer, and os_is_paused and Drovan_OSPauseEvent, always
// answer alike.
void InitOsQueryFunctions() {
    Function_Register("get_timer", F_GetTimer, 0);
    Function_Register("Drovan_GetTimer", F_GetTimer, 0);
    Function_Register("Drovan_GetPlatform", F_DrovanGetPlatform, 0);
    Function_Register("Drovan_GetDevice", F_DrovanGetDevice, 0);
    Function_Register("Drovan_GetCPUDetails", F_DrovanGetCPUDetails, 0);
    Function_Register("os_get_config", F_OsGetConfig, 0);
    Function_Register("Drovan_GetConfig", F_OsGetConfig, 0);
    Function_Register("os_get_info", F_OsGetInfo, 0);
    Function_Register("os_get_language", F_OsGetLanguage, 0);
    Function_Register("os_get_region", F_OsGetRegion, 0);
    Function_Register("os_request_permission", F_OsRequestPermission, 1);
    Function_Register("os_check_permission", F_OsCheckPermission, 1);
    Function_Register("os_is_paused", F_OsIsPaused, 0);
    Function_Register("Drovan_OSPauseEvent", F_OsIsPaused, 0);
    Function_Register("window_has_focus", F_WindowHasFocus, 0);
    Function_Register("code_is_compiled", F_CodeIsCompiled, 0);
    Function_Register("os_is_network_connected", F_OsIsNetworkConnected, 0);
    Function_Register("os_powersave_enable", F_OsPowersaveEnable, 1);
}
