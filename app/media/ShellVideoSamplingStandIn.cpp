/*
 * Turns decoded video frames into GL textures through a Core Video texture cache. A
 * CMVideoSampling goes through VideoSamplingCreate, with the engine's GL context current, before
 * frames are passed in; each frame then replaces the one before, and VideoSamplingRelease drops
 * everything. Failures to make a cache or texture are printed and end as the name 0, which is what
 * callers test for.
 */
#include "app/media/ShellVideoSamplingStandIn.h"

#include <cstdio>

namespace {

int& selectedAPI() {
    static int api = 3;
    return api;
}

} // namespace

int KovexSelectedRenderingAPI() { return selectedAPI(); }

// Any value other than 2 selects ES 3, so the getter answers only 2 or 3.
void KovexSelectRenderingAPIForStandIn(int api) { selectedAPI() = api == 2 ? 2 : 3; }

void KovexCVTextureCacheFlush(const CVOpenGLESTextureCacheRef& cache) {
    if (cache) CVOpenGLESTextureCacheFlush(cache, 0);
}

CVOpenGLESTextureRef KovexCVTextureFromImage(const CVOpenGLESTextureCacheRef& cache, const CVImageBufferRef& image,
                                             int width, int height) {
    CVOpenGLESTextureRef texture;
    const CVReturn status = CVOpenGLESTextureCacheCreateTextureFromImage(
        nullptr, cache, image, nullptr, GL_TEXTURE_2D, GL_RGBA, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0,
        &texture);
    if (status != kCVReturnSuccess) {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        return nullptr;
    }
    return texture;
}

// GL never gives the name 0 to a texture, so 0 can stand for none.
std::intptr_t KovexCVTextureName(const CVOpenGLESTextureRef& texture) {
    return texture ? static_cast<std::intptr_t>(CVOpenGLESTextureGetName(texture)) : 0;
}

void VideoSamplingCreate(CMVideoSampling* sampling) {
    *sampling = CMVideoSampling{};
    const CVReturn status =
        CVOpenGLESTextureCacheCreate(nullptr, nullptr, EAGLContext::currentContext(), nullptr, &sampling->cvTextureCache);
    if (status != kCVReturnSuccess) {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d\n", status);
        // With no cache, VideoSamplingTextureFromBuffer still reports sizes but answers 0.
        sampling->cvTextureCache = nullptr;
    }
}

std::intptr_t VideoSamplingTextureFromBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& buffer, int* width,
                                             int* height) {
    sampling->cvImageBuffer = CMSampleBufferGetImageBuffer(buffer);
    const int w = sampling->cvImageBuffer ? static_cast<int>(CVPixelBufferGetWidth(sampling->cvImageBuffer)) : 0;
    const int h = sampling->cvImageBuffer ? static_cast<int>(CVPixelBufferGetHeight(sampling->cvImageBuffer)) : 0;
    if (width) *width = w;
    if (height) *height = h;
    // One frame's texture alive at a time: the last goes back to the cache first.
    sampling->cvTextureCacheTexture = nullptr;
    // The flush frees only textures nobody holds any more, so it has to follow the line above.
    KovexCVTextureCacheFlush(sampling->cvTextureCache);
    if (!sampling->cvTextureCache || !sampling->cvImageBuffer) return 0;
    sampling->cvTextureCacheTexture = KovexCVTextureFromImage(sampling->cvTextureCache, sampling->cvImageBuffer, w, h);
    const std::intptr_t name = KovexCVTextureName(sampling->cvTextureCacheTexture);
    // A frame has no mipmaps, and GL's default minifying filter needs them; ES 2 also requires
    // clamping for sizes that are not powers of two.
    if (name) {
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(name));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The 2D binding ends as 0, not as it was on entry, so a caller rebinds its own texture
        // before drawing.
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    return name;
}

std::intptr_t VideoSamplingCurrentTexture(const CMVideoSampling* sampling) {
    return KovexCVTextureName(sampling->cvTextureCacheTexture);
}

// The texture goes before the cache it came from. Afterwards the current texture reads 0, and
// frames give 0 until VideoSamplingCreate runs again.
void VideoSamplingRelease(CMVideoSampling* sampling) {
    sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCacheTexture = nullptr;
    sampling->cvTextureCache = nullptr;
}
