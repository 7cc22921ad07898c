/*
 * Looks a status code up in a fixed table and, when it has no entry there, falls back to a text
 * chosen by the code's hundred.
 */
#include "platform/net/HTTPStatusText.h"

#include <utility>

namespace {

// Searched from the top with the first match winning, so a code should stand here once; the
// numeric order only helps the reader. An entry takes precedence over its class text: without the
// one for 404, that code would give "client error".
const std::pair<long, const char*> kStatusTexts[] = {
    {100, "continue"},
    {101, "switching protocols"},
    {200, "no error"},
    {201, "created"},
    {202, "accepted"},
    {203, "non-authoritative information"},
    {204, "no content"},
    {205, "reset content"},
    {206, "partial content"},
    {300, "multiple choices"},
    {301, "moved permanently"},
    {302, "found"},
    {303, "see other"},
    {304, "not modified"},
    {305, "use proxy"},
    {307, "temporarily redirected"},
    {308, "permanent redirect"},
    {400, "bad request"},
    {401, "unauthorized"},
    {402, "payment required"},
    {403, "forbidden"},
    {404, "not found"},
    {405, "method not allowed"},
    {406, "unacceptable"},
    {407, "proxy authentication required"},
    {408, "request timed out"},
    {409, "conflict"},
    {410, "no longer exists"},
    {411, "length required"},
    {412, "precondition failed"},
    {413, "request too large"},
    {414, "requested URL too long"},
    {415, "unsupported media type"},
    {416, "requested range not satisfiable"},
    {417, "expectation failed"},
    {429, "too many requests"},
    {500, "internal server error"},
    {501, "unimplemented"},
    {502, "bad gateway"},
    {503, "service unavailable"},
    {504, "gateway timed out"},
    {505, "unsupported version"},
};

}  // namespace

std::string NSHTTPURLResponseLocalizedStringForStatusCode(long statusCode) {
    for (const auto& [code, text] : kStatusTexts)
        if (code == statusCode) return text;
    // Reached only by codes the table lacks: 306 gives "redirected" and 418 gives "client error".
    if (statusCode >= 100 && statusCode < 200) return "informational";
    if (statusCode >= 200 && statusCode < 300) return "success";
    if (statusCode >= 300 && statusCode < 400) return "redirected";
    if (statusCode >= 400 && statusCode < 500) return "client error";
    // Takes everything outside 100 to 499 that is not in the table, so 0 and 600 give the same
    // text as 599.
    return "server error";
}
