// Physics bodies of instances, built from their object's shape.
#include "engine/instance/instance_physics.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/script/runtime_error.h"

namespace {
// Builds an instance's physics body through the provider installed with
// Instance_SetPhysicsProvider; without a provider, each function here returns without acting.
// CreatePhysicsBody turns the object's shape into a PhysicsFixtureDesc, scaled by the image scale
// and the world's metres per pixel. It copies the object's material settings into that description
// and stores the provider's body in physicsObject. RecreatePhysicsBody destroys the current body
// before building a new one.
const InstancePhysicsProvider* g_Provider = nullptr;
}  // namespace

void Instance_SetPhysicsProvider(const InstancePhysicsProvider* provider) { g_Provider = provider; }

void InstancePhysics_DestroyBody(CRoomInstances* room, CPhysicsObject* body) {
    if (!g_Provider || !body) return;
    g_Provider->destroyBody(g_Provider->worldOf(room), body);
}

void CInstance::CreatePhysicsBody(CRoomInstances* room) {
    const CObject* o = object;
    if (!g_Provider || !o || !o->usesPhysics || !Sprite_Exists(spriteIndex)) return;
    void* world = g_Provider->worldOf(room);
    if (!world) return;
    const float k = g_Provider->pixelToMetre(world);
    const char* name = o->name ? o->name : "";

    PhysicsFixtureDesc fixture;
    fixture.shape = o->shape;
    std::vector<float> points;
    float offsetX = 0.0f, offsetY = 0.0f;
    if (o->shape == 0) {
        const bool corrupt = o->pointCount < 2;
        if (corrupt) {
            // A circle needs its centre and a radius point; without them the
            // body is a circle of no size at the origin.
            const std::string text = "Corrupt shape data for " + std::string(name) + "\n";
            Error_Report(text.c_str(), false);
        }
        float f = imageXScale;
        // Example: scales 2 and 3 are reported, and the circle is then built at scale 1.
        if (std::fabs(imageXScale - imageYScale) >= 0.0001f) {
            const std::string text =
                "Image scale for physics object using circle collision should not vary across axes: " +
                std::string(name) + "\n";
            Error_Report(text.c_str(), false);
            f = 1.0f;
        }
        if (!corrupt) {
            // For a circle, shapePoints holds the centre at [0] and [1] and the radius at [2].
            // Only the radius is turned into metres; the offset stays in pixels, as createBody
            // takes it.
            fixture.radius = o->shapePoints[2] * f * k;
            offsetX = -o->shapePoints[0] * f;
            offsetY = -o->shapePoints[1] * f;
        }
    } else {
        // One negative scale mirrors the shape and flips its winding, so the points are taken in
        // reverse to keep it. Two negative scales leave the order as it is.
        const bool mirrored = imageXScale * imageYScale < 0.0f;
        points.reserve(static_cast<size_t>(o->pointCount) * 2);
        for (int32_t i = 0; i < o->pointCount; ++i) {
            const int32_t p = mirrored ? o->pointCount - 1 - i : i;
            points.push_back(o->shapePoints[2 * p] * k * imageXScale);
            points.push_back(o->shapePoints[2 * p + 1] * k * imageYScale);
        }
        // This pointer lives only as long as the local vector, which is until this method returns.
        fixture.points = points.data();
        fixture.pointCount = o->pointCount;
    }
    fixture.density = o->density;
    fixture.restitution = o->restitution;
    fixture.friction = o->friction;
    fixture.linearDamping = o->linearDamping;
    fixture.angularDamping = o->angularDamping;
    fixture.collisionGroup = o->collisionGroup;
    fixture.sensor = o->sensor;
    fixture.awake = o->awake;
    fixture.kinematic = o->kinematic;
    physicsObject = g_Provider->createBody(world, fixture, this, offsetX, offsetY);
}

void CInstance::RecreatePhysicsBody(CRoomInstances* room) {
    if (physicsObject) {
        InstancePhysics_DestroyBody(room, physicsObject);
        physicsObject = nullptr;
    }
    if (object && object->usesPhysics) CreatePhysicsBody(room);
}
