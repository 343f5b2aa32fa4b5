// The state of the stand-in store client library the store tests load in
// place of the real one. The library answers the calls the store layer
// makes from this state, records each call as a text, and queues the
// callbacks and call results it owes; SteamAPI_RunCallbacks delivers what
// was queued before it started (what a handler causes comes the next run).
// The test reaches the state through FakeStore_Get (looked up in the loaded
// library), so both sides share one copy.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/services/store/store_client_api.h"

namespace fake_store {

using namespace store_api;

struct BoardEntry {
    SteamId_t user = 0;
    int32_t score = 0;
    std::vector<int32_t> details;
};

struct Board {
    SteamLeaderboard_t handle = 0;
    std::string name;
    std::vector<BoardEntry> entries;
};

struct Item {
    SteamUGCDetails_t details{};
    uint32_t state = 0;
    std::string folder;
    bool subscribed = false;
};

// A delivery owed to the layer: a broadcast callback (call 0) or a call's result.
struct Delivery {
    int32_t callbackId = 0;
    SteamAPICall_t call = 0;
    bool ioFailure = false;
    std::vector<uint8_t> bytes;
};

struct FakeStore {
    // Start-up.
    bool initSafeAnswer = true;
    int32_t interfacesGiven = 20;  // the accessors past this many answer null
    WarningMessageHook warningHook = nullptr;
    int32_t runCallbacksCount = 0;
    int32_t shutdownCount = 0;
    std::vector<std::string> versionsAsked;

    // User, app, friends.
    bool loggedOn = true;
    SteamId_t steamId = 0x0110000100ABCDEFull;
    AppId_t appId = 480;
    std::string personaName = "Tester";
    std::map<SteamId_t, std::string> friendNames;
    std::set<SteamId_t> namesStillToFetch;
    bool overlayEnabled = true;
    std::string language = "english";
    std::string languages = "english,german";

    // Statistics.
    std::map<std::string, int32_t> intStats;
    std::map<std::string, float> floatStats;
    std::set<std::string> achievements;
    bool storeStatsAnswer = true;
    int32_t storeStatsCount = 0;

    // Leaderboards.
    std::map<std::string, Board> boards;
    SteamLeaderboard_t nextBoard = 100;
    std::map<SteamLeaderboardEntries_t, std::vector<BoardEntry>> downloads;
    int32_t ioFailuresForFinds = 0;  // finds to answer with an I/O failure first

    // Cloud.
    std::map<std::string, std::string> files;
    uint64_t quotaTotal = 1000000, quotaFree = 750000;
    std::set<std::string> zeroCalls;  // method names whose calls come back as handle 0
    EResult shareAnswer = kResultOK;
    EResult publishAnswer = kResultOK;

    // Screenshots.
    bool screenshotsHooked = false;
    ScreenshotHandle nextScreenshot = 7;

    // Workshop.
    std::map<PublishedFileId_t, Item> items;
    std::map<UGCQueryHandle_t, std::vector<PublishedFileId_t>> queries;
    std::set<UGCQueryHandle_t> releasedQueries;
    UGCQueryHandle_t nextQuery = 5000;
    int32_t updateStatus = 3;
    uint64_t updateProcessed = 10, updateTotal = 40;

    // Calls, registrations and deliveries.
    std::vector<std::string> calls;
    SteamAPICall_t nextCall = 1;
    std::multimap<int32_t, CCallbackBase*> callbacks;
    std::map<SteamAPICall_t, CCallbackBase*> callResults;
    std::vector<Delivery> queue;

    int32_t CallCount(const std::string& prefix) const {
        int32_t n = 0;
        for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    template <typename T>
    void Broadcast(const T& data) {
        Delivery d;
        d.callbackId = T::kId;
        d.bytes.resize(sizeof data);
        std::memcpy(d.bytes.data(), &data, sizeof data);
        queue.push_back(std::move(d));
    }
    // A new call whose result is queued at once; 0 (nothing queued) when the
    // method is listed in zeroCalls.
    template <typename T>
    SteamAPICall_t Complete(const char* method, const T& data, bool ioFailure = false) {
        if (zeroCalls.count(method)) return 0;
        Delivery d;
        d.callbackId = T::kId;
        d.call = nextCall++;
        d.ioFailure = ioFailure;
        d.bytes.resize(sizeof data);
        std::memcpy(d.bytes.data(), &data, sizeof data);
        queue.push_back(std::move(d));
        return queue.back().call;
    }
};

}  // namespace fake_store

extern "C" fake_store::FakeStore* FakeStore_Get();
// Forgets everything (registrations included).
extern "C" void FakeStore_Reset();
