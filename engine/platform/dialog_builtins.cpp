/*
 * Script builtins for the message, question, string, integer and error dialogs, and for the
 * dialogs this platform does not offer. A shown dialog turns its argument into an allocated string
 * with Dialog_ValueText and runs inside a DebuggerServedDuringDialog scope, so a registered hook
 * serves a connected debugger while the main thread blocks. It then frees the text and calls
 * IO_Clear, so keys pressed in the dialog don't stay in the game's input state. The builtins that
 * are not offered log a line and answer a fixed number or an empty string.
 */
#include "engine/platform/dialog_builtins.h"

#include <cstdlib>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/foundation/show_message.h"
#include "engine/foundation/value_helpers.h"
#include "engine/net/debug_output.h"
#include "engine/platform/async_dialog.h"
#include "engine/platform/io_input.h"
#include "engine/platform/modal_dialog.h"
#include "engine/platform/window.h"
#include "engine/foundation/game_header.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"

namespace {

// Set by Dialog_SetDebuggerHook; while it is null, dialogs start no debugger service.
DialogDebuggerHook g_DialogDebuggerHook = nullptr;

// While a modal dialog holds the main thread, a connected debugger is served
// by the "Debugger Thread" instead of the frame loop.
class DebuggerServedDuringDialog {
public:
    // tellDebugger: the dialog is announced to the debugger's output queue
    // first ("Show modal dialog"), before its thread takes over.
    explicit DebuggerServedDuringDialog(bool tellDebugger = false)
        : started_(g_DialogDebuggerHook != nullptr &&
                   g_DialogDebuggerHook(tellDebugger ? DialogDebuggerCall::BeginAnnounced : DialogDebuggerCall::Begin)) {}
    ~DebuggerServedDuringDialog() {
        // End is sent only when Begin reported a start, and only if a hook is still set.
        if (started_ && g_DialogDebuggerHook != nullptr) g_DialogDebuggerHook(DialogDebuggerCall::End);
    }
    // Not copyable, so each scope sends End at most once.
    DebuggerServedDuringDialog(const DebuggerServedDuringDialog&) = delete;
    DebuggerServedDuringDialog& operator=(const DebuggerServedDuringDialog&) = delete;

private:
    bool started_;
};

}  // namespace

void Dialog_SetDebuggerHook(DialogDebuggerHook hook) { g_DialogDebuggerHook = hook; }

// Returns a new string that the caller frees with MM_FREE. A null value, or one that produced no
// text, gives an empty string, which String_HashToNewline then rewrites in place.
char* Dialog_ValueText(const ScriptValue* value) {
    char* text = nullptr;
    int32_t capacity = 0;
    if (value) ScriptValue_AppendText(&text, &capacity, value);
    if (!text) text = String_Duplicate("");
    String_HashToNewline(text);
    return text;
}

void F_ShowMessage(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* text = Dialog_ValueText(argc > 0 ? &args[0] : nullptr);
    {
        // The scope closes before the text is freed, so debugger service ends as soon as the
        // dialog returns.
        DebuggerServedDuringDialog served(true);
        ShowMessage(text);
    }
    MM_FREE(text);
    IO_Clear();
}

void F_ShowQuestion(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* text = Dialog_ValueText(argc > 0 ? &args[0] : nullptr);
    int32_t answer;
    {
        DebuggerServedDuringDialog served(true);
        answer = Dialog_Question(Window_GetCaption(), text);
    }
    MM_FREE(text);
    // Any nonzero answer becomes 1; zero stays 0.
    result.setReal(answer != 0 ? 1.0 : 0.0);
    IO_Clear();
}

// The edited text of a modal string dialog (whichever button closed it).
static char* AskString(int argc, ScriptValue* args) {
    // The prompt is borrowed from the argument, while the default text is a converted copy that is
    // freed here. The result is a new string, empty when the dialog gave none back.
    const char* prompt = argc > 0 ? DVGS(args, 0) : "";
    char* defaultText = Dialog_ValueText(argc > 1 ? &args[1] : nullptr);
    char* edited = nullptr;
    {
        // Unlike the message and question builtins, this scope doesn't announce the dialog to the
        // debugger.
        DebuggerServedDuringDialog served;
        Dialog_GetString(Window_GetCaption(), prompt, defaultText, &edited);
    }
    MM_FREE(defaultText);
    return edited ? edited : String_Duplicate("");
}

void F_GetString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The result takes ownership of the returned string.
    ScriptValue_AdoptString(&result, AskString(argc, args));
    IO_Clear();
}

void F_GetInteger(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* edited = AskString(argc, args);
    // strtod reads the leading number, so text that does not start with one gives 0.
    result.setReal(std::strtod(edited, nullptr));
    MM_FREE(edited);
    IO_Clear();
}

void F_ShowError(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* message = argc > 0 ? DVGS(args, 0) : "";
    const bool abort = argc > 1 ? DVGB(args, 1) : false;
    // Goes through Error_Report without IO_Clear. The "Show error" debug line is queued only for
    // format2 headers whose debug output is not disabled.
    Error_Report(message, abort);
    if (Header_State().format2 && Header_State().header.debugOutputDisabled == 0)
        Debug_QueueOutput(DebugOutputKind::Script, "Show error");
}

void F_ShowInfo(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    MainConsole->Output("show_info(str) not supported\n");
    IO_Clear();
}

void F_LoadInfo(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    MainConsole->Output("load_info(str) not supported\n");
    result.setReal(0);
}

// Dialogs this platform does not offer log their line, answer a fixed value
// and clear the input state.
static void AnswerNotOffered(ScriptValue& result, const char* line, double answer) {
    MainConsole->Output("%s", line);
    result.setReal(answer);
    IO_Clear();
}

static void AnswerNotOfferedText(ScriptValue& result, const char* line) {
    MainConsole->Output("%s", line);
    ScriptValue_MakeString(&result, "");
    IO_Clear();
}

void F_ShowMessageExt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    AnswerNotOffered(result, "show_message_ext(str,but1,but2,but3) not impleneted\n", 1);
}

void F_ShowMenu(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    AnswerNotOffered(result, "show_menu(str,default) not implemented.\n", 0);
}

void F_ShowMenuPos(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    AnswerNotOffered(result, "show_menu_pos(X,Y,str,default) not implemented.\n", 0);
}

void F_GetColor(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    AnswerNotOffered(result, "get_color(def) is not implemented\n", 0);
}

// Every file-name builtin answers an empty string without logging.
void F_EmptyFilename(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    ScriptValue_MakeString(&result, "");
    IO_Clear();
}

void F_GetDirectory(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    AnswerNotOfferedText(result, "get_directory(dname) not implemented.\n");
}

void F_GetDirectoryAlt(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    AnswerNotOfferedText(result, "get_directory_alt(capt,root) not implemented.\n");
}

// The message-style builtins only log their line.
#define DIALOG_LOG_ONLY(fn, line) \
    BUILTIN_FUNCTION(fn) { MainConsole->Output("%s", line); }
// Each of these builtins logs its fixed line and leaves the result untouched.
DIALOG_LOG_ONLY(F_MessageBackground, "message_background(back) not impleneted\n")
DIALOG_LOG_ONLY(F_MessageButton, "message_button(spr) not impleneted\n")
DIALOG_LOG_ONLY(F_MessageAlpha, "message_alpha(alpha) not impleneted\n")
DIALOG_LOG_ONLY(F_MessageTextFont, "message_text_font(name,size,color,style) not impleneted\n")
DIALOG_LOG_ONLY(F_MessageButtonFont, "message_button_font(name,size,color,style) not impleneted\n")
DIALOG_LOG_ONLY(F_MessageInputFont, "message_input_font(name,size,color,style) not impleneted\n")
DIALOG_LOG_ONLY(F_MessageMouseColor, "message_mouse_color(col) not impleneted\n")
DIALOG_LOG_ONLY(F_MessageInputColor, "message_input_color(col) not impleneted\n")
DIALOG_LOG_ONLY(F_MessagePosition, "message_position(x,y) not impleneted\n")
DIALOG_LOG_ONLY(F_MessageSize, "message_size(w,h)not impleneted\n")
DIALOG_LOG_ONLY(F_MessageCaption, "message_caption(show,str) not impleneted\n")
#undef DIALOG_LOG_ONLY

#define DIALOG_EMPTY_FILENAME(fn) \
    BUILTIN_FUNCTION(fn) { F_EmptyFilename(result, self, other, argc, args); }
DIALOG_EMPTY_FILENAME(F_GetOpenFilename)
DIALOG_EMPTY_FILENAME(F_GetSaveFilename)
DIALOG_EMPTY_FILENAME(F_GetOpenFilenameExt)
DIALOG_EMPTY_FILENAME(F_GetSaveFilenameExt)
#undef DIALOG_EMPTY_FILENAME

