// The physics_ builtins: worlds, fixture templates, bodies, joints and
// particles. Each checks the room, its world, the template or the body,
// converts pixels to metres with the world's scale and calls the world.
#include <box2d/box2d.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>

#include "engine/instance/instance.h"
#include "engine/instance/instance_iterator.h"
#include "engine/instance/object.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/value_number.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics_assert_hook.h"
#include "engine/sim/physics_fixture.h"
#include "engine/sim/physics/physics_joint.h"
#include "engine/sim/physics_particles.h"
#include "engine/data/buffer.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/sim/simulation.h"

namespace {

// Degrees become radians by multiplying by kPiF / 180; for example 90 degrees gives about 1.5708.
constexpr float kPiF = 3.1415927f;
// Report texts shared by several builtins; each goes out through Report, which passes false to
// Error_Report.
constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kNoBindWorld = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* kBadPoint =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";

// Argument i read through the engine's getters as int32, float or bool; no range or finiteness
// check happens here.
int32_t ArgI(ScriptValue* args, int i) { return DVGI32(args, i); }
float ArgF(ScriptValue* args, int i) { return DVGF(args, i); }
bool ArgB(ScriptValue* args, int i) { return DVGB(args, i); }

void Report(const char* text) { Error_Report(text, false); }
// Null both when there is no current room and when the room has no world, with no report; callers
// that need a message use NeedWorld or report their own.
CPhysicsWorld* World() { return Room_Current() ? Room_Current()->physicsWorld : nullptr; }
// The world, or null after the no-world report.
CPhysicsWorld* NeedWorld() {
    CPhysicsWorld* w = World();
    if (!w) Report(kNoWorld);
    return w;
}
// A null self, an instance with no physics object and one whose object has no body handle all give
// the same report and a null result.
b2Body* NeedBody(CInstance* self) {
    b2Body* b = self && self->physicsObject ? self->physicsObject->body.handle : nullptr;
    if (!b) Report(kNoBody);
    return b;
}
// Every fixture-template builtin passes the template id as argument 0.
CPhysicsFixture* NeedFixture(ScriptValue* args) {
    CPhysicsFixture* f = CPhysicsFixture_Find(ArgI(args, 0));
    if (!f) Report(kNoFixture);
    return f;
}
// filters and fixtures are parallel vectors: the id at filters[i] names fixtures[i]. The first
// match wins and an unknown id gives null. self and its physics object must be non-null, which
// callers ensure by calling NeedBody first.
b2Fixture* FixtureById(CInstance* self, int32_t id) {
    CPhysicsObject* po = self->physicsObject;
    for (size_t i = 0; i < po->filters.size(); ++i) {
        if (po->filters[i]->id == id) return po->fixtures[i];
    }
    return nullptr;
}

// ---- World ----

BUILTIN_FUNCTION(F_WorldCreate) {
    // A room that already has a world keeps it and its bodies; only the scale (argument 0) and the
    // update speed, taken again from the room's speed, are replaced.
    CRoom* room = Room_Current();
    if (!room) return Report(kNoRoom);
    if (room->physicsWorld) {
        room->physicsWorld->scale = ArgF(args, 0);
        room->physicsWorld->updateSpeed = room->speed;
        return;
    }
    // The first call builds the world from the room's speed and the scale.
    room->physicsWorld = new CPhysicsWorld(room->speed, ArgF(args, 0));
}
BUILTIN_FUNCTION(F_WorldGravity) {
    // No room and no world are told apart: each gives its own report, and only with both present
    // is gravity set from arguments 0 and 1.
    if (!Room_Current()) return Report(kNoRoom);
    if (CPhysicsWorld* w = NeedWorld()) w->SetGravity(ArgF(args, 0), ArgF(args, 1));
}
// Mended: an update speed or an iteration count in the millions made every
// room step run that many library steps or solver passes, and the game
// stopped; they are kept to at most 1,000 steps a second and 100 passes.
constexpr int32_t kMaxUpdateSpeed = 1000;
constexpr int32_t kMaxIterations = 100;
// std::min caps only from above, so 5000 becomes 1000 while zero or a negative value passes
// through as given.
BUILTIN_FUNCTION(F_WorldUpdateSpeed) {
    if (!Room_Current()) return Report(kNoRoom);
    if (CPhysicsWorld* w = NeedWorld()) w->updateSpeed = std::min(ArgI(args, 0), kMaxUpdateSpeed);
}
BUILTIN_FUNCTION(F_WorldUpdateIterations) {
    if (!Room_Current()) return Report(kNoRoom);
    // As with the update speed, 250 becomes 100 and smaller values, zero included, stay as given.
    if (CPhysicsWorld* w = NeedWorld()) w->iterations = std::min(ArgI(args, 0), kMaxIterations);
}
BUILTIN_FUNCTION(F_WorldDrawDebug) {
    // The debug flags go to the world as an unsigned 32-bit value.
    if (CPhysicsWorld* w = NeedWorld()) w->DrawDebug(DVGU32(args, 0));
}
BUILTIN_FUNCTION(F_PauseEnable) {
    CPhysicsWorld* w = World();
    // This builtin reports with its own name in front; the 23 characters of prefix plus the 62 of
    // kNoWorld fit the 128-byte buffer.
    if (!w) {
        char message[128];
        std::snprintf(message, sizeof message, "physics_pause_enable() %s", kNoWorld);
        return Report(message);
    }
    // Pausing needs no room check of its own, since World() covers both the room and its world.
    w->paused = ArgB(args, 0);
}

// ---- Fixture templates ----

BUILTIN_FUNCTION(F_FixtureCreate) { result.setReal(CPhysicsFixture_Create()->id); }
BUILTIN_FUNCTION(F_FixtureSetKinematic) {
    // Only the template id is read: the template is marked kinematic and no argument turns that
    // off again.
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.kinematic = true;
}
BUILTIN_FUNCTION(F_FixtureSetAwake) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.awake = ArgB(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetDensity) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.density = ArgF(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetRestitution) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.restitution = ArgF(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetFriction) {
    // A negative friction is stored as 0, so -0.5 becomes 0 while 0.3 stays 0.3; restitution and
    // density above are stored as given.
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.friction = ArgF(args, 1) < 0.0f ? 0.0f : ArgF(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetCollisionGroup) {
    // The group is narrowed to int16_t, so only values from -32768 to 32767 arrive unchanged.
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.group = static_cast<int16_t>(ArgI(args, 1));
}
BUILTIN_FUNCTION(F_FixtureSetSensor) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.sensor = ArgB(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetLinearDamping) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.linearDamping = ArgF(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetAngularDamping) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.angularDamping = ArgF(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetCircle) {
    // The template is checked before the world, so a missing template gives one report and the
    // world is not looked up. With a scale of 0.1, a radius of 16 pixels becomes 1.6 metres.
    CPhysicsFixture* f = NeedFixture(args);
    CPhysicsWorld* w = f ? NeedWorld() : nullptr;
    if (w) f->SetCircle(ArgF(args, 1) * w->scale);
}
BUILTIN_FUNCTION(F_FixtureSetBox) {
    CPhysicsFixture* f = NeedFixture(args);
    CPhysicsWorld* w = f ? NeedWorld() : nullptr;
    // Both box sizes are multiplied by the same scale: 64 by 32 pixels at 0.1 become 6.4 by 3.2.
    if (w) f->SetBox(ArgF(args, 1) * w->scale, ArgF(args, 2) * w->scale);
}
BUILTIN_FUNCTION(F_FixtureSetEdge) {
    CPhysicsFixture* f = NeedFixture(args);
    CPhysicsWorld* w = f ? NeedWorld() : nullptr;
    // The edge's two end points, arguments 1 to 4, are each scaled from pixels to metres.
    if (w) f->SetEdge(ArgF(args, 1) * w->scale, ArgF(args, 2) * w->scale, ArgF(args, 3) * w->scale, ArgF(args, 4) * w->scale);
}
BUILTIN_FUNCTION(F_FixtureSetPolygon) {
    // Only switches the template to a polygon; its points come afterwards from
    // physics_fixture_add_point.
    if (CPhysicsFixture* f = NeedFixture(args)) f->SetPolygon();
}
BUILTIN_FUNCTION(F_FixtureSetChain) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->SetChain(ArgB(args, 1));
}
BUILTIN_FUNCTION(F_FixtureAddPoint) {
    CPhysicsFixture* f = NeedFixture(args);
    CPhysicsWorld* w = f ? NeedWorld() : nullptr;
    // The point is scaled before AddPoint; a false answer, a point the template cannot take, gives
    // the shape-rule report and changes nothing else here.
    if (w && !f->AddPoint(ArgF(args, 1) * w->scale, ArgF(args, 2) * w->scale)) Report(kBadPoint);
}
void Bind(ScriptValue& result, CInstance* self, ScriptValue* args, float ox, float oy) {
    // The answer stays -1 unless at least one body is made; with several instances it ends as the
    // value CreateBody gave for the last one.
    result.setReal(-1.0);
    CPhysicsFixture* f = NeedFixture(args);
    if (!f) return;
    // World() rather than NeedWorld, so a missing world gives the bind-specific text instead of
    // the general one.
    CPhysicsWorld* w = World();
    if (!w) return Report(kNoBindWorld);
    // The shape is taken from the template once, before the loop, and every instance bound here
    // gets a body from that same description.
    const PhysicsShapeDesc shape = f->Shape();
    InstanceIterator it;
    // Argument 1 selects the instances, through the same iterator the other multi-instance
    // builtins use, with self as both caller and other.
    it.Begin(ArgI(args, 1), self, self);
    for (CInstance* inst = it.Get(); inst; it.Next(), inst = it.Get()) {
        // Deleted and deactivated instances are passed over, so they get no body and do not change
        // the answer.
        if (inst->flags & (InstanceFlag::Deleted | InstanceFlag::Deactivated)) continue;
        result.setReal(w->CreateBody(shape, inst, ox, oy));
    }
}
BUILTIN_FUNCTION(F_FixtureBind) { Bind(result, self, args, 0.0f, 0.0f); }
// The extended form passes arguments 2 and 3 to CreateBody as offsets, as read; the plain form
// passes zero for both.
BUILTIN_FUNCTION(F_FixtureBindExt) { Bind(result, self, args, ArgF(args, 2), ArgF(args, 3)); }
// No world or body check is made here; the id goes straight to CPhysicsFixture_Delete.
BUILTIN_FUNCTION(F_FixtureDelete) { CPhysicsFixture_Delete(ArgI(args, 0)); }

// ---- Bodies of the calling instance ----

// The body and world, after the needs-body then no-world checks.
bool BodyAndWorld(CInstance* self, b2Body** b, CPhysicsWorld** w) {
    *b = NeedBody(self);
    if (!*b) return false;
    *w = NeedWorld();
    // When the body check fails *w is never written, so callers must not read it after a false
    // answer.
    return *w != nullptr;
}
BUILTIN_FUNCTION(F_ApplyForce) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    // The application point, arguments 0 and 1, is scaled to metres; the force, arguments 2 and 3,
    // goes to the library unscaled. The last true wakes a sleeping body.
    b->ApplyForce(b2Vec2(ArgF(args, 2), ArgF(args, 3)), b2Vec2(ArgF(args, 0) * w->scale, ArgF(args, 1) * w->scale), true);
}
BUILTIN_FUNCTION(F_ApplyImpulse) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    // Same argument layout as physics_apply_force, with an impulse in place of the force.
    b->ApplyLinearImpulse(b2Vec2(ArgF(args, 2), ArgF(args, 3)), b2Vec2(ArgF(args, 0) * w->scale, ArgF(args, 1) * w->scale), true);
}
BUILTIN_FUNCTION(F_ApplyAngularImpulse) {
    b2Body* b;
    CPhysicsWorld* w;
    // The world is still required even though only the body is used; physics_apply_torque, by
    // contrast, checks the body alone.
    if (BodyAndWorld(self, &b, &w)) b->ApplyAngularImpulse(ArgF(args, 0), true);
}
BUILTIN_FUNCTION(F_ApplyLocalForce) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    // Both the point and the vector are given in the body's own frame: the point is scaled and
    // moved to world space, the vector only rotated. With the body turned 90 degrees, a local push
    // of (1, 0) acts as (0, 1).
    const b2Vec2 p = b->GetWorldPoint(b2Vec2(ArgF(args, 0) * w->scale, ArgF(args, 1) * w->scale));
    b->ApplyForce(b->GetWorldVector(b2Vec2(ArgF(args, 2), ArgF(args, 3))), p, true);
}
BUILTIN_FUNCTION(F_ApplyLocalImpulse) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    const b2Vec2 p = b->GetWorldPoint(b2Vec2(ArgF(args, 0) * w->scale, ArgF(args, 1) * w->scale));
    // As the local force above, but the rotated vector is applied as a linear impulse.
    b->ApplyLinearImpulse(b->GetWorldVector(b2Vec2(ArgF(args, 2), ArgF(args, 3))), p, true);
}
BUILTIN_FUNCTION(F_ApplyTorque) {
    // Only the body is checked here, so torque works without the no-world check the other apply
    // builtins make.
    if (b2Body* b = NeedBody(self)) b->ApplyTorque(ArgF(args, 0), true);
}
BUILTIN_FUNCTION(F_MassProperties) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    b2MassData m;
    m.mass = ArgF(args, 0);
    // The centre is scaled to metres; mass and inertia pass as given.
    m.center.Set(ArgF(args, 1) * w->scale, ArgF(args, 2) * w->scale);
    m.I = ArgF(args, 3);
    // A world being stepped refuses the change before anything is set; this check goes through the
    // assert hook, so it reports only when the debug hook is installed.
    if (!Physics_Unlocked(b->GetWorld())) return;
    // The library takes a mass of nothing as 1 and aborts when the inertia
    // is positive but not more than that mass times the centre's squared
    // distance (no inertia left about the centre); such a body gets no
    // rotational inertia, as with an inertia of 0.
    const float mass = m.mass > 0.0f ? m.mass : 1.0f;
    // Only a dynamic body that may rotate and was given positive inertia is checked. With mass 2
    // and a centre at (1, 1) metres the limit is 2 × 2 = 4: an inertia of 5 passes, one of 3 is
    // reported and replaced by 0. A mass of 0 or less counts as 1 for this test only; m.mass
    // itself goes on unchanged.
    const bool turns = b->GetType() == b2_dynamicBody && m.I > 0.0f && !b->IsFixedRotation();
    if (turns && !Physics_Assert(m.I - mass * b2Dot(m.center, m.center) > 0.0f, L"m_I > 0.0f")) {
        Report("physics_mass_properties: The inertia must be more than the mass times the squared distance of the centre");
        m.I = 0.0f;
    }
    b->SetMassData(&m);
    // Pull follows every mass change made through these builtins, here and in physics_set_density
    // and physics_remove_fixture.
    self->physicsObject->body.Pull();
}
BUILTIN_FUNCTION(F_DrawDebug) {
    CPhysicsWorld* w = NeedWorld();
    // Needs a world and a physics object but not a body handle; drawing the object is left to the
    // world.
    if (w && self && self->physicsObject) w->DrawObject(self->physicsObject);
}
BUILTIN_FUNCTION(F_TestOverlap) {
    // 0 is the answer for every refusal and for no overlap; 1 is returned on the first overlapping
    // pair found.
    result.setReal(0.0);
    b2Body* body;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &body, &w)) return;
    // The caller's shapes are tested as if placed at arguments 0 and 1 (pixels to metres) and
    // turned by argument 2 degrees, not at the body's own transform; the other bodies stay where
    // they are.
    const b2Transform placed(b2Vec2(ArgF(args, 0) * w->scale, ArgF(args, 1) * w->scale), b2Rot(ArgF(args, 2) * kPiF / 180.0f));
    int32_t target = ArgI(args, 3);
    // -1 as the target means the caller itself, so its shapes at the given place are tested
    // against its own current transform.
    if (target == -1) target = self->id;
    InstanceIterator it;
    it.Begin(target, self, self);
    for (CInstance* inst = it.Get(); inst; it.Next(), inst = it.Get()) {
        if (inst->flags & (InstanceFlag::Deleted | InstanceFlag::Deactivated)) continue;
        b2Body* other = inst->physicsObject ? inst->physicsObject->body.handle : nullptr;
        // Instances with no physics object or no body are passed over.
        if (!other) continue;
        for (b2Fixture* fa = body->GetFixtureList(); fa; fa = fa->GetNext()) {
            for (b2Fixture* fb = other->GetFixtureList(); fb; fb = fb->GetNext()) {
                // Mended: only the first child of a chain was tested, so a
                // chain overlapped only along its first edge.
                for (int32_t ca = 0; ca < fa->GetShape()->GetChildCount(); ++ca) {
                    for (int32_t cb = 0; cb < fb->GetShape()->GetChildCount(); ++cb) {
                        // Every child of one shape is tested against every child of the other: a
                        // chain of five edges against a polygon gives five tests for that fixture
                        // pair.
                        if (b2TestOverlap(fa->GetShape(), ca, fb->GetShape(), cb, placed, other->GetTransform())) {
                            return result.setReal(1.0);
                        }
                    }
                }
            }
        }
    }
}
BUILTIN_FUNCTION(F_RemoveFixture) {
    // -1 only when there is no world; otherwise the answer is set for each instance with a body
    // and ends as that of the last one, 1 if a fixture went and 0 if none did.
    result.setReal(-1.0);
    CPhysicsWorld* w = World();
    if (!w) return Report(kNoBindWorld);
    InstanceIterator it;
    // Argument 0 selects the instances and argument 1 names the fixture to take off each of them.
    it.Begin(ArgI(args, 0), self, self);
    for (CInstance* inst = it.Get(); inst; it.Next(), inst = it.Get()) {
        if (inst->flags & (InstanceFlag::Deleted | InstanceFlag::Deactivated)) continue;
        CPhysicsObject* po = inst->physicsObject;
        if (!po || !po->body.handle) continue;
        bool removed = false;
        for (size_t i = 0; i < po->filters.size(); ++i) {
            // A fixture with another id, or any fixture while the world is locked, is passed over;
            // a locked world therefore removes nothing and answers 0.
            if (po->filters[i]->id != ArgI(args, 1) || !Physics_Unlocked(po->body.handle->GetWorld())) continue;
            // The world drops its record of the fixture before the library destroys it, while the
            // pointer still names a live fixture.
            po->world->ForgetFixture(po->fixtures[i]);
            po->body.handle->DestroyFixture(po->fixtures[i]);
            // The same index leaves both vectors, keeping filters and fixtures parallel for
            // FixtureById.
            po->fixtures.erase(po->fixtures.begin() + static_cast<std::ptrdiff_t>(i));
            po->filters.erase(po->filters.begin() + static_cast<std::ptrdiff_t>(i));
            po->body.Pull();
            removed = true;
            // Only the first fixture with the id is removed per instance; the loop stops here
            // since the indexes after i have shifted.
            break;
        }
        result.setReal(removed ? 1.0 : 0.0);
    }
}
template <float (b2Fixture::*Get)() const>
void GetFixtureValue(ScriptValue& result, CInstance* self, ScriptValue* args) {
    // The three getters share this: -1 when the caller has no body, 0 for an unknown fixture id,
    // otherwise the library's value for that fixture.
    if (!NeedBody(self)) return result.setReal(-1.0);
    b2Fixture* f = FixtureById(self, ArgI(args, 0));
    result.setReal(f ? (f->*Get)() : 0.0);
}
BUILTIN_FUNCTION(F_GetFriction) { GetFixtureValue<&b2Fixture::GetFriction>(result, self, args); }
BUILTIN_FUNCTION(F_GetDensity) { GetFixtureValue<&b2Fixture::GetDensity>(result, self, args); }
BUILTIN_FUNCTION(F_GetRestitution) { GetFixtureValue<&b2Fixture::GetRestitution>(result, self, args); }
BUILTIN_FUNCTION(F_SetFriction) {
    // The setters answer 0 whether or not a fixture was found; an unknown id changes nothing and
    // is not reported.
    result.setReal(0.0);
    if (!NeedBody(self)) return;
    // Negative friction is stored as 0 here too.
    if (b2Fixture* f = FixtureById(self, ArgI(args, 0))) f->SetFriction(ArgF(args, 1) < 0.0f ? 0.0f : ArgF(args, 1));
}
BUILTIN_FUNCTION(F_SetDensity) {
    result.setReal(0.0);
    if (!NeedBody(self)) return;
    if (b2Fixture* f = FixtureById(self, ArgI(args, 0))) {
        // The library takes no negative density (nor one that is no number):
        // its mass sums would break.
        if (!Physics_Assert(b2IsValid(ArgF(args, 1)) && ArgF(args, 1) >= 0.0f, L"b2IsValid(density) && density >= 0.0f")) {
            // NaN fails b2IsValid and -1 fails the sign test; either leaves the fixture unchanged,
            // with this report whatever hook is installed.
            return Report("physics_set_density: The density can not be negative");
        }
        f->SetDensity(ArgF(args, 1));
        // The new density is stored even in a locked world, but the mass is recomputed only when
        // the world is unlocked.
        if (Physics_Unlocked(f->GetBody()->GetWorld())) f->GetBody()->ResetMassData();
        self->physicsObject->body.Pull();
    }
}
BUILTIN_FUNCTION(F_SetRestitution) {
    result.setReal(0.0);
    if (!NeedBody(self)) return;
    if (b2Fixture* f = FixtureById(self, ArgI(args, 0))) f->SetRestitution(ArgF(args, 1));
}


// ---- Joints ----

CInstance* ResolveJointInstance(int32_t value, CInstance* self, CInstance* other) {
    // -1 is self, -2 is other, 0 up to kObjectIndexLimit is an object index resolved to the first
    // instance in its withChildren list, and anything at or above the limit is an instance id.
    // Other negative values, an object with no instance and an unknown id all give null and the
    // report.
    CInstance* inst = nullptr;
    if (value == -1) {
        inst = self;
    } else if (value == -2) {
        inst = other;
    } else if (value >= 0 && value < kObjectIndexLimit) {
        CObject* o = Object_Lookup(value);
        inst = o && o->withChildren.first ? o->withChildren.first->instance : nullptr;
    } else if (value >= kObjectIndexLimit) {
        inst = Instance_FindById(value);
    }
    if (!inst) {
        char text[96];
        // The prefix is 25 characters and an int32 prints in at most 11, so the text stays within
        // 96 bytes.
        std::snprintf(text, sizeof text, "Unable to find instance: %d", value);
        Report(text);
    }
    return inst;
}

// Both bodies of a joint builtin, after its checks; false after a report.
bool JointBodies(const char* name, ScriptValue* args, CInstance* self, CInstance* other, b2Body** a, b2Body** b) {
    // Checks run in a fixed order: both instances, then their bodies, then the world, then that
    // the bodies differ, share the world and the world is unlocked. Missing bodies in a room with
    // no world give the no-world report rather than the body one.
    CInstance* ia = ResolveJointInstance(ArgI(args, 0), self, other);
    if (!ia) return false;
    CInstance* ib = ResolveJointInstance(ArgI(args, 1), self, other);
    if (!ib) return false;
    CPhysicsWorld* w = World();
    if (!ia->physicsObject || !ib->physicsObject || !ia->physicsObject->body.handle ||
        !ib->physicsObject->body.handle) {
        if (!w) return Report(kNoWorld), false;
        return Report((std::string(name) + ": An instance does not have an associated physics representation").c_str()),
               false;
    }
    if (!w) return Report(kNoWorld), false;
    *a = ia->physicsObject->body.handle;
    *b = ib->physicsObject->body.handle;
    // The library aborts on each of these.
    if (!Physics_Assert(*a != *b, L"def->bodyA != def->bodyB")) return Report((std::string(name) + ": A joint can not join a body to itself").c_str()), false;
    // A body found through an instance may belong to a world other than the current room's; both
    // must be in the world the joint will be made in.
    if ((*a)->GetWorld() != w->world || (*b)->GetWorld() != w->world) {
        return Report((std::string(name) + ": Both bodies must be in the current room's physics world").c_str()), false;
    }
    // A world being stepped refuses the joint; this report is made whichever hook is installed.
    if (!Physics_Unlocked(w->world)) return Report((std::string(name) + ": The physics world is locked").c_str()), false;
    (*a)->SetAwake(true);
    (*b)->SetAwake(true);
    // Both bodies were woken just before, so a new joint acts even on bodies that were asleep.
    return true;
}

void MakeJoint(ScriptValue& result, b2JointDef& def, PhysicsJointKind kind, float frequency = 0.0f,
               float dampingRatio = 0.0f) {
    // JointBodies has already succeeded for every caller, so World() is non-null here.
    CPhysicsWorld* w = World();
    // The library creates the joint and the record gets the next id, which becomes the answer.
    CPhysicsJoint* j = CPhysicsJoint_Add(w, w->world->CreateJoint(&def), kind);
    j->frequency = frequency;
    j->dampingRatio = dampingRatio;
    // Only distance, wheel and weld joints turn the stored frequency and damping ratio into
    // stiffness and damping; the rope, though a distance joint in the library, keeps the stiffness
    // of 0 its builtin set.
    if (kind == PhysicsJointKind::Distance || kind == PhysicsJointKind::Wheel || kind == PhysicsJointKind::Weld) {
        j->ApplySpring();
    }
    result.setReal(j->id);
}
b2Vec2 Scaled(ScriptValue* args, int i) {
    // Reads the pair i, i + 1 as a point in pixels and returns it in metres; it needs a world, so
    // it is used only after JointBodies.
    const float s = World()->scale;
    return b2Vec2(ArgF(args, i) * s, ArgF(args, i + 1) * s);
}
bool LimitsInOrder(const char* name, float lower, float upper) {
    // Equal limits pass: lower 30 and upper 30 are in order.
    if (Physics_Assert(lower <= upper, L"lower <= upper")) return true;
    Report((std::string(name) + ": The lower limit can not be above the upper limit").c_str());
    return false;
}

BUILTIN_FUNCTION(F_JointDistance) {
    result.setReal(-1.0);
    b2Body *a, *b;
    if (!JointBodies("physics_joint_distance_create", args, self, other, &a, &b)) return;
    b2DistanceJointDef d;
    // Arguments 2-3 and 4-5 are the two anchors in room coordinates; Initialize takes the rest
    // length from their distance, so anchors 100 pixels apart at a scale of 0.1 give 10 metres.
    d.Initialize(a, b, Scaled(args, 2), Scaled(args, 4));
    d.collideConnected = ArgB(args, 6);
    MakeJoint(result, d, PhysicsJointKind::Distance);
}
BUILTIN_FUNCTION(F_JointRope) {
    result.setReal(-1.0);
    b2Body *a, *b;
    if (!JointBodies("physics_rope_distance_create", args, self, other, &a, &b)) return;
    b2DistanceJointDef d;
    d.bodyA = a;
    d.bodyB = b;
    // The anchors, arguments 2 to 5, are turned into each body's local frame.
    d.localAnchorA = a->GetLocalPoint(Scaled(args, 2));
    d.localAnchorB = b->GetLocalPoint(Scaled(args, 4));
    // Slack up to the maximum length, taut at it.
    d.maxLength = ArgF(args, 6) * World()->scale;
    // With a minimum of 0 and a rest length equal to the maximum, a maximum of 200 pixels at a
    // scale of 0.1 lets the bodies be from 0 up to 20 metres apart; the stiffness of 0 stays,
    // since MakeJoint skips ApplySpring for a rope.
    d.minLength = 0.0f;
    d.length = d.maxLength;
    d.stiffness = 0.0f;
    d.collideConnected = ArgB(args, 7);
    MakeJoint(result, d, PhysicsJointKind::Rope);
}
BUILTIN_FUNCTION(F_JointRevolute) {
    result.setReal(-1.0);
    b2Body *a, *b;
    if (!JointBodies("physics_joint_revolute_create", args, self, other, &a, &b)) return;
    // Limits arrive in degrees and are checked after conversion: -45 and 45 become about -0.785
    // and 0.785 radians.
    const float lower = ArgF(args, 4) * kPiF / 180.0f, upper = ArgF(args, 5) * kPiF / 180.0f;
    if (!LimitsInOrder("physics_joint_revolute_create", lower, upper)) return;
    b2RevoluteJointDef d;
    // Arguments 2 and 3 are the shared anchor, scaled to metres.
    d.Initialize(a, b, Scaled(args, 2));
    d.lowerAngle = lower;
    d.upperAngle = upper;
    d.enableLimit = ArgB(args, 6);
    d.maxMotorTorque = ArgF(args, 7);
    d.motorSpeed = ArgF(args, 8);
    d.enableMotor = ArgB(args, 9);
    d.collideConnected = ArgB(args, 10);
    MakeJoint(result, d, PhysicsJointKind::Revolute);
}
BUILTIN_FUNCTION(F_JointPrismatic) {
    result.setReal(-1.0);
    b2Body *a, *b;
    if (!JointBodies("physics_joint_prismatic_create", args, self, other, &a, &b)) return;
    // Translation limits are in pixels and are converted to metres before the order check.
    const float lower = ArgF(args, 6) * World()->scale, upper = ArgF(args, 7) * World()->scale;
    if (!LimitsInOrder("physics_joint_prismatic_create", lower, upper)) return;
    b2Vec2 axis(ArgF(args, 4), ArgF(args, 5));
    // The axis is a direction and is not scaled; one shorter than b2_epsilon, such as (0, 0), is
    // replaced by (1, 0).
    if (axis.Length() < b2_epsilon) axis.Set(1.0f, 0.0f);
    b2PrismaticJointDef d;
    d.Initialize(a, b, Scaled(args, 2), axis);
    d.lowerTranslation = lower;
    d.upperTranslation = upper;
    d.enableLimit = ArgB(args, 8);
    d.maxMotorForce = ArgF(args, 9);
    d.motorSpeed = ArgF(args, 10);
    d.enableMotor = ArgB(args, 11);
    d.collideConnected = ArgB(args, 12);
    MakeJoint(result, d, PhysicsJointKind::Prismatic);
}
BUILTIN_FUNCTION(F_JointPulley) {
    result.setReal(-1.0);
    b2Body *a, *b;
    if (!JointBodies("physics_joint_pulley_create", args, self, other, &a, &b)) return;
    // The body anchors, arguments 6 to 9, are read in each body's own frame and moved to world
    // space by its transform, without the pixel scale; the ground anchors, arguments 2 to 5, are
    // scaled.
    const b2Vec2 worldA = b2Mul(a->GetTransform(), b2Vec2(ArgF(args, 6), ArgF(args, 7)));
    const b2Vec2 worldB = b2Mul(b->GetTransform(), b2Vec2(ArgF(args, 8), ArgF(args, 9)));
    const b2Vec2 groundA = Scaled(args, 2), groundB = Scaled(args, 4);
    // The negated test below also refuses a NaN ratio, since every comparison with NaN is false;
    // each anchor must also be more than ten linear slops from its ground anchor.
    const float ratio = ArgF(args, 10);
    // The library aborts on a ratio of nothing and on anchors at their ground.
    if (!(ratio > b2_epsilon) || b2Distance(worldA, groundA) <= 10.0f * b2_linearSlop ||
        b2Distance(worldB, groundB) <= 10.0f * b2_linearSlop) {
        return Report("physics_joint_pulley_create: The ratio must be positive and each anchor away from its ground anchor");
    }
    b2PulleyJointDef d;
    d.Initialize(a, b, groundA, groundB, worldA, worldB, ratio);
    d.collideConnected = ArgB(args, 11);
    MakeJoint(result, d, PhysicsJointKind::Pulley);
}
BUILTIN_FUNCTION(F_JointWheel) {
    result.setReal(-1.0);
    b2Body *a, *b;
    if (!JointBodies("physics_joint_wheel_create", args, self, other, &a, &b)) return;
    b2Vec2 axis(ArgF(args, 4), ArgF(args, 5));
    // As for the prismatic joint, a near-zero axis becomes (1, 0).
    if (axis.Length() < b2_epsilon) axis.Set(1.0f, 0.0f);
    b2WheelJointDef d;
    d.Initialize(a, b, Scaled(args, 2), axis);
    d.enableMotor = ArgB(args, 6);
    d.maxMotorTorque = ArgF(args, 7);
    d.motorSpeed = ArgF(args, 8);
    d.collideConnected = ArgB(args, 11);
    // Arguments 9 and 10, the frequency and damping ratio, are stored on the record and converted
    // by ApplySpring.
    MakeJoint(result, d, PhysicsJointKind::Wheel, ArgF(args, 9), ArgF(args, 10));
}
BUILTIN_FUNCTION(F_JointGear) {
    result.setReal(-1.0);
    b2Body *a, *b;
    // The gear resolves its instances itself first, so a missing physics object is reported before
    // the joint ids are looked up; JointBodies then resolves them again and runs the remaining
    // body checks.
    CInstance* ia = ResolveJointInstance(ArgI(args, 0), self, other);
    if (!ia) return;
    CInstance* ib = ResolveJointInstance(ArgI(args, 1), self, other);
    if (!ib) return;
    if (!ia->physicsObject || !ib->physicsObject) {
        return Report(World() ? "physics_joint_gear_create: An instance does not have an associated physics representation"
                              : kNoWorld);
    }
    // Arguments 2 and 3 are joint ids from earlier create calls.
    CPhysicsJoint* j1 = CPhysicsJoint_Find(ArgI(args, 2));
    CPhysicsJoint* j2 = CPhysicsJoint_Find(ArgI(args, 3));
    if (!j1 || !j2) return Report("A joint does not exist");
    if (!JointBodies("physics_joint_gear_create", args, self, other, &a, &b)) return;
    auto turns = [](const CPhysicsJoint* j) {
        return j->kind == PhysicsJointKind::Revolute || j->kind == PhysicsJointKind::Prismatic;
    };
    // Both joints must be revolute or prismatic and in the current room's world; otherwise the
    // builtin answers -1 without a report.
    if (!turns(j1) || !turns(j2) || j1->world != World() || j2->world != World()) return;
    // The library aborts on a ratio that is no number.
    if (!Physics_Assert(b2IsValid(ArgF(args, 4)), L"b2IsValid(ratio)")) {
        return Report("physics_joint_gear_create: The ratio must be a number");
    }
    b2GearJointDef d;
    d.bodyA = a;
    d.bodyB = b;
    d.joint1 = j1->joint;
    d.joint2 = j2->joint;
    d.ratio = ArgF(args, 4);
    // A gear never lets its bodies collide; there is no argument for it.
    d.collideConnected = false;
    MakeJoint(result, d, PhysicsJointKind::Gear);
}
BUILTIN_FUNCTION(F_JointWeld) {
    result.setReal(-1.0);
    b2Body *a, *b;
    if (!JointBodies("physics_joint_weld_create", args, self, other, &a, &b)) return;
    b2WeldJointDef d;
    d.Initialize(a, b, Scaled(args, 2));
    // The angle is in degrees and its sign is flipped: 90 becomes about -1.5708 radians.
    d.referenceAngle = ArgF(args, 4) * -kPiF / 180.0f;
    d.collideConnected = ArgB(args, 7);
    MakeJoint(result, d, PhysicsJointKind::Weld, ArgF(args, 5), ArgF(args, 6));
}
BUILTIN_FUNCTION(F_JointFriction) {
    result.setReal(-1.0);
    b2Body *a, *b;
    if (!JointBodies("physics_joint_friction_create", args, self, other, &a, &b)) return;
    b2FrictionJointDef d;
    d.Initialize(a, b, Scaled(args, 2));
    // A negative maximum force or torque is stored as 0, so -5 becomes 0.
    d.maxForce = std::max(0.0f, ArgF(args, 4));
    d.maxTorque = std::max(0.0f, ArgF(args, 5));
    d.collideConnected = ArgB(args, 6);
    MakeJoint(result, d, PhysicsJointKind::Friction);
}
BUILTIN_FUNCTION(F_JointEnableMotor) {
    CPhysicsJoint* j = CPhysicsJoint_Find(ArgI(args, 0));
    // Unknown ids are reported; the motor flag goes to the record's EnableMotor.
    if (!j) return Report("A joint does not exist");
    j->EnableMotor(ArgB(args, 1));
}
BUILTIN_FUNCTION(F_JointGetValue) {
    CPhysicsJoint* j = CPhysicsJoint_Find(ArgI(args, 0));
    if (!j) {
        // An unknown id answers 0 as well as being reported; argument 1 selects the value.
        result.setReal(0.0);
        return Report("A joint does not exist");
    }
    result.setReal(j->GetValue(ArgI(args, 1)));
}
BUILTIN_FUNCTION(F_JointSetValue) {
    CPhysicsJoint* j = CPhysicsJoint_Find(ArgI(args, 0));
    if (!j) return Report("A joint does not exist");
    j->SetValue(ArgI(args, 1), ArgF(args, 2));
}
BUILTIN_FUNCTION(F_JointDelete) {
    // A world must exist; an unknown joint id makes CPhysicsJoint_Delete answer false, and nothing
    // is reported here.
    if (!NeedWorld()) return;
    CPhysicsJoint_Delete(ArgI(args, 0));
}


// ---- Particles (the world is known to exist) ----

using ParticleFnImpl = void (*)(ScriptValue& result, CPhysicsWorld* w, ScriptValue* args);
// Degrees to radians for the particle builtins; passing -kDeg also flips the sign, as the group
// angle does.
constexpr float kDeg = kPiF / 180.0f;
// The particle builtins run only after ParticleBuiltin has found a world, and reach its particle
// system through this reference.
PhysicsParticleSystem& P(CPhysicsWorld* w) { return *w->particles; }
// Argument i as an unsigned 32-bit value.
uint32_t U(ScriptValue* args, int i) { return DVGU32(args, i); }

// The message prefix of the particle builtin being run.
const char* g_ParticlePrefix = "";
// A number a particle builtin cannot use (not finite, or not once in world
// units) is refused with the builtin's own prefix; nothing changes.
bool Usable(double value, int argument) {
    // Finite doubles within ±FLT_MAX pass; 1e39 is finite but becomes an infinity as a float and
    // is refused. The report counts arguments from 1, so index 2 is named argument 3.
    if (std::isfinite(value) && std::fabs(value) <= static_cast<double>(FLT_MAX)) return true;
    Error_Report((std::string(g_ParticlePrefix) + " argument " + std::to_string(argument + 1) +
                  " is not a usable number").c_str(),
                 false);
    return false;
}
// Arguments [first, first + count) as floats times the factor, or false
// after the report.
bool ArgsScaled(ScriptValue* a, int first, int count, float factor, float* out) {
    // Each value is multiplied in double before the check, so one that fits alone but overflows
    // once scaled is caught: 3e38 times 2 is refused. out may be partly written when false comes
    // back.
    for (int i = 0; i < count; ++i) {
        const double v = static_cast<double>(DVGR(a, first + i)) * factor;
        if (!Usable(v, first + i)) return false;
        out[i] = static_cast<float>(v);
    }
    return true;
}
// A real as a float, out-of-range values held at the float range's ends.
float FloatOf(double v) {
    // NaN is passed on as NaN; anything past the float range, infinities included, becomes
    // ±FLT_MAX, so 1e40 gives FLT_MAX.
    if (std::isnan(v)) return static_cast<float>(v);
    return static_cast<float>(std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}
// Alpha is multiplied by 255 and turned into an int32, then kept modulo 256 as a byte.
uint8_t AlphaByte(float alpha) { return static_cast<uint8_t>(Real_TruncToInt32(static_cast<double>(alpha * 255.0f))); }

void P_Create(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    float v[4];
    r.setReal(-1.0);
    // Arguments 1 to 4 are scaled and checked; a refused one leaves the answer at -1 and creates
    // nothing. Arguments 0 and 5 are read unsigned, 6 as a float held in range, 7 as an int.
    if (!ArgsScaled(a, 1, 4, w->scale, v)) return;
    r.setReal(P(w).Create(U(a, 0), v[0], v[1], v[2], v[3], U(a, 5), FloatOf(DVGR(a, 6)), ArgI(a, 7)));
}
void P_Delete(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) { P(w).Delete(ArgI(a, 0)); }
void P_DeleteCircle(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float v[3];
    // All three arguments are scaled before the delete; any unusable one stops it.
    if (ArgsScaled(a, 0, 3, w->scale, v)) P(w).DeleteInCircle(v[0], v[1], v[2]);
}
void P_DeleteBox(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float v[4];
    // All four arguments are scaled first, with the same stop on an unusable one.
    if (ArgsScaled(a, 0, 4, w->scale, v)) P(w).DeleteInBox(v[0], v[1], v[2], v[3]);
}
void P_DeletePoly(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    CDS_List* list = DsList_Get(ArgI(a, 0));
    // Argument 0 is a ds_list handle; an unknown one is reported with the data-structure text.
    if (!list) return Report("Data structure with index does not exist.");
    const int32_t n = list->Size();
    if (n < 1) return;
    float pts[16];
    // Only whole pairs up to 8 points are read: 7 items give 3 points, 20 items give 8. A list of
    // one item passes the empty check and deletes with 0 points.
    const int32_t values = std::min(n / 2, 8) * 2;
    for (int32_t i = 0; i < values; ++i) {
        const double v = ScriptValue_ToReal(list->GetItem(i)) * w->scale;
        // Every value is reported as argument 1, the list itself.
        if (!Usable(v, 0)) return;
        pts[i] = static_cast<float>(v);
    }
    P(w).DeleteInPolygon(pts, values / 2);
}
void P_SetFlags(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) { P(w).SetFlags(ArgI(a, 0), U(a, 1)); }
void P_SetCategoryFlags(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) { P(w).SetCategoryFlags(ArgI(a, 0), U(a, 1)); }
void P_Draw(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    // Drawing is passed the world scale along with the four arguments.
    PhysicsParticles_Draw(P(w), w->scale, U(a, 0), ArgI(a, 1), ArgI(a, 2), ArgI(a, 3));
}
void P_DrawExt(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float v[3];
    // Arguments 4 and 5 are checked but not scaled, argument 6 is degrees turned to radians;
    // arguments 7 and 8 follow unsigned and as a float held in range.
    if (!ArgsScaled(a, 4, 2, 1.0f, v) || !ArgsScaled(a, 6, 1, kDeg, v + 2)) return;
    PhysicsParticles_DrawExt(P(w), w->scale, U(a, 0), ArgI(a, 1), ArgI(a, 2), ArgI(a, 3), v[0], v[1], v[2], U(a, 7),
                             FloatOf(DVGR(a, 8)));
}
// The count is the size of the system's particle container.
void P_Count(ScriptValue& r, CPhysicsWorld* w, ScriptValue*) { r.setReal(static_cast<double>(P(w).particles.size())); }
void WriteData(CPhysicsWorld* w, int32_t buffer, uint32_t flags, int32_t first, int32_t end) {
    // An unknown buffer is reported and nothing is written; otherwise the particles from first up
    // to but not including end go into it.
    if (!Buffer_Get(buffer)) return Report("Illegal Buffer Index");
    PhysicsParticles_WriteData(P(w), w->scale, buffer, flags, first, end);
}
void P_GetData(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    r.setReal(-1.0);
    // All particles, 0 to the current count; the answer stays -1 even when data is written.
    WriteData(w, ArgI(a, 0), U(a, 1), 0, static_cast<int32_t>(P(w).particles.size()));
}
void P_GetDataParticle(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    r.setReal(-1.0);
    // Mended: the last index overflowed one past it.
    const int32_t index = ArgI(a, 0);
    // Adding 1 to INT32_MAX would overflow int32, so that index gets only the buffer check and
    // writes nothing.
    if (index == INT32_MAX) {
        if (!Buffer_Get(ArgI(a, 1))) Report("Illegal Buffer Index");
        return;
    }
    // Any other index writes the one-particle range [index, index + 1).
    WriteData(w, ArgI(a, 1), U(a, 2), index, index + 1);
}
void P_GroupBegin(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float at[2], angle, speed[2], spin, strength, alpha;
    // Every argument is checked before pending changes, so a refused call leaves the previous
    // group description untouched. Position and speed are scaled, the angle is turned from degrees
    // with its sign flipped, the spin from degrees as it is.
    if (!ArgsScaled(a, 2, 2, w->scale, at) || !ArgsScaled(a, 4, 1, -kDeg, &angle) ||
        !ArgsScaled(a, 5, 2, w->scale, speed) || !ArgsScaled(a, 7, 1, kDeg, &spin) ||
        !ArgsScaled(a, 9, 1, 1.0f, &alpha) || !ArgsScaled(a, 10, 1, 1.0f, &strength)) {
        return;
    }
    PhysicsGroupDef& d = P(w).pending;
    d.flags = U(a, 0);
    d.groupFlags = U(a, 1);
    d.x = at[0];
    d.y = at[1];
    d.angle = angle;
    d.vx = speed[0];
    d.vy = speed[1];
    d.angularVelocity = spin;
    // The colour's low byte is red, then green, then blue: 0x336699 gives red 0x99, green 0x66 and
    // blue 0x33.
    const uint32_t colour = U(a, 8);
    d.r = colour & 0xFF;
    d.g = (colour >> 8) & 0xFF;
    d.b = (colour >> 16) & 0xFF;
    d.a = AlphaByte(alpha);
    d.strength = strength;
    // The shape and its points are not touched here; the shape builtins set them between begin and
    // end.
    d.destroyAutomatically = true;
    d.category = ArgI(a, 11);
}
void P_GroupCircle(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float radius;
    if (!ArgsScaled(a, 0, 1, w->scale, &radius)) return;
    PhysicsGroupDef& d = P(w).pending;
    d.shape = PhysicsGroupDef::Circle;
    d.points.clear();
    // The radius is scaled and made positive: -20 pixels at 0.1 becomes 2 metres.
    d.radius = std::fabs(radius);
}
void P_GroupBox(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float half[2];
    if (!ArgsScaled(a, 0, 2, 1.0f, half)) return;
    float scaled[2];
    for (int i = 0; i < 2; ++i) {
        // A zero size becomes 1 before scaling, so 0 at a scale of 0.1 gives 0.1. The product is a
        // float, so an overflow shows as an infinity and Usable refuses it.
        scaled[i] = (half[i] == 0.0f ? 1.0f : half[i]) * w->scale;
        if (!Usable(scaled[i], i)) return;
    }
    PhysicsGroupDef& d = P(w).pending;
    d.shape = PhysicsGroupDef::Box;
    d.points.clear();
    d.halfWidth = scaled[0];
    d.halfHeight = scaled[1];
}
void P_GroupPolygon(ScriptValue&, CPhysicsWorld* w, ScriptValue*) {
    // Starting a polygon clears any earlier points; points come from
    // physics_particle_group_add_point.
    P(w).pending.shape = PhysicsGroupDef::Polygon;
    P(w).pending.points.clear();
}
void P_GroupAddPoint(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    PhysicsGroupDef& d = P(w).pending;
    // Points are taken only while the pending shape is a polygon; x and y are stored flat, so 16
    // floats hold the 8-point maximum and later points are dropped silently.
    if (d.shape != PhysicsGroupDef::Polygon || d.points.size() >= 16) return;
    float v[2];
    if (!ArgsScaled(a, 0, 2, w->scale, v)) return;
    d.points.push_back(v[0]);
    d.points.push_back(v[1]);
}
void P_GroupEnd(ScriptValue& r, CPhysicsWorld* w, ScriptValue*) {
    // A negative slot with no shape chosen is answered without a report; with a shape set it is
    // reported as too many particles. The slot, negative or not, is the answer.
    const int32_t slot = P(w).EndGroup();
    if (slot < 0 && P(w).pending.shape != PhysicsGroupDef::None) {
        Error_Report((std::string(g_ParticlePrefix) + " the group's shape holds too many particles").c_str(), false);
    }
    r.setReal(slot);
}
void P_GroupJoin(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) { P(w).JoinGroups(ArgI(a, 0), ArgI(a, 1)); }
void P_GroupDelete(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) { P(w).DeleteGroup(ArgI(a, 0)); }
void P_GroupCount(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    const PhysicsParticleGroup* g = P(w).Group(ArgI(a, 0));
    // An unknown group counts as 0.
    r.setReal(g ? g->count : 0);
}
void P_GroupGetData(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    r.setReal(-1.0);
    const PhysicsParticleGroup* g = P(w).Group(ArgI(a, 0));
    // The buffer is checked whatever the group; an unknown or empty group then writes nothing, and
    // the answer stays -1 in every case.
    if (!Buffer_Get(ArgI(a, 1))) return Report("Illegal Buffer Index");
    // The group's particles lie together from g->first for g->count entries.
    if (g && g->count > 0) PhysicsParticles_WriteData(P(w), w->scale, ArgI(a, 1), U(a, 2), g->first, g->first + g->count);
}
void P_GroupMass(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) { r.setReal(P(w).GroupMass(ArgI(a, 0))); }
void P_GroupInertia(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) { r.setReal(P(w).GroupInertia(ArgI(a, 0))); }
void P_GroupCentreX(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    float x, y;
    P(w).GroupCentre(ArgI(a, 0), &x, &y);
    // Metres back to pixels: 1.6 at a scale of 0.1 reads as 16. The getters below do the same for
    // velocity and position.
    r.setReal(x / w->scale);
}
void P_GroupCentreY(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    float x, y;
    P(w).GroupCentre(ArgI(a, 0), &x, &y);
    r.setReal(y / w->scale);
}
void P_GroupVelX(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    float x, y;
    P(w).GroupVelocity(ArgI(a, 0), &x, &y);
    r.setReal(x / w->scale);
}
void P_GroupVelY(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    float x, y;
    P(w).GroupVelocity(ArgI(a, 0), &x, &y);
    r.setReal(y / w->scale);
}
void P_GroupAngVel(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    // Radians to degrees: π/2 reads as 90.
    r.setReal(P(w).GroupAngularVelocity(ArgI(a, 0)) * 180.0f / kPiF);
}
void P_GroupX(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    const PhysicsParticleGroup* g = P(w).Group(ArgI(a, 0));
    r.setReal(g ? g->x / w->scale : 0.0);
}
void P_GroupY(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    const PhysicsParticleGroup* g = P(w).Group(ArgI(a, 0));
    r.setReal(g ? g->y / w->scale : 0.0);
}
void P_GroupAngle(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    const PhysicsParticleGroup* g = P(w).Group(ArgI(a, 0));
    // atan2 of sine and cosine wraps the angle into the range -180 to 180: 270 degrees, stored as
    // about 4.712 radians, reads as -90. An unknown group reads 0.
    r.setReal(g ? std::atan2(std::sin(g->angle), std::cos(g->angle)) * 180.0f / kPiF : 0.0);
}
void P_SetGroupFlags(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) { P(w).SetGroupFlags(ArgI(a, 0), U(a, 1)); }
void P_GetGroupFlags(ScriptValue& r, CPhysicsWorld* w, ScriptValue* a) {
    const PhysicsParticleGroup* g = P(w).Group(ArgI(a, 0));
    r.setReal(g ? g->groupFlags : 0);
}
void P_GetMaxCount(ScriptValue& r, CPhysicsWorld* w, ScriptValue*) { r.setReal(P(w).maxCount); }
void P_GetRadius(ScriptValue& r, CPhysicsWorld* w, ScriptValue*) { r.setReal(P(w).radius / w->scale); }
void P_GetDensity(ScriptValue& r, CPhysicsWorld* w, ScriptValue*) { r.setReal(P(w).density); }
void P_GetDamping(ScriptValue& r, CPhysicsWorld* w, ScriptValue*) { r.setReal(P(w).damping); }
void P_GetGravityScale(ScriptValue& r, CPhysicsWorld* w, ScriptValue*) { r.setReal(P(w).gravityScale); }
// A negative maximum is stored as 0.
void P_SetMaxCount(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) { P(w).maxCount = std::max(0, ArgI(a, 0)); }
void P_SetRadius(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float r;
    // The radius is scaled, then kept only if it is positive and four times its square is still a
    // finite float; a refused value leaves the old radius without any report.
    if (!ArgsScaled(a, 0, 1, w->scale, &r)) return;
    // A radius of nothing would make every group fill loop without end; one
    // whose square leaves the float range would make every pair touch.
    if (r > 0.0f && std::isfinite(4.0f * r * r)) P(w).radius = r;
}
void P_SetDensity(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float v;
    // Density must be positive; 0 or less is ignored without a report.
    if (ArgsScaled(a, 0, 1, 1.0f, &v) && v > 0.0f) P(w).density = v;
}
void P_SetDamping(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float v;
    // Damping and gravity scale take any usable value, negatives included.
    if (ArgsScaled(a, 0, 1, 1.0f, &v)) P(w).damping = v;
}
void P_SetGravityScale(ScriptValue&, CPhysicsWorld* w, ScriptValue* a) {
    float v;
    if (ArgsScaled(a, 0, 1, 1.0f, &v)) P(w).gravityScale = v;
}

struct PhysicsBuiltinsRegistration {
    const char* name;
    // Null marks a particle builtin; InitPhysicsFunctions picks the wrapper by it.
    BuiltinFunction fn;
    // The registered argument count, and the most arguments FiniteArguments looks at.
    int32_t argc;
    const char* prefix;  // particle builtins: the no-world message prefix
    bool minusOne;       // particle builtins: -1 without a world
    ParticleFnImpl particle = nullptr;  // particle builtins with a world
};

// The index of an entry is the N its wrapper is instantiated with, so entries are read by
// position; adding or removing one means changing the count in the static_assert below.
const PhysicsBuiltinsRegistration kPhysicsRegistrations[] = {
    {"physics_world_create", F_WorldCreate, 1, nullptr, false},
    {"physics_world_gravity", F_WorldGravity, 2, nullptr, false},
    {"physics_world_update_speed", F_WorldUpdateSpeed, 1, nullptr, false},
    {"physics_world_update_iterations", F_WorldUpdateIterations, 1, nullptr, false},
    {"physics_world_draw_debug", F_WorldDrawDebug, 1, nullptr, false},
    {"physics_pause_enable", F_PauseEnable, 1, nullptr, false},
    {"physics_fixture_create", F_FixtureCreate, 0, nullptr, false},
    {"physics_fixture_set_kinematic", F_FixtureSetKinematic, 1, nullptr, false},
    {"physics_fixture_set_awake", F_FixtureSetAwake, 2, nullptr, false},
    {"physics_fixture_set_density", F_FixtureSetDensity, 2, nullptr, false},
    {"physics_fixture_set_restitution", F_FixtureSetRestitution, 2, nullptr, false},
    {"physics_fixture_set_friction", F_FixtureSetFriction, 2, nullptr, false},
    {"physics_fixture_set_collision_group", F_FixtureSetCollisionGroup, 2, nullptr, false},
    {"physics_fixture_set_sensor", F_FixtureSetSensor, 2, nullptr, false},
    {"physics_fixture_set_linear_damping", F_FixtureSetLinearDamping, 2, nullptr, false},
    {"physics_fixture_set_angular_damping", F_FixtureSetAngularDamping, 2, nullptr, false},
    {"physics_fixture_set_circle_shape", F_FixtureSetCircle, 2, nullptr, false},
    {"physics_fixture_set_box_shape", F_FixtureSetBox, 3, nullptr, false},
    {"physics_fixture_set_edge_shape", F_FixtureSetEdge, 5, nullptr, false},
    {"physics_fixture_set_polygon_shape", F_FixtureSetPolygon, 1, nullptr, false},
    {"physics_fixture_set_chain_shape", F_FixtureSetChain, 2, nullptr, false},
    {"physics_fixture_add_point", F_FixtureAddPoint, 3, nullptr, false},
    {"physics_fixture_bind", F_FixtureBind, 2, nullptr, false},
    {"physics_fixture_bind_ext", F_FixtureBindExt, 4, nullptr, false},
    {"physics_fixture_delete", F_FixtureDelete, 1, nullptr, false},
    {"physics_apply_force", F_ApplyForce, 4, nullptr, false},
    {"physics_apply_impulse", F_ApplyImpulse, 4, nullptr, false},
    {"physics_apply_angular_impulse", F_ApplyAngularImpulse, 1, nullptr, false},
    {"physics_apply_local_force", F_ApplyLocalForce, 4, nullptr, false},
    {"physics_apply_local_impulse", F_ApplyLocalImpulse, 4, nullptr, false},
    {"physics_apply_torque", F_ApplyTorque, 1, nullptr, false},
    {"physics_mass_properties", F_MassProperties, 4, nullptr, false},
    {"physics_draw_debug", F_DrawDebug, 0, nullptr, false},
    {"physics_test_overlap", F_TestOverlap, 4, nullptr, false},
    {"physics_remove_fixture", F_RemoveFixture, 2, nullptr, false},
    {"physics_get_friction", F_GetFriction, 1, nullptr, false},
    {"physics_get_density", F_GetDensity, 1, nullptr, false},
    {"physics_get_restitution", F_GetRestitution, 1, nullptr, false},
    {"physics_set_friction", F_SetFriction, 2, nullptr, false},
    {"physics_set_density", F_SetDensity, 2, nullptr, false},
    {"physics_set_restitution", F_SetRestitution, 2, nullptr, false},
    {"physics_joint_distance_create", F_JointDistance, 7, nullptr, false},
    {"physics_joint_rope_create", F_JointRope, 8, nullptr, false},
    {"physics_joint_revolute_create", F_JointRevolute, 11, nullptr, false},
    {"physics_joint_prismatic_create", F_JointPrismatic, 13, nullptr, false},
    {"physics_joint_pulley_create", F_JointPulley, 12, nullptr, false},
    {"physics_joint_wheel_create", F_JointWheel, 12, nullptr, false},
    {"physics_joint_gear_create", F_JointGear, 5, nullptr, false},
    {"physics_joint_weld_create", F_JointWeld, 8, nullptr, false},
    {"physics_joint_friction_create", F_JointFriction, 7, nullptr, false},
    {"physics_joint_enable_motor", F_JointEnableMotor, 2, nullptr, false},
    {"physics_joint_get_value", F_JointGetValue, 2, nullptr, false},
    {"physics_joint_set_value", F_JointSetValue, 3, nullptr, false},
    {"physics_joint_delete", F_JointDelete, 1, nullptr, false},
    {"physics_particle_create", nullptr, 8, "physics_particle_create()", true, P_Create},
    {"physics_particle_delete", nullptr, 1, "physics_particle_delete()", false, P_Delete},
    {"physics_particle_delete_region_circle", nullptr, 3, "physics_particle_delete_region_circle()", false, P_DeleteCircle},
    {"physics_particle_delete_region_box", nullptr, 4, "physics_particle_delete_region_box()", false, P_DeleteBox},
    {"physics_particle_delete_region_poly", nullptr, 1, "physics_particle_delete_region_poly()", false, P_DeletePoly},
    {"physics_particle_set_flags", nullptr, 2, "physics_particle_group_delete()", false, P_SetFlags},
    {"physics_particle_set_category_flags", nullptr, 2, "physics_particle_group_delete()", false, P_SetCategoryFlags},
    {"physics_particle_draw", nullptr, 4, "physics_particles_draw()", false, P_Draw},
    {"physics_particle_draw_ext", nullptr, 9, "physics_particles_draw()", false, P_DrawExt},
    {"physics_particle_count", nullptr, 0, "physics_particle_count()", true, P_Count},
    {"physics_particle_get_data", nullptr, 2, "physics_particle_data()", true, P_GetData},
    {"physics_particle_get_data_particle", nullptr, 3, "physics_particle_get_data_particle()", true, P_GetDataParticle},
    {"physics_particle_group_begin", nullptr, 12, "physics_particle_group_begin()", false, P_GroupBegin},
    {"physics_particle_group_circle", nullptr, 1, "physics_particle_group_circle()", false, P_GroupCircle},
    {"physics_particle_group_box", nullptr, 2, "physics_particle_group_box()", false, P_GroupBox},
    {"physics_particle_group_polygon", nullptr, 0, "physics_particle_group_polygon()", false, P_GroupPolygon},
    {"physics_particle_group_add_point", nullptr, 2, "physics_particle_group_add_point()", false, P_GroupAddPoint},
    {"physics_particle_group_end", nullptr, 0, "physics_particle_group_end()", true, P_GroupEnd},
    {"physics_particle_group_join", nullptr, 2, "physics_particle_group_join()", false, P_GroupJoin},
    {"physics_particle_group_delete", nullptr, 1, "physics_particle_group_delete()", false, P_GroupDelete},
    {"physics_particle_group_count", nullptr, 1, "physics_particle_group_count()", true, P_GroupCount},
    {"physics_particle_group_get_data", nullptr, 3, "physics_particle_group_get_data()", true, P_GroupGetData},
    {"physics_particle_group_get_mass", nullptr, 1, "physics_particle_group_get_mass()", true, P_GroupMass},
    {"physics_particle_group_get_inertia", nullptr, 1, "physics_particle_group_get_inertia()", true, P_GroupInertia},
    {"physics_particle_group_get_centre_x", nullptr, 1, "physics_particle_group_get_centre_x()", true, P_GroupCentreX},
    {"physics_particle_group_get_centre_y", nullptr, 1, "physics_particle_group_get_centre_y()", true, P_GroupCentreY},
    {"physics_particle_group_get_vel_x", nullptr, 1, "physics_particle_group_get_vel_x()", true, P_GroupVelX},
    {"physics_particle_group_get_vel_y", nullptr, 1, "physics_particle_group_get_vel_y()", true, P_GroupVelY},
    {"physics_particle_group_get_ang_vel", nullptr, 1, "physics_particle_group_get_x()", true, P_GroupAngVel},
    {"physics_particle_group_get_x", nullptr, 1, "physics_particle_group_get_x()", true, P_GroupX},
    {"physics_particle_group_get_y", nullptr, 1, "physics_particle_group_get_y()", true, P_GroupY},
    {"physics_particle_group_get_angle", nullptr, 1, "physics_particle_group_get_angle()", true, P_GroupAngle},
    {"physics_particle_set_group_flags", nullptr, 2, "physics_particle_group_delete()", false, P_SetGroupFlags},
    {"physics_particle_get_group_flags", nullptr, 1, "physics_particle_create()", true, P_GetGroupFlags},
    {"physics_particle_get_max_count", nullptr, 0, "physics_particle_max_count()", true, P_GetMaxCount},
    {"physics_particle_get_radius", nullptr, 0, "physics_particle_radius()", true, P_GetRadius},
    {"physics_particle_get_density", nullptr, 0, "physics_particle_density()", true, P_GetDensity},
    {"physics_particle_get_damping", nullptr, 0, "physics_particle_damping()", true, P_GetDamping},
    {"physics_particle_get_gravity_scale", nullptr, 0, "physics_particle_gravity_scale()", true, P_GetGravityScale},
    {"physics_particle_set_max_count", nullptr, 1, "physics_particle_set_max_count()", false, P_SetMaxCount},
    {"physics_particle_set_radius", nullptr, 1, "physics_particle_set_radius()", false, P_SetRadius},
    {"physics_particle_set_density", nullptr, 1, "physics_particle_set_density()", false, P_SetDensity},
    {"physics_particle_set_damping", nullptr, 1, "physics_particle_set_damping()", false, P_SetDamping},
    {"physics_particle_set_gravity_scale", nullptr, 1, "physics_particle_set_gravity_scale()", false, P_SetGravityScale},
};
constexpr int32_t kRegistrationCount = static_cast<int32_t>(sizeof(kPhysicsRegistrations) / sizeof(kPhysicsRegistrations[0]));
// The count is fixed at compile time; it also sizes the wrapper tables and g_ParticleMessages.
static_assert(sizeof(kPhysicsRegistrations) / sizeof(kPhysicsRegistrations[0]) == 98);

// The particle builtins check the world first; their no-world texts are
// prebuilt at start-up.
std::string g_ParticleMessages[kRegistrationCount];

// One instantiation per table index, since a BuiltinFunction is a plain function pointer with no
// room for the entry; N picks the registration. A missing world answers -1 only for entries marked
// minusOne, and always reports.
template <int32_t N>
void ParticleBuiltin(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    CPhysicsWorld* w = World();
    if (!w) {
        if (kPhysicsRegistrations[N].minusOne) result.setReal(-1.0);
        return Report(g_ParticleMessages[N].c_str());
    }
    // The prefix is set before each call so that Usable and the group-end report name this
    // builtin; it stays set until the next particle builtin runs.
    g_ParticlePrefix = kPhysicsRegistrations[N].prefix;
    kPhysicsRegistrations[N].particle(result, w, args);
}

template <int32_t... N>
constexpr BuiltinFunction ParticleFn(int32_t i, std::integer_sequence<int32_t, N...>) {
    // Builds the array of all 98 instantiations and returns entry i; it is called with a run-time
    // index, once per particle entry at start-up.
    BuiltinFunction table[] = {ParticleBuiltin<N>...};
    return table[i];
}

// Mended: a number that is not finite, or beyond single precision (it
// becomes an infinity as a float), went on into the physics library: shapes
// and masses made from it failed the library's own checks, which abort the
// process, and positions and velocities made from it spread through the
// world's next steps. The world, fixture, body and joint builtins refuse
// such a call with their report.
bool FiniteArguments(const char* name, int argc, const ScriptValue* args) {
    // Only real values are looked at; values of any other kind pass unchecked. NaN, infinities and
    // anything past the float maximum, such as 1e39, refuse the call with the builtin's name.
    for (int i = 0; i < argc; ++i) {
        if (!args[i].is(ValueKind::Real)) continue;
        const double d = args[i].real;
        if (std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max())) continue;
        Report((std::string(name) + ": The arguments must be finite numbers").c_str());
        return false;
    }
    return true;
}

template <int32_t N>
void CheckedBuiltin(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    // Wraps every non-particle builtin; the particle ones check their numbers one by one through
    // ArgsScaled instead.
    const PhysicsBuiltinsRegistration& r = kPhysicsRegistrations[N];
    // The gear joint checks its ratio itself (its other numbers are handles).
    if (r.fn != F_JointGear && !FiniteArguments(r.name, std::min(argc, r.argc), args)) {
        // A refused bind or joint answers -1, as its other refusals do.
        const std::string name = r.name;
        // Names starting physics_fixture_bind, and physics_joint_ names ending _create, answer -1:
        // physics_joint_weld_create does, physics_joint_delete does not. The size test keeps
        // compare within the name; every other refusal leaves the result as it was.
        if (name.rfind("physics_fixture_bind", 0) == 0 ||
            (name.rfind("physics_joint_", 0) == 0 && name.size() > 7 && name.compare(name.size() - 7, 7, "_create") == 0))
            result.setReal(-1.0);
        return;
    }
    // Only calls whose real arguments all passed reach the builtin.
    r.fn(result, self, other, argc, args);
}

template <int32_t... N>
constexpr BuiltinFunction CheckedFn(int32_t i, std::integer_sequence<int32_t, N...>) {
    // Same table lookup as ParticleFn, for the checked wrappers.
    BuiltinFunction table[] = {CheckedBuiltin<N>...};
    return table[i];
}

}  // namespace

void InitPhysicsFunctions() {
    // The physics hooks are installed before any builtin is registered.
    Physics_InstallHooks();
    for (int32_t i = 0; i < kRegistrationCount; ++i) {
        const PhysicsBuiltinsRegistration& r = kPhysicsRegistrations[i];
        // A checked wrapper is chosen for every entry and replaced by the particle wrapper where
        // fn is null.
        BuiltinFunction fn = CheckedFn(i, std::make_integer_sequence<int32_t, kRegistrationCount>{});
        if (!r.fn) {
            // The no-world text is built before the wrapper that reads it is registered: the
            // entry's prefix, a space, then kNoWorld.
            g_ParticleMessages[i] = std::string(r.prefix) + " " + kNoWorld;
            fn = ParticleFn(i, std::make_integer_sequence<int32_t, kRegistrationCount>{});
        }
        // Each name is registered with the argc of its entry.
        Function_Register(r.name, fn, r.argc);
    }
}
