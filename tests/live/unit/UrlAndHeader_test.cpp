#include "live/HttpHeader.h"
#include "live/HttpStream.h"
#include "live/UrlHelpers.h"

#include <gtest/gtest.h>

TEST(UrlHelpers, ParseUrl) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        const char* path;
        uint16_t port;
    };
    const Case cases[] = {
        {"http://cdn.example/live/a.m3u8", true, "cdn.example", "/live/a.m3u8", 80},
        {"HTTP://Cdn.Example:8080", true, "Cdn.Example", "/", 8080},
        {"http://cdn.example/a:b/c.ts", true, "cdn.example", "/a:b/c.ts", 80},  // colon in the path only
        {"https://cdn.example/a.ts", false, "", "", 0},
        {"abcd://cdn.example/a.ts", false, "", "", 0},
        {"http://cdn.example:99999/", false, "", "", 0},
        {"http://:80/", false, "", "", 0},
        {"", false, "", "", 0},
    };
    for (const Case& c : cases) {
        const auto parsed = parseUrl(c.url);
        ASSERT_EQ(parsed.has_value(), c.ok) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(parsed->host, c.host) << c.url;
        EXPECT_EQ(parsed->path, c.path) << c.url;
        EXPECT_EQ(parsed->port, c.port) << c.url;
    }
    EXPECT_FALSE(parseUrl("http://" + std::string(1024, 'h') + "/"));
}

TEST(UrlHelpers, EncodeEveryByteButLettersAndDigits) {
    EXPECT_EQ(urlEncode("aZ9-._~ /?&="), "aZ9%2D%2E%5F%7E%20%2F%3F%26%3D");
    EXPECT_EQ(urlEncode("\xe6\xb5\x8b"), "%E6%B5%8B");  // one UTF-8 character, three bytes
    EXPECT_EQ(urlDecode(urlEncode("uuid&x=1")), "uuid&x=1");
    EXPECT_EQ(lastPathComponent("http://h/a/b.ts"), "b.ts");
    EXPECT_EQ(lastPathComponent("plain"), "plain");
}

TEST(HttpHeader, ParsesRequestsAndResponses) {
    const std::string request =
        "GET /host/live/a.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:2016\r\nX: 1\r\nX: 2\r\nno colon\r\n";
    HttpHeaderMap map;
    parseHttpHeader(map, request.data(), request.size());
    EXPECT_EQ(map["httpMethod"], "GET");
    EXPECT_EQ(map["httpPath"], "/host/live/a.m3u8");
    EXPECT_EQ(map["httpVersion"], "1.1");
    EXPECT_EQ(map["Host"], "127.0.0.1:2016");
    EXPECT_EQ(map["X"], "1");
    EXPECT_EQ(map.count("no colon"), 0u);

    const std::string response = "HTTP/1.0 200 OK\r\nContent-Type: video/MP2T\r\nA: b\r\n";
    parseHttpHeader(map, response.data(), response.size());
    EXPECT_EQ(map.count("Host"), 0u);
    EXPECT_EQ(map["httpCode"], "200");
    EXPECT_EQ(buildHttpHeader(map), "HTTP/1.0 200 OK\r\nA:b\r\nContent-Type:video/MP2T\r\n\r\n");

    const std::string longValue = "GET / HTTP/1.1\r\nV: " + std::string(3000, 'v') + "\r\n";
    parseHttpHeader(map, longValue.data(), longValue.size());
    EXPECT_EQ(map["V"].size(), 1023u);
    EXPECT_EQ(findHeaderEnd("ab\r\n\r\n", 6), 2u);
    EXPECT_FALSE(findHeaderEnd("ab\r\n\r", 5));
}

TEST(HttpHeader, FieldNamesAreCaseInsensitiveAndBareLineFeedsEndLines) {
    const std::string text = "HTTP/1.1 200 OK\ncontent-length: 5\nCONTENT-LENGTH: 9\ntransfer-encoding: chunked\n";
    HttpHeaderMap map;
    parseHttpHeader(map, text.data(), text.size());
    EXPECT_EQ(map["Content-Length"], "5");  // the first of the two, whatever the case
    EXPECT_EQ(map.count("Transfer-Encoding"), 1u);
    EXPECT_EQ(map["httpCode"], "200");

    struct Case {
        std::string bytes;
        bool found;
        size_t textEnd, bodyStart;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1\r\nHost: h\r\n\r\nbody", true, 25, 27},
        {"GET / HTTP/1.1\nHost: h\n\nbody", true, 23, 24},
        {"GET / HTTP/1.1\nHost: h\n\r\n", true, 23, 25},
        {"GET / HTTP/1.1\r\nHost: h\r\n", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto end = findRequestHeaderEnd(c.bytes.data(), c.bytes.size());
        ASSERT_EQ(end.has_value(), c.found) << c.bytes;
        if (!c.found) continue;
        EXPECT_EQ(end->textEnd, c.textEnd) << c.bytes;
        EXPECT_EQ(end->bodyStart, c.bodyStart) << c.bytes;
    }
}

TEST(UrlHelpers, NormalisesRequestPathsAndRefusesControlBytes) {
    const std::pair<std::string, const char*> cases[] = {
        {"/h/live/a.ts", "/h/live/a.ts"},
        {"/h/live/x/../a.ts", "/h/live/a.ts"},
        {"/h/./live/%2E%2e/a.ts?x=../y", "/h/a.ts?x=../y"},
        {"/h/live/..", "/h/"},
        {"/..", nullptr},
        {"/h/../../a.ts", nullptr},
        {"/h/a\n.ts", nullptr},
        {std::string("/h/a\0.ts", 8), nullptr},
        {"/h/a\t.ts", nullptr},
        {"h/a.ts", nullptr},
    };
    for (const auto& [path, expected] : cases) {
        const auto normal = normaliseRequestPath(path);
        ASSERT_EQ(normal.has_value(), expected != nullptr) << path;
        if (expected) {
            EXPECT_EQ(*normal, expected) << path;
        }
    }
}

TEST(UrlHelpers, ResolvesRedirectLocations) {
    const std::string base = "http://cdn.example:8080/live/a.ts?sig=1";
    const std::pair<const char*, const char*> cases[] = {
        {"http://other.example/b.ts", "http://other.example/b.ts"},
        {"//other.example/b.ts", "http://other.example/b.ts"},
        {"/b.ts", "http://cdn.example:8080/b.ts"},
        {"b.ts?x", "http://cdn.example:8080/live/b.ts?x"},
        {"https://other.example/b.ts", ""},
        {"", ""},
    };
    for (const auto& [location, expected] : cases) EXPECT_EQ(resolveLocation(base, location), expected) << location;
}
