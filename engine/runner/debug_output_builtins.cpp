/*
 * Implements the script builtins for debug output and debug events, and registers them. Messages
 * go to the main console, split into 1023-byte pieces when long, and also to a connected debugger
 * when the game header allows it. Non-string values are first rendered into a temporary
 * memory-manager block. Event texts are logged to the memory trace and matched by prefix against a
 * fixed action table, where the first hit runs one runtime switch; they are then forwarded to the
 * debugger under the same condition. The overlay builtin only sets or clears the frame-rate bit of
 * the startup overlay flags.
 */
#include "engine/runner/debug_output_builtins.h"

#include <cstring>

#include "engine/data/ds_handle_table.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio.h"
#include "engine/data/buffer.h"
#include "engine/data/file_builtins.h"
#include "engine/gfx/graphics.h"
#include "engine/sim/simulation.h"
#include "engine/net/debug_output.h"
#include "engine/room/room.h"
#include "engine/runner/command_line.h"
#include "engine/foundation/game_header.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/script_value.h"
#include "engine/instance/timeline.h"
#include "engine/vm/vm.h"

namespace {

// Console lines are printed through a 1024-byte area: longer texts go out
// in pieces of this many bytes, without line breaks between them.
constexpr size_t kPieceBytes = 1023;

// Texts also go to a connected debugger when the game file is of major
// version 2 or more and its header leaves debug output enabled.
bool QueuesDebuggerOutput() {
    return Header_State().format2 && Header_State().header.debugOutputDisabled == 0;
}

// Every action the event table can name. Some are recognised only so that their texts stop the
// search; they do nothing here.
enum class DebugAction {
    DumpMemory,
    CheckGLError,
    VMTraceOn,
    VMTraceOff,
    VMBadRefsIgnore,
    VMBadRefsCrash,
    MultithreadGCOn,
    MultithreadGCOff,
    OutputDebugOn,
    OutputDebugOff,
    BreakOnError,
    ResourceCounts,
};

// Matched in this order, each on the beginning of the text over the given
// number of characters; the first match wins. The short counts of
// "DumpMemory" and "MultithreadGCOff" are deliberate: scripts rely on
// "DumpMe..." dumping the memory total.
struct ActionName {
    const char* name;
    // How many leading characters strncmp compares. Since strncmp stops at a terminator, the text
    // needs at least this many characters equal to the name. For example, "Dump" fails against
    // "DumpMemory" at the fifth character, where '\0' meets 'M'.
    size_t compared;
    DebugAction action;
};
constexpr ActionName kActions[] = {
    {"DumpMemory", 6, DebugAction::DumpMemory},
    {"CheckGLError", 12, DebugAction::CheckGLError},
    {"VMTraceOn", 9, DebugAction::VMTraceOn},
    {"VMTraceOff", 10, DebugAction::VMTraceOff},
    {"VMBadRefsIgnore", 15, DebugAction::VMBadRefsIgnore},
    {"VMBadRefsCrash", 14, DebugAction::VMBadRefsCrash},
    {"MultithreadGCOn", 15, DebugAction::MultithreadGCOn},
    {"MultithreadGCOff", 15, DebugAction::MultithreadGCOff},
    {"OutputDebugOn", 13, DebugAction::OutputDebugOn},
    {"OutputDebugOff", 14, DebugAction::OutputDebugOff},
    {"BreakOnError", 12, DebugAction::BreakOnError},
    {"ResourceCounts", 14, DebugAction::ResourceCounts},
};

// Applies one action to global runtime state. CheckGLError, OutputDebugOn, OutputDebugOff and
// BreakOnError fall through to a bare break, so they have no effect.
void RunAction(DebugAction action) {
    switch (action) {
        case DebugAction::DumpMemory:
            MemoryManager::DumpMemory();
            break;
        case DebugAction::VMTraceOn:
            g_StartupOptions.vmTrace = true;
            break;
        case DebugAction::VMTraceOff:
            g_StartupOptions.vmTrace = false;
            break;
        case DebugAction::VMBadRefsIgnore:
            VM_SetIgnoreBadRefs(true);
            break;
        case DebugAction::VMBadRefsCrash:
            VM_SetIgnoreBadRefs(false);
            break;
        case DebugAction::MultithreadGCOn:
            GC_SetThreadedRelease(true);
            break;
        case DebugAction::MultithreadGCOff:
            GC_SetThreadedRelease(false);
            break;
        case DebugAction::ResourceCounts:
            Debug_OutputResourceCounts();
            break;
        case DebugAction::CheckGLError:
        case DebugAction::OutputDebugOn:
        case DebugAction::OutputDebugOff:
        case DebugAction::BreakOnError:
            break;
    }
}

}  // namespace

void Debug_ShowMessage(const ScriptValue* value) {
    if (value == nullptr) return;
    char* rendered = nullptr;
    const char* text = "";
    // String values are printed from their own text without a copy; a null text stays as the empty
    // string.
    if (value->kindWord == static_cast<uint32_t>(ValueKind::String)) {
        const char* own = ScriptValue_Text(value);
        if (own != nullptr) text = own;
    } else {
        // Other kinds are rendered into a 256-byte block. The append call takes the pointer and
        // the capacity by address, so the block freed at the end is whichever one it leaves in
        // rendered.
        int32_t capacity = 256;
        rendered = static_cast<char*>(MM_ALLOC(static_cast<uint64_t>(capacity)));
        rendered[0] = '\0';
        ScriptValue_AppendText(&rendered, &capacity, value);
        if (rendered != nullptr) text = rendered;
    }

    const char* rest = text;
    size_t left = std::strlen(text);
    // Only texts over 1024 bytes are split. For example, 2100 bytes give two bare 1023-byte
    // pieces, then the last 54 bytes with the newline; a text of exactly 1024 bytes goes out
    // whole.
    if (left > kPieceBytes + 1) {
        char piece[kPieceBytes + 1];
        while (left > kPieceBytes) {
            std::memcpy(piece, rest, kPieceBytes);
            piece[kPieceBytes] = '\0';
            MainConsole->Output("%s", piece);
            rest += kPieceBytes;
            left -= kPieceBytes;
        }
    }
    MainConsole->Output("%s\n", rest);

    // The debugger receives the whole text once, not the pieces.
    if (QueuesDebuggerOutput()) Debug_QueueOutput(DebugOutputKind::Script, "%s", text);
    if (rendered != nullptr) MM_FREE(rendered);
}

void Debug_Event(const char* text) {
    if (text == nullptr) text = "";
    // The text is data, never a format.
    MemoryTrace_Event("%s", text);
    // Table order decides ties. An empty text matches no entry, because each name has a character
    // where the text has its terminator.
    for (const ActionName& a : kActions) {
        if (std::strncmp(text, a.name, a.compared) == 0) {
            RunAction(a.action);
            break;
        }
    }
    if (QueuesDebuggerOutput()) Debug_QueueOutput(DebugOutputKind::Script, "%s", text);
}

void Debug_OutputResourceCounts() {
    MainConsole->Output("Resource Counts\n");
    DsTables_OutputResourceCounts();
    MainConsole->Output("MP Grids: %d\n", MotionGrid_Count());
    // Reports 0 instances when no room is current.
    MainConsole->Output("Instances: %d\n", Room_Current() != nullptr ? Room_Current()->activeCount : 0);
    MainConsole->Output("Sprites: %d\n", Sprite_CountUsed());
    MainConsole->Output("Surfaces: %d\n", Surface_CountUsed());
    MainConsole->Output("Paths: %d\n", PathResource_CountUsed());
    MainConsole->Output("Buffers: %d\n", Buffer_CountUsed());
    MainConsole->Output("Fonts: %d\n", Font_CountUsed());
    MainConsole->Output("Rooms: %d\n", Room_CountUsed());
    MainConsole->Output("Timelines: %d\n", TimeLine_CountExisting());
    MainConsole->Output("Audio Emitters: %d\n", AudioEmitter_CountUsed());
    MainConsole->Output("Particle Systems: %d\n", ParticleSystem_CountUsed());
    MainConsole->Output("Particle Types: %d\n", ParticleType_CountUsed());
    MainConsole->Output("Particle Emitters: %d\n", ParticleEmitter_CountUsed());
}

void F_ShowDebugMessage(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args == nullptr) return;
    Debug_ShowMessage(&args[0]);
}

void F_ShowDebugOverlay(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args == nullptr) return;
    // Only the frame-rate bit changes; the other overlay bits are kept.
    if (DVGB(args, 0)) {
        g_StartupOptions.overlayFlags |= kDebugOverlayFrameRateBit;
    } else {
        g_StartupOptions.overlayFlags &= ~kDebugOverlayFrameRateBit;
    }
}

void F_DebugEvent(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1 || args == nullptr) return;
    Debug_Event(DVGS(args, 0));
}

// Each builtin is registered with an argument count of 1. The builtins themselves return early
// when called with no argument.
void DebugOutput_RegisterBuiltins() {
    Function_Register("show_debug_message", F_ShowDebugMessage, 1);
    Function_Register("show_debug_overlay", F_ShowDebugOverlay, 1);
    Function_Register("debug_event", F_DebugEvent, 1);
}
