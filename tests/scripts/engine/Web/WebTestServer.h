// The loopback HTTP server of the web request script tests, behind a small
// interface: the server library's headers clash with engine names, so they
// stay in WebTestServer.cpp. Routes:
//   GET  /data     256 KiB of patterned bytes (Body())
//   GET  /missing  404 with the body "no such page"
//   GET  /held     "first" at once, then "late" once open() is called
//   GET  /later    Body(), answered once open() is called
//   POST /form     "stored"; the request as the server's parser read it
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace webtest
{
const std::string& Body();
std::string PatternedBytes(size_t size);

struct SeenRequest
{
    struct Part
    {
        std::string name, filename, contentType, content;
    };
    std::string method, version, contentType, body;
    std::vector<std::pair<std::string, std::string>> params; // sorted by name
    std::vector<Part> parts;                                 // sorted by name
};

class TestServer
{
public:
    TestServer();
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string url(const std::string& path) const;
    // Lets the held replies go on.
    void open();
    SeenRequest seen() const;

private:
    struct State;
    std::unique_ptr<State> m_State;
};

// A URL on 127.0.0.1 where nothing listens.
std::string RefusedURL();
// Bounded waits that run the main run loop on the real clock.
bool RunMainLoopUntil(const std::function<bool()>& done);
void DrainMainQueue();
}
