/*
 * Makes and checks the service's secrets with OpenSSL. Passwords go through PBKDF2 with a fresh
 * salt, and the salt and iteration count travel with the digest, so a check repeats the derivation
 * from the stored values alone. Tokens, file ids and verification codes all draw on one random
 * source, which throws rather than return weak bytes.
 */
#include "tools/service/Secrets.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace velora::service
{

namespace
{

// The state holds test accounts of a loopback stand-in: salted and
// stretched enough that no password sits in it readable, cheap enough for
// the tests (under AddressSanitizer) to sign in many times.
constexpr int kPasswordIterations = 4096;
// Equals the output length of SHA-256, the hash PBKDF2 runs on here.
constexpr int kDigestSize = 32;

std::string randomBytes(std::size_t count)
{
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1)
    {
        throw std::runtime_error("no random bytes");
    }
    return bytes;
}

std::string hex(std::string_view bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (const char c : bytes)
    {
        // Without the unsigned cast a byte above 0x7F could be negative and index outside the
        // digits. Byte 0xA7 gives "a7".
        const auto b = static_cast<unsigned char>(c);
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

std::string pbkdf2(std::string_view password, const std::string& salt, int iterations)
{
    std::string out(kDigestSize, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                      EVP_sha256(), kDigestSize, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

} // namespace

PasswordHash hashPassword(std::string_view password)
{
    PasswordHash h;
    h.salt = randomBytes(16);
    h.iterations = kPasswordIterations;
    h.digest = pbkdf2(password, h.salt, h.iterations);
    return h;
}

bool passwordMatches(std::string_view password, const PasswordHash& stored)
{
    // A record with another digest length is refused here, since the comparison below reads
    // exactly kDigestSize bytes from both sides.
    if (stored.iterations <= 0 || stored.digest.size() != kDigestSize)
        return false;
    const std::string digest = pbkdf2(password, stored.salt, stored.iterations);
    // Takes the same time wherever the first difference lies.
    return CRYPTO_memcmp(digest.data(), stored.digest.data(), kDigestSize) == 0;
}

std::string newUserToken()
{
    return hex(randomBytes(16));
}

std::string tokenDigest(std::string_view token)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(token.data(), token.size(), digest, &length, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string newVerificationCode()
{
    // Bytes of 250 and above are drawn again, so that every digit is as likely.
    std::string code;
    while (code.size() < 6)
    {
        const auto b = static_cast<unsigned char>(randomBytes(1)[0]);
        // 250 is the largest multiple of ten a byte can reach: 0 to 249 holds each last digit 25
        // times. Byte 137 gives '7'.
        if (b < 250)
            code.push_back(static_cast<char>('0' + b % 10));
    }
    return code;
}

std::string newFileId()
{
    return hex(randomBytes(8));
}

} // namespace velora::service
