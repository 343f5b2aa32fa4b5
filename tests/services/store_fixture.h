// Fixtures of the store tests. StoreTest: a captured main console, the ds
// and store builtins registered, a temporary folder holding the executable
// path (so the app id file lands there) and the save area, and the store
// layer reset around each test. FakeStoreTest adds the stand-in client
// library, loaded from its path and reset for each test.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/ds_builtins.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_map.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/game_header.h"
#include "engine/net/async_request.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/services/store_layer.h"
#include "engine/services/store_services.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/services/fake_store/fake_store.h"

namespace store_test {

// One delivered store event: its async_load entries as texts; a nested
// list becomes its maps.
struct Event {
    // The number the sweep passes to the callback for this event; the persona-name test expects
    // 69.
    int32_t number = 0;
    // Every key and value of the async_load map at delivery time, both rendered by ValueText.
    std::map<std::string, std::string> load;
    // For each load entry whose value carries the List mark, the maps that list's items refer to,
    // appended in entry order and then item order.
    std::vector<std::map<std::string, std::string>> list;
    // An absent key reads as "<missing>", so an equality check against an expected value fails
    // visibly instead of matching an empty text; use Has to test presence.
    std::string operator[](const std::string& key) const {
        auto it = load.find(key);
        return it == load.end() ? "<missing>" : it->second;
    }
    bool Has(const std::string& key) const { return load.count(key) != 0; }
};

// Strings give their text, or "" when the text pointer is null. Int64 and Int32 print as decimal
// integers. Every other kind goes through ScriptValue_ToReal and %.17g, so a real 3 prints "3" and
// 0.1 prints "0.10000000000000001".
inline std::string ValueText(const ScriptValue& v) {
    char buffer[64];
    switch (v.kind()) {
        case ValueKind::String:
            return ScriptValue_Text(&v) ? ScriptValue_Text(&v) : "";
        case ValueKind::Int64:
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(v.i64));
            return buffer;
        case ValueKind::Int32:
            std::snprintf(buffer, sizeof buffer, "%d", v.i32);
            return buffer;
        default:
            std::snprintf(buffer, sizeof buffer, "%.17g", ScriptValue_ToReal(&v));
            return buffer;
    }
}

// A null map gives an empty result. Keys whose texts coincide, such as real 1 and string "1",
// collapse into one entry, and the later ForEach visit wins.
inline std::map<std::string, std::string> MapTexts(CDS_Map* map) {
    std::map<std::string, std::string> out;
    if (map) map->ForEach([&](const MapEntry* e) { out[ValueText(e->key)] = ValueText(e->value); });
    return out;
}

// The waits the store layer asked for (its shut-down's), instead of sleeping.
inline std::vector<int64_t>& Sleeps() {
    static std::vector<int64_t> sleeps;
    return sleeps;
}
inline void RecordSleep(int64_t microseconds) { Sleeps().push_back(microseconds); }

// The sweep callback in SweepEvents captures nothing, so it collects its events here.
inline std::vector<Event>& Delivered() {
    static std::vector<Event> events;
    return events;
}

// Runs the asynchronous sweep; the events it delivered, in order.
inline std::vector<Event> SweepEvents() {
    // Cleared first so that each call returns only this sweep's events.
    Delivered().clear();
    AsyncEvent_Sweep([](int32_t number) {
        Event e;
        e.number = number;
        // The async_load map is read inside the callback, while that event is being delivered, so
        // each event's contents are captured as they stand at that moment.
        CDS_Map* map = DsMap_Table().Get(AsyncLoad_Map());
        e.load = MapTexts(map);
        if (map) {
            map->ForEach([&](const MapEntry* entry) {
                // A value counts as a list only when KindMark::List is set in its kindWord; its
                // real value is then used as the handle in DsList_Table.
                if (!(entry->value.kindWord & KindMark::List)) return;
                CDS_List* list = DsList_Table().Get(static_cast<int32_t>(ScriptValue_ToReal(&entry->value)));
                // Each list item is also taken as a map handle; a missing list adds nothing, and a
                // missing map adds an empty map.
                for (int32_t i = 0; list && i < list->Size(); ++i)
                    e.list.push_back(
                        MapTexts(DsMap_Table().Get(static_cast<int32_t>(ScriptValue_ToReal(list->GetItem(i))))));
            });
        }
        Delivered().push_back(e);
    });
    // Returns a copy, so a later sweep does not change the events the caller holds.
    return Delivered();
}

class StoreTest : public EngineTest {
protected:
    // Registered after the reset of every test.
    static void RegisterBuiltins() {
        int32_t id;
        // Function_Find guards each group so that builtins are registered only when the reset has
        // removed them. The app id is zeroed before InitSteamFunctions so that registration runs
        // without an app id.
        if (!Function_Find("ds_map_create", &id)) DataStructures_RegisterBuiltins();
        if (!Function_Find("steam_initialised", &id)) {
            Header_StateForLoad().header.steamAppId = 0;
            InitSteamFunctions();
        }
    }

    void SetUp() override {
        EngineTest::SetUp();
        RegisterBuiltins();
        saved_ = MainConsole;
        // The captured console replaces MainConsole for the whole test; TearDown puts the previous
        // one back as its last step.
        MainConsole = &console;
        const char* base = std::getenv("RUNNER_TEST_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/store_XXXXXX";
        // mkdtemp rewrites the XXXXXX in place inside pattern's buffer, so root is copied from
        // pattern only after the call succeeds.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        if (const char* home = std::getenv("HOME")) savedHome_ = home;
        // HOME and the project name are set before Platform_GetSaveDirectory is called, so the
        // save area lies inside root. Tests append file names directly to save.
        setenv("HOME", root.c_str(), 1);
        LoadSave_SetProjectName("storetest");
        save = Platform_GetSaveDirectory();
        // With the executable at root/runner, the app id file is written as root/steam_appid.txt,
        // which the tests read back.
        Steam_SetExecutablePathForTests((root + "/runner").c_str());
        Sleeps().clear();
        // Every wait the layer asks for is recorded instead of slept, so shut-down tests can check
        // the waits without taking time.
        Steam_SetSleepForTests(RecordSleep);
        // App id 0 by default: plain StoreTest covers the path with no app id, and FakeStoreTest
        // raises it to 480.
        Header_StateForLoad().header.steamAppId = 0;
        console.text.clear();
    }

    void TearDown() override {
        // All test hooks are cleared before the engine reset, so the next test starts with the
        // layer's default library, executable path and sleep.
        Steam_SetLibraryPathForTests(nullptr);
        Steam_SetExecutablePathForTests(nullptr);
        Steam_SetSleepForTests(nullptr);
        Header_StateForLoad().header.steamAppId = 0;
        EngineTest::TearDown();
        LoadSave_SetProjectName("");
        if (savedHome_)
            setenv("HOME", savedHome_->c_str(), 1);
        else
            unsetenv("HOME");
        // Removes the temporary folder together with the app id file and the save area inside it.
        std::system(("rm -rf '" + root + "'").c_str());
        MainConsole = saved_;
    }

    // Returns nullopt when the file cannot be opened, which keeps "absent" apart from "empty"; the
    // bytes are read in binary mode, so NULs survive.
    static std::optional<std::string> ReadFile(const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return std::nullopt;
        std::string bytes;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
        std::fclose(f);
        return bytes;
    }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        // Creates the parent folders first, so tests can write into save subpaths that do not
        // exist yet.
        std::system(("mkdir -p '" + path.substr(0, path.rfind('/')) + "'").c_str());
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    test_support::CaptureConsole console;
    std::string root;
    // The save area path, inside root.
    std::string save;

private:
    tagIConsole* saved_ = nullptr;
    std::optional<std::string> savedHome_;
};

class FakeStoreTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // RTLD_NOW resolves every symbol at load. Because this handle keeps the library loaded,
        // the layer's later load of the same path gets the same instance, so store points at the
        // state the layer talks to.
        library_ = dlopen(FAKE_STORE_LIBRARY, RTLD_NOW);
        ASSERT_NE(library_, nullptr) << dlerror();
        auto get = reinterpret_cast<fake_store::FakeStore* (*)()>(dlsym(library_, "FakeStore_Get"));
        reset_ = reinterpret_cast<void (*)()>(dlsym(library_, "FakeStore_Reset"));
        ASSERT_TRUE(get && reset_);
        // The reset runs before the instance is fetched, so no calls or files carry over from an
        // earlier test.
        reset_();
        store = get();
        Steam_SetLibraryPathForTests(FAKE_STORE_LIBRARY);
        // A nonzero app id lets Steam_Init go on to load the library set just above.
        Header_StateForLoad().header.steamAppId = 480;
    }

    void TearDown() override {
        // StoreTest::TearDown runs first and clears the library path; the fake is then reset and
        // its handle closed.
        StoreTest::TearDown();
        if (reset_) reset_();
        if (library_) dlclose(library_);
    }

    // Starts the layer on the stand-in; the start-up's log is dropped.
    void Start() {
        Steam_Init();
        // On failure the captured start-up log is printed with the assertion.
        ASSERT_TRUE(Steam_IsInitialised()) << console.text;
        console.text.clear();
    }
    // One game step's store pump.
    void Step() { Steam_RunFrame(); }
    // Delivers the statistics the layer asked for at start-up.
    void ReceiveStats() {
        // The statistics result is built with the fake's own app id and an OK result, broadcast,
        // and then pumped to the layer by one Step.
        store_api::UserStatsReceived_t received{};
        received.gameId = store->appId;
        received.result = store_api::kResultOK;
        store->Broadcast(received);
        Step();
    }

    fake_store::FakeStore* store = nullptr;

private:
    void* library_ = nullptr;
    void (*reset_)() = nullptr;
};

}  // namespace store_test
