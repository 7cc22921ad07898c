// Passwords, user tokens and verification codes.
//
// Passwords are kept only as salted PBKDF2 hashes and user tokens only as
// SHA-256 digests, so the state file holds nothing that signs a user in.
#pragma once

#include <string>
#include <string_view>

namespace velora::service
{

struct PasswordHash
{
    std::string salt;   // raw bytes
    std::string digest; // raw bytes
    int iterations = 0;
};

PasswordHash hashPassword(std::string_view password);
bool passwordMatches(std::string_view password, const PasswordHash& stored);

// A new user token ("usersign"): 32 lowercase hexadecimal digits.
std::string newUserToken();
// What the state keeps of a token.
std::string tokenDigest(std::string_view token);

// A six-digit verification code.
std::string newVerificationCode();

// A random name for a stored file: 16 lowercase hexadecimal digits.
std::string newFileId();

} // namespace velora::service
