/*
 * Drives NSURLConnection against a loopback HTTP server and files in a temporary folder, and
 * checks what its delegate is told. A test starts a connection with a Recorder as delegate, runs
 * the main run loop until the recorder reaches the awaited state, then compares its event list,
 * body or error. The recorder takes no lock, so it relies on the callbacks running on the thread
 * that turns that loop. Server handlers run on other threads and capture locals by reference;
 * those locals are declared before the server, so its destructor joins the thread while they still
 * exist.
 */
#include "NetTestSupport.h"

#include "platform/foundation/Base64.h"
#include "platform/foundation/NSURL.h"
#include "platform/net/NSURLConnection.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using nettest::Gate;
using nettest::LoopbackServer;
using nettest::runMainLoopUntil;

// Records what the connection told it, in order, as short words.
struct Recorder : NSURLConnectionDataDelegate {
    // Data and upload callbacks add nothing here: how many come depends on how the bytes are
    // split, and the tests compare this list exactly.
    std::vector<std::string> events;
    // Kept whole for checks the event word cannot serve, such as a header field, the URL or
    // isHTTP.
    std::vector<HTTPResponse> responses;
    std::string body;
    std::optional<HTTPError> error;
    // Set on failure and on finish, not by a cancel, so a test that cancels has to wait for
    // something else.
    bool done = false;
    // The latest running total, not a sum over the callbacks.
    std::int64_t uploaded = 0;
    // Index of the next credential to offer; it does not move under default handling, which
    // returns first.
    long challenges = 0;
    // What to do with a redirect and with each challenge.
    bool followRedirects = false;
    std::vector<NSURLCredential> credentials;  // answered in order; then cancel
    // Takes precedence over credentials.
    bool defaultHandling = false;
    // What each challenge gave as its previous failures: 0 for the first, 1 after one rejected
    // credential.
    std::vector<long> failureCounts;

    // A request that comes without a redirect response passes unchanged and leaves no event, so
    // the expected lists begin with a redirect, challenge, response or failure. Returning nullopt
    // refuses the redirect.
    std::optional<HTTPRequest> connectionWillSendRequestRedirectResponse(NSURLConnection&, const HTTPRequest& request,
                                                                         const HTTPResponse* redirect) override {
        if (!redirect) return request;
        events.push_back("redirect " + request.URL);
        if (followRedirects) return request;
        return std::nullopt;
    }
    void connectionDidReceiveResponse(NSURLConnection&, const HTTPResponse& response) override {
        events.push_back("response " + std::to_string(response.statusCode));
        responses.push_back(response);
    }
    void connectionDidReceiveData(NSURLConnection&, const Value::Bytes& data) override {
        body.append(data.begin(), data.end());
    }
    void connectionDidFailWithError(NSURLConnection&, const HTTPError& e) override {
        events.push_back("fail " + std::to_string(e.code));
        error = e;
        done = true;
    }
    void connectionDidFinishLoading(NSURLConnection&) override {
        events.push_back("finish");
        done = true;
    }
    void connectionDidSendBodyDataTotalBytesWrittenTotalBytesExpectedToWrite(NSURLConnection&, std::int64_t,
                                                                             std::int64_t total,
                                                                             std::int64_t) override {
        uploaded = total;
    }
    void connectionWillSendRequestForAuthenticationChallenge(NSURLConnection&,
                                                             NSURLAuthenticationChallenge& challenge) override {
        failureCounts.push_back(challenge.previousFailureCount());
        events.push_back("challenge " + challenge.protectionSpace().realm);
        if (defaultHandling) return challenge.performDefaultHandlingForAuthenticationChallenge();
        // The old count is the index. With one credential, the first challenge gets index 0 and is
        // answered; the second gets index 1, which is past the end, and is cancelled.
        const auto index = static_cast<std::size_t>(challenges++);
        if (index < credentials.size()) return challenge.useCredentialForAuthenticationChallenge(credentials[index]);
        challenge.cancelAuthenticationChallenge();
    }
};

HTTPRequest get(const std::string& url) {
    HTTPRequest request;
    request.URL = url;
    return request;
}

// A request without the header gives an empty string and so compares unequal, which makes the
// first, unauthenticated request draw the 401.
bool basicAuthorised(const httplib::Request& request, const std::string& user, const std::string& password) {
    return request.get_header_value("Authorization") == "Basic " + Base64::encode(user + ":" + password);
}

}  // namespace

// The handler is held at the gate after its first piece, so seeing "first" while done is still
// false proves that data is handed over before the reply is complete.
TEST(NSURLConnection, BodyStreamsChunkByChunkBeforeTheReplyEnds) {
    Gate gate;
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/live", [&](const httplib::Request&, httplib::Response& response) {
            // httplib calls the provider again until sink.done(). The offset counts the bytes
            // already written: 0 on the first call, then 5, which takes the path through the gate.
            response.set_chunked_content_provider("audio/mpeg", [&](size_t offset, httplib::DataSink& sink) {
                if (offset == 0) {
                    sink.write("first", 5);
                    return true;
                }
                gate.wait();
                sink.write("-second", 7);
                sink.done();
                return true;
            });
        });
    });
    auto recorder = std::make_shared<Recorder>();
    auto connection = NSURLConnection::connectionWithRequestDelegate(get(server.url("/live")), recorder);
    // Waits for the bytes and not for done, which cannot come while the gate is closed.
    ASSERT_TRUE(runMainLoopUntil([&] { return recorder->body.size() >= 5; }));
    EXPECT_EQ(recorder->body, "first");
    EXPECT_FALSE(recorder->done);
    gate.open();
    ASSERT_TRUE(runMainLoopUntil([&] { return recorder->done; }));
    EXPECT_EQ(recorder->body, "first-second");
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response 200", "finish"}));
    EXPECT_TRUE(connection->isFinished());
}

// The same 302 is loaded with a delegate that refuses it and with one that follows it.
TEST(NSURLConnection, RedirectsAreTheDelegatesToFollowOrRefuse) {
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/old", [](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            // Relative on purpose: the delegate must be offered the absolute URL, while the header
            // read from the response keeps the server's own text.
            response.set_header("Location", "/new?x=1");
            response.set_content("moved", "text/plain");
        });
        s.Get("/new",
              [](const httplib::Request&, httplib::Response& response) { response.set_content("here", "text/plain"); });
    });
    for (bool follow : {false, true}) {
        SCOPED_TRACE(follow);
        auto recorder = std::make_shared<Recorder>();
        recorder->followRedirects = follow;
        auto connection = NSURLConnection::connectionWithRequestDelegate(get(server.url("/old")), recorder);
        ASSERT_TRUE(runMainLoopUntil([&] { return recorder->done; }));
        const std::string redirect = "redirect " + server.url("/new?x=1");
        if (follow) {
            EXPECT_EQ(recorder->events, (std::vector<std::string>{redirect, "response 200", "finish"}));
            EXPECT_EQ(recorder->body, "here");
            // Once the redirect is followed, the current request is the new one, not the one the
            // connection was started with.
            EXPECT_EQ(connection->currentRequest().URL, server.url("/new?x=1"));
        } else {
            // Refusing is not a failure: the 302 itself becomes the response, its own body "moved"
            // is delivered and the load finishes.
            EXPECT_EQ(recorder->events, (std::vector<std::string>{redirect, "response 302", "finish"}));
            EXPECT_EQ(recorder->responses.at(0).valueForHTTPHeaderField("Location"), "/new?x=1");
            EXPECT_EQ(recorder->body, "moved");
        }
    }
}

TEST(NSURLConnection, ChallengesAreAnsweredRetriedAndCancelled) {
    std::atomic<int> requests{0};
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/private", [&](const httplib::Request& request, httplib::Response& response) {
            ++requests;
            if (basicAuthorised(request, "ann", "right")) return response.set_content("secret", "text/plain");
            response.status = 401;
            response.set_header("WWW-Authenticate", "Basic realm=\"stage\"");
            response.set_content("who?", "text/plain");
        });
    });
    // One way of answering: the recorder's settings, then the events, failure counts and body they
    // must lead to.
    struct Case {
        const char* name;
        std::vector<NSURLCredential> credentials;
        bool defaultHandling;
        std::vector<std::string> events;
        std::vector<long> failureCounts;
        std::string body;
    };
    // In the second row "wrong" draws another 401, so a second challenge comes with failure count
    // 1. No credential is left, the recorder cancels, and the load ends in an error without the
    // 401's body. Default handling instead lets the 401 and its "who?" through as an ordinary
    // reply.
    const Case cases[] = {
        {"right credential", {{"ann", "right"}}, false, {"challenge stage", "response 200", "finish"}, {0}, "secret"},
        {"wrong then cancelled",
         {{"ann", "wrong"}},
         false,
         {"challenge stage", "challenge stage", "fail " + std::to_string(NSURLErrorUserCancelledAuthentication)},
         {0, 1},
         ""},
        {"default handling", {}, true, {"challenge stage", "response 401", "finish"}, {0}, "who?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto recorder = std::make_shared<Recorder>();
        recorder->credentials = c.credentials;
        recorder->defaultHandling = c.defaultHandling;
        auto connection = NSURLConnection::connectionWithRequestDelegate(get(server.url("/private")), recorder);
        ASSERT_TRUE(runMainLoopUntil([&] { return recorder->done; }));
        EXPECT_EQ(recorder->events, c.events);
        EXPECT_EQ(recorder->failureCounts, c.failureCounts);
        EXPECT_EQ(recorder->body, c.body);
    }
}

TEST(NSURLConnection, UploadsTheBodyAndReportsProgress) {
    // Written on a server thread and read after done. The handler stores it before its reply goes
    // out, so a finished load means that it is set.
    std::string received;
    LoopbackServer server([&](httplib::Server& s) {
        s.Post("/up", [&](const httplib::Request& request, httplib::Response& response) {
            received = request.body;
            response.set_content("ok", "text/plain");
        });
    });
    HTTPRequest request = get(server.url("/up"));
    request.HTTPMethod = "POST";
    // The pattern's first byte is zero, so a body treated as a C string would arrive empty.
    request.HTTPBody = nettest::patternedBytes(1000);
    auto recorder = std::make_shared<Recorder>();
    auto connection = NSURLConnection::connectionWithRequestDelegate(request, recorder);
    ASSERT_TRUE(runMainLoopUntil([&] { return recorder->done; }));
    // Compared inside EXPECT_TRUE so that a mismatch prints the size received and not a thousand
    // binary bytes.
    EXPECT_TRUE(received == request.HTTPBody) << received.size() << " bytes arrived";
    EXPECT_EQ(recorder->uploaded, 1000);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response 200", "finish"}));
}

// Covers three endings: a refused connection, a header that must not be sent, and a cancel in the
// middle of a reply.
TEST(NSURLConnection, FailuresAndCancellationEndTheConnection) {
    auto refused = std::make_shared<Recorder>();
    auto connection = NSURLConnection::connectionWithRequestDelegate(
        get("http://127.0.0.1:" + std::to_string(nettest::closedPort()) + "/"), refused);
    ASSERT_TRUE(runMainLoopUntil([&] { return refused->done; }));
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, NSURLErrorCannotConnectToHost);

    HTTPRequest bad = get("http://127.0.0.1:1/");
    // The line break inside the value would end this header and start a second one, "Injected: 1".
    // The load must report an error and nothing else.
    bad.headerFields.push_back({"X-Evil", "a\r\nInjected: 1"});
    auto refusedHeader = std::make_shared<Recorder>();
    connection = NSURLConnection::connectionWithRequestDelegate(bad, refusedHeader);
    ASSERT_TRUE(runMainLoopUntil([&] { return refusedHeader->done; }));
    EXPECT_EQ(refusedHeader->events.size(), 1u);
    EXPECT_TRUE(refusedHeader->error);

    Gate gate;
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
            // Sends one byte and then waits, which keeps the reply unfinished while the test
            // cancels.
            response.set_chunked_content_provider("text/plain", [&](size_t, httplib::DataSink& sink) {
                sink.write("x", 1);
                gate.wait();
                sink.done();
                return true;
            });
        });
    });
    auto cancelled = std::make_shared<Recorder>();
    connection = NSURLConnection::connectionWithRequestDelegate(get(server.url("/slow")), cancelled);
    // The first byte shows that the response has been delivered and the load is under way, so the
    // cancel falls in mid-reply.
    ASSERT_TRUE(runMainLoopUntil([&] { return !cancelled->body.empty(); }));
    connection->cancel();
    // Opened only after the cancel, so the rest of the reply comes too late to count. Left closed,
    // it would hold the handler until the gate's time bound.
    gate.open();
    // Gives callbacks that were already queued their chance to run; one that slipped past the
    // cancel would show up in the events.
    nettest::drainMainQueue();
    EXPECT_EQ(cancelled->events, (std::vector<std::string>{"response 200"}));
    EXPECT_FALSE(cancelled->done);
}

// A file URL is read from the disk, as the device's URL loading reads one:
// a response that is not HTTP, the file's bytes in order, the finish.
TEST(NSURLConnection, AFileUrlIsReadFromTheDisk) {
    TemporaryFolder folder;
    const std::string bytes = nettest::patternedBytes(300 * 1024 + 7);  // several chunks
    // The space in the name tests the path's way into a URL and back to a file on disk.
    writeFile(folder / "clip one.mp4", bytes);
    auto recorder = std::make_shared<Recorder>();
    const std::string url = NSURL::fileURLWithPath(folder / "clip one.mp4")->absoluteString();
    auto connection = NSURLConnection::connectionWithRequestDelegate(get(url), recorder);
    ASSERT_TRUE(runMainLoopUntil([&] { return recorder->done; }));
    // With no HTTP status to report, the response carries 0.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response 0", "finish"}));
    ASSERT_EQ(recorder->responses.size(), 1u);
    EXPECT_FALSE(recorder->responses[0].isHTTP);
    EXPECT_EQ(recorder->responses[0].URL, url);
    EXPECT_TRUE(recorder->body == bytes) << recorder->body.size() << " bytes read";

    // An empty file still gets its response and finish, just with no bytes between them.
    writeFile(folder / "empty", "");
    auto empty = std::make_shared<Recorder>();
    // The slash binds tighter than the plus, so the path is joined first and the scheme is then
    // put in front of it.
    connection = NSURLConnection::connectionWithRequestDelegate(get("file://" + folder / "empty"), empty);
    ASSERT_TRUE(runMainLoopUntil([&] { return empty->done; }));
    EXPECT_EQ(empty->events, (std::vector<std::string>{"response 0", "finish"}));
    EXPECT_EQ(empty->body, "");
}

TEST(NSURLConnection, AFileThatCannotBeReadFailsWithTheDevicesFileErrors) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder / "inner");
    // This file does exist, so the row that names another host fails because of the host and not
    // because the file is missing.
    writeFile(folder / "clip.mp4", "x");
    struct Case {
        std::string url;
        long code;
    };
    const Case cases[] = {
        {"file://" + folder / "missing.mp4", NSURLErrorFileDoesNotExist},
        {"file://" + folder / "inner", NSURLErrorFileIsDirectory},
        {"file://elsewhere" + folder / "clip.mp4", NSURLErrorUnsupportedURL},  // another machine's file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        auto recorder = std::make_shared<Recorder>();
        auto connection = NSURLConnection::connectionWithRequestDelegate(get(c.url), recorder);
        ASSERT_TRUE(runMainLoopUntil([&] { return recorder->done; }));
        // The failure is the sole event: no response may be announced before the file is known to
        // be readable.
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"fail " + std::to_string(c.code)}));
        ASSERT_TRUE(recorder->error);
        EXPECT_FALSE(recorder->error->localizedDescription.empty());
        EXPECT_EQ(recorder->body, "");
    }
}

// A server's redirect never leads to the disk, even for a delegate that
// follows every redirect: the file's bytes are not read.
TEST(NSURLConnection, ARedirectToAFileUrlIsNeverFollowedToTheDisk) {
    TemporaryFolder folder;
    writeFile(folder / "secret", "local secret");
    const std::string target = "file://" + folder / "secret";
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/to-file", [&](const httplib::Request&, httplib::Response& response) {
            response.status = 302;
            response.set_header("Location", target);
            response.set_content("moved", "text/plain");
        });
    });
    auto recorder = std::make_shared<Recorder>();
    // The delegate agrees to the redirect, so the refusal has to come from the connection itself.
    recorder->followRedirects = true;
    auto connection = NSURLConnection::connectionWithRequestDelegate(get(server.url("/to-file")), recorder);
    ASSERT_TRUE(runMainLoopUntil([&] { return recorder->done; }));
    // The delegate is still asked about the file URL first; the unsupported URL error follows its
    // consent.
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"redirect " + target, "fail " + std::to_string(NSURLErrorUnsupportedURL)}));
    // Looks for the file's text and does not demand an empty body, so the redirect's own "moved"
    // would not fail the test.
    EXPECT_EQ(recorder->body.find("secret"), std::string::npos);
}
