#include "Runtime/Textures/CapturedImagePNG.h"

#include <cstdio>

#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageEncoding.h"

bool WriteCapturedImageAsPNG(const CapturedImage& image, const std::string& path)
{
    // Both keep the picture's bottom in row 0.
    ImageRef source(image.width, image.height, image.width * 4, kTexFormatRGBA32,
                    const_cast<uint8_t*>(image.rgba.data()));
    Image rgb(image.width, image.height, kTexFormatRGB24);
    rgb.BlitImage(source);
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    if (!EncodeImageToPNG(rgb, bytes))
        return false;
    // Written on the save thread straight to the path, as the shell names it.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}
