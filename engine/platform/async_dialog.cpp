/*
 * Keeps the queue of non-blocking dialog requests and links the dialog box callbacks to the
 * asynchronous request list. A script builtin creates a DIALOG_REQ_CONTEXT. Enqueue pushes it onto
 * the head of g_Queue and shows it at once only when the queue was empty. DialogRequest_ShowNext
 * always shows the tail, which is the oldest request, and records its id in g_ShownId. When the
 * user answers, the matching *Answered callback posts the payload to that id under HttpMutex,
 * which marks the record finished. The record's result callback, chosen by kind, builds the
 * async_load map, returns event 63 and, through Delivered, unlinks the request and shows the next
 * one.
 */
#include "engine/platform/async_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/data/ds_map.h"
#include "engine/data/ds_mutex.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/mutex.h"
#include "engine/platform/dialog_box.h"
#include "engine/platform/dialog_builtins.h"
#include "engine/platform/io_input.h"
#include "engine/platform/modal_dialog.h"
#include "engine/platform/window.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace {

// New requests go in at the head; the one on screen is the last (oldest).
DIALOG_REQ_CONTEXT* g_Queue = nullptr;
// Id of the request on screen, or -1; every *Answered callback posts to this id at answer time, so
// it must name the dialog that is actually up.
int32_t g_ShownId = -1;

constexpr size_t kLoginFieldMax = 1024;

// Walks the whole list to reach the oldest request, the one that is shown; null when the queue is
// empty.
DIALOG_REQ_CONTEXT* QueueTail() {
    DIALOG_REQ_CONTEXT* r = g_Queue;
    while (r && r->dialogNext) r = r->dialogNext;
    return r;
}

// Unlinks through a pointer to the link that points at the request, so removing the head needs no
// special case; a request not in the queue is left alone.
void QueueRemove(DIALOG_REQ_CONTEXT* request) {
    for (DIALOG_REQ_CONTEXT** p = &g_Queue; *p; p = &(*p)->dialogNext) {
        if (*p == request) {
            *p = request->dialogNext;
            request->dialogNext = nullptr;
            break;
        }
    }
    // Clearing the shown id stops a later answer from posting to a request that has left the
    // queue.
    if (request->id == g_ShownId) g_ShownId = -1;
}

// The first `length` bytes of the payload, never past its end or its
// terminator.
std::string PayloadPrefix(const HTTP_REQ_CONTEXT* r, int32_t length) {
    // Empty when there is no payload or the length is zero or negative; otherwise the length is
    // capped at bufferSize, so strnlen never reads past the allocation.
    if (!r->data || length <= 0) return std::string();
    const int32_t limit = length < r->bufferSize ? length : r->bufferSize;
    const char* text = reinterpret_cast<const char*>(r->data);
    return std::string(text, strnlen(text, static_cast<size_t>(limit)));
}

// Removes the answered request from the queue and puts the next one up.
void Delivered(DIALOG_REQ_CONTEXT* request) {
    QueueRemove(request);
    DialogRequest_ShowNext();
}

// Used for string, question and integer dialogs. "result" is the text and "value" is what strtod
// reads from its start (0 when no number leads it, so a question gives 1 or 0). "status" is the
// posted status: 1 for OK and 0 otherwise.
int32_t StringResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapHandle) {
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    const std::string text = PayloadPrefix(record, record->bytesReceived);
    CDS_Map* map = new CDS_Map();
    map->AddByName("id", nullptr, record->id);
    map->AddByName("result", text.c_str(), 0);
    map->AddByName("value", nullptr, std::strtod(text.c_str(), nullptr));
    map->AddByName("status", nullptr, record->status);
    *mapHandle = DsMap_AllocIndex(map);
    Delivered(request);
    return kDialogEventNumber;
}

// The user name is the first bytesReceived bytes, which DialogRequest_PostLogin sets to the name's
// length. For user "ann" and password "pw" the payload is "ann\0pw\0" with bufferSize 7 and
// bytesReceived 3. That gives user "ann" and a first terminator at 3; since 4 < 7, the password is
// "pw".
int32_t LoginResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapHandle) {
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    const std::string user = PayloadPrefix(record, record->bytesReceived);
    // The password follows the payload's first terminator, when the payload
    // goes on after it (a cancelled form has nothing there).
    std::string password;
    if (record->data && record->bufferSize > 0) {
        const char* text = reinterpret_cast<const char*>(record->data);
        const size_t first = strnlen(text, static_cast<size_t>(record->bufferSize));
        // A cancelled form's payload is a single terminator (bufferSize 1), so 0 + 1 < 1 fails and
        // the password stays empty.
        if (first + 1 < static_cast<size_t>(record->bufferSize)) {
            const char* rest = text + first + 1;
            password.assign(rest, strnlen(rest, static_cast<size_t>(record->bufferSize) - first - 1));
        }
    }
    CDS_Map* map = new CDS_Map();
    map->AddByName("id", nullptr, record->id);
    map->AddByName("username", user.c_str(), 0);
    map->AddByName("password", password.c_str(), 0);
    map->AddByName("status", nullptr, record->status);
    *mapHandle = DsMap_AllocIndex(map);
    Delivered(request);
    return kDialogEventNumber;
}

// Message dialogs carry no text back; the map holds only the id and the status (1 for OK).
int32_t MessageResult(HTTP_REQ_CONTEXT* record, void*, int32_t* mapHandle) {
    auto* request = static_cast<DIALOG_REQ_CONTEXT*>(record);
    CDS_Map* map = new CDS_Map();
    map->AddByName("id", nullptr, record->id);
    map->AddByName("status", nullptr, record->status);
    *mapHandle = DsMap_AllocIndex(map);
    Delivered(request);
    return kDialogEventNumber;
}

// Picks the result callback the record is built with; the question kind and any unknown kind share
// StringResult with the string dialog.
AsyncResultCallback ResultFor(int32_t kind) {
    switch (kind) {
        case kDialogLogin: return LoginResult;
        case kDialogMessage: return MessageResult;
        default: return StringResult;
    }
}

// Button 1 sends the edited text with status 1; any other button first empties the shared text
// buffer, then sends an empty payload with status 0.
void StringAnswered(int32_t button) {
    if (button == 1) {
        DialogRequest_Post(g_ShownId, 1, Dialog_TextBuffer());
    } else {
        Dialog_TextBuffer()[0] = '\0';
        DialogRequest_Post(g_ShownId, 0, "");
    }
}

// The answers "1" and "" make StringResult's strtod give a value of 1 or 0.
void QuestionAnswered(int32_t button) {
    if (button == 1)
        DialogRequest_Post(g_ShownId, 1, "1");
    else
        DialogRequest_Post(g_ShownId, 0, "");
}

void MessageAnswered(int32_t button) {
    if (button == 1)
        DialogRequest_Post(g_ShownId, 1, "OK");
    else
        DialogRequest_Post(g_ShownId, 0, "");
}

// Builds "user#password" for DialogRequest_PostLogin, which overwrites the "#" at userLength with
// a terminator. The password may take only what is left of 1023 bytes, so with a 3-byte name it is
// cut at 1020.
void LoginAnswered(int32_t button) {
    if (button != 1) {
        DialogRequest_PostLogin(g_ShownId, 0, "");
        return;
    }
    const size_t userLength = strnlen(Dialog_TextBuffer(), kDialogTextBytes - 1);
    std::string answer(Dialog_TextBuffer(), userLength);
    answer += '#';
    const size_t room = userLength < 1023 ? 1023 - userLength : 0;
    answer.append(Dialog_PasswordBuffer(), strnlen(Dialog_PasswordBuffer(), room));
    DialogRequest_PostLogin(g_ShownId, static_cast<int32_t>(userLength), answer.c_str());
}

// Copies at most max bytes and always terminates, so the buffer needs room for max + 1 bytes; a
// null text gives an empty string.
void CopyCut(char* buffer, const char* text, size_t max) {
    const size_t n = text ? strnlen(text, max) : 0;
    if (n) std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

// Sets the payload of the request with that id; null when there is none.
HTTP_REQ_CONTEXT* SetPayload(int32_t id, const char* text) {
    HTTP_REQ_CONTEXT* r = AsyncRequest_FindById(id);
    if (!r) return nullptr;
    if (!text) text = "";
    const size_t length = std::strlen(text);
    // Replaces any earlier payload. The copy keeps its terminator, so the text "OK" gives
    // bufferSize and bytesReceived of 3.
    if (r->data) MM_FREE(r->data);
    r->data = static_cast<uint8_t*>(MM_ALLOC(length + 1));
    std::memcpy(r->data, text, length + 1);
    r->bufferSize = static_cast<int32_t>(length + 1);
    r->bytesReceived = static_cast<int32_t>(length + 1);
    r->state = AsyncState::Finished;
    return r;
}

// Shows the new request only when the queue was empty; otherwise the oldest request is already on
// screen and stays there until its result is delivered.
int32_t Enqueue(DIALOG_REQ_CONTEXT* request) {
    const bool wasEmpty = g_Queue == nullptr;
    request->dialogNext = g_Queue;
    g_Queue = request;
    const int32_t id = request->id;
    if (wasEmpty) DialogRequest_ShowNext();
    return id;
}

// Queues a request for the text of argument 0; the result is its id.
void QueueTextRequest(ScriptValue& result, int argc, ScriptValue* args,
                      int32_t (*queue)(const char* caption, const char* text)) {
    // Dialog_ValueText returns an allocated text, also when there is no argument; it is freed once
    // the request's constructor has copied it.
    char* text = Dialog_ValueText(argc > 0 ? &args[0] : nullptr);
    const int32_t id = queue(Window_GetCaption(), text);
    MM_FREE(text);
    IO_Clear();
    result.setReal(id);
}

}  // namespace

void F_ShowMessageAsync(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    QueueTextRequest(result, argc, args, DialogRequest_Message);
}

void F_ShowQuestionAsync(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    QueueTextRequest(result, argc, args, DialogRequest_Question);
}

// The prompt is used as given; the default text converted from argument 1 is freed after the
// request copies it.
void F_GetStringAsync(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* prompt = argc > 0 ? DVGS(args, 0) : "";
    char* defaultText = Dialog_ValueText(argc > 1 ? &args[1] : nullptr);
    const int32_t id = DialogRequest_String(Window_GetCaption(), prompt, defaultText);
    MM_FREE(defaultText);
    result.setReal(id);
}

void F_GetLoginAsync(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* user = argc > 0 ? DVGS(args, 0) : "";
    const char* password = argc > 1 ? DVGS(args, 1) : "";
    result.setReal(DialogRequest_Login(user, password));
}

// An integer request is a string request; its number arrives as the "value" field, which
// StringResult reads with strtod.
void F_GetIntegerAsync(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    F_GetStringAsync(result, self, other, argc, args);
}

// Copies the three texts, turning null into empty, so the caller's buffers may go away. The record
// starts running with status 200 and with the result callback of its kind.
DIALOG_REQ_CONTEXT::DIALOG_REQ_CONTEXT(int32_t kind_, const char* caption_, const char* text_,
                                       const char* default_)
    : HTTP_REQ_CONTEXT(nullptr, 0, ResultFor(kind_), nullptr, nullptr, false) {
    caption = String_Duplicate(caption_ ? caption_ : "");
    text = String_Duplicate(text_ ? text_ : "");
    defaultText = String_Duplicate(default_ ? default_ : "");
    kind = kind_;
    isDialog = 1;
    state = AsyncState::Running;
    status = 200;
}

// Leaving the queue here keeps g_Queue from holding a freed record and resets g_ShownId if this
// record was on screen; it does not put up the next dialog.
DIALOG_REQ_CONTEXT::~DIALOG_REQ_CONTEXT() {
    QueueRemove(this);
    MM_FREE(caption);
    MM_FREE(text);
    MM_FREE(defaultText);
}

int32_t DialogRequest_String(const char* caption, const char* text, const char* defaultText) {
    return Enqueue(new DIALOG_REQ_CONTEXT(kDialogString, caption, text, defaultText));
}

int32_t DialogRequest_Question(const char* caption, const char* text) {
    return Enqueue(new DIALOG_REQ_CONTEXT(kDialogQuestion, caption, text, nullptr));
}

int32_t DialogRequest_Message(const char* caption, const char* text) {
    return Enqueue(new DIALOG_REQ_CONTEXT(kDialogMessage, caption, text, nullptr));
}

int32_t DialogRequest_Login(const char* userDefault, const char* passwordDefault) {
    // The two defaults travel as the text and the default text.
    return Enqueue(new DIALOG_REQ_CONTEXT(kDialogLogin, "Login", userDefault, passwordDefault));
}

// Sets g_ShownId before showing, because the answer callbacks post to it. An unknown kind shows
// nothing, yet its id still becomes the shown id.
void DialogRequest_ShowNext() {
    DIALOG_REQ_CONTEXT* r = QueueTail();
    if (!r) return;
    g_ShownId = r->id;
    switch (r->kind) {
        case kDialogString:
            Dialog_SetText(r->defaultText);
            DialogBox_ShowString(r->caption, r->text, Dialog_TextBuffer(), StringAnswered, false);
            break;
        case kDialogQuestion:
            DialogBox_ShowQuestion(r->caption, r->text, QuestionAnswered, false);
            break;
        case kDialogMessage:
            DialogBox_ShowMessage(r->caption, r->text, MessageAnswered, false);
            break;
        case kDialogLogin:
            // The login form edits the shared text and password buffers, seeded with the two
            // defaults and each cut at 1024 bytes.
            CopyCut(Dialog_TextBuffer(), r->text, kLoginFieldMax);
            CopyCut(Dialog_PasswordBuffer(), r->defaultText, kLoginFieldMax);
            DialogBox_ShowLogin(Dialog_TextBuffer(), Dialog_PasswordBuffer(), LoginAnswered);
            break;
        default:
            break;
    }
}

void DialogRequest_Post(int32_t id, int32_t status, const char* text) {
    MutexGuard lock(HttpMutex());
    HTTP_REQ_CONTEXT* r = SetPayload(id, text);
    if (r) r->status = status;
}

// "ann#pw" with userLength 3 becomes "ann\0pw\0" with bytesReceived 3 and status 4. A length of
// zero, or one outside the payload, leaves the text as posted with bytesReceived 0 and status 0,
// as a cancel does.
void DialogRequest_PostLogin(int32_t id, int32_t userLength, const char* text) {
    MutexGuard lock(HttpMutex());
    HTTP_REQ_CONTEXT* r = SetPayload(id, text);
    if (!r) return;
    if (userLength < 0 || userLength >= r->bufferSize) userLength = 0;
    r->bytesReceived = userLength;
    r->status = 0;
    if (userLength != 0) {
        r->data[userLength] = '\0';
        r->status = userLength + 1;
    }
}

// The count includes the request on screen, since it stays queued until its result is delivered.
int32_t DialogRequest_QueueLength() {
    int32_t n = 0;
    for (DIALOG_REQ_CONTEXT* r = g_Queue; r; r = r->dialogNext) ++n;
    return n;
}

int32_t DialogRequest_ShownId() { return g_ShownId; }

