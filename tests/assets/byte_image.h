// A game image written by hand, byte by byte, for tests that check the
// chunk readers against the byte layouts themselves.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/foundation/game_image.h"

struct ByteImage {
    std::vector<uint8_t> bytes;

    size_t Pos() const { return bytes.size(); }
    size_t U32(uint32_t v) {
        const size_t at = bytes.size();
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return at;
    }
    size_t I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    size_t U16(uint16_t v) {
        const size_t at = bytes.size();
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(v >> 8));
        return at;
    }
    size_t U64(uint64_t v) {
        const size_t at = U32(static_cast<uint32_t>(v));
        U32(static_cast<uint32_t>(v >> 32));
        return at;
    }
    size_t F32(float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        return U32(v);
    }
    size_t Text(const char* s) {
        const size_t at = bytes.size();
        bytes.insert(bytes.end(), s, s + std::strlen(s) + 1);
        return at;
    }
    size_t Raw(std::initializer_list<uint8_t> v) {
        const size_t at = bytes.size();
        bytes.insert(bytes.end(), v);
        return at;
    }
    void Align(size_t n) {
        while (bytes.size() % n != 0) bytes.push_back(0);
    }
    void Set32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // A 22-byte texture-page entry.
    size_t PageEntry(int16_t x, int16_t y, int16_t w, int16_t h, int16_t page) {
        const size_t at = U16(static_cast<uint16_t>(x));
        for (int16_t v : {y, w, h, int16_t{0}, int16_t{0}, w, h, w, h, page}) U16(static_cast<uint16_t>(v));
        return at;
    }
    // Opens a chunk: answers the place of its length word.
    size_t Chunk(const char* id) {
        // Byte by byte: GCC 12 takes a range insert into a still empty vector
        // for an overflow.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(id[i]));
        return U32(0);
    }
    void CloseChunk(size_t lengthAt) { Set32(lengthAt, static_cast<uint32_t>(bytes.size() - lengthAt - 4)); }
    // Makes the bytes the loaded game image.
    void Load() {
        Set32(4, static_cast<uint32_t>(bytes.size() - 8));
        GameFile_SetImage(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    const uint8_t* At(size_t offset) const { return bytes.data() + offset; }
};

// A file that starts "FORM" and its length.
inline ByteImage NewForm() {
    ByteImage img;
    img.Chunk("FORM");
    return img;
}
