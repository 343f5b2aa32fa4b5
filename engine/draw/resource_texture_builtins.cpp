// The textures behind sprites, backgrounds and fonts as scripts see them: the
// texture value of a frame or a background, and where its image lies on its
// texture page.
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

namespace {

#define RESOURCE_TEXTURE_BUILTIN(name)                                                                \
    void name([[maybe_unused]] ScriptValue& result, [[maybe_unused]] CInstance* self,                 \
              [[maybe_unused]] CInstance* other, [[maybe_unused]] int argc, [[maybe_unused]] ScriptValue* args)

// A texture value as scripts hold it: a pointer-kind value whose payload is
// the page id or the entry.
void SetTextureValue(ScriptValue& result, int64_t texture) {
    result.setPointer(nullptr);
    result.i64 = texture;
}

// The frame argument: below 0, the calling instance's image index.
int32_t FrameArgument(CInstance* self, ScriptValue* args) {
    const int32_t frame = DVGI32(args, 1);
    if (frame >= 0) return frame;
    return self != nullptr ? static_cast<int32_t>(std::floor(self->GetImageIndex())) : 0;
}

RESOURCE_TEXTURE_BUILTIN(F_SpriteGetTexture) {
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

RESOURCE_TEXTURE_BUILTIN(F_SpriteGetUVs) {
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

RESOURCE_TEXTURE_BUILTIN(F_FontGetTexture) {
    const CFontKR* font = Font_Get(DVGI32(args, 0));
    if (font == nullptr) {
        Error_Report("trying to get texture from non-existing font", false);
        return;
    }
    SetTextureValue(result, font->GetTexture());
}

RESOURCE_TEXTURE_BUILTIN(F_FontGetUVs) {
    const CFontKR* font = Font_Get(DVGI32(args, 0));
    if (font == nullptr) {
        Error_Report("trying to get texture from non-existing font", false);
        return;
    }
    // Only where the glyph image lies: left, top, right, bottom.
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
