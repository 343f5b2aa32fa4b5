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
#include "engine/runner/gen8.h"
#include "engine/script/argument_getters.h"
#include "engine/script/runtime_error.h"

char* Dialog_ValueText(const ScriptValue* value) {
    char* text = nullptr;
    int32_t capacity = 0;
    if (value) ScriptValue_AppendText(&text, &capacity, value);
    if (!text) text = String_Duplicate("");
    String_HashToNewline(text);
    return text;
}

namespace {

void F_ShowMessage(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* text = Dialog_ValueText(argc > 0 ? &args[0] : nullptr);
    ShowMessage(text);
    MM_FREE(text);
    IO_Clear();
}

void F_ShowQuestion(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* text = Dialog_ValueText(argc > 0 ? &args[0] : nullptr);
    const int32_t answer = Dialog_Question(Window_GetCaption(), text);
    MM_FREE(text);
    result.setReal(answer != 0 ? 1.0 : 0.0);
    IO_Clear();
}

// The edited text of a modal string dialog (whichever button closed it).
char* AskString(int argc, ScriptValue* args) {
    const char* prompt = argc > 0 ? DVGS(args, 0) : "";
    char* defaultText = Dialog_ValueText(argc > 1 ? &args[1] : nullptr);
    char* edited = nullptr;
    Dialog_GetString(Window_GetCaption(), prompt, defaultText, &edited);
    MM_FREE(defaultText);
    return edited ? edited : String_Duplicate("");
}

void F_GetString(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue_AdoptString(&result, AskString(argc, args));
    IO_Clear();
}

void F_GetInteger(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    char* edited = AskString(argc, args);
    result.setReal(std::strtod(edited, nullptr));
    MM_FREE(edited);
    IO_Clear();
}

void F_ShowError(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    const char* message = argc > 0 ? DVGS(args, 0) : "";
    const bool abort = argc > 1 ? DVGB(args, 1) : false;
    Error_Report(message, abort);
    if (g_HeaderState.gameClock && g_HeaderState.header.debugOutputDisabled == 0)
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
void AnswerNotOffered(ScriptValue& result, const char* line, double answer) {
    MainConsole->Output("%s", line);
    result.setReal(answer);
    IO_Clear();
}

void AnswerNotOfferedText(ScriptValue& result, const char* line) {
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
    void fn(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) { MainConsole->Output("%s", line); }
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

}  // namespace

void Dialog_RegisterBuiltins() {
    Function_Register("show_message", F_ShowMessage, 1);
    Function_Register("show_question", F_ShowQuestion, 1);
    Function_Register("show_error", F_ShowError, 2);
    Function_Register("show_info", F_ShowInfo, 0);
    Function_Register("load_info", F_LoadInfo, 1);
    Function_Register("show_message_ext", F_ShowMessageExt, 4);
    Function_Register("message_background", F_MessageBackground, 1);
    Function_Register("message_button", F_MessageButton, 1);
    Function_Register("message_alpha", F_MessageAlpha, 1);
    Function_Register("message_text_font", F_MessageTextFont, 4);
    Function_Register("message_button_font", F_MessageButtonFont, 4);
    Function_Register("message_input_font", F_MessageInputFont, 4);
    Function_Register("message_mouse_color", F_MessageMouseColor, 1);
    Function_Register("message_input_color", F_MessageInputColor, 1);
    Function_Register("message_position", F_MessagePosition, 2);
    Function_Register("message_size", F_MessageSize, 2);
    Function_Register("message_caption", F_MessageCaption, 2);
    Function_Register("show_menu", F_ShowMenu, 2);
    Function_Register("show_menu_pos", F_ShowMenuPos, 4);
    Function_Register("get_integer", F_GetInteger, 2);
    Function_Register("get_string", F_GetString, 2);
    Function_Register("get_color", F_GetColor, 1);
    Function_Register("get_open_filename", F_EmptyFilename, 2);
    Function_Register("get_save_filename", F_EmptyFilename, 2);
    Function_Register("get_open_filename_ext", F_EmptyFilename, 4);
    Function_Register("get_save_filename_ext", F_EmptyFilename, 4);
    Function_Register("get_directory", F_GetDirectory, 1);
    Function_Register("get_directory_alt", F_GetDirectoryAlt, 2);
    AsyncDialog_RegisterBuiltins();
}
