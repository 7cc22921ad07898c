// UUIDs from OpenSSL's random generator, which draws on the kernel's; the
// kernel's getrandom is asked directly when OpenSSL cannot serve.
#include "platform/foundation/UUID.h"

#include "platform/foundation/Crypto.h"

#include <openssl/rand.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>

namespace {

bool fillRandom(std::array<uint8_t, 16>& bytes) {
    if (RAND_bytes(bytes.data(), int(bytes.size())) == 1) return true;
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        filled += std::size_t(got);
    }
    return true;
}

}  // namespace

namespace UUID {

std::string randomUUIDString() {
    std::array<uint8_t, 16> bytes{};
    if (!fillRandom(bytes)) return {};
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    const std::string hex = Crypto::hexString(bytes, Crypto::HexCase::upper);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

}  // namespace UUID
