// The font resource builtins: properties of the font table's fonts, the
// settings fonts added from TrueType files start from, and fonts added,
// replaced and deleted at run time (from TrueType files or sprites).
#include "engine/draw/draw_builtins.h"

#include <cstdint>

#include "engine/assets/font.h"
#include "engine/assets/font_table.h"
#include "engine/assets/sprite.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// A property of the font named by the first argument, or `missing`.
template <typename F>
void Query(ScriptValue& result, ScriptValue* args, double missing, F&& read) {
    // Script builtins over the font table: read-only properties through Query, global switches for
    // TrueType additions, and adding, replacing and deleting fonts from TrueType files or sprites.
    // Each builtin reads its arguments by position and answers through result. Sprite-based
    // additions and replacements run the shared checks CanAddFrom and CanReplace on the sprite and
    // font indices first; these report through Error_Report and set the failure result before any
    // other argument is read. InitFontResourceFunctions registers all of them with fixed argument
    // counts that do not depend on the header.
    const CFontKR* font = Font_Get(DVGI32(args, 0));
    // The value for a missing font is chosen by each caller: 0 for size, bold and italic, -1 for
    // the first and last character.
    result.setReal(font != nullptr ? static_cast<double>(read(*font)) : missing);
}

BUILTIN_FUNCTION(F_FontExists) { result.setReal(Font_Exists(DVGI32(args, 0)) ? 1 : 0); }

// The name comes from Font_GetName straight from the index, with no existence check here.
BUILTIN_FUNCTION(F_FontGetName) { ScriptValue_MakeString(&result, Font_GetName(DVGI32(args, 0))); }

BUILTIN_FUNCTION(F_FontGetFontName) {
    const CFontKR* font = Font_Get(DVGI32(args, 0));
    // The name is read from the font object itself, not through Font_GetName. A missing index
    // gives an empty string rather than an error.
    ScriptValue_MakeString(&result, font != nullptr ? font->GetName() : "");
}

BUILTIN_FUNCTION(F_FontGetSize) {
    Query(result, args, 0, [](const CFontKR& f) { return f.GetSize(); });
}
BUILTIN_FUNCTION(F_FontGetBold) {
    Query(result, args, 0, [](const CFontKR& f) { return f.GetBold() ? 1 : 0; });
}
BUILTIN_FUNCTION(F_FontGetItalic) {
    Query(result, args, 0, [](const CFontKR& f) { return f.GetItalic() ? 1 : 0; });
}
BUILTIN_FUNCTION(F_FontGetFirst) {
    Query(result, args, -1, [](const CFontKR& f) { return f.GetFirst(); });
}
BUILTIN_FUNCTION(F_FontGetLast) {
    Query(result, args, -1, [](const CFontKR& f) { return f.GetLast(); });
}

// These four act on global settings and touch no existing font; the getters take no arguments.
BUILTIN_FUNCTION(F_FontAddEnableAA) { Font_SetAddAntialias(DVGB(args, 0)); }
BUILTIN_FUNCTION(F_FontAddGetEnableAA) { result.setReal(Font_AddAntialias() ? 1 : 0); }
BUILTIN_FUNCTION(F_FontSetDynamicTextureSize) { Font_SetTexturePageSize(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_FontGetDynamicTextureSize) { result.setReal(Font_TexturePageSize()); }

BUILTIN_FUNCTION(F_FontAdd) {
    const char* name = DVGS(args, 0);
    // Size is script argument 1 but is passed last to Font_AddTrueType, after the character range
    // from arguments 4 and 5.
    const float size = DVGF(args, 1);
    const bool bold = DVGB(args, 2), italic = DVGB(args, 3);
    const int32_t first = DVGI32(args, 4), last = DVGI32(args, 5);
    // The result is the value Font_AddTrueType returns, with no check here.
    result.setReal(Font_AddTrueType(name, bold, italic, first, last, size));
}

// The check both sprite fonts make before reading their other arguments.
bool CanAddFrom(ScriptValue& result, int32_t sprite) {
    if (Sprite_Exists(sprite)) return true;
    Error_Report("Trying to create font from non-existing sprite.", false);
    // -1 is the result when the sprite is missing; otherwise the caller overwrites it.
    result.setReal(-1);
    return false;
}

BUILTIN_FUNCTION(F_FontAddSprite) {
    const int32_t sprite = DVGI32(args, 0);
    if (!CanAddFrom(result, sprite)) return;
    const int32_t first = DVGI32(args, 1);
    const bool proportional = DVGB(args, 2);
    const int32_t separation = DVGI32(args, 3);
    // The first character is argument 1 here. The _ext form below takes a map string in that
    // place.
    result.setReal(Font_AddSprite(sprite, first, proportional, separation));
}

BUILTIN_FUNCTION(F_FontAddSpriteExt) {
    const int32_t sprite = DVGI32(args, 0);
    if (!CanAddFrom(result, sprite)) return;
    // A character map string replaces the single first character that font_add_sprite takes.
    const char* map = DVGS(args, 1);
    const bool proportional = DVGB(args, 2);
    const int32_t separation = DVGI32(args, 3);
    result.setReal(Font_AddSpriteExt(sprite, map, proportional, separation));
}

// The checks both replacements make before reading their other arguments.
bool CanReplace(ScriptValue& result, int32_t font, int32_t sprite) {
    // Set to 0 first, so either failed check leaves 0 as the result.
    result.setReal(0);
    // The font is checked before the sprite, so with both missing only the font message is
    // reported.
    if (!Font_Exists(font)) {
        Error_Report("Trying to replace non-existing font.", false);
        return false;
    }
    if (!Sprite_Exists(sprite)) {
        Error_Report("Trying to replace font from non-existing sprite.", false);
        return false;
    }
    return true;
}

BUILTIN_FUNCTION(F_FontReplaceSprite) {
    const int32_t font = DVGI32(args, 0), sprite = DVGI32(args, 1);
    if (!CanReplace(result, font, sprite)) return;
    const int32_t first = DVGI32(args, 2);
    const bool proportional = DVGB(args, 3);
    const int32_t separation = DVGI32(args, 4);
    // 1 or 0 from the replacement; the failure result from CanReplace stays when the checks fail.
    result.setReal(Font_ReplaceSprite(font, sprite, first, proportional, separation) ? 1 : 0);
}

BUILTIN_FUNCTION(F_FontReplaceSpriteExt) {
    const int32_t font = DVGI32(args, 0), sprite = DVGI32(args, 1);
    if (!CanReplace(result, font, sprite)) return;
    const char* map = DVGS(args, 2);
    const bool proportional = DVGB(args, 3);
    const int32_t separation = DVGI32(args, 4);
    result.setReal(Font_ReplaceSpriteExt(font, sprite, map, proportional, separation) ? 1 : 0);
}

BUILTIN_FUNCTION(F_FontDelete) {
    const int32_t font = DVGI32(args, 0);
    if (!Font_Exists(font)) {
        Error_Report("Trying to delete non-existing font.", false);
        // A missing font gives 0, the same as a failed delete.
        result.setReal(0);
        return;
    }
    result.setReal(Font_Delete(font) ? 1 : 0);
}

}  // namespace

void InitFontResourceFunctions() {
    Function_Register("font_exists", F_FontExists, 1);
    // Both script names share F_FontGetName.
    Function_Register("font_name", F_FontGetName, 1);
    Function_Register("font_get_name", F_FontGetName, 1);
    Function_Register("font_get_fontname", F_FontGetFontName, 1);
    Function_Register("font_get_size", F_FontGetSize, 1);
    Function_Register("font_get_bold", F_FontGetBold, 1);
    Function_Register("font_get_italic", F_FontGetItalic, 1);
    Function_Register("font_get_first", F_FontGetFirst, 1);
    Function_Register("font_get_last", F_FontGetLast, 1);
    Function_Register("font_add_enable_aa", F_FontAddEnableAA, 1);
    // The getters for the global settings take no arguments.
    Function_Register("font_add_get_enable_aa", F_FontAddGetEnableAA, 0);
    Function_Register("font_set_dynamic_texture_size", F_FontSetDynamicTextureSize, 1);
    Function_Register("font_get_dynamic_texture_size", F_FontGetDynamicTextureSize, 0);
    Function_Register("font_add", F_FontAdd, 6);
    Function_Register("font_add_sprite", F_FontAddSprite, 4);
    Function_Register("font_add_sprite_ext", F_FontAddSpriteExt, 4);
    Function_Register("font_replace_sprite", F_FontReplaceSprite, 5);
    Function_Register("font_replace_sprite_ext", F_FontReplaceSpriteExt, 5);
    Function_Register("font_delete", F_FontDelete, 1);
}
