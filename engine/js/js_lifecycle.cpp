#include "engine/js/js_lifecycle.h"

#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_runtime.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"js: the script exception in flight", LifecycleStage::Game, nullptr, JS_Exception_Reset, nullptr},
    {"js: the Object and Function prototypes", LifecycleStage::Game, nullptr, JS_Object_Reset, nullptr},
    {"js: the built-in objects' cells", LifecycleStage::Game, nullptr, JS_Runtime_Reset, nullptr},
};

}  // namespace

LifecycleList Js_Lifecycle() { return MakeLifecycleList("js", kEntries); }
