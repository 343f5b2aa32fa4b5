// achievement_* and cloud_* builtins. On this platform the achievement
// service is never available and the cloud does nothing: the builtins check
// and read their arguments, and posts wait in the achievement queue.
#include "engine/services/platform_services/achievement_builtins.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/data/ds_services.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/async_request.h"
#include "engine/platform/os_platform.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/services/platform_services/achievement_queue.h"
#include "engine/services/platform_services/service_paths.h"

namespace {

// An index at or past argc reads as "" or 0, so a short call never indexes beyond the arguments
// given.
const char* TextArg(int argc, ScriptValue* args, int i) { return i < argc ? DVGS(args, i) : ""; }
int32_t IntArg(int argc, ScriptValue* args, int i) { return i < argc ? DVGI32(args, i) : 0; }

// These compare the raw kind word with the ValueKind tag, without converting the value.
bool IsString(const ScriptValue& v) { return v.kindWord == static_cast<uint32_t>(ValueKind::String); }
bool IsReal(const ScriptValue& v) { return v.kindWord == static_cast<uint32_t>(ValueKind::Real); }

// ---- Achievements ------------------------------------------------------------

// Operations the platform's achievement service would carry out; this
// platform has none, so their arguments are read and nothing happens.
BUILTIN_FUNCTION(F_NoArguments) {
}

BUILTIN_FUNCTION(F_Available) {
    // Reports the queue's availability flag as 1 or 0.
    result.setReal(Achievements_IsAvailable() ? 1 : 0);
}

BUILTIN_FUNCTION(F_Show) {
    // The arguments are read and discarded; result is never set here.
    IntArg(argc, args, 0);
    TextArg(argc, args, 1);
    IntArg(argc, args, 2);
}

BUILTIN_FUNCTION(F_ReadName) {
    TextArg(argc, args, 0);
}

BUILTIN_FUNCTION(F_GetInfo) {
    // result is set to 0 before the arguments are read.
    result.setReal(0);
    TextArg(argc, args, 0);
}

BUILTIN_FUNCTION(F_LoadLeaderboard) {
    result.setReal(0);
    TextArg(argc, args, 0);
    IntArg(argc, args, 1);
    IntArg(argc, args, 2);
    IntArg(argc, args, 3);
}

BUILTIN_FUNCTION(F_ZeroResult) {
    result.setReal(0);
}

BUILTIN_FUNCTION(F_SendChallenge) {
    result.setReal(0);
    TextArg(argc, args, 0);
    TextArg(argc, args, 1);
    IntArg(argc, args, 2);
    IntArg(argc, args, 3);
    TextArg(argc, args, 4);
}

BUILTIN_FUNCTION(F_ChallengeNotifications) {
    // Reads the first three arguments as integers; result is not set.
    for (int i = 0; i < 3; ++i) IntArg(argc, args, i);
}

BUILTIN_FUNCTION(F_Event) {
    result.setReal(0);
    // Logs a fixed line on every call, then reads the name and answers 0.
    MainConsole->Output("Calling F_Drovan_AchievementEvent\n");
    TextArg(argc, args, 0);
}

// achievement_post, achievement_increment, achievement_post_score: (name,
// value). False after reporting a wrong argument count or type.
bool CheckPost(ScriptValue& result, int argc, ScriptValue* args) {
    // Setting 0 first means every failure path leaves the script with 0.
    result.setReal(0);
    // The count must be exactly 2, the name must be a string and the value a real.
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return false;
    }
    if (!IsString(args[0]) || !IsReal(args[1])) {
        Error_Report("Illegal argument type", false);
        return false;
    }
    return true;
}

// The platform's service takes a post by queueing it; the queue posts it
// while the service is available.
void Queue(int32_t kind, const ScriptValue& name, uint32_t value) {
    // A null text becomes "", so the queue never stores a null name.
    const char* text = ScriptValue_Text(&name);
    AchievementQueue_Add(kind, text != nullptr ? text : "", value);
}

BUILTIN_FUNCTION(F_PostAchievement) {
    // The argument checks run first, so a bad call is reported even while the service is
    // unavailable. An unavailable service then returns with result 0, and nothing is queued.
    if (!CheckPost(result, argc, args) || !Achievements_IsAvailable()) return;
    // The real is narrowed to float and packed as 32 bits by AchievementValue_Float; the queue
    // unpacks it again when posting.
    Queue(AchievementKind::Achievement, args[0], AchievementValue_Float(static_cast<float>(args[1].real)));
}

BUILTIN_FUNCTION(F_IncrementAchievement) {
    if (!CheckPost(result, argc, args) || !Achievements_IsAvailable()) return;
    Queue(AchievementKind::Increment, args[0], AchievementValue_Float(static_cast<float>(args[1].real)));
}

BUILTIN_FUNCTION(F_PostScore) {
    if (!CheckPost(result, argc, args) || !Achievements_IsAvailable()) return;
    // Scores are read as a 32-bit integer rather than a float.
    Queue(AchievementKind::Score, args[0], AchievementValue_Score(DVGI32(args, 1)));
}

// ---- Cloud ------------------------------------------------------------------

// The two checks of the cloud saves; false after reporting.
bool CheckCloudSave(ScriptValue& result, int argc, ScriptValue* args) {
    result.setReal(0);
    if (argc != 2) {
        Error_Report("Illegal argument count", false);
        return false;
    }
    // The type check fails only when neither argument is a string.
    if (!IsString(args[0]) && !IsString(args[1])) {
        Error_Report("Illegal argument type", false);
        return false;
    }
    return true;
}

// The id of a cloud request.
// Mended: the id was the shared request counter's value without taking it,
// so the next HTTP or store request answered with the same id; a cloud
// request now takes its id from the counter.
double CloudRequestId() { return AsyncRequest_TakeId(); }

// A null text becomes "", so the platform call always gets a string.
const char* TextOf(const ScriptValue& v) {
    const char* text = ScriptValue_Text(&v);
    return text != nullptr ? text : "";
}

BUILTIN_FUNCTION(F_CloudFileSave) {
    if (!CheckCloudSave(result, argc, args)) return;
    const char* name = TextOf(args[0]);
    std::string path;
    // The save area is searched before the bundle. When neither has the name, the call logs and
    // answers 0.
    if (LoadSave_SaveFileExists(name))
        path = Services_SaveAreaPath(name);
    else if (LoadSave_BundleFileExists(name))
        path = Services_BundlePath(name);
    else {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    int32_t size = 0;
    // An id is taken only after the file has been read, so a failed read uses up no request id.
    // The block is handed to the platform as text and freed right after the call.
    char* block = LoadSave_ReadWholeFile(path.c_str(), &size);
    if (block == nullptr) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path.c_str());
        return;
    }
    result.setReal(CloudRequestId());
    Platform_CloudSave(block, TextOf(args[1]));
    MM_FREE(block);
}

BUILTIN_FUNCTION(F_CloudStringSave) {
    // After the checks an id is taken, then both strings go to the platform unchanged.
    if (!CheckCloudSave(result, argc, args)) return;
    result.setReal(CloudRequestId());
    Platform_CloudSave(TextOf(args[0]), TextOf(args[1]));
}

BUILTIN_FUNCTION(F_CloudSynchronise) {
    // Takes no arguments and is not checked; every call takes a new id.
    result.setReal(CloudRequestId());
    Platform_CloudSynchronise();
}

}  // namespace

int32_t CloudAsync_Finish(HTTP_REQ_CONTEXT* record, void*, int32_t* mapHandle) {
    // Size is 0 when there is no data or bufferSize is negative, and offset is clamped into [0,
    // size]. Example: bufferSize 10, bytesReceived 4 gives a 4-byte description and a 6-byte
    // result (bytes 4 to 9).
    const int32_t size = record->data != nullptr ? std::max(0, record->bufferSize) : 0;
    const int32_t offset = std::clamp(record->bytesReceived, 0, size);
    const char* data = reinterpret_cast<const char*>(record->data);
    // Mended: the payload was logged with "%s" though nothing ends it; only
    // its own bytes are written.
    MainConsole->Output("CloudFuncAsync. nDownloadBufferSize: %d. nDownloadOffset: %d. Buffer: %.*s.\n",
                        record->bufferSize, record->bytesReceived, size, data != nullptr ? data : "");
    const std::string description(data != nullptr ? data : "", static_cast<size_t>(offset));
    // There is a result only when bytes remain past the description.
    const bool hasResult = size > offset;
    const std::string resultText = hasResult ? std::string(data + offset, static_cast<size_t>(size - offset)) : "";
    const int32_t status = record->status;
    // A negative status puts the result in errorString and no description. Status 0 puts it in
    // resultString. A positive status keeps only the description.
    const char* error = status < 0 && hasResult ? resultText.c_str() : nullptr;
    const char* answer = status == 0 && hasResult ? resultText.c_str() : nullptr;
    const char* describe = status < 0 ? nullptr : description.c_str();
    *mapHandle = DsMap_CreateFromArgs(5, "id", static_cast<double>(record->id), static_cast<const char*>(nullptr),
                                      "errorString", 0.0, error, "resultString", 0.0, answer, "status",
                                      static_cast<double>(status), static_cast<const char*>(nullptr), "description",
                                      0.0, describe);
    // Each of the five keys is followed by a real and a string pointer; id and status carry a real
    // with a null string, and the rest carry 0.0 with text. The handle goes back through mapHandle
    // and the answer is the cloud event.
    return kEventCloud;
}

void Achievements_RegisterBuiltins() {
    // Most names come in pairs, an achievement_ name and a Drovan_ name sharing one handler; the
    // last argument is the argument count.
    Function_Register("achievement_login", F_NoArguments, 0);
    Function_Register("Drovan_LoginAchievements", F_NoArguments, 0);
    Function_Register("achievement_logout", F_NoArguments, 0);
    Function_Register("Drovan_LogoutAchievements", F_NoArguments, 0);
    Function_Register("achievement_available", F_Available, 0);
    Function_Register("Drovan_AchievementsAvailable", F_Available, 0);
    Function_Register("achievement_post", F_PostAchievement, 2);
    Function_Register("Drovan_PostAchievement", F_PostAchievement, 2);
    Function_Register("achievement_post_score", F_PostScore, 2);
    Function_Register("Drovan_PostScore", F_PostScore, 2);
    Function_Register("achievement_increment", F_IncrementAchievement, 2);
    Function_Register("achievement_event", F_Event, 1);
    Function_Register("achievement_reset", F_NoArguments, 0);
    Function_Register("achievement_show_achievements", F_NoArguments, 0);
    // It reads three arguments; registered with all three.
    Function_Register("achievement_show", F_Show, 3);
    Function_Register("achievement_show_leaderboards", F_NoArguments, 0);
    Function_Register("achievement_load_friends", F_NoArguments, 0);
    Function_Register("achievement_load_leaderboard", F_LoadLeaderboard, 4);
    Function_Register("achievement_get_pic", F_ReadName, 1);
    Function_Register("achievement_get_info", F_GetInfo, 1);
    Function_Register("achievement_load_progress", F_ZeroResult, 0);
    Function_Register("achievement_send_challenge", F_SendChallenge, 5);
    Function_Register("achievement_get_challenges", F_NoArguments, 0);
    Function_Register("achievement_show_challenge_notifications", F_ChallengeNotifications, 3);
    Function_Register("cloud_file_save", F_CloudFileSave, 2);
    Function_Register("cloud_string_save", F_CloudStringSave, 2);
    Function_Register("cloud_synchronise", F_CloudSynchronise, 0);
}
