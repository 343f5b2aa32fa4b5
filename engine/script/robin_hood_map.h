// The open-addressing hash map with Robin-Hood placement that the name maps,
// property maps and pointer sets share. The key's hash and equality come from
// a policy:
//
//   struct Policy {
//       static uint32_t Hash(Key key);
//       static bool Same(Key stored, Key key);     // insertion: same key -> replace
//       static bool Matches(Key stored, Key key);  // lookup and removal
//   };
//
// Entries keep the key hash with bit 31 cleared; a stored hash of 0 marks an
// empty entry. The capacity is a power of two and doubles before an insertion
// once the count is above 60% of it. Removal shifts the following entries
// back, so no tombstones are left.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/foundation/murmur_hash3.h"

// 1 + key x 0x9E3779B1 modulo 2^32.
inline uint32_t Hash_Integer(int32_t key) { return 1u + static_cast<uint32_t>(key) * 0x9E3779B1u; }
inline uint32_t Hash_Id(int32_t id) { return Hash_Integer(id); }
// (address >> 8) + 1, truncated to 32 bits.
inline uint32_t Hash_Pointer(const void* address) {
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(address) >> 8) + 1u);
}
inline bool Pointer_Equal(const void* a, const void* b) { return a == b; }

template <typename Key, typename Value, typename Policy>
class RobinHoodMap {
public:
    struct Entry {
        Value value;
        Key key;
        uint32_t hash;  // 0: empty
    };

    explicit RobinHoodMap(uint32_t initialCapacity) { Allocate(RoundUp(initialCapacity)); }
    ~RobinHoodMap() { MM_FREE(entries_); }
    RobinHoodMap(const RobinHoodMap&) = delete;
    RobinHoodMap& operator=(const RobinHoodMap&) = delete;

    static void* operator new(size_t size) { return MM_ALLOC(size); }
    static void operator delete(void* block) { MM_FREE(block); }

    uint32_t Capacity() const { return capacity_; }
    uint32_t Count() const { return count_; }
    uint32_t GrowThreshold() const { return growThreshold_; }
    const Entry* Entries() const { return entries_; }

    static uint32_t StoredHash(Key key) {
        const uint32_t h = Policy::Hash(key) & 0x7FFFFFFFu;
        // A hash that comes out as 0 would read as an empty entry.
        return h != 0 ? h : 1u;
    }

    // Inserts, or replaces the value of the entry with the same key.
    void Insert(Key key, Value value) {
        if (count_ > growThreshold_) Grow();
        if (Place(Entry{value, key, StoredHash(key)}, true)) ++count_;
    }

    // The entry holding the key, or null.
    Entry* FindEntry(Key key) const {
        const uint32_t hash = StoredHash(key);
        uint32_t pos = hash & mask_;
        for (uint32_t probe = 0;; ++probe) {
            Entry& e = entries_[pos];
            if (e.hash == 0) return nullptr;
            if (e.hash == hash && Policy::Matches(e.key, key)) return &e;
            if (Distance(e.hash, pos) < probe) return nullptr;
            pos = (pos + 1) & mask_;
        }
    }

    Value* Find(Key key) const {
        Entry* e = FindEntry(key);
        return e != nullptr ? &e->value : nullptr;
    }

    bool Contains(Key key) const { return FindEntry(key) != nullptr; }

    // Backward-shift removal.
    bool Remove(Key key) {
        Entry* e = FindEntry(key);
        if (e == nullptr) return false;
        uint32_t pos = static_cast<uint32_t>(e - entries_);
        for (;;) {
            const uint32_t next = (pos + 1) & mask_;
            Entry& n = entries_[next];
            if (n.hash == 0 || Distance(n.hash, next) == 0) break;
            entries_[pos] = n;
            pos = next;
        }
        std::memset(static_cast<void*>(&entries_[pos]), 0, sizeof(Entry));
        --count_;
        return true;
    }

    // Doubles the capacity and re-inserts every entry.
    void Grow() {
        Entry* old = entries_;
        const uint32_t oldCapacity = capacity_;
        const uint32_t oldCount = count_;
        Allocate(oldCapacity * 2);
        for (uint32_t i = 0; i < oldCapacity; ++i) {
            if (old[i].hash != 0) Place(old[i], false);
        }
        count_ = oldCount;
        MM_FREE(old);
    }

    // Empties every entry and keeps the capacity.
    void Clear() {
        std::memset(static_cast<void*>(entries_), 0, sizeof(Entry) * capacity_);
        count_ = 0;
    }

    // Calls fn(entry) for every occupied entry in entry order. fn must not
    // change the map.
    template <typename Fn>
    void ForEach(Fn&& fn) const {
        for (uint32_t i = 0; i < capacity_; ++i) {
            if (entries_[i].hash != 0) fn(entries_[i]);
        }
    }

private:
    static uint32_t RoundUp(uint32_t n) {
        uint32_t c = 1;
        while (c < n) c <<= 1;
        return c < 2 ? 2 : c;
    }

    uint32_t Distance(uint32_t hash, uint32_t pos) const { return (pos + capacity_ - (hash & mask_)) & mask_; }

    void Allocate(uint32_t capacity) {
        capacity_ = capacity;
        mask_ = capacity - 1;
        growThreshold_ = static_cast<uint32_t>(static_cast<float>(capacity) * 0.6f);
        count_ = 0;
        entries_ = static_cast<Entry*>(MM_ALLOC_CLEAR(sizeof(Entry) * capacity));
    }

    // Robin-Hood placement: the carried entry takes the place of a resident
    // nearer its home, which is carried on. With `replace`, an entry with the
    // same key takes the carried value instead; false then (nothing added).
    bool Place(Entry carried, bool replace) {
        uint32_t pos = carried.hash & mask_;
        uint32_t dist = 0;
        for (;;) {
            Entry& e = entries_[pos];
            if (e.hash == 0) {
                e = carried;
                return true;
            }
            const uint32_t residentDist = Distance(e.hash, pos);
            if (residentDist < dist) {
                Entry displaced = e;
                e = carried;
                carried = displaced;
                dist = residentDist;
            } else if (replace && e.hash == carried.hash && residentDist == dist &&
                       Policy::Same(e.key, carried.key)) {
                e.value = carried.value;
                return false;
            }
            pos = (pos + 1) & mask_;
            ++dist;
        }
    }

    uint32_t capacity_ = 0;
    uint32_t count_ = 0;
    uint32_t mask_ = 0;
    uint32_t growThreshold_ = 0;
    Entry* entries_ = nullptr;
};

// Variable id -> value. Ids are compared as well as hashes, so negative ids
// cannot alias positive ones.
struct IdKeyPolicy {
    static uint32_t Hash(int32_t id) { return Hash_Id(id); }
    static bool Same(int32_t a, int32_t b) { return a == b; }
    static bool Matches(int32_t a, int32_t b) { return a == b; }
};

// Object pointer -> object pointer.
struct PointerKeyPolicy {
    static uint32_t Hash(const void* p) { return Hash_Pointer(p); }
    static bool Same(const void* a, const void* b) { return Pointer_Equal(a, b); }
    static bool Matches(const void* a, const void* b) { return Pointer_Equal(a, b); }
};

// Name text -> value. Insertion replaces only an entry keyed by the same text
// pointer; lookups compare the texts.
struct NameKeyPolicy {
    static uint32_t Hash(const char* name) { return MurmurHash3_String(name); }
    static bool Same(const char* a, const char* b) { return a == b; }
    static bool Matches(const char* a, const char* b) { return String_Equal(a, b); }
};

template <typename Value>
using CNameMap = RobinHoodMap<const char*, Value, NameKeyPolicy>;
