/*
 * Opens the file, picks its best video stream and pushes that stream's packets through one
 * decoder, converting each frame that comes out to BGRA and handing it to the callback before the
 * next is received. Whatever fails to open is released again and gives false before the callback
 * has run. The callback runs on the calling thread, and its pointer is good just for that call,
 * since the next frame reuses the buffer.
 */
#include "tests/support/media/PlainFFmpegDecode.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <vector>

bool decodeToBGRAWithFFmpeg(const std::string& path, int threads, const PlainBGRAFrame& deliver)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return false;
    avformat_find_stream_info(format, nullptr);
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = index >= 0 ? avcodec_find_decoder(format->streams[index]->codecpar->codec_id) : nullptr;
    AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
    // A missing stream or decoder leaves the context null, so those cases and a failed open share
    // one exit below.
    bool opened = context && avcodec_parameters_to_context(context, format->streams[index]->codecpar) >= 0;
    if (opened)
    {
        // Both thread settings must stand before avcodec_open2, which starts the threads.
        context->thread_count = threads;
        context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        opened = avcodec_open2(context, codec, nullptr) >= 0;
    }
    if (!opened)
    {
        avcodec_free_context(&context);
        avformat_close_input(&format);
        return false;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<std::uint8_t> bgra;
    auto drain = [&]
    {
        while (avcodec_receive_frame(context, frame) == 0)
        {
            scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                          static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                          AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            // Rounds up to a multiple of 64: a width of 90 needs 360 bytes and gets 384, a width
            // of 160 needs 640 and keeps 640.
            const int stride = (frame->width * 4 + 63) / 64 * 64;
            bgra.resize(static_cast<std::size_t>(stride) * frame->height); // a fresh frame's buffer
            std::uint8_t* planes[4] = {bgra.data()};
            int strides[4] = {stride};
            sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
            deliver(bgra.data(), stride, frame->width, frame->height);
        }
    };
    while (av_read_frame(format, packet) >= 0)
    {
        if (packet->stream_index == index)
            avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        drain();
    }
    // A null packet tells the decoder that the input has ended, so the last drain gets the frames
    // held back for reordering or by frame threads.
    avcodec_send_packet(context, nullptr);
    drain();
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return true;
}
