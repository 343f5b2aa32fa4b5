/*
 * Tests the atlas text reader: pages and regions are parsed into two singly linked lists, names
 * for format, filter and repeat are matched against enum tables, malformed text yields no atlas,
 * only the given byte length is read, and atlases can come from a file or be assembled by hand.
 * Most tests go through Read, which copies the text into a heap block of exactly its length, and
 * walk the results with Pages and Regions. Every test ends by disposing what it made and checking
 * that g_LiveBlocks is back to zero, so a block left behind fails the test even when the parse
 * itself succeeded.
 */
#include "engine/spine/runtime/atlas.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/spine/runtime/extension.h"
#include "tests/spine/spine_runtime_support.h"

namespace spine_atlas_test {

namespace {

using spine_test_support::CountingAllocTest;
using spine_test_support::g_LiveBlocks;

// Adds nothing of its own; the allocation counting that g_LiveBlocks reports comes from the
// CountingAllocTest base.
class SpineAtlas : public CountingAllocTest {};

// Reads the text from a heap block of exactly its length (no zero byte
// after it), so that a read past the end shows under the sanitizers.
Atlas* Read(const std::string& text, const char* directory = "") {
    std::vector<char> exact(text.begin(), text.end());
    // The vector is a local, so it is freed when Read returns; the atlas must not keep pointers
    // into the text.
    return Atlas_Create(exact.data(), static_cast<int32_t>(exact.size()), directory, nullptr);
}

// Follows next from the list head, so the vector keeps the list's order, which the first test
// treats as file order.
std::vector<AtlasPage*> Pages(const Atlas* atlas) {
    std::vector<AtlasPage*> pages;
    for (AtlasPage* p = atlas->pages; p; p = p->next) pages.push_back(p);
    return pages;
}

// Regions of every page sit in this one list; each region's page field is what ties it back to its
// page.
std::vector<AtlasRegion*> Regions(const Atlas* atlas) {
    std::vector<AtlasRegion*> regions;
    for (AtlasRegion* r = atlas->regions; r; r = r->next) regions.push_back(r);
    return regions;
}

// Starts with a blank line, keeps two trailing spaces after "panel", ends the second page's lines
// with CRLF and leaves their region lines unindented, gives that page no size line, and ends
// without a final newline.
const char kTwoPages[] =
    "\n"
    "first.png\n"
    "size: 64, 32\n"
    "format: RGBA8888\n"
    "filter: Linear, Linear\n"
    "repeat: none\n"
    "arm\n"
    "  rotate: true\n"
    "  xy: 2, 4\n"
    "  size: 10, 20\n"
    "  orig: 10, 20\n"
    "  offset: 0, 0\n"
    "  index: -1\n"
    "panel  \n"
    "  rotate: false\n"
    "  xy: 16, 8\n"
    "  size: 8, 4\n"
    "  split: 1, 2, 3, 4\n"
    "  pad: 0, 1, 0, 1\n"
    "  orig: 30, 30\n"
    "  offset: 2, 3\n"
    "  index: 7\n"
    "\n"
    "second.png\r\n"
    "format: RGB565\r\n"
    "filter: MipMapLinearNearest, Nearest\r\n"
    "repeat: xy\r\n"
    "arm\r\n"
    "rotate: false\r\n"
    "xy: 1, 1\r\n"
    "size: 3, 3\r\n"
    "split: 5, 6, 7, 8\r\n"
    "orig: 4, 5\r\n"
    "offset: 1, 2\r\n"
    "index: 0";

TEST_F(SpineAtlas, ReadsPagesAndRegionsInFileOrder) {
    Atlas* atlas = Read(kTwoPages);
    ASSERT_NE(atlas, nullptr);
    std::vector<AtlasPage*> pages = Pages(atlas);
    ASSERT_EQ(pages.size(), 2u);
    AtlasPage* first = pages[0];
    EXPECT_STREQ(first->name, "first.png");
    EXPECT_EQ(first->atlas, atlas);
    EXPECT_EQ(first->width, 64);
    EXPECT_EQ(first->height, 32);
    EXPECT_EQ(first->format, AtlasFormat::RGBA8888);
    EXPECT_EQ(first->minFilter, AtlasFilter::Linear);
    EXPECT_EQ(first->magFilter, AtlasFilter::Linear);
    // A repeat of "none" leaves both directions at ClampToEdge.
    EXPECT_EQ(first->uWrap, AtlasWrap::ClampToEdge);
    EXPECT_EQ(first->vWrap, AtlasWrap::ClampToEdge);
    // Carriage returns end lines as line feeds do; no size line leaves the
    // size to the page texture.
    AtlasPage* second = pages[1];
    EXPECT_STREQ(second->name, "second.png");
    EXPECT_EQ(second->width, 0);
    EXPECT_EQ(second->height, 0);
    EXPECT_EQ(second->format, AtlasFormat::RGB565);
    EXPECT_EQ(second->minFilter, AtlasFilter::MipMapLinearNearest);
    EXPECT_EQ(second->magFilter, AtlasFilter::Nearest);
    EXPECT_EQ(second->uWrap, AtlasWrap::Repeat);
    EXPECT_EQ(second->vWrap, AtlasWrap::Repeat);

    std::vector<AtlasRegion*> regions = Regions(atlas);
    ASSERT_EQ(regions.size(), 3u);
    AtlasRegion* arm = regions[0];
    EXPECT_STREQ(arm->name, "arm");
    EXPECT_EQ(arm->page, first);
    EXPECT_EQ(arm->rotate, 1);
    EXPECT_EQ(arm->x, 2);
    EXPECT_EQ(arm->y, 4);
    EXPECT_EQ(arm->width, 10);
    EXPECT_EQ(arm->height, 20);
    // Rotated: the packed rectangle is height wide and width tall.
    EXPECT_EQ(arm->u, 2.0f / 64);
    EXPECT_EQ(arm->v, 4.0f / 32);
    // Worked numbers for the rotated region: u2 is (x + height) / page width = (2 + 20) / 64, and
    // v2 is (y + width) / page height = (4 + 10) / 32.
    EXPECT_EQ(arm->u2, 22.0f / 64);
    EXPECT_EQ(arm->v2, 14.0f / 32);
    EXPECT_EQ(arm->index, -1);
    // With no split line, both splits and pads stay null.
    EXPECT_EQ(arm->splits, nullptr);
    EXPECT_EQ(arm->pads, nullptr);

    AtlasRegion* panel = regions[1];
    EXPECT_STREQ(panel->name, "panel  ");  // trailing spaces kept
    EXPECT_EQ(panel->rotate, 0);
    // Unrotated, the sizes add directly: (16 + 8) / 64 and (8 + 4) / 32.
    EXPECT_EQ(panel->u2, 24.0f / 64);
    EXPECT_EQ(panel->v2, 12.0f / 32);
    ASSERT_NE(panel->splits, nullptr);
    ASSERT_NE(panel->pads, nullptr);
    EXPECT_EQ((std::vector<int32_t>(panel->splits, panel->splits + 4)), (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ((std::vector<int32_t>(panel->pads, panel->pads + 4)), (std::vector<int32_t>{0, 1, 0, 1}));
    EXPECT_EQ(panel->originalWidth, 30);
    EXPECT_EQ(panel->originalHeight, 30);
    EXPECT_EQ(panel->offsetX, 2);
    EXPECT_EQ(panel->offsetY, 3);
    EXPECT_EQ(panel->index, 7);

    // A split without a pad: the line after the split is the original size.
    AtlasRegion* arm2 = regions[2];
    EXPECT_EQ(arm2->page, second);
    ASSERT_NE(arm2->splits, nullptr);
    EXPECT_EQ(arm2->splits[3], 8);
    EXPECT_EQ(arm2->pads, nullptr);
    EXPECT_EQ(arm2->originalWidth, 4);
    EXPECT_EQ(arm2->originalHeight, 5);
    EXPECT_EQ(arm2->offsetY, 2);

    // Two regions of one name: the earlier is found.
    EXPECT_EQ(Atlas_FindRegion(atlas, "arm"), arm);
    EXPECT_EQ(Atlas_FindRegion(atlas, "panel  "), panel);
    // The lookup matches exactly: neither trailing spaces nor letter case are ignored.
    EXPECT_EQ(Atlas_FindRegion(atlas, "panel"), nullptr);
    EXPECT_EQ(Atlas_FindRegion(atlas, "Arm"), nullptr);
    Atlas_Dispose(atlas);
    EXPECT_EQ(g_LiveBlocks, 0);
}

// Builds one 8 by 8 page header, so each case varies only the format, filter and repeat values.
std::string Page(const std::string& format, const std::string& filter, const std::string& repeat) {
    return "p.png\nsize: 8, 8\nformat: " + format + "\nfilter: " + filter + "\nrepeat: " + repeat + "\n";
}

TEST_F(SpineAtlas, NamesAreLookedUpByPrefixFromTheTablesEnd) {
    struct Case {
        const char* format;
        const char* filter;
        const char* repeat;
        AtlasFormat wantFormat;
        AtlasFilter wantMin, wantMag;
        AtlasWrap wantU, wantV;
    };
    using F = AtlasFilter;
    // "x" repeats only u, "y" only v and "xy" both; "none", an empty value and "yx" clamp both
    // directions.
    const AtlasWrap clamp = AtlasWrap::ClampToEdge, repeat = AtlasWrap::Repeat;
    // An empty value takes the entry the search meets first, as the blank format giving RGBA8888
    // and the missing second filter giving MipMapLinearLinear show; "RGB" and "MipMap" are
    // prefixes that resolve the same way, while lowercase names and "Bilinear" match nothing and
    // give Unknown.
    const Case cases[] = {
        {"Alpha", "Linear, Linear", "x", AtlasFormat::Alpha, F::Linear, F::Linear, repeat, clamp},
        {"RGBA4444", "MipMapLinearNearest, Nearest", "y", AtlasFormat::RGBA4444, F::MipMapLinearNearest, F::Nearest,
         clamp, repeat},
        {"RGB", "MipMap, Linear", "xy", AtlasFormat::RGBA8888, F::MipMapLinearLinear, F::Linear, repeat, repeat},
        {"Luminance", "MipMapNearest, Nearest", "none", AtlasFormat::LuminanceAlpha, F::MipMapNearestLinear, F::Nearest,
         clamp, clamp},
        {"", "Linear", "", AtlasFormat::RGBA8888, F::Linear, F::MipMapLinearLinear, clamp, clamp},
        {"rgba8888", "linear, Bilinear", "yx", AtlasFormat::Unknown, F::Unknown, F::Unknown, clamp, clamp},
    };
    for (const Case& c : cases) {
        Atlas* atlas = Read(Page(c.format, c.filter, c.repeat));
        ASSERT_NE(atlas, nullptr) << c.format;
        const AtlasPage* page = atlas->pages;
        EXPECT_EQ(page->format, c.wantFormat) << c.format;
        EXPECT_EQ(page->minFilter, c.wantMin) << c.filter;
        EXPECT_EQ(page->magFilter, c.wantMag) << c.filter;
        EXPECT_EQ(page->uWrap, c.wantU) << c.repeat;
        EXPECT_EQ(page->vWrap, c.wantV) << c.repeat;
        Atlas_Dispose(atlas);
    }
    EXPECT_EQ(g_LiveBlocks, 0);
}

// A region's name and its lines through size, so a case only needs to append the line under test.
const std::string kRegionHead = "r\nrotate: false\nxy: 1, 2\nsize: 3, 4\n";

TEST_F(SpineAtlas, MalformedTextFailsWholeAndReleasesWhatWasBuilt) {
    const std::string page = Page("RGBA8888", "Linear, Linear", "none");
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"page name only", "p.png"},
        {"size line without a colon", "p.png\nsize 8, 8\n"},
        {"format line without a colon after the size", "p.png\nsize: 8, 8\nRGBA8888\n"},
        {"filter line without a colon", "p.png\nformat: Alpha\nLinear\nrepeat: none\n"},
        {"repeat line without a colon", "p.png\nformat: Alpha\nfilter: Linear, Linear\nnone\n"},
        {"rotate line without a colon", page + "r\nrotate false\n"},
        {"xy with three values", page + "r\nrotate: false\nxy: 1, 2, 3\nsize: 3, 4\norig: 3, 4\n"
                                        "offset: 0, 0\nindex: -1\n"},
        {"xy with one value", page + "r\nrotate: false\nxy: 1\n"},
        {"size with four values", page + "r\nrotate: false\nxy: 1, 2\nsize: 1, 2, 3, 4\n"},
        {"size line missing at the end", page + "r\nrotate: false\nxy: 1, 2\n"},
        {"orig line without a colon", page + kRegionHead + "orig 3, 4\n"},
        {"line after a split without a colon", page + kRegionHead + "split: 1, 2, 3, 4\norig 3, 4\n"},
        {"line after a pad without a colon", page + kRegionHead + "split: 1, 2, 3, 4\npad: 1, 2, 3, 4\norig\n"},
        {"index line without a colon", page + kRegionHead + "orig: 3, 4\noffset: 0, 0\nindex -1\n"},
        {"index line missing at the end", page + kRegionHead + "orig: 3, 4\noffset: 0, 0\n"},
        {"a second region cut short", page + kRegionHead + "orig: 3, 4\noffset: 0, 0\nindex: 0\ns\n"},
    };
    // A live-block count of zero after each failure means whatever pages and regions were built
    // before the bad line were released.
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), nullptr) << c.what;
        EXPECT_EQ(g_LiveBlocks, 0) << c.what;
    }

    // A complete region with loose numbers reads; what does not parse is 0.
    Atlas* atlas = Read(page +
                        "r\nrotate: maybe\nxy: -3x, +7\nsize: , 4\norig: 3\noffset\nindex: junk\n"
                        "\n\n");
    ASSERT_NE(atlas, nullptr);
    const AtlasRegion* r = atlas->regions;
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->rotate, 0);
    EXPECT_EQ(r->x, -3);
    EXPECT_EQ(r->y, 7);
    EXPECT_EQ(r->width, 0);
    EXPECT_EQ(r->height, 4);
    EXPECT_EQ(r->originalWidth, 3);
    EXPECT_EQ(r->originalHeight, 0);
    EXPECT_EQ(r->offsetX, 0);
    EXPECT_EQ(r->index, 0);
    Atlas_Dispose(atlas);

    // Numbers beyond the int32 range stop at its ends.
    atlas = Read(page + "r\nrotate: false\nxy: 99999999999999999999, -99999999999\nsize: 1, 1\norig: 1, 1\n"
                        "offset: 0, 0\nindex: 2147483648\n");
    ASSERT_NE(atlas, nullptr);
    // One past the range on either side is clamped: 2147483648 for index becomes INT32_MAX.
    EXPECT_EQ(atlas->regions->x, INT32_MAX);
    EXPECT_EQ(atlas->regions->y, INT32_MIN);
    EXPECT_EQ(atlas->regions->index, INT32_MAX);
    Atlas_Dispose(atlas);

    // An empty text and a text of blank lines are empty atlases.
    for (const char* text : {"", "\n\r\n  \n"}) {
        // The blank text mixes a bare LF, a CRLF and a line of spaces.
        atlas = Read(text);
        ASSERT_NE(atlas, nullptr);
        EXPECT_EQ(atlas->pages, nullptr);
        EXPECT_EQ(atlas->regions, nullptr);
        Atlas_Dispose(atlas);
    }
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineAtlas, OnlyTheGivenLengthIsRead) {
    const std::string text = Page("Alpha", "Nearest, Nearest", "none") + kRegionHead +
                             "orig: 3, 4\noffset: 0, 0\nindex: 12345\nmore regions that are not read";
    // find returns the position of the "4"; adding 2 points at the newline, so the copy ends right
    // after "12345" with no line end.
    std::string::size_type cut = text.find("45\n") + 2;
    std::vector<char> exact(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut));
    Atlas* atlas = Atlas_Create(exact.data(), static_cast<int32_t>(exact.size()), "", nullptr);
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(atlas->regions, nullptr);
    EXPECT_EQ(atlas->regions->index, 12345);
    // The region text after the cut lies outside the length and never becomes a second region.
    EXPECT_EQ(atlas->regions->next, nullptr);
    Atlas_Dispose(atlas);

    // The same text cut inside the index value: only its first digits count.
    atlas = Atlas_Create(exact.data(), static_cast<int32_t>(exact.size()) - 2, "", nullptr);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->regions->index, 123);
    Atlas_Dispose(atlas);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineAtlas, ReadsAFileOrGivesNoneWhenItIsMissing) {
    const char* base = std::getenv("RUNNER_TEST_TMP");
    // The process id in the file name keeps concurrent runs from writing the same path.
    std::string path =
        std::string(base && *base ? base : "/tmp") + "/spine_atlas_" + std::to_string(getpid()) + ".atlas";
    const std::string text = std::string(kTwoPages);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    int marker = 0;
    Atlas* atlas = Atlas_CreateFromFile(path.c_str(), &marker);
    // The file is deleted as soon as it has been read, which lets the next lookup on the same path
    // show the missing-file case.
    std::remove(path.c_str());
    ASSERT_NE(atlas, nullptr);
    // The second argument of Atlas_CreateFromFile is stored unchanged as the atlas's
    // rendererObject.
    EXPECT_EQ(atlas->rendererObject, &marker);
    EXPECT_EQ(Pages(atlas).size(), 2u);
    EXPECT_EQ(Regions(atlas).size(), 3u);
    Atlas_Dispose(atlas);

    // Both a removed file and a path in a folder that does not exist give null rather than an
    // empty atlas.
    EXPECT_EQ(Atlas_CreateFromFile(path.c_str(), nullptr), nullptr);
    EXPECT_EQ(Atlas_CreateFromFile("no_folder.atlas", nullptr), nullptr);
    EXPECT_EQ(g_LiveBlocks, 0);
}

TEST_F(SpineAtlas, SingleRecordsMadeByHand) {
    // The empty text gives an atlas with no pages or regions to attach the hand-made records to.
    Atlas* atlas = Read("");
    AtlasPage* page = AtlasPage_Create(atlas, "sprite");
    EXPECT_EQ(page->atlas, atlas);
    EXPECT_STREQ(page->name, "sprite");
    EXPECT_EQ(page->width, 0);
    AtlasRegion* region = AtlasRegion_Create();
    EXPECT_EQ(region->name, nullptr);
    EXPECT_EQ(region->splits, nullptr);
    // The final zero count shows that Atlas_Dispose releases the hand-linked page and region as
    // well as this copied name.
    region->name = SPINE_COPY_STRING("frame");
    region->page = page;
    // Linking goes through the list heads alone; each record's next stays as created, so each list
    // holds the one record.
    atlas->pages = page;
    atlas->regions = region;
    EXPECT_EQ(Atlas_FindRegion(atlas, "frame"), region);
    Atlas_Dispose(atlas);
    EXPECT_EQ(g_LiveBlocks, 0);
}

}  // namespace

}  // namespace spine_atlas_test
