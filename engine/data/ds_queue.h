// First-in-first-out ds container: the elements are slots head .. tail - 1;
// slots below head keep dequeued values until compaction moves the live
// elements down to slot 0.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/ds_handle_table.h"
#include "engine/script/script_value.h"

class CDS_Queue {
public:
    CDS_Queue() = default;
    virtual ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    void Enqueue(const ScriptValue* v);
    // The removed element's slot (valid until the queue changes), or null when empty.
    ScriptValue* Dequeue();
    ScriptValue* Head();
    ScriptValue* Tail();
    bool Empty() const { return m_head == m_tail; }
    int32_t Size() const { return m_tail - m_head; }
    void Clear();
    void Assign(const CDS_Queue* other);
    std::string WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    void VisitValues(DsValueVisitor visit, void* context);

    int32_t HeadIndex() const { return m_head; }
    int32_t TailIndex() const { return m_tail; }
    int32_t Capacity() const { return m_capacity; }
    ScriptValue* Items() { return m_items; }

private:
    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    int32_t m_allocated = 0;  // slots in m_items (kept across Clear)
    ScriptValue* m_items = nullptr;
};
