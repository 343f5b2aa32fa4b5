// The game art as gamepack packs it: sprites and backgrounds from the PNG
// sources of gamedata/, read back by the engine's chunk readers, and the
// shelf packer's placements.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/background.h"
#include "engine/assets/resources.h"
#include "engine/assets/sprite.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/gfx/texture_page_entry.h"
#include "tools/gamepack/game_pack.h"
#include "tools/gamepack/game_writer.h"
#include "tools/gamepack/texture_packer.h"

using namespace gamepack;

namespace {

std::string SourceDir() { return RUNNER_SOURCE_DIR; }

struct Chunk {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

Chunk FindChunk(const std::vector<uint8_t>& file, const char* id) {
    for (size_t at = 8; at + 8 <= file.size();) {
        const uint32_t n = GameFile_U32(file.data() + at + 4);
        if (std::string(reinterpret_cast<const char*>(file.data() + at), 4) == id) return {file.data() + at + 8, n};
        at += 8 + n;
    }
    return {};
}

class SpritePackTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(BuildGameFromSources(SourceDir() + "/gamedata", &game_, &error, nullptr)) << error;
        file_ = WriteGame(game_);
        GameFile_SetImage(file_.data(), static_cast<uint32_t>(file_.size()));
        g_HeaderState.format2 = game_.header.majorVersion > 1;
        const Chunk sprt = FindChunk(file_, "SPRT"), bgnd = FindChunk(file_, "BGND");
        ASSERT_NE(sprt.data, nullptr);
        ASSERT_NE(bgnd.data, nullptr);
        ASSERT_TRUE(Sprite_Load(sprt.data, sprt.length, file_.data()));
        ASSERT_TRUE(Background_Load(bgnd.data, bgnd.length, file_.data()));
    }
    void TearDown() override {
        Sprite_FreeAll();
        Background_Free();
        GameFile_ReleaseImage();
        g_HeaderState.format2 = false;
    }
    // The source PNG of a sprite, read as gamepack reads it.
    static RgbaImage Source(const std::string& file) {
        RgbaImage img;
        std::string error;
        EXPECT_TRUE(ReadPng(SourceDir() + "/gamedata/" + file, &img, &error)) << error;
        return img;
    }

    GameDescription game_;
    std::vector<uint8_t> file_;
};

TEST_F(SpritePackTest, SpritesLoadWithTheirNamesFramesOriginsAndBoxes) {
    struct Case {
        const char* name;
        int32_t frames, width, height, xo, yo;
        bool precise;
    };
    const Case cases[] = {
        {"spr_cell", 1, 32, 32, 0, 0, false},
        {"spr_dot", 1, 16, 16, 8, 8, true},
        {"spr_stripes", 2, 16, 16, 8, 8, false},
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
        ASSERT_EQ(s->frames.size(), static_cast<size_t>(c.frames)) << c.name;
        for (const TexturePageEntry* e : s->frames) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->x % 4, 0) << c.name;
            EXPECT_EQ(e->y % 4, 0) << c.name;
            EXPECT_EQ(e->cropWidth, c.width) << "no trimming";
            EXPECT_EQ(e->fullHeight, c.height);
        }
    }
    // The disc's automatic box is its opaque pixels, inside the frame.
    const CSprite* dot = Sprite_Get(Sprite_Find("spr_dot"));
    EXPECT_GT(dot->bboxLeft, 0);
    EXPECT_LT(dot->bboxRight, 15);
    EXPECT_EQ(dot->bboxLeft, 15 - dot->bboxRight) << "a centred disc";
}

TEST_F(SpritePackTest, PreciseMasksAreTheSourceAlpha) {
    const CSprite* dot = Sprite_Get(Sprite_Find("spr_dot"));
    dot->UnpackFileMasks();
    ASSERT_EQ(dot->masks.size(), 1u);
    const RgbaImage src = Source("sprites/spr_dot.png");
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            ASSERT_EQ(dot->masks[0][static_cast<size_t>(y * 16 + x)] != 0, (src.Pixel(x, y) >> 24) != 0)
                << x << "," << y;
    EXPECT_EQ(Sprite_Get(Sprite_Find("spr_cell"))->fileMaskCount, 0) << "rectangle sprites carry no masks";
}

TEST_F(SpritePackTest, PagesHoldEachImageWhereItsEntrySays) {
    // Decode every page and compare each entry's rectangle with its source.
    std::vector<RgbaImage> pages;
    for (const TextureDesc& t : game_.textures.textures) {
        RgbaImage p;
        std::string error;
        ASSERT_TRUE(DecodePng(t.image, &p, &error)) << error;
        pages.push_back(p);
    }
    const RgbaImage strip = Source("sprites/spr_stripes.png");
    const CSprite* s = Sprite_Get(Sprite_Find("spr_stripes"));
    for (int32_t f = 0; f < 2; ++f) {
        const int32_t index = game_.sprites[static_cast<size_t>(Sprite_Find("spr_stripes"))].frames[static_cast<size_t>(f)];
        const TexturePageEntryDesc& e = game_.textures.entries[static_cast<size_t>(index)];
        EXPECT_EQ(s->frames[static_cast<size_t>(f)]->x, e.x);
        const RgbaImage& page = pages[static_cast<size_t>(e.page)];
        for (int32_t y = 0; y < 16; ++y)
            for (int32_t x = 0; x < 16; ++x)
                ASSERT_EQ(page.Pixel(e.x + x, e.y + y), strip.Pixel(f * 16 + x, y)) << "frame " << f;
    }
}

TEST_F(SpritePackTest, TheCheckerIsATilesetOfFourTiles) {
    const int32_t index = Background_Find("bg_checker");
    ASSERT_GE(index, 0);
    const CBackground* b = Background_Get(index);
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
            const bool apart = a.page != b.page || a.x + a.width <= b.x || b.x + b.width <= a.x ||
                               a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    RgbaImage huge;
    huge.width = 200;
    huge.height = 4;
    huge.pixels.assign(200u * 4u * 4u, 0);
    TextureSetDesc none;
    EXPECT_TRUE(PackImages({huge}, 128, &none).empty()) << "larger than a page";
}

}  // namespace
