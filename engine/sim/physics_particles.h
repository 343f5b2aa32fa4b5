// The particles of a physics world: a liquid solver of our own stepped
// inside the world step over the library's bodies and fixtures (pressure,
// damping, viscosity, the particle and group flags, rigid groups, collision
// with every fixture), with the storage, groups, queries and buffer export
// the scripts use. Lengths are in world units; groups keep their particles
// contiguous. Deletion only marks a particle: it leaves at the next step.
#pragma once

#include <cstdint>
#include <vector>

class b2Body;
class b2Fixture;
class b2World;

// Particle flag bits, as scripts pass them.
namespace PhysicsParticleFlag {
enum : uint32_t {
    Water = 0,
    Zombie = 1u << 1,  // removed at the next step
    Wall = 1u << 2,    // never moves
    Spring = 1u << 3,  // keeps its distance to its group neighbours
    Elastic = 1u << 4, // keeps the shape of its triangles in the group
    Viscous = 1u << 5,
    Powder = 1u << 6,  // no pressure; pushes only when packed
    Tensile = 1u << 7, // surface tension
    ColourMixing = 1u << 8,
    DestructionListener = 1u << 9,  // removal is reported to the notice
    Barrier = 1u << 10,
    StaticPressure = 1u << 11,  // pressure that holds up a resting column
    Reactive = 1u << 12,        // bonds with the spring particles it touches
    Repulsive = 1u << 13,       // pushes away particles of other groups
};
}  // namespace PhysicsParticleFlag

namespace PhysicsParticleGroupFlag {
enum : uint32_t {
    Solid = 1u << 0,  // other groups cannot enter it
    Rigid = 1u << 1,  // moves and turns as one
};
}  // namespace PhysicsParticleGroupFlag

struct PhysicsParticle {
    uint32_t flags = 0;
    float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    int32_t category = 0;
    int32_t group = -1;  // slot of its group, -1 for none
    float localX = 0.0f, localY = 0.0f;  // place in a rigid group's frame
};

struct PhysicsParticleGroup {
    bool live = false;
    bool destroyAutomatically = true;
    uint32_t groupFlags = 0;
    int32_t first = 0, count = 0;
    float strength = 1.0f;
    float x = 0.0f, y = 0.0f, angle = 0.0f;  // the group's transform
    float startCentreX = 0.0f, startCentreY = 0.0f;
    bool hasFrame = false;  // its particles' places in its frame are known
};

// The pending group definition.
struct PhysicsGroupDef {
    uint32_t flags = 0, groupFlags = 0;
    float x = 0.0f, y = 0.0f, angle = 0.0f, vx = 0.0f, vy = 0.0f, angularVelocity = 0.0f;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    float strength = 1.0f;
    bool destroyAutomatically = true;
    int32_t category = 0;
    enum Shape : int32_t { None, Circle, Box, Polygon } shape = None;
    float radius = 0.0f, halfWidth = 0.0f, halfHeight = 0.0f;
    std::vector<float> points;  // polygon vertices, pairs
};

// Two particles of a group held at their distance (spring particles).
struct PhysicsParticlePair {
    int32_t a = 0, b = 0;
    float strength = 1.0f, distance = 0.0f;
};
// Three particles of a group held in their shape (elastic particles):
// offsets from their centre at rest.
struct PhysicsParticleTriad {
    int32_t a = 0, b = 0, c = 0;
    float strength = 1.0f;
    float ax = 0, ay = 0, bx = 0, by = 0, cx = 0, cy = 0;
};

// One touching pair of particles in the current sub-step; the normal points
// from a to b.
struct PhysicsParticleContact {
    int32_t a = 0, b = 0;
    uint32_t flags = 0;  // both particles' flags
    float weight = 0.0f, nx = 0.0f, ny = 0.0f;
};
// A particle within a diameter of a fixture; the normal points from the
// particle into the fixture.
struct PhysicsParticleBodyContact {
    int32_t index = 0;
    b2Body* body = nullptr;
    b2Fixture* fixture = nullptr;
    float weight = 0.0f, nx = 0.0f, ny = 0.0f, distance = 0.0f;
};

// A particle's entry in the solver's grid, kept in cell order.
struct PhysicsParticleProxy {
    int32_t cellX = 0, cellY = 0;
    float x = 0.0f, y = 0.0f;
    int32_t index = 0;
    uint32_t flags = 0;
};

struct PhysicsParticleSystem {
    // Solver limits of any group's particle fill (a shape that would need
    // more is refused) and of the count of particles.
    static constexpr int64_t kMaxGroupParticles = 1 << 20;
    static constexpr int32_t kMaxSubSteps = 8;

    std::vector<PhysicsParticle> particles;
    std::vector<PhysicsParticleGroup> groups;  // the group table; slot = index
    std::vector<PhysicsParticlePair> pairs;
    std::vector<PhysicsParticleTriad> triads;
    PhysicsGroupDef pending;
    int32_t maxCount = 0;  // 0: no limit
    float radius = 1.0f, density = 1.0f, damping = 1.0f, gravityScale = 1.0f;
    // Strengths of the solver's terms (the library's defaults).
    float pressureStrength = 0.05f, viscousStrength = 0.25f, powderStrength = 0.5f;
    float springStrength = 0.25f, elasticStrength = 0.25f, repulsiveStrength = 1.0f;
    float ejectionStrength = 0.5f, colourMixingStrength = 0.5f;
    float tensilePressureStrength = 0.2f, tensileNormalStrength = 0.2f;
    float staticPressureStrength = 0.2f, staticPressureRelaxation = 0.2f;
    int32_t staticPressureIterations = 8;
    // Told of each particle that leaves with its destruction-listener flag
    // set (zombies and notified deletes); none by default.
    void (*destroyed)(void* context, int32_t index) = nullptr;
    void* destroyedContext = nullptr;

    // Index of the new particle, -1 when the maximum count is reached.
    int32_t Create(uint32_t flags, float x, float y, float vx, float vy, uint32_t colour, float alpha,
                   int32_t category);
    // Marks the particle for removal at the next step, without the notice.
    void Delete(int32_t index);
    // Marks every particle inside the shape, without the notice.
    void DeleteInCircle(float x, float y, float radius);
    void DeleteInBox(float x, float y, float halfWidth, float halfHeight);
    void DeleteInPolygon(const float* points, int32_t count);
    void SetFlags(int32_t index, uint32_t flags);
    void SetCategoryFlags(int32_t category, uint32_t flags);
    // The group's slot, -1 when no group was made.
    int32_t EndGroup();
    void JoinGroups(int32_t a, int32_t b);
    // Marks the group's particles and empties its slot.
    void DeleteGroup(int32_t slot);
    // A group made rigid takes its present shape as the one it keeps.
    void SetGroupFlags(int32_t slot, uint32_t groupFlags);
    const PhysicsParticleGroup* Group(int32_t slot) const;
    float ParticleMass() const;
    // Group queries in world units; 0 for an empty slot.
    float GroupMass(int32_t slot) const;
    float GroupInertia(int32_t slot) const;
    void GroupCentre(int32_t slot, float* x, float* y) const;
    void GroupVelocity(int32_t slot, float* x, float* y) const;
    float GroupAngularVelocity(int32_t slot) const;
    // One world step of dt seconds: removes the marked particles, then
    // solves in sub-steps against the world's gravity, bodies and fixtures
    // (the library world is not stepping). `iterations` is the world's
    // velocity iteration count, used for rigid groups' contacts.
    void Step(b2World* world, float dt, int32_t iterations);
    // Removes the marked particles now (the start of every step).
    void RemoveZombies();
    // Sub-steps the next step of dt seconds would take.
    int32_t SubSteps(float dt, float gravity) const;
    // After the bodies have moved: every particle left inside a fixture goes
    // out to the nearest point of its surface and stops closing in on it;
    // what it takes from a dynamic body's motion, the body gives up.
    void PushOutOfBodies(b2World* world);

    // Solver scratch, kept from step to step so a step allocates nothing
    // once the buffers have grown.
    std::vector<PhysicsParticleContact> contacts;
    std::vector<PhysicsParticleBodyContact> bodyContacts;
    std::vector<float> weight, accumulationX, accumulationY, staticPressure, pressure;
    std::vector<int32_t> cellStart, cellCursor, remap;
    std::vector<PhysicsParticleProxy> proxies;
    std::vector<int32_t> cellX, cellY;
    std::vector<b2Fixture*> fixtures;
    int32_t cellMask = 0;
    float gridMinX = 0.0f, gridMinY = 0.0f, gridMaxX = 0.0f, gridMaxY = 0.0f;
    // The grid's layout: a dense grid spans cells [gridCellX0, gridCellX1]
    // by [gridCellY0, gridCellY1] row after row; otherwise cells are hashed.
    bool gridDense = false;
    int32_t gridColumns = 0, gridCellX0 = 0, gridCellY0 = 0, gridCellX1 = 0, gridCellY1 = 0;
    size_t gridBuckets = 0;

private:
    // Sorts the particles' present places into the grid of cells one
    // diameter wide (1 / invDiameter).
    void BuildGrid(float invDiameter);
    // The bucket of a cell; gridBuckets (always empty) for a cell outside
    // a dense grid.
    uint32_t GridBucket(int32_t cx, int32_t cy) const;
    // Calls fn(i) for each particle whose place, when the grid was built,
    // lay inside the box.
    template <typename Fn>
    void ForEachInBox(float x0, float y0, float x1, float y1, float invDiameter, Fn&& fn) const;
    void Compact();
    void Reindex();
    void MakeGroupBonds(int32_t first, int32_t end, const std::vector<int32_t>& gridIndex, int32_t columns,
                        int32_t rows, float strength);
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
