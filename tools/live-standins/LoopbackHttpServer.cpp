/*
 * Reads one request head per connection, parses it into a StandInRequest, and sends back the
 * string the handler returns. The listener calls serve on the connection's own thread and closes
 * the socket when it returns, so handlers can run at the same time and must guard what they share.
 */
#include "tools/live-standins/LoopbackHttpServer.h"

#include "live/UrlHelpers.h"

#include <sys/socket.h>

std::map<std::string, std::string> parseQuery(const std::string& query)
{
    std::map<std::string, std::string> values;
    size_t at = 0;
    // "a=1&&b" gives a with "1" and b with an empty value; the empty pair between is skipped. Only
    // values are decoded, and the last of several equal names wins.
    while (at <= query.size())
    {
        size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(at, end - at);
        const size_t equals = pair.find('=');
        if (!pair.empty())
            values[pair.substr(0, equals)] = equals == std::string::npos ? "" : urlDecode(pair.substr(equals + 1));
        at = end + 1;
    }
    return values;
}

std::string LoopbackHttpServer::reply(const std::string& status, const std::string& contentType,
                                      const std::string& body)
{
    return "HTTP/1.1 " + status + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : handler_(std::move(handler)), listener_([this](int client) { serve(client); })
{
}

void LoopbackHttpServer::serve(int client)
{
    // A client that connects and sends nothing would otherwise hold this thread, and with it the
    // listener's destructor, for good.
    timeval limit{10, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string text;
    char piece[4096];
    // Stops at the blank line or once 64 KiB have come in; a request body is not waited for.
    while (text.find("\r\n\r\n") == std::string::npos && text.size() < 65536)
    {
        const ssize_t got = ::recv(client, piece, sizeof piece, 0);
        if (got <= 0)
            break;
        text.append(piece, static_cast<size_t>(got));
    }
    const size_t headerEnd = text.find("\r\n\r\n");
    // An incomplete head gets no answer and is not counted.
    if (headerEnd == std::string::npos)
        return;
    StandInRequest request;
    const size_t lineEnd = text.find("\r\n");
    const std::string line = text.substr(0, lineEnd);
    const size_t space = line.find(' ');
    request.method = line.substr(0, space);
    // The target lies between the first and the last space: in "GET /a?x=1 HTTP/1.1" these are at
    // 3 and 10, which leaves the 6 characters "/a?x=1".
    request.target = line.substr(space + 1, line.rfind(' ') - space - 1);
    const size_t question = request.target.find('?');
    request.path = request.target.substr(0, question);
    if (question != std::string::npos)
        request.query = parseQuery(request.target.substr(question + 1));
    size_t at = lineEnd + 2;
    while (at < headerEnd)
    {
        const size_t end = text.find("\r\n", at);
        const std::string field = text.substr(at, end - at);
        const size_t colon = field.find(':');
        if (colon != std::string::npos)
        {
            std::string value = field.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            // emplace keeps the first of several equal names, and names keep their case as sent.
            request.headers.emplace(field.substr(0, colon), value);
        }
        at = end + 2;
    }
    // Counted before the handler runs, so the count already includes a request when its answer
    // arrives.
    ++requests_;
    const std::string answer = handler_(request);
    size_t sent = 0;
    while (sent < answer.size())
    {
        // send may take only part of the answer, hence the loop. MSG_NOSIGNAL turns a closed
        // connection into an error return instead of a SIGPIPE that would end the process.
        const ssize_t result = ::send(client, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
        if (result <= 0)
            break;
        sent += static_cast<size_t>(result);
    }
}
