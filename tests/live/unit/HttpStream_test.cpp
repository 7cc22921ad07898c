/*
 * Drives HttpStream against loopback servers that replay a fixed raw answer, so the test controls
 * the status line, the fields and the body byte for byte. A test opens a stream on the server's
 * origin, then reads until isEnd() and checks the body, the truncated() flag or the redirect state
 * that open() left. open() answers 0 on success and -1 on failure. The last test needs no
 * connection: it checks the request text built by buildHttpRequest().
 */
#include "live/HttpStream.h"

#include "tests/support/live/LiveTestSupport.h"
#include "tools/live-standins/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace {

// Reads the whole body in pieces of `piece` bytes.
std::string readBody(HttpStream& stream, int64_t piece) {
    std::string body;
    std::vector<char> buffer(static_cast<size_t>(piece));
    // The end shows only on the read after the last bytes, so the final pass may get 0 and append
    // nothing. A negative result becomes a text that no case expects as its body, so an error
    // cannot pass for a short one.
    while (!stream.isEnd()) {
        const int64_t got = stream.read(buffer.data(), piece, true);
        if (got < 0) return "<error>";
        body.append(buffer.data(), static_cast<size_t>(got));
    }
    return body;
}

LoopbackHttpServer rawServer(const std::string& answer) {
    // Captured by value because the handler outlives the parameter. Each request gets the same
    // bytes, whatever it asks for.
    return LoopbackHttpServer([answer](const StandInRequest&) { return answer; });
}

}  // namespace

TEST(HttpStream, DecodesEachKindOfBody) {
    struct Case {
        const char* name;
        std::string answer;
        std::string body;
        // Set where the connection closes before the announced length or the current chunk is
        // complete. A body with neither framing ends by the close itself and is whole.
        bool truncated;
    };
    const std::string fourK(4096, 'k');
    // Chunk sizes are hexadecimal: 4 and 5 make up the nine bytes of "Wikipedia", while the "a" in
    // the last case announces ten bytes, of which three come.
    const Case cases[] = {
        {"chunk extensions are ignored, chunk CR LF never delivered",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4;name=value\r\nWiki\r\n5;x\r\npedia\r\n0\r\n\r\n",
         "Wikipedia", false},
        {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall of it", "all of it", false},
        {"Content-Length a multiple of 1024", "HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + fourK, fourK, false},
        {"bytes beyond Content-Length are not body", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabcdef", "abc",
         false},
        {"a repeated field keeps its first value",
         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 5\r\n\r\nhello", "he", false},
        {"field names are case-insensitive: a lower-case content-length",
         "HTTP/1.1 200 OK\r\ncontent-length: 2\r\n\r\nhello", "he", false},
        {"field names are case-insensitive: a lower-case transfer-encoding",
         "HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n4\r\nWiki\r\n0\r\n\r\n", "Wiki", false},
        {"the coding's name is case-insensitive too: Chunked",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4\r\nWiki\r\n0\r\n\r\n", "Wiki", false},
        {"chunked as the last of several codings",
         "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity, CHUNKED \r\n\r\n"
         "4\r\nWiki\r\n0\r\n\r\n",
         "Wiki", false},
        {"server closes before the announced length", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", "short",
         true},
        {"server closes inside a chunk", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\na\r\nabc", "abc", true},
    };
    for (const Case& c : cases) {
        auto server = rawServer(c.answer);
        HttpStream stream;
        ASSERT_EQ(stream.open(server.origin() + "/file.ts"), 0) << c.name;
        EXPECT_EQ(readBody(stream, 1024), c.body) << c.name;
        // A body cut short still opens with 0 and reads without an error, so this flag, asked
        // after the last read, is what tells it from a whole one.
        EXPECT_EQ(stream.truncated(), c.truncated) << c.name;
    }
}

TEST(HttpStream, NoticesTheEndOnTheReadAfterTheLastBytes) {
    auto server = rawServer("HTTP/1.1 200 OK\r\nContent-Length: 4096\r\n\r\n" + std::string(4096, 'x'));
    HttpStream stream;
    ASSERT_EQ(stream.open(server.origin() + "/"), 0);
    char buffer[1024];
    // 4096 bytes are exactly four reads of 1024. After the fourth nothing is left, yet isEnd()
    // stays false until a fifth read returns 0.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stream.read(buffer, 1024, true), 1024);
        EXPECT_FALSE(stream.isEnd());
    }
    EXPECT_EQ(stream.read(buffer, 1024, true), 0);
    EXPECT_TRUE(stream.isEnd());
}

TEST(HttpStream, FollowsA302ChainHopByHop) {
    // Built from the last hop back to the first, since each Location needs the origin of a server
    // that is already listening.
    auto last = rawServer("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\ndone");
    auto middle = rawServer("HTTP/1.1 302 Found\r\nLocation: " + last.origin() + "/c\r\nContent-Length: 0\r\n\r\n");
    auto first = rawServer("HTTP/1.1 302 Found\r\nLocation: " + middle.origin() + "/b\r\nContent-Length: 0\r\n\r\n");
    HttpStream stream;
    ASSERT_EQ(stream.open(first.origin() + "/a"), 0);
    // Counts redirects, not requests: /a to /b and /b to /c make two, with three requests sent.
    EXPECT_EQ(stream.redirectsFollowed(), 2);
    EXPECT_EQ(stream.url(), last.origin() + "/c");
    EXPECT_EQ(readBody(stream, 512), "done");
    EXPECT_EQ(last.requestCount(), 1u);
}

TEST(HttpStream, StopsARedirectLoop) {
    std::unique_ptr<LoopbackHttpServer> loop;
    std::string self;
    // Held by reference because the origin is known only once the server exists; self must be
    // filled in before open() sends the first request.
    loop = std::make_unique<LoopbackHttpServer>([&self](const StandInRequest&) {
        return "HTTP/1.1 302 Found\r\nLocation: " + self + "\r\nContent-Length: 0\r\n\r\n";
    });
    self = loop->origin() + "/again";
    HttpStream stream;
    EXPECT_EQ(stream.open(self), -1);
    EXPECT_EQ(stream.redirectsFollowed(), HttpStream::kMaxRedirects);
    // One request for the original URL and one for each redirect followed. The answer to the last
    // is a 302 again, and open() gives up without asking further.
    EXPECT_EQ(loop->requestCount(), static_cast<size_t>(HttpStream::kMaxRedirects) + 1);
    EXPECT_TRUE(stream.isEnd());
}

TEST(HttpStream, FailsOnOtherStatusesAndBadUrls) {
    for (const char* status : {"301 Moved", "404 Not Found", "500 Oops"}) {
        auto server = rawServer(std::string("HTTP/1.1 ") + status +
                                "\r\nLocation: http://127.0.0.1:1/\r\nContent-Length: 0\r\n\r\n");
        HttpStream stream;
        EXPECT_EQ(stream.open(server.origin() + "/"), -1) << status;
    }
    HttpStream stream;
    EXPECT_EQ(stream.open("https://127.0.0.1/x"), -1);
    EXPECT_EQ(stream.open("ftp://127.0.0.1/x"), -1);
}

// Each byte of a trickled header comes within the receive limit; the
// header as a whole must come within it too.
TEST(HttpStream, GivesUpAHeaderTrickledPastTheReceiveLimit) {
    // 40 bytes, 50 ms apart: 2 s in all.
    TricklingServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", 0, std::chrono::milliseconds(50));
    const std::string url = server.url("/a.ts");
    // The 38 header bytes take about 1.9 s, past the limit of 1 s, though the gap between two
    // bytes is only 50 ms. A limit restarted at each byte would not fire here.
    HttpStream stream(1, 1, 1);
    EXPECT_EQ(stream.open(url), -1);
    EXPECT_TRUE(stream.timedOut());
    // With room for the whole header the same answer opens.
    HttpStream patient(1, 10, 10);
    ASSERT_EQ(patient.open(url), 0);
    char body[4] = {};
    // One read gathers both body bytes although they arrive apart, and stops at Content-Length,
    // short of the four asked for.
    EXPECT_EQ(patient.read(body, sizeof body, true), 2);
    EXPECT_EQ(std::string(body, 2), "ok");
}

TEST(HttpStream, SendsTheProxysRequestFields) {
    EXPECT_EQ(buildHttpRequest("GET", "/a.ts", "cdn.example", 80, ""),
              "GET /a.ts HTTP/1.1\r\nHost:cdn.example\r\nConnection:close\r\nContent-Length:0\r\n"
              "Pragma:no-cache\r\nCache-Control:no-cache\r\nAccept:*/*\r\n\r\n");
    // Port 80 is the default for http and is left out of Host, as above; another port is appended.
    EXPECT_NE(buildHttpRequest("GET", "/", "h", 8080, "").find("Host:h:8080\r\n"), std::string::npos);
}
