// The reply header lines as the transport reads them: blocks, interim
// replies, folded fields, trailers, and the first byte of a resumed range.
#include "platform/net/HTTPReplyHeaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HTTPReplyHeaders, TheFirstByteOfAResumedRange) {
    struct Case {
        const char* field;
        std::int64_t start;
    };
    const Case cases[] = {
        {"bytes 1000-1999/2000", 1000},
        {"  bytes   7-8/9 ", 7},
        {"bytes 0-0/*", 0},
        {"bytes -5-9/10", -1},  // no byte comes before the first
        {"bytes */2000", -1},   // an unsatisfied range names no byte
        {"bytes 12", -1},
        {"items 1-2/3", -1},
        {"bytes 99999999999999999999-1/2", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        HTTPResponse response;
        response.headerFields = {{"Content-Range", c.field}};
        EXPECT_EQ(net_internal::contentRangeStart(response), c.start) << c.field;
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
