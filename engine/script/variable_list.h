// A self-contained keyed list of variables: four hash buckets of nodes, each
// node a key (a variable id, a name, or any value) and a value, with a save
// record of its own. Released nodes go to one free list that every list
// shares and takes new nodes from.
//
// Save record (inside a buffer): the node count (buffer_s32), then per node
// in bucket order the variable's name (zero-terminated string) and the value
// record of ScriptValue_Serialise.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class IBuffer;
struct tagIConsole;

struct CVariable {
    CVariable* next;        // next node of the same bucket
    CVariable* nextInList;  // next node of the list's all-nodes chain; free-list link
    ScriptValue key;
    ScriptValue value;
    // id keys made by FindOrAdd or Set: id & 3; loaded id keys: the id; name
    // keys: CRC32_String of the name; value keys: ScriptValue_Hash.
    uint32_t hash;
};

// Nodes (taken from the free list when it has one). Each starts with value
// real 0 unless a value is given; keys and values are copies.
CVariable* CVariable_FromId(int32_t id);
CVariable* CVariable_FromName(const char* name);
CVariable* CVariable_FromKey(const ScriptValue* key);
CVariable* CVariable_FromKeyValue(const ScriptValue* key, const ScriptValue* value);
CVariable* CVariable_Copy(const CVariable* other);
// Releases key and value (left undefined) and puts the node on the free list.
void CVariable_Release(CVariable* node);
// Nodes waiting on the free list.
int32_t CVariable_FreeCount();

class CVariableList {
public:
    CVariableList();
    virtual ~CVariableList();
    CVariableList(const CVariableList&) = delete;
    CVariableList& operator=(const CVariableList&) = delete;

    CVariable* FindOrAdd(int32_t id);
    CVariable* Find(int32_t id) const;
    bool Contains(int32_t id) const { return Find(id) != nullptr; }
    CVariable* FindName(const char* name) const;
    CVariable* FindValue(const ScriptValue* key) const;
    // Stores value (whole, or one element for an array index) into the id's
    // node, made when missing.
    void Set(int32_t id, int32_t arrayIndex, const ScriptValue* value);
    // Clears the instance-not-found flag. A missing id gives real 0 and true,
    // or with the options' variable-default flag the real 12345678.9 and false.
    bool Get(int32_t id, int32_t arrayIndex, ScriptValue* out) const;
    void Link(CVariable* node);
    // Unlinks the node from its bucket and from the all-nodes chain, lowers
    // the count and releases the node.
    void Remove(CVariable* node);
    void Clear();
    void Assign(const CVariableList& other);
    void Save(IBuffer* buffer) const;
    // Replaces the list from a save record. A name that is not a variable
    // prints a warning and its value is dropped; reading stops when the
    // buffer runs out before the count it gave.
    void Load(IBuffer* buffer);
    void Print(tagIConsole* console) const;

    CVariable* buckets[4];
    CVariable* all;
    int32_t count;
};

// The options' variable-default flag that Get consults (null reads as clear).
void CVariableList_BindVariableDefault(const bool* flag);

// Set when a target read found no usable instance (cleared by every
// Variable_GetOnTarget); the interpreter words its message from it.
extern bool g_InstanceNotFound;
