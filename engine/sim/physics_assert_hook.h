// The physics library's consistency checks. The stock library aborts the
// process on a failed check, so the wrapper makes each check itself before
// the call and refuses the call when it fails; every check made goes
// through one replaceable hook with (condition, the check's text). The hook
// installed by default does nothing; the debug one reports a failed check
// as a non-fatal runtime error.
#pragma once

#include <cstdint>

using PhysicsAssertHook = void (*)(uint8_t condition, const wchar_t* text);

// Hands the check to the hook; gives the condition.
bool Physics_Assert(bool condition, const wchar_t* text);
// Installs the debug handler ("-debug" or the options file) and clears its
// counter.
void Physics_SetAssertHook();
// Back to the handler that does nothing (tests).
void Physics_ResetAssertHook();
// Failed checks the debug handler has reported since it was installed.
int32_t Physics_AssertCount();

class b2World;
// The library's check that the world is not being stepped.
bool Physics_Unlocked(const b2World* world);
