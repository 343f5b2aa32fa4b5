// Physics bodies of instances and the physics world of a room, over the
// Box2D library. The engine keeps what the library does not: 32-bit
// collision categories with our own contact filter, the contact stack that
// becomes Collision events once per room step, and input checks made before
// anything reaches the library (its own checks abort the process).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CInstance;
class CRoom;
class b2Body;
class b2Fixture;
class b2World;
class b2Contact;
struct PhysicsParticleSystem;

enum class PhysicsBodyType : int32_t { Static = 0, Kinematic = 1, Dynamic = 2 };

// The script-visible state of a body: positions in metres, angles in
// radians. With a library body (`handle`) it is read back after every
// step, and the setters below reach the library at once; the plain
// fields (damping, bullet) reach it before the next step.
struct PhysicsBody {
    PhysicsBodyType type = PhysicsBodyType::Dynamic;
    float x = 0.0f, y = 0.0f, angle = 0.0f;
    float vx = 0.0f, vy = 0.0f, angularVelocity = 0.0f;
    float linearDamping = 0.0f, angularDamping = 0.0f;
    bool bullet = false, fixedRotation = false, active = true, awake = true;
    float mass = 0.0f;
    float inertiaAtCentre = 0.0f;
    float localCentreX = 0.0f, localCentreY = 0.0f;
    b2Body* handle = nullptr;

    // Rotational inertia about the body origin.
    float GetInertia() const { return inertiaAtCentre + mass * (localCentreX * localCentreX + localCentreY * localCentreY); }
    void SetFixedRotation(bool flag);
    void SetActive(bool flag);
    // Library body -> these fields; these fields (damping, bullet) -> body.
    void Pull();
    void Push();
};

struct CPhysicsWorld;

// What our contact filter reads of a fixture (the library's filter words
// are 16 bits; ours are 32).
struct PhysicsFixtureFilter {
    uint32_t category = 1;
    uint32_t mask = 0xFFFF;
    int16_t group = 0;
    int32_t id = 0;
};

struct CPhysicsObject {
    PhysicsBody body;
    float previousX = 0.0f, previousY = 0.0f;  // metres
    float offsetX = 0.0f, offsetY = 0.0f;      // bind offset, pixels
    int32_t category = -1;
    int32_t nextFixtureId = 0;
    CPhysicsWorld* world = nullptr;  // the world that owns the body
    std::vector<b2Fixture*> fixtures;
    std::vector<std::unique_ptr<PhysicsFixtureFilter>> filters;

    // Moves the body keeping its angle, and wakes it.
    void SetPosition(float x, float y);
    // Degrees; keeps the position, and wakes the body.
    void SetRotation(float degrees);
    // Wakes the body unless the velocity is zero.
    void SetLinearVelocity(float x, float y);
    // Degrees per second; only a non-static body turns.
    void SetAngularVelocity(float degrees);
};

// One shape to bind; lengths in metres.
struct PhysicsShapeDesc {
    enum Kind : int32_t { Circle = 0, Box = 1, Polygon = 2, Edge = 3, Chain = 4 };
    int32_t kind = Circle;
    float radius = 0.0f;
    float halfWidth = 0.0f, halfHeight = 0.0f;
    const float* points = nullptr;  // pointCount pairs
    int32_t pointCount = 0;
    bool loop = false;
    float density = 0.0f, friction = 0.2f, restitution = 0.0f;
    float linearDamping = 0.0f, angularDamping = 0.0f;
    int16_t group = 0;
    bool sensor = false, awake = true, kinematic = false;
};

struct PhysicsCategory {
    int32_t object = -1;
    uint64_t category = 0, mask = 0;
};

// One touching fixture pair during one room step.
struct PhysicsContact {
    static constexpr int32_t kMaxManifolds = 8;
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;
    b2Fixture* fixtureB = nullptr;
    int32_t pointCount[kMaxManifolds] = {};
    float normal[kMaxManifolds][2] = {};
    float points[kMaxManifolds][2][2] = {};  // world units
};

struct CPhysicsWorld {
    CPhysicsWorld(int32_t updateSpeed, float scale);
    ~CPhysicsWorld();
    CPhysicsWorld(const CPhysicsWorld&) = delete;
    CPhysicsWorld& operator=(const CPhysicsWorld&) = delete;

    float scale = 0.1f;  // metres per room pixel
    int32_t updateSpeed = 30;
    int32_t iterations = 10;
    bool paused = false;
    PhysicsCategory categories[32];
    std::vector<PhysicsContact> contacts;  // push order
    const PhysicsContact* current = nullptr;
    b2World* world = nullptr;
    std::unique_ptr<struct PhysicsWorldCallbacks> callbacks;
    bool masksChanged = false;
    std::unique_ptr<PhysicsParticleSystem> particles;

    void SetGravity(float gx, float gy);
    // Binds a shape to the instance: a new body, or one more fixture on its
    // body. Gives the body-local fixture id, or -1 (error reported).
    int32_t CreateBody(const PhysicsShapeDesc& shape, CInstance* instance, float offsetX, float offsetY);
    // Destroys the body and frees the object.
    void DestroyObject(CPhysicsObject* object);
    int32_t AssignCategory(int32_t objectIndex);
    // Debug views: the whole world with the script's flag bits; one body
    // with its joints in the current draw colour.
    void DrawDebug(uint32_t flags);
    void DrawObject(const CPhysicsObject* object);
    void PushContact(b2Contact* contact);
    void ForgetFixture(b2Fixture* fixture);

    int32_t GetCollisionPointCount(CInstance* instance);
    bool GetCollisionPoint(CInstance* instance, int32_t index, float* x, float* y);
    bool GetCollisionNormal(CInstance* instance, int32_t index, float* x, float* y);
};

// The per-step update in place of ordinary instance motion.
void PhysicsWorldUpdate(CPhysicsWorld* world, int32_t roomSpeed, bool pathsPresent);
// Sub-steps of one room step are capped at this many.
constexpr int32_t kPhysicsMaxSubSteps = 256;

// The room's physics world; none without physics.
CPhysicsWorld* Room_GetPhysicsWorld(CRoom* room);
// The library's draw bits for the script's debug flags.
uint32_t Physics_DebugBits(uint32_t flags);
// Installs the room hooks and the instance provider.
void Physics_InstallHooks();
