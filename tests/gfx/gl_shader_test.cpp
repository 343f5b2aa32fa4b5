/*
 * Exercises the GL shader layer against a recording device that logs each GL call with its
 * arguments, so the tests check recorded calls rather than pixels. The fixture swaps in a
 * capturing console and an error hook before each test. Afterwards it undoes them and also resets
 * the setter target and the lights. Tests build programs from a shared vertex source, then cover
 * sampler stage order, attribute usage numbering, compile and link failures, and the uniform
 * setters. They also cover program switches deferred to the batch flush, lazy linking of the
 * default programs, light uploads, the guard-band viewport and default source assembly.
 */
#include "engine/gfx/gl/gl_shader.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/script/runtime_error.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_gl_shader_test {

namespace {

// Declares the attributes that Make's attribute lists name and a five-matrix array whose last
// entry positions each vertex; the guard-band test reads that last matrix out of each upload.
const char* const kVertex =
    "attribute vec3 in_Position;\n"
    "attribute vec4 in_Colour;\n"
    "attribute vec2 in_TextureCoord;\n"
    "uniform mat4 kr_Matrices[5];\n"
    "void main() { gl_Position = kr_Matrices[4] * vec4(in_Position, 1.0); }\n";

// Filled by the capture hook installed in SetUp and cleared per test, so a test can compare the
// exact messages an error path raised.
std::vector<std::string> g_Errors;

class GLShaderTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The console is swapped before the recorder starts, so anything the shader code prints
        // during the test lands in console_; TearDown restores saved_ last.
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start();
        g_Errors.clear();
        // The lambda captures nothing, so it can only append to the namespace-scope g_Errors.
        Error_SetCaptureHook([](const char* message) { g_Errors.emplace_back(message); });
    }
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        EngineTest::TearDown();
        // Resetting the setter target and switching off the eight light slots keeps one test's
        // state from reaching the next; both happen while the recorder still runs.
        GLShader_SetSetterTarget(-1);
        for (int i = 0; i < 8; ++i) GLLight_Enable(i, false);
        RecordingDevice_Stop();
        MainConsole = saved_;
    }
    // A program from the test vertex source and a fragment source.
    static int32_t Make(const std::string& fragment, std::vector<const char*> attributes = {}) {
        // An empty attribute list goes in as a null pointer with count zero, and no error or stage
        // outputs are requested, so a failure shows only as a negative index.
        return GLShader_Create(kVertex, fragment.c_str(), nullptr, nullptr, static_cast<int32_t>(attributes.size()),
                               attributes.empty() ? nullptr : attributes.data());
    }
    // Drops the leading arguments of a recorded call, such as the location and count of a uniform
    // upload, leaving the uploaded values; from must not exceed args.size().
    static std::vector<double> Tail(const RecordedCall& c, size_t from) {
        return std::vector<double>(c.args.begin() + static_cast<long>(from), c.args.end());
    }

    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(GLShaderTest, SamplersTakeStagesWithTheBaseTextureFirst) {
    struct Case {
        const char* what;
        std::string fragment;
        std::vector<std::pair<const char*, int>> stages;
    };
    // Each case expects kr_BaseTexture on stage 0 wherever it is declared, with the other sampler
    // on the next stage; without it, declaration order alone decides the stages.
    const Case cases[] = {
        {"base and one more", "uniform sampler2D kr_BaseTexture;\nuniform sampler2D other;\n",
         {{"kr_BaseTexture", 0}, {"other", 1}}},
        {"base listed second", "uniform sampler2D other;\nuniform sampler2D kr_BaseTexture;\n",
         {{"kr_BaseTexture", 0}, {"other", 1}}},
        {"no base texture", "uniform sampler2D first;\nuniform sampler2D second;\n", {{"first", 0}, {"second", 1}}},
    };
    for (const Case& c : cases) {
        const int32_t index = Make(c.fragment + "void main() { gl_FragColor = vec4(1.0); }\n");
        ASSERT_GE(index, 0) << c.what;
        for (const auto& [name, stage] : c.stages) EXPECT_EQ(GLShader_GetSamplerIndex(index, name), stage) << c.what;
        // An unknown sampler name yields -1 rather than a stage.
        EXPECT_EQ(GLShader_GetSamplerIndex(index, "missing"), -1);
        EXPECT_EQ(GLShader_Get(index)->samplerCount, 2);
    }
}

TEST_F(GLShaderTest, DeclaredAttributesCountUpPerUsage) {
    const int32_t index = Make("void main() { gl_FragColor = vec4(1.0); }\n",
                               {"in_Position", "in_Colour", "in_Tangent", "in_Colour2", "in_TextureCoord", "in_Color"});
    const GLShader* s = GLShader_Get(index);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->attributeCount, 6);
    // Attributes sharing a usage take increasing usage indices in declaration order: in_Colour2
    // and in_Color follow in_Colour at indices 1 and 2, and in_TextureCoord follows in_Tangent at
    // index 1.
    const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 0}, {4, 0}, {2, 1}, {4, 1}, {2, 2}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(s->attributes[i].usage, expected[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(s->attributes[i].usageIndex, expected[static_cast<size_t>(i)].second) << i;
    }
    EXPECT_EQ(s->attributes[0].location, 0);  // in_Position, declared first
    // A declared attribute the linked program lacks keeps its entry, with location -1.
    EXPECT_EQ(s->attributes[2].location, -1);  // the program has no in_Tangent
}

TEST_F(GLShaderTest, CompileAndLinkFailuresHandBackTheLog) {
    // The recorder fails any shader whose source contains this marker and reports the log "compile
    // failed".
    Recorder().failCompileMarker = "BROKEN";
    struct Case {
        const char* what;
        const char* vertex;
        const char* fragment;
        int32_t stage;
    };
    const Case cases[] = {
        {"vertex", "BROKEN", "void main() {}", 0},
        {"fragment", kVertex, "BROKEN", 1},
    };
    for (const Case& c : cases) {
        char* error = nullptr;
        int32_t stage = -1;
        // The stage output names the failing shader: 0 for the vertex source, 1 for the fragment
        // source.
        EXPECT_EQ(GLShader_Create(c.vertex, c.fragment, &error, &stage, 0, nullptr), -1) << c.what;
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_STREQ(error, "compile failed") << c.what;
        EXPECT_EQ(stage, c.stage) << c.what;
        // The log comes back in memory from MemoryManager, so the caller must free it.
        MemoryManager::Free(error);
    }
    EXPECT_TRUE(console_.Has("Error compiling shader:\ncompile failed\n"));
    Recorder().failLinkMarker = "LINKFAIL";
    char* error = nullptr;
    int32_t stage = -1;
    // The link marker sits in the vertex source as a GLSL comment, so compiling passes and only
    // linking fails; the stage reported is 0.
    EXPECT_EQ(GLShader_Create("// LINKFAIL\nvoid main() {}", "void main() {}", &error, &stage, 0, nullptr), -1);
    EXPECT_EQ(stage, 0);
    EXPECT_TRUE(console_.Has("Error linking program:\n"));
    MemoryManager::Free(error);
    // An empty vertex source fails as well, and the null outputs show that the error and stage
    // pointers are optional.
    EXPECT_EQ(GLShader_Create("", "void main() {}", nullptr, nullptr, 0, nullptr), -1);
}

TEST_F(GLShaderTest, ArraySettersNeverReadPastTheValues) {
    const int32_t index =
        Make("uniform vec4 colours[2];\nuniform mat3 turn;\nvoid main() { gl_FragColor = colours[0]; }\n");
    GLShader_SetSetterTarget(index);
    const int32_t colours = GLShader_GetUniform(index, "colours");
    const int32_t turn = GLShader_GetUniform(index, "turn");
    ASSERT_GE(colours, 0);
    ASSERT_GE(turn, 0);
    struct Case {
        int count;
        bool result;
        int elements;  // uploaded vec4 elements; -1 none
    };
    // Each set of values sits in a block of exactly its size.
    const Case cases[] = {{8, true, 2}, {4, true, 1}, {5, true, 2}, {9, false, -1}};
    // colours holds two vec4s, so 8 floats fill it, 4 make one element, 5 round up to two, and 9
    // exceed the 8 floats and are refused before any upload.
    for (const Case& c : cases) {
        // Allocating exactly count floats means any read past the values falls outside the
        // allocation.
        auto values = std::make_unique<float[]>(static_cast<size_t>(c.count));
        for (int i = 0; i < c.count; ++i) values[static_cast<size_t>(i)] = static_cast<float>(i + 1);
        Recorder().ClearCalls();
        g_Errors.clear();
        EXPECT_EQ(GLShader_SetUniformFArray(colours, c.count, values.get()), c.result) << c.count;
        const auto calls = Recorder().Named("Uniform4fv");
        if (c.elements < 0) {
            EXPECT_TRUE(calls.empty());
            EXPECT_EQ(g_Errors, std::vector<std::string>{"shader_set_uniform_f_array: Array too large for shader"});
            continue;
        }
        ASSERT_EQ(calls.size(), 1u) << c.count;
        // args[1] is the element count passed to GL; for example, 5 floats give 2 vec4 elements.
        EXPECT_EQ(calls[0].args[1], c.elements);
        // A partial last element is completed with zeros.
        if (c.count == 5) {
            // After location and count, the five values 1 to 5 fill element 0 and the first slot
            // of element 1, and the three remaining slots are zeros.
            EXPECT_EQ(Tail(calls[0], 2), (std::vector<double>{1, 2, 3, 4, 5, 0, 0, 0}));
        }
    }
    // Integer arrays likewise; a matrix uniform takes whole matrices only.
    const int ints[3] = {7, 8, 9};
    Recorder().ClearCalls();
    EXPECT_TRUE(GLShader_SetUniformIArray(colours, 3, ints));
    // Three ints upload as one ivec4 element: after the location come count 1, then 7, 8, 9 and a
    // padding zero.
    EXPECT_EQ(Tail(Recorder().Named("Uniform4iv").at(0), 1), (std::vector<double>{1, 7, 8, 9, 0}));
    const float nine[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    Recorder().ClearCalls();
    EXPECT_TRUE(GLShader_SetUniformFArray(turn, 9, nine));
    // Nine floats are exactly one mat3, so the count is 1.
    EXPECT_EQ(Recorder().Named("UniformMatrix3fv").at(0).args[1], 1);
    EXPECT_FALSE(GLShader_SetUniformFArray(turn, 10, nine));  // larger than the uniform
    // Handles outside the table, and no setter target.
    EXPECT_FALSE(GLShader_SetUniformFArray(99, 1, nine));
    GLShader_SetSetterTarget(-1);
    // With no setter target, even a handle that worked above is refused.
    EXPECT_FALSE(GLShader_SetUniformFArray(colours, 4, nine));
}

TEST_F(GLShaderTest, SingleSettersCapTheCountAtTheComponents) {
    const int32_t index = Make("uniform vec2 offset;\nvoid main() { gl_FragColor = vec4(offset, 0.0, 1.0); }\n");
    GLShader_SetSetterTarget(index);
    const int32_t offset = GLShader_GetUniform(index, "offset");
    const float values[4] = {1, 2, 3, 4};
    // Four values offered to a vec2 upload only the first two, as the tail {1, 2} shows.
    EXPECT_TRUE(GLShader_SetUniformF(offset, 4, values));
    const auto calls = Recorder().Named("Uniform2fv");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(Tail(calls[0], 2), (std::vector<double>{1, 2}));
    const int32_t ints[4] = {5, 0, 0, 0};
    // One int goes to this vec2 uniform through Uniform1iv, so the integer path picks its call
    // from the count given.
    EXPECT_TRUE(GLShader_SetUniformI(offset, 1, ints));
    EXPECT_EQ(Recorder().Count("Uniform1iv"), 1);
    EXPECT_FALSE(GLShader_SetUniformMatrix(offset, 1, values));  // not a 4-component uniform
}

TEST_F(GLShaderTest, RequestsTakeEffectAtTheNextFlush) {
    const int32_t a = Make("void main() { gl_FragColor = vec4(1.0); }\n");
    const unsigned program = static_cast<unsigned>(GLShader_Get(a)->program);
    Recorder().ClearCalls();
    GLShader_Request(a);
    // Asking for the same program twice queues a single change, and nothing reaches GL until the
    // flush.
    GLShader_Request(a);
    EXPECT_TRUE(GLShader_ChangePending());
    EXPECT_EQ(Recorder().Count("UseProgram"), 0);
    Batch_Flush();
    EXPECT_EQ(GLShader_Current(), a);
    const auto uses = Recorder().Named("UseProgram");
    ASSERT_EQ(uses.size(), 1u);
    // The single UseProgram carries the GL program handle read from the shader table.
    EXPECT_EQ(uses[0].args[0], program);
    // Back to the defaults and to a again before a flush: no change at all.
    Recorder().ClearCalls();
    GLShader_Request(-1);
    GLShader_Request(a);
    // Asking for the defaults and then for a again lands back on the program in use, so the
    // pending flag clears and the flush issues nothing.
    EXPECT_FALSE(GLShader_ChangePending());
    Batch_Flush();
    EXPECT_EQ(Recorder().Count("UseProgram"), 0);
    // A pending change flushes the batch at the next request for room.
    GLShader_Request(-1);
    // Asking for room while a change is pending flushes first, which applies the request for the
    // defaults.
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
    EXPECT_EQ(GLShader_Current(), -1);
    // Drops the three vertices so they are not drawn by a later flush.
    Batch_Reset();
}

TEST_F(GLShaderTest, DefaultProgramsCompileAtTheirFirstDrawAndAgainOnANewContext) {
    // The device starts with all 28 default programs entered and none compiled.
    std::vector<int32_t> indices;
    // Not every family and variant pair has a program; DefaultShader_Index is negative where none
    // exists.
    for (int family = 0; family < 4; ++family)
        for (int variant = 0; variant < 16; ++variant)
            if (DefaultShader_Index(family, variant) >= 0) indices.push_back(DefaultShader_Index(family, variant));
    ASSERT_EQ(indices.size(), 28u);
    for (int32_t index : indices) {
        ASSERT_NE(GLShader_Get(index), nullptr);
        // A negative program handle marks a program that is entered but not yet linked.
        EXPECT_LT(GLShader_Get(index)->program, 0) << index;
    }
    // Each first draw of a kind links its one program; later draws link nothing.
    struct Step {
        int32_t stride;
        int family;
        int links;
    };
    // Stride 16 draws with family 3 and stride 24 with family 0; only the first draw of each
    // links, and going back to stride 16 after 24 links nothing.
    const Step steps[] = {{16, 3, 1}, {16, 3, 0}, {24, 0, 1}, {24, 0, 0}, {16, 3, 0}};
    for (const Step& step : steps) {
        Recorder().ClearCalls();
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, step.stride, 3);
        Batch_Flush();
        EXPECT_EQ(Recorder().Count("LinkProgram"), step.links) << step.stride;
        const GLShader* program = GLShader_Get(DefaultShader_Index(step.family, 0));
        ASSERT_NE(program, nullptr);
        ASSERT_GE(program->program, 0) << step.stride;
        // The recorder's current program must be the one just linked or reused, so each flush
        // binds the matching default.
        EXPECT_EQ(Recorder().currentProgram, static_cast<unsigned>(program->program)) << step.stride;
    }
    int linked = 0;
    for (int32_t index : indices) linked += GLShader_Get(index)->program >= 0 ? 1 : 0;
    // Only the two programs that were drawn with are linked; the other 26 still wait.
    EXPECT_EQ(linked, 2);
    // A new context: the programs wait again, under the same indices.
    const int32_t colourOnly = DefaultShader_Index(3, 0);
    GLShader_ReleaseAll();
    // Releasing and relinking drops the GL programs but keeps the table, so nothing links until a
    // draw needs it and the indices stay put.
    GLShader_RelinkAll();
    Recorder().ClearCalls();
    EXPECT_EQ(Recorder().Count("LinkProgram"), 0);
    for (int32_t index : indices) EXPECT_LT(GLShader_Get(index)->program, 0) << index;
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
    Batch_Flush();
    EXPECT_EQ(Recorder().Count("LinkProgram"), 1);
    EXPECT_EQ(DefaultShader_Index(3, 0), colourOnly);
    // Asked for by name, every one of them links.
    for (int family = 0; family < 4; ++family)
        for (int variant = 0; variant < 16; ++variant)
            if (DefaultShader_Index(family, variant) >= 0) {
                // DefaultShader_Program links on request, even for variants never drawn.
                EXPECT_NE(DefaultShader_Program(family, variant), nullptr) << family << " " << variant;
            }
    // Family 4 is past the four families, so no program comes back.
    EXPECT_EQ(DefaultShader_Program(4, 0), nullptr);
}

TEST_F(GLShaderTest, LitDrawsUploadTheLightsTheVariantHolds) {
    // Three point lights and one directional light: the variant with
    // MAX_VS_LIGHTS 4, and four entries of each array.
    GLLight_DefineDirection(0, 0x0000FF, 0, 0, 1);
    for (int n = 1; n <= 3; ++n) GLLight_DefinePoint(n, 0x00FF00, static_cast<float>(n), 0, 0, 100);
    for (int n = 0; n <= 3; ++n) GLLight_Enable(n, true);
    EXPECT_EQ(GLLight_Count(), 3);
    RenderStateCache::SetState(RS_LIGHTING, 1);
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 36, 3);
    // Vertices are allocated before clearing the log, so only the flush's calls are inspected.
    Recorder().ClearCalls();
    Batch_Flush();
    const GLShader* lit = GLShader_Get(DefaultShader_Index(2, 2 << 2));
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(Recorder().currentProgram, static_cast<unsigned>(lit->program));
    // The variant's light capacity is compiled into the vertex source, which the recorder keeps by
    // shader handle.
    EXPECT_NE(Recorder().shaders[static_cast<unsigned>(lit->vertexShader)].find("#define MAX_VS_LIGHTS 4\n"),
              std::string::npos);
    std::vector<RecordedCall> directions;
    for (const RecordedCall& c : Recorder().Named("Uniform4fv"))
        if (c.args[0] == lit->builtins[SHADER_DIR_LIGHTS_DIR]) directions.push_back(c);
    ASSERT_EQ(directions.size(), 1u);
    // Count 4 matches the MAX_VS_LIGHTS this variant was built with.
    EXPECT_EQ(directions[0].args[1], 4);
    // The directional light, then three spares (0, 1, 0, 1).
    EXPECT_EQ(Tail(directions[0], 2),
              (std::vector<double>{0, 0, 1, 1000000, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
    // Lighting goes back off so the state does not carry over to later tests.
    RenderStateCache::SetState(RS_LIGHTING, 0);
}

// Where GL allows a viewport three times the port, the built-in programs
// draw through that wider viewport with clip x and y narrowed to match, and a
// game's program draws through the port itself with the matrices as they
// stand; the scissor is the port throughout.
TEST_F(GLShaderTest, BuiltInProgramsDrawThroughTheGuardBandAndGameProgramsThroughThePort) {
    GLCapabilities caps = GL_Capabilities();
    caps.maxViewportWidth = caps.maxViewportHeight = 16384;
    // Raising the limits leaves room for a viewport three times the 100 by 50 port.
    GL_OverrideCapabilities(&caps);
    Matrix4 projection;
    Matrix_SetIdentity(projection);
    projection.m[0] = 2.0f;   // x scale
    projection.m[5] = -4.0f;  // y scale
    projection.m[12] = 0.5f;  // x offset
    Graphics_SetMatrix(MATRIX_PROJECTION, projection);
    GL_SetPortRect(10, 20, 100, 50);
    // The scissor origin is taken as recorded, so the expectations don't depend on how the port is
    // flipped; only its size must be the port's.
    const RecordedCall scissor = Recorder().Named("Scissor").back();
    const double sx = scissor.args[0], sy = scissor.args[1];
    EXPECT_EQ(scissor.args, (std::vector<double>{sx, sy, 100, 50}));
    // The WORLD_VIEW_PROJECTION matrix of an upload (the fifth of five), and
    // the device's own, with rows 0 and 1 (clip x and y) divided by `narrow`.
    auto uploadedProjection = [](const RecordedCall& c) {
        // Each upload starts with location and count, then 16 floats per matrix, so the
        // WORLD_VIEW_PROJECTION matrix begins at 2 + 16 times its index.
        return std::vector<double>(c.args.begin() + 2 + 16 * MATRIX_WORLD_VIEW_PROJECTION,
                                   c.args.begin() + 2 + 16 * (MATRIX_WORLD_VIEW_PROJECTION + 1));
    };
    auto deviceProjection = [](double narrow) {
        Matrix4 m;
        Graphics_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, m);
        std::vector<double> out(m.m, m.m + 16);
        for (int column = 0; column < 4; ++column) {
            // The matrix is stored by column, so elements 4*column and 4*column+1 are rows 0 and
            // 1.
            out[4 * column] /= narrow;
            out[4 * column + 1] /= narrow;
        }
        return out;
    };
    struct Case {
        const char* what;
        int32_t program;  // -1: the built-in ones
        std::vector<double> viewport;
        double narrow;
        bool uploads;  // a program already holding these matrices gets none
    };
    const int32_t game = Make("void main() { gl_FragColor = vec4(1.0); }\n");
    // For the built-in programs the viewport grows by one port on each side, e.g. x from sx - 100
    // with width 300, and clip x and y are divided by 3. The game program gets the port and the
    // plain matrix. The third case uploads nothing because the built-in program already holds the
    // narrowed matrices.
    const Case cases[] = {
        {"built-in", -1, {sx - 100, sy - 50, 300, 150}, 3.0, true},
        {"game", game, {sx, sy, 100, 50}, 1.0, true},
        {"built-in again", -1, {sx - 100, sy - 50, 300, 150}, 3.0, false},
    };
    for (const Case& c : cases) {
        GLShader_Request(c.program);
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
        Recorder().ClearCalls();
        Batch_Flush();
        const auto viewports = Recorder().Named("Viewport");
        ASSERT_FALSE(viewports.empty()) << c.what;
        EXPECT_EQ(viewports.back().args, c.viewport) << c.what;
        // Flushing never sets the scissor; it keeps the port that GL_SetPortRect gave it.
        EXPECT_EQ(Recorder().Count("Scissor"), 0) << c.what;
        const auto uploads = Recorder().Named("UniformMatrix4fv");
        ASSERT_EQ(uploads.size(), c.uploads ? 1u : 0u) << c.what;
        if (!c.uploads) continue;
        const std::vector<double> uploaded = uploadedProjection(uploads[0]), expected = deviceProjection(c.narrow);
        for (size_t i = 0; i < 16; ++i) EXPECT_NEAR(uploaded[i], expected[i], 1e-3) << c.what << " " << i;
    }
    // A port of another size narrows the built-in projection anew.
    GL_SetPortRect(0, 0, 20, 10);
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
    Recorder().ClearCalls();
    Batch_Flush();
    EXPECT_EQ(Recorder().Named("Viewport").size(), 0u) << "the band stays on; the port set it";
    const auto uploads = Recorder().Named("UniformMatrix4fv");
    ASSERT_EQ(uploads.size(), 1u);
    // Element 0 is again the device x scale divided by 3, now for the new port.
    EXPECT_NEAR(uploadedProjection(uploads[0])[0], deviceProjection(3.0)[0], 1e-6);
    // Restores the real capabilities for later tests.
    GL_OverrideCapabilities(nullptr);
}

// Without room for a wider viewport (the limits unknown, or the port already
// as wide as GL allows) the port is the viewport and nothing is narrowed.
TEST_F(GLShaderTest, NoGuardBandWhereTheViewportCannotGrow) {
    // Limit 0 stands for unknown limits, and 100 equals the port width, so neither leaves room for
    // a wider viewport.
    for (const int limit : {0, 100}) {
        GLCapabilities caps = GL_Capabilities();
        caps.maxViewportWidth = caps.maxViewportHeight = limit;
        GL_OverrideCapabilities(&caps);
        GL_SetPortRect(0, 0, 100, 100);
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
        Recorder().ClearCalls();
        Batch_Flush();
        // No Viewport call during the flush: the port's own viewport from GL_SetPortRect stays.
        EXPECT_EQ(Recorder().Count("Viewport"), 0) << limit;
        float x = 0, y = 0;
        // Both scale factors stay 1, so clip coordinates are not narrowed.
        GL_GuardScale(&x, &y);
        EXPECT_EQ(x, 1.0f) << limit;
        EXPECT_EQ(y, 1.0f) << limit;
    }
    GL_OverrideCapabilities(nullptr);
}

TEST_F(GLShaderTest, TheDefaultFamiliesAssembleTheirVariants) {
    struct Case {
        int variant;
        bool lights;
        std::vector<const char*> present, absent;
    };
    const Case cases[] = {
        {0, false, {"#version 120\n#define LOWPREC \n"}, {"USE_FOG", "USE_ALPHATEST", "#define MAX_VS_LIGHTS 1"}},
        {3, false, {"#define USE_FOG\n#define USE_ALPHATEST\n"}, {"#define MAX_VS_LIGHTS"}},
        {1 | (3 << 2), true, {"#define USE_FOG\n#define MAX_VS_LIGHTS 8\n"}, {"USE_ALPHATEST"}},
    };
    // Across the cases, the fog and alpha-test defines appear for variant 3, the light define
    // appears only when lights is true, and the header and body always come last.
    for (const Case& c : cases) {
        char* text = ShaderSource_Assemble(c.variant, "#version 120\n#define LOWPREC \n", "HEADER\n", "BODY\n", c.lights);
        const std::string s = text;
        // The assembled text comes from MemoryManager and is freed once copied into s.
        MemoryManager::Free(text);
        for (const char* p : c.present) EXPECT_NE(s.find(p), std::string::npos) << c.variant << " " << p;
        for (const char* a : c.absent) EXPECT_EQ(s.find(a), std::string::npos) << c.variant << " " << a;
        // 12 is the length of "HEADER\nBODY\n", so the header and then the body close the text.
        EXPECT_EQ(s.substr(s.size() - 12), "HEADER\nBODY\n");
    }
    int built = 0;
    for (int family = 0; family < 4; ++family)
        for (int variant = 0; variant < 16; ++variant) built += DefaultShader_Index(family, variant) >= 0 ? 1 : 0;
    // The same 28 entries that the default-program test counts.
    EXPECT_EQ(built, 28);
}

}  // namespace

}  // namespace gfx_gl_shader_test
