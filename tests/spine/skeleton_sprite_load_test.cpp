// Skeleton sprites made from game data blocks (both formats, scrambled
// texts, page textures bound in order) and from ".json" files with their
// atlas and page images; bad input leaves a sprite that is not loaded.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/foundation/file_locations.h"
#include "engine/gfx/texture_page.h"
#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/skeleton_data.h"
#include "engine/spine/skeleton_sprite.h"
#include "tests/foundation/temp_home_fixture.h"
#include "tests/spine/skeleton_sprite_fixture.h"

namespace spine_skeleton_sprite_load_test {

namespace {

using spine_test_support::Format1Block;
using spine_test_support::Format2Block;
using spine_test_support::HeroAtlas;
using spine_test_support::kHeroJson;
using spine_test_support::PageText;
using spine_test_support::Png;
using spine_test_support::RegionText;

class SkeletonSpriteLoad : public spine_test_support::SkeletonSpriteTest {};

// Scrambling zeros leaves the key bytes themselves, so the first three bytes show the key stream:
// each key is the previous one times one more than itself, cut to eight bits by the cast.
TEST_F(SkeletonSpriteLoad, ScramblingKeysFollowTheSeedAndUnscramblingUndoesIt) {
    uint8_t text[3] = {0, 0, 0};
    SkeletonText_Scramble(text, 3);
    const uint8_t k0 = kSkeletonTextSeed;
    const uint8_t k1 = static_cast<uint8_t>(k0 * (k0 + 1));
    const uint8_t k2 = static_cast<uint8_t>(k1 * (k1 + 1));
    EXPECT_EQ(text[0], k0);
    EXPECT_EQ(text[1], k1);
    EXPECT_EQ(text[2], k2);
    std::string json = kHeroJson;
    SkeletonText_Scramble(reinterpret_cast<uint8_t*>(json.data()), static_cast<uint32_t>(json.size()));
    // The whole JSON text must change under scrambling, and unscrambling must give it back byte
    // for byte.
    EXPECT_NE(json, kHeroJson);
    SkeletonText_Unscramble(reinterpret_cast<uint8_t*>(json.data()), static_cast<uint32_t>(json.size()));
    EXPECT_EQ(json, kHeroJson);
}

TEST_F(SkeletonSpriteLoad, AFormat1BlockLoadsWithItsPageAndLeavesTheBlockUntouched) {
    // LoadHero keeps the block in block_ and passes the data past the 24-byte header, the six
    // 32-bit values Format1Block writes.
    CSkeletonSprite* hero = LoadHero();
    // The copy is taken after loading, so the check below shows the load did not unscramble the
    // texts in place.
    const std::vector<uint8_t> before = block_;
    ASSERT_TRUE(SkeletonSprite_IsLoaded(hero)) << SkeletonSprite_LastError();
    EXPECT_EQ(hero->skeletonData->slotsCount, 4);
    EXPECT_EQ(hero->skeletonData->animationsCount, 2);
    EXPECT_FALSE(hero->GetPremultipliedAlpha());
    // No clipper is made: the "clip" slot has no attachment.
    EXPECT_EQ(hero->clipper, nullptr);
    ASSERT_EQ(hero->GetPageCount(), 1);
    const int32_t page = hero->GetPageTexture(0);
    EXPECT_TRUE(TexturePage_Exists(page));
    EXPECT_EQ(hero->atlas->pages->width, 16);
    // The texts stay scrambled in the block: loading it again works too.
    EXPECT_EQ(block_, before);
    CSkeletonSprite* again = LoadHero();
    EXPECT_TRUE(SkeletonSprite_IsLoaded(again));
    SkeletonSprite_Free(again);
    SkeletonSprite_Free(hero);
    // Freeing the sprite also deletes its page texture.
    EXPECT_FALSE(TexturePage_Exists(page));
}

TEST_F(SkeletonSpriteLoad, Format2TexturesBindInPageOrderAndTheLastIsShared) {
    // Three atlas pages but only two images in the block.
    const std::string atlas = PageText("p0.png") + RegionText("square", 0) + "\n" + PageText("p1.png") +
                              RegionText("tri", 0) + "\n" + PageText("p2.png") + RegionText("spare", 0);
    // The images are 2 x 2 and 4 x 4, so page widths can only come from the record headers (16 and
    // 32), not from the PNGs.
    const std::vector<uint8_t> block = Format2Block(kHeroJson, atlas, {Png(2, 2), Png(4, 4)});
    CSprite sprite;
    sprite.name = "spr_hero";
    SkeletonSprite_LoadBlock(&sprite, block.data(), block.size());
    ASSERT_TRUE(sprite.skeletonData) << SkeletonSprite_LastError();
    const CSkeletonSprite* hero = sprite.skeletonData.get();
    ASSERT_EQ(hero->GetPageCount(), 3);
    const int32_t t0 = hero->GetPageTexture(0), t1 = hero->GetPageTexture(1), t2 = hero->GetPageTexture(2);
    // The records say 16 and 32 pixels wide: page 2 is made from the second too.
    ASSERT_TRUE(TexturePage_Exists(t0) && TexturePage_Exists(t1) && TexturePage_Exists(t2));
    std::vector<int32_t> widths;
    for (const AtlasPage* p = hero->atlas->pages; p; p = p->next) widths.push_back(p->width);
    // Page 2 has no record of its own and takes the last one, so it is 32 wide like page 1.
    EXPECT_EQ(widths, (std::vector<int32_t>{16, 32, 32}));
    // Page 2 still gets its own texture, distinct from page 1's.
    EXPECT_NE(t1, t2);
    // Out of range: page 0's texture.
    EXPECT_EQ(hero->GetPageTexture(5), t0);
    EXPECT_EQ(hero->GetPageTexture(-3), t0);
    // Clearing the sprite frees the skeleton and all three textures with it.
    sprite.Clear();
    EXPECT_FALSE(TexturePage_Exists(t0));
    EXPECT_FALSE(TexturePage_Exists(t1));
    EXPECT_FALSE(TexturePage_Exists(t2));
}

TEST_F(SkeletonSpriteLoad, BadTextsGiveASpriteThatIsNotLoaded) {
    const std::string json = kHeroJson;
    const struct Case {
        const char* what;
        std::string json, atlas;
        const char* error;  // part of the last error text
    } cases[] = {
        {"JSON cut before its closing brace", json.substr(0, json.size() - 1), HeroAtlas(), "Invalid skeleton JSON"},
        {"not JSON at all", "hello", HeroAtlas(), "Invalid skeleton JSON"},
        {"an attachment of an unknown type",
         R"({"bones":[{"name":"root"}],"slots":[{"name":"s","bone":"root"}],"skins":{"default":{"s":{"a":{"type":"blob"}}}}})",
         HeroAtlas(), "Unknown attachment type"},
        {"a region the atlas lacks", kHeroJson, PageText("hero.png") + RegionText("square", 0),
         "Region not found: tri"},
        {"an empty atlas", kHeroJson, "", "Region not found: square"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> block = Format1Block(c.json, c.atlas, Png(16, 16));
        // The image length is what is left of the block after the 24-byte header and both texts.
        CSkeletonSprite* hero = SkeletonSprite_CreateFromData(
            block.data() + 24, static_cast<uint32_t>(c.json.size()), static_cast<uint32_t>(c.atlas.size()),
            static_cast<uint32_t>(block.size() - 24 - c.json.size() - c.atlas.size()), 16, 16);
        EXPECT_FALSE(SkeletonSprite_IsLoaded(hero));
        // A failed load still returns a sprite, with no skeleton data and the reason in the last
        // error.
        EXPECT_EQ(SkeletonSprite_GetSkeletonData(hero), nullptr);
        EXPECT_NE(std::string(SkeletonSprite_LastError()).find(c.error), std::string::npos)
            << SkeletonSprite_LastError();
        // Freeing a sprite that failed to load must also work.
        SkeletonSprite_Free(hero);
    }
}

// Skeleton files in the save area of a temporary HOME.
class SkeletonSpriteFiles : public TempHomeFixture {
protected:
    SkeletonSpriteFiles() : TempHomeFixture("spine_sprite_files", "spinesprite") {}
    void SetUp() override {
        TempHomeFixture::SetUp();
        // This fixture does not derive from SpineAreaTest, so it resets the areas itself, before
        // the device starts and again after it stops.
        spine_test_support::SpineAreaTest::ResetAreas();
        RecordingDevice_Start(64, 64);
    }
    void TearDown() override {
        RecordingDevice_Stop();
        spine_test_support::SpineAreaTest::ResetAreas();
        TempHomeFixture::TearDown();
    }
    // Writes into the save area of the temporary HOME; a failed write fails the test with the file
    // name.
    static void Write(const std::string& name, const std::string& bytes) {
        ASSERT_TRUE(LoadSave_WriteSaveFile(name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()))) << name;
    }
};

TEST_F(SkeletonSpriteFiles, AJsonPathLoadsTheAtlasAndPagesBesideIt) {
    // The folder keeps its dots; the name ends at the last one.
    Write("a.b/hero.json", kHeroJson);
    Write("a.b/hero.atlas", HeroAtlas());
    Write("a.b/hero.png", Png(16, 16));
    // The atlas is found by swapping the extension after the last dot, "a.b/hero.json" to
    // "a.b/hero.atlas", and the page "hero.png" is read from the same folder.
    CSkeletonSprite* hero = SkeletonSprite_CreateFromFile("a.b/hero.json");
    ASSERT_TRUE(SkeletonSprite_IsLoaded(hero)) << SkeletonSprite_LastError();
    ASSERT_EQ(hero->GetPageCount(), 1);
    EXPECT_EQ(hero->atlas->pages->width, 16);
    EXPECT_TRUE(TexturePage_Exists(hero->GetPageTexture(0)));
    SkeletonSprite_Free(hero);

    // Through the sprite loader: kept as a skeleton sprite.
    CSprite sprite;
    EXPECT_TRUE(SkeletonSprite_LoadFile(&sprite, "a.b/hero.json"));
    EXPECT_EQ(sprite.Kind(), SpriteKind::Skeleton);
    // A skeleton sprite reports 2147483647 frames, the largest int32_t.
    EXPECT_EQ(sprite.frameCount, 2147483647);
    sprite.Clear();
}

TEST_F(SkeletonSpriteFiles, MissingFilesAndPagesAreHandled) {
    Write("lone/hero.json", kHeroJson);
    Write("noskel/hero.atlas", HeroAtlas());
    CSprite sprite;
    // No atlas beside the JSON, no JSON beside the atlas: nothing kept.
    EXPECT_FALSE(SkeletonSprite_LoadFile(&sprite, "lone/hero.json"));
    // Only the atlas exists in "noskel".
    EXPECT_FALSE(SkeletonSprite_LoadFile(&sprite, "noskel/hero.json"));
    // Both failures leave the sprite a bitmap with no skeleton data.
    EXPECT_EQ(sprite.Kind(), SpriteKind::Bitmap);
    EXPECT_EQ(sprite.skeletonData, nullptr);

    // A page image that is missing: the page keeps no texture, the skeleton loads.
    Write("nopage/hero.json", kHeroJson);
    Write("nopage/hero.atlas", HeroAtlas());
    CSkeletonSprite* hero = SkeletonSprite_CreateFromFile("nopage/hero.json");
    EXPECT_TRUE(SkeletonSprite_IsLoaded(hero));
    // With no image the page's texture is 0, yet the skeleton counts as loaded.
    EXPECT_EQ(hero->GetPageTexture(0), 0);
    SkeletonSprite_Free(hero);
}

}  // namespace

}  // namespace spine_skeleton_sprite_load_test
