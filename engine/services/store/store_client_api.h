// What the runner uses of the store's client library ("libsteam_api.so"),
// declared from the calls the store layer makes: the entry points looked up
// by name, the client object with one accessor per interface (asked for by
// version text), the interfaces with the methods the layer calls, the
// callback base with its two run forms, and the callback structures by id.
//
// The runner never links the library; it opens it at run time and reaches
// it only through these declarations. The layouts are this runner's own
// contract with the library it loads: only what the layer reads or writes
// is declared. Plain data, no engine headers, so a stand-in library for the
// tests can be built from the same file.
#pragma once

#include <cstdint>

namespace store_api {

using HSteamUser = int32_t;
using HSteamPipe = int32_t;
using SteamAPICall_t = uint64_t;
using AppId_t = uint32_t;
using SteamId_t = uint64_t;  // a user's 64-bit id; the low 32 bits are the account id
using EResult = int32_t;     // 1 is success
using SteamLeaderboard_t = uint64_t;
using SteamLeaderboardEntries_t = uint64_t;
using UGCHandle_t = uint64_t;
using PublishedFileId_t = uint64_t;
using UGCQueryHandle_t = uint64_t;
using UGCUpdateHandle_t = uint64_t;
using ScreenshotHandle = uint32_t;

constexpr EResult kResultOK = 1;
constexpr EResult kResultInvalidParam = 8;  // "some failed to validate" for a stats store

using WarningMessageHook = void (*)(int severity, const char* text);

// Base of broadcast callbacks and call results. The library runs a
// broadcast callback's first form each time its callback id is delivered,
// and a call result's second form once, when the asynchronous call it was
// bound to has finished. `flags` bit 0 tells that the object is registered
// with the library (the runner keeps it).
class CCallbackBase {
public:
    enum : uint8_t { kRegistered = 1 };
    virtual ~CCallbackBase() = default;
    virtual void Run(void* param) = 0;
    virtual void Run(void* param, bool ioFailure, SteamAPICall_t call) = 0;
    virtual int32_t GetCallbackSizeBytes() = 0;

    uint8_t flags = 0;
    int32_t callbackId = 0;
};

// Sort and display of a new leaderboard, upload methods and download kinds.
enum ELeaderboardUploadScoreMethod : int32_t { kUploadKeepBest = 1, kUploadForceUpdate = 2 };
enum ELeaderboardDataRequest : int32_t { kRequestGlobal = 0, kRequestGlobalAroundUser = 1, kRequestFriends = 2 };

// One downloaded leaderboard entry as the library fills it (natural layout).
struct LeaderboardEntry_t {
    SteamId_t steamIdUser;
    int32_t globalRank;
    int32_t score;
    int32_t detailCount;
    UGCHandle_t ugcHandle;
};

// One workshop item's details.
struct SteamUGCDetails_t {
    PublishedFileId_t publishedFileId;
    EResult result;
    int32_t fileType;
    AppId_t creatorAppId;
    AppId_t consumerAppId;
    char title[129];
    char description[8000];
    SteamId_t steamIdOwner;
    uint32_t timeCreated;
    uint32_t timeUpdated;
    uint32_t timeAddedToUserList;
    int32_t visibility;
    bool banned;
    bool acceptedForUse;
    bool tagsTruncated;
    char tags[1025];
    UGCHandle_t file;
    UGCHandle_t previewFile;
    char fileName[260];
    int32_t fileSize;
    int32_t previewFileSize;
    char url[256];
    uint32_t votesUp;
    uint32_t votesDown;
    float score;
    uint32_t numChildren;
};

// Callback structures, each with its id.
struct GameOverlayActivated_t {
    enum { kId = 331 };
    uint8_t active;
};
struct UserStatsReceived_t {
    enum { kId = 1101 };
    uint64_t gameId;
    EResult result;
    SteamId_t steamIdUser;
};
struct UserStatsStored_t {
    enum { kId = 1102 };
    uint64_t gameId;
    EResult result;
};
struct UserAchievementStored_t {
    enum { kId = 1103 };
    uint64_t gameId;
    char achievementName[128];
};
struct LeaderboardFindResult_t {
    enum { kId = 1104 };
    SteamLeaderboard_t leaderboard;
    uint8_t found;
};
struct LeaderboardScoresDownloaded_t {
    enum { kId = 1105 };
    SteamLeaderboard_t leaderboard;
    SteamLeaderboardEntries_t entries;
    int32_t entryCount;
};
struct LeaderboardScoreUploaded_t {
    enum { kId = 1106 };
    uint8_t success;
    SteamLeaderboard_t leaderboard;
    int32_t score;
    uint8_t scoreChanged;
};
struct RemoteStorageFileShareResult_t {
    enum { kId = 1307 };
    EResult result;
    UGCHandle_t file;
};
struct RemoteStoragePublishFileResult_t {
    enum { kId = 1309 };
    EResult result;
    PublishedFileId_t publishedFileId;
};
struct RemoteStorageSubscribePublishedFileResult_t {
    enum { kId = 1313 };
    EResult result;
    PublishedFileId_t publishedFileId;
};
struct RemoteStorageUnsubscribePublishedFileResult_t {
    enum { kId = 1315 };
    EResult result;
    PublishedFileId_t publishedFileId;
};
struct RemoteStorageDownloadUGCResult_t {
    enum { kId = 1317 };
    EResult result;
    UGCHandle_t file;
    AppId_t appId;
    int32_t sizeInBytes;
    char fileName[260];
};
struct RemoteStoragePublishedFileSubscribed_t {
    enum { kId = 1321 };
    PublishedFileId_t publishedFileId;
    AppId_t appId;
};
struct RemoteStoragePublishedFileUnsubscribed_t {
    enum { kId = 1322 };
    PublishedFileId_t publishedFileId;
    AppId_t appId;
};
struct ScreenshotRequested_t {
    enum { kId = 2302 };
    uint8_t unused;
};
struct SteamUGCQueryCompleted_t {
    enum { kId = 3401 };
    UGCQueryHandle_t handle;
    EResult result;
    uint32_t numResultsReturned;
    uint32_t totalMatchingResults;
    bool cachedData;
};
struct SteamUGCRequestUGCDetailsResult_t {
    enum { kId = 3402 };
    SteamUGCDetails_t details;
    bool cachedData;
};
struct CreateItemResult_t {
    enum { kId = 3403 };
    EResult result;
    PublishedFileId_t publishedFileId;
    bool userNeedsToAcceptLegalAgreement;
};
struct SubmitItemUpdateResult_t {
    enum { kId = 3404 };
    EResult result;
    bool userNeedsToAcceptLegalAgreement;
};
struct ItemInstalled_t {
    enum { kId = 3405 };
    AppId_t appId;
    PublishedFileId_t publishedFileId;
};

// The interfaces, with the methods the layer calls.
class ISteamUser {
public:
    virtual bool BLoggedOn() = 0;
    virtual SteamId_t GetSteamID() = 0;
};

class ISteamFriends {
public:
    virtual const char* GetPersonaName() = 0;
    virtual const char* GetFriendPersonaName(SteamId_t user) = 0;
    // True while the client still has to fetch what was asked.
    virtual bool RequestUserInformation(SteamId_t user, bool nameOnly) = 0;
    virtual void ActivateGameOverlay(const char* dialog) = 0;
    virtual void ActivateGameOverlayToUser(const char* dialog, SteamId_t user) = 0;
    virtual void ActivateGameOverlayToWebPage(const char* url) = 0;
    virtual void ActivateGameOverlayToStore(AppId_t app, int32_t flag) = 0;
};

class ISteamUtils {
public:
    virtual AppId_t GetAppID() = 0;
    virtual bool IsOverlayEnabled() = 0;
};

class ISteamUserStats {
public:
    virtual bool RequestCurrentStats() = 0;
    virtual bool GetStat(const char* name, int32_t* value) = 0;
    virtual bool GetStat(const char* name, float* value) = 0;
    virtual bool SetStat(const char* name, int32_t value) = 0;
    virtual bool SetStat(const char* name, float value) = 0;
    virtual bool UpdateAvgRateStat(const char* name, float countThisSession, double sessionLength) = 0;
    virtual bool GetAchievement(const char* name, bool* achieved) = 0;
    virtual bool SetAchievement(const char* name) = 0;
    virtual bool ClearAchievement(const char* name) = 0;
    virtual bool StoreStats() = 0;
    virtual bool ResetAllStats(bool achievementsToo) = 0;
    virtual SteamAPICall_t FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType) = 0;
    virtual SteamAPICall_t FindLeaderboard(const char* name) = 0;
    virtual const char* GetLeaderboardName(SteamLeaderboard_t leaderboard) = 0;
    virtual SteamAPICall_t DownloadLeaderboardEntries(SteamLeaderboard_t leaderboard, int32_t request, int32_t start,
                                                      int32_t end) = 0;
    // Fills entry and up to detailsMax detail words of the entry at index.
    virtual bool GetDownloadedLeaderboardEntry(SteamLeaderboardEntries_t entries, int32_t index,
                                               LeaderboardEntry_t* entry, int32_t* details, int32_t detailsMax) = 0;
    virtual SteamAPICall_t UploadLeaderboardScore(SteamLeaderboard_t leaderboard, int32_t method, int32_t score,
                                                  const int32_t* details, int32_t detailCount) = 0;
};

class ISteamApps {
public:
    virtual const char* GetCurrentGameLanguage() = 0;
    virtual const char* GetAvailableGameLanguages() = 0;
};

class ISteamRemoteStorage {
public:
    virtual bool FileWrite(const char* name, const void* data, int32_t size) = 0;
    virtual int32_t FileRead(const char* name, void* data, int32_t sizeToRead) = 0;
    virtual bool FileForget(const char* name) = 0;
    virtual bool FileDelete(const char* name) = 0;
    virtual SteamAPICall_t FileShare(const char* name) = 0;
    virtual bool SetSyncPlatforms(const char* name, int32_t platforms) = 0;
    virtual bool FileExists(const char* name) = 0;
    virtual bool FilePersisted(const char* name) = 0;
    virtual int32_t GetFileSize(const char* name) = 0;
    virtual bool GetQuota(uint64_t* totalBytes, uint64_t* availableBytes) = 0;
    virtual bool IsCloudEnabledForAccount() = 0;
    virtual bool IsCloudEnabledForApp() = 0;
    virtual SteamAPICall_t PublishWorkshopFile(const char* file, const char* previewFile, AppId_t consumerApp,
                                               const char* title, const char* description, int32_t visibility,
                                               const char* const* tags, int32_t tagCount, int32_t fileType) = 0;
    virtual SteamAPICall_t UGCDownloadToLocation(UGCHandle_t content, const char* location, uint32_t priority) = 0;
};

class ISteamScreenshots {
public:
    virtual ScreenshotHandle AddScreenshotToLibrary(const char* file, const char* thumbnail, int32_t width,
                                                    int32_t height) = 0;
    virtual void HookScreenshots(bool hook) = 0;
};

class ISteamUGC {
public:
    virtual UGCQueryHandle_t CreateQueryUserUGCRequest(uint32_t accountId, int32_t listType, int32_t matchingType,
                                                       int32_t sortOrder, AppId_t creatorApp, AppId_t consumerApp,
                                                       uint32_t page) = 0;
    virtual UGCQueryHandle_t CreateQueryAllUGCRequest(int32_t queryType, int32_t matchingType, AppId_t creatorApp,
                                                      AppId_t consumerApp, uint32_t page) = 0;
    virtual SteamAPICall_t SendQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool GetQueryUGCResult(UGCQueryHandle_t query, uint32_t index, SteamUGCDetails_t* details) = 0;
    virtual bool ReleaseQueryUGCRequest(UGCQueryHandle_t query) = 0;
    virtual bool AddRequiredTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool AddExcludedTag(UGCQueryHandle_t query, const char* tag) = 0;
    virtual bool SetReturnLongDescription(UGCQueryHandle_t query, bool value) = 0;
    virtual bool SetReturnTotalOnly(UGCQueryHandle_t query, bool value) = 0;
    virtual bool SetAllowCachedResponse(UGCQueryHandle_t query, uint32_t maxAgeSeconds) = 0;
    virtual bool SetCloudFileNameFilter(UGCQueryHandle_t query, const char* name) = 0;
    virtual bool SetMatchAnyTag(UGCQueryHandle_t query, bool value) = 0;
    virtual bool SetSearchText(UGCQueryHandle_t query, const char* text) = 0;
    virtual bool SetRankedByTrendDays(UGCQueryHandle_t query, uint32_t days) = 0;
    virtual SteamAPICall_t RequestUGCDetails(PublishedFileId_t item, uint32_t maxAgeSeconds) = 0;
    virtual SteamAPICall_t CreateItem(AppId_t consumerApp, int32_t fileType) = 0;
    virtual UGCUpdateHandle_t StartItemUpdate(AppId_t consumerApp, PublishedFileId_t item) = 0;
    virtual bool SetItemTitle(UGCUpdateHandle_t update, const char* title) = 0;
    virtual bool SetItemDescription(UGCUpdateHandle_t update, const char* description) = 0;
    virtual bool SetItemVisibility(UGCUpdateHandle_t update, int32_t visibility) = 0;
    virtual bool SetItemTags(UGCUpdateHandle_t update, const char* const* tags, int32_t tagCount) = 0;
    virtual bool SetItemContent(UGCUpdateHandle_t update, const char* folder) = 0;
    virtual bool SetItemPreview(UGCUpdateHandle_t update, const char* file) = 0;
    virtual SteamAPICall_t SubmitItemUpdate(UGCUpdateHandle_t update, const char* changeNote) = 0;
    virtual int32_t GetItemUpdateProgress(UGCUpdateHandle_t update, uint64_t* bytesProcessed, uint64_t* bytesTotal) = 0;
    virtual SteamAPICall_t SubscribeItem(PublishedFileId_t item) = 0;
    virtual SteamAPICall_t UnsubscribeItem(PublishedFileId_t item) = 0;
    virtual uint32_t GetNumSubscribedItems() = 0;
    virtual uint32_t GetSubscribedItems(PublishedFileId_t* items, uint32_t maxEntries) = 0;
    virtual uint32_t GetItemState(PublishedFileId_t item) = 0;
    virtual bool GetItemInstallInfo(PublishedFileId_t item, uint64_t* sizeOnDisk, char* folder, uint32_t folderSize,
                                    uint32_t* timeStamp) = 0;
    virtual bool GetItemDownloadInfo(PublishedFileId_t item, uint64_t* bytesDownloaded, uint64_t* bytesTotal) = 0;
};

// The client object: one accessor per interface, each asked for with a
// version text ("SteamUser018", ...); null when the client has no such
// interface. Interfaces the runner asks for but never calls come back as
// plain pointers.
class ISteamClient {
public:
    virtual ISteamUser* GetISteamUser(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamFriends* GetISteamFriends(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUtils* GetISteamUtils(HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMatchmaking(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMatchmakingServers(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUserStats* GetISteamUserStats(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamApps* GetISteamApps(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamNetworking(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamRemoteStorage* GetISteamRemoteStorage(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamScreenshots* GetISteamScreenshots(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamHTTP(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamUnifiedMessages(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamController(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual ISteamUGC* GetISteamUGC(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamAppList(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMusic(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamMusicRemote(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamHTMLSurface(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamInventory(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void* GetISteamVideo(HSteamUser user, HSteamPipe pipe, const char* version) = 0;
    virtual void SetWarningMessageHook(WarningMessageHook hook) = 0;
};

// The entry points, looked up by these names (C linkage).
using Fn_SteamAPI_Init = bool (*)();
using Fn_SteamAPI_InitSafe = bool (*)();
using Fn_SteamClient = ISteamClient* (*)();
using Fn_SteamAPI_RunCallbacks = void (*)();
using Fn_SteamAPI_Shutdown = void (*)();
using Fn_SteamAPI_GetHSteamUser = HSteamUser (*)();
using Fn_SteamAPI_GetHSteamPipe = HSteamPipe (*)();
using Fn_SteamAPI_RegisterCallback = void (*)(CCallbackBase* callback, int32_t callbackId);
using Fn_SteamAPI_UnregisterCallback = void (*)(CCallbackBase* callback);
using Fn_SteamAPI_RegisterCallResult = void (*)(CCallbackBase* callback, SteamAPICall_t call);
using Fn_SteamAPI_UnregisterCallResult = void (*)(CCallbackBase* callback, SteamAPICall_t call);

}  // namespace store_api
