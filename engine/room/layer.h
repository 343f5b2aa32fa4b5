// Room layers and the instances on them.
#pragma once

#include <cstdint>

class CInstance;
class CRoom;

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

// The layer builtins.
void InitLayerFunctions();

// Puts an instance on the layer it names, else on a layer of its depth
// (made when missing); takes it off its layer, clearing its layer id.
void Layer_AssignInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
