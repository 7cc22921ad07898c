// Every time limit of a player's exchange and of a peer transfer, in one
// place, each a fraction or multiple of the download time-out (the
// tracker's download_timeout, in seconds).
#pragma once

#include <chrono>

struct LiveTimers {
    // A player's request header must have arrived within this.
    std::chrono::milliseconds headerRead;
    // An upstream (CDN or index service) must connect, take the request and
    // send each piece of its answer within this.
    std::chrono::milliseconds upstreamFirstByte;
    // A player's socket that takes nothing for this long is closed.
    std::chrono::milliseconds sendIdle;
    // A peer's whole answer, header to last byte; a peer that trickles is
    // given up for the CDN when it is over.
    std::chrono::milliseconds peerWholeAnswer;
    // The backstop for a player's whole exchange, request to last byte.
    std::chrono::milliseconds wholeExchange;

    static LiveTimers forDownloadTimeout(int downloadTimeoutSeconds);
};
