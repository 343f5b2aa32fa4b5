/*
 * Tests CVariableList, a hashed list whose nodes sit both in bucket chains (buckets and next,
 * newest first) and in one chain of all nodes (all and nextInList). Removed and cleared nodes
 * return to a free pool counted by CVariable_FreeCount and are reused by later adds. Keys can be
 * numeric ids, names hashed with CRC32, or script values compared by equality. The second fixture
 * switches to the older name layout so that names get ids, and uses it to test Save, Load and
 * Print.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/crc32.h"
#include "engine/script/argument_getters.h"
#include "engine/script/ref_array.h"
#include "engine/instance/variable_access.h"
#include "engine/script/variable_list.h"
#include "engine/script/variable_names.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/script/value_record_buffer.h"
#include "tests/script/value_test_support.h"

namespace script_variable_list_test {

using namespace valuetest;
using test_support::CaptureConsole;

namespace {

// Every node of the list in bucket order: (key text or id, value).
std::vector<std::string> BucketOrder(const CVariableList& list) {
    // Walks each bucket through next, so two lists compare equal only when their nodes sit in the
    // same buckets in the same order.
    std::vector<std::string> keys;
    for (CVariable* head : list.buckets) {
        for (CVariable* n = head; n != nullptr; n = n->next) keys.push_back(TextOf(&n->key));
    }
    return keys;
}

// Counts through all and nextInList instead of the buckets, which checks that the second chain
// stays in step with count.
int ChainLength(const CVariableList& list) {
    int n = 0;
    for (CVariable* v = list.all; v != nullptr; v = v->nextInList) ++n;
    return n;
}

TEST(VariableList, IdsFindTheirNodeInTheirBucket) {
    CVariableList list;
    // A repeated id returns the existing node, and new nodes start as Real 0. As asserted, id 5
    // gets hash 1 and shares bucket 1 with id 1. Id 9 would land in the same bucket, so Find must
    // compare keys and not just stop at a bucket.
    CVariable* five = list.FindOrAdd(5);
    EXPECT_EQ(list.FindOrAdd(5), five) << "the same node twice";
    EXPECT_EQ(list.count, 1);
    CVariable* one = list.FindOrAdd(1);  // same bucket as 5
    CVariable* two = list.FindOrAdd(2);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(five->hash, 1u);
    EXPECT_TRUE(five->value.is(ValueKind::Real));
    EXPECT_EQ(five->value.real, 0.0);
    EXPECT_EQ(list.buckets[1], one) << "newest first";
    EXPECT_EQ(one->next, five);
    EXPECT_EQ(list.buckets[2], two);
    EXPECT_EQ(list.Find(5), five);
    EXPECT_EQ(list.Find(9), nullptr) << "bucket 1, no such key";
    EXPECT_TRUE(list.Contains(2));
    EXPECT_FALSE(list.Contains(6));
    // all starts at the most recently added node.
    EXPECT_EQ(list.all, two);
    EXPECT_EQ(ChainLength(list), 3);
}

TEST(VariableList, NamesAndValuesAreFoundByHashAndEquality) {
    CVariableList list;
    list.Link(CVariable_FromName("speed"));
    list.Link(CVariable_FromName("spin"));
    CVariable* real = CVariable_FromKey(Held(Real(2.0)).get());
    list.Link(real);
    Held key(Str("abc"));
    Held value(Real(9));
    CVariable* text = CVariable_FromKeyValue(key.get(), value.get());
    list.Link(text);

    ASSERT_NE(list.FindName("speed"), nullptr);
    // A name's hash is the CRC32 of its text, and FindName also finds a string-valued key with
    // that text.
    EXPECT_EQ(list.FindName("speed")->hash, CRC32_String("speed"));
    EXPECT_EQ(list.FindName("sped"), nullptr);
    EXPECT_EQ(list.FindName("abc"), text) << "a String value key is found by name too";

    struct Case {
        ScriptValue probe;
        CVariable* expected;
    };
    Held same(Str("abc"));
    Held other(Str("abd"));
    // Reals match within a tolerance: 2.000001 finds the 2.0 key but 2.01 does not. Strings match
    // by content.
    for (const Case& c : {Case{Real(2.0), real}, Case{Real(2.000001), real}, Case{Real(2.01), nullptr},
                          Case{Real(3.0), nullptr}, Case{same.value, text}, Case{other.value, nullptr}}) {
        EXPECT_EQ(list.FindValue(&c.probe), c.expected) << TextOf(&c.probe);
    }
    EXPECT_EQ(text->value.real, 9.0);
    // Find looks only at id keys, so the Real 2.0 key is not returned for id 2.
    EXPECT_EQ(list.Find(2), nullptr) << "a real key is not an id key";
}

TEST(VariableList, SetAndGetGoThroughTheElementAccess) {
    CVariableList list;
    Held v(Real(4));
    list.Set(100003, kNoArrayIndex, v.get());
    // A packed index makes Set store the value inside an array at that element.
    list.Set(100004, ArrayIndex_Pack(0, 2), v.get());
    EXPECT_EQ(list.count, 2);

    ScriptValue out = Undef();
    // Set beforehand so the test can see a successful Get clear it.
    g_InstanceNotFound = true;
    EXPECT_TRUE(list.Get(100003, kNoArrayIndex, &out));
    EXPECT_FALSE(g_InstanceNotFound);
    EXPECT_EQ(out.real, 4.0);
    EXPECT_TRUE(list.Get(100004, ArrayIndex_Pack(0, 2), &out));
    EXPECT_EQ(out.real, 4.0);
    ASSERT_TRUE(list.Find(100004)->value.is(ValueKind::Array));

    bool defaultFlag = false;
    // With the bound flag false, a missing id reads as Real 0 and succeeds. With it true, Get
    // fails and gives 12345678.9. Unbinding afterwards keeps the list from holding a pointer to
    // this local.
    CVariableList_BindVariableDefault(&defaultFlag);
    EXPECT_TRUE(list.Get(7, kNoArrayIndex, &out));
    EXPECT_EQ(out.real, 0.0);
    defaultFlag = true;
    EXPECT_FALSE(list.Get(7, kNoArrayIndex, &out));
    EXPECT_TRUE(out.is(ValueKind::Real));
    EXPECT_EQ(out.real, 12345678.9);
    CVariableList_BindVariableDefault(nullptr);
    EXPECT_EQ(list.count, 2) << "reads add nothing";
}

TEST(VariableList, RemovedAndClearedNodesAreRecycledOnce) {
    CVariableList list;
    // Ids 0, 4 and 8 share bucket 0, so removing 4 unlinks a node in the middle of the chain 8, 4,
    // 0.
    for (int32_t id : {0, 4, 8, 1}) list.FindOrAdd(id);
    Held text(Str("kept elsewhere"));
    list.Set(4, kNoArrayIndex, text.get());
    const int32_t freeBefore = CVariable_FreeCount();

    CVariable* middle = list.Find(4);
    list.Remove(middle);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(ChainLength(list), 3);
    EXPECT_EQ(list.Find(4), nullptr);
    EXPECT_NE(list.Find(0), nullptr);
    EXPECT_NE(list.Find(8), nullptr);
    EXPECT_EQ(CVariable_FreeCount(), freeBefore + 1);
    // Only the Held still refers to the string once the removed node has released its value.
    EXPECT_EQ(text->str->refCount, 1) << "the value was released";

    // The removed node is reused, and it is reset to Real.
    EXPECT_EQ(list.FindOrAdd(12), middle) << "a new node comes from the free list";
    EXPECT_TRUE(middle->value.is(ValueKind::Real));
    EXPECT_EQ(CVariable_FreeCount(), freeBefore);

    list.Clear();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.all, nullptr);
    for (CVariable* head : list.buckets) EXPECT_EQ(head, nullptr);
    // A second Clear of the empty list must not return any node to the pool again.
    EXPECT_EQ(CVariable_FreeCount(), freeBefore + 4) << "each node released exactly once";
    list.Clear();
    EXPECT_EQ(CVariable_FreeCount(), freeBefore + 4);
}

TEST(VariableList, AssignCopiesNodesInTheirOrder) {
    CVariableList source;
    source.FindOrAdd(1);
    source.Link(CVariable_FromName("name"));
    source.FindOrAdd(5);
    Held text(Str("shared"));
    source.Set(1, kNoArrayIndex, text.get());

    CVariableList copy;
    copy.FindOrAdd(99);
    // The old node 99 is dropped and fresh nodes are built in the source's bucket order. They
    // share values, so the string's count of 3 is the Held, the source node and the copy node.
    copy.Assign(source);
    EXPECT_EQ(copy.count, 3);
    EXPECT_EQ(copy.Find(99), nullptr) << "the old nodes are gone";
    EXPECT_EQ(BucketOrder(copy), BucketOrder(source));
    EXPECT_NE(copy.Find(1), source.Find(1));
    EXPECT_EQ(copy.FindName("name")->hash, CRC32_String("name"));
    EXPECT_EQ(copy.Find(1)->value.str, text->str);
    EXPECT_EQ(text->str->refCount, 3);
    source.Clear();
    // The copy keeps its own reference, so the text survives clearing the source.
    EXPECT_STREQ(ScriptValue_Text(&copy.Find(1)->value), "shared");
}

// Names in the run-time list, as data of the older layout binds them.
class VariableListRecordTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // In the older layout FindOrAdd gives names ids, here 100000 and 100001. TearDown switches
        // back to the new layout.
        Code_Variable_SetNewLayout(false);
        alpha = Code_Variable_FindOrAdd("alpha");
        beta = Code_Variable_FindOrAdd("beta");
    }
    void TearDown() override {
        EngineTest::TearDown();
        Code_Variable_SetNewLayout(true);
    }
    int32_t alpha = -1, beta = -1;
};

TEST_F(VariableListRecordTest, SavedListLoadsBack) {
    CVariableList list;
    Held text(Str("hello"));
    Held three(Real(3));
    list.Set(alpha, kNoArrayIndex, text.get());
    list.Set(beta, ArrayIndex_Pack(1, 1), three.get());
    MemoryBuffer buffer;
    list.Save(&buffer);

    CVariableList loaded;
    loaded.FindOrAdd(alpha);  // replaced by the load
    // Load replaces the node already present and consumes the whole buffer.
    loaded.Load(&buffer);
    EXPECT_EQ(buffer.BytesLeft(), 0);
    EXPECT_EQ(loaded.count, 2);
    ASSERT_NE(loaded.Find(alpha), nullptr);
    EXPECT_STREQ(ScriptValue_Text(&loaded.Find(alpha)->value), "hello");
    EXPECT_EQ(loaded.Find(alpha)->hash, static_cast<uint32_t>(alpha)) << "a loaded id key hashes as the id";
    ScriptValue out = Undef();
    ASSERT_TRUE(loaded.Get(beta, ArrayIndex_Pack(1, 1), &out));
    EXPECT_EQ(out.real, 3.0);
}

TEST_F(VariableListRecordTest, UnknownNamesWarnAndTheirValuesAreSkipped) {
    MemoryBuffer buffer;
    // The record holds a count, then a name and a serialised value for each entry. "ghost" is not
    // bound, so Load warns but must still read past its three-element array to find beta at the
    // right place.
    buffer.Put<int32_t>(3);
    Held text(Str("a"));
    Held ghost(Undef());
    for (int32_t c = 0; c < 3; ++c) {
        Held e(Str("x"));
        ScriptValue_SetElement(ghost.get(), e.get(), ArrayIndex_Pack(0, c));
    }
    Held two(Real(2));
    buffer.PutText("alpha");
    ScriptValue_Serialise(text.get(), &buffer);
    buffer.PutText("ghost");
    ScriptValue_Serialise(ghost.get(), &buffer);
    buffer.PutText("beta");
    ScriptValue_Serialise(two.get(), &buffer);

    CVariableList list;
    testing::internal::CaptureStdout();
    list.Load(&buffer);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "WARNING: Load game failed to find variable \"ghost\"\n");
    EXPECT_EQ(list.count, 2);
    EXPECT_STREQ(ScriptValue_Text(&list.Find(alpha)->value), "a");
    ASSERT_NE(list.Find(beta), nullptr);
    EXPECT_EQ(list.Find(beta)->value.real, 2.0);
}

TEST_F(VariableListRecordTest, LoadStopsWhenTheRecordRunsOut) {
    // A count far above the entries present stops after the one entry the buffer holds, and a
    // negative count loads nothing.
    for (int32_t count : {1000000000, 2}) {
        MemoryBuffer buffer;
        buffer.Put<int32_t>(count);
        buffer.PutText("alpha");
        Held one(Real(1));
        ScriptValue_Serialise(one.get(), &buffer);
        CVariableList list;
        testing::internal::CaptureStdout();
        list.Load(&buffer);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(list.count, 1) << count;
    }
    MemoryBuffer negative;
    negative.Put<int32_t>(-4);
    CVariableList list;
    list.Load(&negative);
    EXPECT_EQ(list.count, 0);
}

// Ids print as name(id), a named key prints its name, and a string key with no text prints NULL.
TEST_F(VariableListRecordTest, PrintWritesEachNodeInBucketOrder) {
    CVariableList list;
    Held v(Real(2.5));
    list.Set(alpha, kNoArrayIndex, v.get());  // 100000: bucket 0
    list.FindOrAdd(beta);                      // 100001: bucket 1
    CVariable* named = CVariable_FromName("label");
    Held text(Str("t"));
    ScriptValue_SetElement(&named->value, text.get(), kNoArrayIndex);
    list.Link(named);
    CVariable* nameless = CVariable_FromKey(Held(OfKind(ValueKind::String)).get());
    list.Link(nameless);

    // Each bucket lists its newest node first.
    std::string expected[4];
    // hash & 3 picks the bucket, so joining the four bucket strings in order gives the whole print
    // order.
    auto linked = [&](uint32_t hash, const std::string& line) { expected[hash & 3] = line + expected[hash & 3]; };
    linked(static_cast<uint32_t>(alpha), "alpha(100000) = 2.500000\n");
    linked(static_cast<uint32_t>(beta), "beta(100001) = 0\n");
    linked(CRC32_String("label"), "label = \"t\"\n");
    linked(ScriptValue_Hash(&nameless->key), "NULL = 0\n");
    CaptureConsole console;
    list.Print(&console);
    EXPECT_EQ(console.text, expected[0] + expected[1] + expected[2] + expected[3]);
}

}  // namespace

}  // namespace script_variable_list_test
