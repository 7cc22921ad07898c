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

} // namespace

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
