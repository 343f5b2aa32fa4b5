/*
 * Tests the X dialog box. It checks label line breaking, the widget layout of each dialog kind,
 * and the rule that a button answers only when pressed and released on it. It also covers close
 * requests, field editing and caret blinking, modal builtins, the RUNNER_TEST_DIALOG_ANSWER hook,
 * disabled dialogs, stub platform builtins, show_error reporting and drawn pixel colours. Events
 * reach the dialog either straight through Handle, Click and Type, or through the X server with
 * SendClick, SendType and SendAndGuard, queued before a modal call reads them in its wait. Modal
 * tests first show the dialog only to read widget centres, close it, queue the events, make the
 * call, then Settle.
 */
#include "engine/platform/dialog_box.h"

#include "engine/foundation/show_message.h"
#include "engine/foundation/value_helpers.h"
#include "engine/platform/modal_dialog.h"
#include "engine/net/debug_output.h"
#include "engine/foundation/game_header.h"
#include "engine/script/runtime_error.h"
// The fixture brings gtest and the X headers, after the engine's.
#include "tests/platform/dialog_fixture.h"

#include <X11/keysym.h>

#include <cstring>
#include <string>
#include <vector>

namespace platform_dialog_test {

namespace {

using Lines = std::vector<std::string>;

// DialogLabel_BreakLines gives (start, length) pairs into text; each pair becomes one string.
Lines Broken(const char* text, int columns) {
    Lines out;
    for (auto [start, n] : DialogLabel_BreakLines(text, columns)) out.emplace_back(text + start, n);
    return out;
}

TEST(DialogLabelLines, BreakAtLineEndsAndAfterTheLastSpaceCommaOrStop) {
    struct Case {
        const char* text;
        int columns;
        Lines lines;
    } cases[] = {
        {"short", 10, {"short"}},
        {"", 10, {""}},
        {"two\nlines", 40, {"two", "lines"}},
        {"runs\r\n\n\rskipped", 40, {"runs", "skipped"}},
        {"hello world again", 10, {"hello ", "world ", "again"}},
        {"a,b,c,d,e,f,g", 4, {"a,b,", "c,d,", "e,f,", "g"}},
        {"end.Next words", 6, {"end.", "Next ", "words"}},
        {"abcdefghijkl", 5, {"abcde", "fghij", "kl"}},
        {"abcde\nf", 5, {"abcde", "f"}},  // a break right after a full line adds no empty line
        {"exactly10!", 10, {"exactly10!"}},
    };
    // "hello world again" at 10 columns breaks after the last space that fits, giving "hello ".
    // "abcdefghijkl" has no space, comma or stop, so it is cut every 5 columns. A run such as
    // "\r\n\n\r" counts as a single break.
    for (const Case& c : cases) EXPECT_EQ(Broken(c.text, c.columns), c.lines) << c.text;
}

using DialogTest = DialogFixture;

// One widget's kind, position, size, button value and text, in layout order.
struct Expected {
    int kind, x, y, w, h, value;
    const char* text;
};

void ExpectLayout(const std::vector<Expected>& expected) {
    // ASSERT, not EXPECT, so the loop never indexes past the widgets the dialog has.
    ASSERT_EQ(DialogBox_Main()->widgetCount, static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const DialogWidget& w = DialogBox_Main()->widgets[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(w.kind, e.kind);
        EXPECT_EQ(w.x, e.x);
        EXPECT_EQ(w.y, e.y);
        // Label width and height are not compared, only their position and text.
        if (e.kind != kDialogLabel) {
            EXPECT_EQ(w.width, e.w);
            EXPECT_EQ(w.height, e.h);
        }
        if (e.kind == kDialogButton) {
            EXPECT_EQ(w.value, e.value);
        }
        EXPECT_STREQ(w.text, e.text);
    }
}

TEST_F(DialogTest, LayoutsOfEveryDialog) {
    char buffer[1100] = "default";
    char password[1100] = "pw";
    DialogBox_ShowMessage("Title", "Hello", nullptr, false);
    // The window is 480 wide, so the 100-wide OK button sits at (480 - 100) / 2 = 190.
    ExpectLayout({{kDialogLabel, 20, 40, 0, 0, 0, "Hello"}, {kDialogButton, 190, 190, 100, 40, 1, "OK"}});
    EXPECT_EQ(DialogBox_Main()->title, "Title");
    EXPECT_TRUE(DialogBox_Main()->active);

    DialogBox_ShowQuestion("Q", "Sure?", nullptr, false);
    // The centred label's x is the middle, 480 / 2 = 240. YES at 70 and NO at 480 - 70 - 100 = 310
    // mirror each other.
    ExpectLayout({{kDialogLabel, 240, 40, 0, 0, 0, "Sure?"},
                  {kDialogButton, 70, 180, 100, 40, 1, "YES"},
                  {kDialogButton, 310, 180, 100, 40, 0, "NO"}});
    EXPECT_TRUE(DialogBox_Main()->widgets[0].centred);

    DialogBox_ShowString("S", "Name:", buffer, nullptr, false);
    ExpectLayout({{kDialogLabel, 20, 60, 0, 0, 0, "Name:"},
                  {kDialogTextField, 20, 84, 440, 30, 0, "default"},
                  {kDialogButton, 70, 180, 100, 40, 1, "OK"},
                  {kDialogButton, 310, 180, 100, 40, 0, "Cancel"}});
    EXPECT_EQ(DialogBox_Main()->focused, &DialogBox_Main()->widgets[1]);
    // The field gets focus with the caret after the 7 characters of "default".
    EXPECT_EQ(DialogBox_Main()->caretIndex, 7);

    DialogBox_ShowLogin(buffer, password, nullptr);
    ExpectLayout({{kDialogLabel, 20, 60, 0, 0, 0, "Username"},
                  {kDialogLabel, 20, 100, 0, 0, 0, "Password"},
                  {kDialogTextField, 110, 40, 350, 30, 0, "default"},
                  {kDialogTextField, 110, 80, 350, 30, 0, "pw"},
                  {kDialogButton, 70, 180, 100, 40, 1, "OK"},
                  {kDialogButton, 310, 180, 100, 40, 0, "Cancel"}});
    EXPECT_EQ(DialogBox_Main()->title, "Login");
    EXPECT_EQ(DialogBox_Main()->focused, &DialogBox_Main()->widgets[2]);
    EXPECT_TRUE(DialogBox_Main()->widgets[3].masked);

    // The error box is always modal: answered at once through the test hook.
    setenv("RUNNER_TEST_DIALOG_ANSWER", "1", 1);
    DialogBox_ShowError("boom", nullptr, true);
    ExpectLayout({{kDialogLabel, 20, 0, 0, 0, 0, "boom"},
                  {kDialogButton, 30, 590, 100, 40, 1, "Abort"},
                  {kDialogButton, 150, 590, 100, 40, 0, "Ignore"}});
    EXPECT_EQ(DialogBox_Main()->title, "Code Error...");
    EXPECT_EQ(DialogBox_Main()->width, 800);
    DialogBox_ShowError("boom", nullptr, false);
    // Without Ignore only the label and Abort remain.
    EXPECT_EQ(DialogBox_Main()->widgetCount, 2);
    unsetenv("RUNNER_TEST_DIALOG_ANSWER");

    // Back to the small size: the window follows the layout.
    DialogBox_ShowMessage("Title", "Hello", nullptr, false);
    // XSync makes sure the resize reached the server before the window size is read back as 480 by
    // 240.
    XSync(Dpy(), False);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(Dpy(), DialogWindow(), &a));
    EXPECT_EQ(a.width, 480);
    EXPECT_EQ(a.height, 240);
}

int32_t g_Answer = -1;
int g_Calls = 0;
// Stores the callback's answer and counts its runs, so tests can tell "answered 0" from "not
// answered".
void Record(int32_t v) {
    g_Answer = v;
    ++g_Calls;
}

TEST_F(DialogTest, ButtonsCloseOnlyWhenPressedAndReleasedInside) {
    struct Step {
        int type;  // ButtonPress, ButtonRelease or MotionNotify
        bool inside;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int calls;  // callback runs
    } cases[] = {
        {"click", {{ButtonPress, true}, {ButtonRelease, true}}, 1},
        {"release outside", {{ButtonPress, true}, {MotionNotify, false}, {ButtonRelease, false}}, 0},
        {"leave while pressed, come back, release",
         {{ButtonPress, true}, {MotionNotify, false}, {MotionNotify, true}, {ButtonRelease, true}}, 0},
        {"release without press", {{ButtonRelease, true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Calls = 0;
        g_Answer = -1;
        DialogBox_ShowQuestion("Q", "Sure?", Record, false);
        // In a question layout widget 2 is NO; "outside" is the point (5, 5), which is not on it.
        auto [x, y] = Centre(2);  // NO
        for (const Step& s : c.steps) Handle(Pointer(s.type, s.inside ? x : 5, s.inside ? y : 5));
        EXPECT_EQ(g_Calls, c.calls);
        // The dialog stays active exactly when the callback did not run.
        EXPECT_EQ(DialogBox_Main()->active, c.calls == 0);
        if (c.calls) {
            EXPECT_EQ(g_Answer, 0);
        }
        // Whatever the sequence, the button's pressed state is cleared afterwards.
        EXPECT_FALSE(DialogBox_Main()->widgets[2].pressed);
    }
    // Edges count as inside.
    DialogBox_ShowQuestion("Q", "Sure?", Record, false);
    const DialogWidget& yes = DialogBox_Main()->widgets[1];
    // The press lands on the bottom-right edge and the release on the top-left, and both count as
    // on YES.
    Handle(Pointer(ButtonPress, yes.x + yes.width, yes.y + yes.height));
    Handle(Pointer(ButtonRelease, yes.x, yes.y));
    EXPECT_EQ(g_Answer, 1);
}

TEST_F(DialogTest, CloseRequestAnswersZeroAndLogs) {
    g_Answer = -1;
    DialogBox_ShowQuestion("Q", "Sure?", Record, false);
    testing::internal::CaptureStdout();
    Handle(CloseRequest(DialogWindow()));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dialog Window closed\n");
    EXPECT_EQ(g_Answer, 0);
    EXPECT_FALSE(DialogBox_Main()->active);
    XSync(Dpy(), False);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(Dpy(), DialogWindow(), &a));
    // Closing unmaps the dialog window on the server.
    EXPECT_EQ(a.map_state, IsUnmapped);
}

TEST_F(DialogTest, TypingEditsTheFocusedFieldWithinItsLimit) {
    static char buffer[1100];
    std::strcpy(buffer, "");
    DialogBox_ShowString("S", "Name:", buffer, nullptr, false);
    Handle(KeyEvent(Dpy(), XK_BackSpace));  // nothing to remove
    EXPECT_STREQ(buffer, "");
    Type("ab1 ");
    // The keypad plus types '+'. Return is ignored and Left moves the caret before the '+'.
    Handle(KeyEvent(Dpy(), XK_KP_Add));
    Handle(KeyEvent(Dpy(), XK_Return));  // not handled
    Handle(KeyEvent(Dpy(), XK_Left));
    EXPECT_STREQ(buffer, "ab1 +");
    // BackSpace removes the space before the caret and Delete the '+' after it, so "ab1 +" becomes
    // "ab1" with the caret at 3.
    Handle(KeyEvent(Dpy(), XK_BackSpace));
    Handle(KeyEvent(Dpy(), XK_Delete));
    EXPECT_STREQ(buffer, "ab1");
    EXPECT_EQ(DialogBox_Main()->caretIndex, 3);

    // 48 characters fit the field; the view scrolls to keep the caret.
    std::string full(1021, 'x');
    std::strcpy(buffer, full.c_str());
    DialogBox_ShowString("S", "Name:", buffer, nullptr, false);
    // With 1021 characters the view starts at 1021 - 48 = 973, so the caret at the end stays
    // visible.
    EXPECT_EQ(DialogBox_Main()->widgets[1].scroll, 1021 - 48);
    Type("yz");
    // 'y' fits as the 1022nd character and 'z' is dropped; the view moves on to 1022 - 48 = 974.
    EXPECT_EQ(std::strlen(buffer), 1022u) << "stops at 1022 characters";
    EXPECT_EQ(buffer[1021], 'y');
    EXPECT_EQ(DialogBox_Main()->widgets[1].scroll, 1022 - 48);
}

TEST_F(DialogTest, PressingAnotherFieldMovesTheFocus) {
    static char user[1100];
    static char password[1100];
    std::strcpy(user, "bob");
    std::strcpy(password, "");
    DialogBox_ShowLogin(user, password, nullptr);
    // Centre(3) is the password field of the login layout.
    auto [x, y] = Centre(3);
    Handle(Pointer(ButtonPress, x, y));
    EXPECT_EQ(DialogBox_Main()->focused, &DialogBox_Main()->widgets[3]);
    // The press moves hover as well as focus from the user field to the password field.
    EXPECT_FALSE(DialogBox_Main()->widgets[2].hover);
    EXPECT_TRUE(DialogBox_Main()->widgets[3].hover);
    Type("pw");
    EXPECT_STREQ(password, "pw");
    EXPECT_STREQ(user, "bob");
}

TEST_F(DialogTest, CaretBlinksEveryFifteenPassesOnlyWithFocus) {
    static char buffer[1100];
    buffer[0] = '\0';
    DialogBox_ShowString("S", "Name:", buffer, nullptr, false);
    XEvent in{};
    in.type = FocusIn;
    Handle(in);  // the focus change runs one update: the caret shows
    EXPECT_TRUE(DialogBox_Main()->caretShown);
    std::vector<int> toggles;
    uint8_t last = DialogBox_Main()->caretShown;
    for (int pass = 1; pass <= 45; ++pass) {
        DialogBox_Update(DialogBox_Main());
        if (DialogBox_Main()->caretShown != last) toggles.push_back(pass);
        last = DialogBox_Main()->caretShown;
    }
    // The caret turns on or off every 15th update while the window has focus.
    EXPECT_EQ(toggles, (std::vector<int>{15, 30, 45}));
    XEvent out{};
    out.type = FocusOut;
    Handle(out);
    // After FocusOut no update shows the caret.
    for (int pass = 0; pass < 40; ++pass) {
        DialogBox_Update(DialogBox_Main());
        EXPECT_FALSE(DialogBox_Main()->caretShown);
    }
}

TEST_F(DialogTest, ModalBuiltinsWaitForTheirAnswer) {
    String_SetHashIsNewline(true);
    // show_question: YES through a real click.
    DialogBox_ShowQuestion("Q", "x", nullptr, false);  // the layout, to find the button
    auto yes = Centre(1);
    auto no = Centre(2);
    // Closes the layout-only dialog so that the modal call opens it anew.
    DialogBox_Close(DialogBox_Main(), 0);
    SendClick(yes.first, yes.second);
    // The click waits on the server. The guard's close request for the main window ends the wait
    // should the dialog not close.
    SendAndGuard();
    ScriptValue q = Str("Sure?");
    // show_question blocks in its modal wait and reads the queued click on YES.
    ScriptValue r = Call("show_question", {q});
    EXPECT_EQ(ScriptValue_ToReal(&r), 1.0);
    // Removes the unused guard and sets the game running again, since the close request may have
    // ended it.
    Settle();

    // The window's close button answers 0.
    Send(CloseRequest(DialogWindow()), 0);
    SendAndGuard();
    r = Call("show_question", {q});
    EXPECT_EQ(ScriptValue_ToReal(&r), 0.0);
    Settle();
    ScriptValue_Free(&q);

    // get_string returns the edited text also after Cancel.
    DialogBox_ShowString("S", "p", Dialog_TextBuffer(), nullptr, false);
    auto ok = Centre(2);
    auto cancel = Centre(3);
    DialogBox_Close(DialogBox_Main(), 0);
    ScriptValue prompt = Str("Your name?");
    ScriptValue def = Str("Jo#e");
    SendType("y");
    SendClick(cancel.first, cancel.second);
    SendAndGuard();
    r = Call("get_string", {prompt, def});
    // The default "Jo#e" is shown as "Jo\ne", with the caret at its end. The typed "y" is appended
    // and returned even though Cancel was pressed.
    EXPECT_STREQ(ScriptValue_Text(&r), "Jo\ney");
    EXPECT_EQ(DialogBox_Main()->widgets[0].ownText, "Your name?");
    ScriptValue_Free(&r);
    Settle();

    // get_integer reads the number at the start of the text.
    ScriptValue empty = Str("");
    // Typed into an empty default, "12abc" gives 12 from its leading digits.
    SendType("12abc");
    SendClick(ok.first, ok.second);
    SendAndGuard();
    r = Call("get_integer", {prompt, empty});
    EXPECT_EQ(ScriptValue_ToReal(&r), 12.0);
    Settle();
    ScriptValue_Free(&prompt);
    ScriptValue_Free(&def);
    ScriptValue_Free(&empty);
    (void)no;
}

TEST_F(DialogTest, ShowMessageUsesTheDialogAndLogsWhenNobodyAnswered) {
    String_SetHashIsNewline(true);
    DialogBox_ShowMessage("T", "x", nullptr, false);
    auto ok = Centre(1);
    DialogBox_Close(DialogBox_Main(), 0);
    SendClick(ok.first, ok.second);
    SendAndGuard();
    ScriptValue text = Str("one#two");
    testing::internal::CaptureStdout();
    Call("show_message", {text});
    std::fflush(stdout);
    // When the dialog is answered, no "ShowMessage" line goes to the console.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("ShowMessage"), std::string::npos);
    EXPECT_EQ(DialogBox_Main()->widgets[0].ownText, "one\ntwo");
    EXPECT_EQ(DialogBox_Main()->title, "Dialog Game");
    // The "\n" from "#" splits the label into two lines.
    EXPECT_EQ(DialogLabel_BreakLines("one\ntwo", 48).size(), 2u);
    Settle();

    // While the game is not running the modal wait returns at once: the
    // text also goes to the console so that it is not lost.
    g_RunState.running = false;
    testing::internal::CaptureStdout();
    ShowMessage("Failed to compile the scripts.");
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ShowMessage: Failed to compile the scripts.\n");
    ScriptValue_Free(&text);
}

TEST_F(DialogTest, ErrorBoxAnswersAbortOrIgnore) {
    struct Case {
        bool allowIgnore;
        int button;  // widget index
        int answer;
    } cases[] = {{true, 1, 1}, {true, 2, 0}, {false, 1, 1}};
    for (const Case& c : cases) {
        // Any number answers the modal error box at once. The box is shown here only for its
        // layout.
        setenv("RUNNER_TEST_DIALOG_ANSWER", "7", 1);
        DialogBox_ShowError("e", nullptr, c.allowIgnore);  // the layout
        unsetenv("RUNNER_TEST_DIALOG_ANSWER");
        // Widget 1 is Abort, answering 1; widget 2 is Ignore, answering 0.
        auto at = Centre(c.button);
        SendClick(at.first, at.second);
        SendAndGuard();
        g_Answer = -1;
        DialogBox_ShowError("\r\n___\r\nsomething broke", Record, c.allowIgnore);
        EXPECT_EQ(g_Answer, c.answer);
        Settle();
    }
}

TEST_F(DialogTest, TestHookAnswersEveryDialogAtOnce) {
    setenv("RUNNER_TEST_DIALOG_ANSWER", "1", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Dialog_Question("Q", "Sure?"), 1);
    std::fflush(stdout);
    // The hook logs "Dialog <title> answered <n>: <text>".
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dialog Q answered 1: Sure?\n");
    setenv("RUNNER_TEST_DIALOG_ANSWER", "0", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Dialog_Question("Q", "Sure?"), 0);
    char* out = nullptr;
    // Answer 0 acts as Cancel: false is returned, but out still holds the default, which the
    // caller frees.
    EXPECT_FALSE(Dialog_GetString("S", "p", "kept", &out));
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(out, "kept");
    MM_FREE(out);
    EXPECT_FALSE(DialogBox_Main()->active);
    // A message it answers also reaches the console as without a dialog.
    setenv("RUNNER_TEST_DIALOG_ANSWER", "1", 1);
    testing::internal::CaptureStdout();
    ShowMessage("note");
    std::fflush(stdout);
    // The message is answered under the default title and still echoed to the console.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Dialog Dialog Game answered 1: note\nShowMessage: note\n");
    setenv("RUNNER_TEST_DIALOG_ANSWER", "yes", 1);  // not a number: no effect
    int32_t v = 0;
    EXPECT_FALSE(DialogBox_TestAnswer(&v));
}

TEST_F(DialogTest, DisabledDialogsShowNothingAndKeepTheirAnswers) {
    setenv("RUNNER_TEST_DIALOG_ANSWER", "1", 1);
    EXPECT_EQ(Dialog_Question("Q", "?"), 1);
    unsetenv("RUNNER_TEST_DIALOG_ANSWER");
    // As after a failed font load: no dialog resources, dialogs disabled.
    DialogBox_Destroy();
    Dialog_SetDisabled(true);
    ShowMessage_SetDialog(Dialog_ShowMessageModal);
    // A disabled dialog returns the last answer, here 1 from the hook above.
    EXPECT_EQ(Dialog_Question("Q", "?"), 1) << "the previous answer";
    char* out = nullptr;
    Dialog_GetString("S", "p", "default", &out);
    EXPECT_STREQ(out, "default");
    MM_FREE(out);
    testing::internal::CaptureStdout();
    ShowMessage("hidden");
    std::fflush(stdout);
    // A disabled message prints nothing to the console either.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(DialogBox_Main()->active);
}

TEST_F(DialogTest, PlatformBuiltinsLogTheirLineAndReturnTheirValue) {
    struct Case {
        const char* name;
        int argc;
        const char* line;
        int kind;  // 0 undefined, 1 real, 2 empty string
        double real;
    } cases[] = {
        {"show_info", 0, "show_info(str) not supported\n", 0, 0},
        {"load_info", 1, "load_info(str) not supported\n", 1, 0},
        {"show_message_ext", 4, "show_message_ext(str,but1,but2,but3) not impleneted\n", 1, 1},
        {"show_menu", 2, "show_menu(str,default) not implemented.\n", 1, 0},
        {"show_menu_pos", 4, "show_menu_pos(X,Y,str,default) not implemented.\n", 1, 0},
        {"get_color", 1, "get_color(def) is not implemented\n", 1, 0},
        {"get_open_filename", 2, "", 2, 0},
        {"get_save_filename_ext", 4, "", 2, 0},
        {"get_directory", 1, "get_directory(dname) not implemented.\n", 2, 0},
        {"get_directory_alt", 2, "get_directory_alt(capt,root) not implemented.\n", 2, 0},
        {"message_background", 1, "message_background(back) not impleneted\n", 0, 0},
        {"message_size", 2, "message_size(w,h)not impleneted\n", 0, 0},
        {"message_caption", 2, "message_caption(show,str) not impleneted\n", 0, 0},
        {"message_input_font", 4, "message_input_font(name,size,color,style) not impleneted\n", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.name, &id));
        EXPECT_EQ(Function_GetArgCount(id), c.argc);
        testing::internal::CaptureStdout();
        // Called with no arguments, so a builtin that read an argument would fail here.
        ScriptValue r = Call(c.name, {});  // no arguments: nothing may be read
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
        if (c.kind == 0) {
            EXPECT_TRUE(r.is(ValueKind::Undefined));
        } else if (c.kind == 1) {
            EXPECT_EQ(ScriptValue_ToReal(&r), c.real);
        } else {
            EXPECT_STREQ(ScriptValue_Text(&r), "");
        }
        ScriptValue_Free(&r);
    }
}

}  // namespace

namespace {

TEST_F(DialogTest, ShowErrorReportsAndTellsTheDebuggerOnNewerGames) {
    struct Case {
        bool format2;
        uint8_t debugOutputDisabled;
        bool abort;
        int queued;
    } cases[] = {{true, 0, false, 1}, {true, 1, false, 0}, {false, 0, false, 0}, {true, 0, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format2 << int(c.debugOutputDisabled) << c.abort);
        Error_ResetState();
        Debug_ResetOutput();
        // A debug output entry is queued only when format2 is set and debug output is not
        // disabled. Abort sets aborting either way.
        Header_StateForLoad().format2 = c.format2;
        Header_StateForLoad().header.debugOutputDisabled = c.debugOutputDisabled;
        ScriptValue message = Str("it broke");
        ScriptValue abort = ScriptValue::Real(c.abort ? 1 : 0);
        testing::internal::CaptureStdout();
        Call("show_error", {message, abort});
        std::fflush(stdout);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("ERROR!!! :: "), std::string::npos) << out;
        EXPECT_NE(out.find("it broke"), std::string::npos) << out;
        EXPECT_EQ(Error_State().aborting, c.abort);
        ASSERT_EQ(Debug_OutputCount(), c.queued);
        if (c.queued) {
            EXPECT_STREQ(Debug_OutputText(0), "Show error");
            EXPECT_EQ(Debug_OutputKindAt(0), 1);
        }
        ScriptValue_Free(&message);
    }
    // Restores the shared error, debug, header and room state for the tests that follow.
    Error_ResetState();
    Debug_ResetOutput();
    Header_StateForLoad().format2 = false;
    Header_StateForLoad().header.debugOutputDisabled = 0;
    g_RunState.newRoom = ROOM_NONE;
}

}  // namespace

namespace {

unsigned long PixelAt(int x, int y) {
    XImage* image = XGetImage(static_cast<Display*>(Window_Display()), Window_DialogHandle(), x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read returns a value that no 24-bit pixel can equal, so every colour check fails.
    if (!image) return 0xFFFFFFFFul;
    unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
}

TEST_F(DialogTest, DrawsWidgetsInTheirColours) {
    static char buffer[1100];
    buffer[0] = '\0';
    DialogBox_ShowString("S", "Name:", buffer, nullptr, false);
    XSync(Dpy(), False);
    XEvent expose{};
    expose.type = Expose;
    // An Expose event makes the dialog draw the whole layout.
    Handle(expose);
    XSync(Dpy(), False);
    const DialogWidget& field = DialogBox_Main()->widgets[1];
    const DialogWidget& ok = DialogBox_Main()->widgets[2];
    EXPECT_EQ(PixelAt(5, 5), 0xE0E0E0u) << "background";
    EXPECT_EQ(PixelAt(field.x + field.width - 3, field.y + 3), 0xFFFFFFu) << "field fill";
    // The focused field's border is drawn on its left edge.
    EXPECT_EQ(PixelAt(field.x, field.y + 10), 0x000080u) << "focused field border";
    EXPECT_EQ(PixelAt(ok.x + 3, ok.y + 3), 0xC0C0C0u) << "button fill";

    auto [x, y] = Centre(2);
    Handle(Pointer(ButtonPress, x, y));
    // The press only marks the button dirty; Update redraws it.
    DialogBox_Update(DialogBox_Main());  // redraws the dirty button
    XSync(Dpy(), False);
    EXPECT_EQ(PixelAt(ok.x + 3, ok.y + 3), 0xDD4814u) << "pressed button";

    // The caret: a black line at x + 4 + 9 * caret index while shown.
    DialogBox_Main()->hasFocus = 1;
    Type("ab");
    DialogBox_Update(DialogBox_Main());  // redraws the field
    DialogBox_Main()->blinkCounter = 0;
    // Resetting the counter and hiding the caret makes this Update show it again. After "ab" the
    // caret index is 2, so it is drawn at field.x + 4 + 9 * 2 = field.x + 22.
    DialogBox_Main()->caretShown = 0;
    DialogBox_Update(DialogBox_Main());
    XSync(Dpy(), False);
    ASSERT_TRUE(DialogBox_Main()->caretShown);
    EXPECT_EQ(PixelAt(field.x + 4 + 9 * 2, field.y + 15), 0x000000u) << "caret";
}

}  // namespace

}  // namespace platform_dialog_test
