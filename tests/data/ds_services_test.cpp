/*
 * Calls the C-level map, list and queue helpers directly, then reads the results back through the
 * registered builtins and the handle tables. A map or list owns the containers put into it, so
 * destroying the outer one frees the inner handle as well. The unchecked helpers report a bad
 * handle on a dead index, while the checked adds and the queue helpers answer quietly. The last
 * test races map creation and filling on one thread against destruction under DsMutexGuard on the
 * main thread.
 */
#include "engine/data/ds_services.h"

#include <atomic>
#include <thread>

#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "tests/data/ds_test_support.h"

namespace data_ds_services_test {

namespace {

class DsServices : public DsTest {
protected:
    static Val Find(int32_t map, const char* key) { return Call("ds_map_find_value", {R(map), S(key)}); }
};

TEST_F(DsServices, CreateFromArgsTakesTextOrRealAndKeepsTheFirstOfEqualKeys) {
    int32_t empty = DsMap_CreateFromArgs(0);
    ASSERT_GE(empty, 0);
    EXPECT_EQ(Num("ds_map_size", {R(empty)}), 0.0);

    // After the count come that many groups of key, real and text, and a non-null text wins over
    // the real. Only the first of the two pad_index groups lands, so four groups give a map of 3
    // keys.
    int32_t m = DsMap_CreateFromArgs(4, "event_type", 0.0, "gamepad lost", "pad_index", 2.0, static_cast<const char*>(nullptr),
                                     "pad_index", 9.0, static_cast<const char*>(nullptr), "text_wins", 5.0, "t");
    ASSERT_GE(m, 0);
    EXPECT_EQ(Num("ds_map_size", {R(m)}), 3.0);
    EXPECT_EQ(Find(m, "event_type").text(), "gamepad lost");
    EXPECT_EQ(Find(m, "pad_index").real(), 2.0);
    EXPECT_EQ(Find(m, "text_wins").text(), "t");
}

TEST_F(DsServices, MapPuts) {
    int32_t m = DsMap_CreateEmpty();
    int32_t l = DsList_CreateEmpty();
    Val v = S("value");
    DsMap_PutInt(m, "i", 7);
    DsMap_PutReal(m, "r", 2.5);
    DsMap_PutInt64(m, "i64", int64_t{1} << 40);
    DsMap_PutString(m, "s", "text");
    DsMap_PutPointer(m, "p", &v);
    DsMap_PutValue(m, "v", &v.v);
    DsMap_PutList(m, "l", l);
    DsMap_PutReal(m, "r", 99);  // an existing key keeps its value
    // PutInt stores a real, not an integer kind.
    EXPECT_EQ(Find(m, "i").kind(), ValueKind::Real);
    EXPECT_EQ(Find(m, "i").real(), 7.0);
    EXPECT_EQ(Find(m, "r").real(), 2.5);
    EXPECT_EQ(Find(m, "i64").kind(), ValueKind::Int64);
    EXPECT_EQ(Find(m, "i64").v.i64, int64_t{1} << 40);
    EXPECT_EQ(Find(m, "s").text(), "text");
    EXPECT_EQ(Find(m, "p").kind(), ValueKind::Pointer);
    EXPECT_EQ(Find(m, "v").text(), "value");
    Val key = S("l");
    EXPECT_TRUE(DsMap_Get(m)->Find(&key.v)->value.kindWord & KindMark::List);

    // The map owns the list now: destroying the map takes it along.
    DsMap_DestroyIndex(m);
    EXPECT_EQ(DsMap_Get(m), nullptr);
    EXPECT_EQ(DsList_Table().Get(l), nullptr);

    // Errors are cleared first so the check below sees only the report from putting into the
    // destroyed handle.
    ClearErrors();
    DsMap_PutReal(m, "x", 1);
    EXPECT_TRUE(ReportedBadHandle());
}

TEST_F(DsServices, CheckedAddsNeverReport) {
    int32_t m = DsMap_CreateEmpty();
    // A duplicate key still answers true, but the map keeps the first value, 1.
    EXPECT_TRUE(DsMap_AddRealChecked(m, "k", 1));
    EXPECT_TRUE(DsMap_AddRealChecked(m, "k", 2));
    EXPECT_EQ(Find(m, "k").real(), 1.0);
    EXPECT_TRUE(DsMap_AddStringChecked(m, "s", "x"));
    EXPECT_FALSE(DsMap_AddRealChecked(m, nullptr, 1));
    EXPECT_FALSE(DsMap_AddStringChecked(m, nullptr, "x"));
    Call("ds_map_destroy", {R(m)});
    // A null key, a destroyed map, a negative handle and an index beyond the table all answer
    // false, and none of them sets an error text.
    EXPECT_FALSE(DsMap_AddRealChecked(m, "k", 1));
    EXPECT_FALSE(DsMap_AddStringChecked(-1, "k", "x"));
    EXPECT_FALSE(DsMap_AddRealChecked(1000, "k", 1));
    EXPECT_EQ(LastError(), "");
}

TEST_F(DsServices, Lists) {
    int32_t l = DsList_CreateEmpty();
    DsList_AddInt(l, 3);
    DsList_AddInt64(l, -(int64_t{1} << 50));
    DsList_AddReal(l, 0.5);
    DsList_AddString(l, "s");
    int32_t m = DsMap_CreateEmpty();
    DsList_AddMap(l, m);
    EXPECT_EQ(DsList_SizeByIndex(l), 5);
    EXPECT_EQ(DsList_GetReal(l, 0), 3.0);
    EXPECT_EQ(DsList_GetReal(l, 2), 0.5);
    EXPECT_STREQ(DsList_GetString(l, 3), "s");
    // GetString gives nullptr both for a non-string item and for an index past the end.
    EXPECT_EQ(DsList_GetString(l, 0), nullptr);
    EXPECT_EQ(DsList_GetString(l, 99), nullptr);
    EXPECT_TRUE(DsList_Table().Get(l)->GetItem(4)->kindWord & KindMark::Map);
    EXPECT_EQ(DsList_Table().Get(l)->GetItem(1)->kind(), ValueKind::Int64);

    // The map added with DsList_AddMap belongs to the list, so destroying the list frees the map
    // handle too.
    DsList_DestroyIndex(l);
    EXPECT_EQ(DsMap_Get(m), nullptr);

    // The unary plus turns each captureless lambda into a plain function pointer, so all four
    // share one type in the initializer list; each call on the unused handle 77 must report a bad
    // handle.
    for (auto bad : {+[] { DsList_ClearIndex(77); }, +[] { DsList_AddReal(77, 1); }, +[] { DsList_AddMap(77, 0); },
                     +[] { (void)DsList_SizeByIndex(77); }}) {
        ClearErrors();
        bad();
        EXPECT_TRUE(ReportedBadHandle());
    }
}

TEST_F(DsServices, Queues) {
    int32_t q = DsQueue_CreateEmpty();
    ASSERT_GE(q, 0);
    Val target = S("object");
    // After the count come pairs of text and real; the null text makes the second item the real 4.
    DsQueue_EnqueueValues(q, 2, "first", 0.0, static_cast<const char*>(nullptr), 4.0);
    DsQueue_EnqueuePointers(q, 2, static_cast<void*>(&target), 0.0, static_cast<void*>(nullptr), 6.0);
    EXPECT_EQ(DsQueue_SizeByIndex(q), 4);
    ScriptValue out = ScriptValue::Undefined();
    DsQueue_DequeueValue(q, out);
    EXPECT_STREQ(ScriptValue_Text(&out), "first");
    DsQueue_DequeueValue(q, out);
    EXPECT_EQ(out.real, 4.0);
    DsQueue_DequeueValue(q, out);
    EXPECT_EQ(out.kind(), ValueKind::Pointer);
    EXPECT_EQ(out.ptr, &target);
    DsValue_Release(&out);
    DsQueue_ClearIndex(q);
    EXPECT_EQ(DsQueue_SizeByIndex(q), 0);

    ClearErrors();
    // Unlike the list helpers, the queue helpers take a negative handle quietly: size 0 and no
    // error text.
    EXPECT_EQ(DsQueue_SizeByIndex(-1), 0);
    DsQueue_EnqueueValues(-1, 1, "x", 0.0);
    DsQueue_ClearIndex(-1);
    EXPECT_EQ(LastError(), "");
}

// Event maps are made and filled on other threads while the main thread
// destroys maps: every add either lands in a live map or answers false.
TEST_F(DsServices, CreationAndCheckedAddsRaceWithDestruction) {
    std::atomic<bool> stop{false};
    std::atomic<int32_t> latest{-1};
    std::thread producer([&] {
        while (!stop.load()) {
            int32_t m = DsMap_CreateFromArgs(1, "event_type", 0.0, "x");
            latest.store(m);
            for (int i = 0; i < 20; ++i) {
                DsMap_AddRealChecked(m, "n", i);
                DsMap_AddStringChecked(m, "s", "text");
            }
        }
    });
    for (int round = 0; round < 3000; ++round) {
        int32_t m = latest.load();
        if (m >= 0) {
            // The guard is held from the take to the delete, so no other holder of it sees the map
            // half destroyed.
            DsMutexGuard lock;
            if (CDS_Map* map = DsMap_Table().Take(m)) {
                map->Destroy();
                delete map;
            }
        }
        std::this_thread::yield();
    }
    stop.store(true);
    producer.join();
    // A fatal error captured by the fixture's hook at any point during the race fails the test.
    EXPECT_TRUE(s_fatal.empty());
}

}  // namespace

}  // namespace data_ds_services_test
