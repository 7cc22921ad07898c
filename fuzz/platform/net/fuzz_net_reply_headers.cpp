// Arbitrary bytes as the reply header lines a server sends, cut at each line
// feed as curl hands them over, read by both clients' readers. Every block
// that ends must answer its questions (length, resumed range, redirect,
// challenge) without fault, and within their ranges.
#include "platform/net/HTTPReplyHeaders.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace
{

void requireSound(const HTTPResponse& response)
{
    const HTTPResponse::ContentRange range = response.contentRange();
    if (response.expectedContentLength() < -1 || range.first < -1 || range.whole < -1)
        abort();
    (void)response.MIMEType();
    const std::string location = response.valueForHTTPHeaderField("Location");
    if (!location.empty() && location.size() < 4096)
        (void)net_internal::resolveLocation("http://127.0.0.1:8080/a/b?c", location);
    const std::string challenge = response.valueForHTTPHeaderField("WWW-Authenticate");
    const std::string realm = net_internal::realmOf(challenge);
    if (realm.size() > challenge.size())
        abort();
    (void)net_internal::authenticationMethodOf(challenge);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    net_internal::ReplyHeaderBlock block;
    HTTPResponse connection;
    while (!rest.empty())
    {
        const std::size_t feed = rest.find('\n');
        const std::string_view line = rest.substr(0, feed == std::string_view::npos ? rest.size() : feed + 1);
        rest.remove_prefix(line.size());

        if (net_internal::readReplyHeaderLine(block, line))
        {
            HTTPResponse response;
            response.statusCode = block.status;
            response.headerFields = block.fields;
            requireSound(response);
        }
        const auto kind = net_internal::readConnectionHeaderLine(connection, line);
        if (connection.statusCode < 0 || connection.statusCode > 9999)
            abort();
        if (kind == net_internal::ConnectionHeaderLine::BlankLine)
            requireSound(connection);
    }
    return 0;
}
