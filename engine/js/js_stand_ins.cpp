#include "engine/js/js_runtime.h"

#define STAND_IN

STAND_IN void JS_Runtime_Init() {}
STAND_IN void JS_Runtime_PostLoad() {}
STAND_IN json_object* Json_FromScriptObject(DVObjectBase*) { return nullptr; }
