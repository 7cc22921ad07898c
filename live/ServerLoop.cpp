#include "live/ServerLoop.h"

#include "live/AnswerSink.h"
#include "live/EventLoop.h"
#include "live/HttpHeader.h"
#include "live/LiveClock.h"
#include "live/LiveLog.h"
#include "live/LiveService.h"
#include "live/LiveThreadPool.h"
#include "live/LiveTimers.h"
#include "live/LiveWorkQueue.h"
#include "live/RelayAnswer.h"
#include "live/SegmentCache.h"
#include "live/Sockets.h"
#include "live/UrlHelpers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string_view>
#include <sys/epoll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kRequestHeaderLimit = 4096;
constexpr uint64_t kListenTag = 0;
constexpr int kSweepMs = 100;
constexpr int kAcceptsPerWake = 4;
// While accept has no descriptor to give (or the cap is reached and no
// idle connection can make room), the listening socket leaves this loop's
// wait set: it would otherwise stay readable and spin the loop. It comes
// back when this loop closes a connection, or after this long.
constexpr auto kAcceptPause = std::chrono::milliseconds(100);
// A segment goes out typed as what it is, a transport stream; typed as a
// playlist, a player could take it for one.
constexpr char kCacheHitType[] = "video/MP2T";

// Where workers tell the loop that a connection has
// something new. Outlives the loop while they hold it; posts after the
// loop ended are dropped.
struct LoopChannel {
    explicit LoopChannel(EventLoop& loop) : loop(loop) {}
    void post(uint64_t id) {
        std::lock_guard lock(mutex);
        if (!alive) return;
        ready.push_back(id);
        loop.wake();
    }
    std::vector<uint64_t> takeReady() {
        std::lock_guard lock(mutex);
        return std::exchange(ready, {});
    }
    void close() {
        std::lock_guard lock(mutex);
        alive = false;
    }
    EventLoop& loop;
    std::mutex mutex;
    std::vector<uint64_t> ready;
    bool alive = true;
};

struct Connection {
    enum class Phase { Reading, Relaying, Sending };
    uint64_t id = 0;
    int fd = -1;
    Phase phase = Phase::Reading;
    std::string request;
    Clock::time_point started;
    Clock::time_point deadline;
    std::string url;
    bool head = false;
    // What goes out: queued pieces first, then the cache entry's bytes.
    std::deque<std::string> out;
    size_t outOffset = 0;
    CacheEntry* entry = nullptr;
    size_t entryOffset = 0;
    std::shared_ptr<AnswerSink> sink;
    bool sinkFinished = false;
    bool writing = false;  // EPOLLOUT registered
};

void discardPendingSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const timespec now{0, 0};
    sigtimedwait(&pipe, nullptr, &now);
}

std::string cacheHitHeader(uint32_t length) {
    return httpStatusLine("200") +
           "Connection:close\r\nCache-Control:no-cache\r\nAccept-Ranges:none\r\nContent-Type:" + kCacheHitType +
           "\r\nContent-Length:" + std::to_string(length) + "\r\n\r\n";
}

class ServerLoop {
public:
    ServerLoop(LiveService& service, int listenSocket, uint16_t port, ConnectionBudget& budget)
        : service_(service), listen_(listenSocket), port_(port), budget_(budget),
          channel_(std::make_shared<LoopChannel>(loop_)) {}

    // stopAccepting is called once the generation has changed and this loop
    // no longer accepts; the loop then ends when its connections are done.
    void run(const std::atomic<uint64_t>& generation, uint64_t started, const std::function<void()>& stopAccepting) {
        // sendfile has no MSG_NOSIGNAL: a player gone mid-answer must not
        // raise SIGPIPE on this thread (a blocked one is discarded below).
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        // One loop woken per new connection, not all of them.
        listening_ = loop_.add(listen_, EPOLLIN | EPOLLEXCLUSIVE, kListenTag);
        while (accepting_ || !connections_.empty()) {
            if (accepting_ && generation.load() != started) {
                // No new players; those being answered are answered to the end.
                listen(false);
                accepting_ = false;
                stopAccepting();
            }
            if (accepting_ && !listening_ && Clock::now() >= resumeAt_) listen(true);
            loop_.wait(kSweepMs, [&](uint64_t tag, uint32_t events) {
                if (tag == kListenTag) {
                    if (accepting_) acceptSome();
                    return;
                }
                onReady(tag, events);
            });
            for (uint64_t id : channel_->takeReady()) onPosted(id);
            if (accepting_) makeRoomForAnotherLoop();
            sweep();
        }
        channel_->close();
    }

private:
    Connection* find(uint64_t id) {
        auto it = connections_.find(id);
        return it == connections_.end() ? nullptr : it->second.get();
    }

    LiveTimers timers() const { return service_.timers(); }

    void listen(bool on) {
        if (on == listening_) return;
        if (on) listening_ = loop_.add(listen_, EPOLLIN | EPOLLEXCLUSIVE, kListenTag);
        else loop_.remove(listen_);
        if (!on) listening_ = false;
    }

    // Accepting is paused until a descriptor frees here or the pause ends.
    void pauseAccepting() {
        listen(false);
        resumeAt_ = Clock::now() + kAcceptPause;
    }

    // Room for one more player at the cap or without descriptors: the
    // connection that has waited longest for its request to arrive is
    // closed. Players whose requests arrived are never shed, nor those whose
    // request is in the socket while this loop, busy with a burst of
    // connections, has not read it yet: it is read first, and the next
    // oldest is looked at.
    bool shedOldestUnread() {
        while (Connection* oldest = oldestUnread()) {
            if (!hasUnreadInput(oldest->fd)) {
                liveDebugLog("[shed idle connection]\n");
                closeConnection(*oldest);
                return true;
            }
            const uint64_t id = oldest->id;
            readRequest(*oldest);
            // Closed (the player left, or its short answer went out): room.
            if (!find(id)) return true;
        }
        return false;
    }

    Connection* oldestUnread() {
        Connection* oldest = nullptr;
        for (auto& [id, connection] : connections_)
            if (connection->phase == Connection::Phase::Reading && (!oldest || connection->started < oldest->started))
                oldest = connection.get();
        return oldest;
    }

    // Bytes or the player's close wait in the socket. A partial request
    // read leaves nothing waiting, so the loop above always ends.
    static bool hasUnreadInput(int fd) {
        char byte;
        const ssize_t got = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return got >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }

    bool hasUnread() const {
        for (const auto& [id, connection] : connections_)
            if (connection->phase == Connection::Phase::Reading) return true;
        return false;
    }

    // Another loop was woken for a player at the cap but had nothing to
    // shed: this loop accepts it if it can make room (within one sweep of
    // the ask, as every loop wakes at least that often). A player another
    // loop took meanwhile leaves accept with nothing to give.
    void makeRoomForAnotherLoop() {
        // One loop takes each ask: two loops shedding for one kept player
        // would close an idle connection too many.
        if (!budget_.roomWanted.load(std::memory_order_relaxed) || !hasUnread() || !budget_.roomWanted.exchange(false))
            return;
        // Players kept past the cap by loops with nothing to shed: one of
        // this loop's idle connections goes for each, while still past it.
        for (int owed = budget_.keptPastCap.exchange(0); owed > 0; --owed) {
            if (budget_.open.load() <= budget_.cap) break;
            if (!shedOldestUnread()) {
                budget_.keptPastCap += owed;
                budget_.roomWanted.store(true);
                break;
            }
        }
        acceptSome();
    }

    // A loop at the cap with nothing of its own to shed asks the others.
    void askAnotherLoopForRoom() {
        budget_.roomWanted.store(true);
        pauseAccepting();
    }

    // A few at a time: the rest wake another loop, so a burst of players is
    // spread over all of them.
    void acceptSome() {
        for (int accepted = 0; accepted < kAcceptsPerWake; ++accepted) {
            // At the cap with nothing of its own to shed, this loop leaves
            // the player queued for a loop that can make room.
            if (budget_.open.load() >= budget_.cap && !hasUnread()) return askAnotherLoopForRoom();
            const int client = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (client < 0) {
                if (errno == EINTR) continue;
                if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                    // The player stays queued; freeing a descriptor lets it in.
                    if (shedOldestUnread()) continue;
                    return askAnotherLoopForRoom();
                }
                if (errno != EAGAIN && errno != EWOULDBLOCK) liveDebugLog("http server accept failed.\n");
                return;
            }
            auto connection = std::make_unique<Connection>();
            connection->id = ++lastId_;
            connection->fd = client;
            connection->started = Clock::now();
            connection->deadline = connection->started + timers().headerRead;
            // Over the cap (loops accept at the same time): this loop's
            // oldest unread connection makes room. A loop with none keeps the
            // player all the same, rather than closing a connection that may
            // carry a request, and another loop sheds one: each loop passes
            // the cap by one at most, well within the descriptor reserve.
            const bool keptPastCap = ++budget_.open > budget_.cap && !shedOldestUnread();
            if (!loop_.add(client, EPOLLIN, connection->id)) {
                --budget_.open;
                ::close(client);
                continue;
            }
            Connection& added = *connection;
            connections_.emplace(added.id, std::move(connection));
            readRequest(added);  // the request has usually arrived with the connection
            if (keptPastCap) {
                ++budget_.keptPastCap;
                return askAnotherLoopForRoom();
            }
        }
    }

    void onReady(uint64_t id, uint32_t events) {
        Connection* connection = find(id);
        if (!connection) return;
        if (connection->phase == Connection::Phase::Reading && (events & (EPOLLIN | EPOLLHUP | EPOLLERR))) {
            readRequest(*connection);
            return;
        }
        if (events & (EPOLLHUP | EPOLLERR)) {
            closeConnection(*connection);
            return;
        }
        if (events & EPOLLOUT) writeSome(*connection);
    }

    void readRequest(Connection& connection) {
        char piece[1024];
        for (;;) {
            const size_t room = kRequestHeaderLimit - connection.request.size();
            const ssize_t got = ::recv(connection.fd, piece, std::min(sizeof piece, room), 0);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return failRead(connection);
            connection.request.append(piece, static_cast<size_t>(got));
            if (auto end = findRequestHeaderEnd(connection.request.data(), connection.request.size())) {
                HttpHeaderMap request;
                parseHttpHeader(request, connection.request.data(), end->textEnd);
                return dispatch(connection, request);
            }
            if (connection.request.size() >= kRequestHeaderLimit) return failRead(connection);
        }
    }

    void failRead(Connection& connection) {
        liveMessage("读取client request header failed.\n");
        closeConnection(connection);
    }

    // "METHOD PATH HTTP/x": three words, nothing else on the line.
    static bool requestLineWellFormed(const std::string& text) {
        std::string_view line(text.data(), std::min(text.size(), text.find('\n')));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t first = line.find(' ');
        const size_t last = line.rfind(' ');
        return first != std::string_view::npos && last > first + 1 && line.find(' ', first + 1) == last &&
               line.substr(last + 1, 5) == "HTTP/";
    }

    void dispatch(Connection& connection, HttpHeaderMap& request) {
        const auto path = normaliseRequestPath(request["httpPath"]);
        if (!path || !requestLineWellFormed(connection.request)) return answerShort(connection, "400", "bad request\n");
        connection.url = "http:" + std::string(path->front() == '/' ? "/" : "") + *path;
        connection.head = request["httpMethod"] == "HEAD";
        liveDebugLog("[request url %u] %s\n", static_cast<unsigned>(liveNowMs()),
                     lastPathComponent(connection.url).c_str());
        const auto host = headerValueIgnoringCase(request, "Host");
        if (!host || *host != "127.0.0.1:" + std::to_string(port_) || !service_.sourceAdmitted(connection.url))
            return answerShort(connection, "403", "");
        const bool playlist = connection.url.find(".m3u8") != std::string::npos;
        if (!playlist && connection.url.find(".ts") == std::string::npos) return closeConnection(connection);
        if (playlist) {
            std::lock_guard lock(service_.statsMutex);
            service_.currentM3u8Url = connection.url;
            return relay(connection);
        }
        lookUp(connection);
    }

    // A Ready entry is sent from memory; anything else is relayed from the
    // CDN at once (a pre-fetch still running for it is aborted).
    void lookUp(Connection& connection) {
        if (CacheEntry* entry = service_.sources().cache().acquire(connection.url))
            return sendCacheHit(connection, *entry);
        relay(connection);
    }

    void sendCacheHit(Connection& connection, CacheEntry& entry) {
        liveDebugLog("[cache hit] %s.\n", lastPathComponent(connection.url).c_str());
        connection.entry = &entry;
        connection.entryOffset = connection.head ? entry.data.size() : 0;
        startSending(connection, cacheHitHeader(entry.length()));
    }

    void answerShort(Connection& connection, const char* code, const char* text) {
        std::string answer = plainTextAnswer(code, text);
        if (connection.head) answer.resize(answer.find("\r\n\r\n") + 4);
        startSending(connection, std::move(answer));
    }

    void startSending(Connection& connection, std::string first) {
        connection.phase = Connection::Phase::Sending;
        connection.out.push_back(std::move(first));
        connection.deadline = Clock::now() + timers().sendIdle;
        // Most answers fit the socket's buffer: writability is asked for
        // only when a send would block.
        writeSome(connection);
    }

    void relay(Connection& connection) {
        if (connection.url.find(".m3u8") == std::string::npos)
            liveDebugLog("[cache miss] %s.\n", lastPathComponent(connection.url).c_str());
        const auto channel = channel_;
        const uint64_t id = connection.id;
        connection.sink = std::make_shared<AnswerSink>([channel, id] { channel->post(id); });
        connection.phase = Connection::Phase::Relaying;
        // The worker's own time limits end a stalled upstream with a 504;
        // the exchange limit is the backstop.
        connection.deadline = connection.started + timers().wholeExchange;
        loop_.modify(connection.fd, 0, connection.id);
        RelayRequest job{&service_, connection.url, connection.head, connection.sink};
        if (!service_.relayQueue().post(service_.pool(), [job] { relayAnswer(job); })) {
            connection.sink.reset();
            answerShort(connection, "503", "too many requests\n");
        }
    }

    void onPosted(uint64_t id) {
        Connection* connection = find(id);
        if (!connection) return;
        if (!connection->sink) return;
        if (connection->phase == Connection::Phase::Relaying) connection->phase = Connection::Phase::Sending;
        pullFromSink(*connection);
        writeSome(*connection);
    }

    void pullFromSink(Connection& connection) {
        if (!connection.sink || !connection.out.empty()) return;
        connection.sinkFinished = connection.sink->take(connection.out);
        if (!connection.out.empty()) connection.deadline = Clock::now() + timers().sendIdle;
    }

    void wantWrite(Connection& connection, bool on) {
        if (connection.writing == on) return;
        connection.writing = on;
        loop_.modify(connection.fd, on ? static_cast<uint32_t>(EPOLLOUT) : 0u, connection.id);
    }

    void writeSome(Connection& connection) {
        if (connection.phase != Connection::Phase::Sending) return;
        for (;;) {
            const char* bytes = nullptr;
            size_t length = 0;
            if (!connection.out.empty()) {
                bytes = connection.out.front().data() + connection.outOffset;
                length = connection.out.front().size() - connection.outOffset;
            } else if (connection.entry && connection.entryOffset < connection.entry->data.size()) {
                bytes = reinterpret_cast<const char*>(connection.entry->data.data()) + connection.entryOffset;
                length = connection.entry->data.size() - connection.entryOffset;
            } else if (connection.sink && !connection.sinkFinished) {
                pullFromSink(connection);
                if (connection.out.empty() && !connection.sinkFinished) {
                    wantWrite(connection, false);  // the worker posts when more comes
                    return;
                }
                continue;
            } else {
                return complete(connection);
            }
            const bool fromFile = connection.out.empty() && connection.entry && connection.entry->memoryFile >= 0;
            off_t offset = static_cast<off_t>(connection.entryOffset);
            const ssize_t sent = fromFile ? ::sendfile(connection.fd, connection.entry->memoryFile, &offset, length)
                                          : sendNoSignal(connection.fd, bytes, length);
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                wantWrite(connection, true);
                return;
            }
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) {
                if (fromFile && errno == EPIPE) discardPendingSigpipe();
                liveDebugLog("Error: socket send faild. file=%s function=%s line=%d\n", "HttpServer", __func__,
                             __LINE__);
                return closeConnection(connection);
            }
            connection.deadline = Clock::now() + timers().sendIdle;
            if (!connection.out.empty()) {
                connection.outOffset += static_cast<size_t>(sent);
                if (connection.outOffset == connection.out.front().size()) {
                    connection.out.pop_front();
                    connection.outOffset = 0;
                }
            } else {
                connection.entryOffset += static_cast<size_t>(sent);
            }
        }
    }

    // The whole answer went out.
    void complete(Connection& connection) {
        if (connection.entry) {
            std::lock_guard lock(service_.statsMutex);
            ++service_.totals.totalCacheHits;
            if (connection.entry->fromCdn) ++service_.totals.totalCacheHitsFromCdn;
            else ++service_.totals.totalCacheHitsFromPeer;
            service_.copyCacheTotalsLocked();
        }
        closeConnection(connection);
    }

    void closeConnection(Connection& connection) {
        loop_.remove(connection.fd);
        ::close(connection.fd);
        --budget_.open;
        // A descriptor is free again: a paused accept may have it.
        if (accepting_ && !listening_) listen(true);
        if (connection.entry) connection.entry->release();
        if (connection.sink) connection.sink->cancel();
        connections_.erase(connection.id);
    }

    void sweep() {
        const auto now = Clock::now();
        if (now - lastSweep_ < std::chrono::milliseconds(kSweepMs)) return;
        lastSweep_ = now;
        const auto exchangeLimit = timers().wholeExchange;
        std::vector<uint64_t> late;
        for (auto& [id, connection] : connections_)
            if (now >= connection->deadline || now - connection->started >= exchangeLimit) late.push_back(id);
        for (uint64_t id : late) {
            Connection* connection = find(id);
            if (connection->phase == Connection::Phase::Reading) {
                failRead(*connection);
            } else {
                closeConnection(*connection);
            }
        }
    }

    LiveService& service_;
    int listen_;
    uint16_t port_;
    ConnectionBudget& budget_;
    bool accepting_ = true;
    bool listening_ = false;
    Clock::time_point resumeAt_;
    EventLoop loop_;
    std::shared_ptr<LoopChannel> channel_;
    std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
    uint64_t lastId_ = 0;
    Clock::time_point lastSweep_;
};

}  // namespace

void runServerLoop(LiveService& service, int listenSocket, uint16_t port, ConnectionBudget& budget,
                   const std::atomic<uint64_t>& generation, uint64_t started,
                   const std::function<void()>& stopAccepting) {
    ServerLoop loop(service, listenSocket, port, budget);
    loop.run(generation, started, stopAccepting);
}
