/*
 * Sends every physics check through one function pointer, s_Hook, which starts as Ignore.
 * Physics_SetAssertHook swaps in ReportFailure, Physics_ResetAssertHook swaps Ignore back, and
 * each clears the failure count. Physics_Assert hands on the condition unchanged, so callers
 * branch on it whichever hook is set.
 */
#include "engine/sim/physics_assert_hook.h"

#include <box2d/box2d.h>

#include <cstdio>

#include "engine/script/runtime_error.h"

namespace {
int32_t s_AssertCount = 0;

void Ignore(uint8_t, const wchar_t*) {}

void ReportFailure(uint8_t condition, const wchar_t* text) {
    // Passing checks return at once; only failed ones are counted and reported.
    if (condition) return;
    ++s_AssertCount;
    char message[512];
    std::snprintf(message, sizeof message, "%ls %s", text ? text : L"", "");
    Error_Report(message, false);
}

PhysicsAssertHook s_Hook = Ignore;
}  // namespace

bool Physics_Assert(bool condition, const wchar_t* text) {
    s_Hook(condition ? 1 : 0, text);
    return condition;
}

void Physics_SetAssertHook() {
    s_Hook = ReportFailure;
    s_AssertCount = 0;
}

void Physics_ResetAssertHook() {
    s_Hook = Ignore;
    s_AssertCount = 0;
}

int32_t Physics_AssertCount() { return s_AssertCount; }

bool Physics_Unlocked(const b2World* world) {
    return Physics_Assert(!world->IsLocked(), L"m_world->IsLocked() == false");
}
