/*
 * Compares MD5 and SHA-1 with published test vectors, through the one-call functions and through a
 * Digest fed in pieces. Both ways have to agree, and the hex text comes out in lower case unless
 * upper case is asked for.
 */
#include "platform/foundation/Crypto.h"

#include <gtest/gtest.h>

namespace {

using Crypto::HexCase;

TEST(Crypto, MD5TestVectors) {
    // RFC 1321, appendix A.5, and the million-'a' vector.
    const struct {
        // A std::string and not a plain pointer, so that a row can hold the million-letter input
        // built at run time.
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
        {"中文", "a7bac2239fcdcb3a067903d8077c4a07"},  // a text digests as its UTF-8 bytes
    };
    // The message shows at most 20 characters of the input, which keeps a failure on the
    // million-letter row readable.
    for (const auto& c : cases) EXPECT_EQ(Crypto::md5Hex(c.input), c.digest) << c.input.substr(0, 20);
    EXPECT_EQ(Crypto::md5Hex("abc", HexCase::upper), "900150983CD24FB0D6963F7D28E17F72");
}

TEST(Crypto, SHA1TestVectors) {
    // FIPS 180 examples.
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const auto& c : cases) EXPECT_EQ(Crypto::sha1Hex(c.input), c.digest) << c.input.substr(0, 20);
    EXPECT_EQ(Crypto::sha1Hex("abc", HexCase::upper), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(Crypto, BytesAndPiecesGiveTheSameDigest) {
    const std::vector<uint8_t> bytes = {'a', 'b', 'c'};
    EXPECT_EQ(Crypto::hexString(Crypto::md5(bytes)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Crypto::md5(bytes).size(), 16u);
    EXPECT_EQ(Crypto::sha1(bytes).size(), 20u);

    // Fed 8192 bytes at a time with a short last piece, as files are read.
    const std::string million(1000000, 'a');
    Crypto::Digest digest(Crypto::Algorithm::md5);
    // One million is 122 pieces of 8192 bytes and a last one of 576; substr shortens that one by
    // itself. Neither the piece size nor the tail may change the digest.
    for (std::size_t at = 0; at < million.size(); at += 8192) digest.update(std::string_view(million).substr(at, 8192));
    EXPECT_EQ(Crypto::hexString(digest.finish()), "7707d6ae4e027c70eea2a935c2296f21");
    digest.update("more");  // ignored once finished
    // finish() hands out the digest once. A second call gives an empty result, not the old digest
    // or one that includes the late bytes.
    EXPECT_TRUE(digest.finish().empty());

    // Bytes below 16 need their leading zero, or the text would lose its two digits per byte: 0x0a
    // has to give "0a".
    const uint8_t raw[] = {0x00, 0x0a, 0xff};
    EXPECT_EQ(Crypto::hexString(raw), "000aff");
    EXPECT_EQ(Crypto::hexString(raw, HexCase::upper), "000AFF");
}

}  // namespace
