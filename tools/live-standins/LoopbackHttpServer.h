// A small HTTP server on 127.0.0.1 port 0 for the proxy's stand-ins: every
// connection gets its own thread, reads one request and answers with the
// raw bytes the handler returns (status line, fields and body exactly as
// written, so tests can send chunked coding, redirects or odd framing),
// then closes.
#pragma once

#include "tools/live-standins/LoopbackListener.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct StandInRequest
{
    std::string method;
    std::string target;                       // path and query as sent
    std::string path;                         // without the query
    std::map<std::string, std::string> query; // decoded values
    std::map<std::string, std::string> headers;
};

class LoopbackHttpServer
{
public:
    using Handler = std::function<std::string(const StandInRequest&)>;

    explicit LoopbackHttpServer(Handler handler);

    uint16_t port() const { return listener_.port(); }
    std::string origin() const { return "http://127.0.0.1:" + std::to_string(port()); }
    size_t requestCount() const { return requests_.load(); }

    // A whole answer with Content-Length.
    static std::string reply(const std::string& status, const std::string& contentType, const std::string& body);

private:
    void serve(int client);

    Handler handler_;
    std::atomic<size_t> requests_{0};
    LoopbackListener listener_; // last: its threads use the members above
};

// Splits "a=1&b=2" into decoded pairs.
std::map<std::string, std::string> parseQuery(const std::string& query);
