/*
 * Keeps every camera in a growable table of pointers indexed by camera id, so a camera's id is the
 * slot it sits in, and a freed slot is reused by the next camera made. Lookups try the last slot
 * found, then the nine recent entries that RoomStart fills from the default camera and the room's
 * eight views, and only then scan the table. Cameras flagged roomMade and not kept are destroyed
 * at room end, while Clear and Reset free all of them. A saved game writes the table slot by slot,
 * and loading rebuilds each camera at its saved id. A sixteen-entry cache lets a 2D camera pointed
 * at a recently seen rectangle take stored matrices instead of rebuilding them.
 */
#include "engine/room/camera_manager.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics_core.h"
#include "engine/instance/instance.h"
#include "engine/room/room.h"
#include "engine/script/script_value.h"
#include "engine/instance/save_stream.h"
#include "engine/script/ibuffer.h"

namespace {

// The one manager that Camera_Manager hands out.
CCameraManager g_CameraManager;
// -1 until a default camera is named; Reset puts it back to -1.
int32_t g_DefaultCameraId = -1;
// Stamp written into view cache slots on use; the slot with the smallest stamp is the one evicted.
int32_t g_CameraCacheFrame = 0;

// Bytes a saved camera takes: id, six matrices, nine floats, four ids and
// two flags.
constexpr int32_t kSavedCameraBytes = 4 + 6 * 64 + 9 * 4 + 4 * 4 + 2 * 4;

}  // namespace

CCamera::CCamera() {
    // A fresh camera has identity in all six matrices, so RebuildView on it takes the ortho branch
    // because element 11 is 0.
    for (Matrix4* mat : {&projection, &view, &viewProjection, &inverseProjection, &inverseView,
                         &inverseViewProjection}) {
        Matrix_SetIdentity(*mat);
    }
}

void CCamera::ComputeDerived() {
    // Each inverse starts as a copy that is then inverted in place, because the sources must stay
    // intact; this must run after any change to view or projection, or the derived matrices go
    // stale.
    inverseView = view;
    Matrix_Invert(inverseView);
    inverseProjection = projection;
    Matrix_Invert(inverseProjection);
    Matrix_Multiply(viewProjection, view, projection);
    inverseViewProjection = viewProjection;
    Matrix_Invert(inverseViewProjection);
    // is2D needs exact zeros: no perspective term in projection element 11, and none of the listed
    // off-axis elements of either matrix set; any tiny nonzero value makes the camera count as 3D,
    // which keeps it out of the view cache.
    const float* p = projection.m;
    const float* v = view.m;
    is2D = p[11] == 0.0f && p[4] == 0.0f && p[8] == 0.0f && p[1] == 0.0f && p[9] == 0.0f && p[2] == 0.0f &&
           p[6] == 0.0f && v[2] == 0.0f && v[6] == 0.0f;
}

void CCamera::BuildOrthoView(float cx, float cy) {
    // Degrees to radians, negated: angle 90 gives a = -pi/2 and up = (-1, 0, 0); angle 0 gives up
    // = (0, 1, 0).
    const float a = angle * -0.017453292f;
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    // The eye sits 16000 units before the z = 0 plane, and with the 32000 far distance the depth
    // range spans world z from -16000 to +16000.
    const float eye[3] = {cx, cy, -16000.0f};
    const float at[3] = {cx, cy, 0.0f};
    Matrix_BuildLookAt(view, eye, at, up);
    Matrix_BuildOrtho(projection, viewWidth, viewHeight, 0.0f, 32000.0f);
    ComputeDerived();
    // The matrices now match the fields, so Refresh will not rebuild until something marks the
    // camera dirty again.
    dirty = false;
}

void CCamera::BuildPerspectiveView(float cx, float cy) {
    const float a = angle * -0.017453292f;
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    // Same eye distance (viewWidth) and perspective arguments as the 3D branch of
    // Camera_SetViewArea, so both produce the same matrices for the same rectangle.
    const float eye[3] = {cx, cy, -viewWidth};
    const float at[3] = {cx, cy, 0.0f};
    Matrix_BuildLookAt(view, eye, at, up);
    Matrix_BuildPerspective(projection, 1.0f, -viewHeight / viewWidth, 1.0f, 32000.0f);
    ComputeDerived();
    dirty = false;
}

void CCamera::RebuildView() {
    // Centre of the view rectangle: viewX 100 and viewWidth 640 give cx 420.
    const float cx = viewX + viewWidth / 2.0f;
    const float cy = viewY + viewHeight / 2.0f;
    // Only a nonzero perspective term in element 11 of the projection picks the perspective
    // rebuild; every other projection gets ortho.
    if (!(projection.m[11] == 0.0f)) {
        BuildPerspectiveView(cx, cy);
    } else {
        BuildOrthoView(cx, cy);
    }
}

// The write order must match Deserialise and add up to kSavedCameraBytes (4 + 384 + 36 + 16 + 8 =
// 448); roomMade and kept are not written.
void CCamera::Serialise(IBuffer* buffer) const {
    Save_WriteS32(buffer, id);
    for (const Matrix4* mat : {&projection, &view, &viewProjection, &inverseProjection, &inverseView,
                               &inverseViewProjection}) {
        for (float f : mat->m) Save_WriteF32(buffer, f);
    }
    for (float f : {viewX, viewY, viewWidth, viewHeight, speedX, speedY, borderX, borderY, angle}) {
        Save_WriteF32(buffer, f);
    }
    Save_WriteS32(buffer, target);
    Save_WriteS32(buffer, beginScript);
    Save_WriteS32(buffer, endScript);
    Save_WriteS32(buffer, updateScript);
    Save_WriteBool(buffer, is2D);
    Save_WriteBool(buffer, dirty);
}

// Performs no length checks of its own: callers first make sure kSavedCameraBytes remain; roomMade
// and kept keep whatever the camera held.
void CCamera::Deserialise(IBuffer* buffer) {
    id = Save_ReadS32(buffer);
    for (Matrix4* mat : {&projection, &view, &viewProjection, &inverseProjection, &inverseView,
                         &inverseViewProjection}) {
        for (float& f : mat->m) f = Save_ReadF32(buffer);
    }
    for (float* f : {&viewX, &viewY, &viewWidth, &viewHeight, &speedX, &speedY, &borderX, &borderY, &angle}) {
        *f = Save_ReadF32(buffer);
    }
    target = Save_ReadS32(buffer);
    beginScript = Save_ReadS32(buffer);
    endScript = Save_ReadS32(buffer);
    updateScript = Save_ReadS32(buffer);
    is2D = Save_ReadBool(buffer);
    dirty = Save_ReadBool(buffer);
}

void CCameraManager::Grow(int32_t capacity) {
    // Only grows; a smaller or equal capacity leaves the table as it is.
    if (capacity <= capacity_) return;
    slots_ = static_cast<CCamera**>(MM_REALLOC(slots_, sizeof(CCamera*) * static_cast<size_t>(capacity)));
    // New slots start empty; MM_REALLOC may move the pointer table, while the cameras it points to
    // stay where they are.
    for (int32_t i = capacity_; i < capacity; ++i) slots_[i] = nullptr;
    capacity_ = capacity;
}

// Returns the first empty slot at or after firstSearch_; when there is none it doubles the table
// and returns the old capacity, for example capacity 4 and all full gives slot 4 and capacity 8.
int32_t CCameraManager::FindFreeSlot() {
    // A zero-size table would make the doubling below stay 0, so it starts at 1.
    if (capacity_ == 0) Grow(1);
    // Slots below firstSearch_ (set by FinishRoomLoad) are never handed out again, and a
    // firstSearch_ of -1 is treated as 0.
    const int32_t start = firstSearch_ < 0 ? 0 : firstSearch_;
    for (int32_t i = start; i < capacity_; ++i) {
        if (!slots_[i]) return i;
    }
    const int32_t slot = capacity_;
    Grow(capacity_ * 2);
    return slot;
}

CCamera* CCameraManager::CreateCamera() {
    const int32_t slot = FindFreeSlot();
    CCamera* camera = new CCamera();
    // A camera's id is its slot index.
    camera->id = slot;
    slots_[slot] = camera;
    // Remembered so that the GetCamera call that usually follows hits at once.
    lastFound_ = slot;
    return camera;
}

// Tries the last slot found, then the recent entries, then a full scan; only the scan updates
// lastFound_.
CCamera* CCameraManager::GetCamera(int32_t id) {
    if (lastFound_ >= 0 && lastFound_ < capacity_ && slots_[lastFound_] && slots_[lastFound_]->id == id) {
        return slots_[lastFound_];
    }
    for (CCamera* c : recent_) {
        if (c && c->id == id) return c;
    }
    // -1 names no camera, so no scan is made for it.
    if (id == -1) return nullptr;
    for (int32_t i = 0; i < capacity_; ++i) {
        if (slots_[i] && slots_[i]->id == id) {
            lastFound_ = i;
            return slots_[i];
        }
    }
    return nullptr;
}

CCamera* CCameraManager::SetActiveCamera(int32_t id) {
    // An unknown id leaves no camera active rather than keeping the old one.
    active_ = id == -1 ? nullptr : GetCamera(id);
    return active_;
}

// Every reference (active_, its slot, lastFound_, recent_) is cleared before the delete so none is
// left pointing at freed memory; an unknown id does nothing.
void CCameraManager::DestroyCamera(int32_t id) {
    CCamera* camera = GetCamera(id);
    if (!camera) return;
    if (camera == active_) active_ = nullptr;
    for (int32_t i = 0; i < capacity_; ++i) {
        if (slots_[i] != camera) continue;
        slots_[i] = nullptr;
        if (lastFound_ == i) lastFound_ = -1;
        break;
    }
    for (CCamera*& c : recent_) {
        if (c == camera) c = nullptr;
    }
    delete camera;
}

// Made with roomMade false, at a fresh id, with angle 0 and ortho matrices around the centre of
// the record's rectangle.
CCamera* CCameraManager::CreateFromRoomView(const RoomViewRecord& r) {
    CCamera* camera = CreateCamera();
    camera->viewX = static_cast<float>(r.viewX);
    camera->viewY = static_cast<float>(r.viewY);
    camera->viewWidth = static_cast<float>(r.viewWidth);
    camera->viewHeight = static_cast<float>(r.viewHeight);
    camera->speedX = static_cast<float>(r.hspeed);
    camera->speedY = static_cast<float>(r.vspeed);
    camera->borderX = static_cast<float>(r.hborder);
    camera->borderY = static_cast<float>(r.vborder);
    camera->angle = 0.0f;
    camera->target = r.object;
    camera->BuildOrthoView(camera->viewX + camera->viewWidth / 2.0f, camera->viewY + camera->viewHeight / 2.0f);
    return camera;
}

CCamera* CCameraManager::CloneCamera(int32_t id) {
    CCamera* source = GetCamera(id);
    if (!source) return nullptr;
    // The source may move when the slots grow; copy it first.
    const CCamera copy = *source;
    CCamera* camera = CreateCamera();
    const int32_t newId = camera->id;
    *camera = copy;
    camera->id = newId;
    camera->ComputeDerived();
    // A clone counts as room-made, so RoomEnd destroys it unless it is kept.
    camera->roomMade = true;
    camera->kept = copy.kept;
    return camera;
}

void CCameraManager::Insert(CCamera* camera, int32_t id) {
    // A negative id takes the first free slot, as CreateCamera does.
    if (id < 0) {
        const int32_t slot = FindFreeSlot();
        camera->id = slot;
        slots_[slot] = camera;
        lastFound_ = slot;
        return;
    }
    if (id >= capacity_) {
        // Grows to double, or to id + 16 when that is not enough: capacity 4 and id 6 give 8, id
        // 20 gives 36, and capacity 0 with id 0 gives 16.
        const int32_t twice = capacity_ * 2;
        Grow(id < twice ? twice : id + 16);
    }
    // The occupant is cleared from active_ and recent_ before it is deleted; lastFound_ may keep
    // the index, since the new camera fills the same slot.
    if (slots_[id]) {
        CCamera* old = slots_[id];
        if (old == active_) active_ = nullptr;
        for (CCamera*& c : recent_) {
            if (c == old) c = nullptr;
        }
        delete old;
    }
    camera->id = id;
    slots_[id] = camera;
}

// Frees the cameras and the script instance but keeps the table, its capacity, firstSearch_ and
// the default id.
void CCameraManager::Clear() {
    for (int32_t i = 0; i < capacity_; ++i) {
        delete slots_[i];
        slots_[i] = nullptr;
    }
    for (CCamera*& c : recent_) c = nullptr;
    active_ = nullptr;
    delete scriptInstance_;
    scriptInstance_ = nullptr;
    lastFound_ = -1;
}

// Also empties the view cache and forgets the default id, since both refer to cameras that no
// longer exist.
void CCameraManager::Reset() {
    Clear();
    MM_FREE(slots_);
    slots_ = nullptr;
    capacity_ = 0;
    firstSearch_ = 0;
    g_DefaultCameraId = -1;
    Camera_ClearViewCache();
}

int32_t CCameraManager::CameraCount() const {
    int32_t n = 0;
    // Counts occupied slots; capacity includes empty ones.
    for (int32_t i = 0; i < capacity_; ++i) n += slots_[i] != nullptr;
    return n;
}

// Writes the capacity, then for each slot a 1 or 0 flag followed by the camera record when it is
// 1: slots [A, empty] give 2, 1, A's 448 bytes, 0.
void CCameraManager::Serialise(IBuffer* buffer) const {
    Save_WriteS32(buffer, capacity_);
    for (int32_t i = 0; i < capacity_; ++i) {
        Save_WriteS32(buffer, slots_[i] ? 1 : 0);
        if (slots_[i]) slots_[i]->Serialise(buffer);
    }
}

bool CCameraManager::Deserialise(IBuffer* buffer) {
    // Earlier cameras are gone even if reading fails; cameras read before the failure stay in the
    // table.
    Clear();
    const int32_t count = Save_BoundCount(buffer, Save_ReadS32(buffer), 4);
    for (int32_t i = 0; i < count; ++i) {
        // Each slot needs at least its 4-byte flag.
        if (buffer->BytesLeft() < 4) return false;
        if (Save_ReadS32(buffer) == 0) continue;
        // Checked before reading so that CCamera::Deserialise never runs past the end.
        if (buffer->BytesLeft() < kSavedCameraBytes) return false;
        CCamera* camera = new CCamera();
        camera->Deserialise(buffer);
        // An id past the saved slots comes from a damaged state: it would
        // make the slot table as large as the number says.
        if (camera->id < -1 || camera->id >= count) {
            delete camera;
            return false;
        }
        // Saved id -1 takes the first free slot; any other id lands in its own slot, growing the
        // table as needed.
        Insert(camera, camera->id);
    }
    return true;
}

// Mirrors Deserialise step by step but reads into a temporary camera, stopping as soon as the
// check fails.
bool CCameraManager::CheckSaved(SaveCheck& check) {
    const int32_t count = check.S32();
    if (!check.Count(count, 4)) return false;
    for (int32_t i = 0; i < count && check.Ok(); ++i) {
        if (check.S32() == 0) continue;
        IBuffer* buffer = check.Buffer();
        if (buffer->BytesLeft() < kSavedCameraBytes) return check.Refuse();
        CCamera camera;
        camera.Deserialise(buffer);
        if (camera.id < -1 || camera.id >= count) return check.Refuse();
    }
    return check.Ok();
}

void CCameraManager::RoomStart() {
    // The script instance is made only once and survives until RoomEnd or Clear.
    if (!scriptInstance_) scriptInstance_ = new CInstance(0, -1, false, 0.0f, 0.0f);
    // Searches the table directly rather than through GetCamera, whose recent_ shortcut would
    // answer from the entries being replaced.
    auto lookup = [this](int32_t id) -> CCamera* {
        if (id < 0) return nullptr;
        for (int32_t i = 0; i < capacity_; ++i) {
            if (slots_[i] && slots_[i]->id == id) {
                lastFound_ = i;
                return slots_[i];
            }
        }
        return nullptr;
    };
    recent_[0] = lookup(g_DefaultCameraId);
    // Entries 1 to 8 follow the room's eight views and are empty when there is no room.
    for (int v = 0; v < 8; ++v) recent_[v + 1] = Room_Current() ? lookup(Room_Current()->views[v].camera) : nullptr;
}

void CCameraManager::RoomEnd() {
    delete scriptInstance_;
    scriptInstance_ = nullptr;
    // Slots below firstSearch_ are never destroyed here, nor is any camera that is not room-made
    // or is kept.
    const int32_t start = firstSearch_ < 0 ? 0 : firstSearch_;
    for (int32_t i = start; i < capacity_; ++i) {
        CCamera* camera = slots_[i];
        if (!camera || !camera->roomMade || camera->kept) continue;
        if (camera == active_) active_ = nullptr;
        for (CCamera*& c : recent_) {
            if (c == camera) c = nullptr;
        }
        if (lastFound_ == i) lastFound_ = -1;
        slots_[i] = nullptr;
        delete camera;
    }
    // All recent entries are emptied, including those naming surviving cameras; RoomStart fills
    // them again.
    for (CCamera*& c : recent_) c = nullptr;
}

namespace {

// Stores a full camera copy; stamp -1 marks an empty slot.
struct CachedView {
    CCamera camera;
    int32_t stamp = -1;
};
CachedView s_ViewCache[16];

// Compares in double precision against g_MathEpsilon, so values within that distance count as the
// same rectangle.
bool Near(float a, float b) { return std::fabs(static_cast<double>(a) - static_cast<double>(b)) <= g_MathEpsilon; }

}  // namespace

CCameraManager& Camera_Manager() { return g_CameraManager; }
int32_t Camera_DefaultId() { return g_DefaultCameraId; }
void Camera_SetDefaultId(int32_t id) { g_DefaultCameraId = id; }
void Camera_AdvanceCacheFrame() { ++g_CameraCacheFrame; }

void Camera_ClearViewCache() {
    // Only the stamps are reset; the stored cameras stay until overwritten.
    for (CachedView& v : s_ViewCache) v.stamp = -1;
}

// A null camera is ignored; only a camera whose current matrices are 2D uses the cache, and a 3D
// one is rebuilt in perspective every time.
void Camera_SetViewArea(CCamera* camera, float x, float y, float width, float height, float angle) {
    if (!camera) return;
    if (camera->Is2D()) {
        for (CachedView& slot : s_ViewCache) {
            const CCamera& c = slot.camera;
            // A hit needs x, y, width, height and angle all within epsilon of a stored slot.
            if (slot.stamp < 0 || !Near(c.viewX, x) || !Near(c.viewY, y) || !Near(c.viewWidth, width) ||
                !Near(c.viewHeight, height) || !Near(c.angle, angle)) {
                continue;
            }
            slot.stamp = g_CameraCacheFrame;
            const int32_t id = camera->id;
            // The cached copy may come from another camera, so this camera's identity and lifetime
            // flags are kept across the copy.
            const bool roomMade = camera->roomMade, kept = camera->kept;
            *camera = c;
            camera->id = id;
            camera->roomMade = roomMade;
            camera->kept = kept;
            camera->Apply();
            return;
        }
        camera->viewX = x;
        camera->viewY = y;
        camera->viewWidth = width;
        camera->viewHeight = height;
        camera->angle = angle;
        camera->BuildOrthoView(x + width / 2.0f, y + height / 2.0f);
        camera->Apply();
        CachedView* target = nullptr;
        // Takes the first empty slot, otherwise the slot with the smallest stamp: with all sixteen
        // full and stamps 3 to 18, the slot stamped 3 is replaced.
        for (CachedView& slot : s_ViewCache) {
            if (slot.stamp < 0) {
                target = &slot;
                break;
            }
            if (!target || slot.stamp < target->stamp) target = &slot;
        }
        target->camera = *camera;
        target->stamp = g_CameraCacheFrame;
        return;
    }
    // Same angle conversion as the camera's own builds: angle 90 gives up = (-1, 0, 0).
    const float a = -angle * 0.017453292f;
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    const float eye[3] = {x + width / 2.0f, y + height / 2.0f, -width};
    const float at[3] = {x + width / 2.0f, y + height / 2.0f, 0.0f};
    Matrix_BuildLookAt(camera->view, eye, at, up);
    Matrix_BuildPerspective(camera->projection, 1.0f, -height / width, 1.0f, 32000.0f);
    camera->ComputeDerived();
    camera->Apply();
    // This path writes only the matrices, so the camera's view fields keep their old values.
    Graphics_SetVisibleBounds(x, y, width, height, angle);
}

void Camera_SetDefaultView(float x, float y, float width, float height, float angle) {
    // When no default camera exists, Camera_SetViewArea returns at once and the active camera
    // becomes null.
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraId);
    Camera_SetViewArea(camera, x, y, width, height, angle);
    g_CameraManager.SetActiveCamera(g_DefaultCameraId);
}
