/*
 * Turns BGRA image buffers into textures of the selected rendering API, with the Metal or OpenGL
 * ES branch picked anew in each call. InitVideoSampling gives a sampling record its cache,
 * SampleVideoFrame then swaps in one frame after another and answers the texture as an integer,
 * and ReleaseVideoSampling drops image, texture and cache. The integer owns nothing, so it is good
 * for as long as the record holds that frame's texture. The selected API has to stay the same from
 * the making of a cache to its release, since a reference is filled for one API alone.
 */
#include "Classes/CVTextureCache.h"

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Classes/KovexDisplaySurface.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

// The do/while makes the pair one statement, so it also fits an unbraced if. __FILE__ and __LINE__
// expand where the macro is used, so a reported error points at the GL call itself.
#define GLES_CHK(call)                                                                                                 \
    do                                                                                                                 \
    {                                                                                                                  \
        call;                                                                                                          \
        ReportGLESError(__FILE__, __LINE__);                                                                           \
    } while (0)

namespace
{
// Anything other than Metal counts as OpenGL ES here, so the functions below must not be reached
// with no API selected unless the GLES path copes with it.
bool MetalChosen()
{
    return KovexSelectedRenderingAPI() == apiMetal;
}
} // namespace

KovexCVTextureCacheRef KovexCreateCVTextureCache()
{
    KovexCVTextureCacheRef cache;
    const CVReturn status =
        MetalChosen()
            ? CVMetalTextureCacheCreate(nullptr, nullptr, KovexGetMetalDevice(), nullptr, &cache.metal)
            : CVOpenGLESTextureCacheCreate(nullptr, nullptr, KovexGetMainDisplayEAGLContext(), nullptr, &cache.gles);
    // Both APIs answer with a CVReturn, so one check covers the two branches. The nullptr becomes
    // a reference with neither half set, which its bool test reads as none.
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", status);
        return nullptr;
    }
    return cache;
}

void KovexCVTextureCacheFlush(const KovexCVTextureCacheRef& cache)
{
    if (MetalChosen())
        CVMetalTextureCacheFlush(cache.metal, 0);
    else if (cache.gles)
        CVOpenGLESTextureCacheFlush(cache.gles, 0);
}

KovexCVTextureRef KovexCVTextureFromImage(const KovexCVTextureCacheRef& cache, const CVImageBufferRef& image, int width,
                                          int height)
{
    KovexCVTextureRef texture;
    // Metal takes unsigned sizes, so negative ones are raised to 0 first: -1 cast directly would
    // become an enormous std::size_t. The GLES call takes signed sizes and gets them unchanged.
    // Both formats match the 32BGRA buffers that KovexCreatePixelBuffer makes.
    const CVReturn status =
        MetalChosen()
            ? CVMetalTextureCacheCreateTextureFromImage(nullptr, cache.metal, image, nullptr, MTLPixelFormatBGRA8Unorm,
                                                        static_cast<std::size_t>(std::max(width, 0)),
                                                        static_cast<std::size_t>(std::max(height, 0)), 0,
                                                        &texture.metal)
            : CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache.gles, image, nullptr, GL_TEXTURE_2D, GL_RGBA,
                                                           width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0,
                                                           &texture.gles);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d", status);
        return nullptr;
    }
    return texture;
}

GLuint GetGLTextureFromCVTextureCache(const KovexCVTextureRef& texture)
{
    // Asserts vanish in builds with NDEBUG, so a caller has to choose the getter that fits the
    // selected API itself, as KovexCVTextureName does.
    assert(KovexSelectedRenderingAPI() != apiMetal && "KovexSelectedRenderingAPI() != apiMetal");
    return CVOpenGLESTextureGetName(texture.gles);
}

std::shared_ptr<MTLTexture> GetMetalTextureFromCVTextureCache(const KovexCVTextureRef& texture)
{
    assert(KovexSelectedRenderingAPI() == apiMetal && "KovexSelectedRenderingAPI() == apiMetal");
    return CVMetalTextureGetTexture(texture.metal);
}

std::intptr_t KovexCVTextureName(const KovexCVTextureRef& texture)
{
    // The shared_ptr from the getter ends with this statement, so the caller's texture reference
    // must outlive every use of the address.
    if (MetalChosen())
        return reinterpret_cast<std::intptr_t>(GetMetalTextureFromCVTextureCache(texture).get());
    return static_cast<std::intptr_t>(GetGLTextureFromCVTextureCache(texture));
}

bool KovexIsCVTextureFlipped(const KovexCVTextureRef& texture)
{
    // The reference is tested before the platform call, so a missing texture reads as not flipped.
    return MetalChosen() ? texture.metal && CVMetalTextureIsFlipped(texture.metal)
                         : texture.gles && CVOpenGLESTextureIsFlipped(texture.gles);
}

CVPixelBufferRef KovexCreatePixelBuffer(int width, int height)
{
    CVPixelBufferRef buffer;
    // Must come before the casts below, which would turn -1 into a huge size.
    if (width <= 0 || height <= 0)
        return nullptr;
    if (CVPixelBufferCreate(nullptr, static_cast<std::size_t>(width), static_cast<std::size_t>(height),
                            kCVPixelFormatType_32BGRA, nullptr, &buffer) != kCVReturnSuccess)
        return nullptr;
    return buffer;
}

KovexCVTextureRef KovexCreateCVTextureAndPixelBuffer(const KovexCVTextureCacheRef& cache, int width, int height,
                                                     CVPixelBufferRef* pixelBuffer)
{
    // The caller gets the buffer before the texture is tried, so it can end up with a buffer and
    // no texture. A null pixelBuffer means the caller does not want the buffer.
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
    // The texture is let go before the cache it came from.
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvTextureCache = nullptr;
}

std::intptr_t SampleVideoFrame(CMVideoSampling* sampling, const CMSampleBufferRef& sample, int* width, int* height)
{
    // The new image is stored before anything can fail. After an answer of 0 the record may
    // therefore hold the new image without a texture, but not the previous frame's texture.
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
        // The reference has to go before the flush, because a flush recycles just the textures
        // that nobody holds any more.
        sampling->cvTextureCacheTexture = nullptr;
        KovexCVTextureCacheFlush(sampling->cvTextureCache);
    }
    if (!sampling->cvTextureCache || !sampling->cvImageBuffer)
        return 0;
    sampling->cvTextureCacheTexture = KovexCVTextureFromImage(sampling->cvTextureCache, sampling->cvImageBuffer, w, h);
    const std::intptr_t name = KovexCVTextureName(sampling->cvTextureCacheTexture);
    // With Metal the texture object is handed out as it is.
    const int api = KovexSelectedRenderingAPI();
    if (name != 0 && (api == apiOpenGLES2 || api == apiOpenGLES3))
    {
        // A frame has a single level, and the default minifying filter expects mipmaps. OpenGL ES
        // 2 also wants clamped edges for sizes that are not powers of two, such as 1920 by 1080;
        // without these settings such a texture samples as black.
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name)));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // This clears the binding instead of restoring the earlier one, so code that relied on a
        // bound 2D texture must bind it again.
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, 0));
    }
    return name;
}

std::intptr_t CurrentVideoFrameTexture(const CMVideoSampling* sampling)
{
    return KovexCVTextureName(sampling->cvTextureCacheTexture);
}
