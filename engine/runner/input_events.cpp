// The keyboard and mouse sweeps: the input state of the step turned into
// Keyboard, Key Press, Key Release and Mouse events. Every single event is
// its own sweep with its own stamp.
#include "engine/instance/event_dispatch.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/net/profiler.h"
#include "engine/platform/io_input.h"
#include "engine/builtins/gesture.h"
#include "engine/builtins/window_builtins.h"
#include "engine/platform/orientation.h"
#include "engine/room/view.h"
#include "engine/runner/game_step.h"
#include "engine/runner/step/sweep.h"
#include "engine/foundation/game_header.h"

namespace {

// The pointer's room position, set once at the start of HandleMouse and read by every instance hit
// test in that sweep.
float g_MouseRoomX = 0.0f;
float g_MouseRoomY = 0.0f;


// Mouse event `number` on each taking-part instance under the mouse.
void MouseEvent_Instances(int32_t number) {
    // Unlike MouseEvent_Global, only instances whose collision test contains the pointer take
    // part.
    const int64_t stamp = InstanceCreationStamp++;
    Sweep_ForEachListedInstance(EventType::Mouse, number, [&](CInstance* inst) {
        if (Sweep_TakesPart(inst, stamp) && inst->CollisionPoint(true, g_MouseRoomX, g_MouseRoomY)) {
            Event_PerformInstance(inst, inst, EventType::Mouse, number);
        }
    });
}

void MouseEvent_Global(int32_t number) { Sweep_PerformEvent(EventType::Mouse, number); }

// A first pass updates each instance's mouseOver, then Enter and Leave each get their own sweep.
// The low two bits hold the current state, 1 over and 2 not over, and the next two bits hold that
// state XOR the previous one. Moving on turns 2 into 1, giving 3 shifted up plus 1, which is 13
// and matches Enter's mask 5. Moving off turns 1 into 2, giving 14, which matches Leave's mask 10.
void MouseEvent_EnterLeave() {
    const int64_t c = InstanceCreationStamp++;
    auto test = [&](CInstance* inst) {
        // The per-call stamp c makes an instance listed for both Enter and Leave get tested only
        // once; this pass checks IsActive rather than Sweep_TakesPart.
        if (!inst->IsActive() || inst->mouseOverStamp >= c) return;
        inst->mouseOverStamp = c;
        const uint16_t now = inst->CollisionPoint(true, g_MouseRoomX, g_MouseRoomY) ? 1 : 2;
        inst->mouseOver = static_cast<uint16_t>((((inst->mouseOver & 3) ^ now) << 2) | now);
    };
    Sweep_ForEachListedInstance(EventType::Mouse, MouseEvent::Enter, test);
    Sweep_ForEachListedInstance(EventType::Mouse, MouseEvent::Leave, test);
    int64_t stamp = InstanceCreationStamp++;
    Sweep_ForEachListedInstance(EventType::Mouse, MouseEvent::Enter, [&](CInstance* inst) {
        if (Sweep_TakesPart(inst, stamp) && (inst->mouseOver & 5) == 5) {
            Event_PerformInstance(inst, inst, EventType::Mouse, MouseEvent::Enter);
        }
    });
    stamp = InstanceCreationStamp++;
    Sweep_ForEachListedInstance(EventType::Mouse, MouseEvent::Leave, [&](CInstance* inst) {
        if (Sweep_TakesPart(inst, stamp) && (inst->mouseOver & 10) == 10) {
            Event_PerformInstance(inst, inst, EventType::Mouse, MouseEvent::Leave);
        }
    });
}

}  // namespace

void HandleKeyboard() {
    bool anyHeld = false;
    bool anyPressed = false;
    bool anyReleased = false;
    // Key codes start at 8, which leaves event numbers 0 and 1 free for the summary events sent
    // after the loop.
    for (int key = 8; key < IO_KEY_COUNT; ++key) {
        const bool pressed = IO_KeyPressed(key);
        // A key pressed this step also counts as held, so it gets its Keyboard event alongside Key
        // Press.
        if (IO_KeyHeld(key) || pressed) {
            Sweep_PerformEvent(EventType::Keyboard, key);
            anyHeld = true;
            if (pressed) {
                Sweep_PerformEvent(EventType::KeyPress, key);
                anyPressed = true;
            }
        }
        if (IO_KeyReleased(key)) {
            Sweep_PerformEvent(EventType::KeyRelease, key);
            anyReleased = true;
        }
    }
    // Each summary event always runs, with number 1 when at least one key of that kind was seen
    // this step and number 0 otherwise.
    Sweep_PerformEvent(EventType::Keyboard, anyHeld ? 1 : 0);
    Sweep_PerformEvent(EventType::KeyPress, anyPressed ? 1 : 0);
    Sweep_PerformEvent(EventType::KeyRelease, anyReleased ? 1 : 0);
}

void HandleMouse() {
    // The mouse sweep runs only while the window is visible.
    if (!WindowBuiltins_Visible()) return;
    ProfileSection section(ProfileMarker::HandleMouse);
    Gesture_Process();
    // The pointer in room coordinates, through the views (as mouse_x and
    // mouse_y read it), taken once for the whole sweep.
    g_MouseRoomX = static_cast<float>(View_DeviceRoomX(0));
    g_MouseRoomY = static_cast<float>(View_DeviceRoomY(0));

    // Buttons 1 to 3 are offsets from the left-button event numbers; when none is down or pressed,
    // No Button runs instead.
    auto held = [] {
        bool anyHeld = false;
        for (int button = 1; button <= 3; ++button) {
            if (IO_MouseButtonDown(button, 0) || IO_MouseButtonPressed(button, 0)) {
                MouseEvent_Instances(MouseEvent::LeftButton + button - 1);
                MouseEvent_Global(MouseEvent::GlobalLeftButton + button - 1);
                anyHeld = true;
            }
        }
        if (!anyHeld) MouseEvent_Instances(MouseEvent::NoButton);
    };
    // Older games run the held events before the press events, and format2 games run them after.
    if (!Header_State().format2) held();
    for (int button = 1; button <= 3; ++button) {
        if (IO_MouseButtonPressed(button, 0)) {
            MouseEvent_Instances(MouseEvent::LeftPress + button - 1);
            // A press runs the generic Global Press event before the button's own global event.
            MouseEvent_Global(MouseEvent::GlobalPress);
            MouseEvent_Global(MouseEvent::GlobalLeftPress + button - 1);
        }
    }
    if (Header_State().format2) held();
    for (int button = 1; button <= 3; ++button) {
        if (IO_MouseButtonReleased(button, 0)) {
            MouseEvent_Instances(MouseEvent::LeftRelease + button - 1);
            MouseEvent_Global(MouseEvent::GlobalRelease);
            MouseEvent_Global(MouseEvent::GlobalLeftRelease + button - 1);
        }
    }
    // Enter and Leave come after the release events, and the wheel events come last.
    MouseEvent_EnterLeave();
    if (IO_WheelUp(0)) MouseEvent_Global(MouseEvent::WheelUp);
    if (IO_WheelDown(0)) MouseEvent_Global(MouseEvent::WheelDown);
}
