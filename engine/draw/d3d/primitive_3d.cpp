/*
 * Collects script-built 3D vertices in one shared builder and sends them, type by type, to the
 * vertex batch or to a registered recorder. A begin sets the type, texture and capacity. Each
 * vertex goes through Add, which submits a full builder as a piece and seeds the next piece with
 * the vertices that type needs to carry on. An end submits what remains. The shape drawers open a
 * ShapeFrame, which flushes the batch and forces texture repeat for the call, then fill the same
 * builder piece by piece; the builtins at the end only unpack script arguments into these calls.
 */
#include "engine/draw/d3d/primitive_3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gfx/colour_alpha.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/runtime_error.h"

namespace {

// π as a float, used for the angle tables and the ellipsoid's polar steps.
constexpr float kPi = 3.1415927f;

// The one builder shared by primitives and shapes. count is the number of vertices held for the
// current piece, and capacity is the count at which Add flushes; 0 makes Add ignore vertices. page
// and entry are the texture picked by SetTexture.
struct Builder {
    NormalVertex vertices[kPrim3DArraySize];
    int32_t count = 0;
    int32_t type = 0;
    int32_t capacity = 0;
    int32_t page = -1;
    const TexturePageEntry* entry = nullptr;
    // Page size as floats, the divisor for entry texture coordinates in Add; SetTexture keeps it
    // at least 1, so that division never divides by zero.
    float pageWidth = 1.0f, pageHeight = 1.0f;
};

Builder g_Builder;
// While set, Submit hands every primitive, with this context, to the callback instead of the
// batch.
Prim3DRecorder g_Recorder = nullptr;
void* g_RecorderContext = nullptr;

// How many vertices fit in one piece, per type; 999 for type 4 is a multiple of 3 where 1000 is
// not. Any other type gets 0, so Add drops all its vertices.
int32_t CapacityFor(int32_t type) {
    switch (type) {
        case 1: case 2: case 3: case 5: case 6: return 1000;
        case 4: return 999;
        case 7: return 50;
        default: return 0;
    }
}

// The builder set up for a texture value; false (after the fatal report) for
// one that names nothing.
bool SetTexture(int64_t texture) {
    Builder& b = g_Builder;
    // Page and entry are cleared first, so a refused value or -1 leaves the builder untextured.
    b.page = -1;
    b.entry = nullptr;
    if (texture == -1) return true;
    // Values 0..16384 are texture page ids and must name an existing page.
    if (texture >= 0 && texture <= 16384 && TexturePage_Exists(static_cast<int32_t>(texture))) {
        b.page = static_cast<int32_t>(texture);
        return true;
    }
    // Larger values are taken as the address of a texture-page entry, accepted only when the entry
    // is issued and its page still exists.
    if (texture >= 16385 && TexturePageEntry_IsIssued(reinterpret_cast<const void*>(static_cast<uintptr_t>(texture)))) {
        const auto* e = reinterpret_cast<const TexturePageEntry*>(static_cast<uintptr_t>(texture));
        if (TexturePage_Exists(e->texturePage)) {
            b.page = e->texturePage;
            b.entry = e;
            const TexturePage* tp = TexturePage_Get(b.page);
            b.pageWidth = static_cast<float>(tp->width);
            b.pageHeight = static_cast<float>(tp->height);
            if (b.pageWidth <= 0.0f) b.pageWidth = 1.0f;
            if (b.pageHeight <= 0.0f) b.pageHeight = 1.0f;
            return true;
        }
    }
    Error_Runtime("Illegal texture supplied.");
    return false;
}

void Submit(int32_t type, int32_t count, const NormalVertex* vertices) {
    // Only types 1..6 with a non-empty piece are submitted; anything else is dropped without a
    // report.
    if (type < 1 || type > 6 || count <= 0) return;
    if (g_Recorder != nullptr) {
        g_Recorder(g_RecorderContext, type, count, vertices);
        return;
    }
    GLTexture* texture = g_Builder.page >= 0 ? TexturePage_GetTexture(g_Builder.page) : nullptr;
    // 36 is the byte size of one NormalVertex, nine 4-byte fields (position, normal, colour, u and
    // v), so the batch space takes a straight copy.
    void* dst = Batch_AllocVertices(type, texture, 36, count);
    std::memcpy(dst, vertices, sizeof(NormalVertex) * static_cast<size_t>(count));
}

// Called by Add when the builder is full. The first, last and second-to-last vertices are saved
// before the count is reset and the front of the array refilled. Type 3 restarts from the last
// vertex, type 6 keeps the shared first vertex and the last one, and type 5 keeps the last two;
// other types restart empty. Example: type 5 flushing 1000 vertices (even) seeds vertices 998 and
// 999, so the next piece starts on the edge the last triangle ended with.
void Flush() {
    Builder& b = g_Builder;
    const int32_t n = b.count;
    // n is at least 1 here because Add only flushes when count has reached a positive capacity.
    NormalVertex first = b.vertices[0], last = b.vertices[n - 1];
    NormalVertex beforeLast = n >= 2 ? b.vertices[n - 2] : last;
    Submit(b.type, n, b.vertices);
    b.count = 0;
    switch (b.type) {
        case 3: b.vertices[b.count++] = last; break;
        case 6:
            b.vertices[b.count++] = first;
            b.vertices[b.count++] = last;
            break;
        case 5:
            if (n % 2 == 0) {
                b.vertices[b.count++] = beforeLast;
                b.vertices[b.count++] = last;
            } else {
                // An odd piece: the second-to-last twice keeps the winding.
                b.vertices[b.count++] = beforeLast;
                b.vertices[b.count++] = beforeLast;
                b.vertices[b.count++] = last;
            }
            break;
        default: break;
    }
}

void Add(float x, float y, float z, float nx, float ny, float nz, uint32_t colour, float u, float v) {
    Builder& b = g_Builder;
    // Capacity 0 means the last begin refused its texture or named an unknown type, so the vertex
    // is dropped.
    if (b.capacity <= 0) return;
    // Flushing before the write keeps count below capacity, which is at most 1000, inside the
    // 1001-entry array.
    if (b.count >= b.capacity) Flush();
    // With an entry, u and v are given in the entry's own 0..1 range and mapped onto the page.
    // Example: cropWidth 64, x 128, page width 512, u 0.5 gives (64*0.5+128)/512 = 0.3125.
    if (b.entry != nullptr) {
        u = (static_cast<float>(b.entry->cropWidth) * u + static_cast<float>(b.entry->x)) / b.pageWidth;
        v = (static_cast<float>(b.entry->cropHeight) * v + static_cast<float>(b.entry->y)) / b.pageHeight;
    }
    b.vertices[b.count++] = NormalVertex{x, y, z, nx, ny, nz, colour, u, v};
}

// The draw colour with bit 0 cleared; colours from arguments have bit 0 set instead, so the two
// sources can be told apart later.
uint32_t Primitive3dDrawColour() { return Draw_GetColour() & 0xFFFFFFFEu; }
uint32_t ArgumentColour(uint32_t colour, float alpha) {
    // Keeps the argument's low 24 bits, sets bit 0 and puts the alpha byte from Colour_AlphaToByte
    // in the top 8 bits, dropping any high bits the argument had.
    return ((colour | 1u) & 0xFFFFFFu) | (static_cast<uint32_t>(Colour_AlphaToByte(alpha)) << 24);
}

// Every shape: the batch flushed, texture repeat forced on for the call.
struct ShapeFrame {
    // repeat holds the texture-repeat setting to restore; ok records whether SetTexture accepted
    // the texture.
    bool repeat;
    bool ok;
    ShapeFrame(int32_t type, int64_t texture, int32_t capacity) {
        // The batch is flushed before the repeat setting changes, and again in the destructor
        // before it is restored.
        Batch_Flush();
        repeat = Graphics_GetTextureRepeat();
        Graphics_SetTextureRepeat(true);
        ok = SetTexture(texture);
        // The builder is reset even when the texture was refused, so every caller checks ok before
        // adding vertices.
        g_Builder.count = 0;
        g_Builder.type = type;
        g_Builder.capacity = capacity;
    }
    // Starts a piece of another type without touching the texture or the batch. Vertices left in
    // the builder are discarded, so it follows SubmitPiece.
    void Next(int32_t type, int32_t capacity) {
        g_Builder.count = 0;
        g_Builder.type = type;
        g_Builder.capacity = capacity;
    }
    // Runs on every return, the early one after a refused texture included, so the repeat setting
    // is always put back.
    ~ShapeFrame() {
        Batch_Flush();
        Graphics_SetTextureRepeat(repeat);
    }
};

// Submits the current piece as it stands, without the continuation seeding that Flush does.
void SubmitPiece() { Submit(g_Builder.type, g_Builder.count, g_Builder.vertices); }

// At most 128 so the 129-entry tables hold indexes 0..s; at least 3 so a round shape still has a
// body.
int32_t ClampSteps(int32_t steps) { return std::clamp(steps, 3, 128); }

// Fills s+1 entries for the angles 2πk/s; the last repeats angle 0 as 2π, so loops end on their
// start. Example: s 4 gives 0, π/2, π, 3π/2 and 2π.
void Tables(int32_t s, float* cs, float* sn) {
    for (int32_t k = 0; k <= s; ++k) {
        const float a = (static_cast<float>(k) + static_cast<float>(k)) * kPi / static_cast<float>(s);
        cs[k] = std::cos(a);
        sn[k] = std::sin(a);
    }
}

void CylinderOrCone(bool cone, float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture,
                    float hrepeat, float vrepeat, bool closed, int32_t steps) {
    const int32_t s = ClampSteps(steps);
    float cs[129], sn[129];
    Tables(s, cs, sn);
    // The circle is the ellipse inscribed in the x/y box, centred at (cx, cy) with half-extents rx
    // and ry; z1 is the bottom and z2 the top.
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f, rx = (x2 - x1) * 0.5f, ry = (y2 - y1) * 0.5f;
    const uint32_t col = Primitive3dDrawColour();
    ShapeFrame frame(6, texture, 1000);
    if (!frame.ok) return;
    // Only a closed cylinder gets a top cap, a fan from the centre with normal +z; a cone narrows
    // to its centre at z2 and has none.
    if (closed && !cone) {
        Add(cx, cy, z2, 0, 0, 1, col, 0, vrepeat);
        for (int32_t k = 0; k <= s; ++k) Add(cx + rx * cs[k], cy + ry * sn[k], z2, 0, 0, 1, col, 0, vrepeat);
        SubmitPiece();
    }
    frame.Next(5, 1000);
    // The side is one strip of 2*(s+1) vertices, at most 258, so it never reaches capacity. u runs
    // from 0 to hrepeat around the shape, and v from 0 at z1 to vrepeat at z2.
    for (int32_t k = 0; k <= s; ++k) {
        const float u = static_cast<float>(k) * hrepeat / static_cast<float>(s);
        // For a cone the upper vertex of each pair is the apex at the centre, with normal +z.
        if (cone)
            Add(cx, cy, z2, 0, 0, 1, col, u, vrepeat);
        else
            Add(cx + rx * cs[k], cy + ry * sn[k], z2, cs[k], sn[k], 0, col, u, vrepeat);
        Add(cx + rx * cs[k], cy + ry * sn[k], z1, cs[k], sn[k], 0, col, u, 0);
    }
    SubmitPiece();
    // Both closed cylinders and closed cones get the bottom cap.
    if (closed) {
        frame.Next(6, 1000);
        Add(cx, cy, z1, 0, 0, -1, col, 0, 0);
        // The fan runs k from s down to 0, the opposite turn to the top cap, matching its -z
        // normal.
        for (int32_t k = s; k >= 0; --k) Add(cx + rx * cs[k], cy + ry * sn[k], z1, 0, 0, -1, col, 0, 0);
        SubmitPiece();
    }
}

}  // namespace

void D3DPrim_SetRecorder(Prim3DRecorder recorder, void* context) {
    g_Recorder = recorder;
    g_RecorderContext = context;
}

// Capacity stays 0 until the texture is accepted, so after a refused texture every vertex is
// ignored until the next begin.
void D3DPrim_Begin(int32_t type, int64_t texture) {
    Builder& b = g_Builder;
    b.count = 0;
    b.type = type;
    b.capacity = 0;
    if (!SetTexture(texture)) return;
    b.capacity = CapacityFor(type);
}

// The count is not reset here; the next begin does that.
void D3DPrim_End() { Submit(g_Builder.type, g_Builder.count, g_Builder.vertices); }
// Counts only the current piece, which after a flush restarts from the seeded continuation
// vertices.
int32_t D3DPrim_Count() { return g_Builder.count; }

void D3DPrim_Vertex(float x, float y, float z) { Add(x, y, z, 0, 0, 0, Primitive3dDrawColour(), 0, 0); }
void D3DPrim_VertexColour(uint32_t colour, float x, float y, float z, float alpha) {
    Add(x, y, z, 0, 0, 0, ArgumentColour(colour, alpha), 0, 0);
}
void D3DPrim_VertexTexture(float x, float y, float z, float u, float v) { Add(x, y, z, 0, 0, 0, Primitive3dDrawColour(), u, v); }
void D3DPrim_VertexTextureColour(uint32_t colour, float x, float y, float z, float u, float v, float alpha) {
    Add(x, y, z, 0, 0, 0, ArgumentColour(colour, alpha), u, v);
}
void D3DPrim_VertexNormal(float x, float y, float z, float nx, float ny, float nz) {
    Add(x, y, z, nx, ny, nz, Primitive3dDrawColour(), 0, 0);
}
void D3DPrim_VertexNormalColour(uint32_t colour, float x, float y, float z, float nx, float ny, float nz,
                                float alpha) {
    Add(x, y, z, nx, ny, nz, ArgumentColour(colour, alpha), 0, 0);
}
void D3DPrim_VertexNormalTexture(float x, float y, float z, float nx, float ny, float nz, float u, float v) {
    Add(x, y, z, nx, ny, nz, Primitive3dDrawColour(), u, v);
}
void D3DPrim_VertexNormalTextureColour(uint32_t colour, float x, float y, float z, float nx, float ny, float nz,
                                       float u, float v, float alpha) {
    Add(x, y, z, nx, ny, nz, ArgumentColour(colour, alpha), u, v);
}

void D3D_DrawBlock(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                   float vrepeat) {
    const uint32_t col = Primitive3dDrawColour();
    // A box between the two corners, drawn as type 4 with capacity 999: six faces of six vertices,
    // 36 in all, submitted as one piece.
    ShapeFrame frame(4, texture, 999);
    if (!frame.ok) return;
    struct P { float x, y, z; };
    // Each face: a, b, c, c, d, a.
    auto face = [&](P a, P b, P c, P d, float nx, float ny, float nz) {
        Add(a.x, a.y, a.z, nx, ny, nz, col, 0, 0);
        Add(b.x, b.y, b.z, nx, ny, nz, col, 0, vrepeat);
        Add(c.x, c.y, c.z, nx, ny, nz, col, hrepeat, vrepeat);
        Add(c.x, c.y, c.z, nx, ny, nz, col, hrepeat, vrepeat);
        Add(d.x, d.y, d.z, nx, ny, nz, col, hrepeat, 0);
        Add(a.x, a.y, a.z, nx, ny, nz, col, 0, 0);
    };
    // The z2 face lists its corners in the other turning order, so b and d trade texture
    // coordinates compared with face, with hrepeat at b and vrepeat at d.
    auto faceSwapped = [&](P a, P b, P c, P d, float nx, float ny, float nz) {
        Add(a.x, a.y, a.z, nx, ny, nz, col, 0, 0);
        Add(b.x, b.y, b.z, nx, ny, nz, col, hrepeat, 0);
        Add(c.x, c.y, c.z, nx, ny, nz, col, hrepeat, vrepeat);
        Add(c.x, c.y, c.z, nx, ny, nz, col, hrepeat, vrepeat);
        Add(d.x, d.y, d.z, nx, ny, nz, col, 0, vrepeat);
        Add(a.x, a.y, a.z, nx, ny, nz, col, 0, 0);
    };
    // Faces in order z1 (normal -z), z2 (+z), y2 (+y), x2 (+x), y1 (-y), x1 (-x), each with one
    // constant normal.
    face({x1, y1, z1}, {x1, y2, z1}, {x2, y2, z1}, {x2, y1, z1}, 0, 0, -1);
    faceSwapped({x1, y1, z2}, {x2, y1, z2}, {x2, y2, z2}, {x1, y2, z2}, 0, 0, 1);
    face({x1, y2, z1}, {x1, y2, z2}, {x2, y2, z2}, {x2, y2, z1}, 0, 1, 0);
    face({x2, y2, z1}, {x2, y2, z2}, {x2, y1, z2}, {x2, y1, z1}, 1, 0, 0);
    face({x2, y1, z1}, {x2, y1, z2}, {x1, y1, z2}, {x1, y1, z1}, 0, -1, 0);
    face({x1, y1, z1}, {x1, y1, z2}, {x1, y2, z2}, {x1, y2, z1}, -1, 0, 0);
    SubmitPiece();
}

void D3D_DrawCylinder(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                      float vrepeat, bool closed, int32_t steps) {
    CylinderOrCone(false, x1, y1, z1, x2, y2, z2, texture, hrepeat, vrepeat, closed, steps);
}

void D3D_DrawCone(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                  float vrepeat, bool closed, int32_t steps) {
    CylinderOrCone(true, x1, y1, z1, x2, y2, z2, texture, hrepeat, vrepeat, closed, steps);
}

void D3D_DrawEllipsoid(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                       float vrepeat, int32_t steps) {
    const int32_t s = ClampSteps(steps);
    float cs[129], sn[129];
    Tables(s, cs, sn);
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f, cz = (z1 + z2) * 0.5f;
    const float rx = (x2 - x1) * 0.5f, ry = (y2 - y1) * 0.5f, rz = (z2 - z1) * 0.5f;
    // Rings of latitude, half the segment count rounded up; steps 24 gives 12 rings and steps 3
    // gives 2.
    const int32_t rings = (s + 1) / 2;
    const uint32_t col = Primitive3dDrawColour();
    ShapeFrame frame(5, texture, 1000);
    if (!frame.ok) return;
    // Each ring is its own strip between polar angles p0 and p1, where 0 is the z2 pole and π the
    // z1 pole; v runs from 0 to vrepeat over the rings.
    for (int32_t i = 0; i < rings; ++i) {
        // Next resets the builder so rings are not joined; each ring holds 2*(s+1) vertices and
        // never flushes.
        frame.Next(5, 1000);
        const float p0 = static_cast<float>(i) * kPi / static_cast<float>(rings);
        const float p1 = static_cast<float>(i + 1) * kPi / static_cast<float>(rings);
        const float v0 = static_cast<float>(i) * vrepeat / static_cast<float>(rings);
        const float v1 = static_cast<float>(i + 1) * vrepeat / static_cast<float>(rings);
        const float s0 = std::sin(p0), c0 = std::cos(p0), s1 = std::sin(p1), c1 = std::cos(p1);
        for (int32_t k = 0; k <= s; ++k) {
            const float u = static_cast<float>(k) * hrepeat / static_cast<float>(s);
            // Normals are directions on a unit sphere and are not scaled by the radii.
            Add(cx + rx * s0 * cs[k], cy + ry * s0 * sn[k], cz + rz * c0, s0 * cs[k], s0 * sn[k], c0, col, u, v0);
            Add(cx + rx * s1 * cs[k], cy + ry * s1 * sn[k], cz + rz * c1, s1 * cs[k], s1 * sn[k], c1, col, u, v1);
        }
        SubmitPiece();
    }
}

void D3D_DrawWall(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                  float vrepeat) {
    // The wall runs horizontally from (x1, y1) to (x2, y2) and vertically from z1 to z2.
    const float len = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A zero-length base has no normal and draws nothing; this return comes before ShapeFrame, so
    // the batch is not flushed either.
    if (len == 0.0f) return;
    // Example: (0,0) to (10,0) gives len 10 and normal (0, -1, 0).
    const float nx = (y2 - y1) / len, ny = -(x2 - x1) / len;
    const uint32_t col = Primitive3dDrawColour();
    ShapeFrame frame(6, texture, 1000);
    if (!frame.ok) return;
    Add(x1, y1, z1, nx, ny, 0, col, 0, 0);
    Add(x2, y2, z1, nx, ny, 0, col, hrepeat, 0);
    Add(x2, y2, z2, nx, ny, 0, col, hrepeat, vrepeat);
    Add(x1, y1, z2, nx, ny, 0, col, 0, vrepeat);
    SubmitPiece();
}

void D3D_DrawFloor(float x1, float y1, float z1, float x2, float y2, float z2, int64_t texture, float hrepeat,
                   float vrepeat) {
    // The floor's base runs from (x1, z1) to (x2, z2) in x and z, and y spans y1 to y2.
    const float len = std::sqrt((x2 - x1) * (x2 - x1) + (z2 - z1) * (z2 - z1));
    if (len == 0.0f) return;
    // Example: (0,0,5) to (10,20,5) gives len 10 and normal (0, 0, 1); equal x with equal z draws
    // nothing.
    const float nx = -(z2 - z1) / len, nz = (x2 - x1) / len;
    const uint32_t col = Primitive3dDrawColour();
    ShapeFrame frame(6, texture, 1000);
    if (!frame.ok) return;
    Add(x1, y1, z1, nx, 0, nz, col, 0, 0);
    Add(x1, y2, z1, nx, 0, nz, col, 0, vrepeat);
    Add(x2, y2, z2, nx, 0, nz, col, hrepeat, vrepeat);
    Add(x2, y1, z2, nx, 0, nz, col, hrepeat, 0);
    SubmitPiece();
}

namespace {

// Colour arguments are read as 32-bit integers and reinterpreted as unsigned.
uint32_t Col(ScriptValue* args, int i) { return static_cast<uint32_t>(DVGI32(args, i)); }

// Plain begin passes -1, so the primitive is untextured.
BUILTIN_FUNCTION(F_PrimitiveBegin) { D3DPrim_Begin(DVGI32(args, 0), -1); }
BUILTIN_FUNCTION(F_PrimitiveBeginTexture) { D3DPrim_Begin(DVGI32(args, 0), DVGPtrOrInt(args, 1)); }
BUILTIN_FUNCTION(F_PrimitiveEnd) { D3DPrim_End(); }
BUILTIN_FUNCTION(F_Vertex) { D3DPrim_Vertex(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2)); }
// In the script's argument order the colour follows the position, and alpha follows the colour.
BUILTIN_FUNCTION(F_VertexColour) {
    D3DPrim_VertexColour(Col(args, 3), DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 4));
}
BUILTIN_FUNCTION(F_VertexTexture) {
    D3DPrim_VertexTexture(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4));
}
BUILTIN_FUNCTION(F_VertexTextureColour) {
    D3DPrim_VertexTextureColour(Col(args, 5), DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3),
                                DVGF(args, 4), DVGF(args, 6));
}
BUILTIN_FUNCTION(F_VertexNormal) {
    D3DPrim_VertexNormal(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5));
}
BUILTIN_FUNCTION(F_VertexNormalColour) {
    D3DPrim_VertexNormalColour(Col(args, 6), DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3),
                               DVGF(args, 4), DVGF(args, 5), DVGF(args, 7));
}
BUILTIN_FUNCTION(F_VertexNormalTexture) {
    D3DPrim_VertexNormalTexture(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4),
                                DVGF(args, 5), DVGF(args, 6), DVGF(args, 7));
}
BUILTIN_FUNCTION(F_VertexNormalTextureColour) {
    D3DPrim_VertexNormalTextureColour(Col(args, 8), DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3),
                                      DVGF(args, 4), DVGF(args, 5), DVGF(args, 6), DVGF(args, 7), DVGF(args, 9));
}
BUILTIN_FUNCTION(F_DrawBlock) {
    D3D_DrawBlock(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                  DVGPtrOrInt(args, 6), DVGF(args, 7), DVGF(args, 8));
}
BUILTIN_FUNCTION(F_DrawCylinder) {
    D3D_DrawCylinder(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                     DVGPtrOrInt(args, 6), DVGF(args, 7), DVGF(args, 8), DVGB(args, 9), DVGI32(args, 10));
}
BUILTIN_FUNCTION(F_DrawCone) {
    D3D_DrawCone(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                 DVGPtrOrInt(args, 6), DVGF(args, 7), DVGF(args, 8), DVGB(args, 9), DVGI32(args, 10));
}
BUILTIN_FUNCTION(F_DrawEllipsoid) {
    D3D_DrawEllipsoid(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                      DVGPtrOrInt(args, 6), DVGF(args, 7), DVGF(args, 8), DVGI32(args, 9));
}
BUILTIN_FUNCTION(F_DrawWall) {
    D3D_DrawWall(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                 DVGPtrOrInt(args, 6), DVGF(args, 7), DVGF(args, 8));
}
BUILTIN_FUNCTION(F_DrawFloor) {
    D3D_DrawFloor(DVGF(args, 0), DVGF(args, 1), DVGF(args, 2), DVGF(args, 3), DVGF(args, 4), DVGF(args, 5),
                  DVGPtrOrInt(args, 6), DVGF(args, 7), DVGF(args, 8));
}

}  // namespace

// Each name is bound to its function with its argument count; both spellings of colour share one
// function.
void Primitive3DBuiltins_Register() {
    Function_Register("d3d_primitive_begin", F_PrimitiveBegin, 1);
    Function_Register("d3d_primitive_begin_texture", F_PrimitiveBeginTexture, 2);
    Function_Register("d3d_primitive_end", F_PrimitiveEnd, 0);
    Function_Register("d3d_vertex", F_Vertex, 3);
    Function_Register("d3d_vertex_colour", F_VertexColour, 5);
    Function_Register("d3d_vertex_color", F_VertexColour, 5);
    Function_Register("d3d_vertex_texture", F_VertexTexture, 5);
    Function_Register("d3d_vertex_texture_colour", F_VertexTextureColour, 7);
    Function_Register("d3d_vertex_texture_color", F_VertexTextureColour, 7);
    Function_Register("d3d_vertex_normal", F_VertexNormal, 6);
    Function_Register("d3d_vertex_normal_colour", F_VertexNormalColour, 8);
    Function_Register("d3d_vertex_normal_color", F_VertexNormalColour, 8);
    Function_Register("d3d_vertex_normal_texture", F_VertexNormalTexture, 8);
    Function_Register("d3d_vertex_normal_texture_colour", F_VertexNormalTextureColour, 10);
    Function_Register("d3d_vertex_normal_texture_color", F_VertexNormalTextureColour, 10);
    Function_Register("d3d_draw_block", F_DrawBlock, 9);
    Function_Register("d3d_draw_cylinder", F_DrawCylinder, 11);
    Function_Register("d3d_draw_cone", F_DrawCone, 11);
    Function_Register("d3d_draw_ellipsoid", F_DrawEllipsoid, 10);
    Function_Register("d3d_draw_wall", F_DrawWall, 9);
    Function_Register("d3d_draw_floor", F_DrawFloor, 9);
}
