// Priority queue: unsorted pairs of a value and its priority, searched
// linearly. Of pairs whose priorities compare equal, the one standing first
// in the arrays wins; a deletion moves the last pair into the hole.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/ds_handle_table.h"
#include "engine/script/script_value.h"

class CDS_Priority {
public:
    CDS_Priority() = default;
    virtual ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    void Add(const ScriptValue* value, const ScriptValue* priority);
    void ChangePriority(const ScriptValue* value, const ScriptValue* priority);
    ScriptValue* FindPriority(const ScriptValue* value);
    void DeleteValue(const ScriptValue* value);
    ScriptValue* FindMin();
    ScriptValue* FindMax();
    // out becomes the removed value, or the real 0 when the queue is empty.
    void DeleteMin(ScriptValue* out);
    void DeleteMax(ScriptValue* out);
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    void Assign(const CDS_Priority* other);
    std::string WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    void VisitValues(DsValueVisitor visit, void* context);

    const ScriptValue* Values() const { return m_values; }
    const ScriptValue* Priorities() const { return m_priorities; }

private:
    int32_t Find(const ScriptValue* value) const;
    int32_t Best(bool max) const;
    void RemoveAt(int32_t i, ScriptValue* out);
    bool Reserve(int32_t slots);

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_values = nullptr;
    ScriptValue* m_priorities = nullptr;
};
