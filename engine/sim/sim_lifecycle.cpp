/*
 * Gathers the sim start-up and shut-down steps into one table and hands it to MakeLifecycleList
 * under the name "sim". Three entries are Process-stage with both steps, and motion planning uses
 * MotionPlanning_Reset for both. The physics entry is Game-stage and has only a shut-down step.
 */
#include "engine/sim/sim_lifecycle.h"

#include "engine/instance/instance_lists.h"
#include "engine/sim/particles.h"
#include "engine/sim/physics/physics_joint.h"
#include "engine/sim/physics_fixture.h"
#include "engine/sim/simulation.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"sim: particle types, systems and shape textures", LifecycleStage::Process, Particles_Init,
     [] {
         // Particle shut-down also drops the particle depths kept in the instance lists.
         Particles_Shutdown();
         InstanceLists_ClearParticleDepths();
     },
     nullptr},
    {"sim: paths", LifecycleStage::Process, PathResource_InitTable, PathResource_FreeAll, nullptr},
    {"sim: motion-planning grids and potential-field settings", LifecycleStage::Process, MotionPlanning_Reset,
     MotionPlanning_Reset, nullptr},

    // Before the rooms beneath take their physics worlds down with them.
    {"sim: physics fixtures and joints", LifecycleStage::Game, nullptr,
     [] {
         CPhysicsJoint_FreeAll();
         CPhysicsFixture_FreeAll();
     },
     nullptr},
};

}  // namespace

LifecycleList Sim_Lifecycle() { return MakeLifecycleList("sim", kEntries); }
