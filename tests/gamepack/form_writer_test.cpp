/*
 * Tests FormWriter, which lays out a FORM file of tagged chunks, each with a 4-byte id and a
 * 32-bit length. Text references are collected into one copy per string in a STRG chunk, and
 * labels may be referenced before they are placed. Label references are resolved when Finish or
 * FinishChunksAt runs, as absolute file offsets, as distances from the field, or as a chain of
 * distances between placed labels. The chunk writers (SCPT, TMLN, OPTN, LANG) are checked word by
 * word against their byte layout. ChunkOrderIsValid and WriteGame are checked against the chunk
 * order readers depend on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tools/gamepack/chunk_writers.h"
#include "tools/gamepack/form_writer.h"
#include "tools/gamepack/game_writer.h"

namespace gamepack_form_writer_test {

using namespace gamepack;

namespace {

// memcpy reads the word without an aligned load, in host byte order.
uint32_t U32(const std::vector<uint8_t>& f, size_t at) {
    uint32_t v;
    std::memcpy(&v, f.data() + at, 4);
    return v;
}

// Reads a NUL-terminated text starting at a file offset; it relies on the writer ending each
// string with a NUL.
std::string TextAt(const std::vector<uint8_t>& f, uint32_t at) { return reinterpret_cast<const char*>(f.data() + at); }

// Data offset of the n-th chunk in file order.
size_t ChunkData(const std::vector<uint8_t>& f, int n) {
    // Offset 8 skips the FORM id and length. Each step skips one chunk's 8-byte header plus its
    // data, and the final +8 steps over the n-th chunk's header. For example, n = 0 gives 16.
    size_t pos = 8;
    for (int i = 0; i < n; ++i) pos += 8 + U32(f, pos + 4);
    return pos + 8;
}

}  // namespace

TEST(FormWriter, LaysOutChunksStringsAndFixUps) {
    FormWriter w;
    w.BeginChunk("AAAA");
    // AAAA gets four 32-bit fields: this string reference, an absolute label reference, a relative
    // label reference and a reference to a label that is never placed. That makes the chunk length
    // 16.
    w.StringRef("hello");
    Label later = w.NewLabel();
    w.LabelRef(later);  // forward reference into the next chunk
    w.RelativeRef(later);
    w.LabelRef(w.NewLabel());  // never placed: 0
    w.BeginChunk("BBBB");
    w.U32(7);
    // After the 7 at b, `later` lands at b + 4, the field that the next StringRef fills.
    w.Place(later);
    w.StringRef("hello");
    w.StringRef("");
    w.StringChunk();
    std::vector<uint8_t> f = w.Finish();

    ASSERT_EQ(std::string(reinterpret_cast<const char*>(f.data()), 4), "FORM");
    EXPECT_EQ(U32(f, 4), f.size() - 8);
    EXPECT_EQ(ListChunks(f), (std::vector<std::string>{"AAAA", "BBBB", "STRG"}));
    const size_t a = ChunkData(f, 0), b = ChunkData(f, 1), s = ChunkData(f, 2);
    // The chunk length sits in the header word just before the data.
    EXPECT_EQ(U32(f, a - 4), 16u);
    EXPECT_EQ(TextAt(f, U32(f, a)), "hello");
    EXPECT_EQ(U32(f, U32(f, a) - 4), 5u) << "each string is preceded by its length";
    EXPECT_EQ(U32(f, a + 4), b + 4) << "label in a later chunk";
    EXPECT_EQ(static_cast<int32_t>(U32(f, a + 8)), static_cast<int32_t>(b + 4 - (a + 8))) << "relative to the field";
    EXPECT_EQ(U32(f, a + 12), 0u);
    // Both "hello" references hold the same offset, so each distinct text is stored once.
    EXPECT_EQ(U32(f, b + 4), U32(f, a)) << "one copy of each text";
    EXPECT_EQ(TextAt(f, U32(f, b + 8)), "");
    // STRG starts with a count of its entries: "hello" and "", two entries.
    ASSERT_EQ(U32(f, s), 2u);
    // A table entry points 4 bytes before the text, at its length word, while references point at
    // the text itself.
    EXPECT_EQ(U32(f, s + 4) + 4, U32(f, a)) << "the string table points at each entry's length word";
}

// Chunks laid out as the tail of an existing file: their offsets count from
// the start of that file, and the two together read like one file.
TEST(FormWriter, ChunksLaidOutAfterAnExistingFileResolveIntoIt) {
    FormWriter head;
    head.BeginChunk("AAAA");
    head.StringRef("head");
    // head is a whole file with its own FORM header and STRG. Its offsets start at 0.
    const std::vector<uint8_t> file = head.Finish();

    FormWriter w;
    w.BeginChunk("BBBB");
    w.StringRef("tail");
    Label later = w.NewLabel();
    w.LabelRef(later);
    w.U32(9);
    w.Place(later);
    w.U32(5);
    // The tail's offsets count from file.size(), as if it sat right after head. No FORM header is
    // written, so appending the tail continues head's chunk list.
    std::vector<uint8_t> tail = w.FinishChunksAt(file.size());
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(tail.data()), 4), "BBBB") << "no FORM header";

    std::vector<uint8_t> whole = file;
    whole.insert(whole.end(), tail.begin(), tail.end());
    // The test rewrites the FORM length itself, because head's length word does not count the
    // appended chunks.
    const uint32_t length = static_cast<uint32_t>(whole.size() - 8);
    std::memcpy(whole.data() + 4, &length, 4);
    // Each writer adds its own STRG, so the joined file holds two.
    EXPECT_EQ(ListChunks(whole), (std::vector<std::string>{"AAAA", "STRG", "BBBB", "STRG"}));
    const size_t b = ChunkData(whole, 2);
    EXPECT_EQ(TextAt(whole, U32(whole, b)), "tail");
    // BBBB data holds a string reference at b, a label reference at b + 4, the 9 at b + 8, and
    // `later` placed at b + 12, where the 5 is.
    EXPECT_EQ(U32(whole, b + 4), b + 12);
    EXPECT_EQ(U32(whole, U32(whole, b + 4)), 5u);
    EXPECT_EQ(TextAt(whole, U32(whole, ChunkData(whole, 0))), "head") << "the existing file is untouched";
}

TEST(FormWriter, ChainsStoreDistancesBetweenReferences) {
    FormWriter w;
    w.BeginChunk("CODE");
    Label r[3] = {w.NewLabel(), w.NewLabel(), w.NewLabel()};
    w.Place(r[0]);
    w.U32(0x11);
    w.U32(0xA0000000u);
    w.Place(r[1]);
    w.U32(0x22);
    w.U32(0x50000000u);
    w.U32(0);
    w.Place(r[2]);
    w.U32(0x33);
    w.U32(0xF0000000u);
    // The labels sit at d, d + 8 and d + 20. Chain ORs the distance from each label to the next
    // into the word 4 bytes after that label, keeping the high tag bits: 8 for r[0] and 12 for
    // r[1].
    w.Chain({r[0], r[1], r[2]}, true);
    std::vector<uint8_t> f = w.Finish();
    const size_t d = ChunkData(f, 0);
    EXPECT_EQ(U32(f, d + 4), 0xA0000000u | 8);
    EXPECT_EQ(U32(f, d + 12), 0x50000000u | 12);
    EXPECT_EQ(U32(f, d + 24), 0xF0000000u) << "the last reference has nowhere to go";
}

TEST(ChunkOrder, RulesEveryReaderRelies) {
    struct Case {
        std::vector<std::string> ids;
        bool valid;
    };
    const Case cases[] = {
        {{"GEN8", "OPTN", "SOND", "AGRP", "AUDO", "TPAG", "TGIN", "TXTR", "BGND", "ROOM", "SCPT", "EXTN", "FUNC"}, true},
        {{"OPTN", "GEN8"}, false},
        {{"GEN8", "SOND", "OPTN"}, false},
        {{"GEN8", "OPTN", "AUDO", "AGRP"}, false},
        {{"GEN8", "TXTR", "TPAG"}, false},
        {{"GEN8", "TXTR", "TGIN"}, false},
        {{"GEN8", "ROOM", "BGND"}, false},
        {{"GEN8", "FUNC", "SCPT"}, false},
        {{"GEN8", "FUNC", "EXTN"}, false},
        {{"GEN7", "CODE"}, true},
    };
    for (const Case& c : cases) {
        std::string why;
        // Every case holds at least two ids, so the message may read c.ids[1].
        EXPECT_EQ(ChunkOrderIsValid(c.ids, &why), c.valid) << c.ids[0] << " " << c.ids[1] << ": " << why;
    }
}

TEST(ChunkWriters, ScriptsAndTimelinesFollowTheirByteLayout) {
    FormWriter w;
    // SCPT opens with a count and one offset per slot. An empty slot gets offset 0, and a record
    // holds a name reference followed by the code index.
    WriteSCPT(w, {{true, "alpha", 7}, {false, "", 0}});
    // A TMLN record holds a name, a moment count, then a time and an event offset for each moment.
    // The moment with no events gets offset 0, and the event record's first two bytes are 9 and 8.
    WriteTMLN(w, {{true, "tl", {{0, {9, 8}}, {10, {}}}}, {false, "", {}}});
    std::vector<uint8_t> f = w.Finish();
    const size_t s = ChunkData(f, 0);
    ASSERT_EQ(U32(f, s), 2u);
    const uint32_t record = U32(f, s + 4);
    EXPECT_EQ(U32(f, s + 8), 0u) << "an empty slot has offset 0";
    EXPECT_EQ(TextAt(f, U32(f, record)), "alpha");
    EXPECT_EQ(U32(f, record + 4), 7u) << "code index";

    const size_t t = ChunkData(f, 1);
    ASSERT_EQ(U32(f, t), 2u);
    const uint32_t tl = U32(f, t + 4);
    EXPECT_EQ(U32(f, t + 8), 0u);
    EXPECT_EQ(TextAt(f, U32(f, tl)), "tl");
    ASSERT_EQ(U32(f, tl + 4), 2u) << "moment count";
    EXPECT_EQ(U32(f, tl + 8), 0u);
    const uint32_t event = U32(f, tl + 12);
    EXPECT_EQ(f[event], 9);
    EXPECT_EQ(f[event + 1], 8);
    EXPECT_EQ(U32(f, tl + 16), 10u);
    EXPECT_EQ(U32(f, tl + 20), 0u) << "no event record";
}

TEST(ChunkWriters, OptionsInBothLayoutsAndLanguages) {
    FormWriter w;
    OptionsDesc flag;
    flag.flags = (1ull << 4) | (1ull << 26);
    flag.values[0] = 100;
    flag.values[6] = 1;
    flag.windowColour = 0x123456;
    flag.optionText = "opt";
    flag.constants = {{"@@SleepMargin", "5"}};
    WriteOPTN(w, flag);
    OptionsDesc flat;
    flat.flagLayout = false;
    flat.flatWords[2] = 1;   // new audio at offset 8
    flat.flatWords[34] = 1;  // option flag 23 at offset 136
    flat.constants = {{"A", "1"}, {"B", "2"}};
    WriteOPTN(w, flat);
    WriteLANG(w, {{"t0", "t1"}, {{"en", "", {"a", "b"}}, {"nl", "NL", {"c"}}}});
    std::vector<uint8_t> f = w.Finish();

    const size_t o = ChunkData(f, 0);
    // A negative first word marks the flag layout.
    EXPECT_LT(static_cast<int32_t>(U32(f, o)), 0);
    EXPECT_EQ(U32(f, o + 4), 2u);
    EXPECT_EQ(U32(f, o + 8), (1u << 4) | (1u << 26));
    // values[0] sits at o + 16 and windowColour at o + 20. The constants count is at o + 60,
    // followed by name and value reference pairs from o + 64.
    EXPECT_EQ(U32(f, o + 16), 100u);
    EXPECT_EQ(U32(f, o + 20), 0x123456u);
    EXPECT_EQ(TextAt(f, U32(f, o + 52)), "opt");
    EXPECT_EQ(U32(f, o + 56), 1u);
    EXPECT_EQ(U32(f, o + 60), 1u);
    EXPECT_EQ(TextAt(f, U32(f, o + 64)), "@@SleepMargin");
    EXPECT_EQ(TextAt(f, U32(f, o + 68)), "5");

    const size_t p = ChunkData(f, 1);
    // The flat layout stores flatWords[i] at 4 × i: word 2 is at 8 and word 34 at 136. The
    // constants count follows at 140 and the pairs at 144, so "B" is at 152.
    EXPECT_EQ(U32(f, p + 8), 1u);
    EXPECT_EQ(U32(f, p + 104), 0u) << "no option text";
    EXPECT_EQ(U32(f, p + 136), 1u);
    EXPECT_EQ(U32(f, p + 140), 2u);
    EXPECT_EQ(TextAt(f, U32(f, p + 152)), "B");
    // 36 words give 144 bytes, and two constant pairs add 2 × 8 bytes.
    EXPECT_EQ(U32(f, p - 4), 144u + 16u) << "chunk length";

    const size_t l = ChunkData(f, 2);
    // Both counts are 2, the two text ids and the two languages, and the id references follow from
    // l + 12.
    EXPECT_EQ(U32(f, l + 4), 2u);
    EXPECT_EQ(U32(f, l + 8), 2u);
    EXPECT_EQ(TextAt(f, U32(f, l + 16)), "t1");
    // The offset skips the counts and two id references (12 + 8), then the first language's name
    // and region (8) and its two texts (8). Each language holds one text slot per id, so "nl" has
    // a zero in place of its second text.
    const size_t second = l + 12 + 8 + (8 + 8);
    EXPECT_EQ(TextAt(f, U32(f, second)), "nl");
    EXPECT_EQ(TextAt(f, U32(f, second + 4)), "NL");
    EXPECT_EQ(TextAt(f, U32(f, second + 8)), "c");
    EXPECT_EQ(U32(f, second + 12), 0u) << "a missing text is offset 0";
}

TEST(GameWriter, WritesChunksInAnOrderEveryReaderAccepts) {
    GameDescription g;
    g.options = OptionsDesc{};
    g.languages = LanguagesDesc{};
    g.timelines = {{true, "t", {}}};
    // The extra chunks are given out of order (TPAG before TXTR). WriteGame must still produce an
    // order that passes ChunkOrderIsValid, with GEN8 first and STRG last.
    g.extra = {{"TPAG", {0, 0, 0, 0}}, {"TXTR", {0, 0, 0, 0}}};
    std::vector<uint8_t> f = WriteGame(g);
    std::vector<std::string> ids = ListChunks(f);
    std::string why;
    EXPECT_TRUE(ChunkOrderIsValid(ids, &why)) << why;
    EXPECT_EQ(ids.front(), "GEN8");
    EXPECT_EQ(ids.back(), "STRG");
}

}  // namespace gamepack_form_writer_test
