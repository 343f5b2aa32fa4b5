// Last-in-first-out ds container: slot 0 is the bottom, count - 1 the top.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/ds_handle_table.h"
#include "engine/script/script_value.h"

class CDS_Stack {
public:
    CDS_Stack() = default;
    virtual ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    void Push(const ScriptValue* v);
    // The removed top's slot (valid until the stack changes), or null when empty.
    ScriptValue* Pop();
    ScriptValue* Top();
    bool Empty() const { return m_count == 0; }
    int32_t Size() const { return m_count; }
    void Clear();
    void Assign(const CDS_Stack* other);
    std::string WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    void VisitValues(DsValueVisitor visit, void* context);

    int32_t Capacity() const { return m_capacity; }
    ScriptValue* Items() { return m_items; }

private:
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;
};
