// Uploading a 1280x720 BGRA frame: a texture through the texture cache
// (made, released and flushed each frame, as the video sampling does)
// beside a plain glTexSubImage2D into one texture. Both finish the GL work
// of each frame.
#include "bench/support/RatioReporter.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"

#include <cstdio>
#include <cstdlib>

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
    for (auto _ : state)
    {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kHeight, GL_BGRA_EXT, GL_UNSIGNED_BYTE, s.frame->data());
        glFinish();
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}

BENCHMARK(ours)->Name("Upload720p/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(plain)->Name("Upload720p/glTexSubImage2D")->Unit(benchmark::kMicrosecond);

} // namespace

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
