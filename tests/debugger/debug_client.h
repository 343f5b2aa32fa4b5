// A remote debugger as the IDE would be: a plain TCP client over loopback
// that logs in, sends requests {0xBE11C0DE, 44, total length, command} and
// reads replies by their length word. Its reads either serve the game's side
// themselves (Debug_Tick, when the game would be running its frames) or only
// wait (when another thread serves the debugger). Replies are parsed with
// DebugReplyReader.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/foundation/timing.h"
#include "engine/debugger/debugger.h"
#include "engine/debugger/server/debugger_commands.h"
#include "engine/debugger/server/debugger_records.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/net/network.h"
#include "tests/hang_guard.h"

namespace debug_client {

inline std::string Words(std::initializer_list<uint32_t> words) {
    std::string out;
    for (uint32_t w : words) out.append(reinterpret_cast<const char*>(&w), 4);
    return out;
}
inline std::string Word64(uint64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }
inline std::string Real(double d) { return std::string(reinterpret_cast<const char*>(&d), 8); }
// A length-prefixed string: u32 count (the zero included), the text, its zero.
inline std::string Text(const std::string& s) {
    return Words({static_cast<uint32_t>(s.size() + 1)}) + s + std::string(1, '\0');
}
inline std::string Request(uint32_t command, const std::string& body) {
    return Words({kDebugReplyMagic, 44, static_cast<uint32_t>(16 + body.size()), command}) + body;
}

class DebugClient {
public:
    // serve: reads run Debug_Tick while they wait.
    DebugClient(int32_t port, bool serve) : serve_(serve) {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        fcntl(fd_, F_SETFL, O_NONBLOCK);
    }
    ~DebugClient() { Close(); }
    DebugClient(const DebugClient&) = delete;
    DebugClient& operator=(const DebugClient&) = delete;

    void Close() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    bool connected() const { return connected_; }
    void SetServe(bool serve) { serve_ = serve; }

    bool Send(const std::string& bytes) {
        return fd_ >= 0 && send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // Exactly n bytes, or empty after the time limit (by default the hang
    // guard: a reply is waited for however slowly the machine runs).
    std::string Read(size_t n, int64_t limitMs = test_support::HangGuardMilliseconds()) {
        std::string out;
        const int64_t start = Timing_Time();
        while (out.size() < n && Timing_Time() - start < limitMs * 1000) {
            if (serve_) Debug_Tick();
            char buf[65536];
            const size_t want = n - out.size() < sizeof buf ? n - out.size() : sizeof buf;
            const ssize_t got = fd_ >= 0 ? recv(fd_, buf, want, 0) : -1;
            if (got > 0) {
                out.append(buf, static_cast<size_t>(got));
            } else {
                Timing_Sleep(300);
            }
        }
        return out.size() == n ? out : std::string();
    }
    // One reply: its first two words, then the rest its length word gives.
    std::string Reply(int64_t limitMs = test_support::HangGuardMilliseconds()) {
        std::string head = Read(8, limitMs);
        if (head.size() != 8) return {};
        uint32_t length;
        std::memcpy(&length, head.data() + 4, 4);
        if (length <= 8) return head;
        return head + Read(length - 8, limitMs);
    }
    std::string Exchange(uint32_t command, const std::string& body) {
        if (!Send(Request(command, body))) return {};
        return Reply();
    }
    // Greeting, login and login reply.
    bool LogIn() {
        if (Read(18) != std::string("QX:Harbor-Beckons\0", 18)) return false;
        if (!Send(Words({0x5A17C3E9u, 0x3F61A2D4u, 16, 0}))) return false;
        return Read(12) == Words({0x71C9E58Bu, 0x4B2E6D17u, 12});
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    bool serve_;
};

// Reads a reply front to back; a read past the end gives 0 and clears ok.
struct DebugReplyReader {
    explicit DebugReplyReader(const std::string& bytes, size_t start = 0) : s(bytes), pos(start) {}
    bool Take(void* out, size_t n) {
        if (!ok || pos + n > s.size()) {
            ok = false;
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, s.data() + pos, n);
        pos += n;
        return true;
    }
    uint32_t U32() {
        uint32_t v;
        Take(&v, 4);
        return v;
    }
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() {
        uint64_t v;
        Take(&v, 8);
        return v;
    }
    float F32() {
        float v;
        Take(&v, 4);
        return v;
    }
    double F64() {
        double v;
        Take(&v, 8);
        return v;
    }
    // A length-prefixed string, without its zero.
    std::string Str() {
        const uint32_t n = U32();
        if (!ok || n == 0 || pos + n > s.size()) {
            ok = false;
            return {};
        }
        std::string t = s.substr(pos, n - 1);
        pos += n;
        return t;
    }
    std::string Bytes(size_t n) {
        if (!ok || pos + n > s.size()) {
            ok = false;
            return {};
        }
        std::string t = s.substr(pos, n);
        pos += n;
        return t;
    }
    // A four-character section tag as it reads (its bytes reversed on the wire).
    std::string Tag() {
        std::string t = Bytes(4);
        return std::string(t.rbegin(), t.rend());
    }
    bool AtEnd() const { return ok && pos == s.size(); }

    const std::string& s;
    size_t pos;
    bool ok = true;
};

}  // namespace debug_client
