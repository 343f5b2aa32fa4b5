// The "Debugger Thread": while a modal dialog holds the main thread, a
// connected debugger is served by a thread of its own every 16 ms; the
// dialog builtins start it around their dialog and stop it afterwards.
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/net/debug_output.h"
#include "engine/debugger/debugger.h"
#include "engine/debugger/server/debugger_commands.h"
#include "engine/debugger/server/debugger_records.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/debugger/server/debugger_state.h"
#include "engine/net/network.h"
#include "engine/platform/dialog_box.h"
#include "engine/platform/dialog_builtins.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"
#include "tests/debugger/debug_client.h"
#include "tests/net/net_support.h"
#include "tests/hang_guard.h"

namespace debugger_debugger_thread_test {

using namespace net_support;
using namespace debug_client;

namespace {

// A console both threads may print on; the main thread's own lines can
// trigger work (the dialog's line is printed while the dialog is up).
struct SharedConsole : tagIConsole {
    int Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        char line[1024];
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        {
            std::lock_guard<std::mutex> lock(mutex);
            text += line;
        }
        if (onLine) onLine(line);
        return n;
    }
    bool Has(const std::string& s) {
        std::lock_guard<std::mutex> lock(mutex);
        return text.find(s) != std::string::npos;
    }
    std::mutex mutex;
    std::string text;
    // Set and cleared only while no other thread runs.
    std::function<void(const std::string&)> onLine;
};

class DebuggerThreadTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        MainConsole = &shared_;
        Header_StateForLoad().format2 = true;
        Debug_SetPort(0);
        DebugServer_Create(true);
        ASSERT_TRUE(DbgServer());
        port_ = Debug_ListeningPort();
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        Debug_StopThread();
        DialogBox_SetTestAnswer(nullptr);
        shared_.onLine = nullptr;
        MainConsole = &console_;
        Header_StateForLoad().format2 = false;
        NetTest::TearDown();
    }
    static bool TickUntil(const std::function<bool()>& done) {
        const int64_t start = Timing_Time();
        while (!done()) {
            if (Timing_Time() - start > test_support::HangGuardMicroseconds()) return false;
            Debug_Tick();
            Timing_Sleep(300);
        }
        return true;
    }

    SharedConsole shared_;
    int32_t port_ = -1;
};

const std::string kUnsupported = Words({kDebugReplyMagic, 16, 15, 0xFFFFFFFFu});

TEST_F(DebuggerThreadTest, DebuggerThreadServesWhileTheMainThreadWaits) {
    // The main thread never serves from here on: it only waits on its
    // socket, as it would inside a dialog.
    Debug_StartThread();
    Debug_StartThread();  // a second start keeps the one thread
    {
        DebugClient c(port_, false);
        ASSERT_TRUE(c.connected());
        ASSERT_TRUE(c.LogIn());
        EXPECT_EQ(c.Exchange(15, ""), kUnsupported);
        EXPECT_EQ(c.Exchange(19, Words({1, 15})), Words({kDebugReplyMagic, 24, 19, 1, 15, 0xFFFFFFFFu}));
        const std::string status = c.Exchange(1, Words({0x77, 0}));
        ASSERT_GE(status.size(), 20u);
        EXPECT_EQ(status.substr(12, 8), Words({0, 0x77}));
        Debug_StopThread();
        EXPECT_TRUE(shared_.Has("Debugger connected\n"));
        EXPECT_TRUE(Debug_IsConnected());
        // Stopped, nothing answers until the frame loop serves again.
        ASSERT_TRUE(c.Send(Request(15, "")));
        EXPECT_EQ(c.Read(4, 100), "");
        c.SetServe(true);
        EXPECT_EQ(c.Reply(), kUnsupported);
    }
    Debug_StopThread();  // without a thread: nothing to do
}

TEST_F(DebuggerThreadTest, DebuggerThreadRunsOnlyInsideTheModalDialogBuiltins) {
    const int32_t answer = 1;
    DialogBox_SetTestAnswer(&answer);
    DebugClient c(port_, true);
    ASSERT_TRUE(c.LogIn());
    ASSERT_TRUE(TickUntil([] { return Debug_IsConnected(); }));

    struct Case {
        const char* what;
        BuiltinFunction builtin;
        const char* line;  // printed while the dialog is up
        bool announced;    // "Show modal dialog" queued for a connected debugger
    };
    const std::vector<Case> cases = {
        {"show_message", F_ShowMessage, "ShowMessage: Which?", true},
        {"show_question", F_ShowQuestion, " answered 1", true},
        {"get_string", F_GetString, " answered 1", false},
        {"get_integer", F_GetInteger, " answered 1", false},
    };
    for (const bool connected : {true, false}) {
        if (!connected) {
            c.Close();
            ASSERT_TRUE(TickUntil([] { return !Debug_IsConnected(); }));
        }
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (connected ? " with a debugger" : " without a debugger"));
            bool sawDialog = false;
            bool threadRunning = false;
            std::string reply;
            // A request waits before the dialog opens; inside the dialog the
            // main thread only waits for its reply, so the thread answers it.
            Debug_ResetOutput();
            if (connected) {
                ASSERT_TRUE(c.Send(Request(15, "")));
            }
            c.SetServe(false);
            shared_.onLine = [&](const std::string& line) {
                if (line.find(k.line) == std::string::npos) return;
                sawDialog = true;
                threadRunning = Debugger_State().thread != nullptr;
                if (connected) reply = c.Reply();
            };
            ScriptValue result;
            result.setUndefined();
            ScriptValue args[2];
            ScriptValue_MakeString(&args[0], "Which?");
            ScriptValue_MakeString(&args[1], "7");
            k.builtin(result, nullptr, nullptr, 2, args);
            shared_.onLine = nullptr;
            c.SetServe(true);
            EXPECT_TRUE(sawDialog);
            EXPECT_EQ(threadRunning, connected);
            if (connected) {
                EXPECT_EQ(reply, kUnsupported);
            }
            EXPECT_EQ(Debugger_State().thread, nullptr);  // stopped when the dialog closed
            const bool announced = connected && k.announced;
            ASSERT_EQ(Debug_OutputCount(), announced ? 1 : 0);
            if (announced) {
                EXPECT_STREQ(Debug_OutputText(0), "Show modal dialog");
                EXPECT_EQ(Debug_OutputKindAt(0), 1);
            }
            ScriptValue_Free(&result);
            ScriptValue_Free(&args[0]);
            ScriptValue_Free(&args[1]);
        }
    }
}

}  // namespace

}  // namespace debugger_debugger_thread_test
