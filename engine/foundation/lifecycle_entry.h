// One piece of process-wide state and how it is made, taken down and reset.
//
// Every area lists its own state in engine/<area>/<area>_lifecycle.cpp; the
// runner composes those lists into the engine's lifecycle table
// (engine/runner/lifecycle.h), the one path that makes, takes down and
// resets state: Runner_Init runs the inits, the end of a pass runs the
// finalisers and the tests reset through the same entries.
//
// The composed table holds the process stage first (what Runner_Init makes:
// the device, the window, the registries) and then the game stage (what the
// load and the game make), each in layer order. Inits run top to bottom, so a
// lower area is ready before the areas above it; finalisers and resets run
// bottom to top, so the game's state goes before the process's, and an
// area's state before the state of the areas beneath it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class LifecycleStage : uint8_t {
    Process,  // made by Runner_Init (or by nothing: the state starts empty)
    Game,     // made by the load and the game
};

struct LifecycleEntry {
    const char* name;      // "<area>: <what it holds>"
    LifecycleStage stage;
    void (*init)();        // null: the state is made later (by the load or on demand)
    void (*finalise)();    // null: nothing to take down at the end of a pass
    void (*reset)();       // null: the finaliser also serves the reset
};

// The entries of one area, in the order their inits run.
struct LifecycleList {
    const char* area;
    const LifecycleEntry* entries;
    int32_t count;
};

template <size_t N>
constexpr LifecycleList MakeLifecycleList(const char* area, const LifecycleEntry (&entries)[N]) {
    return LifecycleList{area, entries, static_cast<int32_t>(N)};
}

// The entries of the lists (given bottom area first): the process stage,
// then the game stage, each in the lists' order.
std::vector<const LifecycleEntry*> Lifecycle_Compose(const LifecycleList* lists, int32_t count);

void Lifecycle_InitEntries(const std::vector<const LifecycleEntry*>& table);
void Lifecycle_FinaliseEntries(const std::vector<const LifecycleEntry*>& table);
// Last entry first: the entry's reset, or its finaliser where it has none.
void Lifecycle_ResetEntries(const std::vector<const LifecycleEntry*>& table);
