// The smaller features of the store layer: the user's cloud files, file
// shares and the workshop publish of cloud files (share, then publish),
// screenshots handed to the client, the client's overlay, persona names and
// the plain queries about the user, the app and its languages. Apart from
// the persona-name request these post no script events; asynchronous
// results are only logged.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_services.h"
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

// Sized for the path buffers handed to FindLocalFile, which passes this size on to the save-area
// and bundle path builders.
constexpr int32_t kPathSize = 1024;
// Indexed by the script's argument in F_steam_activate_overlay; its six entries match the 0 to 5
// range that builtin accepts.
const char* const kOverlayDialogs[] = {"Friends",  "Community",         "Players",
                                       "Settings", "OfficialGameGroup", "Achievements"};

// Each accessor goes back to the layer context on every call and answers null when there is no
// context or when that interface is missing, so the builtins test the pointer rather than keeping
// it.
SteamContext* Context() { return Steam_Context(); }
ISteamRemoteStorage* Remote() { return Context() ? Context()->remoteStorage : nullptr; }
ISteamFriends* Friends() { return Context() ? Context()->friends : nullptr; }
ISteamUser* User() { return Context() ? Context()->user : nullptr; }
ISteamUtils* Utils() { return Context() ? Context()->utils : nullptr; }
ISteamApps* Apps() { return Context() ? Context()->apps : nullptr; }
ISteamScreenshots* Screenshots() { return Context() ? Context()->screenshots : nullptr; }

// False without a context or user interface. Both the file share and the workshop publish refuse
// to start unless this holds.
bool LoggedOn() { return User() && User()->BLoggedOn(); }

// The workshop publish of cloud files.
class RemoteStorageCallbacks {
public:
    // Bound to the publish call that PublishShareDone starts, and kept for the whole run by the
    // holder that Steam_RemoteStorage_Init creates.
    class PublishResult final : public StoreCallResult<RemoteStoragePublishFileResult_t> {
    protected:
        void OnResult(RemoteStoragePublishFileResult_t* result, bool ioFailure) override;
    };
    PublishResult publish;
};

// The single publish that may run at a time. F_steam_publish_workshop_file fills it, the share
// results count it down, and the publish result clears it.
struct PublishState {
    // While set, any new publish request is refused.
    bool inProgress = false;
    // Set by any share of this publish that fails, so that PublishShareDone ends the publish
    // instead of publishing.
    bool shareFailed = false;
    // Shares of this publish whose results are still awaited: 1 for the file alone, 2 with a
    // preview.
    int32_t pendingShares = 0;
    std::string file, preview, title, description;
    // Created at init and deleted at shutdown; PublishShareDone ends the publish rather than
    // binding when it is null.
    RemoteStorageCallbacks* holder = nullptr;
};
// The strings are copied here because the script's argument texts are not kept past the builtin
// call.
PublishState s_Publish;

class ScreenshotCallbacks {
public:
    // Registering in the constructor means the flag starts catching requests as soon as
    // Steam_Screenshots_Init creates the object.
    ScreenshotCallbacks() { requestedCallback.Register(); }
    bool requested = false;

private:
    // Only sets the flag; F_steam_is_screenshot_requested reads it and clears it.
    void OnRequested(ScreenshotRequested_t*) { requested = true; }
    StoreCallback<ScreenshotRequested_t, ScreenshotCallbacks> requestedCallback{this,
                                                                                &ScreenshotCallbacks::OnRequested};
};
ScreenshotCallbacks* s_Screenshots = nullptr;

class CSteamFriendsCallbacks {
public:
    CSteamFriendsCallbacks() { overlayCallback.Register(); }
    bool overlayActive = false;

private:
    // Keeps the latest overlay state for F_steam_is_overlay_activated, which cannot ask the client
    // directly.
    void OnOverlay(GameOverlayActivated_t* data) {
        overlayActive = data->active != 0;
        MainConsole->Output(overlayActive ? "Steam overlay now active\n" : "Steam overlay now inactive\n");
    }
    StoreCallback<GameOverlayActivated_t, CSteamFriendsCallbacks> overlayCallback{this,
                                                                                  &CSteamFriendsCallbacks::OnOverlay};
};
CSteamFriendsCallbacks* s_Friends = nullptr;

// One share's end within a publish: after the last share either publishes
// or, when one failed, ends the publish.
void PublishShareDone(bool failed) {
    // The failure is sticky, so a later successful share cannot hide an earlier failed one.
    if (failed) s_Publish.shareFailed = true;
    // For example, with a preview the count starts at 2: the first result leaves 1 and returns
    // here, and only the second result goes on.
    if (--s_Publish.pendingShares > 0) return;
    // Every share has now ended; if any of them failed, nothing is published and a new publish may
    // start.
    if (s_Publish.shareFailed) {
        s_Publish.inProgress = false;
        return;
    }
    ISteamRemoteStorage* remote = Remote();
    const SteamAPICall_t call =
        remote ? remote->PublishWorkshopFile(s_Publish.file.c_str(), s_Publish.preview.c_str(), Steam_RunningAppId(),
                                             s_Publish.title.c_str(), s_Publish.description.c_str(), 0, nullptr, 0, 0)
               : 0;
    // Mended: a publish whose call the client did not make (handle 0) stayed
    // in progress for the rest of the run and refused every later publish.
    if (call == 0 || s_Publish.holder == nullptr) {
        MainConsole->Output("Error publishing to workshop - the client made no publish call\n");
        s_Publish.inProgress = false;
        return;
    }
    // From here the publish stays in progress until PublishResult::OnResult runs.
    s_Publish.holder->publish.Bind(call);
}

void RemoteStorageCallbacks::PublishResult::OnResult(RemoteStoragePublishFileResult_t* result, bool ioFailure) {
    if (result->result == kResultOK && !ioFailure)
        MainConsole->Output("workshop publish success\n");
    else
        MainConsole->Output("Error publishing to workshop - error code %d\n", ioFailure ? 0 : result->result);
    // Cleared whatever the outcome, so a failed publish never blocks the next one.
    s_Publish.inProgress = false;
}

class CFileShareResultHandler final : public StoreRequest<RemoteStorageFileShareResult_t> {
public:
    // A plain share only logs its result; a share that is part of a publish also feeds
    // PublishShareDone.
    explicit CFileShareResultHandler(bool partOfPublish) : partOfPublish_(partOfPublish) {}

protected:
    void OnResult(RemoteStorageFileShareResult_t* result, bool ioFailure) override {
        // Plain share: log the outcome and free the handler, which this code allocated with new.
        if (!partOfPublish_) {
            if (ioFailure)
                MainConsole->Output("File share failed : IO Failure\n");
            else if (result->result == kResultOK)
                MainConsole->Output("File share success\n");
            else
                MainConsole->Output("File share failed with error: %d\n", result->result);
            delete this;
            return;
        }
        // Starts out failed; only a kResultOK result without an I/O failure clears it.
        bool failed = true;
        if (ioFailure)
            MainConsole->Output("File share failed: IO Failure\n");
        else if (result->result == kResultOK) {
            MainConsole->Output("File share success\n");
            failed = false;
        } else
            MainConsole->Output("File share failed with error: %d\n", result->result);
        // partOfPublish_ is no longer read after the delete, so the handler can be freed before
        // the publish goes on.
        delete this;
        PublishShareDone(failed);
    }

private:
    bool partOfPublish_;
};

// Shares a cloud file; false when the client made no call.
bool Share(const char* name, bool partOfPublish) {
    // Callers check Remote() before calling this. The handler is created only after a call handle
    // exists, so a refused share leaves nothing to free.
    const SteamAPICall_t call = Remote()->FileShare(name);
    if (call == 0) return false;
    // The handler owns itself: it is deleted in its own OnResult.
    auto* handler = new CFileShareResultHandler(partOfPublish);
    handler->Bind(call);
    return true;
}

// The path of a local file: the save area's copy, else the bundle's; false
// when neither holds it.
bool FindLocalFile(const char* name, char* path) {
    // Cleared first, so a failed lookup leaves an empty path behind.
    path[0] = '\0';
    // The save area is tried first, so a saved copy hides a bundle file with the same name. A path
    // that does not fit counts as not found.
    if (LoadSave_SaveFileExists(name)) return LoadSave_SaveAreaPath(path, kPathSize, name) == 0;
    if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(path, kPathSize, name) == 0;
    return false;
}

// Forget, write and set the sync platforms of a cloud file.
bool WriteCloudFile(ISteamRemoteStorage* remote, const char* name, const void* data, int32_t size) {
    // The result of the forget is ignored; only a failed write makes the whole step fail.
    remote->FileForget(name);
    if (!remote->FileWrite(name, data, size)) return false;
    // -1 sets every platform bit.
    remote->SetSyncPlatforms(name, -1);
    return true;
}

// The no-store answers.
bool NoStore(ScriptValue& result, double value = -1) {
    // Answers true once it has written the no-store value, and that tells the builtin to return
    // straight away. Most builtins here take the default -1; the overlay-to-target builtins pass
    // 0.
    if (Steam_IsInitialised()) return false;
    result.setReal(value);
    return true;
}
bool NoStoreText(ScriptValue& result) {
    if (Steam_IsInitialised()) return false;
    ScriptValue_MakeString(&result, "");
    return true;
}

// Calls an interface's method for a 1 / 0 answer; 0 without the interface.
template <typename I, typename F>
void Flag(ScriptValue& result, I* iface, F&& call) {
    // The call is skipped entirely when the interface is null, and the answer is then 0.
    result.setReal(iface && call(iface) ? 1 : 0);
}

}  // namespace

void Steam_RemoteStorage_Init() {
    // Only the holder is created here; the other publish fields keep their defaults until a
    // publish fills them.
    s_Publish.holder = new RemoteStorageCallbacks();
    s_Publish.inProgress = false;
}

void Steam_RemoteStorage_Shutdown() {
    delete s_Publish.holder;  // releases a pending publish call
    // Resets every field, including the pending count and the stored texts, so a later init starts
    // from nothing.
    s_Publish = PublishState{};
}

void Steam_Screenshots_Init() {
    s_Screenshots = new ScreenshotCallbacks();
    // Hooking asks the client to post ScreenshotRequested_t instead of taking the screenshot
    // itself; that event is what sets the flag the script polls.
    if (ISteamScreenshots* screenshots = Screenshots()) screenshots->HookScreenshots(true);
}

void Steam_Screenshots_Shutdown() {
    delete s_Screenshots;
    s_Screenshots = nullptr;
}

void Steam_Friends_Init() { s_Friends = new CSteamFriendsCallbacks(); }

void Steam_Friends_Shutdown() {
    delete s_Friends;
    s_Friends = nullptr;
}

// Overlay.

BUILTIN_FUNCTION(F_steam_activate_overlay) {
    const int32_t index = DVGI32(args, 0);
    if (NoStore(result)) return;
    // The argument is read before the no-store check. An index outside 0 to 5 answers 0 without
    // touching the dialog table.
    if (index < 0 || index > 5 || Friends() == nullptr) {
        result.setReal(0);
        return;
    }
    Friends()->ActivateGameOverlay(kOverlayDialogs[index]);
    result.setReal(1);
}
BUILTIN_FUNCTION(F_steam_is_overlay_enabled) {
    if (NoStore(result)) return;
    Flag(result, Utils(), [](ISteamUtils* u) { return u->IsOverlayEnabled(); });
}
BUILTIN_FUNCTION(F_steam_is_overlay_activated) {
    if (NoStore(result)) return;
    // Answers 0 before Steam_Friends_Init has run or after shutdown.
    result.setReal(s_Friends && s_Friends->overlayActive ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_activate_overlay_browser) {
    if (NoStore(result, 0)) return;
    const char* url = DVGS(args, 0);
    if (Friends()) Friends()->ActivateGameOverlayToWebPage(url);
    // Answers 1 only when the friends interface exists; whether the overlay actually opened is not
    // known here.
    result.setReal(Friends() ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_activate_overlay_user) {
    if (NoStore(result, 0)) return;
    const char* dialog = DVGS(args, 0);
    const int64_t user = DVGI64(args, 1);
    if (Friends()) Friends()->ActivateGameOverlayToUser(dialog, static_cast<SteamId_t>(user));
    result.setReal(Friends() ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_activate_overlay_store) {
    if (NoStore(result, 0)) return;
    const int32_t app = DVGI32(args, 0);
    if (Friends()) Friends()->ActivateGameOverlayToStore(static_cast<AppId_t>(app), 0);
    result.setReal(Friends() ? 1 : 0);
}

// User, app and languages.

BUILTIN_FUNCTION(F_steam_initialised) { result.setReal(Steam_IsInitialised() ? 1 : 0); }
BUILTIN_FUNCTION(F_steam_get_persona_name) {
    if (NoStoreText(result)) return;
    // Gives "Unknown" without the friends interface and an empty string when the client returns
    // null.
    const char* name = Friends() ? Friends()->GetPersonaName() : "Unknown";
    ScriptValue_MakeString(&result, name ? name : "");
}
BUILTIN_FUNCTION(F_steam_get_user_persona_name) {
    if (NoStore(result, 0)) return;
    const int64_t user = DVGI64(args, 0);
    ISteamFriends* friends = Friends();
    // A true from RequestUserInformation means the name is not known yet. In that case, and when
    // there is no friends interface, only a fresh id is returned and nothing is posted here.
    if (friends == nullptr || friends->RequestUserInformation(static_cast<SteamId_t>(user), true)) {
        result.setReal(Steam_TakeRequestId());
        return;
    }
    const char* name = friends->GetFriendPersonaName(static_cast<SteamId_t>(user));
    // The name is already known, so the event is posted at once, carrying the same id the script
    // receives.
    const int32_t id = Steam_TakeRequestId();
    const int32_t map = DsMap_CreateFromArgs(3, "id", static_cast<double>(id), nullptr, "event_type", 0.0,
                                             "user_persona_name", "persona_name", 0.0, name ? name : "");
    // Stored as a 64-bit integer because the number fields of the map are reals, which cannot hold
    // every 64-bit ID exactly.
    DsMap_PutInt64(map, "steamid", user);
    Steam_PostEvent(map);
    result.setReal(id);
}
BUILTIN_FUNCTION(F_steam_is_user_logged_on) {
    if (NoStore(result)) return;
    result.setReal(LoggedOn() ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_get_user_steam_id) {
    if (!Steam_IsInitialised()) {
        // Uses the 64-bit setter rather than a real for the same reason; both the no-store answer
        // and the no-interface answer are -1.
        result.setInt64(-1);
        return;
    }
    result.setInt64(User() ? static_cast<int64_t>(User()->GetSteamID()) : -1);
}
BUILTIN_FUNCTION(F_steam_get_user_account_id) {
    if (NoStore(result)) return;
    // Keeping the low 32 bits of the 64-bit Steam ID gives the account ID, which fits exactly in a
    // real.
    result.setReal(User() ? static_cast<double>(static_cast<uint32_t>(User()->GetSteamID())) : -1);
}
BUILTIN_FUNCTION(F_steam_get_app_id) {
    if (NoStore(result)) return;
    result.setReal(Utils() ? static_cast<double>(Utils()->GetAppID()) : -1);
}
BUILTIN_FUNCTION(F_steam_current_game_language) {
    if (NoStoreText(result)) return;
    const char* text = Apps() ? Apps()->GetCurrentGameLanguage() : nullptr;
    ScriptValue_MakeString(&result, text ? text : "");
}
BUILTIN_FUNCTION(F_steam_available_languages) {
    if (NoStoreText(result)) return;
    const char* text = Apps() ? Apps()->GetAvailableGameLanguages() : nullptr;
    ScriptValue_MakeString(&result, text ? text : "");
}

// Cloud files.

BUILTIN_FUNCTION(F_steam_is_cloud_enabled_for_app) {
    if (NoStore(result)) return;
    Flag(result, Remote(), [](ISteamRemoteStorage* r) { return r->IsCloudEnabledForApp(); });
}
BUILTIN_FUNCTION(F_steam_is_cloud_enabled_for_account) {
    if (NoStore(result)) return;
    Flag(result, Remote(), [](ISteamRemoteStorage* r) { return r->IsCloudEnabledForAccount(); });
}
BUILTIN_FUNCTION(F_steam_get_quota_total) {
    if (NoStore(result)) return;
    uint64_t total = 0, available = 0;
    // When the quota call fails, 0 is reported even if the call wrote part of the value.
    if (!Remote() || !Remote()->GetQuota(&total, &available)) total = 0;
    result.setReal(static_cast<double>(total));
}
BUILTIN_FUNCTION(F_steam_get_quota_free) {
    if (NoStore(result)) return;
    uint64_t total = 0, available = 0;
    if (!Remote() || !Remote()->GetQuota(&total, &available)) available = 0;
    result.setReal(static_cast<double>(available));
}
BUILTIN_FUNCTION(F_steam_file_persisted) {
    if (NoStore(result)) return;
    const char* name = DVGS(args, 0);
    Flag(result, Remote(), [name](ISteamRemoteStorage* r) { return r->FilePersisted(name); });
}
BUILTIN_FUNCTION(F_steam_file_write) {
    if (NoStore(result)) return;
    const char* name = DVGS(args, 0);
    const char* data = DVGS(args, 1);
    int32_t size = DVGI32(args, 2);
    // Mended: the size came from the script unchecked, so a size past the
    // text read (and sent) bytes beyond it. It is limited to the text.
    const size_t length = data ? std::strlen(data) : 0;
    if (size < 0) size = 0;
    // For example, "abc" with a size of 10 writes 3 bytes, and a size of -4 writes an empty file.
    if (static_cast<size_t>(size) > length) size = static_cast<int32_t>(length);
    Flag(result, Remote(), [&](ISteamRemoteStorage* r) { return WriteCloudFile(r, name, data ? data : "", size); });
}
BUILTIN_FUNCTION(F_steam_file_write_file) {
    if (NoStore(result)) return;
    const char* cloudName = DVGS(args, 0);
    const char* localName = DVGS(args, 1);
    char path[kPathSize];
    // The local file is looked up in the save area first and then in the bundle.
    if (!FindLocalFile(localName, path)) {
        MainConsole->Output("Failed to find local file %s\n", localName);
        result.setReal(0);
        return;
    }
    int32_t size = 0;
    // The size is filled in by the reader. The block is freed just below, after the cloud write
    // has copied from it.
    char* block = LoadSave_ReadWholeFile(path, &size);
    if (block == nullptr) {
        MainConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        result.setReal(0);
        return;
    }
    Flag(result, Remote(), [&](ISteamRemoteStorage* r) { return WriteCloudFile(r, cloudName, block, size); });
    MM_FREE(block);
}
BUILTIN_FUNCTION(F_steam_file_read) {
    if (NoStoreText(result)) return;
    const char* name = DVGS(args, 0);
    ISteamRemoteStorage* remote = Remote();
    if (remote == nullptr || !remote->FileExists(name)) {
        MainConsole->Output("File read failed: file does not exist\n");
        ScriptValue_MakeString(&result, "");
        return;
    }
    // A missing, empty or failing file all read as "", so the script cannot tell them apart.
    const int32_t size = remote->GetFileSize(name);
    if (size <= 0) {
        ScriptValue_MakeString(&result, "");
        return;
    }
    // One zeroed byte more than the file size, so the text always ends even if fewer bytes arrive.
    std::vector<char> block(static_cast<size_t>(size) + 1, '\0');
    const int32_t read = remote->FileRead(name, block.data(), size);
    // A short read is treated as a failure and gives "", never part of the text.
    if (read != size) {
        ScriptValue_MakeString(&result, "");
        return;
    }
    // The text handed on stops at its first zero byte, so binary files come back cut short.
    block[static_cast<size_t>(size)] = '\0';
    ScriptValue_MakeString(&result, block.data());
}
BUILTIN_FUNCTION(F_steam_file_delete) {
    if (NoStore(result)) return;
    const char* name = DVGS(args, 0);
    Flag(result, Remote(), [name](ISteamRemoteStorage* r) { return r->FileDelete(name); });
}
BUILTIN_FUNCTION(F_steam_file_exists) {
    if (NoStore(result)) return;
    const char* name = DVGS(args, 0);
    Flag(result, Remote(), [name](ISteamRemoteStorage* r) { return r->FileExists(name); });
}
BUILTIN_FUNCTION(F_steam_file_size) {
    if (NoStore(result)) return;
    const char* name = DVGS(args, 0);
    // The size is taken from the client directly, with no existence check; without the interface
    // it is 0.
    result.setReal(Remote() ? Remote()->GetFileSize(name) : 0);
}
BUILTIN_FUNCTION(F_steam_file_share) {
    if (NoStore(result)) return;
    const char* name = DVGS(args, 0);
    // Logged-on state is checked before the file is looked up, and either failure answers 0.
    if (!LoggedOn()) {
        MainConsole->Output("File share failed: must be logged on\n");
        result.setReal(0);
        return;
    }
    if (Remote() == nullptr || !Remote()->FileExists(name)) {
        MainConsole->Output("File share failed: \"%s\" does not exist, must write first\n", name);
        result.setReal(0);
        return;
    }
    MainConsole->Output("Uploading %s to cloud...\n", name);
    // 1 means the share was attempted; its outcome only reaches the console, through
    // CFileShareResultHandler.
    Share(name, false);
    result.setReal(1);
}
BUILTIN_FUNCTION(F_steam_publish_workshop_file) {
    if (NoStore(result)) return;
    const char* file = DVGS(args, 0);
    const char* preview = DVGS(args, 1);
    const char* title = DVGS(args, 2);
    const char* description = DVGS(args, 3);
    // Set first, so every early return below answers 0.
    result.setReal(0);
    if (s_Publish.inProgress) {
        MainConsole->Output("Workshop publish already in progress...\n");
        return;
    }
    ISteamRemoteStorage* remote = Remote();
    // An empty or absent preview means only the file itself is shared.
    const bool withPreview = preview != nullptr && preview[0] != '\0';
    if (remote == nullptr || !remote->FileExists(file)) {
        MainConsole->Output("Write file \"%s\" to remote storage first\n", file);
        return;
    }
    if (withPreview && !remote->FileExists(preview)) {
        MainConsole->Output("Write file \"%s\" to remote storage first\n", preview);
        return;
    }
    if (!LoggedOn()) {
        MainConsole->Output("Workshop publish error - user must be logged on\n");
        return;
    }
    MainConsole->Output("workshop publish - uploading to cloud...\n");
    // The state is filled before any share starts, so that a share result can count down against
    // it.
    s_Publish.inProgress = true;
    s_Publish.shareFailed = false;
    s_Publish.file = file;
    s_Publish.preview = withPreview ? preview : "";
    s_Publish.title = title ? title : "";
    s_Publish.description = description ? description : "";
    // Set before the shares start, so PublishShareDone compares its count against the full number
    // of shares.
    s_Publish.pendingShares = withPreview ? 2 : 1;
    // A share the client made no call for has failed at once (it would
    // never end); when none is left to wait for, the publish is over.
    int32_t started = 0;
    bool failed = false;
    if (Share(file, true))
        ++started;
    else
        failed = true;
    if (withPreview) {
        if (Share(preview, true))
            ++started;
        else
            failed = true;
    }
    if (failed) {
        // A share still out ends the publish when its result comes.
        MainConsole->Output("File share failed: the client made no share call\n");
        s_Publish.shareFailed = true;
        // For example, if the file's share started but the preview's did not, one share is still
        // out. When its result comes, the count drops to 0 and shareFailed ends the publish. If no
        // share started at all, the publish ends here.
        s_Publish.pendingShares = started;
        s_Publish.inProgress = started > 0;
        return;
    }
    result.setReal(1);
}

// Screenshots.

BUILTIN_FUNCTION(F_steam_is_screenshot_requested) {
    if (NoStore(result)) return;
    const bool requested = s_Screenshots && s_Screenshots->requested;
    // Reading clears the flag, so each request from the client is reported to the script once.
    if (requested) s_Screenshots->requested = false;
    result.setReal(requested ? 1 : 0);
}
BUILTIN_FUNCTION(F_steam_send_screenshot) {
    if (NoStore(result)) return;
    const char* file = DVGS(args, 0);
    const int32_t width = DVGI32(args, 1);
    const int32_t height = DVGI32(args, 2);
    char path[kPathSize];
    // Looked up like the cloud file writes: save area first, then bundle; -1 when the file is in
    // neither.
    if (!FindLocalFile(file, path)) {
        MainConsole->Output("steam_send_screenshot: failed to find file %s\n", file);
        result.setReal(-1);
        return;
    }
    ISteamScreenshots* screenshots = Screenshots();
    // Otherwise the answer is the library's handle for the added screenshot, or -1 without the
    // screenshots interface.
    result.setReal(screenshots ? static_cast<double>(screenshots->AddScreenshotToLibrary(path, nullptr, width, height))
                               : -1);
}
