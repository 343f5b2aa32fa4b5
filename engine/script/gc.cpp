/*
 * Runs a generational mark-and-sweep collector over the object table, keeping all its state in one
 * GCState. GC_Collect marks from generation G's remembered set and root list into one bit per
 * table slot. It then sweeps unmarked objects of generation G or younger, hands released objects
 * to a release thread when threaded release is on, and moves remembered sets up a generation. From
 * G 2 upwards it also compacts the table and promotes objects. GC_Step chooses each pass's
 * generation from the statistics the previous pass left, and the write barrier keeps remembered
 * sets current between passes.
 */
#include "engine/script/gc.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/script/collector/gc_state.h"
#include "engine/script/gc_debug.h"
#include "engine/script/object.h"

namespace {

GCState g_GC;

// The object table, reached once.
ObjectTable& CollectorTable() {
    // Function-local static, so ObjectTable_ForCollector is called only on first use.
    static ObjectTable& table = ObjectTable_ForCollector();
    return table;
}

// Marks a generation's slot range as empty. Widen replaces it with the first index noted.
constexpr int32_t kEmptyLowest = 0x7FFFFFFF;
constexpr int32_t kMaxRootSources = 16;

GCRootSource g_rootSources[kMaxRootSources];
int32_t g_rootSourceCount = 0;

// A growable array of object pointers from the memory manager (capacity 1,
// then doubled).
void Append(DVObjectBase**& items, int32_t& count, int32_t& capacity, DVObjectBase* object) {
    // If the reallocation fails, the object is dropped and the array is left as it was.
    if (count >= capacity) {
        const int32_t newCapacity = capacity > 0 ? capacity * 2 : 1;
        auto* grown = static_cast<DVObjectBase**>(
            MM_REALLOC(items, sizeof(DVObjectBase*) * static_cast<uint64_t>(newCapacity)));
        if (grown == nullptr) return;
        items = grown;
        capacity = newCapacity;
    }
    items[count++] = object;
}

void ResetRecord(GCGeneration& g, int32_t number) {
    if (g.remembered == nullptr) {
        // The first reset of a generation allocates its remembered set; later resets only empty
        // it.
        g.remembered = new CPointerSet(kPointerSetFirstCapacity);
    } else {
        g.remembered->Clear();
    }
    g.roots.count = 0;
    g.roots.generation = number;
    g.number = number;
    g.lowestIndex = kEmptyLowest;
    g.highestIndex = -1;
    g.lastStep = -1;
    g.referenceMarked = 0;
    g.lastMarked = 0;
    g.lastFreed = 0;
    g.freeRatio = 4096.0f;
    g.referenceAge = 0;
    g.greatestAge = 0;
    g.targetGeneration = 0;
    g.duration = 0;
}

void Widen(GCGeneration& g, int32_t index) {
    if (index < g.lowestIndex) g.lowestIndex = index;
    if (index > g.highestIndex) g.highestIndex = index;
}

void AddForcedRoot(DVObjectBase* object, void* context) {
    GC_RootList_Add(static_cast<GCRootList*>(context), object, true);
}

void MarkRoot(DVObjectBase* object, void*) {
    // Forcing lets a root be marked even when its generation is above the current limit.
    g_GC.force = true;
    GC_MarkObject(object, g_GC.markBits, g_GC.markCapacity);
}

void SizeMarkBits(int32_t capacity) {
    // One bit per slot, rounded up to whole words: a capacity of 100 needs 4 words. The buffer is
    // replaced only when it must grow, but is cleared on every call.
    const int32_t words = (capacity + 31) / 32;
    if (words > g_GC.markWordCapacity) {
        MM_FREE(g_GC.markBits);
        g_GC.markBits = static_cast<uint32_t*>(MM_ALLOC(sizeof(uint32_t) * static_cast<uint64_t>(words)));
        // When the allocation fails, markBits is null and the word capacity 0, so the next call
        // tries again.
        g_GC.markWordCapacity = g_GC.markBits != nullptr ? words : 0;
    }
    g_GC.markWords = words;
    g_GC.markCapacity = capacity;
    if (g_GC.markBits != nullptr) std::memset(g_GC.markBits, 0, sizeof(uint32_t) * static_cast<size_t>(words));
}

bool IsMarked(int32_t index) {
    // Example: slot 37 is word 1, bit 5. There is no bounds check here, so callers check the index
    // first.
    return (g_GC.markBits[index >> 5] & (1u << (index & 31))) != 0;
}

// Every object a pass must treat as reachable without being reached: the
// registered sources in the order they registered (the rooms first).
void VisitRoots(GCRootVisitor visit, void* context) {
    for (int32_t i = 0; i < g_rootSourceCount; ++i) g_rootSources[i](visit, context);
}

// Takes the object at table entry `index` out of the table.
void LeaveTableAt(DVObjectBase* object, int32_t index) {
    ObjectTable& t = CollectorTable();
    t.entries[index] = nullptr;
    // Lowering nextFree lets the table reuse this slot first.
    if (index < t.nextFree) t.nextFree = index;
    --t.live;
    object->tableIndex = -1;
}

// Whether an object created during this pass: it took no part in the mark.
bool CreatedThisPass(const DVObjectBase* object) { return object->creationEpoch == g_GC.epoch; }

// Frees the unmarked objects of generation G and younger, inside the union of the slot ranges of
// generations 0 to G. liveNoted is the table's live count taken before marking. Counting kept and
// freed objects against it ends the scan early once every live object has been met. Objects older
// than G, or created during this pass, are skipped without being counted.
void Sweep(int32_t G, int32_t liveNoted) {
    int32_t lo = kEmptyLowest;
    int32_t hi = -1;
    for (int32_t g = 0; g <= G; ++g) {
        lo = std::min(lo, g_GC.generations[g].lowestIndex);
        hi = std::max(hi, g_GC.generations[g].highestIndex);
    }
    hi = std::min(hi, g_GC.markCapacity - 1);
    if (lo < 0) lo = 0;
    if (hi < lo) return;
    GCGeneration& rec = g_GC.generations[G];
    int32_t met = 0;
    for (int32_t word = lo >> 5; word <= (hi >> 5) && met < liveNoted; ++word) {
        const uint32_t bits = g_GC.markBits[word];
        if (bits == 0xFFFFFFFFu) {
            met += 32;
            continue;
        }
        for (int32_t bit = 0; bit < 32 && met < liveNoted; ++bit) {
            const int32_t index = (word << 5) + bit;
            if (index < lo || index > hi) continue;
            DVObjectBase* object = CollectorTable().entries[index];
            if (object == nullptr) continue;
            if ((bits & (1u << bit)) != 0) {
                ++met;
                continue;
            }
            if (object->generation > G || CreatedThisPass(object)) continue;
            ++met;
            // Repairs a stale slot index so the release below works on the right slot.
            if (object->tableIndex != index) {
                if (MainConsole != nullptr)
                    MainConsole->Output("Entry in wrong slot - entry = %d, actual = %d\n", index, object->tableIndex);
                object->tableIndex = index;
            }
            GC_RemoveFromRemembered(object);
            // Script references, and every object when threaded release is off, are freed at once.
            // An object already disposed, or without a dispose function, leaves the table and is
            // queued for the release thread. Otherwise the object is flagged Disposed and its
            // dispose runs while it stays in the table. lastFreed counts all three cases.
            if (object->objectKind == ObjectKind::ScriptRef || !g_GC.threadedCurrent) {
                DVObjectBase_Free(object, true);
            } else if ((object->flags & ObjectFlag::Disposed) != 0 ||
                       object->FindDispose().kind() != ValueKind::Object) {
                LeaveTableAt(object, index);
                GC_QueuePending(object);
            } else {
                const ScriptValue dispose = object->FindDispose();
                object->flags |= ObjectFlag::Disposed;
                Object_CallDispose(dispose, object);
            }
            ++rec.lastFreed;
        }
    }
}

// Older generations inherit the remembered sets of the ones below them.
void MoveRememberedSets(int32_t G) {
    // Runs from G-2 down to 0, so each set moves up exactly one level. For G 3, set 1 merges into
    // 2, then set 0 into 1. Going upwards instead would carry set 0's entries two levels. When G
    // is below 2, nothing moves.
    for (int32_t g = G - 2; g >= 0; --g) {
        CPointerSet* from = g_GC.generations[g].remembered;
        CPointerSet* to = g_GC.generations[g + 1].remembered;
        from->ForEach([&](const CPointerSet::Entry& e) {
            if (e.value != nullptr) to->Insert(e.value);
        });
        from->Clear();
    }
}

// Promotes the younger generations and compacts the table in order.
void Compact(int32_t G) {
    // Slot ranges are rebuilt from scratch as the objects are placed below.
    for (GCGeneration& g : g_GC.generations) {
        g.lowestIndex = kEmptyLowest;
        g.highestIndex = -1;
    }
    ObjectTable& t = CollectorTable();
    int32_t placed = 0;
    for (int32_t i = 0; i < t.capacity; ++i) {
        DVObjectBase* object = t.entries[i];
        if (object == nullptr) continue;
        // Objects below G-1 move up one generation: for G 3, 0 becomes 1 and 1 becomes 2, while 2
        // stays. Since placed never exceeds i, packing downwards never overwrites an entry not yet
        // visited, and table order is kept.
        if (object->generation < G - 1) ++object->generation;
        t.entries[i] = nullptr;
        t.entries[placed] = object;
        object->tableIndex = placed;
        Widen(g_GC.generations[std::clamp(object->generation, 0, kGCGenerations - 1)], placed);
        ++placed;
    }
    t.nextFree = placed;
}

// A generation's first pass records its reference mark count. When the previous step was not this
// generation's, any older generation that ran since then resets the references. targetGeneration
// ends as the highest such generation.
void UpdateStatistics(int32_t G, int32_t S, int32_t ageFound, int64_t elapsed) {
    GCGeneration& rec = g_GC.generations[G];
    const int32_t marked = g_GC.marked;
    if (rec.lastStep == -1) {
        rec.referenceMarked = marked;
        rec.targetGeneration = G;
    } else if (rec.lastStep != S - 1) {
        rec.targetGeneration = G;
        for (int32_t g = G + 1; g < kGCGenerations; ++g) {
            if (g_GC.generations[g].lastStep > rec.lastStep) {
                rec.referenceMarked = marked;
                rec.freeRatio = marked > 0 ? static_cast<float>(rec.lastFreed) / static_cast<float>(marked) : 4096.0f;
                rec.referenceAge = rec.greatestAge;
                rec.targetGeneration = g;
            }
        }
    }
    rec.greatestAge = ageFound;
    rec.lastStep = S;
    rec.lastMarked = marked;
    rec.duration = elapsed;
}

}  // namespace

// ---------------------------------------------------------------------------

void GC_Init(bool enabled) {
    g_GC.on = enabled;
    for (int32_t g = 0; g < kGCGenerations; ++g) ResetRecord(g_GC.generations[g], g);
    g_GC.limit = 4;
    g_GC.nextGeneration = 0;
    g_GC.stepCounter = 0;
    g_GC.threadedRequested = true;
    g_GC.threadedCurrent = true;
}

bool GC_IsEnabled() { return g_GC.on; }

void GC_SetGlobalObject(DVObjectBase* global) {
    g_GC.globalObject = global;
    if (global == nullptr) return;
    // Pinned at generation 3 and placed in that generation's remembered set, so every generation-3
    // pass marks from the global object.
    global->generation = 3;
    if (global->tableIndex >= 0) Widen(g_GC.generations[3], global->tableIndex);
    if (g_GC.on && g_GC.generations[3].remembered != nullptr) g_GC.generations[3].remembered->Insert(global);
}

DVObjectBase* GC_GetGlobalObject() { return g_GC.globalObject; }

const GCGeneration& GC_GetGeneration(int32_t generation) {
    return g_GC.generations[std::clamp(generation, 0, kGCGenerations - 1)];
}

uint32_t GC_Epoch() { return g_GC.epoch; }
int32_t GC_NextGeneration() { return g_GC.nextGeneration; }
int32_t GC_StepCounter() { return g_GC.stepCounter; }

// Context stack ---------------------------------------------------------------

DVObjectBase* GC_CurrentContext() {
    return g_GC.contextCount > 0 ? g_GC.contexts[g_GC.contextCount - 1] : nullptr;
}

void GC_PushContext(DVObjectBase* object) {
    if (!g_GC.on) return;
    // Contexts are recorded only while the collector is on. GC_PopContext pops whenever the stack
    // is not empty.
    Append(g_GC.contexts, g_GC.contextCount, g_GC.contextCapacity, object);
}

void GC_PopContext() {
    if (g_GC.contextCount > 0) --g_GC.contextCount;
}

void GC_WriteBarrier(DVObjectBase* container, DVObjectBase* object) {
    if (!g_GC.on || container == nullptr || object == nullptr) return;
    // Storing a younger object in an older container puts the object in its own generation's set
    // and the container in each generation between. For an object of 0 and a container of 3, the
    // object goes in set 0 and the container in sets 1 and 2.
    const int32_t s = std::clamp(object->generation, 0, kGCGenerations - 1);
    const int32_t c = std::clamp(container->generation, 0, kGCGenerations - 1);
    if (s >= c) return;
    g_GC.generations[s].remembered->Insert(object);
    for (int32_t g = s + 1; g < c; ++g) g_GC.generations[g].remembered->Insert(container);
}

void GC_NoteObjectEntered(DVObjectBase* object) {
    if (!g_GC.on || object->tableIndex < 0) return;
    // Newly entered objects widen generation 0's range, which is where Sweep looks for them.
    Widen(g_GC.generations[0], object->tableIndex);
}

void GC_RemoveFromRemembered(DVObjectBase* object) {
    for (GCGeneration& g : g_GC.generations) {
        if (g.remembered != nullptr && g.remembered->Count() > 0) g.remembered->Remove(object);
    }
}

// Marking ---------------------------------------------------------------------

void GC_MarkObject(DVObjectBase* object, uint32_t* markBits, int32_t tableCapacity) {
    if (object == nullptr) return;
    // An explicit work list instead of recursion: long chains of objects
    // must not exhaust the native stack.
    int32_t base = g_GC.workCount;
    Append(g_GC.work, g_GC.workCount, g_GC.workCapacity, object);
    bool first = true;
    while (g_GC.workCount > base) {
        DVObjectBase* o = g_GC.work[--g_GC.workCount];
        // Only the object passed in gets the force. Everything reached from it still faces the
        // generation limit.
        const bool forced = first && g_GC.force;
        if (first) {
            g_GC.force = false;
            first = false;
        }
        if (!forced && o->generation > g_GC.limit) continue;
        // visitStamp holds the pass's epoch once an object is visited, so each object is marked at
        // most once per pass.
        if (o->visitStamp >= g_GC.epoch) continue;
        o->visitStamp = g_GC.epoch;
        ++g_GC.marked;
        // Being reached clears Disposed, so an object whose dispose has run but that is reachable
        // again is not released as disposed.
        o->flags &= static_cast<uint8_t>(~ObjectFlag::Disposed);
        // A slot outside the mark buffer, or no buffer at all, gets no bit; the object is still
        // traced.
        if (o->tableIndex >= 0 && o->tableIndex < tableCapacity && markBits != nullptr) {
            markBits[o->tableIndex >> 5] |= 1u << (o->tableIndex & 31);
        }
        auto push = [&](const ScriptValue* v) {
            const ValueKind k = v->kind();
            if ((k == ValueKind::Object || k == ValueKind::Accessor) && v->obj != nullptr)
                Append(g_GC.work, g_GC.workCount, g_GC.workCapacity, v->obj);
        };
        // Script references also keep their bound this and their scope alive.
        if (o->objectKind == ObjectKind::ScriptRef) {
            auto* ref = static_cast<CScriptRef*>(o);
            push(&ref->boundThis);
            push(&ref->scope);
        }
        if (o->prototype != nullptr) Append(g_GC.work, g_GC.workCount, g_GC.workCapacity, o->prototype);
        if (o->outerScope != nullptr) Append(g_GC.work, g_GC.workCount, g_GC.workCapacity, o->outerScope);
        if (o->propertyMap != nullptr) {
            o->propertyMap->ForEach([&](const CPropertyMap::Entry& e) { push(e.value); });
        }
        if (o->slots != nullptr) {
            for (uint32_t i = 0; i < o->slotCount; ++i) push(&o->slots[i]);
        }
    }
}

void GC_MarkValue(const ScriptValue* value, uint32_t* markBits, int32_t tableCapacity) {
    if (value == nullptr) return;
    const ValueKind k = value->kind();
    if (k == ValueKind::Object || k == ValueKind::Accessor) GC_MarkObject(value->obj, markBits, tableCapacity);
}

void GC_QueueValue(const ScriptValue* value, GCRootList* roots) {
    if (value == nullptr || roots == nullptr) return;
    const ValueKind k = value->kind();
    if ((k == ValueKind::Object || k == ValueKind::Accessor) && value->obj != nullptr)
        GC_RootList_Add(roots, value->obj, true);
}

void GC_RootList_Add(GCRootList* roots, DVObjectBase* object, bool force) {
    if (roots == nullptr || object == nullptr) return;
    // Without force, objects older than the list's generation are left out.
    if (!force && object->generation > roots->generation) return;
    Append(roots->objects, roots->count, roots->capacity, object);
}

void GC_AddRootSource(GCRootSource source) {
    // At most 16 sources, and duplicates are ignored. Removal moves the last source into the freed
    // place, which changes the visiting order.
    if (source == nullptr || g_rootSourceCount >= kMaxRootSources) return;
    for (int32_t i = 0; i < g_rootSourceCount; ++i) {
        if (g_rootSources[i] == source) return;
    }
    g_rootSources[g_rootSourceCount++] = source;
}

void GC_RemoveRootSource(GCRootSource source) {
    for (int32_t i = 0; i < g_rootSourceCount; ++i) {
        if (g_rootSources[i] == source) {
            g_rootSources[i] = g_rootSources[--g_rootSourceCount];
            return;
        }
    }
}

// Passes ----------------------------------------------------------------------

void GC_Collect(int32_t G, int32_t S, bool rebuildRoots) {
    if (!g_GC.on || G < 0 || G >= kGCGenerations) return;
    // Objects created from here on carry the new epoch, which CreatedThisPass uses to exclude them
    // from the sweep.
    ++g_GC.epoch;
    // The previous pass's threaded release must have finished, and its lists been taken back,
    // before this pass touches the table.
    if (g_GC.threadedCurrent) {
        GC_WaitForThread();
        GC_RunDeferredDisposes();
        GC_TakeBack();
    }
    // A change requested through GC_SetThreadedRelease takes effect only at the start of a pass.
    g_GC.threadedCurrent = g_GC.threadedRequested;

    const int64_t start = Timing_Time();
    const int32_t liveNoted = CollectorTable().live;
    SizeMarkBits(CollectorTable().capacity);

    GCGeneration& rec = g_GC.generations[G];
    rec.roots.count = 0;
    rec.roots.generation = G;
    if (rebuildRoots) VisitRoots(AddForcedRoot, &rec.roots);

    g_GC.limit = G;
    g_GC.marked = 0;
    rec.lastFreed = 0;

    int32_t ageFound = 0;
    // Marking never changes a remembered set, so it can be walked directly.
    rec.remembered->ForEach([&](const CPointerSet::Entry& e) {
        DVObjectBase* object = e.value;
        if (object == nullptr) return;
        g_GC.force = true;
        GC_MarkObject(object, g_GC.markBits, g_GC.markCapacity);
        // ageFound is the largest number of epochs since creation among generation-G objects in
        // the remembered set.
        if (object->generation == G) ageFound = std::max(ageFound, static_cast<int32_t>(g_GC.epoch - object->creationEpoch));
    });
    for (int32_t i = 0; i < rec.roots.count; ++i) {
        g_GC.force = true;
        GC_MarkObject(rec.roots.objects[i], g_GC.markBits, g_GC.markCapacity);
    }
    // The limit goes back to 4 so that marking outside a pass is not restricted by generation.
    g_GC.limit = 4;

    Sweep(G, liveNoted);

    // Hands over after the sweep, so the release thread sees every object the sweep queued.
    if (g_GC.threadedCurrent) GC_HandOver();
    MoveRememberedSets(G);
    if (G >= 2) Compact(G);
    UpdateStatistics(G, S, ageFound, Timing_Time() - start);
}

void GC_Step() {
    if (!g_GC.on) return;
    const int32_t N = g_GC.nextGeneration;
    GC_Collect(N, g_GC.stepCounter, true);
    GCGeneration& rec = g_GC.generations[N];
    // A pass that marked 200 objects or fewer, or a generation with no reference yet, sends the
    // next step back to generation 0.
    if (rec.referenceMarked == 0 || rec.lastMarked <= 200) {
        g_GC.nextGeneration = 0;
    } else {
        int32_t e = 0;
        // Marked counts that more than doubled against the reference move one generation up: 700
        // marked against a reference of 300 gives 2.33.
        if (static_cast<double>(rec.lastMarked) / static_cast<double>(rec.referenceMarked) > 2.0) {
            e = 1;
        } else if (rec.freeRatio > 0.0f) {
            const float r = static_cast<float>(rec.lastFreed) / static_cast<float>(rec.lastMarked);
            // Example: 100 freed of 1000 marked gives r 0.1. Against a freeRatio of 0.5 that is
            // 0.2, below 0.5, so the next step moves up. freeRatio grows 10% each time this check
            // runs.
            if (r < 4.0f && r / rec.freeRatio < 0.5f) e = 1;
            rec.freeRatio *= 1.1f;
        }
        if (e == 0 && N == 1 && g_GC.generations[0].duration > 0 &&
            static_cast<double>(rec.duration) / static_cast<double>(g_GC.generations[0].duration) > 2.0) {
            e = 1;
        }
        // For generations 0 and 1, objects older than 30 epochs move the next step one or two
        // generations up.
        if (N <= 1 && rec.greatestAge > 30) {
            e = (rec.targetGeneration <= N || rec.greatestAge < rec.referenceAge) ? 1 : 2;
        }
        if (e <= 0) {
            g_GC.nextGeneration = 0;
        } else {
            g_GC.nextGeneration = N + e;
            // Stepping past the last generation wraps to 0 and takes generation 3's latest mark
            // count as its reference.
            if (g_GC.nextGeneration >= kGCGenerations) {
                g_GC.nextGeneration = 0;
                g_GC.generations[3].referenceMarked = g_GC.generations[3].lastMarked;
            }
        }
    }
    ++g_GC.stepCounter;
}

// Marks from the global object and every root source with no generation limit, into a freshly
// cleared bit buffer.
void GC_MarkFromRoots() {
    ++g_GC.epoch;
    SizeMarkBits(CollectorTable().capacity);
    g_GC.limit = 4;
    g_GC.marked = 0;
    if (g_GC.globalObject != nullptr) MarkRoot(g_GC.globalObject, nullptr);
    VisitRoots(MarkRoot, nullptr);
}

bool GC_IsMarkedAt(int32_t index) {
    return index >= 0 && index < g_GC.markCapacity && g_GC.markBits != nullptr && IsMarked(index);
}

bool GC_CreatedThisPass(const DVObjectBase* object) { return CreatedThisPass(object); }

void GC_CollectAll() {
    if (!g_GC.on) return;
    GC_MarkFromRoots();
    for (int32_t i = 0; i < CollectorTable().capacity && i < g_GC.markCapacity; ++i) {
        DVObjectBase* object = CollectorTable().entries[i];
        // Every unmarked object that existed before this mark is freed at once, with no hand-over
        // to the release thread.
        if (object == nullptr || IsMarked(i) || CreatedThisPass(object)) continue;
        if (object->tableIndex != i) object->tableIndex = i;
        DVObjectBase_Free(object, true);
    }
}

void GC_ResetGenerations() {
    // The release thread is drained and its lists taken back before the records are reset.
    GC_WaitForThread();
    GC_RunDeferredDisposes();
    GC_TakeBack();
    g_GC.nextGeneration = 0;
    g_GC.stepCounter = 0;
    for (int32_t g = 0; g < kGCGenerations; ++g) {
        ResetRecord(g_GC.generations[g], g);
        GCTextTally_Free(&g_GC.generations[g].textTally);
    }
    GC_CollectAllIncremental_Reset();
}

void GC_FreeAll() {
    GC_WaitForThread();
    GC_TakeBack();
    // Deferred disposes are dropped without running, and dispose stays disabled while the table is
    // emptied.
    g_GC.deferredCount = 0;
    DVObjectBase_SetDisposeEnabled(false);
    // Releasing an object can make another (its dispose, an instance's
    // owner); repeat while the table shrinks.
    int32_t before = -1;
    // Repeats until the table is empty or a full sweep leaves the live count unchanged.
    while (CollectorTable().live > 0 && CollectorTable().live != before) {
        before = CollectorTable().live;
        for (int32_t i = 0; i < CollectorTable().capacity; ++i) {
            DVObjectBase* object = CollectorTable().entries[i];
            if (object == nullptr) continue;
            if (object->tableIndex != i) object->tableIndex = i;
            DVObjectBase_Free(object, true);
        }
    }
    for (GCGeneration& g : g_GC.generations) {
        if (g.remembered != nullptr) g.remembered->Clear();
        g.roots.count = 0;
    }
    g_GC.contextCount = 0;
    g_GC.globalObject = nullptr;
    DVObjectBase_SetDisposeEnabled(true);
}

// Threaded release -------------------------------------------------------------

void GC_SetThreadedRelease(bool requested) { g_GC.threadedRequested = requested; }

bool GC_ThreadedReleaseCurrent() { return g_GC.threadedCurrent; }

void GC_QueuePending(DVObjectBase* object) {
    Append(g_GC.pending, g_GC.pendingCount, g_GC.pendingCapacity, object);
}

int32_t GC_PendingCount() { return g_GC.pendingCount; }

void GC_HandOver() {
    // handed counts hand-overs, and the release thread serves them by raising finished. wake is
    // what the thread waits on.
    g_GC.handed.fetch_add(1, std::memory_order_release);
    g_GC.wake.fetch_add(1, std::memory_order_release);
    g_GC.wake.notify_all();
}

void GC_WaitForThread() {
    for (;;) {
        const uint32_t finished = g_GC.finished.load(std::memory_order_acquire);
        const uint32_t handed = g_GC.handed.load(std::memory_order_relaxed);
        // The signed difference survives counter wrap-around: handed 0 against finished 0xFFFFFFFF
        // gives 1 still pending.
        if (static_cast<int32_t>(handed - finished) <= 0) return;
        if (!GC_ThreadRunning()) {
            // Nobody else will do it: clear the hand-over here.
            GC_ThreadCycle();
            continue;
        }
        // Blocks until finished changes from the value just read, then checks again.
        g_GC.finished.wait(finished, std::memory_order_acquire);
    }
}

void GC_TakeBack() {
    // Objects released by the thread, and the value cells it collected, go back to their recycle
    // lists.
    if (g_GC.doneHead != nullptr) DVObjectBase_SpliceRecycled(g_GC.doneHead, g_GC.doneTail);
    if (g_GC.cellHead != nullptr) ValueCell_SpliceRecycled(g_GC.cellHead, g_GC.cellTail);
    g_GC.doneHead = g_GC.doneTail = nullptr;
    g_GC.cellHead = g_GC.cellTail = nullptr;
    g_GC.pendingCount = 0;
}

void GC_DeferDispose(DVObjectBase* object) {
    Append(g_GC.deferred, g_GC.deferredCount, g_GC.deferredCapacity, object);
}

void GC_RunDeferredDisposes() {
    // A dispose may defer another; take the list as it stands.
    for (int32_t i = 0; i < g_GC.deferredCount; ++i) {
        DVObjectBase* object = g_GC.deferred[i];
        const ScriptValue dispose = object->FindDispose();
        if (dispose.kind() == ValueKind::Object) Object_CallDispose(dispose, object);
        // The flag is set whether or not a dispose function was found.
        object->flags |= ObjectFlag::Disposed;
    }
    g_GC.deferredCount = 0;
}

void GC_ThreadCycle() {
    const uint32_t handed = g_GC.handed.load(std::memory_order_acquire);
    const uint32_t finished = g_GC.finished.load(std::memory_order_relaxed);
    if (static_cast<int32_t>(handed - finished) <= 0) return;
    for (int32_t i = 0; i < g_GC.pendingCount; ++i) {
        DVObjectBase* object = g_GC.pending[i];
        // The object's value cells go onto the cell list. The object is pushed on the front of the
        // done list, and the first object pushed becomes the tail.
        object->ClearContents(false, &g_GC.cellHead, &g_GC.cellTail);
        object->next = g_GC.doneHead;
        g_GC.doneHead = object;
        if (g_GC.doneTail == nullptr) g_GC.doneTail = object;
    }
    // Every hand-over up to now is served by this one cycle; the main thread
    // empties the pending list when it takes the lists back.
    g_GC.finished.store(handed, std::memory_order_release);
    g_GC.finished.notify_all();
}

GCState& GC_State() { return g_GC; }
