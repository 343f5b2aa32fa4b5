// Hash map from script values to script values with a fixed number of
// buckets. Iteration (first/next/previous/last, the string form, copies)
// runs over the buckets in index order and, within a bucket, in insertion
// order. Keys are the same when their hashes match and they compare equal
// within the ds precision. Callers that share a map with other threads hold
// DsMutex around these operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/data/ds_handle_table.h"
#include "engine/script/script_value.h"

struct DsCopyPath;

struct MapEntry {
    ScriptValue key;
    ScriptValue value;
};

// The 32-bit hash of a key value; the bucket is hash AND (buckets - 1).
uint32_t DsMap_KeyHash(const ScriptValue* key);

class CDS_Map {
public:
    static constexpr int32_t kDefaultBuckets = 256;
    static constexpr int32_t kMaxBuckets = 1 << 20;

    // Bucket counts below 1 fall back to the default, large ones are capped.
    explicit CDS_Map(int32_t buckets = kDefaultBuckets);
    virtual ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    MapEntry* Find(const ScriptValue* key);
    bool Add(const ScriptValue* key, const ScriptValue* value);
    void Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* old = nullptr);
    bool Replace(const ScriptValue* key, const ScriptValue* value);
    void Delete(const ScriptValue* key);
    bool Exists(const ScriptValue* key) { return Find(key) != nullptr; }
    bool Empty() const { return m_count == 0; }
    int32_t Size() const { return m_count; }
    ScriptValue* FindFirst();
    ScriptValue* FindLast();
    ScriptValue* FindNext(const ScriptValue* key);
    ScriptValue* FindPrevious(const ScriptValue* key);
    bool AddByName(const char* key, const char* text, double real);
    // Copies the source's entries; nested containers that its values own are
    // copied under new handles, so the two maps never own the same container.
    void Assign(const CDS_Map* source);
    void AssignDeep(const CDS_Map* source, DsCopyPath& path);
    void Clear();
    void Destroy();
    std::string WriteToString() const;
    bool ReadFromString(const char* text);
    void VisitValues(DsValueVisitor visit, void* context);

    // Calls fn(entry) for every entry in iteration order.
    template <typename F>
    void ForEach(F&& fn) const {
        for (int32_t b = 0; b <= m_mask; ++b)
            for (Node* n = m_buckets[b].first; n != nullptr; n = n->next) fn(n->entry);
    }

    bool IsClearing() const { return m_clearing > 0; }
    int32_t BucketCount() const { return m_bucketCount; }

private:
    struct Node {
        Node* prev;
        Node* next;
        uint32_t hash;
        MapEntry* entry;
        uint64_t order;  // insertion sequence: chain order within a bucket
    };
    struct Bucket {
        Node* first;
        Node* last;
    };

    // Lookup index over the full 32-bit hashes (open addressing, linear
    // probing). The buckets fix the iteration order and never grow; the
    // index grows with the map, so a lookup stays constant time however many
    // entries share a bucket. Of nodes with equal keys the one first in its
    // chain is found, as a walk of the chain would find it.
    void IndexInsert(Node* n);
    void IndexErase(Node* n);
    void IndexClear();
    size_t IndexSlot(uint32_t hash) const;

    Node* FindNode(const ScriptValue* key, uint32_t hash);
    void Append(uint32_t hash, const ScriptValue* key, const ScriptValue* value);
    void ReleaseEntries();  // frees every entry without touching nested containers
    bool ReadLegacyText(const char* text);

    Bucket* m_buckets = nullptr;
    int32_t m_bucketCount = 0;
    int32_t m_mask = 0;
    int32_t m_count = 0;
    int32_t m_clearing = 0;
    uint64_t m_nextOrder = 0;
    std::vector<Node*> m_index;
    size_t m_indexUsed = 0;
};

// Native entry points that add to a map by handle, holding DsMutex inside;
// other threads and native extensions use them. DsMap_AddLocked raises the
// fatal "Data structure with index %d, does not exist" for a dead handle;
// the others answer false for one. Each answers whether the key was added.
bool DsMap_AddLocked(int32_t handle, const ScriptValue* key, const ScriptValue* value);
bool DsMap_AddRealLocked(int32_t handle, const char* key, double value);
bool DsMap_AddStringLocked(int32_t handle, const char* key, const char* value);
bool DsMap_AddInt64Locked(int32_t handle, const char* key, int64_t value);
bool DsMap_AddValueLocked(int32_t handle, const char* key, const ScriptValue* value);
bool DsMap_AddRealRealLocked(int32_t handle, double key, double value);
bool DsMap_AddRealStringLocked(int32_t handle, double key, const char* value);
