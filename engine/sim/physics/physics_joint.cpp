/*
 * Keeps the engine's joint records, each tying a library joint to an id, its world and its kind.
 * Records live in a map by id, and each record's address is also stored in its library joint's
 * user data, so either side can find the other. Ids count up from 1 until FreeAll resets them.
 * Deleting a joint first destroys every gear joint built on it. GetValue and SetValue read and
 * write joint properties by numeric code, converting lengths with the world's metres-per-pixel
 * scale and limits between degrees and radians. ApplySpring turns the stored frequency and damping
 * ratio into library stiffness and damping.
 */
#include "engine/sim/physics/physics_joint.h"

#include <box2d/box2d.h>

#include <cfloat>
#include <cmath>
#include <unordered_map>

#include "engine/script/runtime_error.h"
#include "engine/sim/physics_assert_hook.h"

namespace {
// The map owns the records: Add allocates each one, and Forget, Delete or FreeAll frees it.
std::unordered_map<int32_t, CPhysicsJoint*> g_Joints;
int32_t g_NextJointId = 0;
constexpr float kPhysicsJointPi = 3.1415927f;
}  // namespace

CPhysicsJoint* CPhysicsJoint_Find(int32_t id) {
    auto it = g_Joints.find(id);
    return it == g_Joints.end() ? nullptr : it->second;
}

CPhysicsJoint* CPhysicsJoint_Add(CPhysicsWorld* world, b2Joint* joint, PhysicsJointKind kind) {
    auto* j = new CPhysicsJoint();
    j->world = world;
    j->joint = joint;
    // The counter is pre-incremented, so the first id is 1 and 0 never names a joint.
    j->id = ++g_NextJointId;
    j->kind = kind;
    joint->GetUserData().pointer = reinterpret_cast<uintptr_t>(j);
    g_Joints[j->id] = j;
    return j;
}

void CPhysicsJoint_Forget(b2Joint* joint) {
    // This reads back the record that Add stored. Zero user data means the record was already
    // forgotten, so a second call does nothing.
    auto* j = reinterpret_cast<CPhysicsJoint*>(joint->GetUserData().pointer);
    if (!j) return;
    g_Joints.erase(j->id);
    delete j;
    joint->GetUserData().pointer = 0;
}

void CPhysicsJoint_DestroyGearsUsing(b2World* world, b2Joint* joint) {
    // The next joint is read before any destroy, because destroying g unlinks it from the list.
    for (b2Joint* g = world->GetJointList(); g;) {
        b2Joint* next = g->GetNext();
        if (g->GetType() == e_gearJoint) {
            auto* gear = static_cast<b2GearJoint*>(g);
            if (gear->GetJoint1() == joint || gear->GetJoint2() == joint) {
                // A gear left over a destroyed joint reads freed memory.
                CPhysicsJoint_Forget(g);
                world->DestroyJoint(g);
            }
        }
        g = next;
    }
}

bool CPhysicsJoint_Delete(int32_t id) {
    CPhysicsJoint* j = CPhysicsJoint_Find(id);
    // Nothing happens for an unknown id or when Physics_Unlocked refuses the world.
    if (!j || !Physics_Unlocked(j->world->world)) return false;
    // The gears go first, while the joint they reference still exists.
    CPhysicsJoint_DestroyGearsUsing(j->world->world, j->joint);
    g_Joints.erase(id);
    j->world->world->DestroyJoint(j->joint);
    delete j;
    return true;
}

void CPhysicsJoint_FreeAll() {
    for (auto& [id, j] : g_Joints) {
        // User data is zeroed so that Forget finds no record for a library joint that outlives
        // this call.
        if (j->joint) j->joint->GetUserData().pointer = 0;
        delete j;
    }
    g_Joints.clear();
    // Ids restart at 1 after this.
    g_NextJointId = 0;
}

void CPhysicsJoint::ApplySpring() {
    b2Body* a = joint->GetBodyA();
    b2Body* b = joint->GetBodyB();
    float stiffness = 0.0f, damping = 0.0f;
    // A weld gets angular stiffness; the other kinds get linear stiffness.
    if (kind == PhysicsJointKind::Weld) {
        // With a frequency of 0 or less, stiffness and damping both stay 0.
        if (frequency > 0.0f) b2AngularStiffness(stiffness, damping, frequency, dampingRatio, a, b);
        auto* w = static_cast<b2WeldJoint*>(joint);
        w->SetStiffness(stiffness);
        w->SetDamping(damping);
        return;
    }
    if (frequency > 0.0f) b2LinearStiffness(stiffness, damping, frequency, dampingRatio, a, b);
    if (kind == PhysicsJointKind::Wheel) {
        auto* w = static_cast<b2WheelJoint*>(joint);
        w->SetStiffness(stiffness);
        w->SetDamping(damping);
    } else if (kind == PhysicsJointKind::Distance) {
        auto* d = static_cast<b2DistanceJoint*>(joint);
        d->SetStiffness(stiffness);
        d->SetDamping(damping);
        // A spring needs room to move; a rigid joint holds its length.
        if (stiffness > 0.0f) {
            d->SetMinLength(0.0f);
            d->SetMaxLength(FLT_MAX);
        } else {
            // For example, frequency 0 leaves stiffness at 0, and the current length becomes both
            // the minimum and the maximum.
            const float length = d->GetLength();
            // The maximum is opened first because the library clamps the minimum to the current
            // maximum; the maximum is then closed to the same length.
            d->SetMaxLength(FLT_MAX);
            d->SetMinLength(length);
            d->SetMaxLength(length);
        }
    }
}

void CPhysicsJoint::EnableMotor(bool flag) {
    b2Body* a = joint->GetBodyA();
    b2Body* b = joint->GetBodyB();
    switch (kind) {
        case PhysicsJointKind::Revolute:
            // Both bodies are woken so that a sleeping body responds to the motor change.
            a->SetAwake(true), b->SetAwake(true);
            static_cast<b2RevoluteJoint*>(joint)->EnableMotor(flag);
            break;
        case PhysicsJointKind::Prismatic:
            a->SetAwake(true), b->SetAwake(true);
            static_cast<b2PrismaticJoint*>(joint)->EnableMotor(flag);
            break;
        case PhysicsJointKind::Wheel:
            a->SetAwake(true), b->SetAwake(true);
            static_cast<b2WheelJoint*>(joint)->EnableMotor(flag);
            break;
        // Kinds without a motor ignore the call.
        default:
            break;
    }
}

float CPhysicsJoint::GetValue(int32_t code) const {
    const float scale = world->scale;
    // The reaction and motor queries take the inverse step, 1 / updateSpeed; for example, 30 gives
    // 1/30. An update speed of 0 or less gives 0.
    const float inv = world->updateSpeed > 0 ? 1.0f / static_cast<float>(world->updateSpeed) : 0.0f;
    // Each cast pointer is non-null only for its own kind, so a code that does not apply to the
    // joint's kind answers 0.
    auto* rev = kind == PhysicsJointKind::Revolute ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* pri = kind == PhysicsJointKind::Prismatic ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* whe = kind == PhysicsJointKind::Wheel ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* dis = kind == PhysicsJointKind::Distance ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    auto* pul = kind == PhysicsJointKind::Pulley ? static_cast<b2PulleyJoint*>(joint) : nullptr;
    auto* wel = kind == PhysicsJointKind::Weld ? static_cast<b2WeldJoint*>(joint) : nullptr;
    auto* fri = kind == PhysicsJointKind::Friction ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    // Rope joints are library distance joints, told apart only by kind.
    auto* rope = kind == PhysicsJointKind::Rope ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    switch (code) {
        // Anchors are converted from metres by dividing by the scale. For example, 2 m at scale
        // 0.1 gives 20.
        case 0: return joint->GetAnchorA().x / scale;
        case 1: return joint->GetAnchorA().y / scale;
        case 2: return joint->GetAnchorB().x / scale;
        case 3: return joint->GetAnchorB().y / scale;
        // Forces and torques are returned unscaled.
        case 4: return joint->GetReactionForce(inv).x;
        case 5: return joint->GetReactionForce(inv).y;
        case 6: return joint->GetReactionTorque(inv);
        case 7: return rev ? rev->GetMotorSpeed() : pri ? pri->GetMotorSpeed() : whe ? whe->GetMotorSpeed() : 0.0f;
        // A revolute joint answers its current angle and a weld its reference angle, both in
        // radians.
        case 8: return rev ? rev->GetJointAngle() : wel ? wel->GetReferenceAngle() : 0.0f;
        case 9: return rev ? rev->GetMotorTorque(inv) : whe ? whe->GetMotorTorque(inv) : 0.0f;
        case 10: return rev ? rev->GetMaxMotorTorque() : whe ? whe->GetMaxMotorTorque() : 0.0f;
        case 11: return pri ? pri->GetJointTranslation() / scale : whe ? whe->GetJointTranslation() / scale : 0.0f;
        // A wheel joint answers its angular speed here, not a translation speed.
        case 12: return pri ? pri->GetJointSpeed() : whe ? whe->GetJointAngularSpeed() : 0.0f;
        case 13: return pri ? pri->GetMotorForce(inv) : 0.0f;
        case 14: return pri ? pri->GetMaxMotorForce() : 0.0f;
        case 15: return dis ? dis->GetLength() / scale : pul ? pul->GetLengthA() / scale : 0.0f;
        case 16: return pul ? pul->GetLengthB() / scale : 0.0f;
        // The spring settings come from the stored fields, not from the library.
        case 17: return dis || whe || wel ? dampingRatio : 0.0f;
        case 18: return dis || whe || wel ? frequency : 0.0f;
        // The library's radians are converted to degrees.
        case 19: return rev ? rev->GetLowerLimit() * 180.0f / kPhysicsJointPi : 0.0f;
        case 20: return rev ? rev->GetUpperLimit() * 180.0f / kPhysicsJointPi : 0.0f;
        case 21: return rev ? (rev->IsLimitEnabled() ? 1.0f : 0.0f) : 0.0f;
        case 22: return rope ? rope->GetMaxLength() / scale : 0.0f;
        case 23: return fri ? fri->GetMaxTorque() : 0.0f;
        case 24: return fri ? fri->GetMaxForce() : 0.0f;
        default: return 0.0f;
    }
}

void CPhysicsJoint::SetValue(int32_t code, float value) {
    auto* rev = kind == PhysicsJointKind::Revolute ? static_cast<b2RevoluteJoint*>(joint) : nullptr;
    auto* pri = kind == PhysicsJointKind::Prismatic ? static_cast<b2PrismaticJoint*>(joint) : nullptr;
    auto* whe = kind == PhysicsJointKind::Wheel ? static_cast<b2WheelJoint*>(joint) : nullptr;
    auto* dis = kind == PhysicsJointKind::Distance ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    auto* wel = kind == PhysicsJointKind::Weld ? static_cast<b2WeldJoint*>(joint) : nullptr;
    auto* fri = kind == PhysicsJointKind::Friction ? static_cast<b2FrictionJoint*>(joint) : nullptr;
    auto* rope = kind == PhysicsJointKind::Rope ? static_cast<b2DistanceJoint*>(joint) : nullptr;
    switch (code) {
        // Only revolute, prismatic and wheel joints take a motor speed, and both bodies are woken
        // first.
        case 7:
            if (!rev && !pri && !whe) return;
            joint->GetBodyA()->SetAwake(true);
            joint->GetBodyB()->SetAwake(true);
            if (rev) rev->SetMotorSpeed(value);
            if (pri) pri->SetMotorSpeed(value);
            if (whe) whe->SetMotorSpeed(value);
            return;
        case 10:
            if (rev) rev->SetMaxMotorTorque(value);
            if (whe) whe->SetMaxMotorTorque(value);
            return;
        case 14:
            if (pri) pri->SetMaxMotorForce(value);
            return;
        case 15:
            if (dis) {
                dis->SetLength(value);
                // ApplySpring runs after the new length so that a rigid joint pins its minimum and
                // maximum to that length.
                ApplySpring();
            }
            return;
        case 17:
        case 18:
            if (!dis && !whe && !wel) return;
            (code == 17 ? dampingRatio : frequency) = value;
            ApplySpring();
            return;
        case 19:
        case 20:
            if (!rev) return;
            {
                // Only one limit changes; the other is read back from the joint and the pair is
                // checked before reaching the library. For example, a lower limit of 30 degrees
                // against an upper limit of 0.2 rad is refused.
                float lower = code == 19 ? value * kPhysicsJointPi / 180.0f : rev->GetLowerLimit();
                float upper = code == 20 ? value * kPhysicsJointPi / 180.0f : rev->GetUpperLimit();
                if (!Physics_Assert(lower <= upper, L"lower <= upper")) {
                    // The library would abort on it.
                    Error_Report("Joint limits can not have the lower limit above the upper limit", false);
                    return;
                }
                rev->SetLimits(lower, upper);
            }
            return;
        case 21:
            // Any value above 0.5 enables the limits.
            if (rev) rev->EnableLimit(value > 0.5f);
            return;
        case 22:
            if (rope) {
                rope->SetMaxLength(value);
                // The length is then set to the maximum the joint actually kept.
                rope->SetLength(rope->GetMaxLength());
            }
            return;
        case 23:
            // Negative values are ignored.
            if (fri && value >= 0.0f) fri->SetMaxTorque(value);
            return;
        case 24:
            if (fri && value >= 0.0f) fri->SetMaxForce(value);
            return;
        default:
            return;
    }
}
