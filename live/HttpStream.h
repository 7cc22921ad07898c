// The proxy's own minimal HTTP/1.1 client: one GET per open, a bounded
// number of 302 redirects followed, the response header read into a header
// map, then the body handed out piece by piece (chunked coding decoded,
// Content-Length honoured, or read until the server closes). One 4096-byte
// buffer serves header and body; a body is never held whole.
#pragma once

#include "live/HttpHeader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class Stream {
public:
    virtual ~Stream() = default;
    virtual int open(const std::string& url) = 0;
    virtual int close() = 0;
    virtual int64_t read(void* destination, int64_t length, bool fill) = 0;
    virtual int64_t write(const void*, int64_t length) { return length; }
    virtual bool isEnd() const = 0;
    virtual int flush() { return 0; }
};

// "GET /path HTTP/1.1" with the proxy's fixed fields.
std::string buildHttpRequest(const std::string& method, const std::string& path, const std::string& host, uint16_t port,
                             const std::string& body);

// A Location value made absolute against the URL that answered it: a full
// "http://" URL as it is, "//host/path" with the scheme, "/path" on the
// same authority, anything else beside the answering path. Empty when it
// cannot be made a plain-HTTP URL.
std::string resolveLocation(const std::string& base, const std::string& location);

class HttpStream : public Stream {
public:
    static constexpr int64_t kCapacity = 4096;
    // A redirect chain longer than this fails the open (a loop would
    // otherwise never end).
    static constexpr int kMaxRedirects = 8;

    HttpStream() = default;
    HttpStream(int connectTimeout, int sendTimeout, int receiveTimeout)
        : connectTimeout_(connectTimeout), sendTimeout_(sendTimeout), recvTimeout_(receiveTimeout) {}
    ~HttpStream() override;
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    // Whether a redirect to this (absolute) URL may be followed; every
    // redirect is refused when it says no. Unset: any plain-HTTP URL.
    using RedirectPolicy = std::function<bool(const std::string& url)>;
    void setRedirectPolicy(RedirectPolicy policy) { redirectPolicy_ = std::move(policy); }
    // "HEAD" asks for the header only: the body is empty whatever its
    // Content-Length says. "GET" by default.
    void setMethod(std::string method) { method_ = std::move(method); }

    // 0 once a 200 answer's body is ready to read, -1 otherwise (the stream
    // is then closed).
    int open(const std::string& url) override;
    int close() override;
    // Bytes delivered (destination may be null: the bytes are consumed), or
    // -1 on a socket error. Without fill, returns after one delivery step.
    // The end of the body is noticed by the call that finds nothing more.
    int64_t read(void* destination, int64_t length, bool fill) override;
    bool isEnd() const override { return ended_; }
    // True when the server closed before the announced length or the last
    // chunk: the body that was read is incomplete.
    bool truncated() const { return truncated_; }

    const HttpHeaderMap& responseHeaders() const { return responseHeaders_; }
    std::string statusCode() const;
    const std::string& url() const { return url_; }
    // The number of redirects the last open followed.
    int redirectsFollowed() const { return redirects_; }
    // The answer's Content-Length, when it had one.
    bool hasContentLength() const { return hasContentLength_; }
    int64_t contentLength() const { return contentLength_; }
    // True when the last failure was a connect, send or receive running
    // out of time (a gateway time-out rather than a bad gateway).
    bool timedOut() const { return timedOut_; }

private:
    int openOnce(const std::string& url);
    int sendHttpRequest(uint32_t address, uint16_t port, const std::string& request);
    int64_t receiveMore();
    void consume(int64_t count, void* destination);

    std::string url_;
    int socket_ = -1;
    char buffer_[kCapacity];
    int64_t buffered_ = 0;
    int64_t contentLength_ = 0;
    int64_t received_ = 0;
    int64_t bodyDelivered_ = 0;
    bool untilClose_ = false;
    bool chunked_ = false;
    int64_t chunkRemaining_ = 0;
    bool ended_ = true;
    bool truncated_ = false;
    int connectTimeout_ = -1;
    int sendTimeout_ = 10;
    int recvTimeout_ = 10;
    int redirects_ = 0;
    bool hasContentLength_ = false;
    bool timedOut_ = false;
    std::string method_ = "GET";
    RedirectPolicy redirectPolicy_;
    HttpHeaderMap responseHeaders_;
};
