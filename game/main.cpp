// The shipped runner's entry: the engine started with this game's compiled
// code. Built into the `runner` executable, not into the game library.
#include "engine/debugger/debugger.h"
#include "engine/platform/huge_page_heap.h"
#include "engine/runner/process_entry.h"
#include "engine/script/compiled_code.h"
#include "game/game_descriptor.h"

int main(int argc, char** argv) {
    HugePageHeap_Prepare();
    CompiledCodeDescriptor game{};
    CompiledCode_FillDescriptor(&game);
    Debugger_Install();
    return Runner_Main(argc, argv, game);
}
