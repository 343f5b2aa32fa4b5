// Growable array of script values. Elements may carry KindMark::List or
// KindMark::Map: such an element owns the nested container whose handle it
// holds, and clearing or destroying the list destroys that container too.
#pragma once

#include <cstdint>
#include <string>

#include "engine/data/ds_handle_table.h"
#include "engine/script/script_value.h"

struct DsCopyPath;

class CDS_List {
public:
    CDS_List() = default;
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const ScriptValue* v);
    void Insert(int32_t pos, const ScriptValue* v);
    // False (after the fatal "DS_LIST index is negative" error) for a negative position.
    bool Set(int32_t pos, const ScriptValue* v, ScriptValue* old = nullptr);
    void Replace(int32_t pos, const ScriptValue* v);
    void Delete(int32_t pos);
    ScriptValue* GetItem(int32_t pos);
    int32_t FindIndex(const ScriptValue* v) const;
    int32_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    void Sort(bool ascending);
    void Shuffle();
    void Clear();
    // Copies the other list; nested containers it owns are copied under new
    // handles, so the two lists never own the same container.
    void Assign(const CDS_List* other);
    void AssignDeep(const CDS_List* other, DsCopyPath& path);
    std::string WriteToString() const;
    bool ReadFromString(const char* text, bool legacy);
    void VisitValues(DsValueVisitor visit, void* context);

    bool IsClearing() const { return m_clearing > 0; }
    int32_t Capacity() const { return m_capacity; }

private:
    bool Reserve(int32_t slots);

    int32_t m_size = 0;
    int32_t m_capacity = 0;
    ScriptValue* m_items = nullptr;
    int32_t m_clearing = 0;
};

// Element count of a list handle; 0 after reporting a bad handle.
int32_t DsList_SizeByIndex(int32_t handle);
