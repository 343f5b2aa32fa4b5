/*
 * Registers the win8_ and uwp_ builtins from two constant tables that pair each script name with
 * an argument count. Each entry in a table goes to the same handler for that table, which logs one
 * line naming the platform and sets the result to real 0. InitWin8Functions walks both tables, and
 * that walk is the only way these names are registered.
 */
#include "engine/platform/platform_builtins.h"

#include "engine/foundation/console.h"

namespace {

// One table row: the name and count are passed unchanged to Function_Register.
struct StubBuiltin {
    const char* name;
    int32_t argumentCount;
};

// Adding a row here is enough to register that name with the Windows 8 handler.
constexpr StubBuiltin kWin8Builtins[] = {
    {"win8_livetile_tile_notification", 4},
    {"win8_livetile_tile_clear", 0},
    {"win8_livetile_badge_notification", 1},
    {"win8_livetile_badge_clear", 0},
    {"win8_livetile_queue_enable", 1},
    {"win8_appbar_enable", 1},
    {"win8_appbar_add_element", 6},
    {"win8_appbar_remove_element", 1},
    {"win8_share_image", 3},
    {"win8_share_screenshot", 2},
    {"win8_share_file", 3},
    {"win8_share_url", 3},
    {"win8_share_text", 3},
    {"win8_settingscharm_add_entry", 2},
    {"win8_settingscharm_add_html_entry", 3},
    {"win8_settingscharm_add_xaml_entry", 4},
    {"win8_settingscharm_set_xaml_property", 4},
    {"win8_settingscharm_get_xaml_property", 3},
    {"win8_settingscharm_remove_entry", 1},
    {"win8_search_enable", 1},
    {"win8_search_disable", 0},
    {"win8_search_add_suggestions", 1},
    {"win8_device_touchscreen_available", 0},
    {"win8_secondarytile_pin", 8},
    {"win8_secondarytile_delete", 1},
    {"win8_secondarytile_badge_notification", 2},
    {"win8_livetile_notification_begin", 1},
    {"win8_livetile_notification_secondary_begin", 2},
    {"win8_livetile_notification_expiry", 1},
    {"win8_livetile_notification_tag", 1},
    {"win8_livetile_notification_text_add", 1},
    {"win8_livetile_notification_image_add", 1},
    {"win8_livetile_notification_end", 0},
};

// Kept separate because its rows go to the handler with the UWP message; counts differ between
// tables, for example appbar_add_element takes 6 here and 7 there.
constexpr StubBuiltin kUwpBuiltins[] = {
    {"uwp_livetile_tile_clear", 0},
    {"uwp_livetile_badge_notification", 1},
    {"uwp_livetile_badge_clear", 0},
    {"uwp_livetile_queue_enable", 1},
    {"uwp_secondarytile_pin", 8},
    {"uwp_secondarytile_delete", 1},
    {"uwp_secondarytile_badge_notification", 2},
    {"uwp_secondarytile_tile_clear", 1},
    {"uwp_secondarytile_badge_clear", 1},
    {"uwp_livetile_notification_begin", 1},
    {"uwp_livetile_notification_secondary_begin", 2},
    {"uwp_livetile_notification_expiry", 1},
    {"uwp_livetile_notification_tag", 1},
    {"uwp_livetile_notification_text_add", 1},
    {"uwp_livetile_notification_image_add", 1},
    {"uwp_livetile_notification_end", 0},
    {"uwp_livetile_notification_template_add", 1},
    {"uwp_appbar_enable", 1},
    {"uwp_appbar_add_element", 7},
    {"uwp_appbar_remove_element", 1},
    {"uwp_device_touchscreen_available", 0},
};

}  // namespace

// Arguments and instances are ignored, and every call logs, so a script that calls one of these
// each step logs a line each step.
void F_Win8NotSupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    MainConsole->Output("Windows8 functionality not supported\n");
    result.setReal(0);
}

void F_UwpNotSupported(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    MainConsole->Output("Windows UWP functionality not supported\n");
    result.setReal(0);
}

// The Windows 8 rows are registered first, then the UWP rows, in table order.
void InitWin8Functions() {
    for (const StubBuiltin& b : kWin8Builtins) Function_Register(b.name, F_Win8NotSupported, b.argumentCount);
    for (const StubBuiltin& b : kUwpBuiltins) Function_Register(b.name, F_UwpNotSupported, b.argumentCount);
}
