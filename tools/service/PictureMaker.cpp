#include "tools/service/PictureMaker.h"

#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace velora::service
{

bool isPictureName(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return false;
    for (const char c : name)
    {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'))
            return false;
    }
    return true;
}

namespace
{

struct Size
{
    int width;
    int height;
};

Size sizeFor(std::string_view name)
{
    const bool cover = name.size() >= 6 && name.substr(name.size() - 6) == "-cover";
    if (!cover && (name.rfind("artist-", 0) == 0 || name.rfind("avatar-", 0) == 0))
        return {320, 320};
    if (name.rfind("adv-", 0) == 0)
        return {360, 640};
    return {640, 360};
}

std::uint32_t hashOf(std::string_view name)
{
    std::uint32_t h = 2166136261u; // FNV-1a
    for (const char c : name)
    {
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

struct Rgb
{
    double r, g, b;
};

Rgb colourFrom(std::uint32_t seed)
{
    return Rgb{static_cast<double>(seed & 0xFF), static_cast<double>((seed >> 8) & 0xFF),
               static_cast<double>((seed >> 16) & 0xFF)};
}

// A diagonal gradient between two colours of the name with three soft
// discs on it: different enough between names to tell pictures apart.
std::vector<unsigned char> draw(std::string_view name, Size size)
{
    const std::uint32_t h = hashOf(name);
    const Rgb from = colourFrom(h);
    const Rgb to = colourFrom(h * 2654435761u);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size.width) * size.height * 3);
    struct Disc
    {
        double x, y, radius;
    };
    Disc discs[3];
    for (int k = 0; k < 3; ++k)
    {
        const std::uint32_t s = hashOf(std::string(name) + static_cast<char>('a' + k));
        discs[k] = Disc{(s % 1000) / 1000.0 * size.width, ((s >> 10) % 1000) / 1000.0 * size.height,
                        (0.1 + ((s >> 20) % 100) / 400.0) * std::min(size.width, size.height)};
    }
    for (int y = 0; y < size.height; ++y)
    {
        for (int x = 0; x < size.width; ++x)
        {
            const double t = (static_cast<double>(x) / size.width + static_cast<double>(y) / size.height) / 2.0;
            double r = from.r + (to.r - from.r) * t;
            double g = from.g + (to.g - from.g) * t;
            double b = from.b + (to.b - from.b) * t;
            for (const Disc& d : discs)
            {
                const double dx = x - d.x, dy = y - d.y;
                const double squared = dx * dx + dy * dy;
                if (squared < d.radius * d.radius)
                {
                    const double a = 0.45 * (1.0 - std::sqrt(squared) / d.radius);
                    r += (255 - r) * a;
                    g += (255 - g) * a;
                    b += (255 - b) * a;
                }
            }
            unsigned char* p = &pixels[(static_cast<std::size_t>(y) * size.width + x) * 3];
            p[0] = static_cast<unsigned char>(r);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(b);
        }
    }
    return pixels;
}

// libjpeg ends the process on errors unless told otherwise: jump back out.
struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void onJpegError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->back, 1);
}

// Only C objects live between setjmp and longjmp, so the jump skips no destructor.
bool encodeJpeg(const unsigned char* pixels, Size size, unsigned char** out, unsigned long* outSize)
{
    jpeg_compress_struct info;
    JpegError error;
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = onJpegError;
    if (setjmp(error.back))
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_CreateCompress(&info, JPEG_LIB_VERSION, sizeof(info));
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(size.width);
    info.image_height = static_cast<JDIMENSION>(size.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row =
            const_cast<unsigned char*>(pixels + static_cast<std::size_t>(info.next_scanline) * size.width * 3);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

std::optional<std::string> makePicture(std::string_view name)
{
    if (!isPictureName(name))
        return std::nullopt;
    const Size size = sizeFor(name);
    const std::vector<unsigned char> pixels = draw(name, size);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    const bool ok = encodeJpeg(pixels.data(), size, &buffer, &length);
    std::optional<std::string> jpeg;
    if (ok && buffer)
        jpeg = std::string(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    return jpeg;
}

} // namespace velora::service
