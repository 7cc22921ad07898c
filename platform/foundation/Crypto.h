// Message digests (MD5, SHA-1) over OpenSSL's EVP interface, in the place of
// the device's CommonCrypto. The request signature of the web service and
// the file checksums are MD5 in hexadecimal; texts digest as their UTF-8
// bytes, which is what a std::string holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Crypto {

enum class HexCase { lower, upper };
enum class Algorithm { md5, sha1 };

// Two hexadecimal digits per byte.
std::string hexString(std::span<const uint8_t> bytes, HexCase hexCase = HexCase::lower);

// The raw digest (16 bytes for MD5, 20 for SHA-1); empty only if the
// crypto library refuses the algorithm.
std::vector<uint8_t> md5(std::span<const uint8_t> bytes);
std::vector<uint8_t> sha1(std::span<const uint8_t> bytes);

// The digest of a text's bytes in hexadecimal; empty only if the crypto
// library refuses the algorithm.
std::string md5Hex(std::string_view bytes, HexCase hexCase = HexCase::lower);
std::string sha1Hex(std::string_view bytes, HexCase hexCase = HexCase::lower);

// A digest fed in pieces, for content too large to hold at once (files are
// read 8192 bytes at a time).
class Digest {
public:
    explicit Digest(Algorithm algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    void update(std::span<const uint8_t> bytes);
    void update(std::string_view bytes);
    // Ends the digest; further updates are ignored. Empty when the library
    // failed at any step.
    std::vector<uint8_t> finish();

private:
    struct Context;
    std::unique_ptr<Context> context_;
    bool failed_ = false;
};

}  // namespace Crypto
