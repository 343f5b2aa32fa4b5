/*
 * Reads the game header in two passes. Header_CodeLoad parses the chunk against the given image,
 * replaces the stored header and its heap copies of the names, derives the flags the code layer
 * needs, and then registers every builtin family. Header_Load parses again against the loaded game
 * file, recomputes the same flags, marks the header loaded, and starts the room, script-runtime
 * and frame-rate setup that depends on it. Header_Release frees what the first pass duplicated.
 */
#include "engine/runner/gen8.h"

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/timing.h"
#include "engine/foundation/value_helpers.h"
#include "engine/js/js_runtime.h"
#include "engine/room/room.h"
#include "engine/runner/command_line.h"
#include "engine/foundation/game_image.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/variable_names.h"

namespace {

// Frees and clears the pointer, so a second load never frees the same text twice.
void FreeText(char*& text) {
    if (text) MM_FREE(text);
    text = nullptr;
}

}  // namespace

bool Header_CodeLoad(const uint8_t* chunk, uint32_t length, const uint8_t* image, uint32_t imageSize) {
    DebugConsole->Output("Get Header Information\n");
    GameHeader h;
    if (!Header_Parse(chunk, length, image, imageSize, &h)) {
        MainConsole->Output("Corrupt header chunk (%u bytes)\n", length);
        return false;
    }
    HeaderState& s = Header_StateForLoad();
    s.header = h;
    FreeText(s.configName);
    FreeText(s.projectName);
    FreeText(s.displayName);
    s.configName = String_Duplicate(h.configName);
    s.projectName = String_Duplicate(h.projectName);
    // displayName is set from version 10 on; older headers leave it null after the free above.
    if (h.version >= 10) s.displayName = String_Duplicate(h.displayName);
    // Bit 12 of infoFlags, or a launch by the game, turns on the steam startup option.
    if ((h.infoFlags & (1u << 12)) || Error_GetEnvironment().launchedByGame) g_StartupOptions.steam = true;
    if (h.version >= 8) {
        // From version 8 a windowed start clears bit 0 of the stored flags, while the parsed copy
        // h keeps it; bit 15 selects the object model.
        if (g_StartupOptions.inAWindow) s.header.infoFlags &= ~1u;
        s.objectModel = (h.infoFlags & (1u << 15)) != 0;
    }
    s.fullscreenAllowed = (s.header.infoFlags & (1u << 7)) != 0;
    // Version 15 and later use the new code layout, and version 14 does not.
    s.newCodeLayout = h.version > 14;
    // The save area is named after the project; older games write "#" for a line break.
    LoadSave_SetProjectName(h.projectName);
    String_SetHashIsNewline(h.majorVersion <= 1);
    s.formValue = 800;
    Code_Variable_SetNewLayout(s.newCodeLayout);
    Code_Variable_SetObjectModel(s.objectModel);
    DebugConsole->Output("InitKRLFunctions\n");
    s.format2 = h.majorVersion > 1;
    // Builtins register last, after every flag above has been set.
    Builtins_RegisterAll();
    return true;
}

bool Header_Load(const uint8_t* chunk, uint32_t length, const uint8_t*) {
    GameHeader h;
    if (!Header_Parse(chunk, length, GameFile_Image(), GameFile_Size(), &h)) return false;
    HeaderState& s = Header_StateForLoad();
    s.header = h;
    if (h.version >= 8 && g_StartupOptions.inAWindow) s.header.infoFlags &= ~1u;
    s.objectModel = h.version >= 8 && (h.infoFlags & (1u << 15)) != 0;
    s.format2 = h.majorVersion > 1;
    s.newCodeLayout = h.version > 14;
    s.loaded = true;
    Room_HeaderLoaded(s.header);
    if (s.objectModel) JS_Runtime_Init();
    // The frame rate is taken from the header only for format2 games of version 14 or later that
    // carry a game speed.
    if (h.version >= 14 && s.format2 && h.hasGameSpeed) GameClock_SetFrameRate(h.gameSpeed);
    return true;
}

void Header_Release() { HeaderState_Release(); }
