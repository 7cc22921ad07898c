// ffmpeg playing a live stream through the proxy from start to end, with a
// peer of a given behaviour listed by the tracker, while the stream is
// published on a timer as a live one is: a player that falls behind finds
// segments gone from the playlist and skips them.
#pragma once

#include "tools/live-standins/PeerStandIn.h"

#include <chrono>
#include <string>

struct FfmpegLivePlayOptions
{
    int segments = 6;
    int secondsEach = 1;
    bool constantRate = false;
    // The playlist offers each segment's size and digest, so that every
    // peer copy can be checked and the peer is asked for every segment.
    bool offerChecks = false;
    PeerStandIn::Mode peerMode = PeerStandIn::Mode::Serve;
    // A new segment every this long (the segment's own length: real time).
    std::chrono::milliseconds publishEvery{1000};
    size_t window = 6; // segments in the playlist
};

struct FfmpegLivePlayResult
{
    bool madeSegments = false;
    int ffmpegStatus = -1;
    // What ffmpeg wrote is, byte for byte, what it writes from the segments
    // themselves: no segment skipped, none replaced.
    bool byteExact = false;
    size_t receivedBytes = 0;
    size_t referenceBytes = 0;
    size_t peerRequests = 0;
    size_t peerLies = 0;
};

// Works in folder (made and removed by the caller).
FfmpegLivePlayResult playLiveStreamWithFfmpeg(const std::string& folder, const FfmpegLivePlayOptions& options);
