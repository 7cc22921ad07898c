/*
 * Checks how layers hand their pixels over: an EAGL layer gives storage to a renderbuffer and
 * receives the frame when that buffer is presented, while a Metal layer hands out drawables. The
 * EAGL tests first make a context current, then bind a renderbuffer, then ask for storage from the
 * layer, since the later calls work on what is current and bound. They put the current context
 * back to null at the end so it does not carry over to the next test.
 */
#include "platform/quartz/CAEAGLLayer.h"
#include "platform/quartz/CAMetalLayer.h"

#include "platform/gles/EAGLContext.h"

#include <gtest/gtest.h>

namespace {

TEST(CAEAGLLayer, DrawableIsTheBoundsTimesTheScaleAndKeepsWhatWasPresented) {
    auto layer = CAEAGLLayer::layer();
    layer->setBounds(CGRect{{0, 0}, {40, 30}});
    layer->setContentsScale(2);
    layer->setOpaque(true);
    layer->setDrawableProperties({false, kEAGLColorFormatRGBA8});
    EXPECT_EQ(layer->drawablePixelWidth(), 80);
    EXPECT_EQ(layer->drawablePixelHeight(), 60);

    auto context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
    ASSERT_TRUE(context);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context));
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Clearing only draws into the renderbuffer; the layer counts no frame until the present
    // below.
    EXPECT_EQ(layer->presentedFrameCount(), 0u);
    ASSERT_TRUE(context->presentRenderbuffer(GL_RENDERBUFFER));
    const RGBAImage frame = layer->presentedFrame();
    EXPECT_EQ(frame.width, 80);
    EXPECT_EQ(frame.height, 60);
    // The last pixel of the last row is read, so a frame that covers only the unscaled 40 by 30
    // would not pass.
    EXPECT_EQ(frame.pixel(79, 59), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
    EXPECT_EQ(layer->presentedFrameCount(), 1u);

    // Detached, the renderbuffer no longer presents into the layer.
    ASSERT_TRUE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ(layer->presentedFrameCount(), 1u);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
    EAGLContext::setCurrentContext(nullptr);
}

TEST(CAEAGLLayer, EmptyLayerGivesNoStorage) {
    // No bounds are set here, so the drawable has no pixels and the storage request must fail
    // instead of giving an empty buffer.
    auto layer = CAEAGLLayer::layer();
    auto context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
    ASSERT_TRUE(context);
    ASSERT_TRUE(EAGLContext::setCurrentContext(context));
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    EXPECT_FALSE(context->renderbufferStorageFromDrawable(GL_RENDERBUFFER, layer));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_FALSE(context->presentRenderbuffer(GL_RENDERBUFFER));  // nothing bound
    glDeleteRenderbuffers(1, &renderbuffer);
    EAGLContext::setCurrentContext(nullptr);
}

TEST(CAMetalLayer, KeepsItsSettingsAndHasNoDrawableWithoutADevice) {
    auto layer = CAMetalLayer::layer();
    EXPECT_EQ(layer->pixelFormat(), kCAMetalLayerPixelFormatBGRA8Unorm);
    EXPECT_TRUE(layer->framebufferOnly());
    layer->setDrawableSize(CGSize{1280, 720});
    EXPECT_EQ(layer->drawableSize().width, 1280);
    int asked = 0;
    // This source returns null as well, so a null drawable alone would not show whether it was
    // asked; the counter does.
    layer->setDrawableSource([&](CAMetalLayer&) {
        ++asked;
        return std::shared_ptr<CAMetalDrawable>();
    });
    EXPECT_EQ(layer->nextDrawable(), nullptr);
    EXPECT_EQ(asked, 0);  // no device: the source is not asked
}

}  // namespace
