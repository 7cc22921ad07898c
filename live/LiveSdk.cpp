#include "live/LiveSdk.h"

#include "live/LiveService.h"

#include <algorithm>

extern "C" int liveSdkInit(void) { return LiveService::shared().start(); }

extern "C" int liveSdkGetRequestUrl(const char* url, char* buffer, uint32_t size) {
    return LiveService::shared().requestUrl(url, buffer, size);
}

extern "C" int liveSdkRelease(void) {
    LiveService::shared().release();
    return 0;
}

int ostra_live_sdk::init() { return liveSdkInit(); }

std::string ostra_live_sdk::getRequestUrl(const std::string& url) {
    if (std::any_of(url.begin(), url.end(), [](unsigned char c) { return c == 0 || c > 127; })) return "";
    char buffer[2048];
    if (liveSdkGetRequestUrl(url.c_str(), buffer, sizeof buffer) != 0) return "";
    return buffer;
}

int ostra_live_sdk::release() { return liveSdkRelease(); }
