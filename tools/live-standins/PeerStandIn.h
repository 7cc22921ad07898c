// A peer: accepts TCP connections and answers each framed resource request
// with a framed resource response, keeping the connection open for the
// next one as the client expects. It serves from its own copy of the
// stream's segments, looked up by the request URL's last path component
// (the URL carries the signing query, which it ignores).
#pragma once

#include "tools/live-standins/LiveStream.h"
#include "tools/live-standins/LoopbackListener.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

class PeerStandIn
{
public:
    enum class Mode
    {
        Serve,     // the segment's bytes
        Refuse,    // the 4 bytes "fail"
        Corrupt,   // the segment with one byte changed
        Neighbour, // the bytes of the segment after it (or before, for the last)
        Noise,     // as many random bytes as the segment has
        Alternate, // Serve, Neighbour and Noise in turn, request by request
        Oversized, // a header announcing a body far over any cap, then silence
        Silent,    // reads the request, never answers
        Trickle,   // the segment, 512 bytes at a time with a pause between
        Bloated,   // the segment followed by 1 MiB of padding
    };

    PeerStandIn(const LiveStream& stream, Mode mode);

    uint16_t port() const { return listener_.port(); }
    void setMode(Mode mode) { mode_ = mode; }
    // The pause between two pieces of a trickled answer.
    void setTricklePause(std::chrono::milliseconds pause) { tricklePause_ = pause; }
    size_t requests() const { return requests_.load(); }
    size_t connections() const { return connections_.load(); }
    // Bytes of segment data in answers, counted as each answer goes out.
    uint64_t bytesServed() const { return bytesServed_.load(); }
    // Answers that carried something other than the segment asked for.
    size_t lies() const { return lies_.load(); }

private:
    void serve(int client);
    std::string neighbourOf(const std::string& name) const;

    const LiveStream& stream_;
    std::atomic<Mode> mode_;
    std::atomic<std::chrono::milliseconds> tricklePause_{std::chrono::milliseconds(250)};
    std::atomic<size_t> requests_{0};
    std::atomic<size_t> connections_{0};
    std::atomic<uint64_t> bytesServed_{0};
    std::atomic<size_t> lies_{0};
    LoopbackListener listener_; // last: its threads use the members above
};
