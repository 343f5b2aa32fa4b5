/*
 * CDS_Priority keeps two parallel arrays, m_values and m_priorities. The first m_count slots are
 * live and m_capacity slots are allocated. Find and Best scan linearly, and RemoveAt fills a hole
 * with the last pair. Clear, Assign and VisitValues walk all m_capacity slots, not just the live
 * ones. The text form holds a version, the count, all priorities and then all values, written as
 * hex.
 */
#include "engine/data/ds_priority.h"

#include "engine/data/ds_storage/ds_slots.h"
#include "engine/data/ds_storage/value_stream.h"
#include "engine/data/ds_value.h"

CDS_Priority::~CDS_Priority() { Clear(); }

bool CDS_Priority::Reserve(int32_t slots) {
    // Both arrays grow to the same size; m_capacity is raised only when both grows succeed.
    if (slots <= m_capacity) return true;
    if (!DsSlots_Grow(&m_values, m_capacity, slots) || !DsSlots_Grow(&m_priorities, m_capacity, slots)) return false;
    m_capacity = slots;
    return true;
}

void CDS_Priority::Add(const ScriptValue* value, const ScriptValue* priority) {
    // When the arrays are full they grow to DsSlots_GrowTarget; if that fails, the pair is dropped
    // without a report.
    if (m_count >= m_capacity && !Reserve(DsSlots_GrowTarget(m_count, m_capacity))) return;
    DsValue_Store(&m_values[m_count], value);
    DsValue_Store(&m_priorities[m_count], priority);
    ++m_count;
}

int32_t CDS_Priority::Find(const ScriptValue* value) const {
    // The first slot that compares equal wins, so with duplicate values only the earliest one is
    // changed, found or deleted.
    for (int32_t i = 0; i < m_count; ++i)
        if (Ds_Compare(&m_values[i], value) == 0) return i;
    return -1;
}

void CDS_Priority::ChangePriority(const ScriptValue* value, const ScriptValue* priority) {
    int32_t i = Find(value);
    if (i >= 0) DsValue_Store(&m_priorities[i], priority);
}

ScriptValue* CDS_Priority::FindPriority(const ScriptValue* value) {
    int32_t i = Find(value);
    return i >= 0 ? &m_priorities[i] : nullptr;
}

void CDS_Priority::RemoveAt(int32_t i, ScriptValue* out) {
    // The value is copied out before its slot is released.
    if (out != nullptr) DsValue_Store(out, &m_values[i]);
    DsValue_Release(&m_values[i]);
    DsValue_Release(&m_priorities[i]);
    int32_t last = m_count - 1;
    if (i != last) {
        // Plain assignment moves the last pair into the hole. The last slots are then reset to
        // real 0 so the moved values are not held by two slots and released twice by Clear.
        // Removing index 0 from [a, b, c] leaves [c, b].
        m_values[i] = m_values[last];
        m_priorities[i] = m_priorities[last];
    }
    m_values[last].setReal(0.0);
    m_priorities[last].setReal(0.0);
    --m_count;
}

void CDS_Priority::DeleteValue(const ScriptValue* value) {
    int32_t i = Find(value);
    if (i >= 0) RemoveAt(i, nullptr);
}

int32_t CDS_Priority::Best(bool max) const {
    if (m_count == 0) return -1;
    int32_t best = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        int32_t c = Ds_Compare(&m_priorities[i], &m_priorities[best]);
        // The comparison is strict, so the earliest of equal priorities is kept: for priorities
        // [2, 5, 5], Best(true) is 1.
        if (max ? c > 0 : c < 0) best = i;
    }
    return best;
}

ScriptValue* CDS_Priority::FindMin() {
    int32_t i = Best(false);
    return i >= 0 ? &m_values[i] : nullptr;
}

ScriptValue* CDS_Priority::FindMax() {
    int32_t i = Best(true);
    return i >= 0 ? &m_values[i] : nullptr;
}

void CDS_Priority::DeleteMin(ScriptValue* out) {
    // out is emptied first, so an empty queue answers the real 0.
    DsValue_Release(out);
    out->setReal(0.0);
    int32_t i = Best(false);
    if (i >= 0) RemoveAt(i, out);
}

void CDS_Priority::DeleteMax(ScriptValue* out) {
    DsValue_Release(out);
    out->setReal(0.0);
    int32_t i = Best(true);
    if (i >= 0) RemoveAt(i, out);
}

void CDS_Priority::Clear() {
    for (int32_t i = 0; i < m_capacity; ++i) {
        DsValue_Release(&m_values[i]);
        DsValue_Release(&m_priorities[i]);
    }
    MemoryManager::Free(m_values);
    MemoryManager::Free(m_priorities);
    m_values = nullptr;
    m_priorities = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CDS_Priority::Assign(const CDS_Priority* other) {
    if (other == this) return;
    Clear();
    if (other == nullptr) return;
    // The copy follows the source slot for slot up to its capacity, including slots past its
    // count. If Reserve fails, this queue stays empty.
    if (!Reserve(other->m_capacity)) return;
    for (int32_t i = 0; i < other->m_capacity; ++i) {
        DsValue_Store(&m_values[i], &other->m_values[i]);
        DsValue_Store(&m_priorities[i], &other->m_priorities[i]);
    }
    m_count = other->m_count;
}

std::string CDS_Priority::WriteToString() const {
    DsWriteStream s;
    s.WriteInt32(502);
    s.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(s, &m_priorities[i]);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(s, &m_values[i]);
    return s.ToHex();
}

bool CDS_Priority::ReadFromString(const char* text, bool legacy) {
    DsReadStream s(text);
    int32_t version = s.ReadInt32();
    // Versions 501 and 502 are read; 501 selects the first-version reading mode unless legacy is
    // asked for.
    if (version != 501 && version != 502) return false;
    int32_t n = s.ReadInt32();
    // Each pair reads two values, so a count over half of the stream's budget is refused before
    // anything is cleared.
    if (n < 0 || n > s.Budget() / 2) return false;
    // From here on, a failure leaves the queue empty.
    Clear();
    if (!Reserve(n)) return false;
    ReadMode mode = legacy ? ReadMode::Legacy : version == 501 ? ReadMode::FirstVersion : ReadMode::Current;
    for (int32_t i = 0; i < n; ++i) ReadValue(&m_priorities[i], s, mode);
    for (int32_t i = 0; i < n; ++i) ReadValue(&m_values[i], s, mode);
    m_count = n;
    return true;
}

void CDS_Priority::VisitValues(DsValueVisitor visit, void* context) {
    for (int32_t i = 0; i < m_capacity; ++i) visit(&m_values[i], context);
    for (int32_t i = 0; i < m_capacity; ++i) visit(&m_priorities[i], context);
}
