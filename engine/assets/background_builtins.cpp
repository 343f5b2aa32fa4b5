// The background builtins that the layer builtins share as the tileset
// builtins: a background's name, its texture value and where its image lies
// on its texture page.
#include "engine/assets/background.h"
#include "engine/gfx/texture_uvs.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

void F_BackgroundGetName(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    ScriptValue_MakeString(&result, Background_GetName(DVGI32(args, 0)));
}

void F_BackgroundGetTexture(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CBackground* background = Background_Get(DVGI32(args, 0));
    if (background == nullptr) {
        Error_Report("Trying to get texture from non-existing background.", false);
        return;
    }
    // A texture value as scripts hold it: a pointer-kind value whose payload
    // is the page id or the entry.
    result.setPointer(nullptr);
    result.i64 = background->GetTexture();
}

void F_BackgroundGetUVs(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    const CBackground* background = Background_Get(DVGI32(args, 0));
    if (background == nullptr) {
        Error_Report("Trying to get texture from non-existing background.", false);
        return;
    }
    TextureUVs_MakeArray(&result, background->entry, kTextureUVCount);
}
