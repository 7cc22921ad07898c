/*
 * Produces segments with ffmpeg and builds HLS playlists over the part of them published so far.
 * The segment list stays fixed after construction; publishNext and finish only move published_ and
 * finished_ under the mutex, and playlist derives its view from these two, so a test can publish
 * while server threads read.
 */
#include "tools/live-standins/LiveStream.h"

#include "platform/foundation/Crypto.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::vector<StreamSegment> makeSegmentsWithFfmpeg(const std::string& folder, int count, int secondsEach,
                                                  bool constantRate)
{
    // At 10 frames a second, a group of 10 frames puts a key frame at each full second, so ffmpeg
    // can cut at whole seconds. Four segments of 2 seconds ask for 8 seconds of picture.
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=size=96x64:rate=10 -t " +
        std::to_string(count * secondsEach) + " -c:v libx264 -preset ultrafast -g 10 " +
        (constantRate ? "-b:v 100k -hls_ts_options muxrate=400000 " : "") + "-f hls -hls_time " +
        std::to_string(secondsEach) + " -hls_list_size 0 -hls_segment_filename " + folder + "/seg%d.ts " + folder +
        "/source.m3u8";
    if (std::system(command.c_str()) != 0)
        return {};
    std::vector<StreamSegment> segments;
    // Reads files until a number is missing, so the result follows what ffmpeg wrote and not
    // count.
    for (int i = 0;; ++i)
    {
        std::ifstream file(folder + "/seg" + std::to_string(i) + ".ts", std::ios::binary);
        if (!file)
            break;
        std::ostringstream bytes;
        bytes << file.rdbuf();
        segments.push_back({"seg" + std::to_string(i) + ".ts", bytes.str()});
    }
    return segments;
}

LiveStream::LiveStream(std::vector<StreamSegment> segments, size_t window, double listedSeconds, bool offerChecks)
    : segments_(std::move(segments)), window_(window), listedSeconds_(listedSeconds), offerChecks_(offerChecks)
{
}

bool LiveStream::publishNext()
{
    std::lock_guard lock(mutex_);
    if (published_ >= segments_.size())
        return false;
    ++published_;
    return true;
}

size_t LiveStream::published() const
{
    std::lock_guard lock(mutex_);
    return published_;
}

void LiveStream::finish()
{
    std::lock_guard lock(mutex_);
    finished_ = true;
}

std::string LiveStream::playlist(size_t lag) const
{
    std::lock_guard lock(mutex_);
    if (finished_)
        lag = 0;
    // With 5 published, a lag of 2 and a window of 2, visible is 3 and first is 1: segments 1 and
    // 2 are listed with media sequence 1. The comparisons keep the unsigned subtractions from
    // wrapping when the lag or window is larger.
    const size_t visible = published_ > lag ? published_ - lag : 0;
    const size_t first = visible > window_ ? visible - window_ : 0;
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.3f", listedSeconds_);
    std::string text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:" + std::to_string(first) + "\n";
    for (size_t i = first; i < visible; ++i)
    {
        if (offerChecks_)
            text += "#EXT-X-SEGMENT-CHECK:LENGTH=" + std::to_string(segments_[i].bytes.size()) +
                    ",MD5=" + Crypto::md5Hex(segments_[i].bytes) + "\n";
        text += std::string("#EXTINF:") + duration + ",\n" + segments_[i].name + "\n";
    }
    // Depends on what this view shows, so a lagging playlist gets the end tag later than the
    // current one, and finish alone does not add it while segments are unpublished.
    if (visible == segments_.size() && !segments_.empty())
        text += "#EXT-X-ENDLIST\n";
    return text;
}

const std::string* LiveStream::segment(const std::string& name) const
{
    // Needs no lock because segments_ never changes, and the returned pointer stays valid as long
    // as the stream lives.
    for (const auto& segment : segments_)
        if (segment.name == name)
            return &segment.bytes;
    return nullptr;
}
