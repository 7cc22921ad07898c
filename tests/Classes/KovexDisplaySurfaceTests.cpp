// A display's surface record: which buffers a rebuild sets up, and the
// buffers themselves on OpenGL ES, presented to the layer.
#include <gtest/gtest.h>

#include "Classes/KovexDisplaySurface.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/gles/EAGLContext.h"
#include "platform/quartz/CAEAGLLayer.h"
#include "tests/Classes/ShellRenderingChoice.h"

#include <string>

namespace
{
// The record as a finished 640x480 build leaves it: target equal to the screen's buffer and no
// samples. StoreSurfaceParams writes its results back into the record it is given, so each check
// starts from a fresh copy.
KovexDisplaySurfaceBase StoredSurface()
{
    KovexDisplaySurfaceBase surface;
    surface.systemW = surface.targetW = 640;
    surface.systemH = surface.targetH = 480;
    surface.msaaSamples = 0;
    return surface;
}

TEST(SurfaceRebuild, OnlyTheBuffersWhoseInputsChangedAreSetUpAgain)
{
    struct Case
    {
        const char* what;
        RenderingSurfaceParams params; // samples, renderW, renderH, srgb, no depth, texture cache
        std::uint32_t drawableW, drawableH;
        bool hasSystemBuffer, supportsMSAA;
        SurfaceRebuildSteps steps; // system colour, target, depth, engine surfaces
        std::uint32_t targetW, targetH;
        std::int32_t samples;
    };
    // Each row is compared with the stored 640x480 record. A render dimension of 0 takes the
    // drawable's, separately for width and height: 320 by 0 on a 640x480 drawable gives a 320x480
    // target. Four samples without MSAA support become 0, which equals the stored count, so that
    // row asks for no step. On a first build the sizes already match, so just the screen's buffer
    // and the engine surfaces are due.
    const Case cases[] = {
        {"nothing changed", {0, 0, 0, 0, 0, 0}, 640, 480, true, true, {false, false, false, false}, 640, 480, 0},
        {"first build", {0, 0, 0, 0, 0, 0}, 640, 480, false, true, {true, false, false, true}, 640, 480, 0},
        {"render size equal to the drawable",
         {0, 640, 480, 0, 0, 0},
         640,
         480,
         true,
         true,
         {false, false, false, false},
         640,
         480,
         0},
        {"rotated drawable", {0, 0, 0, 0, 0, 0}, 480, 640, true, true, {true, true, true, true}, 480, 640, 0},
        {"smaller render size", {0, 320, 240, 0, 0, 0}, 640, 480, true, true, {false, true, true, true}, 320, 240, 0},
        {"render width only", {0, 320, 0, 0, 0, 0}, 640, 480, true, true, {false, true, true, true}, 320, 480, 0},
        {"samples", {4, 0, 0, 0, 0, 0}, 640, 480, true, true, {false, true, true, true}, 640, 480, 4},
        {"samples without MSAA", {4, 0, 0, 0, 0, 0}, 640, 480, true, false, {false, false, false, false}, 640, 480, 0},
        {"depth switched off", {0, 0, 0, 0, 1, 0}, 640, 480, true, true, {false, false, true, false}, 640, 480, 0},
        {"texture cache", {0, 0, 0, 0, 0, 1}, 640, 480, true, true, {false, true, false, true}, 640, 480, 0},
        {"sRGB alone", {0, 0, 0, 1, 0, 0}, 640, 480, true, true, {false, false, false, false}, 640, 480, 0},
    };
    for (const Case& c : cases)
    {
        KovexDisplaySurfaceBase surface = StoredSurface();
        const SurfaceRebuildSteps steps =
            StoreSurfaceParams(surface, c.params, c.drawableW, c.drawableH, c.hasSystemBuffer, c.supportsMSAA);
        EXPECT_EQ(steps, c.steps) << c.what;
        EXPECT_EQ(surface.systemW, c.drawableW) << c.what;
        EXPECT_EQ(surface.targetW, c.targetW) << c.what;
        EXPECT_EQ(surface.targetH, c.targetH) << c.what;
        EXPECT_EQ(surface.msaaSamples, c.samples) << c.what;
        // The flags are stored even when no step results, as in the sRGB row, where the new value
        // lands in the record and nothing is rebuilt.
        EXPECT_EQ(surface.disableDepthAndStencil, c.params.disableDepthAndStencil) << c.what;
        EXPECT_EQ(surface.srgb, c.params.srgb) << c.what;
    }

    // A render size that follows the drawable: a target of another size is
    // rebuilt back to the drawable's.
    KovexDisplaySurfaceBase surface = StoredSurface();
    surface.targetW = 320;
    // Empty parameters ask for no render size, so the wanted width is 640 against a stored 320.
    // The screen's buffer still fits the drawable and its step stays false, while the depth buffer
    // and engine surfaces are redone along with the target.
    EXPECT_EQ(StoreSurfaceParams(surface, {}, 640, 480, true, true), (SurfaceRebuildSteps{false, true, true, true}));
    EXPECT_EQ(surface.targetW, 640u);
}

// Gives each test a GLES surface on a layer of its own, with a context that shares objects with
// m_Master. No buffers exist until a test calls RecreateSurfaceGLES.
class GLESSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Master = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
        ASSERT_TRUE(m_Master);
        // InitRenderingGLES runs with the master current. Afterwards no context is current, so the
        // helpers below reach GL through ScopedEAGLContextSwitch instead of a context left over
        // from here.
        ASSERT_TRUE(EAGLContext::setCurrentContext(m_Master));
        InitRenderingGLES(apiOpenGLES3);
        EAGLContext::setCurrentContext(nullptr);
        m_Surface.layer = CAEAGLLayer::layer();
        // Bounds are in points: 32x24 at a scale of 2 makes 64x48 pixels, the drawable size the
        // tests pass to RecreateSurfaceGLES and expect back in the presented frame.
        m_Surface.layer->setBounds(CGRectMake(0, 0, 32, 24));
        m_Surface.layer->setContentsScale(2);
        m_Surface.context = MakeSharedEAGLContext(m_Master, 0);
        m_Surface.api = apiOpenGLES3;
    }
    void TearDown() override
    {
        // The surface goes first, while its context and the rendering state are still in place.
        // googletest runs this even after a failed ASSERT in SetUp, so the record may have no
        // layer or context yet.
        ReleaseSurfaceGLES(m_Surface);
        EAGLContext::setCurrentContext(nullptr);
        KovexResetRenderingState();
        KovexRenderingView::InitializeForAPI(0);
    }
    // The main display, whose context texture caches are made on; the
    // surface's context shares its objects.
    void MakeMainDisplay()
    {
        ASSERT_NO_FATAL_FAILURE(ChooseGLESWithMainDisplay());
        // This replaces the context made in SetUp, so call it before the first
        // RecreateSurfaceGLES: framebuffer objects are not shared between contexts, and ones made
        // earlier would not be usable from the new one.
        m_Surface.context = MakeSharedEAGLContext(KovexGetMainDisplayEAGLContext(), 0);
    }
    // Clears what the engine renders into, then presents.
    RGBAImage RenderAndPresent(GLfloat r, GLfloat g, GLfloat b)
    {
        {
            // The switch covers the drawing alone. Its block ends before the present calls, which
            // therefore start with the previous context current again.
            ScopedEAGLContextSwitch scope(m_Surface);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, RenderingFramebufferGLES(m_Surface));
            glViewport(0, 0, static_cast<GLsizei>(m_Surface.targetW), static_cast<GLsizei>(m_Surface.targetH));
            glClearColor(r, g, b, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        PreparePresentGLES(m_Surface);
        PresentSurfaceGLES(m_Surface);
        // The image is returned by value, so the caller can examine it after later frames. It does
        // not tell whether a new frame arrived; the caller compares presentedFrameCount for that.
        return m_Surface.layer->presentedFrame();
    }
    // Framebuffer names mean something just in the context that made them, so the query runs in
    // the surface's context. The framebuffer stays bound there afterwards.
    GLenum Completeness(GLuint framebuffer)
    {
        ScopedEAGLContextSwitch scope(m_Surface);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
        return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    }

    std::shared_ptr<EAGLContext> m_Master;
    KovexDisplaySurfaceGLES m_Surface;
};

// The cases share one surface and run in order, so each row also tests the change from the row
// before. "No depth" has to drop the multisample buffer of "four samples", and the last row has to
// drop both the target and the multisample buffer.
TEST_F(GLESSurfaceTest, TheBuffersFollowTheParametersAndPresentTheFrame)
{
    struct Case
    {
        const char* what;
        RenderingSurfaceParams params;
        bool target, msaa, depth;
        bool presentsTheClear; // with a target the engine scales it into the screen's buffer
    };
    // A target of its own appears when the render size differs from the 64x48 drawable, as 32x24
    // does. Samples alone add a multisample framebuffer but no target.
    const Case cases[] = {
        {"straight into the screen", {0, 0, 0, 0, 0, 0}, false, false, true, true},
        {"four samples", {4, 0, 0, 0, 0, 0}, false, true, true, true},
        {"no depth", {0, 0, 0, 0, 1, 0}, false, false, false, true},
        {"smaller target", {0, 32, 24, 0, 0, 0}, true, false, true, false},
        {"smaller target with samples", {4, 32, 24, 0, 0, 0}, true, true, true, false},
        {"back to the screen", {0, 0, 0, 0, 0, 0}, false, false, true, true},
    };
    std::string printed;
    int green = 0;
    for (const Case& c : cases)
    {
        // Six cases take green from 40 to 240, which stays within a byte.
        green += 40; // a colour of its own, so an earlier frame cannot pass for this one
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        RecreateSurfaceGLES(m_Surface, c.params, 64, 48);
        // Kept to show at the end of the case that a repeated call leaves the same framebuffer in
        // place.
        const GLuint system = m_Surface.systemFB;
        EXPECT_NE(system, 0u);
        EXPECT_EQ(m_Surface.targetFB != 0, c.target);
        EXPECT_EQ(m_Surface.targetColorRT != 0, c.target);
        EXPECT_EQ(m_Surface.msaaFB != 0, c.msaa);
        EXPECT_EQ(m_Surface.depthRB != 0, c.depth);
        EXPECT_EQ(m_Surface.colorFormat, 0x8058u);
        // Without a depth buffer the format field is not checked.
        if (c.depth)
        {
            EXPECT_EQ(m_Surface.depthFormat, 0x88F0u);
        }
        EXPECT_EQ(Completeness(RenderingFramebufferGLES(m_Surface)), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(Completeness(system), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

        const std::uint64_t presented = m_Surface.layer->presentedFrameCount();
        const RGBAImage frame = RenderAndPresent(1, static_cast<GLfloat>(green) / 255.0f, 0);
        EXPECT_EQ(m_Surface.layer->presentedFrameCount(), presented + 1);
        ASSERT_EQ(frame.width, 64);
        ASSERT_EQ(frame.height, 48);
        // A separate target keeps the clear to itself here, since no engine pass scales it up.
        // Those rows check the frame's count and size, not its colours.
        if (c.presentsTheClear)
        {
            // The first and last pixels of the 64x48 image and one inside it, so a clear that
            // covers just part of the frame is noticed.
            for (auto [x, y] : {std::pair{0, 0}, std::pair{63, 47}, std::pair{31, 20}})
            {
                const auto pixel = frame.pixel(x, y);
                EXPECT_EQ(pixel[0], 255);
                // Green passes through a float and back to eight bits, for example 40 / 255, so
                // one step of rounding is allowed. Red and blue are at the ends of the range and
                // must be exact.
                EXPECT_NEAR(pixel[1], green, 1);
                EXPECT_EQ(pixel[2], 0);
            }
        }

        // The same values again rebuild nothing.
        EXPECT_EQ(RecreateSurfaceGLES(m_Surface, c.params, 64, 48), SurfaceRebuildSteps{});
        EXPECT_EQ(m_Surface.systemFB, system);
        // Output is gathered over the cases and compared once after the loop, so a message from
        // any of them fails the test.
        printed += testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(printed, "") << "no GL error on the way";
}

// Asked for the texture cache, the target is the GL texture of a cache
// texture over a BGRA pixel buffer of the target size, kept in the record;
// releasing leaves the cache's texture to the cache.
TEST_F(GLESSurfaceTest, AskedForTheTextureCacheTheTargetIsACacheTextureOverAPixelBuffer)
{
    ASSERT_NO_FATAL_FAILURE(MakeMainDisplay());
    // The first set shows that asking for the cache forces a target even at the drawable's own
    // 64x48. The second adds samples and a 32x24 size, and has to replace the cache objects left
    // by the first.
    for (const RenderingSurfaceParams params : {RenderingSurfaceParams{0, 0, 0, 0, 0, 1}, {4, 32, 24, 0, 0, 1}})
    {
        const std::size_t w = params.renderW > 0 ? 32 : 64, h = params.renderW > 0 ? 24 : 48;
        SCOPED_TRACE(w);
        testing::internal::CaptureStdout();
        RecreateSurfaceGLES(m_Surface, params, 64, 48);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "no GL error on the way";
        ASSERT_TRUE(m_Surface.cvTextureCache.gles);
        // The cache belongs to the main display's context, not the surface's. The texture name is
        // usable in both because they share objects.
        EXPECT_EQ(m_Surface.cvTextureCache.gles->context(), KovexGetMainDisplayEAGLContext());
        ASSERT_TRUE(m_Surface.cvPixelBuffer);
        EXPECT_EQ(CVPixelBufferGetPixelFormatType(m_Surface.cvPixelBuffer), kCVPixelFormatType_32BGRA);
        EXPECT_EQ(CVPixelBufferGetWidth(m_Surface.cvPixelBuffer), w);
        EXPECT_EQ(CVPixelBufferGetHeight(m_Surface.cvPixelBuffer), h);
        ASSERT_TRUE(m_Surface.cvTextureCacheTexture.gles);
        const GLuint cached = CVOpenGLESTextureGetName(m_Surface.cvTextureCacheTexture.gles);
        EXPECT_NE(cached, 0u);
        // The colour buffer is the cache's own texture name, not a second texture that would need
        // copying.
        EXPECT_EQ(m_Surface.targetColorRT, cached);
        ASSERT_NE(m_Surface.targetFB, 0u);
        EXPECT_EQ(Completeness(m_Surface.targetFB), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        EXPECT_EQ(Completeness(RenderingFramebufferGLES(m_Surface)), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        testing::internal::CaptureStdout();
        RenderAndPresent(0, 1, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nor presenting the cache texture";
    }
    // Releases the target's colour part alone; TearDown releases the rest of the surface.
    ReleaseTargetColorBufferGLES(m_Surface);
    EXPECT_EQ(m_Surface.targetColorRT, 0u);
    EXPECT_FALSE(m_Surface.cvTextureCache);
    EXPECT_FALSE(m_Surface.cvTextureCacheTexture);
    EXPECT_FALSE(m_Surface.cvPixelBuffer);
}

// When the cache cannot be made (here: no main display's context) the
// failure is printed and the target is a plain texture of the target size.
TEST_F(GLESSurfaceTest, WithoutATextureCacheTheTargetIsAPlainTexture)
{
    // MakeMainDisplay is deliberately not called, so there is no context to make a cache on.
    testing::internal::CaptureStdout();
    RecreateSurfaceGLES(m_Surface, {0, 0, 0, 0, 0, 1}, 64, 48);
    const std::string printed = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match just at the start, so this tests that the
    // output begins with the cache's message.
    EXPECT_EQ(printed.rfind("Error at CVOpenGLESTextureCacheCreate: ", 0), 0u) << printed;
    EXPECT_EQ(printed.find("OpenGLES error"), std::string::npos) << printed;
    EXPECT_FALSE(m_Surface.cvTextureCache);
    EXPECT_FALSE(m_Surface.cvTextureCacheTexture);
    EXPECT_FALSE(m_Surface.cvPixelBuffer);
    ASSERT_NE(m_Surface.targetColorRT, 0u);
    ASSERT_NE(m_Surface.targetFB, 0u);
    EXPECT_EQ(Completeness(m_Surface.targetFB), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
}

TEST_F(GLESSurfaceTest, AContextSwitchPutsThePreviousContextBack)
{
    ASSERT_TRUE(EAGLContext::setCurrentContext(m_Master));
    {
        ScopedEAGLContextSwitch scope(m_Surface);
        EXPECT_EQ(KovexGetCurrentEAGLContext(), m_Surface.context);
    }
    EXPECT_EQ(KovexGetCurrentEAGLContext(), m_Master);

    KovexDisplaySurfaceGLES metal;
    metal.api = apiMetal;
    // The record holds a usable GL context, so the api field alone is what keeps the switch from
    // happening.
    metal.context = m_Surface.context;
    {
        ScopedEAGLContextSwitch scope(metal);
        EXPECT_EQ(KovexGetCurrentEAGLContext(), m_Master) << "a Metal surface switches nothing";
    }
    // Sharing a sharegroup is what lets textures made on one context be used on the other.
    EXPECT_EQ(m_Surface.context->sharegroup(), m_Master->sharegroup());
    EXPECT_EQ(m_Surface.context->API(), kEAGLRenderingAPIOpenGLES3);
}
} // namespace
