#include "engine/gfx/vertex_batch.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/vertex_format/vertex_format.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace gfx_vertex_batch_test {

namespace {

class VertexBatchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RecordingDevice_Start();
        // Room for 256 coloured vertices, so that requests append.
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 250);
        Batch_Reset();
        Recorder().ClearCalls();
    }
    void TearDown() override {
        GLTexture::Free(texture_);
        EngineTest::TearDown();
        RecordingDevice_Stop();
    }

    // Writes count coloured vertices whose x is first, first + 1, ...
    static void Strip(int count, float first, GLTexture* texture = nullptr) {
        auto* v = static_cast<ColourVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_STRIP, texture, 16, count));
        for (int i = 0; i < count; ++i) v[i] = ColourVertex{first + static_cast<float>(i), 0.0f, 0.0f, 0xFFFFFFFFu};
    }
    static std::vector<float> DrawnX() {
        std::vector<float> xs;
        for (const auto& p : Recorder().lastPositions) xs.push_back(p.first);
        return xs;
    }

    GLTexture* texture_ = GLTexture_CreateBlank(1, 1, 0, kTextureFormatRGBA8);
};

TEST_F(VertexBatchTest, TriangleStripsAreJoinedWithDegenerateVertices) {
    struct Case {
        int first, second;
        std::vector<float> xs;
    };
    // 4 + 2 + 4: the last vertex of the first strip, the first of the next.
    // 5 + 3 + 4: one more repeat of the first keeps the next strip's winding.
    const Case cases[] = {{4, 4, {0, 1, 2, 3, 3, 10, 10, 11, 12, 13}},
                          {5, 4, {0, 1, 2, 3, 4, 4, 10, 10, 10, 11, 12, 13}}};
    for (const Case& c : cases) {
        Strip(c.first, 0.0f);
        Strip(c.second, 10.0f);
        Batch_Flush();
        EXPECT_EQ(DrawnX(), c.xs);
        const auto draws = Recorder().Named("DrawArrays");
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].args, (std::vector<double>{GL_TRIANGLE_STRIP, 0, static_cast<double>(c.xs.size())}));
        Recorder().ClearCalls();
    }
}

TEST_F(VertexBatchTest, EachChangeOfWhatVerticesMeanFlushes) {
    struct Case {
        const char* what;
        void (*change)(GLTexture* texture);
        uint64_t draws;
    };
    const Case cases[] = {
        {"same kind, texture and stride", [](GLTexture*) { Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3); }, 0},
        {"kind", [](GLTexture*) { Batch_AllocVertices(BATCH_LINE_LIST, nullptr, 16, 2); }, 1},
        {"texture", [](GLTexture* t) { Batch_AllocVertices(BATCH_TRIANGLE_LIST, t, 16, 3); }, 1},
        {"stride", [](GLTexture*) { Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 24, 3); }, 1},
        {"dirty render state",
         [](GLTexture*) {
             RenderStateCache::SetState(RS_ALPHABLEND, 0);
             Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
         },
         1},
        {"dirty sampler state",
         [](GLTexture*) {
             RenderStateCache::SetSamplerState(3, SS_ADDRESSU, 1);
             Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
         },
         1},
    };
    for (const Case& c : cases) {
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 3);
        Recorder().ClearCalls();
        c.change(texture_);
        EXPECT_EQ(Recorder().drawCalls, c.draws) << c.what;
        Batch_Flush();
        RenderStateCache::Reset();
        Batch_Flush();
    }
}

TEST_F(VertexBatchTest, LineStripsAndFansAreNeverAppended) {
    for (int kind : {BATCH_LINE_STRIP, BATCH_TRIANGLE_FAN}) {
        Batch_AllocVertices(kind, nullptr, 16, 3);
        Batch_AllocVertices(kind, nullptr, 16, 3);
        Batch_Flush();
        EXPECT_EQ(Recorder().drawCalls, 2u) << kind;
        Recorder().ClearCalls();
    }
}

TEST_F(VertexBatchTest, MemoryGrowsToThePowerOfTwoAndServesLargeRequests) {
    Batch_Free();
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 24, 6);
    EXPECT_EQ(Batch_ByteCapacity(), 256);  // 6 x 24 = 144
    auto* big = static_cast<uint8_t*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 24, 20000));
    EXPECT_EQ(Batch_ByteCapacity(), 524288);  // 480144 bytes rounded up
    std::memset(big, 0, 20000 * 24);           // the whole request is writable
    Batch_Flush();
    EXPECT_EQ(Recorder().Named("DrawArrays").back().args[2], 20000);
}

TEST_F(VertexBatchTest, AFullBatchFlushesAndKeepsRoomForThePendingCount) {
    ASSERT_EQ(Batch_ByteCapacity(), 4096);                       // 256 vertices of 16 bytes
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 250);
    EXPECT_EQ(Recorder().drawCalls, 0u);
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 8);   // 258 > 256 - 3
    EXPECT_EQ(Recorder().drawCalls, 1u);
    EXPECT_EQ(Recorder().drawnVertices, 250u);
    EXPECT_EQ(Batch_VertexCount(), 8);
    // The 250 flushed are kept as a reserve: the next frame's same batch fits.
    EXPECT_EQ(Batch_ByteCapacity(), 8192);
}

// A frame of many small requests, drawn again and again, settles on one draw
// per frame: each forced flush keeps room for what was pending.
TEST_F(VertexBatchTest, RepeatedFramesSettleOnOneDraw) {
    Batch_Free();
    for (int frame = 0; frame < 4; ++frame) {
        Recorder().ClearCalls();
        for (int quad = 0; quad < 1000; ++quad) Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture_, 24, 6);
        Batch_Flush();
    }
    EXPECT_EQ(Recorder().drawCalls, 1u);
    EXPECT_EQ(Recorder().drawnVertices, 6000u);
}

TEST_F(VertexBatchTest, ReturnedVerticesAreNotDrawn) {
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 6);
    Batch_ReturnVertices(3);
    Batch_Flush();
    EXPECT_EQ(Recorder().Named("DrawArrays")[0].args[2], 3);
}

TEST_F(VertexBatchTest, StridesSetTheirAttributeLayouts) {
    struct Pointer {
        std::string attribute;
        int size, type, normalised, stride;
        bool operator==(const Pointer&) const = default;
    };
    struct Case {
        int stride;
        std::vector<Pointer> pointers;  // in the order they are set
    };
    // Strides other than 16 and 24 draw the 36-byte layout; without lighting
    // its program takes no normal.
    const std::vector<Pointer> wide = {{"in_Position", 3, GL_FLOAT, 0, 36},
                                       {"in_Colour", 4, GL_UNSIGNED_BYTE, 1, 36},
                                       {"in_TextureCoord", 2, GL_FLOAT, 0, 36}};
    const Case cases[] = {
        {16, {{"in_Position", 3, GL_FLOAT, 0, 16}, {"in_Colour", 4, GL_UNSIGNED_BYTE, 1, 16}}},
        {24,
         {{"in_TextureCoord", 2, GL_FLOAT, 0, 24},
          {"in_Colour", 4, GL_UNSIGNED_BYTE, 1, 24},
          {"in_Position", 3, GL_FLOAT, 0, 24}}},
        {36, wide},
        {20, wide},
    };
    for (const Case& c : cases) {
        Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, c.stride, 3);
        Batch_Flush();
        const RecordedProgram& program = Recorder().programs[Recorder().currentProgram];
        std::vector<Pointer> pointers;
        for (const RecordedCall& call : Recorder().Named("VertexAttribPointer")) {
            const auto location = static_cast<size_t>(call.args[0]);
            ASSERT_LT(location, program.attributes.size());
            pointers.push_back({program.attributes[location], static_cast<int>(call.args[1]),
                                static_cast<int>(call.args[2]), static_cast<int>(call.args[3]),
                                static_cast<int>(call.args[4])});
        }
        EXPECT_EQ(pointers, c.pointers) << c.stride;
        EXPECT_EQ(Recorder().Count("DisableVertexAttribArray"), static_cast<int>(c.pointers.size()));
        Recorder().ClearCalls();
    }
}

TEST_F(VertexBatchTest, VertexFormatIdsStandForTheirStride) {
    auto* f = new VertexFormat();
    f->AddElement(VERTEX_FLOAT3, VERTEX_USAGE_POSITION, 1);
    f->AddElement(VERTEX_COLOUR, VERTEX_USAGE_COLOUR, 2);
    const int32_t id = VertexFormat_Register(f);
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, id, 3);
    EXPECT_EQ(Batch_VertexCount(), 3);
    Batch_Flush();
    const auto pointers = Recorder().Named("VertexAttribPointer");
    ASSERT_EQ(pointers.size(), 2u);
    EXPECT_EQ(pointers[1].args, (std::vector<double>{1, 4, GL_UNSIGNED_BYTE, 1, 16}));

    // An id nobody registered is reported and drawn with stride 1.
    test_support::CaptureConsole console;
    tagIConsole* saved = MainConsole;
    MainConsole = &console;
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, kVertexFormatIdBit | 0x77, 3);
    MainConsole = saved;
    EXPECT_TRUE(console.Has("Invalid vertex format: 0x1000077\n"));
}

TEST_F(VertexBatchTest, TheBatchTextureIsBoundAtTheFlush) {
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture_, 24, 3);
    EXPECT_EQ(Recorder().Count("TexImage2D"), 0);
    Batch_Flush();
    EXPECT_EQ(Recorder().Count("TexImage2D"), 1);  // uploaded on first use
    EXPECT_EQ(GLTexture_BoundAt(0), texture_);
    EXPECT_TRUE(texture_->OnGPU());
}

// A texture that outlives the device (the overlay's font across passes of
// the restart loop) is uploaded again by the next device.
TEST_F(VertexBatchTest, TexturesAreUploadedAgainAfterTheDeviceRestarts) {
    GLTexture_Bind(0, texture_);
    ASSERT_TRUE(texture_->OnGPU());
    const unsigned before = static_cast<unsigned>(texture_->glName);
    RecordingDevice_Stop();
    EXPECT_FALSE(texture_->OnGPU());
    EXPECT_EQ(Recorder().textures.count(before), 0u);
    RecordingDevice_Start();
    GLTexture_Bind(0, texture_);
    EXPECT_TRUE(texture_->OnGPU());
    EXPECT_EQ(Recorder().Count("TexImage2D"), 1);
}

// Textured triangle lists of quads go out as four corners and an index list
// when the context offers glDrawRangeElements; the triangles the device sees
// are the same, vertex for vertex, and anything that is not all quads is
// drawn as it stands.
class QuadSubmitTest : public VertexBatchTest {
protected:
    void SetUp() override {
        VertexBatchTest::SetUp();
        Recorder().OfferIndexedDraws();
    }
    enum Shape { kSprite, kTile, kNotAQuad };
    // Writes quads whose corners a, b, c, d have x = 10 * quad + corner; the
    // six vertices follow the shape's order. Answers the xs as written.
    std::vector<float> Quads(const std::vector<Shape>& shapes) {
        std::vector<float> xs;
        for (size_t n = 0; n < shapes.size(); ++n) {
            auto* v = static_cast<BatchVertex*>(Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture_, 24, 6));
            static const int kOrder[3][6] = {{0, 1, 2, 2, 3, 0}, {0, 1, 2, 2, 1, 3}, {0, 1, 2, 3, 4, 5}};
            for (int i = 0; i < 6; ++i) {
                const int corner = kOrder[shapes[n]][i];
                const float x = static_cast<float>(10 * n + corner);
                v[i] = BatchVertex(x, 1.0f, 0.0f, 0xFF000000u | static_cast<uint32_t>(corner), 0.25f * corner, 0.5f);
                xs.push_back(x);
            }
        }
        return xs;
    }
};

TEST_F(QuadSubmitTest, QuadsGoOutAsFourCornersWithTheSameTriangles) {
    struct Case {
        const char* what;
        std::vector<Shape> shapes;
        bool indexed;
    } cases[] = {
        {"sprite quads", {kSprite, kSprite, kSprite}, true},
        {"tilemap quads", {kTile, kTile}, true},
        {"both kinds in one draw", {kSprite, kTile, kSprite}, true},
        {"one group of six is no quad", {kSprite, kNotAQuad, kSprite}, false},
    };
    for (const Case& c : cases) {
        Recorder().ClearCalls();
        const std::vector<float> written = Quads(c.shapes);
        Batch_Flush();
        EXPECT_EQ(DrawnX(), written) << c.what;
        const int count = static_cast<int>(written.size());
        if (c.indexed) {
            ASSERT_EQ(Recorder().Count("DrawRangeElements"), 1) << c.what;
            EXPECT_EQ(Recorder().Count("DrawArrays"), 0) << c.what;
            const RecordedCall draw = Recorder().Named("DrawRangeElements")[0];
            const int quads = count / 6;
            EXPECT_EQ(draw.args, (std::vector<double>{GL_TRIANGLES, 0, 4.0 * quads - 1, double(count), GL_UNSIGNED_SHORT}))
                << c.what;
        } else {
            EXPECT_EQ(Recorder().Count("DrawRangeElements"), 0) << c.what;
            ASSERT_EQ(Recorder().Count("DrawArrays"), 1) << c.what;
            EXPECT_EQ(Recorder().Named("DrawArrays")[0].args[2], count) << c.what;
        }
        EXPECT_EQ(Recorder().drawnVertices, static_cast<uint64_t>(count)) << c.what;
    }
    EXPECT_FALSE(Recorder().indexOutOfRange);
}

TEST_F(QuadSubmitTest, OtherListsAndLayoutsAreDrawnAsTheyStand) {
    // Three textured vertices: a triangle, not a quad.
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, texture_, 24, 3);
    Batch_Flush();
    // Six coloured vertices of 16 bytes.
    Batch_AllocVertices(BATCH_TRIANGLE_LIST, nullptr, 16, 6);
    Batch_Flush();
    // Six textured vertices of a strip.
    Batch_AllocVertices(BATCH_TRIANGLE_STRIP, texture_, 24, 6);
    Batch_Flush();
    // Quads kept in a bound array buffer (null vertices) are drawn from it.
    std::vector<BatchVertex> quad(6, BatchVertex(1.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f));
    unsigned buffer = 0;
    g_GL.GenBuffers(1, &buffer);
    g_GL.BindBuffer(GL_ARRAY_BUFFER, buffer);
    g_GL.BufferData(GL_ARRAY_BUFFER, 6 * 24, quad.data(), GL_STATIC_DRAW);
    Batch_Submit(BATCH_TRIANGLE_LIST, 6, nullptr, 24);
    g_GL.BindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_EQ(Recorder().Count("DrawRangeElements"), 0);
    EXPECT_EQ(Recorder().Count("DrawArrays"), 4);
    EXPECT_EQ(Recorder().lastPositions.size(), 6u);
}

// A long run of quads goes out in draws of 1024 quads, each with its
// attributes pointing at its own first corner, and every 6144 vertices sent
// the commands are flushed so that the renderer can start on them.
TEST_F(QuadSubmitTest, LargeBatchesGoOutInRunsOf1024QuadsWithFlushesBetween) {
    Batch_Reset();
    const int quads = 3 * 1024 + 2;
    std::vector<BatchVertex> vertices;
    std::vector<float> written;
    for (int n = 0; n < quads; ++n) {
        for (int corner : {0, 1, 2, 2, 3, 0}) {
            const float x = static_cast<float>(4 * n + corner);
            vertices.emplace_back(x, 0.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f);
            written.push_back(x);
        }
    }
    Batch_Submit(BATCH_TRIANGLE_LIST, quads * 6, vertices.data(), 24);
    const auto draws = Recorder().Named("DrawRangeElements");
    ASSERT_EQ(draws.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(draws[i].args[3], 1024 * 6);
    EXPECT_EQ(draws[3].args, (std::vector<double>{GL_TRIANGLES, 0, 7, 12, GL_UNSIGNED_SHORT}));
    // The last run's triangles are the last two quads.
    EXPECT_EQ(DrawnX(), std::vector<float>(written.end() - 12, written.end()));
    EXPECT_EQ(Recorder().drawnVertices, written.size());
    EXPECT_FALSE(Recorder().indexOutOfRange);
    // A flush after each full run, none after the short one.
    std::vector<std::string> order;
    for (const std::string& name : Recorder().Names())
        if (name == "DrawRangeElements" || name == "Flush") order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"DrawRangeElements", "Flush", "DrawRangeElements", "Flush",
                                               "DrawRangeElements", "Flush", "DrawRangeElements"}));
}

// Small draws add up to a flush too; the count starts again each frame.
TEST_F(QuadSubmitTest, SmallDrawsAddUpToAFlushWithinAFrame) {
    Batch_Reset();
    std::vector<BatchVertex> triangle(3, BatchVertex(1.0f, 2.0f, 0.0f, 0xFFFFFFFFu, 0.0f, 0.0f));
    for (int i = 0; i < 2047; ++i) Batch_Submit(BATCH_TRIANGLE_LIST, 3, triangle.data(), 24);
    EXPECT_EQ(Recorder().Count("Flush"), 0);
    Batch_Submit(BATCH_TRIANGLE_LIST, 3, triangle.data(), 24);
    EXPECT_EQ(Recorder().Count("Flush"), 1);
    for (int i = 0; i < 2047; ++i) Batch_Submit(BATCH_TRIANGLE_LIST, 3, triangle.data(), 24);
    Batch_Reset();  // the frame ends
    Batch_Submit(BATCH_TRIANGLE_LIST, 3, triangle.data(), 24);
    EXPECT_EQ(Recorder().Count("Flush"), 1);
}

}  // namespace

}  // namespace gfx_vertex_batch_test
