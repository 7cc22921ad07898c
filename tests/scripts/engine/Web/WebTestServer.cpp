/*
 * Runs a loopback HTTP server whose handlers send fixed replies, hold replies back at a gate, or
 * record the request they received. Handlers and test share one State: a mutex guards the recorded
 * request, and a single gate holds both delayed routes, so opening it releases them together. A
 * test builds URLs with url(), opens the gate when it wants the late bytes, and reads the record
 * with seen(). The remaining functions forward to the network test helpers.
 */
#include "tests/scripts/engine/Web/WebTestServer.h"

#include "tests/platform/net/NetTestSupport.h"

#include <algorithm>
#include <mutex>

namespace webtest
{
struct TestServer::State
{
    nettest::Gate gate;
    mutable std::mutex mutex;
    SeenRequest seen;
    // The handlers keep a raw pointer to this State, so the server has to go before the gate and
    // mutex they use. As the last member it is destroyed first.
    std::unique_ptr<nettest::LoopbackServer> server;

    void Record(const httplib::Request& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Starts from an empty record, so a GET that follows a form post shows none of the earlier
        // parts.
        seen = SeenRequest();
        seen.method = request.method;
        seen.version = request.get_header_value("X-Kovex-Version");
        seen.contentType = request.get_header_value("Content-Type");
        seen.body = request.body;
        for (const auto& [name, value] : request.params)
            seen.params.emplace_back(name, value);
        for (const auto& [name, file] : request.files)
            seen.parts.push_back({name, file.filename, file.content_type, file.content});
        // Params are ordered by name and then value, parts by name alone, so tests need not depend
        // on the order in which the parser stored them.
        std::sort(seen.params.begin(), seen.params.end());
        std::sort(seen.parts.begin(), seen.parts.end(),
                  [](const SeenRequest::Part& a, const SeenRequest::Part& b) { return a.name < b.name; });
    }
};

const std::string& Body()
{
    // Built on the first call and then shared, so a test can compare a reply with the same 262,144
    // bytes the handler sent.
    static const std::string body = nettest::patternedBytes(256 * 1024);
    return body;
}

std::string PatternedBytes(size_t size)
{
    return nettest::patternedBytes(size);
}

TestServer::TestServer() : m_State(std::make_unique<State>())
{
    State* state = m_State.get();
    state->server = std::make_unique<nettest::LoopbackServer>(
        [state](httplib::Server& s)
        {
            s.Get("/data",
                  [state](const httplib::Request& request, httplib::Response& response)
                  {
                      state->Record(request);
                      response.set_content(Body(), "application/octet-stream");
                  });
            s.Get("/missing",
                  [](const httplib::Request&, httplib::Response& response)
                  {
                      response.status = 404;
                      response.set_content("no such page", "text/plain");
                  });
            s.Get("/held",
                  [state](const httplib::Request&, httplib::Response& response)
                  {
                      response.set_chunked_content_provider("application/octet-stream",
                                                            [state](size_t offset, httplib::DataSink& sink)
                                                            {
                                                                // The provider is called again after each write. The
                                                                // first call has offset 0 and sends five bytes; the
                                                                // next sees offset 5, waits at the gate, sends the
                                                                // rest and ends the reply.
                                                                if (offset == 0)
                                                                    return sink.write("first", 5);
                                                                state->gate.wait();
                                                                sink.write("late", 4);
                                                                sink.done();
                                                                return true;
                                                            });
                  });
            s.Get("/later",
                  [state](const httplib::Request&, httplib::Response& response)
                  {
                      // Waits before anything is put in the response, so unlike the chunked route
                      // the client gets no early bytes.
                      state->gate.wait();
                      response.set_content(Body(), "application/octet-stream");
                  });
            s.Post("/form",
                   [state](const httplib::Request& request, httplib::Response& response)
                   {
                       state->Record(request);
                       response.set_content("stored", "text/plain");
                   });
        });
}

TestServer::~TestServer()
{
    // Opened first because a handler still waiting at the gate could keep the server from shutting
    // down.
    m_State->gate.open();
    m_State->server.reset();
}

std::string TestServer::url(const std::string& path) const
{
    return m_State->server->url(path);
}

void TestServer::open()
{
    m_State->gate.open();
}

SeenRequest TestServer::seen() const
{
    // The copy is made before the lock is released, so a request arriving meanwhile can't change
    // it halfway.
    std::lock_guard<std::mutex> lock(m_State->mutex);
    return m_State->seen;
}

std::string RefusedURL()
{
    return "http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/";
}

bool RunMainLoopUntil(const std::function<bool()>& done)
{
    return nettest::runMainLoopUntil(done);
}

void DrainMainQueue()
{
    nettest::drainMainQueue();
}
}
