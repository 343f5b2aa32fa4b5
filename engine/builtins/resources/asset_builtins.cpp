// asset_get_index and asset_get_type: any asset looked up by its name.
#include "engine/builtins/resources/asset_builtins.h"

#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/gfx/shader_resource.h"
#include "engine/instance/object.h"
#include "engine/instance/timeline.h"
#include "engine/room/room.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/constants.h"
#include "engine/script/script.h"
#include "engine/sim/simulation.h"

namespace {

// The kinds asset_get_type answers, in the order it asks the tables.
struct AssetKind {
    int32_t (*find)(const char* name);
    int32_t kind;
};
const AssetKind kAssetKinds[] = {
    {Object_FindByName, 0},  {Sprite_FindByName, 1},       {Sound_FindByName, 2}, {Audio_FindByName, 2},
    {Background_FindByName, 4}, {PathResource_FindByName, 5}, {Font_FindByName, 7},  {TimeLine_Find, 8},
    {Script_Find, 6},        {Room_Find, 3},               {Shader_FindByName, 10},
};

// Sprites first, then the other tables, then the named constants: the
// index of the first asset with the name, or the constant's value.
BUILTIN_FUNCTION(F_AssetGetIndex) {
    const char* name = DVGS(args, 0);
    ScriptValue_Clear(&result);
    Code_Constant_Find(name, &result);
}

BUILTIN_FUNCTION(F_AssetGetType) {
    const char* name = DVGS(args, 0);
    result.setReal(-1.0);
    if (name == nullptr) return;
    for (const AssetKind& k : kAssetKinds) {
        if (k.find(name) >= 0) {
            result.setReal(k.kind);
            return;
        }
    }
}

}  // namespace

void InitAssetFunctions() {
    Function_Register("asset_get_index", F_AssetGetIndex, 1);
    Function_Register("asset_get_type", F_AssetGetType, 1);
}
