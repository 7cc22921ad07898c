// Our bilinear downscale and our PNG decode beside the libraries a user
// would otherwise call: libswscale's bilinear scaler on the same RGBA
// picture, and libpng's read loop into a plain buffer on the same file.
// Each side's result is checked against the other before timing, and after
// each side's timed loop the result its last timed iteration left (its
// output is cleared before the loop) is checked in the same way against the
// other side's result from before timing; a difference fails the run.
extern "C"
{
#include <libswscale/swscale.h>
}
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/ImageEncoding.h"
#include "bench/support/RatioReporter.h"

namespace
{
// Scale and Png both call this; whichever runs first does the startup, so either group can be run
// alone.
void StartEngine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    RunInitCallbacks();
}

// A picture with smooth areas, edges and noise, as photographs and
// rendered frames have.
void FillPicture(uint8_t* rgba, int width, int height)
{
    uint32_t noise = 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            noise = noise * 1664525u + 1013904223u;
            uint8_t* p = rgba + (size_t(y) * width + x) * 4;
            // A ramp from 0 to 254 plus 0 to 7 of noise, cut to 8 bits: at the right edge 254 + 7
            // = 261 becomes 5, a hard speckle.
            p[0] = uint8_t((x * 255) / width + (noise >> 29));
            p[1] = uint8_t(((x / 64 + y / 64) & 1) ? 200 : 40);
            p[2] = uint8_t((y * 255) / height);
            // Alpha varies from 248 to 255, so a decode that filled in a constant would be caught
            // by the exact comparison in DecodesAgree.
            p[3] = uint8_t(255 - ((noise >> 24) & 7));
        }
}

// Scale and Png prepare their inputs without a benchmark state to mark as failed, so a failed
// preparation ends the process.
void Fail(const char* what)
{
    std::fprintf(stderr, "bench_textures: %s\n", what);
    std::exit(1);
}

// ---- bilinear downscale ----
constexpr int kScaleSide = 1024;

// What both downscale cases share. Ours and Theirs write over the same outputs on each call, while
// oursBefore and theirsBefore keep the checked results apart from them.
struct ScaleInputs
{
    Image source{kScaleSide, kScaleSide, kTexFormatRGBA32};
    Image ours{kScaleSide / 2, kScaleSide / 2, kTexFormatRGBA32};
    std::vector<uint8_t> theirs = std::vector<uint8_t>(size_t(kScaleSide / 2) * (kScaleSide / 2) * 4);
    SwsContext* sws = nullptr;
    std::vector<uint8_t> oursBefore, theirsBefore; // each side's result from before timing

    ScaleInputs()
    {
        FillPicture(source.GetImageData(), kScaleSide, kScaleSide);
        sws = sws_getContext(kScaleSide, kScaleSide, AV_PIX_FMT_RGBA, kScaleSide / 2, kScaleSide / 2, AV_PIX_FMT_RGBA,
                             SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (sws == nullptr)
            Fail("no swscale context");
    }
    void Ours() { ours.BlitImage(source, kBlitBilinear); }
    void Theirs()
    {
        const uint8_t* sourcePlanes[1] = {source.GetImageData()};
        const int sourceStrides[1] = {source.GetRowBytes()};
        uint8_t* destinationPlanes[1] = {theirs.data()};
        const int destinationStrides[1] = {kScaleSide / 2 * 4};
        sws_scale(sws, sourcePlanes, sourceStrides, 0, kScaleSide, destinationPlanes, destinationStrides);
    }
};

// The same work: both halve the same picture. Their filters place samples
// alike, so the channels agree within a few steps on average.
bool DownscalesAgree(const uint8_t* ours, const uint8_t* theirs)
{
    constexpr size_t bytes = size_t(kScaleSide / 2) * (kScaleSide / 2) * 4;
    double difference = 0;
    // The average over all 1,048,576 bytes counts, so a few large differences at edges pass, while
    // a cleared output does not: alpha alone, near 250 in one byte of four, would give over 60.
    // Ours is read as rows of 2048 bytes without padding.
    for (size_t i = 0; i < bytes; ++i)
        difference += std::abs(int(ours[i]) - int(theirs[i]));
    return difference / double(bytes) <= 4.0;
}

constexpr size_t kHalfBytes = size_t(kScaleSide / 2) * (kScaleSide / 2) * 4;

// The first call makes the inputs and runs both sides once, even when just one of the two cases is
// selected; later calls return the same object, which is left for the process's end.
ScaleInputs& Scale()
{
    static ScaleInputs* inputs = []
    {
        StartEngine();
        ScaleInputs* made = new ScaleInputs;
        made->Ours();
        made->Theirs();
        if (!DownscalesAgree(made->ours.GetImageData(), made->theirs.data()))
            Fail("the two downscales disagree");
        // Copied only after the two agree. Each case clears and rewrites its own side's live
        // buffer, so that buffer can't serve as the other case's reference.
        made->oursBefore.assign(made->ours.GetImageData(), made->ours.GetImageData() + kHalfBytes);
        made->theirsBefore = made->theirs;
        return made;
    }();
    return *inputs;
}

void Downscale_ours(benchmark::State& state)
{
    ScaleInputs& inputs = Scale();
    // Without this, a blit that wrote nothing would pass the check on the result left from before.
    std::memset(inputs.ours.GetImageData(), 0, kHalfBytes);
    for (auto _ : state)
    {
        inputs.Ours();
        benchmark::DoNotOptimize(inputs.ours.GetImageData());
    }
    if (!DownscalesAgree(inputs.ours.GetImageData(), inputs.theirsBefore.data()))
        state.SkipWithError("our last timed downscale disagrees with swscale's");
    // Counts the source, 1024 * 1024 * 4 = 4 MiB an iteration, not the smaller output. The cast
    // comes first so the product is worked out in 64 bits; in 32 it would overflow at 512
    // iterations.
    state.SetBytesProcessed(int64_t(state.iterations()) * kScaleSide * kScaleSide * 4);
}

void Downscale_swscale(benchmark::State& state)
{
    ScaleInputs& inputs = Scale();
    std::fill(inputs.theirs.begin(), inputs.theirs.end(), 0);
    for (auto _ : state)
    {
        inputs.Theirs();
        benchmark::DoNotOptimize(inputs.theirs.data());
    }
    if (!DownscalesAgree(inputs.oursBefore.data(), inputs.theirs.data()))
        state.SkipWithError("swscale's last timed downscale disagrees with ours");
    state.SetBytesProcessed(int64_t(state.iterations()) * kScaleSide * kScaleSide * 4);
}

// ---- PNG decode ----
constexpr int kPngSide = 2048;

struct MemoryReader
{
    const uint8_t* next;
    size_t left;
};

// libpng expects exactly count bytes or no return. png_error does not come back: it jumps to the
// setjmp in LibpngDecode, so the copy never reads past the end.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    MemoryReader* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->left)
        png_error(png, "short");
    std::memcpy(out, reader->next, count);
    reader->next += count;
    reader->left -= count;
}

// libpng's own read loop: RGBA rows into one plain buffer.
bool LibpngDecode(const std::vector<uint8_t>& file, std::vector<uint8_t>& out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Made before setjmp, so the jump back skips no destructor and the vector is released on the
    // failure path too.
    std::vector<png_bytep> rows(kPngSide);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    MemoryReader reader{file.data(), file.size()};
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    // Adds an alpha byte to RGB files so that each pixel takes 4 bytes; a file with alpha keeps
    // its own. png_read_update_info has to follow, before the rows are read, for this to take
    // effect.
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    // The size comes from kPngSide, not from the file, so the file must be 2048 x 2048 and out
    // must already hold kPngBytes. Row 1 starts at byte 8192.
    for (int y = 0; y < kPngSide; ++y)
        rows[size_t(y)] = out.data() + size_t(y) * kPngSide * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

constexpr size_t kPngBytes = size_t(kPngSide) * kPngSide * 4;

// The same pixels: ours is ARGB32 with the picture's bottom in row 0.
bool DecodesAgree(const Image& ours, const uint8_t* theirs)
{
    if (ours.GetImageData() == nullptr || ours.GetHeight() != kPngSide)
        return false;
    for (int y = 0; y < kPngSide; ++y)
    {
        const uint8_t* a = ours.GetRowPtr(kPngSide - 1 - y);
        const uint8_t* b = theirs + size_t(y) * kPngSide * 4;
        // Our bytes 0, 1, 2, 3 (ARGB) match theirs at 3, 0, 1, 2 (RGBA). PNG is lossless, so one
        // differing byte is enough to fail.
        for (int x = 0; x < kPngSide; ++x)
            if (a[x * 4] != b[x * 4 + 3] || a[x * 4 + 1] != b[x * 4] || a[x * 4 + 2] != b[x * 4 + 1] ||
                a[x * 4 + 3] != b[x * 4 + 2])
                return false;
    }
    return true;
}

struct PngInputs
{
    std::vector<uint8_t> file;
    Image ours;
    std::vector<uint8_t> theirs = std::vector<uint8_t>(kPngBytes);
    Image oursBefore;                  // ours from before timing
    std::vector<uint8_t> theirsBefore; // libpng's from before timing

    // The file is made in memory by our own encoder and the picture is then dropped, so the checks
    // compare the two decoders with each other, not with the original pixels.
    PngInputs()
    {
        Image picture(kPngSide, kPngSide, kTexFormatRGBA32);
        FillPicture(picture.GetImageData(), kPngSide, kPngSide);
        dynamic_array<uint8_t> encoded;
        if (!EncodeImageToPNG(picture, encoded))
            Fail("the picture did not encode");
        file.assign(encoded.data(), encoded.data() + encoded.size());
    }
};

PngInputs& Png()
{
    static PngInputs* inputs = []
    {
        StartEngine();
        PngInputs* made = new PngInputs;
        if (!DecodeImageFileIntoImage(made->ours, made->file.data(), made->file.size()) ||
            !LibpngDecode(made->file, made->theirs))
            Fail("a decode failed");
        if (!DecodesAgree(made->ours, made->theirs.data()))
            Fail("the two decodes disagree");
        // A second decode instead of a copy of ours; it is first compared after libpng's timed
        // loop.
        if (!DecodeImageFileIntoImage(made->oursBefore, made->file.data(), made->file.size()))
            Fail("a decode failed");
        made->theirsBefore = made->theirs;
        return made;
    }();
    return *inputs;
}

void DecodePng2048_ours(benchmark::State& state)
{
    PngInputs& inputs = Png();
    std::memset(inputs.ours.GetImageData(), 0, size_t(inputs.ours.GetRowBytes()) * inputs.ours.GetHeight());
    for (auto _ : state)
    {
        DecodeImageFileIntoImage(inputs.ours, inputs.file.data(), inputs.file.size());
        benchmark::DoNotOptimize(inputs.ours.GetImageData());
    }
    if (!DecodesAgree(inputs.ours, inputs.theirsBefore.data()))
        state.SkipWithError("our last timed decode disagrees with libpng's");
    // Counts the compressed file's bytes, not the 16 MiB of pixels they decode to.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inputs.file.size()));
}

void DecodePng2048_libpng(benchmark::State& state)
{
    PngInputs& inputs = Png();
    // Zeroes the bytes but keeps the length, since LibpngDecode writes through row pointers and
    // never resizes its output.
    std::fill(inputs.theirs.begin(), inputs.theirs.end(), 0);
    for (auto _ : state)
    {
        LibpngDecode(inputs.file, inputs.theirs);
        benchmark::DoNotOptimize(inputs.theirs.data());
    }
    if (!DecodesAgree(inputs.oursBefore, inputs.theirs.data()))
        state.SkipWithError("libpng's last timed decode disagrees with ours");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inputs.file.size()));
}
}

// Rates come from wall-clock time, so time spent waiting for work on other threads is counted; the
// calling thread's CPU time would leave it out.
BENCHMARK(Downscale_ours)->Name("BilinearDownscale1024/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Downscale_swscale)->Name("BilinearDownscale1024/swscale")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodePng2048_ours)->Name("DecodePng2048/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodePng2048_libpng)->Name("DecodePng2048/libpng")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
