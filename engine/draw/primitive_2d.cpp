/*
 * Turns 2D drawing calls into vertices appended to the shared vertex batch, always sampling the
 * one-texel white texture at the current 2D depth. Each shape takes either the draw colour or
 * script colours combined with the draw alpha through Given. Shapes drawn as lines or points, and
 * the outline variants, move by kNudge, while filled boxes grow their far edges by kOffset.
 * Rounded rectangles and ellipses take their points from the shared circle table. Paths are drawn
 * through the PathView that Draw_SetPathView installs, held in s_PathView until replaced; before
 * that, every path reports missing.
 */
#include "engine/draw/primitive_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/circle_table.h"
#include "engine/draw/path_drawer.h"
#include "engine/foundation/colour.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/value_number.h"

namespace {

// The pixel offset: most shapes move by a hundredth of it, filled
// rectangles' far edges by the whole of it.
constexpr float kOffset = 1.0f;
constexpr float kNudge = 0.01f * kOffset;

// Every shape binds the white page's texture, so shapes in a row share one texture and can join
// one batch.
GLTexture* White() { return TexturePage_GetTexture(Graphics_WhitePage()); }

// The draw colour already includes the draw alpha in its top byte, which Given also reads.
uint32_t DrawColour() { return Draw_GetColour(); }
// A script colour with the draw alpha.
uint32_t Given(uint32_t c) { return (c & 0xFFFFFFu) | (Draw_GetColour() & 0xFF000000u); }

// The 16 and 24 match ColourVertex's four 4-byte fields and BatchVertex's six; the caller must
// fill all n vertices it asks for.
ColourVertex* ColourVerts(int kind, int n) {
    return static_cast<ColourVertex*>(Batch_AllocVertices(kind, White(), 16, n));
}
BatchVertex* TexturedVerts(int kind, int n) {
    return static_cast<BatchVertex*>(Batch_AllocVertices(kind, White(), 24, n));
}

void Put(ColourVertex* v, float x, float y, uint32_t c) { *v = ColourVertex{x, y, Graphics_GetDepth(), c}; }
// Textured vertices keep u = v = 0: the white texture has one texel.
void Put(BatchVertex* v, float x, float y, uint32_t c) { *v = BatchVertex(x, y, Graphics_GetDepth(), c, 0.0f, 0.0f); }

// A whole number: its floor converted to int and back is itself.
// Checked: NaN and values outside the int range are not whole here.
bool Whole(float v) { return std::isfinite(v) && static_cast<float>(Real_TruncToInt32(std::floor(v))) == v; }

// Builds a quad of the given width around the segment. (px, py) is the perpendicular half-width:
// from (0,0) to (10,0) with width 4, py = 2, giving corners at y = 2.01 and -1.99. A zero-length
// line draws nothing.
void WideLine(uint32_t c1, uint32_t c2, float x1, float y1, float x2, float y2, float width) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return;
    const float half = width * 0.5f;
    const float px = dy * half / len, py = dx * half / len;
    const float ax = x1 + kNudge, ay = y1 + kNudge, bx = x2 + kNudge, by = y2 + kNudge;
    ColourVertex* v = ColourVerts(BATCH_TRIANGLE_FAN, 4);
    Put(&v[0], ax - px, ay + py, c1);
    Put(&v[1], bx - px, by + py, c2);
    Put(&v[2], bx + px, by - py, c2);
    Put(&v[3], ax + px, ay - py, c1);
}

void Triangle(uint32_t c1, uint32_t c2, uint32_t c3, bool outline, float x1, float y1, float x2, float y2, float x3,
              float y3) {
    // The outline uses 4 strip vertices, returning to the first corner to close the triangle.
    BatchVertex* v = TexturedVerts(outline ? BATCH_LINE_STRIP : BATCH_TRIANGLE_LIST, outline ? 4 : 3);
    Put(&v[0], x1 + kNudge, y1 + kNudge, c1);
    Put(&v[1], x2 + kNudge, y2 + kNudge, c2);
    Put(&v[2], x3 + kNudge, y3 + kNudge, c3);
    if (outline) Put(&v[3], x1 + kNudge, y1 + kNudge, c1);
}

// The filled box of Draw_Rectangle: right and bottom edges out by the offset.
void FilledBox(uint32_t c, float xmin, float ymin, float xmax, float ymax) {
    BatchVertex* v = TexturedVerts(BATCH_TRIANGLE_LIST, 6);
    Put(&v[0], xmin, ymin, c);
    Put(&v[1], xmax + kOffset, ymin, c);
    Put(&v[2], xmax + kOffset, ymax + kOffset, c);
    Put(&v[3], xmax + kOffset, ymax + kOffset, c);
    Put(&v[4], xmin, ymax + kOffset, c);
    Put(&v[5], xmin, ymin, c);
}

}  // namespace

void Draw_Point(float x, float y) {
    ColourVertex* v = ColourVerts(BATCH_POINT_LIST, 1);
    Put(v, x + kNudge, y + kNudge, DrawColour());
}

void Draw_PointColour(uint32_t colour, float x, float y) {
    ColourVertex* v = ColourVerts(BATCH_POINT_LIST, 1);
    Put(v, x + kNudge, y + kNudge, Given(colour));
}

void Draw_Line(float x1, float y1, float x2, float y2) {
    ColourVertex* v = ColourVerts(BATCH_LINE_LIST, 2);
    Put(&v[0], x1 + kNudge, y1 + kNudge, DrawColour());
    Put(&v[1], x2 + kNudge, y2 + kNudge, DrawColour());
}

void Draw_LineColour(uint32_t colour1, uint32_t colour2, float x1, float y1, float x2, float y2) {
    ColourVertex* v = ColourVerts(BATCH_LINE_LIST, 2);
    Put(&v[0], x1 + kNudge, y1 + kNudge, Given(colour1));
    Put(&v[1], x2 + kNudge, y2 + kNudge, Given(colour2));
}

void Draw_LineWidth(float x1, float y1, float x2, float y2, float width) {
    WideLine(DrawColour(), DrawColour(), x1, y1, x2, y2, width);
}

void Draw_LineWidthColour(uint32_t colour1, uint32_t colour2, float x1, float y1, float x2, float y2, float width) {
    WideLine(Given(colour1), Given(colour2), x1, y1, x2, y2, width);
}

void Draw_Triangle(bool outline, float x1, float y1, float x2, float y2, float x3, float y3) {
    const uint32_t c = DrawColour();
    Triangle(c, c, c, outline, x1, y1, x2, y2, x3, y3);
}

void Draw_TriangleColour(uint32_t colour1, uint32_t colour2, uint32_t colour3, bool outline, float x1, float y1,
                         float x2, float y2, float x3, float y3) {
    Triangle(Given(colour1), Given(colour2), Given(colour3), outline, x1, y1, x2, y2, x3, y3);
}

void Draw_Rectangle(bool outline, float x1, float y1, float x2, float y2) {
    const uint32_t c = DrawColour();
    // The corners are sorted first, so corners given in any order give the same box.
    const float xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const float ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    if (!outline) {
        FilledBox(c, xmin, ymin, xmax, ymax);
        return;
    }
    const float l = xmin + kNudge, t = ymin + kNudge, r = xmax + kNudge, b = ymax + kNudge;
    BatchVertex* v = TexturedVerts(BATCH_LINE_STRIP, 5);
    Put(&v[0], l, t, c);
    Put(&v[1], r, t, c);
    Put(&v[2], r, b, c);
    Put(&v[3], l, b, c);
    Put(&v[4], l, t, c);
    // The corner pixels, which the strip may leave unlit.
    BatchVertex* p = TexturedVerts(BATCH_POINT_LIST, 4);
    Put(&p[0], l, t, c);
    Put(&p[1], r, t, c);
    Put(&p[2], r, b, c);
    Put(&p[3], l, b, c);
}

namespace {

void ColourBox(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, bool outline, float x1, float y1, float x2,
               float y2) {
    float ax, ay, bx, by;
    if (outline) {
        ax = x1 + kNudge;
        ay = y1 + kNudge;
        bx = x2 + kNudge;
        by = y2 + kNudge;
    } else {
        ax = x1;
        ay = y1;
        bx = x2 + kOffset;
        by = y2 + kOffset;
    }
    // Five vertices in both modes: the fan ends on its first corner again, and so does the strip,
    // which closes the outline.
    BatchVertex* v = TexturedVerts(outline ? BATCH_LINE_STRIP : BATCH_TRIANGLE_FAN, 5);
    const float xmin = std::min(ax, bx), ymin = std::min(ay, by);
    float xmax = std::max(ax, bx), ymax = std::max(ay, by);
    if (Whole(xmax)) xmax += kNudge;
    if (Whole(ymax)) ymax += kNudge;
    Put(&v[0], xmin, ymin, c1);
    Put(&v[1], xmax, ymin, c2);
    Put(&v[2], xmax, ymax, c3);
    Put(&v[3], xmin, ymax, c4);
    Put(&v[4], xmin, ymin, c1);
}

}  // namespace

void Draw_RectangleColour(uint32_t colour1, uint32_t colour2, uint32_t colour3, uint32_t colour4, bool outline,
                          float x1, float y1, float x2, float y2) {
    ColourBox(Given(colour1), Given(colour2), Given(colour3), Given(colour4), outline, x1, y1, x2, y2);
}

// The x and y radii are capped at the box size and halved into the corner arc's semi-axes. For a
// width of 100 and xradius 20, each arc has semi-axis 10 and is centred 40 from cx, so it reaches
// the edge at 50.
void Draw_RoundRectGeneral(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2,
                           float xradius, float yradius) {
    const CircleTable circle = Draw_CircleTable();
    const int32_t p = circle.precision;
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    const float dx = std::min(w, xradius), dy = std::min(h, yradius);
    const float ax = dx * 0.5f, ay = dy * 0.5f;
    const float ox = w * 0.5f - dx * 0.5f, oy = h * 0.5f - dy * 0.5f;
    // The centre, plus p + 4 arc points (each of the four quarters repeats its boundary table
    // entry), plus one closing vertex: p + 6 in total, and the table must hold index p.
    BatchVertex* v = TexturedVerts(outline ? BATCH_LINE_STRIP : BATCH_TRIANGLE_FAN, p + 6);
    Put(&v[0], cx, cy, centre);
    int n = 1;
    const float cornerX[4] = {cx + ox, cx - ox, cx - ox, cx + ox};
    const float cornerY[4] = {cy + oy, cy + oy, cy - oy, cy - oy};
    for (int q = 0; q < 4; ++q) {
        for (int k = q * p / 4; k <= (q + 1) * p / 4; ++k)
            Put(&v[n++], cornerX[q] + circle.cos[k] * ax, cornerY[q] + circle.sin[k] * ay, edge);
    }
    // The last vertex repeats the first arc point to close the shape. An outline also overwrites
    // the centre with it, so the strip runs only along the edge.
    v[n] = v[1];
    if (outline) v[0] = v[1];
}

namespace {

void RoundRect(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2, float xr,
               float yr) {
    const float xmin = std::min(x1, x2), ymin = std::min(y1, y2);
    float xmax = std::max(x1, x2), ymax = std::max(y1, y2);
    // Whole far edges move out by kNudge, as in ColourBox, before the general routine draws the
    // shape.
    if (Whole(xmax)) xmax += kNudge;
    if (Whole(ymax)) ymax += kNudge;
    Draw_RoundRectGeneral(centre, edge, outline, xmin, ymin, xmax, ymax, xr, yr);
}

}  // namespace

void Draw_RoundRect(bool outline, float x1, float y1, float x2, float y2, float xradius, float yradius) {
    RoundRect(DrawColour(), DrawColour(), outline, x1, y1, x2, y2, xradius, yradius);
}

void Draw_RoundRectColour(uint32_t colour1, uint32_t colour2, bool outline, float x1, float y1, float x2, float y2,
                          float xradius, float yradius) {
    RoundRect(Given(colour1), Given(colour2), outline, x1, y1, x2, y2, xradius, yradius);
}

void Draw_EllipseGeneral(uint32_t centre, uint32_t edge, bool outline, float x1, float y1, float x2, float y2) {
    const CircleTable circle = Draw_CircleTable();
    const int32_t p = circle.precision;
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const float rx = std::fabs((x1 - x2) * 0.5f), ry = std::fabs((y1 - y2) * 0.5f);
    if (outline) {
        // Point p of the table closes the loop, so the outline has p + 1 vertices.
        ColourVertex* v = ColourVerts(BATCH_LINE_STRIP, p + 1);
        for (int k = 0; k <= p; ++k) Put(&v[k], cx + circle.cos[k] * rx, cy + circle.sin[k] * ry, edge);
        return;
    }
    // One triangle per table step from the centre, using points k and k + 1; the edge colour is at
    // the rim and the centre colour in the middle.
    ColourVertex* v = ColourVerts(BATCH_TRIANGLE_LIST, 3 * p);
    for (int k = 0; k < p; ++k) {
        Put(&v[3 * k], cx, cy, centre);
        Put(&v[3 * k + 1], cx + circle.cos[k] * rx, cy + circle.sin[k] * ry, edge);
        Put(&v[3 * k + 2], cx + circle.cos[k + 1] * rx, cy + circle.sin[k + 1] * ry, edge);
    }
}

void Draw_Circle(bool outline, float x, float y, float radius) {
    Draw_EllipseGeneral(DrawColour(), DrawColour(), outline, x - radius, y - radius, x + radius, y + radius);
}

void Draw_CircleColour(uint32_t colour1, uint32_t colour2, bool outline, float x, float y, float radius) {
    Draw_EllipseGeneral(Given(colour1), Given(colour2), outline, x - radius, y - radius, x + radius, y + radius);
}

void Draw_Ellipse(bool outline, float x1, float y1, float x2, float y2) {
    Draw_EllipseGeneral(DrawColour(), DrawColour(), outline, x1, y1, x2, y2);
}

void Draw_EllipseColour(uint32_t colour1, uint32_t colour2, bool outline, float x1, float y1, float x2, float y2) {
    Draw_EllipseGeneral(Given(colour1), Given(colour2), outline, x1, y1, x2, y2);
}

// A zero-length arrow draws nothing. The head is at most the shaft's length.
void Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0.0f) return;
    const uint32_t c = DrawColour();
    ColourVertex* shaft = ColourVerts(BATCH_LINE_LIST, 2);
    Put(&shaft[0], x1 + kNudge, y1 + kNudge, c);
    Put(&shaft[1], x2 + kNudge, y2 + kNudge, c);
    const float s = std::min(size, len);
    // (ax, ay) is the head's length along the shaft; the base is a third of it to each side. A
    // horizontal arrow of length 100 with size 15 gets base points at (x2 - 15, y2 ± 5).
    const float ax = dx * s / len, ay = dy * s / len;
    BatchVertex* head = TexturedVerts(BATCH_TRIANGLE_LIST, 3);
    Put(&head[0], x2 - ax - ay / 3.0f + kNudge, y2 - ay + ax / 3.0f + kNudge, c);
    Put(&head[1], x2 + kNudge, y2 + kNudge, c);
    Put(&head[2], x2 - ax + ay / 3.0f + kNudge, y2 - ay - ax / 3.0f + kNudge, c);
}

void Draw_Button(bool up, float x1, float y1, float x2, float y2) {
    // The bevel is white and grey at the draw alpha. Up puts white on the top-left triangle and
    // grey on the bottom-right; down swaps them.
    const uint32_t white = Given(0xFFFFFF), grey = Given(0x808080);
    const float l = x1 + kNudge, t = y1 + kNudge, r = x2 + kNudge, b = y2 + kNudge;
    BatchVertex* a = TexturedVerts(BATCH_TRIANGLE_LIST, 3);
    Put(&a[0], l, t, up ? white : grey);
    Put(&a[1], r, t, up ? white : grey);
    Put(&a[2], l, b, up ? white : grey);
    BatchVertex* c = TexturedVerts(BATCH_TRIANGLE_LIST, 3);
    Put(&c[0], l, b, up ? grey : white);
    Put(&c[1], r, t, up ? grey : white);
    Put(&c[2], r, b, up ? grey : white);
    // The face is the draw colour, inset by 2 pixels on each side.
    const float fx1 = x1 + 2.0f, fy1 = y1 + 2.0f, fx2 = x2 - 2.0f, fy2 = y2 - 2.0f;
    FilledBox(DrawColour(), std::min(fx1, fx2), std::min(fy1, fy2), std::max(fx1, fx2), std::max(fy1, fy2));
}

void Draw_Healthbar(uint32_t back, uint32_t minColour, uint32_t midColour, uint32_t maxColour, int32_t direction,
                    bool showBack, float x1, float y1, float x2, float y2, float amount, bool showBorder) {
    const uint32_t black = Given(0x000000);
    if (showBack) {
        const uint32_t b = Given(back);
        ColourBox(b, b, b, b, false, x1, y1, x2, y2);
        if (showBorder) ColourBox(black, black, black, black, true, x1, y1, x2, y2);
    }
    // The amount is kept between 0 and 100. At 0 only the background and its border are drawn.
    amount = std::clamp(amount, 0.0f, 100.0f);
    if (amount <= 0.0f) return;
    const float f = amount / 100.0f;
    // 1 shrinks from the left so the bar stays at the right; 2 keeps the top; 3 keeps the bottom;
    // any other value keeps the left.
    switch (direction) {
        case 1: x1 = x2 - (x2 - x1) * f; break;
        case 2: y2 = y1 + (y2 - y1) * f; break;
        case 3: y1 = y2 - (y2 - y1) * f; break;
        default: x2 = x1 + (x2 - x1) * f; break;
    }
    // Above 50 the colour blends from mid to max, otherwise from min to mid; an amount of 75
    // blends mid and max halfway.
    const uint32_t bar = Given(amount > 50.0f ? Colour_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f)
                                              : Colour_Merge(minColour, midColour, amount / 50.0f));
    ColourBox(bar, bar, bar, bar, false, x1, y1, x2, y2);
    if (showBorder) ColourBox(black, black, black, black, true, x1, y1, x2, y2);
}


namespace {

const PathView* s_PathView = nullptr;

// Vertices of one path drawing at most: a path longer than 4 million
// pixels is drawn coarser rather than without end.
constexpr int64_t kPathMaxVertices = 1 << 20;

}  // namespace

void Draw_SetPathView(const PathView* view) { s_PathView = view; }

// Returns false with no view, no exists callback, or no such path. Returns true even when nothing
// is drawn.
bool Draw_Path(int32_t path, float x, float y, bool absolute) {
    const PathView* view = s_PathView;
    if (view == nullptr || view->exists == nullptr || !view->exists(path)) return false;
    const float length = view->length(path);
    // The vertex count is the length divided by 4, rounded: 100 pixels gives 25. The negated test
    // also stops on a NaN length.
    const double quarter = std::nearbyint(static_cast<double>(length) * 0.25);
    if (!(quarter >= 1.0)) return true;
    // One vertex for every 4 pixels, one more on a closed path. Vertex k
    // lies at t = k / count, the step added up in single precision, so the
    // strip stops one step short of the path's end.
    int64_t count = static_cast<int64_t>(std::min(quarter, static_cast<double>(kPathMaxVertices)));
    if (view->closed(path)) ++count;
    const float step = 1.0f / static_cast<float>(count);
    float dx = 0.0f, dy = 0.0f;
    // Relative drawing shifts every point by the offset from the path's start (t = 0) to (x, y).
    if (!absolute) {
        float x0 = 0.0f, y0 = 0.0f;
        view->position(path, 0.0f, &x0, &y0);
        dx = x - x0;
        dy = y - y0;
    }
    const uint32_t colour = DrawColour();
    // The strip goes to the batch in pieces it can hold, each piece starting
    // again on the vertex the one before ended on.
    const int64_t perPiece = Batch_GetMaxVertices();
    float pieceT = 0.0f;
    for (int64_t first = 0; first + 1 < count;) {
        const int64_t n = std::min(perPiece, count - first);
        ColourVertex* v = ColourVerts(BATCH_LINE_STRIP, static_cast<int>(n));
        float t = pieceT;
        for (int64_t k = 0; k < n; ++k) {
            float px = 0.0f, py = 0.0f;
            view->position(path, t, &px, &py);
            Put(&v[k], px + dx, py + dy, colour);
            // The next piece begins at the t of this piece's last vertex, so consecutive strips
            // join with no gap.
            if (k + 1 == n) pieceT = t;
            t += step;
        }
        first += n - 1;
    }
    return true;
}
