/*
 * Tests queued dialog requests, where each DialogRequest_* call returns an id. Requests wait in a
 * queue and appear one at a time in the dialog box; answering one posts an event whose async_load
 * map holds the id, a status and any result fields. Sweep clears g_Events and runs
 * AsyncEvent_Sweep with Fire, which copies async_load into a Delivered record as texts. The
 * fixture frees every request before and after each test, so queue length and request count start
 * at zero. Further tests cover the RUNNER_TEST_DIALOG_ANSWER hook and runs with no window.
 */
#include "engine/platform/async_dialog.h"

#include "engine/data/ds_map.h"
#include "engine/foundation/value_helpers.h"
#include "engine/platform/modal_dialog.h"
// The fixture brings gtest and the X headers, after the engine's.
#include "tests/engine_fixture.h"
#include "tests/platform/dialog_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace platform_async_dialog_test {

namespace {

// One delivered dialog event: its number and async_load as texts.
struct Delivered {
    int32_t number;
    std::map<std::string, std::string> load;
};
// Filled only by Fire and cleared by Sweep.
std::vector<Delivered> g_Events;

// Strings are returned as they are, with a null text as "". Numbers go through %g, so 1 becomes
// "1" and 12 becomes "12".
std::string Text(const ScriptValue& v) {
    if (v.is(ValueKind::String)) return ScriptValue_Text(&v) ? ScriptValue_Text(&v) : "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%g", ScriptValue_ToReal(&v));
    return buffer;
}

void Fire(int32_t number) {
    Delivered d{number, {}};
    // With no async_load map, or an index the table does not hold, the recorded load stays empty.
    CDS_Map* map = DsMap_Table().Get(AsyncLoad_Map());
    if (map) map->ForEach([&](const MapEntry* e) { d.load[Text(e->key)] = Text(e->value); });
    g_Events.push_back(d);
}

std::vector<Delivered> Sweep() {
    g_Events.clear();
    // Fire reads async_load each time it is called, so it records the map current for that call.
    AsyncEvent_Sweep(Fire);
    return g_Events;
}

using Load = std::map<std::string, std::string>;

class AsyncDialogTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // Returns when the base fixture skipped (no X server) or failed, leaving request state
        // untouched.
        if (IsSkipped() || HasFatalFailure()) return;
        // Leftover requests from earlier tests would otherwise shift queue lengths and ids.
        AsyncRequest_FreeAll();
    }
    void TearDown() override {
        AsyncRequest_FreeAll();
        DialogFixture::TearDown();
    }
    // Types into the focused field and presses the button at widget index i.
    static void Answer(const char* typed, int button) {
        Type(typed);
        Click(button);
    }
};

TEST_F(AsyncDialogTest, QueuedMessagesAppearOneAfterAnotherEachWithItsId) {
    const int32_t a = DialogRequest_Message("C", "first");
    const int32_t b = DialogRequest_Message("C", "second");
    const int32_t c = DialogRequest_Message("C", "third");
    EXPECT_EQ(DialogRequest_QueueLength(), 3);
    EXPECT_EQ(DialogRequest_ShownId(), a);
    EXPECT_EQ(DialogBox_Main()->widgets[0].ownText, "first");
    EXPECT_TRUE(Sweep().empty()) << "nothing answered yet";

    const int32_t ids[] = {a, b, c};
    const char* next[] = {"second", "third", nullptr};
    for (int i = 0; i < 3; ++i) {
        // In a message layout widget 0 is the label and widget 1 is OK. One click answers the
        // shown request and brings up the next in the queue.
        Click(1);  // OK
        auto events = Sweep();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].number, 63);
        EXPECT_EQ(events[0].load, (Load{{"id", std::to_string(ids[i])}, {"status", "1"}}));
        if (next[i]) {
            EXPECT_EQ(DialogRequest_ShownId(), ids[i + 1]);
            EXPECT_EQ(DialogBox_Main()->widgets[0].ownText, next[i]);
            EXPECT_TRUE(DialogBox_Main()->active);
        }
    }
    EXPECT_EQ(DialogRequest_QueueLength(), 0);
    // Answered requests are freed, so none remain once all three are answered.
    EXPECT_EQ(AsyncRequest_Count(), 0);
}

TEST_F(AsyncDialogTest, AnswersOfStringQuestionAndMessageDialogs) {
    struct Case {
        const char* name;
        int kind;
        const char* typed;
        int button;  // widget index; -1 the window's close button
        Load load;   // without "id"
    } cases[] = {
        {"number with text, OK", kDialogString, "12abc", 2, {{"result", "def12abc"}, {"value", "0"}, {"status", "1"}}},
        {"number, OK", kDialogString, "", 2, {{"result", "def"}, {"value", "0"}, {"status", "1"}}},
        {"string, Cancel", kDialogString, "xyz", 3, {{"result", ""}, {"value", "0"}, {"status", "0"}}},
        {"question, YES", kDialogQuestion, "", 1, {{"result", "1"}, {"value", "1"}, {"status", "1"}}},
        {"question, NO", kDialogQuestion, "", 2, {{"result", ""}, {"value", "0"}, {"status", "0"}}},
        {"question, closed", kDialogQuestion, "", -1, {{"result", ""}, {"value", "0"}, {"status", "0"}}},
        {"message, closed", kDialogMessage, "", -1, {{"status", "0"}}},
    };
    // "12abc" typed after the default "def" gives the result "def12abc" and the value 0, because
    // the text starts with letters. Cancel, NO and closing the window all answer status 0 with an
    // empty result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t id = -1;
        if (c.kind == kDialogString) id = DialogRequest_String("C", "Number?", "def");
        if (c.kind == kDialogQuestion) id = DialogRequest_Question("C", "Sure?");
        if (c.kind == kDialogMessage) id = DialogRequest_Message("C", "Hi");
        // A button of -1 stands for the window's close button, sent as a close request.
        if (c.button < 0) {
            Handle(CloseRequest(DialogWindow()));
        } else {
            Answer(c.typed, c.button);
        }
        auto events = Sweep();
        ASSERT_EQ(events.size(), 1u);
        // Cases list every key except id, which is the id returned for that request.
        Load expected = c.load;
        expected["id"] = std::to_string(id);
        EXPECT_EQ(events[0].load, expected);
    }
    // The number is read from the start of the text.
    DialogRequest_String("C", "Number?", "");
    Answer("12abc", 2);
    auto events = Sweep();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].load["result"], "12abc");
    EXPECT_EQ(events[0].load["value"], "12");
}

TEST_F(AsyncDialogTest, LoginAnswersCarryUserPasswordAndStatus) {
    struct Case {
        const char* name;
        const char* user;
        const char* password;
        int button;
        Load load;
    } cases[] = {
        {"OK", "bob", "secret", 4, {{"username", "bob"}, {"password", "secret"}, {"status", "4"}}},
        {"OK without a user name", "", "secret", 4, {{"username", ""}, {"password", ""}, {"status", "0"}}},
        {"Cancel", "bob", "secret", 5, {{"username", ""}, {"password", ""}, {"status", "0"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The user name and password become the starting texts of fields 2 and 3.
        const int32_t id = DialogRequest_Login(c.user, c.password);
        EXPECT_STREQ(DialogBox_Main()->widgets[2].text, c.user);
        EXPECT_STREQ(DialogBox_Main()->widgets[3].text, c.password);
        // Widget 4 is OK and 5 is Cancel. OK with an empty user name answers like Cancel: empty
        // texts and status 0.
        Click(c.button);
        auto events = Sweep();
        ASSERT_EQ(events.size(), 1u);
        Load expected = c.load;
        expected["id"] = std::to_string(id);
        EXPECT_EQ(events[0].load, expected);
    }
}

TEST_F(AsyncDialogTest, BuiltinsQueueRequestsAndAnswerTheirIds) {
    // With # as a newline, "a#b" is shown as "a\nb".
    String_SetHashIsNewline(true);
    ScriptValue text = Str("a#b");
    ScriptValue prompt = Str("p");
    ScriptValue r1 = Call("show_message_async", {text});
    EXPECT_EQ(DialogBox_Main()->widgets[0].ownText, "a\nb");
    // The title is the window caption set in the fixture's Window_Configure.
    EXPECT_EQ(DialogBox_Main()->title, "Dialog Game");
    ScriptValue r2 = Call("get_integer_async", {prompt, text});
    ScriptValue r3 = Call("show_question_async", {text});
    // Each builtin returns its request's id, and the three ids are consecutive.
    EXPECT_EQ(ScriptValue_ToReal(&r2), ScriptValue_ToReal(&r1) + 1);
    EXPECT_EQ(ScriptValue_ToReal(&r3), ScriptValue_ToReal(&r1) + 2);
    EXPECT_EQ(DialogRequest_QueueLength(), 3);
    // Answering the message brings up the integer request, whose field (widget 1) holds the
    // converted default.
    Click(1);
    Sweep();
    // The string request is up now, with its default.
    EXPECT_STREQ(DialogBox_Main()->widgets[1].text, "a\nb");
    // Call borrows its arguments, so the test frees its own values.
    ScriptValue_Free(&text);
    ScriptValue_Free(&prompt);
}

TEST_F(AsyncDialogTest, TestHookAnswersRequestsAsTheyAppear) {
    // The hook answers each question as it appears, so both queued requests give events without a
    // click. Stdout is captured only to keep the hook's log lines out of the output.
    setenv("RUNNER_TEST_DIALOG_ANSWER", "1", 1);
    testing::internal::CaptureStdout();
    const int32_t a = DialogRequest_Question("C", "one");
    const int32_t b = DialogRequest_Question("C", "two");
    auto events = Sweep();
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].load["id"], std::to_string(a));
    EXPECT_EQ(events[1].load["id"], std::to_string(b));
    EXPECT_EQ(events[1].load["result"], "1");
}

TEST_F(AsyncDialogTest, UnansweredRequestsWaitAndShutDownCleanly) {
    DialogRequest_Message("C", "one");
    DialogRequest_String("C", "two", "x");
    EXPECT_TRUE(Sweep().empty());
    EXPECT_EQ(DialogRequest_QueueLength(), 2);
    // Shut-down deletes the records: the dialog queue must forget them.
    AsyncRequest_FreeAll();
    EXPECT_EQ(DialogRequest_QueueLength(), 0);
    // -1 means no request is shown. The next request, "three", therefore appears at once.
    EXPECT_EQ(DialogRequest_ShownId(), -1);
    // A new request shows at once again.
    const int32_t id = DialogRequest_Message("C", "three");
    EXPECT_EQ(DialogRequest_ShownId(), id);
}

// Uses EngineTest alone, so no window or dialog box is created.
class AsyncDialogWithoutWindow : public EngineTest {};

TEST_F(AsyncDialogWithoutWindow, RequestsQueueButAreNeverShown) {
    DialogRequest_Message("C", "lost");
    DialogRequest_Question("C", "lost too");
    EXPECT_FALSE(DialogBox_Main()->active);
    EXPECT_EQ(DialogRequest_QueueLength(), 2);
    // With nothing shown, nothing answers, and no event is posted.
    EXPECT_TRUE(Sweep().empty());
}

// Without a window (a headless run) the test answer still answers every
// dialog, modal or queued, and logs it; the window-only parts are skipped.
TEST_F(AsyncDialogWithoutWindow, TheTestAnswerAnswersDialogsWithoutAWindow) {
    ASSERT_FALSE(DialogBox_Available());
    AsyncRequest_FreeAll();
    const int32_t answer = 1;
    // The answer is given by pointer. Clearing it with nullptr at the end keeps the hook away from
    // later tests.
    DialogBox_SetTestAnswer(&answer);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Dialog_Question("Q", "Sure?"), 1);
    char* out = nullptr;
    // Answer 1 acts as OK: true is returned, and out holds the default, which the caller frees
    // with MM_FREE.
    EXPECT_TRUE(Dialog_GetString("S", "p", "kept", &out));
    EXPECT_STREQ(out, "kept");
    MM_FREE(out);
    const int32_t id = DialogRequest_Question("C", "queued");
    auto events = Sweep();
    std::fflush(stdout);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Dialog Q answered 1: Sure?"), std::string::npos) << log;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].load["id"], std::to_string(id));
    EXPECT_EQ(events[0].load["result"], "1");
    // The answered requests never open the dialog box.
    EXPECT_FALSE(DialogBox_Main()->active);

    const int32_t no = 0;
    DialogBox_SetTestAnswer(&no);
    EXPECT_EQ(Dialog_Question("Q", "Sure?"), 0);
    DialogBox_SetTestAnswer(nullptr);
}

}  // namespace

}  // namespace platform_async_dialog_test
