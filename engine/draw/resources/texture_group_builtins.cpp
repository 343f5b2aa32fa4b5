// The texture-group builtins of second-format games: whether a group's pages
// (or one page) are on the device, putting them there ahead of use or taking
// them off, the lists a group holds, and the texture log level.
#include "engine/draw/draw_builtins.h"

#include <cstdio>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/gfx/result_array.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_group.h"
#include "engine/gfx/texture_page.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// The device texture of a page id; null when no page has the id.
GLTexture* PageTexture(int32_t id) { return TexturePage_Exists(id) ? TexturePage_GetTexture(id) : nullptr; }

bool PageResident(int32_t id) {
    const GLTexture* texture = PageTexture(id);
    return texture != nullptr && texture->OnGPU();
}

// The group the text argument 0 names; null, logged as
// "<builtin>(): Texture group %s not found", when none has the name.
const TextureGroup* GroupArgument(ScriptValue* args, const char* builtin) {
    const char* name = DVGS(args, 0);
    const TextureGroup* group = TextureGroup_FindByName(name);
    if (group == nullptr) MainConsole->Output("%s(): Texture group %s not found\n", builtin, name);
    return group;
}

// Calls act on the device texture of every page the argument names: the
// pages of the group a text names, or the one page a number names.
template <typename Act>
void ForEachPageOfArgument(ScriptValue* args, const char* builtin, Act&& act) {
    if (args[0].is(ValueKind::String)) {
        const TextureGroup* group = GroupArgument(args, builtin);
        if (group == nullptr) return;
        for (int32_t i = 0; i < group->textureCount; ++i) {
            if (GLTexture* texture = PageTexture(group->textures[i])) act(texture);
        }
        return;
    }
    if (GLTexture* texture = PageTexture(DVGI32(args, 0))) act(texture);
}

BUILTIN_FUNCTION(F_TextureIsReady) {
    if (!args[0].is(ValueKind::String)) {
        result.setReal(PageResident(DVGI32(args, 0)) ? 1.0 : 0.0);
        return;
    }
    const TextureGroup* group = GroupArgument(args, "texture_is_ready");
    if (group == nullptr) {
        result.setReal(0.0);
        return;
    }
    bool ready = true;
    for (int32_t i = 0; i < group->textureCount && ready; ++i) ready = PageResident(group->textures[i]);
    result.setReal(ready ? 1.0 : 0.0);
}

BUILTIN_FUNCTION(F_TexturePrefetch) {
    result.setReal(-1.0);
    ForEachPageOfArgument(args, "texture_prefetch", [](GLTexture* t) { GLTexture_Prefetch(t); });
}

BUILTIN_FUNCTION(F_TextureGroupFlush) {
    result.setReal(-1.0);
    ForEachPageOfArgument(args, "texture_flush", [](GLTexture* t) { t->Unload(); });
}

enum class GroupList { Textures, Sprites, Fonts, Tilesets };

// A new one-row array of the asked list of the named group; empty when no
// group has the name.
template <GroupList kList>
BUILTIN_FUNCTION(F_TextureGroupGet) {
    static constexpr const char* kNames[] = {"texturegroup_get_textures", "texturegroup_get_sprites",
                                             "texturegroup_get_fonts", "texturegroup_get_tilesets"};
    result.setReal(-1.0);
    if (argc != 1) {
        char message[128];
        std::snprintf(message, sizeof message, "%s() - needs the name of the texture group",
                      kNames[static_cast<int>(kList)]);
        Error_Show(message, false);
        return;
    }
    const TextureGroup* group = TextureGroup_FindByName(DVGS(args, 0));
    ScriptValue_MakeRealArray(&result, 0);
    if (group == nullptr) return;
    auto put = [&](int32_t i, int32_t value) {
        const ScriptValue element = ScriptValue::Real(value);
        RefArray_SetElement(&result, &element, i);
    };
    switch (kList) {
        case GroupList::Textures:
            for (int32_t i = 0; i < group->textureCount; ++i) put(i, group->textures[i]);
            break;
        case GroupList::Sprites:
            for (int32_t i = 0; i < group->spriteCount; ++i) put(i, TextureGroup_ListValue(group->sprites, i));
            break;
        case GroupList::Fonts:
            for (int32_t i = 0; i < group->fontCount; ++i) put(i, TextureGroup_ListValue(group->fonts, i));
            break;
        case GroupList::Tilesets:
            for (int32_t i = 0; i < group->tilesetCount; ++i) put(i, TextureGroup_ListValue(group->tilesets, i));
            break;
    }
}

BUILTIN_FUNCTION(F_TextureDebugMessages) {
    GLTexture_SetLogLevel(DVGI32(args, 0));
    result.setReal(-1.0);
}

}  // namespace

void InitTextureGroupFunctions() {
    if (!Header_State().format2) return;
    Function_Register("texture_is_ready", F_TextureIsReady, 1);
    Function_Register("texture_prefetch", F_TexturePrefetch, 1);
    Function_Register("texture_flush", F_TextureGroupFlush, 1);
    Function_Register("texturegroup_get_textures", F_TextureGroupGet<GroupList::Textures>, 1);
    Function_Register("texturegroup_get_sprites", F_TextureGroupGet<GroupList::Sprites>, 1);
    Function_Register("texturegroup_get_fonts", F_TextureGroupGet<GroupList::Fonts>, 1);
    Function_Register("texturegroup_get_tilesets", F_TextureGroupGet<GroupList::Tilesets>, 1);
    Function_Register("texture_debug_messages", F_TextureDebugMessages, 1);
}
