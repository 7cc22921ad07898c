#include "live/UrlHelpers.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <strings.h>
#include <vector>

namespace {
constexpr size_t kHostLimit = 1023;
constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<ParsedUrl> parseUrl(const std::string& url) {
    // Only plain HTTP: the proxy has no TLS, and a four-letter scheme that is
    // not "http" is nothing it can fetch.
    if (url.size() < 7 || strncasecmp(url.c_str(), "http://", 7) != 0) return std::nullopt;
    ParsedUrl parsed;
    const size_t slash = url.find('/', 7);
    const std::string authority = url.substr(7, slash == std::string::npos ? std::string::npos : slash - 7);
    parsed.path = slash == std::string::npos ? "/" : url.substr(slash);
    const size_t colon = authority.find(':');
    parsed.host = authority.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string digits = authority.substr(colon + 1);
        if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const unsigned long port = std::stoul(digits);
        if (port == 0 || port > 65535) return std::nullopt;
        parsed.port = static_cast<uint16_t>(port);
    }
    if (parsed.host.empty() || parsed.host.size() > kHostLimit) return std::nullopt;
    return parsed;
}

std::string urlAuthority(const ParsedUrl& url) {
    return url.port == 80 ? url.host : url.host + ":" + std::to_string(url.port);
}

std::string urlEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string urlDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::optional<std::string> normaliseRequestPath(const std::string& path) {
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7F) return std::nullopt;
    if (path.empty() || path[0] != '/') return std::nullopt;
    const size_t question = path.find('?');
    const std::string query = question == std::string::npos ? "" : path.substr(question);
    const std::string route = path.substr(0, question);
    std::vector<std::string> kept;
    size_t at = 1;
    for (;;) {
        const size_t slash = route.find('/', at);
        const std::string segment = route.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        std::string plain;
        for (size_t i = 0; i < segment.size(); ++i) {
            if (segment[i] == '%' && i + 2 < segment.size() && segment[i + 1] == '2' &&
                (segment[i + 2] == 'e' || segment[i + 2] == 'E')) {
                plain += '.';
                i += 2;
            } else {
                plain += segment[i];
            }
        }
        const bool last = slash == std::string::npos;
        if (plain == "..") {
            if (kept.empty()) return std::nullopt;
            kept.pop_back();
            if (last) kept.emplace_back();
        } else if (plain == ".") {
            if (last) kept.emplace_back();
        } else {
            kept.push_back(segment);
        }
        if (last) break;
        at = slash + 1;
    }
    std::string normal;
    for (const std::string& segment : kept) normal += "/" + segment;
    if (normal.empty()) normal = "/";
    return normal + query;
}

std::string lastPathComponent(const std::string& text) {
    const size_t slash = text.rfind('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::optional<uint32_t> resolveHost(const std::string& host) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return std::nullopt;
    const uint32_t address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(found);
    return address;
}
