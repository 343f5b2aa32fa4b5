#include "tests/leak_check.h"

namespace {

bool g_SkipLeakCheck = false;

}  // namespace

// Asked by the leak checker at exit; without the sanitizer it is never called.
extern "C" int __lsan_is_turned_off() { return g_SkipLeakCheck ? 1 : 0; }

namespace test_support {

void SkipLeakCheckAtExit() { g_SkipLeakCheck = true; }

}  // namespace test_support
