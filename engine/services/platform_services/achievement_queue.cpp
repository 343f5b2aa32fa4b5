// The achievement and score post queue, its state machine and its cache file.
#include "engine/services/platform_services/achievement_queue.h"

#include <vector>

#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/platform/os_platform.h"

namespace {

// The one queue: a doubly linked list (head, tail, count) plus the entry being posted, the state,
// the wait counter and the availability flag.
AchievementQueueState g_Queue;

// Held by the tick for its whole step ("comsachievementcache").
Mutex& QueueLock() {
    // The function-local static constructs the mutex on first use, before the tick or Reset can
    // lock it.
    static Mutex mutex("comsachievementcache");
    return mutex;
}

// Links at the tail and counts the entry. The entry must not already be linked, which is why the
// Failed path calls Remove before Append.
void Append(AchievementPost* entry) {
    entry->next = nullptr;
    entry->previous = g_Queue.tail;
    if (g_Queue.tail != nullptr)
        g_Queue.tail->next = entry;
    else
        g_Queue.head = entry;
    g_Queue.tail = entry;
    ++g_Queue.count;
}

// Mended: the queue took an entry while it held 2048 or fewer, so it grew to
// 2049 entries; it now holds at most 2048.
bool Full() { return g_Queue.count >= kAchievementQueueLimit; }

// When the queue is full the post is refused and nothing is allocated. The name is copied into the
// entry, and null is stored as "".
bool AppendNew(int32_t kind, const char* name, uint32_t value) {
    if (Full()) return false;
    auto* entry = new AchievementPost;
    entry->kind = kind;
    entry->name = name != nullptr ? name : "";
    entry->value = value;
    Append(entry);
    return true;
}

// Little-endian, low byte first: 0x01020304 is written as 04 03 02 01; GetU32 reverses it.
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t GetU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// A score passes its 32 bits as a signed integer. Every other kind is copied bit for bit into a
// float with memcpy.
void Post(const AchievementPost& entry) {
    if (entry.kind == AchievementKind::Score) {
        Platform_PostHighScore(entry.kind, entry.name.c_str(), static_cast<int32_t>(entry.value));
    } else {
        float value;
        std::memcpy(&value, &entry.value, sizeof value);
        Platform_PostAchievement(entry.kind, entry.name.c_str(), value);
    }
}

}  // namespace

const AchievementQueueState& AchievementQueue_State() { return g_Queue; }

void AchievementQueue_Add(int32_t kind, const char* name, uint32_t value) {
    // The cache is rewritten after every add, even when a full queue refused the post.
    AppendNew(kind, name, value);
    AchievementCache_Save();
}

void AchievementQueue_LoadAndAdd(int32_t kind, const char* name, uint32_t value) {
    // The file is read only into an empty queue (see AchievementCache_Load), then the new post
    // goes behind what it loaded.
    AchievementCache_Load();
    AchievementQueue_Add(kind, name, value);
}

// Unlinks without freeing, so the caller owns the entry afterwards. If it was current, current is
// cleared so the tick never uses a stale pointer.
void AchievementQueue_Remove(AchievementPost* entry) {
    if (entry == nullptr) return;
    if (entry->previous != nullptr)
        entry->previous->next = entry->next;
    else if (g_Queue.head == entry)
        g_Queue.head = entry->next;
    if (entry->next != nullptr)
        entry->next->previous = entry->previous;
    else if (g_Queue.tail == entry)
        g_Queue.tail = entry->previous;
    entry->next = entry->previous = nullptr;
    --g_Queue.count;
    if (g_Queue.current == entry) g_Queue.current = nullptr;
}

void AchievementQueue_RemoveAndSave(AchievementPost* entry) {
    if (entry == nullptr) return;
    // The entry is unlinked, then freed, then the cache is rewritten without it.
    AchievementQueue_Remove(entry);
    delete entry;
    AchievementCache_Save();
}

void AchievementQueue_SetState(int32_t state) { g_Queue.state = state; }

void Achievements_SetAvailable(bool available) { g_Queue.available = available; }

bool Achievements_IsAvailable() { return g_Queue.available; }

void AchievementQueue_Tick() {
    // Returns before taking the lock when unavailable or empty. Posting waits for the platform to
    // call SetState with Posted or Failed.
    if (!g_Queue.available || g_Queue.count == 0) return;
    MutexGuard lock(QueueLock());
    switch (g_Queue.state) {
        // Idle makes the head current and marks it Posting before calling the platform, so an
        // answer given inside Post is not overwritten.
        case AchievementState::Idle: {
            AchievementPost* head = g_Queue.head;
            if (head == nullptr) break;
            g_Queue.current = head;
            g_Queue.state = AchievementState::Posting;
            if (head->kind == AchievementKind::Score || head->kind == AchievementKind::Achievement ||
                head->kind == AchievementKind::Increment) {
                Post(*head);
            } else {
                // A kind nobody can post is dropped, and costs one wait.
                AchievementQueue_RemoveAndSave(head);
                g_Queue.waitTicks = kAchievementRetryTicks;
                g_Queue.state = AchievementState::Waiting;
            }
            break;
        }
        case AchievementState::Posting: break;  // the platform answers through SetState
        case AchievementState::Posted:
            AchievementQueue_RemoveAndSave(g_Queue.current);
            g_Queue.state = AchievementState::Idle;
            break;
        case AchievementState::Failed: {
            // With kAchievementRetryTicks at N, Waiting counts down over N ticks and turns Idle on
            // the next one. Idle posts the new head one tick after that.
            g_Queue.waitTicks = kAchievementRetryTicks;
            g_Queue.state = AchievementState::Waiting;
            // The failed post goes behind all others, so it blocks none of them.
            if (AchievementPost* failed = g_Queue.current) {
                AchievementQueue_Remove(failed);
                Append(failed);
            }
            AchievementCache_Save();
            g_Queue.current = nullptr;
            break;
        }
        case AchievementState::Waiting:
            if (g_Queue.waitTicks > 0)
                --g_Queue.waitTicks;
            else
                g_Queue.state = AchievementState::Idle;
            break;
        default: break;
    }
}

std::string AchievementCache_FileName() {
    // The player's name plus a fixed suffix; empty when there is no player.
    const char* player = Platform_GetPlayerName();
    return player != nullptr ? std::string(player) + "achievementcache.dat" : std::string();
}

// Without a player nothing is written. Each record is a u32 kind, the name's bytes and a NUL, then
// the u32 value; the name "ab" takes 4 + 3 + 4 = 11 bytes.
void AchievementCache_Save() {
    if (Platform_GetPlayerName() == nullptr) return;
    std::vector<uint8_t> image;
    for (const AchievementPost* e = g_Queue.head; e != nullptr; e = e->next) {
        PutU32(image, static_cast<uint32_t>(e->kind));
        image.insert(image.end(), e->name.begin(), e->name.end());
        image.push_back(0);
        PutU32(image, e->value);
    }
    // Nothing to write leaves the old file as it was.
    if (image.empty() || image.size() > static_cast<size_t>(INT32_MAX)) return;
    LoadSave_WriteSaveFile(AchievementCache_FileName().c_str(), image.data(), static_cast<int32_t>(image.size()));
}

void AchievementCache_Load() {
    // Loads only into an empty queue and only when there is a player, so entries already queued
    // are never doubled.
    if (g_Queue.count != 0 || Platform_GetPlayerName() == nullptr) return;
    int32_t size = 0;
    char* file = LoadSave_ReadSaveFile(AchievementCache_FileName().c_str(), &size);
    if (file == nullptr) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file);
    const size_t end = size > 0 ? static_cast<size_t>(size) : 0;
    bool added = false;
    size_t at = 0;
    while (at < end) {
        // Mended: a file that ended inside a record was read past its end;
        // an incomplete last record is now left out.
        if (end - at < 4) break;
        const uint32_t kind = GetU32(bytes + at);
        const uint8_t* name = bytes + at + 4;
        // The NUL search is bounded by the bytes left, so a name with no terminator ends the
        // parse.
        const void* zero = std::memchr(name, 0, end - at - 4);
        if (zero == nullptr) break;
        const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(zero) - name);
        const size_t valueAt = at + 4 + nameLength + 1;
        if (valueAt > end || end - valueAt < 4) break;
        // Entries go through AppendNew, so the file can add at most the queue's limit. The `||
        // added` keeps an earlier success after a refused record.
        added = AppendNew(static_cast<int32_t>(kind), reinterpret_cast<const char*>(name), GetU32(bytes + valueAt)) ||
                added;
        at = valueAt + 4;
    }
    MM_FREE(file);
    // Rewrites the cache only when something was added.
    if (added) AchievementCache_Save();
}

void AchievementQueue_Reset() {
    // The lock keeps a tick from running while entries are freed. Resetting the state also clears
    // current, the state, the counters and the availability flag.
    MutexGuard lock(QueueLock());
    while (g_Queue.head != nullptr) {
        AchievementPost* entry = g_Queue.head;
        g_Queue.head = entry->next;
        delete entry;
    }
    g_Queue = AchievementQueueState{};
}
