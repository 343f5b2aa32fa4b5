// The gesture settings builtins. Gesture_RegisterBuiltins registers them (the
// interaction registrar calls it only while the game-clock flag is set).
#pragma once

#include "engine/script/builtin_registry.h"

// Forward declarations are enough here because the prototypes below only take these types by
// pointer or reference.
struct CInstance;
struct ScriptValue;

// Binds each script name to one of the functions declared below.
void Gesture_RegisterBuiltins();

// All setters share the builtin signature. They ignore result and the two instance pointers, and
// they read at most the first of argc arguments from args.
void F_GestureDragTime(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureDragDistance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureFlickSpeed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureDoubleTapTime(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureDoubleTapDistance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GesturePinchDistance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GesturePinchAngleTowards(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GesturePinchAngleAway(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureRotateTime(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureRotateAngle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureTapCount(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Getters ignore every argument and write their value into result as a real; time values come back
// in seconds.
void F_GestureGetDragTime(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetDragDistance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetFlickSpeed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetDoubleTapTime(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetDoubleTapDistance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetPinchDistance(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetPinchAngleTowards(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetPinchAngleAway(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetRotateTime(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetRotateAngle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GestureGetTapCount(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
