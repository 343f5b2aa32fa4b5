// The fixture runner's entry: the engine started with the fixture game.
#include "engine/debugger/debugger.h"
#include "engine/platform/huge_page_heap.h"
#include "engine/runner/process_entry.h"
#include "engine/script/compiled_code.h"
#include "tests/fixture_game/fixture_game.h"

int main(int argc, char** argv) {
    HugePageHeap_Prepare();
    CompiledCodeDescriptor game{};
    FixtureGame_FillDescriptor(&game);
    Debugger_Install();
    return Runner_Main(argc, argv, game);
}
