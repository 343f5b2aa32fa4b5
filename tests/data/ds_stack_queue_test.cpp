/*
 * Exercises the stack and queue builtins: last-in-first-out and first-in-first-out order, empty
 * containers, pushes without values, copies that share string values but not storage, and the
 * write and read string forms. Two tests reach into the queue object through DsQueue_Table. One
 * watches the head and tail indices as dequeues compact the storage. The other checks that
 * malformed queue headers are refused without touching the queue.
 */
#include "engine/data/ds_queue.h"
#include "tests/data/ds_test_support.h"

namespace data_ds_stack_queue_test {

namespace {

class DsStackQueueTest : public DsTest {};

TEST_F(DsStackQueueTest, StackPopsInReverseOrder) {
    Val s = Call("ds_stack_create", {});
    // Several values in one push go in left to right, so 3 ends up on top.
    Call("ds_stack_push", {s, R(1), R(2), R(3)});
    EXPECT_EQ(Num("ds_stack_top", {s}), 3);
    EXPECT_EQ(Num("ds_stack_pop", {s}), 3);
    EXPECT_EQ(Num("ds_stack_pop", {s}), 2);
    EXPECT_EQ(Num("ds_stack_pop", {s}), 1);
    // Popping or peeking an empty stack answers undefined without a report.
    EXPECT_TRUE(Call("ds_stack_pop", {s}).undefined());
    EXPECT_TRUE(Call("ds_stack_top", {s}).undefined());
    EXPECT_EQ(Num("ds_stack_empty", {s}), 1);
    EXPECT_FALSE(ReportedBadHandle());
}

TEST_F(DsStackQueueTest, PushOrEnqueueWithoutValues) {
    Val s = Call("ds_stack_create", {});
    // A push with no values reports with the bad-handle text, while the empty enqueue below is
    // accepted quietly and adds nothing.
    Call("ds_stack_push", {s});
    EXPECT_TRUE(ReportedBadHandle());
    ClearErrors();
    Val q = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {q});
    EXPECT_FALSE(ReportedBadHandle());
    EXPECT_EQ(Num("ds_queue_size", {q}), 0);
}

TEST_F(DsStackQueueTest, CopiesShareStringsButNotStorage) {
    Val a = Call("ds_stack_create", {});
    Val b = Call("ds_stack_create", {});
    Val text = S("shared");
    Call("ds_stack_push", {b, text});
    Call("ds_stack_copy", {a, b});
    Call("ds_stack_push", {b, R(9)});
    EXPECT_EQ(Num("ds_stack_size", {a}), 1);
    Val top = Call("ds_stack_top", {a});
    // Both stacks hold the same string object, so the copy shares it by pointer.
    EXPECT_EQ(top.v.str, text.v.str);
    // Source validated after the destination: a bad source changes nothing.
    Call("ds_stack_copy", {a, R(40)});
    EXPECT_TRUE(ReportedBadHandle());
    EXPECT_EQ(Num("ds_stack_size", {a}), 1);
}

TEST_F(DsStackQueueTest, QueueIsFirstInFirstOut) {
    Val q = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {q, R(1), R(2), R(3)});
    EXPECT_EQ(Num("ds_queue_head", {q}), 1);
    EXPECT_EQ(Num("ds_queue_tail", {q}), 3);
    EXPECT_EQ(Num("ds_queue_dequeue", {q}), 1);
    EXPECT_EQ(Num("ds_queue_dequeue", {q}), 2);
    EXPECT_EQ(Num("ds_queue_dequeue", {q}), 3);
    EXPECT_TRUE(Call("ds_queue_dequeue", {q}).undefined());
    Call("ds_queue_enqueue", {q, R(4)});
    Call("ds_queue_clear", {q});
    EXPECT_EQ(Num("ds_queue_size", {q}), 0);
    Call("ds_queue_enqueue", {q, R(5)});
    EXPECT_EQ(Num("ds_queue_head", {q}), 5);
}

TEST_F(DsStackQueueTest, DequeueCompactsOnceTheDeadPrefixIsLarge) {
    Val q = Call("ds_queue_create", {});
    for (int i = 1; i <= 40; ++i) Call("ds_queue_enqueue", {q, R(i)});
    // Handle 0 is this queue because the fixture starts every test with empty handle tables.
    CDS_Queue* queue = DsQueue_Table().Get(0);
    for (int i = 1; i <= 20; ++i) {
        EXPECT_EQ(Num("ds_queue_dequeue", {q}), i);
        EXPECT_EQ(queue->HeadIndex(), i) << "no compaction before the 21st dequeue";
    }
    // At 20 dead slots against 20 live ones nothing moves. The 21st dequeue leaves 21 dead against
    // 19 live; the 19 remaining items slide down to slot 0, and the tail index becomes 19, one
    // past the last item.
    EXPECT_EQ(Num("ds_queue_dequeue", {q}), 21);
    EXPECT_EQ(queue->HeadIndex(), 0);
    EXPECT_EQ(queue->TailIndex(), 19);
    for (int i = 22; i <= 40; ++i) EXPECT_EQ(Num("ds_queue_dequeue", {q}), i);
    EXPECT_EQ(Num("ds_queue_empty", {q}), 1);
}

TEST_F(DsStackQueueTest, StringFormsRoundTripAndRefuseOtherKinds) {
    Val s = Call("ds_stack_create", {});
    Call("ds_stack_push", {s, R(1), S("two")});
    std::string stackText = Text("ds_stack_write", {s});
    Val q = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {q, S("a"), S("b")});
    // The written queue holds only b, because a was dequeued first.
    Call("ds_queue_dequeue", {q});
    std::string queueText = Text("ds_queue_write", {q});

    Val s2 = Call("ds_stack_create", {});
    Call("ds_stack_read", {s2, S(stackText.c_str())});
    EXPECT_EQ(Text("ds_stack_pop", {s2}), "two");
    Val q2 = Call("ds_queue_create", {});
    Call("ds_queue_read", {q2, S(queueText.c_str())});
    EXPECT_EQ(Num("ds_queue_size", {q2}), 1);
    EXPECT_EQ(Text("ds_queue_head", {q2}), "b");

    // A queue string read as a stack, and a stack string as a queue, change nothing.
    Call("ds_stack_read", {s2, S(queueText.c_str())});
    EXPECT_EQ(Num("ds_stack_size", {s2}), 1);
    Call("ds_queue_read", {q2, S(stackText.c_str())});
    EXPECT_EQ(Text("ds_queue_head", {q2}), "b");
}

TEST_F(DsStackQueueTest, InconsistentQueueHeadersAreRefused) {
    Val q = Call("ds_queue_create", {});
    Call("ds_queue_enqueue", {q, R(7)});
    // tail, head, slot count
    const char* bad[] = {
        "CA000000" "01000000" "02000000" "02000000",  // head > tail
        "CA000000" "05000000" "00000000" "02000000",  // tail > slots
        "CA000000" "01000000" "FFFFFFFF" "02000000",  // negative head
        "CA000000" "01000000" "00000000" "FFFFFF7F",  // slot count beyond the text
    };
    // Each header fails one consistency check, and after every one the queue still holds its
    // single value 7.
    for (const char* text : bad) {
        Call("ds_queue_read", {q, S(text)});
        EXPECT_EQ(Num("ds_queue_size", {q}), 1) << text;
        EXPECT_EQ(Num("ds_queue_head", {q}), 7) << text;
    }
}

}  // namespace

}  // namespace data_ds_stack_queue_test
