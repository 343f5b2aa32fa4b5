// The textures behind sprites, backgrounds and fonts as scripts see them:
// the texture value of a frame, a background or a font, and where its image
// lies on its texture page.
#include <cmath>
#include <cstdint>

#include "engine/assets/background.h"
#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/sprite.h"
#include "engine/draw/draw_builtins.h"
#include "engine/gfx/texture_uvs.h"
#include "engine/instance/instance.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/value_number.h"

namespace {

// A texture value as scripts hold it: a pointer-kind value whose payload is
// the page id or the entry.
void SetTextureValue(ScriptValue& result, int64_t texture) {
    result.setPointer(nullptr);
    result.i64 = texture;
}

// The frame argument: below 0, the calling instance's image index. Mended:
// an index beyond the int range or not a number (a script sets any) was
// converted with undefined behaviour; it gives INT32_MIN, which the frame
// lookups wrap as any other frame.
int32_t FrameArgument(CInstance* self, ScriptValue* args) {
    const int32_t frame = DVGI32(args, 1);
    if (frame >= 0) return frame;
    return self != nullptr ? Real_TruncToInt32(std::floor(self->GetImageIndex())) : 0;
}

BUILTIN_FUNCTION(F_SpriteGetTexture) {
    const int32_t index = DVGI32(args, 0);
    const int32_t frame = FrameArgument(self, args);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        Error_Report("Trying to get texture from non-existing sprite.", false);
        return;
    }
    if (sprite->Kind() == SpriteKind::Vector) {
        result.setReal(-1);
        Error_Report("sprite_get_texture: not supported for vector sprites", false);
        return;
    }
    if (sprite->Kind() == SpriteKind::Skeleton) {
        result.setReal(-1);
        Error_Report("sprite_get_texture: not supported for skeleton based sprites", false);
        return;
    }
    SetTextureValue(result, sprite->GetTexture(frame));
}

BUILTIN_FUNCTION(F_SpriteGetUVs) {
    const int32_t index = DVGI32(args, 0);
    const int32_t frame = FrameArgument(self, args);
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) {
        Error_Report("Trying to get texture from non-existing sprite.", false);
        return;
    }
    if (sprite->Kind() != SpriteKind::Bitmap) {
        Error_Report("sprite_get_uvs: not supported for vector sprites", false);
        return;
    }
    TextureUVs_MakeArray(&result, sprite->FrameEntry(frame), kTextureUVCount);
}

// A font's texture value: its glyph image's page entry when scripts may
// address it, else its own page id (TrueType fonts: the glyph cache page).
BUILTIN_FUNCTION(F_FontGetTexture) {
    const CFontKR* font = Font_Get(DVGI32(args, 0));
    if (font == nullptr) {
        Error_Report("trying to get texture from non-existing font", false);
        return;
    }
    SetTextureValue(result, font->GetTexture());
}

// Where a font's glyph image lies on its page: left, top, right, bottom;
// 0, 0, 1, 1 for a font with a page of its own.
BUILTIN_FUNCTION(F_FontGetUVs) {
    const CFontKR* font = Font_Get(DVGI32(args, 0));
    if (font == nullptr) {
        Error_Report("trying to get texture from non-existing font", false);
        return;
    }
    TextureUVs_MakeArray(&result, font->entry, 4);
}

}  // namespace

void InitResourceTextureFunctions() {
    Function_Register("sprite_get_texture", F_SpriteGetTexture, 2);
    Function_Register("sprite_get_uvs", F_SpriteGetUVs, 2);
    Function_Register("background_get_texture", F_BackgroundGetTexture, 1);
    Function_Register("background_get_uvs", F_BackgroundGetUVs, 2);
    Function_Register("font_get_texture", F_FontGetTexture, 1);
    Function_Register("font_get_uvs", F_FontGetUVs, 2);
}
