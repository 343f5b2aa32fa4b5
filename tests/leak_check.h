// Leak checking for test processes that end on purpose (death tests whose
// child leaves through exit() with the game's status): what the child still
// holds at that moment is not a leak of the code under test.
#pragma once

namespace test_support {

// The leak checker skips this process when it exits.
void SkipLeakCheckAtExit();

}  // namespace test_support
