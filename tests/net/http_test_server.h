// A tiny HTTP/1.1 server for the HTTP tests: it listens on 127.0.0.1 at an
// ephemeral port, serves one request per connection on its own thread, and
// answers each with the raw response its handler builds. Every socket
// operation gives up after the hang guard (tests/hang_guard.h), so a broken
// client never hangs a test, and a client slowed by a busy machine is still
// waited for.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/hang_guard.h"

namespace net_test {

// One request as the server parsed it, stored for tests to inspect after the response is sent.
struct HttpRequestSeen {
    std::string method;
    std::string path;
    std::string headers;  // the header lines as received, "\r\n" after each
    std::string body;

    // The value of a header (exact name), or "<none>".
    std::string Header(const std::string& name) const {
        // Walks the header block line by line and returns the rest of the first line that starts
        // with the name plus ": "; matching is case-sensitive. For headers "A: 1\r\nB: 2\r\n" and
        // name "B" it returns "2".
        const std::string key = name + ": ";
        size_t at = 0;
        while (at < headers.size()) {
            const size_t end = headers.find("\r\n", at);
            const std::string line = headers.substr(at, end - at);
            if (line.compare(0, key.size(), key) == 0) return line.substr(key.size());
            // A last line without "\r\n" is still checked before the loop ends.
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return "<none>";
    }
};

// A whole response with a Content-Length and "Connection: close".
inline std::string HttpResponse(int status, const std::string& body, const std::string& extraHeaders = "") {
    // The reason phrase is always "Whatever"; extraHeaders must end each of its lines with "\r\n",
    // because the blank line added after them closes the header block.
    return "HTTP/1.1 " + std::to_string(status) + " Whatever\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

class HttpTestServer {
public:
    using Handler = std::function<std::string(const HttpRequestSeen&)>;

    explicit HttpTestServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, read back with getsockname below.
        address.sin_port = 0;
        if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 16) != 0) {
            // On any failure the constructor returns with port_ still 0 and no thread, which tests
            // detect through Port().
            return;
        }
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // The thread starts last, after the listener and port_ are ready.
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpTestServer() {
        // Serve checks stop_ at least every 50 ms, so the join returns soon; the listener is
        // closed only once the thread has exited.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy under the lock, because the serving thread may be appending at the same time.
    std::vector<HttpRequestSeen> Requests() {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            // A 50 ms poll instead of a blocking accept lets the loop notice stop_.
            if (poll(&p, 1, 50) <= 0) continue;
            const int client = accept(listener_, nullptr, nullptr);
            if (client < 0) continue;
            // Receive and send time-outs set to the hang guard in whole seconds bound every recv
            // and send on this client.
            const auto guard = std::chrono::duration_cast<std::chrono::seconds>(test_support::HangGuard());
            timeval timeout{static_cast<time_t>(guard.count()), 0};
            setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
            HttpRequestSeen request;
            if (Read(client, &request)) {
                {
                    // The request is stored before the handler runs, so it stays recorded even if
                    // the handler or the send fails.
                    std::lock_guard<std::mutex> lock(mutex_);
                    requests_.push_back(request);
                }
                const std::string response = handler_(request);
                size_t sent = 0;
                while (sent < response.size()) {
                    // MSG_NOSIGNAL keeps a client that has hung up from raising SIGPIPE; a failed
                    // or zero-byte send abandons the rest of the response.
                    const ssize_t n = send(client, response.data() + sent, response.size() - sent, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    sent += static_cast<size_t>(n);
                }
            }
            // Shutting down the write side before close tells the client the response is complete.
            shutdown(client, SHUT_WR);
            close(client);
        }
    }

    // Reads until the blank line that ends the headers, then splits the request line at its first
    // two spaces into method and path. Returns false if the client closes or times out first.
    static bool Read(int client, HttpRequestSeen* out) {
        std::string data;
        char chunk[4096];
        size_t headerEnd;
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            data.append(chunk, static_cast<size_t>(n));
        }
        const size_t lineEnd = data.find("\r\n");
        const std::string line = data.substr(0, lineEnd);
        const size_t space1 = line.find(' ');
        const size_t space2 = line.find(' ', space1 + 1);
        out->method = line.substr(0, space1);
        out->path = line.substr(space1 + 1, space2 - space1 - 1);
        // The header block keeps its last "\r\n": for "GET / HTTP/1.1\r\nHost: x\r\n\r\n", lineEnd
        // is 14 and headerEnd is 23, giving substr(16, 9) = "Host: x\r\n"; with no headers it is
        // empty.
        out->headers = data.substr(lineEnd + 2, headerEnd + 2 - (lineEnd + 2));
        // libcurl may wait for a go-ahead before it sends a body.
        if (out->Header("Expect") == "100-continue") {
            const char go[] = "HTTP/1.1 100 Continue\r\n\r\n";
            // The interim 100 response is sent before reading the body, so a client that asks for
            // it does not stall.
            send(client, go, sizeof go - 1, MSG_NOSIGNAL);
        }
        const std::string length = out->Header("Content-Length");
        const long parsed = length == "<none>" ? 0 : std::strtol(length.c_str(), nullptr, 10);
        // A missing, negative or non-numeric Content-Length means no body is waited for, since
        // strtol gives 0 for text that is not a number.
        const size_t want = parsed > 0 ? static_cast<size_t>(parsed) : 0;
        // Bytes that arrived with the headers start the body; the loop reads more until the
        // declared length is reached.
        out->body = data.substr(headerEnd + 4);
        while (out->body.size() < want) {
            const ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            out->body.append(chunk, static_cast<size_t>(n));
        }
        return true;
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test thread while Serve reads it on its own
    // thread.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards requests_ between the serving thread and Requests().
    std::mutex mutex_;
    std::vector<HttpRequestSeen> requests_;
};

}  // namespace net_test
