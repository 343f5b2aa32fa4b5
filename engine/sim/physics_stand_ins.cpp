/*
 * Body and world calls that work on the cached fields only and reach no library body. The setters
 * write position, angle, velocity and flags into `body`; angles go from degrees to radians and the
 * body is marked awake. Collision-point queries report no points, and every room reports no
 * physics world.
 */
#include "engine/sim/physics.h"

#define STAND_IN

namespace {
constexpr float kPi = 3.1415927f;
}  // namespace

STAND_IN void PhysicsBody::SetFixedRotation(bool flag) {
    fixedRotation = flag;
    if (flag) angularVelocity = 0.0f;
}
STAND_IN void PhysicsBody::SetActive(bool flag) { active = flag; }

STAND_IN void CPhysicsObject::SetPosition(float x, float y) {
    body.x = x;
    body.y = y;
    body.awake = true;
}
STAND_IN void CPhysicsObject::SetRotation(float degrees) {
    body.angle = degrees * kPi / 180.0f;
    body.awake = true;
}
STAND_IN void CPhysicsObject::SetLinearVelocity(float x, float y) {
    body.vx = x;
    body.vy = y;
    // Only a non-zero velocity wakes the body; setting it to zero leaves the awake flag as it was.
    if (x != 0.0f || y != 0.0f) body.awake = true;
}
STAND_IN void CPhysicsObject::SetAngularVelocity(float degrees) {
    // A static body keeps its angular velocity and awake flag, so turning it this way does
    // nothing.
    if (body.type == PhysicsBodyType::Static) return;
    body.angularVelocity = degrees * kPi / 180.0f;
    body.awake = true;
}

STAND_IN int32_t CPhysicsWorld::GetCollisionPointCount(CInstance*) { return 0; }
STAND_IN bool CPhysicsWorld::GetCollisionPoint(CInstance*, int32_t, float*, float*) { return false; }
STAND_IN bool CPhysicsWorld::GetCollisionNormal(CInstance*, int32_t, float*, float*) { return false; }

STAND_IN CPhysicsWorld* Room_GetPhysicsWorld(CRoom*) { return nullptr; }
