// The store-neutral achievement service: a queue of pending achievement and
// score posts, kept in the save area across runs ("<player>achievementcache.dat")
// and worked off one entry at a time by a small state machine, with a pause
// of 600 ticks after a failure. The queue only runs while the platform's
// achievement service is available; on this platform it never is, so the
// queue is loaded at start, kept, and saved at shut-down.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

struct AchievementPost {
    AchievementPost* next = nullptr;      // towards the tail
    AchievementPost* previous = nullptr;  // towards the head
    int32_t kind = 0;  // 1 score; 2 and 3 achievement; others are dropped at the head
    std::string name;
    uint32_t value = 0;  // kind 1: the score's int32 bits; kinds 2, 3: the float's bits
};

namespace AchievementKind {
constexpr int32_t Score = 1;
constexpr int32_t Achievement = 2;
constexpr int32_t Increment = 3;
}  // namespace AchievementKind

namespace AchievementState {
constexpr int32_t Idle = 0;
constexpr int32_t Posting = 1;
constexpr int32_t Posted = 2;
constexpr int32_t Failed = 3;
constexpr int32_t Waiting = 4;
}  // namespace AchievementState

// The queue holds at most this many entries; further ones are dropped silently.
constexpr int32_t kAchievementQueueLimit = 2048;
// Ticks of waiting after a failed post.
constexpr int32_t kAchievementRetryTicks = 600;

struct AchievementQueueState {
    AchievementPost* head = nullptr;
    AchievementPost* tail = nullptr;
    int32_t count = 0;
    bool available = false;
    int32_t state = AchievementState::Idle;
    AchievementPost* current = nullptr;
    int32_t waitTicks = 0;
};
const AchievementQueueState& AchievementQueue_State();

inline uint32_t AchievementValue_Score(int32_t score) { return static_cast<uint32_t>(score); }
inline uint32_t AchievementValue_Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Appends a post at the tail (unless the queue is full) and saves the cache.
void AchievementQueue_Add(int32_t kind, const char* name, uint32_t value);
// Loads the cache first, then adds.
void AchievementQueue_LoadAndAdd(int32_t kind, const char* name, uint32_t value);
// Unlinks an entry; the caller owns it then.
void AchievementQueue_Remove(AchievementPost* entry);
// Unlinks and frees an entry, then saves the cache.
void AchievementQueue_RemoveAndSave(AchievementPost* entry);
// The platform's answer about the current post: Posted (2) or Failed (3).
void AchievementQueue_SetState(int32_t state);
void Achievements_SetAvailable(bool available);
bool Achievements_IsAvailable();
// One step of the state machine (the platform-service tick).
void AchievementQueue_Tick();

// The cache file's name: the player name followed by "achievementcache.dat".
std::string AchievementCache_FileName();
// Writes the queue, head to tail, as the cache file; an empty queue writes
// nothing and leaves an existing file as it was.
void AchievementCache_Save();
// Reads the cache file into an empty queue (a missing file changes nothing).
void AchievementCache_Load();

// Frees every entry and puts the machine back to idle, service unavailable;
// writes nothing.
void AchievementQueue_Reset();
