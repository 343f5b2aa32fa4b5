#include "engine/gfx/graphics_hooks.h"

namespace {
GraphicsHooks s_Hooks{};
}

void Graphics_SetHooks(const GraphicsHooks& hooks) { s_Hooks = hooks; }

void Graphics_ResetOverlay() {
    if (s_Hooks.overlayReset != nullptr) s_Hooks.overlayReset();
}

void Graphics_CountTextureBind() {
    if (s_Hooks.textureBound != nullptr) s_Hooks.textureBound();
}

void Graphics_CountBatchFlush() {
    if (s_Hooks.batchFlushed != nullptr) s_Hooks.batchFlushed();
}
