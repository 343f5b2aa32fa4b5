#include "engine/runner/process_entry.h"

int Runner_Main(int, char**) { return 0; }
