#include "tests/leak_check.h"

namespace {

bool g_SkipLeakCheck = false;

}  // namespace

// Asked by the leak checker at exit; without the sanitizer it is never called.
extern "C" int __lsan_is_turned_off() { return g_SkipLeakCheck ? 1 : 0; }

namespace test_support {

void SkipLeakCheckAtExit() { g_SkipLeakCheck = true; }

}  // namespace test_support

// The C library keeps every locale it has loaded (a Dutch one in the language
// tests) for the life of the process, in blocks the leak checker cannot see
// it still holds.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
