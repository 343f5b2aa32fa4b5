#include "engine/js/js_lifecycle.h"

#include "engine/js/js_exception.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"js: the script exception in flight", LifecycleStage::Game, nullptr, JS_Exception_Reset, nullptr},
};

}  // namespace

LifecycleList Js_Lifecycle() { return MakeLifecycleList("js", kEntries); }
