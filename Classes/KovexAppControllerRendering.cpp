// The controller's rendering side: the API chosen at launch, the display
// link that drives every engine frame from the main run loop, and the order
// of work inside one frame.
#include "Classes/KovexAppController.h"
#include "Classes/CameraFrameTextures.h"
#include "Classes/DisplayManager.h"
#include "Classes/GLESContextHooks.h"
#include "Classes/KovexDisplaySurfaceMTL.h"
#include "Classes/KovexStartup.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/UI/KovexView.h"

#include "Runtime/Platform/iOS/DeviceQueries.h"
#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"
#include "Runtime/Platform/iOS/ShellGLESDevice.h"
#include "Runtime/Platform/iOS/ShellInputInterface.h"
#include "Runtime/Platform/iOS/ShellSettings.h"
#include "platform/dispatch/NSRunLoop.h"
#include "platform/gles/EAGLContext.h"
#include "platform/quartz/CADisplayLink.h"
#include "platform/metal/Metal.h"
#include "Runtime/Platform/iOS/RenderSurfacesMetal.h"

#include <cassert>
#include <memory>

namespace
{

struct RenderingState
{
    int selectedAPI = 0;
    std::shared_ptr<EAGLContext> context;
    std::shared_ptr<MTLDevice> metalDevice;
};

RenderingState& Rendering()
{
    static RenderingState state;
    return state;
}

} // namespace

int KovexDisplayLinkFrameIntervalFor(int framesPerSecond)
{
    const int rate = KovexDisplayLinkFrameRateFor(framesPerSecond);
    return static_cast<int>(60.0f / static_cast<float>(rate));
}

void KovexAppController::selectRenderingAPI()
{
    int apis[3] = {};
    const int count = KovexSelectRenderingAPIs(3, apis);
    KovexChooseRenderingAPI(apis, count);
    KovexSetGfxInitedCallback(&KovexNotifyGfxInited);
}

int KovexChooseRenderingAPI(const int* apis, int count)
{
    RenderingState& state = Rendering();
    state = RenderingState();
    for (int i = 0; i < count && state.selectedAPI == 0; ++i)
    {
        switch (apis[i])
        {
        case apiOpenGLES2:
            state.context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES2);
            if (state.context)
                state.selectedAPI = apiOpenGLES2;
            break;
        case apiOpenGLES3:
            if (!iosVersionAtLeast70)
                break;
            state.context = EAGLContext::initWithAPI(kEAGLRenderingAPIOpenGLES3);
            if (state.context)
                state.selectedAPI = apiOpenGLES3;
            break;
        case apiMetal:
            if (!iosVersionAtLeast80)
                break;
            state.metalDevice = MTLCreateSystemDefaultDevice();
            if (state.metalDevice)
            {
                state.selectedAPI = apiMetal;
                state.context.reset();
            }
            break;
        default:
            break;
        }
    }
    if (state.selectedAPI == apiOpenGLES2 || state.selectedAPI == apiOpenGLES3)
    {
        InstallGLESContextHooks();
        InstallCameraFrameTextures();
    }
    else
    {
        RemoveGLESContextHooks();
        RemoveCameraFrameTextures();
    }
    return state.selectedAPI;
}

int KovexAppController::renderingAPI() const
{
    return Rendering().selectedAPI;
}

void KovexAppController::createDisplayLink()
{
    const int interval = KovexDisplayLinkFrameIntervalFor(KovexDisplayLinkFrameRate());
    assert(interval >= 1 && "animationFrameInterval >= 1");
    std::weak_ptr<KovexAppController> weak = weak_from_this();
    displayLink_ = CADisplayLink::displayLinkWithTarget(
        [weak](CADisplayLink&)
        {
            if (auto controller = weak.lock())
                controller->repaintDisplayLink();
        });
    displayLink_->setFrameInterval(interval);
    displayLink_->addToRunLoopForMode(NSRunLoop::currentRunLoop(), NSRunLoopCommonModes);
    processEventsAfterFrame_ = interval == 1 && KovexDeviceCPUCountQuery() > 1;
}

// The link stays paused while the tick runs, so a long frame drops the
// refreshes it overlaps instead of queueing them.
void KovexAppController::repaintDisplayLink()
{
    std::shared_ptr<CADisplayLink> link = displayLink_;
    if (link)
        link->setPaused(true);
    if (!appInactive_)
        repaint();
    if (link)
        link->setPaused(false);
}

void KovexAppController::repaint()
{
    checkOrientationRequest();
    if (kovexView_)
        kovexView_->recreateGLESSurfaceIfNeeded();
    KovexDeliverUIEvents();
    if (!KovexIsPaused())
        KovexRenderFrame();
}

void KovexAppController::callbackGfxInited()
{
    const int api = renderingAPI();
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
        InitRenderingGLES(api);
    if (api == apiMetal)
        InitMetalRenderingFlags();
    renderingInited_ = true;
    // No render delegate is attached here: the AR kit of this system
    // (platform/ar) tracks without drawing, so it has neither a render
    // delegate nor a render-event function to register as a rendering
    // plugin. A delegate given through setRenderDelegate hears the calls.
    if (renderDelegate_)
        renderDelegate_->mainDisplayInited(mainDisplay_ ? mainDisplay_->surface() : nullptr);
    if (kovexView_)
        kovexView_->recreateGLESSurface();
    if (mainDisplay_ && mainDisplay_->surface())
        mainDisplay_->surface()->allowScreenshot = 1;
}

void KovexAppController::callbackPresent()
{
    if (skipPresentOnce_ || appInactive_)
        return;
    DisplayManager::Instance().present();
}

void KovexAppController::callbackFramerateChange(int targetFramesPerSecond)
{
    int interval = targetFramesPerSecond > 0 ? 60 / targetFramesPerSecond : 1;
    if (interval < 1)
        interval = 1;
    if (displayLink_)
        displayLink_->setFrameInterval(interval);
}

int KovexSelectedRenderingAPI()
{
    return Rendering().selectedAPI;
}

std::shared_ptr<EAGLContext> KovexGetMainEAGLContext()
{
    return Rendering().context;
}

std::shared_ptr<MTLDevice> KovexGetMetalDevice()
{
    return Rendering().metalDevice;
}

void KovexNotifyGfxInited()
{
    if (auto controller = KovexGetAppController())
        controller->callbackGfxInited();
}

void KovexCallbackPresent()
{
    if (auto controller = KovexGetAppController())
        controller->callbackPresent();
}

void KovexRenderFrame()
{
    KovexUpdateInput();
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    KovexDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
    // The frame renders with the main display's context; the caller's comes
    // back after. A render-thread device renders with it on its own thread.
    ScopedEAGLContextSwitch scope(surface && !KovexRendersOnRenderThread() ? surface->context
                                                                           : KovexGetCurrentEAGLContext());
    if (surface)
        KovexStartFrameRendering(surface->engineColorBuffer, surface->engineDepthBuffer);
    DisplayManager::Instance().startFrameRendering();
    KovexPlayerLoop();
    DisplayManager::Instance().endFrameRendering();
    if (Rendering().selectedAPI == apiMetal)
        KovexCommitMetalCommandBuffer();
    // The run loop is not asked for one pending input source here, as the
    // device's own would be when processEventsAfterFrame() holds: the
    // simulated device hands touches to the views as they happen (see
    // platform/simulator/DeviceInput.h), so none waits for a frame to end.
}

void KovexResetRenderingState()
{
    Rendering() = RenderingState();
    RemoveGLESContextHooks();
    RemoveCameraFrameTextures();
    DisplayManager::Reset();
}
