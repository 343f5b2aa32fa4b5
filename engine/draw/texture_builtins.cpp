// The texture builtins: whether a value names a texture page, how much of
// its device texture a page uses, where an entry's image lies on its page,
// the sampler switches of the stages and the global texture scale. A value
// that claims to be a texture-page entry is used only when the graphics
// layer issued it.
#include <cstdint>

#include "engine/draw/draw_builtins.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/texture_uvs.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// The page id a texture value names when it names a page in use, else -1.
int32_t TextureBuiltinsPageOf(int64_t value) {
    return value >= 0 && value <= INT32_MAX && TexturePage_Exists(static_cast<int32_t>(value))
               ? static_cast<int32_t>(value)
               : -1;
}

BUILTIN_FUNCTION(F_TextureExists) { result.setReal(TextureBuiltinsPageOf(DVGPtrOrInt(args, 0)) >= 0 ? 1.0 : 0.0); }

BUILTIN_FUNCTION(F_TextureGetWidth) { result.setReal(TexturePage_GetWidth(TextureBuiltinsPageOf(DVGPtrOrInt(args, 0)))); }

BUILTIN_FUNCTION(F_TextureGetHeight) { result.setReal(TexturePage_GetHeight(TextureBuiltinsPageOf(DVGPtrOrInt(args, 0)))); }

BUILTIN_FUNCTION(F_TextureGetUVs) {
    result.setUndefined();
    TextureUVs_MakeArray(&result, TexturePageEntry_FromArgument(DVGPtrOrInt(args, 0)), kTextureUVCount);
}

BUILTIN_FUNCTION(F_TextureSetInterpolation) { Graphics_SetTextureInterpolation(DVGB(args, 0)); }

BUILTIN_FUNCTION(F_TextureSetInterpolationExt) {
    const int32_t stage = DVGI32(args, 0);
    Graphics_SetTextureInterpolationStage(stage, DVGB(args, 1));
}

BUILTIN_FUNCTION(F_TextureSetRepeat) { Graphics_SetTextureRepeat(DVGB(args, 0)); }

BUILTIN_FUNCTION(F_TextureSetRepeatExt) {
    const int32_t stage = DVGI32(args, 0);
    Graphics_SetTextureRepeatStage(stage, DVGB(args, 1));
}

BUILTIN_FUNCTION(F_TextureSetBlending) {
    DVGB(args, 0);
    Graphics_TextureBlendingFlush();
}

BUILTIN_FUNCTION(F_TexturePreload) { TexturePage_Preload(TextureBuiltinsPageOf(DVGPtrOrInt(args, 0))); }

BUILTIN_FUNCTION(F_TextureSetPriority) {
    const int32_t page = TextureBuiltinsPageOf(DVGPtrOrInt(args, 0));
    TexturePage_SetPriority(page, DVGR(args, 1));
}

BUILTIN_FUNCTION(F_TextureGlobalScale) {
    const int32_t scale = DVGI32(args, 0);
    if (scale <= 0 || (scale & (scale - 1)) != 0) {
        Error_Runtime("texture global scale needs to be a positive power of 2 integer (i.e. 1, 2, 4, 8....)");
        return;
    }
    Texture_SetScale(scale);
}

}  // namespace

void InitTextureFunctions() {
    Function_Register("texture_exists", F_TextureExists, 1);
    Function_Register("texture_get_width", F_TextureGetWidth, 1);
    Function_Register("texture_get_height", F_TextureGetHeight, 1);
    Function_Register("texture_set_interpolation", F_TextureSetInterpolation, 1);
    Function_Register("texture_set_interpolation_ext", F_TextureSetInterpolationExt, 2);
    Function_Register("texture_set_repeat", F_TextureSetRepeat, 1);
    Function_Register("texture_set_repeat_ext", F_TextureSetRepeatExt, 2);
    Function_Register("texture_set_blending", F_TextureSetBlending, 1);
    Function_Register("texture_preload", F_TexturePreload, 1);
    Function_Register("texture_set_priority", F_TextureSetPriority, 2);
}

void InitTextureScaleFunctions() {
    Function_Register("texture_global_scale", F_TextureGlobalScale, 1);
    Function_Register("texture_get_uvs", F_TextureGetUVs, 1);
}
