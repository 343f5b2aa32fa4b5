// Calls the device layer makes into the areas above it, installed by them at
// start-up: the runner's debug overlay is reset when the device starts and
// counts texture binds and batch flushes. Unset hooks do nothing.
#pragma once

struct GraphicsHooks {
    void (*overlayReset)();
    void (*textureBound)();
    void (*batchFlushed)();
};

void Graphics_SetHooks(const GraphicsHooks& hooks);
void Graphics_ResetOverlay();
void Graphics_CountTextureBind();
void Graphics_CountBatchFlush();
