// The device's 28 default programs: textured, textured with normals, lit
// with 1, 2, 4 or 8 lights, and colour-only; each with or without fog and
// alpha test. A variant index has bit 0 fog, bit 1 alpha test and, for lit
// programs, bits 2-3 the light-count code (MAX_VS_LIGHTS = 1 << code).
#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_shader.h"

namespace {

// Tags the allocations made for assembled shader texts.
constexpr const char* kDefaultShadersMemorySource = "Files/Graphics_API/CommonOpenGL/DefaultShaders";

// The prefix must lead the text, since #version has to come first; LOWPREC is defined as nothing,
// so "attribute LOWPREC vec4" compiles as "attribute vec4".
const char* const kVertexPrefix = "#version 120\n#define LOWPREC \n";
const char* const kFragmentPrefix = "#version 120\n#define HIGHPREC \n#define LOWPREC \n";

// Shared by every vertex body. MAX_VS_LIGHTS falls back to 8 when assembly did not define it, so
// the light arrays always have a size. The fog factor is (view z − kr_FogStart) × kr_RcpFogRange;
// for example, start 10, range 40 (reciprocal 0.025) and z 30 give 0.5. Point lights count fully
// inside posrange.w and not at all outside it. The lit colour is clamped to 1, and its alpha is
// the vertex colour's alpha.
const char* const kVertexHeader =
    "#define MATRIX_VIEW 0\n"
    "#define MATRIX_PROJECTION 1\n"
    "#define MATRIX_WORLD 2\n"
    "#define MATRIX_WORLD_VIEW 3\n"
    "#define MATRIX_WORLD_VIEW_PROJECTION 4\n"
    "#define MATRICES_MAX 5\n"
    "uniform mat4 kr_Matrices[MATRICES_MAX];\n"
    "uniform bool kr_LightingEnabled;\n"
    "uniform bool kr_VS_FogEnabled;\n"
    "uniform float kr_FogStart;\n"
    "uniform float kr_RcpFogRange;\n"
    "#ifndef MAX_VS_LIGHTS\n"
    "#define MAX_VS_LIGHTS 8\n"
    "#endif\n"
    "struct LightEnv {\n"
    "    vec4 ambientcol;\n"
    "    vec4 m_dirLights_dir[MAX_VS_LIGHTS];\n"
    "    vec4 m_dirLights_diffusecol[MAX_VS_LIGHTS];\n"
    "    vec4 m_pointLights_posrange[MAX_VS_LIGHTS];\n"
    "    vec4 m_pointLights_diffusecol[MAX_VS_LIGHTS];\n"
    "};\n"
    "uniform LightEnv u_LightEnv;\n"
    "float CalcFogFactor(vec4 pos) {\n"
    "#ifdef USE_FOG\n"
    "    vec4 viewpos = kr_Matrices[MATRIX_WORLD_VIEW] * pos;\n"
    "    return (viewpos.z - kr_FogStart) * kr_RcpFogRange;\n"
    "#else\n"
    "    return 0.0;\n"
    "#endif\n"
    "}\n"
    "vec4 DoDirLight(vec3 ws_normal, vec4 dir, vec4 diffusecol) {\n"
    "    return max(0.0, dot(ws_normal, dir.xyz)) * diffusecol;\n"
    "}\n"
    "vec4 DoPointLight(vec3 ws_pos, vec3 ws_normal, vec4 posrange, vec4 diffusecol) {\n"
    "    vec3 diffvec = ws_pos - posrange.xyz;\n"
    "    float veclen = length(diffvec);\n"
    "    diffvec /= veclen;\n"
    "    float atten = veclen < posrange.w ? 1.0 : 0.0;\n"
    "    return max(0.0, dot(ws_normal, diffvec)) * atten * diffusecol;\n"
    "}\n"
    "vec4 DoLighting(vec4 vertexcolour, vec4 objectspacepos, vec3 objectspacenormal) {\n"
    "    vec3 ws_normal = normalize(-(kr_Matrices[MATRIX_WORLD] * vec4(objectspacenormal, 0.0)).xyz);\n"
    "    vec3 ws_pos = (kr_Matrices[MATRIX_WORLD] * objectspacepos).xyz;\n"
    "    vec4 accumcol = vec4(0.0);\n"
    "    for (int i = 0; i < MAX_VS_LIGHTS; i++)\n"
    "        accumcol += DoDirLight(ws_normal, u_LightEnv.m_dirLights_dir[i], u_LightEnv.m_dirLights_diffusecol[i]);\n"
    "    for (int i = 0; i < MAX_VS_LIGHTS; i++)\n"
    "        accumcol += DoPointLight(ws_pos, ws_normal, u_LightEnv.m_pointLights_posrange[i],\n"
    "                                 u_LightEnv.m_pointLights_diffusecol[i]);\n"
    "    accumcol *= vertexcolour;\n"
    "    accumcol += u_LightEnv.ambientcol;\n"
    "    accumcol = min(vec4(1.0), accumcol);\n"
    "    accumcol.a = vertexcolour.a;\n"
    "    return accumcol;\n"
    "}\n";

// DoAlphaTest drops fragments whose alpha is at or below kr_AlphaRefValue, but only when
// USE_ALPHATEST is defined. DoFog clamps the factor to 0 … 1 and mixes only the RGB channels
// toward the fog colour.
const char* const kFragmentHeader =
    "uniform sampler2D kr_BaseTexture;\n"
    "uniform bool kr_PS_FogEnabled;\n"
    "uniform vec4 kr_FogColour;\n"
    "uniform bool kr_AlphaTestEnabled;\n"
    "uniform float kr_AlphaRefValue;\n"
    "void DoAlphaTest(vec4 colour) {\n"
    "#ifdef USE_ALPHATEST\n"
    "    if (colour.a <= kr_AlphaRefValue) discard;\n"
    "#endif\n"
    "}\n"
    "vec4 DoFog(vec4 colour, float f) {\n"
    "#ifdef USE_FOG\n"
    "    return vec4(mix(colour.rgb, kr_FogColour.rgb, clamp(f, 0.0, 1.0)), colour.a);\n"
    "#else\n"
    "    return colour;\n"
    "#endif\n"
    "}\n";

// Passes the vertex colour through unchanged; the lit body differs only in running it through
// DoLighting with the normal.
const char* const kTexturedVertex =
    "attribute vec3 in_Position;\n"
    "attribute vec2 in_TextureCoord;\n"
    "attribute LOWPREC vec4 in_Colour;\n"
    "varying LOWPREC vec4 v_vColour;\n"
    "varying vec2 v_vTexcoord;\n"
    "varying float v_fFog;\n"
    "void main() {\n"
    "    vec4 pos = vec4(in_Position, 1.0);\n"
    "    gl_Position = kr_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;\n"
    "    gl_PointSize = 1.0;\n"
    "    v_vColour = in_Colour;\n"
    "    v_vTexcoord = in_TextureCoord;\n"
    "    v_fFog = CalcFogFactor(pos);\n"
    "}\n";

const char* const kLitVertex =
    "attribute vec3 in_Position;\n"
    "attribute vec3 in_Normal;\n"
    "attribute vec2 in_TextureCoord;\n"
    "attribute LOWPREC vec4 in_Colour;\n"
    "varying LOWPREC vec4 v_vColour;\n"
    "varying vec2 v_vTexcoord;\n"
    "varying float v_fFog;\n"
    "void main() {\n"
    "    vec4 pos = vec4(in_Position, 1.0);\n"
    "    gl_Position = kr_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;\n"
    "    gl_PointSize = 1.0;\n"
    "    v_vColour = DoLighting(in_Colour, pos, in_Normal);\n"
    "    v_vTexcoord = in_TextureCoord;\n"
    "    v_fFog = CalcFogFactor(pos);\n"
    "}\n";

// Has no texture coordinate, so it pairs only with kColourFragment.
const char* const kColourVertex =
    "attribute vec3 in_Position;\n"
    "attribute LOWPREC vec4 in_Colour;\n"
    "varying LOWPREC vec4 v_vColour;\n"
    "varying float v_fFog;\n"
    "void main() {\n"
    "    vec4 pos = vec4(in_Position, 1.0);\n"
    "    gl_Position = kr_Matrices[MATRIX_WORLD_VIEW_PROJECTION] * pos;\n"
    "    gl_PointSize = 1.0;\n"
    "    v_vColour = in_Colour;\n"
    "    v_fFog = CalcFogFactor(pos);\n"
    "}\n";

// Alpha is tested on the texture-modulated colour before fog, so fog never changes which fragments
// are discarded.
const char* const kTexturedFragment =
    "varying LOWPREC vec4 v_vColour;\n"
    "varying vec2 v_vTexcoord;\n"
    "varying float v_fFog;\n"
    "void main() {\n"
    "    vec4 colour = v_vColour * texture2D(kr_BaseTexture, v_vTexcoord);\n"
    "    DoAlphaTest(colour);\n"
    "    gl_FragColor = DoFog(colour, v_fFog);\n"
    "}\n";

const char* const kColourFragment =
    "varying LOWPREC vec4 v_vColour;\n"
    "varying float v_fFog;\n"
    "void main() {\n"
    "    vec4 colour = v_vColour;\n"
    "    DoAlphaTest(colour);\n"
    "    gl_FragColor = DoFog(colour, v_fFog);\n"
    "}\n";

// variants is how many programs of this family are built; lights adds the MAX_VS_LIGHTS define,
// which uses bits 2-3 of the variant.
struct Family {
    const char* vertexBody;
    const char* fragmentBody;
    int variants;
    bool lights;
};

// Textured, textured with normals (same texts, separate programs), lit and
// colour-only.
const Family kFamilies[4] = {
    {kTexturedVertex, kTexturedFragment, 4, false},
    {kTexturedVertex, kTexturedFragment, 4, false},
    {kLitVertex, kTexturedFragment, 16, true},
    {kColourVertex, kColourFragment, 4, false},
};

// Program ids by family and variant, with -1 for not built. The 16 columns fit the lit family; the
// other families use 4 (4 + 4 + 16 + 4 = 28).
int32_t s_Indices[4][16];

// This static object sets every index to -1 at start-up, so the first DefaultShaders_Build sees
// every family as unbuilt.
struct InitIndices {
    InitIndices() { DefaultShaders_Forget(); }
} s_InitIndices;

}  // namespace

// Orders the text as prefix, defines, header, body, so the header's #ifdef and #ifndef lines see
// the defines. For example, variant 13 (binary 1101) with lights gives USE_FOG, no alpha test and
// MAX_VS_LIGHTS 1 << 3 = 8. The result comes from MemoryManager::Alloc, and the caller frees it.
char* ShaderSource_Assemble(int variant, const char* prefix, const char* header, const char* body,
                            bool lightsAllowed) {
    char defines[128] = {};
    size_t used = 0;
    if ((variant & 1) != 0) used += static_cast<size_t>(std::snprintf(defines + used, sizeof defines - used, "#define USE_FOG\n"));
    if ((variant & 2) != 0)
        used += static_cast<size_t>(std::snprintf(defines + used, sizeof defines - used, "#define USE_ALPHATEST\n"));
    if (lightsAllowed)
        std::snprintf(defines + used, sizeof defines - used, "#define MAX_VS_LIGHTS %d\n", 1 << ((variant >> 2) & 3));
    // This is the exact length of the four texts plus the terminator, so the snprintf below never
    // truncates.
    const size_t length = std::strlen(prefix) + std::strlen(defines) + std::strlen(header) + std::strlen(body) + 1;
    auto* text = static_cast<char*>(MemoryManager::Alloc(length, kDefaultShadersMemorySource, __LINE__, false));
    std::snprintf(text, length, "%s%s%s%s", prefix, defines, header, body);
    return text;
}

// A family whose first index is not -1 is skipped, so a second call builds nothing new until
// DefaultShaders_Forget clears the table.
void DefaultShaders_Build() {
    for (int family = 0; family < 4; ++family) {
        if (s_Indices[family][0] != -1) continue;
        const Family& f = kFamilies[family];
        for (int variant = 0; variant < f.variants; ++variant) {
            char* vertex = ShaderSource_Assemble(variant, kVertexPrefix, kVertexHeader, f.vertexBody, f.lights);
            char* fragment = ShaderSource_Assemble(variant, kFragmentPrefix, kFragmentHeader, f.fragmentBody, f.lights);
            // Compiled at first use: a 2D frame draws with one or two of them.
            s_Indices[family][variant] = GLShader_CreateDeferred(vertex, fragment);
            // The id is stored even when GLShader_Get finds no program; only the builtIn flag is
            // skipped.
            if (GLShader* program = GLShader_Get(s_Indices[family][variant])) program->builtIn = true;
            MemoryManager::Free(vertex);
            MemoryManager::Free(fragment);
        }
    }
}

// Only clears the table; no program is released here, and the next Build creates every family
// again.
void DefaultShaders_Forget() {
    for (auto& family : s_Indices)
        for (int32_t& index : family) index = -1;
}

// Bounds are checked per family: family 0, variant 5 gives -1 (4 variants), while family 2,
// variant 15 is valid. Before Build, every entry is -1.
int32_t DefaultShader_Index(int family, int variant) {
    if (family < 0 || family >= 4 || variant < 0 || variant >= kFamilies[family].variants) return -1;
    return s_Indices[family][variant];
}

// Out-of-range arguments pass -1 on to GLShader_Ready.
GLShader* DefaultShader_Program(int family, int variant) { return GLShader_Ready(DefaultShader_Index(family, variant)); }
