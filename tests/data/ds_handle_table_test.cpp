/*
 * Exercises the handle tables behind the ds_* builtins. Each container kind has its own table that
 * hands out the lowest free handle, grows in steps of 16 slots and tells a destroyed slot from a
 * live one. The tests call the builtins by name through the DsTest fixture, then read the tables
 * directly through their Table and CountUsed accessors, the resource report, the free-all reset
 * and the collector's value walk. The last test allocates map slots from two threads at once and
 * checks that no handle is handed out twice.
 */
#include <atomic>
#include <thread>

#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "tests/data/ds_test_support.h"

namespace data_ds_handle_table_test {

namespace {

// Adds nothing to DsTest; the tests below expect every table to be empty when they start, so the
// first handles are 0, 1 and 2.
class DsHandleTableTest : public DsTest {};

TEST_F(DsHandleTableTest, LowestFreeHandleIsReusedFirst) {
    EXPECT_EQ(Num("ds_list_create", {}), 0);
    EXPECT_EQ(Num("ds_list_create", {}), 1);
    EXPECT_EQ(Num("ds_list_create", {}), 2);
    // Freeing handle 1 leaves a hole below the highest slot in use. The next create fills that
    // hole before appending, so it returns 1 and the one after returns 3.
    Call("ds_list_destroy", {R(1)});
    EXPECT_EQ(Num("ds_list_create", {}), 1);
    EXPECT_EQ(Num("ds_list_create", {}), 3);
    // Kinds have tables of their own.
    EXPECT_EQ(Num("ds_map_create", {}), 0);
    // Destroying list 0 must not touch map 0: the same number names different containers in
    // different tables, so the map still answers a size of 0 with no report.
    Call("ds_list_destroy", {R(0)});
    EXPECT_EQ(Num("ds_map_size", {R(0)}), 0);
    EXPECT_FALSE(ReportedBadHandle());
}

TEST_F(DsHandleTableTest, TablesGrowBySixteenAndKeepEveryHandle) {
    // Seventeen stacks overflow the first 16-slot block, so capacity goes from 16 to 32 and every
    // earlier handle must survive the growth. Kind 3 is what ds_exists is given for stacks here.
    for (int i = 0; i < 17; ++i) EXPECT_EQ(Num("ds_stack_create", {}), i);
    EXPECT_EQ(DsStack_Table().capacity, 32);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(Num("ds_exists", {R(i), R(3)}), 1) << i;
    // After handle 5 is destroyed, the live count drops to 16 but used stays 17. used is the
    // high-water mark of handed-out slots and is not lowered when a slot in the middle is freed.
    Call("ds_stack_destroy", {R(5)});
    EXPECT_EQ(DsStack_CountUsed(), 16);
    EXPECT_EQ(DsStack_Table().used, 17);
}

TEST_F(DsHandleTableTest, SecondDestroyReportsExceptForListsAndMaps) {
    // Stacks, queues and priority queues treat a second destroy of the same handle as a bad
    // handle, and so do grids below.
    for (const char* kind : {"stack", "queue", "priority"}) {
        SCOPED_TRACE(kind);
        std::string create = std::string("ds_") + kind + "_create", destroy = std::string("ds_") + kind + "_destroy";
        Val h = Call(create.c_str(), {});
        Call(destroy.c_str(), {h});
        EXPECT_FALSE(ReportedBadHandle());
        Call(destroy.c_str(), {h});
        EXPECT_TRUE(ReportedBadHandle());
        ClearErrors();
    }
    Val g = Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_destroy", {g});
    Call("ds_grid_destroy", {g});
    EXPECT_TRUE(ReportedBadHandle());
    ClearErrors();

    // Lists and maps accept a repeated destroy silently, yet a handle of -1, never allocated,
    // still raises the report.
    for (const char* kind : {"list", "map"}) {
        SCOPED_TRACE(kind);
        std::string create = std::string("ds_") + kind + "_create", destroy = std::string("ds_") + kind + "_destroy";
        Val h = Call(create.c_str(), {});
        Call(destroy.c_str(), {h});
        Call(destroy.c_str(), {h});
        EXPECT_FALSE(ReportedBadHandle());
        Call(destroy.c_str(), {R(-1)});
        EXPECT_TRUE(ReportedBadHandle());
        ClearErrors();
    }
}

TEST_F(DsHandleTableTest, BadHandlesAreReportedAndChangeNothing) {
    Val list = Call("ds_list_create", {});
    // Only list 0 exists, so every case names a missing slot: -1 is below any table, list 1 is
    // past the one live list, and the other kinds have no containers at all.
    struct Case {
        const char* builtin;
        double handle;
    } cases[] = {{"ds_list_size", -1}, {"ds_list_size", 1}, {"ds_map_size", 0}, {"ds_queue_size", 0},
                 {"ds_grid_width", 3}, {"ds_priority_size", 0}, {"ds_stack_size", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.builtin);
        Val r = Call(c.builtin, {R(c.handle)});
        EXPECT_TRUE(ReportedBadHandle());
        ClearErrors();
    }
    // ds_exists never reports.
    EXPECT_EQ(Num("ds_exists", {list, R(2)}), 1);
    // The same live list gives 1 for kind 2 and 0 for kind 7, and handle -1 gives 0, all without a
    // report.
    EXPECT_EQ(Num("ds_exists", {list, R(7)}), 0);
    EXPECT_EQ(Num("ds_exists", {R(-1), R(1)}), 0);
    EXPECT_FALSE(ReportedBadHandle());
}

TEST_F(DsHandleTableTest, PrecisionIsAbsoluteAndUsedBySearches) {
    // The default precision is too small for 1.0 and 1.4 to match. ds_set_precision keeps the
    // absolute value of its argument, so -0.5 becomes 0.5, and the 0.4 gap then falls within it.
    Val list = Call("ds_list_create", {});
    Call("ds_list_add", {list, R(1.0)});
    EXPECT_EQ(Num("ds_list_find_index", {list, R(1.4)}), -1);
    Call("ds_set_precision", {R(-0.5)});
    EXPECT_EQ(DsPrecision_Get(), 0.5);
    EXPECT_EQ(Num("ds_list_find_index", {list, R(1.4)}), 0);
}

TEST_F(DsHandleTableTest, ResourceCountsListLiveContainersOfEachKind) {
    // Three lists minus the destroyed handle 1 leave two, so the report counts live containers
    // rather than slots ever used, with one line per kind in a fixed order.
    for (int i = 0; i < 3; ++i) Call("ds_list_create", {});
    Call("ds_list_destroy", {R(1)});
    Call("ds_map_create", {});
    Call("ds_grid_create", {R(1), R(1)});
    Call("ds_grid_create", {R(1), R(1)});
    Call("ds_stack_create", {});
    ConsoleCapture out;
    DsTables_OutputResourceCounts();
    EXPECT_EQ(out.Take(),
              "DS Lists: 2\nDS Maps: 1\nDS Queues: 0\nDS Grids: 2\nDS Priority: 0\nDS Stacks: 1\n");
}

TEST_F(DsHandleTableTest, FreeAllEmptiesEveryTable) {
    Call("ds_list_create", {});
    Call("ds_map_create", {});
    Call("ds_grid_create", {R(2), R(2)});
    Call("ds_priority_create", {});
    Call("ds_queue_create", {});
    Call("ds_stack_create", {});
    // Each kind created exactly one container, at handle 0, so checking handle 0 for kinds 1 to 6
    // covers every one, and the live counts must sum to zero.
    FreeAllDataStructures();
    for (int type = 1; type <= 6; ++type) EXPECT_EQ(Num("ds_exists", {R(0), R(type)}), 0) << type;
    EXPECT_EQ(DsList_CountUsed() + DsMap_CountUsed() + DsGrid_CountUsed() + DsPriority_CountUsed() +
                  DsQueue_CountUsed() + DsStack_CountUsed(),
              0);
}

// The collector's walk reaches values in every kind of container, keys of
// maps included.
TEST_F(DsHandleTableTest, TableWalkVisitsEveryKind) {
    // Builds a value tagged as a pointer whose address is just the small number n, so the visitor
    // can tell which stored value it reached without following it.
    auto marker = [](intptr_t n) {
        Val v;
        v.v.setPointer(reinterpret_cast<void*>(n));
        return v;
    };
    Val l = Call("ds_list_create", {});
    Call("ds_list_add", {l, marker(1)});
    Val m = Call("ds_map_create", {});
    Call("ds_map_add", {m, marker(2), marker(3)});
    Val s = Call("ds_stack_create", {});
    Call("ds_stack_push", {s, marker(4)});
    Val q = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {q, marker(5)});
    Val g = Call("ds_grid_create", {R(2), R(2)});
    Call("ds_grid_set", {g, R(1), R(1), marker(6)});
    Val p = Call("ds_priority_create", {});
    Call("ds_priority_add", {p, marker(7), marker(8)});
    uint32_t seen = 0;
    DsTables_VisitValues(
        [](ScriptValue* v, void* c) {
            // Only pointer values are counted; handles stored as reals are skipped. Marker n sets
            // bit n of the accumulator passed in as the context.
            if (v->kind() == ValueKind::Pointer) *static_cast<uint32_t*>(c) |= 1u << reinterpret_cast<intptr_t>(v->ptr);
        },
        &seen);
    // Markers 1 through 8 set bits 1 to 8, giving 0x1FE. Map keys and both halves of the priority
    // entry must be reached, and a missing bit names the value the walk skipped.
    EXPECT_EQ(seen, 0x1FEu);
}

TEST_F(DsHandleTableTest, EveryBuiltinIsRegisteredWithItsArgumentCount) {
    struct Case {
        const char* name;
        // An argument count of -1 marks the builtins that take any number of values after the
        // handle, as ds_list_add does in these tests.
        int32_t args;
    } cases[] = {
        {"ds_set_precision", 1}, {"ds_exists", 2},
        // stacks and queues
        {"ds_stack_create", 0}, {"ds_stack_destroy", 1}, {"ds_stack_clear", 1}, {"ds_stack_copy", 2},
        {"ds_stack_size", 1}, {"ds_stack_empty", 1}, {"ds_stack_push", -1}, {"ds_stack_pop", 1},
        {"ds_stack_top", 1}, {"ds_stack_write", 1}, {"ds_stack_read", 2},
        {"ds_queue_create", 0}, {"ds_queue_destroy", 1}, {"ds_queue_clear", 1}, {"ds_queue_copy", 2},
        {"ds_queue_size", 1}, {"ds_queue_empty", 1}, {"ds_queue_enqueue", -1}, {"ds_queue_dequeue", 1},
        {"ds_queue_head", 1}, {"ds_queue_tail", 1}, {"ds_queue_write", 1}, {"ds_queue_read", 2},
        // lists
        {"ds_list_create", 0}, {"ds_list_destroy", 1}, {"ds_list_clear", 1}, {"ds_list_copy", 2},
        {"ds_list_size", 1}, {"ds_list_empty", 1}, {"ds_list_add", -1}, {"ds_list_insert", 3},
        {"ds_list_set", 3}, {"ds_list_set_pre", 3}, {"ds_list_set_post", 3}, {"ds_list_replace", 3},
        {"ds_list_delete", 2}, {"ds_list_find_index", 2}, {"ds_list_find_value", 2},
        {"ds_list_mark_as_list", 2}, {"ds_list_mark_as_map", 2}, {"ds_list_sort", 2}, {"ds_list_shuffle", 1},
        {"ds_list_write", 1}, {"ds_list_read", 2},
        // maps
        {"ds_map_create", 0}, {"ds_map_destroy", 1}, {"ds_map_clear", 1}, {"ds_map_copy", 2},
        {"ds_map_size", 1}, {"ds_map_empty", 1}, {"ds_map_add", 3}, {"ds_map_set", 3}, {"ds_map_set_pre", 3},
        {"ds_map_set_post", 3}, {"ds_map_add_list", 3}, {"ds_map_add_map", 3}, {"ds_map_replace", 3},
        {"ds_map_replace_list", 3}, {"ds_map_replace_map", 3}, {"ds_map_delete", 2}, {"ds_map_exists", 2},
        {"ds_map_find_value", 2}, {"ds_map_find_first", 1}, {"ds_map_find_last", 1}, {"ds_map_find_next", 2},
        {"ds_map_find_previous", 2}, {"ds_map_write", 1}, {"ds_map_read", 2},
        // priority queues
        {"ds_priority_create", 0}, {"ds_priority_destroy", 1}, {"ds_priority_clear", 1},
        {"ds_priority_copy", 2}, {"ds_priority_size", 1}, {"ds_priority_empty", 1}, {"ds_priority_add", 3},
        {"ds_priority_change_priority", 3}, {"ds_priority_find_priority", 2}, {"ds_priority_delete_value", 2},
        {"ds_priority_delete_min", 1}, {"ds_priority_delete_max", 1}, {"ds_priority_find_min", 1},
        {"ds_priority_find_max", 1}, {"ds_priority_write", 1}, {"ds_priority_read", 2},
        // grids
        {"ds_grid_create", 2}, {"ds_grid_destroy", 1}, {"ds_grid_copy", 2}, {"ds_grid_resize", 3},
        {"ds_grid_width", 1}, {"ds_grid_height", 1}, {"ds_grid_clear", 2}, {"ds_grid_set", 4},
        {"ds_grid_get", 3}, {"ds_grid_set_pre", 4}, {"ds_grid_set_post", 4}, {"ds_grid_add", 4},
        {"ds_grid_multiply", 4}, {"ds_grid_set_region", 6}, {"ds_grid_add_region", 6},
        {"ds_grid_multiply_region", 6}, {"ds_grid_set_disk", 5}, {"ds_grid_add_disk", 5},
        {"ds_grid_multiply_disk", 5}, {"ds_grid_set_grid_region", 8}, {"ds_grid_add_grid_region", 8},
        {"ds_grid_multiply_grid_region", 8}, {"ds_grid_get_sum", 5}, {"ds_grid_get_max", 5},
        {"ds_grid_get_min", 5}, {"ds_grid_get_mean", 5}, {"ds_grid_get_disk_sum", 4},
        {"ds_grid_get_disk_max", 4}, {"ds_grid_get_disk_min", 4}, {"ds_grid_get_disk_mean", 4},
        {"ds_grid_value_exists", 6}, {"ds_grid_value_x", 6}, {"ds_grid_value_y", 6},
        {"ds_grid_value_disk_exists", 5}, {"ds_grid_value_disk_x", 5}, {"ds_grid_value_disk_y", 5},
        {"ds_grid_shuffle", 1}, {"ds_grid_write", 1}, {"ds_grid_read", 2}, {"ds_grid_sort", 3},
    };
    for (const Case& c : cases) {
        int32_t id;
        ASSERT_TRUE(Function_Find(c.name, &id)) << c.name;
        EXPECT_EQ(Function_GetArgCount(id), c.args) << c.name;
    }
}

// Maps are created on other threads (HTTP, asynchronous events) while
// scripts create and destroy containers: every handle must come out once.
TEST_F(DsHandleTableTest, ConcurrentCreatesNeverShareASlot) {
    // The worker only allocates, while the main thread also frees every third slot. Freed holes
    // are therefore refilled while the other thread appends, which is where two allocations could
    // land in one slot.
    constexpr int kPerThread = 2000;
    std::vector<int32_t> fromThread(kPerThread);
    std::thread worker([&] {
        for (int i = 0; i < kPerThread; ++i) fromThread[static_cast<size_t>(i)] = DsMap_AllocIndex(new CDS_Map());
    });
    std::vector<int32_t> fromMain;
    for (int i = 0; i < kPerThread; ++i) {
        fromMain.push_back(DsMap_AllocIndex(new CDS_Map(16)));
        // For i = 0, 3, 6, … the slot just allocated is taken back out, destroyed and deleted: 667
        // of the main thread's 2000 allocations, leaving 1333 live.
        if (i % 3 == 0) {
            int32_t h = fromMain.back();
            fromMain.pop_back();
            CDS_Map* m = DsMap_Table().Take(h);
            m->Destroy();
            delete m;
        }
    }
    worker.join();
    std::vector<int32_t> all = fromMain;
    all.insert(all.end(), fromThread.begin(), fromThread.end());
    std::sort(all.begin(), all.end());
    // Once sorted, a handle given out twice would sit next to its duplicate. With the worker's
    // 2000 handles, the live count must equal the 3333 collected.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(DsMap_CountUsed(), static_cast<int32_t>(all.size()));
}

}  // namespace

}  // namespace data_ds_handle_table_test
