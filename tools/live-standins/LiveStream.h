// A live HLS stream for the stand-ins: segments made by ffmpeg at test
// time (or given), published one at a time, and the sliding playlist over
// the published ones. The playlist says each segment lasts `listedSeconds`
// whatever its content holds, so that a player reloads quickly and a long
// stretch of stream time plays in a few seconds.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

struct StreamSegment
{
    std::string name; // "seg3.ts"
    std::string bytes;
};

// Runs ffmpeg into folder: count segments of secondsEach seconds of a small
// test picture. Empty when ffmpeg failed. A constant rate pads the
// transport stream with null packets to a fixed bit rate, as a
// constant-bit-rate broadcast does: its segments are (nearly) one size.
std::vector<StreamSegment> makeSegmentsWithFfmpeg(const std::string& folder, int count, int secondsEach,
                                                  bool constantRate = false);

class LiveStream
{
public:
    LiveStream(std::vector<StreamSegment> segments, size_t window, double listedSeconds, bool offerChecks);

    // Makes one more segment visible; false once all are.
    bool publishNext();
    size_t published() const;
    // The stream is over: lagging views catch up and show the end tag.
    void finish();
    // The playlist over the published segments, `lag` publications behind
    // (the index service lags the CDN) until the stream is finished; ends
    // with the end tag once every segment is visible.
    std::string playlist(size_t lag = 0) const;
    // The bytes of a segment by name, or null.
    const std::string* segment(const std::string& name) const;
    const std::vector<StreamSegment>& segments() const { return segments_; }

private:
    std::vector<StreamSegment> segments_;
    size_t window_;
    double listedSeconds_;
    bool offerChecks_;
    mutable std::mutex mutex_;
    size_t published_ = 0;
    bool finished_ = false;
};
