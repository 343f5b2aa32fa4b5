/*
 * Flattens the areas' lifecycle lists into one table of entry pointers and walks it: inits run
 * first to last, while finalisers and resets run last to first.
 */
#include "engine/foundation/lifecycle_entry.h"

#include <initializer_list>

std::vector<const LifecycleEntry*> Lifecycle_Compose(const LifecycleList* lists, int32_t count) {
    std::vector<const LifecycleEntry*> table;
    // Two passes over the lists put every process entry before any game entry and keep the list
    // order within each stage.
    for (LifecycleStage stage : {LifecycleStage::Process, LifecycleStage::Game}) {
        for (int32_t l = 0; l < count; ++l) {
            for (int32_t i = 0; i < lists[l].count; ++i) {
                if (lists[l].entries[i].stage == stage) table.push_back(&lists[l].entries[i]);
            }
        }
    }
    return table;
}

void Lifecycle_InitEntries(const std::vector<const LifecycleEntry*>& table) {
    for (const LifecycleEntry* e : table) {
        if (e->init) e->init();
    }
}

void Lifecycle_FinaliseEntries(const std::vector<const LifecycleEntry*>& table) {
    for (size_t i = table.size(); i-- > 0;) {
        if (table[i]->finalise) table[i]->finalise();
    }
}

void Lifecycle_ResetEntries(const std::vector<const LifecycleEntry*>& table) {
    for (size_t i = table.size(); i-- > 0;) {
        const LifecycleEntry& e = *table[i];
        if (e.reset) {
            e.reset();
        } else if (e.finalise) {
            e.finalise();
        }
    }
}
