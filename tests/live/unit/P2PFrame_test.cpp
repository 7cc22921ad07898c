#include "live/P2PFrame.h"

#include <gtest/gtest.h>

#include <vector>

TEST(P2PFrame, PackReportsTheSizeItNeeds) {
    struct Case {
        uint32_t body;
        uint32_t room;
        int code;
        uint32_t size;
    };
    const Case cases[] = {
        {2041, 2048, 2, 2049},  // one byte too many for the request buffer
        {2040, 2048, 0, 2048},
        {0, 8, 0, 8},
        {0, 7, 2, 8},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> body(c.body, 0xab), out(c.room);
        uint32_t size = c.room;
        EXPECT_EQ(packP2PMessage(100, body.data(), c.body, out.data(), &size), c.code) << c.body;
        EXPECT_EQ(size, c.size) << c.body;
    }
    uint32_t size = 64;
    EXPECT_EQ(packP2PMessage(100, nullptr, 0, nullptr, &size), 1);
}

TEST(P2PFrame, PackWritesTheLittleEndianHeader) {
    const uint8_t body[3] = {1, 2, 3};
    uint8_t out[11];
    uint32_t size = sizeof out;
    ASSERT_EQ(packP2PMessage(101, body, 3, out, &size), 0);
    const uint8_t expected[] = {8, 0, 101, 0, 3, 0, 0, 0, 1, 2, 3};
    EXPECT_EQ(std::vector<uint8_t>(out, out + 11), std::vector<uint8_t>(expected, expected + 11));
}

TEST(P2PFrame, UnpackCodes) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int code;
    };
    const Case cases[] = {
        {"seven bytes", {8, 0, 100, 0, 0, 0, 0}, 2},
        {"announces 10 bytes, holds none", {8, 0, 100, 0, 10, 0, 0, 0}, 3},
        {"header byte not 8", {7, 0, 100, 0, 0, 0, 0, 0}, -104},
        {"body complete", {8, 0, 101, 0, 2, 0, 0, 0, 9, 9}, 0},
    };
    for (const Case& c : cases) {
        uint16_t type = 0;
        const void* body = nullptr;
        uint32_t length = 0;
        EXPECT_EQ(unpackP2PMessage(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &type, &body, &length),
                  c.code)
            << c.name;
        if (c.code == 0) {
            EXPECT_EQ(type, 101);
            EXPECT_EQ(length, 2u);
            EXPECT_EQ(body, c.bytes.data() + 8);
        }
    }
    EXPECT_EQ(unpackP2PMessage(nullptr, 8, nullptr, nullptr, nullptr), 1);
}

TEST(P2PFrame, HeaderReaderCodes) {
    const uint8_t good[8] = {8, 0, 100, 0, 5, 0, 0, 0};
    uint8_t header[8];
    uint32_t extra = 7;
    uint32_t length = 20;
    EXPECT_EQ(readP2PHeader(good, &length, header, &extra), 0);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(extra, 0u);
    EXPECT_EQ(p2pBodyLength(header), 5u);
    length = 20;
    EXPECT_EQ(readP2PHeader(nullptr, &length, header, &extra), -105);
    length = 7;
    EXPECT_EQ(readP2PHeader(good, &length, header, &extra), -104);
}
