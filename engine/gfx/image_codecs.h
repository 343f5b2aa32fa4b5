// PNG, JPEG and GIF data in memory to 32-bit pixels, and 32-bit pixels to PNG
// files. Pixels are rows of width words, top row first, no padding, with red,
// green, blue and alpha in bytes 0 to 3 of each word. Every reader stays
// inside the bytes it is given: truncated or corrupt data is an error.
#pragma once

#include <cstdint>

// The texture scale (texture_global_scale): decoded PNGs are halved while it
// asks for it and the caller allows it. 1 at start.
int32_t Texture_Scale();
void Texture_SetScale(int32_t value);

// Decodes PNG data into the shared decoder state and returns its pixels,
// which the state owns until PNG_FreeDecoded. Each call decodes its own data:
// an image still held from an earlier call is released first. Null with
// width and height -1 on failure. Grey, grey with alpha, RGB, RGBA and
// palette images of any bit depth arrive as 8-bit RGBA.
uint32_t* PNG_Decode(const uint8_t* data, int length, int* width, int* height, bool allowScale);
// Releases the shared decoder state; nothing when none is held.
void PNG_FreeDecoded();
// Decodes PNG data, unscaled, into a new memory-manager block the caller
// frees; shares no state and writes no message (any thread may call it).
// Null on failure, width and height then untouched.
uint32_t* PNG_DecodeQuietly(const uint8_t* data, int length, int* width, int* height);
// Halves the pixels in place as often as the texture scale asks
// (what PNG_Decode does when allowed to scale).
void PNG_ScaleDown(uint32_t* pixels, int32_t* width, int32_t* height);
// Reads only the PNG header: its width and height. False (with "Not a PNG"
// for a wrong signature) when it cannot be read.
bool PNG_ReadSize(const uint8_t* data, int length, int* width, int* height);
// 2 x 2 box filter from src into dst; may run in place.
void Texture_BoxResample(int dstWidth, int dstHeight, uint32_t* dst, int srcWidth, int srcHeight, const uint32_t* src);

// New pixel buffers from the memory manager (the caller frees them with
// MemoryManager::Free); null when the data cannot be read.
uint32_t* JPEG_Decode(const uint8_t* data, int length, int* width, int* height);
uint32_t* GIF_Decode(const uint8_t* data, int length, int* width, int* height);

// Writes an 8-bit RGBA PNG file into the save area, creating its folders.
// True only when the whole file was written.
bool write_png_file(const char* name, const uint32_t* pixels, int width, int height);
// The same PNG as bytes in a new memory-manager block (the caller frees it);
// null on failure.
uint8_t* PNG_Encode(const uint32_t* pixels, int width, int height, int* length);

// The largest image any decoder accepts, in pixels per side and in total.
constexpr int32_t kImageMaxSide = 16384;
constexpr int64_t kImageMaxPixels = int64_t{1} << 26;
