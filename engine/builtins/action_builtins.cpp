/*
 * Implements the built-in action_* functions and registers them with the script runtime through
 * the kActions table in InitActionFunctions. Most actions read their arguments with the DVG
 * getters and act on self, shifting coordinates by self's position when CurrentEvent.relative is
 * set. Room changes, game control, score, lives, health, caption and cursor go through the
 * ActionRunnerHooks that Action_SetRunnerHooks copies after checking every entry; an action that
 * needs them before that aborts the program. The particle actions share one lazily created
 * particle system and two slot tables of type and emitter ids, which the Action_Particle*
 * accessors expose.
 */
#include "engine/builtins/action_builtins.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/assets/background.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text.h"
#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_voice.h"
#include "engine/audio/legacy_sound.h"
#include "engine/data/ds_value.h"
#include "engine/draw/draw_state_builtins.h"
#include "engine/draw/primitive_2d.h"
#include "engine/draw/text_builtins.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/random.h"
#include "engine/foundation/show_message.h"
#include "engine/foundation/timing.h"
#include "engine/foundation/value_helpers.h"
#include "engine/gfx/graphics_core.h"
#include "engine/instance/bounding_box.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_iterator.h"
#include "engine/instance/instance_commands.h"
#include "engine/instance/object.h"
#include "engine/platform/io_input.h"
#include "engine/platform/modal_dialog.h"
#include "engine/platform/window.h"
#include "engine/room/draw_room.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/current_event.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"
#include "engine/script/value_compare.h"
#include "engine/sim/particle_effects.h"
#include "engine/sim/particles.h"
#include "engine/script/value_number.h"

namespace {

// The relative flag belongs to the event being run, so it is shared by every action in that event
// until action_set_relative changes it.
bool Relative() { return CurrentEvent.relative != 0; }
// Without self the coordinate is kept as given even in relative mode, e.g. x = 10 with self at x =
// 100 gives 110 only when both hold.
float OffsetX(CInstance* self, float x) { return Relative() && self != nullptr ? x + self->x : x; }
float OffsetY(CInstance* self, float y) { return Relative() && self != nullptr ? y + self->y : y; }

// Every error in this file goes through here with false as the second argument of Error_Report.
void Report(const char* message) { Error_Report(message, false); }

// The running room's size; 0 without a room.
int32_t RoomWidth() { return Room_Current() != nullptr ? Room_Current()->width : 0; }
// Used for the room-sized highscore box and tiled backgrounds; both yield 0 when no room is
// running.
int32_t RoomHeight() { return Room_Current() != nullptr ? Room_Current()->height : 0; }

// ---- The runner's operations, through the hooks it installs ----

ActionRunnerHooks g_Runner;
// Set only by Action_SetRunnerHooks, after every hook has been checked non-null, so a true flag
// means g_Runner has no empty entry.
bool g_RunnerInstalled = false;

// A runner without its part of the contract: nothing sensible can go on.
[[noreturn]] void HookFault(const char* text) {
    // The text is printed to stderr before Error_Show, so it is still recorded if showing the
    // error itself fails; abort follows in every case.
    std::fprintf(stderr, "%s\n", text);
    Error_Show(text, true);
    std::abort();
}

// Every hook call in this file goes through here, so an action that runs before the hooks are
// installed stops the program instead of calling a null pointer.
const ActionRunnerHooks& Runner() {
    if (!g_RunnerInstalled) HookFault("An action ran before the runner installed the action hooks.");
    return g_Runner;
}

// A run-state value through its built-in variable's accessors.
double Read(BuiltinVariableGetter get) {
    ScriptValue v = ScriptValue::Undefined();
    // A getter that reports failure reads as 0, as does a value that is neither real nor boolean;
    // the value is freed after its number is taken.
    if (!get(nullptr, 0, &v)) return 0.0;
    const double d = v.is(ValueKind::Real) || v.is(ValueKind::Bool) ? v.real : 0.0;
    ScriptValue_Free(&v);
    return d;
}
void Write(BuiltinVariableSetter set, double value) {
    // Only numbers are written this way: relative score, lives and health are summed here before
    // the setter sees them.
    const ScriptValue v = ScriptValue::Real(value);
    set(nullptr, 0, &v);
}

// The text of a string argument, or null for any other value.
const char* StringOrNull(int argc, ScriptValue* args, int i) {
    // An index past argc yields null as well, so callers can pass an optional argument without
    // checking the count.
    return i < argc && args[i].is(ValueKind::String) ? ScriptValue_Text(&args[i]) : nullptr;
}

// The value's text with '#' turned into line breaks; a memory-manager block.
char* HashText(const ScriptValue* v, int32_t start) {
    // The block starts zeroed with room for start bytes; ScriptValue_AppendText may grow it and
    // updates capacity, and the caller must release the result with MM_FREE.
    char* text = static_cast<char*>(MM_ALLOC_CLEAR(static_cast<uint64_t>(start)));
    int32_t capacity = start;
    ScriptValue_AppendText(&text, &capacity, v);
    // The null check covers an append that left no block.
    if (text != nullptr) String_HashToNewline(text);
    return text;
}

// ---- Motion ----

BUILTIN_FUNCTION(F_ActionSetRelative) { CurrentEvent.relative = DVGB(args, 0) ? 1 : 0; }

// The first argument is a 9-character string of '0' and '1' choices; anything else, including a
// non-string, is reported and ignored.
BUILTIN_FUNCTION(F_ActionMove) {
    const char* directions = argc > 0 && args[0].is(ValueKind::String) ? DVGS(args, 0) : nullptr;
    if (directions == nullptr || std::strlen(directions) != 9) {
        Report("Wrong argument to action_move().");
        return;
    }
    // A string with no '1' leaves self untouched, which also guarantees the drawing loop below can
    // end.
    if (self == nullptr || std::strchr(directions, '1') == nullptr) return;
    float speed = DVGF(args, 1);
    // The speed is set before a direction is drawn, so the centre choice below can still override
    // it to zero.
    if (Relative()) speed += self->speed;
    self->SetSpeed(speed);
    int k;
    do {
        k = Random_Int(9);
    } while (k < 0 || k > 8 || directions[k] != '1');
    static const float kAngles[9] = {225, 270, 315, 180, 0, 0, 135, 90, 45};
    // Index 4 stops the instance; any other index takes its angle from the table, e.g. a '1' at
    // index 7 gives direction 90.
    if (k == 4) {
        self->SetDirection(0.0f);
        self->SetSpeed(0.0f);
    } else {
        self->SetDirection(kAngles[k]);
    }
}

BUILTIN_FUNCTION(F_ActionSetMotion) {
    if (self == nullptr) return;
    const float direction = DVGF(args, 0), speed = DVGF(args, 1);
    if (Relative()) {
        // In relative mode the new direction and speed are added as a motion to the current one
        // instead of replacing it.
        self->AddMotion(direction, speed);
    } else {
        self->SetDirection(direction);
        self->SetSpeed(speed);
    }
}

BUILTIN_FUNCTION(F_ActionSetHSpeed) {
    if (self != nullptr) self->SetHSpeed(DVGF(args, 0) + (Relative() ? self->hspeed : 0.0f));
}
BUILTIN_FUNCTION(F_ActionSetVSpeed) {
    if (self != nullptr) self->SetVSpeed(DVGF(args, 0) + (Relative() ? self->vspeed : 0.0f));
}
BUILTIN_FUNCTION(F_ActionSetGravity) {
    if (self == nullptr) return;
    const bool rel = Relative();
    // Direction and strength are each offset by their own current value when relative; the flag is
    // read once so both use the same mode.
    self->gravityDirection = DVGF(args, 0) + (rel ? self->gravityDirection : 0.0f);
    self->gravity = DVGF(args, 1) + (rel ? self->gravity : 0.0f);
}
BUILTIN_FUNCTION(F_ActionSetFriction) {
    if (self != nullptr) self->friction = DVGF(args, 0) + (Relative() ? self->friction : 0.0f);
}
BUILTIN_FUNCTION(F_ActionMovePoint) {
    if (self != nullptr)
        self->MoveTowardsPoint(OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)), DVGF(args, 2));
}
BUILTIN_FUNCTION(F_ActionMoveTo) {
    if (self != nullptr) self->SetPosition(OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)));
}
BUILTIN_FUNCTION(F_ActionMoveStart) {
    // Returns to the stored start position and ignores relative mode.
    if (self != nullptr) self->SetPosition(self->xstart, self->ystart);
}
// A draw in [0, range); a range of 0 or less (a box as wide as the room)
// leaves only the start.
int32_t Draw(int32_t range) { return range > 0 ? Random_Int(range) : 0; }

// Tries up to 99 random positions inside the room, optionally snapped to a grid, and moves to the
// first one PlaceFree accepts; if none is free the instance stays where it is.
BUILTIN_FUNCTION(F_ActionMoveRandom) {
    if (self == nullptr) return;
    const int32_t hsnap = DVGI32(args, 0), vsnap = DVGI32(args, 1);
    const int32_t width = Instance_RoomWidth(), height = Instance_RoomHeight();
    int32_t left = 0, top = 0, hrange = width, vrange = height;
    // With a sprite or mask the range is narrowed so the bounding box stays in the room, e.g.
    // width 640, x = 100, bboxLeft = 84, bboxRight = 115 gives left = 16, right = 625 and hrange =
    // 609.
    if (Sprite_Exists(self->spriteIndex) || Sprite_Exists(self->maskIndex)) {
        Compute_BoundingBox(self, true);
        left = static_cast<int32_t>(std::lrint(self->x - static_cast<float>(self->bboxLeft)));
        const int32_t right =
            static_cast<int32_t>(std::lrint(static_cast<float>(width) + self->x - static_cast<float>(self->bboxRight)));
        top = static_cast<int32_t>(std::lrint(self->y - static_cast<float>(self->bboxTop)));
        const int32_t bottom = static_cast<int32_t>(
            std::lrint(static_cast<float>(height) + self->y - static_cast<float>(self->bboxBottom)));
        hrange = right - left;
        vrange = bottom - top;
    }
    for (int attempt = 0; attempt < 99; ++attempt) {
        int32_t nx, ny;
        // With a horizontal snap of at least 1, x is snapped and y only when vsnap is positive,
        // e.g. hsnap 32 and a draw of 40 from left 16 gives 32 * floor(56 / 32) = 32.
        if (hsnap >= 1) {
            nx = hsnap * static_cast<int32_t>(std::floor(static_cast<float>(left + Draw(hrange)) / hsnap));
            ny = top + Draw(vrange);
            if (vsnap > 0) ny = vsnap * static_cast<int32_t>(std::floor(static_cast<float>(ny) / vsnap));
        } else if (vsnap < 1) {
            nx = left + Draw(hrange);
            ny = top + Draw(vrange);
        } else {
            nx = left + Draw(hrange);
            ny = vsnap * static_cast<int32_t>(std::floor(static_cast<float>(top + Draw(vrange)) / vsnap));
        }
        if (self->PlaceFree(static_cast<float>(nx), static_cast<float>(ny))) {
            self->SetPosition(static_cast<float>(nx), static_cast<float>(ny));
            return;
        }
    }
}
BUILTIN_FUNCTION(F_ActionSnap) {
    if (self != nullptr) self->MoveSnap(DVGF(args, 0), DVGF(args, 1));
}
BUILTIN_FUNCTION(F_ActionWrap) {
    if (self == nullptr) return;
    const int32_t v = DVGI32(args, 0);
    // Value 0 sets only the first flag, 1 only the second, 2 both; other values set neither.
    self->WrapByMotion(v == 0 || v == 2, v == 1 || v == 2);
}
BUILTIN_FUNCTION(F_ActionReverseXDir) {
    if (self != nullptr) self->SetHSpeed(-self->hspeed);
}
BUILTIN_FUNCTION(F_ActionReverseYDir) {
    if (self != nullptr) self->SetVSpeed(-self->vspeed);
}
BUILTIN_FUNCTION(F_ActionMoveContact) {
    if (self != nullptr) self->MoveContact(DVGF(args, 0), DVGF(args, 1), DVGB(args, 2));
}
BUILTIN_FUNCTION(F_ActionBounce) {
    if (self != nullptr) self->Bounce(DVGB(args, 0), DVGB(args, 1));
}
BUILTIN_FUNCTION(F_ActionPath) {
    // The arguments are reordered for StartPath: path index from 0, the boolean from 3, the
    // integer from 2 and the float from 1, with 1 and 0 as the last two values.
    if (self != nullptr) self->StartPath(DVGI32(args, 0), DVGB(args, 3), DVGI32(args, 2), DVGF(args, 1), 1.0f, 0.0f);
}
BUILTIN_FUNCTION(F_ActionPathEnd) {
    // Path index -1 with zero speed ends whatever path the instance follows.
    if (self != nullptr) self->StartPath(-1, false, 0, 0.0f, 1.0f, 0.0f);
}
BUILTIN_FUNCTION(F_ActionPathPosition) {
    if (self == nullptr) return;
    // The current position is read only when the instance already has a path block; otherwise
    // relative mode adds 0.
    const float current = self->pathTimeline != nullptr ? self->pathTimeline->pathPosition : 0.0f;
    self->SetPathPosition(DVGF(args, 0) + (Relative() ? current : 0.0f));
}
BUILTIN_FUNCTION(F_ActionPathSpeed) {
    if (self == nullptr) return;
    // The block is fetched through PathTimeline(), and a null result leaves the speed unset.
    InstancePathTimeline* block = self->PathTimeline();
    if (block == nullptr) return;
    block->pathSpeed = DVGF(args, 0) + (Relative() ? block->pathSpeed : 0.0f);
}
// The straight and potential-field steps towards the (possibly relative)
// goal, checking every instance or only solid ones.
BUILTIN_FUNCTION(F_ActionLinearStep) {
    if (self == nullptr) return;
    // The fourth argument is taken as a boolean here but tested as an integer greater than 0 in
    // the potential step.
    self->MpLinearStep(kTargetAll, DVGB(args, 3), OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)),
                       DVGF(args, 2));
}
BUILTIN_FUNCTION(F_ActionPotentialStep) {
    if (self == nullptr) return;
    self->MpPotentialStep(kTargetAll, DVGI32(args, 3) > 0, OffsetX(self, DVGF(args, 0)),
                          OffsetY(self, DVGF(args, 1)), DVGF(args, 2));
}

// ---- Instances and sprites ----

BUILTIN_FUNCTION(F_ActionKillObject) {
    // The DestroyPerformed flag is set before the events run, so a Destroy or CleanUp event that
    // triggers this action again for the same instance does nothing.
    if (self == nullptr || (self->flags & InstanceFlag::DestroyPerformed) != 0) return;
    self->flags |= InstanceFlag::DestroyPerformed;
    Event_PerformInstance(self, self, EventType::Destroy, 0);
    Event_PerformInstance(self, self, EventType::CleanUp, 0);
    // The events may already have deleted the instance, so it is only marked when the Deleted flag
    // is still clear.
    if ((self->flags & InstanceFlag::Deleted) == 0) Instance_MarkDeleted(self);
}

// Creates an instance as instance_create does, with speed and direction set
// before its Pre-Create and Create events when asked.
CInstance* CreateAt(int32_t objectIndex, float x, float y, const float* speedAndDirection) {
    const InstanceRoomHooks& hooks = Instance_RoomHooks();
    // Without a room's add hook, or when the add fails, nothing is created and null is returned.
    if (hooks.add == nullptr) return nullptr;
    CInstance* i = hooks.add(objectIndex, x, y);
    if (i == nullptr) return nullptr;
    // Speed is set before direction, and both before the PreCreate and Create events, so those
    // events see the motion.
    if (speedAndDirection != nullptr) {
        i->SetSpeed(speedAndDirection[0]);
        i->SetDirection(speedAndDirection[1]);
    }
    Event_PerformInstance(i, i, EventType::PreCreate, 0);
    Event_PerformInstance(i, i, EventType::Create, 0);
    // Created is set only after both events have run.
    i->flags |= InstanceFlag::Created;
    return i;
}

// Reports a missing object with its index in the message and returns false so the caller skips
// creation.
bool ObjectOrReport(int32_t objectIndex) {
    if (Object_Exists(objectIndex)) return true;
    char message[256];
    std::snprintf(message, sizeof message, "Creating instance for non-existing object: %d", objectIndex);
    Report(message);
    return false;
}

BUILTIN_FUNCTION(F_ActionCreateObject) {
    const int32_t o = DVGI32(args, 0);
    if (!ObjectOrReport(o)) return;
    // Unlike the motion variant, the new instance gets no speed or direction.
    CreateAt(o, OffsetX(self, DVGF(args, 1)), OffsetY(self, DVGF(args, 2)), nullptr);
}
BUILTIN_FUNCTION(F_ActionCreateObjectMotion) {
    const int32_t o = DVGI32(args, 0);
    if (!ObjectOrReport(o)) return;
    // Speed comes from argument 3 and direction from argument 4, the order CreateAt applies them
    // in.
    const float motion[2] = {DVGF(args, 3), DVGF(args, 4)};
    CreateAt(o, OffsetX(self, DVGF(args, 1)), OffsetY(self, DVGF(args, 2)), motion);
}
BUILTIN_FUNCTION(F_ActionCreateObjectRandom) {
    const int32_t objects[4] = {DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2), DVGI32(args, 3)};
    bool any = false;
    // The draw loop below ends only when an entry exists, so the action returns early when none of
    // the four objects does.
    for (int32_t o : objects) any = any || Object_Exists(o);
    if (!any) return;
    int32_t k;
    do {
        k = Random_Int(4);
    } while (k < 0 || k > 3 || !Object_Exists(objects[k]));
    CreateAt(objects[k], OffsetX(self, DVGF(args, 4)), OffsetY(self, DVGF(args, 5)), nullptr);
}
BUILTIN_FUNCTION(F_ActionChangeObject) {
    if (self != nullptr) Instance_Change(self, DVGI32(args, 0), DVGB(args, 1));
}
BUILTIN_FUNCTION(F_ActionKillPosition) {
    // Runs even without self; OffsetX and OffsetY then leave the position unchanged.
    Instance_DestroyAtPosition(OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)));
}
BUILTIN_FUNCTION(F_ActionSetSprite) {
    if (self == nullptr) return;
    Instance_SetSpriteChecked(self, DVGI32(args, 0));
    const float scale = DVGF(args, 1);
    // A scale of 0 or less leaves both image scales as they were; a positive one sets both to the
    // same value.
    if (scale > 0.0f) {
        self->SetImageXScale(scale);
        self->SetImageYScale(scale);
    }
}
BUILTIN_FUNCTION(F_ActionSpriteSet) {
    if (self == nullptr) return;
    Instance_SetSpriteChecked(self, DVGI32(args, 0));
    const float subimage = DVGF(args, 1);
    // A negative subimage keeps the current image index, while the image speed is always set.
    if (subimage >= 0.0f) self->imageIndex = subimage;
    self->imageSpeed = DVGF(args, 2);
}
BUILTIN_FUNCTION(F_ActionSpriteTransform) {
    if (self == nullptr) return;
    const float xs = DVGF(args, 0), ys = DVGF(args, 1);
    self->SetImageXScale(xs);
    self->SetImageYScale(ys);
    self->SetImageAngle(DVGF(args, 2));
    const int32_t mirror = DVGI32(args, 3);
    // The scales are set first and then negated by the mirror value: 1 mirrors x, 2 mirrors y, 3
    // both, e.g. xs = 2 with mirror 1 leaves x scale -2.
    if (mirror == 1 || mirror == 3) self->SetImageXScale(-xs);
    if (mirror == 2 || mirror == 3) self->SetImageYScale(-ys);
}
BUILTIN_FUNCTION(F_ActionSpriteColor) {
    if (self == nullptr) return;
    self->imageBlend = DVGU32(args, 0);
    // UpdateSimpleDraw is called after each change, so it runs once with the new blend and once
    // with the new alpha.
    self->UpdateSimpleDraw();
    self->imageAlpha = DVGF(args, 1);
    self->UpdateSimpleDraw();
}

// ---- Sound, rooms, timing and timelines ----

BUILTIN_FUNCTION(F_ActionSound) { Audio_PlaySimpleSound(DVGI32(args, 0), DVGB(args, 1) ? 1 : 0, 1.0f); }
BUILTIN_FUNCTION(F_ActionEndSound) { Audio_StopSound(DVGI32(args, 0)); }
// The result is 1.0 while the sound plays and 0.0 otherwise.
BUILTIN_FUNCTION(F_ActionIfSound) { result.setReal(Audio_IsPlaying(DVGI32(args, 0)) ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_ActionAnotherRoom) { Runner().roomGoto(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_ActionCurrentRoom) { Runner().roomRestart(); }
BUILTIN_FUNCTION(F_ActionPreviousRoom) { Runner().roomGotoPrevious(); }
BUILTIN_FUNCTION(F_ActionNextRoom) { Runner().roomGotoNext(); }
// True unless the current room index equals Room_First(); the next-room test compares with
// Room_Last() the same way.
BUILTIN_FUNCTION(F_ActionIfPreviousRoom) { result.setReal(Room_CurrentIndex != Room_First() ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_ActionIfNextRoom) { result.setReal(Room_CurrentIndex != Room_Last() ? 1.0 : 0.0); }
BUILTIN_FUNCTION(F_ActionSetAlarm) {
    if (self == nullptr) return;
    const int32_t alarm = DVGI32(args, 1);
    int32_t steps = DVGI32(args, 0);
    // Only alarm indices 0 to 11 are accepted; others leave the alarm untouched.
    if (alarm < 0 || alarm > 11) return;
    // Relative mode adds the alarm's current value only when it is non-negative, e.g. 30 steps on
    // an alarm at 10 gives 40, on an alarm at -1 just 30.
    if (Relative() && self->GetAlarm(alarm) >= 0) steps += self->GetAlarm(alarm);
    self->SetAlarm(alarm, steps);
}
BUILTIN_FUNCTION(F_ActionSleep) {
    // With the second argument set, a frame is shown before the pause: the room is drawn and the
    // frame ended, swapped and restarted in that order.
    if (DVGB(args, 1)) {
        // Mended: the redraw went to a builtin that exists nowhere, so a
        // sleep with redraw showed nothing. The room is drawn and the frame
        // ended, shown and started again.
        DrawRoom();
        End_Frame(true);
        Window_SwapBuffers();
        Start_Frame();
    }
    // The first argument is multiplied by 1000 and rounded, e.g. 1.5 becomes 1500.
    Timing_Sleep(std::llrint(DVGR(args, 0) * 1000.0));
}
BUILTIN_FUNCTION(F_ActionSetTimeline) {
    InstancePathTimeline* block = self != nullptr ? self->PathTimeline() : nullptr;
    if (block == nullptr) return;
    block->timelineIndex = DVGI32(args, 0);
    block->timelinePosition = DVGF(args, 1);
    // Setting a timeline also starts it running.
    self->flags |= InstanceFlag::TimelineRunning;
}
BUILTIN_FUNCTION(F_ActionSetTimelinePosition) {
    if (self == nullptr) return;
    // The current position is read before PathTimeline() is called, giving -1 when the instance
    // had no block then.
    const float current = self->pathTimeline != nullptr ? self->pathTimeline->timelinePosition : -1.0f;
    InstancePathTimeline* block = self->PathTimeline();
    if (block != nullptr) block->timelinePosition = DVGF(args, 0) + (Relative() ? current : 0.0f);
}
BUILTIN_FUNCTION(F_ActionSetTimelineSpeed) {
    if (self == nullptr) return;
    // Same order as the position: the current speed is read first, -1 when there was no block.
    const float current = self->pathTimeline != nullptr ? self->pathTimeline->timelineSpeed : -1.0f;
    InstancePathTimeline* block = self->PathTimeline();
    if (block != nullptr) block->timelineSpeed = DVGF(args, 0) + (Relative() ? current : 0.0f);
}
BUILTIN_FUNCTION(F_ActionTimelineSet) {
    InstancePathTimeline* block = self != nullptr ? self->PathTimeline() : nullptr;
    if (block == nullptr) return;
    block->timelineIndex = DVGI32(args, 0);
    block->timelinePosition = DVGF(args, 1);
    // Argument 2 equal to 0 runs the timeline and any other value stops it; argument 3 equal to 1
    // makes it loop and any other value clears looping.
    if (DVGI32(args, 2) == 0) {
        self->flags |= InstanceFlag::TimelineRunning;
    } else {
        self->flags &= ~InstanceFlag::TimelineRunning;
    }
    if (DVGI32(args, 3) == 1) {
        self->flags |= InstanceFlag::TimelineLoops;
    } else {
        self->flags &= ~InstanceFlag::TimelineLoops;
    }
}
BUILTIN_FUNCTION(F_ActionTimelineStart) {
    if (self != nullptr) self->flags |= InstanceFlag::TimelineRunning;
}
BUILTIN_FUNCTION(F_ActionTimelinePause) {
    if (self != nullptr) self->flags &= ~InstanceFlag::TimelineRunning;
}
BUILTIN_FUNCTION(F_ActionTimelineStop) {
    InstancePathTimeline* block = self != nullptr ? self->PathTimeline() : nullptr;
    if (block == nullptr) return;
    // Stopping rewinds to position 0 and clears the running flag, while pausing only clears the
    // flag.
    block->timelinePosition = 0.0f;
    self->flags &= ~InstanceFlag::TimelineRunning;
}

// ---- Messages, the game and resources ----

BUILTIN_FUNCTION(F_ActionMessage) {
    char* text = HashText(&args[0], 64);
    // An empty string is shown when the text could not be built.
    ShowMessage(text != nullptr ? text : "");
    MM_FREE(text);
    // Input is cleared after the modal message, so keys and clicks made during it do not reach the
    // game.
    IO_Clear();
}
BUILTIN_FUNCTION(F_ActionShowInfo) { IO_Clear(); }
BUILTIN_FUNCTION(F_ActionShowVideo) {
    const bool full = DVGB(args, 1);
    // Full screen and main splash are set to opposite values of the same argument.
    Runner().splashSetFullscreen(full);
    Runner().splashSetMain(!full);
    IO_Clear();
}
BUILTIN_FUNCTION(F_ActionEndGame) { Runner().gameEnd(); }
BUILTIN_FUNCTION(F_ActionRestartGame) { Runner().gameRestart(); }
// A non-string argument reaches the hook as null.
BUILTIN_FUNCTION(F_ActionSaveGame) { Runner().gameSave(StringOrNull(argc, args, 0)); }
BUILTIN_FUNCTION(F_ActionLoadGame) { Runner().gameLoad(StringOrNull(argc, args, 0)); }
// The two refusals every replace action shares.
bool CanReplace(bool exists, ScriptValue* args) {
    // Existence is checked before the file, so a missing resource is reported even when the file
    // is also missing.
    if (!exists) {
        Report("Trying to replace non-existing resource.");
        return false;
    }
    if (!File_Exists(DVGS(args, 1))) {
        Report("File does not exist.");
        return false;
    }
    return true;
}

// Mended (the three replace actions): they handed sprite_replace,
// sound_replace and background_replace only their first arguments, so the
// flags and origin those read came from uninitialised values. Each resource
// is now loaded again with the settings it holds.
BUILTIN_FUNCTION(F_ActionReplaceSprite) {
    // The sprite is loaded again from the file with the image count from argument 2 and every
    // other setting copied from the current sprite.
    const int32_t index = DVGI32(args, 0);
    if (!CanReplace(Sprite_Exists(index), args)) return;
    const CSprite* s = Sprite_Get(index);
    Sprite_Replace(index, DVGS(args, 1), DVGI32(args, 2), s->precise, s->transparent, s->smooth, s->preload, s->xOrigin,
                   s->yOrigin);
}
BUILTIN_FUNCTION(F_ActionReplaceSound) {
    const int32_t index = DVGI32(args, 0);
    if (!CanReplace(Audio_Exists(index), args)) return;
    // The legacy sound resources only: with the audio engine in use
    // sound_replace does nothing either.
    const CSoundResource* sound = g_Audio.useNewAudio ? nullptr : Sound_Get(index);
    if (sound != nullptr) Sound_Replace(index, DVGS(args, 1), sound->kind, sound->preload);
}
BUILTIN_FUNCTION(F_ActionReplaceBackground) {
    const int32_t index = DVGI32(args, 0);
    if (!CanReplace(Background_Exists(index), args)) return;
    const CBackground* b = Background_Get(index);
    // Transparency, smoothing and preload are carried over from the current background.
    Background_Replace(index, DVGS(args, 1), b->transparent, b->smooth, b->preload);
}

// ---- Tests ----

BUILTIN_FUNCTION(F_ActionIf) { ScriptValue_Copy(&result, &args[0]); }
bool PlaceEmpty(CInstance* self, ScriptValue* args) {
    if (self == nullptr) return false;
    const float x = OffsetX(self, DVGF(args, 0)), y = OffsetY(self, DVGF(args, 1));
    // A nonzero third argument checks with PlaceEmpty against -3; zero checks with PlaceFree.
    return DVGI32(args, 2) != 0 ? self->PlaceEmpty(-3, x, y) : self->PlaceFree(x, y);
}
BUILTIN_FUNCTION(F_ActionIfEmpty) { result.setReal(PlaceEmpty(self, args) ? 1.0 : 0.0); }
// The collision test is the exact opposite of the empty test, including the 0.0 result when self
// is null.
BUILTIN_FUNCTION(F_ActionIfCollision) { result.setReal(PlaceEmpty(self, args) ? 0.0 : 1.0); }
BUILTIN_FUNCTION(F_ActionIfObject) {
    result.setReal(self != nullptr && self->PlaceMeeting(DVGI32(args, 0), OffsetX(self, DVGF(args, 1)),
                                                         OffsetY(self, DVGF(args, 2)))
                       ? 1.0
                       : 0.0);
}
// Operation 1 tests less-than, 2 greater-than, and every other value equality.
double Compare(double n, double value, int32_t operation) {
    if (operation == 1) return n < value ? 1.0 : 0.0;
    if (operation == 2) return n > value ? 1.0 : 0.0;
    return n == value ? 1.0 : 0.0;
}
BUILTIN_FUNCTION(F_ActionIfNumber) {
    // The number of instances of the object is compared with the count, e.g. 3 instances with
    // count 3 and operation 0 gives 1.0.
    result.setReal(Compare(Instance_Count(DVGI32(args, 0)), DVGI32(args, 1), DVGI32(args, 2)));
}
BUILTIN_FUNCTION(F_ActionIfQuestion) {
    char* text = HashText(&args[0], 64);
    const int32_t answer = Dialog_Question(Window_GetCaption(), text != nullptr ? text : "");
    MM_FREE(text);
    result.setReal(answer != 0 ? 1.0 : 0.0);
    IO_Clear();
}
BUILTIN_FUNCTION(F_ActionIfDice) {
    const double sides = DVGR(args, 0);
    // Two sides or fewer always succeed.
    if (sides <= 1.0) {
        result.setReal(1.0);
        return;
    }
    // The side count is scaled by 1000 before the draw, e.g. 6 sides draws from Random_Int(6000)
    // and succeeds when the draw is at most 1000.
    const int32_t r = Random_Int(static_cast<int32_t>(std::lrint(sides * 1000.0)));
    result.setReal(r <= 1000 ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_ActionIfMouse) {
    const int32_t button = DVGI32(args, 0);
    // Buttons 1 to 3 succeed when held or just pressed; any other value succeeds only when no
    // button at all is held.
    if (button >= 1 && button <= 3) {
        const bool down = IO_MouseButtonDown(button, 0) || IO_MouseButtonPressed(button, 0);
        result.setReal(down ? 1.0 : 0.0);
    } else {
        bool any = false;
        for (int b = 1; b <= IO_MOUSE_BUTTONS; ++b) any = any || IO_MouseButtonDown(b, 0);
        result.setReal(any ? 0.0 : 1.0);
    }
}
BUILTIN_FUNCTION(F_ActionIfAligned) {
    if (self == nullptr) return;
    const double hsnap = DVGR(args, 0), vsnap = DVGR(args, 1);
    const double x = self->x, y = self->y;
    // Each axis is checked only when its snap is positive, e.g. x = 64 with hsnap 32 is aligned,
    // while x = 65 is off by 1 and fails.
    if (hsnap > 0.0 && std::fabs(x - std::lrint(x / hsnap) * hsnap) >= 0.001) {
        result.setReal(0.0);
        return;
    }
    if (vsnap > 0.0 && std::fabs(y - std::lrint(y / vsnap) * vsnap) >= 0.001) {
        result.setReal(0.0);
        return;
    }
    result.setReal(1.0);
}
BUILTIN_FUNCTION(F_ActionIfVariable) {
    // The third argument picks the test: 1 less, 2 greater, 3 at most, 4 at least, and any other
    // value equality.
    const int32_t c = ScriptValue_Compare(&args[0], &args[1], false, DsPrecision_Get());
    bool answer;
    switch (DVGI32(args, 2)) {
        case 1: answer = c < 0; break;
        case 2: answer = c > 0; break;
        case 3: answer = c <= 0; break;
        case 4: answer = c >= 0; break;
        default: answer = c == 0; break;
    }
    result.setReal(answer ? 1.0 : 0.0);
}
BUILTIN_FUNCTION(F_ActionExecuteScript) {
    ScriptValue values[5];
    // Arguments 1 to 5 are copied into five values; any missing ones stay undefined, so the script
    // always gets exactly five.
    for (int i = 0; i < 5; ++i) {
        values[i].setUndefined();
        if (i + 1 < argc) ScriptValue_Copy(&values[i], &args[i + 1]);
    }
    // The error flag is cleared so that an error reported here comes from this script only;
    // afterwards it is set again if it was set before.
    const bool saved = Error_State().happened;
    Error_SetHappened(false);
    ScriptArguments arguments{5, values};
    Script_Execute(DVGI32(args, 0), self, other, 5, &result, &arguments);
    if (Error_State().happened && Error_State().lastText != nullptr && Error_State().lastText->text != nullptr) {
        Report(Error_State().lastText->text);
    }
    Error_SetHappened(Error_State().happened || saved);
    // The copied values are freed after the script, so the script must not keep them.
    for (ScriptValue& v : values) ScriptValue_Free(&v);
}
BUILTIN_FUNCTION(F_ActionInherited) {
    if (self != nullptr) Event_Inherited(self, other);
}

// ---- Score, lives, health and the caption ----

BUILTIN_FUNCTION(F_ActionSetScore) {
    const int32_t value = DVGI32(args, 0);
    // In relative mode the current score is added, e.g. 10 relative to a score of 90 writes 100.
    Write(Runner().setScore, Relative() ? value + Read(Runner().getScore) : value);
}
BUILTIN_FUNCTION(F_ActionIfScore) { result.setReal(Compare(Read(Runner().getScore), DVGR(args, 0), DVGI32(args, 1))); }
void DrawCounter(CInstance* self, ScriptValue* args, BuiltinVariableGetter counter) {
    char* text = HashText(&args[2], 64);
    char number[16];
    // The counter is truncated to an integer and joined after the caption, e.g. "Score: " and 150
    // draw "Score: 150".
    std::snprintf(number, sizeof number, "%d", static_cast<int32_t>(Read(counter)));
    const size_t length = (text != nullptr ? std::strlen(text) : 0) + std::strlen(number);
    char* joined = static_cast<char*>(MM_ALLOC_CLEAR(length + 1));
    if (joined != nullptr) {
        // A missing caption joins as empty; if the joined block cannot be allocated nothing is
        // drawn, but both blocks are still freed.
        std::snprintf(joined, length + 1, "%s%s", text != nullptr ? text : "", number);
        Text_Draw(joined, -1.0f, -1.0f, OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)));
    }
    MM_FREE(joined);
    MM_FREE(text);
}
BUILTIN_FUNCTION(F_ActionDrawScore) { DrawCounter(self, args, Runner().getScore); }
BUILTIN_FUNCTION(F_ActionHighscoreShow) {
    // The table is drawn in a 200 by 200 box centred on the room, e.g. a 640 by 480 room gives
    // (220, 140) to (420, 340).
    const int32_t w = RoomWidth() >> 1;
    const int32_t h = RoomHeight() >> 1;
    Runner().highscoreDraw(w - 100, h - 100, w + 100, h + 100);
}
BUILTIN_FUNCTION(F_ActionHighscoreClear) { Runner().highscoreClear(); }
BUILTIN_FUNCTION(F_ActionSetLife) {
    const int32_t value = DVGI32(args, 0);
    Write(Runner().setLives, Relative() ? value + Read(Runner().getLives) : value);
}
BUILTIN_FUNCTION(F_ActionIfLife) { result.setReal(Compare(Read(Runner().getLives), DVGI32(args, 0), DVGI32(args, 1))); }
BUILTIN_FUNCTION(F_ActionDrawLife) { DrawCounter(self, args, Runner().getLives); }
BUILTIN_FUNCTION(F_ActionDrawLifeImages) {
    const int32_t sprite = DVGI32(args, 2);
    const CSprite* s = Sprite_Get(sprite);
    const int32_t lives = static_cast<int32_t>(Read(Runner().getLives));
    // A missing sprite or zero or fewer lives draws nothing.
    if (s == nullptr || lives <= 0) return;
    const float x = OffsetX(self, DVGF(args, 0)), y = OffsetY(self, DVGF(args, 1));
    // The images are placed side by side, each one sprite width to the right of the previous one.
    for (int32_t i = 0; i < lives; ++i) SpriteDrawSimple(s, 0, x + static_cast<float>(i) * s->width, y);
}
BUILTIN_FUNCTION(F_ActionSetHealth) {
    const double value = DVGR(args, 0);
    Write(Runner().setHealth, Relative() ? value + Read(Runner().getHealth) : value);
}
BUILTIN_FUNCTION(F_ActionIfHealth) {
    result.setReal(Compare(Read(Runner().getHealth), DVGR(args, 0), DVGI32(args, 1)));
}
BUILTIN_FUNCTION(F_ActionDrawHealth) {
    const int32_t back = DVGI32(args, 4), bar = DVGI32(args, 5);
    uint32_t colours[3];
    // The bar argument picks the three bar colours and argument 4 the back colour; argument 4 is
    // also passed as the boolean.
    Action_HealthBarColours(bar, colours);
    Draw_Healthbar(Action_HealthBackColour(back), colours[0], colours[1], colours[2], 0, DVGB(args, 4),
                   OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)), OffsetX(self, DVGF(args, 2)),
                   OffsetY(self, DVGF(args, 3)), static_cast<float>(Read(Runner().getHealth)), true);
}
BUILTIN_FUNCTION(F_ActionSetCaption) {
    const ActionRunnerHooks& runner = Runner();
    // Even slots are booleans written as 1 or 0 through Write, odd slots get the argument value
    // unchanged; at most six are set, and only as many as were passed.
    for (int i = 0; i < 6 && i < argc; ++i) {
        if ((i & 1) == 0) {
            Write(runner.setCaption[i], DVGB(args, i) ? 1.0 : 0.0);
        } else {
            runner.setCaption[i](nullptr, 0, &args[i]);
        }
    }
}

// ---- Particles ----

int32_t g_system = -1;
// Particle type ids by slot; a negative entry means no type yet and makes TypeSlot create one.
int32_t g_types[kActionParticleSlots] = {};
// Particle emitter ids by slot; a negative entry means no emitter in that slot.
int32_t g_emitters[kActionParticleSlots] = {};

bool SlotOk(int32_t slot) { return slot >= 0 && slot < kActionParticleSlots; }
int32_t System() {
    // The shared system is created on first use, so every particle action may run before
    // action_partsyst_create.
    if (g_system < 0) g_system = ParticleSystem_Create(-1, true);
    return g_system;
}
// The type in a slot, made when the slot holds a negative number; -1 for a
// slot outside the table.
int32_t TypeSlot(int32_t slot) {
    if (!SlotOk(slot)) return -1;
    if (g_types[slot] < 0) g_types[slot] = ParticleType_Create();
    return g_types[slot];
}
// Unlike TypeSlot this never creates a type, so an empty or out-of-range slot gives a negative id.
int32_t HeldType(int32_t slot) { return SlotOk(slot) ? g_types[slot] : -1; }

BUILTIN_FUNCTION(F_ActionPartsystCreate) {
    System();
    // The system is cleared and both slot tables are set to -1, so types and emitters are made
    // again on their next use.
    ParticleSystem_Clear(g_system);
    ParticleSystem_SetDepth(g_system, DVGF(args, 0));
    for (int i = 0; i < kActionParticleSlots; ++i) g_types[i] = g_emitters[i] = -1;
}
BUILTIN_FUNCTION(F_ActionPartsystDestroy) {
    if (g_system >= 0) ParticleSystem_Destroy(g_system);
    // The id is reset even when no system existed, so the next particle action creates a fresh
    // one.
    g_system = -1;
}
BUILTIN_FUNCTION(F_ActionPartsystClear) {
    // Without a system there is nothing to clear and none is created.
    if (g_system >= 0) Particles_Clear(g_system);
}
BUILTIN_FUNCTION(F_ActionParttypeCreateOld) {
    System();
    const int32_t slot = DVGI32(args, 0);
    if (!SlotOk(slot)) return;
    const int32_t t = TypeSlot(slot);
    ParticleType_SetShape(t, DVGI32(args, 1));
    // Only the first two size values come from the arguments; the other two are 0.
    ParticleType_SetSize(t, DVGF(args, 2), DVGF(args, 3), 0.0f, 0.0f);
    ParticleType_SetColor2(t, DVGU32(args, 4), DVGU32(args, 5));
}
BUILTIN_FUNCTION(F_ActionParttypeCreate) {
    System();
    const int32_t slot = DVGI32(args, 0);
    if (!SlotOk(slot)) return;
    const int32_t t = TypeSlot(slot);
    ParticleType_SetShape(t, DVGI32(args, 1));
    // The sprite is set with the three flags true, false, false.
    ParticleType_SetSprite(t, DVGI32(args, 2), true, false, false);
    ParticleType_SetSize(t, DVGF(args, 3), DVGF(args, 4), DVGF(args, 5), 0.0f);
}
BUILTIN_FUNCTION(F_ActionParttypeColor) {
    System();
    const int32_t slot = DVGI32(args, 0);
    if (!SlotOk(slot)) return;
    const int32_t t = TypeSlot(slot);
    // A nonzero second argument uses ParticleType_SetColor2, zero the colour mix, both with the
    // same two colours; alpha is set in either case.
    if (DVGI32(args, 1) != 0) {
        ParticleType_SetColor2(t, DVGU32(args, 2), DVGU32(args, 3));
    } else {
        ParticleType_SetColorMix(t, DVGU32(args, 2), DVGU32(args, 3));
    }
    ParticleType_SetAlpha2(t, DVGF(args, 4), DVGF(args, 5));
}
BUILTIN_FUNCTION(F_ActionParttypeLife) {
    System();
    const int32_t slot = DVGI32(args, 0);
    if (SlotOk(slot)) ParticleType_SetLife(TypeSlot(slot), DVGI32(args, 1), DVGI32(args, 2));
}
BUILTIN_FUNCTION(F_ActionParttypeSpeed) {
    System();
    const int32_t slot = DVGI32(args, 0);
    if (!SlotOk(slot)) return;
    const int32_t t = TypeSlot(slot);
    // Argument 5 is negated before being passed as the third speed value; the direction takes
    // arguments 3 and 4 with zeros for the rest.
    ParticleType_SetSpeed(t, DVGF(args, 1), DVGF(args, 2), -DVGF(args, 5), 0.0f);
    ParticleType_SetDirection(t, DVGF(args, 3), DVGF(args, 4), 0.0f, 0.0f);
}
BUILTIN_FUNCTION(F_ActionParttypeGravity) {
    System();
    const int32_t slot = DVGI32(args, 0);
    if (SlotOk(slot)) ParticleType_SetGravity(TypeSlot(slot), DVGF(args, 1), DVGF(args, 2));
}
BUILTIN_FUNCTION(F_ActionParttypeSecondary) {
    System();
    const int32_t slot = DVGI32(args, 0);
    if (!SlotOk(slot)) return;
    const int32_t t = TypeSlot(slot);
    // The step and death types are looked up with HeldType, so naming an empty slot passes a
    // negative id rather than creating a type.
    ParticleType_SetStep(t, DVGI32(args, 2), HeldType(DVGI32(args, 1)));
    ParticleType_SetDeath(t, DVGI32(args, 4), HeldType(DVGI32(args, 3)));
}
BUILTIN_FUNCTION(F_ActionPartemitCreate) {
    const int32_t system = System();
    const int32_t slot = DVGI32(args, 0);
    if (!SlotOk(slot)) return;
    // An emitter is created only once per slot; later calls only reshape its region.
    if (g_emitters[slot] < 0) g_emitters[slot] = ParticleEmitter_Create(system);
    ParticleEmitter_Region(system, g_emitters[slot], DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                           DVGI32(args, 1), 0);
}
BUILTIN_FUNCTION(F_ActionPartemitDestroy) {
    const int32_t system = System();
    const int32_t slot = DVGI32(args, 0);
    // Only an existing emitter in a valid slot is destroyed.
    if (SlotOk(slot) && g_emitters[slot] >= 0) ParticleEmitter_Destroy(system, g_emitters[slot]);
}
void Emit(ScriptValue* args, bool burst) {
    const int32_t system = System();
    const int32_t slot = DVGI32(args, 0);
    // A slot outside the table is an emitter that was never created.
    if (!SlotOk(slot) || g_emitters[slot] < 0) {
        Report("The particle emitter must first be created.");
        return;
    }
    const int32_t typeSlot = DVGI32(args, 1);
    // A type slot outside the table is ignored silently, while an empty type slot gets a new type.
    if (!SlotOk(typeSlot)) return;
    const int32_t type = TypeSlot(typeSlot);
    if (burst) {
        ParticleEmitter_Burst(system, g_emitters[slot], type, DVGI32(args, 2));
    } else {
        ParticleEmitter_Stream(system, g_emitters[slot], type, DVGI32(args, 2));
    }
}
BUILTIN_FUNCTION(F_ActionPartemitBurst) { Emit(args, true); }
BUILTIN_FUNCTION(F_ActionPartemitStream) { Emit(args, false); }

// ---- CD ----

BUILTIN_FUNCTION(F_ActionCdPlay) {
    // Both arguments are read but their values are not used.
    DVGI32(args, 0);
    DVGI32(args, 1);
}
BUILTIN_FUNCTION(F_ActionNothing) {}
// The other CD queries answer fixed values: present is always 1.0, playing always 0.0.
BUILTIN_FUNCTION(F_ActionCdPresent) { result.setReal(1.0); }
BUILTIN_FUNCTION(F_ActionCdPlaying) { result.setReal(0.0); }

// ---- Drawing ----

BUILTIN_FUNCTION(F_ActionDrawSprite) {
    const int32_t sprite = DVGI32(args, 0);
    const CSprite* s = Sprite_Get(sprite);
    if (s == nullptr) {
        Report("Trying to draw a non-existing sprite.");
        return;
    }
    float subimage = DVGF(args, 3);
    // A negative subimage takes the instance's current image index, truncated; without self it
    // stays negative.
    if (subimage < 0.0f && self != nullptr) subimage = static_cast<float>(Real_TruncToInt32(self->GetImageIndex()));
    // Checked: a NaN or huge subimage was cast as it was (undefined).
    SpriteDrawSimple(s, Real_TruncToInt32(subimage), OffsetX(self, DVGF(args, 1)), OffsetY(self, DVGF(args, 2)));
}
BUILTIN_FUNCTION(F_ActionDrawBackground) {
    const CBackground* b = Background_Get(DVGI32(args, 0));
    if (b == nullptr) {
        Report("Trying to draw a non-existing background.");
        return;
    }
    const float x = OffsetX(self, DVGF(args, 1)), y = OffsetY(self, DVGF(args, 2));
    // A positive fourth argument tiles the background over the room's size; otherwise it is drawn
    // once at the position.
    if (DVGI32(args, 3) > 0) {
        b->DrawTiled(true, true, 0xFFFFFF, x, y, 1.0f, 1.0f, 0.0f, 0.0f, static_cast<float>(RoomWidth()),
                     static_cast<float>(RoomHeight()), 1.0f);
    } else {
        b->Draw(x, y);
    }
}
BUILTIN_FUNCTION(F_ActionDrawVariable) {
    char* text = nullptr;
    int32_t capacity = 0;
    // The capacity starts at 0, so ScriptValue_AppendText supplies the block, which is freed after
    // drawing.
    ScriptValue_AppendText(&text, &capacity, &args[0]);
    Text_Draw(text != nullptr ? text : "", -1.0f, -1.0f, OffsetX(self, DVGF(args, 1)), OffsetY(self, DVGF(args, 2)));
    MM_FREE(text);
}
BUILTIN_FUNCTION(F_ActionDrawText) {
    char* text = HashText(&args[0], 64);
    Text_Draw(text != nullptr ? text : "", -1.0f, -1.0f, OffsetX(self, DVGF(args, 1)), OffsetY(self, DVGF(args, 2)));
    MM_FREE(text);
}
BUILTIN_FUNCTION(F_ActionDrawTextTransformed) {
    // Unlike the other text actions, '#' is not turned into line breaks here.
    char* text = ScriptValue_ToStringSized(&args[0], 1024);
    Text_DrawTransformed(text, -1, -1, OffsetX(self, DVGF(args, 1)), OffsetY(self, DVGF(args, 2)), DVGF(args, 3),
                         DVGF(args, 4), DVGF(args, 5));
    MM_FREE(text);
}
BUILTIN_FUNCTION(F_ActionDrawRectangle) {
    // The fifth argument greater than 0 selects the first mode of Draw_Rectangle.
    Draw_Rectangle(DVGI32(args, 4) > 0, OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)),
                   OffsetX(self, DVGF(args, 2)), OffsetY(self, DVGF(args, 3)));
}
BUILTIN_FUNCTION(F_ActionDrawGradientHor) {
    const uint32_t c1 = DVGU32(args, 4), c2 = DVGU32(args, 5);
    // The two colours are passed in the order c1, c2, c2, c1; the vertical gradient below uses c1,
    // c1, c2, c2.
    Draw_RectangleColour(c1, c2, c2, c1, false, OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)),
                         OffsetX(self, DVGF(args, 2)), OffsetY(self, DVGF(args, 3)));
}
BUILTIN_FUNCTION(F_ActionDrawGradientVert) {
    const uint32_t c1 = DVGU32(args, 4), c2 = DVGU32(args, 5);
    Draw_RectangleColour(c1, c1, c2, c2, false, OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)),
                         OffsetX(self, DVGF(args, 2)), OffsetY(self, DVGF(args, 3)));
}
BUILTIN_FUNCTION(F_ActionDrawEllipse) {
    Draw_Ellipse(DVGB(args, 4), OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)),
                 OffsetX(self, DVGF(args, 2)), OffsetY(self, DVGF(args, 3)));
}
BUILTIN_FUNCTION(F_ActionDrawEllipseGradient) {
    Draw_EllipseColour(DVGU32(args, 4), DVGU32(args, 5), false, OffsetX(self, DVGF(args, 0)),
                       OffsetY(self, DVGF(args, 1)), OffsetX(self, DVGF(args, 2)), OffsetY(self, DVGF(args, 3)));
}
BUILTIN_FUNCTION(F_ActionDrawLine) {
    Draw_Line(OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)), OffsetX(self, DVGF(args, 2)),
              OffsetY(self, DVGF(args, 3)));
}
BUILTIN_FUNCTION(F_ActionDrawArrow) {
    Draw_Arrow(OffsetX(self, DVGF(args, 0)), OffsetY(self, DVGF(args, 1)), OffsetX(self, DVGF(args, 2)),
               OffsetY(self, DVGF(args, 3)), DVGF(args, 4));
}

// ---- Settings ----

BUILTIN_FUNCTION(F_ActionColor) { Draw_SetColour(DVGU32(args, 0)); }
BUILTIN_FUNCTION(F_ActionFont) {
    Text_SetFont(DVGI32(args, 0));
    Text_SetHAlign(DVGI32(args, 1));
}
BUILTIN_FUNCTION(F_ActionFullscreen) {
    const int32_t kind = DVGI32(args, 0);
    bool full;
    // Kind 1 leaves full screen, 2 enters it, and any other value toggles the current state.
    if (kind == 1) {
        full = false;
    } else if (kind == 2) {
        full = true;
    } else {
        full = !Window_GetFullscreen();
    }
    Window_SetFullscreen(full);
}
BUILTIN_FUNCTION(F_ActionSetCursor) {
    // The sprite is written through the runner, and the system cursor gets 0 when the second
    // argument is positive, -1 otherwise.
    const bool show = DVGR(args, 1) > 0.0;
    Write(Runner().setCursorSprite, DVGI32(args, 0));
    Window_SetCursor(show ? 0 : -1);
}
// No page is opened; the failure is always reported.
BUILTIN_FUNCTION(F_ActionWebpage) { Report("Failed to open the webpage."); }
BUILTIN_FUNCTION(F_ActionSnapshot) { Screen_Save(argc > 0 ? DVGS(args, 0) : nullptr); }
BUILTIN_FUNCTION(F_ActionEffect) {
    Effect_Create(DVGB(args, 5), DVGI32(args, 0), OffsetX(self, DVGF(args, 1)), OffsetY(self, DVGF(args, 2)),
                  DVGI32(args, 3), DVGU32(args, 4));
}

// One registration row: the script name, the function and the argument count passed to
// Function_Register.
struct ActionEntry {
    const char* name;
    BuiltinFunction fn;
    int32_t args;
};

// Several names share one function, such as the color and colour spellings; the rows mapped to
// F_ActionNothing are accepted with their argument counts and do nothing.
const ActionEntry kActions[] = {
    // Motion.
    {"action_set_relative", F_ActionSetRelative, 1},
    {"action_move", F_ActionMove, 2},
    {"action_set_motion", F_ActionSetMotion, 2},
    {"action_set_hspeed", F_ActionSetHSpeed, 1},
    {"action_set_vspeed", F_ActionSetVSpeed, 1},
    {"action_set_gravity", F_ActionSetGravity, 2},
    {"action_set_friction", F_ActionSetFriction, 1},
    {"action_move_point", F_ActionMovePoint, 3},
    {"action_move_to", F_ActionMoveTo, 2},
    {"action_move_start", F_ActionMoveStart, 0},
    {"action_move_random", F_ActionMoveRandom, 2},
    {"action_snap", F_ActionSnap, 2},
    {"action_wrap", F_ActionWrap, 1},
    {"action_reverse_xdir", F_ActionReverseXDir, 0},
    {"action_reverse_ydir", F_ActionReverseYDir, 0},
    {"action_move_contact", F_ActionMoveContact, 3},
    {"action_bounce", F_ActionBounce, 2},
    {"action_path", F_ActionPath, 4},
    {"action_path_end", F_ActionPathEnd, 0},
    {"action_path_position", F_ActionPathPosition, 1},
    {"action_path_speed", F_ActionPathSpeed, 1},
    {"action_linear_step", F_ActionLinearStep, 4},
    {"action_potential_step", F_ActionPotentialStep, 4},
    // Instances and sprites.
    {"action_kill_object", F_ActionKillObject, 0},
    {"action_create_object", F_ActionCreateObject, 3},
    {"action_create_object_motion", F_ActionCreateObjectMotion, 5},
    {"action_create_object_random", F_ActionCreateObjectRandom, 6},
    {"action_change_object", F_ActionChangeObject, 2},
    {"action_kill_position", F_ActionKillPosition, 2},
    {"action_set_sprite", F_ActionSetSprite, 2},
    {"action_sprite_set", F_ActionSpriteSet, 3},
    {"action_sprite_transform", F_ActionSpriteTransform, 4},
    {"action_sprite_color", F_ActionSpriteColor, 2},
    {"action_sprite_colour", F_ActionSpriteColor, 2},
    // Sound, rooms, timing and timelines.
    {"action_sound", F_ActionSound, 2},
    {"action_end_sound", F_ActionEndSound, 1},
    {"action_if_sound", F_ActionIfSound, 1},
    {"action_another_room", F_ActionAnotherRoom, 1},
    {"action_current_room", F_ActionCurrentRoom, 0},
    {"action_previous_room", F_ActionPreviousRoom, 0},
    {"action_next_room", F_ActionNextRoom, 0},
    {"action_if_previous_room", F_ActionIfPreviousRoom, 0},
    {"action_if_next_room", F_ActionIfNextRoom, 0},
    {"action_set_alarm", F_ActionSetAlarm, 2},
    {"action_sleep", F_ActionSleep, 2},
    {"action_set_timeline", F_ActionSetTimeline, 2},
    {"action_set_timeline_position", F_ActionSetTimelinePosition, 1},
    {"action_set_timeline_speed", F_ActionSetTimelineSpeed, 1},
    {"action_timeline_set", F_ActionTimelineSet, 4},
    {"action_timeline_start", F_ActionTimelineStart, 0},
    {"action_timeline_pause", F_ActionTimelinePause, 0},
    {"action_timeline_stop", F_ActionTimelineStop, 0},
    // Messages, the game and resources.
    {"action_message", F_ActionMessage, 1},
    {"action_show_info", F_ActionShowInfo, 0},
    {"action_show_video", F_ActionShowVideo, 3},
    {"action_end_game", F_ActionEndGame, 0},
    {"action_restart_game", F_ActionRestartGame, 0},
    {"action_save_game", F_ActionSaveGame, 1},
    {"action_load_game", F_ActionLoadGame, 1},
    {"action_replace_sprite", F_ActionReplaceSprite, 3},
    {"action_replace_sound", F_ActionReplaceSound, 2},
    {"action_replace_background", F_ActionReplaceBackground, 2},
    // Tests, scripts and inheritance.
    {"action_if", F_ActionIf, 1},
    {"action_if_empty", F_ActionIfEmpty, 3},
    {"action_if_collision", F_ActionIfCollision, 3},
    {"action_if_object", F_ActionIfObject, 3},
    {"action_if_number", F_ActionIfNumber, 3},
    {"action_if_question", F_ActionIfQuestion, 1},
    {"action_if_dice", F_ActionIfDice, 1},
    {"action_if_mouse", F_ActionIfMouse, 1},
    {"action_if_aligned", F_ActionIfAligned, 2},
    {"action_if_variable", F_ActionIfVariable, 3},
    {"action_execute_script", F_ActionExecuteScript, 6},
    {"action_inherited", F_ActionInherited, 0},
    // Score, lives, health and the caption.
    {"action_set_score", F_ActionSetScore, 1},
    {"action_if_score", F_ActionIfScore, 2},
    {"action_draw_score", F_ActionDrawScore, 3},
    {"action_highscore_show", F_ActionHighscoreShow, 11},
    {"action_highscore_clear", F_ActionHighscoreClear, 0},
    {"action_set_life", F_ActionSetLife, 1},
    {"action_if_life", F_ActionIfLife, 2},
    {"action_draw_life", F_ActionDrawLife, 3},
    {"action_draw_life_images", F_ActionDrawLifeImages, 3},
    {"action_set_health", F_ActionSetHealth, 1},
    {"action_if_health", F_ActionIfHealth, 2},
    {"action_draw_health", F_ActionDrawHealth, 6},
    {"action_set_caption", F_ActionSetCaption, 6},
    // Particles.
    {"action_partsyst_create", F_ActionPartsystCreate, 1},
    {"action_partsyst_destroy", F_ActionPartsystDestroy, 0},
    {"action_partsyst_clear", F_ActionPartsystClear, 0},
    {"action_parttype_create_old", F_ActionParttypeCreateOld, 6},
    {"action_parttype_create", F_ActionParttypeCreate, 6},
    {"action_parttype_color", F_ActionParttypeColor, 6},
    {"action_parttype_colour", F_ActionParttypeColor, 6},
    {"action_parttype_life", F_ActionParttypeLife, 3},
    {"action_parttype_speed", F_ActionParttypeSpeed, 6},
    {"action_parttype_gravity", F_ActionParttypeGravity, 3},
    {"action_parttype_secondary", F_ActionParttypeSecondary, 5},
    {"action_partemit_create", F_ActionPartemitCreate, 6},
    {"action_partemit_destroy", F_ActionPartemitDestroy, 1},
    {"action_partemit_burst", F_ActionPartemitBurst, 3},
    {"action_partemit_stream", F_ActionPartemitStream, 3},
    // CD.
    {"action_cd_play", F_ActionCdPlay, 2},
    {"action_cd_stop", F_ActionNothing, 0},
    {"action_cd_pause", F_ActionNothing, 0},
    {"action_cd_resume", F_ActionNothing, 0},
    {"action_cd_present", F_ActionCdPresent, 0},
    {"action_cd_playing", F_ActionCdPlaying, 0},
    // Drawing.
    {"action_draw_sprite", F_ActionDrawSprite, 4},
    {"action_draw_background", F_ActionDrawBackground, 4},
    {"action_draw_variable", F_ActionDrawVariable, 3},
    {"action_draw_text", F_ActionDrawText, 3},
    {"action_draw_text_transformed", F_ActionDrawTextTransformed, 6},
    {"action_draw_rectangle", F_ActionDrawRectangle, 5},
    {"action_draw_gradient_hor", F_ActionDrawGradientHor, 6},
    {"action_draw_gradient_vert", F_ActionDrawGradientVert, 6},
    {"action_draw_ellipse", F_ActionDrawEllipse, 5},
    {"action_draw_ellipse_gradient", F_ActionDrawEllipseGradient, 6},
    {"action_draw_line", F_ActionDrawLine, 4},
    {"action_draw_arrow", F_ActionDrawArrow, 5},
    // Settings.
    {"action_color", F_ActionColor, 1},
    {"action_colour", F_ActionColor, 1},
    {"action_font", F_ActionFont, 2},
    {"action_fullscreen", F_ActionFullscreen, 1},
    {"action_set_cursor", F_ActionSetCursor, 2},
    {"action_webpage", F_ActionWebpage, 1},
    {"action_snapshot", F_ActionSnapshot, 1},
    {"action_effect", F_ActionEffect, 6},
    // Accepted and ignored.
    {"action_path_old", F_ActionNothing, 3},
    {"action_draw_font", F_ActionNothing, 1},
    {"action_draw_font_old", F_ActionNothing, 6},
    {"action_fill_color", F_ActionNothing, 1},
    {"action_fill_colour", F_ActionNothing, 1},
    {"action_line_color", F_ActionNothing, 1},
    {"action_line_colour", F_ActionNothing, 1},
    {"action_highscore", F_ActionNothing, 0},
};

constexpr uint32_t kBackColours[17] = {0x000000, 0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000080,
                                       0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x0000FF,
                                       0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};
constexpr uint32_t kBarColours[18] = {0,        0,        0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF,
                                      0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000,
                                      0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00};

}  // namespace

// Indices 0 to 16 read the table; anything else gives 0x000000.
uint32_t Action_HealthBackColour(int32_t index) {
    return index >= 0 && index <= 16 ? kBackColours[index] : 0x000000;
}

// Indices 0 and 1 give three different colours; 2 to 17 give one table colour repeated three
// times, and any other index gives 0x000000 three times.
void Action_HealthBarColours(int32_t index, uint32_t out[3]) {
    if (index == 0) {
        out[0] = 0x0000FF;
        out[1] = 0x00FFFF;
        out[2] = 0x00FF00;
    } else if (index == 1) {
        out[0] = 0x000000;
        out[1] = 0x808080;
        out[2] = 0xFFFFFF;
    } else {
        const uint32_t c = index >= 2 && index <= 17 ? kBarColours[index] : 0x000000;
        out[0] = out[1] = out[2] = c;
    }
}

// These give the ids this file tracks; the slot accessors return -1 outside the table and never
// create anything.
int32_t Action_ParticleSystem() { return g_system; }
int32_t Action_ParticleTypeSlot(int32_t slot) { return SlotOk(slot) ? g_types[slot] : -1; }
int32_t Action_ParticleEmitterSlot(int32_t slot) { return SlotOk(slot) ? g_emitters[slot] : -1; }

void Action_SetRunnerHooks(const ActionRunnerHooks& hooks) {
    const struct {
        const char* name;
        bool set;
    } entries[] = {
        {"roomGoto", hooks.roomGoto != nullptr},
        {"roomRestart", hooks.roomRestart != nullptr},
        {"roomGotoPrevious", hooks.roomGotoPrevious != nullptr},
        {"roomGotoNext", hooks.roomGotoNext != nullptr},
        {"gameEnd", hooks.gameEnd != nullptr},
        {"gameRestart", hooks.gameRestart != nullptr},
        {"gameSave", hooks.gameSave != nullptr},
        {"gameLoad", hooks.gameLoad != nullptr},
        {"splashSetFullscreen", hooks.splashSetFullscreen != nullptr},
        {"splashSetMain", hooks.splashSetMain != nullptr},
        {"highscoreDraw", hooks.highscoreDraw != nullptr},
        {"highscoreClear", hooks.highscoreClear != nullptr},
        {"getScore", hooks.getScore != nullptr},
        {"getLives", hooks.getLives != nullptr},
        {"getHealth", hooks.getHealth != nullptr},
        {"setScore", hooks.setScore != nullptr},
        {"setLives", hooks.setLives != nullptr},
        {"setHealth", hooks.setHealth != nullptr},
        {"setCaption[0]", hooks.setCaption[0] != nullptr},
        {"setCaption[1]", hooks.setCaption[1] != nullptr},
        {"setCaption[2]", hooks.setCaption[2] != nullptr},
        {"setCaption[3]", hooks.setCaption[3] != nullptr},
        {"setCaption[4]", hooks.setCaption[4] != nullptr},
        {"setCaption[5]", hooks.setCaption[5] != nullptr},
        {"setCursorSprite", hooks.setCursorSprite != nullptr},
    };
    // Every entry of the table is listed above: one more entry in the
    // table without a line here fails to compile.
    static_assert(sizeof(ActionRunnerHooks) == sizeof entries / sizeof entries[0] * sizeof(void (*)()),
                  "list every ActionRunnerHooks entry in Action_SetRunnerHooks");
    // Every hook is checked before any is copied, so a hook set missing any entry aborts the
    // program without installing anything.
    for (const auto& e : entries) {
        if (!e.set) {
            char text[160];
            std::snprintf(text, sizeof text, "The runner installed the action hooks without %s.", e.name);
            HookFault(text);
        }
    }
    // The hooks are copied by value, so the caller's struct need not outlive this call.
    g_Runner = hooks;
    g_RunnerInstalled = true;
}

void InitActionFunctions() {
    // Forgets any previous system id so the next particle action makes a new one.
    g_system = -1;
    // Both tables are set to 0 here, while action_partsyst_create sets them to -1.
    for (int i = 0; i < kActionParticleSlots; ++i) g_types[i] = g_emitters[i] = 0;
    // Each action name is registered with its function and argument count in table order.
    for (const ActionEntry& e : kActions) Function_Register(e.name, e.fn, e.args);
}
