#include "platform/foundation/NSURL.h"

#include <cctype>
#include <filesystem>

namespace {

std::string percentDecoded(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

struct Authority {
    std::string_view userInfo;  // before the '@'
    bool hasUserInfo = false;
    std::string_view hostPort;
};

// The part between "//" and the path; nothing for a URL without "//".
Authority authorityOf(std::string_view text, std::size_t schemeLength) {
    Authority authority;
    std::string_view rest = text.substr(schemeLength + 1);
    if (rest.substr(0, 2) != "//") return authority;
    rest.remove_prefix(2);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    const std::size_t at = rest.rfind('@');
    if (at != std::string_view::npos) {
        authority.userInfo = rest.substr(0, at);
        authority.hasUserInfo = true;
        rest.remove_prefix(at + 1);
    }
    authority.hostPort = rest;
    return authority;
}

// The port's colon in "host:port", skipping an IPv6 literal's brackets.
std::size_t portColon(std::string_view hostPort) {
    const std::size_t bracket = hostPort.rfind(']');
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string_view::npos || (bracket != std::string_view::npos && colon < bracket))
        return std::string_view::npos;
    return colon;
}

}  // namespace

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return nullptr;
    if (!std::isalpha(static_cast<unsigned char>(text[0]))) return nullptr;
    std::string scheme;
    for (char c : text.substr(0, colon)) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return nullptr;
        scheme += static_cast<char>(std::tolower(u));
    }
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return nullptr;
    return std::make_shared<NSURL>(std::string(text), std::move(scheme));
}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(std::string_view path) {
    if (path.empty()) return nullptr;
    std::error_code error;
    std::string absolute = std::filesystem::absolute(std::filesystem::path(path), error).string();
    if (error) absolute = std::string(path);
    // Escaped so that path() gives the path back whatever it holds.
    std::string escaped;
    static const char* hex = "0123456789ABCDEF";
    for (char c : absolute) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::string_view("/-._~!$&'()*+,;=:@").find(c) != std::string_view::npos) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += hex[u >> 4];
            escaped += hex[u & 15];
        }
    }
    return std::make_shared<NSURL>("file://" + escaped, "file");
}

std::string NSURL::path() const {
    std::string_view rest(text_);
    rest.remove_prefix(scheme_.size() + 1);
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    }
    const std::size_t query = rest.find_first_of("?#");
    if (query != std::string_view::npos) rest = rest.substr(0, query);
    return percentDecoded(rest);
}

std::string NSURL::user() const {
    const Authority authority = authorityOf(text_, scheme_.size());
    return percentDecoded(authority.userInfo.substr(0, authority.userInfo.find(':')));
}

std::string NSURL::password() const {
    const Authority authority = authorityOf(text_, scheme_.size());
    const std::size_t colon = authority.userInfo.find(':');
    return colon == std::string_view::npos ? std::string() : percentDecoded(authority.userInfo.substr(colon + 1));
}

bool NSURL::hasUser() const { return authorityOf(text_, scheme_.size()).hasUserInfo; }

std::string NSURL::host() const {
    const std::string_view hostPort = authorityOf(text_, scheme_.size()).hostPort;
    return std::string(hostPort.substr(0, portColon(hostPort)));
}

std::optional<long> NSURL::port() const {
    const std::string_view hostPort = authorityOf(text_, scheme_.size()).hostPort;
    const std::size_t colon = portColon(hostPort);
    if (colon == std::string_view::npos || colon + 1 == hostPort.size() || hostPort.size() - colon > 6)
        return std::nullopt;
    long port = 0;
    for (char c : hostPort.substr(colon + 1)) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    return port;
}

std::string NSURL::query() const {
    std::string_view rest(text_);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t question = rest.find('?');
    return question == std::string_view::npos ? std::string() : std::string(rest.substr(question + 1));
}

std::string NSURL::fragment() const {
    const std::size_t hash = text_.find('#');
    return hash == std::string::npos ? std::string() : text_.substr(hash + 1);
}

bool NSURL::hasFragment() const { return text_.find('#') != std::string::npos; }
