#include "engine/js/properties/js_for_in.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

using namespace js_support;

namespace {

using K = ValueKind;

constexpr const char* kStackMessage =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";

// Mended: a prototype chain looping back on itself made the walk over the
// prototypes recurse without end; it stops this many prototypes deep.
constexpr int32_t kPrototypeDepthLimit = 1000;
int32_t g_PrototypeDepth = 0;

// The records of the loops running now (outermost records only). The
// collector keeps their objects alive: a wrapper made for the loop is
// referenced by nothing else.
std::vector<JS_ForInIterator*>& Live() {
    static std::vector<JS_ForInIterator*> live;
    return live;
}

void VisitLoops(GCRootVisitor visit, void* context) {
    for (JS_ForInIterator* record : Live()) {
        for (JS_ForInIterator* r = record; r != nullptr; r = r->prototypeIterator) {
            if (r->object) visit(r->object, context);
            if (r->firstObject) visit(r->firstObject, context);
        }
    }
}

bool IsLive(JS_ForInIterator* record) {
    const auto& live = Live();
    return std::find(live.begin(), live.end(), record) != live.end();
}

// The cell of slot `id` of an object, flat or in its map; null when none.
const ScriptValue* SlotCell(const DVObjectBase* object, int32_t id) {
    if (object->slots != nullptr) return static_cast<uint32_t>(id) < object->slotCount ? &object->slots[id] : nullptr;
    return object->FindSlot(id);
}

// The name of a property-map id, or null when the name table has none.
const char* SlotName(int32_t id) {
    const ObjectServices& s = Object_GetServices();
    return s.slotName ? s.slotName(id) : nullptr;
}

bool Shadowed(DVObjectBase* first, DVObjectBase* object, const char* name) {
    ScriptValue nearest, here;
    JS_GetProperty(first, &nearest, name);
    JS_GetProperty(object, &here, name);
    return !(nearest.kind() == here.kind() && nearest.i64 == here.i64);
}

}  // namespace

void* JS_ForInIterator::operator new(size_t size) { return MM_ALLOC(size); }
void JS_ForInIterator::operator delete(void* block) { MM_FREE(block); }

JS_ForInIterator::JS_ForInIterator(DVObjectBase* o, int32_t mask)
    : object(o),
      phase(0),
      position(0),
      attributeMask(mask),
      walkPrototypes(false),
      includeInternalNames(false),
      firstObject(nullptr),
      prototypeIterator(nullptr) {
    // Mended: an object made while no variable was declared has a slot count
    // of 0 although its map holds properties, and a loop over it listed
    // nothing; only an object without a property map has none to list.
    if (object == nullptr || object->propertyMap == nullptr) phase = 2;
}

JS_ForInIterator::~JS_ForInIterator() { delete prototypeIterator; }

bool JS_ForInIterator::NextName(ScriptValue* name, ScriptValue* cell) {
    if (phase == 0) {
        const CPropertyMap* map = object->propertyMap;
        const uint32_t used = map ? map->Count() : 0;
        if (static_cast<uint32_t>(position) < used) {
            // The entry at the current position among the used entries, in table order.
            const auto* entries = map->Entries();
            int32_t seen = 0;
            for (uint32_t i = 0; i < map->Capacity(); ++i) {
                if (entries[i].hash == 0) continue;
                if (seen++ != position) continue;
                const char* text = SlotName(entries[i].key);
                if (text) ScriptValue_MakeString(name, text);
                if (entries[i].value) *cell = *entries[i].value;
                break;
            }
            ++position;
            if (static_cast<uint32_t>(position) >= used) {
                phase = 1;
                position = 0;
            }
            return true;
        }
        // The map shrank under the loop: its names are done.
        phase = 1;
        position = 0;
    }
    if (phase == 1) {
        const ScriptValue* storeCell = SlotCell(object, 1);
        DVObjectBase* store = storeCell && storeCell->is(K::Object) ? storeCell->obj : nullptr;
        const int32_t n = store ? static_cast<int32_t>(store->slotCount) : 0;
        if (store == nullptr || n <= 0 || position >= n) {
            ScriptValue_MakeString(name, "");
            phase = 2;
            return true;
        }
        char text[64];
        std::snprintf(text, sizeof text, "%d", position);
        ScriptValue_MakeString(name, text);
        if (const ScriptValue* element = SlotCell(store, position)) *cell = *element;
        ++position;
        if (position >= n) phase = 2;
        return true;
    }
    return false;
}

bool JS_ForInIterator::Next(ScriptValue* name) {
    while (phase != 2) {
        ScriptValue candidate, cell;
        candidate.setUndefined();
        SetUnset(&cell);
        if (!NextName(&candidate, &cell)) break;
        bool accept = candidate.is(K::String);
        const char* text = accept ? ScriptValue_Text(&candidate) : nullptr;
        if (accept && text == nullptr) accept = false;
        if (accept && !includeInternalNames && std::strlen(text) >= 3 && text[0] == '[' && text[1] == '[')
            accept = false;
        if (accept && cell.is(K::Unset)) accept = false;
        if (accept && attributeMask != 0 && (cell.flags & static_cast<uint32_t>(attributeMask)) == 0) accept = false;
        if (accept && firstObject != nullptr && Shadowed(firstObject, object, text)) accept = false;
        if (accept) {
            *name = candidate;
            return true;
        }
        ScriptValue_Clear(&candidate);
    }
    if (!walkPrototypes) return false;
    if (prototypeIterator == nullptr) {
        DVObjectBase* prototype = object ? object->prototype : nullptr;
        if (prototype == nullptr || g_PrototypeDepth >= kPrototypeDepthLimit) return false;
        prototypeIterator = new JS_ForInIterator(prototype, attributeMask);
        prototypeIterator->walkPrototypes = true;
        prototypeIterator->includeInternalNames = false;
        prototypeIterator->firstObject = firstObject ? firstObject : object;
    }
    ++g_PrototypeDepth;
    const bool found = prototypeIterator->Next(name);
    --g_PrototypeDepth;
    if (found) return true;
    delete prototypeIterator;
    prototypeIterator = nullptr;
    // Mended: asking again after the end made a new record for the prototype
    // and listed the inherited names a second time.
    walkPrototypes = false;
    return false;
}

void F_JS_ForInIterator(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue operand = argc >= 1 && args != nullptr ? args[0] : ScriptValue::Undefined();
    ScriptValue_Clear(&result);
    result.setUndefined();
    if (operand.is(K::Undefined) || operand.is(K::Null) || operand.is(K::Unset)) return;
    ScriptValue object;
    SetUnset(&object);
    if (F_JS_ToObject(&object, &operand) != kJSDone) {
        JS_ThrowTypeError("Cannot convert argument of for-in loop to an object");
        return;
    }
    auto* record = new JS_ForInIterator(object.is(K::Object) ? object.obj : nullptr, ValueFlag::Enumerable);
    record->walkPrototypes = true;
    Live().push_back(record);
    GC_AddRootSource(VisitLoops);
    result.ptr = record;
    result.flags = 0;
    result.setKind(K::Iterator);
}

void F_JS_ForInIteratorGetNext(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_Clear(&result);
    result.setUndefined();
    if (argc < 1 || args == nullptr || !args[0].is(K::Iterator)) {
        Error_Runtime("%s", kStackMessage);
        return;
    }
    auto* record = static_cast<JS_ForInIterator*>(args[0].ptr);
    // Mended: an iterator value already freed by its loop's delete was read
    // after the free; such a value now ends the loop.
    if (!IsLive(record)) return;
    ScriptValue name;
    name.setUndefined();
    if (record->Next(&name)) result = name;
}

void F_JS_ForInIteratorDelete(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    (void)result;
    if (argc < 1 || args == nullptr || args[0].is(K::Undefined)) return;
    if (!args[0].is(K::Iterator)) {
        Error_Runtime("%s", kStackMessage);
        return;
    }
    auto* record = static_cast<JS_ForInIterator*>(args[0].ptr);
    auto& live = Live();
    const auto at = std::find(live.begin(), live.end(), record);
    // Mended: a copy of an iterator value deleted a second time freed the
    // record twice; only a record still running is freed.
    if (at == live.end()) return;
    live.erase(at);
    delete record;
}

void JS_ForIn_Reset() {
    for (JS_ForInIterator* record : Live()) delete record;
    Live().clear();
    GC_RemoveRootSource(VisitLoops);
}
