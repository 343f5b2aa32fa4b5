// Cameras and the camera manager: the camera record with its matrices, and
// the manager that owns every camera, hands out ids (slot indices, reused
// after destruction) and finds cameras by id. Room views name their camera
// by id. This part holds the store, the cameras made from and for rooms and
// the cameras' piece of a saved game; following, applying and the camera
// builtins build on it.
#pragma once

#include <cstdint>

#include "engine/foundation/matrix4.h"

class IBuffer;
class SaveCheck;
class CInstance;

class CCamera {
public:
    CCamera();

    // Rebuilds view and projection around a centre.
    void BuildOrthoView(float cx, float cy);
    void BuildPerspectiveView(float cx, float cy);
    // Centre (x + width / 2, y + height / 2); perspective when projection
    // element 11 is not exactly 0.
    void RebuildView();
    // Inverses, product and is2D from the view and the projection.
    void ComputeDerived();
    bool Is2D() const { return is2D; }
    // Replaces one matrix (rebuilding a dirty view first) and recomputes
    // the derived ones.
    void SetView(const Matrix4& m);
    void SetProjection(const Matrix4& m);
    // Once per frame for a visible view: the update script, else following
    // the target inside the borders at the limited speed.
    void Update();
    // Hands the view to the graphics core: visible bounds and matrices.
    void Apply();
    void RunBeginScript();
    void RunEndScript();
    void RunUpdateScript();
    // Rebuilds when dirty.
    void Refresh() {
        if (dirty) RebuildView();
    }

    void Serialise(IBuffer* buffer) const;
    void Deserialise(IBuffer* buffer);

    Matrix4 projection, view, viewProjection, inverseProjection, inverseView, inverseViewProjection;
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
    float speedX = 0.0f, speedY = 0.0f;
    float borderX = 0.0f, borderY = 0.0f;
    float angle = 0.0f;
    int32_t target = -1;
    int32_t id = -1;
    int32_t beginScript = -1, endScript = -1, updateScript = -1;
    bool is2D = true;
    bool dirty = false;
    bool roomMade = false;
    bool kept = false;
};


// The room view record's fields a camera is made from.
struct RoomViewRecord {
    int32_t viewX, viewY, viewWidth, viewHeight;
    int32_t hborder, vborder, hspeed, vspeed;
    int32_t object;
};

class CCameraManager {
public:
    CCamera* CreateCamera();
    CCamera* GetCamera(int32_t id);
    void DestroyCamera(int32_t id);
    CCamera* GetActiveCamera() const { return active_; }
    CCamera* SetActiveCamera(int32_t id);
    CCamera* CreateFromRoomView(const RoomViewRecord& record);
    CCamera* CloneCamera(int32_t id);
    // Places a camera at an id (-1: the first free slot); a camera already
    // there is destroyed first.
    void Insert(CCamera* camera, int32_t id);
    // Every camera freed; capacity and first search index kept.
    void Clear();
    // Clear, and capacity and search indices back to their start values.
    void Reset();
    // Room start: the script instance, and the recent entries from the
    // default camera and the current room's views.
    void RoomStart();
    // Room end: the script instance goes; unkept room-made cameras are
    // destroyed; the recent entries empty.
    void RoomEnd();
    CInstance* ScriptInstance() const { return scriptInstance_; }
    // After the rooms of the game file: later searches start at the slot of
    // the last camera made.
    void FinishRoomLoad() { firstSearch_ = lastFound_; }

    void Serialise(IBuffer* buffer) const;
    // Replaces every camera with those of the block; false when the block is cut short.
    bool Deserialise(IBuffer* buffer);
    // Reads the block as Deserialise would, keeping nothing: false where
    // Deserialise fails, and when the block claims more slots than it holds.
    static bool CheckSaved(SaveCheck& check);

    int32_t Capacity() const { return capacity_; }
    int32_t CameraCount() const;

private:
    int32_t FindFreeSlot();
    void Grow(int32_t capacity);

    CCamera* active_ = nullptr;
    CInstance* scriptInstance_ = nullptr;
    CCamera** slots_ = nullptr;
    CCamera* recent_[9] = {};
    int32_t capacity_ = 0;
    int32_t firstSearch_ = 0;
    int32_t lastFound_ = -1;
};

// The process's cameras.
CCameraManager& Camera_Manager();
// The default camera's id; -1 when none.
int32_t Camera_DefaultId();
void Camera_SetDefaultId(int32_t id);

// The 16-slot cache of camera views: a plain 2D camera pointed at a
// rectangle seen before takes the cached matrices instead of rebuilding.
void Camera_SetViewArea(CCamera* camera, float x, float y, float width, float height, float angle);
// The default camera pointed at a rectangle and made active.
void Camera_SetDefaultView(float x, float y, float width, float height, float angle);
// Empties the view cache.
void Camera_ClearViewCache();
// Moves on the frame counter the view cache stamps its slots with (once a
// frame).
void Camera_AdvanceCacheFrame();
