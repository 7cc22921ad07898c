#include "Classes/CVTextureCache.h"

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Classes/KovexDisplaySurface.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"

#include <cassert>
#include <cstdio>

#define GLES_CHK(call)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        call;                                                                                                          \
        ReportGLESError(__FILE__, __LINE__);                                                                           \
    } while (0)

CVOpenGLESTextureCacheRef KovexCreateCVTextureCache()
{
    CVOpenGLESTextureCacheRef cache;
    const CVReturn status =
        CVOpenGLESTextureCacheCreate(nullptr, nullptr, KovexGetMainDisplayEAGLContext(), nullptr, &cache);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", status);
        return nullptr;
    }
    return cache;
}

void KovexCVTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache)
{
    if (cache)
        CVOpenGLESTextureCacheFlush(cache, 0);
}

CVOpenGLESTextureRef KovexCVTextureFromImage(const CVOpenGLESTextureCacheRef& cache, const CVImageBufferRef& image,
                                             int width, int height)
{
    CVOpenGLESTextureRef texture;
    const CVReturn status =
        CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, image, nullptr, GL_TEXTURE_2D, GL_RGBA, width,
                                                     height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", status);
        return nullptr;
    }
    return texture;
}

GLuint GetGLTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture)
{
    assert(KovexSelectedRenderingAPI() != apiMetal && "KovexSelectedRenderingAPI() != apiMetal");
    return texture ? CVOpenGLESTextureGetName(texture) : 0;
}

std::intptr_t KovexCVTextureName(const CVOpenGLESTextureRef& texture)
{
    // No frame texture is 0 whatever the API: with Metal chosen the cache
    // here makes none (there is no Metal texture cache on this platform), and
    // the frame keeps only its image.
    if (!texture)
        return 0;
    return static_cast<std::intptr_t>(GetGLTextureFromCVTextureCache(texture));
}

bool KovexIsCVTextureFlipped(const CVOpenGLESTextureRef& texture)
{
    return texture && CVOpenGLESTextureIsFlipped(texture);
}

CVPixelBufferRef KovexCreatePixelBuffer(int width, int height)
{
    CVPixelBufferRef buffer;
    if (width <= 0 || height <= 0)
        return nullptr;
    if (CVPixelBufferCreate(nullptr, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                            kCVPixelFormatType_32BGRA, nullptr, &buffer) != kCVReturnSuccess)
        return nullptr;
    return buffer;
}

CVOpenGLESTextureRef KovexCreateCVTextureAndPixelBuffer(const CVOpenGLESTextureCacheRef& cache, int width, int height,
                                                        CVPixelBufferRef* pixelBuffer)
{
    CVPixelBufferRef buffer = KovexCreatePixelBuffer(width, height);
    if (pixelBuffer)
        *pixelBuffer = buffer;
    return KovexCVTextureFromImage(cache, buffer, width, height);
}

void InitVideoSampling(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling{};
    sampling->cvTextureCache = KovexCreateCVTextureCache();
}

void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvTextureCache = nullptr;
}

std::intptr_t SampleVideoFrame(CMVideoSampling* sampling, const CMSampleBufferRef& sample, int* width, int* height)
{
    sampling->cvImageBuffer = CMSampleBufferGetImageBuffer(sample);
    const int w = sampling->cvImageBuffer ? static_cast<int>(CVPixelBufferGetWidth(sampling->cvImageBuffer)) : 0;
    const int h = sampling->cvImageBuffer ? static_cast<int>(CVPixelBufferGetHeight(sampling->cvImageBuffer)) : 0;
    if (width)
        *width = w;
    if (height)
        *height = h;
    // One frame's texture alive at a time: the last goes back to the cache first.
    if (sampling->cvTextureCacheTexture)
    {
        sampling->cvTextureCacheTexture = nullptr;
        KovexCVTextureCacheFlush(sampling->cvTextureCache);
    }
    if (!sampling->cvTextureCache || !sampling->cvImageBuffer)
        return 0;
    sampling->cvTextureCacheTexture = KovexCVTextureFromImage(sampling->cvTextureCache, sampling->cvImageBuffer, w, h);
    const std::intptr_t name = KovexCVTextureName(sampling->cvTextureCacheTexture);
    if (name != 0)
    {
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name)));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    }
    return name;
}

std::intptr_t CurrentVideoFrameTexture(const CMVideoSampling* sampling)
{
    return KovexCVTextureName(sampling->cvTextureCacheTexture);
}
