// A video file decoded to BGRA with FFmpeg's own calls written plainly:
// send packet, receive frame, sws_scale into rows padded to 64 bytes (as
// FFmpeg's vector code wants them), as the media benchmarks' peer and the
// media tests' reference.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// frame(bgra, stride, width, height) for every frame in order; threads are
// the decoder's frame and slice threads (0: one per core and one more, as
// FFmpeg's tools; 1: the calling thread alone). False, with nothing
// delivered, for a file or decoder that does not open.
using PlainBGRAFrame = std::function<void(const std::uint8_t* bgra, int stride, int width, int height)>;
bool decodeToBGRAWithFFmpeg(const std::string& path, int threads, const PlainBGRAFrame& frame);
