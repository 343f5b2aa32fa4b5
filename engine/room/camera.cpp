// What a camera does each frame: following its target, running its scripts
// and handing its view to the graphics core.
#include <cmath>

#include "engine/foundation/game_header.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/room/camera_manager.h"
#include "engine/room/room.h"
#include "engine/script/current_event.h"
#include "engine/script/gc.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"

namespace {

// An instance with either of these flags is never chosen as a camera target.
constexpr uint32_t kNotFollowed = InstanceFlag::Deleted | InstanceFlag::Deactivated;

// Negative targets follow nothing. Values above 99999 are looked up as a single instance id.
// Anything else is an object index, and the first instance in that object's list that is neither
// deleted nor deactivated is followed.
CInstance* FindTarget(int32_t target) {
    if (target < 0) return nullptr;
    if (target > 99999) {
        CInstance* inst = Instance_FindById(target);
        return inst && !(inst->flags & kNotFollowed) ? inst : nullptr;
    }
    CObject* object = Object_Lookup(target);
    if (!object) return nullptr;
    for (CInstance* inst = object->firstInstance; inst != nullptr; inst = inst->objectNext) {
        if (!(inst->flags & kNotFollowed)) return inst;
    }
    return nullptr;
}

// One axis of following: the new position of a view of `size` at `pos`
// keeping `border` around the target coordinate `t`, inside a room of
// `roomSize`, moving at most `speed` (negative: no limit).
float Follow(float pos, float size, float border, float speed, float t, float roomSize) {
    // Example: pos 0, size 100, border 20, t 90, room 500, speed 4. The second branch fails (0 >
    // 70 is false). The third gives p = 90 + 20 - 100 = 10, and the speed limit cuts that to 4
    // this frame. The room clamp runs after the zero clamp, so a view wider than the room ends at
    // a negative position (size 600 in room 500 gives -100).
    float p = pos;
    // The view is too small to keep both borders, so it centres on the target.
    if (size <= 2.0f * border) {
        p = t - size / 2.0f;
    } else if (pos > t - border) {
        p = t - border;
    } else if (pos + size < t + border) {
        p = t + border - size;
    }
    if (p < 0.0f) p = 0.0f;
    if (p + size > roomSize) p = roomSize - size;
    if (speed >= 0.0f) {
        if (pos - p > speed) p = pos - speed;
        if (p - pos > speed) p = pos + speed;
    }
    return p;
}

void RunCameraScript(const CCamera* camera, int32_t script) {
    if (script == -1) return;
    DVObjectBase* self = nullptr;
    if (Header_State().objectModel) {
        self = GC_GetGlobalObject();
    } else {
        self = Camera_Manager().ScriptInstance();
    }
    if (!self) return;
    const int32_t savedObject = CurrentEvent.objectIndex;
    CurrentEvent.objectIndex = camera->id;
    ScriptValue result;
    result.setUndefined();
    Script_Execute(script, self, self, 0, &result, nullptr);
    ScriptValue_Free(&result);
    CurrentEvent.objectIndex = savedObject;
}

}  // namespace

// A pending rebuild is applied before the given matrix replaces the view, and ComputeDerived then
// works from the new view.
void CCamera::SetView(const Matrix4& m) {
    if (dirty) RebuildView();
    view = m;
    ComputeDerived();
}

void CCamera::SetProjection(const Matrix4& m) {
    if (dirty) RebuildView();
    projection = m;
    ComputeDerived();
}

// An update script replaces target following entirely. Following uses the floored target position
// and brings a dirty bounding box up to date first. With no current room both room sizes are 0, so
// Follow places each axis at minus the view size.
void CCamera::Update() {
    if (updateScript != -1) {
        RunUpdateScript();
    } else if (target >= 0) {
        if (CInstance* inst = FindTarget(target)) {
            if (inst->flags & InstanceFlag::BBoxDirty) Compute_BoundingBox(inst, true);
            const float tx = std::floor(inst->x);
            const float ty = std::floor(inst->y);
            const float roomW = Room_Current() ? static_cast<float>(Room_Current()->width) : 0.0f;
            const float roomH = Room_Current() ? static_cast<float>(Room_Current()->height) : 0.0f;
            viewX = Follow(viewX, viewWidth, borderX, speedX, tx, roomW);
            viewY = Follow(viewY, viewHeight, borderY, speedY, ty, roomH);
            RebuildView();
        }
    }
    // Covers changes made by the update script or by the setters since the last rebuild.
    if (dirty) RebuildView();
}

void CCamera::Apply() {
    if (dirty) RebuildView();
    // A non-zero entry 11 of the projection gives the whole room (1 x 1 without one) as the
    // visible bounds, with angle 0.
    if (!(projection.m[11] == 0.0f)) {
        if (Room_Current()) {
            Graphics_SetVisibleBounds(0.0f, 0.0f, static_cast<float>(Room_Current()->width),
                                      static_cast<float>(Room_Current()->height), 0.0f);
        } else {
            Graphics_SetVisibleBounds(0.0f, 0.0f, 1.0f, 1.0f, 0.0f);
        }
    } else {
        // Width and height are twice the lengths of the first two axes of the inverse
        // view-projection, and the centre is the translation of the inverse view. For an unrotated
        // 640 x 480 view, m[0] = 320 and m[5] = 240, so w = 640, h = 480 and c = 1, giving angle
        // 0.
        const float* m = inverseViewProjection.m;
        const float w = 2.0f * std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]);
        const float h = 2.0f * std::sqrt(m[4] * m[4] + m[5] * m[5] + m[6] * m[6]);
        const float cx = inverseView.m[12];
        const float cy = inverseView.m[13];
        float c = h != 0.0f ? 2.0f * m[5] / h : 1.0f;
        // Clamping keeps rounding from handing acos a value just outside -1..1.
        if (c < -1.0f) c = -1.0f;
        if (c > 1.0f) c = 1.0f;
        float a = std::acos(c);
        // A negative m[4] puts the rotation past half a turn, so the angle is mirrored to 2 pi - a
        // before conversion to degrees.
        if (h != 0.0f && 2.0f * m[4] / h < 0.0f) a = 2.0f * 3.1415927f - a;
        Graphics_SetVisibleBounds(cx - w / 2.0f, cy - h / 2.0f, w, h, a * 360.0f / (2.0f * 3.1415927f));
    }
    Graphics_SetMatrix(MATRIX_VIEW, view);
    if (Graphics_ProjectionOrientation() == 1) {
        // Drawing to the window: y grows downwards on the screen.
        Matrix4 flipped = projection;
        // Negates entries 1, 5, 9 and 13 of the copy only; the camera's stored projection is left
        // as it was.
        for (int i = 1; i < 16; i += 4) flipped.m[i] = -flipped.m[i];
        Graphics_SetMatrix(MATRIX_PROJECTION, flipped);
    } else {
        Graphics_SetMatrix(MATRIX_PROJECTION, projection);
    }
}

void CCamera::RunBeginScript() { RunCameraScript(this, beginScript); }
void CCamera::RunEndScript() { RunCameraScript(this, endScript); }
void CCamera::RunUpdateScript() { RunCameraScript(this, updateScript); }
