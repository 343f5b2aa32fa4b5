// The builtins of the 2D primitives and the circle precision.
#include "engine/draw/circle_table.h"
#include "engine/draw/path_drawer.h"
#include "engine/draw/primitive_2d.h"
#include "engine/foundation/colour.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace {

// F reads argument i as a float through DVGF, for the coordinates, sizes and radii of every
// builtin here.
float F(ScriptValue* a, int i) { return DVGF(a, i); }
// C reads argument i as a signed 32-bit integer and casts it to unsigned, so a negative script
// value keeps its bit pattern as a packed colour instead of being clamped.
uint32_t C(ScriptValue* a, int i) { return static_cast<uint32_t>(DVGI32(a, i)); }

BUILTIN_FUNCTION(F_DrawPoint) { Draw_Point(F(args, 0), F(args, 1)); }
// Scripts pass the colour last (x, y, colour), but Draw_PointColour takes it first, so index 2
// goes to the first parameter.
BUILTIN_FUNCTION(F_DrawPointColour) { Draw_PointColour(C(args, 2), F(args, 0), F(args, 1)); }
BUILTIN_FUNCTION(F_DrawLine) { Draw_Line(F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
BUILTIN_FUNCTION(F_DrawLineWidth) { Draw_LineWidth(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
// The two colours at indices 4 and 5 follow the four coordinates in the script call but lead in
// the draw call.
BUILTIN_FUNCTION(F_DrawLineColour) {
    Draw_LineColour(C(args, 4), C(args, 5), F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
// Same layout as draw_line_colour with the width at index 4, which moves the colours to 5 and 6.
BUILTIN_FUNCTION(F_DrawLineWidthColour) {
    Draw_LineWidthColour(C(args, 5), C(args, 6), F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
// The outline flag is read as a boolean from the last argument, index 4.
BUILTIN_FUNCTION(F_DrawRectangle) { Draw_Rectangle(DVGB(args, 4), F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
BUILTIN_FUNCTION(F_DrawRectangleColour) {
    Draw_RectangleColour(C(args, 4), C(args, 5), C(args, 6), C(args, 7), DVGB(args, 8), F(args, 0), F(args, 1),
                         F(args, 2), F(args, 3));
}
// draw_roundrect takes no radius arguments; both radii are fixed at 10.
BUILTIN_FUNCTION(F_DrawRoundRect) {
    Draw_RoundRect(DVGB(args, 4), F(args, 0), F(args, 1), F(args, 2), F(args, 3), 10.0f, 10.0f);
}
// Here the outline flag is a real compared with 0, so 0.5 draws an outline while 0 or -1 fills.
BUILTIN_FUNCTION(F_DrawRoundRectExt) {
    Draw_RoundRect(F(args, 6) > 0.0f, F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5));
}
// Fixed radii of 10 as in draw_roundrect; the colours sit at 4 and 5 and the outline flag at 6.
BUILTIN_FUNCTION(F_DrawRoundRectColour) {
    Draw_RoundRectColour(C(args, 4), C(args, 5), DVGB(args, 6), F(args, 0), F(args, 1), F(args, 2), F(args, 3), 10.0f,
                         10.0f);
}
// The _ext form adds the radii at 4 and 5, pushing the colours to 6 and 7 and the outline flag to
// 8.
BUILTIN_FUNCTION(F_DrawRoundRectColourExt) {
    Draw_RoundRectColour(C(args, 6), C(args, 7), DVGB(args, 8), F(args, 0), F(args, 1), F(args, 2), F(args, 3),
                         F(args, 4), F(args, 5));
}
// As in draw_roundrect_ext, outline is decided by the real at index 6 being above 0.
BUILTIN_FUNCTION(F_DrawTriangle) {
    Draw_Triangle(F(args, 6) > 0.0f, F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5));
}
// One colour per corner at 6, 7 and 8, then the outline flag at 9.
BUILTIN_FUNCTION(F_DrawTriangleColour) {
    Draw_TriangleColour(C(args, 6), C(args, 7), C(args, 8), DVGB(args, 9), F(args, 0), F(args, 1), F(args, 2),
                        F(args, 3), F(args, 4), F(args, 5));
}
BUILTIN_FUNCTION(F_DrawCircle) { Draw_Circle(DVGB(args, 3), F(args, 0), F(args, 1), F(args, 2)); }
BUILTIN_FUNCTION(F_DrawCircleColour) {
    Draw_CircleColour(C(args, 3), C(args, 4), DVGB(args, 5), F(args, 0), F(args, 1), F(args, 2));
}
BUILTIN_FUNCTION(F_DrawEllipse) { Draw_Ellipse(DVGB(args, 4), F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
BUILTIN_FUNCTION(F_DrawEllipseColour) {
    Draw_EllipseColour(C(args, 4), C(args, 5), DVGB(args, 6), F(args, 0), F(args, 1), F(args, 2), F(args, 3));
}
BUILTIN_FUNCTION(F_DrawArrow) { Draw_Arrow(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4)); }
BUILTIN_FUNCTION(F_DrawButton) { Draw_Button(DVGB(args, 4), F(args, 0), F(args, 1), F(args, 2), F(args, 3)); }
// Scripts give amount at index 4, before the colours, while Draw_Healthbar takes it near the end;
// only a minimum and a maximum colour are given, so the middle colour is built as Colour_Merge of
// the two at 0.5.
BUILTIN_FUNCTION(F_DrawHealthbar) {
    const float x1 = F(args, 0), y1 = F(args, 1), x2 = F(args, 2), y2 = F(args, 3), amount = F(args, 4);
    const uint32_t back = C(args, 5), minc = C(args, 6), maxc = C(args, 7);
    const int32_t direction = DVGI32(args, 8);
    const bool showBack = DVGB(args, 9), showBorder = DVGB(args, 10);
    Draw_Healthbar(back, minc, Colour_Merge(minc, maxc, 0.5f), maxc, direction, showBack, x1, y1, x2, y2, amount,
                   showBorder);
}
// Draw_Path answers false for a path that does not exist; that is reported as a non-fatal error
// and nothing is drawn.
BUILTIN_FUNCTION(F_DrawPath) {
    const int32_t path = DVGI32(args, 0);
    const float x = F(args, 1), y = F(args, 2);
    const bool absolute = DVGB(args, 3);
    if (!Draw_Path(path, x, y, absolute))
        Error_Report("Trying to drawn non-existing path.", false);
}
BUILTIN_FUNCTION(F_DrawSetCirclePrecision) { Draw_SetCirclePrecision(DVGI32(args, 0)); }
// The precision is set from an integer but handed back to scripts as a real.
BUILTIN_FUNCTION(F_DrawGetCirclePrecision) { result.setReal(Draw_GetCirclePrecision()); }

// Registers one handler under both spellings with the same argument count, so the two names behave
// the same.
void Primitive2dBuiltinsRegisterBoth(const char* colourName, const char* colorName, BuiltinFunction fn, int32_t argc) {
    Function_Register(colourName, fn, argc);
    Function_Register(colorName, fn, argc);
}

}  // namespace

// Each count must be one more than the highest argument index its handler reads, e.g.
// draw_healthbar reads up to index 10 and so registers 11.
void InitPrimitive2DFunctions() {
    Function_Register("draw_point", F_DrawPoint, 2);
    Primitive2dBuiltinsRegisterBoth("draw_point_colour", "draw_point_color", F_DrawPointColour, 3);
    Function_Register("draw_line", F_DrawLine, 4);
    Function_Register("draw_line_width", F_DrawLineWidth, 5);
    Primitive2dBuiltinsRegisterBoth("draw_line_colour", "draw_line_color", F_DrawLineColour, 6);
    Primitive2dBuiltinsRegisterBoth("draw_line_width_colour", "draw_line_width_color", F_DrawLineWidthColour, 7);
    Function_Register("draw_rectangle", F_DrawRectangle, 5);
    Primitive2dBuiltinsRegisterBoth("draw_rectangle_colour", "draw_rectangle_color", F_DrawRectangleColour, 9);
    Function_Register("draw_roundrect", F_DrawRoundRect, 5);
    Function_Register("draw_roundrect_ext", F_DrawRoundRectExt, 7);
    Primitive2dBuiltinsRegisterBoth("draw_roundrect_colour", "draw_roundrect_color", F_DrawRoundRectColour, 7);
    Primitive2dBuiltinsRegisterBoth("draw_roundrect_colour_ext", "draw_roundrect_color_ext", F_DrawRoundRectColourExt, 9);
    Function_Register("draw_triangle", F_DrawTriangle, 7);
    Primitive2dBuiltinsRegisterBoth("draw_triangle_colour", "draw_triangle_color", F_DrawTriangleColour, 10);
    Function_Register("draw_circle", F_DrawCircle, 4);
    Primitive2dBuiltinsRegisterBoth("draw_circle_colour", "draw_circle_color", F_DrawCircleColour, 6);
    Function_Register("draw_ellipse", F_DrawEllipse, 5);
    Primitive2dBuiltinsRegisterBoth("draw_ellipse_colour", "draw_ellipse_color", F_DrawEllipseColour, 7);
    Function_Register("draw_arrow", F_DrawArrow, 5);
    Function_Register("draw_button", F_DrawButton, 5);
    Function_Register("draw_healthbar", F_DrawHealthbar, 11);
    Function_Register("draw_path", F_DrawPath, 4);
    Function_Register("draw_set_circle_precision", F_DrawSetCirclePrecision, 1);
    Function_Register("draw_get_circle_precision", F_DrawGetCirclePrecision, 0);
}
