/*
 * Registers four callbacks as the source of camera frame textures for as long as a
 * ScopedCameraFrameTextures lives. Open allocates a state that the other callbacks get back as an
 * opaque pointer; it holds a texture cache and the latest frame's texture until Close deletes it.
 */
#include "tests/support/GLESScene/CameraFrameTextures.h"

#include "Runtime/Textures/CameraCapture.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"

namespace
{
// One frame's texture alive at a time, given back before the next is made.
struct Sampling
{
    CVOpenGLESTextureCacheRef cache;
    CVOpenGLESTextureRef texture;
};

Sampling* SamplingOf(void* sampling)
{
    return static_cast<Sampling*>(sampling);
}

void* Open()
{
    auto* sampling = new Sampling;
    CVOpenGLESTextureCacheCreate(nullptr, nullptr, EAGLContext::currentContext(), nullptr, &sampling->cache);
    return sampling;
}

intptr_t Sample(void* opaque, const CMSampleBufferRef& frame)
{
    Sampling& sampling = *SamplingOf(opaque);
    // The old texture goes before the flush, since the cache can only recycle textures that nobody
    // still holds.
    sampling.texture.reset();
    CVOpenGLESTextureCacheFlush(sampling.cache, 0);
    const CVImageBufferRef image = CMSampleBufferGetImageBuffer(frame);
    if (!sampling.cache || !image ||
        CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, sampling.cache, image, nullptr, GL_TEXTURE_2D, GL_RGBA,
                                                     GLsizei(image->width()), GLsizei(image->height()), GL_BGRA_EXT,
                                                     GL_UNSIGNED_BYTE, 0, &sampling.texture) != kCVReturnSuccess)
        return 0;
    // The state keeps owning the texture, so the name is good only until the next Sample or Close.
    return intptr_t(CVOpenGLESTextureGetName(sampling.texture));
}

bool Flipped(void* sampling)
{
    return CVOpenGLESTextureIsFlipped(SamplingOf(sampling)->texture);
}

void Close(void* sampling)
{
    delete SamplingOf(sampling);
}
} // namespace

ScopedCameraFrameTextures::ScopedCameraFrameTextures()
{
    SetCameraFrameTextureSource({&Open, &Sample, &Flipped, &Close});
}

ScopedCameraFrameTextures::~ScopedCameraFrameTextures()
{
    SetCameraFrameTextureSource({});
}
