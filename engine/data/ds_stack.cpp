/*
 * Implements CDS_Stack on a slot array grown by DsSlots_Grow. Push stores at m_count, and Pop
 * lowers m_count and hands back that slot, which keeps its value until it is overwritten or
 * cleared. Clear, Assign and ReadFromString work over the whole capacity, while WriteToString and
 * VisitValues see only the live slots.
 */
#include "engine/data/ds_stack.h"

#include "engine/data/ds_storage/ds_slots.h"
#include "engine/data/ds_storage/value_stream.h"
#include "engine/data/ds_value.h"
#include "engine/script/argument_getters.h"

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Push(const ScriptValue* v) {
    if (m_count >= m_capacity) {
        // An empty stack grows to 16 slots and one of capacity 256 to 288; when the block cannot
        // be had, the push is dropped.
        const int32_t want = DsSlots_GrowTarget(m_count, m_capacity);
        if (!DsSlots_Grow(&m_items, m_capacity, want)) return;
        m_capacity = want;
    }
    DsValue_Store(&m_items[m_count], v);
    ++m_count;
}

ScriptValue* CDS_Stack::Pop() {
    if (m_count == 0) return nullptr;
    --m_count;
    return &m_items[m_count];
}

ScriptValue* CDS_Stack::Top() { return m_count == 0 ? nullptr : &m_items[m_count - 1]; }

void CDS_Stack::Clear() {
    // Popped slots above the count still hold their values; release them too.
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Release(&m_items[i]);
    MemoryManager::Free(m_items);
    m_items = nullptr;
    m_count = 0;
    m_capacity = 0;
}

void CDS_Stack::Assign(const CDS_Stack* other) {
    // Self-assignment must return before Clear, which would free the very slots being copied.
    if (other == this) return;
    Clear();
    if (other == nullptr) return;
    if (!DsSlots_Grow(&m_items, 0, other->m_capacity)) return;
    m_capacity = other->m_capacity;
    // Every slot up to capacity is copied, popped ones included, so the copy's capacity matches
    // the source.
    for (int32_t i = 0; i < other->m_capacity; ++i) DsValue_Store(&m_items[i], &other->m_items[i]);
    m_count = other->m_count;
}

std::string CDS_Stack::WriteToString() const {
    DsWriteStream s;
    s.WriteInt32(102);
    s.WriteInt32(m_count);
    for (int32_t i = 0; i < m_count; ++i) WriteValue(s, &m_items[i]);
    return s.ToHex();
}

bool CDS_Stack::ReadFromString(const char* text, bool legacy) {
    DsReadStream s(text);
    int32_t version = s.ReadInt32();
    if (version != 101 && version != 102) return false;
    int32_t n = s.ReadInt32();
    // The count is checked against the stream's Budget() before Clear, so a bad header leaves the
    // stack unchanged.
    if (n < 0 || n > s.Budget()) return false;
    Clear();
    if (!DsSlots_Grow(&m_items, 0, n)) return false;
    m_capacity = n;
    // The legacy flag wins over the version; otherwise 101 reads as FirstVersion and 102 as
    // Current.
    ReadMode mode = legacy ? ReadMode::Legacy : version == 101 ? ReadMode::FirstVersion : ReadMode::Current;
    for (int32_t i = 0; i < n; ++i) ReadValue(&m_items[i], s, mode);
    m_count = n;
    return true;
}

void CDS_Stack::VisitValues(DsValueVisitor visit, void* context) {
    for (int32_t i = 0; i < m_count; ++i) visit(&m_items[i], context);
}

void DsStack_PushArgs(int32_t n, ScriptValue** args) {
    // Fewer than two entries means there is no value to push, which is reported the same as a bad
    // handle.
    if (n < 2 || args == nullptr) {
        Ds_ReportBadHandle();
        return;
    }
    CDS_Stack* s = DsStack_Table().Get(ScriptValue_ToInt32(args[0]));
    if (s == nullptr) {
        Ds_ReportBadHandle();
        return;
    }
    for (int32_t i = 1; i < n; ++i) s->Push(args[i]);
}

ScriptValue* DsStack_PopValue(int32_t handle) {
    // One shared value is reset to undefined on each empty pop, so every empty pop returns the
    // same object.
    static ScriptValue s_undefined = ScriptValue::Undefined();
    CDS_Stack* s = DsStack_Table().Get(handle);
    if (s == nullptr) {
        Ds_ReportBadHandle();
        return nullptr;
    }
    ScriptValue* v = s->Pop();
    if (v != nullptr) return v;
    s_undefined.setUndefined();
    return &s_undefined;
}
