/*
 * Checks how render states, matrices, the port rectangle, clears and capabilities reach GL, by
 * applying each one and reading the calls a recording device logged. The fixture starts the
 * recorder after the engine. On teardown it turns off clear-by-drawing and restores the projection
 * orientation before stopping the recorder, so those settings don't leak into the next test.
 */
#include "engine/gfx/gl/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/foundation/matrix4.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_gl_state_test {

namespace {

class GLStateTest : public EngineTest {
protected:
    void SetUp() override { EngineTest::SetUp(); RecordingDevice_Start(); }
    void TearDown() override {
        GL_SetClearByDrawing(false);
        Graphics_SetProjectionOrientation(1);
        RecordingDevice_Stop();
        EngineTest::TearDown();
    }
};

TEST_F(GLStateTest, BlendFactorsMapPerTable) {
    struct Case {
        int value;
        unsigned colour, alpha;
    };
    // Each value drives both the colour and the alpha factor; the table maps 17 to the same
    // factors as 1.
    const Case cases[] = {{1, GL_ZERO, GL_ZERO},
                          {3, GL_SRC_COLOR, GL_SRC_ALPHA},
                          {4, GL_ONE_MINUS_SRC_COLOR, GL_ONE_MINUS_SRC_ALPHA},
                          {9, GL_DST_COLOR, GL_DST_ALPHA},
                          {10, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_DST_ALPHA},
                          {11, GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA_SATURATE},
                          {17, GL_ZERO, GL_ZERO}};
    for (const Case& c : cases) {
        Recorder().ClearCalls();
        GLState_Apply(RS_SRCBLEND, c.value);
        GLState_Apply(RS_SRCBLENDALPHA, c.value);
        const auto calls = Recorder().Named("BlendFuncSeparate");
        // Each Apply issues its own BlendFuncSeparate, and the second call carries both source
        // factors, at argument 0 for colour and argument 2 for alpha.
        ASSERT_EQ(calls.size(), 2u) << c.value;
        EXPECT_EQ(calls[1].args[0], c.colour) << c.value;
        EXPECT_EQ(calls[1].args[2], c.alpha) << c.value;
    }
}

TEST_F(GLStateTest, StencilOperationsSaturateAndKeepTheOtherTwo) {
    GLState_Apply(RS_STENCILPASS, 7);
    GLState_Apply(RS_STENCILFAIL, 8);
    // Each operation is set alone while the other two keep their last value. Pass 7 makes the
    // third argument GL_INCR, fail 8 makes the first GL_DECR, and zfail 99 leaves GL_KEEP, so the
    // third call repeats the second. GL_INCR and GL_DECR clamp rather than wrap.
    GLState_Apply(RS_STENCILZFAIL, 99);
    const auto calls = Recorder().Named("StencilOp");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].args, (std::vector<double>{GL_KEEP, GL_KEEP, GL_INCR}));
    EXPECT_EQ(calls[1].args, (std::vector<double>{GL_DECR, GL_KEEP, GL_INCR}));
    EXPECT_EQ(calls[2].args, (std::vector<double>{GL_DECR, GL_KEEP, GL_INCR}));
    GLState_Apply(RS_STENCILFUNC, 3);
    GLState_Apply(RS_STENCILREF, 5);
    // Setting the reference re-issues StencilFunc with the kept function and a full mask.
    EXPECT_EQ(Recorder().Named("StencilFunc").back().args, (std::vector<double>{GL_EQUAL, 5, 0xFFFFFFFFu}));
}

TEST_F(GLStateTest, CullFrontFaceFollowsTheTarget) {
    GLState_Apply(RS_CULLMODE, 1);
    EXPECT_EQ(Recorder().Named("FrontFace").back().args[0], GL_CCW);
    Graphics_SetProjectionOrientation(-1);
    // With orientation -1, the same cull mode gives clockwise front faces.
    GLState_Apply(RS_CULLMODE, 1);
    EXPECT_EQ(Recorder().Named("FrontFace").back().args[0], GL_CW);
    // Back on the window, a projection change re-applies the kept cull mode.
    Graphics_SetProjectionOrientation(1);
    Matrix4 m;
    Matrix_SetIdentity(m);
    // Setting the projection re-applies the cull mode already cached, so FrontFace returns to
    // GL_CCW without another Apply.
    Graphics_SetMatrix(MATRIX_PROJECTION, m);
    EXPECT_EQ(Recorder().Named("FrontFace").back().args[0], GL_CCW);
    GLState_Apply(RS_CULLMODE, 0);
    EXPECT_EQ(Recorder().Named("Disable").back().args[0], GL_CULL_FACE);
}

TEST_F(GLStateTest, MatricesCombineInRowVectorOrder) {
    Matrix4 world, view, projection;
    Matrix_SetIdentity(world);
    Matrix_SetIdentity(view);
    Matrix_SetIdentity(projection);
    // With a row vector (0, 0, 0, 1), element 12 is the x translation and 13 the y translation.
    world[12] = 1.0f;
    view[0] = 2.0f;
    projection[13] = 3.0f;
    Graphics_SetMatrices(&world, &view, &projection);
    Matrix4 wvp;
    Graphics_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    // (0, 0, 0, 1): + world translation 1 in x, doubled by the view, then +3 in y.
    EXPECT_FLOAT_EQ(wvp[12], 2.0f);
    EXPECT_FLOAT_EQ(wvp[13], 3.0f);
}

TEST_F(GLStateTest, MatrixSettingFlushesPendingVertices) {
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
    Matrix4 m;
    Matrix_SetIdentity(m);
    Graphics_SetMatrix(MATRIX_WORLD, m);
    // Changing a matrix while vertices wait draws them first, leaving the batch empty.
    EXPECT_EQ(Recorder().drawCalls, 1u);
    EXPECT_EQ(Batch_VertexCount(), 0);
}

TEST_F(GLStateTest, ClearOfTheWholeTargetTurnsTheScissorOff) {
    GL_SetPortRect(0, 0, 640, 480);
    Recorder().ClearCalls();
    // A port covering the whole 640 by 480 target turns the scissor off just around the Clear and
    // back on right after it.
    Graphics_Clear(0xFF0000FFu, 0, 1, 1.0f);
    const auto names = Recorder().Names();
    const auto clear = std::find(names.begin(), names.end(), "Clear");
    ASSERT_NE(clear, names.end());
    const auto calls = Recorder().calls;
    const size_t at = static_cast<size_t>(clear - names.begin());
    EXPECT_EQ(calls[at - 1].name, "Disable");
    EXPECT_EQ(calls[at - 1].args[0], GL_SCISSOR_TEST);
    EXPECT_EQ(calls[at + 1].name, "Enable");
    EXPECT_EQ(calls[at].args[0], GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(Recorder().Named("ClearColor")[0].args, (std::vector<double>{1.0, 0.0, 0.0, 1.0}));

    // A port that starts at (10, 0) keeps the clear clipped.
    GL_SetPortRect(10, 0, 630, 480);
    Recorder().ClearCalls();
    // With flags 3 the clear covers colour, depth and stencil, as the expected mask shows.
    Graphics_Clear(0, 0, 3, 1.0f);
    EXPECT_EQ(Recorder().Count("Clear"), 1);
    for (const RecordedCall& c : Recorder().Named("Disable")) EXPECT_NE(c.args[0], GL_SCISSOR_TEST);
    EXPECT_EQ(Recorder().Named("Clear")[0].args[0], GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The state the clear pushed is back.
    EXPECT_EQ(RenderStateCache::GetState(RS_ALPHABLEND), 1);
    EXPECT_EQ(RenderStateCache::Depth(), 0);
}

TEST_F(GLStateTest, PortRectIsFlippedOnTheWindow) {
    GL_SetPortRect(10, 20, 100, 50);
    // GL's origin is bottom-left: y = 480 - 20 - 50 = 410 on a 480-high window.
    EXPECT_EQ(Recorder().Named("Viewport").back().args, (std::vector<double>{10, 480 - 20 - 50, 100, 50}));
    EXPECT_EQ(Recorder().Named("Scissor").back().args, (std::vector<double>{10, 410, 100, 50}));
}

TEST_F(GLStateTest, ClearByDrawingAColourOnlyQuadLeavesDepthAlone) {
    GL_SetClearByDrawing(true);
    // Clear-by-drawing replaces glClear with one quad draw.
    Graphics_Clear(0xFF00FF00u, 0, 1, 0.5f);
    EXPECT_EQ(Recorder().Count("Clear"), 0);
    EXPECT_EQ(Recorder().drawCalls, 1u);
    // Depth writes were off for the quad.
    bool depthOff = false;
    // Any DepthMask(0) among the recorded calls counts, because the quad's state is pushed and
    // popped around it.
    for (const RecordedCall& c : Recorder().Named("DepthMask")) depthOff = depthOff || c.args[0] == 0;
    EXPECT_TRUE(depthOff);
    EXPECT_EQ(RenderStateCache::Depth(), 0);
}

TEST_F(GLStateTest, CapabilitiesComeFromTheExtensionString) {
    // nonPowerOfTwo and vertexBuffers are expected to be true even though the string names neither
    // extension.
    Recorder().extensions = "GL_EXT_texture_filter_anisotropic GL_OES_stencil8";
    GL_QueryCapabilities();
    EXPECT_TRUE(GL_Capabilities().anisotropic);
    EXPECT_EQ(GL_Capabilities().maxAnisotropy, 16);
    EXPECT_TRUE(GL_Capabilities().stencil8);
    EXPECT_TRUE(GL_Capabilities().nonPowerOfTwo);
    EXPECT_TRUE(GL_Capabilities().vertexBuffers);
    EXPECT_EQ(GL_Capabilities().maxTextureSize, 4096);
}

TEST_F(GLStateTest, NothingReachesGLBeforeTheDeviceStarts) {
    // With the recorder stopped, calls must neither reach GL nor be stored, so the view matrix
    // keeps its earlier value.
    RecordingDevice_Stop();
    Recorder().Reset();
    Matrix4 m;
    Matrix_SetIdentity(m);
    m[0] = 5.0f;
    Graphics_SetMatrix(MATRIX_VIEW, m);
    Graphics_Clear(0, 0, 3, 1.0f);
    GLState_Apply(RS_ALPHABLEND, 0);
    EXPECT_TRUE(Recorder().calls.empty());
    Matrix4 out;
    Graphics_GetMatrix(MATRIX_VIEW, out);
    EXPECT_NE(out[0], 5.0f);
    // Restarts the recorder so TearDown's RecordingDevice_Stop pairs with a start.
    RecordingDevice_Start();
}

}  // namespace

}  // namespace gfx_gl_state_test
