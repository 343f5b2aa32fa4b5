#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>

#include "engine/data/ds_grid.h"
#include "engine/data/ds_storage/value_stream.h"
#include "tests/data/ds_test_support.h"
#include "tests/hang_guard.h"

namespace data_ds_malformed_test {

namespace {

class DsMalformedTest : public DsTest {};

TEST_F(DsMalformedTest, TruncatedTextReadsAsZeros) {
    Val l = Call("ds_list_create", {});
    // Version 302, size 3, then one real and half of the next record.
    Call("ds_list_read", {l, S("2E01000003000000" "00000000000000000000F03F" "0000")});
    ASSERT_EQ(Num("ds_list_size", {l}), 3);
    EXPECT_EQ(Num("ds_list_find_value", {l, R(0)}), 1);
    EXPECT_EQ(Num("ds_list_find_value", {l, R(1)}), 0);
    EXPECT_EQ(Num("ds_list_find_value", {l, R(2)}), 0);
}

TEST_F(DsMalformedTest, HugeCountsAreRefusedOrCutToTheText) {
    struct Case {
        const char* read;
        const char* size;
        const char* text;
        std::vector<Val> create;
    } cases[] = {
        {"ds_list_read", "ds_list_size", "2E010000FFFFFF7F", {}},
        {"ds_list_read", "ds_list_size", "2E01000000000080", {}},
        {"ds_stack_read", "ds_stack_size", "66000000FFFFFF7F", {}},
        {"ds_priority_read", "ds_priority_size", "F6010000FFFFFF7F", {}},
        {"ds_map_read", "ds_map_size", "92010000FFFFFF7F", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        std::string kind = std::string(c.read).substr(3);
        kind = kind.substr(0, kind.find('_'));
        Val h = Call(("ds_" + kind + "_create").c_str(), {});
        // The count is refused before any value is read: nothing is read
        // from the used-up text two billion times over.
        const uint64_t pastTheEnd = DsReadStream_ReadsPastTheEnd();
        Call(c.read, {h, S(c.text)});
        EXPECT_EQ(Num(c.size, {h}), 0);
        EXPECT_LE(DsReadStream_ReadsPastTheEnd() - pastTheEnd, 2u);
    }
    // An array record claiming two billion rows, and rows claiming two
    // billion elements, read only what the text can hold.
    Val l = Call("ds_list_create", {});
    Call("ds_list_read", {l, S("2E01000001000000" "02000000" "FFFFFF7F")});
    EXPECT_EQ(Num("ds_list_size", {l}), 1);
    EXPECT_EQ(Call("ds_list_find_value", {l, R(0)}).kind(), ValueKind::Array);
    Call("ds_list_read", {l, S("2E01000001000000" "02000000" "01000000" "FFFFFF7F")});
    EXPECT_EQ(Call("ds_list_find_value", {l, R(0)}).kind(), ValueKind::Array);
    // Deeply nested array records stop at a fixed depth instead of the stack's end.
    std::string deep = "2E01000001000000";
    for (int i = 0; i < 100000; ++i) deep += "02000000" "01000000" "01000000";
    Call("ds_list_read", {l, S(deep.c_str())});
    EXPECT_EQ(Num("ds_list_size", {l}), 1);
}

// Random and mutated texts through every read builtin: nothing may crash,
// hang or allocate beyond what the text can describe.
TEST_F(DsMalformedTest, RandomTextNeverBreaksAReader) {
    std::vector<std::string> seeds;
    {
        Val arr;
        ScriptValue_SetString(ScriptValue_ElementForWrite(&arr.v, ArrayIndex_Pack(1, 2)), "el");
        Val l = Call("ds_list_create", {});
        Call("ds_list_add", {l, R(1), S("two"), arr, I64(4), U(), I32(6)});
        seeds.push_back(Text("ds_list_write", {l}));
        Val s = Call("ds_stack_create", {});
        Call("ds_stack_push", {s, S("a"), R(2)});
        seeds.push_back(Text("ds_stack_write", {s}));
        Val q = Call("ds_queue_create", {});
        Call("ds_queue_enqueue", {q, S("a"), R(2), arr});
        Call("ds_queue_dequeue", {q});
        seeds.push_back(Text("ds_queue_write", {q}));
        Val m = Call("ds_map_create", {});
        Call("ds_map_add", {m, S("k"), arr});
        Call("ds_map_add", {m, R(3), S("v")});
        seeds.push_back(Text("ds_map_write", {m}));
        seeds.push_back("3:6B:6869,0:40:4008");
        Val p = Call("ds_priority_create", {});
        Call("ds_priority_add", {p, S("x"), R(1)});
        seeds.push_back(Text("ds_priority_write", {p}));
        Val g = Call("ds_grid_create", {R(2), R(3)});
        Call("ds_grid_set", {g, R(1), R(2), arr});
        seeds.push_back(Text("ds_grid_write", {g}));
        FreeAllDataStructures();
    }

    const char* kinds[] = {"list", "stack", "queue", "map", "priority", "grid"};
    Val handles[6] = {Call("ds_list_create", {}),     Call("ds_stack_create", {}),
                      Call("ds_queue_create", {}),    Call("ds_map_create", {}),
                      Call("ds_priority_create", {}), Call("ds_grid_create", {R(1), R(1)})};
    std::mt19937 rng(12345);
    const char hex[] = "0123456789ABCDEFabcdef:,z";
    for (int iter = 0; iter < 4000; ++iter) {
        std::string text = seeds[rng() % seeds.size()];
        switch (rng() % 4) {
            case 0:  // truncate
                text.resize(rng() % (text.size() + 1));
                break;
            case 1:  // overwrite a few characters
                for (int k = 0; k < 4; ++k) text[rng() % text.size()] = hex[rng() % (sizeof hex - 1)];
                break;
            case 2: {  // plant a huge or negative int32 somewhere on a record boundary
                const char* words[] = {"FFFFFF7F", "00000080", "FFFFFFFF", "0000FFFF"};
                size_t at = (rng() % (text.size() / 8 + 1)) * 8;
                if (at + 8 <= text.size()) text.replace(at, 8, words[rng() % 4]);
                break;
            }
            default: {  // random characters
                text.clear();
                size_t n = rng() % 64;
                for (size_t k = 0; k < n; ++k) text += hex[rng() % (sizeof hex - 1)];
                break;
            }
        }
        int which = static_cast<int>(rng() % 6);
        std::string read = std::string("ds_") + kinds[which] + "_read";
        if (rng() % 4 == 0)
            Call(read.c_str(), {handles[which], S(text.c_str()), R(1)});
        else
            Call(read.c_str(), {handles[which], S(text.c_str())});
        // Whatever was read can be written again and read back.
        std::string write = std::string("ds_") + kinds[which] + "_write";
        std::string again = Text(write.c_str(), {handles[which]});
        ASSERT_LE(again.size(), 64u * 1024u) << text;
    }
}

// Texts from outside (a saved file, a server's answer) take more mutations
// in the sanitizer step, through OUTSIDE_INPUT_FUZZ_ITERATIONS.
int OutsideInputIterations() {
    const char* text = std::getenv("OUTSIDE_INPUT_FUZZ_ITERATIONS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 300;
}

// An int32 as the string form writes it: eight hex digits, low byte first.
std::string Hex32(uint32_t v) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < 4; ++i) {
        const uint32_t b = (v >> (8 * i)) & 0xFF;
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// Grid and list strings whose headers (version, width and height, count)
// and value kinds are mutated. Each read either takes the size the text
// declares, with no more cells or values than the text can hold, or leaves
// the structure as it was; no walk over a grid steps through more columns
// than it has cells.
TEST_F(DsMalformedTest, MutatedGridAndListHeadersAreReadOrRefused) {
    Val arr;
    ScriptValue_SetString(ScriptValue_ElementForWrite(&arr.v, ArrayIndex_Pack(1, 2)), "el");
    Val seedList = Call("ds_list_create", {});
    Call("ds_list_add", {seedList, R(1), S("two"), arr, I64(4), U(), I32(6)});
    const std::string listBody = Text("ds_list_write", {seedList}).substr(16);
    Val seedGrid = Call("ds_grid_create", {R(2), R(3)});
    Call("ds_grid_set", {seedGrid, R(1), R(2), arr});
    Call("ds_grid_set", {seedGrid, R(0), R(1), S("cell")});
    Call("ds_grid_set", {seedGrid, R(1), R(0), I32(-7)});
    const std::string gridBody = Text("ds_grid_write", {seedGrid}).substr(24);

    const uint32_t sizes[] = {0,  1,  2,  3,      6,       7,          23,         24,         25,
                              48, 49, 96, 0x7FFF, 0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFE};
    const uint32_t gridVersions[] = {602, 602, 602, 601, 302, 0, 603};
    const uint32_t listVersions[] = {302, 302, 302, 301, 602, 0, 303};
    const uint32_t kinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 10, 13, 0x7FFFFFFF, 0xFFFFFFFF, 0x01000001};
    Val grid = Call("ds_grid_create", {R(1), R(1)});
    Val list = Call("ds_list_create", {});
    std::mt19937 rng(0x6121D5u);
    const auto pick = [&rng](const auto& table) { return table[rng() % std::size(table)]; };
    // A size from the table, or one near the text's own length.
    const auto size = [&](size_t bodyLength) {
        return rng() % 3 == 0 ? static_cast<uint32_t>(bodyLength / 8 + rng() % 8) : pick(sizes);
    };
    int read = 0;
    int untouched = 0;
    const int n = OutsideInputIterations();
    for (int i = 0; i < 2 * n; ++i) {
        const bool isGrid = i % 2 == 0;
        std::string body = isGrid ? gridBody : listBody;
        if (rng() % 2) body.replace(0, 8, Hex32(pick(kinds)));
        if (rng() % 3 == 0) body.resize(rng() % (body.size() + 1));
        if (rng() % 4 == 0) body += body;
        const uint32_t version = isGrid ? pick(gridVersions) : pick(listVersions);
        uint32_t w = size(body.size());
        uint32_t h = size(body.size());
        // A grid without cells, one of its sizes 0.
        if (isGrid && rng() % 4 == 0) (rng() % 2 ? w : h) = 0;
        const std::string text = Hex32(version) + Hex32(w) + (isGrid ? Hex32(h) : "") + body;
        const int64_t length = static_cast<int64_t>(text.size());
        const Val& handle = isGrid ? grid : list;
        const char* write = isGrid ? "ds_grid_write" : "ds_list_write";
        const std::string before = Text(write, {handle});
        const auto start = std::chrono::steady_clock::now();
        if (rng() % 4 == 0)
            Call(isGrid ? "ds_grid_read" : "ds_list_read", {handle, S(text.c_str()), R(1)});
        else
            Call(isGrid ? "ds_grid_read" : "ds_list_read", {handle, S(text.c_str())});
        if (isGrid) {
            const double width = Num("ds_grid_width", {grid});
            const double height = Num("ds_grid_height", {grid});
            if (width == static_cast<int32_t>(w) && height == static_cast<int32_t>(h) && width * height <= length) {
                ++read;
                // No walk over the grid steps through more columns than it
                // has cells: none at all where one size is 0.
                const uint64_t steps = DsGrid_WalkSteps();
                Call("ds_grid_clear", {grid, R(0)});
                ASSERT_LE(static_cast<double>(DsGrid_WalkSteps() - steps), width * height) << text;
            } else {
                ASSERT_EQ(Text(write, {handle}), before) << "neither read nor untouched: " << text;
                ++untouched;
            }
        } else {
            const double count = Num("ds_list_size", {list});
            if (count == static_cast<int32_t>(w) && count <= length) {
                ++read;
            } else {
                ASSERT_EQ(Text(write, {handle}), before) << "neither read nor untouched: " << text;
                ++untouched;
            }
        }
        // A guard against a hang, not a measure of speed.
        ASSERT_LT(std::chrono::steady_clock::now() - start, test_support::HangGuard()) << text;
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(untouched, 0);
}

}  // namespace

}  // namespace data_ds_malformed_test
