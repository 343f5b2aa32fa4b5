// The record writers debugger replies are built from: values, variable lists,
// data-structure contents, arrays, buffer pages, the running and break state.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/data/buffer.h"
#include "engine/data/byte_buffer.h"
#include "engine/data/ds_grid.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/data/ds_priority.h"
#include "engine/data/ds_queue.h"
#include "engine/data/ds_stack.h"
#include "engine/data/ds_value.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/net/debug_output.h"
#include "engine/debugger/debugger.h"
#include "engine/debugger/server/debugger_commands.h"
#include "engine/debugger/server/debugger_records.h"
#include "engine/debugger/server/debugger_state.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/script/code.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/property_map.h"
#include "engine/script/script_value.h"
#include "engine/script/variable_names.h"
#include "engine/script/script.h"
#include "engine/vm/vm_run.h"

// ---------------------------------------------------------------------------
// Wire

void Dbg_Bytes(Buffer_Standard* b, const void* bytes, int32_t n) {
    // Every writer comes through here, so values go out in the host's in-memory byte order. A
    // count of zero or less writes nothing.
    if (n > 0) b->WriteRaw(bytes, 1, n);
}
// Only the low 8 bits of v are sent.
void Dbg_U8(Buffer_Standard* b, uint32_t v) {
    const uint8_t x = static_cast<uint8_t>(v);
    Dbg_Bytes(b, &x, 1);
}
// Only the low 16 bits of v are sent.
void Dbg_U16(Buffer_Standard* b, uint32_t v) {
    const uint16_t x = static_cast<uint16_t>(v);
    Dbg_Bytes(b, &x, 2);
}
void Dbg_U32(Buffer_Standard* b, uint32_t v) { Dbg_Bytes(b, &v, 4); }
void Dbg_S32(Buffer_Standard* b, int32_t v) { Dbg_Bytes(b, &v, 4); }
void Dbg_F32(Buffer_Standard* b, float v) { Dbg_Bytes(b, &v, 4); }
void Dbg_F64(Buffer_Standard* b, double v) { Dbg_Bytes(b, &v, 8); }
void Dbg_U64(Buffer_Standard* b, uint64_t v) { Dbg_Bytes(b, &v, 8); }

// The 4 bytes at offset are overwritten and the write position is then put back at the end. offset
// must point at bytes already written, normally a zero placeholder, or the patch lands past the
// data.
void Dbg_PatchU32(Buffer_Standard* b, int32_t offset, uint32_t v) {
    const int32_t end = b->position;
    b->position = offset;
    Dbg_U32(b, v);
    b->position = end;
}

// Failure is sticky: once ok is false, every later read fails and zero-fills its output. A handler
// can therefore read a whole request and check ok once. A negative n fills nothing.
bool DebugReader::Take(void* out, int32_t n) {
    if (!ok || n < 0 || n > Left()) {
        ok = false;
        std::memset(out, 0, static_cast<size_t>(n > 0 ? n : 0));
        return false;
    }
    std::memcpy(out, data + pos, static_cast<size_t>(n));
    pos += n;
    return true;
}

// Gives 0 on short input, because Take zero-fills v.
uint32_t DebugReader::U32() {
    uint32_t v = 0;
    Take(&v, 4);
    return v;
}

uint64_t DebugReader::U64() {
    uint64_t v = 0;
    Take(&v, 8);
    return v;
}

double DebugReader::F64() {
    double v = 0;
    Take(&v, 8);
    return v;
}

// Returns a pointer into the request's own bytes, without copying, and moves past them. The
// pointer lives only as long as the request data.
const uint8_t* DebugReader::Raw(int32_t n) {
    // Mended: a count from the wire is believed only as far as the bytes that arrived.
    if (!ok || n < 0 || n > Left()) {
        ok = false;
        return nullptr;
    }
    const uint8_t* p = data + pos;
    pos += n;
    return p;
}

// Reads a u32 byte count, then that many bytes; the text is cut at the first zero inside them.
// Example: count 6 over "abc\0\0\0" gives "abc". text is cleared first, so a failed read leaves it
// empty.
bool DebugReader::String(std::string* text) {
    text->clear();
    const uint32_t n = U32();
    if (!ok) return false;
    if (n > static_cast<uint32_t>(Left())) {
        ok = false;
        return false;
    }
    const uint8_t* p = Raw(static_cast<int32_t>(n));
    // The count includes the sender's terminating zero.
    text->assign(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), n));
    return true;
}

// ---------------------------------------------------------------------------
// Values and variable lists

namespace {

void WriteString(Buffer_Standard* b, const char* text) { Debug_WriteString(b, text); }

// Adds the address to the reported set so that Debug_WasReported accepts it in a later request;
// null is never added.
void Report(const void* address) {
    if (address) Debugger_State().reported.insert(reinterpret_cast<uint64_t>(address));
}

// Visits the assigned cells of an object: its property map, or its flat slots.
template <typename F>
void ForEachCell(DVObjectBase* owner, F&& fn) {
    if (!owner) return;
    // A property map takes precedence over flat slots. Map entries with a zero hash or a null
    // value are empty and skipped, while flat slots are all visited, unset or not, so callers
    // filter out Unset themselves.
    if (owner->propertyMap) {
        const auto* entries = owner->propertyMap->Entries();
        const uint32_t cap = owner->propertyMap->Capacity();
        for (uint32_t i = 0; i < cap; ++i) {
            if (entries[i].hash == 0 || !entries[i].value) continue;
            fn(entries[i].key, entries[i].value);
        }
    } else if (owner->slots) {
        for (uint32_t i = 0; i < owner->slotCount; ++i) fn(static_cast<int32_t>(i), &owner->slots[i]);
    }
}

}  // namespace

bool Debug_WasReported(uint64_t address) { return Debugger_State().reported.count(address) != 0; }
void Debug_ForgetReported() { Debugger_State().reported.clear(); }

// The whole kind word is sent, but only its low 28 bits choose the payload, so the top 4 bits
// travel without changing the layout. Real and Bool go out as f64, a string as its text, arrays
// and objects as a u64, pointers and int64 as a u64, and int32 as an s32. Any other kind, such as
// undefined, is just the kind word, so the reader takes the payload length from the kind.
void Debug_WriteValue(Buffer_Standard* b, const ScriptValue* v) {
    Dbg_U32(b, v->kindWord);
    switch (static_cast<uint32_t>(v->kindWord & 0x0FFFFFFFu)) {
        case static_cast<uint32_t>(ValueKind::Real):
        case static_cast<uint32_t>(ValueKind::Bool):
            Dbg_F64(b, v->real);
            break;
        case static_cast<uint32_t>(ValueKind::String):
            WriteString(b, v->str ? v->str->text : nullptr);
            break;
        case static_cast<uint32_t>(ValueKind::Array):
        case static_cast<uint32_t>(ValueKind::Object):
            // Reporting the address lets a later array request for it be followed by
            // Debug_WriteArrays.
            Report(v->ptr);
            Dbg_U64(b, static_cast<uint64_t>(v->i64));
            break;
        case static_cast<uint32_t>(ValueKind::Pointer):
        case static_cast<uint32_t>(ValueKind::Int64):
            Dbg_U64(b, static_cast<uint64_t>(v->i64));
            break;
        case static_cast<uint32_t>(ValueKind::Int32):
            Dbg_S32(b, v->i32);
            break;
        default:
            break;
    }
}

// Writes only a zero count when disabled, when there is no owner, or when the owner has no
// property map; owners with only flat slots always report none here. Slots are offset by base, and
// Unset cells are left out.
void Debug_WriteInstanceVariables(Buffer_Standard* b, DVObjectBase* owner, bool enabled, int32_t base) {
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    if (!enabled || !owner || !owner->propertyMap) return;
    uint32_t n = 0;
    ForEachCell(owner, [&](int32_t slot, ScriptValue* v) {
        if (v->is(ValueKind::Unset)) return;
        Dbg_S32(b, base + slot);
        Debug_WriteValue(b, v);
        ++n;
    });
    Dbg_PatchU32(b, at, n);
}

// Unlike the other variable lists, Unset cells are written too, so every visited local slot
// appears.
void Debug_WriteLocals(Buffer_Standard* b, DVObjectBase* locals, bool enabled) {
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    if (!enabled || !locals) return;
    uint32_t n = 0;
    ForEachCell(locals, [&](int32_t slot, ScriptValue* v) {
        Dbg_S32(b, slot);
        Debug_WriteValue(b, v);
        ++n;
    });
    Dbg_PatchU32(b, at, n);
}

// For format2 headers each entry carries a name field between the slot and the value: the name
// text when Debug_NeedGlobalName asks for it, otherwise a zero word. The name is null when the
// slot lies outside the global name list, and each name sent is also logged to the console.
void Debug_WriteGlobals(Buffer_Standard* b, bool enabled) {
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    DVObjectBase* global = GC_GetGlobalObject();
    if (!enabled || !global) return;
    uint32_t n = 0;
    ForEachCell(global, [&](int32_t slot, ScriptValue* v) {
        if (v->is(ValueKind::Unset)) return;
        Dbg_S32(b, slot);
        if (Header_State().format2) {
            if (Debug_NeedGlobalName(slot)) {
                const char* name = (slot >= 0 && slot < Code_Variable_GlobalListCount())
                                       ? Code_Variable_GlobalName(slot)
                                       : nullptr;
                MainConsole->Output("Sending global name: varind:%d name:%s\n", slot, name ? name : "<null>");
                WriteString(b, name);
            } else {
                Dbg_U32(b, 0);
            }
        }
        Debug_WriteValue(b, v);
        ++n;
    });
    Dbg_PatchU32(b, at, n);
}

// Members are sent by name instead of by slot, and "<unknown variable>" is used when the slot has
// no name; Unset members are left out.
void Debug_WriteObjectProperties(Buffer_Standard* b, DVObjectBase* object, bool enabled) {
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    if (!enabled || !object) return;
    uint32_t n = 0;
    ForEachCell(object, [&](int32_t id, ScriptValue* v) {
        if (v->is(ValueKind::Unset)) return;
        // Members are keyed by property slot, not by variable id.
        const char* name = Code_Variable_PropertySlotName(id);
        WriteString(b, name != nullptr ? name : "<unknown variable>");
        Debug_WriteValue(b, v);
        ++n;
    });
    Dbg_PatchU32(b, at, n);
}

// ---------------------------------------------------------------------------
// Instances, counts and the two state snapshots

void Debug_WriteDsCounts(Buffer_Standard* b) {
    // Six used-handle counts in a fixed order: list, stack, map, queue, priority, grid.
    Dbg_U32(b, static_cast<uint32_t>(DsList_Table().used));
    Dbg_U32(b, static_cast<uint32_t>(DsStack_Table().used));
    Dbg_U32(b, static_cast<uint32_t>(DsMap_Table().used));
    Dbg_U32(b, static_cast<uint32_t>(DsQueue_Table().used));
    Dbg_U32(b, static_cast<uint32_t>(DsPriority_Table().used));
    Dbg_U32(b, static_cast<uint32_t>(DsGrid_Table().used));
}

// When disabled, a single zero count is written, the same shape as an empty list.
void Debug_WriteInstanceList(Buffer_Standard* b, bool enabled) {
    if (!enabled) {
        Dbg_U32(b, 0);
        return;
    }
    Debug_WriteActiveInstances(b);
}

// Flag bit 8 enables the globals and bit 1 the instance list; the data-structure counts are always
// sent.
void Debug_RunningState(Buffer_Standard* b, int32_t flags) {
    Debug_WriteGlobals(b, (flags & 8) != 0);
    Debug_WriteDsCounts(b);
    Debug_WriteInstanceList(b, (flags & 1) != 0);
}

void Debug_WriteRenderState(Buffer_Standard* b, bool enabled) {
    if (!enabled) {
        Dbg_U32(b, 0);
        return;
    }
    // The word 38 goes before the body, and a disabled block is just 0, so the reader can tell the
    // two apart by the first word.
    Dbg_U32(b, 38);
    Debug_WriteRenderStateBody(b);
}

void Debug_WriteSurfaceList(Buffer_Standard* b, bool enabled) {
    if (!enabled) {
        Dbg_U32(b, 0);
        return;
    }
    Debug_WriteSurfaceListBody(b);
}

namespace {

// There is a break frame only while the pause loop runs; at any other time the break state reports
// none.
VMRun* BreakFrame() { return Debug_InPauseLoop() ? VM_CurrentRun() : nullptr; }

// A null object, or one that is not an instance, gives 0. 0 therefore stands for "no instance",
// and an instance whose id is 0 looks the same.
uint32_t IdOf(DVObjectBase* object) {
    if (!object) return 0;
    const int32_t id = Debug_InstanceId(object);
    return id < 0 ? 0 : static_cast<uint32_t>(id);
}

// Frame record: code address, instruction position, self and other ids, an argument count with the
// values, then the locals (always enabled).
void WriteFrameRecord(Buffer_Standard* b, const uint8_t* bytes, int32_t pos, DVObjectBase* self,
                      DVObjectBase* other, int32_t argc, const ScriptValue* args, DVObjectBase* locals) {
    Dbg_U64(b, reinterpret_cast<uint64_t>(bytes));
    Dbg_U32(b, static_cast<uint32_t>(pos));
    Dbg_U32(b, IdOf(self));
    Dbg_U32(b, IdOf(other));
    Dbg_U32(b, static_cast<uint32_t>(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc && args; ++i) Debug_WriteValue(b, &args[i]);
    Debug_WriteLocals(b, locals, true);
}

}  // namespace

// A disabled call stack is 0xFFFFFFFF, not 0. When enabled, the current script's arguments come
// first, then a patched frame count. Runs are walked from the break run outward: the break run
// itself gets no frame record, since its position is in the break-state header, but each outer run
// does. Every run then adds up to 100 of its saved call frames, newest first, and stops at the
// first frame without code.
void Debug_WriteCallStack(Buffer_Standard* b, bool enabled) {
    if (!enabled) {
        Dbg_U32(b, 0xFFFFFFFFu);
        return;
    }
    const CurrentScriptArguments args = Script_CurrentArguments();
    const int32_t argc = args.values ? args.count : 0;
    Dbg_U32(b, static_cast<uint32_t>(argc > 0 ? argc : 0));
    for (int32_t i = 0; i < argc; ++i) Debug_WriteValue(b, &args.values[i]);
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    uint32_t frames = 0;
    for (VMRun* run = BreakFrame(); run; run = run->outer) {
        if (run != BreakFrame()) {
            WriteFrameRecord(b, run->bytes, run->currentInstruction, run->self, run->other, run->argCount,
                             run->values ? run->values + run->base : nullptr, run->locals);
            ++frames;
        }
        // Example: a run with 130 saved frames writes frames 129 down to 30.
        const int32_t limit = std::min(run->frameCount, 100);
        for (int32_t k = 0; k < limit; ++k) {
            const VMCallFrame& f = run->frames[run->frameCount - 1 - k];
            if (!f.savedCode || !f.savedCode->bytecode) break;
            WriteFrameRecord(b, f.savedCode->bytecode->bytes, f.savedPc, f.savedSelf, f.savedOther, 0, nullptr,
                             f.savedLocals);
            ++frames;
        }
    }
    Dbg_PatchU32(b, at, frames);
}

// With a break run: the code address, the instruction, self and other, the locals (flag 16), an
// instance record behind a 1/0 marker (flag 32), and the call stack (flag 64). Without one, a
// single all-ones u64 stands in for that whole part. The rest is always present: globals (8), echo
// text, data-structure counts, instances (1), render state (2), surfaces (4) and the pending
// error.
void Debug_WriteBreakState(Buffer_Standard* b, int32_t flags) {
    VMRun* run = BreakFrame();
    if (run) {
        Dbg_U64(b, reinterpret_cast<uint64_t>(run->bytes));
        Dbg_U32(b, static_cast<uint32_t>(run->currentInstruction));
        if (Header_State().objectModel) {
            // Sending self and other as Object values puts them in the reported set, so the
            // debugger can ask about them later.
            ScriptValue v;
            v.setUndefined();
            v.kindWord = static_cast<uint32_t>(ValueKind::Object);
            v.obj = run->self;
            Debug_WriteValue(b, &v);
            v.obj = run->other;
            Debug_WriteValue(b, &v);
        } else {
            Dbg_U32(b, IdOf(run->self));
            Dbg_U32(b, IdOf(run->other));
        }
        Debug_WriteLocals(b, run->locals, (flags & 16) != 0);
        // The record follows only when self is a live instance; otherwise the marker is 0 and
        // nothing follows.
        if ((flags & 32) && IdOf(run->self) != 0) {
            Dbg_U32(b, 1);
            Debug_WriteInstanceObject(b, run->self);
        } else {
            Dbg_U32(b, 0);
        }
        Debug_WriteCallStack(b, (flags & 64) != 0);
    } else {
        Dbg_U64(b, 0xFFFFFFFFFFFFFFFFull);
    }
    Debug_WriteGlobals(b, (flags & 8) != 0);
    Debug_WriteEchoText(b);
    Debug_WriteDsCounts(b);
    Debug_WriteInstanceList(b, (flags & 1) != 0);
    Debug_WriteRenderState(b, (flags & 2) != 0);
    Debug_WriteSurfaceList(b, (flags & 4) != 0);
    Debug_WritePendingError(b);
}

// ---------------------------------------------------------------------------
// Data structures

int32_t Debug_DsCount(int32_t n, int32_t s) {
    // A negative start means "all of it if small": n when n is 50 or less, else 0. A start of 0 or
    // more gives the rest from start, capped at 50. Examples: n=120, s=100 gives 20; n=120, s=10
    // gives 50.
    if (s < 0) return n <= 50 ? n : 0;
    const int64_t left = static_cast<int64_t>(n) - s;
    return left <= 50 ? static_cast<int32_t>(left) : 50;
}

// The full size always goes out, with the number of items that follow after it, so the debugger
// can page through the rest.
void Debug_CountClamp(Buffer_Standard* b, int32_t size, int32_t start) {
    Dbg_U32(b, static_cast<uint32_t>(size));
    Dbg_U32(b, static_cast<uint32_t>(Debug_DsCount(size, start)));
}

// Always returns an empty string.
std::string Debug_StackTail() { return std::string(); }

namespace {

// When the handle names no structure and a reply is given, 0xFFFFFFFF is written and null
// returned; the caller then writes nothing more.
template <typename T>
T* DsLookup(DsHandleTable<T>& table, int32_t handle, Buffer_Standard* b) {
    T* c = table.Get(handle);
    if (!c && b) Dbg_U32(b, 0xFFFFFFFFu);
    return c;
}

}  // namespace

void Debug_WriteDsList(Buffer_Standard* b, int32_t handle, int32_t start) {
    CDS_List* list = DsLookup(DsList_Table(), handle, b);
    if (!list) return;
    const int32_t n = list->Size();
    const int32_t count = Debug_DsCount(n, start);
    Debug_CountClamp(b, n, start);
    // A negative start reads from item 0.
    const int32_t first = std::max(start, 0);
    for (int32_t i = 0; i < count && first + i < n; ++i) Debug_WriteValue(b, list->GetItem(first + i));
}

void Debug_WriteDsStack(Buffer_Standard* b, int32_t handle, int32_t start) {
    CDS_Stack* stack = DsLookup(DsStack_Table(), handle, b);
    if (!stack) return;
    const int32_t n = stack->Size();
    const int32_t count = Debug_DsCount(n, start);
    Debug_CountClamp(b, n, start);
    const int32_t first = std::max(start, 0);
    // Items go out top first: with n=5 and start 0, the first value is Items()[4].
    // Debug_SetDsStack indexes the same way.
    for (int32_t i = 0; i < count && first + i < n; ++i) Debug_WriteValue(b, &stack->Items()[n - 1 - first - i]);
}

void Debug_WriteDsQueue(Buffer_Standard* b, int32_t handle, int32_t start) {
    CDS_Queue* queue = DsLookup(DsQueue_Table(), handle, b);
    if (!queue) return;
    const int32_t n = queue->Size();
    const int32_t count = Debug_DsCount(n, start);
    Debug_CountClamp(b, n, start);
    const int32_t first = std::max(start, 0);
    // Positions count from the queue's head index, not from the start of the storage.
    for (int32_t i = 0; i < count && first + i < n; ++i)
        Debug_WriteValue(b, &queue->Items()[queue->HeadIndex() + first + i]);
}

void Debug_WriteDsPriority(Buffer_Standard* b, int32_t handle, int32_t start) {
    CDS_Priority* priority = DsLookup(DsPriority_Table(), handle, b);
    if (!priority) return;
    const int32_t n = priority->Size();
    const int32_t count = Debug_DsCount(n, start);
    Debug_CountClamp(b, n, start);
    const int32_t first = std::max(start, 0);
    // Each entry is its value, then its priority as f64; a priority that is not a Real goes out as
    // 0.0.
    for (int32_t i = 0; i < count && first + i < n; ++i) {
        Debug_WriteValue(b, &priority->Values()[first + i]);
        const ScriptValue& p = priority->Priorities()[first + i];
        Dbg_F64(b, p.is(ValueKind::Real) ? p.real : 0.0);
    }
}

// Holds the data-structure mutex for the whole walk. Entries follow the map's own iteration order:
// those before start are skipped, and writing stops after count, though the walk still visits
// every entry. If fewer than count were written, the count already sent is larger than the records
// that follow, and this is logged.
void Debug_WriteDsMap(Buffer_Standard* b, int32_t handle, int32_t start) {
    DsMutexGuard lock;
    CDS_Map* map = DsLookup(DsMap_Table(), handle, b);
    if (!map) return;
    const int32_t n = map->Size();
    const int32_t count = Debug_DsCount(n, start);
    Debug_CountClamp(b, n, start);
    const int32_t skip = std::max(start, 0);
    int32_t index = 0;
    int32_t written = 0;
    map->ForEach([&](MapEntry* entry) {
        const MapEntry& e = *entry;
        if (index++ < skip || written >= count) return;
        Debug_WriteValue(b, &e.key);
        Debug_WriteValue(b, &e.value);
        ++written;
    });
    if (written < count) {
        MainConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", n, skip, count);
    }
}

// A negative start sends every column when w*h is 400 or less, else none; for example 10x40 sends
// 10 columns and 21x20 sends 0. Otherwise start picks one column. Columns go out one after
// another, each as its h cells from top to bottom.
void Debug_WriteDsGrid(Buffer_Standard* b, int32_t handle, int32_t start) {
    CDS_Grid* grid = DsLookup(DsGrid_Table(), handle, b);
    if (!grid) return;
    const int32_t w = grid->Width();
    const int32_t h = grid->Height();
    int32_t columns;
    int32_t first = 0;
    if (start < 0) {
        columns = static_cast<int64_t>(w) * h <= 400 ? w : 0;
    } else {
        columns = 1;
        first = start;
    }
    Dbg_U32(b, static_cast<uint32_t>(w));
    Dbg_U32(b, static_cast<uint32_t>(h));
    // Mended: a column at or beyond the width would read cells outside the
    // grid; such a request answers no columns.
    if (first >= w) columns = 0;
    Dbg_U32(b, static_cast<uint32_t>(columns));
    if (columns == 0 || h == 0) return;
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t y = 0; y < h; ++y) Debug_WriteValue(b, grid->Cell(first + c, y));
}

// The index must lie within the list; the new value is stored through DsValue_Store.
bool Debug_SetDsList(int32_t handle, int32_t index, const ScriptValue* value) {
    CDS_List* list = DsList_Table().Get(handle);
    if (!list || index < 0 || index >= list->Size()) return false;
    DsValue_Store(list->GetItem(index), value);
    return true;
}

// The index is the entry's position in the map's iteration order, the same order Debug_WriteDsMap
// uses, so a position the debugger saw maps back to that entry. Only the value changes; the key
// stays.
bool Debug_SetDsMap(int32_t handle, int32_t index, const ScriptValue* value) {
    DsMutexGuard lock;
    CDS_Map* map = DsMap_Table().Get(handle);
    if (!map || index < 0 || index >= map->Size()) return false;
    int32_t i = 0;
    bool stored = false;
    map->ForEach([&](MapEntry* entry) {
        const MapEntry& e = *entry;
        if (i++ != index) return;
        DsValue_Store(const_cast<ScriptValue*>(&e.value), value);
        stored = true;
    });
    return stored;
}

bool Debug_SetDsStack(int32_t handle, int32_t index, const ScriptValue* value) {
    CDS_Stack* stack = DsStack_Table().Get(handle);
    if (!stack || index < 0 || index >= stack->Size()) return false;
    // Index 0 is the top of the stack, matching the order Debug_WriteDsStack sends.
    DsValue_Store(&stack->Items()[stack->Size() - 1 - index], value);
    return true;
}

bool Debug_SetDsQueue(int32_t handle, int32_t index, const ScriptValue* value) {
    CDS_Queue* queue = DsQueue_Table().Get(handle);
    if (!queue || index < 0 || index >= queue->Size()) return false;
    // As in Debug_WriteDsQueue, the index counts from the head.
    DsValue_Store(&queue->Items()[queue->HeadIndex() + index], value);
    return true;
}

bool Debug_SetDsPriority(int32_t handle, int32_t index, const ScriptValue* value) {
    CDS_Priority* priority = DsPriority_Table().Get(handle);
    if (!priority || index < 0 || index >= priority->Size()) return false;
    DsValue_Store(const_cast<ScriptValue*>(&priority->Values()[index]), value);
    return true;
}

bool Debug_SetDsGrid(int32_t handle, int32_t x, int32_t y, const ScriptValue* value) {
    CDS_Grid* grid = DsGrid_Table().Get(handle);
    // Both coordinates must be inside the grid, or nothing is stored.
    if (!grid || !grid->InGrid(x, y)) return false;
    DsValue_Store(grid->Cell(x, y), value);
    return true;
}

// ---------------------------------------------------------------------------
// Arrays, buffers, surfaces

void Debug_WriteArrays(Buffer_Standard* b, uint64_t address, int32_t start) {
    // The address is echoed first. Rows are read only from a reported array, and any other address
    // answers zero rows. A negative start sends every row when there are 10 or fewer, else none;
    // otherwise up to 10 rows from start, so 25 rows from start 20 gives rows 20..24. Each row
    // sends its length and then all of its values, without a cap.
    Dbg_U64(b, address);
    // Mended: an address from the wire is followed only when this runner
    // reported it; any other answers an array without rows.
    RefArray* array = Debug_WasReported(address) ? reinterpret_cast<RefArray*>(address) : nullptr;
    const int32_t n = array && array->rows ? array->rowCount : 0;
    int32_t f;
    int32_t r;
    if (start < 0) {
        f = 0;
        r = n <= 10 ? n : 0;
    } else {
        f = start;
        r = std::clamp(n - f, 0, 10);
    }
    Dbg_U32(b, static_cast<uint32_t>(n));
    Dbg_U32(b, static_cast<uint32_t>(f));
    Dbg_U32(b, static_cast<uint32_t>(r));
    for (int32_t row = f; row < f + r; ++row) {
        const RefArrayRow& rr = array->rows[row];
        Dbg_U32(b, static_cast<uint32_t>(rr.length));
        for (int32_t i = 0; i < rr.length; ++i) Debug_WriteValue(b, &rr.values[i]);
    }
}

void Debug_WriteBuffers(Buffer_Standard* b, int32_t id, uint32_t page, const Buffer_Standard* request) {
    // The id is echoed. A missing buffer, or the request or reply buffer itself, gives a single
    // 0xFFFFFFFF word.
    Dbg_U32(b, static_cast<uint32_t>(id));
    Buffer_Standard* buffer = Buffer_Get(id);
    if (!buffer || buffer == request || buffer == b) {
        Dbg_U32(b, 0xFFFFFFFFu);
        return;
    }
    const int64_t size = buffer->size;
    int64_t o = static_cast<int64_t>(page) * 1024;
    // Pages are 1024 bytes, and a page past the end is pulled back to the last one. Size 2500 with
    // page 7 gives offset 2048 and 452 bytes; size 0 gives offset 0 and no bytes.
    if (o >= size) o = size > 0 ? ((size - 1) / 1024) * 1024 : 0;
    const int64_t k = std::clamp<int64_t>(size - o, 0, 1024);
    Dbg_U32(b, static_cast<uint32_t>(size));
    Dbg_U32(b, static_cast<uint32_t>(buffer->kind));
    Dbg_U32(b, static_cast<uint32_t>(buffer->alignment));
    Dbg_U32(b, static_cast<uint32_t>(buffer->position));
    Dbg_U32(b, static_cast<uint32_t>(o));
    Dbg_U32(b, static_cast<uint32_t>(k));
    if (k > 0) Dbg_Bytes(b, buffer->data + o, static_cast<int32_t>(k));
}

void Debug_WriteSurfaces(Buffer_Standard* b, int32_t id, bool texturePage) {
    // Each call writes one surface item.
    Debug_WriteSurface(b, id, texturePage);
}
