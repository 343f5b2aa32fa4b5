// The device-independent graphics state every drawing routine relies on:
// start-up, the device size, the port and view area with the matrices built
// from them, the visible rectangle used to cull drawing, frame markers, the
// display reset, the fixed-function setters, the draw colour and alpha, and
// screen read-back.
#pragma once

#include <cstdint>

class TBitmap;

// Start-up and life.
bool GR_D3D_Init(unsigned long window, int32_t width, int32_t height, uint32_t infoFlags);
bool Graphics_IsReady();
void Graphics_SetDeviceSize(int32_t width, int32_t height);
void Graphics_GetDeviceSize(int32_t* width, int32_t* height);
bool Start_Frame();
bool End_Frame(bool present);
bool Graphics_FrameOnce();
// Microseconds the last present request took (the debug overlay shows it).
int64_t Graphics_LastPresentTime();
bool Graphics_ResetDisplay();
void Graphics_Shutdown();
void Graphics_ReapplyStates();
// Whether the game file has cameras and layers (the display reset then only
// re-applies the cached states).
void Graphics_SetNewerFormat(bool on);
// The perspective, hidden-surface, fog and per-stage texture flags back to
// their defaults (the render-state cache's reset calls it).
void GraphicsCore_ResetFixedFunction();

// Port, view area and visible rectangle.
void Graphics_SetViewPort(int x, int y, int width, int height);
void Graphics_GetViewPort(int* x, int* y, int* width, int* height);
void Graphics_SetViewArea(float x, float y, float width, float height, float angle);
// x, y, width, height, angle.
void Graphics_GetViewArea(float out[5]);
// View and projection of an orthographic view of (0, 0, width, height),
// leaving the view area as it is (drawing into a texture).
void Graphics_SetOrthographicView(float width, float height);
// The drawing depth, the z of every 2D vertex: kept within -16000..16000 in
// 3D mode or with the newer game format, else 0.
void Graphics_SetDepth(float depth);
float Graphics_GetDepth();
// The 1 x 1 white page drawn through for untextured drawing; -1 until made.
int32_t Graphics_WhitePage();
void Graphics_SetVisibleBounds(float x, float y, float width, float height, float angle);
void Graphics_InvalidateVisibleBounds();
void Graphics_UpdateVisibleBounds();
// left, top, right, bottom.
void Graphics_GetVisibleBounds(int32_t out[4]);
// Sets the visible rectangle as it is (left, top, right, bottom) and marks
// it for recomputation.
void Graphics_SetVisibleRect(const int32_t rect[4]);
// The kind of projection the overlay and cameras record.
void Graphics_SetProjectionSettings(bool orthographic, float nearPlane, float farPlane);
// 3D mode (d3d_start / d3d_end): a change flushes the batch and turns
// perspective and hidden-surface removal on or off with it.
void Graphics_Set3DMode(bool on);
bool Graphics_Get3DMode();
// Clears depth and stencil (depth 1, stencil 0) while 3D mode is on.
void Graphics_ClearDepth();

// Fixed-function setters: each requests render states from the cache.
void Graphics_SetPerspective(bool on);
void Graphics_SetBlendMode(int mode);
void Graphics_SetBlendFunc(int source, int destination);
void Graphics_SetColourWriteEnable(int red, int green, int blue, int alpha);
void Graphics_SetCulling(bool on);
void Graphics_SetHidden(bool on);
void Graphics_SetZWriteEnable(int on);
void Graphics_SetLighting(int on);
void Graphics_SetShading(bool smooth);
void Graphics_SetFog(bool enabled, uint32_t colour, int start, int end);
void Graphics_SetAlphaTest(int on);
bool Graphics_GetAlphaTest();
void Graphics_SetAlphaTestRef(int value);
int Graphics_GetAlphaTestRef();
void Graphics_SetTextureInterpolation(bool on);
void Graphics_SetTextureInterpolationStage(int stage, bool on);
void Graphics_SetTextureRepeat(bool on);
void Graphics_SetTextureRepeatStage(int stage, bool on);
bool Graphics_GetTextureRepeat();
bool Graphics_GetTextureInterpolation();
void Graphics_TextureBlendingFlush();

// Draw colour (alpha in the top byte) and alpha.
void Draw_SetColour(uint32_t colour);
void Draw_SetAlpha(float alpha);
uint32_t Draw_GetColour();
float Draw_GetAlpha();
uint32_t Colour_PackRGB(int red, int green, int blue);
// The corner-id option: quads mark their corners in bit 0 of red and blue.
bool Graphics_CornerId();
void Graphics_SetCornerId(bool value);
// Four corner colours (top-left, top-right, bottom-right, bottom-left).
void Draw_GetCornerColours(uint32_t colour, float alpha, uint32_t out[4]);
// Clears the current render target to a colour (alpha in the top byte).
void Draw_Clear(uint32_t colour);

// Read-back. Pixels are RGBA bytes, rows top first; a new block the caller
// frees with MemoryManager::Free, or null.
uint8_t* Graphics_ReadScreenPixels(int screenWidth, int screenHeight, int x, int y, int width, int height);
TBitmap* Graphics_GrabScreen(int x, int y, int width, int height);
uint32_t Graphics_GetPixel(int x, int y);
