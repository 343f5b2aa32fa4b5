// The engine's side of the skeletal-animation runtime's calls into it: atlas
// page textures and whole-file reads (declared in runtime/extension.h), and
// the process-wide state the skeleton sprite sets to steer them.
//
// A skeleton sprite from the game data file queues the textures its entry
// carries; the atlas reader then asks for one texture per page and gets them
// in queue order (pages beyond the queue share the last texture). With an
// empty queue (a skeleton file added at run time) each page's image is read
// from the file the atlas names, in the save area or else in the bundle.
#pragma once

#include <cstdint>

// The textures of the skeleton sprite entry being loaded: parallel arrays of
// encoded image bytes (not owned), byte lengths, widths and heights.
struct SkeletonTextureQueue {
    const uint8_t** data;
    int32_t* lengths;
    int32_t* widths;
    int32_t* heights;
    int32_t count;   // 0: pages come from files
    int32_t cursor;  // the next texture to bind
    int32_t capacity;
};

SkeletonTextureQueue& SkeletonTextureQueue_Get();
// Grows the arrays (never shrinks them) to hold count textures, at least 1.
void SkeletonTextureQueue_Reserve(int32_t count);
// Fills element index (below the capacity).
void SkeletonTextureQueue_Set(int32_t index, const uint8_t* data, int32_t length, int32_t width, int32_t height);
// count textures queued, binding from the first.
void SkeletonTextureQueue_Start(int32_t count);
// No texture queued: pages read their images from files.
void SkeletonTextureQueue_Clear();
// Frees the arrays (the end of a pass).
void SkeletonTextureQueue_Finalise();

// True only while a skeleton sprite disposes its own atlas: page textures are
// freed then, and kept when an atlas that borrows sprite textures goes.
extern bool SkeletonHook_FreeTextures;
void SkeletonHook_ResetFreeTextures();
