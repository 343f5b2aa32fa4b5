// Stand-ins for the view-bounds cache and the application surface id of the
// graphics device layer until it is built. Each keeps its real name and is a
// plain definition: when the real one is built, delete the stand-in (the
// linker reports the duplicate otherwise).
#pragma once

#include <cstdint>

// Forgets the cached visible bounds of the views (a view moved or resized).
void Graphics_InvalidateVisibleBounds();
// The application surface id; -1 while there is none.
extern int32_t g_ApplicationSurface;
