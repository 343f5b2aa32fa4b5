// Dialogs that do not stop the game: each request is a record on the
// asynchronous request list and is answered later through the dialog event
// (Other event 63) with an async_load map that carries its id. One dialog is
// on screen at a time; the others wait in the dialog queue, oldest first.
#pragma once

#include <cstdint>

#include "engine/net/async_request.h"
#include "engine/script/builtin_registry.h"

enum DialogRequestKind : int32_t { kDialogString = 0, kDialogQuestion = 1, kDialogMessage = 2, kDialogLogin = 3 };

// The asynchronous dialog event number.
constexpr int32_t kDialogEventNumber = 63;

class DIALOG_REQ_CONTEXT : public HTTP_REQ_CONTEXT {
public:
    DIALOG_REQ_CONTEXT(int32_t kind, const char* caption, const char* text, const char* defaultText);
    // Frees the three copies and leaves the dialog queue.
    ~DIALOG_REQ_CONTEXT() override;

    char* caption = nullptr;
    char* text = nullptr;
    char* defaultText = nullptr;
    int32_t kind = kDialogMessage;
    DIALOG_REQ_CONTEXT* dialogNext = nullptr;
    int32_t isDialog = 1;
};

// Each creates a request, queues it, shows it at once when no other waits,
// and answers its id. The login request takes the two defaults.
int32_t DialogRequest_String(const char* caption, const char* text, const char* defaultText);
int32_t DialogRequest_Question(const char* caption, const char* text);
int32_t DialogRequest_Message(const char* caption, const char* text);
int32_t DialogRequest_Login(const char* userDefault, const char* passwordDefault);

// Puts the oldest queued request on screen (nothing when none waits).
void DialogRequest_ShowNext();
// Under HttpMutex: the request of that id becomes finished with the status
// and a copy of the text as its payload. The login form's answer is
// "user#password" with the user name's length n: the "#" ends the user name
// and the status becomes n + 1 (0 when n is 0).
void DialogRequest_Post(int32_t id, int32_t status, const char* text);
void DialogRequest_PostLogin(int32_t id, int32_t userLength, const char* text);

// Requests in the dialog queue, and the id of the one on screen (-1 none).
int32_t DialogRequest_QueueLength();
int32_t DialogRequest_ShownId();


// The builtins themselves (the interaction registrar registers them).
void F_ShowMessageAsync(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShowQuestionAsync(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetIntegerAsync(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetStringAsync(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetLoginAsync(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
