/*
 * Implements and registers the draw-state and colour builtins, screen_save and screen_save_part.
 * Most handlers read their arguments through the DVG* getters and pass them straight to the
 * graphics core or the colour helpers. Colours are 32-bit values with red in the low byte, blue in
 * bits 16-23 and alpha in the top byte. Screen saving reads a rectangle of window pixels, forces
 * it opaque, writes a PNG file and frees the buffer through MemoryManager.
 */
#include "engine/draw/draw_state_builtins.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/colour.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/colour_alpha.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/image_codecs.h"
#include "engine/platform/window.h"
#include "engine/room/view.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

// Red goes in the low byte, green is times 256 and blue is shifted by 16, so (255, 128, 0) gives
// 255 + 32768 = 33023. Components are not clamped: 256 for red carries into green as 1, and
// negative values wrap through the unsigned casts.
int32_t Colour_MakeRGB(int32_t red, int32_t green, int32_t blue) {
    const auto r = static_cast<uint32_t>(red), g = static_cast<uint32_t>(green), b = static_cast<uint32_t>(blue);
    return static_cast<int32_t>(r + g * 256u + (b << 16));
}

void Draw_SetBlendMode(int32_t mode) { Graphics_SetBlendMode(mode); }

void Draw_ClearAlpha(uint32_t colour, float alpha) {
    // The alpha byte is ORed into bits 24-31, so any bits already in the top byte of colour stay
    // set.
    Draw_Clear(colour | (static_cast<uint32_t>(Colour_AlphaToByte(alpha)) << 24));
}

// Takes 4-byte pixels and sets byte 3 of each to 255. A negative width or height counts as zero,
// so nothing is written. The buffer must hold width*height*4 bytes.
void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height) {
    const int64_t n = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
    for (int64_t i = 0; i < n; ++i) pixels[i * 4 + 3] = 0xFF;
}

void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height) {
    const int64_t n = static_cast<int64_t>(std::max(width, 0)) * std::max(height, 0);
    // Exchanges bytes 0 and 2 of each pixel, so applying it twice restores the original order.
    for (int64_t i = 0; i < n; ++i) std::swap(pixels[i * 4], pixels[i * 4 + 2]);
}

namespace {

// Reads a pixel-size rectangle of the window and writes it as a PNG file.
void SavePixels(const char* name, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (name == nullptr) return;
    // The window size lets the graphics layer place the rectangle. A null return means no file is
    // written.
    uint8_t* pixels = Graphics_ReadScreenPixels(Window_GetWidth(), Window_GetHeight(), x, y, w, h);
    if (pixels == nullptr) return;
    // Alpha is forced to 255 so the PNG is opaque whatever the framebuffer held.
    Pixels_SetOpaque(pixels, w, h);
    write_png_file(name, reinterpret_cast<const uint32_t*>(pixels), w, h);
    MemoryManager::Free(pixels);
}

BUILTIN_FUNCTION(F_DrawSetColour) { Draw_SetColour(static_cast<uint32_t>(DVGI32(args, 0))); }
BUILTIN_FUNCTION(F_DrawSetAlpha) { Draw_SetAlpha(DVGF(args, 0)); }
// Masks off the alpha byte, leaving the 24-bit colour.
BUILTIN_FUNCTION(F_DrawGetColour) { result.setReal(Draw_GetColour() & 0xFFFFFFu); }
// The alpha byte is divided by 255, so a byte of 128 reads as about 0.502.
BUILTIN_FUNCTION(F_DrawGetAlpha) { result.setReal(static_cast<double>(Draw_GetColour() >> 24) / 255.0); }
BUILTIN_FUNCTION(F_MakeColourRGB) { result.setReal(Colour_MakeRGB(DVGI32(args, 0), DVGI32(args, 1), DVGI32(args, 2))); }
BUILTIN_FUNCTION(F_MakeColourHSV) {
    // The HSV components are clamped before conversion, so out-of-range arguments still give a
    // valid colour.
    const ColourHSV hsv = Colour_ClampHSV({DVGF(args, 0), DVGF(args, 1), DVGF(args, 2)});
    result.setReal(Colour_FromHSV(hsv));
}
BUILTIN_FUNCTION(F_ColourGetRed) { result.setReal(Colour_GetRed(DVGI32(args, 0))); }
BUILTIN_FUNCTION(F_ColourGetGreen) { result.setReal(Colour_GetGreen(DVGI32(args, 0))); }
BUILTIN_FUNCTION(F_ColourGetBlue) { result.setReal(Colour_GetBlue(DVGI32(args, 0))); }
BUILTIN_FUNCTION(F_ColourGetHue) { result.setReal(Colour_GetHSV(static_cast<uint32_t>(DVGI32(args, 0))).hue); }
BUILTIN_FUNCTION(F_ColourGetSaturation) {
    result.setReal(Colour_GetHSV(static_cast<uint32_t>(DVGI32(args, 0))).saturation);
}
BUILTIN_FUNCTION(F_ColourGetValue) { result.setReal(Colour_GetHSV(static_cast<uint32_t>(DVGI32(args, 0))).value); }
BUILTIN_FUNCTION(F_MergeColour) {
    const auto c1 = static_cast<uint32_t>(DVGI32(args, 0)), c2 = static_cast<uint32_t>(DVGI32(args, 1));
    result.setReal(Colour_Merge(c1, c2, DVGF(args, 2)));
}
BUILTIN_FUNCTION(F_DrawSetBlendMode) { Draw_SetBlendMode(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_DrawSetBlendModeExt) { Graphics_SetBlendFunc(DVGI32(args, 0), DVGI32(args, 1)); }
BUILTIN_FUNCTION(F_DrawSetColourWriteEnable) {
    Graphics_SetColourWriteEnable(DVGB(args, 0), DVGB(args, 1), DVGB(args, 2), DVGB(args, 3));
}
BUILTIN_FUNCTION(F_DrawSetAlphaTest) { Graphics_SetAlphaTest(DVGB(args, 0) ? 1 : 0); }
BUILTIN_FUNCTION(F_DrawGetAlphaTest) { result.setReal(Graphics_GetAlphaTest() ? 1 : 0); }
BUILTIN_FUNCTION(F_DrawSetAlphaTestRef) { Graphics_SetAlphaTestRef(DVGI32(args, 0)); }
BUILTIN_FUNCTION(F_DrawGetAlphaTestRef) { result.setReal(Graphics_GetAlphaTestRef()); }
// Forces the alpha byte to 0xFF, so draw_clear always clears to an opaque colour whatever top bits
// the argument has.
BUILTIN_FUNCTION(F_DrawClear) { Draw_Clear(static_cast<uint32_t>(DVGI32(args, 0)) | 0xFF000000u); }
BUILTIN_FUNCTION(F_DrawClearAlpha) { Draw_ClearAlpha(static_cast<uint32_t>(DVGI32(args, 0)), DVGF(args, 1)); }
// A room point read as the window pixel it lands on through the port of the
// view being drawn (0 outside view drawing).
uint32_t PixelAt(ScriptValue* args) {
    int32_t x = 0, y = 0;
    // Outside view drawing the point maps to 0 and 0, as the comment above says.
    ViewPort_RoomToWindow(View_Current(), DVGF(args, 0), DVGF(args, 1), &x, &y);
    return Graphics_GetPixel(x, y);
}
// draw_getpixel drops alpha, while draw_getpixel_ext below keeps the full 32-bit value.
BUILTIN_FUNCTION(F_DrawGetPixel) { result.setReal(PixelAt(args) & 0xFFFFFFu); }
BUILTIN_FUNCTION(F_DrawGetPixelExt) { result.setReal(PixelAt(args)); }
BUILTIN_FUNCTION(F_ScreenSave) { Screen_Save(DVGS(args, 0)); }
BUILTIN_FUNCTION(F_ScreenSavePart) {
    int32_t x = DVGI32(args, 1), y = DVGI32(args, 2), w = DVGI32(args, 3), h = DVGI32(args, 4);
    // Mended: a negative place added to a negative size overflowed; the sum
    // is kept in 64 bits and only its sign matters below the range.
    if (x < 0) {
        // For example, x = -10 and w = 50 give w = 40, starting from column 0.
        w = static_cast<int32_t>(std::max<int64_t>(int64_t{w} + x, INT32_MIN));
        x = 0;
    }
    if (y < 0) {
        h = static_cast<int32_t>(std::max<int64_t>(int64_t{h} + y, INT32_MIN));
        y = 0;
    }
    // Clips to the window's right and bottom edges: with a window width of 640, x = 600 and w =
    // 100 give w = 40.
    w = std::min(w, Window_GetWidth() - x);
    h = std::min(h, Window_GetHeight() - y);
    // An empty or inverted rectangle returns without writing and without any error.
    if (w < 1 || h < 1) return;
    SavePixels(DVGS(args, 0), x, y, w, h);
}
BUILTIN_FUNCTION(F_ShaderEnableCornerId) { Graphics_SetCornerId(DVGB(args, 0)); }

// Registers a builtin under its "colour" name and its "color" twin.
void RegisterBoth(const char* colourName, const char* colorName, BuiltinFunction fn, int32_t argc) {
    Function_Register(colourName, fn, argc);
    Function_Register(colorName, fn, argc);
}

}  // namespace

void Screen_Save(const char* name) {
    // Only a null or empty name raises the error, and it is shown with false as the second
    // argument.
    if (name == nullptr || name[0] == '\0') {
        Error_Show("Trying to save screen to empty image file name.", false);
        return;
    }
    int32_t l = 0, t = 0, r = 0, b = 0;
    Window_GetDrawRect(&l, &t, &r, &b);
    // Saves the whole draw rectangle, with width right minus left and height bottom minus top.
    SavePixels(name, l, t, r - l, b - t);
}

void InitDrawStateFunctions() {
    Function_Register("screen_save", F_ScreenSave, 1);
    Function_Register("screen_save_part", F_ScreenSavePart, 5);
    RegisterBoth("draw_set_colour", "draw_set_color", F_DrawSetColour, 1);
    Function_Register("draw_set_alpha", F_DrawSetAlpha, 1);
    RegisterBoth("draw_get_colour", "draw_get_color", F_DrawGetColour, 0);
    Function_Register("draw_get_alpha", F_DrawGetAlpha, 0);
    RegisterBoth("make_colour_rgb", "make_color_rgb", F_MakeColourRGB, 3);
    // make_colour shares the handler of make_colour_rgb.
    RegisterBoth("make_colour", "make_color", F_MakeColourRGB, 3);
    RegisterBoth("make_colour_hsv", "make_color_hsv", F_MakeColourHSV, 3);
    RegisterBoth("colour_get_red", "color_get_red", F_ColourGetRed, 1);
    RegisterBoth("colour_get_green", "color_get_green", F_ColourGetGreen, 1);
    RegisterBoth("colour_get_blue", "color_get_blue", F_ColourGetBlue, 1);
    RegisterBoth("colour_get_hue", "color_get_hue", F_ColourGetHue, 1);
    RegisterBoth("colour_get_saturation", "color_get_saturation", F_ColourGetSaturation, 1);
    RegisterBoth("colour_get_value", "color_get_value", F_ColourGetValue, 1);
    RegisterBoth("merge_colour", "merge_color", F_MergeColour, 3);
    Function_Register("draw_set_blend_mode", F_DrawSetBlendMode, 1);
    Function_Register("draw_set_blend_mode_ext", F_DrawSetBlendModeExt, 2);
    RegisterBoth("draw_set_colour_write_enable", "draw_set_color_write_enable", F_DrawSetColourWriteEnable, 4);
    Function_Register("draw_set_alpha_test", F_DrawSetAlphaTest, 1);
    Function_Register("draw_get_alpha_test", F_DrawGetAlphaTest, 0);
    Function_Register("draw_set_alpha_test_ref_value", F_DrawSetAlphaTestRef, 1);
    Function_Register("draw_get_alpha_test_ref_value", F_DrawGetAlphaTestRef, 0);
    Function_Register("draw_clear", F_DrawClear, 1);
    Function_Register("draw_clear_alpha", F_DrawClearAlpha, 2);
    Function_Register("draw_getpixel", F_DrawGetPixel, 2);
    Function_Register("draw_getpixel_ext", F_DrawGetPixelExt, 2);
}

void InitCornerIdFunctions() { Function_Register("shader_enable_corner_id", F_ShaderEnableCornerId, 1); }
