// The art as gamepack packs it: sprites and tilesets from PNG and recipe
// sources, read back by the engine's chunk readers, and the shelf packer's
// placements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/texture_page_entry.h"
#include "tests/engine_fixture.h"
#include "tests/gamepack/pack_fixture.h"
#include "tools/gamepack/game_writer.h"
#include "tools/gamepack/texture_packer.h"

namespace gamepack_sprite_pack_test {

using namespace gamepack;

namespace {

// Points at a chunk's payload inside the file buffer, with the payload length. The default, a null
// data pointer, means the chunk was not found.
struct Chunk {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// Skips the first 8 bytes, then walks records made of a 4-byte id, a 4-byte length and that many
// payload bytes. It returns the first record whose id matches. The loop stops once fewer than 8
// bytes remain, so a missing id yields the null Chunk.
Chunk FindChunk(const std::vector<uint8_t>& file, const char* id) {
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t n = GameFile_U32(file.data() + at + 4);
        if (std::string(reinterpret_cast<const char*>(file.data() + at), 4) == id) return {file.data() + at + 8, n};
        at += 8 + n;
    }
    return {};
}

// A disc (precise, from a PNG), a recipe animation and a tileset, packed
// from the test game's sources and read back by the engine.
RgbaImage Disc() {
    // A 16x16 image, fully transparent except for an opaque disc.
    RgbaImage img;
    img.width = img.height = 16;
    img.pixels.assign(16 * 16 * 4, 0);
    // The disc covers pixels whose centres lie within radius 6 of (7.5, 7.5). |x - 7.5| < 6 holds
    // for x from 2 to 13, which is the bounding box the sprite tests expect. Green varies with x
    // so that each column is distinct.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            if ((x - 7.5) * (x - 7.5) + (y - 7.5) * (y - 7.5) < 36.0) {
                uint8_t* p = &img.pixels[static_cast<size_t>(y * 16 + x) * 4];
                p[0] = 200;
                p[1] = static_cast<uint8_t>(x * 10);
                p[3] = 255;
            }
    return img;
}

class SpritePackTest : public EngineTest {
protected:
    // Packs the fixture game with a PNG sprite and a checker tileset, serializes it, hands the
    // bytes to the engine, and loads the SPRT and BGND chunks so each test can query the engine's
    // sprites and backgrounds.
    void SetUp() override {
        EngineTest::SetUp();
        const std::vector<uint8_t> png = EncodePng(Disc());
        src_.Write("sprites/dot.png", std::string(png.begin(), png.end()));
        src_.Write("sprites/spr_box.json",
                   R"({"width": 16, "height": 16, "origin": "centre", "mask": "precise", "art": {"png": "dot.png"}})");
        src_.Write("tilesets.json", R"({"ts_check": {"tile_width": 32, "tile_height": 32, "columns": 2, "count": 4,
            "art": {"shapes": [{"shape": "checker", "cell": 32, "colours": ["#FFFFFF", "#000000"]}]}}})");
        src::PackedGame packed;
        std::string error;
        ASSERT_TRUE(src_.Pack(&packed, &error)) << error;
        game_ = std::move(packed.game);
        file_ = WriteGame(game_);
        // The loaders get file_.data() as the image base. file_ is a member, so the bytes outlive
        // SetUp for every test body.
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        // format2 is engine state that outlives the fixture. TearDown resets it so later tests do
        // not inherit it.
        Header_StateForLoad().format2 = game_.header.majorVersion > 1;
        const Chunk sprt = FindChunk(file_, "SPRT"), bgnd = FindChunk(file_, "BGND");
        ASSERT_NE(sprt.data, nullptr);
        ASSERT_NE(bgnd.data, nullptr);
        ASSERT_TRUE(Sprite_Load(sprt.data, sprt.length, file_.data()));
        ASSERT_TRUE(Background_Load(bgnd.data, bgnd.length, file_.data()));
    }
    void TearDown() override {
        EngineTest::TearDown();
        Header_StateForLoad().format2 = false;
    }

    gamepack_test::SourceDir src_;
    GameDescription game_;
    std::vector<uint8_t> file_;
};

TEST_F(SpritePackTest, SpritesLoadWithTheirNamesFramesOriginsAndBoxes) {
    struct Case {
        const char* name;
        int32_t frames, width, height, xo, yo;
        bool precise;
        int32_t left, top, right, bottom;
    };
    // spr_box takes origin "centre" as (8, 8) on a 16x16 image, and its box is the disc's opaque
    // span, 2..13. spr_anim's box is the union of its frames, which reaches x 7 on the widest
    // frame.
    const Case cases[] = {
        {"spr_box", 1, 16, 16, 8, 8, true, 2, 2, 13, 13},  // the disc's opaque pixels
        {"spr_anim", 3, 8, 4, 0, 0, false, 0, 0, 7, 3},    // the union of three frames of widths 2, 4 and 8
    };
    for (const Case& c : cases) {
        const int32_t index = Sprite_Find(c.name);
        ASSERT_GE(index, 0) << c.name;
        const CSprite* s = Sprite_Get(index);
        EXPECT_EQ(s->frameCount, c.frames) << c.name;
        EXPECT_EQ(s->width, c.width) << c.name;
        EXPECT_EQ(s->height, c.height) << c.name;
        EXPECT_EQ(s->xOrigin, c.xo) << c.name;
        EXPECT_EQ(s->yOrigin, c.yo) << c.name;
        EXPECT_EQ(s->precise, c.precise) << c.name;
        EXPECT_EQ(s->bboxLeft, c.left) << c.name;
        EXPECT_EQ(s->bboxTop, c.top) << c.name;
        EXPECT_EQ(s->bboxRight, c.right) << c.name;
        EXPECT_EQ(s->bboxBottom, c.bottom) << c.name;
        ASSERT_EQ(s->frames.size(), static_cast<size_t>(c.frames)) << c.name;
        // Every frame sits at a position aligned to 4 pixels. Its crop width equals the sprite
        // width, so no transparent border was trimmed.
        for (const TexturePageEntry* e : s->frames) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->x % 4, 0) << c.name;
            EXPECT_EQ(e->y % 4, 0) << c.name;
            EXPECT_EQ(e->cropWidth, c.width) << "no trimming";
            EXPECT_EQ(e->fullHeight, c.height);
        }
    }
}

TEST_F(SpritePackTest, PreciseMasksAreTheSourceAlphaAndShapeMasksFillTheBox) {
    // Masks are unpacked on demand. The precise mask must be nonzero exactly where the source
    // pixel's alpha, the top byte of Pixel, is nonzero.
    const CSprite* dot = Sprite_Get(Sprite_Find("spr_box"));
    dot->UnpackFileMasks();
    ASSERT_EQ(dot->masks.size(), 1u);
    const RgbaImage src = Disc();
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(dot->masks[0][static_cast<size_t>(y * 16 + x)] != 0, (src.Pixel(x, y) >> 24) != 0)
                << x << "," << y;
    EXPECT_EQ(Sprite_Get(Sprite_Find("spr_anim"))->fileMaskCount, 0) << "rectangle sprites carry no masks";

    // An ellipse mask over a manual box, as the engine fills its own.
    src_.Write("sprites/spr_anim.json", R"({"width": 9, "height": 5, "frames": 3, "mask": "ellipse",
        "bbox": [0, 0, 8, 4], "art": {"shapes": []}})");
    src::PackedGame packed;
    std::string error;
    ASSERT_TRUE(src_.Pack(&packed, &error)) << error;
    const SpriteDesc& e = packed.game.sprites[1];
    EXPECT_EQ(e.bboxMode, 2);
    EXPECT_EQ(e.collisionKind, 1);
    ASSERT_EQ(e.masks.size(), 1u);
    std::string rows;
    for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 9; ++x) rows += e.masks[0][static_cast<size_t>(y * 9 + x)] ? '#' : '.';
        rows += '\n';
    }
    EXPECT_EQ(rows, "..#####..\n#########\n#########\n#########\n..#####..\n");
}

// Decodes every page and checks the disc pixel for pixel at its entry's rectangle. Each anim
// frame's first row is opaque for x below 2 << f, which is 2, 4 and 8 pixels, matching the frame
// widths.
TEST_F(SpritePackTest, PagesHoldEachImageWhereItsEntrySaysWithAGutter) {
    // Decode every page and compare each entry's rectangle with its source.
    std::vector<RgbaImage> pages;
    for (const TextureDesc& t : game_.textures.textures) {
        RgbaImage p;
        std::string error;
        ASSERT_TRUE(DecodePng(t.image, &p, &error)) << error;
        pages.push_back(p);
    }
    const RgbaImage disc = Disc();
    const TexturePageEntryDesc& d = game_.textures.entries[static_cast<size_t>(game_.sprites[0].frames[0])];
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(pages[static_cast<size_t>(d.page)].Pixel(d.x + x, d.y + y), disc.Pixel(x, y));
    const CSprite* anim = Sprite_Get(Sprite_Find("spr_anim"));
    for (int32_t f = 0; f < 3; ++f) {
        const int32_t index = game_.sprites[1].frames[static_cast<size_t>(f)];
        const TexturePageEntryDesc& e = game_.textures.entries[static_cast<size_t>(index)];
        // The engine's loaded frame position must agree with the packer's entry.
        EXPECT_EQ(anim->frames[static_cast<size_t>(f)]->x, e.x);
        const RgbaImage& page = pages[static_cast<size_t>(e.page)];
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ((page.Pixel(e.x + x, e.y) >> 24) != 0, x < (2 << f)) << "frame " << f << " x " << x;
    }
    // No two entries on a page touch.
    const auto& entries = game_.textures.entries;
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const TexturePageEntryDesc &a = entries[i], &b = entries[j];
            // The strict < means rectangles whose edges meet count as touching. Entries must be at
            // least one pixel apart, which is the gutter.
            const bool apart = a.page != b.page || a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y ||
                               b.y + b.height < a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
}

TEST_F(SpritePackTest, TheCheckerIsATilesetOfFourTiles) {
    const int32_t index = Background_Find("ts_check");
    ASSERT_GE(index, 0);
    const CBackground* b = Background_Get(index);
    // Two 32-pixel columns and four tiles make a 64x64 image of two rows.
    EXPECT_EQ(b->GetWidth(), 64);
    EXPECT_EQ(b->GetHeight(), 64);
    EXPECT_EQ(b->tileWidth, 32);
    EXPECT_EQ(b->tileHeight, 32);
    EXPECT_EQ(b->tileColumns, 2);
    EXPECT_EQ(b->tileCount, 4);
    EXPECT_EQ(b->framesPerTile, 1);
    ASSERT_NE(b->tileIds, nullptr);
    EXPECT_EQ(GameFile_U32(reinterpret_cast<const uint8_t*>(b->tileIds) + 12), 3u);
}

// Eight images whose heights are 70 minus their widths, packed into 128-pixel pages. Each must sit
// at a 4-aligned position, fit inside the page width, and keep its width.
TEST(TexturePacker, ImagesNeverOverlapAndStayOnTheirPage) {
    std::vector<RgbaImage> images;
    for (int32_t w : {30, 7, 64, 13, 1, 50, 50, 50}) {
        RgbaImage img;
        img.width = w;
        img.height = 70 - w;
        img.pixels.assign(static_cast<size_t>(img.width * img.height) * 4, 0xFF);
        images.push_back(img);
    }
    TextureSetDesc set;
    const std::vector<int32_t> entries = PackImages(images, 128, &set);
    ASSERT_EQ(entries.size(), images.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const TexturePageEntryDesc& a = set.entries[static_cast<size_t>(entries[i])];
        EXPECT_EQ(a.x % 4, 0);
        EXPECT_EQ(a.y % 4, 0);
        EXPECT_LE(a.x + a.width, 128);
        EXPECT_EQ(a.width, images[i].width);
        for (size_t j = i + 1; j < entries.size(); ++j) {
            const TexturePageEntryDesc& b = set.entries[static_cast<size_t>(entries[j])];
            // Without a gutter, <= lets rectangles share an edge but never overlap.
            const bool apart = a.page != b.page || a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    // With a gutter, neighbours keep at least that many pixels apart.
    TextureSetDesc spaced;
    // With a gutter of 1, the test switches to strict < so that a shared edge fails.
    const std::vector<int32_t> withGutter = PackImages(images, 128, &spaced, 1);
    ASSERT_EQ(withGutter.size(), images.size());
    for (size_t i = 0; i < withGutter.size(); ++i)
        for (size_t j = i + 1; j < withGutter.size(); ++j) {
            const TexturePageEntryDesc& a = spaced.entries[static_cast<size_t>(withGutter[i])];
            const TexturePageEntryDesc& b = spaced.entries[static_cast<size_t>(withGutter[j])];
            const bool apart = a.page != b.page || a.x + a.width < b.x || b.x + b.width < a.x || a.y + a.height < b.y ||
                               b.y + b.height < a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    // At 200 pixels wide the image cannot fit a 128-pixel page, so PackImages returns no entries
    // at all.
    RgbaImage huge;
    huge.width = 200;
    huge.height = 4;
    huge.pixels.assign(200u * 4u * 4u, 0);
    TextureSetDesc none;
    EXPECT_TRUE(PackImages({huge}, 128, &none).empty()) << "larger than a page";
}

}  // namespace

}  // namespace gamepack_sprite_pack_test
