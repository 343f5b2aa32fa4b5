// Workshop items on the stand-in client library: queries and their result
// lists, item requests and their events, install callbacks and the
// allowed-path list, downloads into the save area.
#include "engine/data/ds_services.h"
#include "engine/data/file_whitelist.h"
#include "engine/script/ref_array.h"
#include "tests/services/store_fixture.h"

namespace services_store_ugc_test {

namespace {

using namespace store_test;
using test_support::CallBuiltin;
using test_support::CallNum;
using test_support::Str;

// Wraps a double as a script real, the form the builtins take numeric arguments in.
ScriptValue R(double d) { return ScriptValue::Real(d); }
// Builds an Int64 script value by starting from an undefined one and setting its 64-bit integer;
// item ids and update handles are passed to the builtins in this form.
ScriptValue I64(int64_t v) {
    ScriptValue s = ScriptValue::Undefined();
    s.setInt64(v);
    return s;
}

// Builds a fake item whose details report success; snprintf cuts a title longer than the details'
// title field and always ends it with a terminator. The owner id's low 32 bits are 0x42, the 66
// that the query test expects as account_id_owner.
fake_store::Item MakeItem(store_api::PublishedFileId_t id, const char* title) {
    fake_store::Item item;
    item.details.publishedFileId = id;
    item.details.result = store_api::kResultOK;
    std::snprintf(item.details.title, sizeof item.details.title, "%s", title);
    item.details.steamIdOwner = 0x0110000100000042ull;
    item.details.score = 0.75f;
    item.details.votesUp = 9;
    return item;
}

// The reset of every test drops the folders the queries let the game read.
class StoreUgcTest : public FakeStoreTest {};

// A query is built, tuned and then sent; its result comes back only after Step, as one event
// carrying a list with one row per item in the fake store.
TEST_F(StoreUgcTest, AQueryPostsItsEventWithItsResultList) {
    store->items[11] = MakeItem(11, "First");
    store->items[12] = MakeItem(12, "Second");
    Start();
    // The three reals become the client call's arguments, and the trace shows the app id 480
    // placed before the script's last argument.
    ScriptValue query = CallBuiltin("steam_ugc_create_query_all", {R(0), R(0), R(1)});
    ASSERT_TRUE(query.is(ValueKind::Int64));
    EXPECT_EQ(store->calls.back(), "CreateQueryAllUGCRequest(0,0,0,480,1)");
    EXPECT_EQ(CallNum("steam_ugc_query_set_search_text", {query, Str("cats")}), 1);
    EXPECT_EQ(CallNum("steam_ugc_query_set_return_total_only", {query, R(0)}), 1);
    // The send returns the id that the event later carries, so the script can match a result to
    // its request.
    const double id = CallNum("steam_ugc_send_query", {query});
    Step();
    // Once the result has been turned into an event, the query handle has been released to the
    // client exactly once.
    EXPECT_EQ(store->releasedQueries.count(static_cast<uint64_t>(query.i64)), 1u);
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 1u);
    const Event& e = events[0];
    EXPECT_EQ(e.number, 69);
    EXPECT_EQ(e["event_type"], "ugc_query");
    // Ids are compared as the text of the real that the builtin returned, which is how the event
    // stores them.
    EXPECT_EQ(e["id"], ValueText(R(id)));
    EXPECT_EQ(e["result"], "1");
    EXPECT_EQ(e["num_results"], "2");
    EXPECT_EQ(e["total_matching"], "2");
    EXPECT_EQ(e["ugc_query_handle"], std::to_string(query.i64));
    EXPECT_EQ(e["cached_data"], "0");
    ASSERT_EQ(e.list.size(), 2u);
    EXPECT_EQ(e.list[0].at("published_file_id"), "11");
    EXPECT_EQ(e.list[0].at("title"), "First");
    EXPECT_EQ(e.list[1].at("title"), "Second");
    // Rows are compared as text, so the score 0.75 must print without trailing zeros.
    EXPECT_EQ(e.list[1].at("score"), "0.75");
    EXPECT_EQ(e.list[1].at("votes_up"), "9");
    // 66 is the low 32 bits (0x42) of the owner id that MakeItem sets, while steam_id_owner keeps
    // the whole 64-bit id.
    EXPECT_EQ(e.list[1].at("account_id_owner"), "66");
    EXPECT_EQ(e.list[1].at("steam_id_owner"), std::to_string(0x0110000100000042ll));
    // Every row has 27 fields, so adding a field to the row changes this count.
    EXPECT_EQ(e.list[1].size(), 27u);

    // A user query names the user's account and the running app.
    CallBuiltin("steam_ugc_create_query_user", {R(1), R(2), R(3), R(4)});
    // The four script arguments follow the account in order, with 0 and the app id 480 placed
    // before the last one, as in the all-items query.
    EXPECT_EQ(store->calls.back(), "CreateQueryUserUGCRequest(11259375,1,2,3,0,480,4)");
}

// Five requests go out before a single Step; their events arrive in call order, each carrying the
// id that its call returned.
TEST_F(StoreUgcTest, ItemRequestsReportTheirResultsWithTheirIds) {
    store->items[21] = MakeItem(21, "Item");
    Start();
    const double create = CallNum("steam_ugc_create_item", {R(480), R(0)});
    const double subscribe = CallNum("steam_ugc_subscribe_item", {I64(21)});
    const double details = CallNum("steam_ugc_request_item_details", {I64(21), R(60)});
    // Id 99 has no item in the fake store, so its details event carries result 9 and no item
    // fields.
    const double missing = CallNum("steam_ugc_request_item_details", {I64(99), R(60)});
    // The update handle is an Int64 and is passed back to the setters and to the submit.
    ScriptValue update = CallBuiltin("steam_ugc_start_item_update", {R(480), I64(21)});
    ASSERT_TRUE(update.is(ValueKind::Int64));
    EXPECT_EQ(CallNum("steam_ugc_set_item_title", {update, Str("New")}), 1);
    const double submit = CallNum("steam_ugc_submit_item_update", {update, Str("note")});
    Step();
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 5u);
    // The published id 4242 and the legal flag come from the fake store, not from any item set up
    // here.
    EXPECT_EQ(events[0].load, (std::map<std::string, std::string>{{"event_type", "ugc_create_item"},
                                                                  {"id", ValueText(R(create))},
                                                                  {"result", "1"},
                                                                  {"legal_agreement_required", "1"},
                                                                  {"published_file_id", "4242"}}));
    EXPECT_EQ(events[1].load, (std::map<std::string, std::string>{{"event_type", "ugc_subscribe_item"},
                                                                  {"id", ValueText(R(subscribe))},
                                                                  {"result", "1"},
                                                                  {"published_file_id", "21"}}));
    EXPECT_EQ(events[2]["event_type"], "ugc_item_details");
    EXPECT_EQ(events[2]["id"], ValueText(R(details)));
    EXPECT_EQ(events[2]["title"], "Item");
    EXPECT_EQ(events[3]["id"], ValueText(R(missing)));
    EXPECT_EQ(events[3]["result"], "9");
    EXPECT_FALSE(events[3].Has("title"));
    EXPECT_EQ(events[4].load, (std::map<std::string, std::string>{{"event_type", "ugc_update_item"},
                                                                  {"id", ValueText(R(submit))},
                                                                  {"result", "1"},
                                                                  {"legal_agreement_required", "0"}}));
}

// The id 0x123456789A needs more than 32 bits; its whole value is 78187493530, and that is what
// the log line and the event must show.
TEST_F(StoreUgcTest, InstalledItemsAreLoggedByTheirWholeIdAndWhitelistedOnce) {
    const store_api::PublishedFileId_t big = 0x123456789Aull;
    fake_store::Item legacy = MakeItem(big, "Legacy");
    legacy.state = 2 | 4;
    // The folder names a file, and the whitelist entry that gets added is its parent directory, as
    // the expected log line shows.
    legacy.folder = "/workshop/content/480/legacy/item.bin";
    store->items[big] = legacy;
    Start();
    store_api::ItemInstalled_t installed{};
    installed.appId = 480;
    installed.publishedFileId = big;
    // Broadcast only queues the callback; nothing is logged until Step runs it.
    store->Broadcast(installed);
    Step();
    // Mended: "%x" printed only the low 32 bits of the id.
    EXPECT_EQ(console.text,
              "SteamUGC - an item was installed (78187493530)\n"
              "Adding Workshop Item to whitelist: /workshop/content/480/legacy\n");
    // Prefix matching lets any path under the added directory pass, including the item file
    // itself.
    EXPECT_TRUE(FileWhitelist_MatchPrefix(FileWhitelist_Head(), "/workshop/content/480/legacy/item.bin"));
    console.text.clear();
    // A second install of the same item is logged and posted again, but its directory is not added
    // to the whitelist a second time.
    store->Broadcast(installed);
    installed.appId = 7;  // another game's item: ignored
    store->Broadcast(installed);
    Step();
    // Only one line appears: the appId 7 broadcast produced neither a line nor an event, so the
    // two events both come from app 480.
    EXPECT_EQ(console.text, "SteamUGC - an item was installed (78187493530)\n");
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].load, (std::map<std::string, std::string>{{"event_type", "ugc_item_installed"},
                                                                  {"published_file_id", "78187493530"}}));
}

// Steam_Init lists the subscriptions at start; only item A has a folder, so A alone is
// whitelisted.
TEST_F(StoreUgcTest, SubscribedItemsAreWhitelistedAtStartAndListed) {
    fake_store::Item a = MakeItem(31, "A");
    a.subscribed = true;
    a.folder = "/workshop/a";
    fake_store::Item b = MakeItem(32, "B");
    b.subscribed = true;
    store->items[31] = a;
    store->items[32] = b;
    Steam_Init();
    EXPECT_TRUE(console.Has("Found 2 subscribed items\nAdding Workshop Item to whitelist: /workshop/a\n"))
        << console.text;
    EXPECT_EQ(CallNum("steam_ugc_num_subscribed_items", {}), 2);
    // A list index of -1 names no list, so nothing is written and the call returns 0.
    EXPECT_EQ(CallNum("steam_ugc_get_subscribed_items", {R(-1)}), 0);
    const int32_t list = DsList_CreateEmpty();
    // The list starts out holding an extra value; its final size of 2 shows it is cleared before
    // the ids are added.
    DsList_AddReal(list, 5);
    EXPECT_EQ(CallNum("steam_ugc_get_subscribed_items", {R(list)}), 2);
    CDS_List* l = DsList_Table().Get(list);
    ASSERT_EQ(l->Size(), 2);
    EXPECT_EQ(ValueText(*l->GetItem(0)), "31");
    EXPECT_EQ(ValueText(*l->GetItem(1)), "32");

    const int32_t map = DsMap_CreateEmpty();
    // Install info fills the map with the size, the legacy flag and the folder; 1234 is the size
    // the fake store reports.
    EXPECT_EQ(CallNum("steam_ugc_get_item_install_info", {I64(31), R(map)}), 1);
    EXPECT_EQ(MapTexts(DsMap_Table().Get(map)),
              (std::map<std::string, std::string>{
                  {"size_on_disk", "1234"}, {"legacy_item", "0"}, {"folder", "/workshop/a"}}));
    // Item B has no folder, so the call fails and the map is left empty rather than still holding
    // A's values.
    EXPECT_EQ(CallNum("steam_ugc_get_item_install_info", {I64(32), R(map)}), 0);
    EXPECT_EQ(DsMap_Table().Get(map)->Size(), 0);
    // 20 is the total that the fake store reports for an update.
    EXPECT_EQ(CallNum("steam_ugc_get_item_update_info", {I64(31), R(map)}), 1);
    EXPECT_EQ(MapTexts(DsMap_Table().Get(map)).at("bytes_total"), "20");
    DsList_DestroyIndex(list);
    DsMap_DestroyIndex(map);
}

// Each status code maps to a name; codes outside the table, whether above it or below it, yield
// "unknown".
TEST_F(StoreUgcTest, UpdateProgressTagsContentAndPreview) {
    Start();
    ScriptValue update = CallBuiltin("steam_ugc_start_item_update", {R(480), I64(5)});
    const int32_t map = DsMap_CreateEmpty();
    const struct {
        int32_t status;
        const char* text;
    } statuses[] = {{0, "Invalid"}, {5, "CommittingChanges"}, {7, "unknown"}, {-1, "unknown"}};
    for (const auto& s : statuses) {
        store->updateStatus = s.status;
        EXPECT_EQ(CallNum("steam_ugc_get_item_update_progress", {update, R(map)}), 1);
        EXPECT_EQ(MapTexts(DsMap_Table().Get(map)).at("status_string"), s.text) << s.status;
    }
    // Without a valid map the call still reports success, and only the filling of the map is
    // skipped.
    EXPECT_EQ(CallNum("steam_ugc_get_item_update_progress", {update, R(-1)}), 1);
    DsMap_DestroyIndex(map);

    // Tags: the strings of the array's first row; without one nothing is called.
    auto put = [](ScriptValue* array, int32_t column, ScriptValue value) {
        ScriptValue_SetElement(array, &value, column);
        ScriptValue_Free(&value);
    };
    ScriptValue numbers = ScriptValue::Undefined();
    put(&numbers, 0, R(1));
    // An array whose first element is a number gives no tags, and a plain real is not an array;
    // both return 0 without reaching the client.
    EXPECT_EQ(CallNum("steam_ugc_set_item_tags", {update, numbers}), 0);
    EXPECT_EQ(CallNum("steam_ugc_set_item_tags", {update, R(3)}), 0);
    EXPECT_EQ(store->CallCount("SetItemTags"), 0);
    ScriptValue tags = ScriptValue::Undefined();
    put(&tags, 0, Str("a"));
    put(&tags, 1, R(2));
    put(&tags, 2, Str("b"));
    // Non-string elements are skipped, so "a", 2, "b" reaches the client as the joined text a|b.
    EXPECT_EQ(CallNum("steam_ugc_set_item_tags", {update, tags}), 1);
    EXPECT_EQ(store->calls.back(), "SetItemTags(" + std::to_string(update.i64) + ",a|b)");

    // The content directory is looked up under the save area; before the file is written it is
    // missing, so the call returns 0 and logs an error.
    EXPECT_EQ(CallNum("steam_ugc_set_item_content", {update, Str("mod")}), 0);
    EXPECT_TRUE(console.Has("ERROR:failed to find content directory mod\n"));
    WriteFile(save + "mod/file.txt", "x");
    // Writing a file under mod creates the directory, so the second call finds it and passes the
    // full save path to the client.
    EXPECT_EQ(CallNum("steam_ugc_set_item_content", {update, Str("mod")}), 1);
    EXPECT_TRUE(console.Has("Found content directory: " + save + "mod\nSetItemContent result=1\n")) << console.text;
    // No preview.png exists under the save area, so nothing is sent and the call returns 0.
    EXPECT_EQ(CallNum("steam_ugc_set_item_preview", {update, Str("preview.png")}), 0);
    EXPECT_TRUE(console.Has("ERROR:failed to find preview file preview.png\n"));
}

// Mended: the destination was the save folder followed by the script's name
// with no check, so "../" parts put the download outside the save area.
TEST_F(StoreUgcTest, DownloadsGoIntoTheSaveAreaOnly) {
    // Each name is refused because a ".." component, split on either slash or backslash, would
    // climb out of the save area.
    Start();
    for (const char* name : {"../escape.bin", "mods/../../escape.bin", "..", "a\\..\\..\\b"}) {
        EXPECT_EQ(CallNum("steam_ugc_download", {I64(66), Str(name)}), -1) << name;
    }
    // Refused names never reach the client.
    EXPECT_EQ(store->CallCount("UGCDownloadToLocation"), 0);
    EXPECT_TRUE(console.Has("steam_ugc_download: \"../escape.bin\" would leave the save area\n")) << console.text;

    // "..data" is an ordinary component rather than a step up to the parent, so this name is
    // accepted and joined to the save path.
    const double id = CallNum("steam_ugc_download", {I64(66), Str("mods/..data/file.bin")});
    EXPECT_GE(id, 0);
    EXPECT_EQ(store->calls.back(), "UGCDownloadToLocation(66," + save + "mods/..data/file.bin,0)");
    Step();
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 1u);
    // original_filename comes from the fake store's remote file, while dest_filename is the name
    // the script passed, without the save prefix.
    EXPECT_EQ(events[0].load, (std::map<std::string, std::string>{{"event_type", "ugc_download"},
                                                                  {"id", ValueText(R(id))},
                                                                  {"result", "1"},
                                                                  {"original_filename", "remote_66.bin"},
                                                                  {"dest_filename", "mods/..data/file.bin"},
                                                                  {"ugc_handle", "66"}}));
}

// Subscribe and unsubscribe callbacks each log one line and post one event, in broadcast order.
TEST_F(StoreUgcTest, SubscriptionCallbacksPostTheirEvents) {
    Start();
    store_api::RemoteStoragePublishedFileSubscribed_t subscribed{};
    subscribed.appId = 480;
    subscribed.publishedFileId = 40;
    store->Broadcast(subscribed);
    store_api::RemoteStoragePublishedFileUnsubscribed_t unsubscribed{};
    unsubscribed.appId = 480;
    unsubscribed.publishedFileId = 41;
    store->Broadcast(unsubscribed);
    Step();
    EXPECT_EQ(console.text, "Steam UGC - an item was subscribed (40)\nSteam UGC - an item was unsubscribed (41)\n");
    const std::vector<Event> events = SweepEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["event_type"], "ugc_item_subscribed");
    EXPECT_EQ(events[1]["event_type"], "ugc_item_unsubscribed");
    EXPECT_EQ(events[1]["published_file_id"], "41");
}

}  // namespace

}  // namespace services_store_ugc_test
