/*
 * Keeps a connection for each registered screen and runs its rendering surface through frame
 * start, frame end and present. A connection first needs a view, then initRendering makes a
 * surface record for the selected API, and recreateSurface gives that record its buffers, so a
 * record without buffers is a normal state in between. The manager walks the connections that have
 * a record, in the order they were registered. Buffer rebuilds and list changes from screen
 * notifications hold ScopedShellGLESDevice, which keeps the render thread's present away. The free
 * functions at the end answer the engine's queries and build a missing surface on the way.
 */
#include "Classes/DisplayManager.h"

#include "Classes/KovexAppController.h"
#include "Classes/UI/KovexView.h"
#include "Runtime/Platform/iOS/DisplayRecords.h"
#include "Runtime/Platform/iOS/RenderSurfacesIPhone.h"
#include "Runtime/Platform/iOS/ShellGLESDevice.h"
#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "Runtime/Platform/iOS/ShellSettings.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/gles/EAGLContext.h"
#include "platform/quartz/CAEAGLLayer.h"
#include "platform/quartz/CAMetalLayer.h"
#include "Runtime/Platform/iOS/RenderSurfacesMetal.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <cassert>
#include <cmath>

namespace
{

// Reset empties this slot and the next Instance call fills it with a new manager, so references to
// the manager or its connections must not be kept across a Reset.
std::unique_ptr<DisplayManager>& ManagerSlot()
{
    static std::unique_ptr<DisplayManager> manager;
    return manager;
}

// The object is untyped, so the cast holds just for notifications whose object is a screen. A
// missing object gives null.
const UIScreen* ScreenOf(const NSNotification& notification)
{
    return static_cast<const UIScreen*>(notification.object.get());
}

} // namespace

DisplayConnection::DisplayConnection(std::shared_ptr<UIScreen> screen) : screen_(std::move(screen))
{
    // The mode is set before its size is read, so screenSize_ starts as the preferred mode's size.
    // Once a view exists, the view's size in pixels replaces it.
    screen_->setCurrentMode(screen_->preferredMode());
    screen_->setOverscanCompensation(2);
    screenSize_ = screen_->currentMode().size;
}

DisplayConnection::~DisplayConnection()
{
    if (surface_)
    {
        // The buffers are GL objects of the surface's context, so they are released while that
        // context still lives, and the context and layer follow.
        ScopedShellGLESDevice device;
        ReleaseSurfaceGLES(*surface_);
        surface_->context.reset();
        surface_->layer.reset();
        surface_.reset();
    }
    if (surfaceMTL_)
    {
        // The frames' command queue came from the main display's surface, so it is withdrawn
        // before that surface goes. The test uses the screen because screenDidDisconnect has
        // already cleared mainDisplay_ when the connection is destroyed.
        if (screen_ == UIScreen::mainScreen())
            KovexSetMetalCommandQueue(nullptr);
        ReleaseSurfaceMTL(*surfaceMTL_);
        surfaceMTL_.reset();
    }
    view_.reset();
    window_.reset();
}

KovexDisplaySurfaceBase* DisplayConnection::surface() const
{
    // At most one of the two records exists, since initRendering stops as soon as either is there.
    // Null means that rendering was not set up.
    if (surfaceMTL_)
        return surfaceMTL_.get();
    return surface_.get();
}

void DisplayConnection::beginFrame()
{
    if (surfaceMTL_)
        BeginSurfaceFrameMTL(*surfaceMTL_);
    if (surface_)
        BeginSurfaceFrameGLES(*surface_);
}

void DisplayConnection::endFrame()
{
    if (surfaceMTL_)
        EndSurfaceFrameMTL(*surfaceMTL_);
    if (surface_)
        EndSurfaceFrameGLES(*surface_);
}

KovexDisplaySurfaceGLES* DisplayConnection::surfaceGLES() const
{
    assert((!surface_ || surface_->api != apiMetal) && "_surface->api != apiMetal");
    return surface_.get();
}

void DisplayConnection::createWithWindowAndView(std::shared_ptr<UIWindow> window, std::shared_ptr<UIView> view)
{
    window_ = std::move(window);
    view_ = std::move(view);
    const CGRect bounds = view_->layer()->bounds();
    const CGFloat scale = view_->contentScaleFactor();
    // Points become whole pixels: a width of 414 at scale 2.608 gives 1079.712, stored as 1080.
    screenSize_ = {std::round(scale * bounds.size.width), std::round(scale * bounds.size.height)};
}

void DisplayConnection::createView(bool useForRendering, bool showRightAway)
{
    if (view_)
        return;
    const CGRect frame = screen_->bounds();
    auto window = std::make_shared<UIWindow>(frame);
    window->setScreen(screen_);
    std::shared_ptr<UIView> view =
        useForRendering ? std::make_shared<KovexRenderingView>(frame) : std::make_shared<UIView>(frame);
    // The scale must be set before createWithWindowAndView, which reads it back from the view to
    // work out the size in pixels.
    view->setContentScaleFactor(KovexScreenScale(*screen_));
    createWithWindowAndView(window, view);
    if (showRightAway)
    {
        window_->addSubview(view_);
        window_->makeKeyAndVisible();
    }
}

void DisplayConnection::shouldShowWindow(bool show)
{
    if (!window_)
        return;
    window_->setHidden(!show);
    // Hiding also takes the window off its screen, so showing it has to put the screen back.
    window_->setScreen(show ? screen_ : nullptr);
}

void DisplayConnection::initRendering()
{
    // A second call does nothing, which lets recreateSurface call this each time. The failures
    // below return before a record is made, so surface() stays null and a later call can try
    // again.
    if (surface() || !view_)
        return;
    const int api = KovexSelectedRenderingAPI();
    if (api == apiMetal)
    {
        // The cast fails when the view has another kind of layer, and the connection then stays
        // without a surface.
        auto metalLayer = std::dynamic_pointer_cast<CAMetalLayer>(view_->layer());
        std::shared_ptr<MTLDevice> device = KovexGetMetalDevice();
        if (!metalLayer || !device)
            return;
        surfaceMTL_ = std::make_unique<KovexDisplaySurfaceMTL>();
        InitRenderingMTL(*surfaceMTL_, std::move(metalLayer), std::move(device));
        // Frames take their command buffers from one queue, so an external display's surface must
        // not replace the main display's.
        if (screen_ == UIScreen::mainScreen())
            KovexSetMetalCommandQueue(surfaceMTL_->commandQueue);
        return;
    }
    // Only an EAGL layer can take a GLES surface; with no API there is none.
    auto layer = std::dynamic_pointer_cast<CAEAGLLayer>(view_->layer());
    if (!layer || (api != apiOpenGLES2 && api != apiOpenGLES3))
        return;
    auto context = MakeSharedEAGLContext(KovexGetMasterEAGLContext(), api);
    if (!context)
        return;
    surface_ = std::make_unique<KovexDisplaySurfaceGLES>();
    surface_->layer = std::move(layer);
    surface_->context = std::move(context);
    surface_->api = api;
}

void DisplayConnection::recreateSurface(RenderingSurfaceParams params)
{
    // The render thread waits (its present reads the records) while the
    // buffers are rebuilt in the device's context.
    ScopedShellGLESDevice device;
    // Makes the record on first use. If there is still none, because of a missing view, layer,
    // device or context, the call ends with nothing changed.
    initRendering();
    if (!surface())
        return;
    const CGRect bounds = view_->layer()->bounds();
    const CGFloat scale = KovexScreenScale(*screen_);
    // The size is taken afresh from the layer, so a view that was resized gets matching buffers.
    // Bounds of 1024 by 768 at scale 2 give 2048 by 1536 pixels.
    screenSize_ = {bounds.size.width * scale, bounds.size.height * scale};
    if (surfaceMTL_)
    {
        RecreateSurfaceMTL(*surfaceMTL_, params, static_cast<std::uint32_t>(screenSize_.width),
                           static_cast<std::uint32_t>(screenSize_.height));
        return;
    }
    RecreateSurfaceGLES(*surface_, params, static_cast<std::uint32_t>(screenSize_.width),
                        static_cast<std::uint32_t>(screenSize_.height));
    // The surface code has worked on the context directly, so the device state is reset
    // afterwards, just as after a GLES present. The Metal path has returned by now.
    KovexResetGLESDeviceState();
}

void DisplayConnection::present()
{
    if (surfaceMTL_)
    {
        PreparePresentMTL(*surfaceMTL_);
        PresentSurfaceMTL(*surfaceMTL_);
    }
    else if (surface_)
    {
        PreparePresentGLES(*surface_);
        PresentSurfaceGLES(*surface_);
        KovexResetGLESDeviceState();
    }
    else
    {
        return;
    }
    // A requested size waits until the frame was shown, so the buffers are not replaced while the
    // frame is still being drawn into them.
    if (!needRecreateSurface_)
        return;
    // This reference stays valid through recreateSurface, because initRendering keeps an existing
    // record. Before the rebuild it supplies the settings to carry over; after it, targetW and
    // targetH are read from the rebuilt surface and replace the request.
    const KovexDisplaySurfaceBase& shown = *surface();
    RenderingSurfaceParams params;
    params.msaaSampleCount = shown.msaaSamples;
    params.renderW = static_cast<std::int32_t>(requestedRenderingSize_.width);
    params.renderH = static_cast<std::int32_t>(requestedRenderingSize_.height);
    params.srgb = shown.srgb;
    params.disableDepthAndStencil = shown.disableDepthAndStencil;
    params.useCVTextureCache = bool(shown.cvTextureCache);
    recreateSurface(params);
    needRecreateSurface_ = false;
    requestedRenderingSize_ = {static_cast<CGFloat>(shown.targetW), static_cast<CGFloat>(shown.targetH)};
}

void DisplayConnection::requestRenderingResolution(CGSize size)
{
    // Requests of 1280 by 720 and then 640 by 360 before one present cause a single rebuild, at
    // 640 by 360. Without a surface the request stays pending, since present returns before it
    // looks at the flag.
    requestedRenderingSize_ = size;
    needRecreateSurface_ = true;
}

void DisplayManager::Initialize()
{
    if (!ManagerSlot())
        ManagerSlot() = std::make_unique<DisplayManager>();
}

DisplayManager& DisplayManager::Instance()
{
    Initialize();
    return *ManagerSlot();
}

void DisplayManager::Reset()
{
    ManagerSlot().reset();
}

DisplayManager::DisplayManager() : center_(NSNotificationCenter::defaultCenter())
{
    auto& center = center_;
    center->addObserver(
        this, [this](const NSNotification& notification) { screenDidConnect(notification); },
        UIScreenDidConnectNotification, nullptr);
    center->addObserver(
        this, [this](const NSNotification& notification) { screenDidDisconnect(notification); },
        UIScreenDidDisconnectNotification, nullptr);
    // Screens already connected send no notification now, so they are registered by hand. The main
    // display can be looked up only after this loop.
    for (const auto& screen : UIScreen::screens())
        registerScreen(screen);
    mainDisplay_ = display(UIScreen::mainScreen().get());
    // The query functions go through Instance(), so they must not run before this constructor has
    // returned and the slot is filled.
    SetShellDisplayQueries(
        {&KovexDisplayCount, &KovexDisplayAvailable, &KovexDisplayRenderingResolution, &KovexDisplaySystemResolution});
}

DisplayManager::~DisplayManager()
{
    // The queries are withdrawn first. During a Reset the slot is already empty, so a query
    // arriving later would make a new manager through Instance().
    SetShellDisplayQueries({});
    center_->removeObserver(this);
}

void DisplayManager::registerScreen(const std::shared_ptr<UIScreen>& screen)
{
    auto connection = std::make_unique<DisplayConnection>(screen);
    // A screen registered twice keeps its place in the list and gets a new connection.
    // mainDisplay_ is moved over before the assignment, which destroys the old connection it
    // pointed to.
    for (auto& entry : connections_)
        if (entry.first == screen)
        {
            if (mainDisplay_ == entry.second.get())
                mainDisplay_ = connection.get();
            entry.second = std::move(connection);
            return;
        }
    connections_.emplace_back(screen, std::move(connection));
}

bool DisplayManager::displayAvailable(const UIScreen* screen) const
{
    return display(screen) != nullptr;
}

DisplayConnection* DisplayManager::display(const UIScreen* screen) const
{
    for (const auto& entry : connections_)
        if (entry.first.get() == screen)
            return entry.second.get();
    return nullptr;
}

void DisplayManager::enumerateDisplaysWithBlock(const std::function<void(DisplayConnection&)>& block) const
{
    // The block runs while the list is being walked, so it must not register or remove a screen:
    // that would invalidate the iteration.
    for (const auto& entry : connections_)
        if (entry.second->surface() != nullptr)
            block(*entry.second);
}

void DisplayManager::startFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& display) { display.beginFrame(); });
}

void DisplayManager::endFrameRendering()
{
    enumerateDisplaysWithBlock([](DisplayConnection& display) { display.endFrame(); });
}

void DisplayManager::present()
{
    enumerateDisplaysWithBlock([](DisplayConnection& display) { display.present(); });
}

void DisplayManager::screenDidConnect(const NSNotification& notification)
{
    // The pointer shares ownership with the notification's object, so the list entry can keep the
    // screen alive after the notification is gone.
    auto screen = std::static_pointer_cast<UIScreen>(std::const_pointer_cast<void>(notification.object));
    {
        ScopedShellGLESDevice device; // the render thread's present walks the list
        if (screen)
            registerScreen(screen);
    }
    // Runs after the block above has ended, so the device is already given back when the engine is
    // told. The disconnect path does the same by leaving its loop first.
    updateDisplayListInKovex();
}

void DisplayManager::screenDidDisconnect(const NSNotification& notification)
{
    const UIScreen* screen = ScreenOf(notification);
    for (auto entry = connections_.begin(); entry != connections_.end(); ++entry)
    {
        if (entry->first.get() != screen)
            continue;
        // The cameras let go of the colour and depth buffers while these still exist; the erase
        // below destroys the surface that owns them.
        if (const KovexDisplaySurfaceBase* surface = entry->second->surface())
            KovexDetachCamerasFromSurface(surface->engineColorBuffer, surface->engineDepthBuffer);
        ScopedShellGLESDevice device; // the render thread's present walks the list
        if (mainDisplay_ == entry->second.get())
            mainDisplay_ = nullptr;
        // The application holds every shown window: the screen's own would
        // stay with its view and layers after the connection goes.
        entry->second->shouldShowWindow(false);
        // Destroys the connection and its surface while the device is still held. The erase
        // invalidates the iterator, so the loop has to end right here.
        connections_.erase(entry);
        break;
    }
    updateDisplayListInKovex();
}

void DisplayManager::updateDisplayListInKovex()
{
    KovexUpdateDisplayList();
}

int KovexDisplayCount()
{
    return static_cast<int>(DisplayManager::Instance().displayCount());
}

bool KovexDisplayAvailable(const UIScreen* screen)
{
    return DisplayManager::Instance().displayAvailable(screen);
}

void KovexEnsureDisplaySurface(DisplayConnection& connection)
{
    // The view is shown at once, so merely asking for an external screen's resolution brings up a
    // window there.
    if (!connection.view())
        connection.createView(true);
    // initRendering makes a record without buffers, so its mere existence is not enough: the
    // framebuffer name tells whether the surface was built.
    const KovexDisplaySurfaceGLES* surface = connection.surfaceGLES();
    if (surface && surface->systemFB != 0)
        return;
    // A Metal record has its layer from the start; its buffers exist once it
    // was sized, which the colour format shows.
    const KovexDisplaySurfaceMTL* metal = connection.surfaceMTL();
    if (metal && metal->colorFormat != 0)
        return;
    RenderingSurfaceParams params;
    params.renderW = -1;
    params.renderH = -1;
    params.disableDepthAndStencil = KovexDisableDepthAndStencilBuffers();
    connection.recreateSurface(params);
    // The new surface's context was current while it was built; the render
    // thread's device keeps the main display's context to itself.
    if (!KovexRendersOnRenderThread())
        KovexSetCurrentEAGLContext(KovexGetMainDisplayEAGLContext());
    // Only the OpenGL ES frame is begun again (its framebuffer bound anew).
    // A Metal frame begun again would take a new drawable in the middle of
    // the frame and drop what was already drawn into the current one.
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        if (KovexDisplaySurfaceGLES* mainSurface = main->surfaceGLES())
            BeginSurfaceFrameGLES(*mainSurface);
}

void KovexDisplaySystemResolution(const UIScreen* screen, int* width, int* height)
{
    // More than a plain query, since it may first create the window, view and surface. An unknown
    // screen, or one whose surface cannot be made, gives 0 by 0, and either out pointer may be
    // null.
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    const KovexDisplaySurfaceBase* surface = nullptr;
    if (connection)
    {
        KovexEnsureDisplaySurface(*connection);
        surface = connection->surface();
    }
    if (width)
        *width = surface ? static_cast<int>(surface->systemW) : 0;
    if (height)
        *height = surface ? static_cast<int>(surface->systemH) : 0;
}

void KovexDisplayRenderingResolution(const UIScreen* screen, int* width, int* height)
{
    DisplayConnection* connection = DisplayManager::Instance().display(screen);
    const KovexDisplaySurfaceBase* surface = nullptr;
    if (connection)
    {
        // The surface is built first here as well. The answer is the size rendered into, which can
        // differ from the system size after requestRenderingResolution.
        KovexEnsureDisplaySurface(*connection);
        surface = connection->surface();
    }
    if (width)
        *width = surface ? static_cast<int>(surface->targetW) : 0;
    if (height)
        *height = surface ? static_cast<int>(surface->targetH) : 0;
}

std::shared_ptr<EAGLContext> KovexGetMainDisplayEAGLContext()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    // Null with Metal selected and until the main display has its GLES record, so callers must
    // expect to get no context.
    KovexDisplaySurfaceGLES* surface = main ? main->surfaceGLES() : nullptr;
    return surface ? surface->context : nullptr;
}

void KovexStartDisplayFrameRendering()
{
    DisplayManager::Instance().startFrameRendering();
}

float KovexScreenScale(const UIScreen& screen)
{
    const double scale = screen.nativeScale();
    // A NaN scale would spread into each size computed from it, and converting NaN to an integer
    // has no defined result.
    return std::isnan(scale) ? 1.0f : static_cast<float>(scale);
}

std::shared_ptr<EAGLContext> KovexGetMasterEAGLContext()
{
    return KovexGetMainEAGLContext();
}

void KovexInitMainDisplayRendering()
{
    // The main display needs its view by now, since initRendering does nothing without one.
    if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
        main->initRendering();
}
