/*
 * Tests the script-facing map builtins: key hashing, iteration order, lookups with numeric keys of
 * any kind, the results of add, set and replace, answers for bad handles, ownership of nested
 * lists and maps, copying, the binary and legacy string forms, and the locked adders meant for
 * other threads. Most tests run builtins by name through Call, Num and Text; BadHandleResults
 * calls the looked-up function directly to see the raw result. Iteration walks hash buckets and
 * keeps insertion order within a bucket, which the key-list comparisons rely on. Ownership is
 * checked afterwards with ds_exists on the nested handles.
 */
#include <thread>

#include "engine/data/ds_map.h"
#include "tests/data/ds_test_support.h"

namespace data_ds_map_test {

namespace {

// Fixture that adds only the Keys walk to DsTest.
class DsMapTest : public DsTest {
protected:
    // Keys in iteration order, as the text each gives.
    static std::vector<std::string> Keys(const Val& m) {
        // Walks find_first then find_next until undefined; numeric keys go through std::to_string,
        // so expected lists use std::to_string(3.0) to match.
        std::vector<std::string> out;
        Val k = Call("ds_map_find_first", {m});
        while (!k.undefined()) {
            out.push_back(k.kind() == ValueKind::String ? k.text() : std::to_string(k.real()));
            k = Call("ds_map_find_next", {m, k});
        }
        return out;
    }
};

TEST_F(DsMapTest, KeyHashes) {
    // The constants below are expected outputs, checked as given.
    auto hash = [](const Val& k) { return DsMap_KeyHash(&k.v); };
    EXPECT_EQ(hash(S("abc")), 0xCADBBE3Du);
    EXPECT_EQ(hash(R(1)), 0x3807EC16u);
    EXPECT_EQ(hash(R(3)), 0x24D8EB0Eu);
    // Real, int32 and int64 threes hash alike, so a numeric key of any kind lands in one bucket.
    EXPECT_EQ(hash(I32(3)), 0x24D8EB0Eu);
    EXPECT_EQ(hash(I64(3)), 0x24D8EB0Eu);
    EXPECT_EQ(hash(U()), 0u);
    Val noText;
    // A string value with a null text pointer must hash like the empty string; it is reset to
    // undefined before the Val goes out of scope.
    noText.v.kindWord = static_cast<uint32_t>(ValueKind::String);
    noText.v.str = nullptr;
    EXPECT_EQ(hash(noText), hash(S("")));
    noText.v.setUndefined();
}

TEST_F(DsMapTest, IterationFollowsBucketsNotInsertion) {
    Val m = Call("ds_map_create", {});
    Call("ds_map_add", {m, S("abc"), R(0)});
    Call("ds_map_add", {m, R(1), R(0)});
    Call("ds_map_add", {m, R(3), R(0)});
    // Added as "abc", 1, 3 but walked as 3, 1, "abc", because the walk goes bucket by bucket.
    EXPECT_EQ(Keys(m), (std::vector<std::string>{std::to_string(3.0), std::to_string(1.0), "abc"}));
    EXPECT_EQ(Text("ds_map_find_last", {m}), "abc");
    // find_previous from "abc" gives 1 and from the first key 3 gives undefined; find_next past
    // the last key or from an absent key also gives undefined.
    EXPECT_EQ(Num("ds_map_find_previous", {m, S("abc")}), 1);
    EXPECT_TRUE(Call("ds_map_find_previous", {m, R(3)}).undefined());
    EXPECT_TRUE(Call("ds_map_find_next", {m, S("abc")}).undefined());
    EXPECT_TRUE(Call("ds_map_find_next", {m, S("absent")}).undefined());

    // Two keys in one bucket keep their insertion order: with one bucket
    // every key shares it.
    Val one = Call("ds_map_create", {R(1)});
    // Added c, a, b and walked c, a, b: keys in a bucket are not sorted.
    for (const char* k : {"c", "a", "b"}) Call("ds_map_add", {one, S(k), R(0)});
    EXPECT_EQ(Keys(one), (std::vector<std::string>{"c", "a", "b"}));
    Val empty = Call("ds_map_create", {});
    EXPECT_TRUE(Call("ds_map_find_first", {empty}).undefined());
}

TEST_F(DsMapTest, NumericKeysOfDifferentKindsFindTheSameEntry) {
    Val m = Call("ds_map_create", {});
    Call("ds_map_add", {m, R(3), S("three")});
    EXPECT_EQ(Text("ds_map_find_value", {m, I32(3)}), "three");
    EXPECT_EQ(Text("ds_map_find_value", {m, I64(3)}), "three");
    // add with the int32 form of an existing real key answers 0 and keeps "three".
    EXPECT_EQ(Num("ds_map_add", {m, I32(3), S("again")}), 0);
    EXPECT_EQ(Num("ds_map_exists", {m, S("3")}), 0) << "a string key is another key";
    // Equal within the precision but with other bits: another bucket.
    EXPECT_TRUE(Call("ds_map_find_value", {m, R(3 + 1e-10)}).undefined());
    // With keys 3 and 1 present, find_next from the absent 3+1e-10 answers 1, the key walked after
    // 3, whereas find_next from "absent" earlier answered undefined.
    Call("ds_map_add", {m, R(1), R(0)});
    EXPECT_EQ(Num("ds_map_find_next", {m, R(3 + 1e-10)}), 1);

    // Set with an int32 key rewrites the stored key's kind.
    Call("ds_map_set", {m, I32(3), S("set")});
    // Size stays 2, so set replaced the entry rather than adding one.
    EXPECT_EQ(Call("ds_map_find_first", {m}).kind(), ValueKind::Int32);
    EXPECT_EQ(Num("ds_map_size", {m}), 2);
}

TEST_F(DsMapTest, ManyKeysPerBucketSurviveDeletes) {
    // One bucket holds all 3000 keys; 256 spreads them, and both must survive the same deletes.
    for (double buckets : {1.0, 256.0}) {
        Val m = Call("ds_map_create", {R(buckets)});
        for (int i = 0; i < 3000; ++i) Call("ds_map_add", {m, R(i), R(i * 2)});
        // Deletes 0, 3, ..., 2997, 1000 keys, leaving 2000.
        for (int i = 0; i < 3000; i += 3) Call("ds_map_delete", {m, R(i)});
        EXPECT_EQ(Num("ds_map_size", {m}), 2000);
        for (int i = 0; i < 3000; ++i) {
            Val v = Call("ds_map_find_value", {m, R(i)});
            if (i % 3 == 0) {
                ASSERT_TRUE(v.undefined()) << i;
            } else {
                ASSERT_EQ(v.real(), i * 2) << i;
            }
        }
        // With one bucket, iteration is insertion order.
        if (buckets == 1.0) {
            // Key 0 was deleted, so the earliest inserted key still present is 1.
            EXPECT_EQ(Num("ds_map_find_first", {m}), 1);
        }
    }
}

TEST_F(DsMapTest, AddSetReplaceAndTheirResults) {
    Val m = Call("ds_map_create", {});
    // add answers 1 when it inserts and 0 when the key exists, keeping the old value.
    EXPECT_EQ(Num("ds_map_add", {m, S("k"), R(1)}), 1);
    EXPECT_EQ(Num("ds_map_add", {m, S("k"), R(2)}), 0);
    EXPECT_EQ(Num("ds_map_find_value", {m, S("k")}), 1);
    Call("ds_map_set", {m, S("k"), R(3)});
    EXPECT_EQ(Num("ds_map_find_value", {m, S("k")}), 3);
    // replace answers 1 when the key existed and 0 when it inserted, the reverse of add; either
    // way the value is stored.
    EXPECT_EQ(Num("ds_map_replace", {m, S("k"), R(4)}), 1);
    EXPECT_EQ(Num("ds_map_replace", {m, S("new"), R(5)}), 0);
    EXPECT_EQ(Num("ds_map_find_value", {m, S("new")}), 5);
    // set_post answers the value before the store, and for a missing key the stored value itself;
    // set_pre answers the new value.
    EXPECT_EQ(Num("ds_map_set_post", {m, S("post"), R(6)}), 6);
    EXPECT_EQ(Num("ds_map_set_post", {m, S("post"), R(7)}), 6);
    EXPECT_EQ(Num("ds_map_set_pre", {m, S("pre"), R(8)}), 8);
    // Handle 77 names no map, yet set_pre still answers 9 while reporting the bad handle.
    EXPECT_EQ(Num("ds_map_set_pre", {R(77), S("pre"), R(9)}), 9) << "result set before the handle check";
    EXPECT_TRUE(ReportedBadHandle());
    EXPECT_EQ(Num("ds_map_add", {R(77), S("x"), R(1)}), 0);
    Call("ds_map_delete", {m, S("k")});
    // Deleting an absent key changes nothing; size 3 counts "new", "post" and "pre".
    Call("ds_map_delete", {m, S("absent")});
    EXPECT_EQ(Num("ds_map_exists", {m, S("k")}), 0);
    EXPECT_EQ(Num("ds_map_size", {m}), 3);
}

// The builtins that answer 1 or 0 answer 0 for a bad handle; the others
// leave the result undefined.
TEST_F(DsMapTest, BadHandleResults) {
    Val l = Call("ds_list_create", {});
    struct Case {
        const char* builtin;
        std::vector<Val> rest;
        bool zero;
    } cases[] = {
        {"ds_map_add", {S("k"), R(1)}, true},          {"ds_map_add_list", {S("k"), l}, true},
        {"ds_map_replace", {S("k"), R(1)}, true},      {"ds_map_replace_list", {S("k"), l}, true},
        {"ds_map_replace_map", {S("k"), R(0)}, true},  {"ds_map_exists", {S("k")}, true},
        {"ds_map_empty", {}, true},                    {"ds_map_size", {}, false},
        {"ds_map_find_value", {S("k")}, false},        {"ds_map_find_first", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        ClearErrors();
        BuiltinFunction fn = Lookup(c.builtin);
        ASSERT_NE(fn, nullptr);
        // Handle 5 comes first and must name no map, as ReportedBadHandle is checked after each
        // call.
        std::vector<ScriptValue> args{R(5).v};
        for (const Val& v : c.rest) args.push_back(v.v);
        Val result;
        // Called directly with null context pointers, so the result starts undefined and shows
        // only what the builtin wrote.
        fn(result.v, nullptr, nullptr, static_cast<int>(args.size()), args.data());
        EXPECT_TRUE(ReportedBadHandle());
        if (c.zero) {
            EXPECT_EQ(result.kind(), ValueKind::Real);
            EXPECT_EQ(result.real(), 0);
        } else {
            EXPECT_TRUE(result.undefined());
        }
    }
}

TEST_F(DsMapTest, NestedListsAndMaps) {
    Val m = Call("ds_map_create", {});
    Val l = Call("ds_list_create", {});
    Val inner = Call("ds_map_create", {});
    EXPECT_EQ(Num("ds_map_add_list", {m, S("l"), l}), 1);
    EXPECT_EQ(Num("ds_map_add_map", {m, S("m"), inner}), 1);
    EXPECT_EQ(Call("ds_map_find_value", {m, S("l")}).v.kindWord, 0u);

    struct Refusal {
        const char* builtin;
        Val arg;
        const char* message;
    } refusals[] = {
        {"ds_map_add_list", S("0"), "Invalid list index for value"},
        {"ds_map_add_list", R(9), "Invalid list index for value"},
        {"ds_map_add_map", I32(1), "Invalid map index for value"},
        {"ds_map_replace_list", R(9), "Invalid list index for value"},
        {"ds_map_replace_map", m, "Unable to use same map for replace"},
        {"ds_map_replace_map", R(9), "Invalid map index for value"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.builtin);
        ClearErrors();
        // Each refusal answers 0, logs its own message and adds no "x" entry.
        EXPECT_EQ(Num(r.builtin, {m, S("x"), r.arg}), 0);
        EXPECT_NE(LastError().find(r.message), std::string::npos) << LastError();
        EXPECT_EQ(Num("ds_map_exists", {m, S("x")}), 0);
    }
    // replace_list takes a numeric string and marks it.
    ClearErrors();
    Val other = Call("ds_list_create", {});
    // 0 here only means "s" was new, as with replace; no error is logged.
    EXPECT_EQ(Num("ds_map_replace_list", {m, S("s"), S("1")}), 0);
    EXPECT_EQ(LastError(), "");

    Call("ds_map_delete", {m, S("m")});
    // Deleting the key leaves inner alive, while destroying m frees l and the list held through
    // "s".
    EXPECT_EQ(Num("ds_exists", {inner, R(1)}), 1) << "delete keeps the nested map";
    Call("ds_map_destroy", {m});
    EXPECT_EQ(Num("ds_exists", {l, R(2)}), 0);
    EXPECT_EQ(Num("ds_exists", {other, R(2)}), 0) << "owned through the marked string";
    EXPECT_EQ(Num("ds_exists", {inner, R(1)}), 1);
}

TEST_F(DsMapTest, ClearReadAndDestroyTakeOwnedContainers) {
    // Clear, a read of the empty string and destroy free nested containers; deleting each key
    // keeps them.
    for (const char* how : {"clear", "read", "destroy", "delete"}) {
        SCOPED_TRACE(how);
        Val m = Call("ds_map_create", {});
        Val l = Call("ds_list_create", {});
        Val inner = Call("ds_map_create", {});
        Call("ds_map_add_list", {m, S("l"), l});
        Call("ds_map_replace_map", {m, S("m"), inner});
        std::string h(how);
        if (h == "clear") Call("ds_map_clear", {m});
        if (h == "read") Call("ds_map_read", {m, S("")});
        if (h == "destroy") Call("ds_map_destroy", {m});
        if (h == "delete") {
            Call("ds_map_delete", {m, S("l")});
            Call("ds_map_delete", {m, S("m")});
        }
        bool kept = h == "delete";
        EXPECT_EQ(Num("ds_exists", {l, R(2)}), kept ? 1 : 0);
        EXPECT_EQ(Num("ds_exists", {inner, R(1)}), kept ? 1 : 0);
        // Frees everything between cases so each starts from the same handles.
        FreeAllDataStructures();
    }
}

TEST_F(DsMapTest, SelfOwningMapIsDestroyedOnce) {
    Val m = Call("ds_map_create", {});
    // A map holding itself: clear must not free the map being cleared, and destroy frees it once.
    EXPECT_EQ(Num("ds_map_add_map", {m, S("me"), m}), 1);
    Call("ds_map_clear", {m});
    EXPECT_EQ(Num("ds_exists", {m, R(1)}), 1);
    Call("ds_map_add_map", {m, S("me"), m});
    Call("ds_map_destroy", {m});
    EXPECT_EQ(Num("ds_exists", {m, R(1)}), 0);
}

TEST_F(DsMapTest, CopyKeepsOrderAndGetsItsOwnNestedContainers) {
    Val src = Call("ds_map_create", {});
    Val l = Call("ds_list_create", {});
    Call("ds_list_add", {l, R(42)});
    Call("ds_map_add", {src, S("abc"), R(1)});
    Call("ds_map_add_list", {src, R(3), l});
    Val dst = Call("ds_map_create", {});
    Call("ds_map_add", {dst, S("gone"), R(0)});
    // Copy drops dst's own "gone" key, then takes src's keys in src's order.
    Call("ds_map_copy", {dst, src});
    EXPECT_EQ(Keys(dst), Keys(src));
    Val copied = Call("ds_map_find_value", {dst, R(3)});
    // The nested list gets a new handle holding 42, so destroying src frees l but not the copy,
    // which dst frees later.
    EXPECT_NE(copied.real(), l.real());
    EXPECT_EQ(Num("ds_list_find_value", {copied, R(0)}), 42);
    Call("ds_map_destroy", {src});
    EXPECT_EQ(Num("ds_exists", {l, R(2)}), 0);
    EXPECT_EQ(Num("ds_exists", {copied, R(2)}), 1);
    Call("ds_map_destroy", {dst});
    EXPECT_EQ(Num("ds_exists", {copied, R(2)}), 0);
}

TEST_F(DsMapTest, StringFormRoundTripsInIterationOrder) {
    Val m = Call("ds_map_create", {});
    Call("ds_map_add", {m, S("abc"), S("text")});
    Call("ds_map_add", {m, R(1), I64(5)});
    Call("ds_map_add", {m, R(3), U()});
    std::string text = Text("ds_map_write", {m});
    Val back = Call("ds_map_create", {});
    Call("ds_map_add", {back, S("dropped"), R(0)});
    // Reading replaces the "dropped" entry and must rebuild the same order and the same text.
    Call("ds_map_read", {back, S(text.c_str())});
    EXPECT_EQ(Keys(back), Keys(m));
    EXPECT_EQ(Text("ds_map_write", {back}), text);
    // A list string leaves the map empty.
    Val l = Call("ds_list_create", {});
    // A list's string clears the map instead of filling it.
    Call("ds_map_read", {back, S(Text("ds_list_write", {l}).c_str())});
    EXPECT_EQ(Num("ds_map_size", {back}), 0);
}

TEST_F(DsMapTest, LegacyTextForm) {
    Val m = Call("ds_map_create", {});
    // Entries are comma-separated with three colon-separated fields each; each read replaces the
    // map's contents, as the sizes that follow show.
    Call("ds_map_read", {m, S("1:6B:3FF0000000000000")});
    EXPECT_EQ(Num("ds_map_find_value", {m, S("k")}), 1);

    // Both text, then number to number with a short field; a repeated key
    // gives two entries.
    Call("ds_map_read", {m, S("3:6B:6869,0:40:4008,1:6B:40,")});
    // Three entries though two share key "k"; the trailing comma adds none.
    EXPECT_EQ(Num("ds_map_size", {m}), 3);
    EXPECT_EQ(Text("ds_map_find_value", {m, S("k")}), "hi");
    EXPECT_EQ(Num("ds_map_find_value", {m, R(2)}), 3);

    // Of two entries with one key, lookups and deletes take the first.
    Call("ds_map_read", {m, S("1:6B:3FF0,1:6B:4000")});
    EXPECT_EQ(Num("ds_map_find_value", {m, S("k")}), 1);
    Call("ds_map_delete", {m, S("k")});
    // After the first "k" goes, the second entry, 2, becomes visible.
    EXPECT_EQ(Num("ds_map_find_value", {m, S("k")}), 2);

    // Each malformed text leaves the map empty, so a failed legacy read keeps nothing of the
    // previous contents.
    for (const char* bad : {"1:6b:3F", "1:6B", "1:6B:3", "0:4000000000000000FF:00", "x:00:00", "1:6B:00;"}) {
        SCOPED_TRACE(bad);
        Call("ds_map_read", {m, S(bad)});
        EXPECT_EQ(Num("ds_map_size", {m}), 0);
    }
}

}  // namespace

namespace {

class DsMapEntriesTest : public DsTest {};

TEST_F(DsMapEntriesTest, LockedAddersKeepTheFirstValueAndRefuseDeadHandles) {
    Val m = Call("ds_map_create", {});
    int32_t h = static_cast<int32_t>(m.real());
    EXPECT_TRUE(DsMap_AddRealLocked(h, "a", 1));
    // A second add of "a" is refused and the first value 1 stays.
    EXPECT_FALSE(DsMap_AddStringLocked(h, "a", "no"));
    EXPECT_TRUE(DsMap_AddStringLocked(h, "s", "text"));
    EXPECT_TRUE(DsMap_AddInt64Locked(h, "i", 5));
    EXPECT_TRUE(DsMap_AddRealRealLocked(h, 3, 4));
    EXPECT_TRUE(DsMap_AddRealStringLocked(h, 4, "four"));
    EXPECT_EQ(Num("ds_map_find_value", {m, S("a")}), 1);
    EXPECT_EQ(Call("ds_map_find_value", {m, S("i")}).kind(), ValueKind::Int64);
    EXPECT_EQ(Text("ds_map_find_value", {m, R(4)}), "four");

    // A dead handle is refused silently by AddRealLocked, while AddLocked raises one fatal error;
    // h+1 is 1 here, as the message shows.
    EXPECT_FALSE(DsMap_AddRealLocked(h + 1, "a", 1));
    EXPECT_TRUE(s_fatal.empty());
    Val k = S("k");
    EXPECT_FALSE(DsMap_AddLocked(h + 1, &k.v, &k.v));
    ASSERT_EQ(s_fatal.size(), 1u);
    EXPECT_EQ(s_fatal[0], "Data structure with index 1, does not exist");
}

// Another thread fills maps through the locked adders while the main thread
// creates, fills and destroys maps and lists.
TEST_F(DsMapEntriesTest, LockedAddersRunAlongsideScripts) {
    Val m = Call("ds_map_create", {});
    int32_t h = static_cast<int32_t>(m.real());
    // The worker writes 5000 distinct real keys into m only through the locked adders, while the
    // main thread runs builtins that create and destroy other containers.
    std::thread worker([h] {
        for (int i = 0; i < 5000; ++i) DsMap_AddRealRealLocked(h, i, i);
    });
    for (int i = 0; i < 500; ++i) {
        Val other = Call("ds_map_create", {});
        Call("ds_map_add", {other, R(i), S("x")});
        Val l = Call("ds_list_create", {});
        Call("ds_map_add_list", {other, S("l"), l});
        // Reads m's size while the worker writes, so script access and locked adds overlap on one
        // map.
        Num("ds_map_size", {m});
        Call("ds_map_destroy", {other});
    }
    worker.join();
    // All 5000 keys arrive, only m remains among maps, and no list is left, since destroying each
    // other map also freed its list.
    EXPECT_EQ(Num("ds_map_size", {m}), 5000);
    EXPECT_EQ(DsMap_CountUsed(), 1);
    EXPECT_EQ(DsList_CountUsed(), 0);
}

}  // namespace

}  // namespace data_ds_map_test
