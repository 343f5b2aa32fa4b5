#include "engine/script/script_lifecycle.h"

#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/constants.h"
#include "engine/script/gc.h"
#include "engine/script/gc_debug.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/foundation/game_header.h"

namespace {

const LifecycleEntry kEntries[] = {
    // The storage of the object table goes once the last object has left it
    // (the global object leaves at the end of the runner's pass, above).
    {"script: object table and recycled objects", LifecycleStage::Process, nullptr,
     [] {
         DVObjectBase_FreeRecycled();
         if (ObjectTable_View().live == 0) ObjectTable_Finalise();
     },
     nullptr},
    {"script: allocation failure hook", LifecycleStage::Process,
     [] { MemoryManager::FatalErrorHook = Error_AllocationFailed; }, nullptr, nullptr},
    // The runner registers the built-in constants (they depend on its options).
    {"script: named constants", LifecycleStage::Process, nullptr, Code_Constant_Clear, nullptr},
    // The runner fills the table with its variables.
    {"script: built-in variables", LifecycleStage::Process, Variable_Init, Variable_Free, nullptr},

    {"script: builtin registry", LifecycleStage::Game, nullptr, Function_FreeAll, nullptr},
    {"script: code table", LifecycleStage::Game, nullptr, Code_TableFree, nullptr},
    {"script: scripts", LifecycleStage::Game, nullptr, Script_FreeAll, nullptr},
    {"script: the collector's debug recorders and instance list", LifecycleStage::Game, nullptr,
     [] {
         GC_Recorder_Reset();
         GC_InstanceList_Clear();
     },
     nullptr},
    // With the object model the collector's clean-up releases every object,
    // instances among them: the rooms and instances above are taken out of
    // their tables first, so nothing deletes them a second time.
    {"script: collector", LifecycleStage::Game, nullptr,
     [] {
         if (Header_State().objectModel) GC_FreeAll();
         GC_ResetGenerations();
     },
     nullptr},
};

}  // namespace

LifecycleList Script_Lifecycle() { return MakeLifecycleList("script", kEntries); }
