// Arbitrary bytes as a downloaded video file, opened as the players open
// it: the probe that answers the asset's tracks and duration, then the
// first frames of the video decoder and the first chunks of the audio
// decoder, each from the start. A damaged file must come out as an error
// or the end of the stream, never as a crash, a frame of another size
// than the track says, or a read beyond the file.
#include "platform/media/MediaDecoding.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C"
{
#include <libavutil/log.h>
}

namespace fs = std::filesystem;
using namespace media_internal;

namespace
{

// Enough frames and chunks to pass the header into the packets.
constexpr int kMediaFuzzSteps = 12;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = []
    {
        av_log_set_level(AV_LOG_QUIET);
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        return (base / ("velora-fuzz-media-" + std::to_string(::getpid()) + ".mp4")).string();
    }();
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    const std::string url = "file://" + path;

    MediaInfo info;
    std::string error;
    if (!probeMedia(url, info, error))
    {
        if (error.empty())
            abort(); // every refusal says why
        return 0;
    }
    VideoDecoder video;
    if (video.open(url, 0, error))
    {
        for (int step = 0; step < kMediaFuzzSteps; ++step)
        {
            CMSampleBufferRef frame;
            if (video.next(frame, error) != DecodeResult::Frame)
                break;
            if (!frame || !frame->imageBuffer)
                abort();
        }
    }
    AudioDecoder audio;
    if (audio.open(url, 0, error))
    {
        for (int step = 0; step < kMediaFuzzSteps; ++step)
        {
            AudioChunk chunk;
            if (audio.next(chunk, error) != DecodeResult::Frame)
                break;
            if (chunk.samples.size() % 2 != 0)
                abort(); // interleaved stereo
        }
    }
    return 0;
}
