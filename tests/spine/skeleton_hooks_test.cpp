/*
 * Tests the hooks that give Spine atlas pages their textures. Images queued before a read are
 * bound to pages in order, and any page past the end of the queue decodes the last queued image
 * again. With no queue, each page's image is read from the save area first and then from the
 * bundle. Each test reads an atlas with Atlas_Create or Atlas_CreateFromFile, then checks the page
 * sizes and the texture ids held in each page's renderer object. SkeletonHook_FreeTextures is set
 * only around a dispose, and it decides whether the page textures are freed with the atlas.
 */
#include "engine/spine/runtime_io/skeleton_hooks.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/image_codecs.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/spine/runtime/atlas.h"
#include "engine/spine/runtime/extension.h"
#include "tests/foundation/temp_home_fixture.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_skeleton_hooks_test {

namespace {

// A temporary HOME and bundle folder, every area of the spine test reset and
// the graphics device up on the recording GL table.
class SkeletonHooks : public TempHomeFixture {
protected:
    SkeletonHooks() : TempHomeFixture("spine_hooks", "spinehooks") {}
    void SetUp() override {
        TempHomeFixture::SetUp();
        // Areas are reset before the device starts, so no queue or flag left by an earlier test
        // reaches this one.
        spine_test_support::SpineAreaTest::ResetAreas();
        RecordingDevice_Start(64, 64);
    }
    void TearDown() override {
        // Teardown runs in the reverse of setup: the device stops before the areas are reset and
        // the temporary folders are removed.
        RecordingDevice_Stop();
        spine_test_support::SpineAreaTest::ResetAreas();
        TempHomeFixture::TearDown();
    }

    // An encoded PNG of one colour.
    static std::string Png(int width, int height) {
        // Every pixel gets the same value, so the image's width and height are all the tests can
        // tell apart.
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xFF3366CCu);
        int length = 0;
        // PNG_Encode returns a MemoryManager buffer and writes its byte count to length. The bytes
        // are copied into a string and the buffer is freed, so the caller owns nothing.
        uint8_t* bytes = PNG_Encode(pixels.data(), width, height, &length);
        std::string png(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
        MemoryManager::Free(bytes);
        return png;
    }

    static Atlas* Read(const std::string& text, const char* directory) {
        // The text is passed with its length, not as a C string. The directory is where page names
        // are looked up, and "" means no folder.
        return Atlas_Create(text.data(), static_cast<int32_t>(text.size()), directory, nullptr);
    }

    static std::vector<AtlasPage*> Pages(const Atlas* atlas) {
        std::vector<AtlasPage*> pages;
        // Pages form a singly linked list in the atlas text's order, so the indices match the page
        // blocks.
        for (AtlasPage* p = atlas->pages; p; p = p->next) pages.push_back(p);
        return pages;
    }
};

int32_t TextureOf(const AtlasPage* page) {
    // The hooks store a texture id in rendererObject, not a pointer, and 0 means the page got no
    // texture.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(page->rendererObject));
}

std::string PageBlock(const char* name) {
    // The page block has no regions. Its stated size of 8 by 8 shows whether a page's width and
    // height came from the text or from elsewhere. The blank line ends the page.
    return std::string(name) + "\nsize: 8, 8\nformat: RGBA8888\nfilter: Linear, Linear\nrepeat: none\n\n";
}

TEST_F(SkeletonHooks, QueuedTexturesBindToPagesInOrderAndTheLastIsShared) {
    const std::string first = Png(2, 2), second = Png(4, 1);
    // A queue of two images. Each Set gives an encoded image plus the width and height its page
    // should report.
    SkeletonTextureQueue_Start(2);
    SkeletonTextureQueue_Set(0, reinterpret_cast<const uint8_t*>(first.data()), static_cast<int32_t>(first.size()), 64,
                             32);
    SkeletonTextureQueue_Set(1, reinterpret_cast<const uint8_t*>(second.data()), static_cast<int32_t>(second.size()),
                             16, 16);
    // Three pages against two queued images, so the third page shows what happens past the end of
    // the queue.
    Atlas* atlas = Read(PageBlock("a.png") + PageBlock("b.png") + PageBlock("c.png"), "");
    ASSERT_NE(atlas, nullptr);
    std::vector<AtlasPage*> pages = Pages(atlas);
    ASSERT_EQ(pages.size(), 3u);
    // The queue's sizes win over the atlas text's.
    EXPECT_EQ(pages[0]->width, 64);
    EXPECT_EQ(pages[0]->height, 32);
    EXPECT_EQ(pages[1]->width, 16);
    EXPECT_EQ(pages[2]->width, 16);
    const int32_t t0 = TextureOf(pages[0]), t1 = TextureOf(pages[1]);
    EXPECT_NE(t0, 0);
    EXPECT_NE(t1, 0);
    EXPECT_NE(t0, t1);
    // The third page makes its texture from the last queued image again.
    const int32_t t2 = TextureOf(pages[2]);
    EXPECT_NE(t2, 0);
    EXPECT_NE(t2, t1);
    for (int32_t t : {t0, t1, t2}) ASSERT_NE(TexturePage_GetTexture(t), nullptr) << t;
    EXPECT_EQ(TexturePage_GetTexture(t0)->width, 2);
    EXPECT_EQ(TexturePage_GetTexture(t1)->width, 4);
    EXPECT_EQ(TexturePage_GetTexture(t2)->width, 4);
    // Once the queue runs out, the cursor stays on its last entry: with two entries it ends at
    // index 1.
    EXPECT_EQ(SkeletonTextureQueue_Get().cursor, 1);

    // An atlas disposed without the flag keeps its textures (they belong to
    // someone else); with it, every page texture goes.
    Atlas_Dispose(atlas);
    for (int32_t t : {t0, t1, t2}) EXPECT_TRUE(TexturePage_Exists(t)) << t;

    // A queue of one image for two pages, so both pages make their textures from the same image.
    SkeletonTextureQueue_Start(1);
    SkeletonTextureQueue_Set(0, reinterpret_cast<const uint8_t*>(first.data()), static_cast<int32_t>(first.size()), 8,
                             8);
    atlas = Read(PageBlock("a.png") + PageBlock("b.png"), "");
    ASSERT_NE(atlas, nullptr);
    const int32_t own0 = TextureOf(atlas->pages), own1 = TextureOf(atlas->pages->next);
    EXPECT_NE(own0, 0);
    EXPECT_NE(own1, 0);
    // The flag is set only around this dispose and cleared straight after, so later disposes keep
    // their textures.
    SkeletonHook_FreeTextures = true;
    Atlas_Dispose(atlas);
    SkeletonHook_FreeTextures = false;
    EXPECT_FALSE(TexturePage_Exists(own0));
    EXPECT_FALSE(TexturePage_Exists(own1));
    // The first atlas's textures survived its flagless dispose, and the second, flagged dispose
    // leaves them alone.
    EXPECT_TRUE(TexturePage_Exists(t0));

    // The queue grows, never shrinks, and the reset empties it.
    EXPECT_EQ(SkeletonTextureQueue_Get().capacity, 2);
    // Reserving fewer slots than the current capacity keeps the capacity at 2.
    SkeletonTextureQueue_Reserve(0);
    EXPECT_EQ(SkeletonTextureQueue_Get().capacity, 2);
    // The flag is left set here, so the check below shows that the reset clears it.
    SkeletonHook_FreeTextures = true;
    spine_test_support::SpineAreaTest::ResetAreas();
    EXPECT_EQ(SkeletonTextureQueue_Get().capacity, 0);
    EXPECT_EQ(SkeletonTextureQueue_Get().data, nullptr);
    EXPECT_FALSE(SkeletonHook_FreeTextures);
}

TEST_F(SkeletonHooks, WithoutAQueuePagesReadTheirImagesFromTheSaveAreaOrTheBundle) {
    mkdir("assets/skel", 0775);
    // The images under assets/skel are the bundle copies for pages read with the directory "skel".
    WriteFile("assets/skel/bundle.png", Png(3, 2));
    WriteFile("assets/skel/both.png", Png(5, 5));
    const std::string saved = Png(6, 1);
    // both.png is also written to the save area, at a different size, so the page's width shows
    // which source was read.
    ASSERT_TRUE(LoadSave_WriteSaveFile("skel/both.png", saved.data(), static_cast<int32_t>(saved.size())));
    // This file exists but does not decode.
    WriteFile("assets/skel/broken.png", "not an image");

    // With the queue cleared, the hooks fall back to reading files.
    SkeletonTextureQueue_Clear();
    Atlas* atlas = Read(
        PageBlock("bundle.png") + PageBlock("both.png") + PageBlock("missing.png") + PageBlock("broken.png"), "skel");
    ASSERT_NE(atlas, nullptr);
    std::vector<AtlasPage*> pages = Pages(atlas);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0]->width, 3);
    EXPECT_EQ(pages[0]->height, 2);
    EXPECT_NE(TextureOf(pages[0]), 0);
    // The save area's copy comes first.
    EXPECT_EQ(pages[1]->width, 6);
    EXPECT_EQ(pages[1]->height, 1);
    // Missing and undecodable images leave the page without a texture.
    EXPECT_EQ(TextureOf(pages[2]), 0);
    EXPECT_EQ(TextureOf(pages[3]), 0);
    const int32_t bundleTexture = TextureOf(pages[0]);
    SkeletonHook_FreeTextures = true;
    Atlas_Dispose(atlas);
    SkeletonHook_FreeTextures = false;
    // A texture loaded from the bundle is freed by a flagged dispose, just like a queued one.
    EXPECT_FALSE(TexturePage_Exists(bundleTexture));
}

TEST_F(SkeletonHooks, AnAtlasFileFindsItsPagesBesideIt) {
    // skel/ holds one atlas file, and assets/skel/ holds its page image.
    mkdir("skel", 0775);
    mkdir("assets/skel", 0775);
    WriteFile("assets/skel/page.png", Png(7, 3));
    const std::string atlasText = PageBlock("page.png");
    WriteFile("skel/hero.atlas", atlasText);
    // A second atlas sits at the top level, and its page image is directly under assets/ at
    // another size, so each case's width tells which folder was searched.
    WriteFile("hero.atlas", atlasText);
    WriteFile("assets/page.png", Png(2, 9));

    SkeletonTextureQueue_Clear();
    struct Case {
        const char* path;
        int32_t width;
    };
    // skel/hero.atlas: pages under "skel/"; hero.atlas: no folder at all.
    const Case cases[] = {{"skel/hero.atlas", 7}, {"hero.atlas", 2}};
    for (const Case& c : cases) {
        // The folder that holds the atlas file becomes the page directory.
        Atlas* atlas = Atlas_CreateFromFile(c.path, nullptr);
        ASSERT_NE(atlas, nullptr) << c.path;
        EXPECT_EQ(atlas->pages->width, c.width) << c.path;
        EXPECT_NE(TextureOf(atlas->pages), 0) << c.path;
        SkeletonHook_FreeTextures = true;
        Atlas_Dispose(atlas);
        SkeletonHook_FreeTextures = false;
    }
}

}  // namespace

}  // namespace spine_skeleton_hooks_test
