/*
 * Keeps a two-sided cache of render states and per-stage sampler settings: the values callers
 * request and the values last sent to GL, held in one word array with the render states first and
 * the sampler entries after them. A request marks an entry dirty only while it differs from its
 * applied value, so setting a state and setting it back costs nothing. ApplyDirty sends just the
 * marked entries through GLState_Apply and GLSampler_Set and copies them into the applied side.
 * Push and Pop save and restore the requested words on a fixed-depth stack, and Pop restores
 * through the same request path so dirtiness is recomputed.
 */
#include "engine/gfx/render_state.h"

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/graphics_core.h"
#include "engine/script/ibuffer.h"
#include "engine/script/script_value.h"

namespace {

// One word per render state, then one per (stage, setting) pair; sampler entry f of stage s and
// setting k is s * kSamplerSettingCount + k, stored at word kRenderStateCount + f.
constexpr int kWords = kRenderStateCount + kSamplerEntryCount;

// Float states are kept as their bit patterns so every word compares with plain integer equality.
int32_t RenderStateCacheFloatBits(float f) {
    int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

const int32_t kRenderDefaults[kRenderStateCount] = {
    0, 0, 3, 2, 1, 0, 5, 6, 0, 4, 0, 5, 1, 0, 0, 0, 1, RenderStateCacheFloatBits(0.0f), RenderStateCacheFloatBits(1.0f), 0, 0, 0, 0, 3,
    15, 0, 1, 1, 1, 8, 0, -1, -1, 0, 5, 6};
const int32_t kSamplerDefaults[kSamplerSettingCount] = {
    1, 1, 0, 0, 1, RenderStateCacheFloatBits(0.0f), RenderStateCacheFloatBits(16.0f), RenderStateCacheFloatBits(0.0f), 16, 2};

struct CacheState {
    uint64_t dirtyRender = 0;
    bool dirtySampler[kSamplerEntryCount] = {};
    int32_t applied[kWords] = {};
    int32_t requested[kWords] = {};
    uint64_t anyDirty = 0;
    int32_t stack[kRenderStateStackDepth][kWords] = {};
    int depth = 0;
};

CacheState s_Cache;

uint64_t AnySamplerDirty() {
    for (bool d : s_Cache.dirtySampler)
        if (d) return 1;
    return 0;
}

void UpdateAnyDirty() { s_Cache.anyDirty = s_Cache.dirtyRender | AnySamplerDirty(); }

// The dirty bit tracks requested != applied, so a request that returns to the applied value clears
// it; the 64-bit mask needs fewer than 64 render states.
void RequestRender(int i, int32_t v) {
    if (s_Cache.requested[i] == v) return;
    if (v == s_Cache.applied[i])
        s_Cache.dirtyRender &= ~(uint64_t{1} << i);
    else
        s_Cache.dirtyRender |= uint64_t{1} << i;
    s_Cache.requested[i] = v;
}

void RequestSampler(int f, int32_t v) {
    const int w = kRenderStateCount + f;
    if (s_Cache.requested[w] == v) return;
    s_Cache.dirtySampler[f] = v != s_Cache.applied[w];
    s_Cache.requested[w] = v;
}

// Sets the defaults once at start, before anything can ask.
struct StaticReset {
    StaticReset() { RenderStateCache::Reset(); }
} s_StaticReset;

}  // namespace

void RenderStateCache::Reset() {
    // Requested and applied are made equal, yet every entry is marked dirty below so the next
    // ApplyDirty sends every default to GL.
    for (int i = 0; i < kRenderStateCount; ++i) s_Cache.requested[i] = s_Cache.applied[i] = kRenderDefaults[i];
    for (int f = 0; f < kSamplerEntryCount; ++f) {
        // Each stage gets the same sampler defaults: f % kSamplerSettingCount picks the setting
        // within the stage.
        s_Cache.requested[kRenderStateCount + f] = s_Cache.applied[kRenderStateCount + f] =
            kSamplerDefaults[f % kSamplerSettingCount];
        s_Cache.dirtySampler[f] = true;
    }
    s_Cache.dirtyRender = (uint64_t{1} << kRenderStateCount) - 1;
    s_Cache.anyDirty = 1;
    s_Cache.depth = 0;
    std::memset(s_Cache.stack, 0, sizeof s_Cache.stack);
    GraphicsCore_ResetFixedFunction();
}

// Expects index in 0..kRenderStateCount-1; unlike GetState it does no range check.
void RenderStateCache::SetState(int index, int32_t value) {
    if (s_Cache.requested[index] == value) return;
    RequestRender(index, value);
    UpdateAnyDirty();
}

void RenderStateCache::SetSamplerState(int stage, int setting, int32_t value) {
    const int f = stage * kSamplerSettingCount + setting;
    if (s_Cache.requested[kRenderStateCount + f] == value) return;
    RequestSampler(f, value);
    UpdateAnyDirty();
}

int32_t RenderStateCache::GetState(int index) {
    // Out-of-range indices read as 0, which is also a valid state value.
    return index >= 0 && index < kRenderStateCount ? s_Cache.requested[index] : 0;
}

int32_t RenderStateCache::GetSamplerState(int stage, int setting) {
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerSettingCount) return 0;
    return s_Cache.requested[kRenderStateCount + stage * kSamplerSettingCount + setting];
}

// Reads the value last sent to GL, which may lag the requested one until ApplyDirty runs.
int32_t RenderStateCache::GetAppliedSamplerState(int stage, int setting) {
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerSettingCount) return 0;
    return s_Cache.applied[kRenderStateCount + stage * kSamplerSettingCount + setting];
}

// Render states go out in index order, then sampler entries, each as (stage, setting, value)
// recovered from the flat index.
void RenderStateCache::ApplyDirty() {
    if (s_Cache.dirtyRender != 0) {
        for (int i = 0; i < kRenderStateCount; ++i) {
            if ((s_Cache.dirtyRender & (uint64_t{1} << i)) == 0) continue;
            GLState_Apply(i, s_Cache.requested[i]);
            s_Cache.applied[i] = s_Cache.requested[i];
        }
        s_Cache.dirtyRender = 0;
    }
    if (AnySamplerDirty() != 0) {
        for (int f = 0; f < kSamplerEntryCount; ++f) {
            if (!s_Cache.dirtySampler[f]) continue;
            const int w = kRenderStateCount + f;
            GLSampler_Set(f / kSamplerSettingCount, f % kSamplerSettingCount, s_Cache.requested[w]);
            s_Cache.applied[w] = s_Cache.requested[w];
        }
        std::memset(s_Cache.dirtySampler, 0, sizeof s_Cache.dirtySampler);
    }
    s_Cache.anyDirty = 0;
}

void RenderStateCache::ApplyAll() {
    // Forces every render state to be sent again even where the cache believes GL already holds
    // it.
    s_Cache.dirtyRender = (uint64_t{1} << kRenderStateCount) - 1;
    for (int f = 0; f < kSamplerSettingCount; ++f) s_Cache.dirtySampler[f] = true;
    s_Cache.anyDirty = 1;
    ApplyDirty();
}

void RenderStateCache::Push() {
    // A push past the stack depth is logged and saves nothing; depth stays unchanged.
    if (s_Cache.depth >= kRenderStateStackDepth) {
        MainConsole->Output("GPU state stack has run out of space\n");
        return;
    }
    // Saves requested words, not applied ones, so values not yet sent are restored as requests.
    std::memcpy(s_Cache.stack[s_Cache.depth], s_Cache.requested, sizeof s_Cache.requested);
    ++s_Cache.depth;
}

void RenderStateCache::Pop() {
    // Popping an empty stack keeps what is requested now: there is no saved
    // level to go back to.
    if (s_Cache.depth < 1) {
        MainConsole->Output("Attempting to drop below bottom of GPU state stack\n");
        return;
    }
    --s_Cache.depth;
    const int32_t* saved = s_Cache.stack[s_Cache.depth];
    // Restoring goes through RequestRender and RequestSampler, so entries whose saved value equals
    // the applied one end up clean and nothing reaches GL until ApplyDirty.
    for (int i = 0; i < kRenderStateCount; ++i) RequestRender(i, saved[i]);
    for (int f = 0; f < kSamplerEntryCount; ++f) RequestSampler(f, saved[kRenderStateCount + f]);
    UpdateAnyDirty();
}

int RenderStateCache::Depth() { return s_Cache.depth; }

int RenderStateCache::WriteToBuffer(IBuffer* buffer) {
    if (buffer == nullptr) return 0;
    // Index 0 is never written; the count returned is the number of values written,
    // kRenderStateCount - 1.
    for (int i = 1; i < kRenderStateCount; ++i) {
        ScriptValue v = ScriptValue::Real(static_cast<double>(s_Cache.requested[i]));
        buffer->Write(kBufferS32, &v);
    }
    return kRenderStateCount - 1;
}

// Nonzero whenever any render or sampler entry is pending; it is the render mask OR'd with 1 for
// samplers, not a count.
uint64_t RenderStateCache::AnyDirty() { return s_Cache.anyDirty; }
uint64_t RenderStateCache::DirtyRenderMask() { return s_Cache.dirtyRender; }
bool RenderStateCache::SamplerDirty(int stage, int setting) {
    if (stage < 0 || stage >= kSamplerStageCount || setting < 0 || setting >= kSamplerSettingCount) return false;
    return s_Cache.dirtySampler[stage * kSamplerSettingCount + setting];
}
