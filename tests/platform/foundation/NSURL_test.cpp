#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

namespace {

TEST(NSURL, StringsWithASchemeMakeURLsAndOthersDoNot) {
    struct Case {
        const char* text;
        const char* scheme;  // nullptr: no URL
        const char* path;
    } cases[] = {
        {"http://127.0.0.1:8080/media/a.mp4?x=1", "http", "/media/a.mp4"},
        {"HTTPS://host/v%20ideo.mp4#t", "https", "/v ideo.mp4"},
        {"file:///tmp/a%2Bb.mp4", "file", "/tmp/a+b.mp4"},
        {"http://host", "http", ""},
        {"", nullptr, nullptr},
        {"no scheme here", nullptr, nullptr},
        {"/just/a/path", nullptr, nullptr},
        {"1http://host/", nullptr, nullptr},
        {"http://host/with space", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        auto url = NSURL::URLWithString(c.text);
        if (!c.scheme) {
            EXPECT_EQ(url, nullptr) << c.text;
            continue;
        }
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->absoluteString(), c.text);
        EXPECT_EQ(url->isFileURL(), std::string(c.scheme) == "file");
    }
}

TEST(NSURL, FilePathsBecomeAbsoluteFileURLs) {
    auto url = NSURL::fileURLWithPath("/var/media/clip.mp4");
    ASSERT_TRUE(url);
    EXPECT_TRUE(url->isFileURL());
    EXPECT_EQ(url->absoluteString(), "file:///var/media/clip.mp4");
    EXPECT_EQ(url->path(), "/var/media/clip.mp4");
    auto relative = NSURL::fileURLWithPath("clip.mp4");
    ASSERT_TRUE(relative);
    EXPECT_EQ(relative->path().front(), '/');
    EXPECT_EQ(NSURL::fileURLWithPath(""), nullptr);
    // Characters a URL gives a meaning to are escaped and come back in the path.
    auto odd = NSURL::fileURLWithPath("/tmp/50% off?#1 a.mp4");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->absoluteString(), "file:///tmp/50%25%20off%3F%231%20a.mp4");
    EXPECT_EQ(odd->path(), "/tmp/50% off?#1 a.mp4");
}

TEST(NSURL, AuthorityPartsComeApart) {
    struct Case {
        const char* text;
        const char* user;
        const char* password;
        bool hasUser;
        const char* host;
        long port;  // -1: none
        const char* query;
        const char* fragment;
    };
    const Case cases[] = {
        {"https://ann:s%40cret@example.com:8443/a/b?x=1#top", "ann", "s@cret", true, "example.com", 8443, "x=1", "top"},
        {"http://example.com/a", "", "", false, "example.com", -1, "", ""},
        {"http://bob@host/", "bob", "", true, "host", -1, "", ""},
        {"http://[::1]:81/p", "", "", false, "[::1]", 81, "", ""},
        {"http://host:/p#", "", "", false, "host", -1, "", ""},
        {"http://a@b@host:99999999/", "a@b", "", true, "host", -1, "", ""},
        {"mailto:x@y", "", "", false, "", -1, "", ""},
    };
    for (const Case& c : cases) {
        auto url = NSURL::URLWithString(c.text);
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->user(), c.user) << c.text;
        EXPECT_EQ(url->password(), c.password) << c.text;
        EXPECT_EQ(url->hasUser(), c.hasUser) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port().value_or(-1), c.port) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
    }
}

}  // namespace
