// Stand-ins for the view-port, camera and room-preparation calls of start-up
// until rooms, views and cameras are built. Each keeps its real name and is a
// plain definition: when the real one is built, delete the stand-in (the
// linker reports the duplicate otherwise).
#pragma once

// The 32 view ports back to their start state.
void ViewPort_Init();
// The camera and view builtins.
void InitCameraFunctions();
// The layer builtins.
void InitLayerFunctions();
// An empty step; always true.
bool Room_Prepare();
// Draws the current room through its views.
void DrawRoom();
class CRoom;
class CInstance;
// Puts an instance on the layer it names, else on a layer of its depth
// (made when missing); takes it off its layer, clearing its layer id.
void Layer_AssignInstance(CRoom* room, CInstance* instance);
void Layer_RemoveInstance(CRoom* room, CInstance* instance);
