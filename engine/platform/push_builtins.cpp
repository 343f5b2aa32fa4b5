/*
 * Script builtins for local push notifications on a platform that has none. InitPushFunctions
 * registers six handlers under their script names, each with its argument count. Every handler
 * ignores its arguments and sets a fixed real result: 0 for posting a notification, and -1 for the
 * lookups, cancel and badge calls.
 */
#include "engine/foundation/console.h"
#include "engine/platform/platform_builtins.h"

// There is no push-notification queue on this platform: the builtins answer
// fixed values and nothing is ever queued.

void Push_ProcessEvents() {}

// The console message is printed on every call, so a script that posts in a loop prints one line
// per post.
void F_PushLocalNotification(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    MainConsole->Output("Push notification functionality not supported on this platform\n");
    result.setReal(0);
}

void F_PushGetFirstLocalNotification(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    // The same -1 that the next, cancel and both badge builtins return, whatever id is passed.
    result.setReal(-1);
}

void F_PushGetNextLocalNotification(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(-1);
}

void F_PushCancelLocalNotification(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(-1);
}

void F_PushGetApplicationBadgeNumber(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(-1);
}

void F_PushSetApplicationBadgeNumber(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(-1);
}

void InitPushFunctions() {
    DebugConsole->Output("InitPushFunctions...");
    // The third value is the builtin's argument count; none of the handlers above reads its
    // arguments.
    Function_Register("push_local_notification", F_PushLocalNotification, 4);
    Function_Register("push_get_first_local_notification", F_PushGetFirstLocalNotification, 1);
    Function_Register("push_get_next_local_notification", F_PushGetNextLocalNotification, 1);
    Function_Register("push_cancel_local_notification", F_PushCancelLocalNotification, 1);
    Function_Register("push_get_application_badge_number", F_PushGetApplicationBadgeNumber, 0);
    Function_Register("push_set_application_badge_number", F_PushSetApplicationBadgeNumber, 1);
}
