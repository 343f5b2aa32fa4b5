/*
 * Each of the three background builtins sets its result to the real number -1, whatever its
 * arguments, and reports no error.
 */
#include "engine/assets/background.h"
#include "engine/script/script_value.h"

#define STAND_IN

STAND_IN void F_BackgroundGetTexture(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(-1.0);
}
STAND_IN void F_BackgroundGetUVs(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(-1.0);
}
STAND_IN void F_BackgroundGetName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    result.setReal(-1.0);
}
