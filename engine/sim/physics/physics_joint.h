// Joints between the bodies of two instances, addressed by ids shared by
// every world. Spring frequency and damping ratio are kept here and turned
// into the library's stiffness and damping; the rope is a distance joint
// with a maximum length.
#pragma once

#include <cstdint>

#include "engine/sim/physics.h"

class b2Joint;
class b2World;

enum class PhysicsJointKind : int32_t { Revolute, Prismatic, Distance, Pulley, Gear, Wheel, Weld, Friction, Rope };

struct CPhysicsJoint {
    CPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    PhysicsJointKind kind = PhysicsJointKind::Distance;
    float frequency = 0.0f, dampingRatio = 0.0f;  // distance, wheel, weld

    void EnableMotor(bool flag);
    float GetValue(int32_t code) const;
    void SetValue(int32_t code, float value);
    // Frequency and damping ratio into the library's stiffness and damping.
    void ApplySpring();
};

CPhysicsJoint* CPhysicsJoint_Find(int32_t id);
// A new record for a joint made in `world`, with the next id.
CPhysicsJoint* CPhysicsJoint_Add(CPhysicsWorld* world, b2Joint* joint, PhysicsJointKind kind);
// Drops the record of a joint the library destroys with its body.
void CPhysicsJoint_Forget(b2Joint* joint);
// Removes the joint from the table and the library world; false for an
// unknown id.
bool CPhysicsJoint_Delete(int32_t id);
// Destroys (and forgets) every gear joint built on `joint`; gears go first.
void CPhysicsJoint_DestroyGearsUsing(b2World* world, b2Joint* joint);
// Every record gone and the ids from 1 again (tests).
void CPhysicsJoint_FreeAll();
