// The with-block of compiled code: the instances a target names are
// collected before the body first runs, so that the body may create,
// destroy or move instances freely. The body runs for the last collected
// instance first; the list, read from its end, stops at a null marker.
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_iterator.h"
#include "engine/instance/instance_lists.h"
#include "engine/instance/object.h"
#include "engine/instance/room_instances.h"
#include "engine/script/compiled_code.h"

namespace {

constexpr int32_t kTargetGlobal = -5;
constexpr int32_t kTargetSelfAlias = -6;
constexpr int32_t kTargetLocal = -7;

// An instance met twice keeps one place: the later one.
void AppendKeepingLater(std::vector<CInstance*>& found, CInstance* i) {
    for (auto it = found.begin(); it != found.end(); ++it) {
        if (*it == i) {
            found.erase(it);
            break;
        }
    }
    found.push_back(i);
}

void Collect(int32_t target, std::vector<CInstance*>& found) {
    if (target == kTargetAll) {
        if (!Room_CurrentInstances) return;
        for (CInstance* i = Room_CurrentInstances->activeFirst; i != nullptr; i = i->next) {
            if (i->IsActive()) found.push_back(i);
        }
        return;
    }
    const CObject* o = Object_Lookup(target);
    if (!o) return;
    for (InstanceListNode* n = o->withChildren.first; n != nullptr; n = n->next) {
        if (n->instance && n->instance->IsActive()) AppendKeepingLater(found, n->instance);
    }
    for (const PendingInstanceList* pending : {&InstanceLists_ObjectChanged(), &InstanceLists_ActivationChanged()}) {
        for (CInstance* i : pending->items) {
            if (i->objectIndex == target && i->IsActive()) AppendKeepingLater(found, i);
        }
    }
}

// The heap list [null, X1, ..., X(n-1)]; the cursor on its last entry.
void MakeList(WithIterator* it, const CInstance* const* rest, int32_t count) {
    it->list = static_cast<CInstance**>(MM_ALLOC(sizeof(CInstance*) * static_cast<size_t>(count + 1)));
    it->list[0] = nullptr;
    for (int32_t k = 0; k < count; ++k) it->list[k + 1] = const_cast<CInstance*>(rest[k]);
    it->cursor = it->list + count;
}

}  // namespace

int32_t WithIterator_Begin(WithIterator* it, DVObjectBase** self, DVObjectBase** other, int32_t target) {
    it->savedSelf = *self;
    it->savedOther = *other;
    it->list = nullptr;
    it->cursor = nullptr;
    if (target == kTargetNoone || target == kTargetGlobal || target == kTargetLocal) return -1;
    if (target < kTargetLocal) return 0;
    if (target == kTargetSelf || target == kTargetSelfAlias) {
        MakeList(it, nullptr, 0);
        *other = it->savedSelf;
        return 1;
    }
    if (target == kTargetOther) {
        MakeList(it, nullptr, 0);
        *self = it->savedOther;
        *other = it->savedSelf;
        return 1;
    }
    if (target >= kTargetInstanceIdBase) {
        CInstance* i = Instance_FindById(target);
        if (!i || !i->IsActive()) return 0;
        MakeList(it, nullptr, 0);
        *self = i;
        *other = it->savedSelf;
        return 1;
    }
    std::vector<CInstance*> found;
    Collect(target, found);
    if (found.empty()) return 0;
    const int32_t n = static_cast<int32_t>(found.size());
    MakeList(it, found.data(), n - 1);
    *self = found.back();
    *other = it->savedSelf;
    return n;
}

bool WithIterator_Next(WithIterator* it, DVObjectBase** self) {
    if (!it->cursor) return false;
    CInstance* next = *it->cursor;
    if (!next) return false;
    --it->cursor;
    *self = next;
    return true;
}

void WithIterator_End(WithIterator* it, DVObjectBase** self, DVObjectBase** other) {
    if (it->list) MM_FREE(it->list);
    it->list = nullptr;
    it->cursor = nullptr;
    *self = it->savedSelf;
    *other = it->savedOther;
}
