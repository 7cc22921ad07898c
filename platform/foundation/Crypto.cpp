// Digests over EVP: one context per digest, freed on every path.
#include "platform/foundation/Crypto.h"

#include <openssl/evp.h>

namespace {

const EVP_MD* algorithmOf(Crypto::Algorithm algorithm) {
    return algorithm == Crypto::Algorithm::md5 ? EVP_md5() : EVP_sha1();
}

std::span<const uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::vector<uint8_t> digestOf(Crypto::Algorithm algorithm, std::span<const uint8_t> bytes) {
    Crypto::Digest digest(algorithm);
    digest.update(bytes);
    return digest.finish();
}

}  // namespace

namespace Crypto {

struct Digest::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Digest::Digest(Algorithm algorithm) : context_(std::make_unique<Context>()) {
    failed_ = !context_->ctx || EVP_DigestInit_ex(context_->ctx, algorithmOf(algorithm), nullptr) != 1;
}

Digest::~Digest() = default;

void Digest::update(std::span<const uint8_t> bytes) {
    if (failed_ || !context_) return;
    if (EVP_DigestUpdate(context_->ctx, bytes.data(), bytes.size()) != 1) failed_ = true;
}

void Digest::update(std::string_view bytes) { update(bytesOf(bytes)); }

std::vector<uint8_t> Digest::finish() {
    if (failed_ || !context_) return {};
    std::vector<uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned int size = 0;
    const bool ok = EVP_DigestFinal_ex(context_->ctx, out.data(), &size) == 1;
    context_.reset();
    if (!ok) return {};
    out.resize(size);
    return out;
}

std::string hexString(std::span<const uint8_t> bytes, HexCase hexCase) {
    const char* digits = hexCase == HexCase::upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::vector<uint8_t> md5(std::span<const uint8_t> bytes) { return digestOf(Algorithm::md5, bytes); }

std::vector<uint8_t> sha1(std::span<const uint8_t> bytes) { return digestOf(Algorithm::sha1, bytes); }

std::string md5Hex(std::string_view bytes, HexCase hexCase) { return hexString(md5(bytesOf(bytes)), hexCase); }

std::string sha1Hex(std::string_view bytes, HexCase hexCase) { return hexString(sha1(bytesOf(bytes)), hexCase); }

}  // namespace Crypto
