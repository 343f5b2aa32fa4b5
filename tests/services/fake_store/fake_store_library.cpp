// The stand-in store client library of the store tests (see fake_store.h):
// the entry points by their names, a client object whose accessors give
// the interfaces below, all answering from the one FakeStore state.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "tests/services/fake_store/fake_store.h"

// Marks each entry point as C-linked with default visibility, so the store layer can look it up by
// its plain name, such as SteamAPI_RunCallbacks, whatever default visibility the build sets.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

using namespace store_api;
using fake_store::Board;
using fake_store::BoardEntry;
using fake_store::Delivery;
using fake_store::FakeStore;

namespace {

// The single state that every interface object and entry point reads and writes. FakeStore_Get
// hands out its address, and FakeStore_Reset overwrites it in place with a default-built object.
FakeStore g_Store;

// Turns a null C string into the literal "(null)", so a std::string is never built from null. As a
// result, a name passed as null shares a map key with the real string "(null)".
std::string Text(const char* s) { return s ? s : "(null)"; }

// The format attribute lets the compiler check the arguments of each Log call against its printf
// format.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into a fixed 1024-byte buffer. vsnprintf cuts longer text short instead of writing past
// the buffer, so a recorded call text holds at most 1023 characters.
void Log(const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // Texts are appended in call order. CallCount matches by prefix, so "SetStat" counts the lines
    // of both overloads, and "SetItem" counts every item setter.
    g_Store.calls.emplace_back(line);
}

class User final : public ISteamUser {
    bool BLoggedOn() override { return g_Store.loggedOn; }
    SteamId_t GetSteamID() override { return g_Store.steamId; }
};

class Friends final : public ISteamFriends {
    const char* GetPersonaName() override { return g_Store.personaName.c_str(); }
    // An unknown user gets an empty string, not null. A returned pointer points into the map's own
    // string and stays valid until that entry changes or the state is reset.
    const char* GetFriendPersonaName(SteamId_t user) override {
        auto it = g_Store.friendNames.find(user);
        return it != g_Store.friendNames.end() ? it->second.c_str() : "";
    }
    // Answers true only for users listed in namesStillToFetch. It queues no callback itself, so
    // any follow-up the layer waits for must be queued by the test with Broadcast.
    bool RequestUserInformation(SteamId_t user, bool nameOnly) override {
        Log("RequestUserInformation(%llu,%d)", static_cast<unsigned long long>(user), nameOnly ? 1 : 0);
        return g_Store.namesStillToFetch.count(user) != 0;
    }
    void ActivateGameOverlay(const char* dialog) override { Log("ActivateGameOverlay(%s)", Text(dialog).c_str()); }
    void ActivateGameOverlayToUser(const char* dialog, SteamId_t user) override {
        Log("ActivateGameOverlayToUser(%s,%llu)", Text(dialog).c_str(), static_cast<unsigned long long>(user));
    }
    void ActivateGameOverlayToWebPage(const char* url) override {
        Log("ActivateGameOverlayToWebPage(%s)", Text(url).c_str());
    }
    void ActivateGameOverlayToStore(AppId_t app, int32_t flag) override {
        Log("ActivateGameOverlayToStore(%u,%d)", app, flag);
    }
};

class Utils final : public ISteamUtils {
    AppId_t GetAppID() override { return g_Store.appId; }
    bool IsOverlayEnabled() override { return g_Store.overlayEnabled; }
};

class UserStats final : public ISteamUserStats {
    // Logged and always true, but nothing is queued. A test that wants the layer to see stats
    // arrive must Broadcast that callback itself.
    bool RequestCurrentStats() override {
        Log("RequestCurrentStats");
        return true;
    }
    // Returns false and leaves *value untouched for a name that was never set. Int and float stats
    // live in separate maps, so a name set as an int is not found by the float getter.
    bool GetStat(const char* name, int32_t* value) override {
        auto it = g_Store.intStats.find(Text(name));
        if (it == g_Store.intStats.end()) return false;
        *value = it->second;
        return true;
    }
    bool GetStat(const char* name, float* value) override {
        auto it = g_Store.floatStats.find(Text(name));
        if (it == g_Store.floatStats.end()) return false;
        *value = it->second;
        return true;
    }
    // Creates or overwrites the entry and always succeeds. GetStat sees the value at once, with no
    // StoreStats call needed first.
    bool SetStat(const char* name, int32_t value) override {
        Log("SetStat(%s,%d)", Text(name).c_str(), value);
        g_Store.intStats[Text(name)] = value;
        return true;
    }
    bool SetStat(const char* name, float value) override {
        Log("SetStat(%s,%g)", Text(name).c_str(), static_cast<double>(value));
        g_Store.floatStats[Text(name)] = value;
        return true;
    }
    // Stores count divided by length as a float stat; for example, 30 over 60 stores 0.5. The
    // value is stored either way, and the return reports only whether length is positive.
    bool UpdateAvgRateStat(const char* name, float count, double length) override {
        Log("UpdateAvgRateStat(%s,%g,%g)", Text(name).c_str(), static_cast<double>(count), length);
        g_Store.floatStats[Text(name)] = static_cast<float>(count / length);
        return length > 0;
    }
    // Always true; *achieved reflects only whether the name is in the achievements set.
    bool GetAchievement(const char* name, bool* achieved) override {
        *achieved = g_Store.achievements.count(Text(name)) != 0;
        return true;
    }
    bool SetAchievement(const char* name) override {
        Log("SetAchievement(%s)", Text(name).c_str());
        g_Store.achievements.insert(Text(name));
        return true;
    }
    bool ClearAchievement(const char* name) override {
        Log("ClearAchievement(%s)", Text(name).c_str());
        g_Store.achievements.erase(Text(name));
        return true;
    }
    // Counts every call and answers storeStatsAnswer, so a test can make the flush fail and still
    // check that it was tried. A false answer leaves the stat maps and achievements as they were.
    bool StoreStats() override {
        Log("StoreStats");
        ++g_Store.storeStatsCount;
        return g_Store.storeStatsAnswer;
    }
    // Clears both stat maps every time, but clears achievements only when achievementsToo is set.
    bool ResetAllStats(bool achievementsToo) override {
        Log("ResetAllStats(%d)", achievementsToo ? 1 : 0);
        g_Store.intStats.clear();
        g_Store.floatStats.clear();
        if (achievementsToo) g_Store.achievements.clear();
        return true;
    }
    // The shared body of both board lookups; method is the key checked against zeroCalls. A board
    // is created only when create is set, with handles counted up from nextBoard (100, then 101,
    // and so on, in creation order). A missing board leaves found and leaderboard at 0.
    SteamAPICall_t Find(const char* method, const char* name, bool create) {
        LeaderboardFindResult_t r{};
        auto it = g_Store.boards.find(Text(name));
        if (it == g_Store.boards.end() && create) {
            Board b;
            b.handle = g_Store.nextBoard++;
            b.name = Text(name);
            it = g_Store.boards.emplace(b.name, b).first;
        }
        if (it != g_Store.boards.end()) {
            r.leaderboard = it->second.handle;
            r.found = 1;
        }
        // Each find uses up one pending I/O failure, whether or not the board exists. For example,
        // with ioFailuresForFinds at 2, the first two finds are delivered with ioFailure set and
        // the third is delivered normally. The counter drops even when Complete returns 0 because
        // the method is in zeroCalls.
        const bool io = g_Store.ioFailuresForFinds > 0;
        if (io) --g_Store.ioFailuresForFinds;
        // A board created above stays in boards even when zeroCalls stops the result from being
        // queued.
        return g_Store.Complete(method, r, io);
    }
    SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sort, int32_t display) override {
        Log("FindOrCreateLeaderboard(%s,%d,%d)", Text(name).c_str(), sort, display);
        return Find("FindOrCreateLeaderboard", name, true);
    }
    SteamAPICall_t FindLeaderboard(const char* name) override {
        Log("FindLeaderboard(%s)", Text(name).c_str());
        return Find("FindLeaderboard", name, false);
    }
    // Searches linearly, because boards are keyed by name and not by handle. Returns nullptr for
    // any handle no board holds, 0 included.
    Board* BoardOf(SteamLeaderboard_t handle) {
        for (auto& [name, board] : g_Store.boards)
            if (board.handle == handle) return &board;
        return nullptr;
    }
    // Gives "" for an unknown handle, so the log lines of download and upload show an empty name
    // for it.
    const char* GetLeaderboardName(SteamLeaderboard_t handle) override {
        Board* b = BoardOf(handle);
        return b ? b->name.c_str() : "";
    }
    // Treats start and end as 1-based, inclusive ranks; request is only logged. Example: on a
    // board of 5 entries, start 1 and end 3 copy indices 0 to 2. A start of 0 is raised to 1, and
    // an end past the size stops at the last entry.
    SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t handle, int32_t request, int32_t start,
                                              int32_t end) override {
        Log("DownloadLeaderboardEntries(%s,%d,%d,%d)", GetLeaderboardName(handle), request, start, end);
        LeaderboardScoresDownloaded_t r{};
        r.leaderboard = handle;
        // The handle is 9000 plus the number of snapshots already taken, so the first download
        // after a reset gets 9000 and the next gets 9001. A snapshot is stored even for an unknown
        // board (empty) or when zeroCalls suppresses the result.
        r.entries = 9000 + g_Store.downloads.size();
        std::vector<BoardEntry> entries;
        if (Board* b = BoardOf(handle)) {
            for (int32_t i = std::max(start, 1) - 1; i < end && i < static_cast<int32_t>(b->entries.size()); ++i)
                entries.push_back(b->entries[static_cast<size_t>(i)]);
        }
        r.entryCount = static_cast<int32_t>(entries.size());
        // The entries are copied, so scores uploaded later do not change a snapshot already taken.
        g_Store.downloads[r.entries] = entries;
        return g_Store.Complete("DownloadLeaderboardEntries", r);
    }
    // index counts within the snapshot, and globalRank is index + 1 whatever start was. A download
    // that began at rank 3 therefore reports its first entry as rank 1.
    bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index, LeaderboardEntry_t* entry,
                                       int32_t* details, int32_t detailsMax) override {
        auto it = g_Store.downloads.find(entries);
        if (it == g_Store.downloads.end() || index < 0 || index >= static_cast<int32_t>(it->second.size()))
            return false;
        const BoardEntry& e = it->second[static_cast<size_t>(index)];
        entry->steamIdUser = e.user;
        entry->globalRank = index + 1;
        entry->score = e.score;
        entry->detailCount = static_cast<int32_t>(e.details.size());
        // The low 32 bits carry the index and the high 32 bits are all ones; for example, index 2
        // gives 0xFFFFFFFF00000002.
        entry->ugcHandle = 0xFFFFFFFF00000000ull | static_cast<uint64_t>(index);  // high bits set on purpose
        // Copies at most detailsMax details, while detailCount still reports the full number. For
        // example, 5 stored details with detailsMax 2 copy 2 and report 5.
        for (int32_t i = 0; i < detailsMax && i < static_cast<int32_t>(e.details.size()); ++i)
            details[i] = e.details[static_cast<size_t>(i)];
        return true;
    }
    SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t handle, int32_t method, int32_t score,
                                          const int32_t* details, int32_t count) override {
        std::string words;
        for (int32_t i = 0; i < count; ++i) {
            char w[16];
            // Logs each detail as an 8-digit hex word, with a space between words; for example,
            // {1, -1} becomes "00000001 ffffffff". Sixteen bytes hold a separator, eight digits
            // and the terminator.
            std::snprintf(w, sizeof w, "%s%08x", i ? " " : "", static_cast<uint32_t>(details[i]));
            words += w;
        }
        Log("UploadLeaderboardScore(%s,%d,%d,%d,[%s])", GetLeaderboardName(handle), method, score, count,
            words.c_str());
        LeaderboardScoreUploaded_t r{};
        r.leaderboard = handle;
        r.score = score;
        r.success = 1;
        // On a known board the score is appended as a new entry for the current steamId and never
        // replaces an earlier one. method is ignored and scoreChanged is always 1. On an unknown
        // board, success is 0 and nothing is stored, but a result is still queued.
        if (Board* b = BoardOf(handle)) {
            BoardEntry e;
            e.user = g_Store.steamId;
            e.score = score;
            e.details.assign(details, details + count);
            b->entries.push_back(e);
            r.scoreChanged = 1;
        } else {
            r.success = 0;
        }
        return g_Store.Complete("UploadLeaderboardScore", r);
    }
};

class Apps final : public ISteamApps {
    const char* GetCurrentGameLanguage() override { return g_Store.language.c_str(); }
    const char* GetAvailableGameLanguages() override { return g_Store.languages.c_str(); }
};

class RemoteStorage final : public ISteamRemoteStorage {
    // The call is logged before the size check, so a rejected negative size still appears in
    // calls. An accepted write replaces the whole stored content.
    bool FileWrite(const char* name, const void* data, int32_t size) override {
        Log("FileWrite(%s,%d)", Text(name).c_str(), size);
        if (size < 0) return false;
        g_Store.files[Text(name)] = std::string(static_cast<const char*>(data), static_cast<size_t>(size));
        return true;
    }
    // Copies min(size, stored length) bytes; for example, a 10-byte file read with size 4 returns
    // 4. A missing file returns 0, the same as an empty one, and reads are not logged.
    int32_t FileRead(const char* name, void* data, int32_t size) override {
        auto it = g_Store.files.find(Text(name));
        if (it == g_Store.files.end()) return 0;
        const int32_t n = std::min(size, static_cast<int32_t>(it->second.size()));
        std::memcpy(data, it->second.data(), static_cast<size_t>(n));
        return n;
    }
    // Only logs. The file stays in files, so FileExists still answers true.
    bool FileForget(const char* name) override {
        Log("FileForget(%s)", Text(name).c_str());
        return true;
    }
    // Not logged; true only when an entry was actually removed.
    bool FileDelete(const char* name) override { return g_Store.files.erase(Text(name)) != 0; }
    // The answer comes from shareAnswer, and the file id is always 77. The named file does not
    // need to exist.
    SteamAPICall_t FileShare(const char* name) override {
        Log("FileShare(%s)", Text(name).c_str());
        RemoteStorageFileShareResult_t r{};
        r.result = g_Store.shareAnswer;
        r.file = 77;
        return g_Store.Complete("FileShare", r);
    }
    bool SetSyncPlatforms(const char* name, int32_t platforms) override {
        Log("SetSyncPlatforms(%s,%d)", Text(name).c_str(), platforms);
        return true;
    }
    bool FileExists(const char* name) override { return g_Store.files.count(Text(name)) != 0; }
    // Persistence follows FileExists exactly.
    bool FilePersisted(const char* name) override { return FileExists(name); }
    int32_t GetFileSize(const char* name) override {
        auto it = g_Store.files.find(Text(name));
        return it == g_Store.files.end() ? 0 : static_cast<int32_t>(it->second.size());
    }
    bool GetQuota(uint64_t* total, uint64_t* available) override {
        *total = g_Store.quotaTotal;
        *available = g_Store.quotaFree;
        return true;
    }
    // These two answers are fixed: the account is cloud-enabled and the app is not. No field of
    // the state changes them.
    bool IsCloudEnabledForAccount() override { return true; }
    bool IsCloudEnabledForApp() override { return false; }
    // The tag array is ignored; only its count is logged.
    SteamAPICall_t PublishWorkshopFile(const char* file, const char* preview, AppId_t app, const char* title,
                                       const char* description, int32_t visibility, const char* const*, int32_t tags,
                                       int32_t type) override {
        Log("PublishWorkshopFile(%s,%s,%u,%s,%s,%d,%d,%d)", Text(file).c_str(), Text(preview).c_str(), app,
            Text(title).c_str(), Text(description).c_str(), visibility, tags, type);
        RemoteStoragePublishFileResult_t r{};
        r.result = g_Store.publishAnswer;
        r.publishedFileId = 31337;
        return g_Store.Complete("PublishWorkshopFile", r);
    }
    // Always answers OK with the state's appId. The file name is made from the handle; for
    // example, content 12 gives "remote_12.bin", and snprintf shortens it to fit fileName.
    SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) override {
        Log("UGCDownloadToLocation(%llu,%s,%u)", static_cast<unsigned long long>(content), Text(location).c_str(),
            priority);
        RemoteStorageDownloadUGCResult_t r{};
        r.result = kResultOK;
        r.file = content;
        r.appId = g_Store.appId;
        std::snprintf(r.fileName, sizeof r.fileName, "remote_%llu.bin", static_cast<unsigned long long>(content));
        return g_Store.Complete("UGCDownloadToLocation", r);
    }
};

class Screenshots final : public ISteamScreenshots {
    // Handles start at 7 and go up by one per call. The second string argument is ignored.
    ScreenshotHandle AddScreenshotToLibrary(const char* file, const char*, int32_t width, int32_t height) override {
        Log("AddScreenshotToLibrary(%s,%d,%d)", Text(file).c_str(), width, height);
        return g_Store.nextScreenshot++;
    }
    // Only records the flag; no screenshot callback is queued.
    void HookScreenshots(bool hook) override { g_Store.screenshotsHooked = hook; }
};

class Ugc final : public ISteamUGC {
    // Takes a snapshot of every item id at creation, in ascending order because items is a
    // std::map. Tags, search text and the creator arguments never narrow it, and items added later
    // are not in it.
    UGCQueryHandle_t NewQuery() {
        const UGCQueryHandle_t q = g_Store.nextQuery++;
        std::vector<PublishedFileId_t>& ids = g_Store.queries[q];
        for (auto& [id, item] : g_Store.items) ids.push_back(id);
        return q;
    }
    UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t account, int32_t list, int32_t matching, int32_t sort,
                                               AppId_t creator, AppId_t consumer, uint32_t page) override {
        Log("CreateQueryUserUGCRequest(%u,%d,%d,%d,%u,%u,%u)", account, list, matching, sort, creator, consumer, page);
        return NewQuery();
    }
    UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t type, int32_t matching, AppId_t creator, AppId_t consumer,
                                              uint32_t page) override {
        Log("CreateQueryAllUGCRequest(%d,%d,%u,%u,%u)", type, matching, creator, consumer, page);
        return NewQuery();
    }
    // An unknown or released handle gets result 8 with zero results. Otherwise every snapshot id
    // counts, and the total equals the number returned.
    SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) override {
        Log("SendQueryUGCRequest(%llu)", static_cast<unsigned long long>(query));
        SteamUGCQueryCompleted_t r{};
        r.handle = query;
        auto it = g_Store.queries.find(query);
        r.result = it != g_Store.queries.end() ? kResultOK : 8;
        r.numResultsReturned = it != g_Store.queries.end() ? static_cast<uint32_t>(it->second.size()) : 0;
        r.totalMatchingResults = r.numResultsReturned;
        return g_Store.Complete("SendQueryUGCRequest", r);
    }
    // index counts within the snapshot. The call answers false when index is out of range or when
    // that item has since left items.
    bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) override {
        auto it = g_Store.queries.find(query);
        if (it == g_Store.queries.end() || index >= it->second.size()) return false;
        auto item = g_Store.items.find(it->second[index]);
        if (item == g_Store.items.end()) return false;
        *details = item->second.details;
        return true;
    }
    // Records the handle in releasedQueries every time, even when it is unknown or already
    // released, so a test can see repeated releases. Returns true only for a live query.
    bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) override {
        g_Store.releasedQueries.insert(query);
        return g_Store.queries.erase(query) != 0;
    }
    // Logs "name(query,value)" and reports whether the query is live. The value is not kept
    // anywhere.
    bool Setter(const char* what, UGCQueryHandle_t query, const std::string& value) {
        Log("%s(%llu,%s)", what, static_cast<unsigned long long>(query), value.c_str());
        return g_Store.queries.count(query) != 0;
    }
    bool AddRequiredTag(UGCQueryHandle_t q, const char* tag) override { return Setter("AddRequiredTag", q, Text(tag)); }
    bool AddExcludedTag(UGCQueryHandle_t q, const char* tag) override { return Setter("AddExcludedTag", q, Text(tag)); }
    bool SetReturnLongDescription(UGCQueryHandle_t q, bool v) override {
        return Setter("SetReturnLongDescription", q, v ? "1" : "0");
    }
    bool SetReturnTotalOnly(UGCQueryHandle_t q, bool v) override {
        return Setter("SetReturnTotalOnly", q, v ? "1" : "0");
    }
    bool SetAllowCachedResponse(UGCQueryHandle_t q, uint32_t age) override {
        return Setter("SetAllowCachedResponse", q, std::to_string(age));
    }
    bool SetCloudFileNameFilter(UGCQueryHandle_t q, const char* name) override {
        return Setter("SetCloudFileNameFilter", q, Text(name));
    }
    bool SetMatchAnyTag(UGCQueryHandle_t q, bool v) override { return Setter("SetMatchAnyTag", q, v ? "1" : "0"); }
    bool SetSearchText(UGCQueryHandle_t q, const char* text) override { return Setter("SetSearchText", q, Text(text)); }
    bool SetRankedByTrendDays(UGCQueryHandle_t q, uint32_t days) override {
        return Setter("SetRankedByTrendDays", q, std::to_string(days));
    }
    // A known id copies its stored details. An unknown id gets zeroed details with result 9.
    SteamAPICall_t RequestUGCDetails(PublishedFileId_t id, uint32_t maxAge) override {
        Log("RequestUGCDetails(%llu,%u)", static_cast<unsigned long long>(id), maxAge);
        SteamUGCRequestUGCDetailsResult_t r{};
        auto it = g_Store.items.find(id);
        if (it != g_Store.items.end())
            r.details = it->second.details;
        else
            r.details.result = 9;
        return g_Store.Complete("RequestUGCDetails", r);
    }
    // Always answers OK with id 4242 and sets the legal-agreement flag; app and type are only
    // logged. No item is added to items.
    SteamAPICall_t CreateItem(AppId_t app, int32_t type) override {
        Log("CreateItem(%u,%d)", app, type);
        CreateItemResult_t r{};
        r.result = kResultOK;
        r.publishedFileId = 4242;
        r.userNeedsToAcceptLegalAgreement = true;
        return g_Store.Complete("CreateItem", r);
    }
    UGCUpdateHandle_t StartItemUpdate(AppId_t app, PublishedFileId_t id) override {
        Log("StartItemUpdate(%u,%llu)", app, static_cast<unsigned long long>(id));
        // The handle is the id plus 2^32; for example, id 5 gives 4294967301. No state is
        // recorded, so every update call later accepts any handle.
        return 0x100000000ull + id;
    }
    // Shared by all item setters: logs "name(handle,value)" and always succeeds.
    bool Update(const char* what, UGCUpdateHandle_t u, const std::string& value) {
        Log("%s(%llu,%s)", what, static_cast<unsigned long long>(u), value.c_str());
        return true;
    }
    bool SetItemTitle(UGCUpdateHandle_t u, const char* t) override { return Update("SetItemTitle", u, Text(t)); }
    bool SetItemDescription(UGCUpdateHandle_t u, const char* t) override {
        return Update("SetItemDescription", u, Text(t));
    }
    bool SetItemVisibility(UGCUpdateHandle_t u, int32_t v) override {
        return Update("SetItemVisibility", u, std::to_string(v));
    }
    bool SetItemTags(UGCUpdateHandle_t u, const char* const* tags, int32_t count) override {
        std::string all;
        // Joins the tags with "|"; for example, {"a", "b"} becomes "a|b". A null entry becomes
        // "(null)".
        for (int32_t i = 0; i < count; ++i) all += (i ? "|" : "") + Text(tags[i]);
        return Update("SetItemTags", u, all);
    }
    bool SetItemContent(UGCUpdateHandle_t u, const char* folder) override {
        return Update("SetItemContent", u, Text(folder));
    }
    bool SetItemPreview(UGCUpdateHandle_t u, const char* file) override {
        return Update("SetItemPreview", u, Text(file));
    }
    // Logs the note through Update, then queues an OK result. The item in items is left unchanged.
    SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t u, const char* note) override {
        Update("SubmitItemUpdate", u, Text(note));
        SubmitItemUpdateResult_t r{};
        r.result = kResultOK;
        return g_Store.Complete("SubmitItemUpdate", r);
    }
    // Reads the progress from the state for any handle. The defaults report status 3 with 10 of 40
    // processed.
    int32_t GetItemUpdateProgress(UGCUpdateHandle_t, uint64_t* processed, uint64_t* total) override {
        *processed = g_Store.updateProcessed;
        *total = g_Store.updateTotal;
        return g_Store.updateStatus;
    }
    SteamAPICall_t SubscribeItem(PublishedFileId_t id) override {
        Log("SubscribeItem(%llu)", static_cast<unsigned long long>(id));
        // operator[] creates a default Item for an unseen id. Subscribing to it therefore adds it
        // to items and to every query snapshot taken afterwards.
        g_Store.items[id].subscribed = true;
        RemoteStorageSubscribePublishedFileResult_t r{};
        r.result = kResultOK;
        r.publishedFileId = id;
        return g_Store.Complete("SubscribeItem", r);
    }
    SteamAPICall_t UnsubscribeItem(PublishedFileId_t id) override {
        Log("UnsubscribeItem(%llu)", static_cast<unsigned long long>(id));
        RemoteStorageUnsubscribePublishedFileResult_t r{};
        r.result = kResultOK;
        r.publishedFileId = id;
        return g_Store.Complete("UnsubscribeItem", r);
    }
    uint32_t GetNumSubscribedItems() override {
        uint32_t n = 0;
        for (auto& [id, item] : g_Store.items) n += item.subscribed ? 1 : 0;
        return n;
    }
    // Writes subscribed ids in ascending order up to max and returns how many it wrote, not the
    // total. For example, 3 subscribed items with max 2 give 2.
    uint32_t GetSubscribedItems(PublishedFileId_t* ids, uint32_t max) override {
        uint32_t n = 0;
        for (auto& [id, item] : g_Store.items)
            if (item.subscribed && n < max) ids[n++] = id;
        return n;
    }
    // Gives 0 for an unknown id.
    uint32_t GetItemState(PublishedFileId_t id) override {
        auto it = g_Store.items.find(id);
        return it == g_Store.items.end() ? 0 : it->second.state;
    }
    bool GetItemInstallInfo(PublishedFileId_t id, uint64_t* size, char* folder, uint32_t folderSize,
                            uint32_t* stamp) override {
        auto it = g_Store.items.find(id);
        // Answers false when the item is unknown or its folder is empty. Size 1234 and stamp 99
        // are fixed, and snprintf cuts the folder to fit folderSize.
        if (it == g_Store.items.end() || it->second.folder.empty()) return false;
        *size = 1234;
        *stamp = 99;
        std::snprintf(folder, folderSize, "%s", it->second.folder.c_str());
        return true;
    }
    // Reports a fixed 5 of 20 for any known item.
    bool GetItemDownloadInfo(PublishedFileId_t id, uint64_t* downloaded, uint64_t* total) override {
        if (g_Store.items.count(id) == 0) return false;
        *downloaded = 5;
        *total = 20;
        return true;
    }
};

// There is one object per typed accessor, each with static lifetime. Pointers given out stay valid
// across FakeStore_Reset, which replaces only g_Store.
User g_User;
Friends g_Friends;
Utils g_Utils;
UserStats g_UserStats;
Apps g_Apps;
RemoteStorage g_Remote;
Screenshots g_Screenshots;
Ugc g_Ugc;
// Only the addresses of these slots are handed out, as distinct non-null pointers; each slot is
// indexed by its accessor's number.
int g_Plain[20];  // the interfaces the layer never calls

// Records every requested version string in order, including the refused ones. An index at or
// above interfacesGiven yields null; for example, interfacesGiven 5 serves indices 0 to 4 and
// refuses UserStats (5) and everything after it.
template <typename T>
T* Give(int32_t index, T* iface, const char* version) {
    g_Store.versionsAsked.emplace_back(version ? version : "(null)");
    return index < g_Store.interfacesGiven ? iface : nullptr;
}

// Each accessor has a fixed index from 0 to 19, matching its g_Plain slot. The user and pipe
// arguments are ignored.
class Client final : public ISteamClient {
    ISteamUser* GetISteamUser(HSteamUser, HSteamPipe, const char* v) override { return Give(0, &g_User, v); }
    ISteamFriends* GetISteamFriends(HSteamUser, HSteamPipe, const char* v) override { return Give(1, &g_Friends, v); }
    ISteamUtils* GetISteamUtils(HSteamPipe, const char* v) override { return Give(2, &g_Utils, v); }
    void* GetISteamMatchmaking(HSteamUser, HSteamPipe, const char* v) override { return Give(3, &g_Plain[3], v); }
    void* GetISteamMatchmakingServers(HSteamUser, HSteamPipe, const char* v) override {
        return Give(4, &g_Plain[4], v);
    }
    ISteamUserStats* GetISteamUserStats(HSteamUser, HSteamPipe, const char* v) override {
        return Give(5, &g_UserStats, v);
    }
    ISteamApps* GetISteamApps(HSteamUser, HSteamPipe, const char* v) override { return Give(6, &g_Apps, v); }
    void* GetISteamNetworking(HSteamUser, HSteamPipe, const char* v) override { return Give(7, &g_Plain[7], v); }
    ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser, HSteamPipe, const char* v) override {
        return Give(8, &g_Remote, v);
    }
    ISteamScreenshots* GetISteamScreenshots(HSteamUser, HSteamPipe, const char* v) override {
        return Give(9, &g_Screenshots, v);
    }
    void* GetISteamHTTP(HSteamUser, HSteamPipe, const char* v) override { return Give(10, &g_Plain[10], v); }
    void* GetISteamUnifiedMessages(HSteamUser, HSteamPipe, const char* v) override { return Give(11, &g_Plain[11], v); }
    void* GetISteamController(HSteamUser, HSteamPipe, const char* v) override { return Give(12, &g_Plain[12], v); }
    ISteamUGC* GetISteamUGC(HSteamUser, HSteamPipe, const char* v) override { return Give(13, &g_Ugc, v); }
    void* GetISteamAppList(HSteamUser, HSteamPipe, const char* v) override { return Give(14, &g_Plain[14], v); }
    void* GetISteamMusic(HSteamUser, HSteamPipe, const char* v) override { return Give(15, &g_Plain[15], v); }
    void* GetISteamMusicRemote(HSteamUser, HSteamPipe, const char* v) override { return Give(16, &g_Plain[16], v); }
    void* GetISteamHTMLSurface(HSteamUser, HSteamPipe, const char* v) override { return Give(17, &g_Plain[17], v); }
    void* GetISteamInventory(HSteamUser, HSteamPipe, const char* v) override { return Give(18, &g_Plain[18], v); }
    void* GetISteamVideo(HSteamUser, HSteamPipe, const char* v) override { return Give(19, &g_Plain[19], v); }
    // Stores the hook only; nothing in the library calls it.
    void SetWarningMessageHook(WarningMessageHook hook) override { g_Store.warningHook = hook; }
};

Client g_Client;

}  // namespace

// Returns the library's own state. The test finds this symbol in the loaded library, so it and the
// library work on the same object.
FAKE_EXPORT fake_store::FakeStore* FakeStore_Get() { return &g_Store; }
// Assigning a default FakeStore drops queued deliveries, counters, logged calls and all callback
// and call-result registrations. Layer objects registered earlier receive nothing until they
// register again.
FAKE_EXPORT void FakeStore_Reset() { g_Store = FakeStore{}; }

// Gives the same answer as SteamAPI_InitSafe but is not logged, so only InitSafe calls show up in
// CallCount.
FAKE_EXPORT bool SteamAPI_Init() { return g_Store.initSafeAnswer; }
FAKE_EXPORT bool SteamAPI_InitSafe() {
    Log("SteamAPI_InitSafe");
    return g_Store.initSafeAnswer;
}
FAKE_EXPORT ISteamClient* SteamClient() { return &g_Client; }
FAKE_EXPORT void SteamAPI_Shutdown() {
    Log("SteamAPI_Shutdown");
    ++g_Store.shutdownCount;
}
// Fixed handles; the accessors of Client ignore them.
FAKE_EXPORT HSteamUser SteamAPI_GetHSteamUser() { return 1; }
FAKE_EXPORT HSteamPipe SteamAPI_GetHSteamPipe() { return 2; }
// Uses a multimap, so several objects can share an id. The same object registered twice receives
// each broadcast twice.
FAKE_EXPORT void SteamAPI_RegisterCallback(CCallbackBase* callback, int32_t id) {
    Log("RegisterCallback(%d)", id);
    g_Store.callbacks.emplace(id, callback);
}
// Removes every registration of the object under any id. The log shows the object's own callbackId
// field, not the ids it was registered under.
FAKE_EXPORT void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
    Log("UnregisterCallback(%d)", callback->callbackId);
    for (auto it = g_Store.callbacks.begin(); it != g_Store.callbacks.end();) {
        if (it->second == callback)
            it = g_Store.callbacks.erase(it);
        else
            ++it;
    }
}
// Holds one object per call, so registering again for the same call replaces the earlier object. A
// result queued before registration is still delivered if registration comes before the next run.
FAKE_EXPORT void SteamAPI_RegisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    g_Store.callResults[call] = callback;
}
// Removes the binding only when it belongs to this object, so another object's binding for the
// call stays in place.
FAKE_EXPORT void SteamAPI_UnregisterCallResult(CCallbackBase* callback, SteamAPICall_t call) {
    auto it = g_Store.callResults.find(call);
    if (it != g_Store.callResults.end() && it->second == callback) g_Store.callResults.erase(it);
}
// Delivers what was queued before the run began: broadcasts to every
// object registered for their id, results to the object bound to their
// call (which the library then forgets).
FAKE_EXPORT void SteamAPI_RunCallbacks() {
    ++g_Store.runCallbacksCount;
    // Swapping the queue out first means deliveries queued by handlers during this run land in the
    // fresh queue and wait for the next run. It also means the loop never walks a vector that is
    // still growing.
    std::vector<Delivery> due;
    due.swap(g_Store.queue);
    for (Delivery& d : due) {
        if (d.call == 0) {
            // Copying the targets before any Run keeps the loop valid when a handler registers or
            // unregisters callbacks.
            std::vector<CCallbackBase*> targets;
            auto [first, last] = g_Store.callbacks.equal_range(d.callbackId);
            for (auto it = first; it != last; ++it) targets.push_back(it->second);
            for (CCallbackBase* t : targets) t->Run(d.bytes.data());
            continue;
        }
        auto it = g_Store.callResults.find(d.call);
        // A result with no bound object is dropped for good, because due is discarded after the
        // loop. Binding an object after this run is too late.
        if (it == g_Store.callResults.end()) continue;
        CCallbackBase* target = it->second;
        // Erasing the binding before Run makes it one-shot, and it lets the handler bind itself
        // again to a new call without that binding being erased here.
        g_Store.callResults.erase(it);
        target->Run(d.bytes.data(), d.ioFailure, d.call);
    }
}
