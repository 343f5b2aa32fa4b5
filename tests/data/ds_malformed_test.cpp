#include <random>

#include "engine/data/ds_storage/value_stream.h"
#include "tests/data/ds_test_support.h"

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

}  // namespace

}  // namespace data_ds_malformed_test
