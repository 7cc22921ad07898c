/*
 * Wraps a BGRA pixel buffer in a GL texture through the texture cache, reads the texture back as
 * RGBA and compares it with the buffer pixel by pixel. The parameterised test takes its buffer
 * from a decoded video frame or a generated gradient, then releases and flushes the texture and
 * expects a second buffer to land in the same GL name. Another test passes the cache arguments it
 * must refuse. Both depend on which GL context is current, so both clear it at their end.
 */
#include "tests/platform/media/MediaTestFiles.h"
#include "tests/platform/media/GradientPixelBuffer.h"

#include "platform/gles/GLESReadback.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"

namespace {

// The time range starts at one second, so the first sample copied is the frame shown there, which
// the caller expects to be pattern frame 25. Null comes back when the reader cannot be made or
// does not start.
CVPixelBufferRef firstFrameOf(const std::string& path) {
    auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(path));
    auto reader = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
    if (!reader) return nullptr;
    reader->setTimeRange(CMTimeRangeMake(CMTimeMake(1, 1), asset->duration()));
    auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
        asset->tracksWithMediaType(AVMediaTypeVideo).at(0), Value());
    reader->addOutput(output);
    if (!reader->startReading()) return nullptr;
    return CMSampleBufferGetImageBuffer(output->copyNextSampleBuffer());
}

// A failed ASSERT leaves just this helper, and the caller carries on. Differing pixels are counted
// first, so a wrong texture gives one failure instead of thousands.
void expectSameColours(const RGBAImage& image, const CVPixelBufferRef& buffer) {
    ASSERT_EQ(image.width, static_cast<int>(buffer->width()));
    ASSERT_EQ(image.height, static_cast<int>(buffer->height()));
    int wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Rows lie bytesPerRow apart, which can exceed width * 4: in the 100-pixel case, pixel
            // (2, 1) is at 448 + 8 = 456, not at 400 + 8.
            const std::uint8_t* p = buffer->data() + y * buffer->bytesPerRow() + x * 4;
            const auto rgba = image.pixel(x, y);
            // The buffer holds B, G, R, A and the image R, G, B, A, hence the crossed indices 0
            // and 2.
            if (rgba[0] != p[2] || rgba[1] != p[1] || rgba[2] != p[0] || rgba[3] != p[3]) ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

struct Case {
    EAGLRenderingAPI api;
    std::size_t width, height;  // 0: the decoded video frame
};

class TextureCache : public ::testing::TestWithParam<Case> {};

TEST_P(TextureCache, BGRABufferBecomesAnRGBATextureWithItsColours) {
    const Case c = GetParam();
    CVPixelBufferRef buffer;
    if (c.width == 0) {
        REQUIRE_TEST_MEDIA();
        buffer = firstFrameOf(MediaTestFiles::shared().pattern);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(patternFrameNumber(buffer), 25);
    } else {
        buffer = gradientPixelBuffer(c.width, c.height);
    }
    auto context = EAGLContext::initWithAPI(c.api);
    ASSERT_TRUE(context);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context));
    // The engine's device shares the context and uploads tight rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    {
        // This block destroys the cache and texture while the context is still current and before
        // the alignment and glGetError checks, so those cover the clean-up too.
        CVOpenGLESTextureCacheRef cache;
        ASSERT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, context, nullptr, &cache), kCVReturnSuccess);
        const GLsizei w = static_cast<GLsizei>(buffer->width()), h = static_cast<GLsizei>(buffer->height());
        CVOpenGLESTextureRef texture;
        ASSERT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, GL_TEXTURE_2D, GL_RGBA,
                                                               w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture),
                  kCVReturnSuccess);
        EXPECT_EQ(CVOpenGLESTextureGetTarget(texture), static_cast<GLenum>(GL_TEXTURE_2D));
        // Kept as a plain number, the name can still be compared after the texture reference is
        // gone.
        const GLuint name = CVOpenGLESTextureGetName(texture);
        ASSERT_NE(name, 0u);
        GLint filter = 0, wrap = 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
        glBindTexture(GL_TEXTURE_2D, 0);
        // GL's default minifying filter needs mipmaps, and a texture lacking them is incomplete
        // under it. OpenGL ES 2 also demands edge clamping for sizes that are not powers of two,
        // such as 100 x 37.
        EXPECT_EQ(filter, GL_LINEAR);
        EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
        expectSameColours(gles::readTextureRGBA(name, w, h), buffer);

        // Released and flushed, the texture is refilled for the next frame of that size.
        texture.reset();
        CVOpenGLESTextureCacheFlush(cache, 0);
        // In the video cases this gradient replaces a decoded frame, so pixels left over from the
        // first upload would count as wrong.
        CVPixelBufferRef second = gradientPixelBuffer(buffer->width(), buffer->height());
        ASSERT_EQ(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, second, nullptr, GL_TEXTURE_2D, GL_RGBA,
                                                               w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture),
                  kCVReturnSuccess);
        EXPECT_EQ(CVOpenGLESTextureGetName(texture), name);
        expectSameColours(gles::readTextureRGBA(name, w, h), second);
    }
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 1) << "the uploads put back the context's unpack alignment";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The error test below expects a failure while no context is current, so none may be left
    // behind here.
    EAGLContext::setCurrentContext(nullptr);
}

// 100 pixels make rows of 400 bytes, padded to 448: the padded path.
INSTANTIATE_TEST_SUITE_P(Buffers, TextureCache,
                         ::testing::Values(Case{kEAGLRenderingAPIOpenGLES3, 0, 0},
                                           Case{kEAGLRenderingAPIOpenGLES2, 0, 0},
                                           Case{kEAGLRenderingAPIOpenGLES3, 100, 37},
                                           Case{kEAGLRenderingAPIOpenGLES2, 100, 37}));

TEST(TextureCacheErrors, RefusesWhatItCannotMake) {
    auto context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(context);
    CVOpenGLESTextureCacheRef cache;
    EXPECT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, nullptr, nullptr, &cache), kCVReturnInvalidArgument);
    ASSERT_EQ(CVOpenGLESTextureCacheCreate(nullptr, nullptr, context, nullptr, &cache), kCVReturnSuccess);
    CVPixelBufferRef buffer = gradientPixelBuffer(16, 16);
    CVOpenGLESTextureRef texture;
    // No current context.
    EXPECT_NE(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, GL_TEXTURE_2D, GL_RGBA, 16,
                                                           16, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &texture),
              kCVReturnSuccess);
    // With the context current, the refusals below come from the arguments alone.
    ASSERT_TRUE(EAGLContext::setCurrentContext(context));
    // Each row spoils one argument for the 16 x 16 BGRA buffer: a width of 15, a format of
    // GL_RGBA, or a plane index of 1.
    struct Bad {
        GLsizei width;
        GLenum format;
        std::size_t plane;
    } cases[] = {{15, GL_BGRA_EXT, 0}, {16, GL_RGBA, 0}, {16, GL_BGRA_EXT, 1}};
    for (const Bad& bad : cases) {
        EXPECT_NE(CVOpenGLESTextureCacheCreateTextureFromImage(nullptr, cache, buffer, nullptr, GL_TEXTURE_2D, GL_RGBA,
                                                               bad.width, 16, bad.format, GL_UNSIGNED_BYTE, bad.plane,
                                                               &texture),
                  kCVReturnSuccess);
        EXPECT_EQ(texture, nullptr);
    }
    EXPECT_EQ(CVOpenGLESTextureGetName(nullptr), 0u);
    EAGLContext::setCurrentContext(nullptr);
}

}  // namespace
