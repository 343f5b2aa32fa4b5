/*
 * Lists the js area's lifecycle entries and hands them to MakeLifecycleList under the name "js".
 */
#include "engine/js/js_lifecycle.h"

#include "engine/js/builtin_objects/js_string_methods.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_realm.h"
#include "engine/js/properties/js_for_in.h"

namespace {

// All four entries run at the Game stage, each with its own reset routine; only the String
// methods' reset is also given in the fifth field.
const LifecycleEntry kEntries[] = {
    {"js: the script exception in flight", LifecycleStage::Game, nullptr, JS_Exception_Reset, nullptr},
    {"js: the for-in loops' iterators", LifecycleStage::Game, nullptr, JS_ForIn_Reset, nullptr},
    {"js: the realm (the built-in objects' cells)", LifecycleStage::Game, nullptr, JS_Realm_Reset, nullptr},
    {"js: the one-unit strings of String objects' index reads", LifecycleStage::Game, nullptr, JS_StringMethods_Reset,
     JS_StringMethods_Reset},
};

}  // namespace

LifecycleList Js_Lifecycle() { return MakeLifecycleList("js", kEntries); }
