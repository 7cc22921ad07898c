#include "live/HttpStream.h"

#include "live/LiveLog.h"
#include "live/Sockets.h"
#include "live/UrlHelpers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr size_t kRequestLimit = 16384;
constexpr size_t kChunkLineLimit = 511;
// More hexadecimal digits than this would overflow a signed 64-bit size.
constexpr size_t kChunkDigitLimit = 15;
}  // namespace

std::string buildHttpRequest(const std::string& method, const std::string& path, const std::string& host, uint16_t port,
                             const std::string& body) {
    std::string request = method + " " + path + " HTTP/1.1\r\nHost:" + host +
                          (port == 80 ? std::string() : ":" + std::to_string(port)) +
                          "\r\nConnection:close\r\nContent-Length:" + std::to_string(body.size()) +
                          "\r\nPragma:no-cache\r\nCache-Control:no-cache\r\nAccept:*/*\r\n\r\n" + body;
    if (request.size() > kRequestLimit) request.resize(kRequestLimit);
    return request;
}

std::string resolveLocation(const std::string& base, const std::string& location) {
    if (location.empty()) return {};
    if (location.find("://") != std::string::npos) return parseUrl(location) ? location : std::string();
    if (location.size() > 1 && location[0] == '/' && location[1] == '/')
        return resolveLocation(base, "http:" + location);
    const auto parsed = parseUrl(base);
    if (!parsed) return {};
    const std::string origin = "http://" + urlAuthority(*parsed);
    if (location[0] == '/') return origin + location;
    const std::string path = parsed->path.substr(0, parsed->path.find('?'));
    return origin + path.substr(0, path.rfind('/') + 1) + location;
}

HttpStream::~HttpStream() { close(); }

int HttpStream::close() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    return 0;
}

std::string HttpStream::statusCode() const {
    auto it = responseHeaders_.find("httpCode");
    return it == responseHeaders_.end() ? std::string() : it->second;
}

int HttpStream::open(const std::string& url) {
    redirects_ = 0;
    std::string target = url;
    for (;;) {
        const int result = openOnce(target);
        if (result != 302) return result;
        auto location = responseHeaders_.find("Location");
        const std::string next =
            location == responseHeaders_.end() ? std::string() : resolveLocation(target, location->second);
        close();
        if (next.empty() || redirects_ >= kMaxRedirects || (redirectPolicy_ && !redirectPolicy_(next))) {
            ended_ = true;
            return -1;
        }
        ++redirects_;
        target = next;
    }
}

// 0 for a 200 answer, 302 for a redirect to follow, -1 otherwise.
int HttpStream::openOnce(const std::string& url) {
    close();
    buffered_ = chunkRemaining_ = contentLength_ = received_ = bodyDelivered_ = 0;
    ended_ = untilClose_ = chunked_ = truncated_ = hasContentLength_ = timedOut_ = false;
    responseHeaders_.clear();
    url_ = url;
    const auto parsed = parseUrl(url);
    if (!parsed) {
        liveMessage("parse url error.\n");
        ended_ = true;
        return -1;
    }
    const std::string request = buildHttpRequest(method_, parsed->path, parsed->host, parsed->port, "");
    const auto address = resolveHost(parsed->host);
    if (!address || sendHttpRequest(*address, parsed->port, request) != 0) {
        if (address) liveMessage("send_http_request error.\n");
        ended_ = true;
        return -1;
    }
    const std::string code = statusCode();
    if (code == "302") return 302;
    if (code == "200") {
        if (method_ == "HEAD") ended_ = true;  // no body follows a HEAD answer
        return 0;
    }
    close();
    ended_ = true;
    return -1;
}

int HttpStream::sendHttpRequest(uint32_t address, uint16_t port, const std::string& request) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ < 0) return -1;
    setSocketTimeouts(socket_, sendTimeout_, recvTimeout_);
    auto fail = [&](const char* message, int line) {
        liveMessage(message, "HttpStream", "send_http_request", line);
        close();
        return -1;
    };
    auto timedOut = [] { return errno == EAGAIN || errno == EWOULDBLOCK || errno == ETIMEDOUT; };
    errno = 0;
    if (connectWithTimeout(socket_, address, port, connectTimeout_) != 0) {
        timedOut_ = timedOut();
        return fail("Error: socket connect faild. file=%s function=%s line=%d\n", __LINE__);
    }
    if (!sendAll(socket_, request.data(), request.size()))
        return fail("Error: socket send faild. file=%s function=%s line=%d\n", __LINE__);
    // The whole header within the receive limit, not each piece of it: a
    // server trickling its header a byte at a time stays within the limit
    // of every receive and would otherwise hold the caller for hours.
    const auto headerDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(recvTimeout_);
    std::optional<size_t> headerEnd;
    while (!(headerEnd = findHeaderEnd(buffer_, static_cast<size_t>(buffered_)))) {
        if (buffered_ >= kCapacity)
            return fail("Error: response http header too long. file=%s function=%s line=%d\n", __LINE__);
        if (recvTimeout_ >= 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(headerDeadline -
                                                                                    std::chrono::steady_clock::now());
            const int waitMs = static_cast<int>(std::min<int64_t>(left.count(), INT32_MAX));
            if (waitMs <= 0 || waitForSocket(socket_, POLLIN, waitMs) == 0) {
                timedOut_ = true;
                liveMessage("recv error [%d]\n", -1);
                close();
                return -1;
            }
        }
        const ssize_t got = ::recv(socket_, buffer_ + buffered_, static_cast<size_t>(kCapacity - buffered_), 0);
        if (got <= 0) {
            timedOut_ = got < 0 && timedOut();
            liveMessage("recv error [%d]\n", static_cast<int>(got));
            close();
            return -1;
        }
        buffered_ += got;
    }
    parseHttpHeader(responseHeaders_, buffer_, *headerEnd + 2);
    const int64_t bodyStart = static_cast<int64_t>(*headerEnd) + 4;
    buffered_ -= bodyStart;
    std::memmove(buffer_, buffer_ + bodyStart, static_cast<size_t>(buffered_));
    received_ = buffered_;
    auto length = responseHeaders_.find("Content-Length");
    auto coding = responseHeaders_.find("Transfer-Encoding");
    if (length != responseHeaders_.end()) {
        hasContentLength_ = true;
        contentLength_ = std::max<int64_t>(0, std::strtoll(length->second.c_str(), nullptr, 10));
    } else if (coding != responseHeaders_.end() && transferCodingIsChunked(coding->second)) {
        chunked_ = true;
    } else {
        untilClose_ = true;
    }
    return 0;
}

int64_t HttpStream::receiveMore() {
    if (socket_ < 0 || buffered_ >= kCapacity) return -1;
    const ssize_t got = ::recv(socket_, buffer_ + buffered_, static_cast<size_t>(kCapacity - buffered_), 0);
    if (got < 0) {
        timedOut_ = errno == EAGAIN || errno == EWOULDBLOCK;
        liveMessage("Error: read socket failed. file=%s function=%s line=%d\n", "HttpStream", "read", __LINE__);
        return -1;
    }
    buffered_ += got;
    received_ += got;
    return got;
}

void HttpStream::consume(int64_t count, void* destination) {
    if (destination) std::memcpy(destination, buffer_, static_cast<size_t>(count));
    buffered_ -= count;
    std::memmove(buffer_, buffer_ + count, static_cast<size_t>(buffered_));
}

int64_t HttpStream::read(void* destination, int64_t length, bool fill) {
    if (length <= 0) return 0;
    char* out = static_cast<char*>(destination);
    int64_t delivered = 0;
    auto deliver = [&](int64_t count) {
        consume(count, out ? out + delivered : nullptr);
        delivered += count;
    };
    // One receive; false when the body ended (0) or failed (-1 in *error).
    auto receive = [&](bool& failed) {
        const int64_t got = receiveMore();
        if (got < 0) failed = true;
        if (got == 0 && !untilClose_) truncated_ = true;
        if (got <= 0) ended_ = true;
        return got > 0;
    };
    bool failed = false;
    while (!ended_ && delivered < length) {
        if (chunked_) {
            if (chunkRemaining_ > 0) {
                if (buffered_ == 0) {
                    if (!receive(failed)) break;
                    continue;
                }
                const int64_t count = std::min({length - delivered, chunkRemaining_, buffered_});
                deliver(count);
                chunkRemaining_ -= count;
                if (chunkRemaining_ == 0) {
                    while (buffered_ < 2 && receive(failed)) {
                    }
                    if (buffered_ < 2) break;
                    consume(2, nullptr);  // the CR LF behind the chunk's data
                }
                if (!fill) break;
                continue;
            }
            const std::string_view view(buffer_, static_cast<size_t>(buffered_));
            const size_t lineEnd = view.find("\r\n");
            if (lineEnd == std::string_view::npos) {
                if (buffered_ >= kCapacity || !receive(failed)) {
                    if (buffered_ >= kCapacity) failed = true;
                    ended_ = true;
                    break;
                }
                continue;
            }
            const std::string_view line = view.substr(0, std::min(lineEnd, kChunkLineLimit));
            const size_t digits = std::min(line.find_first_not_of("0123456789abcdefABCDEF"), line.size());
            if (digits > kChunkDigitLimit) {
                failed = ended_ = true;
                break;
            }
            chunkRemaining_ = digits == 0 ? 0 : std::strtoll(std::string(line.substr(0, digits)).c_str(), nullptr, 16);
            consume(static_cast<int64_t>(lineEnd) + 2, nullptr);
            if (chunkRemaining_ == 0) ended_ = true;  // the last chunk; trailers are not read
            continue;
        }
        const int64_t allowed = untilClose_ ? buffered_ : std::min(buffered_, contentLength_ - bodyDelivered_);
        if (allowed <= 0) {
            if (untilClose_ || received_ < contentLength_) {
                if (!receive(failed)) break;
                continue;
            }
            ended_ = true;
            break;
        }
        const int64_t count = std::min(length - delivered, allowed);
        deliver(count);
        bodyDelivered_ += count;
        if (!fill) break;
    }
    if (failed) return -1;
    return delivered;
}
