// The editable 32-bit image that sprite and background resources keep for
// each frame: width x height words, rows top first, no padding, alpha in bits
// 24-31 (0 is transparent). Decoded images hold red in bits 0-7; InitBlank
// and InitGradient store blue there. Every Init* first empties the image and
// leaves it invalid, without pixels, when it cannot build it.
#pragma once

#include <cstdint>

class CStream;
class TBitmap;

class CBitmap32 {
public:
    struct PixelData {
        int32_t length = 0;  // bytes
        uint32_t* words = nullptr;
    };

    CBitmap32() = default;
    virtual ~CBitmap32();
    CBitmap32(const CBitmap32&) = delete;
    CBitmap32& operator=(const CBitmap32&) = delete;

    void InitBlank(int32_t width, int32_t height, uint32_t colour);
    void InitCopy(const CBitmap32& other);
    void InitSub(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
    void InitFromStream(CStream& stream);
    void InitFromBitmap(TBitmap* bitmap, bool removeBackground, bool smooth);
    void InitFromBitmapRGBA(TBitmap* bitmap, bool removeBackground, bool smooth);
    void InitFromBitmapEx(TBitmap* bitmap, bool removeBackground, bool smooth, bool keepAlpha);
    void InitGradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int kind);

    void AlphaFromBitmap(const CBitmap32* other);
    void Resize(int32_t width, int32_t height);
    // A new block of left, top, right, bottom; the caller frees it with
    // MemoryManager::Free.
    int32_t* GetOpaqueBounds() const;
    // New TBitmaps (24-bit without alpha, or 32-bit), null when invalid.
    TBitmap* ToTBitmap24() const;
    TBitmap* ToTBitmap() const;

    bool IsValid() const { return m_valid; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    PixelData* GetData() { return &m_data; }
    const uint32_t* Pixels() const { return m_data.words; }

    // The background passes: the bottom-left colour made transparent, colour
    // bled into transparent pixels, edges next to transparency softened.
    void RemoveKeyColour();
    void BleedIntoTransparent();
    void SmoothEdges();

private:
    void Clear();
    // Valid with zeroed pixels of that size; false when it cannot be held.
    bool Allocate(int32_t width, int32_t height);
    void Passes(bool removeBackground, bool smooth);

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    PixelData m_data;
};
