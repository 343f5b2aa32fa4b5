#include "engine/data/ds_list.h"

#include <cstdint>
#include <utility>

#include "engine/data/ds_storage/ds_nested.h"
#include "engine/data/ds_storage/ds_slots.h"
#include "engine/data/ds_storage/value_stream.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/random.h"
#include "engine/script/runtime_error.h"

CDS_List::~CDS_List() {
    Clear();
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Release(&m_items[i]);
    MemoryManager::Free(m_items);
}

bool CDS_List::Reserve(int32_t slots) {
    if (slots <= m_capacity) return true;
    if (!DsSlots_Grow(&m_items, m_capacity, slots)) return false;
    m_capacity = slots;
    return true;
}

void CDS_List::Add(const ScriptValue* v) {
    if (m_size >= m_capacity) {
        if (!Reserve(DsSlots_GrowTarget(m_size, m_capacity))) return;
    }
    DsValue_Store(&m_items[m_size], v);
    ++m_size;
}

void CDS_List::Insert(int32_t pos, const ScriptValue* v) {
    if (pos < 0 || pos > m_size) return;
    if (m_size >= m_capacity && !Reserve(DsSlots_GrowTarget(m_size, m_capacity))) return;
    // The last slot beyond the size may hold a leftover value: release it
    // before the elements move up over it.
    DsValue_Release(&m_items[m_size]);
    for (int32_t i = m_size; i > pos; --i) m_items[i] = m_items[i - 1];
    m_items[pos].i64 = 0;
    m_items[pos].flags = 0;
    m_items[pos].kindWord = 0;
    ScriptValue_Copy(&m_items[pos], v);
    ++m_size;
}

bool CDS_List::Set(int32_t pos, const ScriptValue* v, ScriptValue* old) {
    if (pos < 0) {
        Error_Runtime("DS_LIST index is negative (%d)\n", pos);
        return false;
    }
    // Storage for pos + 1 elements and at least 16 more: a position so large that the
    // slot count passes the int32 range cannot be stored; it takes the
    // allocator's failure report rather than wrapping round.
    if (pos >= m_capacity && pos > INT32_MAX - 17) {
        Error_Runtime("Memory allocation failed: Attempting to allocate %llu bytes\n",
                      static_cast<unsigned long long>(sizeof(ScriptValue) * (static_cast<uint64_t>(pos) + 17)));
        return false;
    }
    int32_t size = pos >= m_size ? pos + 1 : m_size;
    if (size >= m_capacity && !Reserve(DsSlots_GrowTarget(size, m_capacity))) return false;
    m_size = size;
    if (old != nullptr) {
        DsValue_Release(old);
        ScriptValue_Copy(old, &m_items[pos]);
    }
    DsValue_Store(&m_items[pos], v);
    return true;
}

void CDS_List::Replace(int32_t pos, const ScriptValue* v) {
    if (pos < 0 || pos >= m_size) return;
    DsValue_Store(&m_items[pos], v);
}

void CDS_List::Delete(int32_t pos) {
    if (pos < 0 || pos >= m_size) return;
    DsValue_Release(&m_items[pos]);
    for (int32_t i = pos; i < m_size - 1; ++i) m_items[i] = m_items[i + 1];
    m_items[m_size - 1].setReal(0.0);
    --m_size;
}

ScriptValue* CDS_List::GetItem(int32_t pos) { return (pos < 0 || pos >= m_size) ? nullptr : &m_items[pos]; }

int32_t CDS_List::FindIndex(const ScriptValue* v) const {
    for (int32_t i = 0; i < m_size; ++i)
        if (Ds_Compare(&m_items[i], v) == 0) return i;
    return -1;
}

void CDS_List::Sort(bool ascending) {
    for (int32_t i = 1; i < m_size; ++i) {
        for (int32_t j = i; j > 0; --j) {
            int32_t c = Ds_Compare(&m_items[j - 1], &m_items[j]);
            bool swap = ascending ? c > 0 : c <= 0;
            if (!swap) break;
            std::swap(m_items[j - 1], m_items[j]);
        }
    }
}

void CDS_List::Shuffle() {
    if (m_size < 1) return;
    for (int64_t n = 0; n < static_cast<int64_t>(m_size) * 8; ++n) {
        int32_t i = Random_Int(m_size);
        int32_t j = Random_Int(m_size);
        std::swap(m_items[i], m_items[j]);
    }
}

void CDS_List::Clear() {
    DsMutexGuard lock;
    ++m_clearing;
    // Destroying a nested container can reach back into this list (through
    // a cycle of marks); the clearing count makes that a no-op, and the size
    // is read afresh each step.
    for (int32_t i = 0; i < m_size; ++i) {
        ScriptValue v = m_items[i];
        if (v.kindWord & kDsMarkBits) {
            m_items[i].kindWord &= kKindMask;
            DsNested_DestroyMarked(&v);
        }
        DsValue_Release(&m_items[i]);
    }
    m_size = 0;
    --m_clearing;
}

void CDS_List::Assign(const CDS_List* other) {
    if (other == this) return;
    if (other == nullptr) {
        Clear();
        return;
    }
    DsCopyPath path;
    path.containers.push_back(this);
    AssignDeep(other, path);
}

void CDS_List::AssignDeep(const CDS_List* other, DsCopyPath& path) {
    path.containers.push_back(other);
    // Build the copy aside first: copying nested containers may reach this
    // list again through the tables.
    ScriptValue* items = nullptr;
    if (!DsSlots_Grow(&items, 0, other->m_capacity)) {
        path.containers.pop_back();
        return;
    }
    for (int32_t i = 0; i < other->m_size; ++i) DsNested_CopyValue(&items[i], &other->m_items[i], path);
    // The slots past the size come along too (what a later set past the end
    // finds there: the real 0, or undefined after a clear).
    for (int32_t i = other->m_size; i < other->m_capacity; ++i) DsValue_Store(&items[i], &other->m_items[i]);
    path.containers.pop_back();
    // This list's own nested containers are left alive, as before a copy.
    for (int32_t i = 0; i < m_capacity; ++i) {
        m_items[i].kindWord &= ~kDsMarkBits;
        DsValue_Release(&m_items[i]);
    }
    MemoryManager::Free(m_items);
    m_items = items;
    m_capacity = other->m_capacity;
    m_size = other->m_size;
}

std::string CDS_List::WriteToString() const {
    DsWriteStream s;
    s.WriteInt32(302);
    s.WriteInt32(m_size);
    for (int32_t i = 0; i < m_size; ++i) WriteValue(s, &m_items[i]);
    return s.ToHex();
}

bool CDS_List::ReadFromString(const char* text, bool legacy) {
    DsReadStream s(text);
    int32_t version = s.ReadInt32();
    if (version != 301 && version != 302) return false;
    int32_t n = s.ReadInt32();
    if (n < 0 || n > s.Budget()) return false;
    Clear();
    // The storage becomes exactly the size read.
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Release(&m_items[i]);
    MemoryManager::Free(m_items);
    m_items = nullptr;
    m_capacity = 0;
    if (!Reserve(n)) return false;
    ReadMode mode = legacy ? ReadMode::Legacy : version == 301 ? ReadMode::FirstVersion : ReadMode::Current;
    for (int32_t i = 0; i < n; ++i) ReadValue(&m_items[i], s, mode);
    m_size = n;
    return true;
}

void CDS_List::VisitValues(DsValueVisitor visit, void* context) {
    for (int32_t i = 0; i < m_size; ++i) visit(&m_items[i], context);
}

int32_t DsList_SizeByIndex(int32_t handle) {
    CDS_List* l = DsList_Get(handle);
    return l != nullptr ? l->Size() : 0;
}
