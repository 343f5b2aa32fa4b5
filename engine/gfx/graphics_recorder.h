// Geometry of a 3D model recorded once for one texture and drawn many times:
// every primitive the model issues is kept as plain lists of 36-byte
// vertices (strips and fans become lists), the triangles go to GL array
// buffers on the first draw, and drawing replays everything at an offset.
#pragma once

#include <cstdint>

#include "engine/gfx/vertex_batch.h"

struct GLTexture;

struct GraphicsRecorderList {
    NormalVertex* vertices = nullptr;  // memory-manager block
    int32_t count = 0;
    int32_t capacity = 0;
};

struct GraphicsRecorderBuffer {
    unsigned glBuffer = 0;
    int32_t count = 0;
};

class GraphicsRecorder {
public:
    // Vertices per GL array buffer of the triangles.
    static constexpr int32_t kVerticesPerBuffer = 999999;

    GraphicsRecorder* next = nullptr;  // the owning model's list
    GraphicsRecorder* previous = nullptr;
    uint32_t colour = 0;      // the colour recorded with, lowest bit cleared
    int64_t textureKey = -1;  // the texture argument the model was drawn with
    GLTexture* texture = nullptr;
    uint32_t textureSerial = 0;  // the texture's serial when recorded

    GraphicsRecorderList triangles;
    GraphicsRecorderList lines;
    GraphicsRecorderList points;
    GraphicsRecorderBuffer* buffers = nullptr;  // made on the first draw
    int32_t bufferCount = 0;

    GraphicsRecorder() = default;
    ~GraphicsRecorder() { Release(); }
    GraphicsRecorder(const GraphicsRecorder&) = delete;
    GraphicsRecorder& operator=(const GraphicsRecorder&) = delete;

    // Appends count vertices of a primitive kind (strips and fans as lists);
    // answers the end of the appended vertices (null when nothing was added).
    NormalVertex* AddPrimitive(int kind, int32_t count, const NormalVertex* vertices);
    // Draws everything translated by (x, y, z).
    void Draw(float x, float y, float z);
    // Vertices of the recorded colour take the new one; the GL buffers are
    // made again at the next draw.
    void Recolour(uint32_t newColour);
    void ReleaseBuffers();
    void Release();
    // Makes the GL buffers of the triangles (first draw).
    void UploadTriangles();
};
