/*
 * Supplies the network pieces that the proxy tests build on: ports on the loopback interface,
 * polling with a deadline, a raw HTTP client and a slow server. A fetch builds a request from the
 * URL, exchanges it over a plain socket until the server closes, and splits the text into header
 * and body. Failures show up as empty or unanswered results rather than exceptions.
 */
#include "tests/support/live/LiveTestSupport.h"

#include "live/HttpHeader.h"
#include "live/Sockets.h"
#include "live/UrlHelpers.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

LiveSettings standInSettings(const std::string& trackerEndpoint, const std::string& indexEndpoint)
{
    LiveSettings settings;
    settings.trackerEndpoint = trackerEndpoint;
    settings.indexEndpoint = indexEndpoint;
    settings.customerCode = kStandInCustomerCode;
    settings.trackerSignKey = kStandInTrackerKey;
    settings.firstPort = 0;
    return settings;
}

ClosedLoopbackPort::ClosedLoopbackPort()
{
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the zeroed address, so bind lets the system choose one and getsockname
    // below reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
}

ClosedLoopbackPort::~ClosedLoopbackPort()
{
    ::close(socket_);
}

uint16_t freeLoopbackPort()
{
    // The temporary closes its socket before the caller sees the number, so another process may
    // take the port in between.
    return ClosedLoopbackPort().port();
}

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the clock, so one that already holds succeeds even with a
    // limit of zero.
    while (!condition())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string exchangeLocal(uint16_t port, const std::string& raw)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    setSocketTimeouts(socket, 10, 10);
    std::string text;
    if (connectWithTimeout(socket, htonl(INADDR_LOOPBACK), port, 5) == 0 && sendAll(socket, raw.data(), raw.size()))
    {
        char piece[65536];
        // Stops at the peer's close, an error or a timeout, and keeps what arrived until then.
        for (ssize_t got; (got = ::recv(socket, piece, sizeof piece, 0)) > 0;)
            text.append(piece, static_cast<size_t>(got));
    }
    ::close(socket);
    return text;
}

LocalAnswer parseLocalAnswer(const std::string& text)
{
    LocalAnswer answer;
    const auto end = findHeaderEnd(text.data(), text.size());
    // Without a complete header the answer stays unanswered, even if some bytes came.
    if (!end)
        return answer;
    HttpHeaderMap header;
    parseHttpHeader(header, text.data(), *end + 2);
    answer.answered = true;
    answer.status = header["httpCode"];
    answer.contentType = headerValueIgnoringCase(header, "Content-Type").value_or("");
    // The offset points at the blank line's CRLF pair: adding 2 keeps the last line's ending,
    // adding 4 skips both. For "HTTP/1.1 200 OK", CRLF, CRLF, "hi" the offset is 15, the header
    // text 17 characters, and the body starts at 19.
    answer.headerText = text.substr(0, *end + 2);
    answer.body = text.substr(*end + 4);
    return answer;
}

LocalAnswer fetchLocal(const std::string& url, const std::string& host)
{
    const auto parsed = parseUrl(url);
    if (!parsed)
        return {};
    const std::string request = "GET " + parsed->path +
                                " HTTP/1.1\r\nHost: " + (host.empty() ? urlAuthority(*parsed) : host) +
                                "\r\nAccept: */*\r\n\r\n";
    return parseLocalAnswer(exchangeLocal(parsed->port, request));
}

TricklingServer::TricklingServer(std::string answer, size_t atOnce, std::chrono::milliseconds gap)
    : answer_(std::move(answer)), atOnce_(std::min(atOnce, answer_.size())), gap_(gap),
      listener_([this](int socket) { serve(socket); })
{
}

std::string TricklingServer::url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(listener_.port()) + path;
}

void TricklingServer::serve(int socket) const
{
    char request[1024];
    // One receive stands for the whole request; its content is not looked at.
    if (::recv(socket, request, sizeof request, 0) <= 0)
        return;
    if (atOnce_ > 0 && !sendAll(socket, answer_.data(), atOnce_))
        return;
    // A 10-byte answer with 4 bytes at once and a 100 ms gap takes about 600 ms. Checking for a
    // stop before each byte keeps shutdown from waiting out the rest.
    for (size_t i = atOnce_; i < answer_.size() && !listener_.stopping(); ++i)
    {
        std::this_thread::sleep_for(gap_);
        if (sendNoSignal(socket, answer_.data() + i, 1) != 1)
            return;
    }
}
