#include "Runtime/Platform/iOS/WWWConnection.h"

#include "platform/foundation/Base64.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
using nettest::Gate;
using nettest::LoopbackServer;
using nettest::runMainLoopUntil;

// The engine's side: what each callback brought, in order.
struct RecordingBridge : WWWConnectionBridge
{
    std::vector<std::string> events;
    std::vector<std::string> headers;
    std::string body;
    int64_t sent = 0;
    bool finished = false;

    void OnStatus(int64_t status, const char* message) override
    {
        events.push_back("status " + std::to_string(status) + " " + message);
    }
    void OnResponse(int64_t status, uint64_t expected, const char* header) override
    {
        events.push_back("response " + std::to_string(status) + " " + std::to_string(expected));
        headers.push_back(header ? header : "(none)");
    }
    void OnReceiveData(const void* bytes, uint64_t length, uint64_t) override
    {
        events.push_back("data");
        body.append(static_cast<const char*>(bytes), length);
    }
    void OnFinished() override
    {
        events.push_back("finished");
        finished = true;
    }
    void OnSentBodyData(int64_t total, int64_t) override { sent = total; }
};

// Starts, sends and runs the main loop until the connection has ended.
void runToEnd(KovexWWWConnection* connection, const void* body = nullptr, uint32_t length = 0)
{
    ASSERT_NE(connection, nullptr);
    EXPECT_FALSE(KovexWWWRequestMissing(connection));
    KovexSendWWWConnection(connection, body, length, false);
    ASSERT_TRUE(runMainLoopUntil([&] { return KovexWWWRequestMissing(connection); }));
    nettest::drainMainQueue();
}

std::string HeaderLine(const std::string& header, const std::string& name)
{
    const size_t at = header.find("\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    const size_t start = at + name.size() + 3;
    return header.substr(start, header.find('\n', start) - start);
}

class WWWConnectionTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        KovexSetWWWConnectionDelegateClassName("KovexWWWConnectionDelegate");
        KovexSetWWWRequestProviderClassName("KovexWWWRequestDefaultProvider");
    }
    LogCapture log{LogCapture::kPlainLinesAsMessages};
};
} // namespace

TEST_F(WWWConnectionTest, UserAndPasswordComeOutOfTheAddress)
{
    struct Case
    {
        const char* given;
        const char* url;
        const char* user; // null: none
        const char* password;
    };
    const Case cases[] = {
        {"http://ann:pw@127.0.0.1:8080/a/b.txt#part", "http://127.0.0.1:8080/a/b.txt#part", "ann", "pw"},
        {"https://ann:pw@example.com/clip.ogg", "https://example.com/clip.ogg", "ann", "pw"},
        {"https://ann@example.com/q?x=1", "https://example.com/q?x=1", "ann", ""},
        {"https://a%40b:p%3Aw@example.com/my%20clip.ogg", "https://example.com/my%20clip.ogg", "a@b", "p:w"},
        {"https://example.com/plain", "https://example.com/plain", nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        auto delegate = KovexWWWConnectionDelegate::newDelegateWithCStringURL(c.given, nullptr);
        ASSERT_TRUE(delegate && delegate->url()) << c.given;
        EXPECT_EQ(delegate->url()->absoluteString(), c.url);
        EXPECT_EQ(delegate->user().has_value(), c.user != nullptr) << c.given;
        if (c.user)
        {
            EXPECT_EQ(*delegate->user(), c.user);
            EXPECT_EQ(*delegate->password(), c.password);
        }
    }
    EXPECT_EQ(log.Count("You are using download over http."), 1u);
}

TEST_F(WWWConnectionTest, ErrorStatusReachesTheEngineTwiceThenTheBody)
{
    LoopbackServer server(
        [](httplib::Server& s)
        {
            s.Get("/gone",
                  [](const httplib::Request&, httplib::Response& response)
                  {
                      response.status = 404;
                      response.set_content("missing", "text/plain");
                  });
        });
    RecordingBridge bridge;
    KovexWWWConnection* connection = KovexStartWWWConnection(&bridge, "GET", nullptr, server.url("/gone").c_str());
    runToEnd(connection);
    EXPECT_EQ(bridge.events, (std::vector<std::string>{"status 404 not found", "response 404 7", "data", "finished"}));
    EXPECT_EQ(bridge.headers.at(0).rfind("Status: HTTP/1.1 404 not found\n", 0), 0u) << bridge.headers[0];
    EXPECT_EQ(HeaderLine(bridge.headers[0], "Content-Type"), "text/plain");
    EXPECT_EQ(bridge.body, "missing");
    KovexDestroyWWWConnection(connection);
}

TEST_F(WWWConnectionTest, RedirectIsHandedToTheEngineAndEndsTheConnection)
{
    std::atomic<int> newRequests{0};
    LoopbackServer server(
        [&](httplib::Server& s)
        {
            s.Get("/old",
                  [](const httplib::Request&, httplib::Response& response)
                  {
                      response.status = 302;
                      response.set_header("Location", "/new");
                      response.set_content("moved", "text/plain");
                  });
            s.Get("/new",
                  [&](const httplib::Request&, httplib::Response& response)
                  {
                      ++newRequests;
                      response.set_content("new", "text/plain");
                  });
        });
    RecordingBridge bridge;
    KovexWWWConnection* connection = KovexStartWWWConnection(&bridge, "GET", nullptr, server.url("/old").c_str());
    // An engine thread sends and blocks; the main thread runs the connection.
    std::atomic<bool> returned{false};
    std::thread engine(
        [&]
        {
            KovexSendWWWConnection(connection, nullptr, 0, true);
            returned = true;
        });
    ASSERT_TRUE(runMainLoopUntil([&] { return returned.load(); }));
    engine.join();
    EXPECT_EQ(bridge.events, (std::vector<std::string>{"response 302 0"}));
    EXPECT_EQ(HeaderLine(bridge.headers.at(0), "Location"), server.url("/new"));
    EXPECT_TRUE(KovexWWWRequestMissing(connection));
    KovexWWWConnectionWait(connection); // ended: returns at once
    nettest::drainMainQueue();
    EXPECT_EQ(newRequests.load(), 0);
    EXPECT_TRUE(bridge.body.empty());
    KovexDestroyWWWConnection(connection);
}

TEST_F(WWWConnectionTest, FirstChallengeIsAnsweredWithTheAddressesCredentialsAndNoSecond)
{
    LoopbackServer server(
        [](httplib::Server& s)
        {
            s.Get("/private",
                  [](const httplib::Request& request, httplib::Response& response)
                  {
                      if (request.get_header_value("Authorization") == "Basic " + Base64::encode("ann:right"))
                          return response.set_content("secret", "text/plain");
                      response.status = 401;
                      response.set_header("WWW-Authenticate", "Basic realm=\"stage\"");
                      response.set_content("who?", "text/plain");
                  });
        });
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    struct Case
    {
        std::string url;
        std::vector<std::string> events;
        std::string body;
    };
    const std::string cancelled =
        "status " + std::to_string(NSURLErrorUserCancelledAuthentication) + " The operation couldn't be completed.";
    const Case cases[] = {
        {"http://ann:right@" + host + "/private", {"response 200 6", "data", "finished"}, "secret"},
        {"http://ann:wrong@" + host + "/private", {cancelled}, ""},
        {"http://" + host + "/private", {cancelled}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        RecordingBridge bridge;
        KovexWWWConnection* connection = KovexStartWWWConnection(&bridge, "GET", nullptr, c.url.c_str());
        runToEnd(connection);
        EXPECT_EQ(bridge.events, c.events);
        EXPECT_EQ(bridge.body, c.body);
        EXPECT_LE(connection->delegate->retryCount(), 2);
        KovexDestroyWWWConnection(connection);
    }
}

TEST_F(WWWConnectionTest, CredentialsNeverGoInClearOverTheNetwork)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/a", true}, {"http://127.0.0.1:80/a", true},     {"http://localhost/a", true},
        {"http://example.com/a", false}, {"http://127.example.com/a", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(KovexWWWConnectionDelegate::mayAnswerWithCredentials(*NSURL::URLWithString(url)), allowed) << url;
}

TEST_F(WWWConnectionTest, AbortTakesEffectWithTheFirstChunk)
{
    Gate gate;
    LoopbackServer server(
        [&](httplib::Server& s)
        {
            s.Get("/stream",
                  [&](const httplib::Request&, httplib::Response& response)
                  {
                      response.set_chunked_content_provider("audio/ogg",
                                                            [&](size_t offset, httplib::DataSink& sink)
                                                            {
                                                                if (offset > 0)
                                                                    gate.wait();
                                                                sink.write("chunk", 5);
                                                                return true;
                                                            });
                  });
        });
    RecordingBridge bridge;
    KovexWWWConnection* connection = KovexStartWWWConnection(&bridge, "GET", nullptr, server.url("/stream").c_str());
    KovexAbortWWWConnection(connection);
    runToEnd(connection);
    gate.open();
    EXPECT_EQ(bridge.events, (std::vector<std::string>{"response 200 0", "data"})); // length unknown: 0
    EXPECT_EQ(bridge.body, "chunk");
    KovexDestroyWWWConnection(connection);
}

TEST_F(WWWConnectionTest, BodyAndItsLengthGoOutOnlyWhenGiven)
{
    std::vector<std::string> lengths, bodies;
    LoopbackServer server(
        [&](httplib::Server& s)
        {
            auto record = [&](const httplib::Request& request, httplib::Response& response)
            {
                lengths.push_back(request.get_header_value("Content-Length"));
                bodies.push_back(request.body);
                response.set_content("ok", "text/plain");
            };
            s.Get("/in", record);
            s.Post("/in", record);
        });
    const std::string body = nettest::patternedBytes(1000);
    Value* headers = NewHeaderDictionary(2);
    AddHeaderToDictionary(headers, EngineString("Content-Type"), EngineString("text/plain"));
    AddHeaderToDictionary(headers, EngineString("X-Kind"), EngineString("first"));
    AddHeaderToDictionary(headers, EngineString("X-Kind"), EngineString("clip"));
    EXPECT_EQ(headers->dictionaryValue().count(), 2u);
    EXPECT_EQ(headers->dictionaryValue().objectForKey("X-Kind").stringValue(), "clip");

    RecordingBridge empty, full;
    KovexWWWConnection* get = KovexStartWWWConnection(&empty, "GET", headers, server.url("/in").c_str());
    runToEnd(get, body.data(), 0);
    KovexWWWConnection* post = KovexStartWWWConnection(&full, "POST", headers, server.url("/in").c_str());
    runToEnd(post, body.data(), 1000);
    delete headers;
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_EQ(lengths[0], "");
    EXPECT_EQ(lengths[1], "1000");
    EXPECT_TRUE(bodies[1] == body) << bodies[1].size() << " bytes arrived";
    EXPECT_EQ(full.sent, 1000);
    EXPECT_TRUE(full.finished);
    KovexDestroyWWWConnection(get);
    KovexDestroyWWWConnection(post);
}

TEST_F(WWWConnectionTest, MissingClassesAndBadAddressesFailCleanly)
{
    RecordingBridge bridge;
    KovexSetWWWConnectionDelegateClassName("NoSuchDelegate");
    EXPECT_EQ(KovexStartWWWConnection(&bridge, "GET", nullptr, "https://example.com/"), nullptr);
    KovexSetWWWConnectionDelegateClassName("KovexWWWConnectionSelfSignedCertDelegate");
    KovexSetWWWRequestProviderClassName("NoSuchProvider");
    KovexWWWConnection* noRequest = KovexStartWWWConnection(&bridge, "GET", nullptr, "https://example.com/");
    ASSERT_NE(noRequest, nullptr);
    EXPECT_TRUE(KovexWWWRequestMissing(noRequest));
    KovexDestroyWWWConnection(noRequest);

    KovexSetWWWRequestProviderClassName("KovexWWWRequestDefaultProvider");
    KovexWWWConnection* bad = KovexStartWWWConnection(&bridge, "GET", nullptr, "not a url");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->delegate->url(), nullptr);
    runToEnd(bad);
    ASSERT_EQ(bridge.events.size(), 1u);
    EXPECT_EQ(bridge.events[0].rfind("status " + std::to_string(NSURLErrorBadURL), 0), 0u) << bridge.events[0];
    KovexDestroyWWWConnection(bad);
}
