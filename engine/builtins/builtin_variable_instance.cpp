// The built-in variables of an instance: position and motion, flags and
// alarms, image state, bounding box, path and timeline state, a few
// process-wide values, the physics body and the layer.
#include <cmath>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/collision.h"
#include "engine/instance/event_data.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/net/async_request.h"
#include "engine/platform/display.h"
#include "engine/room/layer.h"
#include "engine/room/view.h"
#include "engine/room/room.h"
#include "engine/room/draw_room.h"
#include "engine/room/room_setup.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/timing.h"
#include "engine/builtins/variables/builtin_variable_conversions.h"
#include "engine/builtins/builtin_variable_instance.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/runtime_error.h"
#include "engine/script/value_number.h"
#include "engine/sim/physics.h"

namespace {

using V = const ScriptValue*;

// The step's length in microseconds (delta_time): the game step's, which the
// runner binds at start-up (BuiltinVariables_BindStepDelta); 0 until then.
constexpr int64_t kVariableNoStepDelta = 0;
// Never null: it starts at the zero constant, and BuiltinVariables_BindStepDelta swaps a null
// argument back to that constant, so GetDeltaTime and BuiltinVariables_StepDelta dereference it
// without a check.
const int64_t* s_VariableStepDelta = &kVariableNoStepDelta;

constexpr float kVariablePiF = 3.1415927f;

// Reports a flag bit as a script number: 1.0 when the bit is set, 0.0 when it is clear.
bool Flag(ScriptValue* out, const CInstance* self, uint32_t bit) {
    return BuiltinVar_Real(out, (self->flags & bit) ? 1.0 : 0.0);
}

// Sets or clears one bit and leaves every other flag bit as it was.
void SetFlag(CInstance* self, uint32_t bit, bool on) {
    if (on) {
        self->flags |= bit;
    } else {
        self->flags &= ~bit;
    }
}

// ---- Position and motion ----

bool GetX(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->x); }
// Goes through SetPosition with the current y instead of writing the field, so whatever
// SetPosition does besides storing x also happens on every write to x.
bool SetX(CInstance* s, int32_t, V v) {
    s->SetPosition(BuiltinVar_Float(v), s->y);
    return true;
}
bool GetY(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->y); }
// Keeps the current x and passes only the new y through SetPosition, in the same way as SetX.
bool SetY(CInstance* s, int32_t, V v) {
    s->SetPosition(s->x, BuiltinVar_Float(v));
    return true;
}

// Plain fields: the setter stores the converted float directly, and nothing else on the instance
// is updated when it changes.
#define FLOAT_FIELD(Name, field)                                                \
    bool Get##Name(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->field); } \
    bool Set##Name(CInstance* s, int32_t, V v) {                                \
        s->field = BuiltinVar_Float(v);                                         \
        return true;                                                            \
    }

FLOAT_FIELD(XPrevious, xprevious)
FLOAT_FIELD(YPrevious, yprevious)
FLOAT_FIELD(XStart, xstart)
FLOAT_FIELD(YStart, ystart)
FLOAT_FIELD(Friction, friction)
FLOAT_FIELD(Gravity, gravity)
FLOAT_FIELD(GravityDirection, gravityDirection)
FLOAT_FIELD(ImageSpeed, imageSpeed)

#define METHOD_FIELD(Name, field, method)                                       \
    bool Get##Name(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->field); } \
    bool Set##Name(CInstance* s, int32_t, V v) {                                \
        s->method(BuiltinVar_Float(v));                                         \
        return true;                                                            \
    }

METHOD_FIELD(Hspeed, hspeed, SetHSpeed)
METHOD_FIELD(Vspeed, vspeed, SetVSpeed)
METHOD_FIELD(Direction, direction, SetDirection)
METHOD_FIELD(Speed, speed, SetSpeed)
METHOD_FIELD(ImageXScale, imageXScale, SetImageXScale)
METHOD_FIELD(ImageYScale, imageYScale, SetImageYScale)
METHOD_FIELD(ImageAngle, imageAngle, SetImageAngle)

// ---- Identity, flags and alarms ----

bool GetInCollisionTree(CInstance* s, int32_t, ScriptValue* o) { return Flag(o, s, InstanceFlag::InCollisionIndex); }
bool GetObjectIndex(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->objectIndex); }
bool GetId(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->id); }

// Valid alarm slots are 0 to 11. Any other index, including negatives, reads and writes alarm 0,
// because the unsigned cast turns -1 into a value far above 11.
int32_t AlarmIndex(int32_t index) { return static_cast<uint32_t>(index) > 11u ? 0 : index; }
// The index i is the array subscript the script used, as in alarm[3], after it is clamped by
// AlarmIndex.
bool GetAlarm(CInstance* s, int32_t i, ScriptValue* o) { return BuiltinVar_Real(o, s->GetAlarm(AlarmIndex(i))); }
bool SetAlarm(CInstance* s, int32_t i, V v) {
    // Mended: a count beyond the int range or not a number (a script sets
    // any) was converted with undefined behaviour; one above the range now
    // holds the largest count, one below it or not a number turns it off.
    s->SetAlarm(AlarmIndex(i), Real_SaturateToInt32(std::floor(BuiltinVar_Float(v))));
    // The count is floored before saturation, so 2.9 sets the alarm to 2 and -0.5 sets it to -1.
    return true;
}

// The getter reads only the Solid bit. The setter also updates the collision bookkeeping, which is
// why it differs from SetVisible.
bool GetSolid(CInstance* s, int32_t, ScriptValue* o) { return Flag(o, s, InstanceFlag::Solid); }
bool SetSolid(CInstance* s, int32_t, V v) {
    // Turning solid on also marks the bounding box stale and tells the collision code this
    // instance changed, so the box is rebuilt before the next collision query.
    if (BuiltinVar_Nearest(BuiltinVar_Float(v)) != 0) {
        s->flags |= InstanceFlag::Solid | InstanceFlag::BBoxDirty;
        Collision_MarkDirty(s);
        return true;
    }
    // Turning solid off keeps the instance in the collision index when every instance is indexed
    // or when its object takes part in collision pairs or queries. Otherwise it is removed.
    s->flags &= ~InstanceFlag::Solid;
    const bool objectCollides =
        s->object && (s->object->flags & (ObjectFlag::InCollisionPair | ObjectFlag::Queried)) != 0;
    if (!Collision_AllIndexed && !objectCollides) Collision_RemoveInstance(s);
    return true;
}
bool GetVisible(CInstance* s, int32_t, ScriptValue* o) { return Flag(o, s, InstanceFlag::Visible); }
bool SetVisible(CInstance* s, int32_t, V v) {
    SetFlag(s, InstanceFlag::Visible, BuiltinVar_Nearest(BuiltinVar_Float(v)) != 0);
    return true;
}
bool GetPersistent(CInstance* s, int32_t, ScriptValue* o) { return Flag(o, s, InstanceFlag::Persistent); }
bool SetPersistent(CInstance* s, int32_t, V v) {
    SetFlag(s, InstanceFlag::Persistent, BuiltinVar_Nearest(BuiltinVar_Float(v)) != 0);
    return true;
}
bool GetDepth(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->depth); }
// A write of the same depth does nothing. A real change is queued once through AddUnique, so
// several depth writes in one step leave a single entry in the depth-changed list.
bool SetDepth(CInstance* s, int32_t, V v) {
    const float d = BuiltinVar_Float(v);
    if (d != s->depth) {
        s->depth = d;
        InstanceLists_DepthChanged().AddUnique(s);
    }
    return true;
}

// The bounding box is rebuilt lazily: it is computed here only when the BBoxDirty bit is set, for
// example after solid is turned on, and then read.
#define BBOX_FIELD(Name, field)                                                 \
    bool Get##Name(CInstance* s, int32_t, ScriptValue* o) {                     \
        if (s->flags & InstanceFlag::BBoxDirty) Compute_BoundingBox(s, true);   \
        return BuiltinVar_Real(o, s->field);                                    \
    }

BBOX_FIELD(BBoxLeft, bboxLeft)
BBOX_FIELD(BBoxRight, bboxRight)
BBOX_FIELD(BBoxTop, bboxTop)
BBOX_FIELD(BBoxBottom, bboxBottom)

// ---- Image ----

bool GetSpriteIndex(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->spriteIndex); }
// The value is converted with ScriptValue_ToInt32, while mask_index goes through
// BuiltinVar_Nearest. Fractional ids can therefore resolve differently for the two variables.
bool SetSpriteIndex(CInstance* s, int32_t, V v) {
    s->SetSpriteIndex(ScriptValue_ToInt32(v));
    return true;
}
bool GetImageIndex(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->GetImageIndex()); }
bool SetImageIndex(CInstance* s, int32_t, V v) {
    // Stores the raw float. The getter reads it back through GetImageIndex() instead of the field.
    s->imageIndex = BuiltinVar_Float(v);
    return true;
}
bool GetImageSingle(CInstance* s, int32_t, ScriptValue* o) {
    // Reads -1 while the image animates at any nonzero speed. When the speed is zero it reads the
    // current frame, so after image_single = 3 it reads 3.
    return BuiltinVar_Real(o, s->imageSpeed != 0.0f ? -1.0 : static_cast<double>(s->GetImageIndex()));
}
bool SetImageSingle(CInstance* s, int32_t, V v) {
    const double n = BuiltinVar_Number(v);
    // A negative value resumes animation at speed 1. Any other value freezes the image on that
    // frame: 2 gives imageIndex 2 and imageSpeed 0.
    if (n < 0.0) {
        s->imageSpeed = 1.0f;
    } else {
        s->imageIndex = static_cast<float>(n);
        s->imageSpeed = 0.0f;
    }
    return true;
}
bool GetImageNumber(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->GetImageNumber()); }

// A measure of the instance's sprite, scaled as the instance draws it; 0
// without a sprite.
template <int32_t CSprite::*Measure, float CInstance::*Scale>
bool GetScaledSpriteMeasure(CInstance* s, int32_t, ScriptValue* o) {
    // A missing sprite gives 0. Otherwise the measure is multiplied by the signed scale, so width
    // 32 with image_xscale -2 reads -64.
    const CSprite* sp = Sprite_Data(s->spriteIndex);
    return BuiltinVar_Real(o, sp ? static_cast<float>(sp->*Measure) * (s->*Scale) : 0.0f);
}
// Four read-only getters built from one template. Width and x offset use the x scale, and height
// and y offset use the y scale.
constexpr auto GetSpriteWidth = GetScaledSpriteMeasure<&CSprite::width, &CInstance::imageXScale>;
constexpr auto GetSpriteHeight = GetScaledSpriteMeasure<&CSprite::height, &CInstance::imageYScale>;
constexpr auto GetSpriteXOffset = GetScaledSpriteMeasure<&CSprite::xOrigin, &CInstance::imageXScale>;
constexpr auto GetSpriteYOffset = GetScaledSpriteMeasure<&CSprite::yOrigin, &CInstance::imageYScale>;

bool GetImageAlpha(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->imageAlpha); }
// The draw state is refreshed after the alpha is stored, so it reflects the new value.
bool SetImageAlpha(CInstance* s, int32_t, V v) {
    s->imageAlpha = BuiltinVar_Float(v);
    s->UpdateSimpleDraw();
    return true;
}
bool GetImageBlend(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->imageBlend); }
bool SetImageBlend(CInstance* s, int32_t, V v) {
    // DVGU32 is called on a local copy, so the caller's const value is never handed on. The draw
    // state is refreshed after the blend is stored.
    ScriptValue copy = *v;
    s->imageBlend = DVGU32(&copy, 0);
    s->UpdateSimpleDraw();
    return true;
}
bool GetMaskIndex(CInstance* s, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, s->maskIndex); }
bool SetMaskIndex(CInstance* s, int32_t, V v) {
    // The float is rounded with BuiltinVar_Nearest before it reaches SetMaskIndex.
    s->SetMaskIndex(BuiltinVar_Nearest(BuiltinVar_Float(v)));
    return true;
}

// ---- Path and timeline ----

#define RECORD_GET(Name, expr, missing)                                         \
    bool Get##Name(CInstance* s, int32_t, ScriptValue* o) {                     \
        const InstancePathTimeline* r = s->pathTimeline;                        \
        return BuiltinVar_Real(o, r ? static_cast<double>(expr) : (missing));   \
    }

// Getters read the path/timeline record without creating it. With no record, path_index and every
// timeline value read -1, and the other path values read 0.
RECORD_GET(PathIndex, r->pathIndex, -1.0)
RECORD_GET(PathPosition, r->pathPosition, 0.0)
RECORD_GET(PathPositionPrevious, r->pathPositionPrevious, 0.0)
RECORD_GET(PathSpeed, r->pathSpeed, 0.0)
RECORD_GET(PathScale, r->pathScale, 0.0)
RECORD_GET(PathOrientation, r->pathOrientation, 0.0)
RECORD_GET(PathEndAction, r->pathEndAction, 0.0)
RECORD_GET(TimelineIndex, r->timelineIndex, -1.0)
RECORD_GET(TimelinePosition, r->timelinePosition, -1.0)
RECORD_GET(TimelineSpeed, r->timelineSpeed, -1.0)

bool SetPathPosition(CInstance* s, int32_t, V v) {
    // Path positions go through the instance's own setters instead of the record macros used for
    // the other path fields.
    s->SetPathPosition(BuiltinVar_Float(v));
    return true;
}
bool SetPathPositionPrevious(CInstance* s, int32_t, V v) {
    s->SetPathPositionPrevious(BuiltinVar_Float(v));
    return true;
}

// Float setters write through PathTimeline() rather than the raw pointer the getters test for
// null. The value is converted before that call.
#define RECORD_SET_FLOAT(Name, field)                                           \
    bool Set##Name(CInstance* s, int32_t, V v) {                                \
        const float f = BuiltinVar_Float(v);                                    \
        s->PathTimeline()->field = f;                                           \
        return true;                                                            \
    }
// Integer fields such as path_endaction and timeline_index store the float rounded by
// BuiltinVar_Nearest.
#define RECORD_SET_NEAREST(Name, field)                                         \
    bool Set##Name(CInstance* s, int32_t, V v) {                                \
        const int32_t n = BuiltinVar_Nearest(BuiltinVar_Float(v));              \
        s->PathTimeline()->field = n;                                           \
        return true;                                                            \
    }

// path_index has no setter here and is registered read-only. Only the fields below can be written
// from script.
RECORD_SET_FLOAT(PathSpeed, pathSpeed)
RECORD_SET_FLOAT(PathScale, pathScale)
RECORD_SET_FLOAT(PathOrientation, pathOrientation)
RECORD_SET_NEAREST(PathEndAction, pathEndAction)
RECORD_SET_NEAREST(TimelineIndex, timelineIndex)
RECORD_SET_FLOAT(TimelinePosition, timelinePosition)
RECORD_SET_FLOAT(TimelineSpeed, timelineSpeed)

bool GetTimelineRunning(CInstance* s, int32_t, ScriptValue* o) { return Flag(o, s, InstanceFlag::TimelineRunning); }
// Timeline flags use BuiltinVar_Flag, while visible and persistent compare BuiltinVar_Nearest with
// 0. The two conversions can disagree for the same script value.
bool SetTimelineRunning(CInstance* s, int32_t, V v) {
    SetFlag(s, InstanceFlag::TimelineRunning, BuiltinVar_Flag(v));
    return true;
}
bool GetTimelineLoop(CInstance* s, int32_t, ScriptValue* o) { return Flag(o, s, InstanceFlag::TimelineLoops); }
bool SetTimelineLoop(CInstance* s, int32_t, V v) {
    SetFlag(s, InstanceFlag::TimelineLoops, BuiltinVar_Flag(v));
    return true;
}

// ---- Process-wide values ----

bool GetAsyncLoad(CInstance*, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, AsyncLoad_Map()); }
// Process-wide values ignore the instance and return the same map or level count whichever
// instance reads them.
bool GetEventData(CInstance*, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Event_DataMap()); }
bool GetDisplayAA(CInstance*, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Display_GetAALevels()); }
// The value is the bound step length in microseconds, or 0 until the runner binds one.
bool GetDeltaTime(CInstance*, int32_t, ScriptValue* o) {
    return BuiltinVar_Real(o, static_cast<double>(*s_VariableStepDelta));
}
// A constant 1 for every instance and every call.
bool GetWebglEnabled(CInstance*, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, 1.0); }

// ---- Physics ----

CPhysicsWorld* World() { return Room_Current() ? Room_GetPhysicsWorld(Room_Current()) : nullptr; }

// Games whose header sets format2 use the game clock's frame rate. Other games use the current
// room's speed. Each caller in this file has already found a world, which needs a current room, so
// the room branch always has a room to read.
double Rate() {
    if (Header_State().format2) return GameClock_FrameRate();
    return Room_Current() ? Room_Current()->speed : 0.0;
}

// Getters report a missing body or world as undefined instead of raising an error.
bool Undefined(ScriptValue* o) {
    o->setUndefined();
    return true;
}

// Setters raise a runtime error and return false. Getters of the same variables return undefined
// instead.
bool ErrorNoWorld() {
    Error_Runtime("Can not set any physics properties as physics has not been in this room.");
    return false;
}

// The message names the instance's object so the script author can find which object lacks
// physics.
bool ErrorNoBody(CInstance* s) {
    Error_Runtime(
        "Can not set the physics property for object \"%s\", as physics have not been enabled for this object.",
        Object_GetName(s->objectIndex));
    return false;
}

// Body getters need only the instance's physics object, not the room's world. They read undefined
// when the instance has none.
#define BODY_GET(Name, expr)                                                    \
    bool Get##Name(CInstance* s, int32_t, ScriptValue* o) {                     \
        if (!s->physicsObject) return Undefined(o);                             \
        const PhysicsBody& b = s->physicsObject->body;                          \
        (void)b;                                                                \
        return BuiltinVar_Real(o, (expr));                                      \
    }
// Scaled getters need both the body and the world, because they divide by the world scale to
// convert body units into room units.
#define SCALED_GET(Name, expr)                                                  \
    bool Get##Name(CInstance* s, int32_t, ScriptValue* o) {                     \
        CPhysicsWorld* w = World();                                             \
        if (!s->physicsObject || !w) return Undefined(o);                       \
        const CPhysicsObject& p = s->physicsObject[0];                          \
        (void)p;                                                                \
        return BuiltinVar_Real(o, (expr));                                      \
    }

// Body angles are in radians, and angle and angular-velocity getters convert them to degrees.
BODY_GET(PhyRotation, b.angle * 180.0f / kVariablePiF)
SCALED_GET(PhyPositionX, p.body.x / w->scale)
SCALED_GET(PhyPositionY, p.body.y / w->scale)
BODY_GET(PhyAngularVelocity, b.angularVelocity * 180.0f / kVariablePiF)
SCALED_GET(PhyLinearVelocityX, p.body.vx / w->scale)
SCALED_GET(PhyLinearVelocityY, p.body.vy / w->scale)
SCALED_GET(PhySpeedX, p.body.vx / w->scale / Rate())
SCALED_GET(PhySpeedY, p.body.vy / w->scale / Rate())
BODY_GET(PhyAngularDamping, b.angularDamping)
BODY_GET(PhyLinearDamping, b.linearDamping)
BODY_GET(PhyBullet, b.bullet ? 1.0 : 0.0)
BODY_GET(PhyFixedRotation, b.fixedRotation ? 1.0 : 0.0)
BODY_GET(PhyActive, b.active ? 1.0 : 0.0)
BODY_GET(PhyMass, b.mass)
BODY_GET(PhyInertia, b.GetInertia())
BODY_GET(PhyDynamic, b.type == PhysicsBodyType::Dynamic ? 1.0 : 0.0)
BODY_GET(PhyKinematic, b.type == PhysicsBodyType::Kinematic ? 1.0 : 0.0)
BODY_GET(PhySleeping, b.awake ? 0.0 : 1.0)
SCALED_GET(PhyPositionXPrevious, p.previousX / w->scale)
SCALED_GET(PhyPositionYPrevious, p.previousY / w->scale)

// The world centre of mass: the body position plus the rotated local centre.
float CentreX(const PhysicsBody& b) {
    // The local centre of mass is rotated by the body angle and added to the position. At angle 0
    // this gives x + localCentreX, and at pi/2 it gives x - localCentreY.
    return b.x + std::cos(b.angle) * b.localCentreX - std::sin(b.angle) * b.localCentreY;
}
float CentreY(const PhysicsBody& b) {
    return b.y + std::sin(b.angle) * b.localCentreX + std::cos(b.angle) * b.localCentreY;
}
// The centre is found in body units first, then divided by the world scale like the position
// getters.
SCALED_GET(PhyComX, CentreX(p.body) / w->scale)
SCALED_GET(PhyComY, CentreY(p.body) / w->scale)

bool GetPhySpeed(CInstance* s, int32_t, ScriptValue* o) {
    // Returns the length of the per-frame velocity vector. Per-frame components 3 and 4 read as
    // phy_speed 5.
    CPhysicsWorld* w = World();
    if (!s->physicsObject || !w) return Undefined(o);
    const float rate = static_cast<float>(Rate());
    const float sx = s->physicsObject->body.vx / w->scale / rate;
    const float sy = s->physicsObject->body.vy / w->scale / rate;
    return BuiltinVar_Real(o, std::sqrt(sx * sx + sy * sy));
}

// Needs only a world: an instance without a body still gets whatever count the world reports for
// it.
bool GetPhyCollisionPoints(CInstance* s, int32_t, ScriptValue* o) {
    CPhysicsWorld* w = World();
    if (!w) return Undefined(o);
    return BuiltinVar_Real(o, w->GetCollisionPointCount(s));
}

// Normal picks the contact normal or the contact point, and WantX picks which coordinate. i is the
// array subscript from phy_collision_x[i] and similar variables.
template <bool Normal, bool WantX>
bool GetPhyContact(CInstance* s, int32_t i, ScriptValue* o) {
    CPhysicsWorld* w = World();
    if (!w) return Undefined(o);
    float x = 0.0f, y = 0.0f;
    const bool found = Normal ? w->GetCollisionNormal(s, i, &x, &y) : w->GetCollisionPoint(s, i, &x, &y);
    // When no contact matches i, o is left as the caller passed it and the call still reports
    // success.
    if (found) o->setReal(WantX ? x : y);
    return true;
}

// Rotation and angular velocity are passed to the body's setters in the script's units. Unlike the
// positional setters, they do not check for a world first.
bool SetPhyRotation(CInstance* s, int32_t, V v) {
    if (!s->physicsObject) return ErrorNoBody(s);
    s->physicsObject->SetRotation(BuiltinVar_Float(v));
    return true;
}
bool SetPhyAngularVelocity(CInstance* s, int32_t, V v) {
    if (!s->physicsObject) return ErrorNoBody(s);
    s->physicsObject->SetAngularVelocity(BuiltinVar_Float(v));
    return true;
}

// Writes one coordinate of a scaled pair; the other keeps its value.
template <bool Position, bool WantX, bool PerFrame>
bool SetPhyScaled(CInstance* s, int32_t, V v) {
    CPhysicsWorld* w = World();
    if (!w) return ErrorNoWorld();
    if (!s->physicsObject) return ErrorNoBody(s);
    // Scales from room units into body units. With scale 0.1 and rate 30, setting phy_speed_x to 2
    // stores vx = 6, and the getter gives back 6 / 0.1 / 30 = 2.
    float f = BuiltinVar_Float(v) * w->scale;
    if (PerFrame) f = static_cast<float>(f * Rate());
    PhysicsBody& b = s->physicsObject->body;
    if (Position) {
        // Only the chosen coordinate changes. Setting phy_position_x to 10 with scale 0.1 calls
        // SetPosition(1.0, b.y).
        s->physicsObject->SetPosition(WantX ? f : b.x, WantX ? b.y : f);
    } else {
        s->physicsObject->SetLinearVelocity(WantX ? f : b.vx, WantX ? b.vy : f);
    }
    return true;
}

bool SetPhyAngularDamping(CInstance* s, int32_t, V v) {
    if (!s->physicsObject) return ErrorNoBody(s);
    // Damping values are stored directly on the body without conversion or a world check.
    s->physicsObject->body.angularDamping = BuiltinVar_Float(v);
    return true;
}
bool SetPhyLinearDamping(CInstance* s, int32_t, V v) {
    if (!s->physicsObject) return ErrorNoBody(s);
    s->physicsObject->body.linearDamping = BuiltinVar_Float(v);
    return true;
}
bool SetPhyBullet(CInstance* s, int32_t, V v) {
    if (!s->physicsObject) return ErrorNoBody(s);
    // Values above 0.5 turn the option on: 0.5 gives false and 0.6 gives true. The same threshold
    // applies to fixed rotation and active.
    s->physicsObject->body.bullet = BuiltinVar_Number(v) > 0.5;
    return true;
}
bool SetPhyFixedRotation(CInstance* s, int32_t, V v) {
    if (!s->physicsObject) return ErrorNoBody(s);
    // Fixed rotation and active go through body methods. Bullet is assigned directly to its field.
    s->physicsObject->body.SetFixedRotation(BuiltinVar_Number(v) > 0.5);
    return true;
}
bool SetPhyActive(CInstance* s, int32_t, V v) {
    if (!s->physicsObject) return ErrorNoBody(s);
    s->physicsObject->body.SetActive(BuiltinVar_Number(v) > 0.5);
    return true;
}

// ---- Layer ----

bool GetLayer(CInstance* s, int32_t, ScriptValue* o) {
    // Reads -1 when the instance is not on a layer, when there is no room, or when the stored id
    // finds no layer or only one being removed.
    if (!(s->flags & InstanceFlag::OnLayer) || !Room_Current()) return BuiltinVar_Real(o, -1.0);
    CLayer* layer = Room_GetLayer(Room_Current(), s->layerId);
    return BuiltinVar_Real(o, layer && !layer->beingRemoved ? layer->id : -1);
}
bool SetLayer(CInstance* s, int32_t, V v) {
    const double n = BuiltinVar_Number(v);
    // The instance is removed while layerId still holds the old id. The id is changed only after
    // that.
    if (Room_Current()) Layer_RemoveInstance(Room_Current(), s);
    // Mended: an id beyond the int range or not a number (a script sets any)
    // was converted with undefined behaviour; it reads as INT32_MIN, which
    // names no layer.
    s->layerId = Real_TruncToInt32(n);
    if (Room_Current()) {
        // The instance is added only when a layer with the new id exists in the current room.
        // Otherwise it stays on no layer's list while layerId keeps the new number.
        if (CLayer* layer = Room_GetLayer(Room_Current(), s->layerId)) Layer_AddInstance(Room_Current(), layer, s);
    }
    return true;
}

}  // namespace

// Passing null restores the zero constant, so delta_time reads 0 again.
void BuiltinVariables_BindStepDelta(const int64_t* delta) {
    s_VariableStepDelta = delta != nullptr ? delta : &kVariableNoStepDelta;
}

// Reads the same bound value that delta_time reports.
int64_t BuiltinVariables_StepDelta() { return *s_VariableStepDelta; }

// Registers each instance variable with its getter and setter. A null setter makes the variable
// read-only.
void Variable_RegisterInstanceBuiltins() {
    Variable_AddBuiltin("x", GetX, SetX);
    Variable_AddBuiltin("y", GetY, SetY);
    Variable_AddBuiltin("xprevious", GetXPrevious, SetXPrevious);
    Variable_AddBuiltin("yprevious", GetYPrevious, SetYPrevious);
    Variable_AddBuiltin("xstart", GetXStart, SetXStart);
    Variable_AddBuiltin("ystart", GetYStart, SetYStart);
    Variable_AddBuiltin("hspeed", GetHspeed, SetHspeed);
    Variable_AddBuiltin("vspeed", GetVspeed, SetVspeed);
    Variable_AddBuiltin("direction", GetDirection, SetDirection);
    Variable_AddBuiltin("speed", GetSpeed, SetSpeed);
    Variable_AddBuiltin("friction", GetFriction, SetFriction);
    Variable_AddBuiltin("gravity", GetGravity, SetGravity);
    Variable_AddBuiltin("gravity_direction", GetGravityDirection, SetGravityDirection);
    Variable_AddBuiltin("in_collision_tree", GetInCollisionTree, nullptr);
    Variable_AddBuiltin("object_index", GetObjectIndex, nullptr);
    Variable_AddBuiltin("id", GetId, nullptr);
    // alarm is the only array-indexed entry in the first group. Its accessors receive the
    // subscript, which AlarmIndex clamps.
    Variable_AddBuiltin("alarm", GetAlarm, SetAlarm);
    Variable_AddBuiltin("solid", GetSolid, SetSolid);
    Variable_AddBuiltin("visible", GetVisible, SetVisible);
    Variable_AddBuiltin("persistent", GetPersistent, SetPersistent);
    Variable_AddBuiltin("depth", GetDepth, SetDepth);
    Variable_AddBuiltin("bbox_left", GetBBoxLeft, nullptr);
    Variable_AddBuiltin("bbox_right", GetBBoxRight, nullptr);
    Variable_AddBuiltin("bbox_top", GetBBoxTop, nullptr);
    Variable_AddBuiltin("bbox_bottom", GetBBoxBottom, nullptr);
    Variable_AddBuiltin("sprite_index", GetSpriteIndex, SetSpriteIndex);
    Variable_AddBuiltin("image_index", GetImageIndex, SetImageIndex);
    Variable_AddBuiltin("image_single", GetImageSingle, SetImageSingle);
    Variable_AddBuiltin("image_number", GetImageNumber, nullptr);
    Variable_AddBuiltin("sprite_width", GetSpriteWidth, nullptr);
    Variable_AddBuiltin("sprite_height", GetSpriteHeight, nullptr);
    Variable_AddBuiltin("sprite_xoffset", GetSpriteXOffset, nullptr);
    Variable_AddBuiltin("sprite_yoffset", GetSpriteYOffset, nullptr);
    Variable_AddBuiltin("image_xscale", GetImageXScale, SetImageXScale);
    Variable_AddBuiltin("image_yscale", GetImageYScale, SetImageYScale);
    Variable_AddBuiltin("image_angle", GetImageAngle, SetImageAngle);
    Variable_AddBuiltin("image_alpha", GetImageAlpha, SetImageAlpha);
    Variable_AddBuiltin("image_blend", GetImageBlend, SetImageBlend);
    Variable_AddBuiltin("image_speed", GetImageSpeed, SetImageSpeed);
    Variable_AddBuiltin("mask_index", GetMaskIndex, SetMaskIndex);
    Variable_AddBuiltin("path_index", GetPathIndex, nullptr);
    Variable_AddBuiltin("path_position", GetPathPosition, SetPathPosition);
    Variable_AddBuiltin("path_positionprevious", GetPathPositionPrevious, SetPathPositionPrevious);
    Variable_AddBuiltin("path_speed", GetPathSpeed, SetPathSpeed);
    Variable_AddBuiltin("path_scale", GetPathScale, SetPathScale);
    Variable_AddBuiltin("path_orientation", GetPathOrientation, SetPathOrientation);
    Variable_AddBuiltin("path_endaction", GetPathEndAction, SetPathEndAction);
    Variable_AddBuiltin("timeline_index", GetTimelineIndex, SetTimelineIndex);
    Variable_AddBuiltin("timeline_position", GetTimelinePosition, SetTimelinePosition);
    Variable_AddBuiltin("timeline_speed", GetTimelineSpeed, SetTimelineSpeed);
    Variable_AddBuiltin("timeline_running", GetTimelineRunning, SetTimelineRunning);
    Variable_AddBuiltin("timeline_loop", GetTimelineLoop, SetTimelineLoop);
    Variable_AddBuiltin("async_load", GetAsyncLoad, nullptr);
    Variable_AddBuiltin("event_data", GetEventData, nullptr);
    Variable_AddBuiltin("phy_rotation", GetPhyRotation, SetPhyRotation);
    // The template arguments of SetPhyScaled pick position or velocity, the x or y coordinate, and
    // whether the value is per frame and so multiplied by the rate.
    Variable_AddBuiltin("phy_position_x", GetPhyPositionX, SetPhyScaled<true, true, false>);
    Variable_AddBuiltin("phy_position_y", GetPhyPositionY, SetPhyScaled<true, false, false>);
    Variable_AddBuiltin("phy_angular_velocity", GetPhyAngularVelocity, SetPhyAngularVelocity);
    Variable_AddBuiltin("phy_linear_velocity_x", GetPhyLinearVelocityX, SetPhyScaled<false, true, false>);
    Variable_AddBuiltin("phy_linear_velocity_y", GetPhyLinearVelocityY, SetPhyScaled<false, false, false>);
    Variable_AddBuiltin("phy_speed_x", GetPhySpeedX, SetPhyScaled<false, true, true>);
    Variable_AddBuiltin("phy_speed_y", GetPhySpeedY, SetPhyScaled<false, false, true>);
    Variable_AddBuiltin("phy_angular_damping", GetPhyAngularDamping, SetPhyAngularDamping);
    Variable_AddBuiltin("phy_linear_damping", GetPhyLinearDamping, SetPhyLinearDamping);
    Variable_AddBuiltin("phy_bullet", GetPhyBullet, SetPhyBullet);
    Variable_AddBuiltin("phy_fixed_rotation", GetPhyFixedRotation, SetPhyFixedRotation);
    Variable_AddBuiltin("phy_active", GetPhyActive, SetPhyActive);
    Variable_AddBuiltin("phy_mass", GetPhyMass, nullptr);
    Variable_AddBuiltin("phy_inertia", GetPhyInertia, nullptr);
    Variable_AddBuiltin("phy_com_x", GetPhyComX, nullptr);
    Variable_AddBuiltin("phy_com_y", GetPhyComY, nullptr);
    Variable_AddBuiltin("phy_speed", GetPhySpeed, nullptr);
    Variable_AddBuiltin("phy_dynamic", GetPhyDynamic, nullptr);
    Variable_AddBuiltin("phy_kinematic", GetPhyKinematic, nullptr);
    Variable_AddBuiltin("phy_sleeping", GetPhySleeping, nullptr);
    Variable_AddBuiltin("phy_position_xprevious", GetPhyPositionXPrevious, nullptr);
    Variable_AddBuiltin("phy_position_yprevious", GetPhyPositionYPrevious, nullptr);
    Variable_AddBuiltin("phy_collision_points", GetPhyCollisionPoints, nullptr);
    // The four contact variables share one template. Their first argument chooses normal or point,
    // and the second chooses x or y.
    Variable_AddBuiltin("phy_collision_x", GetPhyContact<false, true>, nullptr);
    Variable_AddBuiltin("phy_collision_y", GetPhyContact<false, false>, nullptr);
    Variable_AddBuiltin("phy_col_normal_x", GetPhyContact<true, true>, nullptr);
    Variable_AddBuiltin("phy_col_normal_y", GetPhyContact<true, false>, nullptr);
    Variable_AddBuiltin("display_aa", GetDisplayAA, nullptr);
    Variable_AddBuiltin("delta_time", GetDeltaTime, nullptr);
    Variable_AddBuiltin("webgl_enabled", GetWebglEnabled, nullptr);
    // layer is writable. Its setter moves the instance between the current room's layer lists.
    Variable_AddBuiltin("layer", GetLayer, SetLayer);
}
