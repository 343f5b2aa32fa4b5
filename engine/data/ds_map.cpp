/*
 * Keeps a map from script values to script values in two structures over the same nodes. Fixed
 * bucket chains, doubly linked in insertion order, give the iteration order. A growing
 * open-addressing index over the full hashes gives lookup. Append links a node into both
 * structures and Delete and ReleaseEntries unlink it from both, so the two must always hold the
 * same nodes. A value with mark bits owns a nested container: Clear destroys such containers,
 * while Delete, ReleaseEntries and AssignDeep strip the marks first and leave them alive. The
 * string form is a versioned hex stream, or a legacy text form recognised by ':' as its second
 * character.
 */
#include "engine/data/ds_map.h"

#include <cstring>

#include "engine/data/ds_mutex.h"
#include "engine/data/ds_storage/ds_nested.h"
#include "engine/data/ds_storage/value_stream.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/crc32.h"
#include "engine/script/argument_getters.h"

uint32_t DsMap_KeyHash(const ScriptValue* key) {
    switch (key->kind()) {
        case ValueKind::String: {
            // A string with no text hashes like the empty string.
            const char* t = (key->str != nullptr && key->str->text != nullptr) ? key->str->text : "";
            return CRC32_String(t);
        }
        case ValueKind::Array:
        case ValueKind::Pointer:
        case ValueKind::Vec3:
        case ValueKind::Object:
        case ValueKind::Vec4:
        case ValueKind::Vec44:
        case ValueKind::Accessor:
        case ValueKind::Real: {
            uint64_t bits = static_cast<uint64_t>(key->i64);
            uint8_t bytes[8];
            // The bytes are taken lowest first by shifting, so the hash does not depend on the
            // host's byte order.
            for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
            return CRC32_Buffer(bytes, 8);
        }
        case ValueKind::Undefined:
        case ValueKind::Unset:
            return 0;
        default: {
            // Mark bits are stripped before the conversion, so marking a value does not change its
            // hash.
            ScriptValue plain = *key;
            plain.kindWord &= kKindMask;
            double d = ScriptValue_ToReal(&plain);
            uint64_t bits;
            std::memcpy(&bits, &d, sizeof bits);
            uint8_t bytes[8];
            for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
            return CRC32_Buffer(bytes, 8);
        }
    }
}

CDS_Map::CDS_Map(int32_t buckets) {
    // The count is clamped to 1..kMaxBuckets, and hash AND (count - 1) always lands in 0..count-1.
    // With the default 256 the mask is 255, so hash 0x12345 goes to bucket 0x45 (69).
    if (buckets < 1) buckets = kDefaultBuckets;
    if (buckets > kMaxBuckets) buckets = kMaxBuckets;
    m_bucketCount = buckets;
    m_mask = buckets - 1;
    // The buckets are cleared at allocation, so every chain starts with null first and last.
    m_buckets = static_cast<Bucket*>(MM_ALLOC_CLEAR(sizeof(Bucket) * static_cast<uint64_t>(buckets)));
}

CDS_Map::~CDS_Map() { Destroy(); }

size_t CDS_Map::IndexSlot(uint32_t hash) const {
    // Multiplies by the 64-bit golden-ratio constant and keeps the bits from 32 up, which spreads
    // hashes that differ only in high bits. The index size is always a power of two (16, then
    // doubled), so the AND gives a valid slot. Callers must not call this on an empty index.
    return static_cast<size_t>((static_cast<uint64_t>(hash) * 0x9E3779B97F4A7C15ull) >> 32) & (m_index.size() - 1);
}

void CDS_Map::IndexInsert(Node* n) {
    // Keeps the index at most half full: it grows from 0 to 16 slots, and on the ninth node to 32.
    // The re-inserts during a rebuild never grow again, so at least one empty slot always remains
    // and the probe loop ends.
    if ((m_indexUsed + 1) * 2 > m_index.size()) {
        std::vector<Node*> old;
        old.swap(m_index);
        m_index.assign(old.empty() ? 16 : old.size() * 2, nullptr);
        m_indexUsed = 0;
        for (Node* o : old)
            if (o != nullptr) IndexInsert(o);
    }
    size_t mask = m_index.size() - 1;
    size_t i = IndexSlot(n->hash);
    while (m_index[i] != nullptr) i = (i + 1) & mask;
    m_index[i] = n;
    ++m_indexUsed;
}

void CDS_Map::IndexErase(Node* n) {
    if (m_index.empty()) return;
    size_t mask = m_index.size() - 1;
    size_t i = IndexSlot(n->hash);
    // Running into an empty slot before finding n means n is not in the index, and the index is
    // left as it is.
    while (m_index[i] != n) {
        if (m_index[i] == nullptr) return;
        i = (i + 1) & mask;
    }
    // Backward-shift deletion keeps every probe sequence unbroken.
    size_t j = i;
    for (;;) {
        j = (j + 1) & mask;
        Node* m = m_index[j];
        if (m == nullptr) break;
        size_t k = IndexSlot(m->hash);
        // An entry at j may fill the hole at i only if its home slot k is not cyclically in (i,
        // j]. For example, with 16 slots and a hole at 5, an entry at 6 whose home is 6 stays,
        // while an entry at 7 whose home is 4 moves to 5 and the hole becomes 7. The second form
        // covers a run that wraps past the end.
        bool movable = (j > i) ? (k <= i || k > j) : (k <= i && k > j);
        if (movable) {
            m_index[i] = m;
            i = j;
        }
    }
    m_index[i] = nullptr;
    --m_indexUsed;
}

void CDS_Map::IndexClear() {
    std::vector<Node*>().swap(m_index);
    m_indexUsed = 0;
}

CDS_Map::Node* CDS_Map::FindNode(const ScriptValue* key, uint32_t hash) {
    // A new map has an empty index until its first append, and a destroyed map has no buckets;
    // both find nothing.
    if (m_buckets == nullptr || m_index.empty()) return nullptr;
    size_t mask = m_index.size() - 1;
    Node* best = nullptr;
    for (size_t i = IndexSlot(hash); m_index[i] != nullptr; i = (i + 1) & mask) {
        Node* n = m_index[i];
        // The whole probe run is scanned because equal keys can sit in several slots. Equal keys
        // with equal hashes share a bucket, so the lowest order is the node earliest in that
        // chain.
        if (n->hash == hash && (best == nullptr || n->order < best->order) && Ds_Compare(&n->entry->key, key) == 0)
            best = n;
    }
    return best;
}

MapEntry* CDS_Map::Find(const ScriptValue* key) {
    Node* n = FindNode(key, DsMap_KeyHash(key));
    return n != nullptr ? n->entry : nullptr;
}

void CDS_Map::Append(uint32_t hash, const ScriptValue* key, const ScriptValue* value) {
    auto* e = new MapEntry;
    e->key.setUndefined();
    e->value.setUndefined();
    ScriptValue_Copy(&e->key, key);
    ScriptValue_Copy(&e->value, value);
    // Orders come from a counter that ReleaseEntries never resets, so they keep rising over the
    // map's whole life.
    auto* n = new Node{nullptr, nullptr, hash, e, m_nextOrder++};
    Bucket& b = m_buckets[hash & static_cast<uint32_t>(m_mask)];
    n->prev = b.last;
    if (b.last != nullptr)
        b.last->next = n;
    else
        b.first = n;
    b.last = n;
    ++m_count;
    // The node goes into the chain first and then into the index, so the chain and the index hold
    // the same nodes.
    IndexInsert(n);
}

bool CDS_Map::Add(const ScriptValue* key, const ScriptValue* value) {
    if (m_buckets == nullptr) return false;
    uint32_t h = DsMap_KeyHash(key);
    // An existing equal key refuses the add and keeps the stored value.
    if (FindNode(key, h) != nullptr) return false;
    Append(h, key, value);
    return true;
}

void CDS_Map::Set(const ScriptValue* key, const ScriptValue* value, ScriptValue* old) {
    if (m_buckets == nullptr) return;
    uint32_t h = DsMap_KeyHash(key);
    Node* n = FindNode(key, h);
    if (n != nullptr) {
        // For a key already present, old receives the previous value. The stored key is rewritten
        // with the given key as well as the value.
        if (old != nullptr) DsValue_Store(old, &n->entry->value);
        DsValue_Store(&n->entry->key, key);
        DsValue_Store(&n->entry->value, value);
        return;
    }
    // For a new key, old receives the value being stored.
    if (old != nullptr) DsValue_Store(old, value);
    Append(h, key, value);
}

bool CDS_Map::Replace(const ScriptValue* key, const ScriptValue* value) {
    if (m_buckets == nullptr) return false;
    uint32_t h = DsMap_KeyHash(key);
    Node* n = FindNode(key, h);
    if (n != nullptr) {
        DsValue_Store(&n->entry->value, value);
        return true;
    }
    // A missing key is still added; false only reports that nothing was replaced.
    Append(h, key, value);
    return false;
}

void CDS_Map::Delete(const ScriptValue* key) {
    if (m_buckets == nullptr) return;
    uint32_t h = DsMap_KeyHash(key);
    Node* n = FindNode(key, h);
    if (n == nullptr) return;
    Bucket& b = m_buckets[h & static_cast<uint32_t>(m_mask)];
    if (n->prev != nullptr)
        n->prev->next = n->next;
    else
        b.first = n->next;
    if (n->next != nullptr)
        n->next->prev = n->prev;
    else
        b.last = n->prev;
    IndexErase(n);
    // Clearing the marks first makes a delete drop the entry without destroying a nested container
    // it owned; Clear is the path that destroys.
    n->entry->value.kindWord &= ~kDsMarkBits;
    DsValue_Release(&n->entry->key);
    DsValue_Release(&n->entry->value);
    delete n->entry;
    delete n;
    --m_count;
}

ScriptValue* CDS_Map::FindFirst() {
    if (m_buckets == nullptr) return nullptr;
    for (int32_t b = 0; b <= m_mask; ++b)
        if (m_buckets[b].first != nullptr) return &m_buckets[b].first->entry->key;
    return nullptr;
}

ScriptValue* CDS_Map::FindLast() {
    if (m_buckets == nullptr) return nullptr;
    for (int32_t b = m_mask; b >= 0; --b)
        if (m_buckets[b].last != nullptr) return &m_buckets[b].last->entry->key;
    return nullptr;
}

ScriptValue* CDS_Map::FindNext(const ScriptValue* key) {
    if (m_buckets == nullptr) return nullptr;
    bool found = false;
    for (int32_t b = 0; b <= m_mask; ++b) {
        for (Node* n = m_buckets[b].first; n != nullptr; n = n->next) {
            if (found) return &n->entry->key;
            // A copy with the marks stripped is compared, so a marked key still matches its plain
            // form.
            ScriptValue k = n->entry->key;
            k.kindWord &= kKindMask;
            // The key after the first match is returned, crossing into later buckets; null when
            // the key is absent or last. Each call walks the map from the start.
            if (Ds_Compare(&k, key) == 0) found = true;
        }
    }
    return nullptr;
}

ScriptValue* CDS_Map::FindPrevious(const ScriptValue* key) {
    if (m_buckets == nullptr) return nullptr;
    ScriptValue* prev = nullptr;
    for (int32_t b = 0; b <= m_mask; ++b) {
        for (Node* n = m_buckets[b].first; n != nullptr; n = n->next) {
            ScriptValue k = n->entry->key;
            k.kindWord &= kKindMask;
            // Null when the first entry matches, as well as when no entry matches.
            if (Ds_Compare(&k, key) == 0) return prev;
            prev = &n->entry->key;
        }
    }
    return nullptr;
}

bool CDS_Map::AddByName(const char* key, const char* text, double real) {
    ScriptValue k, v;
    k.setUndefined();
    v.setUndefined();
    ScriptValue_MakeString(&k, key);
    if (text != nullptr)
        ScriptValue_MakeString(&v, text);
    else
        v.setReal(real);
    // Add copies both values, so the temporaries are released here whether or not the key was
    // added.
    bool added = Add(&k, &v);
    DsValue_Release(&k);
    DsValue_Release(&v);
    return added;
}

void CDS_Map::ReleaseEntries() {
    // The index is emptied before the nodes are freed, so it never points at a freed node.
    IndexClear();
    if (m_buckets == nullptr) return;
    for (int32_t b = m_mask; b >= 0; --b) {
        Node* n = m_buckets[b].first;
        m_buckets[b].first = nullptr;
        m_buckets[b].last = nullptr;
        while (n != nullptr) {
            Node* next = n->next;
            n->entry->value.kindWord &= ~kDsMarkBits;
            DsValue_Release(&n->entry->key);
            DsValue_Release(&n->entry->value);
            delete n->entry;
            delete n;
            --m_count;
            n = next;
        }
    }
    // m_count is set to zero here whatever the per-node decrements left.
    m_count = 0;
}

void CDS_Map::Assign(const CDS_Map* source) {
    // Unlike the list, a null source leaves the map unchanged rather than clearing it.
    if (source == this || source == nullptr) return;
    DsCopyPath path;
    path.containers.push_back(this);
    AssignDeep(source, path);
}

void CDS_Map::AssignDeep(const CDS_Map* source, DsCopyPath& path) {
    DsMutexGuard lock;
    // The entries this map held are dropped; containers they owned stay alive.
    ReleaseEntries();
    path.containers.push_back(source);
    // Entries are re-hashed into this map's buckets, so the iteration order matches the source
    // only when both have the same bucket count.
    source->ForEach([&](const MapEntry* e) {
        ScriptValue value;
        value.setUndefined();
        DsNested_CopyValue(&value, &e->value, path);
        Append(DsMap_KeyHash(&e->key), &e->key, &value);
        // Marks are cleared on the temporary so that releasing it leaves the copied nested
        // container alive.
        value.kindWord &= ~kDsMarkBits;
        DsValue_Release(&value);
    });
    path.containers.pop_back();
}

void CDS_Map::Clear() {
    DsMutexGuard lock;
    if (m_buckets == nullptr) return;
    // The count makes IsClearing true while nested containers are destroyed, for code that reaches
    // back into this map.
    ++m_clearing;
    for (int32_t b = 0; b <= m_mask; ++b) {
        for (Node* n = m_buckets[b].first; n != nullptr; n = n->next) {
            ScriptValue v = n->entry->value;
            if (v.kindWord & kDsMarkBits) {
                n->entry->value.kindWord &= kKindMask;
                DsNested_DestroyMarked(&v);
            }
            DsValue_Release(&n->entry->key);
            DsValue_Release(&n->entry->value);
        }
    }
    // Frees the nodes and empties the index.
    ReleaseEntries();
    --m_clearing;
}

void CDS_Map::Destroy() {
    DsMutexGuard lock;
    Clear();
    MemoryManager::Free(m_buckets);
    m_buckets = nullptr;
    m_bucketCount = 0;
    // A mask of -1 makes every loop of the form b <= m_mask, ForEach included, run zero times
    // after a destroy.
    m_mask = -1;
}

std::string CDS_Map::WriteToString() const {
    DsWriteStream s;
    s.WriteInt32(402);
    // The count is followed by key and value pairs in iteration order.
    s.WriteInt32(m_count);
    if (m_buckets != nullptr)
        ForEach([&](const MapEntry* e) {
            WriteValue(s, &e->key);
            WriteValue(s, &e->value);
        });
    return s.ToHex();
}

namespace {

int UpperHex(char c) {
    // Only upper-case digits count; a lower-case letter gives -1 and fails the field.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One field of the legacy text form: upper-case hex pairs up to ',', ':' or
// the end. False for an odd digit count or any other character.
bool ReadLegacyField(const char* text, size_t& pos, std::string& bytes) {
    bytes.clear();
    while (text[pos] != '\0' && text[pos] != ',' && text[pos] != ':') {
        int hi = UpperHex(text[pos]);
        // The second digit is read only when the first is not the last character, so a lone
        // trailing digit fails without reading past the terminator.
        int lo = text[pos + 1] != '\0' ? UpperHex(text[pos + 1]) : -1;
        if (hi < 0 || lo < 0) return false;
        bytes.push_back(static_cast<char>(hi * 16 + lo));
        pos += 2;
    }
    return true;
}

bool LegacyFieldToValue(const std::string& bytes, bool isText, ScriptValue* out) {
    if (isText) {
        ScriptValue_MakeString(out, bytes.c_str());
        return true;
    }
    if (bytes.size() > 8) return false;
    uint64_t bits = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        bits |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[i])) << (8 * (7 - i));
    double d;
    std::memcpy(&d, &bits, sizeof d);
    out->setReal(d);
    return true;
}

}  // namespace

bool CDS_Map::ReadLegacyText(const char* text) {
    size_t pos = 0;
    std::string field;
    for (;;) {
        char f = text[pos];
        // Each record is a digit, ':', the key field, ':' and the value field. Bit 0 of the digit
        // makes the key text and bit 1 makes the value text, so "3:41:42" maps the string "A" to
        // "B".
        if (f < '0' || f > '9' || text[pos + 1] != ':') return false;
        int bits = f - '0';
        pos += 2;
        ScriptValue key, value;
        key.setUndefined();
        value.setUndefined();
        bool ok = ReadLegacyField(text, pos, field) && LegacyFieldToValue(field, bits & 1, &key) &&
                  text[pos] == ':';
        if (ok) {
            ++pos;
            ok = ReadLegacyField(text, pos, field) && LegacyFieldToValue(field, bits & 2, &value);
        }
        // Append skips the duplicate check, so repeated keys are all kept and lookups find the
        // earliest one.
        if (ok) Append(DsMap_KeyHash(&key), &key, &value);
        DsValue_Release(&key);
        DsValue_Release(&value);
        if (!ok) return false;
        if (text[pos] == '\0') return true;
        if (text[pos] != ',') return false;
        ++pos;
        // A trailing comma ends the text as well as the end of the string does.
        if (text[pos] == '\0') return true;
    }
}

bool CDS_Map::ReadFromString(const char* text) {
    // Clearing first means every failure below, a bad version included, leaves the map empty.
    Clear();
    if (text == nullptr || text[0] == '\0' || text[1] == '\0') return false;
    if (m_buckets == nullptr) return false;
    if (text[1] == ':') {
        if (ReadLegacyText(text)) return true;
        // Text that breaks the record grammar leaves the map empty.
        ReleaseEntries();
        return false;
    }
    DsReadStream s(text);
    int32_t version = s.ReadInt32();
    // Both versions are read in the current mode, unlike the list, which reads version 301 in its
    // own mode.
    if (version != 401 && version != 402) return false;
    int32_t n = s.ReadInt32();
    if (n < 0 || n > s.Budget()) return false;
    ScriptValue key, value;
    key.setUndefined();
    value.setUndefined();
    for (int32_t i = 0; i < n; ++i) {
        ReadValue(&key, s, ReadMode::Current);
        ReadValue(&value, s, ReadMode::Current);
        // Add keeps the first of any repeated keys in the stream.
        Add(&key, &value);
    }
    DsValue_Release(&key);
    DsValue_Release(&value);
    return true;
}

void CDS_Map::VisitValues(DsValueVisitor visit, void* context) {
    if (m_buckets == nullptr) return;
    for (int32_t b = 0; b <= m_mask; ++b)
        for (Node* n = m_buckets[b].first; n != nullptr; n = n->next) {
            // Each entry's key is visited, then its value.
            visit(&n->entry->key, context);
            visit(&n->entry->value, context);
        }
}
