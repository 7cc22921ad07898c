// The proxy's entry points for the application: start the local server,
// map a stream URL to its local URL, stop the server.
#pragma once

#include <cstdint>
#include <string>

extern "C" {
// 0 when the local server runs; -1 when no port could be bound (not 0: a
// start without a server is no success, and the caller can tell).
int liveSdkInit(void);
// 0 with buffer = "http://127.0.0.1:PORT/" + url behind its scheme; -1 no
// running server, -2 buffer too small, -3 not an "http://" URL.
int liveSdkGetRequestUrl(const char* url, char* buffer, uint32_t size);
int liveSdkRelease(void);
}

// The facade the application's screens call.
class ostra_live_sdk {
public:
    static int init();
    // The local URL, or the empty text on any failure or for a text that is
    // not ASCII.
    static std::string getRequestUrl(const std::string& url);
    static int release();
};
