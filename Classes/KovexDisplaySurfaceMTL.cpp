// Metal work on a display's surface record, on the main thread.
#include "Classes/KovexDisplaySurfaceMTL.h"

#include "Classes/KovexAppController.h"
#include "Classes/RenderPluginDelegate.h"
#include "Runtime/Platform/iOS/RenderSurfacesMetal.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/quartz/CAMetalLayer.h"
#include "platform/metal/Metal.h"
#include "platform/uikit/UIColor.h"

#include <cassert>

namespace
{

// Rendering goes either straight into the layer's drawable or into an off-screen target that is
// later drawn into it, and targetColorRT being null or not is what tells the two paths apart.
// RecreateSurfaceMTL builds the textures and wraps them as engine surfaces. Each frame then runs
// BeginSurfaceFrameMTL, PreparePresentMTL, PresentSurfaceMTL and EndSurfaceFrameMTL on the same
// record. This flag stays false until InitMetalRenderingFlags runs, and RecreateSurfaceMTL hands
// it to StoreSurfaceParams, so it has to be set before the first rebuild.
bool g_MetalSupportsMSAA = false;

unsigned long LayerPixelFormat(const KovexDisplaySurfaceMTL& surface)
{
    // The layer and both colour targets take their format from here, so they agree as long as srgb
    // doesn't change between their setups.
    return surface.srgb ? MTLPixelFormatBGRA8Unorm_sRGB : MTLPixelFormatBGRA8Unorm;
}

KovexSurfaceDescriptor MetalTargetDescriptor(const KovexDisplaySurfaceMTL& surface)
{
    // Sample counts of 0 and 1 both become 1, while 4 stays 4.
    return {static_cast<std::int32_t>(surface.targetW), static_cast<std::int32_t>(surface.targetH), 1,
            surface.msaaSamples > 1 ? surface.msaaSamples : 1, 1};
}

KovexSurfaceDescriptor MetalSystemDescriptor(const KovexDisplaySurfaceMTL& surface)
{
    return {static_cast<std::int32_t>(surface.systemW), static_cast<std::int32_t>(surface.systemH), 1, 1, 1};
}

// Takes the pointer by reference so the record's own field becomes null, which makes a second
// release harmless.
void DestroyMetalSurface(RenderSurfaceBase*& surface)
{
    if (surface != nullptr)
        KovexDestroyRenderSurface(surface);
    surface = nullptr;
}

std::shared_ptr<MTLTexture> NewMetalTexture(const KovexDisplaySurfaceMTL& surface,
                                            const MTLTextureDescriptor& descriptor)
{
    // The result is null without a device, so callers test it before setting a label.
    return surface.device ? surface.device->newTextureWithDescriptor(descriptor) : nullptr;
}

// Depth 32-bit float or stencil 8, multisampled with the surface.
std::shared_ptr<MTLTexture> NewDepthTexture(const KovexDisplaySurfaceMTL& surface, unsigned long format)
{
    MTLTextureDescriptor descriptor =
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, surface.targetW, surface.targetH, false);
    // Attachments of one Metal render pass must share a sample count, so depth and stencil follow
    // the same samples as targetAAColorRT. With 0 or 1 samples the descriptor keeps its plain 2D
    // type.
    if (surface.msaaSamples >= 2)
    {
        descriptor.textureType = MTLTextureType2DMultisample;
        descriptor.sampleCount = static_cast<std::size_t>(surface.msaaSamples);
    }
    return NewMetalTexture(surface, descriptor);
}

} // namespace

void InitMetalRenderingFlags()
{
    g_MetalSupportsMSAA = true;
}

bool MetalSurfacesSupportMSAA()
{
    return g_MetalSupportsMSAA;
}

void InitRenderingMTL(KovexDisplaySurfaceMTL& surface, std::shared_ptr<CAMetalLayer> layer,
                      std::shared_ptr<MTLDevice> device)
{
    // Overwrites the whole record, including the raw engine surface pointers, without destroying
    // what they point to. Use it on a new record or after ReleaseSurfaceMTL. It also sets
    // colorFormat back to 0, so the next RecreateSurfaceMTL sees the surface as not configured.
    surface = KovexDisplaySurfaceMTL();
    surface.layer = std::move(layer);
    surface.device = std::move(device);
    if (surface.device)
        surface.commandQueue = surface.device->newCommandQueue();
    surface.api = apiMetal;
}

void SetUpSystemColorBufferMTL(KovexDisplaySurfaceMTL& surface)
{
    surface.systemColorRB.reset();
    const unsigned long format = LayerPixelFormat(surface);
    if (surface.layer)
    {
        CAMetalLayer& layer = *surface.layer;
        layer.setPresentsWithTransaction(false);
        layer.setDrawsAsynchronously(true);
        layer.setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0, 0, 0, 1));
        layer.setDevice(surface.device);
        layer.setPixelFormat(format);
        // Lets drawable textures be read or sampled as well as rendered into.
        layer.setFramebufferOnly(false);
    }
    // Doubles as the "configured" mark that RecreateSurfaceMTL tests. Both possible formats are
    // nonzero (80 and 81), and it is stored even when there is no layer.
    surface.colorFormat = static_cast<std::uint32_t>(format);
}

void ReleaseSystemColorBufferMTL(KovexDisplaySurfaceMTL& surface)
{
    surface.systemColorRB.reset();
}

void SetUpTargetColorBufferMTL(KovexDisplaySurfaceMTL& surface)
{
    // Clearing first matters because the branches below may be skipped, and a leftover
    // targetColorRT would then wrongly select the off-screen path.
    ReleaseTargetColorBufferMTL(surface);
    const unsigned long format = LayerPixelFormat(surface);
    // A 1024x768 target on a 2048x1536 screen needs its own texture. With equal sizes and no
    // texture cache, targetColorRT stays null and the frame is drawn directly into the drawable.
    if (surface.targetW != surface.systemW || surface.targetH != surface.systemH || surface.useCVTextureCache)
    {
        if (surface.useCVTextureCache)
            surface.cvTextureCache = KovexCreateCVTextureCache();
        if (surface.cvTextureCache)
        {
            surface.cvTextureCacheTexture =
                KovexCreateCVTextureAndPixelBuffer(surface.cvTextureCache, static_cast<int>(surface.targetW),
                                                   static_cast<int>(surface.targetH), &surface.cvPixelBuffer);
            if (surface.cvTextureCacheTexture)
                surface.targetColorRT = GetMetalTextureFromCVTextureCache(surface.cvTextureCacheTexture);
        }
        // Without a cache, or without a texture from it, a device texture.
        if (!surface.targetColorRT)
        {
            MTLTextureDescriptor descriptor;
            descriptor.textureType = MTLTextureType2D;
            descriptor.width = surface.targetW;
            descriptor.height = surface.targetH;
            descriptor.pixelFormat = format;
            surface.targetColorRT = NewMetalTexture(surface, descriptor);
        }
        if (surface.targetColorRT)
            surface.targetColorRT->setLabel("targetColorRT");
    }
    // Independent of the branch above: a multisampled texture can be paired with targetColorRT or,
    // when that is null, with each frame's drawable texture.
    if (surface.msaaSamples > 1)
    {
        MTLTextureDescriptor descriptor;
        descriptor.textureType = MTLTextureType2DMultisample;
        descriptor.width = surface.targetW;
        descriptor.height = surface.targetH;
        descriptor.pixelFormat = format;
        descriptor.sampleCount = static_cast<std::size_t>(surface.msaaSamples);
        surface.targetAAColorRT = NewMetalTexture(surface, descriptor);
        if (surface.targetAAColorRT)
            surface.targetAAColorRT->setLabel("targetAAColorRT");
    }
}

void ReleaseTargetColorBufferMTL(KovexDisplaySurfaceMTL& surface)
{
    surface.targetColorRT.reset();
    surface.targetAAColorRT.reset();
    surface.cvTextureCacheTexture = nullptr;
    surface.cvPixelBuffer = nullptr;
    surface.cvTextureCache = nullptr;
}

void SetUpDepthBufferMTL(KovexDisplaySurfaceMTL& surface)
{
    ReleaseDepthBufferMTL(surface);
    surface.depthRB = NewDepthTexture(surface, MTLPixelFormatDepth32Float);
    surface.stencilRB = NewDepthTexture(surface, MTLPixelFormatStencil8);
}

void ReleaseDepthBufferMTL(KovexDisplaySurfaceMTL& surface)
{
    surface.depthRB.reset();
    surface.stencilRB.reset();
}

// Has to run after the textures change, since the engine surfaces would otherwise refer to the old
// ones. Each wrap call is given the existing surface and its result replaces the stored pointer.
void WrapSurfaceBuffersMTL(KovexDisplaySurfaceMTL& surface)
{
    const KovexSurfaceDescriptor target = MetalTargetDescriptor(surface);
    const KovexSurfaceDescriptor system = MetalSystemDescriptor(surface);
    if (surface.targetAAColorRT)
        surface.engineColorBuffer =
            KovexWrapMTLColorTexture(surface.engineColorBuffer, surface.targetAAColorRT, surface.targetColorRT, target);
    else if (surface.targetColorRT)
        surface.engineColorBuffer =
            KovexWrapMTLColorTexture(surface.engineColorBuffer, surface.targetColorRT, nullptr, target);
    else
        surface.engineColorBuffer = KovexCreateEmptyRenderSurfaceMTL(surface.engineColorBuffer, true, system);
    surface.engineDepthBuffer =
        KovexWrapMTLDepthTexture(surface.engineDepthBuffer, surface.depthRB, surface.stencilRB, target);
    // On the direct path the engine colour surface itself receives the drawable, so separate
    // system surfaces have no use and are destroyed.
    if (!surface.targetColorRT)
    {
        DestroyMetalSurface(surface.systemColorBuffer);
        DestroyMetalSurface(surface.systemDepthBuffer);
        return;
    }
    // Starts without a texture; BeginSurfaceFrameMTL wraps the drawable's texture into it each
    // frame.
    surface.systemColorBuffer = KovexCreateEmptyRenderSurfaceMTL(surface.systemColorBuffer, true, system);
    surface.systemDepthBuffer = KovexCreateEmptyRenderSurfaceMTL(surface.systemDepthBuffer, false, system);
}

void ReleaseSurfaceBuffersMTL(KovexDisplaySurfaceMTL& surface)
{
    DestroyMetalSurface(surface.engineColorBuffer);
    DestroyMetalSurface(surface.systemColorBuffer);
    DestroyMetalSurface(surface.engineDepthBuffer);
    DestroyMetalSurface(surface.systemDepthBuffer);
}

void BeginSurfaceFrameMTL(KovexDisplaySurfaceMTL& surface)
{
    surface.drawable = surface.layer ? surface.layer->nextDrawable() : nullptr;
    if (!surface.drawable)
        return;
    surface.systemColorRB = surface.drawable->texture();
    if (!surface.systemColorRB)
    {
        KovexDetachCamerasFromSurface(surface.engineColorBuffer, surface.engineDepthBuffer);
        return;
    }
    // The drawable's texture changes from frame to frame, so it is wrapped again here. With an
    // off-screen target it goes to the system surface and the engine surfaces stay as they were.
    if (surface.targetColorRT)
    {
        surface.systemColorBuffer = KovexWrapMTLColorTexture(surface.systemColorBuffer, surface.systemColorRB, nullptr,
                                                             MetalSystemDescriptor(surface));
    }
    else if (surface.targetAAColorRT)
    {
        // The multisampled texture remains the one drawn to, and the drawable's texture takes the
        // place targetColorRT has in WrapSurfaceBuffersMTL.
        surface.engineColorBuffer = KovexWrapMTLColorTexture(surface.engineColorBuffer, surface.targetAAColorRT,
                                                             surface.systemColorRB, MetalTargetDescriptor(surface));
    }
    else
    {
        surface.engineColorBuffer = KovexWrapMTLColorTexture(surface.engineColorBuffer, surface.systemColorRB, nullptr,
                                                             MetalTargetDescriptor(surface));
    }
}

// Call after PresentSurfaceMTL, which still needs the drawable. A layer has only a few drawables,
// so keeping one longer can make a later nextDrawable wait.
void EndSurfaceFrameMTL(KovexDisplaySurfaceMTL& surface)
{
    surface.systemColorRB.reset();
    surface.drawable.reset();
}

void PreparePresentMTL(KovexDisplaySurfaceMTL& surface)
{
    // The engine surfaces are bound first so the capture works on the rendered image, before it is
    // drawn into the system surface.
    if (surface.allowScreenshot && KovexIsScreenshotRequested())
    {
        KovexBindRenderTargets(surface.engineColorBuffer, surface.engineDepthBuffer);
        KovexCaptureScreenshot();
    }
    if (surface.targetColorRT)
    {
        // WrapSurfaceBuffersMTL sets up both system surfaces whenever targetColorRT exists, so it
        // must have run since the target was built.
        assert(surface.systemColorBuffer != nullptr && surface.systemDepthBuffer != nullptr &&
               "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // No drawable this frame: there is nothing to draw the target into.
        if (surface.systemColorRB)
            KovexPreparePresent(surface.engineColorBuffer, surface.systemColorBuffer, surface.systemDepthBuffer);
    }
    // Reached even in a frame without a drawable, so the delegate can't take the call as proof
    // that something will be shown.
    auto controller = KovexGetAppController();
    if (controller && controller->renderDelegate())
        controller->renderDelegate()->onFrameResolved();
}

void PresentSurfaceMTL(KovexDisplaySurfaceMTL& surface)
{
    if (!surface.drawable)
        return;
    // Must happen before this command buffer is committed; without a current buffer no present is
    // scheduled.
    if (auto buffer = KovexCurrentMetalCommandBuffer())
        buffer->presentDrawable(surface.drawable);
}

SurfaceRebuildSteps RecreateSurfaceMTL(KovexDisplaySurfaceMTL& surface, const RenderingSurfaceParams& params,
                                       std::uint32_t drawableW, std::uint32_t drawableH)
{
    // Read before the steps below, because SetUpSystemColorBufferMTL makes colorFormat nonzero. It
    // is false on the first call after InitRenderingMTL and true on later ones.
    const bool configured = surface.colorFormat != 0;
    const SurfaceRebuildSteps steps =
        StoreSurfaceParams(surface, params, drawableW, drawableH, configured, g_MetalSupportsMSAA);
    // Textures come first and wrapping last, since WrapSurfaceBuffersMTL picks its case from which
    // textures exist.
    if (steps.systemColor)
        SetUpSystemColorBufferMTL(surface);
    if (steps.target)
        SetUpTargetColorBufferMTL(surface);
    if (steps.depth)
        SetUpDepthBufferMTL(surface);
    // New depth textures alone are new textures too: the engine's depth
    // surface must not keep the old ones.
    if (steps.engineSurfaces || steps.depth)
        WrapSurfaceBuffersMTL(surface);
    return steps;
}

// Textures go before the engine surfaces that wrap them, then the drawable and the layer. The
// device and command queue stay in the record. With the layer gone, BeginSurfaceFrameMTL gets no
// drawable and returns early.
void ReleaseSurfaceMTL(KovexDisplaySurfaceMTL& surface)
{
    ReleaseSystemColorBufferMTL(surface);
    ReleaseTargetColorBufferMTL(surface);
    ReleaseDepthBufferMTL(surface);
    ReleaseSurfaceBuffersMTL(surface);
    surface.drawable.reset();
    surface.layer.reset();
}
