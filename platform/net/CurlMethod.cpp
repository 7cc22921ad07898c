/*
 * Maps a method and body onto curl options, stopping at the first one refused.
 */
#include "platform/net/CurlMethod.h"

namespace net_internal {

bool setCurlMethod(CURL* easy, const std::string& method, const std::string& body) {
    bool ok = true;
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    if (method == "GET") {
        set(CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        set(CURLOPT_NOBODY, 1L);
    } else {
        // The POST options below carry the body; this only replaces the word sent, so PUT goes out
        // as "PUT" with a POST-style body.
        if (method != "POST") set(CURLOPT_CUSTOMREQUEST, method.c_str());
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        set(CURLOPT_POSTFIELDS, body.data());
    }
    return ok;
}

}  // namespace net_internal
