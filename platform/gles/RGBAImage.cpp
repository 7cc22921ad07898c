/*
 * Looks up single pixels in a packed RGBA buffer and hands the whole buffer to libpng's simplified
 * write API.
 */
#include "platform/gles/RGBAImage.h"

#include <png.h>

#include <cstdio>
#include <memory>

std::array<std::uint8_t, 4> RGBAImage::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // The cast makes the arithmetic run in size_t rather than int. In an image 10 wide, pixel (3,
    // 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool writeRGBAImagePNG(const RGBAImage& image, const std::string& path, std::string* error) {
    auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (image.empty() || image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 4)
        return fail("the image has no pixels");
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) return fail("the PNG file cannot be created");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    // The row stride of 0 tells libpng that rows follow each other without padding.
    const bool written = png_image_write_to_stdio(&png, file.get(), 0, image.pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    if (!written) return fail("libpng could not write the image");
    // stdio may still hold bytes in its buffer, so a full disk can first show up in this flush.
    if (std::fflush(file.get()) != 0) return fail("the PNG file could not be written to the end");
    return true;
}
