// The room resource builtins: the stored rooms of the room table read and
// changed by scripts (size, caption, persistence, creation-code text, colour,
// background slots, views and their cameras), rooms made, copied and
// assigned at run time, and the placed instances and legacy tiles of a
// room's stored form. A room started later is made from what they leave.
#include "engine/room/room_resource_builtins.h"

#include "engine/assets/background.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/result_array.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

constexpr uint32_t kRoomSlots = 8;

CRoom* RoomArg(ScriptValue* args) { return Room_Get(DVGI32(args, 0)); }

// The slot of argument i when it names one of the eight (a negative number
// read as unsigned names none).
bool SlotArg(ScriptValue* args, int i, uint32_t* slot) {
    *slot = static_cast<uint32_t>(DVGI32(args, i));
    return *slot < kRoomSlots;
}

// Argument 1 read by `read` into the field of the room argument 0 names
// (the argument is read even when the room does not exist).
template <typename Field, typename T>
void SetField(ScriptValue* args, Field field, T (*read)(ScriptValue*, int)) {
    CRoom* room = RoomArg(args);
    const T value = read(args, 1);
    if (room != nullptr) room->*field = value;
}

// The room argument 0 names when argument 1 names one of its slots, or
// null (the slot is read only when the room exists).
CRoom* RoomAndSlot(ScriptValue* args, uint32_t* slot) {
    CRoom* room = RoomArg(args);
    return room != nullptr && SlotArg(args, 1, slot) ? room : nullptr;
}

RoomView* RoomResourceBuiltinsViewArg(ScriptValue* args) {
    uint32_t slot = 0;
    CRoom* room = RoomAndSlot(args, &slot);
    return room != nullptr ? &room->views[slot] : nullptr;
}

// The same for a text field: the room keeps its own copy of argument 1.
void SetText(ScriptValue* args, char* CRoom::*field) {
    CRoom* room = RoomArg(args);
    const char* text = DVGS(args, 1);
    if (room == nullptr) return;
    if (room->*field != nullptr) MM_FREE(room->*field);
    room->*field = String_Duplicate(text);
}

BUILTIN_FUNCTION(F_RoomExists) { result.setReal(Room_Exists(DVGI32(args, 0)) ? 1.0 : 0.0); }

BUILTIN_FUNCTION(F_RoomGetName) { ScriptValue_MakeString(&result, Room_GetName(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_RoomSetWidth) { SetField(args, &CRoom::width, DVGI32); }

BUILTIN_FUNCTION(F_RoomSetHeight) { SetField(args, &CRoom::height, DVGI32); }

BUILTIN_FUNCTION(F_RoomSetCaption) { SetText(args, &CRoom::caption); }

BUILTIN_FUNCTION(F_RoomSetPersistent) { SetField(args, &CRoom::persistent, DVGB); }

BUILTIN_FUNCTION(F_RoomSetCode) { SetText(args, &CRoom::creationCodeText); }

BUILTIN_FUNCTION(F_RoomSetBackgroundColour) {
    CRoom* room = RoomArg(args);
    const int32_t colour = DVGI32(args, 1);
    const bool show = DVGB(args, 2);
    if (room == nullptr) return;
    room->colour = static_cast<uint32_t>(colour);
    room->showColour = show;
}

// The slot's scales go back to 1; its blend colour stays.
BUILTIN_FUNCTION(F_RoomSetBackground) {
    uint32_t slot = 0;
    CRoom* room = RoomAndSlot(args, &slot);
    if (room == nullptr) return;
    RoomBackground& b = room->backgrounds[slot];
    b.visible = DVGB(args, 2);
    b.foreground = DVGB(args, 3);
    b.index = DVGI32(args, 4);
    b.x = DVGF(args, 5);
    b.y = DVGF(args, 6);
    b.tileX = DVGB(args, 7);
    b.tileY = DVGB(args, 8);
    b.xscale = 1.0f;
    b.yscale = 1.0f;
    b.hspeed = DVGF(args, 9);
    b.vspeed = DVGF(args, 10);
    b.alpha = DVGF(args, 11);
}

BUILTIN_FUNCTION(F_RoomSetView) {
    RoomView* view = RoomResourceBuiltinsViewArg(args);
    if (view == nullptr) return;
    RoomView& v = *view;
    v.visible = DVGB(args, 2);
    v.xview = DVGF(args, 3);
    v.yview = DVGF(args, 4);
    v.wview = DVGF(args, 5);
    v.hview = DVGF(args, 6);
    v.xport = View_ClampPort(DVGI32(args, 7));
    v.yport = View_ClampPort(DVGI32(args, 8));
    v.wport = View_ClampPort(DVGI32(args, 9));
    v.hport = View_ClampPort(DVGI32(args, 10));
    v.hborder = DVGI32(args, 11);
    v.vborder = DVGI32(args, 12);
    v.hspeed = DVGI32(args, 13);
    v.vspeed = DVGI32(args, 14);
    v.object = DVGI32(args, 15);
}

BUILTIN_FUNCTION(F_RoomSetViewport) {
    RoomView* view = RoomResourceBuiltinsViewArg(args);
    if (view == nullptr) return;
    RoomView& v = *view;
    v.visible = DVGB(args, 2);
    v.xport = View_ClampPort(DVGI32(args, 3));
    v.yport = View_ClampPort(DVGI32(args, 4));
    v.wport = View_ClampPort(DVGI32(args, 5));
    v.hport = View_ClampPort(DVGI32(args, 6));
}

BUILTIN_FUNCTION(F_RoomGetViewport) {
    const RoomView* view = RoomResourceBuiltinsViewArg(args);
    if (view == nullptr) {
        ScriptValue_MakeRealArray(&result, 5, 0.0, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    const RoomView& v = *view;
    ScriptValue_MakeRealArray(&result, 5, v.visible ? 1.0 : 0.0, double(v.xport), double(v.yport), double(v.wport),
                              double(v.hport));
}

BUILTIN_FUNCTION(F_RoomSetViewEnabled) { SetField(args, &CRoom::viewsEnabled, DVGB); }

BUILTIN_FUNCTION(F_RoomGetCamera) {
    const RoomView* view = RoomResourceBuiltinsViewArg(args);
    result.setReal(view != nullptr ? view->camera : -1.0);
}

BUILTIN_FUNCTION(F_RoomSetCamera) {
    if (RoomView* view = RoomResourceBuiltinsViewArg(args)) view->camera = DVGI32(args, 2);
}

BUILTIN_FUNCTION(F_RoomAdd) { result.setReal(Room_Add()); }

BUILTIN_FUNCTION(F_RoomDuplicate) {
    const int32_t index = DVGI32(args, 0);
    result.setReal(Room_Exists(index) ? Room_Duplicate(index) : -1);
}

BUILTIN_FUNCTION(F_RoomAssign) {
    const int32_t destination = DVGI32(args, 0);
    const int32_t source = DVGI32(args, 1);
    if (!Room_Assign(destination, source)) Error_Report("Error assigning a room.", false);
}

BUILTIN_FUNCTION(F_RoomInstanceAdd) {
    CRoom* room = RoomArg(args);
    const float x = DVGF(args, 1);
    const float y = DVGF(args, 2);
    const int32_t object = DVGI32(args, 3);
    result.setReal(room != nullptr ? room->AddInstanceRecord(object, x, y) : -1);
}

// The placed instances stay: a room's records are only ever added to.
BUILTIN_FUNCTION(F_RoomInstanceClear) { RoomArg(args); }

// The tile's colour word: the alpha byte over white.
uint32_t TileBlend(float alpha) {
    if (!(alpha > 0.0f)) alpha = 0.0f;
    if (alpha > 1.0f) alpha = 1.0f;
    return (static_cast<uint32_t>(alpha * 255.0f) << 24) | 0xFFFFFFu;
}

// A tile record in the room argument 0 names, of the background argument 1
// names; `ext` calls pass scales and an alpha after the depth.
void AddTileRecord(ScriptValue& result, ScriptValue* args, bool ext) {
    const int32_t background = DVGI32(args, 1);
    result.setReal(-1.0);
    if (!Background_Exists(background)) {
        Error_Report("Background does not exist.", false);
        return;
    }
    CRoom* room = RoomArg(args);
    if (room == nullptr) return;
    const float xscale = ext ? DVGF(args, 9) : 1.0f;
    const float yscale = ext ? DVGF(args, 10) : 1.0f;
    const uint32_t blend = ext ? TileBlend(DVGF(args, 11)) : 0xFFFFFFFFu;
    result.setReal(room->AddTile(background, DVGI32(args, 2), DVGI32(args, 3), DVGI32(args, 4), DVGI32(args, 5),
                                 xscale, yscale, static_cast<float>(DVGI32(args, 6)),
                                 static_cast<float>(DVGI32(args, 7)), DVGI32(args, 8), blend));
}

BUILTIN_FUNCTION(F_RoomTileAdd) { AddTileRecord(result, args, false); }

BUILTIN_FUNCTION(F_RoomTileAddExt) { AddTileRecord(result, args, true); }

BUILTIN_FUNCTION(F_RoomTileClear) {
    if (CRoom* room = RoomArg(args)) room->ClearTileRecords();
}

}  // namespace

void InitRoomResourceFunctions() {
    const bool version2 = Header_State().format2;
    Function_Register("room_exists", F_RoomExists, 1);
    Function_Register("room_name", F_RoomGetName, 1);
    Function_Register("room_get_name", F_RoomGetName, 1);
    Function_Register("room_set_width", F_RoomSetWidth, 2);
    Function_Register("room_set_height", F_RoomSetHeight, 2);
    Function_Register("room_set_caption", F_RoomSetCaption, 2);
    Function_Register("room_set_persistent", F_RoomSetPersistent, 2);
    Function_Register("room_set_code", F_RoomSetCode, 2);
    Function_Register("room_set_background_color", F_RoomSetBackgroundColour, 3);
    Function_Register("room_set_background_colour", F_RoomSetBackgroundColour, 3);
    Function_Register("room_set_background", F_RoomSetBackground, 12);
    if (version2) {
        Function_Register("room_set_viewport", F_RoomSetViewport, 7);
        Function_Register("room_get_viewport", F_RoomGetViewport, 2);
    } else {
        Function_Register("room_set_view", F_RoomSetView, 16);
    }
    Function_Register("room_set_view_enabled", F_RoomSetViewEnabled, 2);
    if (version2) {
        Function_Register("room_get_camera", F_RoomGetCamera, 2);
        Function_Register("room_set_camera", F_RoomSetCamera, 3);
    }
    Function_Register("room_add", F_RoomAdd, 0);
    Function_Register("room_duplicate", F_RoomDuplicate, 1);
    Function_Register("room_assign", F_RoomAssign, 2);
    Function_Register("room_instance_add", F_RoomInstanceAdd, 4);
    Function_Register("room_instance_clear", F_RoomInstanceClear, 1);
    Function_Register("room_tile_add", F_RoomTileAdd, 9);
    Function_Register("room_tile_add_ext", F_RoomTileAddExt, 12);
    Function_Register("room_tile_clear", F_RoomTileClear, 1);
}
