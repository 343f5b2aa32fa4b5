// The dialog builtins of the script library: message, question, string and
// number input, show_error, and the message, menu and file-dialog builtins
// that do nothing on this platform; then the asynchronous dialog builtins.
#pragma once

#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"


// While a modal dialog holds the main thread, a connected remote debugger
// (an area above this one) is served by a thread of its own. The debugger
// installs this one hook: Begin (BeginAnnounced first queues "Show modal
// dialog" for it) answers whether it is connected and now served; End, sent
// only after a Begin that answered true, stops that service. Without a hook
// no debugger is served.
enum class DialogDebuggerCall { Begin, BeginAnnounced, End };
using DialogDebuggerHook = bool (*)(DialogDebuggerCall call);
void Dialog_SetDebuggerHook(DialogDebuggerHook hook);

// The text form of any value with "#" turned into a line break: a new
// memory-manager block the caller frees (null reads as "").
char* Dialog_ValueText(const ScriptValue* value);

// The builtins themselves (the interaction registrar registers them).
void F_ShowMessage(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShowQuestion(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShowError(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShowInfo(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_LoadInfo(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShowMessageExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageBackground(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageButton(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageAlpha(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageTextFont(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageButtonFont(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageInputFont(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageMouseColor(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageInputColor(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessagePosition(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageSize(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_MessageCaption(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShowMenu(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_ShowMenuPos(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetInteger(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetColor(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetOpenFilename(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetSaveFilename(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetOpenFilenameExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetSaveFilenameExt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetDirectory(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GetDirectoryAlt(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_EmptyFilename(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
