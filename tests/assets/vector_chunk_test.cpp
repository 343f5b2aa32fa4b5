// A vector sprite in a SPRT entry: the entry's texture-page entries, its
// shape data read into the sprite, and the frames drawn through the sprite
// draw; an entry whose shape data does not fit its chunk is refused.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/assets/vector_sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "tests/assets/byte_image.h"
#include "tests/assets/vector_data_writer.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace assets_vector_chunk_test {

namespace {

struct VectorFile {
    ByteImage img;
    size_t sprtAt = 0;
};

// One vector entry of data version 8 with one texture-page entry; `cut`
// bytes of its shape data left out.
VectorFile Build(size_t cut) {
    VectorFile f;
    f.img.bytes.reserve(4096);
    f.img.Chunk("FORM");
    ByteImage& img = f.img;
    const size_t data = img.Chunk("DATA");
    const size_t name = img.Text("spr_shape");
    img.Align(4);
    const size_t page = img.PageEntry(0, 0, 8, 8, 0);
    img.Align(4);
    img.CloseChunk(data);
    const size_t sprt = img.Chunk("SPRT");
    f.sprtAt = img.Pos();
    img.U32(1);
    const size_t offset = img.U32(0);
    const size_t entry = img.U32(static_cast<uint32_t>(name));
    for (int32_t v : {1, 1, 0, 0, 0, 0}) img.I32(v);
    for (uint32_t v : {1u, 0u, 1u}) img.U32(v);
    img.I32(0);
    img.I32(0);  // not precise
    img.I32(3);
    img.I32(4);
    img.I32(-1);
    img.U32(1);  // entry version
    img.U32(1);  // vector
    img.U32(8);  // vector data version
    img.U32(1);
    img.U32(static_cast<uint32_t>(page));
    vector_test::ShapeSpec spec;
    spec.formatVersion = 8;
    spec.gradient = true;
    spec.frames = 2;
    const std::vector<uint8_t> shape = vector_test::ShapeData(spec);
    for (size_t i = 0; i + cut < shape.size(); ++i) img.bytes.push_back(shape[i]);
    img.CloseChunk(sprt);
    img.Set32(offset, static_cast<uint32_t>(entry));
    img.Load();
    return f;
}

class VectorChunkTest : public EngineTest {
protected:
    void SetUp() override { EngineTest::SetUp(); RecordingDevice_Start(640, 480); }
    void TearDown() override {
        EngineTest::TearDown();
        RecordingDevice_Stop();
    }
    static bool Load(const VectorFile& f) {
        return Sprite_Load(f.img.At(f.sprtAt), static_cast<uint32_t>(f.img.bytes.size() - f.sprtAt), f.img.bytes.data());
    }
};

TEST_F(VectorChunkTest, EntryLoadsItsShapesAndDraws) {
    const VectorFile f = Build(0);
    ASSERT_TRUE(Load(f));
    const CSprite* s = Sprite_Get(0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Kind(), SpriteKind::Vector);
    EXPECT_EQ(s->frameCount, 2);
    EXPECT_EQ(s->width, 64);
    EXPECT_EQ(s->height, 32);
    // Not precise: the entry keeps its own box and origin.
    EXPECT_EQ(s->xOrigin, 3);
    EXPECT_EQ(s->yOrigin, 4);
    ASSERT_EQ(s->frames.size(), 1u);
    ASSERT_NE(s->vectorData, nullptr);
    const VectorFill& gradient = s->vectorData->items[0].subShapes[0].fills[1];
    EXPECT_EQ(gradient.entryIndex, -1);
    EXPECT_GE(gradient.texture, 0);

    Graphics_SetVisibleBounds(0, 0, 640, 480, 0);
    Batch_Flush();
    Recorder().ClearCalls();
    SpriteDraw(s, 0xFFFFFF, 1, 100, 100, 1, 1, 0, 1);
    Batch_Flush();
    int drawn = 0;
    for (const RecordedCall& c : Recorder().Named("DrawArrays")) drawn += static_cast<int>(c.args[2]);
    // The gradient-filled square (6) and its line (3).
    EXPECT_EQ(drawn, 9);
}

TEST_F(VectorChunkTest, ShapeDataCutShortIsRefused) {
    for (size_t cut : {4u, 100u, 400u}) {
        const VectorFile f = Build(cut);
        EXPECT_FALSE(Load(f)) << cut;
        Sprite_FreeAll();
        GameFile_ReleaseImage();
    }
}

}  // namespace

}  // namespace assets_vector_chunk_test
