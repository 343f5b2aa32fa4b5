// The PATH chunk as gamepack writes it, checked field by field against the
// layout the engine reads: count, entry offsets (0 for an empty slot), then
// name, kind, closed, precision, point count and (x, y, speed) floats.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/gamepack/pack_fixture.h"
#include "tools/gamepack/form_writer.h"
#include "tools/gamepack/path_writer.h"

using namespace gamepack;
using gamepack_test::SourceDir;

namespace {

uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
    uint32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}
float F32(const std::vector<uint8_t>& f, size_t at) {
    float v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}

}  // namespace

TEST(PathChunk, EntriesFollowTheLayoutByteForByte) {
    PathDesc loop;
    loop.name = "pth_loop";
    loop.kind = 1;
    loop.closed = true;
    loop.precision = 8;
    loop.points = {{1.5f, -2.0f, 100.0f}, {300.0f, 40.25f, 35.0f}};
    PathDesc gap;
    gap.present = false;
    PathDesc line;
    line.name = "pth_line";
    FormWriter w;
    w.BeginChunk("GEN8");
    w.U32(0);
    WritePATH(w, {loop, gap, line});
    w.StringChunk();
    const std::vector<uint8_t> file = w.Finish();

    size_t chunk = 0;
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + U32(file, at + 4))
        if (std::memcmp(file.data() + at, "PATH", 4) == 0) chunk = at + 8;
    ASSERT_NE(chunk, 0u);
    ASSERT_EQ(U32(file, chunk), 3u);
    EXPECT_EQ(U32(file, chunk + 8), 0u) << "the empty slot";
    const size_t e = U32(file, chunk + 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + U32(file, e)), "pth_loop");
    EXPECT_EQ(U32(file, e + 4), 1u) << "smooth";
    EXPECT_EQ(U32(file, e + 8), 1u) << "closed";
    EXPECT_EQ(U32(file, e + 12), 8u) << "precision";
    ASSERT_EQ(U32(file, e + 16), 2u);
    const float expected[] = {1.5f, -2.0f, 100.0f, 300.0f, 40.25f, 35.0f};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(F32(file, e + 20 + 4 * i), expected[i]) << i;
    const size_t l = U32(file, chunk + 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + U32(file, l)), "pth_line");
    EXPECT_EQ(U32(file, l + 4), 0u);
    EXPECT_EQ(U32(file, l + 8), 0u);
    EXPECT_EQ(U32(file, l + 12), 4u);
    EXPECT_EQ(U32(file, l + 16), 0u);
}

TEST(PathChunk, PathsJsonBecomesTheTableInListOrder) {
    SourceDir src;
    gamepack::src::PackedGame p;
    std::string error;
    ASSERT_TRUE(src.Pack(&p, &error)) << error;
    ASSERT_EQ(p.game.paths.size(), 1u);
    const PathDesc& d = p.game.paths[0];
    EXPECT_EQ(d.name, "pth_loop");
    EXPECT_EQ(d.kind, 1);
    EXPECT_TRUE(d.closed);
    EXPECT_EQ(d.precision, 3);
    ASSERT_EQ(d.points.size(), 3u);
    EXPECT_EQ(d.points[0].speed, 100.0f) << "the default speed";
    EXPECT_EQ(d.points[1].speed, 50.0f);
    EXPECT_EQ(d.points[2].x, 100.0f);
    EXPECT_EQ(d.points[2].y, 100.0f);

    src.Write("paths.json", R"({"pth_loop": {"points": [[1, 2, 3, 4]]}})");
    EXPECT_FALSE(src.Pack(&p, &error));
    EXPECT_EQ(error, "paths.json: pth_loop.points[0]: expected an array of 2 to 3 elements, found 4");
    src.Write("paths.json", R"({})");
    EXPECT_FALSE(src.Pack(&p, &error));
    EXPECT_EQ(error, "paths.json: pth_loop: missing (every path of paths.def needs an entry)");
}
