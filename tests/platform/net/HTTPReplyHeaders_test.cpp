// The reply header lines as the transport reads them: blocks, interim
// replies, folded fields, trailers, and the range a resumed reply carries.
#include "platform/net/HTTPReplyHeaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HTTPReplyHeaders, TheFirstByteAndWholeLengthOfARange) {
    struct Case {
        const char* field;
        std::int64_t first;
        std::int64_t whole;
    };
    const Case cases[] = {
        {"bytes 1000-1999/2000", 1000, 2000},
        {"  bytes   7-8/9 ", 7, 9},
        {"bytes 0-0/*", 0, -1},      // the whole length not known yet
        {"bytes */2000", -1, 2000},  // an unsatisfied range names no byte, but the length
        {"bytes -5-9/10", -1, -1},   // no byte comes before the first
        {"bytes 9-3/10", -1, -1},    // a range that ends before it starts
        {"bytes 5-/10", -1, -1},
        {"bytes 1-2/x", -1, -1},
        {"bytes 12", -1, -1},
        {"items 1-2/3", -1, -1},
        {"bytes 99999999999999999999-1/2", -1, -1},
        {"", -1, -1},
    };
    for (const Case& c : cases) {
        HTTPResponse response;
        response.headerFields = {{"Content-Range", c.field}};
        EXPECT_EQ(response.contentRange().first, c.first) << c.field;
        EXPECT_EQ(response.contentRange().whole, c.whole) << c.field;
    }
}

TEST(HTTPReplyHeaders, BlocksEndAtTheirBlankLineAndTrailersStartNone) {
    net_internal::ReplyHeaderBlock block;
    const std::vector<std::string> lines = {"HTTP/1.1 100 Continue\r\n",
                                            "\r\n",
                                            "HTTP/1.1 200 OK\r\n",
                                            "X-Long: first\r\n",
                                            "\t second \r\n",
                                            "Content-Length : 12\r\n",
                                            "\r\n",
                                            "Trailer: x\r\n",
                                            "\r\n"};
    std::vector<long> ended;
    for (const std::string& line : lines)
        if (net_internal::readReplyHeaderLine(block, line)) ended.push_back(block.status);
    EXPECT_EQ(ended, (std::vector<long>{100, 200}));
    const std::vector<std::pair<std::string, std::string>> fields = {{"X-Long", "first second"},
                                                                     {"Content-Length", "12"}};
    EXPECT_EQ(block.fields, fields) << "the trailer after the body is no field of the reply";
}

}  // namespace
