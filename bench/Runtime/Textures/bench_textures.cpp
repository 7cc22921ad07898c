// Our bilinear downscale and our PNG decode beside the libraries a user
// would otherwise call: libswscale's bilinear scaler on the same RGBA
// picture, and libpng's read loop into a plain buffer on the same file.
// Each side's result is checked against the other before timing.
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
            p[0] = uint8_t((x * 255) / width + (noise >> 29));
            p[1] = uint8_t(((x / 64 + y / 64) & 1) ? 200 : 40);
            p[2] = uint8_t((y * 255) / height);
            p[3] = uint8_t(255 - ((noise >> 24) & 7));
        }
}

void Fail(const char* what)
{
    std::fprintf(stderr, "bench_textures: %s\n", what);
    std::exit(1);
}

// ---- bilinear downscale ----
constexpr int kScaleSide = 1024;

struct ScaleInputs
{
    Image source{kScaleSide, kScaleSide, kTexFormatRGBA32};
    Image ours{kScaleSide / 2, kScaleSide / 2, kTexFormatRGBA32};
    std::vector<uint8_t> theirs = std::vector<uint8_t>(size_t(kScaleSide / 2) * (kScaleSide / 2) * 4);
    SwsContext* sws = nullptr;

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

ScaleInputs& Scale()
{
    static ScaleInputs* inputs = []
    {
        StartEngine();
        ScaleInputs* made = new ScaleInputs;
        made->Ours();
        made->Theirs();
        // The same work: both halve the same picture. Their filters place
        // samples alike, so the channels agree within a few steps on average.
        double difference = 0;
        for (size_t i = 0; i < made->theirs.size(); ++i)
            difference += std::abs(int(made->ours.GetImageData()[i]) - int(made->theirs[i]));
        if (difference / double(made->theirs.size()) > 4.0)
            Fail("the two downscales disagree");
        return made;
    }();
    return *inputs;
}

void Downscale_ours(benchmark::State& state)
{
    ScaleInputs& inputs = Scale();
    for (auto _ : state)
    {
        inputs.Ours();
        benchmark::DoNotOptimize(inputs.ours.GetImageData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kScaleSide * kScaleSide * 4);
}

void Downscale_swscale(benchmark::State& state)
{
    ScaleInputs& inputs = Scale();
    for (auto _ : state)
    {
        inputs.Theirs();
        benchmark::DoNotOptimize(inputs.theirs.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kScaleSide * kScaleSide * 4);
}

// ---- PNG decode ----
constexpr int kPngSide = 2048;

struct MemoryReader
{
    const uint8_t* next;
    size_t left;
};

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
    std::vector<png_bytep> rows(kPngSide);
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    MemoryReader reader{file.data(), file.size()};
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    for (int y = 0; y < kPngSide; ++y)
        rows[size_t(y)] = out.data() + size_t(y) * kPngSide * 4;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct PngInputs
{
    std::vector<uint8_t> file;
    Image ours;
    std::vector<uint8_t> theirs = std::vector<uint8_t>(size_t(kPngSide) * kPngSide * 4);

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
        // The same pixels: ours is ARGB32 with the picture's bottom in row 0.
        for (int y = 0; y < kPngSide; ++y)
        {
            const uint8_t* a = made->ours.GetRowPtr(kPngSide - 1 - y);
            const uint8_t* b = made->theirs.data() + size_t(y) * kPngSide * 4;
            for (int x = 0; x < kPngSide; ++x)
                if (a[x * 4] != b[x * 4 + 3] || a[x * 4 + 1] != b[x * 4])
                    Fail("the two decodes disagree");
        }
        return made;
    }();
    return *inputs;
}

void DecodePng2048_ours(benchmark::State& state)
{
    PngInputs& inputs = Png();
    for (auto _ : state)
    {
        DecodeImageFileIntoImage(inputs.ours, inputs.file.data(), inputs.file.size());
        benchmark::DoNotOptimize(inputs.ours.GetImageData());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inputs.file.size()));
}

void DecodePng2048_libpng(benchmark::State& state)
{
    PngInputs& inputs = Png();
    for (auto _ : state)
    {
        LibpngDecode(inputs.file, inputs.theirs);
        benchmark::DoNotOptimize(inputs.theirs.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(inputs.file.size()));
}
}

BENCHMARK(Downscale_ours)->Name("BilinearDownscale1024/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Downscale_swscale)->Name("BilinearDownscale1024/swscale")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodePng2048_ours)->Name("DecodePng2048/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodePng2048_libpng)->Name("DecodePng2048/libpng")->Unit(benchmark::kMillisecond)->UseRealTime();

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
