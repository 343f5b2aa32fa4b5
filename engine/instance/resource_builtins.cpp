// The resource builtins of scripts, timelines and objects: script_execute and
// the queries of the script table, timelines made and changed at run time,
// and the object table's properties, parents and objects made at run time.
#include "engine/instance/resource_builtins.h"

#include <algorithm>
#include <cstdint>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/instance/timeline.h"
#include "engine/js/js_object_access.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"

namespace {

// Arguments after the script index that script_execute passes on.
constexpr int kMaxScriptArguments = 15;

// Builtins return truth values as the reals 1 and 0.
void SetFlag(ScriptValue& result, bool on) { result.setReal(on ? 1.0 : 0.0); }

// ---- scripts ------------------------------------------------------------------

BUILTIN_FUNCTION(F_ScriptExists) { SetFlag(result, Script_Exists(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_ScriptGetName) { ScriptValue_MakeString(&result, Script_GetName(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_ScriptGetText) {
    const CScript* script = Script_Get(DVGI32(args, 0));
    if (script == nullptr) {
        ScriptValue_MakeString(&result, "");
        return;
    }
    // The text is released with MM_FREE once it has been made into the result; a null text gives
    // the empty string.
    char* text = script->GetText();
    ScriptValue_MakeString(&result, text != nullptr ? text : "");
    MM_FREE(text);
}

// Registered with -1, so any number of arguments may arrive and argc must be checked.
BUILTIN_FUNCTION(F_ScriptExecute) {
    if (argc < 1) {
        // No index was passed: nothing to read it from.
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    // In the object model a function object passed first is called directly, with self as receiver
    // and the remaining arguments; its return value replaces the result.
    if (Header_State().objectModel && args[0].is(ValueKind::Object) && args[0].obj != nullptr &&
        JS_IsFunctionObject(args[0].obj)) {
        ScriptValue local = ScriptValue::Undefined();
        JS_Call(self, &local, &args[0], argc - 1, args + 1);
        ScriptValue_Free(&result);
        result = local;
        return;
    }
    const int32_t index = DVGI32(args, 0);
    if (!Script_Exists(index)) {
        Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    // Counted copies: the script's run releases them.
    const int32_t n = std::min(argc, kMaxScriptArguments + 1) - 1;
    ScriptValue values[kMaxScriptArguments];
    for (int32_t i = 0; i < n; ++i) ScriptValue_Copy(&values[i], &args[i + 1]);
    ScriptArguments arguments{n, values};

    ScriptValue local = ScriptValue::Undefined();
    // The error flag is cleared so only this run's error is reported, then set again if it was set
    // before the call.
    const bool happenedBefore = Error_State().happened;
    Error_SetHappened(false);
    Script_Execute(index, self, other, n, &local, &arguments);
    if (Error_State().happened && Error_State().lastText != nullptr && Error_State().lastText->text != nullptr) {
        Error_Report(Error_State().lastText->text, false);
    }
    Error_SetHappened(Error_State().happened || happenedBefore);
    for (int32_t i = 0; i < n; ++i) ScriptValue_Clear(&values[i]);

    // The script's result takes the place of what the result held.
    ScriptValue_Free(&result);
    result = local;
}

// ---- timelines ----------------------------------------------------------------

BUILTIN_FUNCTION(F_TimeLineExists) { SetFlag(result, TimeLine_Exists(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_TimeLineGetName) { ScriptValue_MakeString(&result, TimeLine_GetName(DVGI32(args, 0))); }

// Returns the new timeline's index as a real.
BUILTIN_FUNCTION(F_TimeLineAdd) { result.setReal(TimeLine_Add()); }

BUILTIN_FUNCTION(F_TimeLineDelete) {
    const int32_t index = DVGI32(args, 0);
    // A missing timeline is reported and answers 0. Otherwise the answer is whatever
    // TimeLine_Delete returns.
    if (!TimeLine_Exists(index)) {
        Error_Report("Trying to delete non-existing timeline.", false);
        SetFlag(result, false);
        return;
    }
    SetFlag(result, TimeLine_Delete(index));
}

BUILTIN_FUNCTION(F_TimeLineClear) {
    // An index naming no timeline is ignored silently, as in the moment builtins below.
    if (CTimeLine* t = TimeLine_Get(DVGI32(args, 0))) t->Clear();
}

BUILTIN_FUNCTION(F_TimeLineMomentClear) {
    CTimeLine* t = TimeLine_Get(DVGI32(args, 0));
    const int32_t step = DVGI32(args, 1);
    if (t != nullptr) t->ClearMoment(step);
}

// A moment already at that step keeps its action.
BUILTIN_FUNCTION(F_TimeLineMomentAddScript) {
    CTimeLine* t = TimeLine_Get(DVGI32(args, 0));
    const int32_t step = DVGI32(args, 1);
    const int32_t script = DVGI32(args, 2);
    if (t != nullptr && t->FindMoment(step) < 0) t->AddMomentScript(step, script);
}

// Only prints a notice; the result is left untouched.
BUILTIN_FUNCTION(F_TimeLineMomentAdd) { MainConsole->Output("timeline_moment_add :: deprecated function\n"); }

BUILTIN_FUNCTION(F_TimeLineSize) {
    const CTimeLine* t = TimeLine_Get(DVGI32(args, 0));
    // -1 marks a missing timeline, since any real timeline size is 0 or more.
    result.setReal(t != nullptr ? t->GetCount() : -1);
}

BUILTIN_FUNCTION(F_TimeLineMaxMoment) {
    const CTimeLine* t = TimeLine_Get(DVGI32(args, 0));
    result.setReal(t != nullptr ? t->MaxMoment() : -1);
}

// ---- objects ------------------------------------------------------------------

BUILTIN_FUNCTION(F_ObjectExists) { SetFlag(result, Object_Exists(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_ObjectGetName) {
    const char* name = Object_GetName(DVGI32(args, 0));
    ScriptValue_MakeString(&result, name != nullptr ? name : "");
}

// One body serves sprite, mask, parent and depth through the pointer to member. A missing object
// answers -1.
template <int32_t CObject::*kField>
BUILTIN_FUNCTION(F_ObjectGetIndex) {
    const CObject* o = Object_Lookup(DVGI32(args, 0));
    result.setReal(o != nullptr ? o->*kField : -1);
}

// The value is stored as given without validation; a missing object is ignored.
template <int32_t CObject::*kField>
BUILTIN_FUNCTION(F_ObjectSetIndex) {
    CObject* o = Object_Lookup(DVGI32(args, 0));
    const int32_t value = DVGI32(args, 1);
    if (o != nullptr) o->*kField = value;
}

template <uint32_t kBit>
BUILTIN_FUNCTION(F_ObjectGetFlag) {
    const CObject* o = Object_Lookup(DVGI32(args, 0));
    // A missing object answers 0, the same as a cleared flag.
    SetFlag(result, o != nullptr && (o->flags & kBit) != 0);
}

template <uint32_t kBit>
BUILTIN_FUNCTION(F_ObjectSetFlag) {
    CObject* o = Object_Lookup(DVGI32(args, 0));
    const bool on = DVGB(args, 1);
    if (o == nullptr) return;
    if (on) {
        o->flags |= kBit;
    } else {
        o->flags &= ~kBit;
    }
}

BUILTIN_FUNCTION(F_ObjectGetPhysics) {
    const CObject* o = Object_Lookup(DVGI32(args, 0));
    SetFlag(result, o != nullptr && o->usesPhysics);
}

// Walks up the stored parent indices from the object's parent; the object
// itself is not compared, and no index below 0 is anyone's ancestor. A chain
// that loops ends after every slot once.
BUILTIN_FUNCTION(F_ObjectIsAncestor) {
    const CObject* o = Object_Lookup(DVGI32(args, 0));
    const int32_t ancestor = DVGI32(args, 1);
    bool found = false;
    // Example: object 3 has parent 1, and 1 has parent 0. Asking for ancestor 0 compares 1 first,
    // then looks up 1 and matches 0 on the second step.
    for (int32_t steps = 0; o != nullptr && ancestor >= 0 && steps <= Object_Count(); ++steps) {
        if (o->parentIndex == ancestor) {
            found = true;
            break;
        }
        o = Object_Lookup(o->parentIndex);
    }
    SetFlag(result, found);
}

BUILTIN_FUNCTION(F_ObjectSetParent) {
    const int32_t index = DVGI32(args, 0);
    const int32_t parent = DVGI32(args, 1);
    // Outcomes other than a missing parent or a cycle succeed silently.
    switch (Object_SetParent(index, parent)) {
        case ObjectParentChange::MissingParent: Error_Report("Setting a non-existing parent.", false); break;
        case ObjectParentChange::Cycle: Error_Report("Creating a cycle in the parent relation.", false); break;
        default: break;
    }
}

BUILTIN_FUNCTION(F_ObjectAdd) { result.setReal(Object_Add()); }

BUILTIN_FUNCTION(F_ObjectDelete) {
    const int32_t index = DVGI32(args, 0);
    if (!Object_Exists(index)) {
        Error_Report("Trying to delete non-existing object.", false);
        SetFlag(result, false);
        return;
    }
    SetFlag(result, Object_Delete(index));
}

// Handlers keep their code; the per-event lists are built again.
BUILTIN_FUNCTION(F_ObjectEventClear) {
    const CObject* o = Object_Lookup(DVGI32(args, 0));
    const int32_t type = DVGI32(args, 1);
    const int32_t number = DVGI32(args, 2);
    // The lists are rebuilt only when the object has its own handler for that type and number;
    // otherwise nothing happens.
    if (o != nullptr && o->FindOwnEvent(type, number) != nullptr) Object_BuildEventLists();
}

// Like timeline_moment_add, it only prints a notice.
BUILTIN_FUNCTION(F_ObjectEventAdd) { MainConsole->Output("object_event_add :: deprecated function\n"); }

}  // namespace

void InitScriptResourceFunctions() {
    Function_Register("script_exists", F_ScriptExists, 1);
    Function_Register("script_get_name", F_ScriptGetName, 1);
    Function_Register("script_get_text", F_ScriptGetText, 1);
    // The arity -1 lets script_execute take a variable number of arguments.
    Function_Register("script_execute", F_ScriptExecute, -1);
}

void InitTimelineResourceFunctions() {
    Function_Register("timeline_exists", F_TimeLineExists, 1);
    Function_Register("timeline_name", F_TimeLineGetName, 1);
    // Both names reach the same builtin.
    Function_Register("timeline_get_name", F_TimeLineGetName, 1);
    Function_Register("timeline_add", F_TimeLineAdd, 0);
    Function_Register("timeline_delete", F_TimeLineDelete, 1);
    Function_Register("timeline_clear", F_TimeLineClear, 1);
    Function_Register("timeline_moment_clear", F_TimeLineMomentClear, 2);
    Function_Register("timeline_moment_add_script", F_TimeLineMomentAddScript, 3);
    Function_Register("timeline_moment_add", F_TimeLineMomentAdd, 3);
    Function_Register("timeline_size", F_TimeLineSize, 1);
    Function_Register("timeline_max_moment", F_TimeLineMaxMoment, 1);
}

void InitObjectResourceFunctions() {
    // Games flagged as format 2 get no object_get_depth or object_set_depth.
    const bool version2 = Header_State().format2;
    Function_Register("object_exists", F_ObjectExists, 1);
    Function_Register("object_name", F_ObjectGetName, 1);
    Function_Register("object_get_name", F_ObjectGetName, 1);
    Function_Register("object_get_sprite", F_ObjectGetIndex<&CObject::spriteIndex>, 1);
    Function_Register("object_get_mask", F_ObjectGetIndex<&CObject::maskIndex>, 1);
    Function_Register("object_get_parent", F_ObjectGetIndex<&CObject::parentIndex>, 1);
    if (!version2) Function_Register("object_get_depth", F_ObjectGetIndex<&CObject::depth>, 1);
    Function_Register("object_get_solid", F_ObjectGetFlag<ObjectFlag::Solid>, 1);
    Function_Register("object_get_visible", F_ObjectGetFlag<ObjectFlag::Visible>, 1);
    Function_Register("object_get_persistent", F_ObjectGetFlag<ObjectFlag::Persistent>, 1);
    Function_Register("object_get_physics", F_ObjectGetPhysics, 1);
    Function_Register("object_is_ancestor", F_ObjectIsAncestor, 2);
    Function_Register("object_set_sprite", F_ObjectSetIndex<&CObject::spriteIndex>, 2);
    Function_Register("object_set_mask", F_ObjectSetIndex<&CObject::maskIndex>, 2);
    if (!version2) Function_Register("object_set_depth", F_ObjectSetIndex<&CObject::depth>, 2);
    Function_Register("object_set_solid", F_ObjectSetFlag<ObjectFlag::Solid>, 2);
    Function_Register("object_set_visible", F_ObjectSetFlag<ObjectFlag::Visible>, 2);
    Function_Register("object_set_persistent", F_ObjectSetFlag<ObjectFlag::Persistent>, 2);
    // The collisions flag has a setter only; no getter is registered.
    Function_Register("object_set_collisions", F_ObjectSetFlag<ObjectFlag::CollisionsEnabled>, 2);
    Function_Register("object_set_parent", F_ObjectSetParent, 2);
    Function_Register("object_add", F_ObjectAdd, 0);
    Function_Register("object_delete", F_ObjectDelete, 1);
    Function_Register("object_event_clear", F_ObjectEventClear, 3);
    Function_Register("object_event_add", F_ObjectEventAdd, 4);
}
