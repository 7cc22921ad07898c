#include "Runtime/Textures/CapturedImagePNG.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageEncoding.h"

namespace
{
bool WriteAllToDescriptor(int fd, const uint8_t* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// The capture goes to a temporary beside the path, reaches the disk and only
// then takes the path's name: a kill or a full disk half-way leaves the
// previous capture whole. Devices and links are written through, as before.
bool WriteFileReplacingWhole(const std::string& path, const uint8_t* data, size_t size)
{
    struct stat status
    {
    };
    const bool exists = lstat(path.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
    {
        const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        const bool written = fd >= 0 && WriteAllToDescriptor(fd, data, size);
        return fd >= 0 && close(fd) == 0 && written;
    }
    std::string temporary = path + ".writing~XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = fchmod(fd, exists ? (status.st_mode & 07777) : 0644) == 0 &&
                         WriteAllToDescriptor(fd, data, size) && fsync(fd) == 0;
    if (close(fd) != 0 || !written || rename(temporary.c_str(), path.c_str()) != 0)
    {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}
} // namespace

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
    return WriteFileReplacingWhole(path, bytes.data(), bytes.size());
}
