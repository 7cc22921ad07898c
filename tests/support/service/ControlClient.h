// A client for the stand-in service's control requests ("/_control/..."),
// which set faults and read what the service was sent. The HTTP library's
// own limits (a 5 s read) are a timing a loaded machine misses while the
// service's threads wait for a core; these requests wait up to a bound only
// a hung service reaches.
#pragma once

#include <httplib.h>

inline httplib::Client ControlClient(int port)
{
    httplib::Client http("127.0.0.1", port);
    http.set_connection_timeout(60);
    http.set_read_timeout(60);
    http.set_write_timeout(60);
    return http;
}
