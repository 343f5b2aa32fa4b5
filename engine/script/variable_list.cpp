/*
 * Keeps a four-bucket hash list of variables keyed by id, name or any value, with each node also
 * threaded on one all-nodes chain through nextInList. Nodes come from a process-wide free list
 * that CVariable_Release refills; no node is given back to the memory manager here. Lookups hash
 * the key and walk one bucket chain, and Remove unlinks a node from both chains. Save writes
 * bucket by bucket with each key turned into a variable name, and Load turns the names back into
 * ids, skipping any the runtime cannot find. Get answers either a fixed number or 0 for an absent
 * id, depending on a bound flag.
 */
#include "engine/script/variable_list.h"

#include <cstring>
#include <vector>

#include "engine/script/ibuffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/crc32.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/ref_array.h"
#include "engine/script/value_compare.h"
#include "engine/script/console_output/value_printer.h"
#include "engine/script/variable_names.h"

namespace {

// The value an absent variable reads as while the bound default flag is set.
constexpr double kMissingVariableValue = 12345678.9;

// Freed nodes are linked through nextInList; g_FreeCount tracks their number for
// CVariable_FreeCount.
CVariable* g_FreeNodes = nullptr;
int32_t g_FreeCount = 0;
const bool* g_VariableDefault = nullptr;

// Reuses a freed node before allocating; either way every field is reset, so no old key or value
// carries over.
CVariable* NewNode() {
    CVariable* node = g_FreeNodes;
    if (node != nullptr) {
        g_FreeNodes = node->nextInList;
        --g_FreeCount;
    } else {
        node = static_cast<CVariable*>(MM_ALLOC(sizeof(CVariable)));
    }
    node->next = nullptr;
    node->nextInList = nullptr;
    node->key.setUndefined();
    node->value.setReal(0.0);
    node->hash = 0;
    return node;
}

// Only the low two bits pick a bucket, so ids 1, 5 and 9 share one chain.
uint32_t Bucket(uint32_t hash) { return hash & 3u; }

// Only an Int32 key matches: a node keyed by the real 5.0 is not found by Find(5).
bool IsIdKey(const CVariable* node, int32_t id) { return node->key.is(ValueKind::Int32) && node->key.i32 == id; }

// The variable id a key stands for: an id key's id, a number's whole part,
// else -1 (no variable).
int32_t KeyId(const ScriptValue* key) {
    switch (key->kind()) {
        case ValueKind::Int32:
            return key->i32;
        case ValueKind::Real:
        case ValueKind::Bool:
            // 3.7 gives 3; an out-of-range real gives -1, and so does NaN, since it fails both
            // tests.
            return (key->real >= INT32_MIN && key->real <= INT32_MAX) ? static_cast<int32_t>(key->real) : -1;
        case ValueKind::Int64:
            return (key->i64 >= INT32_MIN && key->i64 <= INT32_MAX) ? static_cast<int32_t>(key->i64) : -1;
        default:
            return -1;
    }
}

void WriteS32(IBuffer* buffer, int32_t v) {
    ScriptValue value = ScriptValue::Real(v);
    buffer->Write(kBufferS32, &value);
}

int32_t ReadS32(IBuffer* buffer) {
    ScriptValue value;
    value.setUndefined();
    buffer->Read(kBufferS32, &value);
    // Anything but a real, including a failed read, counts as 0.
    const int32_t n = value.is(ValueKind::Real) ? static_cast<int32_t>(value.real) : 0;
    ScriptValue_Clear(&value);
    return n;
}

}  // namespace

CVariable* CVariable_FromId(int32_t id) {
    CVariable* node = NewNode();
    node->key.setInt32(id);
    // Stores only the bucket bits, while Load stores the whole id; both select the same bucket,
    // and IsIdKey ignores the stored hash.
    node->hash = static_cast<uint32_t>(id) & 3u;
    return node;
}

CVariable* CVariable_FromName(const char* name) {
    CVariable* node = NewNode();
    ScriptValue_MakeString(&node->key, name);
    // The CRC is kept whole so that FindName can skip nodes by hash before comparing text.
    node->hash = CRC32_String(name);
    return node;
}

CVariable* CVariable_FromKey(const ScriptValue* key) {
    CVariable* node = NewNode();
    ScriptValue_Copy(&node->key, key);
    // Hashed with ScriptValue_Hash, the same function FindValue uses, so a node made here can be
    // found by FindValue.
    node->hash = ScriptValue_Hash(key);
    return node;
}

CVariable* CVariable_FromKeyValue(const ScriptValue* key, const ScriptValue* value) {
    CVariable* node = NewNode();
    ScriptValue_Copy(&node->key, key);
    ScriptValue_Copy(&node->value, value);
    node->hash = ScriptValue_Hash(key);
    return node;
}

CVariable* CVariable_Copy(const CVariable* other) {
    CVariable* node = NewNode();
    ScriptValue_Copy(&node->key, &other->key);
    ScriptValue_Copy(&node->value, &other->value);
    node->hash = other->hash;
    return node;
}

// The key and value are cleared before the node joins the free list, so nothing the node held
// stays alive in it.
void CVariable_Release(CVariable* node) {
    if (node == nullptr) return;
    ScriptValue_Clear(&node->key);
    ScriptValue_Clear(&node->value);
    node->next = nullptr;
    node->nextInList = g_FreeNodes;
    g_FreeNodes = node;
    ++g_FreeCount;
}

int32_t CVariable_FreeCount() { return g_FreeCount; }

// The flag is read on every Get, so it must outlive the lists; null means off.
void CVariableList_BindVariableDefault(const bool* flag) { g_VariableDefault = flag; }

CVariableList::CVariableList() : buckets{}, all(nullptr), count(0) {}

CVariableList::~CVariableList() { Clear(); }

// Pushes the node at the head of its bucket and of the all-nodes chain with no duplicate check, so
// callers that may meet an existing key use FindOrAdd.
void CVariableList::Link(CVariable* node) {
    CVariable*& head = buckets[Bucket(node->hash)];
    node->next = head;
    head = node;
    node->nextInList = all;
    all = node;
    ++count;
}

CVariable* CVariableList::Find(int32_t id) const {
    // The id's own bits pick the bucket, matching what CVariable_FromId and Load store.
    for (CVariable* n = buckets[Bucket(static_cast<uint32_t>(id))]; n != nullptr; n = n->next) {
        if (IsIdKey(n, id)) return n;
    }
    return nullptr;
}

CVariable* CVariableList::FindOrAdd(int32_t id) {
    if (CVariable* found = Find(id)) return found;
    CVariable* node = CVariable_FromId(id);
    Link(node);
    return node;
}

CVariable* CVariableList::FindName(const char* name) const {
    if (name == nullptr) return nullptr;
    const uint32_t crc = CRC32_String(name);
    for (CVariable* n = buckets[Bucket(crc)]; n != nullptr; n = n->next) {
        // The CRC check skips most non-matching nodes without a string compare; an id node whose
        // stored hash equals the CRC falls to the text check, where a null text fails.
        if (n->hash != crc) continue;
        const char* text = ScriptValue_Text(&n->key);
        if (text != nullptr && std::strcmp(text, name) == 0) return n;
    }
    return nullptr;
}

CVariable* CVariableList::FindValue(const ScriptValue* key) const {
    const uint32_t hash = ScriptValue_Hash(key);
    for (CVariable* n = buckets[Bucket(hash)]; n != nullptr; n = n->next) {
        // Equality is ScriptValue_Compare with the math epsilon and no error reports, applied only
        // to nodes whose stored hash already matches.
        if (n->hash == hash && ScriptValue_Compare(&n->key, key, false, g_MathEpsilon) == 0) return n;
    }
    return nullptr;
}

bool g_InstanceNotFound = false;

void CVariableList::Set(int32_t id, int32_t arrayIndex, const ScriptValue* value) {
    // Creates the id's node on first write; arrayIndex selects the element that
    // ScriptValue_SetElement writes.
    ScriptValue_SetElement(&FindOrAdd(id)->value, value, arrayIndex);
}

bool CVariableList::Get(int32_t id, int32_t arrayIndex, ScriptValue* out) const {
    g_InstanceNotFound = false;
    if (const CVariable* node = Find(id)) return ScriptValue_GetElement(out, &node->value, arrayIndex);
    // With the flag set, an absent id reads as kMissingVariableValue and answers false; otherwise
    // it reads as 0.0 and answers true, as though it existed.
    if (g_VariableDefault != nullptr && *g_VariableDefault) {
        out->setReal(kMissingVariableValue);
        return false;
    }
    out->setReal(0.0);
    return true;
}

void CVariableList::Remove(CVariable* node) {
    if (node == nullptr) return;
    bool found = false;
    // Walks the links rather than the nodes, so head and inner links unlink alike; a node not
    // found in this list's bucket is neither unlinked nor released.
    for (CVariable** link = &buckets[Bucket(node->hash)]; *link != nullptr; link = &(*link)->next) {
        if (*link == node) {
            *link = node->next;
            found = true;
            break;
        }
    }
    if (!found) return;
    for (CVariable** link = &all; *link != nullptr; link = &(*link)->nextInList) {
        if (*link == node) {
            *link = node->nextInList;
            break;
        }
    }
    --count;
    CVariable_Release(node);
}

void CVariableList::Clear() {
    for (CVariable* n = all; n != nullptr;) {
        // The next link is read before the release, since release overwrites nextInList with the
        // free list.
        CVariable* following = n->nextInList;
        CVariable_Release(n);
        n = following;
    }
    for (CVariable*& head : buckets) head = nullptr;
    all = nullptr;
    count = 0;
}

void CVariableList::Assign(const CVariableList& other) {
    // Without this check a self-assignment would clear the source before copying it.
    if (&other == this) return;
    Clear();
    // Linking pushes at the heads, so copying oldest first keeps the order.
    std::vector<const CVariable*> nodes;
    for (const CVariable* n = other.all; n != nullptr; n = n->nextInList) nodes.push_back(n);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) Link(CVariable_Copy(*it));
}

void CVariableList::Save(IBuffer* buffer) const {
    // The count comes first, then a name and a value for each node, in bucket order rather than
    // insertion order.
    WriteS32(buffer, count);
    for (CVariable* head : buckets) {
        for (const CVariable* n = head; n != nullptr; n = n->next) {
            // String keys give KeyId -1, so they are saved under whatever name is answered for -1.
            const char* name = Code_Variable_GetName(nullptr, kBindInstance, KeyId(&n->key));
            buffer->WriteString(name != nullptr ? name : "");
            ScriptValue_Serialise(&n->value, buffer);
        }
    }
}

void CVariableList::Load(IBuffer* buffer) {
    Clear();
    const int32_t n = ReadS32(buffer);
    // Stops when the buffer runs dry, so a count larger than the records held cannot read past the
    // end.
    for (int32_t i = 0; i < n && buffer->BytesLeft() > 0; ++i) {
        char* name = buffer->ReadString();
        ScriptValue value;
        value.setUndefined();
        const int32_t id = Code_Variable_FindRuntime(name);
        // An unknown name still consumes its value record, so the records after it stay aligned.
        if (id == -1) {
            MainConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name != nullptr ? name : "");
            ScriptValue_Deserialise(&value, buffer);
            ScriptValue_Clear(&value);
        } else {
            ScriptValue_Deserialise(&value, buffer);
            CVariable* node = NewNode();
            node->key.setInt32(id);
            node->value = value;
            // The whole id serves as the hash; Bucket keeps only its low two bits.
            node->hash = static_cast<uint32_t>(id);
            Link(node);
        }
        // The name from ReadString is freed on both paths.
        MM_FREE(name);
    }
}

void CVariableList::Print(tagIConsole* console) const {
    for (CVariable* head : buckets) {
        for (const CVariable* n = head; n != nullptr; n = n->next) {
            // String keys print their own text; other keys print the variable name with its id.
            if (n->key.is(ValueKind::String)) {
                const char* text = n->key.str != nullptr ? n->key.str->text : nullptr;
                console->Output("%s = ", text != nullptr ? text : "NULL");
            } else {
                const int32_t id = KeyId(&n->key);
                const char* name = Code_Variable_GetName("", kBindInstance, id);
                console->Output("%s(%d) = ", name != nullptr ? name : "", id);
            }
            ScriptValue_DebugPrint(console, &n->value);
            console->Output("\n");
        }
    }
}
