// The platform-service builtins: services of phones, consoles and stores
// that a Linux desktop lacks, registered so that game code written for them
// runs unchanged. Most do nothing or answer a fixed value; url_open opens a
// URL or a file of the game's with the desktop's opener.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/platform/os_platform.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/services/platform_services.h"
#include "engine/services/platform_services/achievement_builtins.h"
#include "engine/services/platform_services/achievement_queue.h"
#include "engine/services/platform_services/service_paths.h"

namespace {

// The opener every URL path ends in; PlatformServices_SetUrlOpener swaps it, and a null opener
// there puts Platform_OpenURL back.
UrlOpener g_UrlOpener = Platform_OpenURL;

// Arguments past the count the call passed read as "" and 0.
const char* PlatformServiceBuiltinsTextArg(int argc, ScriptValue* args, int i) { return i < argc ? DVGS(args, i) : ""; }
int32_t PlatformServiceBuiltinsIntArg(int argc, ScriptValue* args, int i) { return i < argc ? DVGI32(args, i) : 0; }

// Tests equality with the whole kind word, so a value whose kind word carries anything beyond the
// bare kind fails and is treated as the wrong type.
bool IsExactly(const ScriptValue& v, ValueKind kind) { return v.kindWord == static_cast<uint32_t>(kind); }

// ---- URLs --------------------------------------------------------------------

bool StartsWithFileScheme(const char* text) {
    // Six characters are compared (sizeof counts the terminator, hence i + 1), lower-casing only
    // the text, so "FILE:/x" matches; a text that ends early, such as "file:", stops at its
    // terminator and fails.
    static const char kScheme[] = "file:/";
    for (size_t i = 0; i + 1 < sizeof kScheme; ++i)
        if (text[i] == '\0' || std::tolower(static_cast<unsigned char>(text[i])) != kScheme[i]) return false;
    return true;
}

void OpenURL(ScriptValue& result, int argc, ScriptValue* args) {
    // Set first so every early return, the error paths included, leaves 0 as the answer.
    result.setReal(0);
    if (argc != 1) {
        Error_Report("Illegal argument count", false);
        return;
    }
    if (!IsExactly(args[0], ValueKind::String)) {
        Error_Report("Illegal argument type", false);
        return;
    }
    const char* text = ScriptValue_Text(&args[0]);
    if (text == nullptr) text = "";
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon == text + 1) {
        // A file name (a ':' in second place is a drive letter): a file of the
        // save area or of the bundle folder.
        // Mended: the "file:/" target was built in a fixed buffer that a long
        // name overran; it is now as long as it needs to be.
        std::string path;
        // The save area is checked before the bundle, so a saved file hides a bundle file of the
        // same name.
        if (LoadSave_SaveFileExists(text))
            path = Services_SaveAreaPath(text);
        else if (LoadSave_BundleFileExists(text))
            path = Services_BundlePath(text);
        else {
            Error_Report(
                "Protocol missing from URL. Should start with http, https, mailto etc or reference a saved or included "
                "file.",
                false);
            return;
        }
        // An empty mapped path (a name too long for a path) skips the opener here and falls
        // through, so the text itself goes through the scheme check and on to the opener.
        if (!path.empty()) {
            // The target is a std::string sized to the path, so no length limit applies here.
            const std::string target = "file:/" + path;
            g_UrlOpener(target.c_str());
            return;
        }
    }
    // Reached by texts with a scheme and by file names whose path came back empty; a "file:/"
    // prefix in any letter case is refused, anything else goes to the opener as given.
    if (StartsWithFileScheme(text)) {
        Error_Report("file URI protocol not support.", false);
        return;
    }
    g_UrlOpener(text);
}

BUILTIN_FUNCTION(F_UrlOpen) { OpenURL(result, argc, args); }

// url_open_ext and url_open_full: the first argument only.
BUILTIN_FUNCTION(F_UrlOpenExt) { OpenURL(result, argc >= 2 ? 1 : argc, args); }

// Always answers "localhost", whatever argument is passed.
BUILTIN_FUNCTION(F_UrlGetDomain) {
    ScriptValue_SetString(&result, "localhost");
}

// ---- Advertising ------------------------------------------------------------

// False after "Illegal advertising slot number" for a slot outside 0 to 4.
bool CheckSlot(int32_t slot) {
    if (slot >= 0 && slot <= 4) return true;
    Error_Report("Illegal advertising slot number", false);
    return false;
}

BUILTIN_FUNCTION(F_AdsEnable) {
    // Missing arguments read as 0, so ads_enable() with no arguments enables at 0, 0 with kind 0.
    const int32_t x = PlatformServiceBuiltinsIntArg(argc, args, 0);
    const int32_t y = PlatformServiceBuiltinsIntArg(argc, args, 1);
    const int32_t kind = PlatformServiceBuiltinsIntArg(argc, args, 2);
    Platform_AdsEnable(x, y, kind);
}

// Registered with five arguments but reads only the first two; the kind passed on is always 0.
BUILTIN_FUNCTION(F_DrovanEnableAds) {
    const int32_t x = PlatformServiceBuiltinsIntArg(argc, args, 0);
    const int32_t y = PlatformServiceBuiltinsIntArg(argc, args, 1);
    Platform_AdsEnable(x, y, 0);
}

BUILTIN_FUNCTION(F_AdsDisable) {
    const int32_t slot = PlatformServiceBuiltinsIntArg(argc, args, 0);
    if (CheckSlot(slot)) Platform_AdsDisable(slot);
}

BUILTIN_FUNCTION(F_AdsMove) {
    // The slot is the third argument here; the first two are read after the check, and only when
    // the slot is valid.
    if (!CheckSlot(PlatformServiceBuiltinsIntArg(argc, args, 2))) return;
    PlatformServiceBuiltinsIntArg(argc, args, 0);
    PlatformServiceBuiltinsIntArg(argc, args, 1);
}

BUILTIN_FUNCTION(F_AdsGetDisplayWidth) {
    // 0 stays the answer when the slot check fails; otherwise the platform's width for that slot
    // replaces it.
    result.setReal(0);
    const int32_t slot = PlatformServiceBuiltinsIntArg(argc, args, 0);
    if (CheckSlot(slot)) result.setReal(Platform_AdsDisplayWidth(slot));
}

BUILTIN_FUNCTION(F_AdsGetDisplayHeight) {
    result.setReal(0);
    const int32_t slot = PlatformServiceBuiltinsIntArg(argc, args, 0);
    if (CheckSlot(slot)) result.setReal(Platform_AdsDisplayHeight(slot));
}

BUILTIN_FUNCTION(F_RealZero) {
    result.setReal(0);
}

// Reads its first argument as a text; nothing happens.
BUILTIN_FUNCTION(F_ReadOneText) {
    PlatformServiceBuiltinsTextArg(argc, args, 0);
}

BUILTIN_FUNCTION(F_Nothing) {
}

BUILTIN_FUNCTION(F_LeaveRating) {
    // Each text is copied into a string of its own before the call; a missing argument becomes the
    // empty text.
    const std::string text = PlatformServiceBuiltinsTextArg(argc, args, 0);
    const std::string yes = PlatformServiceBuiltinsTextArg(argc, args, 1);
    const std::string no = PlatformServiceBuiltinsTextArg(argc, args, 2);
    const std::string url = PlatformServiceBuiltinsTextArg(argc, args, 3);
    Platform_LeaveRating(text.c_str(), yes.c_str(), no.c_str(), url.c_str());
}

// ---- Social networks ----------------------------------------------------------

BUILTIN_FUNCTION(F_ReadTwoTexts) {
    PlatformServiceBuiltinsTextArg(argc, args, 0);
    PlatformServiceBuiltinsTextArg(argc, args, 1);
}

BUILTIN_FUNCTION(F_ReadThreeTexts) {
    for (int i = 0; i < 3; ++i) PlatformServiceBuiltinsTextArg(argc, args, i);
}

BUILTIN_FUNCTION(F_MapLeaderboard) {
    PlatformServiceBuiltinsTextArg(argc, args, 0);
    PlatformServiceBuiltinsTextArg(argc, args, 1);
    // The third argument is read only when exactly three are passed, so the direct getter never
    // reaches past the arguments given.
    if (argc == 3) DVGI32(args, 2);
}

BUILTIN_FUNCTION(F_AcceptChallenge) {
    char* text = Platform_OFAcceptChallenge();
    // A null answer becomes the empty text; the platform's buffer is released with MM_FREE once
    // the result is set.
    ScriptValue_SetString(&result, text != nullptr ? text : "");
    MM_FREE(text);
}

BUILTIN_FUNCTION(F_LoginStatus) {
    result.setReal(Platform_OFIsOnline());
}

BUILTIN_FUNCTION(F_SendResult) {
    PlatformServiceBuiltinsIntArg(argc, args, 0);
    PlatformServiceBuiltinsTextArg(argc, args, 1);
}

// ---- Analytics ----------------------------------------------------------------

BUILTIN_FUNCTION(F_AnalyticsEvent) {
    Platform_AnalyticsEvent(PlatformServiceBuiltinsTextArg(argc, args, 0));
}

BUILTIN_FUNCTION(F_AnalyticsEventExt) {
    const std::string event = PlatformServiceBuiltinsTextArg(argc, args, 0);
    // Pairs after the event name; a last unpaired argument is left out.
    const int pairs = argc > 1 ? (argc - 1) / 2 : 0;
    std::vector<const char*> keys;
    std::vector<double> values;
    for (int p = 0; p < pairs; ++p) {
        const ScriptValue& key = args[1 + 2 * p];
        const ScriptValue& value = args[2 + 2 * p];
        // The first pair that is not exactly a string then a real shows the error and returns, so
        // no event is sent at all, not even with the pairs before it.
        if (!IsExactly(key, ValueKind::String) || !IsExactly(value, ValueKind::Real)) {
            Error_Show("malformed analytics parameter must be string, number pair", false);
            return;
        }
        const char* text = ScriptValue_Text(&key);
        // A key with no text is passed as the empty text.
        keys.push_back(text != nullptr ? text : "");
        values.push_back(value.real);
    }
    Platform_AnalyticsEventExt(event.c_str(), pairs, keys.data(), values.data());
}

// ---- Live tiles ---------------------------------------------------------------

constexpr const char* kWinPhoneNotSupported = "Windows Phone functionality not supported on this platform\n";

struct TileBuiltin {
    const char* name;
    const char* usage;
};

// Each entry is one builtin; its index picks the F_TileText instance that prints its usage line.
constexpr TileBuiltin kTileBuiltins[] = {
    {"winphone_tile_title", "incorrect arguments to winphone_tile_title( title )\n"},
    {"winphone_tile_back_title", "incorrect arguments to winphone_tile_back_title( title )\n"},
    {"winphone_tile_back_content", "incorrect arguments to winphone_tile_back_content( content )\n"},
    {"winphone_tile_back_content_wide", "incorrect arguments to winphone_tile_back_content_wide( content )\n"},
    {"winphone_tile_front_image", "incorrect arguments to winphone_tile_front_image( filename )\n"},
    {"winphone_tile_front_image_small", "incorrect arguments to winphone_tile_front_image_small( filename )\n"},
    {"winphone_tile_front_image_wide", "incorrect arguments to winphone_tile_front_image_wide( filename )\n"},
    {"winphone_tile_back_image", "incorrect arguments to winphone_tile_back_image( filename )\n"},
    {"winphone_tile_back_image_wide", "incorrect arguments to winphone_tile_back_image_wide( filename )\n"},
    {"winphone_tile_icon_image", "incorrect arguments to winphone_tile_icon_image( filename )\n"},
    {"winphone_tile_small_icon_image", "incorrect arguments to winphone_tile_small_icon_image( filename )\n"},
    {"winphone_tile_small_background_image",
     "incorrect arguments to winphone_tile_small_background_image( filename )\n"},
};

// One handler per tile builtin, so each knows its own usage line.
template <size_t I>
BUILTIN_FUNCTION(F_TileText) {
    // All tile builtins answer 0; exactly one string argument gets the not-supported message,
    // anything else the entry's usage line, and neither raises an error.
    result.setReal(0);
    if (argc == 1 && args[0].is(ValueKind::String))
        MainConsole->Output("%s", kWinPhoneNotSupported);
    else
        MainConsole->Output("%s", kTileBuiltins[I].usage);
}

// A fold over the indices registers every table entry with its own handler, each taking one
// argument.
template <size_t... I>
void RegisterTileBuiltins(std::index_sequence<I...>) {
    (Function_Register(kTileBuiltins[I].name, F_TileText<I>, 1), ...);
}

BUILTIN_FUNCTION(F_WinPhoneNotSupported) {
    MainConsole->Output("%s", kWinPhoneNotSupported);
}

BUILTIN_FUNCTION(F_TileWideContent) {
    result.setReal(0);
    MainConsole->Output("%s", kWinPhoneNotSupported);
}

BUILTIN_FUNCTION(F_TileCycleImages) {
    result.setReal(0);
    // One to nine arguments with a string first count as a proper call and only print the
    // not-supported message; the other arguments' types are not checked.
    if (argc >= 1 && argc <= 9 && args[0].is(ValueKind::String)) {
        MainConsole->Output("%s", kWinPhoneNotSupported);
        return;
    }
    // Any other call prints the usage line and also reports an argument-count error, unlike the
    // single-argument tile builtins.
    MainConsole->Output("incorrect arguments to winphone_tile_cycle_images( filename1, filename2, ... up to filename9 )\n");
    Error_Report("Illegal argument count", false);
}

// ---- Extension stubs and placeholders -----------------------------------------

BUILTIN_FUNCTION(F_StubString) {
    // A string value with no text.
    ScriptValue_Free(&result);
    // ScriptValue_Free runs before the fields are overwritten, so whatever the result held is
    // released first.
    result.str = nullptr;
    result.flags = 0;
    result.setKind(ValueKind::String);
}

BUILTIN_FUNCTION(F_Placeholder) {
    // Every placeholder builtin answers -1.
    result.setReal(-1);
}

struct Placeholder {
    const char* name;
    int32_t argumentCount;
};

// Filled from placeholder_builtins.def: each PLACEHOLDER(name, count) line there becomes one
// {name, count} entry.
constexpr Placeholder kPlaceholders[] = {
#define PLACEHOLDER(name, count) {name, count},
#include "engine/services/placeholder_builtins.def"
#undef PLACEHOLDER
};

}  // namespace

void PlatformServices_SetUrlOpener(UrlOpener opener) { g_UrlOpener = opener != nullptr ? opener : Platform_OpenURL; }

void InitDrovanFunctions() {
    // The achievement queue: its saved posts, and no service to post them.
    AchievementQueue_Reset();
    // Reset comes first so the cache loads into an empty queue, and availability is set false
    // afterwards, so the loaded posts stay queued and are not worked off.
    AchievementCache_Load();
    Achievements_SetAvailable(false);

    // The third argument of Function_Register is the argument count; most services are registered
    // twice, under a plain name and a Drovan_ name, sharing one handler.
    Function_Register("url_open", F_UrlOpen, 1);
    Function_Register("Drovan_OpenURL", F_UrlOpen, 1);
    // url_open_ext takes two arguments and url_open_full three, but F_UrlOpenExt hands OpenURL a
    // count of 1 whenever two or more arrive, so only the URL is used.
    Function_Register("url_open_ext", F_UrlOpenExt, 2);
    Function_Register("Drovan_OpenURL_ext", F_UrlOpenExt, 2);
    Function_Register("url_open_full", F_UrlOpenExt, 3);
    Function_Register("Drovan_OpenURL_full", F_UrlOpenExt, 3);
    Function_Register("url_get_domain", F_UrlGetDomain, 1);

    Function_Register("ads_enable", F_AdsEnable, 3);
    Function_Register("Drovan_EnableAds", F_DrovanEnableAds, 5);
    Function_Register("ads_disable", F_AdsDisable, 1);
    Function_Register("Drovan_DisableAds", F_AdsDisable, 1);
    Function_Register("ads_move", F_AdsMove, 3);
    Function_Register("ads_get_display_width", F_AdsGetDisplayWidth, 1);
    Function_Register("ads_get_display_height", F_AdsGetDisplayHeight, 1);
    // These answer 0 whatever is asked; the engagement ones are registered with one argument they
    // never read.
    Function_Register("ads_interstitial_available", F_RealZero, 0);
    Function_Register("ads_interstitial_display", F_RealZero, 0);
    Function_Register("ads_engagement_available", F_RealZero, 1);
    Function_Register("ads_engagement_active", F_RealZero, 1);
    Function_Register("ads_setup", F_ReadOneText, 2);
    Function_Register("ads_event", F_ReadOneText, 1);
    Function_Register("ads_event_preload", F_ReadOneText, 1);
    Function_Register("ads_engagement_launch", F_Nothing, 1);
    Function_Register("ads_set_reward_callback", F_Nothing, 1);
    Function_Register("shop_leave_rating", F_LeaveRating, 4);
    Function_Register("Drovan_LeaveRating", F_LeaveRating, 4);

    // The clickable builtins all do nothing, whatever their registered argument counts.
    Function_Register("clickable_add", F_Nothing, 6);
    Function_Register("clickable_add_ext", F_Nothing, 8);
    Function_Register("clickable_change", F_Nothing, 4);
    Function_Register("clickable_change_ext", F_Nothing, 5);
    Function_Register("clickable_delete", F_Nothing, 1);
    Function_Register("clickable_exists", F_Nothing, 1);
    Function_Register("clickable_set_style", F_Nothing, 2);

    Function_Register("openfeint_start", F_Nothing, 0);
    Function_Register("Drovan_OF_StartDashboard", F_Nothing, 0);
    Function_Register("achievement_map_achievement", F_ReadTwoTexts, 2);
    Function_Register("Drovan_OF_AddAchievement", F_ReadTwoTexts, 2);
    Function_Register("achievement_map_leaderboard", F_MapLeaderboard, 3);
    Function_Register("Drovan_OF_AddLeaderboard", F_MapLeaderboard, 3);
    Function_Register("openfeint_send_challenge", F_ReadThreeTexts, 3);
    Function_Register("Drovan_OF_SendChallenge", F_ReadThreeTexts, 3);
    Function_Register("openfeint_send_social", F_ReadThreeTexts, 3);
    Function_Register("Drovan_OF_SendSocial", F_ReadThreeTexts, 3);
    Function_Register("openfeint_send_invite", F_ReadOneText, 1);
    Function_Register("Drovan_OF_SendInvite", F_ReadOneText, 1);
    Function_Register("openfeint_set_url", F_ReadOneText, 1);
    Function_Register("Drovan_OF_SetURL", F_ReadOneText, 1);
    Function_Register("openfeint_accept_challenge", F_AcceptChallenge, 0);
    Function_Register("Drovan_OF_AcceptChallenge", F_AcceptChallenge, 0);
    Function_Register("achievement_login_status", F_LoginStatus, 0);
    Function_Register("Drovan_OF_IsOnline", F_LoginStatus, 0);
    Function_Register("openfeint_send_result", F_SendResult, 2);
    Function_Register("Drovan_OF_SendChallengeResult", F_SendResult, 2);
    Function_Register("device_is_keypad_open", F_RealZero, 0);
    Function_Register("Drovan_IsKeypadOpen", F_RealZero, 0);
    Function_Register("Drovan_GetSessionKey", F_RealZero, 0);

    Function_Register("analytics_event", F_AnalyticsEvent, 1);
    // Registered with -1; the handler counts its own pairs from argc.
    Function_Register("analytics_event_ext", F_AnalyticsEventExt, -1);

    // One registration per kTileBuiltins entry, in table order.
    RegisterTileBuiltins(std::make_index_sequence<std::size(kTileBuiltins)>{});
    Function_Register("winphone_tile_count", F_WinPhoneNotSupported, 1);
    Function_Register("winphone_tile_background_color", F_WinPhoneNotSupported, 1);
    Function_Register("winphone_tile_background_colour", F_WinPhoneNotSupported, 1);
    Function_Register("winphone_tile_wide_content", F_TileWideContent, 2);
    // Also -1, with the one-to-nine check inside F_TileCycleImages.
    Function_Register("winphone_tile_cycle_images", F_TileCycleImages, -1);

    // Generic extension stubs: the real one answers 0, the string one a string with no text.
    Function_Register("extension_stubfunc_real", F_RealZero, 0);
    Function_Register("extension_stubfunc_string", F_StubString, 0);

    Achievements_RegisterBuiltins();

    // Placeholders are registered last, each with F_Placeholder and its own argument count from
    // the table.
    for (const Placeholder& p : kPlaceholders) Function_Register(p.name, F_Placeholder, p.argumentCount);
}
