/*
 * Tests the open-addressing maps: CPropertyMap keyed by id, CPointerSet of object addresses,
 * CNameMap and the RobinHoodMap template with a custom key policy. Each test builds a small map,
 * then inserts, replaces, removes or clears entries and checks the results, either against exact
 * expectations or against std::unordered_map. ExpectWellFormed is the shared structural check run
 * after changes. It reads the raw entry array, where a stored hash of 0 marks an empty slot and
 * the capacity is a power of two, so masking a hash gives its home position.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/script/property_map.h"
#include "engine/script/robin_hood_map.h"

namespace script_map_test {

namespace {

// Checks the placement invariant: walking from any entry's home position to
// the entry meets no empty slot, and lookups find every key.
template <typename Map>
void ExpectWellFormed(const Map& map) {
    const uint32_t cap = map.Capacity();
    uint32_t occupied = 0;
    for (uint32_t i = 0; i < cap; ++i) {
        const auto& e = map.Entries()[i];
        if (e.hash == 0) continue;
        ++occupied;
        // Masking with cap - 1 works only for power-of-two capacities, and the walk wraps past the
        // last slot to 0; for example, home 7 and entry 1 in 8 slots visits 7 and then 0.
        for (uint32_t p = e.hash & (cap - 1); p != i; p = (p + 1) & (cap - 1)) {
            ASSERT_NE(map.Entries()[p].hash, 0u) << "hole between home and entry " << i;
        }
        // This is an identity check and not just equality: the lookup must return this very entry,
        // so a duplicate key stored elsewhere would fail here.
        ASSERT_EQ(map.FindEntry(e.key), &e);
    }
    // Catches a Count that has drifted from the number of slots actually filled.
    EXPECT_EQ(occupied, map.Count());
}

TEST(PropertyMap, GrowsBeforeTheSixthEntryOfEight) {
    CPropertyMap map;
    ScriptValue cells[6];
    EXPECT_EQ(map.Capacity(), 8u);
    EXPECT_EQ(map.GrowThreshold(), 4u);
    // The keys are 0, 11, 22, 33 and 44. With a threshold of 4, five entries still fit in 8 slots,
    // so growth happens only once an insert finds Count already above the threshold; the sixth
    // insert is that case.
    for (int i = 0; i < 5; ++i) map.Insert(i * 11, &cells[i]);
    EXPECT_EQ(map.Capacity(), 8u);
    map.Insert(99, &cells[5]);
    EXPECT_EQ(map.Capacity(), 16u);
    EXPECT_EQ(map.Count(), 6u);
    // Every earlier cell must survive the rehash into 16 slots.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*map.Find(i * 11), &cells[i]);
    EXPECT_EQ(*map.Find(99), &cells[5]);
    ExpectWellFormed(map);
}

TEST(PropertyMap, InsertingAnExistingIdReplacesTheCell) {
    CPropertyMap map;
    ScriptValue a, b;
    map.Insert(7, &a);
    // Same id: the second insert overwrites the stored cell pointer, so Count stays 1.
    map.Insert(7, &b);
    EXPECT_EQ(map.Count(), 1u);
    EXPECT_EQ(*map.Find(7), &b);
    // An id that was never inserted gives a null result, not a pointer to a null cell.
    EXPECT_EQ(map.Find(8), nullptr);
}

TEST(PropertyMap, NegativeIdsDoNotAliasPositiveOnes) {
    // Hash_Id(id) and Hash_Id(id + 2^31) differ only in bit 31, which the
    // stored hash drops.
    CPropertyMap map;
    ScriptValue a, b;
    const int32_t id = 5;
    // alias is id with bit 31 flipped, which makes it a negative int32.
    const int32_t alias = static_cast<int32_t>(static_cast<uint32_t>(id) + 0x80000000u);
    ASSERT_EQ(Hash_Id(id) & 0x7FFFFFFFu, Hash_Id(alias) & 0x7FFFFFFFu);
    map.Insert(id, &a);
    map.Insert(alias, &b);
    // With equal stored hashes the two ids share one home slot, so only comparing the ids
    // themselves keeps them apart.
    EXPECT_EQ(map.Count(), 2u);
    EXPECT_EQ(*map.Find(id), &a);
    EXPECT_EQ(*map.Find(alias), &b);
}

TEST(Hashes, MatchTheirDefinitions) {
    // These values are pinned, and each is nonzero; a slot whose hash is 0 reads as empty.
    EXPECT_EQ(Hash_Id(0), 1u);
    EXPECT_EQ(Hash_Id(1), 0x9E3779B2u);
    EXPECT_EQ(Hash_Integer(-1), 1u - 0x9E3779B1u);
    // 0x1234500 shifted right by 8 is 0x12345, one less than the expected value, which fits the
    // bits 8..11 home positions used in the pointer-set test.
    EXPECT_EQ(Hash_Pointer(reinterpret_cast<void*>(0x1234500)), 0x12346u);
}

// Fake addresses for the pointer set: never dereferenced.
DVObjectBase* Fake(uintptr_t n) { return reinterpret_cast<DVObjectBase*>(n); }

TEST(PointerSet, RemovalShiftsBackAndKeepsEveryOtherKey) {
    CPointerSet set;
    // Every address with the same bits 8..11 lands on one home position of
    // 16, so these form one probe run.
    std::vector<DVObjectBase*> run;
    // The addresses are 0x1300, 0x2300 and so on up to 0x8300: bits 8..11 are 3 in every one, and
    // only bit 12 and up differ.
    for (uintptr_t i = 1; i <= 8; ++i) run.push_back(Fake((i << 12) | 0x300));
    for (DVObjectBase* p : run) set.Insert(p);
    ExpectWellFormed(set);
    // Removes entries 0, 2, 4 and 6 of the run. Each removal must pull later members back, so that
    // no hole opens between their home and their slot.
    for (size_t k = 0; k < run.size(); k += 2) {
        EXPECT_TRUE(set.Remove(run[k]));
        EXPECT_FALSE(set.Contains(run[k]));
        ExpectWellFormed(set);
        for (size_t j = k + 1; j < run.size(); ++j) EXPECT_TRUE(set.Contains(run[j])) << j;
    }
    // Removing a key that is already gone reports false and changes nothing, leaving the four
    // odd-indexed entries.
    EXPECT_FALSE(set.Remove(run[0]));
    EXPECT_EQ(set.Count(), 4u);
}

// A policy whose hash comes out as 0 once bit 31 is dropped.
struct ZeroHashPolicy {
    // Only bit 31 is set, so every key gets the same home and a stored hash that would equal the
    // empty marker.
    static uint32_t Hash(int32_t) { return 0x80000000u; }
    static bool Same(int32_t a, int32_t b) { return a == b; }
    static bool Matches(int32_t a, int32_t b) { return a == b; }
};

TEST(RobinHoodMap, KeyWhoseHashIsZeroIsStillStored) {
    RobinHoodMap<int32_t, int, ZeroHashPolicy> map(8);
    // Both keys collide on one home. The test still requires that they count, that each resolves
    // to its own value and that each survives removal of the other.
    map.Insert(1, 10);
    map.Insert(2, 20);
    EXPECT_EQ(map.Count(), 2u);
    ASSERT_NE(map.Find(1), nullptr);
    EXPECT_EQ(*map.Find(1), 10);
    EXPECT_EQ(*map.Find(2), 20);
    EXPECT_TRUE(map.Remove(1));
    EXPECT_EQ(*map.Find(2), 20);
}

TEST(NameMap, InsertionKeysByTextPointerLookupsByText) {
    CNameMap<int> map(8);
    static const char kName[] = "speed";
    std::string copy = "speed";
    // Insert compares keys by pointer, so the same kName array replaces the value 1 with 2.
    map.Insert(kName, 1);
    map.Insert(kName, 2);
    EXPECT_EQ(map.Count(), 1u);
    EXPECT_EQ(*map.Find(copy.c_str()), 2) << "lookups compare the text";
    // copy holds equal text at a different address.
    map.Insert(copy.c_str(), 3);
    EXPECT_EQ(map.Count(), 2u) << "an equal name in another copy is a second entry";
    EXPECT_EQ(map.Find("direction"), nullptr);
}

TEST(RobinHoodMap, RandomizedAgainstUnorderedMap) {
    // The fixed seed keeps the operation sequence reproducible.
    std::mt19937 rng(1234);
    RobinHoodMap<int32_t, int32_t, IdKeyPolicy> map(8);
    std::unordered_map<int32_t, int32_t> ref;
    // A narrow key range forces many replacements and removals; a few wide
    // keys exercise the full hash.
    std::uniform_int_distribution<int32_t> narrow(-300, 300);
    std::uniform_int_distribution<int32_t> wide(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<int> op(0, 9);
    for (int step = 0; step < 60000; ++step) {
        const int32_t key = (step % 7 == 0) ? wide(rng) : narrow(rng);
        // Values 0 to 4 insert, 5 to 7 remove and 8 to 9 look up, so about half, three tenths and
        // one fifth of the steps respectively.
        const int o = op(rng);
        if (o < 5) {
            map.Insert(key, step);
            ref[key] = step;
        } else if (o < 8) {
            // Remove must report true exactly when the reference map held the key.
            EXPECT_EQ(map.Remove(key), ref.erase(key) == 1);
        } else {
            const int32_t* v = map.Find(key);
            auto it = ref.find(key);
            ASSERT_EQ(v != nullptr, it != ref.end()) << key;
            if (v != nullptr) {
                ASSERT_EQ(*v, it->second);
            }
        }
        ASSERT_EQ(map.Count(), ref.size());
        // The full structural scan is costly, so it runs only at steps 0, 5000, 10000 and so on.
        if (step % 5000 == 0) ExpectWellFormed(map);
    }
    for (const auto& [k, v] : ref) {
        const int32_t* found = map.Find(k);
        ASSERT_NE(found, nullptr) << k;
        EXPECT_EQ(*found, v);
    }
    ExpectWellFormed(map);
    // Load bound: the map never holds more than one entry past its grow threshold.
    EXPECT_LE(map.Count(), map.GrowThreshold() + 1);
}

TEST(RobinHoodMap, ClearKeepsCapacityAndForEachVisitsEveryEntry) {
    RobinHoodMap<int32_t, int32_t, IdKeyPolicy> map(8);
    // Forty entries force several growths from 8 slots.
    for (int i = 0; i < 40; ++i) map.Insert(i, i * 2);
    int64_t sum = 0;
    int n = 0;
    map.ForEach([&](const auto& e) {
        sum += e.value;
        ++n;
    });
    EXPECT_EQ(n, 40);
    // The values are 0, 2, ..., 78, so their sum is 2 * 780 = 1560.
    EXPECT_EQ(sum, 2 * (39 * 40 / 2));
    const uint32_t cap = map.Capacity();
    map.Clear();
    EXPECT_EQ(map.Count(), 0u);
    // Clear empties the slots but keeps the grown array.
    EXPECT_EQ(map.Capacity(), cap);
    EXPECT_EQ(map.Find(3), nullptr);
}

}  // namespace

}  // namespace script_map_test
