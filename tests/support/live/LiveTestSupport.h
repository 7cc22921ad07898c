// What the proxy's tests share: settings pointing at the stand-ins, a bounded
// wait for a condition that no event announces (threads ending, a pool
// worker going idle), and a small GET through the proxy.
#pragma once

#include "live/LiveSettings.h"
#include "tools/live-standins/LoopbackListener.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

inline constexpr char kStandInTrackerKey[] = "0123456789abcdef0123456789abcdeffedcba9876543210fedcba9876543210";
inline constexpr char kStandInCustomerCode[] = "testcode";

// Settings for a service that talks to the given stand-ins; its server binds
// port 0, so the system hands it a port it then keeps: parallel tests never
// meet.
LiveSettings standInSettings(const std::string& trackerEndpoint, const std::string& indexEndpoint);

// A loopback port bound and kept, never listened on: connecting to it is
// refused, and nothing else can take it while this lives.
class ClosedLoopbackPort
{
public:
    ClosedLoopbackPort();
    ~ClosedLoopbackPort();
    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;
    uint16_t port() const { return port_; }

private:
    int socket_ = -1;
    uint16_t port_ = 0;
};

// A port that was free a moment ago, for programs that must be told a port
// to bind (the benchmark's nginx); tests bind 0 instead.
uint16_t freeLoopbackPort();

// Checks condition every few milliseconds until it holds or limit passes.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);

struct LocalAnswer
{
    bool answered = false;
    std::string status; // "200"
    std::string contentType;
    std::string headerText; // the status line and fields as sent
    std::string body;
};
// Sends raw bytes to the local server at port and reads until it closes
// (or 10 s pass): the whole answer as text, empty when none came.
std::string exchangeLocal(uint16_t port, const std::string& raw);

// Parses an answer as fetchLocal does.
LocalAnswer parseLocalAnswer(const std::string& text);

// GET url with the given Host field (empty: the URL's own authority) and
// the whole answer read until the server closes.
LocalAnswer fetchLocal(const std::string& url, const std::string& host = "");

// An upstream that trickles: a loopback server that reads one request and
// answers with `answer`, its first `atOnce` bytes at once and every further
// byte `gap` after the one before; it stops once the client has gone.
class TricklingServer
{
public:
    TricklingServer(std::string answer, size_t atOnce, std::chrono::milliseconds gap);
    std::string url(const std::string& path) const;

private:
    void serve(int socket) const;

    std::string answer_;
    size_t atOnce_;
    std::chrono::milliseconds gap_;
    LoopbackListener listener_; // last: its threads use the members above
};
