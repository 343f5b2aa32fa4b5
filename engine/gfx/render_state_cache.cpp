/*
 * Keeps two copies of every render and sampler state word: what is requested and what the device
 * last received. Only the words that differ are sent. Setters compare against the applied copy and
 * set or clear a dirty bit per render state or a dirty flag per sampler entry. ApplyDirty hands
 * the dirty words to GLState_Apply and GLSampler_Set and copies them into applied. Push and Pop
 * save and restore only the requested copy, so a restore marks dirty just what the device does not
 * already hold.
 */
#include "engine/gfx/render_state_cache.h"

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/graphics_core.h"
#include "engine/script/ibuffer.h"
#include "engine/script/script_value.h"

namespace {

constexpr int kWords = kRenderStateCount + kSamplerEntryCount;

int32_t FloatBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// Indexed by render state number; slot 0 has no named state but is still cached and applied.
const int32_t kRenderDefaults[kRenderStateCount] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, FloatBits(0.0f), FloatBits(1.0f), 0, 0, 0, 0, 3,
    15, 0, 1, 1, 1, 8, 0, -1, -1, 0, 5, 6};
// One stage's defaults; Reset gives the same ten to all eight stages.
const int32_t kSamplerDefaults[kSamplerSettingCount] = {
    1, 1, 0, 0, 1, FloatBits(0.0f), FloatBits(16.0f), FloatBits(0.0f), 16, 2};

struct CacheState {
    uint64_t dirtyRender = 0;
    bool dirtySampler[kSamplerEntryCount] = {};
    int32_t applied[kWords] = {};
    int32_t requested[kWords] = {};
    uint64_t anyDirty = 0;
    int32_t stack[kRenderStateStackDepth][kWords] = {};
    int depth = 0;
};

CacheState s;

uint64_t AnySamplerDirty() {
    for (bool d : s.dirtySampler)
        if (d) return 1;
    return 0;
}

void UpdateAnyDirty() { s.anyDirty = s.dirtyRender | AnySamplerDirty(); }

void RequestRender(int i, int32_t v) {
    if (s.requested[i] == v) return;
    // Returning to the applied value clears the bit: with applied 2, requesting 0 sets it and
    // requesting 2 again clears it, so nothing is sent.
    if (v == s.applied[i])
        s.dirtyRender &= ~(uint64_t{1} << i);
    else
        s.dirtyRender |= uint64_t{1} << i;
    s.requested[i] = v;
}

void RequestSampler(int f, int32_t v) {
    const int w = kRenderStateCount + f;
    if (s.requested[w] == v) return;
    s.dirtySampler[f] = v != s.applied[w];
    s.requested[w] = v;
}

// Sets the defaults once at start, before anything can ask.
struct StaticReset {
    StaticReset() { RenderStateCache::Reset(); }
} s_StaticReset;

}  // namespace

void RenderStateCache::Reset() {
    for (int i = 0; i < kRenderStateCount; ++i) s.requested[i] = s.applied[i] = kRenderDefaults[i];
    for (int f = 0; f < kSamplerEntryCount; ++f) {
        s.requested[kRenderStateCount + f] = s.applied[kRenderStateCount + f] =
            kSamplerDefaults[f % kSamplerSettingCount];
        s.dirtySampler[f] = true;
    }
    // Everything is marked dirty even though both copies agree, so the first ApplyDirty sends
    // every value and the device matches the cache.
    s.dirtyRender = (uint64_t{1} << kRenderStateCount) - 1;
    s.anyDirty = 1;
    s.depth = 0;
    std::memset(s.stack, 0, sizeof s.stack);
    GraphicsCore_ResetFixedFunction();
}

void RenderStateCache::SetState(int index, int32_t value) {
    if (s.requested[index] == value) return;
    RequestRender(index, value);
    UpdateAnyDirty();
}

void RenderStateCache::SetSamplerState(int stage, int setting, int32_t value) {
    const int f = stage * kSamplerSettingCount + setting;
    if (s.requested[kRenderStateCount + f] == value) return;
    RequestSampler(f, value);
    UpdateAnyDirty();
}

int32_t RenderStateCache::GetState(int index) {
    return index >= 0 && index < kRenderStateCount ? s.requested[index] : 0;
}

int32_t RenderStateCache::GetSamplerState(int stage, int setting) {
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerSettingCount) return 0;
    return s.requested[kRenderStateCount + stage * kSamplerSettingCount + setting];
}

int32_t RenderStateCache::GetAppliedSamplerState(int stage, int setting) {
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerSettingCount) return 0;
    return s.applied[kRenderStateCount + stage * kSamplerSettingCount + setting];
}

void RenderStateCache::ApplyDirty() {
    if (s.dirtyRender != 0) {
        for (int i = 0; i < kRenderStateCount; ++i) {
            if ((s.dirtyRender & (uint64_t{1} << i)) == 0) continue;
            GLState_Apply(i, s.requested[i]);
            s.applied[i] = s.requested[i];
        }
        s.dirtyRender = 0;
    }
    if (AnySamplerDirty() != 0) {
        for (int f = 0; f < kSamplerEntryCount; ++f) {
            if (!s.dirtySampler[f]) continue;
            const int w = kRenderStateCount + f;
            GLSampler_Set(f / kSamplerSettingCount, f % kSamplerSettingCount, s.requested[w]);
            s.applied[w] = s.requested[w];
        }
        std::memset(s.dirtySampler, 0, sizeof s.dirtySampler);
    }
    s.anyDirty = 0;
}

void RenderStateCache::ApplyAll() {
    s.dirtyRender = (uint64_t{1} << kRenderStateCount) - 1;
    // Only stage 0's ten sampler entries are forced; other stages are sent only when already
    // dirty.
    for (int f = 0; f < kSamplerSettingCount; ++f) s.dirtySampler[f] = true;
    s.anyDirty = 1;
    ApplyDirty();
}

void RenderStateCache::Push() {
    if (s.depth >= kRenderStateStackDepth) {
        MainConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    // Only the requested words are saved; applied and the dirty marks stay as they are.
    std::memcpy(s.stack[s.depth], s.requested, sizeof s.requested);
    ++s.depth;
}

void RenderStateCache::Pop() {
    // Popping an empty stack keeps what is requested now: there is no saved
    // level to go back to.
    if (s.depth < 1) {
        MainConsole->Output("Attempting to drop below bottom of GPU state stack\n");
        return;
    }
    --s.depth;
    const int32_t* saved = s.stack[s.depth];
    // Re-requesting through RequestRender marks only differences from applied. Push with cull 0,
    // set 2 and pop: the bit ends set only if ApplyDirty sent 2 in between.
    for (int i = 0; i < kRenderStateCount; ++i) RequestRender(i, saved[i]);
    for (int f = 0; f < kSamplerEntryCount; ++f) RequestSampler(f, saved[kRenderStateCount + f]);
    UpdateAnyDirty();
}

int RenderStateCache::Depth() { return s.depth; }

int RenderStateCache::WriteToBuffer(IBuffer* buffer) {
    if (buffer == nullptr) return 0;
    // Index 0 is skipped, so states 1 to 35 go out in order, each as a real written with the S32
    // buffer type.
    for (int i = 1; i < kRenderStateCount; ++i) {
        ScriptValue v = ScriptValue::Real(static_cast<double>(s.requested[i]));
        buffer->Write(kBufferS32, &v);
    }
    return kRenderStateCount - 1;
}

// Refreshed by every setter and by Pop, and cleared by ApplyDirty.
uint64_t RenderStateCache::AnyDirty() { return s.anyDirty; }
uint64_t RenderStateCache::DirtyRenderMask() { return s.dirtyRender; }
bool RenderStateCache::SamplerDirty(int stage, int setting) {
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerSettingCount) return false;
    return s.dirtySampler[stage * kSamplerSettingCount + setting];
}
