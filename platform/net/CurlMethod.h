// The request's method and body on a curl transfer. Internal to this library.
#pragma once

#include <curl/curl.h>

#include <string>

namespace net_internal {

// GET, HEAD, or any other method sending the body. The body is not copied:
// it must outlive the transfer. False when curl refused an option.
bool setCurlMethod(CURL* easy, const std::string& method, const std::string& body);

}  // namespace net_internal
