// The global built-in variables: the running script's arguments, fixed
// values, the current room with its backgrounds and views, the run state's
// score, lives and health, directories, input, clock and date, and the event
// being run. Global accessors ignore self.
#include "engine/builtins/builtin_variable_globals.h"

#include <atomic>
#include <cstring>
#include <ctime>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/font.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/builtins/action_builtins.h"
#include "engine/builtins/date_builtins.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/platform_hooks.h"
#include "engine/foundation/timing.h"
#include "engine/foundation/utf8.h"
#include "engine/gfx/graphics.h"
#include "engine/instance/event_dispatch.h"
#include "engine/instance/object.h"
#include "engine/platform/io_input.h"
#include "engine/room/layer.h"
#include "engine/room/room.h"
#include "engine/room/view.h"
#include "engine/builtins/variables/builtin_variable_conversions.h"
#include "engine/builtins/builtin_variable_instance.h"
#include "engine/platform/os_platform.h"
#include "engine/services/room_goto.h"
#include "engine/services/run_state.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/current_event.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/value_number.h"

namespace {
// The working directory text, set once when the game is loaded.
char* s_WorkingDirectory = nullptr;
// The main loop's measured frame rate (fps), bound by the runner; 0 until then.
constexpr int64_t kGlobalsNoFrameRate = 0;
// Points at a constant zero until BuiltinVariables_BindFrameRate binds the runner's counter. fps
// and fps_real dereference it on every read, so it must never be null.
const int64_t* s_GlobalsFrameRate = &kGlobalsNoFrameRate;
}  // namespace

void WorkingDirectory_Init() {
    // Only the first call sets the text; later calls keep it. "assets/" already ends in a
    // separator, so reading working_directory hands it back as it is.
    if (!s_WorkingDirectory) s_WorkingDirectory = String_Duplicate("assets/");
}

void BuiltinVariables_BindFrameRate(const int64_t* measuredFps) {
    // Passing null rebinds to the constant zero, so the pointer stays valid.
    s_GlobalsFrameRate = measuredFps != nullptr ? measuredFps : &kGlobalsNoFrameRate;
}

void ScriptValue_SetDirectory(ScriptValue* value, const char* text) {
    ScriptValue_Clear(value);
    const size_t n = text ? std::strlen(text) : 0;
    // Text that already ends in '\\' or '/' is used as it is. Otherwise a copy with '/' appended
    // is made, so "saves" becomes "saves/". Null or empty text gives "/".
    if (n > 0 && (text[n - 1] == '\\' || text[n - 1] == '/')) {
        ScriptValue_MakeString(value, text);
        return;
    }
    // n + 2 bytes: the text, the slash and the terminator.
    char* copy = static_cast<char*>(MM_ALLOC(n + 2));
    if (n) std::memcpy(copy, text, n);
    copy[n] = '/';
    copy[n + 1] = '\0';
    value->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    ScriptValue_AdoptString(value, copy);
}

namespace {

using V = const ScriptValue*;
using S = CInstance*;

bool Text(ScriptValue* out, const char* text) {
    // Always succeeds. Null text, such as a room with no caption, is passed on to
    // ScriptValue_MakeString as it is.
    ScriptValue_MakeString(out, text);
    return true;
}

// Shares a caption block: one more reference on the new block, the old one
// released.
void ShareCaption(RefString** caption, V v) {
    // Only a string shares its block; any other kind sets the caption to null. The new block gains
    // its reference before the old one is released, so assigning a caption its own block never
    // lets its count reach zero in between.
    RefString* block = v->is(ValueKind::String) ? v->str : nullptr;
    if (block) std::atomic_ref<int32_t>(block->refCount).fetch_add(1, std::memory_order_relaxed);
    RefString* old = *caption;
    *caption = block;
    RefString_Release(old);
}

bool GetCaption(ScriptValue* out, RefString* caption) {
    // The caption may be null, as after a non-string assignment.
    ScriptValue_SetRefString(out, caption);
    return true;
}

// ---- Arguments ----

bool GetArgumentRelative(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, CurrentEvent.relative); }

bool GetArgument(S, int32_t i, ScriptValue* o) {
    // i is the index in argument[i]. An index outside the arguments given, or no argument array at
    // all, is reported with the true flag and the read fails.
    const CurrentScriptArguments a = Script_CurrentArguments();
    if (i < 0 || i >= a.count || !a.values) {
        Error_Report("illegal access of argument, argument is not provided to script", true);
        return false;
    }
    ScriptValue_Copy(o, &a.values[i]);
    return true;
}
bool SetArgument(S, int32_t i, V v) {
    // The cast to unsigned makes negatives large, so any index outside 0..15 writes to slot 0
    // instead. For example, argument[-1] = v writes argument0 when at least one argument was
    // given.
    const int32_t n = static_cast<uint32_t>(i) < 16u ? i : 0;
    const CurrentScriptArguments a = Script_CurrentArguments();
    // The argument array holds only the arguments given; others are dropped.
    if (n < a.count && a.values) ScriptValue_SetElement(&a.values[n], v, kNoArrayIndex);
    return true;
}

template <int N>
bool GetArgumentN(S, int32_t i, ScriptValue* o) {
    // i is the element index within argumentN. When fewer than N+1 arguments were given, the
    // answer is undefined with no error, unlike argument[i].
    const CurrentScriptArguments a = Script_CurrentArguments();
    if (a.count <= N || !a.values) {
        o->setUndefined();
        return true;
    }
    return ScriptValue_GetElement(o, &a.values[N], i);
}
template <int N>
bool SetArgumentN(S, int32_t i, V v) {
    // Writes only when argument N was given; otherwise the assignment is dropped quietly.
    const CurrentScriptArguments a = Script_CurrentArguments();
    if (N < a.count && a.values) ScriptValue_SetElement(&a.values[N], v, i);
    return true;
}

bool GetArgumentCount(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Script_CurrentArguments().count); }

// ---- Fixed values ----

bool GetDebugMode(S, int32_t, ScriptValue* o) {
    // debug_mode is 1 unless the lowest bit of the header's debugOutputDisabled is set.
    return BuiltinVar_Real(o, (Header_State().header.debugOutputDisabled & 1) ? 0.0 : 1.0);
}
bool GetPointerInvalid(S, int32_t, ScriptValue* o) {
    // A pointer with every bit set.
    o->setPointer(reinterpret_cast<void*>(~static_cast<uintptr_t>(0)));
    return true;
}
bool GetPointerNull(S, int32_t, ScriptValue* o) {
    o->setPointer(nullptr);
    return true;
}
bool GetUndefined(S, int32_t, ScriptValue* o) {
    o->setUndefined();
    return true;
}
bool GetNaN(S, int32_t, ScriptValue* o) {
    // memcpy moves the fixed bit pattern into the double without reading it through a cast
    // pointer.
    const uint64_t bits = 0x7FF8000000000000ull;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return BuiltinVar_Real(o, d);
}
bool GetInfinity(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, __builtin_inf()); }

// ---- Room and instances ----

bool GetRoom(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Room_CurrentIndex); }
bool SetRoom(S, int32_t, V v) {
    // The value is rounded to the nearest integer and handed to Room_Goto, which decides when the
    // room changes.
    Room_Goto(BuiltinVar_NearestOf(v));
    return true;
}
bool GetRoomFirst(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Room_First()); }
bool GetRoomLast(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Room_Last()); }

bool GetTransitionKind(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, g_RunState.transitionKind); }
bool SetTransitionKind(S, int32_t, V v) {
    // The rounded kind is stored, but after the console note it is reset to 0, so transition_kind
    // reads 0 after any assignment.
    g_RunState.transitionKind = BuiltinVar_NearestOf(v);
    MainConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_RunState.transitionKind = 0;
    return true;
}
// transition_steps always reads 0, and assignments to it are ignored.
bool GetTransitionSteps(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, 0.0); }
bool SetTransitionSteps(S, int32_t, V) { return true; }

bool GetScore(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, g_RunState.score); }
bool SetScore(S, int32_t, V v) {
    g_RunState.score = BuiltinVar_NearestOf(v);
    return true;
}
bool GetLives(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, g_RunState.lives); }
bool SetLives(S, int32_t, V v) {
    // NoMoreLives fires only when lives move from above 0 to below 1. Going from 1 to 0 fires; 0
    // to -1 and 3 to 2 do not. The event runs inside the assignment.
    const int32_t before = g_RunState.lives;
    g_RunState.lives = BuiltinVar_NearestOf(v);
    if (before > 0 && g_RunState.lives < 1) Event_PerformAll(EventType::Other, OtherEvent::NoMoreLives);
    return true;
}
bool GetHealth(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, g_RunState.health); }
bool SetHealth(S, int32_t, V v) {
    // Health is kept as an unrounded real. NoMoreHealth fires only when it moves from above 0 to 0
    // or below: 5 to 0 fires, 0 to -3 does not.
    const double before = g_RunState.health;
    g_RunState.health = BuiltinVar_Number(v);
    if (before > 0.0 && g_RunState.health <= 0.0) Event_PerformAll(EventType::Other, OtherEvent::NoMoreHealth);
    return true;
}

bool GetInstanceCount(S, int32_t, ScriptValue* o) {
    return BuiltinVar_Real(o, Room_Current() ? Room_Current()->activeCount : 0);
}
// The current room's active list by position, for instance_id[i] (read in
// loops over every instance). Made again only after the list changed.
struct ActiveListIndex {
    // The room the list was built for, and the g_ActiveListVersion it matched. Either one
    // differing forces a rebuild.
    const CRoom* room = nullptr;
    uint64_t version = 0;
    std::vector<CInstance*> instances;
};
ActiveListIndex g_ActiveIndex;
// The running total of entries gathered over all rebuilds, read through
// Variable_InstanceIdIndexWalked.
uint64_t g_ActiveIndexWalked = 0;

const std::vector<CInstance*>& ActiveInstancesByPosition(const CRoom* room) {
    ActiveListIndex& index = g_ActiveIndex;
    // A rebuild happens only when the room or the list version changed. A loop that reads
    // instance_id[0..99] over 100 unchanged instances therefore adds 100 to g_ActiveIndexWalked,
    // not 5050. The room must not be null.
    if (index.room != room || index.version != g_ActiveListVersion) {
        index.instances.clear();
        for (CInstance* inst = room->activeFirst; inst; inst = inst->next) index.instances.push_back(inst);
        g_ActiveIndexWalked += index.instances.size();
        index.room = room;
        index.version = g_ActiveListVersion;
    }
    return index.instances;
}

bool GetInstanceId(S, int32_t i, ScriptValue* o) {
    // -4 is the answer when there is no room or the index is outside the active list.
    int32_t id = -4;
    if (Room_Current() && i >= 0 && i < Room_Current()->activeCount) {
        const std::vector<CInstance*>& instances = ActiveInstancesByPosition(Room_Current());
        // activeCount and the gathered list are separate values, so the index is checked against
        // the vector as well before use.
        if (static_cast<size_t>(i) < instances.size()) id = instances[static_cast<size_t>(i)]->id;
    }
    return BuiltinVar_Real(o, id);
}

bool GetRoomWidth(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Room_Current() ? Room_Current()->width : 0); }
bool SetRoomWidth(S, int32_t, V v) {
    // The value is rounded even when there is no room; without a room it is dropped.
    const int32_t n = BuiltinVar_NearestOf(v);
    if (Room_Current()) Room_Current()->width = n;
    return true;
}
bool GetRoomHeight(S, int32_t, ScriptValue* o) {
    return BuiltinVar_Real(o, Room_Current() ? Room_Current()->height : 0);
}
bool SetRoomHeight(S, int32_t, V v) {
    const int32_t n = BuiltinVar_NearestOf(v);
    if (Room_Current()) Room_Current()->height = n;
    return true;
}
bool GetRoomCaption(S, int32_t, ScriptValue* o) { return Text(o, Room_Current() ? Room_Current()->caption : nullptr); }
bool SetRoomCaption(S, int32_t, V v) {
    if (!Room_Current()) return true;
    // The old caption is freed before the new one is set. When ScriptValue_Text gives null, the
    // caption becomes null.
    if (Room_Current()->caption) MM_FREE(Room_Current()->caption);
    const char* text = ScriptValue_Text(v);
    Room_Current()->caption = text ? String_Duplicate(text) : nullptr;
    return true;
}
bool GetRoomSpeed(S, int32_t, ScriptValue* o) {
    // Under format2 the speed is the game clock's frame rate, not the room's own speed.
    if (Header_State().format2) return BuiltinVar_Real(o, GameClock_FrameRate());
    return BuiltinVar_Real(o, Room_Current() ? Room_Current()->speed : 0);
}
bool SetRoomSpeed(S, int32_t, V v) {
    const double number = BuiltinVar_Number(v);
    // The check uses the rounded value: 0.4 rounds to 0 and is refused with a false return, while
    // 0.6 rounds to 1 and passes.
    if (BuiltinVar_Nearest(number) < 1) {
        Error_Report("Trying to set the room speed to a value <= 0.", false);
        return false;
    }
    if (Header_State().format2) {
        // The game clock takes the unrounded number, so 30.4 sets a rate of 30.4. The room field
        // takes the number saturated to int32.
        GameClock_SetFrameRate(number);
    } else if (Room_Current()) {
        // Mended: a number beyond the int range whose nearest integer's low
        // 32 bits pass the check above (2^32 + 1) was converted with undefined
        // behaviour; it holds the largest speed.
        Room_Current()->speed = Real_SaturateToInt32(number);
    }
    return true;
}
bool GetRoomPersistent(S, int32_t, ScriptValue* o) {
    return BuiltinVar_Real(o, Room_Current() && Room_Current()->persistent ? 1.0 : 0.0);
}
bool SetRoomPersistent(S, int32_t, V v) {
    // The flag is converted even without a room, and is then dropped.
    const bool flag = BuiltinVar_Flag(v);
    if (Room_Current()) Room_Current()->persistent = flag;
    return true;
}

// ---- Run-state display ----

bool GetCursorSprite(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, g_RunState.cursorSprite); }
bool SetCursorSprite(S, int32_t, V v) {
    // A sprite index rounded to the nearest integer, stored with no check that it exists.
    g_RunState.cursorSprite = BuiltinVar_NearestOf(v);
    return true;
}
bool GetShowScore(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, g_RunState.showScore ? 1.0 : 0.0); }
bool SetShowScore(S, int32_t, V v) {
    // Setting show_score also sets scoreDisplayed; the lives and health setters touch only their
    // own flag.
    g_RunState.showScore = BuiltinVar_Flag(v);
    g_RunState.scoreDisplayed = true;
    return true;
}
bool GetShowLives(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, g_RunState.showLives ? 1.0 : 0.0); }
bool SetShowLives(S, int32_t, V v) {
    g_RunState.showLives = BuiltinVar_Flag(v);
    return true;
}
bool GetShowHealth(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, g_RunState.showHealth ? 1.0 : 0.0); }
bool SetShowHealth(S, int32_t, V v) {
    g_RunState.showHealth = BuiltinVar_Flag(v);
    return true;
}
bool GetCaptionScore(S, int32_t, ScriptValue* o) { return GetCaption(o, g_RunState.scoreCaption); }
bool SetCaptionScore(S, int32_t, V v) {
    ShareCaption(&g_RunState.scoreCaption, v);
    return true;
}
bool GetCaptionLives(S, int32_t, ScriptValue* o) { return GetCaption(o, g_RunState.livesCaption); }
bool SetCaptionLives(S, int32_t, V v) {
    ShareCaption(&g_RunState.livesCaption, v);
    return true;
}
bool GetCaptionHealth(S, int32_t, ScriptValue* o) { return GetCaption(o, g_RunState.healthCaption); }
bool SetCaptionHealth(S, int32_t, V v) {
    ShareCaption(&g_RunState.healthCaption, v);
    return true;
}
bool GetErrorOccurred(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Error_State().shown ? 1.0 : 0.0); }
bool SetErrorOccurred(S, int32_t, V v) {
    // Values of 0.5 or more set the flag, so 0.4 clears it.
    Error_SetShown(BuiltinVar_Number(v) >= 0.5);
    return true;
}
bool GetErrorLast(S, int32_t, ScriptValue* o) { return GetCaption(o, Error_State().lastText); }
bool SetErrorLast(S, int32_t, V v) {
    // A non-string clears error_last to null.
    Error_ShareLastText(v->is(ValueKind::String) ? v->str : nullptr);
    return true;
}

// ---- Game and directories ----

bool GetGameId(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Header_State().header.gameId); }
bool GetGameGuid(S, int32_t, ScriptValue* o) {
    // game_guid always reads as the string made from null.
    ScriptValue_SetString(o, nullptr);
    return true;
}
bool GetGameDisplayName(S, int32_t, ScriptValue* o) {
    // The display name kept in the header state wins; the header's own field is the fallback.
    // Project name works the same way.
    return Text(o, Header_State().displayName ? Header_State().displayName : Header_State().header.displayName);
}
bool GetGameProjectName(S, int32_t, ScriptValue* o) {
    return Text(o, Header_State().projectName ? Header_State().projectName : Header_State().header.projectName);
}
bool GetGameSaveId(S, int32_t, ScriptValue* o) {
    // The save directory, with a trailing separator ensured by ScriptValue_SetDirectory.
    ScriptValue_SetDirectory(o, Platform_GetSaveDirectory());
    return true;
}
bool GetWorkingDirectory(S, int32_t, ScriptValue* o) {
    ScriptValue_SetDirectory(o, s_WorkingDirectory);
    return true;
}
bool GetTempDirectory(S, int32_t, ScriptValue* o) {
    // This platform has no temporary folder of its own: the empty text.
    char* temp = Platform_GetTempDirectory();
    // A null answer gives the empty text with no separator added. Otherwise the platform's text is
    // freed with MM_FREE once the value is built.
    if (!temp) return Text(o, "");
    ScriptValue_SetDirectory(o, temp);
    MM_FREE(temp);
    return true;
}
bool GetProgramDirectory(S, int32_t, ScriptValue* o) {
    // The directory part of the executable path. It is freed after the value is built, and a null
    // part still gives "/".
    char* folder = Path_GetDirectory(Platform_GetExeName());
    ScriptValue_SetDirectory(o, folder);
    if (folder) MM_FREE(folder);
    return true;
}

// ---- Backgrounds of the current room ----

RoomBackground* Background(int32_t i) {
    // i is mapped through BuiltinVar_Slot with the bound 8. Without a room, every background
    // accessor reads 0 or false and ignores writes.
    return Room_Current() ? &Room_Current()->backgrounds[BuiltinVar_Slot(i, 8)] : nullptr;
}

bool GetBackgroundColour(S, int32_t, ScriptValue* o) {
    // The colour is stored unsigned but read back as int32, so 0xFFFFFFFF reads as -1.
    return BuiltinVar_Real(o, Room_Current() ? static_cast<int32_t>(Room_Current()->colour) : 0);
}
bool SetBackgroundColour(S, int32_t, V v) {
    const int32_t n = BuiltinVar_NearestOf(v);
    if (Room_Current()) Room_Current()->colour = static_cast<uint32_t>(n);
    return true;
}
bool GetBackgroundShowColour(S, int32_t, ScriptValue* o) {
    return BuiltinVar_Real(o, Room_Current() && Room_Current()->showColour ? 1.0 : 0.0);
}
bool SetBackgroundShowColour(S, int32_t, V v) {
    const bool flag = BuiltinVar_Flag(v);
    if (Room_Current()) Room_Current()->showColour = flag;
    return true;
}

// Each use makes a getter and setter pair. The setter converts the value before looking up the
// background, so conversion happens even without a room.
#define BACKGROUND_FLAG(Name, field)                                            \
    bool Get##Name(S, int32_t i, ScriptValue* o) {                              \
        const RoomBackground* b = Background(i);                                \
        return BuiltinVar_Real(o, b && b->field ? 1.0 : 0.0);                   \
    }                                                                           \
    bool Set##Name(S, int32_t i, V v) {                                         \
        const bool flag = BuiltinVar_Flag(v);                                   \
        if (RoomBackground* b = Background(i)) b->field = flag;                 \
        return true;                                                            \
    }
// The field is cast to its own type on write and read back through int32. A uint32_t field above
// INT32_MAX therefore reads negative.
#define BACKGROUND_INT(Name, field, type)                                       \
    bool Get##Name(S, int32_t i, ScriptValue* o) {                              \
        const RoomBackground* b = Background(i);                                \
        return BuiltinVar_Real(o, b ? static_cast<int32_t>(b->field) : 0);      \
    }                                                                           \
    bool Set##Name(S, int32_t i, V v) {                                         \
        const int32_t n = BuiltinVar_NearestOf(v);                              \
        if (RoomBackground* b = Background(i)) b->field = static_cast<type>(n); \
        return true;                                                            \
    }
// Stored as float, so a double loses precision: 0.1 reads back as about 0.100000001.
#define BACKGROUND_FLOAT(Name, field)                                           \
    bool Get##Name(S, int32_t i, ScriptValue* o) {                              \
        const RoomBackground* b = Background(i);                                \
        return BuiltinVar_Real(o, b ? b->field : 0.0f);                         \
    }                                                                           \
    bool Set##Name(S, int32_t i, V v) {                                         \
        const float f = BuiltinVar_Float(v);                                    \
        if (RoomBackground* b = Background(i)) b->field = f;                    \
        return true;                                                            \
    }

BACKGROUND_FLAG(BackgroundVisible, visible)
BACKGROUND_FLAG(BackgroundForeground, foreground)
BACKGROUND_FLAG(BackgroundHTiled, tileX)
BACKGROUND_FLAG(BackgroundVTiled, tileY)
BACKGROUND_INT(BackgroundIndex, index, int32_t)
BACKGROUND_INT(BackgroundBlend, blend, uint32_t)
BACKGROUND_FLOAT(BackgroundX, x)
BACKGROUND_FLOAT(BackgroundY, y)
BACKGROUND_FLOAT(BackgroundXScale, xscale)
BACKGROUND_FLOAT(BackgroundYScale, yscale)
BACKGROUND_FLOAT(BackgroundHSpeed, hspeed)
BACKGROUND_FLOAT(BackgroundVSpeed, vspeed)
BACKGROUND_FLOAT(BackgroundAlpha, alpha)

bool GetBackgroundWidth(S, int32_t i, ScriptValue* o) {
    const RoomBackground* b = Background(i);
    // The size of the background resource named by the slot's index. An index that names no
    // background gives 0.
    const CBackground* res = b && Background_Exists(b->index) ? Background_Get(b->index) : nullptr;
    return BuiltinVar_Real(o, res ? res->width : 0);
}
bool GetBackgroundHeight(S, int32_t i, ScriptValue* o) {
    const RoomBackground* b = Background(i);
    const CBackground* res = b && Background_Exists(b->index) ? Background_Get(b->index) : nullptr;
    return BuiltinVar_Real(o, res ? res->height : 0);
}

// ---- Views of the current room ----

RoomView* View(int32_t i) { return Room_Current() ? &Room_Current()->views[BuiltinVar_Slot(i, 8)] : nullptr; }

bool GetViewEnabled(S, int32_t, ScriptValue* o) {
    // Reads the room's views flag; without a room it reads 0.
    return BuiltinVar_Real(o, Room_Current() && Room_Current()->viewsEnabled ? 1.0 : 0.0);
}
bool SetViewEnabled(S, int32_t, V v) {
    const bool flag = BuiltinVar_Flag(v);
    if (Room_Current()) Room_Current()->viewsEnabled = flag;
    return true;
}
bool GetViewCurrent(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, View_Current()); }
bool GetViewVisible(S, int32_t i, ScriptValue* o) {
    // The slot comes from BuiltinVar_Slot with the bound 8, as for backgrounds. Without a room,
    // view accessors read 0 and ignore writes.
    const RoomView* w = View(i);
    return BuiltinVar_Real(o, w && w->visible ? 1.0 : 0.0);
}
bool SetViewVisible(S, int32_t i, V v) {
    const bool flag = BuiltinVar_Flag(v);
    if (RoomView* w = View(i)) w->visible = flag;
    return true;
}

// These setters always call Graphics_InvalidateVisibleBounds, even when no room exists to take the
// value.
#define VIEW_FLOAT(Name, field)                                                 \
    bool Get##Name(S, int32_t i, ScriptValue* o) {                              \
        const RoomView* w = View(i);                                            \
        return BuiltinVar_Real(o, w ? w->field : 0.0f);                         \
    }                                                                           \
    bool Set##Name(S, int32_t i, V v) {                                         \
        const float f = BuiltinVar_Float(v);                                    \
        if (RoomView* w = View(i)) w->field = f;                                \
        Graphics_InvalidateVisibleBounds();                                     \
        return true;                                                            \
    }
// Only the four port fields pass true for invalidate; the other fields never touch the visible
// bounds.
#define VIEW_INT(Name, field, invalidate)                                       \
    bool Get##Name(S, int32_t i, ScriptValue* o) {                              \
        const RoomView* w = View(i);                                            \
        return BuiltinVar_Real(o, w ? w->field : 0);                            \
    }                                                                           \
    bool Set##Name(S, int32_t i, V v) {                                         \
        const int32_t n = BuiltinVar_NearestOf(v);                              \
        if (RoomView* w = View(i)) w->field = n;                                \
        if (invalidate) Graphics_InvalidateVisibleBounds();                     \
        return true;                                                            \
    }

VIEW_FLOAT(ViewXView, xview)
VIEW_FLOAT(ViewYView, yview)
VIEW_FLOAT(ViewWView, wview)
VIEW_FLOAT(ViewHView, hview)
VIEW_FLOAT(ViewAngle, angle)
VIEW_INT(ViewXPort, xport, true)
VIEW_INT(ViewYPort, yport, true)
VIEW_INT(ViewWPort, wport, true)
VIEW_INT(ViewHPort, hport, true)
VIEW_INT(ViewHBorder, hborder, false)
VIEW_INT(ViewVBorder, vborder, false)
VIEW_INT(ViewHSpeed, hspeed, false)
VIEW_INT(ViewVSpeed, vspeed, false)
VIEW_INT(ViewObject, object, false)
VIEW_INT(ViewSurfaceId, surfaceId, false)
VIEW_INT(ViewCamera, camera, false)

// ---- Input ----

bool GetMouseX(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, View_DeviceRoomX(0)); }
// The mouse position in room coordinates for device 0.
bool GetMouseY(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, View_DeviceRoomY(0)); }
bool GetMouseButton(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, IO_GetMouseButton()); }
// The rounded button is passed to IO_SetMouseButton, so scripts can overwrite the current button
// state.
bool SetMouseButton(S, int32_t, V v) {
    IO_SetMouseButton(BuiltinVar_NearestOf(v));
    return true;
}
bool GetMouseLastButton(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, IO_GetLastMouseButton()); }
bool SetMouseLastButton(S, int32_t, V v) {
    IO_SetLastMouseButton(BuiltinVar_NearestOf(v));
    return true;
}
bool GetKeyboardKey(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, IO_GetCurrentKey()); }
bool SetKeyboardKey(S, int32_t, V v) {
    IO_SetCurrentKey(BuiltinVar_NearestOf(v));
    return true;
}
bool GetKeyboardLastKey(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, IO_GetLastKey()); }
bool SetKeyboardLastKey(S, int32_t, V v) {
    IO_SetLastKey(BuiltinVar_NearestOf(v));
    return true;
}
bool GetKeyboardLastChar(S, int32_t, ScriptValue* o) {
    // The zeroed eight-byte buffer holds the encoded character. UTF8_Encode advances p past the
    // bytes it writes, and the terminator goes right after them.
    char buffer[8] = {};
    char* p = buffer;
    UTF8_Encode(&p, static_cast<uint32_t>(IO_GetLastChar()));
    *p = '\0';
    return Text(o, buffer);
}
bool SetKeyboardLastChar(S, int32_t, V v) {
    const char* text = ScriptValue_Text(v);
    // Only the first byte of the text is kept, so a multi-byte character stores just its first
    // UTF-8 byte. Null or empty text is ignored.
    if (text && text[0]) IO_SetLastChar(static_cast<unsigned char>(text[0]));
    return true;
}
bool GetKeyboardString(S, int32_t, ScriptValue* o) { return Text(o, IO_GetKeyboardString()); }
bool SetKeyboardString(S, int32_t, V v) {
    // The text is handed to IO_SetKeyboardString as ScriptValue_Text gives it, null included.
    IO_SetKeyboardString(ScriptValue_Text(v));
    return true;
}

// ---- Clock, date and frame ----

bool GetFps(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, static_cast<int32_t>(*s_GlobalsFrameRate)); }
// The rate the last step ran at, measured from the time between steps;
// before two steps have run, the frames counted in the last second.
bool GetFpsReal(S, int32_t, ScriptValue* o) {
    // The rate is 1000000 divided by the step delta: a delta of 16667 gives about 60. A delta of 0
    // or less falls back to the bound counter.
    const int64_t delta = BuiltinVariables_StepDelta();
    const float rate = delta > 0 ? 1000000.0f / static_cast<float>(delta) : static_cast<float>(*s_GlobalsFrameRate);
    return BuiltinVar_Real(o, rate);
}
bool GetCurrentTime(S, int32_t, ScriptValue* o) {
    // The division is an integer one and happens before the conversion, so 1234567 becomes 1234.
    return BuiltinVar_Real(o, static_cast<double>(Timing_Time() / 1000));
}

// Each read fetches the time anew, so reading year and then month can straddle a change. struct tm
// counts years from 1900 and months from 0, hence the +1900 and +1 below.
#define DATE_FIELD(Name, expr)                                                  \
    bool Get##Name(S, int32_t, ScriptValue* o) {                                \
        const struct tm t = Date_GetCurrentTime();                              \
        return BuiltinVar_Real(o, (expr));                                      \
    }

DATE_FIELD(CurrentYear, t.tm_year + 1900)
DATE_FIELD(CurrentMonth, t.tm_mon + 1)
DATE_FIELD(CurrentDay, t.tm_mday)
DATE_FIELD(CurrentWeekday, t.tm_wday)
DATE_FIELD(CurrentHour, t.tm_hour)
DATE_FIELD(CurrentMinute, t.tm_min)
DATE_FIELD(CurrentSecond, t.tm_sec)

// ---- Event being run and graphics ----

bool GetEventType(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, CurrentEvent.eventType); }
bool GetEventNumber(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, CurrentEvent.eventNumber); }
bool GetEventObject(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, CurrentEvent.objectIndex); }
bool GetEventAction(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, CurrentEvent.actionNumber); }
// secure_mode always reads 0.
bool GetSecureMode(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, 0.0); }
// The id Surface_ApplicationId gives, read on each access.
bool GetApplicationSurface(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Surface_ApplicationId()); }
bool GetFontTexturePageSize(S, int32_t, ScriptValue* o) { return BuiltinVar_Real(o, Font_TexturePageSize()); }
bool SetFontTexturePageSize(S, int32_t, V v) {
    // A copy is taken because DVGI32 wants a non-const array and v is const.
    ScriptValue copy = *v;
    Font_SetTexturePageSize(DVGI32(&copy, 0));
    return true;
}

}  // namespace

void Variable_FillActionRunState(ActionRunnerHooks* hooks) {
    hooks->getScore = GetScore;
    hooks->getLives = GetLives;
    hooks->getHealth = GetHealth;
    hooks->setScore = SetScore;
    hooks->setLives = SetLives;
    hooks->setHealth = SetHealth;
    // The order alternates the show flag and caption for score, then lives, then health. Code that
    // picks setCaption by index depends on this order.
    const BuiltinVariableSetter captions[6] = {SetShowScore,    SetCaptionScore, SetShowLives,
                                               SetCaptionLives, SetShowHealth,   SetCaptionHealth};
    for (int i = 0; i < 6; ++i) hooks->setCaption[i] = captions[i];
    hooks->setCursorSprite = SetCursorSprite;
}

// Read-only access to the rebuild counter kept by ActiveInstancesByPosition.
uint64_t Variable_InstanceIdIndexWalked() { return g_ActiveIndexWalked; }

void Variable_RegisterGlobalBuiltins() {
    // Must run before the adds. A null setter registers a read-only variable, and both colour
    // spellings share the same accessors.
    Variable_BeginGlobalBuiltins();

    Variable_AddBuiltin("argument_relative", GetArgumentRelative, nullptr);
    Variable_AddBuiltin("argument", GetArgument, SetArgument);
    Variable_AddBuiltin("argument0", GetArgumentN<0>, SetArgumentN<0>);
    Variable_AddBuiltin("argument1", GetArgumentN<1>, SetArgumentN<1>);
    Variable_AddBuiltin("argument2", GetArgumentN<2>, SetArgumentN<2>);
    Variable_AddBuiltin("argument3", GetArgumentN<3>, SetArgumentN<3>);
    Variable_AddBuiltin("argument4", GetArgumentN<4>, SetArgumentN<4>);
    Variable_AddBuiltin("argument5", GetArgumentN<5>, SetArgumentN<5>);
    Variable_AddBuiltin("argument6", GetArgumentN<6>, SetArgumentN<6>);
    Variable_AddBuiltin("argument7", GetArgumentN<7>, SetArgumentN<7>);
    Variable_AddBuiltin("argument8", GetArgumentN<8>, SetArgumentN<8>);
    Variable_AddBuiltin("argument9", GetArgumentN<9>, SetArgumentN<9>);
    Variable_AddBuiltin("argument10", GetArgumentN<10>, SetArgumentN<10>);
    Variable_AddBuiltin("argument11", GetArgumentN<11>, SetArgumentN<11>);
    Variable_AddBuiltin("argument12", GetArgumentN<12>, SetArgumentN<12>);
    Variable_AddBuiltin("argument13", GetArgumentN<13>, SetArgumentN<13>);
    Variable_AddBuiltin("argument14", GetArgumentN<14>, SetArgumentN<14>);
    Variable_AddBuiltin("argument15", GetArgumentN<15>, SetArgumentN<15>);
    Variable_AddBuiltin("argument_count", GetArgumentCount, nullptr);

    Variable_AddBuiltin("debug_mode", GetDebugMode, nullptr);
    Variable_AddBuiltin("pointer_invalid", GetPointerInvalid, nullptr);
    Variable_AddBuiltin("pointer_null", GetPointerNull, nullptr);
    Variable_AddBuiltin("undefined", GetUndefined, nullptr);
    Variable_AddBuiltin("NaN", GetNaN, nullptr);
    Variable_AddBuiltin("infinity", GetInfinity, nullptr);

    Variable_AddBuiltin("room", GetRoom, SetRoom);
    Variable_AddBuiltin("room_first", GetRoomFirst, nullptr);
    Variable_AddBuiltin("room_last", GetRoomLast, nullptr);
    Variable_AddBuiltin("transition_kind", GetTransitionKind, SetTransitionKind);
    Variable_AddBuiltin("transition_steps", GetTransitionSteps, SetTransitionSteps);
    Variable_AddBuiltin("score", GetScore, SetScore);
    Variable_AddBuiltin("lives", GetLives, SetLives);
    Variable_AddBuiltin("health", GetHealth, SetHealth);
    Variable_AddBuiltin("instance_count", GetInstanceCount, nullptr);
    Variable_AddBuiltin("instance_id", GetInstanceId, nullptr);
    Variable_AddBuiltin("room_width", GetRoomWidth, SetRoomWidth);
    Variable_AddBuiltin("room_height", GetRoomHeight, SetRoomHeight);
    Variable_AddBuiltin("room_caption", GetRoomCaption, SetRoomCaption);
    Variable_AddBuiltin("room_speed", GetRoomSpeed, SetRoomSpeed);
    Variable_AddBuiltin("room_persistent", GetRoomPersistent, SetRoomPersistent);

    Variable_AddBuiltin("cursor_sprite", GetCursorSprite, SetCursorSprite);
    Variable_AddBuiltin("show_score", GetShowScore, SetShowScore);
    Variable_AddBuiltin("show_lives", GetShowLives, SetShowLives);
    Variable_AddBuiltin("show_health", GetShowHealth, SetShowHealth);
    Variable_AddBuiltin("caption_score", GetCaptionScore, SetCaptionScore);
    Variable_AddBuiltin("caption_lives", GetCaptionLives, SetCaptionLives);
    Variable_AddBuiltin("caption_health", GetCaptionHealth, SetCaptionHealth);
    Variable_AddBuiltin("error_occurred", GetErrorOccurred, SetErrorOccurred);
    Variable_AddBuiltin("error_last", GetErrorLast, SetErrorLast);

    Variable_AddBuiltin("game_id", GetGameId, nullptr);
    Variable_AddBuiltin("game_guid", GetGameGuid, nullptr);
    Variable_AddBuiltin("game_display_name", GetGameDisplayName, nullptr);
    Variable_AddBuiltin("game_project_name", GetGameProjectName, nullptr);
    Variable_AddBuiltin("game_save_id", GetGameSaveId, nullptr);
    Variable_AddBuiltin("working_directory", GetWorkingDirectory, nullptr);
    Variable_AddBuiltin("temp_directory", GetTempDirectory, nullptr);
    Variable_AddBuiltin("program_directory", GetProgramDirectory, nullptr);

    Variable_AddBuiltin("background_color", GetBackgroundColour, SetBackgroundColour);
    Variable_AddBuiltin("background_colour", GetBackgroundColour, SetBackgroundColour);
    Variable_AddBuiltin("background_showcolor", GetBackgroundShowColour, SetBackgroundShowColour);
    Variable_AddBuiltin("background_showcolour", GetBackgroundShowColour, SetBackgroundShowColour);
    Variable_AddBuiltin("background_visible", GetBackgroundVisible, SetBackgroundVisible);
    Variable_AddBuiltin("background_foreground", GetBackgroundForeground, SetBackgroundForeground);
    Variable_AddBuiltin("background_htiled", GetBackgroundHTiled, SetBackgroundHTiled);
    Variable_AddBuiltin("background_vtiled", GetBackgroundVTiled, SetBackgroundVTiled);
    Variable_AddBuiltin("background_index", GetBackgroundIndex, SetBackgroundIndex);
    Variable_AddBuiltin("background_blend", GetBackgroundBlend, SetBackgroundBlend);
    Variable_AddBuiltin("background_x", GetBackgroundX, SetBackgroundX);
    Variable_AddBuiltin("background_y", GetBackgroundY, SetBackgroundY);
    Variable_AddBuiltin("background_xscale", GetBackgroundXScale, SetBackgroundXScale);
    Variable_AddBuiltin("background_yscale", GetBackgroundYScale, SetBackgroundYScale);
    Variable_AddBuiltin("background_hspeed", GetBackgroundHSpeed, SetBackgroundHSpeed);
    Variable_AddBuiltin("background_vspeed", GetBackgroundVSpeed, SetBackgroundVSpeed);
    Variable_AddBuiltin("background_alpha", GetBackgroundAlpha, SetBackgroundAlpha);
    Variable_AddBuiltin("background_width", GetBackgroundWidth, nullptr);
    Variable_AddBuiltin("background_height", GetBackgroundHeight, nullptr);

    Variable_AddBuiltin("view_enabled", GetViewEnabled, SetViewEnabled);
    Variable_AddBuiltin("view_current", GetViewCurrent, nullptr);
    Variable_AddBuiltin("view_visible", GetViewVisible, SetViewVisible);
    Variable_AddBuiltin("view_xview", GetViewXView, SetViewXView);
    Variable_AddBuiltin("view_yview", GetViewYView, SetViewYView);
    Variable_AddBuiltin("view_wview", GetViewWView, SetViewWView);
    Variable_AddBuiltin("view_hview", GetViewHView, SetViewHView);
    Variable_AddBuiltin("view_angle", GetViewAngle, SetViewAngle);
    Variable_AddBuiltin("view_xport", GetViewXPort, SetViewXPort);
    Variable_AddBuiltin("view_yport", GetViewYPort, SetViewYPort);
    Variable_AddBuiltin("view_wport", GetViewWPort, SetViewWPort);
    Variable_AddBuiltin("view_hport", GetViewHPort, SetViewHPort);
    Variable_AddBuiltin("view_hborder", GetViewHBorder, SetViewHBorder);
    Variable_AddBuiltin("view_vborder", GetViewVBorder, SetViewVBorder);
    Variable_AddBuiltin("view_hspeed", GetViewHSpeed, SetViewHSpeed);
    Variable_AddBuiltin("view_vspeed", GetViewVSpeed, SetViewVSpeed);
    Variable_AddBuiltin("view_object", GetViewObject, SetViewObject);
    Variable_AddBuiltin("view_surface_id", GetViewSurfaceId, SetViewSurfaceId);
    Variable_AddBuiltin("view_camera", GetViewCamera, SetViewCamera);

    Variable_AddBuiltin("mouse_x", GetMouseX, nullptr);
    Variable_AddBuiltin("mouse_y", GetMouseY, nullptr);
    Variable_AddBuiltin("mouse_button", GetMouseButton, SetMouseButton);
    Variable_AddBuiltin("mouse_lastbutton", GetMouseLastButton, SetMouseLastButton);
    Variable_AddBuiltin("keyboard_key", GetKeyboardKey, SetKeyboardKey);
    Variable_AddBuiltin("keyboard_lastkey", GetKeyboardLastKey, SetKeyboardLastKey);
    Variable_AddBuiltin("keyboard_lastchar", GetKeyboardLastChar, SetKeyboardLastChar);
    Variable_AddBuiltin("keyboard_string", GetKeyboardString, SetKeyboardString);

    Variable_AddBuiltin("fps", GetFps, nullptr);
    Variable_AddBuiltin("fps_real", GetFpsReal, nullptr);
    Variable_AddBuiltin("current_time", GetCurrentTime, nullptr);
    Variable_AddBuiltin("current_year", GetCurrentYear, nullptr);
    Variable_AddBuiltin("current_month", GetCurrentMonth, nullptr);
    Variable_AddBuiltin("current_day", GetCurrentDay, nullptr);
    Variable_AddBuiltin("current_weekday", GetCurrentWeekday, nullptr);
    Variable_AddBuiltin("current_hour", GetCurrentHour, nullptr);
    Variable_AddBuiltin("current_minute", GetCurrentMinute, nullptr);
    Variable_AddBuiltin("current_second", GetCurrentSecond, nullptr);

    Variable_AddBuiltin("event_type", GetEventType, nullptr);
    Variable_AddBuiltin("event_number", GetEventNumber, nullptr);
    Variable_AddBuiltin("event_object", GetEventObject, nullptr);
    Variable_AddBuiltin("event_action", GetEventAction, nullptr);
    Variable_AddBuiltin("secure_mode", GetSecureMode, nullptr);
    Variable_AddBuiltin("application_surface", GetApplicationSurface, nullptr);
    Variable_AddBuiltin("font_texture_page_size", GetFontTexturePageSize, SetFontTexturePageSize);
}
