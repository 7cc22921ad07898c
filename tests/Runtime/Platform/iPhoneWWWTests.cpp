// The platform's web request over the shell's connection, against servers on
// the loopback interface: GET or POST by the body, the version header, error
// statuses with their bodies, a redirect that is not followed, a 304 that is
// delivered, progress, an abort that drops what comes after it, a server
// that announces far more than it sends, large bodies framed every way, a
// destroy on the main thread while the connection is open, a bundle body
// whose transfer fails half way, and local files read through file URLs
// (never through a server's redirect).
#include "Runtime/Files/Archive/ArchiveStorageFormat.h"
#include "Runtime/Platform/iOS/iPhoneWWW.h"
#include "tests/platform/net/NetTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>

namespace
{
using nettest::LoopbackServer;
using nettest::runMainLoopUntil;

struct RequestRef
{
    explicit RequestRef(WWW* request) : www(static_cast<iPhoneWWW*>(request)) {}
    ~RequestRef()
    {
        if (www != nullptr)
            www->Release();
    }
    iPhoneWWW* www;
};

class IPhoneWWWTest : public ::testing::Test
{
protected:
    void SetUp() override { SetWWWBackend(&CreateIPhoneWWW); }
    void TearDown() override
    {
        nettest::drainMainQueue();
        SetWWWBackend(nullptr);
    }
    static WWW* Get(const std::string& url, const WWWHeaders& headers = WWWHeaders())
    {
        return WWW::Create(url, nullptr, 0, headers, true, false, Hash128(), 0);
    }
    static bool RunUntilDone(WWW& request)
    {
        const bool done = runMainLoopUntil([&] { return request.IsDone(); });
        nettest::drainMainQueue();
        return done;
    }
};

TEST_F(IPhoneWWWTest, ABodyMakesItAPostAndEveryRequestCarriesTheVersion)
{
    std::string method, body, version, custom;
    LoopbackServer server(
        [&](httplib::Server& s)
        {
            auto record = [&](const httplib::Request& request, httplib::Response& response)
            {
                method = request.method;
                body = request.body;
                version = request.get_header_value("X-Kovex-Version");
                custom = request.get_header_value("x-custom");
                response.set_content("ok", "text/plain");
            };
            s.Get("/echo", record);
            s.Post("/echo", record);
        });
    {
        RequestRef get(Get(server.url("/echo"), {{"X-Custom", "a"}, {"x-custom", "b"}}));
        ASSERT_TRUE(RunUntilDone(*get.www));
        EXPECT_EQ(method, "GET");
        EXPECT_EQ(version, "5.3.1f1");
        EXPECT_EQ(custom, "a") << "of names that differ in case the first in byte order";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(get.www->GetData()), get.www->GetSize()), "ok");
        EXPECT_EQ(get.www->GetError(), nullptr);
        EXPECT_FLOAT_EQ(get.www->GetProgress(), 1.0f);
        EXPECT_FLOAT_EQ(get.www->GetUploadProgress(), 1.0f);
        EXPECT_EQ(get.www->GetETA(), 0.0);
        EXPECT_EQ(get.www->GetStatusCode(), 200);
        EXPECT_NE(get.www->GetResponseHeaders().find("Content-Type: text/plain\r\n"), std::string::npos);
    }
    {
        const char form[] = "a=1&b=2";
        RequestRef post(WWW::Create(server.url("/echo"), form, 7, WWWHeaders(), true, false, Hash128(), 0));
        ASSERT_TRUE(RunUntilDone(*post.www));
        EXPECT_EQ(method, "POST");
        EXPECT_EQ(body, "a=1&b=2");
    }
    {
        RequestRef empty(WWW::Create(server.url("/echo"), "x", 0, WWWHeaders(), true, false, Hash128(), 0));
        ASSERT_TRUE(RunUntilDone(*empty.www));
        EXPECT_EQ(method, "GET") << "a body of length 0 is none";
    }
}

TEST_F(IPhoneWWWTest, StatusesErrorsRedirectsAndNotModified)
{
    LoopbackServer server(
        [](httplib::Server& s)
        {
            s.Get("/missing",
                  [](const httplib::Request&, httplib::Response& r)
                  {
                      r.status = 404;
                      r.set_content("no such page", "text/plain");
                  });
            s.Get("/moved",
                  [](const httplib::Request&, httplib::Response& r)
                  {
                      r.status = 302;
                      r.set_header("Location", "/elsewhere");
                      r.set_content("moved body", "text/plain");
                  });
            s.Get("/same", [](const httplib::Request&, httplib::Response& r) { r.status = 304; });
        });
    {
        RequestRef missing(Get(server.url("/missing")));
        ASSERT_TRUE(RunUntilDone(*missing.www));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(missing.www->GetData()), missing.www->GetSize()),
                  "no such page")
            << "the body is still delivered";
        ASSERT_NE(missing.www->GetError(), nullptr);
        EXPECT_STREQ(missing.www->GetError(), "not found");
        EXPECT_EQ(missing.www->GetStatusCode(), 404);
    }
    {
        RequestRef moved(Get(server.url("/moved")));
        ASSERT_TRUE(RunUntilDone(*moved.www));
        EXPECT_EQ(moved.www->GetSize(), 0u) << "a redirect delivers no body";
        EXPECT_EQ(moved.www->GetStatusCode(), 302);
        const ResponseHeaderMap& headers = moved.www->GetResponseHeaderMap();
        ASSERT_TRUE(headers.count("location"));
        EXPECT_EQ(headers.at("location").find("/elsewhere") != std::string::npos, true) << headers.at("location");
        EXPECT_EQ(moved.www->GetError(), nullptr);
    }
    {
        RequestRef same(Get(server.url("/same")));
        ASSERT_TRUE(RunUntilDone(*same.www));
        EXPECT_EQ(same.www->GetStatusCode(), 304) << "delivered, not a redirect";
        EXPECT_EQ(same.www->GetError(), nullptr);
    }
}

// Before any response progress is 0.5 and upload progress 0; an abort makes
// the request done at once and drops what arrives after it.
TEST_F(IPhoneWWWTest, AnAbortedRequestIsDoneAndKeepsNothingThatCameLater)
{
    nettest::Gate release;
    LoopbackServer server(
        [&](httplib::Server& s)
        {
            s.Get("/slow",
                  [&](const httplib::Request&, httplib::Response& r)
                  {
                      release.wait();
                      r.set_content(std::string(4096, 'x'), "text/plain");
                  });
        });
    RequestRef slow(Get(server.url("/slow")));
    EXPECT_FLOAT_EQ(slow.www->GetProgress(), 0.5f);
    EXPECT_FLOAT_EQ(slow.www->GetUploadProgress(), 0.0f);
    EXPECT_FALSE(slow.www->IsDone());
    nettest::drainMainQueue(); // the connection is made on the main queue
    slow.www->Cancel();
    EXPECT_TRUE(slow.www->IsDone()) << "done at once";
    release.open();
    runMainLoopUntil([&] { return slow.www->IsDownloadDone() && slow.www->GetSize() > 0; }, 1.0);
    EXPECT_EQ(slow.www->GetSize(), 0u) << "data after the abort is dropped";
}

// A reply that announces 4 GiB - 1 and sends ten bytes before the server
// closes: a bounded reservation, the ten bytes, and a failure.
TEST_F(IPhoneWWWTest, AnAnnouncedLengthIsNotReservedWhole)
{
    nettest::FixedReplyServer server("HTTP/1.1 200 OK\r\nContent-Length: 4294967295\r\n\r\n0123456789");
    RequestRef big(Get(server.url("/big")));
    ASSERT_TRUE(RunUntilDone(*big.www));
    EXPECT_EQ(big.www->GetSize(), 10u);
    EXPECT_NE(big.www->GetError(), nullptr) << "the connection ended short";
    EXPECT_EQ(big.www->GetExpectedLength(), 4294967295u);
    EXPECT_LE(big.www->GetReservedBytes(), DownloadHandlerBuffer::kMaximumReserve);
}

// A length past 4 GiB is the expected length whole, not its low 32 bits
// (5 GiB + 7 once read as 1 GiB + 7).
TEST_F(IPhoneWWWTest, AnAnnouncedLengthAbove4GiBIsExpectedWhole)
{
    const uint64_t announced = (uint64_t(5) << 30) + 7;
    nettest::FixedReplyServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(announced) +
                                     "\r\n\r\n0123456789");
    RequestRef big(Get(server.url("/big")));
    ASSERT_TRUE(RunUntilDone(*big.www));
    EXPECT_EQ(big.www->GetSize(), 10u);
    EXPECT_EQ(big.www->GetExpectedLength(), announced);
    EXPECT_LE(big.www->GetReservedBytes(), DownloadHandlerBuffer::kMaximumReserve);
}

// Bodies larger than the first reservation, as servers send them: the
// announced length whole, short of it (the connection closes early), past
// it, no length at all, and chunked. The bytes kept are the ones sent, up to
// the announced length, and no more is reserved than it.
TEST_F(IPhoneWWWTest, ALargeBodyArrivesWholeWhateverItsFraming)
{
    const size_t length = DownloadHandlerBuffer::kMaximumReserve + (3u << 20);
    std::string body(length, '\0');
    for (size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<char>((i * 131) ^ (i >> 9));
    const std::string announced = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
    std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < length; at += 1u << 20)
    {
        const size_t piece = std::min<size_t>(1u << 20, length - at);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece);
        chunked += size + body.substr(at, piece) + "\r\n";
    }
    chunked += "0\r\n\r\n";
    struct Case
    {
        const char* name;
        std::string reply;
        size_t kept;
        bool fails;
    };
    const Case cases[] = {
        {"the announced length", announced + body, length, false},
        {"less than announced", announced + body.substr(0, length - (2u << 20)), length - (2u << 20), true},
        {"more than announced", announced + body + "trailing bytes", length, false},
        {"no length", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body, length, false},
        {"chunked", chunked, length, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        nettest::FixedReplyServer server(c.reply);
        RequestRef request(Get(server.url("/body")));
        ASSERT_TRUE(RunUntilDone(*request.www));
        EXPECT_EQ(request.www->GetError() != nullptr, c.fails);
        ASSERT_EQ(request.www->GetSize(), c.kept);
        EXPECT_EQ(std::memcmp(request.www->GetData(), body.data(), c.kept), 0) << "the bytes as sent";
        EXPECT_LE(request.www->GetReservedBytes(), std::max(length, 2 * c.kept));
    }
}

// Destroying (the last release) on the main thread while the connection is
// open cancels it instead of waiting for an end only the main thread brings;
// also after an abort (a script's Dispose), which makes the request done at
// once while its connection is still open.
TEST_F(IPhoneWWWTest, ReleasingAnOpenRequestOnTheMainThreadCancelsIt)
{
    for (bool abortedFirst : {false, true})
    {
        nettest::Gate release;
        LoopbackServer server(
            [&](httplib::Server& s)
            {
                s.Get("/held",
                      [&](const httplib::Request&, httplib::Response& r)
                      {
                          release.wait();
                          r.set_content("late", "text/plain");
                      });
            });
        WWW* held = Get(server.url("/held"));
        nettest::drainMainQueue();
        ASSERT_FALSE(held->IsDone());
        if (abortedFirst)
        {
            held->Cancel();
            ASSERT_TRUE(held->IsDone());
        }
        held->Release(); // returns: the connection is cancelled
        release.open();
        nettest::drainMainQueue();
    }
}

// A bundle body whose transfer fails after its signature was recognised:
// the stream is told no more comes, so the request ends (with an error)
// instead of waiting for ever.
TEST_F(IPhoneWWWTest, ABundleTransferThatFailsHalfWayStillEnds)
{
    std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    reply += kArchiveSignatureFS;
    reply += std::string(1, '\0') + std::string(200, 'z');
    nettest::FixedReplyServer server(reply);
    RequestRef bundle(Get(server.url("/scene.bundle")));
    ASSERT_TRUE(runMainLoopUntil([&] { return bundle.www->IsDownloadDone(); }));
    ASSERT_NE(bundle.www->GetAssetBundleStream(), nullptr) << "recognised as a bundle";
    ASSERT_TRUE(RunUntilDone(*bundle.www));
    EXPECT_NE(bundle.www->GetError(), nullptr);
}

// A file URL reads the local file: its bytes and length, status 200, no
// response headers, no error, done; a missing file ends with the
// platform's file error as the error text and no bytes.
TEST_F(IPhoneWWWTest, AFileUrlReadsTheLocalFile)
{
    TemporaryFolder folder;
    const std::string bytes = nettest::patternedBytes(150 * 1024 + 3);
    std::ofstream(folder / "clip.mp4", std::ios::binary) << bytes;
    {
        RequestRef file(Get("file://" + folder / "clip.mp4"));
        ASSERT_TRUE(RunUntilDone(*file.www));
        EXPECT_EQ(file.www->GetError(), nullptr);
        ASSERT_EQ(file.www->GetSize(), bytes.size());
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(file.www->GetData()), file.www->GetSize()) == bytes);
        EXPECT_EQ(file.www->GetStatusCode(), 200);
        EXPECT_TRUE(file.www->GetResponseHeaderMap().empty());
        EXPECT_TRUE(file.www->IsDownloadComplete());
        EXPECT_FLOAT_EQ(file.www->GetProgress(), 1.0f);
    }
    {
        RequestRef missing(Get("file://" + folder / "missing.mp4"));
        ASSERT_TRUE(RunUntilDone(*missing.www));
        ASSERT_NE(missing.www->GetError(), nullptr);
        EXPECT_STREQ(missing.www->GetError(), "The requested URL was not found on this server.");
        EXPECT_EQ(missing.www->GetStatusCode(), -1100);
        EXPECT_EQ(missing.www->GetSize(), 0u);
        EXPECT_FALSE(missing.www->IsDownloadComplete());
    }
}

// A server's redirect to a file URL reaches the request as the redirect
// response: the file is never read.
TEST_F(IPhoneWWWTest, ARedirectToAFileUrlDoesNotReadTheFile)
{
    TemporaryFolder folder;
    std::ofstream(folder / "secret") << "local secret";
    const std::string target = "file://" + folder / "secret";
    LoopbackServer server(
        [&](httplib::Server& s)
        {
            s.Get("/to-file",
                  [&](const httplib::Request&, httplib::Response& r)
                  {
                      r.status = 302;
                      r.set_header("Location", target);
                  });
        });
    RequestRef moved(Get(server.url("/to-file")));
    ASSERT_TRUE(RunUntilDone(*moved.www));
    EXPECT_EQ(moved.www->GetStatusCode(), 302);
    EXPECT_EQ(moved.www->GetSize(), 0u);
    const ResponseHeaderMap& headers = moved.www->GetResponseHeaderMap();
    ASSERT_TRUE(headers.count("location"));
    EXPECT_EQ(headers.at("location"), target);
}
} // namespace
