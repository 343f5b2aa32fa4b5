// The error hook offered to the skeletal-animation runtime. Start-up reports
// a non-zero count together with the last text once loading is done.
#pragma once

#include <cstdint>

// Logs "Spine Error:<text>\n", keeps the text (at most 1023 bytes) as the
// last error and counts it.
void Spine_ErrorHook(const char* text);
const char* Spine_LastError();
int32_t Spine_ErrorCount();
// Forgets the last error and zeroes the count.
void Spine_ResetErrors();
