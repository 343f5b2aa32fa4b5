// The 2D primitives: points, lines, wide lines, triangles, rectangles,
// rounded rectangles, circles, ellipses, arrows, buttons and health bars,
// each written straight into the shared vertex batch with the white texture.
// The plain forms use the draw colour; the forms ending in Colour take
// script colours and give them the draw alpha. Builtins call these, and so
// do compiled scripts and room drawing directly.
#pragma once

#include <cstdint>

void Draw_Point(float x, float y);
void Draw_PointColour(uint32_t colour, float x, float y);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(uint32_t colour1, uint32_t colour2, float x1, float y1, float x2, float y2);
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_LineWidthColour(uint32_t colour1, uint32_t colour2, float x1, float y1, float x2, float y2, float width);
void Draw_Triangle(bool outline, float x1, float y1, float x2, float y2, float x3, float y3);
void Draw_TriangleColour(uint32_t colour1, uint32_t colour2, uint32_t colour3, bool outline, float x1, float y1,
                         float x2, float y2, float x3, float y3);
void Draw_Rectangle(bool outline, float x1, float y1, float x2, float y2);
void Draw_RectangleColour(uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4, bool outline,
                          float x1, float y1, float x2, float y2);
void Draw_RoundRect(bool outline, float x1, float y1, float x2, float y2, float xradius, float yradius);
void Draw_RoundRectColour(uint32_t colour1, uint32_t colour2, bool outline, float x1, float y1, float x2, float y2,
                          float xradius, float yradius);
// Colours already packed with their alpha.
void Draw_RoundRectGeneral(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2,
                           float xradius, float yradius);
void Draw_Circle(bool outline, float x, float y, float radius);
void Draw_CircleColour(uint32_t colour1, uint32_t colour2, bool outline, float x, float y, float radius);
void Draw_Ellipse(bool outline, float x1, float y1, float x2, float y2);
void Draw_EllipseColour(uint32_t colour1, uint32_t colour2, bool outline, float x1, float y1, float x2, float y2);
// Colours already packed with their alpha.
void Draw_EllipseGeneral(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Button(bool up, float x1, float y1, float x2, float y2);
void Draw_Healthbar(uint32_t back, uint32_t minColour, uint32_t midColour, uint32_t maxColour, int32_t direction,
                    bool showBack, float x1, float y1, float x2, float y2, float amount, bool showBorder);

// The 2D primitive builtins (draw_point ... draw_get_circle_precision).
void InitPrimitive2DFunctions();
