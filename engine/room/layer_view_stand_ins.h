// Stand-ins for the layer lookup and the view queries of the built-in
// variables until layers and views are built. Each keeps its real name and
// is a plain definition: when the real one is built, delete the stand-in
// (the linker reports the duplicate otherwise).
#pragma once

#include <cstdint>

class CRoom;
class CInstance;

struct CLayer {
    int32_t id = -1;
    bool beingRemoved = false;
};

// The room's layer with that id; null when none (rooms have no layers yet).
CLayer* Room_GetLayer(CRoom* room, int32_t id);
// Puts the instance on the layer.
void Layer_AddInstance(CRoom* room, CLayer* layer, CInstance* instance);
// The mouse position of a device in room coordinates (through the views).
int32_t View_DeviceRoomX(int32_t device);
int32_t View_DeviceRoomY(int32_t device);
// The view being drawn.
extern int32_t g_ViewCurrent;
