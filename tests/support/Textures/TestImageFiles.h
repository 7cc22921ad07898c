// PNG and JPEG files for the decoder tests, written with libpng and libjpeg
// directly (not through the engine's encoders), rows top first as files
// store them.
#pragma once

#include <cstdint>
#include <vector>

struct TestPng
{
    int width = 1, height = 1;
    int colorType = 2; // PNG colour type: 0 grey, 2 RGB, 3 palette, 4 grey-alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    double gamma = 0.0; // a gAMA chunk when not 0
    // Samples of each row, packed as the colour type and bit depth say
    // (16-bit samples big-endian), top row first.
    std::vector<uint8_t> rows;
    std::vector<uint8_t> paletteRGB;   // 3 bytes per entry
    std::vector<uint8_t> transparency; // tRNS: palette alphas, or the key colour's samples
};

std::vector<uint8_t> WriteTestPng(const TestPng& png);

// A baseline (or progressive) JPEG of 8-bit grey (components 1) or RGB
// (components 3) samples, top row first.
std::vector<uint8_t> WriteTestJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                                   int quality = 95, bool progressive = false);
