// curl's result codes as the device's URL-loading errors. Internal to this library.
#pragma once

#include "platform/net/HTTPError.h"

#include <curl/curl.h>

#include <string>

namespace net_internal {

// detail: curl's own message for the transfer, when it wrote one.
HTTPError errorForCurl(CURLcode code, const char* detail, const std::string& url);

}  // namespace net_internal
