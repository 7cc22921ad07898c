// PNG and JPEG decoding and encoding for UIImage, over libpng's simplified
// interface and libjpeg. Internal to the UIKit library.
//
// Pixels go in and out as premultiplied native ARGB words (Cairo's layout).
// Nothing here throws or ends the process: a broken stream answers false
// with the library's message in *error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct UIImageBitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// The largest bitmap we decode: 16384 pixels a side and 64 M pixels in all.
inline constexpr int kUIImageMaxSide = 16384;
inline constexpr long long kUIImageMaxPixels = 64ll * 1024 * 1024;

bool UIImageDecode(const std::uint8_t* data, std::size_t size, UIImageBitmap* out, std::string* error);
bool UIImageEncodePNG(const UIImageBitmap& bitmap, std::vector<std::uint8_t>* out, std::string* error);
// quality 0...1.
bool UIImageEncodeJPEG(const UIImageBitmap& bitmap, double quality, std::vector<std::uint8_t>* out, std::string* error);
