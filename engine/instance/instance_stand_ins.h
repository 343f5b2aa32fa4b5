// Stand-ins for the object preparation and the builtin families of instances,
// actions and general builtins until they are built. Each keeps its real name
// and is a plain definition: when the real one is built, delete the stand-in
// (the linker reports the duplicate otherwise).
#pragma once

// Prepares the objects and builds the per-event object lists; false on failure.
bool Object_Prepare();
void InitGameFunctions();
void InitActionFunctions();
void InitMiscFunctions();
// The collision sweep of the game step.
void HandleCollision();
// The spatial index replaced by an empty one (room end, game end).
void Collision_ResetTree();
