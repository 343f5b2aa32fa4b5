// What the remote debugger needs of the runner: the frame rate, restarts,
// the stop request, and the instance records and list of the current room.
#include "engine/runner/debugger_host.h"

#include "engine/assets/sprite.h"
#include "engine/data/byte_buffer.h"
#include "engine/foundation/game_header.h"
#include "engine/instance/instance.h"
#include "engine/net/debug_output.h"
#include "engine/net/debugger.h"
#include "engine/script/runtime_error.h"
#include "engine/room/room.h"
#include "engine/runner/debug_side_file.h"
#include "engine/runner/game_step.h"
#include "engine/runner/main_loop.h"
#include "engine/runner/run_state.h"

namespace {

// Keeps the bit pattern, so -1 goes out as 0xFFFFFFFF.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// Writes one instance record in a fixed order, so adding, removing or reordering a write shifts
// every later field. Without a path-timeline block, the path and timeline indices go out as
// 0xFFFFFFFF and the timeline speed and position as -1. The layer id word exists only for format-2
// headers, so the record length depends on the game file.
void WriteInstance(Buffer_Standard* b, CInstance* in) {
    Dbg_U32(b, U(in->id));
    Dbg_U32(b, U(in->objectIndex));
    Dbg_F32(b, in->x);
    Dbg_F32(b, in->y);
    Dbg_F32(b, in->direction);
    Dbg_F32(b, in->friction);
    Dbg_F32(b, in->gravity);
    Dbg_F32(b, in->gravityDirection);
    Dbg_F32(b, in->hspeed);
    Dbg_F32(b, in->vspeed);
    Dbg_F32(b, in->speed);
    Dbg_F32(b, in->xprevious);
    Dbg_F32(b, in->yprevious);
    Dbg_U32(b, U(in->spriteIndex));
    Dbg_F32(b, in->imageAlpha);
    Dbg_F32(b, in->imageAngle);
    Dbg_U32(b, in->imageBlend);
    Dbg_F32(b, in->imageIndex);
    // Passed through int32_t first, so a negative value is sent as its two's-complement word, as U
    // does.
    Dbg_U32(b, static_cast<uint32_t>(static_cast<int32_t>(in->GetImageNumber())));
    Dbg_F32(b, in->imageSpeed);
    Dbg_F32(b, in->imageXScale);
    Dbg_F32(b, in->imageYScale);
    // One word per element of the alarms array.
    for (int32_t alarm : in->alarms) Dbg_U32(b, U(alarm));
    const InstancePathTimeline* pt = in->pathTimeline;
    Dbg_U32(b, pt ? U(pt->pathIndex) : 0xFFFFFFFFu);
    Dbg_F32(b, pt ? pt->pathPosition : 0.0f);
    Dbg_F32(b, pt ? pt->pathPositionPrevious : 0.0f);
    Dbg_U32(b, pt ? U(pt->pathEndAction) : 0);
    Dbg_F32(b, pt ? pt->pathScale : 0.0f);
    Dbg_F32(b, pt ? pt->pathSpeed : 0.0f);
    Dbg_F32(b, pt ? pt->pathOrientation : 0.0f);
    Dbg_F32(b, in->xstart);
    Dbg_F32(b, in->ystart);
    Dbg_U32(b, in->IsPersistent() ? 1 : 0);
    Dbg_F32(b, in->depth);
    Dbg_U32(b, (in->flags & InstanceFlag::Visible) ? 1 : 0);
    Dbg_S32(b, in->maskIndex);
    Dbg_U32(b, (in->flags & InstanceFlag::Solid) ? 1 : 0);
    Dbg_S32(b, in->bboxTop);
    Dbg_S32(b, in->bboxBottom);
    Dbg_S32(b, in->bboxLeft);
    Dbg_S32(b, in->bboxRight);
    const CSprite* sprite = Sprite_Data(in->spriteIndex);
    // Sprite sizes and origins are scaled by the instance's scale: a 32-pixel-wide sprite at
    // imageXScale 2 reports 64. With no sprite data, all four values are 0.
    Dbg_F32(b, sprite ? static_cast<float>(sprite->width) * in->imageXScale : 0.0f);
    Dbg_F32(b, sprite ? static_cast<float>(sprite->height) * in->imageYScale : 0.0f);
    Dbg_F32(b, sprite ? static_cast<float>(sprite->xOrigin) * in->imageXScale : 0.0f);
    Dbg_F32(b, sprite ? static_cast<float>(sprite->yOrigin) * in->imageYScale : 0.0f);
    // The physics block: this game has no physics bodies in its instances'
    // records here; eighteen zero words.
    for (int i = 0; i < 18; ++i) Dbg_U32(b, 0);
    Dbg_U32(b, pt ? U(pt->timelineIndex) : 0xFFFFFFFFu);
    Dbg_U32(b, (in->flags & InstanceFlag::TimelineRunning) ? 1 : 0);
    Dbg_F32(b, pt ? pt->timelineSpeed : -1.0f);
    Dbg_F32(b, pt ? pt->timelinePosition : -1.0f);
    Dbg_U32(b, (in->flags & InstanceFlag::TimelineLoops) ? 1 : 0);
    if (g_HeaderState.format2) Dbg_F32(b, static_cast<float>(in->layerId));
    Debug_WriteInstanceVariables(b, in, true, 100000);
}

// Returns false, with nothing written, when no instance has that id.
bool WriteInstanceById(Buffer_Standard* b, int32_t id) {
    CInstance* in = Instance_FindById(id);
    if (!in) return false;
    WriteInstance(b, in);
    return true;
}

bool WriteInstanceObject(Buffer_Standard* b, DVObjectBase* object) {
    CInstance* in = Instance_FromObject(object);
    if (!in) return false;
    WriteInstance(b, in);
    return true;
}

// A count word is reserved first and patched after the walk, because the count is known only then.
// The list follows as pairs of id and object index; with no current room the count stays 0.
void WriteInstanceList(Buffer_Standard* b) {
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    uint32_t n = 0;
    if (Room_Current) {
        for (CInstance* in = Room_Current->activeFirst; in; in = in->next) {
            Dbg_U32(b, U(in->id));
            Dbg_U32(b, U(in->objectIndex));
            ++n;
        }
    }
    Dbg_PatchU32(b, at, n);
}

}  // namespace

void Runner_InstallDebuggerHost() {
    DebugHost host;
    // Divides one million by the step delta, so a delta of 16667 gives about 60.0. Without a
    // positive delta it falls back to the measured rate.
    host.fpsReal = [] {
        return g_StepDelta > 0 ? 1000000.0 / static_cast<double>(g_StepDelta)
                               : static_cast<double>(g_FrameTiming.measuredFps);
    };
    host.fps = [] { return static_cast<int32_t>(g_FrameTiming.measuredFps); };
    // Only records the restart marker as the pending room; nothing restarts inside this call.
    host.gameRestart = [] { g_RunState.newRoom = ROOM_GAME_RESTART; };
    host.stopRequested = MainLoop_StopRequested;
    host.instanceId = [](DVObjectBase* object) {
        const CInstance* in = Instance_FromObject(object);
        return in ? in->id : -1;
    };
    host.writeInstance = WriteInstanceById;
    host.writeInstanceObject = WriteInstanceObject;
    host.writeInstanceList = WriteInstanceList;
    // Hands out the side-file image, with its size returned through length.
    host.sideFile = [](int32_t* length) -> const uint8_t* {
        *length = static_cast<int32_t>(g_DebugSideFile.size);
        return g_DebugSideFile.image;
    };
    Debug_SetHost(host);

    // A runtime error while a debugger is connected holds the game in the
    // pause loop with the error's text instead of showing the dialog.
    ErrorEnvironment& environment = Error_GetEnvironment();
    environment.debuggerConnected = Debug_IsConnected;
    // The pending error is set before the pause loop runs and cleared after it returns, so a later
    // pause carries no stale text.
    environment.debuggerPause = [](const char* text) {
        Debug_SetPendingError(text);
        Debug_PauseLoop();
        Debug_SetPendingError(nullptr);
    };
}
