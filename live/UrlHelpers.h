// URL helpers of the proxy: the plain-HTTP URL split, percent-encoding and
// the resolver.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct ParsedUrl {
    std::string host;
    std::string path;  // from the first "/" after the authority; "/" when none
    uint16_t port = 80;
};

// Accepts "http://" URLs only (the scheme compared without regard to case);
// an empty host, a port that is not a number in 1..65535 or a host over
// 1023 characters fails.
std::optional<ParsedUrl> parseUrl(const std::string& url);

// "host" for port 80, "host:port" otherwise: the authority a URL names.
std::string urlAuthority(const ParsedUrl& url);

// Letters and digits copied, every other byte as "%XX" (uppercase hex).
std::string urlEncode(const std::string& text);
// The inverse, for the stand-ins and tests; "+" stays "+".
std::string urlDecode(const std::string& text);

// The text after the last "/", all of it when there is none.
std::string lastPathComponent(const std::string& text);

// A request path made safe to map: control bytes (below 0x20, and 0x7F)
// refused, "." and ".." segments resolved (also written as %2E), a ".."
// above the root refused. The query is kept as it is.
std::optional<std::string> normaliseRequestPath(const std::string& path);

// The first IPv4 address of the name, network byte order.
std::optional<uint32_t> resolveHost(const std::string& host);
