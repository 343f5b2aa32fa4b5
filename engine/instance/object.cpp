#include "engine/instance/object.h"

#include <cstring>

#include "engine/instance/event.h"
#include "engine/instance/instance.h"
#include "engine/foundation/memory_manager.h"

namespace {

std::vector<CObject*> g_Objects;

constexpr int32_t kListedNumbers = 256;
std::vector<int32_t> g_EventLists[EventType::Count][kListedNumbers];
const std::vector<int32_t> g_NoObjects;

// The numbers listed for each event type (inclusive upper bound, -1: none).
int32_t ListedUpTo(int32_t type) {
    switch (type) {
        case EventType::Create:
        case EventType::Destroy:
        case EventType::PreCreate: return 0;
        case EventType::Alarm: return 12;
        case EventType::Step: return 16;
        case EventType::Keyboard:
        case EventType::KeyPress:
        case EventType::KeyRelease: return 255;
        case EventType::Mouse:
        case EventType::Other:
        case EventType::Gesture: return 128;
        case EventType::Draw: return 77;
        default: return -1;
    }
}

}  // namespace

CObject::~CObject() {
    for (CEvent* e : ownEvents) delete e;
    if (name) MM_FREE(name);
}

bool CObject::HasAncestor(int32_t target) const {
    int32_t guard = 0;
    for (const CObject* o = Object_Lookup(parentIndex); o != nullptr; o = Object_Lookup(o->parentIndex)) {
        if (o->index == target) return true;
        if (++guard > static_cast<int32_t>(g_Objects.size())) break;  // a parent cycle
    }
    return false;
}

void CObject::AddInstance(CInstance* instance) {
    instance->objectPrev = lastInstance;
    instance->objectNext = nullptr;
    if (lastInstance) {
        lastInstance->objectNext = instance;
    } else {
        firstInstance = instance;
    }
    lastInstance = instance;
    instance->inObjectList = this;
    ++instanceCount;
}

void CObject::RemoveInstance(CInstance* instance) {
    if (instance->inObjectList != this) return;
    if (instance->objectPrev) {
        instance->objectPrev->objectNext = instance->objectNext;
    } else {
        firstInstance = instance->objectNext;
    }
    if (instance->objectNext) {
        instance->objectNext->objectPrev = instance->objectPrev;
    } else {
        lastInstance = instance->objectPrev;
    }
    instance->objectNext = instance->objectPrev = nullptr;
    instance->inObjectList = nullptr;
    --instanceCount;
}

void Object_InitTable() { Object_FreeAll(); }

void Object_SetCount(int32_t count) {
    Object_FreeAll();
    g_Objects.assign(static_cast<size_t>(count > 0 ? count : 0), nullptr);
}

int32_t Object_Count() { return static_cast<int32_t>(g_Objects.size()); }

void Object_Set(int32_t index, CObject* object) {
    if (index < 0) return;
    if (static_cast<size_t>(index) >= g_Objects.size()) g_Objects.resize(static_cast<size_t>(index) + 1, nullptr);
    if (CObject* old = g_Objects[static_cast<size_t>(index)]) {
        while (CInstance* inst = old->firstInstance) {
            old->RemoveInstance(inst);
            if (inst->object == old) inst->object = nullptr;
        }
        delete old;
    }
    object->index = index;
    g_Objects[static_cast<size_t>(index)] = object;
}

CObject* Object_Lookup(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= g_Objects.size()) return nullptr;
    return g_Objects[static_cast<size_t>(index)];
}

bool Object_Exists(int32_t index) { return Object_Lookup(index) != nullptr; }

const char* Object_GetName(int32_t index) {
    const CObject* o = Object_Lookup(index);
    if (!o) return "<undefined>";
    return o->name;
}

int32_t Object_FindByName(const char* name) {
    if (!name) return -1;
    for (const CObject* o : g_Objects) {
        if (o && o->name && std::strcmp(o->name, name) == 0) return o->index;
    }
    return -1;
}

void Object_BuildHierarchy() {
    for (CObject* o : g_Objects) {
        if (!o) continue;
        o->parent = nullptr;
        if (o->parentIndex >= 0 && o->parentIndex <= 99999 && o->parentIndex != o->index) {
            o->parent = Object_Lookup(o->parentIndex);
        }
    }
    for (CObject* o : g_Objects) {
        if (!o) continue;
        // Nearest ancestor first, so it wins; a parent cycle stops after
        // every object has been visited once.
        int32_t guard = 0;
        for (CObject* a = o->parent; a != nullptr && a != o; a = a->parent) {
            for (const auto& [key, handler] : a->events) {
                if (handler && handler->owner == a->index) o->events.emplace(key, handler);
            }
            if (++guard > static_cast<int32_t>(g_Objects.size())) break;
        }
    }
}

void Object_FreeAll() {
    for (CObject* o : g_Objects) {
        if (!o) continue;
        // Instances that outlive their object are left unbound, not dangling.
        while (CInstance* inst = o->firstInstance) {
            o->RemoveInstance(inst);
            if (inst->object == o) inst->object = nullptr;
        }
        delete o;
    }
    g_Objects.clear();
    for (auto& type : g_EventLists)
        for (auto& list : type) list.clear();
}

void Object_BuildEventLists() {
    for (int32_t type = 0; type < EventType::Count; ++type) {
        const int32_t upTo = ListedUpTo(type);
        for (int32_t number = 0; number < kListedNumbers; ++number) {
            std::vector<int32_t>& list = g_EventLists[type][number];
            list.clear();
            if (number > upTo) continue;
            for (const CObject* o : g_Objects) {
                if (o && o->HasEvent(type, number)) list.push_back(o->index);
            }
        }
    }
}

const std::vector<int32_t>& Object_EventList(int32_t type, int32_t number) {
    if (type < 0 || type >= EventType::Count || number < 0 || number >= kListedNumbers) return g_NoObjects;
    return g_EventLists[type][number];
}
