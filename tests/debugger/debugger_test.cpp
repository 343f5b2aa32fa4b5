/*
 * Tests the engine's debug server in two ways: end to end over loopback TCP, and by calling its
 * record writers directly. Client plays the IDE with a non-blocking socket whose waits call
 * Debug_Tick, so the test thread itself drives the server. DebuggerTest opens a server on a free
 * port for each test. Requests are framed by Request, and replies are read back whole by their
 * length word. The record and breakpoint tests write into a growable ReplyBytes buffer and patch
 * small CodeFixture bytecode. Each exchange needs login first, and nothing on the server advances
 * except inside Debug_Tick.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/data/ds_grid.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_list.h"
#include "engine/data/ds_stack.h"
#include "engine/script/ref_array.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/debug_output.h"
#include "engine/debugger/debugger.h"
#include "engine/debugger/server/debugger_commands.h"
#include "engine/debugger/server/debugger_records.h"
#include "engine/debugger/server/debugger_state.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/script/code.h"
#include "engine/vm/vm_debug.h"
#include "tests/net/net_support.h"
#include "tests/hang_guard.h"

namespace debugger_debugger_test {

using namespace net_support;

namespace {

// Gives net_support's Bytes a name that reads alongside U64 when requests and expected replies are
// built from word lists.
std::string U32s(std::initializer_list<uint32_t> words) { return Bytes(words); }

// Copies the eight raw bytes of v in host order; used for addresses and 64-bit fields in requests
// and expected records.
std::string U64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// Gives 0 when the four bytes would run past the end, so a short reply fails on its value instead
// of being read out of bounds; for a 10-byte string, offset 8 needs bytes up to 12 and gives 0.
uint32_t WordAt(const std::string& s, size_t offset) {
    uint32_t w = 0;
    if (offset + 4 <= s.size()) std::memcpy(&w, s.data() + offset, 4);
    return w;
}

// The third header word is the whole packet length, the 16 header bytes plus the body, so a 4-byte
// body gives 20.
std::string Request(uint32_t command, const std::string& body) {
    return U32s({kDebugReplyMagic, 44, static_cast<uint32_t>(16 + body.size()), command}) + body;
}

// A debugger as the IDE would be: a plain TCP client over loopback whose
// reads serve the game's side (Debug_Tick) while they wait.
class Client {
public:
    // Connects while the socket still blocks, then makes it non-blocking, because the server only
    // accepts and answers inside Debug_Tick on this same thread and a blocking recv would wait
    // forever.
    explicit Client(int32_t port) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    // Closing on destruction lets a scoped client stand for an IDE that disconnects.
    ~Client() { Close(); }
    // Setting fd_ to -1 makes a second Close, or the destructor after an explicit Close, do
    // nothing.
    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    // Reports whether the connect in the constructor succeeded; later calls do not update it.
    bool connected() const { return connected_; }

    // ASSERT_EQ in a void helper returns only from Send, but the failure is still recorded against
    // the running test.
    void Send(const std::string& bytes) { ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), 0), (ssize_t)bytes.size()); }

    // Reads exactly n bytes (empty when the hang guard runs out).
    std::string Read(size_t n) {
        std::string out;
        const int64_t start = Timing_Time();
        // The hang guard bounds the loop, and each pass ticks the server first so the awaited
        // reply can be produced before recv looks for it.
        while (out.size() < n && Timing_Time() - start < test_support::HangGuardMicroseconds()) {
            Debug_Tick();
            char buf[65536];
            // Asking for no more than the bytes still missing leaves any following reply in the
            // socket for the next Read.
            const ssize_t got = recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got > 0) out.append(buf, static_cast<size_t>(got));
            else Timing_Sleep(300);
        }
        // A partial read is thrown away, so callers see one failure value, the empty string.
        return out.size() == n ? out : std::string();
    }
    // One reply: its header, then the rest its length word gives.
    std::string Reply() {
        // The header is two words: the magic, then the length of the whole reply.
        std::string head = Read(8);
        if (head.size() != 8) return {};
        const uint32_t length = WordAt(head, 4);
        // The length counts the 8 header bytes too; a length below 8 has no body, so the header
        // alone is returned.
        if (length < 8) return head;
        // For example, a length word of 16 reads 8 more bytes, giving the 16-byte reply.
        return head + Read(length - 8);
    }
    // True when nothing arrives within the time.
    bool Silent(int64_t ms) {
        const int64_t start = Timing_Time();
        // Timing_Time counts microseconds, hence ms * 1000.
        while (Timing_Time() - start < ms * 1000) {
            Debug_Tick();
            char c;
            // MSG_PEEK leaves any arriving byte in the socket, so a later Reply still sees the
            // start of that reply.
            if (recv(fd_, &c, 1, MSG_PEEK) > 0) return false;
            Timing_Sleep(300);
        }
        return true;
    }
    // Send and read one reply; only for commands that answer, since Reply otherwise waits out the
    // hang guard.
    std::string Exchange(uint32_t command, const std::string& body) {
        Send(Request(command, body));
        return Reply();
    }
    // Greeting, login and login reply.
    bool LogIn() {
        // The 18-byte greeting is compared exactly, trailing NUL included.
        const std::string greeting = Read(18);
        if (greeting != std::string("QX:Harbor-Beckons\0", 18)) return false;
        // The login is one 16-byte packet of four words, and the server must answer with exactly
        // the 12 bytes checked below.
        Send(U32s({0x5A17C3E9u, 0x3F61A2D4u, 16, 0}));
        return Read(12) == U32s({0x71C9E58Bu, 0x4B2E6D17u, 12});
    }

private:
    // -1 marks a closed socket.
    int fd_ = -1;
    bool connected_ = false;
};

// Each test gets a fresh server on a port chosen by the system.
class DebuggerTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // Format-2 is set before the server is created, and the status layout depends on it;
        // TearDown clears it again because the header state outlives the test.
        Header_StateForLoad().format2 = true;
        // Port 0 lets the system choose a free port, which Debug_ListeningPort then reports.
        Debug_SetPort(0);
        DebugServer_Create(true);
        ASSERT_TRUE(DbgServer());
        port_ = Debug_ListeningPort();
        ASSERT_GT(port_, 0);
    }
    void TearDown() override {
        Header_StateForLoad().format2 = false;
        NetTest::TearDown();
    }
    // Serves until the condition holds (true) or the hang guard runs out.
    static bool TickUntil(const std::function<bool()>& done) {
        const int64_t start = Timing_Time();
        while (!done()) {
            if (Timing_Time() - start > test_support::HangGuardMicroseconds()) return false;
            Debug_Tick();
            Timing_Sleep(300);
        }
        return true;
    }
    int32_t port_ = -1;
};

// A reply buffer the record writers write into, read back as bytes.
struct ReplyBytes {
    // A growable buffer starting at 64 bytes, so record writers of any size fit.
    Buffer_Standard buffer{64, BufferKind::Grow, 1};
    // Only bytes up to position are returned, which is exactly what the writer produced.
    std::string Text() const { return std::string(reinterpret_cast<const char*>(buffer.data), buffer.position); }
};

}  // namespace

TEST_F(DebuggerTest, LoginAndFramedRepliesToFixedCommands) {
    Client c(port_);
    ASSERT_TRUE(c.connected());
    ASSERT_TRUE(c.LogIn());
    // The server sees the login only while ticking, so the connected flag is polled rather than
    // checked once.
    EXPECT_TRUE(TickUntil([] { return Debug_IsConnected(); }));
    EXPECT_TRUE(Logged("Debugger connected\n"));

    struct Case {
        const char* what;
        uint32_t command;
        std::string body;
        std::string reply;
    };
    // Each expected reply's second word is its full byte count: six words make 24 for the batch of
    // one. An unsupported command echoes its number with 0xFFFFFFFF. An unknown sub-command in a
    // batch is echoed with no result word, and the side-file reply carries only the magic, 12 and
    // a zero.
    const std::vector<Case> cases = {
        {"unsupported", 15, "", U32s({kDebugReplyMagic, 16, 15, 0xFFFFFFFFu})},
        {"empty batch", 19, U32s({0}), U32s({kDebugReplyMagic, 16, 19, 0})},
        {"batch of one unsupported", 19, U32s({1, 15}), U32s({kDebugReplyMagic, 24, 19, 1, 15, 0xFFFFFFFFu})},
        {"instance that does not exist", 7, U32s({2, 0xFFFFFFFBu, 100123}),
         U32s({kDebugReplyMagic, 32, 7, 2, 0xFFFFFFFBu, 0, 100123, 0})},
        {"object address 0", 8, U32s({1}) + U64(0), U32s({kDebugReplyMagic, 28, 8, 1, 0, 0, 0})},
        {"object address never reported", 8, U32s({1}) + U64(0x1234),
         U32s({kDebugReplyMagic, 28, 8, 1, 0x1234, 0, 0})},
        {"no side file", 21, "", U32s({kDebugReplyMagic, 12, 0})},
        {"missing data structure", 13, U32s({1, 0, 7, 0}),
         U32s({kDebugReplyMagic, 32, 13, 1, 0, 7, 0, 0xFFFFFFFFu})},
        {"missing buffer", 16, U32s({1, 99, 0}), U32s({kDebugReplyMagic, 24, 16, 1, 99, 0xFFFFFFFFu})},
        {"unknown sub-command", 19, U32s({1, 77}), U32s({kDebugReplyMagic, 20, 19, 1, 77})},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Commands run in table order on one connection, so a reply left unread by one case would
        // shift every later comparison.
        EXPECT_EQ(c.Exchange(k.command, k.body), k.reply);
    }
    // Only the unknown sub-command writes this log line; the other refusals answer in the wire
    // only.
    EXPECT_TRUE(Logged("Debug_ReadCommand: unknown command 77\n"));

    // The status reply of a format-2 game: pause word, tag, no samples yet
    // or some, fps, memory figures, the (empty) queue and the empty echo.
    Debug_QueueOutput(DebugOutputKind::Game, "Room switch from %s to %s", "a", "b");
    // The body's first word comes back as the tag at offset 16, so it tells this reply apart; the
    // second word holds status flags.
    const std::string status = c.Exchange(1, U32s({0xABCD, 0}));
    ASSERT_GE(status.size(), 24u);
    EXPECT_EQ(WordAt(status, 12), 0u);
    EXPECT_EQ(WordAt(status, 16), 0xABCDu);
    const uint32_t samples = WordAt(status, 20);
    // After the header come the pause word at 12, the tag at 16, the sample count at 20, 4 bytes
    // per sample, then 4 fps bytes, 4 and 8 memory bytes; with no samples the queue starts at 24 +
    // 0 + 16 = 40.
    const size_t queueAt = 24 + 4 * samples + 4 + 4 + 8;
    ASSERT_GT(status.size(), queueAt + 2);
    // The queue block opens with two 2-byte fields that this one Game entry must give as 1 and 2.
    EXPECT_EQ(status.substr(queueAt, 2), std::string("\1\0", 2));
    EXPECT_EQ(status.substr(queueAt + 2, 2), std::string("\2\0", 2));
    const std::string text = "Room switch from a to b";
    // The entry's length word counts the terminating NUL: the 23-character text gives 24.
    EXPECT_EQ(WordAt(status, queueAt + 4), text.size() + 1);
    EXPECT_EQ(status.substr(queueAt + 8, text.size() + 1), text + std::string(1, '\0'));
    EXPECT_EQ(WordAt(status, queueAt + 8 + text.size() + 1), 1u);  // the empty echo

    // The close is only noticed when the server next ticks, hence the poll.
    c.Close();
    EXPECT_TRUE(TickUntil([] { return !Debug_IsConnected(); }));
    EXPECT_TRUE(Logged("Debugger disconnected\n"));
}

TEST_F(DebuggerTest, StatusOfAFormatOneGameHasNoQueueBlock) {
    // Set before the client connects, so this connection is served as a format-1 game.
    Header_StateForLoad().format2 = false;
    Client c(port_);
    ASSERT_TRUE(c.LogIn());
    Debug_QueueOutput(DebugOutputKind::Script, "kept");
    // Tag 5 with all status flags clear.
    const std::string status = c.Exchange(1, U32s({5, 0}));
    // paused, tag, s32 average, u32 memory, u64 free, then the echo at once.
    ASSERT_GE(status.size(), 40u);
    // With no queue block and no samples, the fields are pause at 12, tag at 16, average at 20,
    // memory at 24 and free at 28 through 35, which puts the echo length at 36.
    EXPECT_EQ(WordAt(status, 16), 5u);
    EXPECT_EQ(WordAt(status, 36), 1u);
    // The empty echo is a single NUL byte, matching the length word 1.
    EXPECT_EQ(status[40], '\0');
    // Without a queue block the queued entry is not sent, so it stays queued.
    EXPECT_EQ(Debug_OutputCount(), 1);
}

TEST_F(DebuggerTest, WrongLoginIsDroppedAndTheServerKeepsListening) {
    {
        Client bad(port_);
        ASSERT_EQ(bad.Read(18).size(), 18u);
        // A 16-byte login of the wrong words makes the server log the failure and drop the
        // connection.
        bad.Send(U32s({1, 2, 3, 4}));
        EXPECT_TRUE(TickUntil([this] { return Logged("ERROR: login failed\n"); }));
        EXPECT_FALSE(Debug_IsConnected());
    }
    // A second connection works, so a failed login does not stop the server from listening.
    Client good(port_);
    ASSERT_TRUE(good.LogIn());
    EXPECT_TRUE(TickUntil([] { return Debug_IsConnected(); }));
}

TEST_F(DebuggerTest, PauseResumeStepAndDisconnectWhilePaused) {
    Client c(port_);
    ASSERT_TRUE(c.LogIn());
    ASSERT_TRUE(TickUntil([] { return Debug_IsConnected(); }));

    // Pause is sent without waiting for a reply because the test polls the paused flag instead.
    c.Send(Request(3, ""));
    ASSERT_TRUE(TickUntil([] { return Debugger_IsPaused(); }));
    // Still served while paused: the break state says paused, and without a
    // break frame it carries the no-frame address.
    const std::string state = c.Exchange(11, U32s({0}));
    // Word 12 is the paused flag, and both words at 28 and 32 carry the no-frame value 0xFFFFFFFF.
    ASSERT_GE(state.size(), 36u);
    EXPECT_EQ(WordAt(state, 12), 1u);
    EXPECT_EQ(WordAt(state, 28), 0xFFFFFFFFu);
    EXPECT_EQ(WordAt(state, 32), 0xFFFFFFFFu);

    c.Send(Request(4, ""));
    // Resuming clears the paused flag, and state then reports 0 at offset 12.
    ASSERT_TRUE(TickUntil([] { return !Debugger_IsPaused(); }));
    const std::string running = c.Exchange(11, U32s({0}));
    ASSERT_GE(running.size(), 16u);
    EXPECT_EQ(WordAt(running, 12), 0u);

    c.Send(Request(3, ""));
    ASSERT_TRUE(TickUntil([] { return Debugger_IsPaused(); }));
    // A step with mode 1 leaves the pause at once, and the recorded request keeps mode 1 with line
    // -1.
    c.Send(Request(6, U32s({1})));
    ASSERT_TRUE(TickUntil([] { return !Debugger_IsPaused(); }));
    EXPECT_EQ(Debugger_StepRequest()->mode, 1);
    EXPECT_EQ(Debugger_StepRequest()->line, -1);

    // Frame pacing follows status flags bit 1.
    c.Exchange(1, U32s({0, 2}));
    // The flags word 2 sets bit 1, and frame pacing is then off.
    EXPECT_FALSE(Debug_FramePacing());

    c.Send(Request(3, ""));
    ASSERT_TRUE(TickUntil([] { return Debugger_IsPaused(); }));
    // Closing while paused must undo both the pause and the pacing change, as checked after the
    // disconnect.
    c.Close();
    ASSERT_TRUE(TickUntil([] { return !Debug_IsConnected(); }));
    EXPECT_FALSE(Debugger_IsPaused());
    EXPECT_TRUE(Debug_FramePacing());
}

TEST_F(DebuggerTest, QuitDestroysTheServerOnlyAfterTheDisconnect) {
    Client c(port_);
    ASSERT_TRUE(c.LogIn());
    // The quit command gets no reply, so the test waits for its log line instead.
    c.Send(Request(20, ""));
    ASSERT_TRUE(TickUntil([this] { return Logged("Got Debugger quit command\n"); }));
    // Several extra ticks show the server is not destroyed while the client is still connected.
    for (int i = 0; i < 5; ++i) Debug_Tick();
    EXPECT_TRUE(Debug_ServerExists());
    c.Close();
    // Only after the client closes does a tick destroy the server and log its removal.
    EXPECT_TRUE(TickUntil([] { return !Debug_ServerExists(); }));
    EXPECT_TRUE(Logged("Killing debug server\n"));
}

TEST_F(DebuggerTest, MalformedRequestsAreRefusedWithoutHarm) {
    Client c(port_);
    ASSERT_TRUE(c.LogIn());
    ASSERT_TRUE(TickUntil([] { return Debug_IsConnected(); }));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each of these gets no reply at all; Silent waits 60 ms for a byte and fails if one comes.
    const std::vector<Case> silent = {
        {"unknown command", Request(5, "")},
        {"command beyond 21", Request(99, "")},
        {"step without its mode", Request(6, "")},
        {"breakpoint list promising more than came", Request(9, U32s({1000000}))},
        {"breakpoint condition longer than the packet", Request(9, U32s({1}) + U64(16) + U32s({1, 0x7FFFFFFF}))},
    };
    for (const Case& k : silent) {
        SCOPED_TRACE(k.what);
        c.Send(k.bytes);
        EXPECT_TRUE(c.Silent(60));
    }
    // Only the unknown command 5 writes this log line; the other refusals leave no trace in the
    // log.
    EXPECT_TRUE(Logged("ProcessDebugPacket called with unknown command 5\n"));
    // None of the refused packets paused the game or added a breakpoint.
    EXPECT_FALSE(Debugger_IsPaused());
    EXPECT_EQ(Debug_BreakpointCount(), 0);

    // These are answered, but with a zero count or result in place of any content, so an IDE
    // waiting on them is not left hanging.
    const std::vector<Case> answered = {
        {"batch promising more than came", Request(19, U32s({0x7FFFFFFF}))},
        {"instances promising more than came", Request(7, U32s({0xFFFFFFFFu}))},
        {"watch list with a name longer than the packet", Request(10, U32s({1, 9, 0x7FFFFFF0}))},
        {"watch list with code longer than the packet", Request(10, U32s({1, 9, 1, 0, 0x10000}))},
        {"set value with a text longer than the packet", Request(17, U32s({0, 0, 0, 0, 1, 500}))},
    };
    const std::vector<std::string> replies = {
        U32s({kDebugReplyMagic, 16, 19, 0}), U32s({kDebugReplyMagic, 16, 7, 0}), U32s({kDebugReplyMagic, 16, 10, 0}),
        U32s({kDebugReplyMagic, 16, 10, 0}), U32s({kDebugReplyMagic, 16, 17, 0})};
    // Replies are compared in the same order as the requests, one per request.
    for (size_t i = 0; i < answered.size(); ++i) {
        SCOPED_TRACE(answered[i].what);
        c.Send(answered[i].bytes);
        EXPECT_EQ(c.Reply(), replies[i]);
    }
    // A header whose total length is below its own size is no debugger
    // packet; a packet of 12 bytes (header only, length 12) is refused too.
    c.Send(U32s({kDebugReplyMagic, 44, 12}));
    EXPECT_TRUE(c.Silent(60));
    // The connection still works.
    EXPECT_EQ(c.Exchange(15, ""), U32s({kDebugReplyMagic, 16, 15, 0xFFFFFFFFu}));
    EXPECT_TRUE(Debug_IsConnected());
}

TEST_F(DebuggerTest, BreakpointListOverTheWireAndClearedOnDisconnect) {
    // Sixteen bytes make four words, each of bytes 0,0,0,1, which read back as 0x01000000 once a
    // breakpoint is removed.
    CCode* code = new CCode(0, 1);
    code->name = "gml_Script_wire";
    code->bytecode = new VMBuffer();
    code->bytecode->bytes = static_cast<uint8_t*>(MM_ALLOC(16));
    for (int i = 0; i < 16; ++i) code->bytecode->bytes[i] = static_cast<uint8_t>(i % 4 == 3 ? 1 : 0);
    code->bytecode->size = 16;
    // The server takes breakpoints as raw bytecode addresses, so the test sends real pointers into
    // this buffer.
    const uint64_t at4 = reinterpret_cast<uint64_t>(code->bytecode->bytes + 4);
    const uint64_t at8 = reinterpret_cast<uint64_t>(code->bytecode->bytes + 8);

    Client c(port_);
    ASSERT_TRUE(c.LogIn());
    ASSERT_TRUE(TickUntil([] { return Debug_IsConnected(); }));
    // Two set (one with a 3-byte condition block), the same address twice.
    c.Send(Request(9, U32s({3}) + U64(at4) + U32s({1, 0}) + U64(at8) + U32s({1, 3}) + "abc" + U64(at8) +
                          U32s({1, 0})));
    ASSERT_TRUE(TickUntil([] { return Debug_BreakpointCount() == 2; }));
    // Debug_Tick takes the break words out while it serves and puts them back.
    Debug_Tick();
    uint32_t w;
    std::memcpy(&w, code->bytecode->bytes + 8, 4);
    // After the tick the patched word at at8 is back in place.
    EXPECT_EQ(w, kVMBreakpointWord);
    // An entry with 0 in place of 1 clears at4, so the count drops to 1 and the original word
    // returns.
    c.Send(Request(9, U32s({1}) + U64(at4) + U32s({0, 0})));
    ASSERT_TRUE(TickUntil([] { return Debug_BreakpointCount() == 1; }));
    std::memcpy(&w, code->bytecode->bytes + 4, 4);
    EXPECT_EQ(w, 0x01000000u);
    c.Close();
    ASSERT_TRUE(TickUntil([] { return !Debug_IsConnected(); }));
    // The disconnect clears every breakpoint and restores the word at at8.
    EXPECT_EQ(Debug_BreakpointCount(), 0);
    std::memcpy(&w, code->bytecode->bytes + 8, 4);
    EXPECT_EQ(w, 0x01000000u);
    delete code;
}

TEST_F(DebuggerTest, BusyPortsAreTriedFiveTimes) {
    // The server from SetUp is destroyed first, so only the busy ports below are tried.
    DebugServer_Destroy();
    // Five consecutive ports held by listeners of the test.
    std::vector<int> held;
    int base = 0;
    // Ports are probed in steps of 97 from 40000 for a run of five in a row that the test can bind
    // and listen on; a run with any failure releases what it held and moves on.
    for (int candidate = 40000; candidate < 60000 && base == 0; candidate += 97) {
        for (int fd : held) close(fd);
        held.clear();
        bool all = true;
        for (int p = candidate; p < candidate + 5 && all; ++p) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(static_cast<uint16_t>(p));
            // Binding INADDR_ANY keeps the server from taking these ports on any interface.
            a.sin_addr.s_addr = htonl(INADDR_ANY);
            if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
                close(fd);
                all = false;
            } else {
                held.push_back(fd);
            }
        }
        if (all) base = candidate;
    }
    ASSERT_NE(base, 0);
    Debug_SetPort(base);
    // Every port from base to base + 4 is busy, so creation fails after five attempts.
    DebugServer_Create(false);
    EXPECT_FALSE(DbgServer());
    for (int p = base; p < base + 5; ++p)
        EXPECT_TRUE(Logged("Creating Debugger server port:" + std::to_string(p) + "\n")) << p;
    // The sixth port is never tried, and the port is left at the last one attempted, base + 4.
    EXPECT_FALSE(Logged("Creating Debugger server port:" + std::to_string(base + 5) + "\n"));
    EXPECT_EQ(Debug_GetPort(), base + 4);
    for (int fd : held) close(fd);
}

TEST_F(DebuggerTest, PingAnnouncesToTheIde) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The UDP listener binds port 0 on loopback, and getsockname then reads back the port the
    // system chose.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    // A 2-second receive timeout means recv returns instead of blocking forever if the ping never
    // comes.
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

    Debug_SetIDEAddress("127.0.0.1", ntohs(a.sin_port));
    DebuggerCreateIPSocket();
    ASSERT_GE(Debug_PingSocket(), 0);
    PingIP();
    char buf[64];
    const ssize_t n = recv(fd, buf, sizeof buf, 0);
    // Three 4-byte words and the 8-byte text make the 20-byte datagram.
    ASSERT_EQ(n, 20);
    EXPECT_EQ(std::string(buf, 20), U32s({0xDEADC0DEu, 12, 8}) + "KRS:Ping");
    EXPECT_TRUE(Logged("---sent= 20\n"));
    DebuggerDestroyIPSocket();
    // Destroying the ping socket resets its descriptor to -1.
    EXPECT_EQ(Debug_PingSocket(), -1);
    close(fd);
}

// ---------------------------------------------------------------------------
// Record writers

class DebuggerRecordTest : public NetTest {};

// Each value record is a kind word followed by a payload whose shape depends on the kind.
TEST_F(DebuggerRecordTest, ValueRecords) {
    struct Case {
        const char* what;
        ScriptValue value;
        std::string bytes;
    };
    auto real = [](double d) { return std::string(reinterpret_cast<const char*>(&d), 8); };
    ScriptValue nullString;
    nullString.setUndefined();
    // A string kind with no string block, to reach the writer's fallback text.
    nullString.kindWord = static_cast<uint32_t>(ValueKind::String);
    nullString.str = nullptr;
    ScriptValue i32;
    i32.setInt32(-2);
    ScriptValue i64;
    i64.setInt64(0x0102030405060708ll);
    ScriptValue b;
    b.setBool(true);
    ScriptValue marked = ScriptValue::Real(1.5);
    // The real kind word is 0, so after the OR the word equals the mark alone, as the expected
    // bytes show.
    marked.kindWord |= KindMark::List;
    // Strings are written as length then bytes, with the length counting the NUL: "<null>" gives
    // 7. Int32 writes 4 bytes, so -2 appears as 0xFFFFFFFE, while int64 writes 8. Bool goes out as
    // a real 1.0, and undefined is the kind word alone.
    const std::vector<Case> cases = {
        {"real", ScriptValue::Real(2.5), U32s({0}) + real(2.5)},
        {"string without a block", nullString, U32s({1, 7}) + std::string("<null>\0", 7)},
        {"int32", i32, U32s({7, 0xFFFFFFFEu})},
        {"int64", i64, U32s({10}) + U64(0x0102030405060708ull)},
        {"bool", b, U32s({13}) + real(1.0)},
        {"undefined", ScriptValue::Undefined(), U32s({5})},
        {"real with a container mark", marked, U32s({KindMark::List}) + real(1.5)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ReplyBytes r;
        Debug_WriteValue(&r.buffer, &k.value);
        EXPECT_EQ(r.Text(), k.bytes);
    }
    ScriptValue s;
    ScriptValue_MakeString(&s, "ab");
    ReplyBytes r;
    Debug_WriteValue(&r.buffer, &s);
    // A real string "ab" follows the same rule, with length 3 counting its NUL.
    EXPECT_EQ(r.Text(), U32s({1, 3}) + std::string("ab\0", 3));
    ScriptValue_Free(&s);
}

TEST_F(DebuggerRecordTest, DataStructureCountsAndPages) {
    auto* list = new CDS_List();
    for (int i = 0; i < 60; ++i) {
        ScriptValue v = ScriptValue::Real(i);
        list->Add(&v);
    }
    // The 60-element list is reached through its handle, the same way the wire commands reach it.
    const int32_t handle = DsList_Table().Insert(list);
    struct Case {
        int32_t start;
        uint32_t count;
        int values;
        double first;
    };
    // The count word tracks the number of entries sent, capped at 50: start 20 gives 60 - 20 = 40
    // values. Start 0 stops at 50, and start -1 sends nothing. Start 70 gives 60 - 70 = -10, which
    // reads as 0xFFFFFFF6, with no values.
    for (const Case& k : std::vector<Case>{{-1, 0, 0, 0}, {20, 40, 40, 20}, {0, 50, 50, 0}, {70, 0xFFFFFFF6u, 0, 0}}) {
        SCOPED_TRACE(k.start);
        ReplyBytes r;
        Debug_WriteDsList(&r.buffer, handle, k.start);
        const std::string t = r.Text();
        EXPECT_EQ(WordAt(t, 0), 60u);
        EXPECT_EQ(WordAt(t, 4), k.count);
        // Each value record is 12 bytes, a kind word and a real, after the 8-byte size and count
        // header; 40 values make 488 bytes.
        ASSERT_EQ(t.size(), 8u + 12u * static_cast<size_t>(k.values));
        if (k.values > 0) {
            double d;
            // The first real sits at 12, after the 8-byte header and the first record's kind word.
            std::memcpy(&d, t.data() + 12, 8);
            EXPECT_EQ(d, k.first);
        }
    }
    ReplyBytes missing;
    Debug_WriteDsList(&missing.buffer, handle + 5, 0);
    // A handle that names no list yields the single word 0xFFFFFFFF.
    EXPECT_EQ(missing.Text(), U32s({0xFFFFFFFFu}));

    struct GridCase {
        int32_t w, h, start;
        uint32_t columns;
    };
    // Column counts as the cases pin them: a 20-wide grid with start -1 sends all 20 columns and a
    // 21-wide one sends none; from column 3 a 21-wide grid sends one; start 4 on a 4-wide grid is
    // past the end.
    for (const GridCase& g : std::vector<GridCase>{{20, 20, -1, 20}, {21, 20, -1, 0}, {21, 20, 3, 1}, {4, 2, 4, 0}}) {
        SCOPED_TRACE(g.w * 1000 + g.start);
        const int32_t gh = DsGrid_Table().Insert(new CDS_Grid(g.w, g.h));
        ReplyBytes r;
        Debug_WriteDsGrid(&r.buffer, gh, g.start);
        const std::string t = r.Text();
        EXPECT_EQ(WordAt(t, 0), static_cast<uint32_t>(g.w));
        EXPECT_EQ(WordAt(t, 8), g.columns);
        // Each cell is a 12-byte record after a 12-byte header, so 20 columns by 20 rows make 12 +
        // 4800 bytes.
        EXPECT_EQ(t.size(), 12u + 12u * g.columns * static_cast<uint32_t>(g.h));
    }

    const int32_t buffer = Buffer_New(3000, BufferKind::Fixed, 1);
    // Each byte holds the low 8 bits of its index, so a page's first byte reveals its offset.
    for (int i = 0; i < 3000; ++i) Buffer_Get(buffer)->data[i] = static_cast<uint8_t>(i);
    struct PageCase {
        uint32_t page, offset, bytes;
    };
    // Pages are 1024 bytes: page 2 starts at 2048 and holds the last 3000 - 2048 = 952 bytes. Page
    // 5 lies past the end and is answered with that same last page.
    for (const PageCase& p : std::vector<PageCase>{{0, 0, 1024}, {2, 2048, 952}, {5, 2048, 952}}) {
        SCOPED_TRACE(p.page);
        ReplyBytes r;
        Debug_WriteBuffers(&r.buffer, buffer, p.page, nullptr);
        const std::string t = r.Text();
        EXPECT_EQ(WordAt(t, 4), 3000u);
        EXPECT_EQ(WordAt(t, 20), p.offset);
        EXPECT_EQ(WordAt(t, 24), p.bytes);
        // The data follows a 28-byte header carrying the total size at 4, the offset at 20 and the
        // byte count at 24.
        ASSERT_EQ(t.size(), 28u + p.bytes);
        EXPECT_EQ(static_cast<uint8_t>(t[28]), static_cast<uint8_t>(p.offset));
    }
    Buffer_Free(buffer);
}

TEST_F(DebuggerRecordTest, SettingDataStructureValues) {
    auto* list = new CDS_List();
    auto* stack = new CDS_Stack();
    for (int i = 0; i < 3; ++i) {
        ScriptValue v = ScriptValue::Real(i);
        list->Add(&v);
        stack->Push(&v);
    }
    const int32_t listHandle = DsList_Table().Insert(list);
    const int32_t stackHandle = DsStack_Table().Insert(stack);
    const int32_t gridHandle = DsGrid_Table().Insert(new CDS_Grid(2, 3));
    struct Case {
        const char* what;
        bool stored;
        bool (*set)(int32_t, int32_t, int32_t, const ScriptValue*);
        int32_t handle, index, second;
    };
    // The adapters give every setter one signature so the table can hold them all; the unused
    // index argument is ignored.
    auto list3 = [](int32_t h, int32_t i, int32_t, const ScriptValue* v) { return Debug_SetDsList(h, i, v); };
    auto stack3 = [](int32_t h, int32_t i, int32_t, const ScriptValue* v) { return Debug_SetDsStack(h, i, v); };
    auto grid3 = [](int32_t h, int32_t x, int32_t y, const ScriptValue* v) { return Debug_SetDsGrid(h, x, y, v); };
    auto map3 = [](int32_t h, int32_t i, int32_t, const ScriptValue* v) { return Debug_SetDsMap(h, i, v); };
    // Indices are checked against the live size: a 3-element list accepts 0 to 2. The 2-by-3 grid
    // accepts x below 2 and y below 3. Handle 0 names no map here.
    const std::vector<Case> cases = {
        {"list inside", true, list3, listHandle, 2, 0},
        {"list at its size", false, list3, listHandle, 3, 0},
        {"list below 0", false, list3, listHandle, -1, 0},
        {"list handle that names nothing", false, list3, listHandle + 9, 0, 0},
        {"stack top", true, stack3, stackHandle, 0, 0},
        {"grid inside", true, grid3, gridHandle, 1, 2},
        {"grid column outside", false, grid3, gridHandle, 2, 0},
        {"grid row outside", false, grid3, gridHandle, 0, 3},
        {"map that does not exist", false, map3, 0, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ScriptValue v = ScriptValue::Real(42);
        EXPECT_EQ(k.set(k.handle, k.index, k.second, &v), k.stored);
    }
    EXPECT_EQ(list->GetItem(2)->real, 42);
    // Index 0 of the stack setter is its top, while Items()[0] is the bottom, which kept its 0.
    EXPECT_EQ(stack->Top()->real, 42);  // index 0 is the top
    EXPECT_EQ(stack->Items()[0].real, 0);
    EXPECT_EQ(DsGrid_Table().Get(gridHandle)->Cell(1, 2)->real, 42);
}

TEST_F(DebuggerRecordTest, ArrayRowsOfAReportedArray) {
    ScriptValue array;
    array.setUndefined();
    for (int32_t row = 0; row < 12; ++row) {
        ScriptValue v = ScriptValue::Real(row);
        // One element per row, at row * kArrayRowStride, builds a 12-row array.
        ScriptValue_SetElement(&array, &v, row * kArrayRowStride);
    }
    ReplyBytes reported;
    Debug_WriteValue(&reported.buffer, &array);  // the runner reports the address
    // Only an address the writer has already reported is followed, which is why the array was
    // written first.
    const uint64_t address = reinterpret_cast<uint64_t>(array.arr);
    struct Case {
        int32_t start;
        uint32_t first, rows;
    };
    // Rows come in pages of at most 10: start 5 gives 12 - 5 = 7, start 0 gives 10. Start 20
    // answers 20 as its first row with none sent, and start -1 answers 0 rows.
    for (const Case& k : std::vector<Case>{{-1, 0, 0}, {5, 5, 7}, {0, 0, 10}, {20, 20, 0}}) {
        SCOPED_TRACE(k.start);
        ReplyBytes r;
        Debug_WriteArrays(&r.buffer, address, k.start);
        const std::string t = r.Text();
        // After the 8-byte address come the total rows at 8, the first row sent at 12 and the row
        // count at 16.
        EXPECT_EQ(WordAt(t, 8), 12u);
        EXPECT_EQ(WordAt(t, 12), k.first);
        EXPECT_EQ(WordAt(t, 16), k.rows);
        // Each row: its length 1 and one real record.
        ASSERT_EQ(t.size(), 20u + 16u * k.rows);
        if (k.rows > 0) {
            double d;
            // The first real sits at 28: the 20-byte header, the row length word and the record's
            // kind word.
            std::memcpy(&d, t.data() + 28, 8);
            EXPECT_EQ(d, static_cast<double>(k.first));
        }
    }
    ScriptValue_Free(&array);
    // Forgetting the reported addresses keeps this freed array's address from being followed by a
    // later test.
    Debug_ForgetReported();
}

TEST_F(DebuggerRecordTest, ArraysAreReadOnlyAtReportedAddresses) {
    // A fabricated address is not followed: it answers no rows.
    ReplyBytes r;
    Debug_WriteArrays(&r.buffer, 0xDEADBEEF0ull, -1);
    // The address is echoed, followed by three zero words and no rows.
    EXPECT_EQ(r.Text(), U64(0xDEADBEEF0ull) + U32s({0, 0, 0}));
}

TEST_F(DebuggerRecordTest, GlobalNamesAreSentOnceAfterAnUpload) {
    // Before any upload every slot sends its name.
    EXPECT_TRUE(Debug_NeedGlobalName(3));
    EXPECT_TRUE(Debug_NeedGlobalName(3));
    ReplyBytes upload;
    Debug_SendGameStructure(nullptr, &upload.buffer);
    // After an upload a slot answers true once and false after that.
    EXPECT_TRUE(Debug_NeedGlobalName(3));
    EXPECT_FALSE(Debug_NeedGlobalName(3));
    // Slot 100001 keeps answering true even after the upload.
    EXPECT_TRUE(Debug_NeedGlobalName(100001));
    EXPECT_TRUE(Debug_NeedGlobalName(100001));
    // A later upload re-arms them.
    Debug_SendGameStructure(nullptr, &upload.buffer);
    EXPECT_TRUE(Debug_NeedGlobalName(3));
}

// ---------------------------------------------------------------------------
// Breakpoints and the structure upload over a small code fixture

namespace {

// A code object over words of plain (operand-less) instructions.
struct CodeFixture {
    // Every fourth byte is 0x01 and the others hold the low byte of their index; size is words * 4
    // + extraBytes, which allows a length that is not a whole number of words.
    explicit CodeFixture(int32_t words, int32_t index = 0, int32_t extraBytes = 0) {
        code = new CCode(index, 1);
        code->name = "gml_Script_fixture";
        code->bytecode = new VMBuffer();
        const int32_t size = words * 4 + extraBytes;
        code->bytecode->bytes = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(size)));
        for (int32_t i = 0; i < size; ++i) code->bytecode->bytes[i] = static_cast<uint8_t>(i % 4 == 3 ? 0x01 : i);
        code->bytecode->size = size;
    }
    // The fixture owns its code object and deletes it when it goes out of scope.
    ~CodeFixture() { delete code; }
    // The absolute address of a byte in the bytecode, the form breakpoints are added and removed
    // by.
    uint64_t At(int32_t offset) const { return reinterpret_cast<uint64_t>(code->bytecode->bytes + offset); }
    uint32_t Word(int32_t offset) const {
        uint32_t w;
        std::memcpy(&w, code->bytecode->bytes + offset, 4);
        return w;
    }
    CCode* code;
};

}  // namespace

TEST_F(DebuggerRecordTest, BreakpointsPatchTheCodeAndAreLimited) {
    CodeFixture f(300);
    // The original word is saved so removal can be shown to restore it exactly.
    const uint32_t original = f.Word(8);
    EXPECT_TRUE(Breakpoint_Add(f.At(8), 0, nullptr));
    EXPECT_EQ(f.Word(8), kVMBreakpointWord);
    // A second add at the same address fails and takes no slot.
    EXPECT_FALSE(Breakpoint_Add(f.At(8), 0, nullptr));  // already set: no second slot
    EXPECT_EQ(Debug_BreakpointCount(), 1);
    // Addresses that are no instruction of live bytecode are refused.
    EXPECT_FALSE(Breakpoint_Add(f.At(9), 0, nullptr));
    EXPECT_FALSE(Breakpoint_Add(0x10, 0, nullptr));
    EXPECT_EQ(Debug_BreakpointCount(), 1);
    Breakpoint_Remove(f.At(8));
    EXPECT_EQ(f.Word(8), original);
    EXPECT_EQ(Debug_BreakpointCount(), 0);

    // 255 breakpoints at most.
    for (int32_t i = 0; i < 256; ++i) Breakpoint_Add(f.At(4 * i), 0, nullptr);
    EXPECT_EQ(Debug_BreakpointCount(), 255);
    EXPECT_EQ(f.Word(4 * 254), kVMBreakpointWord);  // the 255th was patched
    EXPECT_NE(f.Word(4 * 255), kVMBreakpointWord);
    // Clearing restores every patched word, including the first.
    Debug_ClearBreakpoints();
    EXPECT_EQ(Debug_BreakpointCount(), 0);
    EXPECT_NE(f.Word(0), kVMBreakpointWord);
}

TEST_F(DebuggerRecordTest, StructureUploadSectionsAndCounts) {
    // One word plus one extra byte gives 5 bytes of bytecode.
    CodeFixture f(1, 0, 1);  // 5 bytes of bytecode
    ReplyBytes r;
    Debug_SendGameStructure(nullptr, &r.buffer);
    const std::string t = r.Text();
    EXPECT_EQ(WordAt(t, 0), kDebugReplyMagic);
    // The second header word is the whole upload's length, which must match the bytes written.
    EXPECT_EQ(WordAt(t, 4), t.size());
    EXPECT_EQ(WordAt(t, 8), 2u);
    // Four-byte tags mark each section; the words after "_REV" are pinned here as 9 and 6.
    EXPECT_EQ(t.substr(12, 4), "_REV");
    EXPECT_EQ(WordAt(t, 16), 9u);
    EXPECT_EQ(WordAt(t, 20), 6u);
    EXPECT_EQ(t.substr(24, 4), "EDOC");
    EXPECT_EQ(WordAt(t, 28), 1u);  // one code object
    EXPECT_EQ(WordAt(t, 32), 0u);  // its index
    const std::string name = "gml_Script_fixture";
    // Name lengths count the terminating NUL, as in the value records.
    EXPECT_EQ(WordAt(t, 36), name.size() + 1);
    const size_t sizeAt = 40 + name.size() + 1;
    EXPECT_EQ(WordAt(t, sizeAt), 5u);
    EXPECT_EQ(t.substr(sizeAt + 4, 5), std::string(reinterpret_cast<const char*>(f.code->bytecode->bytes), 5));
    // The 5 bytecode bytes are padded with 3 zeros so the next section starts on a 4-byte
    // boundary.
    EXPECT_EQ(t.substr(sizeAt + 9, 3), std::string(3, '\0'));
    EXPECT_EQ(t.substr(sizeAt + 12, 4), "_JBO");
    EXPECT_EQ(WordAt(t, sizeAt + 16), 0u);  // no objects without the host
    // The rooms and timelines of a game without any: the tag and a zero count.
    EXPECT_EQ(t.substr(t.size() - 16), std::string("DOCC") + U32s({0}) + "NLMT" + U32s({0}));
    EXPECT_TRUE(Logged("1 code buffers added ("));
    // The logged packet size must equal the bytes actually written.
    EXPECT_TRUE(Logged("Debug_SendGameStructure: packet size " + std::to_string(t.size()) + "\n"));
}

}  // namespace debugger_debugger_test
