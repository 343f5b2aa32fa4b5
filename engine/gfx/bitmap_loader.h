// Hands out the frames of a decoded image as TBitmaps. The decoders give raw
// 32-bit pixels; resource loaders wrap them with BitmapLoader_FromPixels and
// take frame 0.
#pragma once

#include <cstdint>

class TBitmap;

class IBitmapLoader {
public:
    virtual ~IBitmapLoader() = default;
    virtual bool IsMultiFrame() const = 0;
    virtual int32_t GetFrameCount() const = 0;
    virtual TBitmap* GetFrame(int32_t index) const = 0;
};

class BitmapLoader : public IBitmapLoader {
public:
    BitmapLoader(uint8_t* block, uint32_t length, int32_t frames) : m_block(block), m_length(length), m_frames(frames) {}
    ~BitmapLoader() override;
    BitmapLoader(const BitmapLoader&) = delete;
    BitmapLoader& operator=(const BitmapLoader&) = delete;

    bool IsMultiFrame() const override { return false; }
    int32_t GetFrameCount() const override { return m_frames; }
    // A new 32-bit TBitmap owning a copy of the frame; null for an index
    // outside the frames. The caller deletes it.
    TBitmap* GetFrame(int32_t index) const override;

private:
    uint8_t* m_block;  // 32-bit bitmap block, rows at byte 52
    uint32_t m_length;
    int32_t m_frames;
};

// A one-frame loader holding a copy of width x height RGBA words; null for a
// size below 1 or too large for one block. The caller deletes it.
BitmapLoader* BitmapLoader_FromPixels(const uint32_t* pixels, int32_t width, int32_t height);
