/*
 * Draws the start-up splash image over the whole window. The file bytes and the texture made from
 * them live in two file-scope pointers. The first non-negative frame loads both and later frames
 * reuse them. A negative frame frees both and clears the pointers, so a later draw loads them
 * again.
 */
#include "engine/services/splash.h"

#include <cstdio>
#include <cstdlib>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics.h"
#include "engine/gfx/texture_page_entry.h"
#include "engine/platform/window.h"

namespace {
char* s_Image = nullptr;
GLTexture* s_Texture = nullptr;
}  // namespace

void Splash_Draw(int frame) {
    if (frame < 0) {
        // The texture reads the image, so it goes first.
        GLTexture::Free(s_Texture);
        // Clearing the pointers lets the next non-negative frame load the splash again.
        s_Texture = nullptr;
        MM_FREE(s_Image);
        s_Image = nullptr;
        return;
    }
    if (s_Image == nullptr) {
        int32_t size = 0;
        s_Image = LoadSave_ReadBundleFile("splash.png", &size);
        if (s_Image == nullptr) {
            std::fputs("Unable to load the splash file\n", stderr);
            std::exit(1);
        }
        // The texture is made from the raw file bytes in RGBA8 format; size is the byte count the
        // bundle read returned.
        s_Texture = GLTexture_CreateFromData(reinterpret_cast<const uint8_t*>(s_Image), size, nullptr,
                                             kTextureFormatRGBA8, true);
    }
    const WindowSize size = Window_Size();
    float w = static_cast<float>(size.width);
    float h = static_cast<float>(size.height);
    // Opaque black clear, then the view port and view area both span the window in pixels, so the
    // quad's corners below are window pixels.
    Draw_Clear(0xff000000u);
    Graphics_SetViewPort(0, 0, size.width, size.height);
    Graphics_SetViewArea(0.0f, 0.0f, w, h, 0.0f);
    auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, s_Texture, sizeof(BatchVertex), 6));
    // With no batch room nothing is drawn this frame, but the texture stays loaded for the next.
    if (v == nullptr) return;
    // Two triangles cover the window; each row is x, y, u, v, e.g. corner (w, h) takes texture
    // coordinate (1, 1).
    const float corners[6][4] = {{0, 0, 0, 0}, {w, 0, 1, 0}, {w, h, 1, 1}, {w, h, 1, 1}, {0, h, 0, 1}, {0, 0, 0, 0}};
    // Each vertex gets depth 1.0 and full white colour.
    for (int i = 0; i < 6; ++i) v[i] = {corners[i][0], corners[i][1], 1.0f, 0xffffffffu, corners[i][2], corners[i][3]};
}
