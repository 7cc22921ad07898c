// Uploading a 1280x720 BGRA frame: a texture through the texture cache
// (made, released and flushed each frame, as the video sampling does)
// beside a plain glTexSubImage2D into one texture. Both finish the GL work
// of each frame. After timing, the texture each side uploaded last is read
// back and must hold the frame's pixels (the plain side's one texture
// zeroed, untimed, before its last upload); a difference fails the run.
#include "bench/support/LastIteration.h"
#include "bench/support/RatioReporter.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kWidth = 1280, kHeight = 720;

struct Setup
{
    std::shared_ptr<EAGLContext> context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    CVPixelBufferRef frame;
    Setup()
    {
        if (!context || !EAGLContext::setCurrentContext(context) ||
            CVPixelBufferCreate(nullptr, kWidth, kHeight, kCVPixelFormatType_32BGRA, nullptr, &frame) !=
                kCVReturnSuccess)
        {
            std::fprintf(stderr, "no GLES context for the benchmark\n");
            std::exit(1);
        }
        for (std::size_t i = 0; i < frame->bytesPerRow() * kHeight; ++i)
            frame->data()[i] = static_cast<std::uint8_t>(i * 7);
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

// The frame's BGRA rows as the RGBA pixels a texture made from it reads back.
std::vector<std::uint8_t> framePixels(const Setup& s)
{
    std::vector<std::uint8_t> pixels;
    pixels.reserve(std::size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
    {
        const std::uint8_t* row = s.frame->data() + std::size_t(y) * s.frame->bytesPerRow();
        for (int x = 0; x < kWidth; ++x)
            pixels.insert(pixels.end(), {row[4 * x + 2], row[4 * x + 1], row[4 * x], row[4 * x + 3]});
    }
    return pixels;
}

std::vector<std::uint8_t> readBack(GLuint texture)
{
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (glGetError() != GL_NO_ERROR)
        pixels.clear();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    return pixels;
}

void checkHoldsTheFrame(benchmark::State& state, GLuint texture, const char* side)
{
    if (readBack(texture) != framePixels(setup()))
    {
        std::printf("after the timed uploads, %s's texture holds other pixels than the frame's\n", side);
        state.SkipWithError("the uploaded texture differs from the frame");
    }
}

void ours(benchmark::State& state)
{
    Setup& s = setup();
    CVOpenGLESTextureCacheRef cache;
    CVOpenGLESTextureCacheCreate(nullptr, nullptr, s.context, nullptr, &cache);
    CVOpenGLESTextureRef texture;
    for (auto _ : state)
    {
        texture.reset();
        CVOpenGLESTextureCacheFlush(cache, 0);
        CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, s.frame, nullptr, GL_TEXTURE_2D, GL_RGBA, kWidth,
                                                     kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture);
        glFinish();
    }
    if (texture)
        checkHoldsTheFrame(state, CVOpenGLESTextureGetName(texture), "the texture cache");
    else
        state.SkipWithError("the texture cache made no texture");
    texture.reset();
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

void plain(benchmark::State& state)
{
    Setup& s = setup();
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, nullptr);
    // The one texture keeps the last upload: before the last, it is zeroed.
    const std::vector<std::uint8_t> zeros(std::size_t(kWidth) * kHeight * 4, 0);
    RunSpoilingBeforeLast(
        state,
        [&]
        {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, s.frame->data());
            glFinish();
        },
        [&]
        {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, zeros.data());
            glFinish();
        });
    glBindTexture(GL_TEXTURE_2D, 0);
    checkHoldsTheFrame(state, texture, "glTexSubImage2D");
    glDeleteTextures(1, &texture);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

BENCHMARK(ours)->Name("Upload720p/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(plain)->Name("Upload720p/glTexSubImage2D")->Unit(benchmark::kMicrosecond);

} // namespace

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
