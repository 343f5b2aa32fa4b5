// The resource builtins of every kind, registered family by family; these
// calls fix the order the families come in.
#include "engine/builtins/resource_registrar.h"

#include "engine/audio/sound_resource_builtins.h"
#include "engine/builtins/resources/asset_builtins.h"
#include "engine/draw/draw_builtins.h"
#include "engine/instance/resource_builtins.h"
#include "engine/room/room_resource_builtins.h"
#include "engine/sim/path_resource_builtins.h"

void InitResourceFunctions() {
    InitSpriteResourceFunctions();
    InitBackgroundResourceFunctions();
    InitBackgroundPrefetchFunctions();
    InitTextureGroupFunctions();
    InitSoundResourceFunctions();
    InitFontResourceFunctions();
    InitScriptResourceFunctions();
    InitPathResourceFunctions();
    InitTimelineResourceFunctions();
    InitObjectResourceFunctions();
    InitRoomResourceFunctions();
    InitAssetFunctions();
}
