// The HTTP client against a loopback server: what the server receives for
// each kind of request, how replies are judged, and that failures and
// cancellation reach (or do not reach) the caller on the main queue.
#include "platform/net/HTTPClient.h"

#include "NetTestSupport.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/net/HTTPReplyHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

using namespace nettest;

namespace {

// What one request left behind on the server.
struct Received {
    // The server runs its handlers on threads of its own, so take() fills the fields under this
    // lock. The tests read them without it, but not before the client has reported its reply, and
    // a handler returns from take() before that reply is sent.
    std::mutex mutex;
    std::string body, contentType, target;
    std::multimap<std::string, std::string> params;
    std::vector<httplib::MultipartFormData> files;
    // The text fields and params are replaced by each request, while files are appended. One
    // Received can therefore serve several requests in a row, as in the GET test, but uploads
    // would pile up in files.
    void take(const httplib::Request& request) {
        std::lock_guard lock(mutex);
        body = request.body;
        contentType = request.get_header_value("Content-Type");
        target = request.target;
        // httplib has already decoded these, from the query and from a form body alike, so they
        // show what a server makes of the encoding, while body and target keep the raw text.
        params = {request.params.begin(), request.params.end()};
        for (const auto& [name, file] : request.files) files.push_back(file);
    }
};

// Outcome of one client call, filled on the main queue.
struct Outcome {
    // onMain starts true and is only ever and-ed, so one callback off the main thread turns it
    // false for good. It is also true when nothing was called, so it means something only once
    // done() holds.
    bool succeeded = false, failed = false, onMain = true;
    Value object;
    HTTPResponse response;
    HTTPError error;
    bool done() const { return succeeded || failed; }
    // The closure points back at this Outcome, which therefore has to stay in place until the call
    // has ended. The tests keep it as a local and run the main loop until done().
    HTTPClient::Success success() {
        return [this](const HTTPResponse& r, const Value& o) {
            succeeded = true;
            onMain = onMain && onMainThread();
            response = r;
            object = o;
        };
    }
    HTTPClient::Failure failure() {
        return [this](const HTTPError& e) {
            failed = true;
            onMain = onMain && onMainThread();
            error = e;
        };
    }
};

// Checks the form encoding twice: against the exact bytes of the body, and through httplib's own
// decoder, so that an encoder that is merely consistent with itself would not pass.
TEST(HTTPClient, FormPostArrivesEncodedInTheCallersOrderAndDecodesOnTheServer) {
    Received received;
    // Declared after received, so it is destroyed first, while the object its handler writes to
    // still exists.
    LoopbackServer server([&](httplib::Server& s) {
        s.Post("/form", [&](const httplib::Request& request, httplib::Response& response) {
            received.take(request);
            response.set_content(R"({"code":200,"zeta":1,"alpha":"二"})", "application/json; charset=utf-8");
        });
    });
    // The keys are deliberately not in alphabetical order. A body built from a sorted map would
    // put emoji first and fail the comparison below.
    Value parameters = Value::dict();
    parameters.setObjectForKey("张三", "name");
    // Each of these marks has a meaning in a form or an address. A bare & would end the value
    // after "a", and a bare + would be read back as a space, so + has to travel as %2B and the
    // space as %20.
    parameters.setObjectForKey("a&b=c+d e/?%#", "q");
    parameters.setObjectForKey("😀", "emoji");
    parameters.setObjectForKey(42, "n");
    // Keys need the same encoding as values: left bare, the & and = would cut this one into extra
    // pairs.
    parameters.setObjectForKey("x", "key with space&=");

    Outcome outcome;
    HTTPClient::client()->POST(server.url("/form"), parameters, outcome.success(), outcome.failure());
    // The callbacks arrive on the main queue, so the test has to run the main loop while it waits;
    // simply blocking here would keep them from being called.
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done(); }));

    ASSERT_TRUE(outcome.succeeded) << outcome.error.description();
    EXPECT_TRUE(outcome.onMain);
    // Text outside ASCII goes out as its UTF-8 bytes, each percent-encoded: three per Chinese
    // character and four for the emoji. The number is sent as its digits.
    EXPECT_EQ(received.body, "name=%E5%BC%A0%E4%B8%89&q=a%26b%3Dc%2Bd%20e%2F%3F%25%23&emoji=%F0%9F%98%80&n=42"
                             "&key%20with%20space%26%3D=x");
    EXPECT_EQ(received.contentType, "application/x-www-form-urlencoded; charset=utf-8");
    // Gives a visible marker for an absent key, so that a failure tells a lost parameter from an
    // empty one and the end iterator is not dereferenced.
    auto param = [&](const std::string& key) {
        auto found = received.params.find(key);
        return found == received.params.end() ? std::string("<missing>") : found->second;
    };
    EXPECT_EQ(param("name"), "张三");
    EXPECT_EQ(param("q"), "a&b=c+d e/?%#");
    EXPECT_EQ(param("emoji"), "😀");
    EXPECT_EQ(param("n"), "42");
    EXPECT_EQ(param("key with space&="), "x");
    // The reply keeps the document's order.
    EXPECT_EQ(outcome.object.allKeys(), (std::vector<std::string>{"code", "zeta", "alpha"}));
    EXPECT_EQ(outcome.object["alpha"].text(), "二");
    EXPECT_EQ(outcome.response.statusCode, 200);
}

// Looks at the upload from both sides: the order of the parts in the bytes sent, and their content
// as httplib parsed them.
TEST(HTTPClient, MultipartUploadDeliversFieldsAndFilePartsIntact) {
    Received received;
    LoopbackServer server([&](httplib::Server& s) {
        s.Post("/upload", [&](const httplib::Request& request, httplib::Response& response) {
            received.take(request);
            response.set_content("uploaded", "text/plain");
        });
    });
    // The length is passed because the literal holds a zero byte, where the constructor without a
    // length would stop after two characters. The count of 18 takes in the literal's closing zero
    // as well. The line that looks like a boundary, and the zeros, must come through as plain
    // content.
    const std::string photo = std::string("\xFF\xD8\0\r\n--Boundary\r\n", 18) + patternedBytes(5000);
    std::vector<MultipartFilePart> files{
        {"uploadFile", "小明", "image/png", Value::Bytes(photo.begin(), photo.end())},
        // A name that tries to close its quotes and add a header of its own.
        {"second", "a\"b\r\nX-Injected: 1", "text/plain", Value::Bytes{'o', 'k'}},
    };
    Value fields = Value::dict({{"useraccounts", "u1"}, {"sign", "ABC123"}});

    Outcome outcome;
    HTTPClient client(HTTPResponseKind::data);
    // The operation is kept so that the body it sent can be read after it has ended.
    auto operation = client.POSTMultipart(server.url("/upload"), fields, files, outcome.success(), outcome.failure());
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done(); }));
    // The order is checked on these bytes, as httplib keeps the parsed parts in a map sorted by
    // name and so loses the order in which they came.
    const std::string& sent = operation->request().HTTPBody;

    ASSERT_TRUE(outcome.succeeded) << outcome.error.description();
    // A data client takes any content type and hands over the bytes.
    EXPECT_EQ(outcome.object, Value::data("uploaded"));
    // rfind from position 0 is a prefix test, which leaves the boundary itself free to be any
    // text.
    EXPECT_EQ(received.contentType.rfind("multipart/form-data; boundary=", 0), 0u);
    // Fields come first, in the caller's order, then the files.
    EXPECT_LT(sent.find("name=\"useraccounts\""), sent.find("name=\"sign\""));
    // find gives npos, the largest value, for a missing name. That fails a check on its left side
    // but would pass on its right, so the presence of the file parts is settled by the lookups
    // below.
    EXPECT_LT(sent.find("name=\"sign\""), sent.find("name=\"uploadFile\""));
    // Two fields and two files: httplib lists a plain field among the files too, just without a
    // file name.
    ASSERT_EQ(received.files.size(), 4u);
    std::map<std::string, httplib::MultipartFormData> byName;
    // The names differ within this upload; with a repeated one the later part would replace the
    // earlier.
    for (const auto& file : received.files) byName[file.name] = file;
    EXPECT_EQ(byName["useraccounts"].content, "u1");
    EXPECT_EQ(byName["sign"].content, "ABC123");
    EXPECT_EQ(byName["uploadFile"].filename, "小明");
    EXPECT_EQ(byName["uploadFile"].content_type, "image/png");
    EXPECT_EQ(byName["uploadFile"].content, photo);
    // The quote became %22 and the line break %0D%0A, so the quoted name is not closed early and
    // the rest stays part of the file name instead of starting a header line.
    EXPECT_EQ(byName["second"].filename, "a%22b%0D%0AX-Injected: 1");
    EXPECT_EQ(byName["second"].content, "ok");
}

// Covers both ways of joining: "?" when the address has no query yet, "&" when it already has one,
// with the query that was there kept in front.
TEST(HTTPClient, GetSendsTheParametersAsTheQuery) {
    Received received;
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/list", [&](const httplib::Request& request, httplib::Response& response) {
            received.take(request);
            // The top level is an array, so this also shows that a JSON reply need not be an
            // object.
            response.set_content(R"([1,2])", "text/json");
        });
    });
    struct Case {
        std::string path;
        std::string expectedTarget;
    } cases[] = {
        {"/list", "/list?page=2&k=a%20b%26c"},
        {"/list?x=1", "/list?x=1&page=2&k=a%20b%26c"},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        HTTPClient::client()->GET(server.url(c.path), Value::dict({{"page", "2"}, {"k", "a b&c"}}), outcome.success(),
                                  outcome.failure());
        ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done(); })) << c.path;
        ASSERT_TRUE(outcome.succeeded) << c.path << ": " << outcome.error.description();
        // The target is the raw request line text, so it shows the encoding itself: the value "a
        // b&c" has to appear as a%20b%26c. The next check reads the same value decoded.
        EXPECT_EQ(received.target, c.expectedTarget);
        EXPECT_EQ(received.params.find("k")->second, "a b&c");
        EXPECT_EQ(outcome.object, Value::array({1, 2}));
    }
}

// Three things decide over a reply, and the table breaks one at a time: the status, the content
// type and the body. The failing rows keep the other two good, so the error code shows which check
// refused the reply.
TEST(HTTPClient, JudgesRepliesByStatusContentTypeAndBody) {
    // The reply is what the request's X- fields ask for.
    LoopbackServer server([](httplib::Server& s) {
        s.Get("/reply", [](const httplib::Request& request, httplib::Response& response) {
            // std::stoi throws on text without a number, so a request to this path must carry
            // X-Status; the loop below sets it for each case.
            response.status = std::stoi(request.get_header_value("X-Status"));
            response.set_content(request.has_header("X-Broken") ? "{not json" : R"({"code":200})",
                                 request.get_header_value("X-Type").c_str());
        });
    });
    // The 201 row shows that success is not tied to 200 and that the type is compared without
    // regard to case. The charset row shows that what follows the semicolon does not count against
    // the type.
    struct Case {
        int status;
        std::string type;
        bool brokenBody;
        long expectedError;  // 0: success
    } cases[] = {
        {200, "application/json", false, 0},
        {200, "application/json; charset=utf-8", false, 0},
        {200, "text/json", false, 0},
        {200, "text/javascript", false, 0},
        {201, "Application/JSON", false, 0},
        {200, "text/html", false, NSURLErrorCannotDecodeContentData},
        {200, "text/plain", false, NSURLErrorCannotDecodeContentData},
        {500, "application/json", false, NSURLErrorBadServerResponse},
        {404, "application/json", false, NSURLErrorBadServerResponse},
        {200, "application/json", true, NSURLErrorCannotParseResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.type + (c.brokenBody ? " broken" : ""));
        auto client = HTTPClient::client();
        client->setValueForHTTPHeaderField(std::to_string(c.status), "X-Status");
        client->setValueForHTTPHeaderField(c.type, "X-Type");
        if (c.brokenBody) client->setValueForHTTPHeaderField("1", "X-Broken");
        Outcome outcome;
        client->GET(server.url("/reply"), Value(), outcome.success(), outcome.failure());
        ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done(); }));
        EXPECT_TRUE(outcome.onMain);
        if (c.expectedError == 0) {
            EXPECT_TRUE(outcome.succeeded) << outcome.error.description();
            EXPECT_EQ(outcome.object["code"].intValue(), 200);
        } else {
            // An ASSERT, because the error still holds its initial values if the failure was not
            // called, and the checks after it would only add noise.
            ASSERT_TRUE(outcome.failed);
            EXPECT_EQ(outcome.error.code, c.expectedError);
            // The status is reported even when it was not the reason: an HTML page sent with 200
            // fails as undecodable and still carries statusCode 200.
            EXPECT_EQ(outcome.error.statusCode, c.status);
            // The refusal names what came, so a log line tells what went wrong.
            if (c.expectedError == NSURLErrorCannotDecodeContentData) {
                EXPECT_NE(outcome.error.localizedDescription.find(c.type), std::string::npos);
            }
        }
    }
}

// The first case gets a connection but no answer within the time limit, the second gets no
// connection at all. They must come back with different codes.
TEST(HTTPClient, TimeOutAndRefusedConnectionReachTheFailureOnTheMainQueue) {
    // Declared before the server, whose handler waits on it, so that it is destroyed after the
    // server.
    Gate gate;
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
            gate.wait();
            response.set_content("{}", "application/json");
        });
    });
    struct Case {
        std::string url;
        long expectedError;
    } cases[] = {
        {server.url("/slow"), NSURLErrorTimedOut},
        {"http://127.0.0.1:" + std::to_string(closedPort()) + "/", NSURLErrorCannotConnectToHost},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        auto client = HTTPClient::client();
        // The handler holds its reply until the gate opens at the end of the test, so this limit
        // of 0.3 seconds is certain to pass first.
        client->setTimeoutInterval(0.3);
        client->GET(c.url, Value(), outcome.success(), outcome.failure());
        ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done(); })) << c.url;
        ASSERT_TRUE(outcome.failed) << c.url;
        EXPECT_TRUE(outcome.onMain);
        EXPECT_EQ(outcome.error.code, c.expectedError) << outcome.error.description();
    }
    // Lets the handler of the timed-out request return; it would otherwise go on waiting with its
    // reply unsent.
    gate.open();
}

// Each round gets a request as far as the server, gives it up in one of three ways, waits for the
// operation to end and then shows that neither callback ran.
TEST(HTTPClient, CancelledRequestsAndRequestsWhoseOwnerIsGoneCallNothing) {
    // Guards the gate pointer, which the test replaces for each round while handlers read it on
    // the server's threads.
    std::mutex mutex;
    std::shared_ptr<Gate> gate;  // the one holding this round's request
    std::atomic<int> arrived{0};
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/held", [&](const httplib::Request&, httplib::Response& response) {
            std::shared_ptr<Gate> held;
            {
                // The pointer is copied under the lock and waited on outside it. Waiting with the
                // lock held would block the next round where it swaps the gate, and the cancelled
                // round's gate is opened only after the last round.
                std::lock_guard lock(mutex);
                held = gate;
            }
            // Counted after the gate was copied: once the test sees 1, this handler holds its own
            // round's gate, and a later swap cannot reach it.
            ++arrived;
            held->wait();
            response.set_content(R"({"code":200})", "application/json");
        });
        s.Get("/marker", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"code":200})", "application/json");
        });
    });
    enum class Drop { cancel, cancelWhileTheReplyWaitsOnTheMainQueue, releaseOwner };
    // Keeps the gates of all rounds, so that handlers still waiting can be let go at the end.
    std::vector<std::shared_ptr<Gate>> gates;
    for (Drop drop : {Drop::cancel, Drop::cancelWhileTheReplyWaitsOnTheMainQueue, Drop::releaseOwner}) {
        SCOPED_TRACE(static_cast<int>(drop));
        {
            std::lock_guard lock(mutex);
            gate = std::make_shared<Gate>();
            gates.push_back(gate);
        }
        arrived = 0;
        bool called = false, ended = false;
        // Any shared object will do as an owner; its value is not used. It stays alive in the two
        // cancel rounds, so there only the cancelling can hold the callbacks back.
        auto owner = std::make_shared<int>(1);
        auto client = HTTPClient::client();
        client->setOwner(owner);
        auto operation = client->GET(
            server.url("/held"), Value(), [&](auto&, auto&) { called = true; }, [&](auto&) { called = true; });
        // Since no callback is expected, this observer is the sign that the operation is over.
        operation->addEndObserver([&] { ended = true; });
        // Giving up only after the request has arrived makes sure that a running request is
        // dropped, not one still to be sent.
        ASSERT_TRUE(runMainLoopUntil([&] { return arrived.load() == 1; }));
        switch (drop) {
        case Drop::cancel: operation->cancel(); break;
        case Drop::cancelWhileTheReplyWaitsOnTheMainQueue: {
            gates.back()->open();
            // Without running the main loop, so that the reply stays queued.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!operation->isFinished() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
            // The operation is finished while its reply has not been delivered, because delivery
            // needs the main loop, which this round has not run since the gate opened. Cancelling
            // now must still stop the callback already on its way.
            ASSERT_TRUE(operation->isFinished());
            operation->cancel();
            break;
        }
        // The gate stays shut in this round, so the end awaited below does not come from the
        // server's reply.
        case Drop::releaseOwner: owner.reset(); break;
        }
        ASSERT_TRUE(runMainLoopUntil([&] { return ended; }));
        // A later request's reply comes after anything the first could send.
        Outcome marker;
        HTTPClient::client()->GET(server.url("/marker"), Value(), marker.success(), marker.failure());
        ASSERT_TRUE(runMainLoopUntil([&] { return marker.done(); }));
        // Runs what is still queued, so that a late callback would be seen before the flag is
        // checked.
        drainMainQueue();
        EXPECT_FALSE(called);
        EXPECT_TRUE(operation->isFinished());
    }
    // Frees the handlers of the dropped requests; for the second round's gate, opened above, this
    // is a repeat.
    for (auto& g : gates) g->open();
}

// Sends the same header twice from one client, first with a plain value and then with a line break
// in it. The good request comes first to show that the field does reach the server, so the later
// failure is down to the value.
TEST(HTTPClient, HeaderFieldsThatCouldSplitTheRequestAreRefused) {
    Received received;
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/h", [&](const httplib::Request& request, httplib::Response& response) {
            received.take(request);
            // Echoes the field, so the reply itself proves what arrived.
            response.set_content(request.get_header_value("X-Token"), "text/plain");
        });
    });
    HTTPClient client(HTTPResponseKind::data);
    client.setValueForHTTPHeaderField("abc", "X-Token");
    Outcome good;
    client.GET(server.url("/h"), Value(), good.success(), good.failure());
    ASSERT_TRUE(runMainLoopUntil([&] { return good.done(); }));
    EXPECT_EQ(good.object, Value::data("abc"));

    // Sent as it stands, the CR LF would end the X-Token line and make X-Injected a header of its
    // own. The request has to fail through the callback instead.
    client.setValueForHTTPHeaderField("abc\r\nX-Injected: 1", "X-Token");
    Outcome bad;
    client.GET(server.url("/h"), Value(), bad.success(), bad.failure());
    ASSERT_TRUE(runMainLoopUntil([&] { return bad.done(); }));
    EXPECT_TRUE(bad.failed);
}

}  // namespace

namespace {

// Addresses come from replies and records: only http and https are fetched.
TEST(HTTPClient, AddressesOutsideTheWebAreRefused) {
    TemporaryFolder folder;
    // The file exists, so a client that did open file addresses would succeed here, and the
    // refusal cannot be mistaken for a missing file.
    writeFile(folder / "secret", "local file");
    // Nothing listens at the ftp address, so an attempt to connect would end in a connection
    // error. The unsupported code shows that the scheme was judged first. An empty address has no
    // scheme to judge and counts as malformed.
    struct Case {
        std::string url;
        long expectedError;
    } cases[] = {
        {"file://" + (folder / "secret"), NSURLErrorUnsupportedURL},
        {"ftp://127.0.0.1:" + std::to_string(closedPort()) + "/x", NSURLErrorUnsupportedURL},
        {"", NSURLErrorBadURL},
    };
    for (const auto& c : cases) {
        Outcome outcome;
        // The client is a temporary, gone at the end of this statement; the failure still has to
        // arrive.
        HTTPClient(HTTPResponseKind::data).GET(c.url, Value(), outcome.success(), outcome.failure());
        ASSERT_TRUE(runMainLoopUntil([&] { return outcome.done(); })) << c.url;
        ASSERT_TRUE(outcome.failed) << c.url;
        EXPECT_EQ(outcome.error.code, c.expectedError) << c.url << ": " << outcome.error.description();
    }
}

// Two requests go out and the reply to one is held. Settling must deliver the other and return,
// not wait for the held one.
TEST(HTTPClient, AHeldReplyWaitsOutsideTheSettlingUntilReleased) {
    LoopbackServer server([](httplib::Server& s) {
        for (const char* path : {"/held", "/free"})
            s.Post(path, [](const httplib::Request&, httplib::Response& response) {
                response.set_content(R"({"code":200})", "application/json");
            });
    });
    VirtualClock clock;
    // Set before the requests are made, so that the reply to /held cannot slip through first.
    HTTPReplyHold::holdRepliesTo("/held");
    Outcome held, free;
    HTTPClient::client()->POST(server.url("/held"), Value::dict(), held.success(), held.failure());
    HTTPClient::client()->POST(server.url("/free"), Value::dict(), free.success(), free.failure());
    clock.settle();  // returns although the held request has not answered
    EXPECT_TRUE(free.succeeded);
    EXPECT_FALSE(held.done());
    ASSERT_EQ(HTTPReplyHold::heldCount(), 1u);
    // Releases the held reply, but its callback still needs the main queue, hence the second
    // settle before the checks.
    HTTPReplyHold::clear();
    clock.settle();
    EXPECT_TRUE(held.succeeded) << held.error.description();
    EXPECT_TRUE(held.onMain);
    EXPECT_EQ(HTTPReplyHold::heldCount(), 0u);
}

}  // namespace
