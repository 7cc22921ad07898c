// Pixels read back from a framebuffer: 8-bit RGBA, top row first (GL reads
// bottom-up; images and PNG files run top-down).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct RGBAImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4

    bool empty() const { return width <= 0 || height <= 0; }
    // (x, y) from the top-left corner; zeros outside the image.
    std::array<std::uint8_t, 4> pixel(int x, int y) const;
};

// Writes the image as an 8-bit RGBA PNG file; false, with the reason in
// error, when the image is empty or the file cannot be written.
bool writeRGBAImagePNG(const RGBAImage& image, const std::string& path, std::string* error = nullptr);
