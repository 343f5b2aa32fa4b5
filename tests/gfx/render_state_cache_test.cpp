/*
 * Tests the render-state cache, which keeps the requested render and sampler states apart from the
 * values last applied to GL and marks an entry dirty only while the two differ. Dirty entries
 * reach GL at Batch_Flush or ApplyDirty, which the tests observe through a recording device that
 * logs GL calls and counts sampler changes. Push and Pop save and restore the requested states on
 * a 32-level stack, reporting overflow and underflow on the console. The fixture swaps in a
 * capturing console so those reports can be checked, and it undoes its setup in reverse order.
 */
#include "engine/gfx/render_state.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/byte_vector_buffer.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_render_state_cache_test {

namespace {

class RenderStateCacheTest : public EngineTest {
protected:
    // The base engine setup runs first, then recording starts, so no engine start-up calls land in
    // the log.
    void SetUp() override {
        EngineTest::SetUp();
        RecordingDevice_Start();
        saved_ = MainConsole;
        MainConsole = &console_;
    }
    // The console comes back before recording stops, the reverse of SetUp.
    void TearDown() override {
        MainConsole = saved_;
        RecordingDevice_Stop();
        EngineTest::TearDown();
    }

    test_support::CaptureConsole console_;
    // Holds the console that SetUp displaced; TearDown puts it back.
    tagIConsole* saved_ = nullptr;
};

TEST_F(RenderStateCacheTest, ResetMakesEveryStateDirtyAndTheFirstFlushSendsAll) {
    RenderStateCache::Reset();
    EXPECT_NE(RenderStateCache::AnyDirty(), 0u);
    // The mask has bits 0 to 35 set, one per render state, so there are 36 states; index 36 is the
    // first out-of-range one, as OutOfRangeReadsAnswerZero confirms.
    EXPECT_EQ(RenderStateCache::DirtyRenderMask(), (uint64_t{1} << 36) - 1);
    for (int stage = 0; stage < kSamplerStageCount; ++stage)
        for (int setting = 0; setting < kSamplerSettingCount; ++setting)
            EXPECT_TRUE(RenderStateCache::SamplerDirty(stage, setting)) << stage << "," << setting;
    const uint32_t samplerCalls = GL_SamplerChangeCount();
    Batch_Flush();
    EXPECT_EQ(RenderStateCache::AnyDirty(), 0u);
    // 8 stages times 10 settings gives 80 sampler changes, one for each entry made dirty by Reset;
    // stage 8 and setting 10 are the first out-of-range reads.
    EXPECT_EQ(GL_SamplerChangeCount() - samplerCalls, 80u);
    // Blend enable (12) and the colour write mask (24) reached GL.
    EXPECT_EQ(Recorder().Count("ColorMask"), 1);
    EXPECT_GE(Recorder().Count("Enable"), 1);
}

TEST_F(RenderStateCacheTest, ARequestThatReturnsToTheAppliedValueLeavesNothingToApply) {
    // The fixture leaves alpha blend applied as 1, so 0 makes it dirty and going back to 1 clears
    // it without a flush.
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    EXPECT_NE(RenderStateCache::AnyDirty(), 0u);
    RenderStateCache::SetState(RS_ALPHABLEND, 1);
    EXPECT_EQ(RenderStateCache::AnyDirty(), 0u);
    Batch_Flush();
    // The flush found nothing dirty, so the recorder logged no calls.
    EXPECT_TRUE(Recorder().calls.empty());

    // A real change reaches GL once, at the flush only.
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    // SetState only records the request; GL sees the change at the next flush.
    EXPECT_EQ(Recorder().Count("Disable"), 0);
    Batch_Flush();
    ASSERT_EQ(Recorder().Count("Disable"), 1);
    EXPECT_EQ(Recorder().Named("Disable")[0].args[0], GL_BLEND);
    Recorder().ClearCalls();
    // 0 is now the applied value, so requesting it again marks nothing and the flush sends
    // nothing.
    RenderStateCache::SetState(RS_ALPHABLEND, 0);
    Batch_Flush();
    EXPECT_TRUE(Recorder().calls.empty());
}

TEST_F(RenderStateCacheTest, SamplerChangesStayPendingPerEntry) {
    const uint32_t before = GL_SamplerChangeCount();
    const int32_t applied = RenderStateCache::GetAppliedSamplerState(0, SS_MAGFILTER);
    RenderStateCache::SetSamplerState(6, SS_MIPFILTER, 0);
    // XOR with 1 gives a value that surely differs from the applied one; the next line restores
    // it, so only stage 6 stays dirty.
    RenderStateCache::SetSamplerState(0, SS_MAGFILTER, applied ^ 1);
    RenderStateCache::SetSamplerState(0, SS_MAGFILTER, applied);  // back to the applied value
    EXPECT_TRUE(RenderStateCache::SamplerDirty(6, SS_MIPFILTER));
    EXPECT_FALSE(RenderStateCache::SamplerDirty(0, SS_MAGFILTER));
    EXPECT_NE(RenderStateCache::AnyDirty(), 0u);
    RenderStateCache::ApplyDirty();
    // Only the stage 6 mip filter went out; the stage 0 entry cleared before ApplyDirty ran.
    EXPECT_EQ(GL_SamplerChangeCount() - before, 1u);
    EXPECT_EQ(GL_SamplerValues(6).mipFilter, 0);
    EXPECT_EQ(RenderStateCache::GetAppliedSamplerState(6, SS_MIPFILTER), 0);
}

TEST_F(RenderStateCacheTest, ApplyAllSendsStageZeroSamplersButNotOtherCleanStages) {
    const uint32_t before = GL_SamplerChangeCount();
    RenderStateCache::ApplyAll();
    // With nothing dirty, ApplyAll still sends all 10 stage 0 settings, and nothing for the other
    // stages.
    EXPECT_EQ(GL_SamplerChangeCount() - before, 10u);
    RenderStateCache::SetSamplerState(1, SS_ADDRESSU, RenderStateCache::GetAppliedSamplerState(1, SS_ADDRESSU) ^ 1);
    const uint32_t again = GL_SamplerChangeCount();
    RenderStateCache::ApplyAll();
    // 10 stage 0 settings plus the one dirty stage 1 address setting gives 11.
    EXPECT_EQ(GL_SamplerChangeCount() - again, 11u);
}

TEST_F(RenderStateCacheTest, OutOfRangeReadsAnswerZero) {
    // 36 is one past the last render state and -1 is below the first; both read as 0.
    EXPECT_EQ(RenderStateCache::GetState(36), 0);
    EXPECT_EQ(RenderStateCache::GetState(-1), 0);
    EXPECT_EQ(RenderStateCache::GetSamplerState(8, 0), 0);
    EXPECT_EQ(RenderStateCache::GetSamplerState(0, 10), 0);
    EXPECT_EQ(RenderStateCache::GetAppliedSamplerState(8, 0), 0);
    // In-range reads return the defaults, 6 for the destination blend and 16 for the stage 7
    // anisotropy.
    EXPECT_EQ(RenderStateCache::GetState(RS_DESTBLEND), 6);
    EXPECT_EQ(RenderStateCache::GetSamplerState(7, SS_MAXANISO), 16);
}

TEST_F(RenderStateCacheTest, StackHoldsThirtyTwoLevelsAndRestoresInOrder) {
    // Each level pushes a different alpha reference, so the pops below can tell which level they
    // restored.
    for (int level = 0; level < 32; ++level) {
        RenderStateCache::SetState(RS_ALPHAREF, level);
        RenderStateCache::Push();
    }
    EXPECT_FALSE(console_.Has("GPU state stack has run out of space\n"));
    RenderStateCache::SetState(RS_ALPHAREF, 99);
    // A 33rd push fails with a report and leaves the depth at 32; the pending 99 is replaced by
    // the first pop.
    RenderStateCache::Push();
    EXPECT_TRUE(console_.Has("GPU state stack has run out of space\n"));
    EXPECT_EQ(RenderStateCache::Depth(), 32);
    for (int level = 31; level >= 0; --level) {
        RenderStateCache::Pop();
        EXPECT_EQ(RenderStateCache::GetState(RS_ALPHAREF), level);
    }
    EXPECT_FALSE(console_.Has("Attempting to drop below bottom of GPU state stack\n"));
}

// An empty stack has nothing to go back to: the requested states stay, so a
// stray pop cannot zero the blend factors or the colour write mask.
TEST_F(RenderStateCacheTest, PopOnAnEmptyStackKeepsTheCurrentState) {
    // The request of 2 is still pending, and the failed pop must not replace it.
    RenderStateCache::SetState(RS_SRCBLEND, 2);
    RenderStateCache::Pop();
    EXPECT_TRUE(console_.Has("Attempting to drop below bottom of GPU state stack\n"));
    EXPECT_EQ(RenderStateCache::Depth(), 0);
    EXPECT_EQ(RenderStateCache::GetState(RS_SRCBLEND), 2);
    EXPECT_EQ(RenderStateCache::GetState(RS_DESTBLEND), 6);
    EXPECT_EQ(RenderStateCache::GetState(RS_COLORWRITEENABLE), 15);
}

TEST_F(RenderStateCacheTest, PopMarksOnlyValuesThatDifferFromTheApplied) {
    RenderStateCache::Push();
    // Push saved the fixture's cull value of 0; the flush then applies 2 along with everything
    // else that was dirty.
    RenderStateCache::SetState(RS_CULLMODE, 2);
    Batch_Flush();  // cull 2 applied
    // Restoring 0 differs from the applied 2, so only the cull bit becomes dirty; every other
    // state equals its applied value.
    RenderStateCache::Pop();
    EXPECT_EQ(RenderStateCache::GetState(RS_CULLMODE), 0);
    EXPECT_EQ(RenderStateCache::DirtyRenderMask(), uint64_t{1} << RS_CULLMODE);
}

// The debugger's record: requested states 1 to 35 as signed 32-bit values.
TEST_F(RenderStateCacheTest, DebuggerRecordHoldsStatesOneToThirtyFive) {
    // Checks that each value arrives tagged as a signed 32-bit entry and stores it as an int32 in
    // little-endian byte order; the other buffer calls are stubs that the record never uses.
    struct S32Buffer : test_support::ByteVectorBuffer {
        void Write(int32_t type, const ScriptValue* v) override {
            EXPECT_EQ(type, kBufferS32);
            Put<int32_t>(static_cast<int32_t>(v->real));
        }
        void Read(int32_t, ScriptValue*) override {}
        void WriteString(const char*) override {}
        char* ReadString() override { return nullptr; }
    } buffer;
    RenderStateCache::SetState(RS_STENCILWRITEMASK, 7);
    // State 0 is not written: 35 values of 4 bytes each, states 1 to 35.
    EXPECT_EQ(RenderStateCache::WriteToBuffer(&buffer), 35);
    ASSERT_EQ(buffer.bytes.size(), 35u * 4);
    std::vector<int32_t> values;
    for (int i = 0; i < 35; ++i) values.push_back(buffer.Get<int32_t>());
    // values[i] holds state i + 1, so each state is looked up at its index minus one.
    EXPECT_EQ(values[0], RenderStateCache::GetState(1));
    EXPECT_EQ(values[RS_DESTBLEND - 1], 6);
    EXPECT_EQ(values[RS_STENCILWRITEMASK - 1], 7);
    EXPECT_EQ(values[RS_STENCILMASK - 1], -1);
}

}  // namespace

}  // namespace gfx_render_state_cache_test
