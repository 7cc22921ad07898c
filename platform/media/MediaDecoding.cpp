/*
 * Turns a media URL into track descriptions, BGRA video frames and stereo float samples by way of
 * FFmpeg. Probing and both decoders open their input through openFormat, and each opening has its
 * own read position, so video and audio advance independently. A decoder pulls frames from
 * StreamDecoder::receive, drops those that end before the start time and converts the rest.
 * Decoding needs a successful open first; next reports an error otherwise. The stop flag is kept
 * by pointer inside the demuxer, so it must outlive the decoder it was given to.
 */
#include "platform/media/MediaDecoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/media/MediaLog.h"

namespace media_internal {
namespace {

// The array has the size FFmpeg defines for its messages; av_strerror writes a generic text when
// it doesn't know the code.
std::string describe(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// FFmpeg polls this during blocking input; a result of 1 makes the operation give up. A null flag
// means the caller gave no way to stop, so the read goes on. The acquire load pairs with a release
// store by the thread that sets the flag.
int interrupted(void* flag) {
    auto* stop = static_cast<const std::atomic<bool>*>(flag);
    return stop && stop->load(std::memory_order_acquire) ? 1 : 0;
}

// FFmpeg's free functions take the address of a pointer and null it. Here that is the deleter's
// own parameter, so the unique_ptr isn't touched. Closing the input also closes the file or
// connection that avformat_open_input opened.
struct FormatDeleter {
    void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatDeleter>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecDeleter>;
using FramePtr = std::unique_ptr<AVFrame, FrameDeleter>;
using PacketPtr = std::unique_ptr<AVPacket, PacketDeleter>;

// The largest block FFmpeg may take at once. A damaged file can make a
// demuxer size a table from a count in its header (a 2.8 KB file asked for
// 1.4 GB); with this bound such an open fails as out of memory instead. The
// largest real need, an 8K frame, is about 130 MB.
constexpr size_t kLargestFFmpegBlock = size_t{256} << 20;

// The bound is global to the process, 256 << 20 = 268,435,456 bytes for one block, so it is set
// once however many threads open media. It has to come before the first open, as header tables are
// allocated there.
void limitFFmpegBlocks() {
    static std::once_flag once;
    std::call_once(once, [] { av_max_alloc(kLargestFFmpegBlock); });
}

// A stream whose header already says how to decode it needs no look at its packets.
bool describedByHeader(const AVStream* stream) {
    const AVCodecParameters* p = stream->codecpar;
    // Without a codec id no decoder can be chosen, so such a stream needs its packets analysed.
    if (p->codec_id == AV_CODEC_ID_NONE) return false;
    if (p->codec_type == AVMEDIA_TYPE_VIDEO) return p->width > 0 && p->height > 0;
    if (p->codec_type == AVMEDIA_TYPE_AUDIO) return p->sample_rate > 0 && p->ch_layout.nb_channels > 0;
    // Other kinds, such as subtitles or data, are never decoded here; a known codec id is enough
    // for them.
    return true;
}

// Opens the URL; with analyse, reads packets to describe every stream (the
// probe), otherwise only when a stream's header leaves something open.
FormatPtr openFormat(const std::string& url, std::string& error, const std::atomic<bool>* stop, bool analyse = true) {
    routeFFmpegLogToMediaLog();
    limitFFmpegBlocks();
    // Allocated by hand rather than by avformat_open_input, because the interrupt callback must be
    // in place before the open starts to read.
    AVFormatContext* context = avformat_alloc_context();
    if (!context) {
        error = "out of memory";
        return nullptr;
    }
    context->interrupt_callback.callback = &interrupted;
    // The cast only fits the void pointer type; interrupted reads the flag as const again.
    context->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rw_timeout", "15000000", 0);  // µs: a stalled server ends the read
    const int opened = avformat_open_input(&context, ffmpegLocation(url).c_str(), nullptr, &options);
    // The open leaves the options it didn't use in the dictionary, as rw_timeout is for a plain
    // file, so it is freed on success and failure alike.
    av_dict_free(&options);
    if (opened < 0) {  // the context is freed on failure
        error = "The media could not be opened (" + describe(opened) + ")";
        return nullptr;
    }
    // From here the unique_ptr owns the context, and the early returns below close it.
    FormatPtr format(context);
    // Some containers announce their streams only in the packets. With none known yet the header
    // can't count as complete, so the analysis runs even when the caller asked to skip it.
    bool described = !analyse && context->nb_streams > 0;
    for (unsigned i = 0; described && i < context->nb_streams; ++i) described = describedByHeader(context->streams[i]);
    const int found = described ? 0 : avformat_find_stream_info(context, nullptr);
    // The analysis can succeed and still find nothing; the message then has no FFmpeg reason in
    // brackets.
    if (found < 0 || context->nb_streams == 0) {
        error = "The media has no readable streams" + (found < 0 ? " (" + describe(found) + ")" : std::string());
        return nullptr;
    }
    return format;
}

// Builds a decoder from the stream's parameters, which are copied into the codec context. On
// failure the CodecPtr frees whatever was set up so far.
CodecPtr openCodec(AVStream* stream, std::string& error) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = "No decoder for the media's format";
        return nullptr;
    }
    CodecPtr context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0) {
        error = "The decoder could not be set up";
        return nullptr;
    }
    // Tells the decoder the unit of the packet timestamps, which it needs when it has to adjust
    // them, for instance when trimming audio samples.
    context->pkt_timebase = stream->time_base;
    // As many frame and slice threads as FFmpeg's own tools use (one per
    // core and one more); a decoder that has neither ignores it.
    context->thread_count = 0;
    // Frame threading delays output: several packets may go in before the first frame comes out,
    // and frames are still held back at the end of the file. StreamDecoder::receive is built
    // around that delay.
    context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    const int opened = avcodec_open2(context.get(), codec, nullptr);
    if (opened < 0) {
        error = "The decoder could not be opened (" + describe(opened) + ")";
        return nullptr;
    }
    return context;
}

// Example: 180000 ticks at a base of 1/90000 are 2.0 seconds.
double seconds(std::int64_t ticks, AVRational base) { return static_cast<double>(ticks) * av_q2d(base); }

// Whether the stream's index (a file's sample table) points past the end
// of the bytes there are: a file cut short, or a table overwritten. A
// stream without an index, or a source of unknown size, passes.
bool indexPastEnd(AVFormatContext* format, AVStream* stream) {
    const std::int64_t size = format->pb ? avio_size(format->pb) : -1;
    // avio_size gives a negative error for a source that can't tell its size, and there is then
    // nothing to compare the index with.
    if (size <= 0) return false;
    const int count = avformat_index_get_entries_count(stream);
    // Walks from the last entry because a shortened file lacks its tail, so a bad entry is usually
    // met at once. An intact index is walked in full.
    for (int i = count - 1; i >= 0; --i) {
        const AVIndexEntry* entry = avformat_index_get_entry(stream, i);
        // Example: an entry at 9,000 with 1,500 bytes ends at 10,500, which is past the end of a
        // 10,000-byte file.
        if (entry && entry->pos >= 0 && entry->pos + entry->size > size) return true;
    }
    return false;
}

const char* const kDamagedMedia = "The media is damaged";

// The first packet of the stream, read and checked; false with the reason.
bool firstPacketReadable(AVFormatContext* format, const AVStream* stream, std::string& error) {
    // Reading moves the demuxer forward and the packet is thrown away, so this must be the last
    // use of a format that is not going to be rewound.
    PacketPtr packet(av_packet_alloc());
    if (!packet) {
        error = "out of memory";
        return false;
    }
    for (;;) {
        const int read = av_read_frame(format, packet.get());
        if (read < 0) {
            error = std::string(kDamagedMedia) + " (" + (read == AVERROR_EOF ? "no packets" : describe(read)) + ")";
            return false;
        }
        // Both facts are taken before the unref, which resets the packet's fields to their
        // defaults.
        const bool ours = packet->stream_index == stream->index;
        const bool corrupt = (packet->flags & AV_PKT_FLAG_CORRUPT) != 0;
        av_packet_unref(packet.get());
        // Packets of other streams may come first in an interleaved file; they are skipped without
        // being judged.
        if (!ours) continue;
        if (corrupt) error = std::string(kDamagedMedia) + " (a corrupt packet)";
        return !corrupt;
    }
}

void readDisplayMatrix(const AVStream* stream, TrackInfo& track) {
    std::size_t size = 0;
    const auto* matrix =
        reinterpret_cast<const std::int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // With no matrix, or one too short for nine values, the track keeps the identity transform it
    // was created with.
    if (!matrix || size < 9 * sizeof(std::int32_t)) return;
    // 16.16 fixed point, the translation as well.
    const int at[6] = {0, 1, 3, 4, 6, 7};
    // The matrix is 3 by 3, and indices 2, 5 and 8, its projective column, are left out. A raw
    // 65536 becomes 1.0, so a quarter turn stored as 0, 65536, -65536, 0 gives a, b, c, d = 0, 1,
    // -1, 0.
    for (int i = 0; i < 6; ++i) track.transform[i] = matrix[at[i]] / 65536.0;
}

// Stream ticks as a time, exactly when the base is 1/n (as in MP4 files).
CMTime exactTime(std::int64_t ticks, AVRational base) {
    // The tick count and denominator carry over unrounded: 3003 ticks at 1/90000 stay 3003/90000.
    // Other bases go through nanoseconds: 30 ticks at 1001/30000 become 1,001,000,000 over
    // 1,000,000,000, with rounding where the division isn't even.
    if (base.num == 1 && base.den > 0) return CMTimeMake(ticks, base.den);
    return CMTimeMake(av_rescale_q(ticks, base, AVRational{1, 1000000000}), 1000000000);
}

// One stream of a demuxed URL with its decoder: packets in, frames out.
struct StreamDecoder {
    // Members are destroyed in reverse order, so the codec goes before the format it was set up
    // from. The stream pointer is borrowed from the format and is valid only as long as that
    // lives.
    FormatPtr format;
    CodecPtr codec;
    AVStream* stream = nullptr;
    // Packet and frame are allocated once and reused for the whole stream. Either may be null when
    // memory runs out; open checks for that before it reports success.
    PacketPtr packet{av_packet_alloc()};
    FramePtr frame{av_frame_alloc()};
    // Set once the end of the file has been passed on to the decoder; from then on receive reads
    // no more packets.
    bool draining = false;

    bool open(const std::string& url, AVMediaType kind, double start, std::string& error, const std::atomic<bool>* stop,
              bool& absent) {
        // Tells a medium that lacks this kind of stream from one that failed to open; both return
        // false, but AudioDecoder treats the first as no error.
        absent = false;
        format = openFormat(url, error, stop, false);
        if (!format) return false;
        const int index = av_find_best_stream(format.get(), kind, -1, -1, nullptr, 0);
        if (index < 0) {
            absent = true;
            error = kind == AVMEDIA_TYPE_VIDEO ? "The media has no video track" : "The media has no audio track";
            return false;
        }
        stream = format->streams[index];
        // The demuxer may drop packets of discarded streams early, which saves work. receive still
        // compares the stream index, so correctness doesn't depend on it.
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (static_cast<int>(i) != index) format->streams[i]->discard = AVDISCARD_ALL;
        codec = openCodec(stream, error);
        if (!codec || !packet || !frame) return false;
        if (start > 0) {
            // The seek target is in the stream's own ticks: 2.5 s at a base of 1/90000 is 225000.
            // Seeking backward lands on a key frame at or before the target, as decoding can't
            // begin between key frames; the frames in between are dropped later by next. No packet
            // has been sent yet, so the decoder needs no flush.
            const auto target = static_cast<std::int64_t>(start / av_q2d(stream->time_base));
            // A failed seek leaves the reading at the start, which is still right, only slower.
            av_seek_frame(format.get(), index, target, AVSEEK_FLAG_BACKWARD);
        }
        return true;
    }

    // The next decoded frame in `frame`.
    DecodeResult receive(std::string& error) {
        for (;;) {
            // Finished frames are taken out before more input is read, since one packet can yield
            // several frames or none. EAGAIN is the decoder's request for another packet, and only
            // that leads on to the read below.
            const int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got == 0) return DecodeResult::Frame;
            if (got == AVERROR_EOF) return DecodeResult::End;
            if (got != AVERROR(EAGAIN)) {
                error = "The media could not be decoded (" + describe(got) + ")";
                return DecodeResult::Error;
            }
            if (draining) return DecodeResult::End;
            const int read = av_read_frame(format.get(), packet.get());
            if (read == AVERROR_EOF) {
                // A file cut short also reads as a plain end of file. Checking the index here
                // turns that into an error rather than an early end of playback.
                if (indexPastEnd(format.get(), stream)) {
                    error = std::string(kDamagedMedia) + " (it ends before its last sample)";
                    return DecodeResult::Error;
                }
                draining = true;
                // A null packet starts the drain: the next rounds of the loop return the frames
                // the decoder still holds, until it answers AVERROR_EOF.
                avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (read < 0) {
                error = "The media could not be read (" + describe(read) + ")";
                return DecodeResult::Error;
            }
            if (packet->stream_index == stream->index) {
                if (packet->flags & AV_PKT_FLAG_CORRUPT) {
                    // The packet is reused, so its data is released on the error paths too.
                    av_packet_unref(packet.get());
                    error = std::string(kDamagedMedia) + " (a corrupt packet)";
                    return DecodeResult::Error;
                }
                const int sent = avcodec_send_packet(codec.get(), packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    av_packet_unref(packet.get());
                    error = "The media could not be decoded (" + describe(sent) + ")";
                    return DecodeResult::Error;
                }
            }
            // Reached for packets of other streams as well. The decoder keeps its own reference to
            // what it was sent, so releasing this one is harmless to it.
            av_packet_unref(packet.get());
        }
    }

    // Stream ticks of the frame, counted from the stream's start.
    std::int64_t frameTicks() const {
        // The best-effort value is FFmpeg's guess from both the presentation and decoding
        // timestamps, so it is often set where pts is missing. A frame with neither counts as tick
        // 0.
        std::int64_t pts = frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = frame->pts;
        if (pts == AV_NOPTS_VALUE) return 0;
        // Shifts the stream so that it begins at zero: with a start time of 1024, a frame stamped
        // 3072 is at tick 2048.
        const std::int64_t first = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
        return pts - first;
    }
    double framePresentation() const { return seconds(frameTicks(), stream->time_base); }
};

}  // namespace

std::string ffmpegLocation(const std::string& url) {
    constexpr std::string_view file = "file://";
    if (url.compare(0, file.size(), file) != 0) return url;
    // Percent escapes of the path decoded; the host part (empty or "localhost") dropped.
    std::string_view rest(url);
    rest.remove_prefix(file.size());
    const std::size_t slash = rest.find('/');
    // With no slash after the host there is no path, and the result is just "file:".
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // Only a percent sign followed by two hex digits is an escape; any other stays as it is,
        // so "100%.mp4" passes unchanged.
        if (rest[i] == '%' && i + 2 < rest.size() && std::isxdigit(static_cast<unsigned char>(rest[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(rest[i + 2]))) {
            // Each escape yields one byte: "%20" is 0x20, a space. A UTF-8 character written as
            // several escapes is put together byte by byte.
            path += static_cast<char>(std::stoi(std::string(rest.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // The prefix makes FFmpeg use its file protocol, so a colon in the path isn't taken for the
    // end of a protocol name. "/a%20b.mp4" ends up as "file:/a b.mp4".
    return "file:" + path;
}

bool probeMedia(const std::string& url, MediaInfo& info, std::string& error, const std::atomic<bool>* stop) {
    // Cleared first, so tracks of an earlier probe don't survive in a reused structure.
    info = MediaInfo{};
    FormatPtr format = openFormat(url, error, stop);
    if (!format) return false;
    // The container's duration counts in microseconds: 12,500,000 gives 12.5 seconds. When unknown
    // it stays 0 and the tracks below may supply it.
    if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
        info.duration = static_cast<double>(format->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        if (p->codec_type != AVMEDIA_TYPE_VIDEO && p->codec_type != AVMEDIA_TYPE_AUDIO) continue;
        // Cover art is stored as a video stream holding a single picture, and would otherwise make
        // a music file look like a film.
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)) continue;
        TrackInfo track;
        // Numbered by the stream's place in the container, counting skipped streams: video behind
        // a data stream gets 2. The checks below subtract 1 to find the stream again, and
        // AudioDecoder::trackID counts the same way.
        track.trackID = static_cast<int>(i) + 1;
        track.video = p->codec_type == AVMEDIA_TYPE_VIDEO;
        if (track.video) {
            track.width = p->width;
            track.height = p->height;
            // The average rate is preferred and r_frame_rate fills in when there is none. A rate
            // of 30000/1001 gives about 29.97; a zero denominator gives 0, meaning unknown.
            const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
            track.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
            readDisplayMatrix(stream, track);
        }
        if (avcodec_find_decoder(p->codec_id)) info.playable = true;
        info.tracks.push_back(track);
        // Applies only while no duration is known, so the first track that has a positive one
        // settles it.
        if (info.duration <= 0 && stream->duration != AV_NOPTS_VALUE)
            info.duration = seconds(stream->duration, stream->time_base);
    }
    if (info.tracks.empty()) {
        error = "The media has no audio or video track";
        return false;
    }
    for (const TrackInfo& track : info.tracks) {
        if (indexPastEnd(format.get(), format->streams[track.trackID - 1])) {
            error = std::string(kDamagedMedia) + " (its index points past its end)";
            return false;
        }
    }
    // Runs last because it consumes packets. Only the first listed track is tested, and that needs
    // the list to be non-empty, as checked above.
    return firstPacketReadable(format.get(), format->streams[info.tracks.front().trackID - 1], error);
}

// The BGRA conversion of frames of one size and format, on the decoding
// thread itself: the decoder's frame threads already fill the cores, and a
// scaler pool of its own would make each frame's slices wait for them.
class BGRAConverter {
public:
    // Freeing a null context does nothing, so a converter that was never used needs no special
    // case.
    ~BGRAConverter() { sws_freeContext(context_); }

    bool convert(const AVFrame* frame, const CVPixelBufferRef& pixels) {
        if (!prepare(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format))) return false;
        // A temporary frame that only describes the pixel buffer's memory. Its release at the end
        // of the function calls the empty free callback, leaving the pixels in place.
        FramePtr target(av_frame_alloc());
        if (!target) return false;
        target->width = frame->width;
        target->height = frame->height;
        target->format = AV_PIX_FMT_BGRA;
        target->data[0] = pixels->data();
        target->linesize[0] = static_cast<int>(pixels->bytesPerRow());
        // The scaler wants the target's memory as a buffer; the pixel
        // buffer keeps owning it.
        target->buf[0] = av_buffer_create(
            pixels->data(), pixels->bytesPerRow() * pixels->height(), [](void*, std::uint8_t*) {}, nullptr, 0);
        // The buffer reference is null when its allocation failed, and the scaler isn't called
        // then.
        return target->buf[0] && sws_scale_frame(context_, target.get(), frame) >= 0;
    }

private:
    bool prepare(int width, int height, AVPixelFormat format) {
        // Setting up a scaler is costly, so it is kept until a frame arrives with another size or
        // pixel format, which can happen in the middle of a stream.
        if (context_ && width == width_ && height == height_ && format == format_) return true;
        sws_freeContext(context_);
        context_ = sws_alloc_context();
        if (!context_) return false;
        av_opt_set_int(context_, "srcw", width, 0);
        av_opt_set_int(context_, "srch", height, 0);
        av_opt_set_int(context_, "src_format", format, 0);
        av_opt_set_int(context_, "dstw", width, 0);
        av_opt_set_int(context_, "dsth", height, 0);
        av_opt_set_int(context_, "dst_format", AV_PIX_FMT_BGRA, 0);
        av_opt_set_int(context_, "sws_flags", SWS_BILINEAR, 0);
        av_opt_set_int(context_, "threads", 1, 0);
        if (sws_init_context(context_, nullptr, nullptr) < 0) {
            sws_freeContext(context_);
            // Left null so the test at the top can't match a freed context, and the next frame
            // tries the setup again.
            context_ = nullptr;
            return false;
        }
        // Recorded only after the setup worked, so these values describe the live context.
        width_ = width, height_ = height, format_ = format;
        return true;
    }

    SwsContext* context_ = nullptr;
    int width_ = 0, height_ = 0;
    AVPixelFormat format_ = AV_PIX_FMT_NONE;
};

// Defined here so the header stays free of FFmpeg's types.
struct VideoDecoder::State {
    StreamDecoder decoder;
    BGRAConverter converter;
    double start = 0;
    double frameDuration = 0;
};

// Constructor and destructor are defined after State because unique_ptr can delete only a complete
// type.
VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::open(const std::string& url, double startSeconds, std::string& error,
                        const std::atomic<bool>* stop) {
    // Built on the side and moved in at the end: when open fails, a decoder opened earlier stays
    // as it was.
    auto state = std::make_unique<State>();
    bool absent = false;
    if (!state->decoder.open(url, AVMEDIA_TYPE_VIDEO, startSeconds, error, stop, absent)) return false;
    state->start = startSeconds;
    const AVRational rate = state->decoder.stream->avg_frame_rate;
    // The length of a frame for streams whose frames carry none: 25 frames a second give 0.04 s.
    // It stays 0 when the rate is unknown.
    state->frameDuration = rate.num > 0 && rate.den > 0 ? 1.0 / av_q2d(rate) : 0;
    state_ = std::move(state);
    return true;
}

DecodeResult VideoDecoder::next(CMSampleBufferRef& out, std::string& error) {
    // Cleared first, so the caller holds a sample only when the result is Frame.
    out = nullptr;
    if (!state_) {
        error = "The decoder is not open";
        return DecodeResult::Error;
    }
    StreamDecoder& d = state_->decoder;
    for (;;) {
        const DecodeResult result = d.receive(error);
        // End and Error pass straight through; receive has already written the error text.
        if (result != DecodeResult::Frame) return result;
        const std::int64_t ticks = d.frameTicks();
        const double pts = seconds(ticks, d.stream->time_base);
        // Read before the frame is let go below.
        const std::int64_t durationTicks = d.frame->pkt_duration;
        double duration = state_->frameDuration;
        if (durationTicks > 0) duration = seconds(durationTicks, d.stream->time_base);
        // Example: at 25 frames a second and a start of 1.0, the frame at 0.96 ends at 1.0 and is
        // dropped, while the one at 1.0 is delivered. The 1e-9 absorbs rounding in that sum.
        // Dropped frames still had to be decoded, since later ones may refer to them.
        if (pts + duration <= state_->start + 1e-9) {  // before the start: not converted
            av_frame_unref(d.frame.get());
            continue;
        }
        const int width = d.frame->width, height = d.frame->height;
        CVPixelBufferRef pixels;  // its memory comes back from frames already let go
        if (CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &pixels) !=
            kCVReturnSuccess) {
            av_frame_unref(d.frame.get());
            error = "The video frame has no usable size";
            return DecodeResult::Error;
        }
        if (!state_->converter.convert(d.frame.get(), pixels)) {
            av_frame_unref(d.frame.get());
            error = "The video frame cannot be converted to BGRA";
            return DecodeResult::Error;
        }
        // The pixels are copied by now, so the decoder gets its picture back for reuse before the
        // sample is built.
        av_frame_unref(d.frame.get());
        auto sample = std::make_shared<CMSampleBuffer>();
        sample->presentationTimeStamp = exactTime(ticks, d.stream->time_base);
        // The frame's own duration keeps its exact tick form; the fallback is rounded to
        // nanoseconds, so 1/30 s becomes 33,333,333.
        sample->duration = durationTicks > 0 ? exactTime(durationTicks, d.stream->time_base)
                                             : CMTimeMake(std::llround(duration * 1e9), 1000000000);
        sample->imageBuffer = std::move(pixels);
        out = std::move(sample);
        return DecodeResult::Frame;
    }
}

struct AudioDecoder::State {
    StreamDecoder decoder;
    SwrContext* resampler = nullptr;
    double start = 0;
    // swr_free accepts a pointer to null, so this also holds when open fails before the resampler
    // exists.
    ~State() { swr_free(&resampler); }
};

AudioDecoder::AudioDecoder() = default;
AudioDecoder::~AudioDecoder() = default;

bool AudioDecoder::open(const std::string& url, double startSeconds, std::string& error,
                        const std::atomic<bool>* stop) {
    auto state = std::make_unique<State>();
    bool absent = false;
    if (!state->decoder.open(url, AVMEDIA_TYPE_AUDIO, startSeconds, error, stop, absent)) {
        // Silent video is ordinary, so the text is cleared; an empty error with a false result
        // means there is no audio track.
        if (absent) error.clear();
        return false;
    }
    AVCodecContext* c = state->decoder.codec.get();
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&state->resampler, &stereo, AV_SAMPLE_FMT_FLT, kAudioSampleRate, &c->ch_layout,
                            c->sample_fmt, c->sample_rate, 0, nullptr) < 0 ||
        swr_init(state->resampler) < 0) {
        error = "The audio cannot be converted";
        return false;
    }
    state->start = startSeconds;
    state_ = std::move(state);
    return true;
}

// Matches TrackInfo::trackID from the probe; 0 means the decoder isn't open, as real ids begin at
// 1.
int AudioDecoder::trackID() const { return state_ ? state_->decoder.stream->index + 1 : 0; }

DecodeResult AudioDecoder::next(AudioChunk& chunk, std::string& error) {
    chunk = AudioChunk{};
    if (!state_) {
        error = "The decoder is not open";
        return DecodeResult::Error;
    }
    StreamDecoder& d = state_->decoder;
    for (;;) {
        const DecodeResult result = d.receive(error);
        if (result != DecodeResult::Frame) return result;
        const double pts = d.framePresentation();
        const int inputRate = d.codec->sample_rate > 0 ? d.codec->sample_rate : kAudioSampleRate;
        // In seconds at the input rate: 1024 samples at 48000 last about 0.0213 s.
        const double length = static_cast<double>(d.frame->nb_samples) / inputRate;
        // Only a frame that ends by the start is dropped. One that spans it is delivered whole, so
        // chunk.start can lie a little before the requested time.
        if (pts + length <= state_->start) {
            av_frame_unref(d.frame.get());
            continue;
        }
        // An upper bound per channel, which also counts samples the resampler still holds from
        // earlier calls. The vector takes twice that, for left and right: 1024 input samples at
        // 48000 come to about 941 per channel at 44100, or 1882 floats.
        const int capacity = swr_get_out_samples(state_->resampler, d.frame->nb_samples);
        chunk.samples.resize(static_cast<std::size_t>(capacity > 0 ? capacity : 0) * 2);
        // Interleaved output uses a single plane, so one pointer is enough. Planar input has one
        // per channel, read through extended_data.
        std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(chunk.samples.data())};
        const int converted =
            swr_convert(state_->resampler, out, capacity, const_cast<const std::uint8_t**>(d.frame->extended_data),
                        d.frame->nb_samples);
        // Only after the conversion, which reads the frame's sample memory.
        av_frame_unref(d.frame.get());
        if (converted < 0) {
            error = "The audio could not be converted";
            return DecodeResult::Error;
        }
        // Cut down to what was really written, so the unused part of the estimate isn't played as
        // silence.
        chunk.samples.resize(static_cast<std::size_t>(converted) * 2);
        chunk.start = pts;
        return DecodeResult::Frame;
    }
}

}  // namespace media_internal
