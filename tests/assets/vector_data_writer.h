// Builds vector shape data word by word for the vector sprite tests: one
// shape of one sub-shape (a solid fill and a line style) with one mesh, an
// optional gradient fill, frames placing the shape, and run-length masks.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace vector_test {

struct Words {
    std::vector<uint32_t> w;
    void U(uint32_t v) { w.push_back(v); }
    void I(int32_t v) { w.push_back(static_cast<uint32_t>(v)); }
    void F(float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        w.push_back(b);
    }
    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(w.size() * 4);
        std::memcpy(out.data(), w.data(), out.size());
        return out;
    }
};

struct ShapeSpec {
    int32_t formatVersion = 6;  // written with the top-bit header form when not 4
    uint32_t headerBytes = 0;
    uint32_t fillColour = 0xFF0000FFu;  // opaque red
    bool gradient = false;              // a second fill style: linear black to white
    // One square of two triangles, 4 fill vertices (twentieths of a pixel).
    float side = 200.0f;
    bool fringes = true;
    int32_t frames = 1;
    float bounds[4] = {0, 1290, 0, 645};  // x min, x max, y min, y max in twentieths
    std::vector<std::vector<uint8_t>> masks;
    int32_t maskWidth = 0, maskHeight = 0;
    // Objects of frame 0 beyond the first: {depth, clip depth}.
    std::vector<std::pair<int32_t, int32_t>> extraObjects;
    int32_t clipDepth = 0;  // of the first object
};

inline void WriteMesh(Words& o, const ShapeSpec& s, int32_t fillStyle) {
    const uint32_t fringeEdges = s.fringes ? 4 : 0, fringeOffsets = s.fringes ? 4 : 0;
    o.U(0);
    o.I(fillStyle);
    o.I(0);      // line style 0
    o.U(4);      // fill vertices
    o.U(1);      // index pairs
    o.U(2);      // fill triangles
    o.U(3);      // line vertices
    o.U(1);      // line triangles
    if (s.formatVersion >= 5) {
        o.U(fringeEdges);
        o.U(fringeOffsets);
    }
    if (s.formatVersion >= 6) {
        o.U(0);
        o.U(0);
    }
    const float d = s.side;
    for (float v : {0.0f, 0.0f, d, 0.0f, d, d, 0.0f, d}) o.F(v);
    o.U(0), o.U(1);
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) o.U(i);
    for (float v : {0.0f, 0.0f, d, 0.0f, 0.0f, 20.0f}) o.F(v);
    for (uint32_t i : {0u, 1u, 2u}) o.U(i);
    if (s.formatVersion >= 5 && s.fringes) {
        for (uint32_t i : {0u, 1u, 1u, 2u, 2u, 3u, 3u, 0u}) o.U(i);
        for (float v : {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f}) o.F(v);
    }
}

inline void WriteObject(Words& o, int32_t item, int32_t depth, int32_t clip) {
    o.I(1);
    o.I(item);
    o.I(depth);
    o.I(clip);
    for (int i = 0; i < 4; ++i) o.I(256);
    for (int i = 0; i < 4; ++i) o.I(0);
    for (int i = 0; i < 4; ++i) o.I(0);
    for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) o.F(v);
    for (int i = 0; i < 3; ++i) o.U(0);
}

inline std::vector<uint8_t> ShapeData(const ShapeSpec& s) {
    Words o;
    if (s.formatVersion == 4 && s.headerBytes == 0) {
        o.U(0);
    } else {
        o.U(0x80000000u | s.headerBytes);
        o.I(s.formatVersion);
    }
    for (uint32_t i = 0; i < (s.headerBytes + 3) / 4; ++i) o.U(0xD8FFD8FFu);
    o.U(1);  // one item
    o.U(1);  // shape
    o.U(7);  // id
    for (int i = 0; i < 4; ++i) o.U(0);
    o.U(1);  // one sub-shape
    o.U(s.gradient ? 2 : 1);
    o.U(1);
    o.U(1);  // one mesh
    o.U(1);
    o.U(s.fillColour);
    if (s.gradient) {
        o.U(2);
        o.U(0);
        if (s.formatVersion >= 8) o.I(-1);
        for (float v : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f}) o.F(v);
        for (int i = 0; i < 3; ++i) o.U(0);
        o.U(2);
        o.U(0), o.U(0xFF000000u);
        o.U(255), o.U(0xFFFFFFFFu);
    }
    o.U(0xFF00FF00u);  // line style: opaque green
    WriteMesh(o, s, s.gradient ? 1 : 0);
    // Frame table.
    o.U(0);
    o.I(s.frames);
    for (float b : s.bounds) o.I(static_cast<int32_t>(b));
    o.U(static_cast<uint32_t>(s.masks.size()));
    o.I(s.maskWidth);
    o.I(s.maskHeight);
    for (int32_t f = 0; f < s.frames; ++f) {
        o.U(f == 0 ? 1u + static_cast<uint32_t>(s.extraObjects.size()) : 1u);
        for (float b : s.bounds) o.I(static_cast<int32_t>(b));
        WriteObject(o, 0, 1, f == 0 ? s.clipDepth : 0);
        if (f == 0)
            for (auto [depth, clip] : s.extraObjects) WriteObject(o, 0, depth, clip);
    }
    for (const auto& m : s.masks) {
        o.U(static_cast<uint32_t>(m.size()));
        std::vector<uint8_t> padded(m);
        padded.resize((m.size() + 3) & ~size_t{3}, 0);
        for (size_t i = 0; i < padded.size(); i += 4) {
            uint32_t word;
            std::memcpy(&word, padded.data() + i, 4);
            o.U(word);
        }
    }
    return o.Bytes();
}

}  // namespace vector_test
