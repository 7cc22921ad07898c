// Video and camera frames (BGRA pixel buffers) as textures of the chosen
// rendering API, through a texture cache on the main display's context,
// and the sampling record the video player and the camera embed: one
// frame's image and texture at a time. Main thread only.
#pragma once

#include "platform/media/CVPixelBuffer.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"

#include <cstdint>

struct CMVideoSampling
{
    CVOpenGLESTextureCacheRef cvTextureCache;
    CVOpenGLESTextureRef cvTextureCacheTexture;
    CVImageBufferRef cvImageBuffer;
};

// nullptr (the failure printed) without the main display's context.
CVOpenGLESTextureCacheRef KovexCreateCVTextureCache();
void KovexCVTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache);
// A 2D RGBA texture of the BGRA image, or nullptr (the failure printed).
CVOpenGLESTextureRef KovexCVTextureFromImage(const CVOpenGLESTextureCacheRef& cache, const CVImageBufferRef& image,
                                             int width, int height);
GLuint GetGLTextureFromCVTextureCache(const CVOpenGLESTextureRef& texture);
// The GL name widened to pointer size; 0 for none.
std::intptr_t KovexCVTextureName(const CVOpenGLESTextureRef& texture);
bool KovexIsCVTextureFlipped(const CVOpenGLESTextureRef& texture);
CVPixelBufferRef KovexCreatePixelBuffer(int width, int height);
CVOpenGLESTextureRef KovexCreateCVTextureAndPixelBuffer(const CVOpenGLESTextureCacheRef& cache, int width, int height,
                                                        CVPixelBufferRef* pixelBuffer);

void InitVideoSampling(CMVideoSampling* sampling);
void ReleaseVideoSampling(CMVideoSampling* sampling);
// Keeps the sample's image in place of the last one and answers its
// texture (0 when none could be made), with the image's size.
std::intptr_t SampleVideoFrame(CMVideoSampling* sampling, const CMSampleBufferRef& sample, int* width, int* height);
std::intptr_t CurrentVideoFrameTexture(const CMVideoSampling* sampling);
