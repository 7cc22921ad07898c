// HTTP as the proxy reads it from outside. The first byte picks the
// reader: a player's request as the local server parses and maps it (the
// header's end, its fields, the path's normalisation, a redirect's
// Location), or a CDN's whole reply (status, fields, a sized, chunked or
// until-close body) read through the stream client in pieces. Bad input
// must come out as a refusal or a short body, never a crash, a read outside
// the data or a stall.
#include "fuzz/live/FuzzAnswerServer.h"
#include "live/HttpHeader.h"
#include "live/HttpServer.h"
#include "live/HttpStream.h"
#include "live/UrlHelpers.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

void readRequest(const std::string& text)
{
    const auto end = findRequestHeaderEnd(text.data(), text.size());
    if (end && (end->textEnd > end->bodyStart || end->bodyStart > text.size()))
        abort();
    HttpHeaderMap map;
    parseHttpHeader(map, text.data(), end ? end->textEnd : text.size());
    if (const auto path = normaliseRequestPath(map["httpPath"]))
    {
        for (unsigned char c : *path)
            if (c < 0x20 || c == 0x7F)
                abort();
        if (path->find("/../") != std::string::npos && path->find('?') > path->find("/../"))
            abort();
    }
    if (auto location = headerValueIgnoringCase(map, "Location"))
    {
        const std::string next = resolveLocation("http://cdn.example/live/a.ts", *location);
        if (!next.empty() && !parseUrl(next))
            abort();
    }
    relayedHeader(map, map["httpPath"].find(".m3u8") != std::string::npos);
}

void readReply(const std::string& text)
{
    static FuzzAnswerServer server;
    server.setAnswer(text);
    HttpStream stream(2, 2, 2);
    if (stream.open(server.origin() + "/live/a.ts") != 0)
        return;
    char piece[1024];
    int64_t total = 0;
    while (!stream.isEnd())
    {
        const int64_t got = stream.read(piece, sizeof piece, true);
        if (got < 0)
            break;
        if (got > static_cast<int64_t>(sizeof piece))
            abort();
        total += got;
        if (total > static_cast<int64_t>(text.size()))
            abort(); // never more body than bytes sent
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1)
        readReply(text);
    else
        readRequest(text);
    return 0;
}
