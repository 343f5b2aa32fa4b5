// The physics_ builtins: worlds, fixture templates, bodies, joints and
// particles. Each checks the room, its world, the template or the body,
// converts pixels to metres with the world's scale and calls the world.
#include <box2d/box2d.h>

#include <cmath>
#include <string>
#include <utility>

#include "engine/instance/instance.h"
#include "engine/instance/instance_iterator.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/sim/physics.h"
#include "engine/sim/physics_fixture.h"
#include "engine/sim/simulation.h"

namespace {

constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kNoBindWorld = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* kBadPoint =
    "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";

int32_t I(ScriptValue* args, int i) { return DVGI32(args, i); }
float F(ScriptValue* args, int i) { return DVGF(args, i); }
bool B(ScriptValue* args, int i) { return DVGB(args, i); }

void Report(const char* text) { Error_Report(text, false); }
CPhysicsWorld* World() { return Room_Current ? Room_Current->physicsWorld : nullptr; }
// The world, or null after the no-world report.
CPhysicsWorld* NeedWorld() {
    CPhysicsWorld* w = World();
    if (!w) Report(kNoWorld);
    return w;
}
b2Body* NeedBody(CInstance* self) {
    b2Body* b = self && self->physicsObject ? self->physicsObject->body.handle : nullptr;
    if (!b) Report(kNoBody);
    return b;
}
CPhysicsFixture* NeedFixture(ScriptValue* args) {
    CPhysicsFixture* f = CPhysicsFixture_Find(I(args, 0));
    if (!f) Report(kNoFixture);
    return f;
}
b2Fixture* FixtureById(CInstance* self, int32_t id) {
    CPhysicsObject* po = self->physicsObject;
    for (size_t i = 0; i < po->filters.size(); ++i) {
        if (po->filters[i]->id == id) return po->fixtures[i];
    }
    return nullptr;
}

// ---- World ----

BUILTIN_FUNCTION(F_WorldCreate) {
    CRoom* room = Room_Current;
    if (!room) return Report(kNoRoom);
    if (room->physicsWorld) {
        room->physicsWorld->scale = F(args, 0);
        room->physicsWorld->updateSpeed = room->speed;
        return;
    }
    room->physicsWorld = new CPhysicsWorld(room->speed, F(args, 0));
}
BUILTIN_FUNCTION(F_WorldGravity) {
    if (!Room_Current) return Report(kNoRoom);
    if (CPhysicsWorld* w = NeedWorld()) w->SetGravity(F(args, 0), F(args, 1));
}
BUILTIN_FUNCTION(F_WorldUpdateSpeed) {
    if (!Room_Current) return Report(kNoRoom);
    if (CPhysicsWorld* w = NeedWorld()) w->updateSpeed = I(args, 0);
}
BUILTIN_FUNCTION(F_WorldUpdateIterations) {
    if (!Room_Current) return Report(kNoRoom);
    if (CPhysicsWorld* w = NeedWorld()) w->iterations = I(args, 0);
}
BUILTIN_FUNCTION(F_WorldDrawDebug) { NeedWorld(); }
BUILTIN_FUNCTION(F_PauseEnable) {
    CPhysicsWorld* w = World();
    if (!w) return Report((std::string("physics_pause_enable() ") + kNoWorld).c_str());
    w->paused = B(args, 0);
}

// ---- Fixture templates ----

BUILTIN_FUNCTION(F_FixtureCreate) { result.setReal(CPhysicsFixture_Create()->id); }
BUILTIN_FUNCTION(F_FixtureSetKinematic) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.kinematic = true;
}
BUILTIN_FUNCTION(F_FixtureSetAwake) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.awake = B(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetDensity) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.density = F(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetRestitution) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.restitution = F(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetFriction) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.friction = F(args, 1) < 0.0f ? 0.0f : F(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetCollisionGroup) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.group = static_cast<int16_t>(I(args, 1));
}
BUILTIN_FUNCTION(F_FixtureSetSensor) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.sensor = B(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetLinearDamping) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.linearDamping = F(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetAngularDamping) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->desc.angularDamping = F(args, 1);
}
BUILTIN_FUNCTION(F_FixtureSetCircle) {
    CPhysicsFixture* f = NeedFixture(args);
    CPhysicsWorld* w = f ? NeedWorld() : nullptr;
    if (w) f->SetCircle(F(args, 1) * w->scale);
}
BUILTIN_FUNCTION(F_FixtureSetBox) {
    CPhysicsFixture* f = NeedFixture(args);
    CPhysicsWorld* w = f ? NeedWorld() : nullptr;
    if (w) f->SetBox(F(args, 1) * w->scale, F(args, 2) * w->scale);
}
BUILTIN_FUNCTION(F_FixtureSetEdge) {
    CPhysicsFixture* f = NeedFixture(args);
    CPhysicsWorld* w = f ? NeedWorld() : nullptr;
    if (w) f->SetEdge(F(args, 1) * w->scale, F(args, 2) * w->scale, F(args, 3) * w->scale, F(args, 4) * w->scale);
}
BUILTIN_FUNCTION(F_FixtureSetPolygon) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->SetPolygon();
}
BUILTIN_FUNCTION(F_FixtureSetChain) {
    if (CPhysicsFixture* f = NeedFixture(args)) f->SetChain(B(args, 1));
}
BUILTIN_FUNCTION(F_FixtureAddPoint) {
    CPhysicsFixture* f = NeedFixture(args);
    CPhysicsWorld* w = f ? NeedWorld() : nullptr;
    if (w && !f->AddPoint(F(args, 1) * w->scale, F(args, 2) * w->scale)) Report(kBadPoint);
}
void Bind(ScriptValue& result, CInstance* self, ScriptValue* args, float ox, float oy) {
    result.setReal(-1.0);
    CPhysicsFixture* f = NeedFixture(args);
    if (!f) return;
    CPhysicsWorld* w = World();
    if (!w) return Report(kNoBindWorld);
    const PhysicsShapeDesc shape = f->Shape();
    InstanceIterator it;
    it.Begin(I(args, 1), self, self);
    for (CInstance* inst = it.Get(); inst; it.Next(), inst = it.Get()) {
        if (inst->flags & (InstanceFlag::Deleted | InstanceFlag::Deactivated)) continue;
        result.setReal(w->CreateBody(shape, inst, ox, oy));
    }
}
BUILTIN_FUNCTION(F_FixtureBind) { Bind(result, self, args, 0.0f, 0.0f); }
BUILTIN_FUNCTION(F_FixtureBindExt) { Bind(result, self, args, F(args, 2), F(args, 3)); }
BUILTIN_FUNCTION(F_FixtureDelete) { CPhysicsFixture_Delete(I(args, 0)); }

// ---- Bodies of the calling instance ----

// The body and world, after the needs-body then no-world checks.
bool BodyAndWorld(CInstance* self, b2Body** b, CPhysicsWorld** w) {
    *b = NeedBody(self);
    if (!*b) return false;
    *w = NeedWorld();
    return *w != nullptr;
}
BUILTIN_FUNCTION(F_ApplyForce) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    b->ApplyForce(b2Vec2(F(args, 2), F(args, 3)), b2Vec2(F(args, 0) * w->scale, F(args, 1) * w->scale), true);
}
BUILTIN_FUNCTION(F_ApplyImpulse) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    b->ApplyLinearImpulse(b2Vec2(F(args, 2), F(args, 3)), b2Vec2(F(args, 0) * w->scale, F(args, 1) * w->scale), true);
}
BUILTIN_FUNCTION(F_ApplyAngularImpulse) {
    b2Body* b;
    CPhysicsWorld* w;
    if (BodyAndWorld(self, &b, &w)) b->ApplyAngularImpulse(F(args, 0), true);
}
BUILTIN_FUNCTION(F_ApplyLocalForce) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    const b2Vec2 p = b->GetWorldPoint(b2Vec2(F(args, 0) * w->scale, F(args, 1) * w->scale));
    b->ApplyForce(b->GetWorldVector(b2Vec2(F(args, 2), F(args, 3))), p, true);
}
BUILTIN_FUNCTION(F_ApplyLocalImpulse) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    const b2Vec2 p = b->GetWorldPoint(b2Vec2(F(args, 0) * w->scale, F(args, 1) * w->scale));
    b->ApplyLinearImpulse(b->GetWorldVector(b2Vec2(F(args, 2), F(args, 3))), p, true);
}
BUILTIN_FUNCTION(F_ApplyTorque) {
    if (b2Body* b = NeedBody(self)) b->ApplyTorque(F(args, 0), true);
}
BUILTIN_FUNCTION(F_MassProperties) {
    b2Body* b;
    CPhysicsWorld* w;
    if (!BodyAndWorld(self, &b, &w)) return;
    b2MassData m;
    m.mass = F(args, 0);
    m.center.Set(F(args, 1) * w->scale, F(args, 2) * w->scale);
    m.I = F(args, 3);
    // The library aborts on a body of mass but no rotational inertia about
    // its centre; such a body keeps its rotation fixed instead.
    const float atCentre = m.I - m.mass * b2Dot(m.center, m.center);
    if (b->GetType() == b2_dynamicBody && m.mass > 0.0f && !(atCentre > 0.0f) && !b->IsFixedRotation()) {
        m.I = m.mass * b2Dot(m.center, m.center);
        b->SetFixedRotation(true);
    }
    if (b->GetWorld()->IsLocked()) return;
    b->SetMassData(&m);
    self->physicsObject->body.Pull();
}
BUILTIN_FUNCTION(F_DrawDebug) { NeedWorld(); }
BUILTIN_FUNCTION(F_TestOverlap) {
    result.setReal(0.0);
    if (!NeedBody(self)) return;
    NeedWorld();
}
BUILTIN_FUNCTION(F_RemoveFixture) {
    result.setReal(-1.0);
    CPhysicsWorld* w = World();
    if (!w) return Report(kNoBindWorld);
    InstanceIterator it;
    it.Begin(I(args, 0), self, self);
    for (CInstance* inst = it.Get(); inst; it.Next(), inst = it.Get()) {
        if (inst->flags & (InstanceFlag::Deleted | InstanceFlag::Deactivated)) continue;
        CPhysicsObject* po = inst->physicsObject;
        if (!po || !po->body.handle) continue;
        bool removed = false;
        for (size_t i = 0; i < po->filters.size(); ++i) {
            if (po->filters[i]->id != I(args, 1) || po->body.handle->GetWorld()->IsLocked()) continue;
            po->world->ForgetFixture(po->fixtures[i]);
            po->body.handle->DestroyFixture(po->fixtures[i]);
            po->fixtures.erase(po->fixtures.begin() + static_cast<std::ptrdiff_t>(i));
            po->filters.erase(po->filters.begin() + static_cast<std::ptrdiff_t>(i));
            po->body.Pull();
            removed = true;
            break;
        }
        result.setReal(removed ? 1.0 : 0.0);
    }
}
template <float (b2Fixture::*Get)() const>
void GetFixtureValue(ScriptValue& result, CInstance* self, ScriptValue* args) {
    if (!NeedBody(self)) return result.setReal(-1.0);
    b2Fixture* f = FixtureById(self, I(args, 0));
    result.setReal(f ? (f->*Get)() : 0.0);
}
BUILTIN_FUNCTION(F_GetFriction) { GetFixtureValue<&b2Fixture::GetFriction>(result, self, args); }
BUILTIN_FUNCTION(F_GetDensity) { GetFixtureValue<&b2Fixture::GetDensity>(result, self, args); }
BUILTIN_FUNCTION(F_GetRestitution) { GetFixtureValue<&b2Fixture::GetRestitution>(result, self, args); }
BUILTIN_FUNCTION(F_SetFriction) {
    result.setReal(0.0);
    if (!NeedBody(self)) return;
    if (b2Fixture* f = FixtureById(self, I(args, 0))) f->SetFriction(F(args, 1) < 0.0f ? 0.0f : F(args, 1));
}
BUILTIN_FUNCTION(F_SetDensity) {
    result.setReal(0.0);
    if (!NeedBody(self)) return;
    if (b2Fixture* f = FixtureById(self, I(args, 0))) {
        f->SetDensity(F(args, 1));
        if (!f->GetBody()->GetWorld()->IsLocked()) f->GetBody()->ResetMassData();
        self->physicsObject->body.Pull();
    }
}
BUILTIN_FUNCTION(F_SetRestitution) {
    result.setReal(0.0);
    if (!NeedBody(self)) return;
    if (b2Fixture* f = FixtureById(self, I(args, 0))) f->SetRestitution(F(args, 1));
}

// ---- Not built yet: answer as without a world ----

// Joints: no-world report, result -1.
BUILTIN_FUNCTION(F_JointUnbuilt) {
    result.setReal(-1.0);
    Report(kNoWorld);
}
BUILTIN_FUNCTION(F_NoWorldNoResult) { Report(kNoWorld); }

struct Registration {
    const char* name;
    BuiltinFunction fn;
    int32_t argc;
    const char* prefix;  // particle builtins: the no-world message prefix
    bool minusOne;       // particle builtins: -1 without a world
};

const Registration kRegistrations[] = {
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
    {"physics_joint_distance_create", F_JointUnbuilt, 7, nullptr, false},
    {"physics_joint_rope_create", F_JointUnbuilt, 8, nullptr, false},
    {"physics_joint_revolute_create", F_JointUnbuilt, 11, nullptr, false},
    {"physics_joint_prismatic_create", F_JointUnbuilt, 13, nullptr, false},
    {"physics_joint_pulley_create", F_JointUnbuilt, 12, nullptr, false},
    {"physics_joint_wheel_create", F_JointUnbuilt, 12, nullptr, false},
    {"physics_joint_gear_create", F_JointUnbuilt, 5, nullptr, false},
    {"physics_joint_weld_create", F_JointUnbuilt, 8, nullptr, false},
    {"physics_joint_friction_create", F_JointUnbuilt, 7, nullptr, false},
    {"physics_joint_enable_motor", F_NoWorldNoResult, 2, nullptr, false},
    {"physics_joint_get_value", F_JointUnbuilt, 2, nullptr, false},
    {"physics_joint_set_value", F_NoWorldNoResult, 3, nullptr, false},
    {"physics_joint_delete", F_NoWorldNoResult, 1, nullptr, false},
    {"physics_particle_create", nullptr, 8, "physics_particle_create()", true},
    {"physics_particle_delete", nullptr, 1, "physics_particle_delete()", false},
    {"physics_particle_delete_region_circle", nullptr, 3, "physics_particle_delete_region_circle()", false},
    {"physics_particle_delete_region_box", nullptr, 4, "physics_particle_delete_region_box()", false},
    {"physics_particle_delete_region_poly", nullptr, 1, "physics_particle_delete_region_poly()", false},
    {"physics_particle_set_flags", nullptr, 2, "physics_particle_group_delete()", false},
    {"physics_particle_set_category_flags", nullptr, 2, "physics_particle_group_delete()", false},
    {"physics_particle_draw", nullptr, 4, "physics_particles_draw()", false},
    {"physics_particle_draw_ext", nullptr, 9, "physics_particles_draw()", false},
    {"physics_particle_count", nullptr, 0, "physics_particle_count()", true},
    {"physics_particle_get_data", nullptr, 2, "physics_particle_data()", true},
    {"physics_particle_get_data_particle", nullptr, 3, "physics_particle_get_data_particle()", true},
    {"physics_particle_group_begin", nullptr, 12, "physics_particle_group_begin()", false},
    {"physics_particle_group_circle", nullptr, 1, "physics_particle_group_circle()", false},
    {"physics_particle_group_box", nullptr, 2, "physics_particle_group_box()", false},
    {"physics_particle_group_polygon", nullptr, 0, "physics_particle_group_polygon()", false},
    {"physics_particle_group_add_point", nullptr, 2, "physics_particle_group_add_point()", false},
    {"physics_particle_group_end", nullptr, 0, "physics_particle_group_end()", true},
    {"physics_particle_group_join", nullptr, 2, "physics_particle_group_join()", false},
    {"physics_particle_group_delete", nullptr, 1, "physics_particle_group_delete()", false},
    {"physics_particle_group_count", nullptr, 1, "physics_particle_group_count()", true},
    {"physics_particle_group_get_data", nullptr, 3, "physics_particle_group_get_data()", true},
    {"physics_particle_group_get_mass", nullptr, 1, "physics_particle_group_get_mass()", true},
    {"physics_particle_group_get_inertia", nullptr, 1, "physics_particle_group_get_inertia()", true},
    {"physics_particle_group_get_centre_x", nullptr, 1, "physics_particle_group_get_centre_x()", true},
    {"physics_particle_group_get_centre_y", nullptr, 1, "physics_particle_group_get_centre_y()", true},
    {"physics_particle_group_get_vel_x", nullptr, 1, "physics_particle_group_get_vel_x()", true},
    {"physics_particle_group_get_vel_y", nullptr, 1, "physics_particle_group_get_vel_y()", true},
    {"physics_particle_group_get_ang_vel", nullptr, 1, "physics_particle_group_get_x()", true},
    {"physics_particle_group_get_x", nullptr, 1, "physics_particle_group_get_x()", true},
    {"physics_particle_group_get_y", nullptr, 1, "physics_particle_group_get_y()", true},
    {"physics_particle_group_get_angle", nullptr, 1, "physics_particle_group_get_angle()", true},
    {"physics_particle_set_group_flags", nullptr, 2, "physics_particle_group_delete()", false},
    {"physics_particle_get_group_flags", nullptr, 1, "physics_particle_create()", true},
    {"physics_particle_get_max_count", nullptr, 0, "physics_particle_max_count()", true},
    {"physics_particle_get_radius", nullptr, 0, "physics_particle_radius()", true},
    {"physics_particle_get_density", nullptr, 0, "physics_particle_density()", true},
    {"physics_particle_get_damping", nullptr, 0, "physics_particle_damping()", true},
    {"physics_particle_get_gravity_scale", nullptr, 0, "physics_particle_gravity_scale()", true},
    {"physics_particle_set_max_count", nullptr, 1, "physics_particle_set_max_count()", false},
    {"physics_particle_set_radius", nullptr, 1, "physics_particle_set_radius()", false},
    {"physics_particle_set_density", nullptr, 1, "physics_particle_set_density()", false},
    {"physics_particle_set_damping", nullptr, 1, "physics_particle_set_damping()", false},
    {"physics_particle_set_gravity_scale", nullptr, 1, "physics_particle_set_gravity_scale()", false},
};
constexpr int32_t kRegistrationCount = static_cast<int32_t>(sizeof(kRegistrations) / sizeof(kRegistrations[0]));
static_assert(sizeof(kRegistrations) / sizeof(kRegistrations[0]) == 98);

// The particle layer is not built yet: every particle builtin answers as
// it does without a world. Its message texts are prebuilt at start-up.
std::string g_ParticleMessages[kRegistrationCount];

template <int32_t N>
void ParticleUnbuilt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (kRegistrations[N].minusOne) result.setReal(-1.0);
    Report(g_ParticleMessages[N].c_str());
}

template <int32_t... N>
constexpr BuiltinFunction ParticleFn(int32_t i, std::integer_sequence<int32_t, N...>) {
    BuiltinFunction table[] = {ParticleUnbuilt<N>...};
    return table[i];
}

}  // namespace

void InitPhysicsFunctions() {
    Physics_InstallHooks();
    for (int32_t i = 0; i < kRegistrationCount; ++i) {
        const Registration& r = kRegistrations[i];
        BuiltinFunction fn = r.fn;
        if (!fn) {
            g_ParticleMessages[i] = std::string(r.prefix) + " " + kNoWorld;
            fn = ParticleFn(i, std::make_integer_sequence<int32_t, kRegistrationCount>{});
        }
        Function_Register(r.name, fn, r.argc);
    }
}
