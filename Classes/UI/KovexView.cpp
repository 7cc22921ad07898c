/*
 * Gives the engine's view its drawing layer, tells the engine the surface size, rebuilds the main
 * display surface when it no longer fits, and passes touches on. InitializeForAPI must choose the
 * graphics API before a view is constructed, since the constructor asks for the layer. A layout
 * pass with a new size only sets recreateView_; the rebuild comes later, from didRotate or
 * recreateGLESSurfaceIfNeeded, through recreateGLESSurface, which clears the flag.
 */
#include "Classes/UI/KovexView.h"

#include "Classes/DisplayManager.h"
#include "Classes/KovexAppController.h"
#include "Classes/KovexDisplaySurfaceMTL.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/OrientationSupport.h"
#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "Runtime/Platform/iOS/ShellGLESDevice.h"
#include "Runtime/Platform/iOS/ShellSettings.h"
#include "Runtime/Platform/iOS/TouchInputEntryPoints.h"
#include "platform/quartz/CAEAGLLayer.h"
#include "platform/quartz/CAMetalLayer.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIScreen.h"

namespace
{

std::shared_ptr<CALayer> MakeEAGLLayer()
{
    return CAEAGLLayer::layer();
}

std::shared_ptr<CALayer> MakeMetalLayer()
{
    return CAMetalLayer::layer();
}

// Null until InitializeForAPI picks a maker, and again after an API value it does not handle; a
// view constructed then is given a null layer.
KovexRenderingView::LayerClass g_LayerClass = nullptr;

// The touches argument holds those that changed, while allTouches() also has the fingers that did
// not. Without an event the changed ones serve as both.
const UITouchSet& AllTouchesOf(const UITouchSet& touches, const UIEvent* event)
{
    return event ? event->allTouches() : touches;
}

} // namespace

void KovexRenderingView::InitializeForAPI(int api)
{
    switch (api)
    {
    case apiOpenGLES2:
    case apiOpenGLES3:
        g_LayerClass = &MakeEAGLLayer;
        break;
    case apiMetal:
        g_LayerClass = &MakeMetalLayer;
        break;
    default:
        g_LayerClass = nullptr;
        break;
    }
}

std::shared_ptr<CALayer> KovexRenderingView::layerClass()
{
    return g_LayerClass ? g_LayerClass() : nullptr;
}

KovexRenderingView::KovexRenderingView(CGRect frame) : UIView(frame, layerClass()) {}

std::shared_ptr<KovexView> KovexView::initFromMainScreen()
{
    const auto screen = UIScreen::mainScreen();
    return std::make_shared<KovexView>(screen->bounds(), KovexScreenScale(*screen));
}

KovexView::KovexView(CGRect frame, float scale) : KovexRenderingView(frame)
{
    setMultipleTouchEnabled(true);
    setExclusiveTouch(true);
    // Set before onUpdateSurfaceSize, which multiplies by it to get pixels.
    setContentScaleFactor(scale);
    // With the direct interaction trait, VoiceOver lets touches through to the view instead of
    // taking them as its own gestures.
    setIsAccessibilityElement(true);
    setAccessibilityTraits(UIAccessibilityTraitAllowsDirectInteraction);
    onUpdateSurfaceSize(frame.size);
    // The engine reads back from the drawable (screenshots).
    if (auto metal = std::dynamic_pointer_cast<CAMetalLayer>(layer()))
        metal->setFramebufferOnly(false);
}

void KovexView::onUpdateSurfaceSize(CGSize size)
{
    surfaceSize_ = size;
    const CGFloat scale = contentScaleFactor();
    // Whole pixels, cut down and not rounded: 100.3 points at scale 2 is 200.6 and becomes 200.
    const auto width = static_cast<unsigned>(size.width * scale);
    const auto height = static_cast<unsigned>(size.height * scale);
    // The engine's answer replaces the value that willRotateToOrientationFromOrientation worked
    // out.
    curOrientation_ =
        KovexUpdateSurfaceSize(static_cast<int32_t>(width), static_cast<int32_t>(height), contentOrientation());
    if (auto metal = std::dynamic_pointer_cast<CAMetalLayer>(layer()))
        metal->setDrawableSize({size.width * scale, size.height * scale});
}

void KovexView::layoutSubviews()
{
    const CGSize size = bounds().size;
    // Compared before onUpdateSurfaceSize stores the new size; after it the two would be equal and
    // no change would be seen.
    if (surfaceSize_.width != size.width || surfaceSize_.height != size.height)
        recreateView_ = true;
    onUpdateSurfaceSize(size);
    // A copy: a follower may change the subviews.
    const auto children = subviews();
    for (const auto& child : children)
        if (auto follower = std::dynamic_pointer_cast<KovexViewLayoutFollower>(child))
            follower->onKovexUpdateViewLayout();
    KovexRenderingView::layoutSubviews();
}

void KovexView::willRotateToOrientationFromOrientation(int to, int from)
{
    // Values above 4 count as 1. A from of 0 gives no start to turn from, so the target is taken
    // as it is; otherwise the turn is applied to curOrientation_, which may differ from from.
    const int clampedTo = to > 4 ? 1 : to;
    const int clampedFrom = from > 4 ? 1 : from;
    if (from != 0)
        curOrientation_ =
            OrientationAfterTransform(curOrientation_, TransformBetweenOrientations(clampedFrom, clampedTo));
    else
        curOrientation_ = clampedTo;
}

void KovexView::didRotate()
{
    // A half turn keeps the width and height, so it does not by itself cause a rebuild.
    if (!recreateView_)
        return;
    recreateGLESSurface();
    auto controller = KovexGetAppController();
    // The frame drawn inside recreateGLESSurface is not presented; this second one puts the new
    // surface on screen.
    if (controller && controller->engineUIReady() && !KovexIsPaused())
        KovexRenderFrame();
}

namespace
{

// Read afresh from the engine at each call, so a changed resolution or sample count shows up as a
// mismatch in surfaceMatches.
RenderingSurfaceParams WantedSurfaceParams()
{
    RenderingSurfaceParams params;
    int32_t width = 0, height = 0;
    KovexRequestedRenderingSize(&width, &height);
    params.msaaSampleCount = KovexAntiAliasingSamples(0);
    params.renderW = width;
    params.renderH = height;
    params.srgb = KovexIsLinearColorSpace() ? 1 : 0;
    params.disableDepthAndStencil = KovexDisableDepthAndStencilBuffers() ? 1 : 0;
    params.useCVTextureCache = 0;
    return params;
}

} // namespace

bool KovexView::surfaceMatches(const KovexDisplaySurfaceBase& surface, const RenderingSurfaceParams& wanted)
{
    // One multisampling flag per API: Metal's is set when graphics come up
    // on Metal, the GLES one from the GL extensions.
    const bool supportsMSAA =
        surface.api == apiMetal ? MetalSurfacesSupportMSAA() : GetGLESSurfaceCapabilities().supportsMSAA;
    // Sample counts are compared only where multisampling is supported. Otherwise a wish for 4
    // against a surface with 1 would never match, and each check would rebuild the surface.
    return surface.targetW == static_cast<std::uint32_t>(wanted.renderW) &&
           surface.targetH == static_cast<std::uint32_t>(wanted.renderH) &&
           surface.disableDepthAndStencil == wanted.disableDepthAndStencil &&
           (!supportsMSAA || surface.msaaSamples == wanted.msaaSampleCount) && surface.srgb == wanted.srgb;
}

void KovexView::recreateGLESSurfaceIfNeeded()
{
    const RenderingSurfaceParams wanted = WantedSurfaceParams();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    const KovexDisplaySurfaceBase* surface = main ? main->surface() : nullptr;
    // A missing main display or surface also leads to the rebuild call.
    if (!recreateView_ && surface != nullptr && surfaceMatches(*surface, wanted))
        return;
    recreateGLESSurface();
}

void KovexView::recreateGLESSurface()
{
    auto controller = KovexGetAppController();
    if (controller && controller->renderingInited())
    {
        RenderingSurfaceParams params = WantedSurfaceParams();
        // Held for the whole rebuild, so the same delegate gets both calls. It receives the
        // parameters by address and can change them before the surface is made.
        const std::shared_ptr<RenderPluginDelegate> delegate = controller->renderDelegate();
        if (delegate)
            delegate->onBeforeMainDisplaySurfaceRecreate(&params);
        if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        {
            main->recreateSurface(params);
            // The engine gets the new surface's buffers before the frame below is drawn into them.
            if (const KovexDisplaySurfaceBase* surface = main->surface())
                KovexMainSurfaceRecreated(surface->engineColorBuffer, surface->engineDepthBuffer);
        }
        if (delegate)
            delegate->onAfterMainDisplaySurfaceRecreate();
        if (controller->engineUIReady())
        {
            // Renders into the new surface without showing the frame.
            controller->setSkipPresentOnce(true);
            if (!KovexIsPaused())
                KovexRenderFrame();
            KovexWaitForRenderThread(); // its present reads the flag
            controller->setSkipPresentOnce(false);
        }
    }
    // Cleared even when rendering is not up and nothing was rebuilt; the next size change sets it
    // again.
    recreateView_ = false;
}

void KovexView::touchesBegan(const UITouchSet& touches, UIEvent* event)
{
    // Here and in the other three handlers, the copy keeps the set unchanged for the whole call,
    // even if the caller's set is altered meanwhile.
    const UITouchSet retained = touches;
    KovexSendTouchesBegin(retained, AllTouchesOf(retained, event));
}

void KovexView::touchesMoved(const UITouchSet& touches, UIEvent* event)
{
    const UITouchSet retained = touches;
    KovexSendTouchesMoved(retained, AllTouchesOf(retained, event));
}

void KovexView::touchesEnded(const UITouchSet& touches, UIEvent* event)
{
    const UITouchSet retained = touches;
    KovexSendTouchesEnded(retained, AllTouchesOf(retained, event));
}

void KovexView::touchesCancelled(const UITouchSet& touches, UIEvent* event)
{
    const UITouchSet retained = touches;
    KovexSendTouchesCancelled(retained, AllTouchesOf(retained, event));
}
