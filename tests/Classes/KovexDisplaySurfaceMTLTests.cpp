// A display's Metal surface record over the recording Metal double: the
// textures a rebuild makes, the engine surfaces over them, and a frame from
// taking the drawable to the committed command buffer showing it.
#include <gtest/gtest.h>

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Classes/KovexDisplaySurface.h"
#include "Classes/KovexDisplaySurfaceMTL.h"
#include "Classes/KovexStartup.h"
#include "Classes/UI/KovexView.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"
#include "Runtime/Platform/iOS/RenderSurfacesMetal.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/quartz/RecordingMetal.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIScreen.h"
#include "tests/Classes/ShellRenderingChoice.h"

#include <memory>

namespace
{
// Asks the engine's side which texture a surface refers to, so a test can compare that with the
// display's record instead of trusting the record alone.
std::shared_ptr<MTLTexture> TextureOf(RenderSurfaceBase* surface)
{
    return KovexGetMetalSurfaceTextures(surface).texture;
}

std::shared_ptr<MTLTexture> ResolveOf(RenderSurfaceBase* surface)
{
    return KovexGetMetalSurfaceTextures(surface).resolve;
}

// Takes one surface record through setup, rebuild and frames with the shell's own functions,
// without a display or a view. The recording double supplies the device and the drawables, and
// lets a test ask afterwards what was drawn and shown.
class MetalSurfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitMetalRenderingFlags();
        m_Layer = CAMetalLayer::layer();
        // The layer must be attached to the double before a frame asks it for a drawable.
        m_Metal.attach(*m_Layer);
        InitRenderingMTL(m_Surface, m_Layer, m_Metal.device());
        // The command buffer functions work on a queue set for the whole shell. Handing them this
        // surface's queue makes RunFrame's buffer one that the record's own queue made.
        KovexSetMetalCommandQueue(m_Surface.commandQueue);
    }
    void TearDown() override
    {
        // The surface goes first, while its queue is still set; then the shell forgets the queue,
        // and the rendering state is reset so that the next test starts afresh.
        ReleaseSurfaceMTL(m_Surface);
        KovexSetMetalCommandQueue(nullptr);
        KovexResetRenderingState();
    }
    // As the engine view does: the drawable follows the view, then the record.
    SurfaceRebuildSteps Rebuild(RenderingSurfaceParams params, std::uint32_t w = 640, std::uint32_t h = 480)
    {
        m_Layer->setDrawableSize(CGSize{double(w), double(h)});
        return RecreateSurfaceMTL(m_Surface, params, w, h);
    }
    // One frame as the display manager and the frame loop run it.
    std::shared_ptr<MTLCommandBuffer> RunFrame()
    {
        BeginSurfaceFrameMTL(m_Surface);
        // Taken before the commit, which ends the current buffer. The returned pointer lets a test
        // look at the draws and presented drawables afterwards.
        std::shared_ptr<MTLCommandBuffer> buffer = KovexCurrentMetalCommandBuffer();
        // The order counts: a separate target is drawn into the drawable first, then the drawable
        // is scheduled for showing, then the record lets go of it, and the commit at last puts it
        // on the screen.
        PreparePresentMTL(m_Surface);
        PresentSurfaceMTL(m_Surface);
        EndSurfaceFrameMTL(m_Surface);
        KovexCommitMetalCommandBuffer();
        return buffer;
    }

    // Members are destroyed in reverse order, so the double outlives the layer and the surface
    // that use it.
    RecordingMetal m_Metal;
    std::shared_ptr<CAMetalLayer> m_Layer;
    KovexDisplaySurfaceMTL m_Surface;
};

TEST_F(MetalSurfaceTest, TheLayerIsConfiguredForTheDeviceWithoutTransactions)
{
    EXPECT_EQ(m_Surface.api, apiMetal);
    ASSERT_TRUE(m_Surface.commandQueue);
    // No render size is given, so the drawable's size is used, and the fourth value asks for sRGB,
    // which both the layer's format and the record's must show.
    Rebuild({0, 0, 0, 1, 0, 0});
    EXPECT_EQ(m_Layer->device(), m_Metal.device());
    EXPECT_FALSE(m_Layer->presentsWithTransaction());
    EXPECT_TRUE(m_Layer->drawsAsynchronously());
    EXPECT_FALSE(m_Layer->framebufferOnly());
    ASSERT_TRUE(m_Layer->backgroundColor());
    // The starting values are the opposite of the expected opaque black, so the checks cannot pass
    // unless the colour was really written.
    double r = 1, g = 1, b = 1, a = 0;
    ASSERT_TRUE(m_Layer->backgroundColor()->getRedGreenBlueAlpha(&r, &g, &b, &a));
    EXPECT_EQ(r + g + b, 0);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(m_Layer->pixelFormat(), MTLPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(m_Surface.colorFormat, MTLPixelFormatBGRA8Unorm_sRGB);
    // The same values again rebuild nothing.
    EXPECT_EQ(Rebuild({0, 0, 0, 1, 0, 0}), SurfaceRebuildSteps{});
}

TEST_F(MetalSurfaceTest, TexturesAndEngineSurfacesFollowTheRenderSizeSamplesAndColourSpace)
{
    struct Case
    {
        const char* what;
        RenderingSurfaceParams params; // samples, renderW, renderH, srgb, no depth, texture cache
        bool target, multisample;
        unsigned long format;
    };
    // A separate target is expected when the render size differs from the drawable's or when a
    // texture cache is asked for, even at full size. Multiple samples alone need none: they add a
    // multisample texture that is resolved straight into the drawable.
    const Case cases[] = {
        {"drawable size", {1, 0, 0, 0, 0, 0}, false, false, MTLPixelFormatBGRA8Unorm},
        {"smaller, sRGB", {1, 320, 240, 1, 0, 0}, true, false, MTLPixelFormatBGRA8Unorm_sRGB},
        {"drawable size, 4 samples", {4, 0, 0, 0, 0, 0}, false, true, MTLPixelFormatBGRA8Unorm},
        {"smaller, 4 samples", {4, 320, 240, 0, 0, 0}, true, true, MTLPixelFormatBGRA8Unorm},
        {"texture cache asked, none made", {1, 0, 0, 0, 0, 1}, true, false, MTLPixelFormatBGRA8Unorm},
        {"depth switched off is still made", {1, 0, 0, 0, 1, 0}, false, false, MTLPixelFormatBGRA8Unorm},
    };
    for (const Case& c : cases)
    {
        testing::internal::CaptureStdout(); // without Metal chosen no texture cache is made
        Rebuild(c.params);
        testing::internal::GetCapturedStdout();
        // A render width of 0 stands for the drawable's width, so the first row expects 640 and
        // the second 320.
        const std::size_t w = c.params.renderW > 0 ? c.params.renderW : 640;
        const std::size_t samples = c.multisample ? 4 : 1;
        ASSERT_EQ(bool(m_Surface.targetColorRT), c.target) << c.what;
        ASSERT_EQ(bool(m_Surface.targetAAColorRT), c.multisample) << c.what;
        if (c.target)
        {
            EXPECT_EQ(m_Surface.targetColorRT->label(), "targetColorRT") << c.what;
            EXPECT_EQ(m_Surface.targetColorRT->pixelFormat(), c.format) << c.what;
            EXPECT_EQ(m_Surface.targetColorRT->width(), w) << c.what;
        }
        if (c.multisample)
        {
            EXPECT_EQ(m_Surface.targetAAColorRT->label(), "targetAAColorRT") << c.what;
            EXPECT_EQ(m_Surface.targetAAColorRT->textureType(), MTLTextureType2DMultisample) << c.what;
            EXPECT_EQ(m_Surface.targetAAColorRT->sampleCount(), 4u) << c.what;
        }
        // Depth and stencil are required in all six rows, including the one that switches depth
        // off. They must match the colour texture's sample count, since Metal needs one count
        // across a pass's attachments.
        ASSERT_TRUE(m_Surface.depthRB && m_Surface.stencilRB) << c.what;
        EXPECT_EQ(m_Surface.depthRB->pixelFormat(), MTLPixelFormatDepth32Float) << c.what;
        EXPECT_EQ(m_Surface.stencilRB->pixelFormat(), MTLPixelFormatStencil8) << c.what;
        EXPECT_EQ(m_Surface.depthRB->textureType(), c.multisample ? MTLTextureType2DMultisample : MTLTextureType2D)
            << c.what;
        EXPECT_EQ(m_Surface.stencilRB->sampleCount(), samples) << c.what;

        // The engine renders into the multisample texture resolved into the
        // target, or into the target, or (neither) into each drawable.
        const std::shared_ptr<MTLTexture> rendered = c.multisample ? m_Surface.targetAAColorRT
                                                     : c.target    ? m_Surface.targetColorRT
                                                                   : nullptr;
        EXPECT_EQ(TextureOf(m_Surface.engineColorBuffer), rendered) << c.what;
        // For four samples at drawable size this expects null: the resolve goes to the drawable,
        // which is not known until a frame begins.
        EXPECT_EQ(ResolveOf(m_Surface.engineColorBuffer), c.multisample ? m_Surface.targetColorRT : nullptr) << c.what;
        EXPECT_EQ(m_Surface.engineColorBuffer->width, int(w)) << c.what;
        EXPECT_EQ(TextureOf(m_Surface.engineDepthBuffer), m_Surface.depthRB) << c.what;
        EXPECT_EQ(KovexGetMetalSurfaceTextures(m_Surface.engineDepthBuffer).stencil, m_Surface.stencilRB) << c.what;
        // A second pair of surfaces for the screen exists only beside a separate target. Without
        // one, the engine's own colour surface is pointed at the drawable.
        EXPECT_EQ(m_Surface.systemColorBuffer != nullptr, c.target) << c.what;
        EXPECT_EQ(m_Surface.systemDepthBuffer != nullptr, c.target) << c.what;
    }
}

// Asked for the texture cache, the target is the Metal texture of a cache
// texture over a BGRA pixel buffer of the target size, kept in the record,
// whatever the colour space; the engine renders into it and the frame draws
// it into the drawable.
TEST_F(MetalSurfaceTest, AskedForTheTextureCacheTheTargetIsACacheTextureOverAPixelBuffer)
{
    // A failed ASSERT inside a helper leaves the helper and not the test, so the macro is needed
    // to stop here if Metal could not be chosen.
    ASSERT_NO_FATAL_FAILURE(ChooseMetal(m_Metal));

    // The first set asks for sRGB at 640 by 480, the second for plain colour at 320 by 240. Both
    // must end with the plain BGRA format, as the target takes its format from the cache texture.
    for (const RenderingSurfaceParams params : {RenderingSurfaceParams{1, 0, 0, 1, 0, 1}, {1, 320, 240, 0, 0, 1}})
    {
        const std::size_t w = params.renderW > 0 ? 320 : 640, h = params.renderW > 0 ? 240 : 480;
        SCOPED_TRACE(w);
        Rebuild(params);
        ASSERT_TRUE(m_Surface.cvTextureCache.metal);
        EXPECT_EQ(m_Surface.cvTextureCache.metal->device(), m_Metal.device());
        ASSERT_TRUE(m_Surface.cvPixelBuffer);
        EXPECT_EQ(CVPixelBufferGetPixelFormatType(m_Surface.cvPixelBuffer), kCVPixelFormatType_32BGRA);
        EXPECT_EQ(CVPixelBufferGetWidth(m_Surface.cvPixelBuffer), w);
        EXPECT_EQ(CVPixelBufferGetHeight(m_Surface.cvPixelBuffer), h);
        ASSERT_TRUE(m_Surface.cvTextureCacheTexture.metal);
        ASSERT_TRUE(m_Surface.targetColorRT);
        // The record's target must be the very texture object behind the cache texture, not a
        // copy, so that what the engine renders lands in the pixel buffer.
        EXPECT_EQ(m_Surface.targetColorRT, CVMetalTextureGetTexture(m_Surface.cvTextureCacheTexture.metal));
        EXPECT_EQ(m_Surface.targetColorRT->label(), "targetColorRT");
        EXPECT_EQ(m_Surface.targetColorRT->pixelFormat(), MTLPixelFormatBGRA8Unorm);
        EXPECT_EQ(m_Surface.targetColorRT->width(), w);
        EXPECT_EQ(TextureOf(m_Surface.engineColorBuffer), m_Surface.targetColorRT);

        BeginSurfaceFrameMTL(m_Surface);
        const std::shared_ptr<MTLCommandBuffer> buffer = KovexCurrentMetalCommandBuffer();
        PreparePresentMTL(m_Surface);
        ASSERT_EQ(buffer->textureDraws().size(), 1u);
        EXPECT_EQ(buffer->textureDraws()[0].source, m_Surface.targetColorRT);
        PresentSurfaceMTL(m_Surface);
        EndSurfaceFrameMTL(m_Surface);
        KovexCommitMetalCommandBuffer();
    }
    // Releasing just the colour target must also drop the cache, its texture and the pixel buffer,
    // since they exist to back that target.
    ReleaseTargetColorBufferMTL(m_Surface);
    EXPECT_FALSE(m_Surface.cvTextureCache);
    EXPECT_FALSE(m_Surface.cvTextureCacheTexture);
    EXPECT_FALSE(m_Surface.cvPixelBuffer);
}

// When the cache cannot be made (here: no Metal device chosen) the failure
// is printed and the target is a device texture in the layer's format.
TEST_F(MetalSurfaceTest, WithoutATextureCacheTheTargetIsADeviceTexture)
{
    testing::internal::CaptureStdout();
    Rebuild({1, 0, 0, 1, 0, 1});
    const std::string printed = testing::internal::GetCapturedStdout();
    // A result of 0 means that the message begins the output, so nothing else may be printed ahead
    // of it.
    EXPECT_EQ(printed.rfind("Error at CVOpenGLESTextureCacheCreate: ", 0), 0u) << printed;
    EXPECT_FALSE(m_Surface.cvTextureCache);
    EXPECT_FALSE(m_Surface.cvTextureCacheTexture);
    EXPECT_FALSE(m_Surface.cvPixelBuffer);
    ASSERT_TRUE(m_Surface.targetColorRT);
    EXPECT_EQ(m_Surface.targetColorRT->label(), "targetColorRT");
    // The device texture follows the layer's format and keeps sRGB, unlike a cache target, which
    // stays plain for the same parameters.
    EXPECT_EQ(m_Surface.targetColorRT->pixelFormat(), MTLPixelFormatBGRA8Unorm_sRGB);
    EXPECT_EQ(m_Surface.targetColorRT->width(), 640u);
    EXPECT_EQ(TextureOf(m_Surface.engineColorBuffer), m_Surface.targetColorRT);
}

TEST_F(MetalSurfaceTest, AFrameRendersIntoTheDrawableAndTheCommittedBufferShowsIt)
{
    struct Case
    {
        const char* what;
        RenderingSurfaceParams params;
        bool drawsTarget;
    };
    const Case cases[] = {
        {"straight into the drawable", {1, 0, 0, 0, 0, 0}, false},
        {"multisample resolved into the drawable", {4, 0, 0, 0, 0, 0}, false},
        {"smaller target drawn into the drawable", {1, 320, 240, 0, 0, 0}, true},
    };
    for (const Case& c : cases)
    {
        Rebuild(c.params);
        BeginSurfaceFrameMTL(m_Surface);
        ASSERT_TRUE(m_Surface.drawable) << c.what;
        // Kept in a local because ending the frame clears both the drawable and systemColorRB,
        // while the checks still need the texture.
        const std::shared_ptr<MTLTexture> screen = m_Surface.drawable->texture();
        EXPECT_EQ(m_Surface.systemColorRB, screen) << c.what;
        // The drawable's texture is reached in one of three ways: through the system surface when
        // a target is drawn into it, as the resolve texture when multisampling, or as the engine's
        // own colour texture.
        if (c.drawsTarget)
            EXPECT_EQ(TextureOf(m_Surface.systemColorBuffer), screen) << c.what;
        else if (m_Surface.targetAAColorRT)
            EXPECT_EQ(ResolveOf(m_Surface.engineColorBuffer), screen) << c.what;
        else
            EXPECT_EQ(TextureOf(m_Surface.engineColorBuffer), screen) << c.what;

        const std::shared_ptr<MTLCommandBuffer> buffer = KovexCurrentMetalCommandBuffer();
        ASSERT_TRUE(buffer);
        PreparePresentMTL(m_Surface);
        ASSERT_EQ(buffer->textureDraws().size(), c.drawsTarget ? 1u : 0u) << c.what;
        if (c.drawsTarget)
        {
            EXPECT_EQ(buffer->textureDraws()[0].source, m_Surface.targetColorRT);
            EXPECT_EQ(buffer->textureDraws()[0].destination, screen);
        }
        PresentSurfaceMTL(m_Surface);
        EndSurfaceFrameMTL(m_Surface);
        EXPECT_FALSE(m_Surface.drawable) << "the drawable is held only for the frame";
        EXPECT_FALSE(m_Surface.systemColorRB);
        // The record has let go of the drawable by now, so the test finds it again as the last one
        // the double handed out.
        const std::shared_ptr<CAMetalDrawable> shown = m_Metal.handedOut().back();
        EXPECT_FALSE(shown->presented()) << "shown only once committed";
        KovexCommitMetalCommandBuffer();
        EXPECT_TRUE(buffer->committed());
        ASSERT_EQ(buffer->presentedDrawables().size(), 1u) << c.what;
        EXPECT_TRUE(shown->presented()) << c.what;
    }
}

TEST_F(MetalSurfaceTest, AFrameWithoutADrawableOrItsTextureShowsNothing)
{
    Rebuild({1, 320, 240, 0, 0, 0});
    // A good frame comes first, so that there is an earlier drawable which the next frame could
    // wrongly draw into. The smaller render size means that a working frame makes one draw.
    RunFrame();
    const std::size_t made = m_Surface.commandQueue->madeBuffers().size();

    m_Metal.setDrawables(RecordingMetal::Drawables::None);
    std::shared_ptr<MTLCommandBuffer> buffer = RunFrame();
    EXPECT_TRUE(buffer->presentedDrawables().empty());
    EXPECT_TRUE(buffer->textureDraws().empty()) << "last frame's drawable is not drawn into";

    m_Metal.setDrawables(RecordingMetal::Drawables::WithoutTexture);
    buffer = RunFrame();
    EXPECT_TRUE(buffer->textureDraws().empty());
    EXPECT_EQ(buffer->presentedDrawables().size(), 1u) << "the drawable itself is still given back";
    // The two failing frames make one command buffer apiece, hence made + 2: a missing drawable
    // neither skips the buffer nor asks for extra ones.
    EXPECT_EQ(m_Surface.commandQueue->madeBuffers().size(), made + 2);

    m_Metal.setDrawables(RecordingMetal::Drawables::Given);
    buffer = RunFrame();
    EXPECT_EQ(buffer->textureDraws().size(), 1u) << "the next frame tries again";
}

TEST_F(MetalSurfaceTest, ReleasingDropsEveryTextureAndEngineSurface)
{
    // Four samples at a smaller size make both the multisample texture and the separate target,
    // and with the target the system surfaces, so the release has each kind to drop.
    Rebuild({4, 320, 240, 0, 0, 0});
    // The record's field is null after the release, so the pointer is kept here to ask whether the
    // engine still knows that surface.
    RenderSurfaceBase* engineColor = m_Surface.engineColorBuffer;
    ASSERT_TRUE(KovexIsMetalRenderSurface(engineColor));
    // A weak pointer, so that the test does not itself keep the texture alive. It expires only if
    // the record and the engine surfaces have all let go.
    std::weak_ptr<MTLTexture> target = m_Surface.targetColorRT;
    ReleaseSurfaceMTL(m_Surface);
    EXPECT_FALSE(KovexIsMetalRenderSurface(engineColor));
    EXPECT_EQ(m_Surface.engineColorBuffer, nullptr);
    EXPECT_EQ(m_Surface.systemDepthBuffer, nullptr);
    EXPECT_TRUE(target.expired()) << "no engine surface keeps the target";
}

TEST(MetalRenderSurfaces, WrapsUpdateInPlaceAndAnEmptyOneDropsItsTextures)
{
    auto device = std::make_shared<MTLDevice>();
    const auto texture = device->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 64, 32, false));
    const auto resolve = device->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatBGRA8Unorm, 64, 32, false));
    // A null first argument asks for a new surface. The fourth number of the description is the
    // sample count, 4 here, and is read back below.
    RenderSurfaceBase* surface = KovexWrapMTLColorTexture(nullptr, texture, resolve, {64, 32, 1, 4, 1});
    ASSERT_TRUE(KovexIsMetalRenderSurface(surface));
    EXPECT_TRUE(surface->colorSurface);
    EXPECT_EQ(surface->samples, 4);
    // Passing the surface back must return the same pointer, so whoever holds it sees the new
    // textures without being told of a change.
    EXPECT_EQ(KovexWrapMTLColorTexture(surface, texture, nullptr, {64, 32, 1, 1, 1}), surface);
    EXPECT_EQ(ResolveOf(surface), nullptr) << "no resolve texture clears the kept one";

    EXPECT_EQ(KovexCreateEmptyRenderSurface(surface, true, {16, 8, 1, 1, 1}), surface);
    EXPECT_EQ(TextureOf(surface), nullptr);
    EXPECT_EQ(surface->width, 16);
    // One owner is left, the local variable, which shows that emptying the surface released its
    // reference and did not just hide it.
    EXPECT_EQ(texture.use_count(), 1) << "the surface let go of the texture";
    KovexDestroyRenderSurface(surface);
    EXPECT_FALSE(KovexIsMetalRenderSurface(surface));

    RenderSurfaceBase other{};
    EXPECT_EQ(KovexWrapMTLTexture(&other, true, texture, {64, 32, 1, 1, 1}), &other)
        << "a surface of another device is left alone";
    EXPECT_FALSE(KovexIsMetalRenderSurface(&other));
}
// The engine view's check before each frame: on Metal, which always
// multisamples, a change of the wanted samples alone rebuilds the surface;
// a GLES surface counts samples only where the GL multisamples.
// With Metal the device's API, an empty surface asked for without one to
// reuse is a Metal surface of the size asked, with one sample.
TEST(MetalRenderSurfaces, AnEmptySurfaceMadeAnewWithMetalIsAMetalOne)
{
    GfxDeviceEnvironment& environment = GetGfxDeviceEnvironment();
    const auto kept = environment.getRenderingAPI;
    environment.getRenderingAPI = [] { return int(apiMetal); };
    RenderSurfaceBase* surface = KovexCreateEmptyRenderSurface(nullptr, false, {16, 8, 1, 4, 1});
    // Restored right after the call and ahead of the first ASSERT, so that a failure cannot leave
    // later tests with an environment that claims Metal.
    environment.getRenderingAPI = kept;
    ASSERT_TRUE(KovexIsMetalRenderSurface(surface));
    EXPECT_FALSE(surface->colorSurface);
    EXPECT_EQ(surface->width, 16);
    EXPECT_EQ(surface->height, 8);
    // Four samples were asked for, but the empty surface reports one.
    EXPECT_EQ(surface->samples, 1);
    EXPECT_EQ(TextureOf(surface), nullptr);
    KovexDestroyRenderSurface(surface);
}

TEST(MetalDisplay, TheViewsCheckSeesASampleChangeOnMetal)
{
    InitMetalRenderingFlags();
    KovexDisplaySurfaceMTL metal;
    metal.api = apiMetal;
    KovexDisplaySurfaceGLES gles;
    gles.api = apiOpenGLES2;
    // Both records get the same size and no multisampling through their shared base, so a
    // different answer from the view's check can come only from the API.
    for (KovexDisplaySurfaceBase* surface :
         {static_cast<KovexDisplaySurfaceBase*>(&metal), static_cast<KovexDisplaySurfaceBase*>(&gles)})
    {
        surface->targetW = 640;
        surface->targetH = 480;
        surface->msaaSamples = 0;
    }
    struct Case
    {
        RenderingSurfaceParams wanted;
        bool metalMatches;
    };
    // The first row matches the record; the others change one value each, the samples, the width
    // and the colour space, so a mismatch points to a single comparison.
    const Case cases[] = {
        {{0, 640, 480, 0, 0, 0}, true},
        {{4, 640, 480, 0, 0, 0}, false},
        {{0, 320, 480, 0, 0, 0}, false},
        {{0, 640, 480, 1, 0, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.wanted.msaaSampleCount);
        EXPECT_EQ(KovexView::surfaceMatches(metal, c.wanted), c.metalMatches);
    }
    const bool glesCounts = GetGLESSurfaceCapabilities().supportsMSAA;
    // The expected answer depends on the GL in use: with multisampling, wanting 4 samples is a
    // mismatch; without it the count is ignored and the surface still fits.
    EXPECT_EQ(KovexView::surfaceMatches(gles, cases[1].wanted), !glesCounts);
    EXPECT_TRUE(KovexView::surfaceMatches(gles, cases[0].wanted));
}

// With a Metal device found at launch, the main display's view gets a Metal
// layer and surface, and a frame goes from the display manager's frame
// start to the committed buffer that shows the drawable.
TEST(MetalDisplay, TheMainDisplayRendersThroughAMetalSurfaceWhenMetalIsChosen)
{
    RecordingMetal metal;
    metal.makeSystemDefault();
    const bool kept80 = iosVersionAtLeast80;
    // Metal is chosen only on system 8.0 or later, so the flag is raised for this test and put
    // back at the end.
    iosVersionAtLeast80 = true;
    const int apis[] = {apiMetal, apiOpenGLES3};
    ASSERT_EQ(KovexChooseRenderingAPI(apis, 2), apiMetal);
    EXPECT_EQ(KovexGetMetalDevice(), metal.device());
    // Must come before createView, because the view's layer class is settled by the API set here
    // and the cast below needs a Metal layer.
    KovexRenderingView::InitializeForAPI(apiMetal);
    InitMetalRenderingFlags(); // as graphics coming up on Metal do
    {
        DisplayManager& displays = DisplayManager::Instance();
        DisplayConnection* main = displays.mainDisplay();
        ASSERT_NE(main, nullptr);
        main->createView(true, false);
        auto layer = std::dynamic_pointer_cast<CAMetalLayer>(main->view()->layer());
        ASSERT_TRUE(layer);
        metal.attach(*layer);
        const CGSize size = main->screenSize();
        layer->setDrawableSize(size);
        // Zero render sizes take the screen's size and the first value asks for 4 samples, so a
        // multisample texture is expected without any question to GL.
        main->recreateSurface(RenderingSurfaceParams{4, 0, 0, 0, 0, 0});
        KovexDisplaySurfaceMTL* surface = main->surfaceMTL();
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(main->surface(), surface);
        EXPECT_EQ(main->surfaceGLES(), nullptr);
        EXPECT_EQ(surface->systemW, std::uint32_t(size.width));
        EXPECT_TRUE(surface->targetAAColorRT) << "Metal always multisamples when asked";

        displays.startFrameRendering();
        ASSERT_TRUE(surface->drawable);
        // A reference of the test's own, because ending the frame clears the record's and the
        // drawable is asked about after the commit.
        const std::shared_ptr<CAMetalDrawable> drawable = surface->drawable;
        displays.present();
        displays.endFrameRendering();
        EXPECT_FALSE(surface->drawable);
        KovexCommitMetalCommandBuffer();
        EXPECT_TRUE(drawable->presented());
        // Starting, presenting and committing must share one command buffer; a second one would
        // mean that the draw and the presentation were split.
        EXPECT_EQ(surface->commandQueue->madeBuffers().size(), 1u) << "the main display's queue";
    }
    // Runs after the block, when the test's references to the layer and the drawable are gone. The
    // view's API and the system flag are put back too, since both outlast the test.
    KovexResetRenderingState();
    KovexRenderingView::InitializeForAPI(0);
    iosVersionAtLeast80 = kept80;
    EXPECT_EQ(KovexCurrentMetalCommandBuffer(), nullptr) << "the display's queue went with it";
}
} // namespace
