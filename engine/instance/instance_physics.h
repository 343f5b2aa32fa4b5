// What the instance code needs of the physics simulation, which lives above
// it: the simulation installs a provider when it starts. Without one no room
// has a physics world, so no body is ever made.
#pragma once

#include <cstdint>

class CInstance;
struct CPhysicsObject;
struct CRoomInstances;

// One fixture made from an object's shape.
struct PhysicsFixtureDesc {
    int32_t shape = 0;  // 0 circle, 1 box, 2 polygon
    float radius = 0.0f;
    const float* points = nullptr;  // pointCount pairs {x, y}, in metres
    int32_t pointCount = 0;
    float density = 0.0f;
    float restitution = 0.0f;
    float friction = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    int32_t collisionGroup = 0;
    bool sensor = false;
    bool awake = false;
    bool kinematic = false;
};

struct InstancePhysicsProvider {
    // The room's physics world, null when it has none.
    void* (*worldOf)(CRoomInstances* room);
    // Metres per pixel of the world.
    float (*pixelToMetre)(void* world);
    // Makes the instance's body from the fixture at the offset (pixels).
    CPhysicsObject* (*createBody)(void* world, const PhysicsFixtureDesc& fixture, CInstance* instance, float offsetX,
                                  float offsetY);
    // Destroys and frees a body.
    void (*destroyBody)(void* world, CPhysicsObject* body);
};

// Null removes the provider.
void Instance_SetPhysicsProvider(const InstancePhysicsProvider* provider);

// Destroys a body in the room's physics world (nothing without a provider).
void InstancePhysics_DestroyBody(CRoomInstances* room, CPhysicsObject* body);
