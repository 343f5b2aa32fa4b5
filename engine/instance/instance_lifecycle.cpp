/*
 * Builds the instance area's lifecycle list under the name "instance" from a fixed table of
 * entries, each with a label, a stage and three callback slots. One Process-stage entry deals with
 * the pending lists and the marked-for-death count. The Game-stage entries hand over the timeline,
 * object, collision, activation-cache, collision-option and instance teardown functions.
 */
#include "engine/instance/instance_lifecycle.h"

#include "engine/instance/collision.h"
#include "engine/instance/collision_options.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/timeline.h"

namespace {

// The pending-lists entry's first callback empties only the activation list and zeroes the
// marked-for-death count. Its second callback, InstanceLists_Clear, empties all three instance
// lists.
const LifecycleEntry kEntries[] = {
    {"instance: pending instance lists", LifecycleStage::Process,
     [] {
         InstanceLists_ActivationChanged().Clear();
         Instance_ResetMarkedForDeath();
     },
     InstanceLists_Clear,
     nullptr},

    {"instance: timelines", LifecycleStage::Game, nullptr, TimeLine_FreeAll, nullptr},
    {"instance: objects", LifecycleStage::Game, nullptr, Object_FreeAll, nullptr},
    {"instance: collision index, collision lists and pair array", LifecycleStage::Game, nullptr, Collision_Finalise,
     nullptr},
    {"instance: activation caches", LifecycleStage::Game, nullptr, Activation_Finalise, nullptr},
    // Set from the options when the game starts.
    {"instance: collision options", LifecycleStage::Game, nullptr,
     Collision_ResetOptions,
     nullptr},
    {"instance: instances", LifecycleStage::Game, nullptr, Instance_FreeAll, nullptr},
};

}  // namespace

LifecycleList Instance_Lifecycle() { return MakeLifecycleList("instance", kEntries); }
