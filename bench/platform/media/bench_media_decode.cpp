// Frames per second of decoding a generated 1280x720 H.264 clip to BGRA:
// the asset reader (decoding on its worker) beside FFmpeg's own decode loop
// written plainly (send packet, receive frame, sws_scale to BGRA). The
// reader joins its worker when it goes, so the runs can be interleaved.
#include "bench/support/RatioReporter.h"
#include "platform/foundation/NSURL.h"
#include "platform/media/AVAssetReader.h"
#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporarySandbox.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const std::string& clip() {
    static TemporaryFolder folder{"velora-bench-media"};
    static const std::string path = [] {
        const std::string p = folder / "clip720.mp4";
        TestVideoSpec spec;
        spec.width = 1280;
        spec.height = 720;
        spec.seconds = 4;
        spec.tone = false;
        std::string error;
        if (!makeTestVideo(p, spec, &error)) {
            std::fprintf(stderr, "the benchmark clip could not be made: %s\n", error.c_str());
            std::exit(1);
        }
        return p;
    }();
    return path;
}

void ours(benchmark::State& state) {
    auto url = NSURL::fileURLWithPath(clip());
    std::int64_t frames = 0;
    for (auto _ : state) {
        auto asset = AVURLAsset::URLAssetWithURLOptions(url);
        auto reader = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
        auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
            asset->tracksWithMediaType(AVMediaTypeVideo).at(0), Value());
        output->setAlwaysCopiesSampleData(false);
        reader->addOutput(output);
        reader->startReading();
        while (CMSampleBufferRef sample = output->copyNextSampleBuffer()) {
            benchmark::DoNotOptimize(sample->imageBuffer->data());
            ++frames;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void ffmpeg(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, clip().c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
        AVCodecContext* context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[index]->codecpar);
        avcodec_open2(context, codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* scaler = nullptr;
        std::vector<std::uint8_t> bgra;
        auto drain = [&] {
            while (avcodec_receive_frame(context, frame) == 0) {
                scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                              static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                              AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
                const int stride = (frame->width * 4 + 63) / 64 * 64;
                bgra.resize(static_cast<std::size_t>(stride) * frame->height);  // a fresh frame's buffer
                std::uint8_t* planes[4] = {bgra.data()};
                int strides[4] = {stride};
                sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
                benchmark::DoNotOptimize(bgra.data());
                ++frames;
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == index) avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            drain();
        }
        avcodec_send_packet(context, nullptr);
        drain();
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

BENCHMARK(ours)->Name("Decode720p/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ffmpeg)->Name("Decode720p/ffmpeg")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
