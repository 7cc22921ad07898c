// The reply header lines curl hands over, one call per line, as the two HTTP
// clients read them: the operation transport's blocks and resumed ranges,
// and the connection's status, fields, redirects and challenges. Pure text
// work on outside data, kept apart from the transfers so that it can be
// fuzzed.
#pragma once

#include "platform/net/HTTPResponse.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net_internal {

// One header block of the transport: a status line opens it, fields fill it
// (a folded line continues the last field), a blank line ends it. Lines
// outside a block (trailers after a chunked body) are no new reply.
struct ReplyHeaderBlock {
    long status = 0;
    std::vector<std::pair<std::string, std::string>> fields;
    bool inBlock = false;
};

// Reads one line (its line break included or not); true when it was the
// blank line that ended an open block.
bool readReplyHeaderLine(ReplyHeaderBlock& block, std::string_view line);

// What one line told the connection's reader.
enum class ConnectionHeaderLine { StatusLine, Field, BlankLine, Other };

// The connection's reading of a line: a status line starts the response over
// (status digits only, below 10,000), a field is appended with its value's
// leading blanks dropped, a blank line ends the block.
ConnectionHeaderLine readConnectionHeaderLine(HTTPResponse& response, std::string_view line);

// The Location of a redirect made absolute against the address it came
// from; empty when either does not read.
std::string resolveLocation(const std::string& base, const std::string& location);
bool isRedirectStatus(long status);
// The scheme a 401's WWW-Authenticate asks for, by its first word.
std::string authenticationMethodOf(const std::string& challenge);
// The realm="..." of a challenge; empty without one.
std::string realmOf(const std::string& challenge);

}  // namespace net_internal
