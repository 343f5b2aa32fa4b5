// Physics bodies of instances and the physics world of a room.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;

class CInstance;
class CRoom;

enum class PhysicsBodyType : int32_t { Static = 0, Kinematic = 1, Dynamic = 2 };

// Positions in metres, angles in radians.
struct PhysicsBody {
    PhysicsBodyType type = PhysicsBodyType::Dynamic;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    float vx = 0.0f, vy = 0.0f, angularVelocity = 0.0f;
    float linearDamping = 0.0f, angularDamping = 0.0f;
    bool bullet = false, fixedRotation = false, active = true, awake = true;
    float mass = 0.0f;
    float inertiaAtCentre = 0.0f;
    float localCentreX = 0.0f, localCentreY = 0.0f;

    // Rotational inertia about the body origin.
    float GetInertia() const { return inertiaAtCentre + mass * (localCentreX * localCentreX + localCentreY * localCentreY); }
    void SetFixedRotation(bool flag);
    void SetActive(bool flag);
};

struct CPhysicsObject {
    PhysicsBody body;
    float previousX = 0.0f, previousY = 0.0f;  // metres

    // Moves the body keeping its angle, and wakes it.
    void SetPosition(float x, float y);
    // Degrees; keeps the position, and wakes the body.
    void SetRotation(float degrees);
    // Wakes the body unless the velocity is zero.
    void SetLinearVelocity(float x, float y);
    // Degrees per second; only a non-static body turns.
    void SetAngularVelocity(float degrees);
};

struct CPhysicsWorld {
    float scale = 0.1f;  // metres per room pixel

    int32_t GetCollisionPointCount(CInstance* instance);
    bool GetCollisionPoint(CInstance* instance, int32_t index, float* x, float* y);
    bool GetCollisionNormal(CInstance* instance, int32_t index, float* x, float* y);
};

// The room's physics world; none without physics.
CPhysicsWorld* Room_GetPhysicsWorld(CRoom* room);
