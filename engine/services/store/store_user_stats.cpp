// Statistics, achievements and leaderboards of the store layer: the user's
// statistics arrive once at start-up, changes are stored once per step;
// leaderboards are found (or created) by name and cached, uploads and
// downloads wait in a pending list until their leaderboard's handle is
// known, and results reach scripts as store events.
#include "engine/services/store/store_user_stats.h"

#include <cstdio>
#include <cstring>
#include <forward_list>
#include <string>
#include <vector>

#include "engine/data/buffer.h"
#include "engine/data/ds_services.h"
#include "engine/foundation/base64.h"
#include "engine/foundation/console.h"
#include "engine/foundation/mutex.h"
#include "engine/net/async_request.h"
#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"
#include "engine/services/store/store_callbacks.h"
#include "engine/services/store/store_features.h"
#include "engine/services/store_layer.h"

using namespace store_api;

namespace {

// Upper bound of a cached or pending leaderboard name, terminator included, so at most 127
// characters are kept and compared.
constexpr int32_t kNameSize = 128;
// Largest detail block an upload takes from a buffer; more is cut to this many bytes.
constexpr int32_t kMaxDetailBytes = 256;
// kMaxDetailBytes as 32-bit words (256 / 4 = 64); the unit in which details are uploaded,
// downloaded and stored per entry.
constexpr int32_t kMaxDetailWords = 64;

// One leaderboard known by name; an entry is appended before its find request is sent, so every
// find in flight has an entry to report into.
struct LeaderboardCacheEntry {
    SteamLeaderboard_t handle = 0;
    char name[kNameSize] = {};
    // Set to 1 only when a find result reports the leaderboard; until then the handle is 0 and
    // queued operations wait.
    uint8_t found = 0;
    // Keeps a second create request for the same name from being sent while one is in flight.
    uint8_t createRequested = 0;
};

// An upload or download whose leaderboard handle was not yet known when it was asked for;
// FlushPending sends it once the name's cache entry is found.
struct PendingLeaderboardOp {
    char name[kNameSize] = {};
    bool isUpload = false;
    // The download's request type, passed unchanged to the download call.
    int32_t requestType = 0;
    int32_t score = 0;
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    int32_t requestId = -1;  // download: the id of its request record
    // Upload id returned to the script at request time and echoed in the upload event, so scripts
    // can match the two.
    int32_t postId = 0;
    // Upload detail words, at most kMaxDetailWords, taken from a buffer.
    std::vector<int32_t> details;
};

// A name as the cache keeps it: at most 127 characters.
struct LeaderboardName {
    char text[kNameSize];
    // A null name becomes an empty name; longer names are cut so they match the cache's kNameSize
    // comparison.
    explicit LeaderboardName(const char* name) { std::snprintf(text, sizeof text, "%s", name ? name : ""); }
};

// Owns the three stats callbacks; constructing it registers them and destroying it unregisters
// them in reverse order, so its lifetime is the time the callbacks are live.
class UserStatCallbacks {
public:
    UserStatCallbacks() {
        stored.Register();
        achievementStored.Register();
        received.Register();
    }
    ~UserStatCallbacks() {
        received.Unregister();
        achievementStored.Unregister();
        stored.Unregister();
    }

private:
    void OnStored(UserStatsStored_t* data);
    void OnAchievementStored(UserAchievementStored_t* data);
    void OnReceived(UserStatsReceived_t* data);

    StoreCallback<UserStatsStored_t, UserStatCallbacks> stored{this, &UserStatCallbacks::OnStored};
    StoreCallback<UserAchievementStored_t, UserStatCallbacks> achievementStored{
        this, &UserStatCallbacks::OnAchievementStored};
    StoreCallback<UserStatsReceived_t, UserStatCallbacks> received{this, &UserStatCallbacks::OnReceived};
};

// Deletes itself in OnResult except on an IO failure, where it rebinds itself to a retried request
// and stays alive.
class CLeaderboardFindHandler final : public StoreRequest<LeaderboardFindResult_t> {
public:
    char name[kNameSize] = {};
    // Whether the find should create the leaderboard; kept so a retry sends the same kind of
    // request.
    bool create = false;
    int32_t sortMethod = 0;
    int32_t displayType = 0;

protected:
    void OnResult(LeaderboardFindResult_t* result, bool ioFailure) override;
};

class CLeaderboardUploadHandler final : public StoreRequest<LeaderboardScoreUploaded_t> {
public:
    int32_t postId = 0;

protected:
    void OnResult(LeaderboardScoreUploaded_t* result, bool ioFailure) override;
};

// Carries the id of the request record that receives the downloaded entries.
class CLeaderboardDownloadHandler final : public StoreRequest<LeaderboardScoresDownloaded_t> {
public:
    int32_t requestId = 0;

protected:
    void OnResult(LeaderboardScoresDownloaded_t* result, bool ioFailure) override;
};

// State shared by every function and handler in this file; one instance, reset by Init and
// Shutdown.
struct StatsState {
    bool statsReady = false;
    // Set by any successful setter or reset; cleared only once StoreStats accepts the store, so a
    // failed store is tried again on the next call.
    bool storePending = false;
    UserStatCallbacks* callbacks = nullptr;
    std::vector<LeaderboardCacheEntry> cache;
    std::forward_list<PendingLeaderboardOp> pending;  // newest first
    // Next id handed out by an upload; it grows on every accepted upload call, whether the upload
    // is sent or queued.
    int32_t nextPostId = 1;
};

StatsState s_Stats;

ISteamUserStats* Stats() {
    SteamContext* c = Steam_Context();
    return c ? c->userStats : nullptr;
}

bool StoreUserStatsLoggedOn() {
    SteamContext* c = Steam_Context();
    return c && c->user && c->user->BLoggedOn();
}

// Callbacks carry a game id; only those of the running app are handled.
bool RunningGame(uint64_t gameId) { return gameId == static_cast<uint64_t>(Steam_RunningAppId()); }

void UserStatCallbacks::OnStored(UserStatsStored_t* data) {
    // Store results of other games are ignored.
    if (!RunningGame(data->gameId)) return;
    if (data->result == kResultOK)
        MainConsole->Output("StoreStats - success\n");
    else if (data->result == kResultInvalidParam)
        MainConsole->Output("StoreStats - some failed to validate\n");
    else
        MainConsole->Output("Error storing stats\n");
}

void UserStatCallbacks::OnAchievementStored(UserAchievementStored_t* data) {
    if (!RunningGame(data->gameId)) return;
    MainConsole->Output("achievement store SUCCESS\n");
}

void UserStatCallbacks::OnReceived(UserStatsReceived_t* data) {
    if (!RunningGame(data->gameId)) return;
    if (data->result == kResultOK) {
        MainConsole->Output("Received stats and achievements from Steam\n");
        // Every stat and achievement builtin returns 0 until this is set.
        s_Stats.statsReady = true;
    } else {
        MainConsole->Output("RequestStats - failed: %d\n", data->result);
    }
}

// The cache entry of a name, or -1.
int32_t FindEntry(const char* name) {
    for (size_t i = 0; i < s_Stats.cache.size(); ++i) {
        // strncmp over kNameSize compares whole stored names, since both sides end within 128
        // bytes.
        if (std::strncmp(s_Stats.cache[i].name, name, kNameSize) == 0) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t AppendEntry(const char* name, bool createRequested) {
    std::vector<LeaderboardCacheEntry>& cache = s_Stats.cache;
    // Grows the capacity in steps of 64 entries instead of letting push_back choose.
    if (cache.size() == cache.capacity()) cache.reserve(cache.capacity() + 64);
    LeaderboardCacheEntry entry;
    std::snprintf(entry.name, sizeof entry.name, "%s", name);
    entry.createRequested = createRequested ? 1 : 0;
    cache.push_back(entry);
    return static_cast<int32_t>(cache.size()) - 1;
}

// Sends a find (or find-or-create) request and binds a handler to its call; without a store
// interface nothing is sent and no handler is made.
void IssueFind(const char* name, bool create, int32_t sortMethod, int32_t displayType,
               CLeaderboardFindHandler* handler = nullptr) {
    ISteamUserStats* stats = Stats();
    if (stats == nullptr) return;
    const SteamAPICall_t call =
        create ? stats->FindOrCreateLeaderboard(name, sortMethod, displayType) : stats->FindLeaderboard(name);
    // A fresh handler is made for a first request; a retry passes the existing handler, which
    // already holds the name and parameters.
    if (handler == nullptr) {
        handler = new CLeaderboardFindHandler();
        std::snprintf(handler->name, sizeof handler->name, "%s", name);
        handler->create = create;
        handler->sortMethod = sortMethod;
        handler->displayType = displayType;
    }
    // Binding ties the handler to this call, so OnResult runs when the call completes.
    handler->Bind(call);
}

// Sends one score upload with its details; the handler later posts the upload event with this post
// id.
void SendUpload(SteamLeaderboard_t handle, int32_t method, int32_t score, const std::vector<int32_t>& details,
                int32_t postId) {
    ISteamUserStats* stats = Stats();
    if (stats == nullptr) return;
    const SteamAPICall_t call =
        stats->UploadLeaderboardScore(handle, method, score, details.data(), static_cast<int32_t>(details.size()));
    auto* handler = new CLeaderboardUploadHandler();
    handler->postId = postId;
    handler->Bind(call);
}

// Sends one entry download; its handler writes the result into the request record with this id.
void SendDownload(SteamLeaderboard_t handle, int32_t type, int32_t start, int32_t end, int32_t requestId) {
    ISteamUserStats* stats = Stats();
    if (stats == nullptr) return;
    const SteamAPICall_t call = stats->DownloadLeaderboardEntries(handle, type, start, end);
    auto* handler = new CLeaderboardDownloadHandler();
    handler->requestId = requestId;
    handler->Bind(call);
}

// Marks a download's request record finished with the status.
void FinishDownloadRecord(int32_t requestId, int32_t status) {
    // The request records are looked up under the HTTP mutex, which the download handler also
    // holds while it writes a record.
    MutexGuard lock(HttpMutex());
    HTTP_REQ_CONTEXT* record = AsyncRequest_FindById(requestId);
    if (record == nullptr) return;
    record->state = AsyncState::Finished;
    record->status = status;
}

// Sends every pending operation whose leaderboard is found, keeping the
// others in order.
void FlushPending() {
    // Walks the list with a trailing iterator, because a forward_list can only erase the element
    // after a given position.
    ISteamUserStats* stats = Stats();
    auto before = s_Stats.pending.before_begin();
    for (auto it = s_Stats.pending.begin(); it != s_Stats.pending.end();) {
        const int32_t index = FindEntry(it->name);
        // Not yet found (or no longer cached): the operation stays and the trailing iterator moves
        // on.
        if (index < 0 || !s_Stats.cache[static_cast<size_t>(index)].found) {
            before = it++;
            continue;
        }
        const SteamLeaderboard_t handle = s_Stats.cache[static_cast<size_t>(index)].handle;
        // The name is read back from the store only for the log line; the cache lookup used the
        // stored name.
        const char* lbName = stats ? stats->GetLeaderboardName(handle) : nullptr;
        if (it->isUpload) {
            MainConsole->Output("Sending queued LB post: %s, %d \n", lbName ? lbName : "", it->score);
            SendUpload(handle, kUploadKeepBest, it->score, it->details, it->postId);
        } else {
            MainConsole->Output("Sending queued LB get: %s, %d, %d, %d, %d \n", lbName ? lbName : "", it->requestId,
                                it->requestType, it->rangeStart, it->rangeEnd);
            SendDownload(handle, it->requestType, it->rangeStart, it->rangeEnd, it->requestId);
        }
        // erase_after returns the element following the removed one, so the loop goes on without
        // advancing before.
        it = s_Stats.pending.erase_after(before);
    }
}

// Drops every pending operation of a name; a dropped download still ends
// with status -1.
void DropPending(const char* name) {
    // Same trailing-iterator walk as FlushPending.
    auto before = s_Stats.pending.before_begin();
    for (auto it = s_Stats.pending.begin(); it != s_Stats.pending.end();) {
        if (std::strncmp(it->name, name, kNameSize) != 0) {
            before = it++;
            continue;
        }
        // Uploads are dropped without any event; a download's record is finished with status -1,
        // so its script still gets a failed download event.
        if (!it->isUpload) FinishDownloadRecord(it->requestId, -1);
        it = s_Stats.pending.erase_after(before);
    }
}

// Runs when a find or find-or-create call completes; it either stores the handle and sends the
// waiting operations, retries, or forgets the name.
void CLeaderboardFindHandler::OnResult(LeaderboardFindResult_t* result, bool ioFailure) {
    const int32_t index = FindEntry(name);
    // The result is discarded when no cache entry of its name exists any more.
    if (index < 0) {
        MainConsole->Output("ERROR: failed to find entry for leaderboard: %s\n", name);
        delete this;
        return;
    }
    // An IO failure retries the same request with this handler, which is why it is not deleted
    // here.
    if (ioFailure) {
        MainConsole->Output("IO Error finding leaderboard \"%s\" - retrying\n", name);
        IssueFind(name, create, sortMethod, displayType, this);
        return;
    }
    LeaderboardCacheEntry& entry = s_Stats.cache[static_cast<size_t>(index)];
    // Example: a download queued for name "x" before the find was sent is sent by FlushPending
    // right here, once the handle is stored.
    if (result->found) {
        MainConsole->Output("found leaderboard: %s\n", name);
        entry.handle = result->leaderboard;
        entry.found = 1;
        // The entry is marked found first, since FlushPending only sends operations whose entry is
        // found.
        FlushPending();
        delete this;
        return;
    }
    // Not found: the waiting operations are dropped and the entry removed, so a later request for
    // the name sends a new find.
    MainConsole->Output("Failed to find leaderboard \"%s\"\n", name);
    DropPending(name);
    // Removal swaps the last entry into this slot, so cache indices are not stable across a find
    // result.
    s_Stats.cache[static_cast<size_t>(index)] = s_Stats.cache.back();
    s_Stats.cache.pop_back();
    delete this;
}

void CLeaderboardUploadHandler::OnResult(LeaderboardScoreUploaded_t* result, bool ioFailure) {
    ISteamUserStats* stats = Stats();
    const char* found = stats ? stats->GetLeaderboardName(result->leaderboard) : nullptr;
    const std::string name = found ? found : "";
    // Success needs both a successful upload and no IO failure; "updated" below further needs the
    // score to have changed.
    const bool success = result->success && !ioFailure;
    if (ioFailure)
        MainConsole->Output("IO Error uploading score %d to \"%s\"\n", result->score, name.c_str());
    else if (result->success && result->scoreChanged)
        MainConsole->Output("uploaded score %d to lb %s - score was updated\n", result->score, name.c_str());
    else if (result->success)
        MainConsole->Output("uploaded score %d to lb %s - score was not updated\n", result->score, name.c_str());
    else
        MainConsole->Output("Failed to upload score %d to \"%s\"\n", result->score, name.c_str());
    // Each key is followed by a number and a text; numeric values here pass a null text, text
    // values pass 0.0 with the text.
    const int32_t map = DsMap_CreateFromArgs(
        6, "event_type", 0.0, "leaderboard_upload", "lb_name", 0.0, name.c_str(), "success", success ? 1.0 : 0.0,
        nullptr, "updated", success && result->scoreChanged ? 1.0 : 0.0, nullptr, "post_id",
        static_cast<double>(postId), nullptr, "score", static_cast<double>(result->score), nullptr);
    Steam_PostEvent(map);
    delete this;
}

// memcpy reads and writes values at any offset, including the unaligned 8-byte field at offset 20
// of an entry slot.
template <typename T>
void Put(uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}
template <typename T>
T Get(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Fills the request record's payload with the leaderboard handle, name, entry count and each
// entry's packed fields and details, then marks the record finished.
void CLeaderboardDownloadHandler::OnResult(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
    MutexGuard lock(HttpMutex());
    HTTP_REQ_CONTEXT* record = AsyncRequest_FindById(requestId);
    // A record that is gone, has no data or is too small for the payload layout gets nothing
    // written.
    if (record == nullptr || record->data == nullptr || record->bufferSize < kLeaderboardPayloadSize) {
        MainConsole->Output("ERROR: failed to identify context for leaderboard download result\n");
        delete this;
        return;
    }
    // Status 1 marks a filled payload; an IO failure overrides it with -1 below.
    record->state = AsyncState::Finished;
    record->status = 1;
    // On an IO failure the payload is left as it was; the finish function reports only the failure
    // status.
    if (ioFailure) {
        record->status = -1;
        MainConsole->Output("Download leaderboard scores: IO Failure\n");
        delete this;
        return;
    }
    ISteamUserStats* stats = Stats();
    uint8_t* payload = record->data;
    Put<uint64_t>(payload + kPayloadHandle, result->leaderboard);
    const char* lbName = stats ? stats->GetLeaderboardName(result->leaderboard) : nullptr;
    std::memset(payload + kPayloadName, 0, kNameSize);
    std::snprintf(reinterpret_cast<char*>(payload + kPayloadName), kNameSize, "%s", lbName ? lbName : "");
    // The count is clamped to 0..kLeaderboardMaxEntries, so the loop never writes past the entry
    // table; entries beyond the maximum are not read.
    int32_t count = result->entryCount;
    if (count < 0) count = 0;
    if (count > kLeaderboardMaxEntries) count = kLeaderboardMaxEntries;
    Put<int32_t>(payload + kPayloadCount, count);
    MainConsole->Output("got scores for lb:%s %d entries\n", lbName ? lbName : "", count);
    for (int32_t i = 0; i < count; ++i) {
        // Mended: the client's entry structure was written straight into a
        // 28-byte slot, but it is larger (its 64-bit content handle is
        // aligned), so each entry ran over the start of the next and the
        // last one past the entry table. The entry is read into its own
        // structure and its fields packed into the slot.
        LeaderboardEntry_t entry{};
        // Zero-filled, so words past an entry's detail count are stored as zeros.
        int32_t details[kMaxDetailWords] = {};
        if (stats) stats->GetDownloadedLeaderboardEntry(result->entries, i, &entry, details, kMaxDetailWords);
        // Each entry slot is kPayloadEntrySize bytes; the fields below fill bytes 0 to 27.
        uint8_t* slot = payload + kPayloadEntries + i * kPayloadEntrySize;
        Put<uint64_t>(slot + 0, entry.steamIdUser);
        Put<int32_t>(slot + 8, entry.globalRank);
        Put<int32_t>(slot + 12, entry.score);
        Put<int32_t>(slot + 16, entry.detailCount);
        // Offsets: user id 0..7, rank 8..11, score 12..15, detail count 16..19, content handle
        // 20..27.
        Put<uint64_t>(slot + 20, entry.ugcHandle);
        int32_t detailCount = entry.detailCount;
        if (detailCount < 0) detailCount = 0;
        if (detailCount > kMaxDetailWords) detailCount = kMaxDetailWords;
        uint8_t* detailSlot = payload + kPayloadDetails + i * kPayloadDetailSize;
        Put<int32_t>(detailSlot, detailCount);
        // All kMaxDetailWords words (256 bytes) are copied after the 4-byte count, whatever the
        // count is.
        std::memcpy(detailSlot + 4, details, sizeof details);
    }
    delete this;
}

// Reads a store text argument as the cache keeps it.
LeaderboardName NameArgument(ScriptValue* args, int i) { return LeaderboardName(DVGS(args, i)); }

}  // namespace

// Mended: a persona name was escaped for '"' and '\' only, so a name with a
// line break or another control character made entries text that
// json_decode refused. Control characters are written as JSON escapes too.
void Leaderboard_AppendJsonText(std::string& out, const char* text) {
    static const char kHex[] = "0123456789abcdef";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        switch (*p) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (*p < 0x20) {
                    out += "\\u00";
                    out += kHex[*p >> 4];
                    out += kHex[*p & 15];
                } else {
                    out += static_cast<char>(*p);
                }
        }
    }
}

// Builds the JSON text of a payload's entries, one object per entry with name, score, rank and,
// when it has details, base64 data.
std::string Leaderboard_EntriesText(const uint8_t* payload, PersonaNameLookup personaName) {
    std::string text = "{\n\"entries\": [\n";
    // The count is clamped again here, as the payload is read back without trusting what was
    // written.
    int32_t count = Get<int32_t>(payload + kPayloadCount);
    if (count < 0) count = 0;
    if (count > kLeaderboardMaxEntries) count = kLeaderboardMaxEntries;
    char number[64];
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* slot = payload + kPayloadEntries + i * kPayloadEntrySize;
        const uint64_t user = Get<uint64_t>(slot);
        const int32_t rank = Get<int32_t>(slot + 8);
        const int32_t score = Get<int32_t>(slot + 12);
        const uint8_t* detailSlot = payload + kPayloadDetails + i * kPayloadDetailSize;
        int32_t words = Get<int32_t>(detailSlot);
        if (words < 0) words = 0;
        if (words > kMaxDetailWords) words = kMaxDetailWords;
        text += "{ \"name\":\"";
        Leaderboard_AppendJsonText(text, personaName ? personaName(user) : "");
        // With persona "p", score 100 and rank 1 an entry reads { "name":"p" , "score":100 ,
        // "rank":1 }, with the data field inserted before the closing brace when details exist.
        std::snprintf(number, sizeof number, "\" , \"score\":%d , \"rank\":%d", score, rank);
        text += number;
        // Only the detail count's words are encoded: 3 words give 12 bytes of base64 input.
        if (words > 0) {
            // Sized for the largest block, kMaxDetailBytes, which the clamp on words keeps to.
            char encoded[Base64_EncodedSize(kMaxDetailBytes)];
            Base64_Encode(detailSlot + 4, words * 4, encoded);
            text += ", \"data\":\"";
            text += encoded;
            text += "\" }";
        } else {
            text += " }";
        }
        // A comma follows every entry but the last, keeping the array valid JSON.
        text += i + 1 < count ? ",\n" : "\n";
    }
    text += "]}";
    return text;
}

// Turns a finished download record into the leaderboard_download event map; status 0 means
// success, -1 failure.
int32_t LeaderboardDownload_Finish(HTTP_REQ_CONTEXT* record, void*, int32_t* mapHandle) {
    const double id = static_cast<double>(record->id);
    // A failed, empty or too-small record yields an event with status -1, no entries and a null
    // text for lb_name and entries.
    if (record->status < 0 || record->data == nullptr || record->bufferSize < kLeaderboardPayloadSize) {
        *mapHandle = DsMap_CreateFromArgs(6, "event_type", 0.0, "leaderboard_download", "id", id, nullptr, "status",
                                          -1.0, nullptr, "lb_name", 0.0, nullptr, "num_entries", 0.0, nullptr,
                                          "entries", 0.0, nullptr);
        return kEventSteam;
    }
    const uint8_t* payload = record->data;
    char name[kNameSize];
    // The name is copied and terminated at its last byte, so a full 128-byte field still gives a
    // bounded string.
    std::memcpy(name, payload + kPayloadName, kNameSize);
    name[kNameSize - 1] = '\0';
    int32_t count = Get<int32_t>(payload + kPayloadCount);
    if (count < 0) count = 0;
    if (count > kLeaderboardMaxEntries) count = kLeaderboardMaxEntries;
    // Names are looked up at finish time through the friends interface; a missing interface or
    // name gives an empty name.
    const std::string entries = Leaderboard_EntriesText(payload, [](uint64_t user) -> const char* {
        SteamContext* c = Steam_Context();
        const char* persona = c && c->friends ? c->friends->GetFriendPersonaName(user) : nullptr;
        return persona ? persona : "";
    });
    *mapHandle = DsMap_CreateFromArgs(6, "event_type", 0.0, "leaderboard_download", "id", id, nullptr, "status", 0.0,
                                      nullptr, "lb_name", 0.0, name, "num_entries", static_cast<double>(count), nullptr,
                                      "entries", 0.0, entries.c_str());
    return kEventSteam;
}

void Steam_UserStats_Init() {
    // Registers the stats callbacks before stats are requested, so the received callback is in
    // place for the answer.
    s_Stats.callbacks = new UserStatCallbacks();
    s_Stats.cache.clear();
    // Matches the 64-entry steps in which AppendEntry grows the cache.
    s_Stats.cache.reserve(64);
    s_Stats.statsReady = false;
    s_Stats.storePending = false;
    s_Stats.nextPostId = 1;
    // The answer arrives through OnReceived, which sets statsReady on success.
    if (ISteamUserStats* stats = Stats()) stats->RequestCurrentStats();
}

void Steam_UserStats_Shutdown() {
    // Unregisters the callbacks; the cache and pending operations are then dropped, with no events
    // for them.
    delete s_Stats.callbacks;
    s_Stats.callbacks = nullptr;
    s_Stats.cache.clear();
    s_Stats.cache.shrink_to_fit();
    s_Stats.pending.clear();
    s_Stats.statsReady = false;
    s_Stats.storePending = false;
}

void SteamUserStats_StoreIfDirty() {
    // Stores only when something changed and the stats were received; otherwise a no-op, called
    // once per step.
    if (!s_Stats.storePending || !s_Stats.statsReady) return;
    MainConsole->Output("StoreStats called\n");
    ISteamUserStats* stats = Stats();
    // A false from StoreStats keeps storePending set, so the store is tried again next time.
    if (stats && stats->StoreStats()) s_Stats.storePending = false;
}

// Returns true with the handle only from a found cache entry; an unknown name starts a plain find
// and returns false, a known but unfound name just returns false.
bool SteamUserStats_FindLeaderboard(const char* name, SteamLeaderboard_t* handle) {
    const int32_t index = FindEntry(name);
    if (index >= 0) {
        const LeaderboardCacheEntry& entry = s_Stats.cache[static_cast<size_t>(index)];
        // A find is already in flight for this name; no second one is sent.
        if (!entry.found) return false;
        *handle = entry.handle;
        return true;
    }
    // The entry is appended before the request, so the find result always has an entry to fill.
    AppendEntry(name, false);
    IssueFind(name, false, 0, 0);
    return false;
}

// Like SteamUserStats_FindLeaderboard, but asks for the leaderboard to be created; at most one
// create request is sent per name until its entry is removed.
bool SteamUserStats_FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType,
                                            SteamLeaderboard_t* handle) {
    const int32_t index = FindEntry(name);
    if (index >= 0) {
        LeaderboardCacheEntry& entry = s_Stats.cache[static_cast<size_t>(index)];
        if (entry.found) {
            *handle = entry.handle;
            return true;
        }
        // An entry waiting on a plain find gets one create request on top; an entry already
        // waiting on a create gets none.
        if (entry.createRequested) return false;
        entry.createRequested = 1;
    } else {
        AppendEntry(name, true);
    }
    IssueFind(name, true, sortMethod, displayType);
    return false;
}

// Returns -1 when not logged on, otherwise a post id that the later upload event carries, whether
// the upload is sent now or queued.
int32_t SteamUserStats_UploadScore(const char* name, int32_t score, int32_t bufferId, bool force) {
    if (!StoreUserStatsLoggedOn()) {
        MainConsole->Output("Upload score failed: must be logged on\n");
        return -1;
    }
    std::vector<int32_t> details;
    if (bufferId >= 0) {
        Buffer_Standard* buffer = Buffer_Get(bufferId);
        if (buffer == nullptr) {
            MainConsole->Output("buffer index %d does not exist - no data will be uploaded\n", bufferId);
        } else {
            // The buffer's position is the number of bytes uploaded, read from the buffer's start.
            int32_t count = buffer->position;
            // The position never lies past the data it may copy from.
            if (count > buffer->size) count = buffer->size;
            // The log shows the requested position, not the clamped count.
            if (count > kMaxDetailBytes) {
                MainConsole->Output(
                    "steam_upload_score_buffer: requested upload of %d bytes was truncated to max of 256 bytes\n",
                    buffer->position);
                count = kMaxDetailBytes;
            }
            if (count > 0 && buffer->data != nullptr) {
                uint8_t block[kMaxDetailBytes] = {};
                std::memcpy(block, buffer->data, static_cast<size_t>(count));
                // Rounded up to whole words: a position of 10 gives 3 words, the last two bytes
                // zero from the cleared block; 300 is cut to 256 and gives 64 words.
                details.resize(static_cast<size_t>((count + 3) / 4));
                std::memcpy(details.data(), block, details.size() * 4);
            }
        }
    }
    const LeaderboardName key(name);
    SteamLeaderboard_t handle = 0;
    // The id is read before the upload is sent or queued and advanced only after, so both paths
    // carry the same id.
    const int32_t postId = s_Stats.nextPostId;
    if (SteamUserStats_FindLeaderboard(key.text, &handle)) {
        SendUpload(handle, force ? kUploadForceUpdate : kUploadKeepBest, score, details, postId);
    } else {
        // Queued at the list's front; FlushPending sends it once the find started by the lookup
        // above succeeds.
        PendingLeaderboardOp op;
        std::memcpy(op.name, key.text, kNameSize);
        op.isUpload = true;
        op.score = score;
        op.postId = postId;
        op.details = std::move(details);
        s_Stats.pending.push_front(std::move(op));
    }
    // Advanced for every logged-on upload call, so each call returns a distinct id.
    ++s_Stats.nextPostId;
    return postId;
}

int32_t SteamUserStats_DownloadScores(const char* name, int32_t type, int32_t start, int32_t end) {
    if (!StoreUserStatsLoggedOn()) {
        MainConsole->Output("Download scores failed: must be logged on\n");
        return -1;
    }
    // The request record is made first, so the returned id always names a record that receives
    // either the entries or the failure status.
    int32_t requestId;
    {
        MutexGuard lock(HttpMutex());
        // Made under the HTTP mutex with a payload of kLeaderboardPayloadSize bytes and
        // LeaderboardDownload_Finish as the function that builds its event.
        auto* record =
            new HTTP_REQ_CONTEXT(nullptr, kLeaderboardPayloadSize, LeaderboardDownload_Finish, nullptr, nullptr, false);
        requestId = record->id;
    }
    const LeaderboardName key(name);
    SteamLeaderboard_t handle = 0;
    // A known handle sends at once; otherwise the download waits for its leaderboard's find.
    if (SteamUserStats_FindLeaderboard(key.text, &handle)) {
        SendDownload(handle, type, start, end, requestId);
    } else {
        PendingLeaderboardOp op;
        std::memcpy(op.name, key.text, kNameSize);
        op.requestType = type;
        op.rangeStart = start;
        op.rangeEnd = end;
        op.requestId = requestId;
        s_Stats.pending.push_front(std::move(op));
    }
    return requestId;
}

// The builtins.

namespace {

// With the store layer not initialised, the builtin's result is -1 and it returns at once.
bool StoreUserStatsNoStore(ScriptValue& result) {
    if (Steam_IsInitialised()) return false;
    result.setReal(-1);
    return true;
}

// An achievement or statistic operation: 0 without the statistics.
template <typename F>
void StatOperation(ScriptValue& result, F&& operation) {
    // The operation runs only after OnReceived reported the stats; otherwise the result is 0.
    ISteamUserStats* stats = Stats();
    if (!s_Stats.statsReady || stats == nullptr) {
        result.setReal(0);
        return;
    }
    result.setReal(operation(stats));
}

template <typename F>
void StatSetter(ScriptValue& result, F&& setter) {
    // A setter's true marks the stats for storing and gives 1; false gives 0 and leaves
    // storePending unchanged.
    StatOperation(result, [&](ISteamUserStats* stats) -> double {
        if (!setter(stats)) return 0;
        s_Stats.storePending = true;
        return 1;
    });
}

// A bufferId of -1 uploads no details; the builtins pass the buffer id from their third argument.
void Upload(ScriptValue& result, ScriptValue* args, int32_t bufferId, bool force) {
    const LeaderboardName name = NameArgument(args, 0);
    result.setReal(SteamUserStats_UploadScore(name.text, DVGI32(args, 1), bufferId, force));
}

void Download(ScriptValue& result, ScriptValue* args, int32_t type, bool range) {
    const LeaderboardName name = NameArgument(args, 0);
    // Friends downloads take no range arguments; start and end are then 0.
    const int32_t start = range ? DVGI32(args, 1) : 0;
    const int32_t end = range ? DVGI32(args, 2) : 0;
    result.setReal(SteamUserStats_DownloadScores(name.text, type, start, end));
}

}  // namespace

// The name argument is captured as the pointer DVGS gives, used within this call.
BUILTIN_FUNCTION(F_steam_set_achievement) {
    if (StoreUserStatsNoStore(result)) return;
    const char* name = DVGS(args, 0);
    StatSetter(result, [name](ISteamUserStats* s) { return s->SetAchievement(name); });
}
BUILTIN_FUNCTION(F_steam_get_achievement) {
    if (StoreUserStatsNoStore(result)) return;
    const char* name = DVGS(args, 0);
    // 1 only when the call succeeds and the achievement is set.
    StatOperation(result, [name](ISteamUserStats* s) -> double {
        bool achieved = false;
        return s->GetAchievement(name, &achieved) && achieved ? 1 : 0;
    });
}
BUILTIN_FUNCTION(F_steam_clear_achievement) {
    if (StoreUserStatsNoStore(result)) return;
    const char* name = DVGS(args, 0);
    StatSetter(result, [name](ISteamUserStats* s) { return s->ClearAchievement(name); });
}
BUILTIN_FUNCTION(F_steam_set_stat_int) {
    if (StoreUserStatsNoStore(result)) return;
    const char* name = DVGS(args, 0);
    const int32_t value = DVGI32(args, 1);
    StatSetter(result, [name, value](ISteamUserStats* s) { return s->SetStat(name, value); });
}
BUILTIN_FUNCTION(F_steam_set_stat_float) {
    if (StoreUserStatsNoStore(result)) return;
    const char* name = DVGS(args, 0);
    const float value = static_cast<float>(DVGR(args, 1));
    StatSetter(result, [name, value](ISteamUserStats* s) { return s->SetStat(name, value); });
}
// Captures by reference, which holds because the lambda runs before this builtin returns.
BUILTIN_FUNCTION(F_steam_set_stat_avg_rate) {
    if (StoreUserStatsNoStore(result)) return;
    const char* name = DVGS(args, 0);
    const float count = static_cast<float>(DVGR(args, 1));
    const double length = DVGR(args, 2);
    // The count is narrowed to float and the length kept as double.
    StatSetter(result, [&](ISteamUserStats* s) { return s->UpdateAvgRateStat(name, count, length); });
}
BUILTIN_FUNCTION(F_steam_get_stat_int) {
    if (StoreUserStatsNoStore(result)) return;
    const char* name = DVGS(args, 0);
    StatOperation(result, [name](ISteamUserStats* s) -> double {
        int32_t value = 0;
        return s->GetStat(name, &value) ? value : 0;
    });
}
BUILTIN_FUNCTION(F_steam_get_stat_float) {
    if (StoreUserStatsNoStore(result)) return;
    const char* name = DVGS(args, 0);
    StatOperation(result, [name](ISteamUserStats* s) -> double {
        float value = 0;
        return s->GetStat(name, &value) ? static_cast<double>(value) : 0;
    });
}
// Reads an average-rate stat through the float getter with the same arguments.
BUILTIN_FUNCTION(F_steam_get_stat_avg_rate) { F_steam_get_stat_float(result, self, other, argc, args); }
BUILTIN_FUNCTION(F_steam_reset_all_stats) {
    if (StoreUserStatsNoStore(result)) return;
    StatOperation(result, [](ISteamUserStats* s) -> double {
        s->ResetAllStats(false);
        s_Stats.storePending = true;
        return 1;
    });
}
// Same as the call above, with achievements reset too.
BUILTIN_FUNCTION(F_steam_reset_all_stats_achievements) {
    if (StoreUserStatsNoStore(result)) return;
    StatOperation(result, [](ISteamUserStats* s) -> double {
        s->ResetAllStats(true);
        s_Stats.storePending = true;
        return 1;
    });
}
BUILTIN_FUNCTION(F_steam_stats_ready) {
    if (StoreUserStatsNoStore(result)) return;
    result.setReal(s_Stats.statsReady ? 1 : 0);
}
// Returns 1 whenever a logged-on call is made, whether the leaderboard was cached, is being looked
// up or a create was already in flight; 0 when not logged on.
BUILTIN_FUNCTION(F_steam_create_leaderboard) {
    if (StoreUserStatsNoStore(result)) return;
    const LeaderboardName name = NameArgument(args, 0);
    const int32_t sortMethod = DVGI32(args, 1);
    const int32_t displayType = DVGI32(args, 2);
    // The arguments are read before the log-on check, which decides the result.
    if (!StoreUserStatsLoggedOn()) {
        MainConsole->Output("Create leaderboard failed: must be logged on\n");
        result.setReal(0);
        return;
    }
    SteamLeaderboard_t handle = 0;
    // The handle is not used; scripts learn of the leaderboard only through later uploads or
    // downloads.
    SteamUserStats_FindOrCreateLeaderboard(name.text, sortMethod, displayType, &handle);
    result.setReal(1);
}
// Uploads without details and keeps the best score.
BUILTIN_FUNCTION(F_steam_upload_score) {
    if (StoreUserStatsNoStore(result)) return;
    Upload(result, args, -1, false);
}
BUILTIN_FUNCTION(F_steam_upload_score_ext) {
    if (StoreUserStatsNoStore(result)) return;
    Upload(result, args, -1, DVGB(args, 2));
}
BUILTIN_FUNCTION(F_steam_upload_score_buffer) {
    if (StoreUserStatsNoStore(result)) return;
    Upload(result, args, DVGI32(args, 2), false);
}
BUILTIN_FUNCTION(F_steam_upload_score_buffer_ext) {
    if (StoreUserStatsNoStore(result)) return;
    Upload(result, args, DVGI32(args, 2), DVGB(args, 3));
}
// Global range from the second and third arguments.
BUILTIN_FUNCTION(F_steam_download_scores) {
    if (StoreUserStatsNoStore(result)) return;
    Download(result, args, kRequestGlobal, true);
}
BUILTIN_FUNCTION(F_steam_download_scores_around_user) {
    if (StoreUserStatsNoStore(result)) return;
    Download(result, args, kRequestGlobalAroundUser, true);
}
BUILTIN_FUNCTION(F_steam_download_friends_scores) {
    if (StoreUserStatsNoStore(result)) return;
    // Friends scores take no range; Download passes 0 and 0.
    Download(result, args, kRequestFriends, false);
}
