/*
 * Draws vector sprites by transforming each mesh's points into shared work arrays, choosing a
 * Paint per mesh (a solid colour, or gradient or bitmap texture coordinates) and writing triangles
 * and optional anti-aliasing fringe quads into the vertex batch. Sprite_DrawVector walks one
 * frame's object list in a single call. Sprite_DrawShape draws single shapes across a sequence of
 * calls begun with id -1 and ended with -2, and keeps its clip table and remembered render states
 * in file-level globals between those calls. Clip shapes are written into the stencil buffer with
 * colour and depth writes off: stencil pass value 7 when a clip is added and 8 when it is
 * released. Both draw paths save and restore sampler addressing, and Sprite_PointInShape reuses
 * the fill work array for a triangle hit test.
 */
#include "engine/assets/vector_sprite_draw.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"
#include "engine/foundation/console.h"
#include "engine/foundation/matrix4.h"
#include "engine/gfx/colour_alpha.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/shader_uniforms.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"


namespace {

// Read by both draw paths when deciding whether fringes are drawn; cleared by VectorDraw_Reset.
bool g_bVectorAntiAlias = false;
// Multiplies the result of FringeScale, so a level of 2 doubles the fringe width on screen.
float g_VectorAALevel = 1.0f;

// Capacity in points of each work array. A fill with more points is skipped, while line points and
// point-test points are cut to this count.
constexpr int32_t kWorkPoints = 65536;
// Size of both clip tables. Once full, Sprite_DrawVector draws further clip objects as ordinary
// objects, and Sprite_DrawShape returns without drawing.
constexpr int32_t kClipEntries = 256;

// Transformed fill and line points and their fringe positions.
float g_Fill[kWorkPoints * 2], g_FillOuter[kWorkPoints * 2], g_Line[kWorkPoints * 2], g_LineOuter[kWorkPoints * 2];

// Four integer channels; index k holds byte k of a packed colour, counted from the lowest byte.
struct Vec4i {
    int32_t v[4];
};

// When on, solid fills and lines are drawn textured with one fixed coordinate, the top-left corner
// of the sprite's first frame entry on its page.
struct SolidTexture {
    bool on = false;
    GLTexture* texture = nullptr;
    float u = 0.0f, v = 0.0f;
};

// Everything DrawVectorShape needs for one placement: the combined matrix, the fringe scale, the
// inner and outer colour vectors, the colour transform, and the solid texture.
struct ShapeParams {
    float aaScale = 1.0f;
    bool aa = false;
    Matrix4 matrix;
    Vec4i inner, outer, multiply, add, outerAdd;
    SolidTexture solid;
};

// Keeps the parameters the clip was drawn with, so that releasing it redraws exactly the same
// stencil area.
struct ClipEntry {
    int32_t shapeId, depth, clipDepth;
    ShapeParams params;
};

ClipEntry g_Clips[kClipEntries];
// Persists across Sprite_DrawShape calls and returns to 0 only at id -2 or in VectorDraw_Reset.
int32_t g_ClipCount = 0;
// Filled by id -1 and restored by id -2. Entries 4 and 5 also give the colour and depth write
// values that StencilTesting puts back after a clip is written.
int32_t g_Remembered[6] = {};  // reference, enable, function, pass, colour write, depth write

int32_t Clamp255(int32_t v) { return std::clamp(v, 0, 255); }
// Byte k counted from the lowest: for 0x11223344, k = 1 gives 0x33.
int32_t Channel(uint32_t c, int k) { return static_cast<int32_t>((c >> (8 * k)) & 0xFF); }
// The inverse of Channel. Callers clamp each value to 0..255 first, so no byte spills into its
// neighbour.
uint32_t Pack(const int32_t c[4]) {
    return static_cast<uint32_t>(c[0]) | (static_cast<uint32_t>(c[1]) << 8) | (static_cast<uint32_t>(c[2]) << 16) |
           (static_cast<uint32_t>(c[3]) << 24);
}

// The inner vector has the colour's three channels and the alpha byte, and the outer vector has
// the same channels with alpha 0, so fringes fade out to transparent.
void ColourVectors(uint32_t colour, float alpha, Vec4i& inner, Vec4i& outer) {
    // Mended: an alpha that is not a number or beyond the int range (a script
    // sets any) was converted before it was clamped, here and in
    // Sprite_DrawShape, with undefined behaviour; Colour_AlphaToByte clamps
    // first (not a number: 0).
    const int32_t a = Colour_AlphaToByte(alpha);
    for (int k = 0; k < 3; ++k) inner.v[k] = outer.v[k] = Channel(colour, k);
    inner.v[3] = a;
    outer.v[3] = 0;
}

// Solid colours: the fill colour through the colour vector and the transform.
uint32_t SolidColour(uint32_t fill, const Vec4i& vec, const Vec4i& mul, const Vec4i& add) {
    int32_t c[4];
    // Each scale factor is applied as a multiply followed by a shift of 8. For example, a channel
    // of 200 with vec 255 and mul 255 gives (200*255)>>8 = 199, then (199*255)>>8 = 198, plus add,
    // clamped.
    for (int k = 0; k < 4; ++k) c[k] = Clamp255((((Channel(fill, k) * vec.v[k]) >> 8) * mul.v[k] >> 8) + add.v[k]);
    return Pack(c);
}
// Textured colours: the colour vector through the transform.
uint32_t TexturedColour(const Vec4i& vec, const Vec4i& mul, const Vec4i& add) {
    int32_t c[4];
    // For example, vec 255, mul 128 and add 10 give (255*128)>>8 = 127, plus 10 = 137.
    for (int k = 0; k < 4; ++k) c[k] = Clamp255(((vec.v[k] * mul.v[k]) >> 8) + add.v[k]);
    return Pack(c);
}

// A 2D affine transform that reads only the x and y rows and the translation of the matrix; z and
// w are ignored. count is a number of points, so 2*count floats are read and written.
void Transform(const Matrix4& m, const float* in, float* out, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const float x = in[2 * i], y = in[2 * i + 1];
        out[2 * i] = m.m[0] * x + m.m[4] * y + m.m[12];
        out[2 * i + 1] = m.m[1] * x + m.m[5] * y + m.m[13];
    }
}

// The offsets are scaled and passed through the linear part of the matrix only, then added to
// points that are already transformed, so a fringe keeps its width wherever the shape is placed.
void Fringe(const Matrix4& m, const float* points, const float* offsets, float* out, int32_t count, float scale) {
    for (int32_t i = 0; i < count; ++i) {
        const float dx = offsets[2 * i] * scale, dy = offsets[2 * i + 1] * scale;
        out[2 * i] = points[2 * i] + m.m[0] * dx + m.m[4] * dy;
        out[2 * i + 1] = points[2 * i + 1] + m.m[1] * dx + m.m[5] * dy;
    }
}

// How a mesh's points are coloured and textured.
struct Paint {
    // Selects the vertex layout Emit writes: BatchVertex with coordinates, or ColourVertex
    // without.
    bool textured = false;
    GLTexture* texture = nullptr;
    uint32_t inner = 0, outer = 0;
    // Texture coordinates of an untransformed point: (u, v) = M (x, y) with
    // the constant solid-fill coordinate when fixed.
    bool fixedUV = true;
    float u = 0.0f, v = 0.0f;
    // Coefficients of u and v, set only for gradient and bitmap fills; for solid fills fixedUV
    // stays true and u, v are used.
    float ua = 0, uc = 0, utx = 0, vb = 0, vd = 0, vty = 0;
    void UV(float x, float y, float* ou, float* ov) const {
        if (fixedUV) {
            *ou = u;
            *ov = v;
        } else {
            *ou = ua * x + uc * y + utx;
            *ov = vb * x + vd * y + vty;
        }
    }
};

// Writes one vertex at `at` and advances it by that vertex's size, which must match the stride
// given to Batch_AllocVertices. Texture coordinates come from the untransformed point (sx, sy).
void Emit(const Paint& p, float x, float y, float z, float sx, float sy, uint32_t colour, uint8_t*& at) {
    if (p.textured) {
        float u, v;
        p.UV(sx, sy, &u, &v);
        *reinterpret_cast<BatchVertex*>(at) = BatchVertex(x, y, z, colour, u, v);
        at += sizeof(BatchVertex);
    } else {
        *reinterpret_cast<ColourVertex*>(at) = ColourVertex{x, y, z, colour};
        at += sizeof(ColourVertex);
    }
}

// Fringe quads first, then the triangles, in chunks the batch can hold.
void DrawMeshPart(const Paint& p, const float* source, const float* points, const float* outer,
                  const std::vector<uint16_t>& edges, bool fringes, const std::vector<uint16_t>& triangles) {
    const float z = Graphics_GetDepth();
    // Must equal the size of the vertex type Emit writes for this Paint, or vertices land at the
    // wrong offsets.
    const int stride = p.textured ? 24 : 16;
    const int32_t maxV = Batch_GetMaxVertices();
    if (fringes && !edges.empty()) {
        const int32_t edgeCount = static_cast<int32_t>(edges.size() / 2);
        // Each edge takes 6 vertices. For example, maxV 1000 gives 166 edges per allocation (996
        // vertices); the max of 1 keeps the loop moving if maxV is below 6.
        const int32_t perBatch = std::max(1, maxV / 6);
        for (int32_t first = 0; first < edgeCount; first += perBatch) {
            const int32_t n = std::min(perBatch, edgeCount - first);
            auto* at = static_cast<uint8_t*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, p.texture, stride, n * 6));
            for (int32_t e = first; e < first + n; ++e) {
                const int a = edges[static_cast<size_t>(2 * e)], b = edges[static_cast<size_t>(2 * e + 1)];
                // Each edge becomes a quad made of two triangles, (a in, b in, a out) and (a out,
                // b in, b out). Outer vertices take their texture coordinates from the inner
                // source point.
                Emit(p, points[2 * a], points[2 * a + 1], z, source[2 * a], source[2 * a + 1], p.inner, at);
                Emit(p, points[2 * b], points[2 * b + 1], z, source[2 * b], source[2 * b + 1], p.inner, at);
                Emit(p, outer[2 * a], outer[2 * a + 1], z, source[2 * a], source[2 * a + 1], p.outer, at);
                Emit(p, outer[2 * a], outer[2 * a + 1], z, source[2 * a], source[2 * a + 1], p.outer, at);
                Emit(p, points[2 * b], points[2 * b + 1], z, source[2 * b], source[2 * b + 1], p.inner, at);
                Emit(p, outer[2 * b], outer[2 * b + 1], z, source[2 * b], source[2 * b + 1], p.outer, at);
            }
        }
    }
    // Triangles are drawn after the fringes. Any index left over past a multiple of three is
    // ignored.
    const int32_t triCount = static_cast<int32_t>(triangles.size() / 3);
    // For example, maxV 1000 gives 333 triangles, or 999 vertices, per allocation.
    const int32_t perBatch = std::max(1, maxV / 3);
    for (int32_t first = 0; first < triCount; first += perBatch) {
        const int32_t n = std::min(perBatch, triCount - first);
        auto* at = static_cast<uint8_t*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, p.texture, stride, n * 3));
        for (int32_t t = first * 3; t < (first + n) * 3; ++t) {
            const int i = triangles[static_cast<size_t>(t)];
            Emit(p, points[2 * i], points[2 * i + 1], z, source[2 * i], source[2 * i + 1], p.inner, at);
        }
    }
}

// Sets the same mode on both axes of sampler 0; the public draw calls restore the previous modes
// on exit.
void SetAddress(int32_t mode) {
    RenderStateCache::SetSamplerState(0, SS_ADDRESSU, mode);
    RenderStateCache::SetSamplerState(0, SS_ADDRESSV, mode);
}

// Returns null when the index is out of range, or when the stored entry is itself null.
const TexturePageEntry* VectorSpriteDrawEntryOf(const CSprite* s, int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= s->frames.size()) return nullptr;
    return s->frames[static_cast<size_t>(index)];
}

// Draws only items of type 1. For each mesh the fill part comes first and then the line part, both
// through the shared work arrays.
void DrawVectorShape(const CSprite* s, const VectorItem& item, const ShapeParams& sp) {
    if (item.type != 1) return;
    const VectorData& data = *s->vectorData;
    for (const VectorSubShape& sub : item.subShapes) {
        // Set when a fill's texture page is missing. It ends the remaining meshes of this
        // sub-shape, but the next sub-shape is still drawn.
        bool endSubShape = false;
        for (const VectorMesh& mesh : sub.meshes) {
            if (endSubShape) break;
            const int32_t vf = static_cast<int32_t>(mesh.fillVertices.size() / 2);
            if (mesh.fillStyle >= 0 && !mesh.fillTriangles.empty()) {
                // The continue also skips this mesh's line part.
                if (vf > kWorkPoints) {
                    MainConsole->Output("SWF subshape has too many verts!!\n");
                    continue;
                }
                const int32_t af = static_cast<int32_t>(mesh.fillOffsets.size() / 2);
                const bool fringes = sp.aa && af > 0;
                if (fringes && af > kWorkPoints) {
                    MainConsole->Output("SWF subshape has too many aa verts!!\n");
                    continue;
                }
                Transform(sp.matrix, mesh.fillVertices.data(), g_Fill, vf);
                // Only the first min(vf, af) outer points are computed; DrawMeshPart reads outer
                // points only through the edge indices.
                if (fringes) Fringe(sp.matrix, g_Fill, mesh.fillOffsets.data(), g_FillOuter, std::min(vf, af), sp.aaScale);
                const VectorFill& fill = sub.fills[static_cast<size_t>(mesh.fillStyle)];
                Paint p;
                bool draw = true;
                if (fill.kind == 1) {
                    p.inner = SolidColour(fill.colour, sp.inner, sp.multiply, sp.add);
                    p.outer = SolidColour(fill.colour, sp.outer, sp.multiply, sp.outerAdd);
                    p.textured = sp.solid.on;
                    p.texture = sp.solid.texture;
                    p.u = sp.solid.u;
                    p.v = sp.solid.v;
                } else if (fill.kind == 2 || fill.kind == 3) {
                    p.textured = true;
                    p.fixedUV = false;
                    p.inner = TexturedColour(sp.inner, sp.multiply, sp.add);
                    p.outer = TexturedColour(sp.outer, sp.multiply, sp.outerAdd);
                    // Six floats stored in the order noted; they map shape coordinates into fill
                    // space.
                    const float* m = fill.matrix;  // a, c, tx, b, d, ty
                    float su = 1, sv = 1, ou = 0, ov = 0;
                    int32_t address = 1;
                    int32_t page = -1;
                    if (fill.kind == 2) {
                        // Gradient space -16384..16384 to 0..1.
                        su = sv = 1.0f / 32768.0f;
                        // Maps gradient coordinates onto 0..1: -16384 becomes -0.5 + 0.5 = 0, and
                        // 16384 becomes 1.
                        ou = ov = 0.5f;
                        // A non-negative index takes the gradient from a sprite frame entry;
                        // otherwise fill.texture names the page directly.
                        if (fill.entryIndex >= 0) {
                            const TexturePageEntry* e = VectorSpriteDrawEntryOf(s, fill.entryIndex);
                            if (e == nullptr) draw = false;
                            else if (!TexturePage_Exists(e->texturePage)) {
                                endSubShape = true;
                                break;
                            } else {
                                const TexturePage* tp = TexturePage_Get(e->texturePage);
                                const float pw = tp->width, ph = tp->height;
                                // Shrinks 0..1 to the entry's span on the page, then shifts it by
                                // the entry's position. For example, an entry 257 pixels wide on a
                                // page 1024 wide gives kx = 0.25.
                                const float kx = (static_cast<float>(e->width) - 1.0f) / pw;
                                const float ky = (static_cast<float>(e->height) - 1.0f) / ph;
                                su *= kx;
                                sv *= ky;
                                ou = ou * kx + static_cast<float>(e->x) / pw;
                                ov = ov * ky + static_cast<float>(e->y) / ph;
                                page = e->texturePage;
                            }
                        } else {
                            page = fill.texture;
                        }
                    } else {
                        // Addressing 0 or 2 selects sampler mode 0; any other value selects mode
                        // 1.
                        address = (fill.addressing == 0 || fill.addressing == 2) ? 0 : 1;
                        const VectorItem* bitmap =
                            fill.bitmapItem >= 0 ? &data.items[static_cast<size_t>(fill.bitmapItem)] : nullptr;
                        if (bitmap == nullptr) draw = false;
                        else if (bitmap->entryIndex >= 0) {
                            const TexturePageEntry* e = VectorSpriteDrawEntryOf(s, bitmap->entryIndex);
                            if (e == nullptr) draw = false;
                            else if (!TexturePage_Exists(e->texturePage)) {
                                endSubShape = true;
                                break;
                            } else {
                                const TexturePage* tp = TexturePage_Get(e->texturePage);
                                const float pw = tp->width, ph = tp->height;
                                // A full size of 0 is treated as 1, which keeps the division
                                // defined.
                                const float fw = e->fullWidth != 0 ? e->fullWidth : 1, fh = e->fullHeight != 0 ? e->fullHeight : 1;
                                // Converts bitmap pixels to page coordinates. For example, width
                                // 64, full width 128 and page width 256 give su = 0.5/256.
                                su = (static_cast<float>(e->width) / fw) / pw;
                                sv = (static_cast<float>(e->height) / fh) / ph;
                                ou = static_cast<float>(e->x) / pw;
                                ov = static_cast<float>(e->y) / ph;
                                page = e->texturePage;
                            }
                        } else {
                            page = bitmap->texture;
                            if (page >= 0) {
                                su = 1.0f / static_cast<float>(std::max(1, bitmap->width));
                                sv = 1.0f / static_cast<float>(std::max(1, bitmap->height));
                            }
                        }
                    }
                    // Every textured fill ends here, so a negative or missing page skips the mesh
                    // instead of drawing with no texture.
                    if (draw && (page < 0 || !TexturePage_Exists(page))) draw = false;
                    if (draw) {
                        p.texture = TexturePage_GetTexture(page);
                        // u = su*(a*x + c*y + tx) + ou, and v likewise with b, d, ty, sv and ov.
                        p.ua = m[0] * su;
                        p.uc = m[1] * su;
                        p.utx = m[2] * su + ou;
                        p.vb = m[3] * sv;
                        p.vd = m[4] * sv;
                        p.vty = m[5] * sv + ov;
                        SetAddress(address);
                    }
                } else {
                    draw = false;
                }
                if (draw)
                    DrawMeshPart(p, mesh.fillVertices.data(), g_Fill, g_FillOuter, mesh.fillEdges, fringes,
                                 mesh.fillTriangles);
            }
            if (mesh.lineStyle >= 0 && !mesh.lineTriangles.empty()) {
                // Unlike fills, line points past the capacity are cut off rather than the whole
                // line skipped.
                const int32_t vl = std::min<int32_t>(static_cast<int32_t>(mesh.lineVertices.size() / 2), kWorkPoints);
                const int32_t al = std::min<int32_t>(static_cast<int32_t>(mesh.lineOffsets.size() / 2), kWorkPoints);
                // Triangles and edges naming points past the cut are dropped.
                bool inRange = true;
                // A single triangle index at or past the cut skips the whole line part of this
                // mesh.
                for (uint16_t i : mesh.lineTriangles) inRange = inRange && i < vl;
                if (!inRange) continue;
                const bool fringes = sp.aa && al > 0;
                Transform(sp.matrix, mesh.lineVertices.data(), g_Line, vl);
                if (fringes) Fringe(sp.matrix, g_Line, mesh.lineOffsets.data(), g_LineOuter, std::min(vl, al), sp.aaScale);
                // Line styles hold packed colours, so lines always take the solid colour path.
                const uint32_t colour = sub.lineStyles[static_cast<size_t>(mesh.lineStyle)];
                Paint p;
                p.inner = SolidColour(colour, sp.inner, sp.multiply, sp.add);
                p.outer = SolidColour(colour, sp.outer, sp.multiply, sp.outerAdd);
                p.textured = sp.solid.on;
                p.texture = sp.solid.texture;
                p.u = sp.solid.u;
                p.v = sp.solid.v;
                DrawMeshPart(p, mesh.lineVertices.data(), g_Line, g_LineOuter, mesh.lineEdges, fringes,
                             mesh.lineTriangles);
            }
        }
    }
}

// Stays off unless a shader is current and the sprite's first frame entry exists on an existing
// page.
SolidTexture SolidFor(const CSprite* s) {
    SolidTexture t;
    if (GLShader_Current() < 0 || s->frames.empty() || s->frames[0] == nullptr) return t;
    const TexturePageEntry* e = s->frames[0];
    if (!TexturePage_Exists(e->texturePage)) return t;
    const TexturePage* tp = TexturePage_Get(e->texturePage);
    t.on = true;
    t.texture = tp->texture;
    // The max of 1 keeps a zero page size from causing a division by zero.
    t.u = static_cast<float>(e->x) / static_cast<float>(std::max<int16_t>(1, tp->width));
    t.v = static_cast<float>(e->y) / static_cast<float>(std::max<int16_t>(1, tp->height));
    return t;
}

// Builds the placement from an origin offset, a scale, a rotation about Z and a translation,
// combined in that call order.
Matrix4 Placement(float xo20, float yo20, float x, float y, float xs, float ys, float angle) {
    Matrix4 t0, sc, rot, t1, a, b, out;
    Matrix_SetIdentity(t0);
    t0.m[12] = xo20;
    t0.m[13] = yo20;
    Matrix_SetIdentity(sc);
    sc.m[0] = xs;
    sc.m[5] = ys;
    Matrix_BuildRotationZ(rot, angle);
    Matrix_SetIdentity(t1);
    t1.m[12] = x;
    t1.m[13] = y;
    Matrix_Multiply(a, t0, sc);
    Matrix_Multiply(b, a, rot);
    Matrix_Multiply(out, b, t1);
    return out;
}

// A fringe offset of 1 is about one pixel on screen.
float FringeScale(const Matrix4& object) {
    Matrix4 world, view, projection, a, b, all;
    Graphics_GetMatrix(2, world);
    Graphics_GetMatrix(0, view);
    Graphics_GetMatrix(1, projection);
    Matrix_Multiply(a, object, world);
    Matrix_Multiply(b, a, view);
    Matrix_Multiply(all, b, projection);
    int px, py, pw, ph;
    GL_GetPortRect(&px, &py, &pw, &ph);
    float sx[3], sy[3];
    const float pts[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 3; ++i) {
        const float x = pts[i][0], y = pts[i][1];
        const float X = all.m[0] * x + all.m[4] * y + all.m[12];
        const float Y = all.m[1] * x + all.m[5] * y + all.m[13];
        float W = all.m[3] * x + all.m[7] * y + all.m[15];
        // A W of zero is replaced by 1, which keeps the division defined.
        if (W == 0.0f) W = 1.0f;
        sx[i] = X / W * static_cast<float>(pw);
        sy[i] = Y / W * static_cast<float>(ph);
    }
    const float l1 = std::hypot(sx[1] - sx[0], sy[1] - sy[0]), l2 = std::hypot(sx[2] - sx[0], sy[2] - sy[0]);
    const float half = std::max(l1, l2) * 0.5f;
    // For example, a unit vector spanning 4 gives half = 2 and a scale of 0.5 times the level. A
    // zero span falls back to 1.
    return (half > 0.0f ? 1.0f / half : 1.0f) * g_VectorAALevel;
}

void DrawObject(const CSprite* s, const VectorObject& o, const Matrix4& frame, const Vec4i& inner, const Vec4i& outer,
                bool aa) {
    // Objects of kind 0 and objects whose item index is out of range draw nothing.
    if (o.kind == 0) return;
    if (o.item < 0 || static_cast<size_t>(o.item) >= s->vectorData->items.size()) return;
    ShapeParams sp;
    Matrix4 om;
    Matrix_SetIdentity(om);
    // Unpacks a, c, tx, b, d, ty into the slots Transform reads: x' = a*x + c*y + tx and y' = b*x
    // + d*y + ty.
    om.m[0] = o.matrix[0];
    om.m[4] = o.matrix[1];
    om.m[12] = o.matrix[2];
    om.m[1] = o.matrix[3];
    om.m[5] = o.matrix[4];
    om.m[13] = o.matrix[5];
    Matrix_Multiply(sp.matrix, om, frame);
    sp.aa = aa;
    // The fringe scale is computed from the combined matrix, so fringes follow both the object's
    // matrix and the frame placement.
    sp.aaScale = aa ? FringeScale(sp.matrix) : 1.0f;
    sp.inner = inner;
    sp.outer = outer;
    for (int k = 0; k < 4; ++k) {
        sp.multiply.v[k] = o.multiply[k];
        sp.add.v[k] = o.add[k];
    }
    sp.outerAdd = Vec4i{{0, o.add[1], o.add[2], o.add[3]}};
    sp.solid = SolidFor(s);
    DrawVectorShape(s, s->vectorData->items[static_cast<size_t>(o.item)], sp);
}

// Colour and depth writes are turned off so that the draw changes only the stencil buffer.
void StencilWriting(int32_t pass) {
    RenderStateCache::SetState(RS_STENCILFUNC, 8);
    RenderStateCache::SetState(RS_STENCILPASS, pass);
    RenderStateCache::SetState(RS_COLORWRITEENABLE, 0);
    RenderStateCache::SetState(RS_ZWRITEENABLE, 0);
}

// The reference is the number of clips still active, so nested clips must all have been written
// for a pixel to pass. Colour and depth writes go back to the caller's values.
void StencilTesting(int32_t reference, int32_t colourWrite, int32_t depthWrite) {
    RenderStateCache::SetState(RS_STENCILREF, reference);
    RenderStateCache::SetState(RS_STENCILFUNC, 3);
    RenderStateCache::SetState(RS_STENCILPASS, 1);
    RenderStateCache::SetState(RS_COLORWRITEENABLE, colourWrite);
    RenderStateCache::SetState(RS_ZWRITEENABLE, depthWrite);
}

// The order matches saved and g_Remembered, so index 4 is colour write and index 5 is depth write.
const int kSavedStates[6] = {RS_STENCILREF, RS_STENCILENABLE, RS_STENCILFUNC, RS_STENCILPASS, RS_COLORWRITEENABLE,
                             RS_ZWRITEENABLE};

// A linear search that returns the first item with this id, or null when none has it.
const VectorItem* ShapeById(const CSprite* s, int32_t id) {
    for (const VectorItem& item : s->vectorData->items)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace

void Sprite_DrawVector(const CSprite* s, int32_t frame, uint32_t colour, float xOrigin, float yOrigin, float x,
                       float y, float xscale, float yscale, float angle, float alpha) {
    // Sprites without vector data, items or frames draw nothing and leave all states untouched.
    if (s == nullptr || !s->vectorData || s->vectorData->items.empty() || s->vectorData->frames.empty()) return;
    const VectorData& data = *s->vectorData;
    const int32_t su = RenderStateCache::GetSamplerState(0, SS_ADDRESSU);
    const int32_t sv = RenderStateCache::GetSamplerState(0, SS_ADDRESSV);
    int32_t saved[6];
    for (int i = 0; i < 6; ++i) saved[i] = RenderStateCache::GetState(kSavedStates[i]);
    // Kept so that StencilTesting can put back the caller's write settings after each clip write
    // turns them off.
    const int32_t colourWrite = saved[4], depthWrite = saved[5];

    const VectorFrame& f = data.frames[static_cast<size_t>(Sprite_WrapIndex(frame, static_cast<int32_t>(data.frames.size())))];
    Vec4i inner, outer;
    ColourVectors(colour, alpha, inner, outer);
    // The scale is multiplied by 0.05 and the origin by 20, the reciprocal, so the origin shift
    // stays fixed in scaled space.
    const Matrix4 m = Placement(-xOrigin * 20.0f, -yOrigin * 20.0f, x, y, xscale * 0.05f, yscale * 0.05f, angle);

    // A stack of pointers into f.objects, local to this call, in the order the clips were added.
    const VectorObject* clips[kClipEntries];
    int32_t active = 0;
    for (const VectorObject& o : f.objects) {
        // Before each object, every clip whose clipDepth is below the object's depth is released:
        // redrawn with pass 8 and removed in order. For example, a clip with clipDepth 3 masks
        // objects at depths up to 3 and is released before depth 4.
        for (int32_t i = 0; i < active;) {
            if (clips[i]->clipDepth < o.depth) {
                StencilWriting(8);
                DrawObject(s, *clips[i], m, inner, outer, false);
                std::copy(clips + i + 1, clips + active, clips + i);
                --active;
                StencilTesting(active, colourWrite, depthWrite);
            } else {
                ++i;
            }
        }
        // When the stack is full, an object with a clip depth is drawn as an ordinary object.
        const bool clip = o.clipDepth > 0 && active < kClipEntries;
        if (clip) {
            clips[active++] = &o;
            RenderStateCache::SetState(RS_STENCILENABLE, 1);
            StencilWriting(7);
        }
        // With no clip active, the stencil is turned off so the object draws unmasked.
        if (active == 0) RenderStateCache::SetState(RS_STENCILENABLE, 0);
        // Clip shapes are drawn without fringes, so the stencil covers the exact shape.
        DrawObject(s, o, m, inner, outer, g_bVectorAntiAlias && !clip);
        if (clip) StencilTesting(active, colourWrite, depthWrite);
    }
    // Clips still open after the last object are released before the saved states are restored.
    for (int32_t i = 0; i < active; ++i) {
        StencilWriting(8);
        DrawObject(s, *clips[i], m, inner, outer, false);
    }
    for (int i = 0; i < 6; ++i) RenderStateCache::SetState(kSavedStates[i], saved[i]);
    RenderStateCache::SetSamplerState(0, SS_ADDRESSU, su);
    RenderStateCache::SetSamplerState(0, SS_ADDRESSV, sv);
}

void Sprite_DrawShape(const CSprite* s, int32_t shapeId, int32_t depth, int32_t clipDepth, uint32_t colour,
                      uint32_t colour2, float x, float y, float xscale, float yscale, float angle, float alpha) {
    if (s == nullptr || !s->vectorData || s->vectorData->items.empty() || s->vectorData->frames.empty()) return;
    // Only snapshots the render states; nothing is drawn.
    if (shapeId == -1) {
        for (int i = 0; i < 6; ++i) g_Remembered[i] = RenderStateCache::GetState(kSavedStates[i]);
        return;
    }
    if (shapeId == -2) {
        // Releases every pending clip with pass 8 before the states saved at -1 are restored.
        if (g_ClipCount > 0) {
            StencilWriting(8);
            for (int32_t i = 0; i < g_ClipCount; ++i) {
                const VectorItem* item = ShapeById(s, g_Clips[i].shapeId);
                if (item != nullptr) {
                    ShapeParams sp = g_Clips[i].params;
                    sp.aa = false;
                    DrawVectorShape(s, *item, sp);
                }
            }
        }
        g_ClipCount = 0;
        for (int i = 0; i < 6; ++i) RenderStateCache::SetState(kSavedStates[i], g_Remembered[i]);
        return;
    }
    const int32_t su = RenderStateCache::GetSamplerState(0, SS_ADDRESSU);
    const int32_t sv = RenderStateCache::GetSamplerState(0, SS_ADDRESSV);
    ShapeParams sp;
    ColourVectors(colour, alpha, sp.inner, sp.outer);
    const int32_t a = Colour_AlphaToByte(alpha);
    sp.multiply = Vec4i{{255, 255, 255, 255}};
    sp.add = Vec4i{{Channel(colour2, 0), Channel(colour2, 1), Channel(colour2, 2), a}};
    // Only outerAdd is used for fringe colours in SolidColour and TexturedColour.
    sp.outerAdd = Vec4i{{Channel(colour2, 0), Channel(colour2, 1), a, 0}};
    sp.matrix = Placement(0, 0, x, y, xscale * 0.05f, yscale * 0.05f, angle);
    sp.solid = SolidFor(s);

    // The same release rule as Sprite_DrawVector. The reference g_ClipCount - 1 is the count left
    // once this entry is removed.
    for (int32_t i = 0; i < g_ClipCount;) {
        if (g_Clips[i].clipDepth < depth) {
            StencilWriting(8);
            if (const VectorItem* item = ShapeById(s, g_Clips[i].shapeId)) {
                ShapeParams cp = g_Clips[i].params;
                cp.aa = false;
                DrawVectorShape(s, *item, cp);
            }
            StencilTesting(g_ClipCount - 1, g_Remembered[4], g_Remembered[5]);
            std::copy(g_Clips + i + 1, g_Clips + g_ClipCount, g_Clips + i);
            --g_ClipCount;
        } else {
            ++i;
        }
    }
    // The item may be null: a clip entry is still pushed, and its draws then draw nothing.
    const VectorItem* item = ShapeById(s, shapeId);
    const bool clip = clipDepth >= 1;
    if (clip) {
        // A full table takes no more clips: the shape is not drawn, so the
        // stencil is never raised without being lowered again.
        if (g_ClipCount >= kClipEntries) return;
        // The params are copied by value, so releasing the clip redraws it with this call's
        // placement and colours.
        g_Clips[g_ClipCount++] = ClipEntry{shapeId, depth, clipDepth, sp};
        RenderStateCache::SetState(RS_STENCILENABLE, 1);
        StencilWriting(7);
    } else if (g_ClipCount == 0) {
        RenderStateCache::SetState(RS_STENCILENABLE, 0);
    }
    sp.aa = g_bVectorAntiAlias && !clip;
    sp.aaScale = sp.aa ? FringeScale(sp.matrix) : 1.0f;
    if (item != nullptr) DrawVectorShape(s, *item, sp);
    // After the clip is written, tests again with the new count so that later shapes are masked by
    // it.
    if (clip) StencilTesting(g_ClipCount, g_Remembered[4], g_Remembered[5]);
    RenderStateCache::SetSamplerState(0, SS_ADDRESSU, su);
    RenderStateCache::SetSamplerState(0, SS_ADDRESSV, sv);
}

bool Sprite_PointInShape(const CSprite* s, int32_t shapeId, float x, float y, float angle, float xscale, float yscale,
                         float px, float py) {
    if (s == nullptr || !s->vectorData) return false;
    const VectorItem* item = ShapeById(s, shapeId);
    if (item == nullptr || item->type != 1) return false;
    const Matrix4 m = Placement(0, 0, x, y, xscale * 0.05f, yscale * 0.05f, angle);
    // Twice the signed area of triangle a, b, c, whose sign tells which side of edge ab the point
    // c lies on.
    auto side = [](float ax, float ay, float bx, float by, float cx, float cy) {
        return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
    };
    for (const VectorSubShape& sub : item->subShapes)
        for (const VectorMesh& mesh : sub.meshes) {
            // Fill points are cut to the work array capacity; triangles that name points past the
            // cut are skipped below.
            const int32_t vf = std::min<int32_t>(static_cast<int32_t>(mesh.fillVertices.size() / 2), kWorkPoints);
            Transform(m, mesh.fillVertices.data(), g_Fill, vf);
            // Any index left over past a multiple of three is ignored.
            for (size_t t = 0; t + 2 < mesh.fillTriangles.size(); t += 3) {
                const int a = mesh.fillTriangles[t], b = mesh.fillTriangles[t + 1], c = mesh.fillTriangles[t + 2];
                if (a >= vf || b >= vf || c >= vf) continue;
                const float d1 = side(g_Fill[2 * a], g_Fill[2 * a + 1], g_Fill[2 * b], g_Fill[2 * b + 1], px, py);
                const float d2 = side(g_Fill[2 * b], g_Fill[2 * b + 1], g_Fill[2 * c], g_Fill[2 * c + 1], px, py);
                const float d3 = side(g_Fill[2 * c], g_Fill[2 * c + 1], g_Fill[2 * a], g_Fill[2 * a + 1], px, py);
                // The point is inside when the signs never disagree, so a point exactly on an edge
                // counts as a hit.
                const bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
                if (!(neg && pos)) return true;
            }
        }
    return false;
}

// Nonzero between a clip shape and the id -2 call that releases it.
int32_t VectorShape_PendingClips() { return g_ClipCount; }

// Clears the clip table without restoring any render state, so pending clip stencil settings stay
// as they are.
void VectorDraw_Reset() {
    g_ClipCount = 0;
    g_bVectorAntiAlias = false;
    g_VectorAALevel = 1.0f;
}

bool VectorSprite_AntiAlias() { return g_bVectorAntiAlias; }
void VectorSprite_SetAntiAlias(bool on) { g_bVectorAntiAlias = on; }
float VectorSprite_AALevel() { return g_VectorAALevel; }
// The level is stored unchecked and multiplies every later fringe scale.
void VectorSprite_SetAALevel(float level) { g_VectorAALevel = level; }
