// Workshop items of the store layer: the folders of the user's installed
// items become readable by the file functions, subscription and install
// changes reach scripts as store events, and the item operations (create,
// update, subscribe, install and download state, details, paged queries,
// downloads into the save area) report their results as store events
// carrying the request id the builtin returned.
#include "engine/services/store/store_ugc.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/data/ds_services.h"
#include "engine/data/file_whitelist.h"
#include "engine/foundation/console.h"
#include "engine/foundation/file_locations.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"
#include "engine/services/store/store_callbacks.h"
#include "engine/services/store/store_features.h"
#include "engine/services/store_layer.h"

using namespace store_api;

namespace {

// These are bits of the item state returned by GetItemState; several can be set together, so each
// one is tested with a mask.
constexpr uint32_t kStateLegacy = 2;
constexpr uint32_t kStateInstalled = 4;
constexpr uint32_t kStateNeedsUpdate = 8;
constexpr uint32_t kStateDownloading = 16;
constexpr uint32_t kStateDownloadPending = 32;

// Each getter answers null without a context, and every caller checks for null before use.
ISteamUGC* Ugc() {
    SteamContext* c = Steam_Context();
    return c ? c->ugc : nullptr;
}
ISteamUser* StoreUgcUser() {
    SteamContext* c = Steam_Context();
    return c ? c->user : nullptr;
}
ISteamRemoteStorage* StoreUgcRemote() {
    SteamContext* c = Steam_Context();
    return c ? c->remoteStorage : nullptr;
}

// Adds an installed item's folder (a legacy item's file by its folder) to
// the allowed-path list once.
void WhitelistFolder(const char* folder, uint32_t state) {
    // A legacy item's install info names a file, so its directory is the part made readable. Any
    // other item's folder is used as it stands.
    char* directory = (state & kStateLegacy) ? Path_GetDirectory(folder) : nullptr;
    const char* path = directory ? directory : folder;
    // An entry whose prefix already covers the path counts as present, so repeated installs and
    // repeated info calls add nothing more.
    if (!FileWhitelist_MatchPrefix(FileWhitelist_Head(), path)) {
        MainConsole->Output("Adding Workshop Item to whitelist: %s\n", path);
        FileWhitelist_Add(path, true);
    }
    // Frees the directory taken for a legacy item; for any other item this is null.
    MM_FREE(directory);
}

void PostItemEvent(const char* eventType, PublishedFileId_t item) {
    // One entry, event_type, set to the given text.
    const int32_t map = DsMap_CreateFromArgs(1, "event_type", 0.0, eventType);
    // The item id is 64-bit and goes in as a 64-bit integer, because a real would round large ids.
    DsMap_PutInt64(map, "published_file_id", static_cast<int64_t>(item));
    Steam_PostEvent(map);
}

class CUGCCallbacks {
public:
    // Registered on construction by Steam_UGC_Init and unregistered in the destructor in reverse
    // order, so these events reach scripts only between init and shutdown.
    CUGCCallbacks() {
        subscribed.Register();
        unsubscribed.Register();
        installed.Register();
    }
    ~CUGCCallbacks() {
        installed.Unregister();
        unsubscribed.Unregister();
        subscribed.Unregister();
    }

private:
    void OnSubscribed(RemoteStoragePublishedFileSubscribed_t* data) {
        // Subscription changes for another app are ignored.
        if (data->appId != Steam_RunningAppId()) return;
        MainConsole->Output("Steam UGC - an item was subscribed (%" PRIu64 ")\n", data->publishedFileId);
        PostItemEvent("ugc_item_subscribed", data->publishedFileId);
    }
    void OnUnsubscribed(RemoteStoragePublishedFileUnsubscribed_t* data) {
        if (data->appId != Steam_RunningAppId()) return;
        MainConsole->Output("Steam UGC - an item was unsubscribed (%" PRIu64 ")\n", data->publishedFileId);
        PostItemEvent("ugc_item_unsubscribed", data->publishedFileId);
    }
    void OnInstalled(ItemInstalled_t* data) {
        if (data->appId != Steam_RunningAppId()) return;
        // Mended: the 64-bit item id was printed with "%x", which reads 32
        // bits: the log showed a wrong id (and the varargs were misread).
        MainConsole->Output("SteamUGC - an item was installed (%" PRIu64 ")\n", data->publishedFileId);
        // The install folder becomes readable before the script hears of the install, so a script
        // handling the event can open the item's files.
        SteamUGC_WhitelistItemFolder(data->publishedFileId);
        PostItemEvent("ugc_item_installed", data->publishedFileId);
    }

    StoreCallback<RemoteStoragePublishedFileSubscribed_t, CUGCCallbacks> subscribed{this, &CUGCCallbacks::OnSubscribed};
    StoreCallback<RemoteStoragePublishedFileUnsubscribed_t, CUGCCallbacks> unsubscribed{this,
                                                                                        &CUGCCallbacks::OnUnsubscribed};
    StoreCallback<ItemInstalled_t, CUGCCallbacks> installed{this, &CUGCCallbacks::OnInstalled};
};

CUGCCallbacks* s_Callbacks = nullptr;

// A result map with "id", "result" (0 after an I/O failure) and its type.
int32_t ResultMap(const char* eventType, int32_t id, EResult result, bool ioFailure) {
    // Three entries. The result is a real, forced to 0 after an I/O failure so that the client's
    // field is not read.
    return DsMap_CreateFromArgs(3, "id", static_cast<double>(id), nullptr, "event_type", 0.0, eventType, "result",
                                ioFailure ? 0.0 : static_cast<double>(result), nullptr);
}

class CUGCDownloadResultHandler final : public StoreRequest<RemoteStorageDownloadUGCResult_t> {
public:
    // The request id returned by the builtin, copied into the event so the script can match the
    // two.
    int32_t id = 0;
    // The name the script gave, not the full path; it is reported back as dest_filename.
    char destination[1024] = {};

protected:
    void OnResult(RemoteStorageDownloadUGCResult_t* r, bool ioFailure) override {
        const int32_t map = ResultMap("ugc_download", id, r->result, ioFailure);
        // One byte more than the client's fixed field, so the copied name always ends even when
        // the field fills it completely.
        char original[sizeof r->fileName + 1];
        std::memcpy(original, r->fileName, sizeof r->fileName);
        original[sizeof r->fileName] = '\0';
        DsMap_PutString(map, "original_filename", original);
        DsMap_PutString(map, "dest_filename", destination);
        DsMap_PutInt64(map, "ugc_handle", static_cast<int64_t>(r->file));
        Steam_PostEvent(map);
        // Self-owned: every handler in this file is allocated by a builtin and deletes itself
        // after posting.
        delete this;
    }
};

class CCreateItemResultHandler final : public StoreRequest<CreateItemResult_t> {
public:
    int32_t id = 0;

protected:
    void OnResult(CreateItemResult_t* r, bool ioFailure) override {
        const int32_t map = ResultMap("ugc_create_item", id, r->result, ioFailure);
        // Stored as 1 or 0, whatever the call's result was.
        DsMap_PutInt(map, "legal_agreement_required", r->userNeedsToAcceptLegalAgreement ? 1 : 0);
        DsMap_PutInt64(map, "published_file_id", static_cast<int64_t>(r->publishedFileId));
        Steam_PostEvent(map);
        delete this;
    }
};

class CSubmitItemUpdateResultHandler final : public StoreRequest<SubmitItemUpdateResult_t> {
public:
    int32_t id = 0;

protected:
    void OnResult(SubmitItemUpdateResult_t* r, bool ioFailure) override {
        const int32_t map = ResultMap("ugc_update_item", id, r->result, ioFailure);
        DsMap_PutInt(map, "legal_agreement_required", r->userNeedsToAcceptLegalAgreement ? 1 : 0);
        Steam_PostEvent(map);
        delete this;
    }
};

// One template serves both subscribe and unsubscribe, since each result carries the same result
// and item-id fields; the event type text is supplied by the builtin.
template <typename T>
class SubscriptionResultHandler final : public StoreRequest<T> {
public:
    SubscriptionResultHandler(int32_t requestId, const char* eventType) : id(requestId), type(eventType) {}
    int32_t id;
    // Points to a string literal given by the builtin, which lives for the whole run.
    const char* type;

protected:
    void OnResult(T* r, bool ioFailure) override {
        const int32_t map = ResultMap(type, id, r->result, ioFailure);
        DsMap_PutInt64(map, "published_file_id", static_cast<int64_t>(r->publishedFileId));
        Steam_PostEvent(map);
        delete this;
    }
};
using CSubscribeItemResultHandler = SubscriptionResultHandler<RemoteStorageSubscribePublishedFileResult_t>;
using CUnsubscribeItemResultHandler = SubscriptionResultHandler<RemoteStorageUnsubscribePublishedFileResult_t>;

class CRequestUGCDetailsResultHandler final : public StoreRequest<SteamUGCRequestUGCDetailsResult_t> {
public:
    int32_t id = 0;

protected:
    void OnResult(SteamUGCRequestUGCDetailsResult_t* r, bool ioFailure) override {
        const int32_t map = ResultMap("ugc_item_details", id, r->details.result, ioFailure);
        DsMap_PutInt(map, "cached_data", r->cachedData ? 1 : 0);
        // The item fields are added only on success; a failed request posts only id, type, result
        // and cached_data.
        if (!ioFailure && r->details.result == kResultOK) SteamUGC_DetailsToMap(r->details, map);
        Steam_PostEvent(map);
        delete this;
    }
};

class CQueryUGCResultHandler final : public StoreRequest<SteamUGCQueryCompleted_t> {
public:
    int32_t id = 0;
    // Kept so the results can be read and the query released once it completes;
    // F_steam_ugc_send_query sets it.
    UGCQueryHandle_t query = 0;

protected:
    void OnResult(SteamUGCQueryCompleted_t* r, bool ioFailure) override {
        const int32_t map = ResultMap("ugc_query", id, r->result, ioFailure);
        DsMap_PutInt(map, "num_results", static_cast<int32_t>(r->numResultsReturned));
        DsMap_PutInt(map, "total_matching", static_cast<int32_t>(r->totalMatchingResults));
        DsMap_PutInt64(map, "ugc_query_handle", static_cast<int64_t>(query));
        DsMap_PutInt(map, "cached_data", r->cachedData ? 1 : 0);
        ISteamUGC* ugc = Ugc();
        // The results list is added only on success with at least one result, so on failure or
        // zero results the map has no results_list.
        if (!ioFailure && r->result == kResultOK && r->numResultsReturned > 0 && ugc != nullptr) {
            const int32_t list = DsList_CreateEmpty();
            DsMap_PutList(map, "results_list", list);
            // A single record is reused for every result and zeroed before each fill, so fields
            // from one item cannot carry over into the next.
            auto* details = new SteamUGCDetails_t();
            for (uint32_t i = 0; i < r->numResultsReturned; ++i) {
                std::memset(details, 0, sizeof *details);
                // A result the client cannot return is skipped, so the list may hold fewer maps
                // than num_results.
                if (!ugc->GetQueryUGCResult(query, i, details)) continue;
                const int32_t item = DsMap_CreateEmpty();
                SteamUGC_DetailsToMap(*details, item);
                DsList_AddMap(list, item);
            }
            delete details;
        }
        // Released after any outcome, so the handle the script holds is no longer usable once the
        // event is posted.
        if (ugc) ugc->ReleaseQueryUGCRequest(query);
        Steam_PostEvent(map);
        delete this;
    }
};

// A text of a fixed-size field, ended at its size when the client did not.
template <size_t N>
void PutText(int32_t map, const char* key, const char (&field)[N]) {
    // Field size plus one: the copy is always terminated, even when the client filled the whole
    // field.
    char text[N + 1];
    std::memcpy(text, field, N);
    text[N] = '\0';
    DsMap_PutString(map, key, text);
}

// No-store answer of -1 for the builtins that return a real; NoStoreInt64 gives the same -1 for
// those that return a 64-bit handle.
bool StoreUgcNoStore(ScriptValue& result) {
    if (Steam_IsInitialised()) return false;
    result.setReal(-1);
    return true;
}
bool NoStoreInt64(ScriptValue& result) {
    if (Steam_IsInitialised()) return false;
    result.setInt64(-1);
    return true;
}

// A query or update setter: 1 / 0, 0 without the interface.
template <typename F>
void UgcFlag(ScriptValue& result, F&& call) {
    // The lambda runs only when the interface exists; otherwise the answer is 0.
    ISteamUGC* ugc = Ugc();
    result.setReal(ugc && call(ugc) ? 1 : 0);
}

// Mended: the destination was the save folder followed by the script's
// name as it stood, so "../" parts wrote the download outside the save
// area. A name with a ".." part is refused.
bool LeavesFolder(const char* name) {
    // Walks the name part by part, splitting at '/' or '\'. Only a part that is exactly ".."
    // refuses the name. For example, "a/../b" is refused at the second part, "a/.." at the end of
    // the string, and "..x" or "a.b" are allowed.
    const char* part = name;
    for (const char* p = name;; ++p) {
        if (*p == '/' || *p == '\\' || *p == '\0') {
            if (p - part == 2 && part[0] == '.' && part[1] == '.') return true;
            if (*p == '\0') return false;
            part = p + 1;
        }
    }
}

}  // namespace

void SteamUGC_WhitelistItemFolder(PublishedFileId_t item) {
    ISteamUGC* ugc = Ugc();
    if (ugc == nullptr) return;
    // The state is read before the install info so that legacy items can be told apart in
    // WhitelistFolder.
    const uint32_t state = ugc->GetItemState(item);
    uint64_t size = 0;
    uint32_t stamp = 0;
    char folder[1024] = {};
    if (!ugc->GetItemInstallInfo(item, &size, folder, sizeof folder, &stamp)) return;
    // The terminator is forced in case the client filled the whole buffer.
    folder[sizeof folder - 1] = '\0';
    WhitelistFolder(folder, state);
}

// Copies every details field into the given map; the text fields go through PutText so that
// fixed-size fields without an end still give proper strings.
void SteamUGC_DetailsToMap(const SteamUGCDetails_t& d, int32_t map) {
    DsMap_PutInt64(map, "published_file_id", static_cast<int64_t>(d.publishedFileId));
    DsMap_PutInt(map, "result", d.result);
    DsMap_PutInt(map, "file_type", d.fileType);
    DsMap_PutReal(map, "creator_app_id", d.creatorAppId);
    DsMap_PutReal(map, "consumer_app_id", d.consumerAppId);
    PutText(map, "title", d.title);
    PutText(map, "description", d.description);
    DsMap_PutInt64(map, "steam_id_owner", static_cast<int64_t>(d.steamIdOwner));
    DsMap_PutReal(map, "time_created", d.timeCreated);
    DsMap_PutReal(map, "time_updated", d.timeUpdated);
    DsMap_PutReal(map, "time_added_to_user_list", d.timeAddedToUserList);
    DsMap_PutInt(map, "visibility", d.visibility);
    DsMap_PutInt(map, "banned", d.banned ? 1 : 0);
    DsMap_PutInt(map, "accepted_for_use", d.acceptedForUse ? 1 : 0);
    DsMap_PutInt(map, "tags_truncated", d.tagsTruncated ? 1 : 0);
    PutText(map, "tags", d.tags);
    DsMap_PutInt64(map, "handle_file", static_cast<int64_t>(d.file));
    DsMap_PutInt64(map, "handle_preview_file", static_cast<int64_t>(d.previewFile));
    PutText(map, "filename", d.fileName);
    DsMap_PutInt(map, "file_size", d.fileSize);
    DsMap_PutInt(map, "preview_file_size", d.previewFileSize);
    PutText(map, "url", d.url);
    DsMap_PutReal(map, "votes_up", d.votesUp);
    DsMap_PutReal(map, "votes_down", d.votesDown);
    DsMap_PutReal(map, "score", static_cast<double>(d.score));
    DsMap_PutReal(map, "num_children", d.numChildren);
    // The low 32 bits of the owner's 64-bit ID, which fit exactly in a real, as account_id_owner.
    DsMap_PutReal(map, "account_id_owner", static_cast<uint32_t>(d.steamIdOwner));
}

void Steam_UGC_Init() {
    // Callbacks are registered before the subscribed items are walked, and they stay registered
    // even when the interface is missing below.
    s_Callbacks = new CUGCCallbacks();
    if (ISteamUser* user = StoreUgcUser(); user && user->BLoggedOn())
        MainConsole->Output("Logged in steam user id %" PRId64 "\n", static_cast<int64_t>(user->GetSteamID()));
    ISteamUGC* ugc = Ugc();
    if (ugc == nullptr) {
        MainConsole->Output("SteamUGC is NULL, stopping init\n");
        return;
    }
    const uint32_t count = ugc->GetNumSubscribedItems();
    MainConsole->Output("Found %d subscribed items\n", static_cast<int32_t>(count));
    if (count == 0) return;
    std::vector<PublishedFileId_t> items(count);
    uint32_t got = ugc->GetSubscribedItems(items.data(), count);
    // The count is held to the buffer size, so a larger answer cannot index past the vector.
    if (got > count) got = count;
    // Makes the folder of each subscribed, installed item readable at start-up; items that give no
    // install info are skipped inside.
    for (uint32_t i = 0; i < got; ++i) SteamUGC_WhitelistItemFolder(items[i]);
}

void Steam_UGC_Shutdown() {
    delete s_Callbacks;
    s_Callbacks = nullptr;
}

// The builtins.

BUILTIN_FUNCTION(F_steam_ugc_download) {
    if (StoreUgcNoStore(result)) return;
    const int64_t content = DVGI64(args, 0);
    const char* name = DVGS(args, 1);
    // Checked before any handler or request id is taken, so a refused name answers -1 and consumes
    // no id.
    if (LeavesFolder(name)) {
        MainConsole->Output("steam_ugc_download: \"%s\" would leave the save area\n", name);
        result.setReal(-1);
        return;
    }
    auto* handler = new CUGCDownloadResultHandler();
    // The id is copied out before Bind, and the handler is not read again once it is bound, since
    // it deletes itself when its result runs.
    handler->id = Steam_TakeRequestId();
    // snprintf truncates an over-long name to the buffer and always ends it.
    std::snprintf(handler->destination, sizeof handler->destination, "%s", name);
    char path[2048];
    // The save directory and the name are joined with nothing in between; the join is cut to 2048
    // bytes.
    std::snprintf(path, sizeof path, "%s%s", Platform_GetSaveDirectory(), name);
    const int32_t id = handler->id;
    handler->Bind(StoreUgcRemote() ? StoreUgcRemote()->UGCDownloadToLocation(static_cast<UGCHandle_t>(content), path, 0) : 0);
    result.setReal(id);
}
BUILTIN_FUNCTION(F_steam_ugc_create_item) {
    if (StoreUgcNoStore(result)) return;
    const int32_t app = DVGI32(args, 0);
    const int32_t type = DVGI32(args, 1);
    auto* handler = new CCreateItemResultHandler();
    handler->id = Steam_TakeRequestId();
    const int32_t id = handler->id;
    // The builtin returns the request id whether or not a call was made; the outcome arrives as a
    // ugc_create_item event.
    handler->Bind(Ugc() ? Ugc()->CreateItem(static_cast<AppId_t>(app), type) : 0);
    result.setReal(id);
}
BUILTIN_FUNCTION(F_steam_ugc_start_item_update) {
    if (!Steam_IsInitialised()) return;  // the result stays undefined
    const int32_t app = DVGI32(args, 0);
    const int64_t item = DVGI64(args, 1);
    // Answers 0 without the UGC interface; the update handle goes back to the script as a 64-bit
    // integer for the setters and the submit.
    result.setInt64(Ugc() ? static_cast<int64_t>(
                                Ugc()->StartItemUpdate(static_cast<AppId_t>(app), static_cast<PublishedFileId_t>(item)))
                          : 0);
}
BUILTIN_FUNCTION(F_steam_ugc_set_item_title) {
    if (StoreUgcNoStore(result)) return;
    const int64_t update = DVGI64(args, 0);
    const char* text = DVGS(args, 1);
    UgcFlag(result, [&](ISteamUGC* u) { return u->SetItemTitle(static_cast<UGCUpdateHandle_t>(update), text); });
}
BUILTIN_FUNCTION(F_steam_ugc_set_item_description) {
    if (StoreUgcNoStore(result)) return;
    const int64_t update = DVGI64(args, 0);
    const char* text = DVGS(args, 1);
    UgcFlag(result, [&](ISteamUGC* u) { return u->SetItemDescription(static_cast<UGCUpdateHandle_t>(update), text); });
}
BUILTIN_FUNCTION(F_steam_ugc_set_item_visibility) {
    if (StoreUgcNoStore(result)) return;
    const int64_t update = DVGI64(args, 0);
    const int32_t visibility = DVGI32(args, 1);
    UgcFlag(result,
            [&](ISteamUGC* u) { return u->SetItemVisibility(static_cast<UGCUpdateHandle_t>(update), visibility); });
}
BUILTIN_FUNCTION(F_steam_ugc_set_item_tags) {
    if (StoreUgcNoStore(result)) return;
    const int64_t update = DVGI64(args, 0);
    std::vector<const char*> tags;
    // A second argument that is no array holds no tags.
    const ScriptValue& list = args[1];
    // Only the first row of the script array is read, and any entry that gives no text is skipped.
    if (list.is(ValueKind::Array) && list.arr != nullptr && list.arr->rowCount > 0 && list.arr->rows != nullptr) {
        const RefArrayRow& row = list.arr->rows[0];
        for (int32_t i = 0; i < row.length; ++i) {
            if (const char* text = ScriptValue_Text(&row.values[i])) tags.push_back(text);
        }
    }
    // With no tags, the client is never called and the answer is 0.
    if (tags.empty()) {
        result.setReal(0);
        return;
    }
    UgcFlag(result, [&](ISteamUGC* u) {
        // The tag pointers point into the script's values, which are only needed for the duration
        // of this call.
        return u->SetItemTags(static_cast<UGCUpdateHandle_t>(update), tags.data(), static_cast<int32_t>(tags.size()));
    });
}
BUILTIN_FUNCTION(F_steam_ugc_set_item_content) {
    if (StoreUgcNoStore(result)) return;
    const int64_t update = DVGI64(args, 0);
    const char* name = DVGS(args, 1);
    char path[1024];
    // The save-area candidate must exist as a directory; if it does not, the bundle path is built
    // into the same buffer and checked the same way.
    const bool found = (LoadSave_SaveAreaPath(path, sizeof path, name) == 0 && Directory_Exists(path)) ||
                       (LoadSave_BundlePath(path, sizeof path, name) == 0 && Directory_Exists(path));
    if (!found) {
        MainConsole->Output("ERROR:failed to find content directory %s\n", name);
        result.setReal(0);
        return;
    }
    MainConsole->Output("Found content directory: %s\n", path);
    const bool ok = Ugc() && Ugc()->SetItemContent(static_cast<UGCUpdateHandle_t>(update), path);
    MainConsole->Output("SetItemContent result=%d\n", ok ? 1 : 0);
    result.setReal(ok ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_ugc_set_item_preview) {
    if (StoreUgcNoStore(result)) return;
    const int64_t update = DVGI64(args, 0);
    const char* name = DVGS(args, 1);
    char path[1024];
    bool found = false;
    // Unlike the content, the preview must be a file: an existing save file is preferred over a
    // bundle file.
    if (LoadSave_SaveFileExists(name))
        found = LoadSave_SaveAreaPath(path, sizeof path, name) == 0;
    else if (LoadSave_BundleFileExists(name))
        found = LoadSave_BundlePath(path, sizeof path, name) == 0;
    if (!found) {
        MainConsole->Output("ERROR:failed to find preview file %s\n", name);
        result.setReal(0);
        return;
    }
    MainConsole->Output("found preview file: %s\n", path);
    const bool ok = Ugc() && Ugc()->SetItemPreview(static_cast<UGCUpdateHandle_t>(update), path);
    MainConsole->Output("SetItemPreview result=%d\n", ok ? 1 : 0);
    result.setReal(ok ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_ugc_submit_item_update) {
    if (StoreUgcNoStore(result)) return;
    const int64_t update = DVGI64(args, 0);
    const char* note = DVGS(args, 1);
    auto* handler = new CSubmitItemUpdateResultHandler();
    handler->id = Steam_TakeRequestId();
    const int32_t id = handler->id;
    handler->Bind(Ugc() ? Ugc()->SubmitItemUpdate(static_cast<UGCUpdateHandle_t>(update), note) : 0);
    result.setReal(id);
}
BUILTIN_FUNCTION(F_steam_ugc_get_item_update_progress) {
    if (StoreUgcNoStore(result)) return;
    const int64_t update = DVGI64(args, 0);
    const int32_t map = DVGI32(args, 1);
    uint64_t processed = 0, total = 0;
    // Without the interface, the status is 0, which names "Invalid" below.
    const int32_t status =
        Ugc() ? Ugc()->GetItemUpdateProgress(static_cast<UGCUpdateHandle_t>(update), &processed, &total) : 0;
    // A negative map index skips the fill, leaving only the answer of 1, which is given whatever
    // the status.
    if (map >= 0) {
        static const char* const kStatus[] = {"Invalid",          "PreparingConfig",      "PreparingContent",
                                              "UploadingContent", "UploadingPreviewFile", "CommittingChanges"};
        DsMap_ClearIndex(map);
        DsMap_PutInt(map, "status_code", status);
        // Any status outside 0 to 5 is reported as "unknown".
        DsMap_PutString(map, "status_string", status >= 0 && status <= 5 ? kStatus[status] : "unknown");
        DsMap_PutReal(map, "bytes_processed", static_cast<double>(processed));
        DsMap_PutReal(map, "bytes_total", static_cast<double>(total));
    }
    result.setReal(1);
}
BUILTIN_FUNCTION(F_steam_ugc_subscribe_item) {
    if (StoreUgcNoStore(result)) return;
    const int64_t item = DVGI64(args, 0);
    // The request id is taken at construction; the item comes back in the event's
    // published_file_id.
    auto* handler = new CSubscribeItemResultHandler(Steam_TakeRequestId(), "ugc_subscribe_item");
    const int32_t id = handler->id;
    handler->Bind(Ugc() ? Ugc()->SubscribeItem(static_cast<PublishedFileId_t>(item)) : 0);
    result.setReal(id);
}
BUILTIN_FUNCTION(F_steam_ugc_unsubscribe_item) {
    if (StoreUgcNoStore(result)) return;
    const int64_t item = DVGI64(args, 0);
    auto* handler = new CUnsubscribeItemResultHandler(Steam_TakeRequestId(), "ugc_unsubscribe_item");
    const int32_t id = handler->id;
    handler->Bind(Ugc() ? Ugc()->UnsubscribeItem(static_cast<PublishedFileId_t>(item)) : 0);
    result.setReal(id);
}
BUILTIN_FUNCTION(F_steam_ugc_num_subscribed_items) {
    if (StoreUgcNoStore(result)) return;
    result.setReal(Ugc() ? static_cast<double>(Ugc()->GetNumSubscribedItems()) : 0);
}
BUILTIN_FUNCTION(F_steam_ugc_get_subscribed_items) {
    if (StoreUgcNoStore(result)) return;
    const int32_t list = DVGI32(args, 0);
    ISteamUGC* ugc = Ugc();
    const uint32_t count = ugc ? ugc->GetNumSubscribedItems() : 0;
    result.setReal(0);
    // A negative list index answers 0 and leaves no list changed.
    if (list < 0) return;
    DsList_ClearIndex(list);
    // With no subscriptions the list is left empty. This is also the path taken when the interface
    // is null, since the count is then 0.
    if (count == 0) return;
    std::vector<PublishedFileId_t> items(count);
    uint32_t got = ugc->GetSubscribedItems(items.data(), count);
    if (got > count) got = count;
    for (uint32_t i = 0; i < got; ++i) DsList_AddInt64(list, static_cast<int64_t>(items[i]));
    // The answer is the number of ids added after the clamp to the count.
    result.setReal(got);
}
BUILTIN_FUNCTION(F_steam_ugc_get_item_install_info) {
    if (StoreUgcNoStore(result)) return;
    const int64_t item = DVGI64(args, 0);
    const int32_t map = DVGI32(args, 1);
    ISteamUGC* ugc = Ugc();
    const uint32_t state = ugc ? ugc->GetItemState(static_cast<PublishedFileId_t>(item)) : 0;
    uint64_t size = 0;
    uint32_t stamp = 0;
    // A 512-byte folder buffer, smaller than the one used at install and at start-up.
    char folder[512] = {};
    const bool ok =
        ugc && ugc->GetItemInstallInfo(static_cast<PublishedFileId_t>(item), &size, folder, sizeof folder, &stamp);
    folder[sizeof folder - 1] = '\0';
    if (map >= 0) {
        // The map is cleared even when the lookup fails, so a failed call leaves an empty map.
        DsMap_ClearIndex(map);
        if (ok) {
            DsMap_PutReal(map, "size_on_disk", static_cast<double>(size));
            DsMap_PutInt(map, "legacy_item", (state & kStateLegacy) ? 1 : 0);
            DsMap_PutString(map, "folder", folder);
        }
    }
    // A successful lookup also makes the item's folder readable, the same way an install does.
    if (ok) WhitelistFolder(folder, state);
    result.setReal(ok ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_ugc_get_item_update_info) {
    if (StoreUgcNoStore(result)) return;
    const int64_t item = DVGI64(args, 0);
    const int32_t map = DVGI32(args, 1);
    ISteamUGC* ugc = Ugc();
    uint64_t downloaded = 0, total = 0;
    const bool ok = ugc && ugc->GetItemDownloadInfo(static_cast<PublishedFileId_t>(item), &downloaded, &total);
    // The map's flags are all taken from this one state value; they are written only when the
    // download info call succeeded.
    const uint32_t state = ugc ? ugc->GetItemState(static_cast<PublishedFileId_t>(item)) : 0;
    if (map >= 0) {
        DsMap_ClearIndex(map);
        if (ok) {
            DsMap_PutInt(map, "needs_update", (state & kStateNeedsUpdate) ? 1 : 0);
            DsMap_PutInt(map, "is_downloading", (state & kStateDownloading) ? 1 : 0);
            DsMap_PutReal(map, "bytes_downloaded", static_cast<double>(downloaded));
            DsMap_PutReal(map, "bytes_total", static_cast<double>(total));
            DsMap_PutInt(map, "is_legacy", (state & kStateLegacy) ? 1 : 0);
            DsMap_PutInt(map, "is_download_pending", (state & kStateDownloadPending) ? 1 : 0);
            DsMap_PutInt(map, "is_installed", (state & kStateInstalled) ? 1 : 0);
        }
    }
    result.setReal(ok ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_ugc_request_item_details) {
    if (StoreUgcNoStore(result)) return;
    const int64_t item = DVGI64(args, 0);
    const int32_t maxAge = DVGI32(args, 1);
    auto* handler = new CRequestUGCDetailsResultHandler();
    handler->id = Steam_TakeRequestId();
    const int32_t id = handler->id;
    // maxAge is passed to the client unchanged as an unsigned count; a negative value wraps to a
    // large one.
    handler->Bind(Ugc() ? Ugc()->RequestUGCDetails(static_cast<PublishedFileId_t>(item), static_cast<uint32_t>(maxAge))
                        : 0);
    result.setReal(id);
}
BUILTIN_FUNCTION(F_steam_ugc_create_query_user) {
    if (NoStoreInt64(result)) return;
    const int32_t listType = DVGI32(args, 0);
    const int32_t matching = DVGI32(args, 1);
    const int32_t sort = DVGI32(args, 2);
    const int32_t page = DVGI32(args, 3);
    ISteamUGC* ugc = Ugc();
    // The account is the low 32 bits of the logged-on user's ID, or 0 without a user interface.
    const uint32_t account = StoreUgcUser() ? static_cast<uint32_t>(StoreUgcUser()->GetSteamID()) : 0;
    // The creator app is left as 0 and the consumer is the running app; the answer is the query
    // handle, or -1 without the interface.
    result.setInt64(ugc ? static_cast<int64_t>(ugc->CreateQueryUserUGCRequest(
                              account, listType, matching, sort, 0, Steam_RunningAppId(), static_cast<uint32_t>(page)))
                        : -1);
}
BUILTIN_FUNCTION(F_steam_ugc_create_query_user_ex) {
    if (NoStoreInt64(result)) return;
    const int32_t listType = DVGI32(args, 0);
    const int32_t matching = DVGI32(args, 1);
    const int32_t sort = DVGI32(args, 2);
    const int32_t page = DVGI32(args, 3);
    const int32_t account = DVGI32(args, 4);
    const int32_t creator = DVGI32(args, 5);
    const int32_t consumer = DVGI32(args, 6);
    ISteamUGC* ugc = Ugc();
    // Like the plain user query, but the account, creator app and consumer app all come from the
    // script.
    result.setInt64(ugc ? static_cast<int64_t>(ugc->CreateQueryUserUGCRequest(
                              static_cast<uint32_t>(account), listType, matching, sort, static_cast<AppId_t>(creator),
                              static_cast<AppId_t>(consumer), static_cast<uint32_t>(page)))
                        : -1);
}
BUILTIN_FUNCTION(F_steam_ugc_create_query_all) {
    if (NoStoreInt64(result)) return;
    const int32_t queryType = DVGI32(args, 0);
    const int32_t matching = DVGI32(args, 1);
    const int32_t page = DVGI32(args, 2);
    ISteamUGC* ugc = Ugc();
    // The creator app is 0 and the consumer is the running app, as in the plain user query.
    result.setInt64(ugc ? static_cast<int64_t>(ugc->CreateQueryAllUGCRequest(
                              queryType, matching, 0, Steam_RunningAppId(), static_cast<uint32_t>(page)))
                        : -1);
}
BUILTIN_FUNCTION(F_steam_ugc_create_query_all_ex) {
    if (NoStoreInt64(result)) return;
    const int32_t queryType = DVGI32(args, 0);
    const int32_t matching = DVGI32(args, 1);
    const int32_t page = DVGI32(args, 2);
    const int32_t creator = DVGI32(args, 3);
    const int32_t consumer = DVGI32(args, 4);
    ISteamUGC* ugc = Ugc();
    result.setInt64(ugc ? static_cast<int64_t>(ugc->CreateQueryAllUGCRequest(
                              queryType, matching, static_cast<AppId_t>(creator), static_cast<AppId_t>(consumer),
                              static_cast<uint32_t>(page)))
                        : -1);
}

// Each setter reads the query handle from argument 0 and the value from argument 1 through the
// given getter. It answers 1 / 0 from the client call, and must be used before
// F_steam_ugc_send_query, whose result releases the handle.
#define UGC_QUERY_SETTER(name, Getter, call)                               \
    BUILTIN_FUNCTION(F_##name) {                                           \
        if (StoreUgcNoStore(result)) return;                                       \
        const auto query = static_cast<UGCQueryHandle_t>(DVGI64(args, 0)); \
        const auto value = Getter(args, 1);                                \
        UgcFlag(result, [&](ISteamUGC* u) { return u->call; });            \
    }

UGC_QUERY_SETTER(steam_ugc_query_set_cloud_filename_filter, DVGS, SetCloudFileNameFilter(query, value))
UGC_QUERY_SETTER(steam_ugc_query_set_match_any_tag, DVGI32, SetMatchAnyTag(query, value != 0))
UGC_QUERY_SETTER(steam_ugc_query_set_search_text, DVGS, SetSearchText(query, value))
UGC_QUERY_SETTER(steam_ugc_query_set_ranked_by_trend_days, DVGI32,
                 SetRankedByTrendDays(query, static_cast<uint32_t>(value)))
UGC_QUERY_SETTER(steam_ugc_query_add_required_tag, DVGS, AddRequiredTag(query, value))
UGC_QUERY_SETTER(steam_ugc_query_add_excluded_tag, DVGS, AddExcludedTag(query, value))
UGC_QUERY_SETTER(steam_ugc_query_set_return_long_description, DVGB, SetReturnLongDescription(query, value))
UGC_QUERY_SETTER(steam_ugc_query_set_return_total_only, DVGB, SetReturnTotalOnly(query, value))
UGC_QUERY_SETTER(steam_ugc_query_set_allow_cached_response, DVGI32,
                 SetAllowCachedResponse(query, static_cast<uint32_t>(value)))

#undef UGC_QUERY_SETTER

BUILTIN_FUNCTION(F_steam_ugc_send_query) {
    if (StoreUgcNoStore(result)) return;
    const int64_t query = DVGI64(args, 0);
    auto* handler = new CQueryUGCResultHandler();
    handler->id = Steam_TakeRequestId();
    // The handle is stored before Bind so the result handler can read the results and release the
    // query afterwards.
    handler->query = static_cast<UGCQueryHandle_t>(query);
    const int32_t id = handler->id;
    handler->Bind(Ugc() ? Ugc()->SendQueryUGCRequest(handler->query) : 0);
    result.setReal(id);
}
