// Stand-in for the engine shell's video-sampling helpers until the shell
// exists: the texture cache over the engine's GL context (the context
// current when the cache is made), and the rendering API the shell chose
// (OpenGL ES 3 unless a test chooses ES 2). Metal is not on this machine.
#pragma once

#include "platform/media/CVPixelBuffer.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"

#include <cstdint>

struct CMVideoSampling {
    CVOpenGLESTextureCacheRef cvTextureCache;
    CVOpenGLESTextureRef cvTextureCacheTexture;
    CVImageBufferRef cvImageBuffer;
};

// 2 OpenGL ES 2, 3 OpenGL ES 3.
int KovexSelectedRenderingAPI();
void KovexSelectRenderingAPIForStandIn(int api);

void KovexCVTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache);
// A 2D RGBA texture of the BGRA buffer, or nullptr (the failure printed).
CVOpenGLESTextureRef KovexCVTextureFromImage(const CVOpenGLESTextureCacheRef& cache, const CVImageBufferRef& image,
                                             int width, int height);
std::intptr_t KovexCVTextureName(const CVOpenGLESTextureRef& texture);

void VideoSamplingCreate(CMVideoSampling* sampling);
// Keeps the buffer's image in place of the last one and answers its texture
// (0 when none could be made), with the image's size.
std::intptr_t VideoSamplingTextureFromBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& buffer, int* width,
                                             int* height);
std::intptr_t VideoSamplingCurrentTexture(const CMVideoSampling* sampling);
void VideoSamplingRelease(CMVideoSampling* sampling);
