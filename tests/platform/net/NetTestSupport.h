// Helpers of the network tests: a loopback HTTP server on 127.0.0.1 with a
// port of its own, a gate that holds a handler until the test lets it go,
// bounded waits that run the main run loop.
#pragma once

#include "platform/dispatch/DispatchClock.h"
#include "platform/dispatch/NSRunLoop.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nettest {

// Bound of every wait: a correct run takes milliseconds, a busy machine
// may take many seconds; only a hang reaches it.
inline constexpr double kWaitBound = 120.0;

// Runs the main run loop until done() holds or the bound passes; true when it holds.
inline bool runMainLoopUntil(const std::function<bool()>& done, double bound = kWaitBound) {
    const double deadline = DispatchClock::now() + bound;
    while (!done()) {
        const double now = DispatchClock::now();
        if (now >= deadline) return false;
        NSRunLoop::mainRunLoop()->runUntilDate(std::min(deadline, now + 0.005));
    }
    return true;
}

// Runs the main run loop until everything already queued on it has run.
inline void drainMainQueue() {
    for (int pass = 0; pass < 3; ++pass) NSRunLoop::mainRunLoop()->runOnce();
}

// Holds handlers (on server threads) until opened; waits are bounded so a
// failing test cannot hang the server.
class Gate {
public:
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool wait() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(kWaitBound), [&] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

class LoopbackServer {
public:
    explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
        routes(server_);
        // One request per connection: no idle keep-alive holds up stop().
        server_.set_keep_alive_max_count(1);
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] {
            server_.listen_after_bind();
            listened_.set_value();
        });
    }
    // A stop() that comes before the thread has begun to listen is lost (on
    // a busy machine the thread may not have run yet): stop again until the
    // listening loop has ended.
    ~LoopbackServer() {
        const auto ended = listened_.get_future();
        do server_.stop();
        while (ended.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready);
        thread_.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    httplib::Server server_;
    int port_ = 0;
    std::promise<void> listened_;
    std::thread thread_;
};

// A server that answers every connection with the same bytes, whatever was
// asked: for replies no well-behaved server library would send (a whole
// file to a Range request). Keeps the head of each request it read.
class FixedReplyServer {
public:
    explicit FixedReplyServer(std::string reply) : reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Shut down (which wakes or refuses accept) and closed only after the
    // thread has ended: a number closed earlier could be reused by another
    // socket before the thread first calls accept on it.
    ~FixedReplyServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<std::string> heads() {
        std::lock_guard lock(mutex_);
        return heads_;
    }

private:
    void serve() {
        for (;;) {
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) return;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            {
                std::lock_guard lock(mutex_);
                heads_.push_back(head);
            }
            std::size_t sent = 0;
            while (sent < reply_.size()) {
                const ssize_t n = ::send(connection, reply_.data() + sent, reply_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::close(connection);
        }
    }

    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> heads_;
};

// A port on 127.0.0.1 where nothing listens: bound for the whole run and
// never listened on, so connections are refused and no other program can
// take the port meanwhile (a port let go may be reused at once).
inline int closedPort() {
    static const int port = [] {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return -1;
        return int(ntohs(address.sin_port));
    }();
    return port;
}

inline bool onMainThread() { return NSRunLoop::currentRunLoop() != nullptr; }

// The shared temporary folders and whole-file helpers, here too.
using ::readFile;
using ::TemporaryFolder;
using ::writeFile;

// Bytes that show a misplaced or repeated range: every position differs.
inline std::string patternedBytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

}  // namespace nettest
