/*
 * Lets scripts read and change the gesture settings through Gesture_Settings and
 * Gesture_SetSettings rather than through a global field. Each setter takes a local copy of the
 * whole settings record, changes one field and hands the full record back, so every other field is
 * written back with the value it had when the copy was taken. With no argument the copied value is
 * kept, so the write-back leaves the settings as they were; the tap count setter is the exception
 * and returns before reading anything. Times are held as whole microseconds and exchanged with
 * scripts in seconds. Getters call Gesture_Settings afresh on every call.
 */
#include "engine/builtins/gestures/gesture_builtins.h"

#include <cstdint>

#include "engine/builtins/gesture.h"
#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"
#include "engine/script/value_number.h"

namespace {

constexpr double kMicroseconds = 1000000.0;

// Scales the seconds argument by a million and converts the product through Real_TruncToInt64;
// with no argument, the current microsecond value is returned as is.
int64_t SecondsArg(int argc, ScriptValue* args, int64_t current) {
    if (argc < 1) return current;
    return Real_TruncToInt64(DVGR(args, 0) * kMicroseconds);
}

// Reads the first argument as a float, or returns the current value when there is none.
float FloatArg(int argc, ScriptValue* args, float current) { return argc < 1 ? current : DVGF(args, 0); }

}  // namespace

BUILTIN_FUNCTION(F_GestureDragTime) {
    (void)result;
    // The copy has to be written back through Gesture_SetSettings, because changing the local copy
    // alone leaves the stored settings as they were.
    GestureSettings settings = Gesture_Settings();
    settings.dragTime = SecondsArg(argc, args, settings.dragTime);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GestureDragDistance) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.dragDistance = FloatArg(argc, args, settings.dragDistance);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GestureFlickSpeed) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.flickSpeed = FloatArg(argc, args, settings.flickSpeed);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GestureDoubleTapTime) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.doubleTapTime = SecondsArg(argc, args, settings.doubleTapTime);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GestureDoubleTapDistance) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.doubleTapDistance = FloatArg(argc, args, settings.doubleTapDistance);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GesturePinchDistance) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.pinchDistance = FloatArg(argc, args, settings.pinchDistance);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GesturePinchAngleTowards) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.pinchAngleTowards = FloatArg(argc, args, settings.pinchAngleTowards);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GesturePinchAngleAway) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.pinchAngleAway = FloatArg(argc, args, settings.pinchAngleAway);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GestureRotateTime) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.rotateTime = SecondsArg(argc, args, settings.rotateTime);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GestureRotateAngle) {
    (void)result;
    GestureSettings settings = Gesture_Settings();
    settings.rotateAngle = FloatArg(argc, args, settings.rotateAngle);
    Gesture_SetSettings(settings);
}
BUILTIN_FUNCTION(F_GestureTapCount) {
    (void)result;
    // Returns before taking a copy, so a call with no argument makes no Gesture_SetSettings call
    // at all.
    if (argc < 1) return;
    GestureSettings settings = Gesture_Settings();
    // The argument is read as a boolean.
    settings.tapCountMode = DVGB(args, 0);
    Gesture_SetSettings(settings);
}

BUILTIN_FUNCTION(F_GestureGetDragTime) {
    // Divides in double so stored microseconds come back as seconds; for example, 250000 gives
    // 0.25.
    result = ScriptValue::Real(static_cast<double>(Gesture_Settings().dragTime) / kMicroseconds);
}
BUILTIN_FUNCTION(F_GestureGetDragDistance) { result = ScriptValue::Real(Gesture_Settings().dragDistance); }
BUILTIN_FUNCTION(F_GestureGetFlickSpeed) { result = ScriptValue::Real(Gesture_Settings().flickSpeed); }
BUILTIN_FUNCTION(F_GestureGetDoubleTapTime) {
    result = ScriptValue::Real(static_cast<double>(Gesture_Settings().doubleTapTime) / kMicroseconds);
}
BUILTIN_FUNCTION(F_GestureGetDoubleTapDistance) { result = ScriptValue::Real(Gesture_Settings().doubleTapDistance); }
BUILTIN_FUNCTION(F_GestureGetPinchDistance) { result = ScriptValue::Real(Gesture_Settings().pinchDistance); }
BUILTIN_FUNCTION(F_GestureGetPinchAngleTowards) { result = ScriptValue::Real(Gesture_Settings().pinchAngleTowards); }
BUILTIN_FUNCTION(F_GestureGetPinchAngleAway) { result = ScriptValue::Real(Gesture_Settings().pinchAngleAway); }
BUILTIN_FUNCTION(F_GestureGetRotateTime) {
    result = ScriptValue::Real(static_cast<double>(Gesture_Settings().rotateTime) / kMicroseconds);
}
BUILTIN_FUNCTION(F_GestureGetRotateAngle) { result = ScriptValue::Real(Gesture_Settings().rotateAngle); }
// The boolean mode is returned as the real 1 or 0.
BUILTIN_FUNCTION(F_GestureGetTapCount) { result = ScriptValue::Real(Gesture_Settings().tapCountMode ? 1 : 0); }

void Gesture_RegisterBuiltins() {
    // Setters are registered with 1 and getters with 0, matching how many arguments each one
    // reads.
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
