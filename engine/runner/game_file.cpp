/*
 * Finds and reads the game file, and keeps the process-wide state of the current load: the
 * compiled-code descriptor, the string table position, the game-end code list and whether a code
 * chunk was met. RunnerLoadGame resolves the name to the bundle or the save area and loads the
 * options and the debug side file. It then reads the whole file, rejects anything without a "FORM"
 * or "MROF" tag, and hands the image over with GameFile_TakeImage. Fatal load failures end through
 * GameFile_EndAfterFatal. GameData_Release and GameData_ReleaseTables undo a load in a fixed
 * order, and clearing the descriptor lets the next load fall back to the compiled game.
 */
#include "engine/runner/game_file.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/show_message.h"
#include "engine/gfx/texture_decoder.h"
#include "engine/runner/code_load.h"
#include "engine/runner/debug_side_file.h"
#include "engine/runner/gen8.h"
#include "engine/runner/options.h"
#include "engine/builtins/builtin_variable_globals.h"
#include "engine/script/code.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"

namespace {

CompiledCodeDescriptor g_Descriptor{};
bool g_DescriptorSet = false;
// The executable's own game; empty when none was handed over.
CompiledCodeDescriptor g_CompiledGame{};

GameFileExitHook g_ExitHook = nullptr;

// The first game file this process ran: the game a later hand-over returns to.
std::string g_CurrentGame;
bool g_CurrentGameSet = false;

// Checks the tag only; the length word is checked by GameFile_IsValidContainer.
bool HasFormTag(const uint8_t* image, uint32_t size) {
    return size >= 4 && (std::memcmp(image, "FORM", 4) == 0 || std::memcmp(image, "MROF", 4) == 0);
}

}  // namespace

void GameFile_SetExitHook(GameFileExitHook hook) { g_ExitHook = hook; }

// A game-launched pass only calls endGame, if set, and returns without flushing. Otherwise stdout
// is flushed and an exit hook, if installed, gets status 1 and control returns to the caller. The
// process exits only when no hook is installed.
void GameFile_EndAfterFatal() {
    ErrorEnvironment& env = Error_GetEnvironment();
    if (env.launchedByGame) {
        if (env.endGame) env.endGame();
        return;
    }
    std::fflush(stdout);
    if (g_ExitHook) {
        g_ExitHook(1);
        return;
    }
    std::exit(1);
}

namespace {
bool s_GameFileHasCode = false;
// Game_End sets the count to -1 after running the list, and its count > 0 test treats that as
// already run.
CodeIndexList s_GameEndCode{0, nullptr};
}  // namespace

namespace {
bool s_UseCompiledCode = true;
// The STRG table: string count and where its offset words start.
uint32_t s_StringCount = 0;
const uint8_t* s_StringOffsets = nullptr;
}  // namespace

bool GameFile_UsesCompiledCode() { return s_UseCompiledCode; }
void GameFile_SetUseCompiledCode(bool value) { s_UseCompiledCode = value; }
uint32_t GameFile_StringCount() { return s_StringCount; }
void GameFile_SetStringCount(uint32_t value) { s_StringCount = value; }
const uint8_t* GameFile_StringOffsets() { return s_StringOffsets; }
void GameFile_SetStringOffsets(const uint8_t* value) { s_StringOffsets = value; }

bool GameFile_HasCode() { return s_GameFileHasCode; }
void GameFile_MarkHasCode() { s_GameFileHasCode = true; }
CodeIndexList* GameFile_GameEndCode() { return &s_GameEndCode; }

bool GameFile_IsValidContainer(const uint8_t* image, uint32_t size) {
    if (!image || size < 9) return false;
    if (std::memcmp(image, "FORM", 4) != 0 && std::memcmp(image, "MROF", 4) != 0) return false;
    // Example: a 100-byte image needs 92 in its length word at offset 4.
    return GameFile_U32(image + 4) == size - 8;
}

CompiledCodeDescriptor* GameFile_Descriptor() { return &g_Descriptor; }

void GameFile_SetDescriptor(const CompiledCodeDescriptor& descriptor) {
    g_Descriptor = descriptor;
    g_DescriptorSet = true;
}

void GameFile_SetCompiledGame(const CompiledCodeDescriptor& descriptor) { g_CompiledGame = descriptor; }

bool RunnerLoadGame(const char* gameFileName) {
    const char* name = gameFileName ? gameFileName : "";
    DebugConsole->Output("RunnerLoadGame: %s\n", name);
    WorkingDirectory_Init();
    // A descriptor set for this load wins; otherwise the compiled game is copied in.
    if (!g_DescriptorSet) g_Descriptor = g_CompiledGame;
    if (name[0] == '\0') {
        // No file chooser on this platform: without a name there is no game.
        GameFile_EndAfterFatal();
        return false;
    }
    // The bundle's copy when it has one, else the save area's.
    char path[4096];
    if (LoadSave_BundleFileExists(name))
        LoadSave_BundlePath(path, sizeof path, name);
    else
        LoadSave_SaveAreaPath(path, sizeof path, name);
    DebugConsole->Output("RunnerLoadGame() - %s\n", path);
    DebugConsole->Output("DVG Game launching. Game file: %s\n", path);
    Options_LoadFile(path, Error_GetEnvironment().launchedByGame);
    // The side file is looked up by the bare name, not by the resolved path.
    DebugSideFile_Load(name);

    DebugConsole->Output("Reading File %s\n", path);
    int32_t read = 0;
    // No read is tried when the path came back empty.
    uint8_t* image = reinterpret_cast<uint8_t*>(path[0] ? LoadSave_ReadWholeFile(path, &read) : nullptr);
    uint32_t size = image ? static_cast<uint32_t>(read) : 0;
    if (image) {
        MainConsole->Output("Loaded File %s(%d)\n", path, static_cast<int>(size));
    } else {
        MainConsole->Output("FAILED to load File %s\n", path);
    }
    if (image && HasFormTag(image, size)) {
        DebugConsole->Output("IFF wad found\n");
    } else if (image) {
        // A file that is not a game must not run as an empty game.
        MM_FREE(image);
        image = nullptr;
    }
    if (!image) {
        char message[1024];
        std::snprintf(message, sizeof message, "Unable to find game!!: %s", name);
        ShowMessage(message);
        GameFile_EndAfterFatal();
        return false;
    }
    // The image is handed over here; this function does not free it.
    GameFile_TakeImage(image, size);
    // Only the first successful load is recorded; later loads leave it unchanged.
    if (!g_CurrentGameSet) {
        g_CurrentGame = name;
        g_CurrentGameSet = true;
    }
    return true;
}

const char* GameFile_CurrentGame() { return g_CurrentGameSet ? g_CurrentGame.c_str() : nullptr; }

void GameData_Release() {
    // The decoders read the image: they end first.
    TextureDecoder_Reset();
    GameFile_ReleaseImage();
    GameData_ReleaseTables();
    Header_Release();
}

void GameData_ReleaseTables() {
    s_GameFileHasCode = false;
    TextureChunk_Release();
    s_StringCount = 0;
    s_StringOffsets = nullptr;
    Script_FreeGlobalInitCode();
    // The end-code indices are a memory-manager block owned here.
    if (s_GameEndCode.indices) MM_FREE(s_GameEndCode.indices);
    s_GameEndCode = CodeIndexList{0, nullptr};
    DebugSideFile_Release();
    GameFile_ClearCorrupt();
    Code_SetSource(CodeSource{});
    // Forgetting the descriptor makes the next RunnerLoadGame take the compiled game again.
    g_Descriptor = CompiledCodeDescriptor{};
    g_DescriptorSet = false;
}
