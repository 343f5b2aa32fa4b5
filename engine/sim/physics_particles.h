// The particles of a physics world: a small deterministic system of ours
// stepped with the world (gravity and damping, no fluid solver), with the
// storage, groups, flags, queries and buffer export the scripts use.
// Lengths are in world units; groups keep their particles contiguous.
#pragma once

#include <cstdint>
#include <vector>

struct PhysicsParticle {
    uint32_t flags = 0;
    float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    int32_t category = 0;
    int32_t group = -1;  // slot of its group, -1 for none
};

struct PhysicsParticleGroup {
    bool live = false;
    uint32_t groupFlags = 0;
    int32_t first = 0, count = 0;
    float x = 0.0f, y = 0.0f, angle = 0.0f;  // the group's transform
    float startCentreX = 0.0f, startCentreY = 0.0f;
};

// The pending group definition.
struct PhysicsGroupDef {
    uint32_t flags = 0, groupFlags = 0;
    float x = 0.0f, y = 0.0f, angle = 0.0f, vx = 0.0f, vy = 0.0f, angularVelocity = 0.0f;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    float strength = 1.0f;
    int32_t category = 0;
    enum Shape : int32_t { None, Circle, Box, Polygon } shape = None;
    float radius = 0.0f, halfWidth = 0.0f, halfHeight = 0.0f;
    std::vector<float> points;  // polygon vertices, pairs
};

struct PhysicsParticleSystem {
    std::vector<PhysicsParticle> particles;
    std::vector<PhysicsParticleGroup> groups;  // the group table; slot = index
    PhysicsGroupDef pending;
    int32_t maxCount = 0;  // 0: no limit
    float radius = 1.0f, density = 1.0f, damping = 1.0f, gravityScale = 1.0f;

    // Index of the new particle, -1 when the maximum count is reached.
    int32_t Create(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour, float alpha,
                   int32_t category);
    void Delete(int32_t index);
    // Destroys every particle inside the shape.
    void DeleteInCircle(float x, float y, float radius);
    void DeleteInBox(float x, float y, float halfWidth, float halfHeight);
    void DeleteInPolygon(const float* points, int32_t count);
    void SetFlags(int32_t index, uint32_t flags);
    void SetCategoryFlags(int32_t category, uint32_t flags);
    // The group's slot, -1 when no particle was made.
    int32_t EndGroup();
    void JoinGroups(int32_t a, int32_t b);
    void DeleteGroup(int32_t slot);
    const PhysicsParticleGroup* Group(int32_t slot) const;
    float ParticleMass() const;
    // Group queries in world units; 0 for an empty slot.
    float GroupMass(int32_t slot) const;
    float GroupInertia(int32_t slot) const;
    void GroupCentre(int32_t slot, float* x, float* y) const;
    void GroupVelocity(int32_t slot, float* x, float* y) const;
    float GroupAngularVelocity(int32_t slot) const;
    // One step of dt seconds under the gravity.
    void Step(float dt, float gx, float gy);

private:
    // Drops the marked particles and fixes the groups' ranges.
    void Compact(const std::vector<uint8_t>& remove);
    void Reindex();
};

// Writes particles [first, end) into the buffer with the flag bits' values
// and puts the buffer's position back; false when the range is refused.
bool PhysicsParticles_WriteData(const PhysicsParticleSystem& system, float scale, int32_t buffer, uint32_t flags,
                                int32_t first, int32_t end);

// Draws each selected particle (flags 0 or sharing a bit with the type
// mask, and of the category unless it is 0) as a quad of the sprite's
// frame, in the particle's colour, through the vertex batch.
void PhysicsParticles_Draw(const PhysicsParticleSystem& system, float scale, uint32_t typeMask, int32_t category,
                           int32_t sprite, int32_t frame);
// The same scaled and turned (radians) about each particle, all in one
// colour and alpha.
void PhysicsParticles_DrawExt(const PhysicsParticleSystem& system, float scale, uint32_t typeMask, int32_t category,
                              int32_t sprite, int32_t frame, float xscale, float yscale, float angle, uint32_t colour,
                              float alpha);
