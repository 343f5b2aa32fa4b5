// The PATH chunk as gamepack writes it, checked field by field against the
// layout (count, entry offsets, 0 for an empty slot, then name, kind, closed,
// precision, point count and (x, y, speed) floats) and read back by the
// engine's path table.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/game_image.h"
#include "engine/sim/path.h"
#include "engine/sim/simulation.h"
#include "tests/gamepack/pack_fixture.h"
#include "tools/gamepack/form_writer.h"
#include "tools/gamepack/path_writer.h"

namespace gamepack_path_pack_test {

using namespace gamepack;
using gamepack_test::SourceDir;

namespace {

// Reads four bytes in host byte order at an absolute file offset. The PATH offsets checked below
// are all absolute.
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

// Writes three slots by hand: a full path, an absent one and a path left at its defaults. It then
// checks each field at its byte position.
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
    // A one-word GEN8 chunk comes before PATH, so the scan below must step over a chunk to find
    // it.
    w.U32(0);
    WritePATH(w, {loop, gap, line});
    // Path names are stored as offsets into this string chunk. Each entry's first word is the
    // absolute offset of the name's characters, which EXPECT_STREQ reads as a C string.
    w.StringChunk();
    const std::vector<uint8_t> file = w.Finish();

    size_t chunk = 0;
    // The scan starts past the file's 8-byte header. Each chunk is a 4-byte tag, a 4-byte body
    // length and the body. GEN8 at 8 with a 4-byte body puts the next chunk at 8 + 8 + 4 = 20.
    // `chunk` ends at PATH's body.
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + U32(file, at + 4))
        if (std::memcmp(file.data() + at, "PATH", 4) == 0) chunk = at + 8;
    ASSERT_NE(chunk, 0u);
    // The count includes the absent slot. Entry offsets follow at chunk+4, +8 and +12, and the
    // absent slot's offset is 0.
    ASSERT_EQ(U32(file, chunk), 3u);
    EXPECT_EQ(U32(file, chunk + 8), 0u) << "the empty slot";
    const size_t e = U32(file, chunk + 4);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + U32(file, e)), "pth_loop");
    EXPECT_EQ(U32(file, e + 4), 1u) << "smooth";
    EXPECT_EQ(U32(file, e + 8), 1u) << "closed";
    EXPECT_EQ(U32(file, e + 12), 8u) << "precision";
    ASSERT_EQ(U32(file, e + 16), 2u);
    // Points are stored as consecutive (x, y, speed) floats, 12 bytes each, starting at e + 20.
    const float expected[] = {1.5f, -2.0f, 100.0f, 300.0f, 40.25f, 35.0f};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(F32(file, e + 20 + 4 * i), expected[i]) << i;
    const size_t l = U32(file, chunk + 12);
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + U32(file, l)), "pth_line");
    // A PathDesc given only a name packs as kind 0, not closed, precision 4 and no points.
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
    // [0, 0] has no third number, so its speed falls back to 100; [100, 0, 50] gives 50.
    EXPECT_EQ(d.points[0].speed, 100.0f) << "the default speed";
    EXPECT_EQ(d.points[1].speed, 50.0f);
    EXPECT_EQ(d.points[2].x, 100.0f);
    EXPECT_EQ(d.points[2].y, 100.0f);

    // A point with four numbers is rejected. The message names the point by its index.
    src.Write("paths.json", R"({"pth_loop": {"points": [[1, 2, 3, 4]]}})");
    EXPECT_FALSE(src.Pack(&p, &error));
    EXPECT_EQ(error, "paths.json: pth_loop.points[0]: expected an array of 2 to 3 elements, found 4");
    // pth_loop is in the test lists' paths.def, so leaving it out of paths.json stops the pack.
    src.Write("paths.json", R"({})");
    EXPECT_FALSE(src.Pack(&p, &error));
    EXPECT_EQ(error, "paths.json: pth_loop: missing (every path of paths.def needs an entry)");
}

// Round trip: paths.json through gamepack's writer into the engine's reader.
TEST(PathChunk, TheEngineReadsThePackedPathsBack) {
    SourceDir src;
    src.Write("paths.json", R"({"pth_loop": {"smooth": true, "closed": true, "precision": 3,
        "points": [[0, 0], [100, 0, 50], [100, 100], [0, 100, 25]]}})");
    gamepack::src::PackedGame p;
    std::string error;
    ASSERT_TRUE(src.Pack(&p, &error)) << error;
    PathDesc gap;
    gap.present = false;
    // With the absent slot in front, pth_loop moves to index 1, which checks that the reader keeps
    // empty slots in place.
    p.game.paths.insert(p.game.paths.begin(), gap);  // an empty slot in front
    std::vector<uint8_t> file = WriteGame(p.game);
    size_t chunk = 0;
    // Here `chunk` holds the header's position, not the body's, so the length is read at chunk + 4
    // and the body begins at chunk + 8.
    for (size_t at = 8; at + 8 <= file.size(); at += 8 + U32(file, at + 4))
        if (std::memcmp(file.data() + at, "PATH", 4) == 0) chunk = at;
    ASSERT_NE(chunk, 0u);

    // The path table is global, so it is emptied first in case another test left paths in it.
    PathResource_FreeAll();
    // The whole file is registered as the image, and Load also gets the file's start, because the
    // names are absolute offsets into it.
    GameFile_SetImage(file.data(), static_cast<uint32_t>(file.size()));
    ASSERT_TRUE(PathResource_Load(file.data() + chunk + 8, U32(file, chunk + 4), file.data()));
    // The count of 2 includes the empty slot 0.
    EXPECT_EQ(PathResource_Count(), 2);
    EXPECT_FALSE(PathResource_Exists(0));
    EXPECT_EQ(PathResource_FindByName("pth_loop"), 1);
    const CPath* path = PathResource_Get(1);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->GetKind(), 1);
    EXPECT_TRUE(path->GetClosed());
    EXPECT_EQ(path->GetPrecision(), 3);
    ASSERT_EQ(path->GetCount(), 4);
    EXPECT_EQ(path->GetPoint(1).x, 100.0f);
    EXPECT_EQ(path->GetPoint(1).speed, 50.0f);
    EXPECT_EQ(path->GetPoint(2).speed, 100.0f);
    EXPECT_EQ(path->GetPoint(3).speed, 25.0f);
    // The four points are corners of a 100 by 100 square, whose edges total 400. Smoothing cuts
    // the corners, so the length lies between 200 and 400.
    EXPECT_GT(path->GetLength(), 200.0f) << "a smooth closed loop inside the 100 by 100 square";
    EXPECT_LT(path->GetLength(), 400.0f);
    // Both the table and the image pointer are reset, since `file` is freed when the test ends.
    PathResource_FreeAll();
    GameFile_SetImage(nullptr, 0);
}

}  // namespace gamepack_path_pack_test
