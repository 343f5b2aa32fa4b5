/*
 * Creates and tests for the hand-over files with stdio and POSIX access.
 */
#include "tests/fixture_game/probes.h"

#include <unistd.h>

#include <cstdio>

void Probe_TouchFile(const char* name) {
    if (FILE* f = std::fopen(name, "w")) std::fclose(f);
}

bool Probe_FileExists(const char* name) { return access(name, F_OK) == 0; }
