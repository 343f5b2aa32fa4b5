// What each debugger command means: the request it reads, the reply it
// sends and its effect on the game.
#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/byte_buffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/net/debug_output.h"
#include "engine/debugger/debugger.h"
#include "engine/debugger/server/debugger_commands.h"
#include "engine/debugger/server/debugger_records.h"
#include "engine/debugger/server/debugger_state.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/net/profiler.h"
#include "engine/net/socket.h"
#include "engine/net/socket_server.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "engine/script/debug_info.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "engine/script/variable_names.h"
#include "engine/vm/vm.h"
#include "engine/vm/vm_debug.h"
#include "engine/vm/vm_run.h"

namespace {

// Answers a request that lists entries: the count of entries answered, then
// each entry's answer. `entry` reads one entry of the request and writes its
// answer; it gives false when the request ran short, and only the entries
// that arrived whole are answered (a count is believed only while entries
// arrive).
template <typename Entry>
void AnswerEach(Buffer_Standard* reply, DebugReader& in, int64_t n, Entry&& entry) {
    // The count word goes in as 0 at `at` and is patched once the loop knows how many entries were
    // answered. For example, a request claiming 5 entries that holds only 3 whole ones answers 3,
    // and a negative n answers 0.
    const int32_t at = reply->position;
    Dbg_U32(reply, 0);
    uint32_t written = 0;
    for (int64_t i = 0; i < n && in.ok; ++i) {
        if (!entry()) break;
        ++written;
    }
    Dbg_PatchU32(reply, at, written);
}

// Offset 4 is the length word that Debug_ReplyBuilder and Debug_ReplyUnsupported write as 0 after
// the magic. It is set to the reply's whole length, header included, just before sending.
void SendReply(dvSocket* connection, Buffer_Standard* reply) {
    const int32_t length = reply->position;
    Dbg_PatchU32(reply, 4, static_cast<uint32_t>(length));
    Debug_Send(connection, reply->data, length);
}

// Drops any pending step and break position: the step mode and line become -1, and the source text
// and break code are cleared.
void ClearBreakAndStep() {
    DebuggerState& s = Debugger_State();
    s.step.line = -1;
    s.step.sourceText = nullptr;
    s.breakCode = nullptr;
    s.step.mode = -1;
}

// The code object whose bytecode holds the address, and the offset in it.
VMBuffer* FindCode(uint64_t address, int32_t* offset) {
    // Matches the address against the in-memory bytes of each code object's bytecode; missing or
    // empty bytecode is skipped. For example, bytecode at 0x1000 of size 0x40 holds 0x1010 at
    // offset 0x10. Null when no code holds the address.
    for (CCode* c = Code_ListHead(); c; c = c->next) {
        VMBuffer* b = c->bytecode;
        if (!b || !b->bytes || b->size <= 0) continue;
        const uint64_t start = reinterpret_cast<uint64_t>(b->bytes);
        if (address >= start && address < start + static_cast<uint64_t>(b->size)) {
            *offset = static_cast<int32_t>(address - start);
            return b;
        }
    }
    return nullptr;
}

// Reads a tag and flags, then echoes the pause state and the tag. Next come frame-rate figures: in
// format2 games, every sample gathered since the last status plus Debug_Fps. Otherwise it sends
// the truncated average, so a sum of 179.5 over 3 samples gives 59. Either way the gathered
// samples are consumed.
void WriteStatus(Buffer_Standard* reply, DebugReader& in) {
    DebuggerState& s = Debugger_State();
    const uint32_t tag = in.U32();
    const int32_t flags = in.S32();
    Dbg_U32(reply, s.paused ? 1 : 0);
    Dbg_U32(reply, tag);
    if (Header_State().format2) {
        Dbg_U32(reply, static_cast<uint32_t>(s.fpsCount));
        for (int32_t i = 0; i < s.fpsCount; ++i) Dbg_F32(reply, s.fpsSamples[i]);
        Dbg_S32(reply, Debug_Fps());
        s.fpsCount = 0;
    } else {
        Dbg_S32(reply, s.fpsSumCount > 0 ? static_cast<int32_t>(s.fpsSum / static_cast<float>(s.fpsSumCount)) : 0);
        s.fpsSum = 0;
        s.fpsSumCount = 0;
    }
    uint64_t inUse = 0;
    uint64_t freeBytes = 0;
    Debug_MemoryFigures(&inUse, &freeBytes);
    // The in-use figure leaves out the reply buffer's size and the server's pending bytes, clamped
    // at 0. For example, 10,000,000 in use less 65,536 and 4,096 gives 9,930,368.
    uint64_t less = static_cast<uint64_t>(reply->size);
    less += Debug_ServerPendingBytes();
    inUse = inUse > less ? inUse - less : 0;
    Dbg_U32(reply, static_cast<uint32_t>(inUse));
    Dbg_U64(reply, freeBytes);
    if (Header_State().format2) Debug_WriteOutputQueue(reply);
    Debug_WriteEchoText(reply);
    // Flag bit 1 switches the profiler on, and bit 2 turns frame pacing off.
    g_Profiler.SetActive((flags & 1) != 0);
    s.framePacing = (flags & 2) == 0;
    g_Profiler.WriteToBuffer(reply);
}

bool LinkWatch(DebugReader& in, std::vector<uint8_t>* code);
void RunWatchCode(const std::vector<uint8_t>& linked, ScriptValue* result);

// Each watch is linked and run on its own, answering its id and value. The string table it filled
// is dropped after it runs, so no watch sees another's strings.
void WriteWatches(Buffer_Standard* reply, DebugReader& in) {
    AnswerEach(reply, in, in.U32(), [&] {
        const uint32_t id = in.U32();
        std::vector<uint8_t> linked;
        // Mended: a watch list cut short answers only the watches that arrived whole.
        if (!LinkWatch(in, &linked)) return false;
        ScriptValue result;
        RunWatchCode(linked, &result);
        Debugger_State().watchStrings.clear();
        Dbg_U32(reply, id);
        Debug_WriteValue(reply, &result);
        ScriptValue_Free(&result);
        return true;
    });
}

// The request holds a container kind (0 list, 1 map, 2 stack, 3 queue, 4 priority, 5 grid), a
// handle, an index, a second index used only by grids, and a type word. Type 1 carries a string
// and any other type a real. The answer is 1 when the setter stored the value; an unknown kind or
// a request cut short answers 0.
void SetDsValue(Buffer_Standard* reply, DebugReader& in) {
    const uint32_t kind = in.U32();
    const int32_t handle = in.S32();
    const int32_t index = in.S32();
    const int32_t second = in.S32();
    const uint32_t type = in.U32();
    ScriptValue value;
    value.setUndefined();
    if (type == 1) {
        std::string text;
        in.String(&text);
        ScriptValue_MakeString(&value, text.c_str());
    } else {
        value.setReal(in.F64());
    }
    bool stored = false;
    if (in.ok) {
        switch (kind) {
            case 0: stored = Debug_SetDsList(handle, index, &value); break;
            case 1: stored = Debug_SetDsMap(handle, index, &value); break;
            case 2: stored = Debug_SetDsStack(handle, index, &value); break;
            case 3: stored = Debug_SetDsQueue(handle, index, &value); break;
            case 4: stored = Debug_SetDsPriority(handle, index, &value); break;
            case 5: stored = Debug_SetDsGrid(handle, index, second, &value); break;
            default: break;
        }
    }
    ScriptValue_Free(&value);
    Dbg_U32(reply, stored ? 1 : 0);
}

}  // namespace

// Uses glibc's mallinfo2: in use is the mmap-allocated bytes plus the allocated heap bytes, and
// free is the heap's free bytes.
void Debug_MemoryFigures(uint64_t* inUse, uint64_t* freeBytes) {
    const struct mallinfo2 info = mallinfo2();
    *inUse = static_cast<uint64_t>(info.hblkhd) + static_cast<uint64_t>(info.uordblks);
    *freeBytes = static_cast<uint64_t>(info.fordblks);
}

// Writes one command's answer into reply, reading its arguments from in. An unknown command writes
// nothing but a console line, so inside a batch its slot holds only the echoed command number.
void Debug_ReadCommand(int32_t command, Buffer_Standard* reply, DebugReader& in) {
    switch (command) {
        case 1:
            WriteStatus(reply, in);
            break;
        // For each id it writes the id, then a presence word first set to 1. When the id is
        // negative or the instance cannot be written, the position goes back to that word, which
        // is rewritten as 0. Anything partly written after it is then overwritten by the next
        // answer.
        case 7: {
            AnswerEach(reply, in, in.U32(), [&] {
                const int32_t id = in.S32();
                if (!in.ok) return false;
                Dbg_U32(reply, static_cast<uint32_t>(id));
                const int32_t presence = reply->position;
                Dbg_U32(reply, 1);
                if (id < 0 || !Debug_WriteInstance(reply, id)) {
                    reply->position = presence;
                    Dbg_U32(reply, 0);
                }
                return true;
            });
            break;
        }
        case 8:
            AnswerEach(reply, in, in.U32(), [&] {
                const uint64_t address = in.U64();
                if (!in.ok) return false;
                Dbg_U64(reply, address);
                // Mended: only objects this runner reported are followed;
                // any other address answers as absent instead of being read.
                if (address != 0 && Debug_WasReported(address)) {
                    Dbg_U32(reply, 1);
                    Debug_WriteObjectProperties(reply, reinterpret_cast<DVObjectBase*>(address), true);
                } else {
                    Dbg_U32(reply, 0);
                }
                return true;
            });
            break;
        case 10:
            WriteWatches(reply, in);
            break;
        // Answers the pause state first. A running game then gets the running state. A paused one
        // gets the raw memory figures, without the adjustment the status command makes, followed
        // by the break state.
        case 11: {
            const int32_t flags = in.S32();
            Dbg_U32(reply, Debugger_State().paused ? 1 : 0);
            if (!Debugger_State().paused) {
                Debug_RunningState(reply, flags);
            } else {
                uint64_t inUse = 0;
                uint64_t freeBytes = 0;
                Debug_MemoryFigures(&inUse, &freeBytes);
                Dbg_U32(reply, static_cast<uint32_t>(inUse));
                Dbg_U64(reply, freeBytes);
                Debug_WriteBreakState(reply, flags);
            }
            break;
        }
        case 12:
            AnswerEach(reply, in, in.U32(), [&] {
                const uint64_t address = in.U64();
                const int32_t start = in.S32();
                if (!in.ok) return false;
                Debug_WriteArrays(reply, address, start);
                return true;
            });
            break;
        // Echoes the kind, the handle and the start clamped to 0 before the contents; an unknown
        // kind answers only those three words.
        case 13:
            AnswerEach(reply, in, in.U32(), [&] {
                const uint32_t kind = in.U32();
                const int32_t handle = in.S32();
                const int32_t start = in.S32();
                if (!in.ok) return false;
                Dbg_U32(reply, kind);
                Dbg_U32(reply, static_cast<uint32_t>(handle));
                Dbg_U32(reply, static_cast<uint32_t>(start < 0 ? 0 : start));
                switch (kind) {
                    case 0: Debug_WriteDsList(reply, handle, start); break;
                    case 1: Debug_WriteDsMap(reply, handle, start); break;
                    case 2: Debug_WriteDsStack(reply, handle, start); break;
                    case 3: Debug_WriteDsQueue(reply, handle, start); break;
                    case 4: Debug_WriteDsPriority(reply, handle, start); break;
                    case 5: Debug_WriteDsGrid(reply, handle, start); break;
                    default: break;
                }
                return true;
            });
            break;
        case 15:
            Dbg_U32(reply, 0xFFFFFFFFu);
            break;
        // This count is read signed, so a negative count answers no entries.
        case 16:
            AnswerEach(reply, in, in.S32(), [&] {
                const int32_t id = in.S32();
                const uint32_t page = in.U32();
                if (!in.ok) return false;
                Debug_WriteBuffers(reply, id, page, nullptr);
                return true;
            });
            break;
        case 17:
            SetDsValue(reply, in);
            break;
        case 18:
            AnswerEach(reply, in, in.S32(), [&] {
                const int32_t id = in.S32();
                const uint32_t page = in.U32();
                if (!in.ok) return false;
                Debug_WriteSurfaces(reply, id, page != 0);
                return true;
            });
            break;
        default:
            MainConsole->Output("Debug_ReadCommand: unknown command %d\n", command);
            break;
    }
}

// Every reply is the magic word, a length word patched at send time and the command number. The
// connection's reply buffer is reused from position 0, and the reader starts just after the
// request header.
void Debug_ReplyBuilder(int32_t command, dvSocket* connection, const uint8_t* data, int32_t length) {
    Buffer_Standard* reply = Debug_GetReplyBuffer(connection);
    if (!reply) return;
    DebugReader in(data + kDebugRequestHeaderSize, length - kDebugRequestHeaderSize);
    reply->position = 0;
    Dbg_U32(reply, kDebugReplyMagic);
    Dbg_U32(reply, 0);
    Dbg_U32(reply, static_cast<uint32_t>(command));
    // Command 19 is a batch: each sub-command is echoed and answered in turn from the same reader,
    // so their arguments lie back to back. A nested 19 is not handled by Debug_ReadCommand and
    // gets only the unknown-command line.
    if (command == 19) {
        // Mended: the batch count is believed only while sub-commands arrive.
        AnswerEach(reply, in, in.S32(), [&] {
            const int32_t sub = in.S32();
            if (!in.ok) return false;
            Dbg_U32(reply, static_cast<uint32_t>(sub));
            Debug_ReadCommand(sub, reply, in);
            return true;
        });
    } else {
        Debug_ReadCommand(command, reply, in);
    }
    SendReply(connection, reply);
}

// Uses the same header as any reply and answers command 15 with the single word 0xFFFFFFFF.
void Debug_ReplyUnsupported(dvSocket* connection, Buffer_Standard* reply) {
    if (!reply) return;
    reply->position = 0;
    Dbg_U32(reply, kDebugReplyMagic);
    Dbg_U32(reply, 0);
    Dbg_U32(reply, 15);
    Dbg_U32(reply, 0xFFFFFFFFu);
    SendReply(connection, reply);
}

// Records where a step starts. While held at a break, it stores the current run's source line,
// source text and code; outside a break these are reset. Either way the game is released and the
// mode stored.
void Debug_SetStep(int32_t mode) {
    DebuggerState& s = Debugger_State();
    VMRun* run = Debug_InPauseLoop() ? VM_CurrentRun() : nullptr;
    if (run && run->code) {
        const char* text = run->code->debugText ? run->code->debugText : "";
        s.step.line = DebugInfo_GetSourceLine(DebugInfo_FindEntry(run->code->debugRecords, run->currentInstruction),
                                              text, nullptr);
        s.step.sourceText = run->code->debugText;
        s.breakCode = run->code;
        int32_t depth = 0;
        // Depth sums callDepth + 1 over the chain of runs: an inner run at callDepth 0 inside an
        // outer one at 2 gives 1 + 3 = 4.
        for (const VMRun* r = run; r; r = r->outer) depth += r->callDepth + 1;
        s.step.depth = depth;
    } else {
        s.step.line = -1;
        s.step.sourceText = nullptr;
        s.breakCode = nullptr;
        s.step.depth = 0;
    }
    s.paused = false;
    s.step.mode = mode;
}

// Flags the request, takes the breakpoints out of the VM and restarts the game, in that order. It
// then releases a pause (profiler included) and drops any step.
void Debug_RequestRestart() {
    DebuggerState& s = Debugger_State();
    s.restartRequested = true;
    VM_RemoveBreakpoints();
    Debug_GameRestart();
    if (s.paused) {
        g_Profiler.SetPaused(false);
        s.paused = false;
    }
    ClearBreakAndStep();
}

void Debug_RequestQuit() {
    Debugger_State().quitRequested = true;
    MainConsole->Output("Got Debugger quit command\n");
}

void ProcessDebugPacket(dvSocket* connection, IBuffer* reply, const uint8_t* data, int32_t length) {
    // Mended: a packet shorter than its header, or whose stated total length
    // is not what arrived, is refused instead of being read past its end.
    if (!data || length < kDebugRequestHeaderSize) return;
    // The first four header words are read here: words[2] is the total length the packet claims
    // and words[3] its command.
    uint32_t words[4];
    std::memcpy(words, data, sizeof words);
    if (words[2] != static_cast<uint32_t>(length)) {
        MainConsole->Output("ProcessDebugPacket: packet length %u does not match %d received\n", words[2], length);
        return;
    }
    (void)reply;
    const int32_t command = static_cast<int32_t>(words[3]);
    DebuggerState& s = Debugger_State();
    // Commands with an answer go through Debug_ReplyBuilder. 3 and 4 pause and resume along with
    // the profiler and drop any step, and 6 starts a step of the mode read. 14 restarts the game
    // and 20 asks to quit.
    switch (command) {
        case 1: case 7: case 8: case 10: case 11: case 12: case 13: case 16: case 17: case 18: case 19:
            Debug_ReplyBuilder(command, connection, data, length);
            break;
        case 2:
            Debug_SendGameStructure(connection, Debug_GetReplyBuffer(connection));
            break;
        case 3:
            g_Profiler.SetPaused(true);
            s.paused = true;
            ClearBreakAndStep();
            break;
        case 4:
            g_Profiler.SetPaused(false);
            s.paused = false;
            ClearBreakAndStep();
            break;
        case 6: {
            DebugReader in(data + kDebugRequestHeaderSize, length - kDebugRequestHeaderSize);
            const int32_t mode = in.S32();
            if (in.ok) Debug_SetStep(mode);
            break;
        }
        case 9:
            Debug_SetBreakpoints(data, length);
            break;
        case 14:
            Debug_RequestRestart();
            break;
        case 15:
            Debug_ReplyUnsupported(connection, Debug_GetReplyBuffer(connection));
            break;
        case 20:
            Debug_RequestQuit();
            break;
        case 21:
            Debug_SendDVDebug(connection, Debug_GetReplyBuffer(connection));
            break;
        default:
            MainConsole->Output("ProcessDebugPacket called with unknown command %d\n", command);
            break;
    }
}

// ---------------------------------------------------------------------------
// Breakpoints

bool Breakpoint_Add(uint64_t address, int32_t conditionLength, const uint8_t* condition) {
    // An address already held by a slot is refused. Otherwise the first free slot (address 0)
    // takes it once the VM accepts the breakpoint. Address 0 finds no code, because bytecode bytes
    // are checked non-null. The answer is false when the searched slots are all taken or the VM
    // refuses.
    DebuggerState& s = Debugger_State();
    for (int32_t i = 0; i < kDebugBreakpointSlots - 1; ++i)
        if (s.breakpoints[i].address == address && address != 0) return false;
    for (int32_t i = 0; i < kDebugBreakpointSlots - 1; ++i) {
        DebugBreakpoint& b = s.breakpoints[i];
        if (b.address != 0) continue;
        // Mended: the address must lie on an instruction of live bytecode;
        // any other is refused instead of being patched.
        int32_t offset = 0;
        VMBuffer* code = FindCode(address, &offset);
        if (!code) return false;
        const int32_t slot = VM_SetBreakpoint(code, offset, condition, conditionLength);
        if (slot < 0) return false;
        b.address = address;
        b.vmSlot = slot;
        return true;
    }
    return false;
}

// Clears every slot holding the address, its VM breakpoint included; address 0 matches nothing.
void Breakpoint_Remove(uint64_t address) {
    for (DebugBreakpoint& b : Debugger_State().breakpoints) {
        if (b.address != address || address == 0) continue;
        VM_ClearBreakpoint(b.vmSlot);
        b = DebugBreakpoint{};
    }
}

// Disabling answers true whether or not the address was set.
bool Breakpoint_Set(uint64_t address, bool enable, int32_t length, const uint8_t* condition) {
    if (enable) return Breakpoint_Add(address, length, condition);
    Breakpoint_Remove(address);
    return true;
}

// Counts the slots whose address is nonzero.
int32_t Debug_BreakpointCount() {
    int32_t n = 0;
    for (const DebugBreakpoint& b : Debugger_State().breakpoints) n += b.address != 0;
    return n;
}

// Clears the VM breakpoint of each used slot and resets every slot.
void Debug_ClearBreakpoints() {
    for (DebugBreakpoint& b : Debugger_State().breakpoints) {
        if (b.address != 0) VM_ClearBreakpoint(b.vmSlot);
        b = DebugBreakpoint{};
    }
}

// The request holds a count, then for each entry an address and an enable word. In format2 games
// only, each entry also carries a condition length and its bytes. breakpointsReceived is set as
// soon as the count arrives, even a count of 0. A failed add is dropped silently, and an entry cut
// short ends the list.
void Debug_SetBreakpoints(const uint8_t* data, int32_t length) {
    DebugReader in(data + kDebugRequestHeaderSize, length - kDebugRequestHeaderSize);
    const uint32_t n = in.U32();
    if (!in.ok) return;
    Debugger_State().breakpointsReceived = true;
    for (uint32_t i = 0; i < n && in.ok; ++i) {
        const uint64_t address = in.U64();
        const uint32_t enable = in.U32();
        int32_t k = 0;
        const uint8_t* condition = nullptr;
        if (Header_State().format2) {
            k = in.S32();
            condition = in.Raw(k);
        }
        if (!in.ok) break;
        if (enable != 0) {
            Breakpoint_Add(address, k, condition);
        } else {
            Breakpoint_Remove(address);
        }
    }
}

// ---------------------------------------------------------------------------
// Watch expressions and breakpoint conditions

namespace {

// The wire form is source text (read, not kept), code size and bytes, variable groups, function
// groups, the string table and a final patch list. Returns whether the whole description arrived;
// patches applied before a shortfall stay in the copy.
bool LinkWatch(DebugReader& in, std::vector<uint8_t>* code) {
    std::string text;
    in.String(&text);
    const uint32_t size = in.U32();
    const uint8_t* bytes = in.Raw(static_cast<int32_t>(size));
    if (!in.ok) return false;
    code->assign(bytes, bytes + size);
    // Rewrites only the masked bits of the word 4 bytes past offset, and offset + 8 must fit. With
    // 16 bytes of code, offset 8 patches bytes 12 to 15 and offset 9 is refused.
    auto patch = [&](uint32_t offset, uint32_t mask, uint32_t value) {
        // Mended: an offset from the wire is patched only inside the code.
        if (static_cast<uint64_t>(offset) + 8 > code->size()) return;
        uint32_t word;
        std::memcpy(&word, code->data() + offset + 4, 4);
        word = (word & ~mask) | (value & mask);
        std::memcpy(code->data() + offset + 4, &word, 4);
    };
    // Each variable group is a name and its uses, each use a scope and an offset. The low 28 bits
    // of each use's word take the index Code_Variable_Find gives for that name and scope; the top
    // 4 bits stay.
    uint32_t groups = in.U32();
    for (uint32_t g = 0; g < groups && in.ok; ++g) {
        in.String(&text);
        const uint32_t m = in.U32();
        for (uint32_t k = 0; k < m && in.ok; ++k) {
            const uint32_t scope = in.U32();
            const uint32_t offset = in.U32();
            if (in.ok)
                patch(offset, 0x0FFFFFFFu,
                      static_cast<uint32_t>(Code_Variable_Find(text.c_str(), static_cast<int32_t>(scope))));
        }
    }
    // Each function group is a name, looked up once, and its offsets. The whole word at each
    // offset is set to the id, which stays -1 unless Function_Find sets it.
    groups = in.U32();
    for (uint32_t g = 0; g < groups && in.ok; ++g) {
        in.String(&text);
        const uint32_t m = in.U32();
        int32_t id = -1;
        Function_Find(text.c_str(), &id);
        for (uint32_t k = 0; k < m && in.ok; ++k) {
            const uint32_t offset = in.U32();
            if (in.ok) patch(offset, 0xFFFFFFFFu, static_cast<uint32_t>(id));
        }
    }
    // The string table replaces the previous one; Debugger_String serves it by index while the
    // linked code runs.
    std::vector<std::string>& strings = Debugger_State().watchStrings;
    strings.clear();
    const uint32_t count = in.U32();
    for (uint32_t k = 0; k < count && in.ok; ++k) {
        in.String(&text);
        strings.push_back(text);
    }
    // Final patches write the fixed word into the 4 bytes just before each offset; offsets from 4
    // up to the code size are accepted.
    const uint32_t patches = in.U32();
    for (uint32_t k = 0; k < patches && in.ok; ++k) {
        const uint32_t offset = in.U32();
        if (in.ok && offset >= 4 && offset <= code->size()) {
            const uint32_t word = 0xC0070000u;
            std::memcpy(code->data() + offset - 4, &word, 4);
        }
    }
    return in.ok;
}

}  // namespace

// Null for an index past the current string table.
const char* Debugger_String(uint32_t index) {
    const std::vector<std::string>& strings = Debugger_State().watchStrings;
    return index < strings.size() ? strings[index].c_str() : nullptr;
}

namespace {
// Runs the linked code as a temporary code object named watch. Fewer than 4 bytes cannot hold one
// word and answer Unable to evaluate.
void RunWatchCode(const std::vector<uint8_t>& linked, ScriptValue* result) {
    DebuggerState& s = Debugger_State();
    result->setUndefined();
    if (linked.size() < 4) {
        ScriptValue_MakeString(result, "Unable to evaluate");
        return;
    }
    // The stand-in self is made on first use and kept until the debugger's
    // state is reset (one per evaluation would never be freed).
    if (!s.watchInstance) s.watchInstance = new DVObjectBase(0, ValueKind::Unset);
    VMRun* frame = Debug_InPauseLoop() ? VM_CurrentRun() : nullptr;
    DVObjectBase* self = frame && frame->self ? frame->self : s.watchInstance;
    DVObjectBase* other = frame && frame->other ? frame->other : s.watchInstance;
    DVObjectBase* locals = frame ? frame->locals : nullptr;

    CCode code(-1, 1);
    code.name = "watch";
    VMBuffer buffer;
    // The run sees whole words only: 10 linked bytes give a size of 8, though all 10 are copied.
    buffer.size = static_cast<int32_t>(linked.size() & ~size_t{3});
    buffer.bytes = static_cast<uint8_t*>(MM_ALLOC(linked.size()));
    std::memcpy(buffer.bytes, linked.data(), linked.size());

    // Errors are suppressed and the error flag cleared for the run, then both restored, so a
    // failing watch answers Unable to evaluate instead of reporting. The pending step mode is set
    // aside and restored the same way.
    const bool suppressed = Error_State().suppressed;
    const bool happened = Error_State().happened;
    Error_SetSuppressed(true);
    Error_SetHappened(false);
    const int32_t stepMode = s.step.mode;
    s.step.mode = -1;
    const bool ran = VM_Run(&code, &buffer, self, other, result, locals, 0, nullptr, nullptr);
    s.step.mode = stepMode;
    // A failed run, or an error raised during it, replaces any partial result.
    if (!ran || Error_State().happened) {
        ScriptValue_Free(result);
        ScriptValue_MakeString(result, "Unable to evaluate");
    }
    Error_SetSuppressed(suppressed);
    Error_SetHappened(happened);
    MM_FREE(buffer.bytes);
    buffer.bytes = nullptr;
    code.bytecode = nullptr;
}
}  // namespace

// Links a breakpoint condition from its raw bytes and runs it like a watch; its string table is
// cleared afterwards.
void Debug_EvaluateCondition(const uint8_t* condition, int32_t length, ScriptValue* result) {
    DebugReader in(condition, length);
    std::vector<uint8_t> linked;
    result->setUndefined();
    if (!LinkWatch(in, &linked)) {
        ScriptValue_MakeString(result, "Unable to evaluate");
        return;
    }
    RunWatchCode(linked, result);
    Debugger_State().watchStrings.clear();
}

// Reals and booleans are read from the real field and integers converted. Any other kind,
// including the Unable to evaluate text, gives 0.
double Debug_EvalCondition(const uint8_t* condition, int32_t length) {
    ScriptValue v;
    Debug_EvaluateCondition(condition, length, &v);
    double r = 0.0;
    if (v.is(ValueKind::Real) || v.is(ValueKind::Bool)) r = v.real;
    else if (v.is(ValueKind::Int32)) r = v.i32;
    else if (v.is(ValueKind::Int64)) r = static_cast<double>(v.i64);
    ScriptValue_Free(&v);
    return r;
}
