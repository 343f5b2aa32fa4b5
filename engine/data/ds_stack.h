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

// Direct-call forms for compiled scripts. args[0] is the handle; the values
// 1 .. n-1 are pushed as ds_stack_push pushes them.
void DsStack_PushArgs(int32_t n, ScriptValue** args);
// Pops and returns the removed value (a shared undefined value when the stack
// is empty); null after reporting a bad handle.
ScriptValue* DsStack_PopValue(int32_t handle);
