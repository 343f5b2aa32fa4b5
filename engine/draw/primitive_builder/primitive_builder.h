// The 2D primitive builder: a begin opens a primitive of one kind (point,
// line or triangle list, strip or fan), each vertex call adds one vertex to
// a fixed array, and the end hands them to the vertex batch in one piece.
// Main thread only.
#pragma once

#include <cstdint>

struct GLTexture;
struct TexturePageEntry;

// The most vertices one primitive keeps; later ones are dropped.
constexpr int kPrimitiveBuilderCapacity = 1001;
// A texture value at least this large (unsigned) that is no page id claims
// to be a texture-page entry.
constexpr uint64_t kTextureEntryThreshold = 16385;

// The texture-page entry the last begin of either primitive builder (2D or
// 3D) named, with the pixel size of its page's texture; both builders share
// it, so a begin of either replaces it for both.
struct PrimitiveTextureEntry {
    const TexturePageEntry* entry = nullptr;
    float textureWidth = 0.0f;
    float textureHeight = 0.0f;
};
// The shared entry as the last begin left it.
const PrimitiveTextureEntry& PrimitiveTexture_Current();

// Resolves a texture value for a builder's begin: a page id in use answers
// itself; an entry this layer issued sets the shared entry and answers
// its page id; -1 answers -1. Any other value reports "Illegal texture
// supplied." (fatal) and answers -1. The shared entry is cleared first.
int32_t PrimitiveTexture_Resolve(int64_t texture);
// u and v within the shared entry's image mapped onto its page (unchanged
// without an entry).
void PrimitiveTexture_MapUV(float* u, float* v);

void DrawPrim_Begin(int32_t kind, int64_t texture);
void DrawPrim_Vertex(float x, float y);
void DrawPrim_VertexColour(uint32_t colour, float x, float y, float alpha);
void DrawPrim_VertexTexture(float x, float y, float u, float v);
void DrawPrim_VertexTextureColour(uint32_t colour, float x, float y, float u, float v, float alpha);
void DrawPrim_End();

// How many primitives of a kind count vertices make (0 for unknown kinds).
int DrawPrim_PrimitiveCount(int32_t kind, int count);
// The vertices gathered since the last begin (tests).
int DrawPrim_VertexCount();
// Back to the idle state: no vertices, no texture (tests, restart).
void DrawPrim_Reset();
