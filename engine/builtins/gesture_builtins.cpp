/*
 * Lets scripts read and change the gesture settings kept in the global g_GestureSettings, with one
 * setter and one getter per field. Setters write the field in place and leave the call's result
 * untouched. When a setter gets no argument, its helper hands back the field's current value, so
 * the field is rewritten with what it already held. Time fields are held as whole microseconds but
 * passed to and from scripts as seconds, so setters multiply by a million and getters divide by
 * the same factor. Gesture_RegisterBuiltins binds every script name to its function.
 */
#include "engine/builtins/gesture_builtins.h"

#include <cstdint>

#include "engine/builtins/gesture.h"
#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"

namespace {

// Microseconds per second, shared by the time setters and getters so a stored value round-trips:
// 0.25 seconds is stored as 250000 and read back as 0.25.
constexpr double kMicroseconds = 1000000.0;

// Turns the first argument, in seconds, into whole microseconds. The cast drops the fraction
// toward zero, so 0.0000015 seconds scales to 1.5 and is stored as 1. With no argument, the
// caller's current value comes back unchanged.
int64_t SecondsArg(int argc, ScriptValue* args, int64_t current) {
    if (argc < 1) return current;
    return static_cast<int64_t>(DVGR(args, 0) * kMicroseconds);
}

// Reads the first argument as a float, narrowing the script's real, or returns the current value
// when no argument was given.
float FloatArg(int argc, ScriptValue* args, float current) { return argc < 1 ? current : DVGF(args, 0); }

}  // namespace

BUILTIN_FUNCTION(F_GestureDragTime) {
    (void)result;
    // Each setter assigns the helper's return straight to the field, so a call without an argument
    // writes the old value back.
    g_GestureSettings.dragTime = SecondsArg(argc, args, g_GestureSettings.dragTime);
}
BUILTIN_FUNCTION(F_GestureDragDistance) {
    (void)result;
    g_GestureSettings.dragDistance = FloatArg(argc, args, g_GestureSettings.dragDistance);
}
BUILTIN_FUNCTION(F_GestureFlickSpeed) {
    (void)result;
    g_GestureSettings.flickSpeed = FloatArg(argc, args, g_GestureSettings.flickSpeed);
}
BUILTIN_FUNCTION(F_GestureDoubleTapTime) {
    (void)result;
    g_GestureSettings.doubleTapTime = SecondsArg(argc, args, g_GestureSettings.doubleTapTime);
}
BUILTIN_FUNCTION(F_GestureDoubleTapDistance) {
    (void)result;
    g_GestureSettings.doubleTapDistance = FloatArg(argc, args, g_GestureSettings.doubleTapDistance);
}
BUILTIN_FUNCTION(F_GesturePinchDistance) {
    (void)result;
    g_GestureSettings.pinchDistance = FloatArg(argc, args, g_GestureSettings.pinchDistance);
}
BUILTIN_FUNCTION(F_GesturePinchAngleTowards) {
    (void)result;
    g_GestureSettings.pinchAngleTowards = FloatArg(argc, args, g_GestureSettings.pinchAngleTowards);
}
BUILTIN_FUNCTION(F_GesturePinchAngleAway) {
    (void)result;
    g_GestureSettings.pinchAngleAway = FloatArg(argc, args, g_GestureSettings.pinchAngleAway);
}
BUILTIN_FUNCTION(F_GestureRotateTime) {
    (void)result;
    g_GestureSettings.rotateTime = SecondsArg(argc, args, g_GestureSettings.rotateTime);
}
BUILTIN_FUNCTION(F_GestureRotateAngle) {
    (void)result;
    g_GestureSettings.rotateAngle = FloatArg(argc, args, g_GestureSettings.rotateAngle);
}
BUILTIN_FUNCTION(F_GestureTapCount) {
    (void)result;
    // Unlike the other setters, this one writes the mode only when an argument is present; the
    // argument is read as a boolean.
    if (argc >= 1) g_GestureSettings.tapCountMode = DVGB(args, 0);
}

BUILTIN_FUNCTION(F_GestureGetDragTime) {
    // Converts to double before dividing so the getter returns fractional seconds; for example, a
    // stored 1500000 gives 1.5.
    result = ScriptValue::Real(static_cast<double>(g_GestureSettings.dragTime) / kMicroseconds);
}
BUILTIN_FUNCTION(F_GestureGetDragDistance) { result = ScriptValue::Real(g_GestureSettings.dragDistance); }
BUILTIN_FUNCTION(F_GestureGetFlickSpeed) { result = ScriptValue::Real(g_GestureSettings.flickSpeed); }
BUILTIN_FUNCTION(F_GestureGetDoubleTapTime) {
    result = ScriptValue::Real(static_cast<double>(g_GestureSettings.doubleTapTime) / kMicroseconds);
}
BUILTIN_FUNCTION(F_GestureGetDoubleTapDistance) { result = ScriptValue::Real(g_GestureSettings.doubleTapDistance); }
BUILTIN_FUNCTION(F_GestureGetPinchDistance) { result = ScriptValue::Real(g_GestureSettings.pinchDistance); }
BUILTIN_FUNCTION(F_GestureGetPinchAngleTowards) { result = ScriptValue::Real(g_GestureSettings.pinchAngleTowards); }
BUILTIN_FUNCTION(F_GestureGetPinchAngleAway) { result = ScriptValue::Real(g_GestureSettings.pinchAngleAway); }
BUILTIN_FUNCTION(F_GestureGetRotateTime) {
    result = ScriptValue::Real(static_cast<double>(g_GestureSettings.rotateTime) / kMicroseconds);
}
BUILTIN_FUNCTION(F_GestureGetRotateAngle) { result = ScriptValue::Real(g_GestureSettings.rotateAngle); }
// The boolean mode comes back to scripts as the real 1 or 0.
BUILTIN_FUNCTION(F_GestureGetTapCount) { result = ScriptValue::Real(g_GestureSettings.tapCountMode ? 1 : 0); }

void Gesture_RegisterBuiltins() {
    // Setters are registered with 1 and getters with 0, matching how many arguments each one
    // reads, and every setter is listed just before its getter.
    Function_Register("gesture_drag_time", F_GestureDragTime, 1);
    Function_Register("gesture_get_drag_time", F_GestureGetDragTime, 0);
    Function_Register("gesture_drag_distance", F_GestureDragDistance, 1);
    Function_Register("gesture_get_drag_distance", F_GestureGetDragDistance, 0);
    Function_Register("gesture_flick_speed", F_GestureFlickSpeed, 1);
    Function_Register("gesture_get_flick_speed", F_GestureGetFlickSpeed, 0);
    Function_Register("gesture_double_tap_time", F_GestureDoubleTapTime, 1);
    Function_Register("gesture_get_double_tap_time", F_GestureGetDoubleTapTime, 0);
    Function_Register("gesture_double_tap_distance", F_GestureDoubleTapDistance, 1);
    Function_Register("gesture_get_double_tap_distance", F_GestureGetDoubleTapDistance, 0);
    Function_Register("gesture_pinch_distance", F_GesturePinchDistance, 1);
    Function_Register("gesture_get_pinch_distance", F_GestureGetPinchDistance, 0);
    Function_Register("gesture_pinch_angle_towards", F_GesturePinchAngleTowards, 1);
    Function_Register("gesture_get_pinch_angle_towards", F_GestureGetPinchAngleTowards, 0);
    Function_Register("gesture_pinch_angle_away", F_GesturePinchAngleAway, 1);
    Function_Register("gesture_get_pinch_angle_away", F_GestureGetPinchAngleAway, 0);
    Function_Register("gesture_rotate_time", F_GestureRotateTime, 1);
    Function_Register("gesture_get_rotate_time", F_GestureGetRotateTime, 0);
    Function_Register("gesture_rotate_angle", F_GestureRotateAngle, 1);
    Function_Register("gesture_get_rotate_angle", F_GestureGetRotateAngle, 0);
    Function_Register("gesture_tap_count", F_GestureTapCount, 1);
    Function_Register("gesture_get_tap_count", F_GestureGetTapCount, 0);
}
