// A GL function table for tests: every call is recorded with its arguments,
// and textures, framebuffers, shaders and programs are held in memory, so the
// device layer runs without a display.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct GLFunctions;

struct RecordedCall {
    std::string name;
    std::vector<double> args;
};

// One vertex of a recorded draw: its position, texture coordinates (0 when
// the program takes none) and colour (bytes r, g, b, a from the low end;
// opaque white when the program takes none).
struct RecordedVertex {
    float x = 0, y = 0, u = 0, v = 0;
    uint32_t colour = 0xFFFFFFFFu;
    int Alpha() const { return static_cast<int>(colour >> 24); }
};

// One draw call as the GL saw it: the primitive mode, the texture bound,
// the framebuffer drawn into (0 the window) and its vertices in drawing
// order (through the indices of an indexed draw).
struct RecordedDraw {
    unsigned mode = 0;
    unsigned texture = 0;
    unsigned framebuffer = 0;
    std::vector<RecordedVertex> vertices;
};

struct RecordedTexture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;               // level 0
    std::vector<std::vector<uint8_t>> levels;  // every level given
    std::map<unsigned, int> parameters;
};

// A renderbuffer: its storage format (0 none yet) and what clears left in
// it: the depth and stencil values of the last clear that reached it (-1
// none yet), and whether a clear of part of it (through the scissor or a
// write mask) came since the last whole one.
struct RecordedRenderbuffer {
    unsigned format = 0;
    double depth = -1.0;
    int stencil = -1;
    bool partlyCleared = false;
};

struct RecordedUniform {
    std::string name;
    unsigned type = 0;
    int size = 1;
};

struct RecordedProgram {
    std::vector<unsigned> shaders;
    bool linked = false;
    std::map<std::string, int> uniforms;  // locations handed out by name
    // Declared in the attached sources, in declaration order (struct
    // uniforms are left out).
    std::vector<RecordedUniform> active;
    std::vector<std::string> attributes;
};

struct RecordingGL {
    // Whether calls are kept in `calls` (off: only the counters move).
    bool recordCalls = true;
    // Whether TexImage2D keeps the texels it is given (off: only the sizes,
    // which keeps long runs of whole games fast; Install then tells the
    // device, which stops decoding images for textures).
    bool keepTexels = true;
    std::vector<RecordedCall> calls;
    uint64_t drawCalls = 0;
    uint64_t drawnVertices = 0;
    // x and y of every vertex of the last draw (from the position attribute).
    std::vector<std::pair<float, float>> lastPositions;
    // Every draw with its vertices, while calls are recorded.
    std::vector<RecordedDraw> draws;
    // The attribute arrays by location, as the last VertexAttribPointer set them.
    struct AttributeArray {
        const void* pointer = nullptr;
        int size = 0, stride = 0;
        unsigned type = 0, buffer = 0;
        bool enabled = false;  // a disabled array's pointer may be stale
    };
    AttributeArray attributes[16];
    const void* positionPointer = nullptr;
    int positionStride = 0;
    unsigned positionBuffer = 0;  // the array buffer the position pointer was set with (0 none)
    // Array buffers by name with their contents, and the one bound.
    std::map<unsigned, std::vector<uint8_t>> arrayBuffers;
    unsigned boundArrayBuffer = 0;

    std::map<unsigned, RecordedTexture> textures;
    std::map<unsigned, unsigned> framebuffers;  // name -> attached texture
    std::map<unsigned, RecordedRenderbuffer> renderbuffers;
    // Renderbuffers attached to framebuffers: framebuffer -> attachment
    // point -> renderbuffer.
    std::map<unsigned, std::map<unsigned, unsigned>> attachedRenderbuffers;
    unsigned boundRenderbuffer = 0;
    double clearDepth = 1.0;
    int clearStencil = 0;
    bool scissorTest = false;
    bool depthMask = true;
    unsigned stencilMask = 0xFFFFFFFFu;
    std::map<unsigned, std::string> shaders;
    std::map<unsigned, RecordedProgram> programs;
    unsigned nextName = 1;
    unsigned boundTexture = 0;
    unsigned activeUnit = 0;
    unsigned currentProgram = 0;
    unsigned pendingError = 0;
    unsigned boundFramebuffer = 0;
    // A shader whose source contains this text fails to compile (empty: none).
    std::string failCompileMarker;
    // A program whose vertex source contains this text fails to link.
    std::string failLinkMarker;
    // What GL_MAX_COLOR_ATTACHMENTS answers.
    int maxColourAttachments = 4;

    std::string version = "2.1 Recording";
    std::string vendor = "Recorder";
    std::string glsl = "1.20";
    std::string extensions;

    // Installs this recorder as the device's GL table (one recorder at a time).
    // The table leaves the optional glDrawRangeElements out, as a context
    // without it would; OfferIndexedDraws installs it with that entry.
    void Install();
    void OfferIndexedDraws();
    // Installs the optional glBlitFramebuffer entry and names the extension
    // in the extension list (the device reads it when it starts).
    void OfferFramebufferBlit();
    // Set when an indexed draw named a vertex outside its declared range.
    bool indexOutOfRange = false;
    // Forgets the recorded calls and counters; the objects stay.
    void ClearCalls();
    // Everything back to a fresh recorder, still installed.
    void Reset();

    int Count(const std::string& name) const;
    // The location a program handed out for a uniform name (-1 none).
    int UniformLocation(unsigned program, const std::string& name) const;
    // The calls named `name`, in order.
    std::vector<RecordedCall> Named(const std::string& name) const;
    // The names of all calls, in order.
    std::vector<std::string> Names() const;
};

// The recorder the table's functions write to.
RecordingGL& Recorder();
// The table itself (for tests that install it by hand).
const GLFunctions& RecordingGLTable();
