// The game's own records in debugger replies, read from their areas: the
// frame rate, restarts, the instance records and list of the current room,
// the objects, rooms and timelines of the structure upload, the string table
// of older game files, the render state and the surfaces.
#include "engine/debugger/server/debugger_records.h"

#include <cstring>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/data/byte_buffer.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/game_image.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/surface.h"
#include "engine/gfx/texture.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/instance/event.h"
#include "engine/instance/instance.h"
#include "engine/instance/object.h"
#include "engine/instance/timeline.h"
#include "engine/net/debug_output.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/script/code.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/room/room.h"
#include "engine/runner/debug_side_file.h"
#include "engine/runner/game_file.h"
#include "engine/runner/game_step.h"
#include "engine/runner/main_loop.h"
#include "engine/services/run_state.h"

namespace {

// Reinterprets a signed field as its unsigned bit pattern for the wire, so -1 goes out as
// 0xFFFFFFFF; every id and index in these records passes through it.
uint32_t U(int32_t v) { return static_cast<uint32_t>(v); }

// Writes one instance record in a fixed field order that the reader must follow word for word. Its
// length is not fixed: it grows with the number of alarms, gains a layer word only for format2
// headers, and ends with a variable list. The path and timeline fields come from the optional
// pathTimeline block, and fixed fill-in values stand for them when that block is absent.
void WriteInstance(Buffer_Standard* b, CInstance* in) {
    Dbg_U32(b, U(in->id));
    Dbg_U32(b, U(in->objectIndex));
    Dbg_F32(b, in->x);
    Dbg_F32(b, in->y);
    Dbg_F32(b, in->direction);
    Dbg_F32(b, in->friction);
    Dbg_F32(b, in->gravity);
    Dbg_F32(b, in->gravityDirection);
    Dbg_F32(b, in->hspeed);
    Dbg_F32(b, in->vspeed);
    Dbg_F32(b, in->speed);
    Dbg_F32(b, in->xprevious);
    Dbg_F32(b, in->yprevious);
    Dbg_U32(b, U(in->spriteIndex));
    Dbg_F32(b, in->imageAlpha);
    Dbg_F32(b, in->imageAngle);
    Dbg_U32(b, in->imageBlend);
    Dbg_F32(b, in->imageIndex);
    // The image count is converted to a signed whole number first and then sent as that number's
    // bit pattern.
    Dbg_U32(b, static_cast<uint32_t>(static_cast<int32_t>(in->GetImageNumber())));
    Dbg_F32(b, in->imageSpeed);
    Dbg_F32(b, in->imageXScale);
    Dbg_F32(b, in->imageYScale);
    // Each entry of the alarms array adds one word, so the record's length follows that array's
    // size.
    for (int32_t alarm : in->alarms) Dbg_U32(b, U(alarm));
    const InstancePathTimeline* pt = in->pathTimeline;
    // 0xFFFFFFFF marks "no path" when the instance has no path/timeline block; the other path
    // fields then go out as zeros.
    Dbg_U32(b, pt ? U(pt->pathIndex) : 0xFFFFFFFFu);
    Dbg_F32(b, pt ? pt->pathPosition : 0.0f);
    Dbg_F32(b, pt ? pt->pathPositionPrevious : 0.0f);
    Dbg_U32(b, pt ? U(pt->pathEndAction) : 0);
    Dbg_F32(b, pt ? pt->pathScale : 0.0f);
    Dbg_F32(b, pt ? pt->pathSpeed : 0.0f);
    Dbg_F32(b, pt ? pt->pathOrientation : 0.0f);
    Dbg_F32(b, in->xstart);
    Dbg_F32(b, in->ystart);
    Dbg_U32(b, in->IsPersistent() ? 1 : 0);
    Dbg_F32(b, in->depth);
    Dbg_U32(b, (in->flags & InstanceFlag::Visible) ? 1 : 0);
    Dbg_S32(b, in->maskIndex);
    Dbg_U32(b, (in->flags & InstanceFlag::Solid) ? 1 : 0);
    Dbg_S32(b, in->bboxTop);
    Dbg_S32(b, in->bboxBottom);
    Dbg_S32(b, in->bboxLeft);
    Dbg_S32(b, in->bboxRight);
    // The lookup can give null, for example for a sprite index of -1, and then all four derived
    // sizes go out as 0.0. Each size is the sprite's pixel size times the matching image scale: a
    // width of 32 with imageXScale 2 gives 64.
    const CSprite* sprite = Sprite_Data(in->spriteIndex);
    Dbg_F32(b, sprite ? static_cast<float>(sprite->width) * in->imageXScale : 0.0f);
    Dbg_F32(b, sprite ? static_cast<float>(sprite->height) * in->imageYScale : 0.0f);
    Dbg_F32(b, sprite ? static_cast<float>(sprite->xOrigin) * in->imageXScale : 0.0f);
    Dbg_F32(b, sprite ? static_cast<float>(sprite->yOrigin) * in->imageYScale : 0.0f);
    // The physics block: this game has no physics bodies in its instances'
    // records here; eighteen zero words.
    for (int i = 0; i < 18; ++i) Dbg_U32(b, 0);
    // With no path/timeline block the timeline index is 0xFFFFFFFF, and the speed and position
    // below are -1.0 instead of 0.0.
    Dbg_U32(b, pt ? U(pt->timelineIndex) : 0xFFFFFFFFu);
    Dbg_U32(b, (in->flags & InstanceFlag::TimelineRunning) ? 1 : 0);
    Dbg_F32(b, pt ? pt->timelineSpeed : -1.0f);
    Dbg_F32(b, pt ? pt->timelinePosition : -1.0f);
    Dbg_U32(b, (in->flags & InstanceFlag::TimelineLoops) ? 1 : 0);
    // Only format2 headers carry this word, so a reader must know the header format to find the
    // variable list that follows.
    if (Header_State().format2) Dbg_F32(b, static_cast<float>(in->layerId));
    // The variables are keyed from base 100000, so slot 5 goes out as 100005. An instance without
    // a property map still writes its zero count.
    Debug_WriteInstanceVariables(b, in, true, 100000);
}

}  // namespace

// On false nothing at all has been written, so the caller must put its own marker in the reply.
bool Debug_WriteInstance(Buffer_Standard* b, int32_t id) {
    CInstance* in = Instance_FindById(id);
    if (!in) return false;
    WriteInstance(b, in);
    return true;
}

// Same as Debug_WriteInstance, but it starts from an object that may or may not be an instance;
// nothing is written when it is not one.
bool Debug_WriteInstanceObject(Buffer_Standard* b, DVObjectBase* object) {
    CInstance* in = Instance_FromObject(object);
    if (!in) return false;
    WriteInstance(b, in);
    return true;
}

// -1 means the object is not an instance; IdOf in the serialiser turns that into 0.
int32_t Debug_InstanceId(DVObjectBase* object) {
    const CInstance* in = Instance_FromObject(object);
    return in ? in->id : -1;
}

// A zero count is written first and its offset kept, then it is patched once the active list
// (followed through next) has been walked. With no current room the count stays 0 and no pairs
// follow.
void Debug_WriteActiveInstances(Buffer_Standard* b) {
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    uint32_t n = 0;
    if (Room_Current()) {
        for (CInstance* in = Room_Current()->activeFirst; in; in = in->next) {
            Dbg_U32(b, U(in->id));
            Dbg_U32(b, U(in->objectIndex));
            ++n;
        }
    }
    Dbg_PatchU32(b, at, n);
}

// ---------------------------------------------------------------------------
// The structure upload

namespace {

// The code's bytecode buffer address as a 64-bit number, or 0 when there is no code or no
// bytecode. The call-stack frames carry addresses of the same kind, taken from
// savedCode->bytecode->bytes.
uint64_t CodeAddress(const CCode* code) {
    return code && code->bytecode ? reinterpret_cast<uint64_t>(code->bytecode->bytes) : 0;
}

// u32 code index, u64 code address of a handler's code (-1 and 0 without).
void WriteCodeRef(Buffer_Standard* b, const CCode* code) {
    // Twelve bytes are always written, even for null code, so each event and timeline entry keeps
    // a fixed size.
    Dbg_U32(b, code ? U(code->index) : 0xFFFFFFFFu);
    Dbg_U64(b, CodeAddress(code));
}

}  // namespace

// Per object: its fields, its name, then one counted event list for each event type from 0 to
// EventType::Count-1. Each type makes its own pass over the whole event table, so the work is
// types times entries. An entry with a null value writes code index 0xFFFFFFFF, address 0 and a
// null name.
void Debug_WriteObjectSection(Buffer_Standard* b) {
    const int32_t at = b->position;
    Dbg_U32(b, 0);
    uint32_t n = 0;
    Object_ForEach([&](CObject* o) {
        Dbg_U32(b, U(o->index));
        // Only the Solid, Visible and Persistent bits pass the mask; any other object flag is
        // never sent.
        Dbg_U32(b, o->flags & (ObjectFlag::Solid | ObjectFlag::Visible | ObjectFlag::Persistent));
        Dbg_U32(b, U(o->spriteIndex));
        Dbg_U32(b, U(o->maskIndex));
        Dbg_U32(b, U(o->depth));
        Dbg_U32(b, U(o->parentIndex));
        Debug_WriteString(b, o->name);
        // The events of each type in the object's event table (its own and
        // those it inherits).
        for (int32_t type = 0; type < EventType::Count; ++type) {
            // Each type gets its own count placeholder, so a type with no events still writes a
            // zero word.
            const int32_t countAt = b->position;
            Dbg_U32(b, 0);
            uint32_t events = 0;
            o->events.ForEach([&](const auto& entry) {
                // An entry whose key type lies outside 0..Count-1 matches no pass and is never
                // written.
                if (Event_KeyType(entry.key) != type) return;
                const CCode* code = entry.value ? entry.value->code : nullptr;
                Dbg_U32(b, U(Event_KeyNumber(entry.key)));
                WriteCodeRef(b, code);
                Debug_WriteString(b, code ? code->name : nullptr);
                ++events;
            });
            Dbg_PatchU32(b, countAt, events);
        }
        ++n;
    });
    Dbg_PatchU32(b, at, n);
}

namespace {

// Entry k of the side file's instance-code name list: the "INST" entries
// are u32 offsets from the start of the side file to zero-terminated names.
const char* InstanceCodeName(uint32_t k) {
    // The name is refused unless the side file has an image and an INST list, k is below the entry
    // count, and the k-th four-byte entry fits inside the list's length. The arithmetic is 64-bit
    // so that (k+1)*4 cannot wrap. Example: a list length of 12 holds entries 0..2, and k=3 needs
    // 16 > 12, so it gives null.
    const DebugSideFile& f = DebugSideFile_Get();
    if (!f.image || !f.instances || k >= f.instanceCount || (static_cast<uint64_t>(k) + 1) * 4 > f.instancesLength)
        return nullptr;
    const uint32_t offset = GameFile_U32(f.instances + 4ull * k);
    // An offset of 0, or one at or past the side file's size, names nothing.
    if (offset == 0 || offset >= f.size) return nullptr;
    const char* name = reinterpret_cast<const char*>(f.image + offset);
    // A name that runs off the end of the side file counts as missing.
    if (!std::memchr(name, 0, f.size - offset)) return nullptr;
    return name;
}

}  // namespace

// Per room: its name, its creation-code reference, then a counted list of instance creation codes.
// Rooms that are null still take a slot, with a null name, a 0xFFFFFFFF code word and a zero
// count, so the room order matches Room_Table.
void Debug_WriteRoomSection(Buffer_Standard* b) {
    const std::vector<CRoom*>& rooms = Room_Table();
    Dbg_U32(b, static_cast<uint32_t>(rooms.size()));
    // k runs across all rooms, not per room: the side file's instance-name list is indexed by the
    // running number of instance records written so far.
    uint32_t k = 0;
    for (const CRoom* room : rooms) {
        Debug_WriteString(b, room ? room->name : nullptr);
        const CCode* code = room ? room->creationCode : nullptr;
        // Unlike WriteCodeRef, a missing creation code writes only the 0xFFFFFFFF word with no
        // address, so this entry is 4 bytes long instead of 12.
        if (code && code->index >= 0) {
            Dbg_U32(b, U(code->index));
            Dbg_U64(b, CodeAddress(code));
        } else {
            Dbg_U32(b, 0xFFFFFFFFu);
        }
        const int32_t at = b->position;
        Dbg_U32(b, 0);
        uint32_t n = 0;
        if (room && room->stored) {
            for (const RoomInstanceRecord& r : room->stored->instances) {
                const CCode* c = r.creationCodeSlot >= 0 ? Code_Get(r.creationCodeSlot) : nullptr;
                // A record with a negative id, no creation-code slot, or code without an index is
                // skipped without using up a side-file name, which keeps k in step with the
                // written records.
                if (r.id < 0 || !c || c->index < 0) continue;
                Dbg_U32(b, U(c->index));
                Dbg_U64(b, CodeAddress(c));
                Debug_WriteString(b, InstanceCodeName(k++));
                Dbg_U32(b, U(r.id));
                ++n;
            }
        }
        Dbg_PatchU32(b, at, n);
    }
}

void Debug_WriteTimelineSection(Buffer_Standard* b) {
    // A negative count goes out as 0, and the loop then does not run.
    const int32_t count = TimeLine_Count();
    Dbg_U32(b, static_cast<uint32_t>(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        CTimeLine* t = TimeLine_Get(i);
        // An empty timeline slot gives a null name and zero moments.
        Debug_WriteString(b, t ? TimeLine_GetName(i) : nullptr);
        const int32_t moments = t ? t->GetCount() : 0;
        Dbg_U32(b, U(moments));
        for (int32_t m = 0; m < moments; ++m) {
            Dbg_U32(b, U(t->GetTime(m)));
            const TimeLineAction action = t->GetEvent(m);
            const CCode* code = nullptr;
            // An action is either a script reference, whose code comes from the script, or a
            // non-null pointer read as a CEvent. A null action leaves code null, which
            // WriteCodeRef sends as -1 and 0.
            if (TimeLineAction_IsScript(action)) {
                const CScript* script = Script_Get(TimeLineAction_Script(action));
                code = script ? script->GetCode() : nullptr;
            } else if (action) {
                code = reinterpret_cast<const CEvent*>(action)->code;
            }
            WriteCodeRef(b, code);
        }
    }
}

void Debug_WriteStringTable(Buffer_Standard* b) {
    // Without an offset table the count is 0, and the table address below goes out as 0.
    const uint32_t count = GameFile_StringOffsets() ? GameFile_StringCount() : 0;
    Dbg_U64(b, reinterpret_cast<uint64_t>(GameFile_StringOffsets()));
    Dbg_U32(b, count);
    for (uint32_t i = 0; i < count; ++i) {
        // Each string's text begins 4 bytes past its table offset. The -4 test comes first because
        // 0xFFFFFFFC + 4 wraps to 0 in 32 bits.
        const uint32_t offset = GameFile_U32(GameFile_StringOffsets() + 4ull * i);
        // An offset of -4 names no string.
        Debug_WriteString(b, offset == 0xFFFFFFFCu ? nullptr : GameFile_String(offset + 4));
    }
}

// ---------------------------------------------------------------------------
// Render state and surfaces

void Debug_WriteRenderStateBody(Buffer_Standard* b) {
    // After the cache's own fields: the draw colour, the colour's top 8 bits as a separate word,
    // and the 3D mode as 1 or 0.
    RenderStateCache::WriteToBuffer(b);
    Dbg_U32(b, Draw_GetColour());
    Dbg_U32(b, Draw_GetColour() >> 24);
    Dbg_U32(b, Graphics_Get3DMode() ? 1 : 0);
}

// When the page count is zero or negative the body ends after that word, so the reader must stop
// there. Otherwise the application surface id and a counted id list follow.
void Debug_WriteSurfaceListBody(Buffer_Standard* b) {
    const int32_t pages = TexturePage_Count();
    Dbg_S32(b, pages);
    if (pages <= 0) return;
    Dbg_S32(b, Surface_ApplicationId());
    const std::vector<int32_t> ids = Surface_Ids();
    Dbg_U32(b, static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids) Dbg_U32(b, U(id));
}

// For a surface, the id is looked up and its texture page and size are used; for a texture page,
// the id is the page and the size comes from the texture. Any failure to get pixels (graphics not
// ready, no texture, zero size, read-back null) writes a single -1. Otherwise w*h*4 bytes follow
// the header: 256x128 gives 131072.
void Debug_WriteSurface(Buffer_Standard* b, int32_t id, bool texturePage) {
    // Batched vertices are flushed before any read-back so that the pixels include them.
    Batch_Flush();
    int32_t page = id;
    int32_t surfaceId = -1;
    int32_t w = 0;
    int32_t h = 0;
    if (!texturePage) {
        const Surface* surface = Surface_Get(id);
        page = surface ? surface->texturePage : -1;
        surfaceId = id;
        if (surface) {
            w = surface->width;
            h = surface->height;
        }
    }
    GLTexture* texture = Graphics_IsReady() && page >= 0 ? TexturePage_GetTexture(page) : nullptr;
    if (texture && texturePage) {
        w = texture->width;
        h = texture->height;
    }
    uint8_t* pixels = nullptr;
    if (texture && w > 0 && h > 0) {
        // Texture pages are read with ReadPixels and surfaces with ReadTargetPixels; the buffer is
        // freed with MM_FREE once it has been copied into the reply.
        pixels = texturePage ? GLTexture::ReadPixels(texture, 0, 0, w, h)
                             : GLTexture::ReadTargetPixels(texture, 0, 0, w, h);
    }
    if (!pixels) {
        Dbg_S32(b, -1);
        return;
    }
    const uint64_t bytes = static_cast<uint64_t>(w) * static_cast<uint64_t>(h) * 4;
    Dbg_S32(b, page);
    Dbg_S32(b, surfaceId);
    Dbg_U32(b, U(w));
    Dbg_U32(b, U(h));
    Dbg_U32(b, static_cast<uint32_t>(bytes));
    Dbg_Bytes(b, pixels, static_cast<int32_t>(bytes));
    MM_FREE(pixels);
}

// ---------------------------------------------------------------------------
// Frame rate and restart

double Debug_FpsReal() {
    // g_StepDelta is treated as microseconds: 16667 gives about 60.0. When it is zero or negative,
    // the measured figure is used instead.
    return g_StepDelta > 0 ? 1000000.0 / static_cast<double>(g_StepDelta)
                           : static_cast<double>(g_FrameTiming.measuredFps);
}

// The cast truncates toward zero, so 59.9 gives 59.
int32_t Debug_Fps() { return static_cast<int32_t>(g_FrameTiming.measuredFps); }

// This only asks for a restart by setting the pending room to ROOM_GAME_RESTART; nothing restarts
// inside this call.
void Debug_GameRestart() { g_RunState.newRoom = ROOM_GAME_RESTART; }
