// Video and camera frames (BGRA pixel buffers) as textures of the chosen
// rendering API, through a texture cache on the main display's context
// (OpenGL ES) or on the shell's Metal device (Metal), and the sampling
// record the video player and the camera embed: one frame's image and
// texture at a time. Main thread only.
#pragma once

#include "platform/media/CVPixelBuffer.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"
#include "platform/media/metal/CVMetalTextureCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// A texture cache of the API chosen when it was made, or a frame's texture
// from such a cache: one of the two is set, or neither (none).
template <class GLESRef, class MetalRef>
struct KovexCVRef
{
    GLESRef gles;
    MetalRef metal;

    KovexCVRef() = default;
    KovexCVRef(std::nullptr_t) {}
    explicit operator bool() const { return gles || metal; }
};
using KovexCVTextureCacheRef = KovexCVRef<CVOpenGLESTextureCacheRef, CVMetalTextureCacheRef>;
using KovexCVTextureRef = KovexCVRef<CVOpenGLESTextureRef, CVMetalTextureRef>;

struct CMVideoSampling
{
    KovexCVTextureCacheRef cvTextureCache;
    KovexCVTextureRef cvTextureCacheTexture;
    CVImageBufferRef cvImageBuffer;
};

// None (the failure printed) without the main display's context or the
// Metal device.
KovexCVTextureCacheRef KovexCreateCVTextureCache();
void KovexCVTextureCacheFlush(const KovexCVTextureCacheRef& cache);
// A 2D RGBA texture (OpenGL ES) or BGRA8Unorm texture (Metal) of the BGRA
// image, or none (the failure printed).
KovexCVTextureRef KovexCVTextureFromImage(const KovexCVTextureCacheRef& cache, const CVImageBufferRef& image, int width,
                                          int height);
// Only with OpenGL ES chosen, and only with Metal chosen: asserted.
GLuint GetGLTextureFromCVTextureCache(const KovexCVTextureRef& texture);
std::shared_ptr<MTLTexture> GetMetalTextureFromCVTextureCache(const KovexCVTextureRef& texture);
// The Metal texture object, or the GL name widened to pointer size; 0 for none.
std::intptr_t KovexCVTextureName(const KovexCVTextureRef& texture);
bool KovexIsCVTextureFlipped(const KovexCVTextureRef& texture);
CVPixelBufferRef KovexCreatePixelBuffer(int width, int height);
KovexCVTextureRef KovexCreateCVTextureAndPixelBuffer(const KovexCVTextureCacheRef& cache, int width, int height,
                                                     CVPixelBufferRef* pixelBuffer);

void InitVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// Keeps the sample's image in place of the last one and answers its
// texture (0 when none could be made), with the image's size.
std::intptr_t SampleVideoFrame(CMVideoSampling* sampling, const CMSampleBufferRef& sample, int* width, int* height);
std::intptr_t CurrentVideoFrameTexture(const CMVideoSampling* sampling);
