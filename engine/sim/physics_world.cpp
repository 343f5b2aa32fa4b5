// The room's physics world over Box2D: bodies of instances, the step, the
// contact stack and the Collision events it raises.
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/foundation/console.h"
#include "engine/instance/collision.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_physics.h"
#include "engine/instance/object.h"
#include "engine/net/profiler.h"
#include "engine/room/room.h"
#include "engine/script/runtime_error.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics/physics_joint.h"
#include "engine/sim/physics_assert_hook.h"
#include "engine/sim/physics_particles.h"

namespace {
constexpr float kPhysicsWorldPi = 3.1415927f;

// Bodies made by CreateBody carry their instance's pointer as user data, so a body maps straight
// back to its instance; a null body gives null.
CInstance* InstanceOf(b2Body* body) {
    return body ? reinterpret_cast<CInstance*>(body->GetUserData().pointer) : nullptr;
}
// CreateBody stores each fixture's filter as its user data. A fixture without one gives null, and
// ShouldCollide then lets it collide with anything.
const PhysicsFixtureFilter* FilterOf(b2Fixture* f) {
    return reinterpret_cast<const PhysicsFixtureFilter*>(f->GetUserData().pointer);
}
// Whether the library can make a polygon of the points: it aborts on a
// hull of fewer than three corners or of no area.
bool PolygonHasArea(const b2Vec2* v, int32_t n) {
    // Points closer than half the slop count as one point. The loops look for any three distinct
    // points whose triangle has area: for (0,0), (1,0), (2,0) every cross product is 0, so the
    // result is false. With at most b2_maxPolygonVertices points the cubic search stays small.
    const float weld = 0.25f * b2_linearSlop * b2_linearSlop;
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = i + 1; j < n; ++j) {
            if (b2DistanceSquared(v[i], v[j]) <= weld) continue;
            for (int32_t k = j + 1; k < n; ++k) {
                if (b2DistanceSquared(v[i], v[k]) <= weld || b2DistanceSquared(v[j], v[k]) <= weld) continue;
                if (std::fabs(b2Cross(v[j] - v[i], v[k] - v[i])) > 1e-5f) return true;
            }
        }
    }
    return false;
}
const char* ObjectName(const CInstance* inst) {
    return inst && inst->object && inst->object->name ? inst->object->name : "";
}
}  // namespace

// Our filter words (32-bit category and mask, the group rule) and the
// contact callbacks that fill the contact stack.
struct PhysicsWorldCallbacks : b2ContactFilter, b2ContactListener {
    CPhysicsWorld* owner = nullptr;

    // Two fixtures in the same non-zero group skip the masks: group 3 with group 3 always
    // collides, and -2 with -2 never does. Any other pair collides only when each fixture's mask
    // holds the other's category bit.
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
        const PhysicsFixtureFilter* fa = FilterOf(a);
        const PhysicsFixtureFilter* fb = FilterOf(b);
        if (!fa || !fb) return true;
        if (fa->group == fb->group && fa->group != 0) return fa->group > 0;
        return (fa->mask & fb->category) != 0 && (fb->mask & fa->category) != 0;
    }
    void BeginContact(b2Contact* contact) override {
        // Contacts that involve a sensor are never solved, so they get no PostSolve and are
        // recorded when they begin. Solid contacts are recorded on each PostSolve, which can
        // happen in more than one sub-step of a frame, and PushContact merges those calls per
        // fixture pair.
        if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) owner->PushContact(contact);
    }
    void PostSolve(b2Contact* contact, const b2ContactImpulse*) override { owner->PushContact(contact); }
};

// ---- Bodies ----

void PhysicsBody::Pull() {
    // Pull copies the library's state into the cache and is the only way the cached fields follow
    // the simulation. Without a handle the cache is left as it is.
    if (!handle) return;
    const b2Vec2 p = handle->GetPosition();
    x = p.x;
    y = p.y;
    angle = handle->GetAngle();
    const b2Vec2 v = handle->GetLinearVelocity();
    vx = v.x;
    vy = v.y;
    angularVelocity = handle->GetAngularVelocity();
    awake = handle->IsAwake();
    active = handle->IsEnabled();
    fixedRotation = handle->IsFixedRotation();
    mass = handle->GetMass();
    const b2Vec2 c = handle->GetLocalCenter();
    localCentreX = c.x;
    localCentreY = c.y;
    // The library gives inertia about the body's origin. Subtracting mass times the squared centre
    // offset moves it to the centre of mass: mass 2, centre (1,0) and inertia 5 give 3.
    inertiaAtCentre = handle->GetInertia() - mass * b2Dot(c, c);
    type = static_cast<PhysicsBodyType>(handle->GetType());
}

// Only damping and the bullet flag go from the cache to the library here, and each one only when
// it differs. Position and velocity are written through by the setters themselves.
void PhysicsBody::Push() {
    if (!handle) return;
    if (handle->GetLinearDamping() != linearDamping) handle->SetLinearDamping(linearDamping);
    if (handle->GetAngularDamping() != angularDamping) handle->SetAngularDamping(angularDamping);
    if (handle->IsBullet() != bullet) handle->SetBullet(bullet);
}

void PhysicsBody::SetFixedRotation(bool flag) {
    fixedRotation = flag;
    if (flag) angularVelocity = 0.0f;
    // While Physics_Unlocked refuses, only the cached flag changes. The next Pull reads the
    // handle's flag back over it.
    if (handle && Physics_Unlocked(handle->GetWorld())) handle->SetFixedRotation(flag);
}
void PhysicsBody::SetActive(bool flag) {
    active = flag;
    if (handle && Physics_Unlocked(handle->GetWorld())) handle->SetEnabled(flag);
}

void CPhysicsObject::SetPosition(float x, float y) {
    body.x = x;
    body.y = y;
    body.awake = true;
    if (body.handle) {
        // The value is taken in world units, so callers scale pixels first (see the path update).
        // Waking the body makes the next step act on the new place.
        body.handle->SetTransform(b2Vec2(x, y), body.handle->GetAngle());
        body.handle->SetAwake(true);
    }
}
void CPhysicsObject::SetRotation(float degrees) {
    // Degrees become radians with no change of sign. The instance image angle that CreateBody and
    // the update convert is negated instead.
    body.angle = degrees * kPhysicsWorldPi / 180.0f;
    body.awake = true;
    if (body.handle) {
        body.handle->SetTransform(body.handle->GetPosition(), body.angle);
        body.handle->SetAwake(true);
    }
}
void CPhysicsObject::SetLinearVelocity(float x, float y) {
    b2Body* h = body.handle;
    if (!h) {
        body.vx = x;
        body.vy = y;
        if (x != 0.0f || y != 0.0f) body.awake = true;
        return;
    }
    // A static body set moving becomes kinematic, so that it moves.
    if (x * x + y * y > 0.0f && h->GetType() == b2_staticBody && Physics_Unlocked(h->GetWorld())) {
        h->SetType(b2_kinematicBody);
    }
    if (h->GetType() != b2_staticBody) h->SetLinearVelocity(b2Vec2(x, y));
    h->SetAwake(true);
    // Refreshing the cache from the handle makes the cached velocity and type match what the
    // library accepted; a static body, for example, keeps a zero velocity.
    body.Pull();
}
void CPhysicsObject::SetAngularVelocity(float degrees) {
    // The cached type decides this, so a static body ignores the call even when it has a handle.
    if (body.type == PhysicsBodyType::Static) return;
    body.angularVelocity = degrees * kPhysicsWorldPi / 180.0f;
    body.awake = true;
    if (body.handle) body.handle->SetAngularVelocity(body.angularVelocity);
}

// ---- World ----

CPhysicsWorld::CPhysicsWorld(int32_t speed, float pixelsToMetres)
    : scale(pixelsToMetres),
      updateSpeed(speed),
      callbacks(std::make_unique<PhysicsWorldCallbacks>()),
      particles(std::make_unique<PhysicsParticleSystem>()) {
    // CreateWorld replaces this gravity with the room's gravity straight away, and CloneWorld
    // copies the other world's.
    world = new b2World(b2Vec2(0.0f, 10.0f));
    callbacks->owner = this;
    world->SetContactFilter(callbacks.get());
    world->SetContactListener(callbacks.get());
    // PushContact grows the stack ten entries at a time from here.
    contacts.reserve(10);
}

CPhysicsWorld::~CPhysicsWorld() {
    world->SetContactListener(nullptr);
    // The next body is taken first because DestroyObject frees `b`. The instance's pointer is
    // cleared before its object is freed, and bodies owned by another world are left alone.
    for (b2Body* b = world->GetBodyList(); b;) {
        b2Body* next = b->GetNext();
        CInstance* inst = InstanceOf(b);
        if (inst && inst->physicsObject && inst->physicsObject->world == this) {
            CPhysicsObject* object = inst->physicsObject;
            inst->physicsObject = nullptr;
            DestroyObject(object);
        }
        b = next;
    }
    // Joints left in the library world leave the joint table before the
    // library frees them.
    for (b2Joint* j = world->GetJointList(); j;) {
        b2Joint* next = j->GetNext();
        CPhysicsJoint_Forget(j);
        j = next;
    }
    delete world;
}

void CPhysicsWorld::SetGravity(float gx, float gy) {
    world->SetGravity(b2Vec2(gx, gy));
    // Sleeping bodies are not moved by gravity, so any non-zero gravity wakes every sleeping
    // dynamic body. Zero gravity wakes nothing.
    if (gx == 0.0f && gy == 0.0f) return;
    for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() == b2_dynamicBody && !b->IsAwake()) b->SetAwake(true);
    }
}

void CPhysicsWorld::DestroyObject(CPhysicsObject* object) {
    if (!object) return;
    if (object->body.handle) {
        // Contact entries that point at these fixtures are cleared first, so the event loop and
        // the point queries skip them once the fixtures are freed.
        for (b2Fixture* f : object->fixtures) ForgetFixture(f);
        if (Physics_Unlocked(world)) {
            // Gears over the body's joints first, then the library destroys
            // the body's joints with it.
            for (b2JointEdge* e = object->body.handle->GetJointList(); e;) {
                b2Joint* j = e->joint;
                // The edge advances before the call because destroying gear joints can change the
                // body's joint list.
                e = e->next;
                if (j->GetType() != e_gearJoint) CPhysicsJoint_DestroyGearsUsing(world, j);
            }
            for (b2JointEdge* e = object->body.handle->GetJointList(); e; e = e->next) CPhysicsJoint_Forget(e->joint);
            // DestroyBody also frees the body's fixtures and joints; the joint table has already
            // dropped them above.
            world->DestroyBody(object->body.handle);
        }
        object->body.handle = nullptr;
    }
    delete object;
}

void CPhysicsWorld::ForgetFixture(b2Fixture* fixture) {
    // Only the pointers are nulled; the entry stays on the stack and is skipped when it is popped.
    for (PhysicsContact& c : contacts) {
        if (c.fixtureA == fixture) c.fixtureA = nullptr;
        if (c.fixtureB == fixture) c.fixtureB = nullptr;
    }
}

// Gives an object one of 32 category bits, as many as the 32-bit filter words hold, and returns
// the slot, or -1. An object that appears in no collision pair gets -1. Its fixtures then have
// category and mask 0 and collide only through the group rule.
int32_t CPhysicsWorld::AssignCategory(int32_t o) {
    const std::vector<CollisionPair>& pairs = Object_CollisionPairs();
    std::vector<int32_t> partners;
    for (const CollisionPair& p : pairs) {
        if (p.objectA == o) partners.push_back(p.objectB);
        else if (p.objectB == o) partners.push_back(p.objectA);
    }
    if (partners.empty()) return -1;
    auto involving = [&](int32_t index) {
        size_t n = 0;
        for (const CollisionPair& p : pairs) n += (p.objectA == index || p.objectB == index) ? 1 : 0;
        return n;
    };
    // Moves up to a parent while that parent appears in exactly as many collision pairs as the
    // object has partners, so that such parents and children share one slot. The guard ends a
    // parent chain that loops.
    int32_t owner = o;
    for (int32_t guard = 0; guard < 10000; ++guard) {
        const CObject* obj = Object_Lookup(owner);
        const int32_t parent = obj ? obj->parentIndex : -1;
        if (parent < 0 || !Object_Lookup(parent) || involving(parent) != partners.size()) break;
        owner = parent;
    }
    for (int32_t i = 0; i < 32; ++i) {
        if (categories[i].object == owner) return i;
    }
    int32_t i = 0;
    while (i < 32 && categories[i].object != -1) ++i;
    if (i == 32) {
        const CObject* obj = Object_Lookup(owner);
        const std::string text = std::string("Unable to assign a collision category for object ") +
                                 (obj && obj->name ? obj->name : "") +
                                 ".\nConsider using parenting to reduce collision overheads where possible.";
        Error_Report(text.c_str(), false);
        return -1;
    }
    // Masks are linked both ways, but only with partners that already hold a slot; a partner
    // assigned later links back in its own call. For example, A gets bit 1 with mask 0, then its
    // partner B gets bit 2, which makes A's mask 2 and B's mask 1.
    categories[i] = {owner, uint64_t{1} << i, 0};
    for (int32_t p : partners) {
        for (PhysicsCategory& c : categories) {
            if (c.object != p) continue;
            categories[i].mask |= c.category;
            c.mask |= categories[i].category;
        }
    }
    // Bodies bound earlier need the widened masks.
    masksChanged = true;
    return i;
}

// Returns -1 on any refusal. Otherwise it returns the new fixture's id when the instance already
// has a body, and 0 when it makes the body. The shape is only read while the fixture is made, so
// stack shapes are enough.
int32_t CPhysicsWorld::CreateBody(const PhysicsShapeDesc& d, CInstance* inst, float ox, float oy) {
    if (!inst) return -1;
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    b2ChainShape chain;
    b2Shape* shape = nullptr;
    switch (d.kind) {
        case PhysicsShapeDesc::Circle:
            circle.m_radius = d.radius;
            shape = &circle;
            break;
        case PhysicsShapeDesc::Box:
            // The negated tests also refuse NaN sizes.
            if (!(d.halfWidth > 0.0f) || !(d.halfHeight > 0.0f)) break;
            polygon.SetAsBox(d.halfWidth, d.halfHeight);
            shape = &polygon;
            break;
        case PhysicsShapeDesc::Polygon: {
            if (!Physics_Assert(d.pointCount >= 3, L"3 <= count && count <= b2_maxPolygonVertices")) {
                // Mended: a polygon of two points or fewer went on to be bound
                // after its error; the library would abort on it.
                Error_Runtime("Too few vertices in polygon shape fixture for %s", ObjectName(inst));
                return -1;
            }
            if (!Physics_Assert(d.pointCount <= b2_maxPolygonVertices, L"3 <= count && count <= b2_maxPolygonVertices")) {
                Error_Runtime("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
                return -1;
            }
            b2Vec2 v[b2_maxPolygonVertices];
            // The points are x,y pairs, so point i is at 2i and 2i+1.
            for (int32_t i = 0; i < d.pointCount; ++i) v[i].Set(d.points[2 * i], d.points[2 * i + 1]);
            if (!Physics_Assert(PolygonHasArea(v, d.pointCount), L"n >= 3")) {
                Error_Runtime("Too few vertices in polygon shape fixture for %s", ObjectName(inst));
                return -1;
            }
            polygon.Set(v, d.pointCount);
            shape = &polygon;
            break;
        }
        case PhysicsShapeDesc::Edge:
            if (d.pointCount < 2) break;
            // Only the first two points are used; any others are ignored.
            edge.SetTwoSided(b2Vec2(d.points[0], d.points[1]), b2Vec2(d.points[2], d.points[3]));
            shape = &edge;
            break;
        case PhysicsShapeDesc::Chain: {
            // The library aborts on neighbouring chain points closer than its
            // slop; such a point is welded to the one before it (and a
            // loop's last point to its first).
            constexpr float kWeld = b2_linearSlop * b2_linearSlop;
            const wchar_t* check = L"b2DistanceSquared(v1, v2) > b2_linearSlop * b2_linearSlop";
            std::vector<b2Vec2> v;
            v.reserve(static_cast<size_t>(d.pointCount));
            for (int32_t i = 0; i < d.pointCount; ++i) {
                const b2Vec2 p(d.points[2 * i], d.points[2 * i + 1]);
                // A point within slop of the last kept point is dropped. With a slop of 0.005,
                // (0,0) then (0,0.001) gives a squared distance of 0.000001, which is below
                // 0.000025, so the second point goes.
                if (!v.empty() && !Physics_Assert(b2DistanceSquared(v.back(), p) > kWeld, check)) continue;
                v.push_back(p);
            }
            if (d.loop && v.size() > 1 && !Physics_Assert(b2DistanceSquared(v.back(), v.front()) > kWeld, check)) {
                v.pop_back();
            }
            const auto n = static_cast<int32_t>(v.size());
            // After welding, an open chain needs 2 points and a loop needs 3; fewer leaves no
            // shape and ends in the no-shape error.
            if (n < (d.loop ? 3 : 2)) break;
            if (d.loop) {
                chain.CreateLoop(v.data(), n);
            } else {
                // 2.4 chains are one-sided and need ghost ends; the ends are
                // their own neighbours, which leaves the open ends bare.
                chain.CreateChain(v.data(), n, v.front(), v.back());
            }
            shape = &chain;
            break;
        }
        default:
            break;
    }
    if (!shape) {
        Error_Runtime("No fixture shape data present for %s\n", ObjectName(inst));
        return -1;
    }
    // The shape is checked before the lock, so bad shape data is reported even during a step.
    if (!Physics_Unlocked(world)) {
        Error_Runtime("Can not create a physics body while the world is being stepped");
        return -1;
    }

    const int32_t k = AssignCategory(inst->objectIndex);
    auto filter = std::make_unique<PhysicsFixtureFilter>();
    filter->category = k >= 0 ? static_cast<uint32_t>(categories[k].category) : 0u;
    filter->mask = k >= 0 ? static_cast<uint32_t>(categories[k].mask) : 0u;
    filter->group = d.group;

    b2FixtureDef fd;
    fd.shape = shape;
    fd.friction = d.friction;
    fd.restitution = d.restitution;
    fd.density = d.density;
    fd.isSensor = d.sensor;
    fd.filter.groupIndex = d.group;
    // Any positive density makes the body dynamic, even when the kinematic flag is set.
    const b2BodyType kind = d.density > 0.0f ? b2_dynamicBody : d.kinematic ? b2_kinematicBody : b2_staticBody;

    CPhysicsObject* po = inst->physicsObject;
    if (po && po->body.handle) {
        // A body takes its type from its first fixture; later fixtures keep it.
        if (!po->body.handle->GetFixtureList()) po->body.handle->SetType(kind);
        filter->id = po->nextFixtureId++;
        // The filter's address is stored before it moves into `filters`. Moving the unique_ptr
        // does not move the filter, so the fixture's pointer stays valid while the object lives.
        fd.userData.pointer = reinterpret_cast<uintptr_t>(filter.get());
        po->fixtures.push_back(po->body.handle->CreateFixture(&fd));
        const int32_t id = filter->id;
        po->filters.push_back(std::move(filter));
        po->body.Pull();
        return id;
    }

    b2BodyDef bd;
    bd.type = kind;
    // The image angle is negated and turned into radians, so 90 degrees gives -pi/2. The offset is
    // turned by that angle and taken off the instance's place before scaling. With x 100, offset
    // (10,0), angle 0 and scale 0.1, the body goes to x 9. The update later adds the turned offset
    // back.
    const float a = inst->imageAngle * -kPhysicsWorldPi / 180.0f;
    float rx = 0.0f, ry = 0.0f;
    if (ox != 0.0f || oy != 0.0f) {
        rx = ox * std::cos(a) - oy * std::sin(a);
        ry = ox * std::sin(a) + oy * std::cos(a);
    }
    bd.position.Set((inst->x - rx) * scale, (inst->y - ry) * scale);
    bd.angle = a;
    // The library aborts on a body placed at no number or damped by a
    // negative amount; the first is refused, the second taken as 0.
    if (!Physics_Assert(bd.position.IsValid() && b2IsValid(bd.angle), L"bd->position.IsValid()")) {
        Error_Report((std::string("Can not place the physics body of ") + ObjectName(inst) +
                      " at an invalid position or angle").c_str(),
                     false);
        return -1;
    }
    // A NaN or negative damping becomes 0, so the body is still made.
    const auto damping = [](float v, const wchar_t* check) { return Physics_Assert(b2IsValid(v) && v >= 0.0f, check) ? v : 0.0f; };
    bd.linearDamping = damping(d.linearDamping, L"b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f");
    bd.angularDamping = damping(d.angularDamping, L"b2IsValid(bd->angularDamping) && bd->angularDamping >= 0.0f");
    bd.awake = d.awake;
    bd.userData.pointer = reinterpret_cast<uintptr_t>(inst);

    po = new CPhysicsObject();
    po->world = this;
    po->body.handle = world->CreateBody(&bd);
    po->offsetX = ox;
    po->offsetY = oy;
    po->category = k;
    filter->id = po->nextFixtureId++;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(filter.get());
    po->fixtures.push_back(po->body.handle->CreateFixture(&fd));
    po->filters.push_back(std::move(filter));
    po->body.Pull();
    // The cache takes the damping actually given to the library, so Push finds nothing to change.
    po->body.linearDamping = bd.linearDamping;
    po->body.angularDamping = bd.angularDamping;
    // The previous place starts at the body's own place; the update rewrites it before each step.
    po->previousX = po->body.x;
    po->previousY = po->body.y;
    inst->physicsObject = po;

    if (masksChanged) {
        // Mended: every new body refreshed every body's filters; now only a
        // change of some category's mask does.
        masksChanged = false;
        for (b2Body* b = world->GetBodyList(); b; b = b->GetNext()) {
            CInstance* other = InstanceOf(b);
            CPhysicsObject* op = other ? other->physicsObject : nullptr;
            if (!op || op->category < 0) continue;
            bool changed = false;
            for (auto& f : op->filters) {
                // Every body with a slot takes its slot's present bits. Refilter runs only where a
                // filter changed, which makes the library look at those fixtures' contacts again.
                const auto cat = static_cast<uint32_t>(categories[op->category].category);
                const auto mask = static_cast<uint32_t>(categories[op->category].mask);
                changed |= f->category != cat || f->mask != mask;
                f->category = cat;
                f->mask = mask;
            }
            if (changed) {
                for (b2Fixture* f : op->fixtures) f->Refilter();
            }
        }
    }
    return 0;
}

// Finds the pair's entry in either fixture order and adds one manifold per call, up to
// kMaxManifolds. Further calls for a full entry are dropped with a warning. The world manifold is
// taken from the bodies' present transforms, in world units.
void CPhysicsWorld::PushContact(b2Contact* contact) {
    b2Fixture* fa = contact->GetFixtureA();
    b2Fixture* fb = contact->GetFixtureB();
    const b2Manifold* m = contact->GetManifold();
    b2WorldManifold wm;
    wm.Initialize(m, fa->GetBody()->GetTransform(), fa->GetShape()->m_radius, fb->GetBody()->GetTransform(),
                  fb->GetShape()->m_radius);
    PhysicsContact* entry = nullptr;
    for (PhysicsContact& c : contacts) {
        if ((c.fixtureA == fa && c.fixtureB == fb) || (c.fixtureA == fb && c.fixtureB == fa)) {
            entry = &c;
            break;
        }
    }
    if (!entry) {
        if (contacts.size() == contacts.capacity()) contacts.reserve(contacts.size() + 10);
        contacts.emplace_back();
        entry = &contacts.back();
        entry->fixtureA = fa;
        entry->fixtureB = fb;
    } else if (entry->manifoldCount >= PhysicsContact::kMaxManifolds) {
        MainConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    const int32_t k = entry->manifoldCount++;
    entry->pointCount[k] = m->pointCount;
    entry->normal[k][0] = wm.normal.x;
    entry->normal[k][1] = wm.normal.y;
    // Both points are copied even when the manifold has one; ManifoldOf only reaches points below
    // pointCount.
    for (int32_t p = 0; p < 2; ++p) {
        entry->points[k][p][0] = wm.points[p].x;
        entry->points[k][p][1] = wm.points[p].y;
    }
}

namespace {
// Only the entry being dispatched counts. It is set just around the collision events, so outside
// them, or for an instance on neither side, there is no contact.
const PhysicsContact* ContactFor(const CPhysicsWorld* w, const CInstance* inst) {
    const PhysicsContact* c = w->current;
    if (!c || !c->fixtureA || !c->fixtureB) return nullptr;
    if (InstanceOf(c->fixtureA->GetBody()) != inst && InstanceOf(c->fixtureB->GetBody()) != inst) return nullptr;
    return c;
}
// Manifold of point i and the index within it; -1 when out of range.
int32_t ManifoldOf(const PhysicsContact* c, int32_t i, int32_t* within) {
    if (i < 0) return -1;
    int32_t before = 0;
    for (int32_t k = 0; k < c->manifoldCount; ++k) {
        if (before + c->pointCount[k] > i) {
            *within = i - before;
            return k;
        }
        before += c->pointCount[k];
    }
    return -1;
}
}  // namespace

int32_t CPhysicsWorld::GetCollisionPointCount(CInstance* inst) {
    const PhysicsContact* c = ContactFor(this, inst);
    if (!c) return 0;
    int32_t n = 0;
    for (int32_t k = 0; k < c->manifoldCount; ++k) n += c->pointCount[k];
    return n;
}
bool CPhysicsWorld::GetCollisionPoint(CInstance* inst, int32_t index, float* x, float* y) {
    const PhysicsContact* c = ContactFor(this, inst);
    int32_t p = 0;
    const int32_t k = c ? ManifoldOf(c, index, &p) : -1;
    if (k < 0) return false;
    // Points go from world units back to pixels; normals are left as the unit vectors the library
    // gives.
    const float inv = 1.0f / scale;
    *x = c->points[k][p][0] * inv;
    *y = c->points[k][p][1] * inv;
    return true;
}
bool CPhysicsWorld::GetCollisionNormal(CInstance* inst, int32_t index, float* x, float* y) {
    const PhysicsContact* c = ContactFor(this, inst);
    int32_t p = 0;
    const int32_t k = c ? ManifoldOf(c, index, &p) : -1;
    if (k < 0) return false;
    *x = c->normal[k][0];
    *y = c->normal[k][1];
    return true;
}

// ---- The step ----

void PhysicsWorldUpdate(CPhysicsWorld* w, int32_t roomSpeed, bool pathsPresent) {
    // The profiler's marker named "PhysicsWorldUpdate".
    constexpr uint32_t kProfileMarker = ProfileMarker::HandleInstanceMovement + 1;
    ProfileSection section(kProfileMarker);
    if (!w || roomSpeed <= 0) return;
    CRoomInstances* room = Room_CurrentInstances;
    // Path motion runs even when the world is paused. Non-dynamic bodies are moved to their
    // instance's new place in world units, while dynamic bodies keep their own motion. The next
    // instance is read before the End of Path event runs.
    if (pathsPresent && room) {
        CInstance* next = nullptr;
        for (CInstance* inst = room->activeFirst; inst; inst = next) {
            next = inst->next;
            if (!inst->pathTimeline || inst->pathTimeline->pathIndex < 0) continue;
            if (inst->UpdatePath()) Event_PerformInstance(inst, inst, EventType::Other, OtherEvent::EndOfPath);
            CPhysicsObject* po = inst->physicsObject;
            if (po && po->body.handle && po->body.handle->GetType() != b2_dynamicBody) {
                po->SetPosition(inst->x * w->scale, inst->y * w->scale);
            }
        }
    }
    if (w->paused) return;

    // Bodies of deleted instances are destroyed before the step. Every other body pushes its
    // cached settings and records where it was before this frame's steps.
    for (b2Body* b = w->world->GetBodyList(); b;) {
        b2Body* next = b->GetNext();
        CInstance* inst = InstanceOf(b);
        if (inst && inst->physicsObject) {
            if (inst->flags & InstanceFlag::Deleted) {
                CPhysicsObject* po = inst->physicsObject;
                inst->physicsObject = nullptr;
                w->DestroyObject(po);
            } else {
                inst->physicsObject->body.Push();
                inst->physicsObject->previousX = b->GetPosition().x;
                inst->physicsObject->previousY = b->GetPosition().y;
            }
        }
        b = next;
    }

    if (w->updateSpeed > 0) {
        // `e` is the count of world steps per room frame; each full step lasts 1/updateSpeed and
        // the last part-step is shorter. At 60 against 30 it takes two steps of 1/60; at 45
        // against 30 it takes one step of 1/45 and one of 1/90. The velocity iteration count is
        // also used for position iterations.
        float e = static_cast<float>(w->updateSpeed) / static_cast<float>(roomSpeed);
        const float dt = 1.0f / static_cast<float>(w->updateSpeed);
        // Mended: a huge update speed against a slow room made the sub-step
        // loop run without practical end; it is capped.
        for (int32_t n = 0; e > 0.0f && n < kPhysicsMaxSubSteps; ++n) {
            const float h = e > 1.0f ? dt : dt * e;
            // The particles first, so that their pushes on bodies move the
            // bodies in this same step; then no particle is left inside a
            // body that moved onto it.
            w->particles->Step(w->world, h, w->iterations);
            w->world->Step(h, w->iterations, w->iterations);
            w->particles->PushOutOfBodies(w->world);
            e -= 1.0f;
        }
    }
    w->world->ClearForces();

    const float inv = 1.0f / w->scale;
    // Each instance takes its body's place in pixels plus the turned offset, and the body's angle
    // negated in degrees. Its bounding box and collision data are marked stale.
    for (b2Body* b = w->world->GetBodyList(); b; b = b->GetNext()) {
        CInstance* inst = InstanceOf(b);
        if (!inst || !inst->physicsObject) continue;
        CPhysicsObject* po = inst->physicsObject;
        po->body.Pull();
        const float a = b->GetAngle();
        float ox = po->offsetX, oy = po->offsetY;
        if (ox != 0.0f || oy != 0.0f) {
            const float c = std::cos(a), s = std::sin(a);
            const float rx = ox * c - oy * s, ry = ox * s + oy * c;
            ox = rx;
            oy = ry;
        }
        inst->x = b->GetPosition().x * inv + ox;
        inst->y = b->GetPosition().y * inv + oy;
        inst->SetImageAngle(a * -180.0f / kPhysicsWorldPi);
        inst->flags |= InstanceFlag::BBoxDirty;
        Collision_MarkDirty(inst);
    }

    while (!w->contacts.empty()) {
        // The entry is copied before it is popped, so it stays readable while the events run.
        // Popping from the back dispatches the newest pair first.
        const PhysicsContact entry = w->contacts.back();
        w->contacts.pop_back();
        if (!entry.fixtureA || !entry.fixtureB) continue;
        CInstance* a = InstanceOf(entry.fixtureA->GetBody());
        CInstance* b = InstanceOf(entry.fixtureB->GetBody());
        w->current = &entry;
        // Both instances get a Collision event keyed by the other's object, unless either body has
        // no instance or either instance is deleted.
        if (a && b && !(a->flags & InstanceFlag::Deleted) && !(b->flags & InstanceFlag::Deleted)) {
            const int32_t ai = a->objectIndex, bi = b->objectIndex;
            Event_PerformInstance(a, b, EventType::Collision, bi);
            Event_PerformInstance(b, a, EventType::Collision, ai);
        }
        w->current = nullptr;
    }
}

// ---- Rooms and instances ----

CPhysicsWorld* Room_GetPhysicsWorld(CRoom* room) { return room ? room->physicsWorld : nullptr; }

namespace {
CPhysicsWorld* CreateWorld(int32_t speed, float scale, float gx, float gy) {
    auto* w = new CPhysicsWorld(speed, scale);
    w->SetGravity(gx, gy);
    return w;
}
// Only the settings are copied: speed, scale, iterations and gravity. The copy starts with no
// bodies, so setting gravity directly wakes nothing.
CPhysicsWorld* CloneWorld(const CPhysicsWorld* other) {
    auto* w = new CPhysicsWorld(other->updateSpeed, other->scale);
    w->iterations = other->iterations;
    w->world->SetGravity(other->world->GetGravity());
    return w;
}
void DestroyWorld(CPhysicsWorld* w) { delete w; }

// Any other room list, or no current room, gives null, so no body is made there.
void* WorldOf(CRoomInstances* room) {
    // Bodies are made in the running room only.
    return room && room == Room_CurrentInstances && Room_Current() ? Room_Current()->physicsWorld : nullptr;
}
float PixelToMetre(void* w) { return static_cast<CPhysicsWorld*>(w)->scale; }
CPhysicsObject* CreateFromObject(void* world, const PhysicsFixtureDesc& f, CInstance* inst, float ox, float oy) {
    auto* w = static_cast<CPhysicsWorld*>(world);
    PhysicsShapeDesc d;
    // Shape 0 is a circle; any other value is read as a polygon.
    d.kind = f.shape == 0 ? PhysicsShapeDesc::Circle : PhysicsShapeDesc::Polygon;
    d.radius = f.radius;
    d.points = f.points;
    d.pointCount = f.pointCount;
    d.density = f.density;
    d.friction = f.friction;
    d.restitution = f.restitution;
    d.linearDamping = f.linearDamping;
    d.angularDamping = f.angularDamping;
    d.group = static_cast<int16_t>(f.collisionGroup);
    d.sensor = f.sensor;
    d.awake = f.awake;
    d.kinematic = f.kinematic;
    // The result is the instance's physics object. When the body was refused, that is whatever the
    // instance already held, which may be null.
    if (w->CreateBody(d, inst, ox, oy) < 0) return inst->physicsObject;
    return inst->physicsObject;
}
void DestroyFromInstance(void*, CPhysicsObject* po) {
    // Mended: the body was released in the current room's world rather than
    // in the world that holds it.
    if (po && po->world) po->world->DestroyObject(po);
    else delete po;
}
const InstancePhysicsProvider kProvider = {WorldOf, PixelToMetre, CreateFromObject, DestroyFromInstance};
}  // namespace

// Rooms then make, copy and free worlds through these hooks, and instances reach bodies through
// the provider.
void Physics_InstallHooks() {
    RoomPhysicsHooks hooks;
    hooks.create = CreateWorld;
    hooks.clone = CloneWorld;
    hooks.destroy = DestroyWorld;
    Room_SetPhysicsHooks(hooks);
    Instance_SetPhysicsProvider(&kProvider);
}
