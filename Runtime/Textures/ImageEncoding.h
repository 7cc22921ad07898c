// PNG and JPEG encoding of CPU images (the image's last row is written
// first: images keep the bottom of the picture in row 0), the PNG file
// writer of screenshots, and loading PNG or JPEG bytes into an image.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Textures/Image.h"

// RGBA when the format has alpha, else RGB; zlib level 1.
bool EncodeImageToPNG(const ImageRef& image, dynamic_array<uint8_t>& out);
// RGB at the given quality (1..100).
bool EncodeImageToJPG(const ImageRef& image, dynamic_array<uint8_t>& out, int quality);
bool WriteImageToPNGFile(const ImageRef& image, const char* path);

// The picture shown for data that does not decode: a red question mark on
// white, 8 x 8 RGB24, row 0 at the bottom.
constexpr int kPlaceholderImageSize = 8;
extern const uint8_t kPlaceholderImageRGB24[8 * 8 * 3];

// Decodes PNG (first byte 0x89, into ARGB32) or JPEG (first byte 0xFF, into
// RGB24) bytes into the image, flipped so that row 0 is the picture's
// bottom. Data that is neither, or fails to decode, leaves the image as the
// placeholder; the result says whether the data decoded.
bool DecodeImageFileIntoImage(Image& image, const uint8_t* data, size_t size);
