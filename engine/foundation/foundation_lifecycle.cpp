#include "engine/foundation/foundation_lifecycle.h"

#include "engine/foundation/crc32.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/language.h"
#include "engine/foundation/random.h"
#include "engine/foundation/value_helpers.h"
#include "engine/foundation/timing.h"

namespace {

const LifecycleEntry kEntries[] = {
    {"foundation: microsecond clock", LifecycleStage::Process, Timing_Init, nullptr, nullptr},
    {"foundation: CRC-32 table", LifecycleStage::Process, CRC32_InitTable, nullptr, nullptr},
    // Worked out again from the next game's name when it is first asked for
    // (the high scores, saved at the end of the process stage, still find it).
    {"foundation: save directory", LifecycleStage::Process, nullptr, LoadSave_ResetSaveDirectory, nullptr},

    // Set by the game: its generator version and its seed (the next pass
    // seeds again as it starts), and its header's '#' convention.
    {"foundation: random generator version and seed", LifecycleStage::Game, nullptr,
     [] {
         Random_SetOldVersion(false);
         Random_Seed(0);
     },
     nullptr},
    {"foundation: '#' as a newline in texts", LifecycleStage::Game, nullptr, [] { String_SetHashIsNewline(true); }, nullptr},
    // The language tables point into the image.
    {"foundation: the game's languages", LifecycleStage::Game, nullptr, Language_Free, nullptr},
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
