// Frames per second of decoding a generated 1280x720 H.264 clip to BGRA:
// the asset reader (decoding on its worker) beside FFmpeg's own decode loop
// written plainly (send packet, receive frame, sws_scale to BGRA; in
// tests/support/media/PlainFFmpegDecode.cpp) with the frame and slice
// threads FFmpeg's tools use, and beside the ffmpeg command line decoding
// into its null output converting to BGRA too (`ffmpeg -benchmark ...
// -pix_fmt bgra -f null -`, its own "rtime": no process start). The reader
// joins its worker when it goes, so the runs can be interleaved.
//
// Every frame of every timed iteration of the reader and of the plain loop
// is fingerprinted (all bytes of eight rows spread over it, inside the
// timed span on both sides) and the iteration's list must equal the one
// both gave before timing, which must be the same frames, or the run fails.
// The command line's frames go to its null output: of those only the count
// is compared. Four runs on four pinned cores of a shared, loaded machine
// gave the reader 0.50-1.58x the plain loop's throughput and 1.26-1.99x the
// command line's: the load decides more than either side.
#include "bench/support/RatioReporter.h"
#include "platform/foundation/NSURL.h"
#include "platform/media/AVAssetReader.h"
#include "tests/support/media/PlainFFmpegDecode.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace
{

const std::string& clip()
{
    static TemporaryFolder folder{"velora-bench-media"};
    static const std::string path = []
    {
        const std::string p = folder / "clip720.mp4";
        TestVideoSpec spec;
        spec.width = 1280;
        spec.height = 720;
        spec.seconds = 8;
        spec.tone = false;
        std::string error;
        if (!makeTestVideo(p, spec, &error))
        {
            std::fprintf(stderr, "the benchmark clip could not be made: %s\n", error.c_str());
            std::exit(1);
        }
        return p;
    }();
    return path;
}

// Made before the first run, so no run's time holds the encoding.
const bool g_ClipMade = !clip().empty();

// Every frame of the clip, counted: each side must decode them all.
constexpr std::int64_t kClipFrames = 8 * 25;

void checkFrames(benchmark::State& state, std::int64_t frames)
{
    if (frames != kClipFrames * static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("not every frame was decoded");
}

// A frame's fingerprint: every byte of eight rows spread over its height
// (one in each eighth), with the frame's size. Cheap beside the decode (a
// frame at the peer's speed takes about 0.3 ms; these rows about 40 KB of
// its 3.7 MB) and the same cost on both sides, it still tells a skipped,
// repeated, reordered, cut short or differently converted frame.
std::uint64_t fingerprint(const std::uint8_t* bgra, std::size_t stride, int width, int height)
{
    std::uint64_t hash = std::uint64_t(width) << 32 | std::uint32_t(height);
    for (int band = 0; band < 8; ++band)
    {
        const std::uint8_t* row = bgra + std::size_t(band * height / 8 + height / 16) * stride;
        const std::size_t words = std::size_t(width) * 4 / 8;
        std::uint64_t sum = 0, weighted = 0;
        for (std::size_t i = 0; i < words; ++i)
        {
            std::uint64_t word;
            std::memcpy(&word, row + 8 * i, 8);
            sum += word;
            weighted += sum;
        }
        hash = (hash ^ sum) * 0x100000001b3ull ^ weighted;
    }
    return hash;
}

using Fingerprints = std::vector<std::uint64_t>;

// The clip's frames as both sides decode them once before timing: the
// reader's and the plain loop's must be the same, and every timed
// iteration of either side must give them again.
const Fingerprints& expectedFrames()
{
    static const Fingerprints expected = []
    {
        Fingerprints plain, reader;
        decodeToBGRAWithFFmpeg(clip(), 0,
                               [&](const std::uint8_t* bgra, int stride, int width, int height)
                               { plain.push_back(fingerprint(bgra, std::size_t(stride), width, height)); });
        auto asset = AVURLAsset::URLAssetWithURLOptions(NSURL::fileURLWithPath(clip()));
        auto decoder = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
        auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
            asset->tracksWithMediaType(AVMediaTypeVideo).at(0), Value());
        decoder->addOutput(output);
        decoder->startReading();
        while (CMSampleBufferRef sample = output->copyNextSampleBuffer())
        {
            const CVPixelBufferRef& pixels = sample->imageBuffer;
            reader.push_back(
                fingerprint(pixels->data(), pixels->bytesPerRow(), int(pixels->width()), int(pixels->height())));
        }
        const bool same = !plain.empty() && plain == reader && plain.size() == std::size_t(kClipFrames);
        std::printf("check: %zu frames decoded by the reader, %zu by the plain loop: %s\n", reader.size(), plain.size(),
                    same ? "the same pixels" : "NOT THE SAME");
        return same ? plain : Fingerprints();
    }();
    return expected;
}

// After a timed iteration: its frames must be the expected ones.
void checkPixels(benchmark::State& state, const Fingerprints& decoded)
{
    if (expectedFrames().empty())
        state.SkipWithError("the reader and the plain loop do not decode the same pixels");
    else if (decoded != expectedFrames())
        state.SkipWithError("a timed decode gave other pixels than the checked one");
}

void ours(benchmark::State& state)
{
    auto url = NSURL::fileURLWithPath(clip());
    std::int64_t frames = 0;
    Fingerprints decoded;
    decoded.reserve(std::size_t(kClipFrames));
    expectedFrames(); // decoded once before timing
    for (auto _ : state)
    {
        decoded.clear();
        const auto start = std::chrono::steady_clock::now();
        auto asset = AVURLAsset::URLAssetWithURLOptions(url);
        auto reader = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
        auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
            asset->tracksWithMediaType(AVMediaTypeVideo).at(0), Value());
        output->setAlwaysCopiesSampleData(false);
        reader->addOutput(output);
        reader->startReading();
        while (CMSampleBufferRef sample = output->copyNextSampleBuffer())
        {
            const CVPixelBufferRef& pixels = sample->imageBuffer;
            decoded.push_back(
                fingerprint(pixels->data(), pixels->bytesPerRow(), int(pixels->width()), int(pixels->height())));
            ++frames;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        checkPixels(state, decoded);
    }
    checkFrames(state, frames);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void ffmpeg(benchmark::State& state)
{
    std::int64_t frames = 0;
    Fingerprints decoded;
    decoded.reserve(std::size_t(kClipFrames));
    expectedFrames(); // decoded once before timing
    for (auto _ : state)
    {
        decoded.clear();
        const auto start = std::chrono::steady_clock::now();
        decodeToBGRAWithFFmpeg(clip(), 0, // as the ffmpeg tools: one thread per core and one more
                               [&](const std::uint8_t* bgra, int stride, int width, int height)
                               {
                                   decoded.push_back(fingerprint(bgra, std::size_t(stride), width, height));
                                   ++frames;
                               });
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        checkPixels(state, decoded);
    }
    checkFrames(state, frames);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// The command line's own measure of its decoding ("rtime=" of -benchmark),
// and the frames it wrote ("frame=" of -stats on the last progress line).
bool runFFmpegNull(double& seconds, std::int64_t& frames)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    const std::string input = clip();
    std::vector<std::string> arguments = {"ffmpeg",   "-nostdin", "-hide_banner", "-benchmark", "-i", input,
                                          "-pix_fmt", "bgra",     "-f",           "null",       "-"};
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const bool spawned = posix_spawnp(&pid, "ffmpeg", &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;)
    {
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            break;
        output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    if (spawned)
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    const std::size_t rtime = output.rfind("rtime=");
    const std::size_t frame = output.rfind("frame=");
    if (!spawned || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || rtime == std::string::npos ||
        frame == std::string::npos)
        return false;
    seconds = std::atof(output.c_str() + rtime + 6);
    frames = std::atoll(output.c_str() + output.find_first_not_of(' ', frame + 6));
    return true;
}

void ffmpegNull(benchmark::State& state)
{
    std::int64_t frames = 0;
    for (auto _ : state)
    {
        double seconds = 0;
        std::int64_t written = 0;
        if (!runFFmpegNull(seconds, written))
        {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        state.SetIterationTime(seconds);
        frames += written;
    }
    checkFrames(state, frames);
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// Every side times its own iterations, as the command line does.
BENCHMARK(ours)->Name("Decode720p/ours")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ffmpeg)->Name("Decode720p/ffmpeg")->Unit(benchmark::kMillisecond)->UseManualTime();
// The same reader again, paired with the command line converting to BGRA too:
// the same work on both sides.
BENCHMARK(ours)->Name("Decode720pNullBGRA/ours")->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ffmpegNull)->Name("Decode720pNullBGRA/ffmpegCLI")->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
