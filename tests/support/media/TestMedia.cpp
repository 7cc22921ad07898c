/*
 * Builds small videos by running the ffmpeg program, damages files on purpose, and draws or reads
 * BGRA frames. The two video makers compose a filter expression and pass it to one process runner,
 * whose exit status decides their result and the error text. The band pattern written into the
 * luma by one of them is what the frame reader decodes, so band count, bit order and thresholds
 * must change together. The two file damagers work in place on an existing file.
 */
#include "tests/support/media/TestMedia.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace
{

// Runs the program with the arguments, no shell between.
int run(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    // The spawned program finds the end of its arguments by this null; the pointers borrow from
    // the caller's strings, which outlive the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again.
    while (waitpid(pid, &status, 0) < 0)
    {
        if (errno != EINTR)
            return -1;
    }
    // A child ended by a signal has no exit status and counts as -1, like one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool makeTestVideo(const std::string& path, const TestVideoSpec& spec, std::string* error)
{
    const std::string size = std::to_string(spec.width) + "x" + std::to_string(spec.height);
    const std::string seconds = std::to_string(spec.seconds);
    // N is the frame number and 8*X/W the band. Frame 5 (binary 101) gives 235 in bands 0 and 2
    // and 16 in the others. The commas inside the expression are escaped, or ffmpeg would take
    // them for the end of a filter.
    const std::string video = "color=c=black:s=" + size + ":r=" + std::to_string(spec.framesPerSecond) +
                              ":d=" + seconds +
                              ",format=yuv420p,geq=lum='if(mod(floor(N/pow(2\\,floor(8*X/W)))\\,2)\\,235\\,16)'"
                              ":cb=128:cr=128";
    std::vector<std::string> args = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", video};
    if (spec.tone)
    {
        args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=" + seconds});
    }
    // The key frame interval equals the frame rate, so a key frame comes at least once a second.
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-g", std::to_string(spec.framesPerSecond),
                             "-pix_fmt", "yuv420p"});
    if (spec.tone)
        args.insert(args.end(), {"-c:a", "aac", "-shortest"});
    if (spec.faststart)
        args.insert(args.end(), {"-movflags", "+faststart"});
    // The rotation is a tag the muxer writes only when it copies the stream.
    const std::string encoded = spec.rotation != 0 ? path + ".unrotated.mp4" : path;
    args.push_back(encoded);
    int exit = run(args);
    if (exit == 0 && spec.rotation != 0)
    {
        // The second pass copies the coded stream, so the pixels stay as they were and only the
        // tag is added.
        exit = run({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", encoded, "-c", "copy", "-metadata:s:v:0",
                    "rotate=" + std::to_string(spec.rotation), path});
        std::error_code ignored;
        std::filesystem::remove(encoded, ignored);
    }
    if (exit != 0 && error)
        *error = "ffmpeg ended with " + std::to_string(exit);
    return exit == 0;
}

bool truncateFile(const std::string& path, double fraction)
{
    std::error_code e;
    const auto size = std::filesystem::file_size(path, e);
    if (e)
        return false;
    std::filesystem::resize_file(path, static_cast<std::uintmax_t>(size * fraction), e);
    return !e;
}

bool overwriteSampleSizes(const std::string& path, std::uint32_t size)
{
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    if (!file)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // size, "stsz", version and flags, the common size (0: a table follows), the count.
    const std::size_t at = bytes.find("stsz");
    // The offsets count from the type's four letters: common size at 8, entry count at 12, table
    // at 16. Sixteen bytes must be there before either word is read.
    if (at == std::string::npos || at + 16 > bytes.size())
        return false;
    auto word = [&](std::size_t i)
    {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 2])) << 8 |
               static_cast<unsigned char>(bytes[i + 3]);
    };
    const std::uint32_t count = word(at + 12);
    // A non-zero common size means that no table follows. The count is widened before the
    // multiplication, so a huge one cannot wrap round in 32 bits and pass the check.
    if (word(at + 8) != 0 || at + 16 + std::size_t(count) * 4 > bytes.size())
        return false;
    // MP4 numbers are big-endian: 258 becomes the bytes 0, 0, 1, 2.
    const char entry[4] = {char(size >> 24), char(size >> 16), char(size >> 8), char(size)};
    for (std::uint32_t i = 0; i < count; ++i)
        bytes.replace(at + 16 + std::size_t(i) * 4, 4, entry, 4);
    file.seekp(0);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

int patternFrameNumber(const CVPixelBufferRef& frame)
{
    if (!frame || frame->pixelFormat() != kCVPixelFormatType_32BGRA || frame->width() < 8)
        return -1;
    const std::size_t y = frame->height() / 2;
    int number = 0;
    for (int band = 0; band < 8; ++band)
    {
        // The middle of the band, far from edges blurred by coding: at width 160, band 0 is read
        // at x = 10 and band 7 at x = 150. Eight bits hold 0 to 255, so frame 256 reads as 0
        // again.
        const std::size_t x = (frame->width() * (2 * band + 1)) / 16;
        const std::uint8_t* p = frame->data() + y * frame->bytesPerRow() + x * 4;
        const int level = (p[0] + p[1] + p[2]) / 3;
        if (level > 200)
            number |= 1 << band;
        else if (level > 60)
            return -1; // neither black nor white
    }
    return number;
}

CVPixelBufferRef makeBGRAFrame(int width, int height, const std::function<std::uint32_t(int x, int y)>& pixel)
{
    CVPixelBufferRef frame;
    if (CVPixelBufferCreate(nullptr, width, height, kCVPixelFormatType_32BGRA, nullptr, &frame) != kCVReturnSuccess)
        return nullptr;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t value = pixel(x, y);
            // Rows are found through bytesPerRow, which may exceed width * 4. On a little-endian
            // machine 0xAARRGGBB lands as B, G, R, A.
            std::memcpy(frame->data() + std::size_t(y) * frame->bytesPerRow() + std::size_t(x) * 4, &value, 4);
        }
    return frame;
}

bool makeEquirectangularTestVideo(const std::string& path, const TestVideoSpec& spec, std::string* error, bool grid)
{
    const std::string blue = grid ? "'if(lt(mod(X\\,W/12)\\,2)+lt(mod(Y\\,H/6)\\,2)\\,255\\,128)'" : "128";
    const std::string video = "color=c=black:s=" + std::to_string(spec.width) + "x" + std::to_string(spec.height) +
                              ":r=" + std::to_string(spec.framesPerSecond) + ":d=" + std::to_string(spec.seconds) +
                              ",format=rgb24,geq=r='255*X/W':g='255*Y/H':b=" + blue;
    const int exit = run({"ffmpeg", "-nostdin", "-v",      "error",     "-y",         "-f",        "lavfi",
                          "-i",     video,      "-c:v",    "libx264",   "-preset",    "ultrafast", "-qp",
                          "4",      "-pix_fmt", "yuv420p", "-movflags", "+faststart", path});
    if (exit != 0 && error)
        *error = "ffmpeg ended with " + std::to_string(exit);
    return exit == 0;
}
