/*
 * Connects script calls to the text layer. Each builtin reads its arguments from the script value
 * array by position and forwards them to a Text_ function. InitTextFunctions enters every builtin
 * in the registry under its script name and argument count. The draw builtins turn argument 2 into
 * a heap string through ScriptValue_ToStringSized, held by ArgText and freed when the builtin
 * returns; the measuring builtins pass the string getter's result straight through. The Draw_
 * functions at the end give native callers the same calls with C strings and plain numbers.
 */
#include "engine/draw/text_builtins.h"

#include <cstring>

#include "engine/assets/text.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

// Starts with a buffer of startSize bytes, at least 1, so a zero or negative size still gives a
// usable block. ScriptValue_AppendText then fills it, with buffer, capacity and length all passed
// by address.
char* ScriptValue_ToStringSized(const ScriptValue* value, int32_t startSize) {
    int32_t capacity = startSize > 0 ? startSize : 1;
    auto* text = static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(capacity), __FILE__, __LINE__, true));
    int32_t length = 0;
    ScriptValue_AppendText(&text, &capacity, &length, value);
    // The length is counted up to the terminator, and the block is shrunk to that length plus one.
    // For example, a value printed as 3 characters from a 1024-byte start ends in a 4-byte block,
    // which the caller frees.
    length = static_cast<int32_t>(std::strlen(text));
    return static_cast<char*>(MemoryManager::ReAlloc(text, static_cast<uint64_t>(length) + 1, __FILE__, __LINE__));
}

namespace {

// The text of argument i, owned until the end of the builtin.
class ArgText {
public:
    // Converts at construction with a 1024-byte starting buffer, and the destructor frees it, so
    // the text lives exactly as long as the builtin's local.
    ArgText(ScriptValue* args, int i) : text_(ScriptValue_ToStringSized(&args[i], 1024)) {}
    ~ArgText() { MemoryManager::Free(text_); }
    // Copying is removed because two copies would free the same buffer twice.
    ArgText(const ArgText&) = delete;
    ArgText& operator=(const ArgText&) = delete;
    const char* get() const { return text_; }

private:
    char* text_;
};

// Reinterprets the 32-bit integer argument as an unsigned colour, so a negative value keeps its
// bits; for example, -1 becomes 0xFFFFFFFF.
uint32_t TextBuiltinsColour(ScriptValue* args, int i) { return static_cast<uint32_t>(DVGI32(args, i)); }

BUILTIN_FUNCTION(F_DrawSetFont) { Text_SetFont(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_DrawGetFont) { result.setReal(Text_GetFont()); }
BUILTIN_FUNCTION(F_DrawSetHalign) { Text_SetHAlign(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_DrawGetHalign) { result.setReal(Text_GetHAlign()); }
BUILTIN_FUNCTION(F_DrawSetValign) { Text_SetVAlign(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_DrawGetValign) { result.setReal(Text_GetVAlign()); }
// The measuring builtins use the string getter's result directly rather than an ArgText copy. The
// non-ext forms pass -1 for both separation and width.
BUILTIN_FUNCTION(F_StringWidth) { result.setReal(Text_Width(DVGS(args, 0), -1, -1)); }
BUILTIN_FUNCTION(F_StringHeight) { result.setReal(Text_Height(DVGS(args, 0), -1, -1)); }
BUILTIN_FUNCTION(F_StringWidthExt) { result.setReal(Text_Width(DVGS(args, 0), DVGI32(args, 1), DVGI32(args, 2))); }
BUILTIN_FUNCTION(F_StringHeightExt) { result.setReal(Text_Height(DVGS(args, 0), DVGI32(args, 1), DVGI32(args, 2))); }
// Script argument order is x, y, text; the ext forms add separation and width as arguments 3 and
// 4.
BUILTIN_FUNCTION(F_DrawText) {
    const ArgText t(args, 2);
    Text_Draw(t.get(), -1, -1, DVGF(args, 0), DVGF(args, 1));
}
BUILTIN_FUNCTION(F_DrawTextExt) {
    const ArgText t(args, 2);
    Text_Draw(t.get(), DVGI32(args, 3), DVGI32(args, 4), DVGF(args, 0), DVGF(args, 1));
}
// Arguments 3, 4 and 5 become xscale, yscale and angle; in the ext form they move to 5, 6 and 7,
// behind separation and width.
BUILTIN_FUNCTION(F_DrawTextTransformed) {
    const ArgText t(args, 2);
    Text_DrawTransformed(t.get(), -1, -1, DVGF(args, 0), DVGF(args, 1), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5));
}
BUILTIN_FUNCTION(F_DrawTextExtTransformed) {
    const ArgText t(args, 2);
    Text_DrawTransformed(t.get(), DVGI32(args, 3), DVGI32(args, 4), DVGF(args, 0), DVGF(args, 1), DVGF(args, 5),
                         DVGF(args, 6), DVGF(args, 7));
}
// Script order puts the four colours and alpha after the text, while Text_DrawColour takes the
// colours before x and y, so the arguments are reordered here. Alpha is the last argument: 7 here,
// or 9 in the ext form.
BUILTIN_FUNCTION(F_DrawTextColour) {
    const ArgText t(args, 2);
    Text_DrawColour(t.get(), -1, -1, TextBuiltinsColour(args, 3), TextBuiltinsColour(args, 4), TextBuiltinsColour(args, 5), TextBuiltinsColour(args, 6),
                    DVGF(args, 0), DVGF(args, 1), DVGF(args, 7));
}
BUILTIN_FUNCTION(F_DrawTextExtColour) {
    const ArgText t(args, 2);
    Text_DrawColour(t.get(), DVGI32(args, 3), DVGI32(args, 4), TextBuiltinsColour(args, 5), TextBuiltinsColour(args, 6), TextBuiltinsColour(args, 7),
                    TextBuiltinsColour(args, 8), DVGF(args, 0), DVGF(args, 1), DVGF(args, 9));
}
// The layout is x, y, text, then the transform (3 to 5, or 5 to 7 after separation and width),
// then four colours, then alpha at 10 or 12.
BUILTIN_FUNCTION(F_DrawTextTransformedColour) {
    const ArgText t(args, 2);
    Text_DrawTransformedColour(t.get(), -1, -1, DVGF(args, 0), DVGF(args, 1), DVGF(args, 3), DVGF(args, 4),
                               DVGF(args, 5), TextBuiltinsColour(args, 6), TextBuiltinsColour(args, 7), TextBuiltinsColour(args, 8), TextBuiltinsColour(args, 9),
                               DVGF(args, 10));
}
BUILTIN_FUNCTION(F_DrawTextExtTransformedColour) {
    const ArgText t(args, 2);
    Text_DrawTransformedColour(t.get(), DVGI32(args, 3), DVGI32(args, 4), DVGF(args, 0), DVGF(args, 1),
                               DVGF(args, 5), DVGF(args, 6), DVGF(args, 7), TextBuiltinsColour(args, 8), TextBuiltinsColour(args, 9),
                               TextBuiltinsColour(args, 10), TextBuiltinsColour(args, 11), DVGF(args, 12));
}

// Registers one builtin under both spellings with the same argument count, so either name reaches
// the same function.
void RegisterPair(const char* colourName, const char* colorName, BuiltinFunction fn, int argc) {
    Function_Register(colourName, fn, argc);
    Function_Register(colorName, fn, argc);
}

}  // namespace

// Each count is one more than the highest argument index the builtin reads. For example, the ext
// transformed colour form reads arguments 0 to 12 and is registered with 13.
void InitTextFunctions() {
    Function_Register("draw_set_font", F_DrawSetFont, 1);
    Function_Register("draw_get_font", F_DrawGetFont, 0);
    Function_Register("draw_set_halign", F_DrawSetHalign, 1);
    Function_Register("draw_get_halign", F_DrawGetHalign, 0);
    Function_Register("draw_set_valign", F_DrawSetValign, 1);
    Function_Register("draw_get_valign", F_DrawGetValign, 0);
    Function_Register("string_width", F_StringWidth, 1);
    Function_Register("string_height", F_StringHeight, 1);
    Function_Register("string_width_ext", F_StringWidthExt, 3);
    Function_Register("string_height_ext", F_StringHeightExt, 3);
    Function_Register("draw_text", F_DrawText, 3);
    Function_Register("draw_text_ext", F_DrawTextExt, 5);
    Function_Register("draw_text_transformed", F_DrawTextTransformed, 6);
    Function_Register("draw_text_ext_transformed", F_DrawTextExtTransformed, 8);
    RegisterPair("draw_text_colour", "draw_text_color", F_DrawTextColour, 8);
    RegisterPair("draw_text_ext_colour", "draw_text_ext_color", F_DrawTextExtColour, 10);
    RegisterPair("draw_text_transformed_colour", "draw_text_transformed_color", F_DrawTextTransformedColour, 11);
    RegisterPair("draw_text_ext_transformed_colour", "draw_text_ext_transformed_color",
                 F_DrawTextExtTransformedColour, 13);
}

// These native entries skip argument conversion: the caller's C string goes to the text layer as
// it is. The forms without separation and width pass -1 for both.
void Draw_SetFont(int32_t font) { Text_SetFont(font); }
void Draw_SetHalign(int32_t halign) { Text_SetHAlign(halign); }
void Draw_SetValign(int32_t valign) { Text_SetVAlign(valign); }
void Draw_Text(const char* text, float x, float y) { Text_Draw(text, -1, -1, x, y); }
void Draw_TextTransformed(const char* text, float x, float y, float xscale, float yscale, float angle) {
    Text_DrawTransformed(text, -1, -1, x, y, xscale, yscale, angle);
}
// Takes x and y ahead of the colours, unlike Draw_TextExtColour, which keeps Text_DrawColour's own
// order with the colours before x and y.
void Draw_TextColour(const char* text, float x, float y, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                     float alpha) {
    Text_DrawColour(text, -1, -1, c1, c2, c3, c4, x, y, alpha);
}
void Draw_TextTransformedColour(const char* text, float x, float y, float xscale, float yscale, float angle,
                                uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, float alpha) {
    Text_DrawTransformedColour(text, -1, -1, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}
void Draw_TextExtColour(const char* text, int32_t separation, int32_t width, uint32_t c1, uint32_t c2, uint32_t c3,
                        uint32_t c4, float x, float y, float alpha) {
    Text_DrawColour(text, separation, width, c1, c2, c3, c4, x, y, alpha);
}
void Draw_TextExtTransformedColour(const char* text, int32_t separation, int32_t width, float x, float y,
                                   float xscale, float yscale, float angle, uint32_t c1, uint32_t c2, uint32_t c3,
                                   uint32_t c4, float alpha) {
    Text_DrawTransformedColour(text, separation, width, x, y, xscale, yscale, angle, c1, c2, c3, c4, alpha);
}
