// Draws video frames on the inside of the sphere with OpenGL ES, into a
// framebuffer of its own, and reads the picture back for a layer.
//
// The renderer has its own context (EGL's surfaceless platform on Mesa),
// made current only for its calls; whatever context the thread had is
// current again afterwards. Frames go through the texture cache.
#pragma once

#include "platform/gles/EAGLContext.h"
#include "platform/gles/GLES.h"
#include "platform/media/CVPixelBuffer.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"
#include "platform/video360/SphereCamera.h"

#include <cstdint>
#include <memory>
#include <vector>

// Which part of the frame an eye sees, in texture coordinates.
struct SphereFrameRect {
    float u = 0, v = 0, width = 1, height = 1;
};

// One eye's picture: where it goes in the framebuffer (pixels, top-left
// origin) and what it sees.
struct SphereEyeView {
    SphereEye eye;
    int x = 0, y = 0, width = 0, height = 0;
    SphereFrameRect source;
};

class SphereRenderer {
public:
    // nullptr when no GLES context or program can be made.
    static std::unique_ptr<SphereRenderer> make();
    ~SphereRenderer();
    SphereRenderer(const SphereRenderer&) = delete;
    SphereRenderer& operator=(const SphereRenderer&) = delete;

    // The frame the next draws show (32-bit BGRA); false when it cannot be
    // uploaded, and the draws show black until a frame can.
    bool setFrame(const CVPixelBufferRef& frame);
    bool hasFrame() const { return texture_ != nullptr; }

    // Draws the eyes into a width x height picture, black where no eye
    // draws, and reads it into argb: premultiplied native ARGB words, top
    // row first. False (argb untouched) on a GL failure or an empty size.
    bool draw(int width, int height, const std::vector<SphereEyeView>& eyes, std::vector<std::uint32_t>& argb);

    struct Token;  // keeps construction to make()
    SphereRenderer(const Token&, std::shared_ptr<EAGLContext> context);

private:
    bool build();
    bool resizeTarget(int width, int height);
    bool readBack(int width, int height, std::vector<std::uint32_t>& argb);

    std::shared_ptr<EAGLContext> context_;
    CVOpenGLESTextureCacheRef cache_;
    CVOpenGLESTextureRef texture_;
    GLuint program_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, framebuffer_ = 0, colour_ = 0;
    GLint matrixUniform_ = -1, sourceUniform_ = -1, frameUniform_ = -1;
    GLint positionAttribute_ = -1, texCoordAttribute_ = -1;
    GLsizei indexCount_ = 0;
    int targetWidth_ = 0, targetHeight_ = 0;
    bool readsBGRA_ = false;
};
