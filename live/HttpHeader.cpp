/*
 * Finds where a header ends, splits it into a map and writes such a map back as text. The first
 * line travels in the same map as the fields, under pseudo-keys, and the presence of "httpMethod"
 * decides whether the text is built as a request or a response. Parsing works on views into the
 * caller's bytes and copies only what goes into the map, so the buffer may go away afterwards.
 */
#include "live/HttpHeader.h"

#include <cstring>
#include <strings.h>
#include <string_view>

namespace {

// Longest method, version and status code; path; field name and value.
constexpr size_t kTokenLimit = 9;
constexpr size_t kPathLimit = 2047;
constexpr size_t kFieldLimit = 1023;

std::string cut(std::string_view text, size_t limit) { return std::string(text.substr(0, limit)); }

// Splits off the text up to the next space (runs of spaces count as one).
std::string_view nextWord(std::string_view& rest) {
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    const size_t end = rest.find(' ');
    std::string_view word = rest.substr(0, end);
    // The space stays in rest and is skipped by the next call. Once the text runs out, further
    // calls return empty words, so a short first line gives empty values instead of failing.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    return word;
}

void parseFirstLine(HttpHeaderMap& map, std::string_view line) {
    if (line.substr(0, 4) == "HTTP") {
        // "HTTP/1.1 200 OK" leaves "1.1 200 OK": version 1.1, code 200, and the reason phrase is
        // dropped. Without a slash only the four letters are skipped.
        std::string_view rest = line.substr(line.find('/') == std::string_view::npos ? 4 : line.find('/') + 1);
        map["httpVersion"] = cut(nextWord(rest), kTokenLimit);
        map["httpCode"] = cut(nextWord(rest), kTokenLimit);
        return;
    }
    std::string_view rest = line;
    map["httpMethod"] = cut(nextWord(rest), kTokenLimit);
    map["httpPath"] = cut(nextWord(rest), kPathLimit);
    std::string_view version = nextWord(rest);
    // The prefix goes because buildHttpHeader writes "HTTP/" itself.
    if (version.substr(0, 5) == "HTTP/") version.remove_prefix(5);
    map["httpVersion"] = cut(version, kTokenLimit);
}

}  // namespace

bool HeaderNameLess::operator()(const std::string& a, const std::string& b) const {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    const int order = strncasecmp(a.data(), b.data(), common);
    // The length breaks the tie when one name begins the other; without it "Accept" and
    // "Accept-Ranges" would count as the same key.
    return order != 0 ? order < 0 : a.size() < b.size();
}

std::optional<RequestHeaderEnd> findRequestHeaderEnd(const char* bytes, size_t length) {
    if (!bytes) return std::nullopt;
    // The first empty line: a line feed followed by an optional CR and a
    // line feed.
    for (size_t i = 0; i < length; ++i) {
        if (bytes[i] != '\n') continue;
        size_t next = i + 1;
        if (next < length && bytes[next] == '\r') ++next;
        // In "A\r\n\r\nB" the first line feed is at 2 and the second at 4, giving textEnd 3 and
        // bodyStart 5: the text keeps its last line's ending, and the blank line belongs to
        // neither part.
        if (next < length && bytes[next] == '\n') return RequestHeaderEnd{i + 1, next + 1};
    }
    return std::nullopt;
}

std::optional<size_t> findHeaderEnd(const char* bytes, size_t length) {
    if (!bytes || length < 4) return std::nullopt;
    const std::string_view view(bytes, length);
    const size_t at = view.find("\r\n\r\n");
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

void parseHttpHeader(HttpHeaderMap& map, const char* text, size_t length) {
    map.clear();
    std::string_view rest(text, length);
    bool first = true;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A last line without a line feed is still parsed, and rest becomes empty so the loop
        // ends.
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            parseFirstLine(map, line);
            first = false;
            continue;
        }
        // The search starts at index 1, so a field name is never empty; a colon in first place
        // counts as part of the name.
        const size_t colon = line.size() > 1 ? line.find(':', 1) : std::string_view::npos;
        if (colon == std::string_view::npos) continue;
        std::string_view value = line.substr(colon + 1);
        // One leading space is dropped; further spaces and trailing ones stay in the value.
        if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        // emplace leaves an existing key alone, so a field cannot replace a value that the first
        // line has set.
        map.emplace(cut(line.substr(0, colon), kFieldLimit), cut(value, kFieldLimit));
    }
}

std::string buildHttpHeader(const HttpHeaderMap& map) {
    auto field = [&](const char* key) {
        // Looks up with find, since the map is const and a missing pseudo-key should give an empty
        // string.
        auto it = map.find(key);
        return it == map.end() ? std::string() : it->second;
    };
    std::string text;
    const bool request = map.count("httpMethod") != 0;
    if (request) text = field("httpMethod") + " " + field("httpPath") + " HTTP/" + field("httpVersion") + "\r\n";
    else text = httpStatusLine(field("httpCode"), field("httpVersion"));
    for (const auto& [name, value] : map) {
        // These already went into the first line and must not appear again as fields.
        if (name == "httpMethod" || name == "httpPath" || name == "httpVersion" || name == "httpCode") continue;
        text += name + ":" + value + "\r\n";
    }
    text += "\r\n";
    return text;
}

std::string httpStatusLine(const std::string& code, const std::string& version) {
    static const std::pair<const char*, const char*> kReasons[] = {
        {"200", "OK"},          {"206", "Partial Content"},     {"301", "Moved Permanently"},
        {"302", "Found"},       {"304", "Not Modified"},        {"400", "Bad Request"},
        {"403", "Forbidden"},   {"404", "Not Found"},           {"500", "Internal Server Error"},
        {"502", "Bad Gateway"}, {"503", "Service Unavailable"}, {"504", "Gateway Timeout"},
    };
    const char* reason = "";
    for (const auto& [known, phrase] : kReasons)
        if (code == known) reason = phrase;
    return "HTTP/" + version + " " + code + " " + reason + "\r\n";
}

std::string plainTextAnswer(const std::string& code, const std::string& text) {
    return httpStatusLine(code) +
           "Connection:close\r\nContent-Type:text/plain\r\nContent-Length:" + std::to_string(text.size()) + "\r\n\r\n" +
           text;
}

bool transferCodingIsChunked(const std::string& value) {
    std::string_view codings(value);
    const size_t comma = codings.rfind(',');
    // Only the last coding counts: "gzip, chunked" is trimmed to "chunked" and matches, while
    // "chunked, gzip" does not.
    std::string_view last = comma == std::string_view::npos ? codings : codings.substr(comma + 1);
    while (!last.empty() && (last.front() == ' ' || last.front() == '\t')) last.remove_prefix(1);
    while (!last.empty() && (last.back() == ' ' || last.back() == '\t')) last.remove_suffix(1);
    return last.size() == 7 && strncasecmp(last.data(), "chunked", 7) == 0;
}

std::optional<std::string> headerValueIgnoringCase(const HttpHeaderMap& map, const std::string& name) {
    // The map's own comparison ignores case, so a plain find is enough. A field that is present
    // but blank gives an empty string, not nullopt.
    auto found = map.find(name);
    if (found == map.end()) return std::nullopt;
    return found->second;
}
