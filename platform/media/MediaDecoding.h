// The FFmpeg side of the media layer: probing a URL, and decoders that turn
// its first video stream into BGRA frames and its first audio stream into
// float stereo samples. Used from one thread at a time; the players run
// them on worker threads (MediaPump.h).
//
// File URLs are opened by path; http and https through libavformat, which
// reads with Range requests when it seeks. A stop flag ends a blocking
// network read, so a pump can always be torn down.
#pragma once

#include "platform/media/CVPixelBuffer.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;

namespace media_internal {

struct TrackInfo {
    int trackID = 0;  // the stream's index + 1
    bool video = false;
    int width = 0, height = 0;  // video only
    double frameRate = 0;       // video only; 0 when unknown
    // The track's display matrix (a b c d tx ty, applied as
    // x' = a x + c y + tx, y' = b x + d y + ty); identity when it has none.
    double transform[6] = {1, 0, 0, 1, 0, 0};
};

struct MediaInfo {
    bool playable = false;  // some stream has a decoder
    double duration = 0;    // seconds
    std::vector<TrackInfo> tracks;
};

// What FFmpeg opens for the URL text: the path of a file URL, other URLs as
// they are.
std::string ffmpegLocation(const std::string& url);

// Opens the URL and reads its streams. False, with a sentence in error, for
// a URL that cannot be opened, media without streams, or media whose
// packets cannot be read (an index pointing past the end of the file, a
// first packet that is damaged).
bool probeMedia(const std::string& url, MediaInfo& info, std::string& error, const std::atomic<bool>* stop = nullptr);

class Demuxer;

enum class DecodeResult { Frame, End, Error };

class VideoDecoder {
public:
    VideoDecoder();
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Opens the first video stream from the key frame at or before start;
    // frames that end at or before start are decoded but not converted.
    bool open(const std::string& url, double startSeconds, std::string& error, const std::atomic<bool>* stop = nullptr);
    DecodeResult next(CMSampleBufferRef& frame, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

struct AudioChunk {
    double start = 0;            // seconds
    std::vector<float> samples;  // interleaved stereo at kAudioSampleRate
};
inline constexpr int kAudioSampleRate = 44100;

class AudioDecoder {
public:
    AudioDecoder();
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // False (without error text) when the media has no audio stream.
    bool open(const std::string& url, double startSeconds, std::string& error, const std::atomic<bool>* stop = nullptr);
    int trackID() const;
    DecodeResult next(AudioChunk& chunk, std::string& error);

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace media_internal
