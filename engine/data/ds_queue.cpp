/*
 * CDS_Queue stores its values in one array. Live items sit between m_head and m_tail; m_capacity
 * is the logical size and m_allocated the number of slots actually held. Enqueue appends at
 * m_tail, and Dequeue advances m_head and compacts the array once the dead prefix is large. Clear
 * resets the indices but keeps the memory for reuse. The text form records tail, head, capacity
 * and every slot, including those before the head.
 */
#include "engine/data/ds_queue.h"

#include "engine/data/ds_storage/ds_slots.h"
#include "engine/data/ds_storage/value_stream.h"
#include "engine/data/ds_value.h"

CDS_Queue::~CDS_Queue() {
    for (int32_t i = 0; i < m_allocated; ++i) DsValue_Release(&m_items[i]);
    MemoryManager::Free(m_items);
}

void CDS_Queue::Enqueue(const ScriptValue* v) {
    if (m_tail >= m_capacity) {
        int32_t want = DsSlots_GrowTarget(m_tail, m_capacity);
        // Memory is reallocated only past m_allocated; after Clear the old slots are reused and
        // only m_capacity grows. If growth fails, the value is dropped.
        if (want > m_allocated) {
            if (!DsSlots_Grow(&m_items, m_allocated, want)) return;
            m_allocated = want;
        }
        m_capacity = want;
    }
    DsValue_Store(&m_items[m_tail], v);
    ++m_tail;
}

ScriptValue* CDS_Queue::Dequeue() {
    if (m_head == m_tail) return nullptr;
    int32_t old = m_head;
    ++m_head;
    // Compaction needs a dequeued prefix of at least 16 that is also at least half of m_tail. With
    // head 16 and tail 30, the 13 items from 17 to 29 move to 0..12 and the tail becomes 13. The
    // returned pointer points into m_items, so a later growth can move it.
    if (old >= 16 && old >= m_tail / 2) {
        // Compaction: the live range starts above the removed slot, so the
        // slot handed back is never overwritten here.
        int32_t live = m_tail - m_head;
        for (int32_t i = 0; i < live; ++i) DsValue_Store(&m_items[i], &m_items[m_head + i]);
        m_tail = live;
        m_head = 0;
    }
    return &m_items[old];
}

// Both Head and Tail answer null for an empty queue.
ScriptValue* CDS_Queue::Head() { return m_head == m_tail ? nullptr : &m_items[m_head]; }
ScriptValue* CDS_Queue::Tail() { return m_head == m_tail ? nullptr : &m_items[m_tail - 1]; }

void CDS_Queue::Clear() {
    m_head = 0;
    m_tail = 0;
    // Every allocated slot is released, not just the live ones; the memory and m_allocated stay.
    for (int32_t i = 0; i < m_allocated; ++i) DsValue_Release(&m_items[i]);
    m_capacity = 0;
}

void CDS_Queue::Assign(const CDS_Queue* other) {
    if (other == this) return;
    Clear();
    if (other == nullptr) return;
    if (other->m_capacity > m_allocated) {
        if (!DsSlots_Grow(&m_items, m_allocated, other->m_capacity)) {
            m_head = m_tail = 0;
            return;
        }
        m_allocated = other->m_capacity;
    }
    m_capacity = other->m_capacity;
    // Every slot up to the source's capacity is copied along with head and tail, so the copy keeps
    // the same layout.
    for (int32_t i = 0; i < other->m_capacity; ++i) DsValue_Store(&m_items[i], &other->m_items[i]);
    m_head = other->m_head;
    m_tail = other->m_tail;
}

std::string CDS_Queue::WriteToString() const {
    DsWriteStream s;
    s.WriteInt32(202);
    // The order is tail, head, capacity; ReadFromString reads them back in the same order.
    s.WriteInt32(m_tail);
    s.WriteInt32(m_head);
    s.WriteInt32(m_capacity);
    for (int32_t i = 0; i < m_capacity; ++i) WriteValue(s, &m_items[i]);
    return s.ToHex();
}

bool CDS_Queue::ReadFromString(const char* text, bool legacy) {
    DsReadStream s(text);
    int32_t version = s.ReadInt32();
    if (version != 201 && version != 202) return false;
    int32_t tail = s.ReadInt32();
    int32_t head = s.ReadInt32();
    int32_t slots = s.ReadInt32();
    // Refuse inconsistent headers and slot counts the text cannot hold.
    if (head < 0 || head > tail || tail > slots || slots > s.Budget()) return false;
    // From here on, a failure leaves the queue cleared.
    Clear();
    if (slots > m_allocated) {
        if (!DsSlots_Grow(&m_items, m_allocated, slots)) return false;
        m_allocated = slots;
    }
    m_capacity = slots;
    ReadMode mode = legacy ? ReadMode::Legacy : version == 201 ? ReadMode::FirstVersion : ReadMode::Current;
    for (int32_t i = 0; i < slots; ++i) ReadValue(&m_items[i], s, mode);
    m_head = head;
    m_tail = tail;
    return true;
}

void CDS_Queue::VisitValues(DsValueVisitor visit, void* context) {
    for (int32_t i = 0; i < m_capacity; ++i) visit(&m_items[i], context);
}
