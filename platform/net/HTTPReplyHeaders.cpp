/*
 * Reads reply header text line by line for two kinds of caller state: a block that opens, fills
 * and closes, and a response that starts over at a status line. Nothing is remembered here between
 * calls, so a reply's lines must come in arrival order with the same block or response. The other
 * functions interpret single values from such a reply: its status, a redirect's address, or a
 * challenge.
 */
#include "platform/net/HTTPReplyHeaders.h"

#include "platform/net/NSURLConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace net_internal {

namespace {

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

std::string_view withoutLineBreak(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter too: std::tolower is undefined for a negative char.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool readReplyHeaderLine(ReplyHeaderBlock& block, std::string_view line) {
    line = withoutLineBreak(line);
    if (line.starts_with("HTTP/")) {
        // Clearing here keeps the fields of an earlier reply, interim or redirect, out of the next
        // one. The status stays 0 when no number follows the first space; "HTTP/1.1 206 Partial
        // Content" gives 206, since from_chars stops at the first character that is no digit.
        block.status = 0;
        block.fields.clear();
        block.inBlock = true;
        if (auto space = line.find(' '); space != std::string_view::npos) {
            std::string_view code = line.substr(space + 1);
            std::from_chars(code.data(), code.data() + code.size(), block.status);
        }
    } else if (line.empty()) {
        // A blank line with no block open, such as the one after trailers, returns false, so the
        // caller does not handle the same reply twice.
        if (!block.inBlock) return false;
        block.inBlock = false;
        return true;
    } else if (line.front() == ' ' || line.front() == '\t') {
        if (block.inBlock && !block.fields.empty()) {  // a folded continuation line
            block.fields.back().second += ' ';
            block.fields.back().second += trimmed(line);
        }
    } else if (auto colon = line.find(':'); colon != std::string_view::npos && block.inBlock) {
        // Only the first colon splits the line: "X: a:b" gives the name "X" and the value "a:b".
        block.fields.emplace_back(std::string(trimmed(line.substr(0, colon))),
                                  std::string(trimmed(line.substr(colon + 1))));
    }
    return false;
}

ConnectionHeaderLine readConnectionHeaderLine(HTTPResponse& response, std::string_view line) {
    line = withoutLineBreak(line);
    if (line.substr(0, 5) == "HTTP/") {
        response = HTTPResponse{};
        const std::size_t space = line.find(' ');
        long status = 0;
        // Without a space the loop starts at the end and the status stays 0. The limit is tested
        // before each digit, so "12345" stops at 1234 and a long run of digits cannot overflow.
        for (std::size_t i = space == std::string_view::npos ? line.size() : space + 1;
             i < line.size() && line[i] >= '0' && line[i] <= '9' && status < 1000; ++i)
            status = status * 10 + (line[i] - '0');
        response.statusCode = status;
        return ConnectionHeaderLine::StatusLine;
    }
    if (line.empty()) return ConnectionHeaderLine::BlankLine;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return ConnectionHeaderLine::Other;
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    response.headerFields.emplace_back(std::string(line.substr(0, colon)), std::string(value));
    return ConnectionHeaderLine::Field;
}

std::string resolveLocation(const std::string& base, const std::string& location) {
    std::string resolved;
    CURLU* url = curl_url();
    // The order matters: the base is set first, and curl then resolves the second address against
    // the one the handle already holds. With a base path of "/a/b", the location "c" becomes
    // "/a/c".
    if (url && curl_url_set(url, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK && text) resolved = text;
        curl_free(text);
    }
    curl_url_cleanup(url);
    return resolved;
}

bool isRedirectStatus(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string authenticationMethodOf(const std::string& challenge) {
    const std::string_view text(challenge);
    // Without a space, find returns npos and substr takes the whole text, so a bare "Basic" is
    // recognised too.
    const std::string_view word = text.substr(0, text.find(' '));
    if (equalsIgnoringCase(word, "Basic")) return NSURLAuthenticationMethodHTTPBasic;
    if (equalsIgnoringCase(word, "Digest")) return NSURLAuthenticationMethodHTTPDigest;
    return NSURLAuthenticationMethodDefault;
}

std::string realmOf(const std::string& challenge) {
    const std::size_t at = challenge.find("realm=\"");
    if (at == std::string::npos) return {};
    // The 7 skips realm=" itself. In Basic realm="shop" the match is at 6, the value starts at 13
    // and the closing quote is at 17, which leaves the four letters of shop. With no closing quote
    // the rest of the text is taken.
    const std::size_t start = at + 7;
    const std::size_t end = challenge.find('"', start);
    return challenge.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace net_internal
