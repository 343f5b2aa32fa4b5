/*
 * Builds two GLSL programs that share one vertex shader: index 0 draws coloured vertices and index
 * 1 multiplies a texture sample by the vertex colour. Both programs discard fragments whose alpha
 * is at or below a reference uniform. DefaultPrograms_Build must run before
 * DefaultPrograms_Select, which returns false for a program that has no GL name. Each Program
 * record caches the uniform values it last uploaded, so Select only calls GL when the current
 * program, the matrix change count or the alpha test differs from that cache.
 * DefaultPrograms_Release forgets every name and deletes it only while the GL function table is
 * loaded.
 */
#include "engine/gfx/default_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/foundation/console.h"
#include "engine/foundation/matrix4.h"
#include "engine/gfx/gl_functions.h"
#include "engine/gfx/gl_state.h"

namespace {

// Transforms the position by the world-view-projection uniform and passes the colour and texture
// coordinate through unchanged to both fragment shaders.
const char* const kVertexSource =
    "#version 120\n"
    "attribute vec4 in_Position;\n"
    "attribute vec4 in_Colour;\n"
    "attribute vec2 in_TextureCoord;\n"
    "uniform mat4 kr_WorldViewProjection;\n"
    "varying vec4 v_Colour;\n"
    "varying vec2 v_TextureCoord;\n"
    "void main() {\n"
    "    gl_Position = kr_WorldViewProjection * in_Position;\n"
    "    v_Colour = in_Colour;\n"
    "    v_TextureCoord = in_TextureCoord;\n"
    "}\n";

// Discards a fragment when its alpha is at or below kr_AlphaTestRef, so a reference of -1 keeps
// every fragment.
const char* const kColourFragmentSource =
    "#version 120\n"
    "varying vec4 v_Colour;\n"
    "uniform float kr_AlphaTestRef;\n"
    "void main() {\n"
    "    if (v_Colour.a <= kr_AlphaTestRef) discard;\n"
    "    gl_FragColor = v_Colour;\n"
    "}\n";

// The alpha test runs on the product of texel and vertex colour, so a transparent texel is
// discarded even under an opaque vertex colour.
const char* const kTextureFragmentSource =
    "#version 120\n"
    "varying vec4 v_Colour;\n"
    "varying vec2 v_TextureCoord;\n"
    "uniform sampler2D kr_BaseTexture;\n"
    "uniform float kr_AlphaTestRef;\n"
    "void main() {\n"
    "    vec4 c = texture2D(kr_BaseTexture, v_TextureCoord) * v_Colour;\n"
    "    if (c.a <= kr_AlphaTestRef) discard;\n"
    "    gl_FragColor = c;\n"
    "}\n";

// One linked program: its GL name (0 when not built), its uniform locations (-1 when the linker
// reports none) and the last matrix stamp and alpha reference sent to it.
struct Program {
    unsigned name = 0;
    int matrix = -1;
    int texture = -1;
    int alphaRef = -1;
    uint32_t matrixStamp = ~0u;
    // -2 can never equal the -1 used when the alpha test is off, so with the test off the first
    // Select always uploads the reference.
    float alphaRefValue = -2.0f;
};

Program s_Programs[2];
// Index of the program last made current; -1 forces the next Select to call UseProgram.
int s_Current = -1;

// Returns the shader name, or 0 after printing the info log and deleting the shader.
unsigned Compile(unsigned kind, const char* source) {
    const unsigned shader = g_GL.CreateShader(kind);
    g_GL.ShaderSource(shader, 1, &source, nullptr);
    g_GL.CompileShader(shader);
    int ok = 0;
    g_GL.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        g_GL.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        MainConsole->Output("Default shader failed to compile: %s\n", log);
        g_GL.DeleteShader(shader);
        return 0;
    }
    return shader;
}

bool Link(Program& p, const char* fragmentSource) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, kVertexSource);
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragmentSource);
    // If only one shader compiled, it is deleted here so nothing leaks.
    if (vs == 0 || fs == 0) {
        if (vs != 0) g_GL.DeleteShader(vs);
        if (fs != 0) g_GL.DeleteShader(fs);
        return false;
    }
    // Resetting the record first keeps no uniform locations or stamps from an earlier program.
    p = Program{};
    p.name = g_GL.CreateProgram();
    g_GL.AttachShader(p.name, vs);
    g_GL.AttachShader(p.name, fs);
    // Attribute bindings only take effect at link time, so they must come before LinkProgram.
    g_GL.BindAttribLocation(p.name, kAttributePosition, "in_Position");
    g_GL.BindAttribLocation(p.name, kAttributeColour, "in_Colour");
    g_GL.BindAttribLocation(p.name, kAttributeTexCoord, "in_TextureCoord");
    g_GL.LinkProgram(p.name);
    // After linking, deleting the shaders only flags them; GL frees them together with the
    // program.
    g_GL.DeleteShader(vs);
    g_GL.DeleteShader(fs);
    int ok = 0;
    g_GL.GetProgramiv(p.name, GL_LINK_STATUS, &ok);
    if (ok == 0) {
        char log[1024] = {};
        g_GL.GetProgramInfoLog(p.name, sizeof log, nullptr, log);
        MainConsole->Output("Default shader failed to link: %s\n", log);
        g_GL.DeleteProgram(p.name);
        // A failed link leaves name 0, so Select refuses this program instead of using a dead
        // name.
        p = Program{};
        return false;
    }
    p.matrix = g_GL.GetUniformLocation(p.name, "kr_WorldViewProjection");
    p.texture = g_GL.GetUniformLocation(p.name, "kr_BaseTexture");
    p.alphaRef = g_GL.GetUniformLocation(p.name, "kr_AlphaTestRef");
    return true;
}

}  // namespace

// Release runs first so a rebuild never leaks the old programs. Both links are tried even when the
// first fails, and the result is true only when both build.
bool DefaultPrograms_Build() {
    DefaultPrograms_Release();
    const bool colour = Link(s_Programs[0], kColourFragmentSource);
    const bool texture = Link(s_Programs[1], kTextureFragmentSource);
    return colour && texture;
}

void DefaultPrograms_Release() {
    for (Program& p : s_Programs) {
        // Without the GL table the names are dropped without a GL call.
        if (p.name != 0 && GL_HasFunctions()) g_GL.DeleteProgram(p.name);
        p = Program{};
    }
    s_Current = -1;
}

// Sets the sampler to texture unit 0 only when this program becomes current. Uniforms keep their
// values while the program is not in use.
bool DefaultPrograms_Select(bool textured) {
    const int index = textured ? 1 : 0;
    Program& p = s_Programs[index];
    if (p.name == 0) return false;
    if (s_Current != index) {
        g_GL.UseProgram(p.name);
        s_Current = index;
        if (p.texture >= 0) g_GL.Uniform1i(p.texture, 0);
    }
    // The stamp is kept per program, so a matrix change made while the other program was current
    // is still uploaded when this one is selected again.
    if (p.matrixStamp != GL_MatrixChangeCount() && p.matrix >= 0) {
        Matrix4 wvp;
        Graphics_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
        g_GL.UniformMatrix4fv(p.matrix, 1, GL_FALSE, wvp.m);
        p.matrixStamp = GL_MatrixChangeCount();
    }
    const GLAppliedStates& s = GL_AppliedStates();
    // Without the alpha test nothing is discarded (alpha never goes below -1).
    const float ref = s.alphaTest ? static_cast<float>(s.alphaRef) / 255.0f : -1.0f;
    // For example, with the alpha test on and alphaRef 128, ref is about 0.502 and only texels
    // above that alpha survive.
    if (ref != p.alphaRefValue && p.alphaRef >= 0) {
        g_GL.Uniform1f(p.alphaRef, ref);
        p.alphaRefValue = ref;
    }
    return true;
}
