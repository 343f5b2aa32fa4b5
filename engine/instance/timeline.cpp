/*
 * Keeps the game's timelines in three parallel arrays indexed by slot: the timeline, its name, and
 * whether that name was allocated here. Each CTimeLine holds parallel arrays of ascending step
 * times and tagged actions, where an action is an owned CEvent pointer or a script reference with
 * its low bit set. Chunk timelines are filled by LoadFromChunk and checked by Prepare, while
 * scripts add or change moments at run time. TimeLine_PerformMoment runs one moment under a
 * temporary CurrentEvent. Deleting a timeline empties its slot without shifting the table, so
 * indices stay stable.
 */
#include "engine/instance/timeline.h"

#include <cstdio>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/instance/event.h"
#include "engine/instance/instance.h"
#include "engine/script/current_event.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/script_value.h"

namespace {

constexpr int32_t kTimelineNoRoomChange = -1;
// Points at a constant -1 until a run state binds its own code, so PerformMoment can always
// dereference it.
const int32_t* g_TimelineNewRoomCode = &kTimelineNoRoomChange;

// The table: one timeline (or null) per slot, and each slot's name. Names
// read from the chunk point into the game image; names made at run time are
// owned (nameOwned).
int32_t g_TimeLineCount = 0;
CTimeLine** g_TimeLines = nullptr;
const char** g_TimeLineNames = nullptr;
bool* g_TimeLineNameOwned = nullptr;

void FreeAction(TimeLineAction action) {
    // Script references and 0 own nothing; only event pointers are deleted.
    if (action != 0 && !TimeLineAction_IsScript(action)) delete reinterpret_cast<CEvent*>(action);
}

void FreeSlot(int32_t i) {
    // The timeline's destructor frees its actions; the name is freed only when this table
    // allocated it, because chunk names point into the game image.
    delete g_TimeLines[i];
    g_TimeLines[i] = nullptr;
    if (g_TimeLineNameOwned[i]) MM_FREE(const_cast<char*>(g_TimeLineNames[i]));
    g_TimeLineNames[i] = nullptr;
    g_TimeLineNameOwned[i] = false;
}

void ResizeTable(int32_t count) {
    uint64_t n = static_cast<uint64_t>(count);
    // At least one element is requested, so the reallocation is never asked for zero bytes.
    g_TimeLines = static_cast<CTimeLine**>(MM_REALLOC(g_TimeLines, sizeof(CTimeLine*) * (n ? n : 1)));
    g_TimeLineNames = static_cast<const char**>(MM_REALLOC(g_TimeLineNames, sizeof(char*) * (n ? n : 1)));
    g_TimeLineNameOwned = static_cast<bool*>(MM_REALLOC(g_TimeLineNameOwned, sizeof(bool) * (n ? n : 1)));
    for (int32_t i = g_TimeLineCount; i < count; ++i) {
        g_TimeLines[i] = nullptr;
        g_TimeLineNames[i] = nullptr;
        g_TimeLineNameOwned[i] = false;
    }
    g_TimeLineCount = count;
}

const char* TimeLineNameForErrors(int32_t index) { return TimeLine_GetName(index); }

// Assembles the bytes in little-endian order whatever the host: 01 00 00 00 gives 1.
uint32_t TimelineReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

// ---------------------------------------------------------------------------
// CTimeLine

CTimeLine::CTimeLine() : m_count(0), m_capacity(0), m_times(nullptr), m_actions(nullptr) {}

CTimeLine::~CTimeLine() {
    // Clear must run before the arrays are freed, because it reads them to delete event actions.
    Clear();
    MM_FREE(m_times);
    MM_FREE(m_actions);
}

void CTimeLine::Reserve(int32_t count) {
    if (count <= m_capacity) return;
    // Doubles from the current capacity, or from 4: reserving 9 on an empty timeline goes 4, 8,
    // 16.
    int32_t cap = m_capacity ? m_capacity : 4;
    while (cap < count) cap *= 2;
    m_times = static_cast<int32_t*>(MM_REALLOC(m_times, sizeof(int32_t) * static_cast<uint64_t>(cap)));
    m_actions = static_cast<TimeLineAction*>(MM_REALLOC(m_actions, sizeof(TimeLineAction) * static_cast<uint64_t>(cap)));
    m_capacity = cap;
}

int32_t CTimeLine::GetTime(int32_t i) const { return i >= 0 && i < m_count ? m_times[i] : 0; }

TimeLineAction CTimeLine::GetEvent(int32_t i) const { return i >= 0 && i < m_count ? m_actions[i] : 0; }

int32_t CTimeLine::FindMoment(int32_t time) const {
    for (int32_t i = 0; i < m_count; ++i) {
        if (m_times[i] == time) return i;
    }
    return -1;
}

int32_t CTimeLine::FirstAtOrAfter(double t) const {
    // Relies on ascending times: for {0, 10, 20} and t 15 this gives 2, and LastAtOrBefore gives
    // 1.
    int32_t i = 0;
    while (i < m_count && static_cast<double>(m_times[i]) < t) ++i;
    return i;
}

int32_t CTimeLine::LastAtOrBefore(double t) const {
    int32_t i = m_count - 1;
    while (i >= 0 && static_cast<double>(m_times[i]) > t) --i;
    return i;
}

void CTimeLine::AddMomentScript(int32_t time, int32_t script) {
    // A time already present is left unchanged, so the search below never meets an equal time.
    if (FindMoment(time) >= 0) return;
    // The insertion point, found from the end: after the last moment whose
    // time is below the new one.
    int32_t at = m_count;
    while (at > 0 && m_times[at - 1] >= time) --at;
    // Reserve must come before the moves, since shifting writes one slot past the count; for {0,
    // 10, 20} and time 15, at is 2 and 20 moves to index 3.
    Reserve(m_count + 1);
    std::memmove(m_times + at + 1, m_times + at, sizeof(int32_t) * static_cast<size_t>(m_count - at));
    std::memmove(m_actions + at + 1, m_actions + at, sizeof(TimeLineAction) * static_cast<size_t>(m_count - at));
    m_times[at] = time;
    m_actions[at] = TimeLineAction_FromScript(script);
    ++m_count;
}

void CTimeLine::SetMomentScript(int32_t time, int32_t script) {
    int32_t i = FindMoment(time);
    if (i < 0) return;
    FreeAction(m_actions[i]);
    m_actions[i] = TimeLineAction_FromScript(script);
}

void CTimeLine::ClearMoment(int32_t time) {
    int32_t i = FindMoment(time);
    if (i < 0) return;
    FreeAction(m_actions[i]);
    // Later moments move down one place, keeping times ascending with no gap.
    std::memmove(m_times + i, m_times + i + 1, sizeof(int32_t) * static_cast<size_t>(m_count - i - 1));
    std::memmove(m_actions + i, m_actions + i + 1, sizeof(TimeLineAction) * static_cast<size_t>(m_count - i - 1));
    --m_count;
}

void CTimeLine::Clear() {
    for (int32_t i = 0; i < m_count; ++i) FreeAction(m_actions[i]);
    m_count = 0;
}

void CTimeLine::AppendMoment(int32_t time, TimeLineAction action) {
    // No order or duplicate check is made, so callers must append in ascending time for the
    // searches to hold.
    Reserve(m_count + 1);
    m_times[m_count] = time;
    m_actions[m_count] = action;
    ++m_count;
}

bool CTimeLine::LoadFromChunk(const uint8_t* image, uint32_t imageSize, uint32_t recordOffset) {
    Clear();
    // The 8-byte header is the name offset, not read here, followed by the moment count.
    if (!image || recordOffset > imageSize || imageSize - recordOffset < 8) return false;
    const uint8_t* record = image + recordOffset;
    const uint32_t moments = TimelineReadU32(record + 4);
    // The moment count comes from the file: its pairs must lie in the image.
    if ((imageSize - recordOffset - 8) / 8 < moments) return false;
    Reserve(static_cast<int32_t>(moments));
    for (uint32_t k = 0; k < moments; ++k) {
        const uint8_t* moment = record + 8 + 8ull * k;
        const uint32_t eventOffset = TimelineReadU32(moment + 4);
        TimeLineAction action = 0;
        if (eventOffset != 0) {
            CEvent* event = new CEvent();
            if (!event->Load(image, imageSize, eventOffset)) {
                delete event;
                // Moments appended before the failure stay in the timeline until it is cleared or
                // destroyed.
                return false;
            }
            action = reinterpret_cast<TimeLineAction>(event);
        }
        AppendMoment(static_cast<int32_t>(TimelineReadU32(moment)), action);
    }
    return true;
}

bool CTimeLine::Prepare() {
    // CurrentEvent names the moment being prepared; TimeLine_Prepare sets the object index.
    CurrentEvent.eventType = kEventTypeTimeline;
    for (int32_t i = 0; i < m_count; ++i) {
        CurrentEvent.eventNumber = m_times[i];
        TimeLineAction action = m_actions[i];
        if (action != 0 && !TimeLineAction_IsScript(action) && !reinterpret_cast<CEvent*>(action)->Prepare())
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The table

void TimeLine_FreeAll() {
    for (int32_t i = 0; i < g_TimeLineCount; ++i) FreeSlot(i);
    MM_FREE(g_TimeLines);
    MM_FREE(g_TimeLineNames);
    MM_FREE(g_TimeLineNameOwned);
    // The pointers are nulled along with the count, so a later ResizeTable starts a fresh
    // allocation.
    g_TimeLines = nullptr;
    g_TimeLineNames = nullptr;
    g_TimeLineNameOwned = nullptr;
    g_TimeLineCount = 0;
}

void TimeLine_Init() {
    TimeLine_FreeAll();
    Error_GetEnvironment().timelineName = TimeLineNameForErrors;
}

void TimeLine_InitTable(int32_t count) {
    TimeLine_Init();
    if (count > 0) ResizeTable(count);
}

CTimeLine* TimeLine_SetSlot(int32_t index, const char* name) {
    if (index < 0 || index >= g_TimeLineCount) return nullptr;
    // Whatever the slot held is freed, including an owned name; FreeSlot leaves the owned flag
    // false, so the new name is never freed here.
    FreeSlot(index);
    g_TimeLines[index] = new CTimeLine();
    g_TimeLineNames[index] = name;
    return g_TimeLines[index];
}

bool TimeLine_Prepare() {
    for (int32_t i = 0; i < g_TimeLineCount; ++i) {
        if (!g_TimeLines[i]) continue;
        CurrentEvent.objectIndex = i;
        if (!g_TimeLines[i]->Prepare()) return false;
    }
    return true;
}

int32_t TimeLine_Count() { return g_TimeLineCount; }

int32_t TimeLine_CountExisting() {
    int32_t n = 0;
    // Deleted slots stay in the table, so this can be lower than TimeLine_Count.
    for (int32_t i = 0; i < g_TimeLineCount; ++i) n += g_TimeLines[i] != nullptr;
    return n;
}

bool TimeLine_Exists(int32_t index) { return TimeLine_Get(index) != nullptr; }

CTimeLine* TimeLine_Get(int32_t index) {
    return index >= 0 && index < g_TimeLineCount ? g_TimeLines[index] : nullptr;
}

const char* TimeLine_GetName(int32_t index) {
    if (!TimeLine_Exists(index) || !g_TimeLineNames[index]) return "<undefined>";
    return g_TimeLineNames[index];
}

int32_t TimeLine_Find(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < g_TimeLineCount; ++i) {
        if (g_TimeLines[i] && g_TimeLineNames[i] && std::strcmp(g_TimeLineNames[i], name) == 0) return i;
    }
    return -1;
}

int32_t TimeLine_Add() {
    int32_t index = g_TimeLineCount;
    char name[32];
    // Appends at the old count: with 3 slots, the new timeline is "__newtimeline3" at index 3.
    std::snprintf(name, sizeof name, "__newtimeline%d", index);
    char* copy = String_Duplicate(name);
    ResizeTable(index + 1);
    g_TimeLines[index] = new CTimeLine();
    g_TimeLineNames[index] = copy;
    // Marked owned, so FreeSlot releases it with MM_FREE.
    g_TimeLineNameOwned[index] = true;
    return index;
}

bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_Exists(index)) return false;
    FreeSlot(index);
    return true;
}

void TimeLine_BindNewRoomCode(const int32_t* code) { g_TimelineNewRoomCode = code ? code : &kTimelineNoRoomChange; }

void TimeLine_PerformMoment(CInstance* self, CInstance* other, int32_t index, int32_t moment) {
    if (*g_TimelineNewRoomCode != kTimelineNoRoomChange) return;
    CTimeLine* timeline = TimeLine_Get(index);
    if (!timeline) return;
    TimeLineAction action = timeline->GetEvent(moment);
    // 0 covers both a moment without an action and an out-of-range index, since GetEvent returns 0
    // there.
    if (action == 0) return;

    // The caller's event context is restored afterwards, so a moment run from inside another event
    // leaves that event's context intact.
    CurrentEventRecord saved = CurrentEvent;
    CurrentEvent.eventType = kEventTypeTimeline;
    CurrentEvent.eventNumber = timeline->GetTime(moment);
    CurrentEvent.objectIndex = index;
    if (TimeLineAction_IsScript(action)) {
        ScriptValue result;
        result.setUndefined();
        Script_Execute(TimeLineAction_Script(action), self, other, 0, &result, nullptr);
        ScriptValue_Free(&result);
    } else {
        reinterpret_cast<CEvent*>(action)->Execute(self, other);
    }
    CurrentEvent = saved;
}
