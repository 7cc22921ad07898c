// Videos made for the tests with Debian's ffmpeg command line, never
// checked in: H.264 frames that carry their frame number as a pattern,
// over an AAC tone.
//
// The pattern: eight vertical bands, band i (from the left) white when bit
// i of the frame number is set and black otherwise, so a frame's number
// survives any lossy coding and reads back from a BGRA buffer.
#pragma once

#include "platform/media/CVPixelBuffer.h"

#include <cstdint>
#include <functional>
#include <string>

struct TestVideoSpec
{
    int width = 160;
    int height = 90;
    int framesPerSecond = 25;
    double seconds = 4;
    bool tone = true;      // a 440 Hz sine at amplitude 1/8
    bool faststart = true; // index before the data, as streamed files are
    int rotation = 0;      // degrees of the video track's display matrix, as ffmpeg's "rotate" tag says
};

// Writes the video to path; false, with ffmpeg's exit in error, on failure.
bool makeTestVideo(const std::string& path, const TestVideoSpec& spec, std::string* error = nullptr);
// Keeps the first fraction of the file's bytes.
bool truncateFile(const std::string& path, double fraction);
// Overwrites every entry of the file's first sample-size table ("stsz")
// with the size: the header still reads, the samples no longer do.
bool overwriteSampleSizes(const std::string& path, std::uint32_t size);

// The frame number a BGRA frame carries; -1 for a buffer without the pattern.
int patternFrameNumber(const CVPixelBufferRef& frame);

// A BGRA frame whose pixel at (x, y), rows top first, holds the 32-bit value
// pixel gives (its bytes in memory order).
CVPixelBufferRef makeBGRAFrame(int width, int height, const std::function<std::uint32_t(int x, int y)>& pixel);

// An equirectangular picture whose every pixel tells its direction: red is
// 255 x the column over the width (longitude -180 at the left edge, 0 in
// the middle, growing to the right), green 255 x the row over the height
// (latitude 90 at the top), blue 128; with grid, blue 255 on the lines of
// every 30 degrees, for the eye. Near-lossless H.264, without sound.
bool makeEquirectangularTestVideo(const std::string& path, const TestVideoSpec& spec, std::string* error = nullptr,
                                  bool grid = false);
