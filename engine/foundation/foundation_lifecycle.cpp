#include "engine/foundation/foundation_lifecycle.h"

#include "engine/foundation/crc32.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/timing.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"foundation: microsecond clock", LifecycleStage::Process, Timing_Init, nullptr, nullptr},
    {"foundation: CRC-32 table", LifecycleStage::Process, CRC32_InitTable, nullptr, nullptr},
    // Worked out again from the next game's name when it is first asked for
    // (the high scores, saved at the end of the process stage, still find it).
    {"foundation: save directory", LifecycleStage::Process, nullptr, LoadSave_ResetSaveDirectory, nullptr},

    // Last of the game's state: what was read from the image and what
    // consults the header goes first.
    {"foundation: the game file's image and header", LifecycleStage::Game, nullptr,
     [] {
         HeaderState_Release();
         GameFile_ReleaseImage();
     },
     nullptr},
};

}  // namespace

LifecycleList Foundation_Lifecycle() { return MakeLifecycleList("foundation", kEntries); }
