// Leaderboards of the store layer: the back ends of the leaderboard
// builtins and the download payload with the entries text it becomes.
#pragma once

#include <cstdint>
#include <string>

#include "engine/services/store/store_client_api.h"

class HTTP_REQ_CONTEXT;

// A download's request record carries this payload (native byte order):
// the leaderboard handle, its name (128 bytes, zero-terminated), the entry
// count (0 to 100), 100 entry slots of 28 bytes {user id 8, global rank 4,
// score 4, detail count 4, content handle 8}, then per entry 260 bytes
// {detail count 4 (at most 64), 64 detail words}.
constexpr int32_t kLeaderboardPayloadSize = 28944;
constexpr int32_t kLeaderboardMaxEntries = 100;
constexpr int32_t kPayloadHandle = 0;
constexpr int32_t kPayloadName = 8;
constexpr int32_t kPayloadCount = 136;
constexpr int32_t kPayloadEntries = 140;
constexpr int32_t kPayloadEntrySize = 28;
constexpr int32_t kPayloadDetails = 2940;
constexpr int32_t kPayloadDetailSize = 260;
static_assert(kPayloadEntries + kLeaderboardMaxEntries * kPayloadEntrySize == kPayloadDetails);
static_assert(kPayloadDetails + kLeaderboardMaxEntries * kPayloadDetailSize <= kLeaderboardPayloadSize);

// The cached handle of a leaderboard; false (after making sure a find is
// under way) while it is not known.
bool SteamUserStats_FindLeaderboard(const char* name, store_api::SteamLeaderboard_t* handle);
bool SteamUserStats_FindOrCreateLeaderboard(const char* name, int32_t sortMethod, int32_t displayType,
                                            store_api::SteamLeaderboard_t* handle);
// The post id, or -1 when the user is not logged on. bufferId -1: no details.
int32_t SteamUserStats_UploadScore(const char* name, int32_t score, int32_t bufferId, bool force);
// The request id, or -1 when the user is not logged on.
int32_t SteamUserStats_DownloadScores(const char* name, int32_t type, int32_t start, int32_t end);

// Builds the download's event map (finish routine of its request record).
int32_t LeaderboardDownload_Finish(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapHandle);

// The entries text of a filled payload, each user named by the lookup.
using PersonaNameLookup = const char* (*)(uint64_t user);
std::string Leaderboard_EntriesText(const uint8_t* payload, PersonaNameLookup personaName);
// Appends text as the inside of a JSON string.
void Leaderboard_AppendJsonText(std::string& out, const char* text);
