// Timelines: resources that run actions on an instance at given steps. A
// timeline is a list of moments sorted by step time; each moment's action is
// an event from the game data or a script attached at run time.
#pragma once

#include <cstdint>

class CEvent;
class CInstance;

// A moment's action: a CEvent*, or (lowest bit set) a script reference
// stored as script index * 2 + 1; 0 is no action.
using TimeLineAction = uintptr_t;

inline bool TimeLineAction_IsScript(TimeLineAction a) { return (a & 1u) != 0; }
inline int32_t TimeLineAction_Script(TimeLineAction a) { return static_cast<int32_t>(a >> 1); }
inline TimeLineAction TimeLineAction_FromScript(int32_t script) {
    return (static_cast<TimeLineAction>(static_cast<uint32_t>(script)) << 1) | 1u;
}

class CTimeLine {
public:
    CTimeLine();
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    int32_t GetCount() const { return m_count; }
    // 0 outside [0, count).
    int32_t GetTime(int32_t i) const;
    TimeLineAction GetEvent(int32_t i) const;
    // Index of the moment at exactly that time, -1 when none.
    int32_t FindMoment(int32_t time) const;
    // First index whose time is >= t (count when t is beyond the last).
    int32_t FirstAtOrAfter(double t) const;
    // Last index whose time is <= t (-1 before the first or when empty).
    int32_t LastAtOrBefore(double t) const;
    int32_t MaxMoment() const { return m_count > 0 ? m_times[m_count - 1] : 0; }

    // Inserts a moment that runs the script (nothing when the time is taken).
    void AddMomentScript(int32_t time, int32_t script);
    // The moment at that time runs the script from now on.
    void SetMomentScript(int32_t time, int32_t script);
    // Removes the moment at that time (its action is freed; later moments
    // move down by one).
    void ClearMoment(int32_t time);
    // Removes every moment.
    void Clear();

    // Appends a moment (the chunk reader adds them in file order, which is
    // increasing time order); the timeline owns the action from now on.
    void AppendMoment(int32_t time, TimeLineAction action);
    // Clears the timeline and fills it from the timeline record at
    // recordOffset of the game image: name offset, moment count m, then m
    // pairs {step time, offset of the moment's event entry (0: no action)}.
    // False when the record or an event entry does not lie inside the image.
    bool LoadFromChunk(const uint8_t* image, uint32_t imageSize, uint32_t recordOffset);
    bool Prepare();

private:
    void Reserve(int32_t count);

    int32_t m_count;
    int32_t m_capacity;
    int32_t* m_times;
    TimeLineAction* m_actions;
};

// The "TMLN" chunk reader (in the runner, beside the other chunk readers).
bool TMLN_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

void TimeLine_Init();
// Empties the table and makes `count` empty slots (the chunk reader).
void TimeLine_InitTable(int32_t count);
// Puts a new empty timeline named `name` (a text that outlives the table,
// not copied) into slot index and returns it; null outside the table.
CTimeLine* TimeLine_SetSlot(int32_t index, const char* name);
bool TimeLine_Prepare();
int32_t TimeLine_Count();
int32_t TimeLine_CountExisting();
bool TimeLine_Exists(int32_t index);
CTimeLine* TimeLine_Get(int32_t index);
// "<undefined>" for a missing timeline.
const char* TimeLine_GetName(int32_t index);
// Lowest index holding a timeline of that name, -1 when none.
int32_t TimeLine_Find(const char* name);
// Appends an empty timeline named "__newtimeline<index>"; returns its index.
int32_t TimeLine_Add();
// Frees the timeline and its name; the slot stays (empty) so that the other
// indices keep naming the same timelines.
bool TimeLine_Delete(int32_t index);
void TimeLine_FreeAll();

// Runs moment `moment` of timeline `index` on self: a script moment through
// Script_Execute with no arguments, an event moment through its event.
// Nothing runs while a room change is pending.
void TimeLine_PerformMoment(CInstance* self, CInstance* other, int32_t index, int32_t moment);

// Where TimeLine_PerformMoment reads the pending new-room code (-1: none
// pending). The run state binds its own; null goes back to "never pending".
void TimeLine_BindNewRoomCode(const int32_t* code);
