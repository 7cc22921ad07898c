/*
 * Runs Base64 in both directions over fixed pairs and over all byte values, then checks where the
 * decoder is lenient and where it refuses. Missing padding and leftover bits are accepted, while
 * wrong padding, white space and foreign characters give nullopt instead of a partial result.
 */
#include "platform/foundation/Base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64, EncodesAndDecodesTheRFC4648Vectors) {
    const struct {
        const char* bytes;
        const char* encoded;
    } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"中文😀", "5Lit5paH8J+YgA=="},
        {"?>?", "Pz4/"},  // the last two letters of the alphabet
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64::encode(std::string_view(c.bytes)), c.encoded) << c.bytes;
        EXPECT_EQ(Base64::decodeToString(c.encoded), c.bytes) << c.encoded;
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(uint8_t(i));
    // Divided by three, these sizes leave 2, 0 and 1 bytes over, so each padding case occurs: "=",
    // none and "==".
    for (std::size_t size : {254u, 255u, 256u}) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(size));
        EXPECT_EQ(Base64::decode(Base64::encode(part)), part) << size;
    }
}

TEST(Base64, UnpaddedInputDecodes) {
    EXPECT_EQ(Base64::decodeToString("Zg"), "f");
    EXPECT_EQ(Base64::decodeToString("Zm8"), "fo");
    // Z is 25 and h is 33, in bits 011001 100001. The first eight make 0x66, the letter f, and the
    // last four, 0001, are dropped.
    EXPECT_EQ(Base64::decodeToString("Zh=="), "f");  // leftover bits are ignored
}

TEST(Base64, InvalidInputIsRejected) {
    for (const char* bad :
         {"Z", "Zm9vY", "Zg=", "Zg===", "Z=g=", "====", "=", "Zm9v!", "Zm 9v", "Zm9v\n", "Zm9v-_", "\xC3\xA9xyz"})
        EXPECT_EQ(Base64::decode(bad), std::nullopt) << bad;
}

}  // namespace
