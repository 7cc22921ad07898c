// The engine's application controller. The application's delegate makes it
// at launch, keeps it (KovexControllerOwner) and forwards every lifecycle
// callback to it; it turns them into the engine's start-up, pause, focus
// and shut-down calls. The engine starts without graphics at launch;
// graphics, the first level and the frames start on the application's
// first startKovex.
#pragma once

#include "Runtime/Platform/iOS/ShellEngineInterface.h"
#include "platform/foundation/Value.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

class CADisplayLink;
class DisplayConnection;
class EAGLContext;
class KovexView;
class MTLDevice;
class RenderPluginDelegate;
class UIApplication;
class UIView;
class UIViewController;
class UIWindow;

inline constexpr const char* kKovexDidReceiveLocalNotification = "kKovexDidReceiveLocalNotification";
inline constexpr const char* kKovexDidReceiveRemoteNotification = "kKovexDidReceiveRemoteNotification";
inline constexpr const char* kKovexDidRegisterForRemoteNotificationsWithDeviceToken =
    "kKovexDidRegisterForRemoteNotificationsWithDeviceToken";
inline constexpr const char* kKovexDidFailToRegisterForRemoteNotificationsWithError =
    "kKovexDidFailToRegisterForRemoteNotificationsWithError";
inline constexpr const char* kKovexOnOpenURL = "kKovexOnOpenURL";

class KovexAppController : public std::enable_shared_from_this<KovexAppController>
{
public:
    KovexAppController() = default;

    bool applicationWillFinishLaunchingWithOptions(UIApplication&, const Value&) { return true; }
    bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const Value& launchOptions);
    void startKovex(UIApplication& application);
    void preStartKovex() {}

    void applicationWillResignActive(UIApplication& application);
    void applicationDidBecomeActive(UIApplication& application);
    void applicationDidEnterBackground(UIApplication& application);
    void applicationWillEnterForeground(UIApplication& application);
    void applicationDidReceiveMemoryWarning(UIApplication& application);
    void applicationWillTerminate(UIApplication& application);
    void applicationDidReceiveLocalNotification(UIApplication& application, const Value& notification);
    void applicationDidReceiveRemoteNotification(UIApplication& application, const Value& userInfo);
    // The background-fetch variant: the handler, when given, gets 1 (no data).
    void applicationDidReceiveRemoteNotificationFetchCompletionHandler(UIApplication& application,
                                                                       const Value& userInfo,
                                                                       const std::function<void(long)>& handler);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application,
                                                                     const Value::Bytes& token);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication& application,
                                                                     const std::string& error);
    // Posts "kKovexOnOpenURL" with the given values and answers true.
    bool applicationOpenURLSourceApplicationAnnotation(UIApplication& application, const std::string& url,
                                                       const std::string* sourceApplication, const Value& annotation);
    // Portrait, upside down and both landscapes.
    unsigned long applicationSupportedInterfaceOrientationsForWindow(UIApplication&, const std::shared_ptr<UIWindow>&)
    {
        return 30;
    }

    // Rendering (KovexAppControllerRendering.cpp).
    // Chooses the rendering API at launch, from the build settings' list.
    void selectRenderingAPI();
    int renderingAPI() const;
    // The display link that drives the frames, at 60 / target rate.
    void createDisplayLink();
    const std::shared_ptr<CADisplayLink>& displayLink() const { return displayLink_; }
    void repaintDisplayLink();
    // One tick's work: pending orientation, surface check, then one engine
    // frame unless the player is paused.
    void repaint();
    void callbackGfxInited();
    // The graphics device presents: every display shows its frame.
    void callbackPresent();
    void callbackFramerateChange(int targetFramesPerSecond);
    bool renderingInited() const { return renderingInited_; }
    bool processEventsAfterFrame() const { return processEventsAfterFrame_; }
    // Set around a frame that renders into a new surface without showing it.
    bool skipPresentOnce() const { return skipPresentOnce_; }
    void setSkipPresentOnce(bool skip) { skipPresentOnce_ = skip; }

    // View handling (KovexAppControllerViewHandling.cpp): the engine's view
    // hierarchy and the orientation requests of scripts.
    std::shared_ptr<KovexView> createKovexView();
    std::shared_ptr<UIViewController> createAutorotatingKovexViewController();
    std::shared_ptr<UIViewController> createKovexViewControllerForOrientation(int orientation);
    // Slot 0 auto-rotating, 1-4 fixed; each made once and kept.
    std::shared_ptr<UIViewController> createRootViewControllerForOrientation(int orientation);
    std::shared_ptr<UIViewController> createRootViewController();
    void willStartWithViewController(const std::shared_ptr<UIViewController>& controller);
    void willTransitionToViewControllerFromViewController(const std::shared_ptr<UIViewController>& to,
                                                          const std::shared_ptr<UIViewController>& from);
    void transitionToViewController(const std::shared_ptr<UIViewController>& controller);
    void interfaceWillChangeOrientationTo(int orientation);
    void interfaceDidChangeOrientationFrom(int orientation);
    void orientInterface(int orientation);
    void orientKovex(int orientation) { orientInterface(orientation); }
    // Applies the engine's orientation request; first step of every tick.
    void checkOrientationRequest();

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    const std::shared_ptr<UIView>& rootView() const { return rootView_; }
    const std::shared_ptr<UIViewController>& rootViewController() const { return rootController_; }
    const std::shared_ptr<UIView>& snapshotView() const { return snapshotView_; }
    const std::shared_ptr<KovexView>& kovexView() const { return kovexView_; }
    DisplayConnection* mainDisplay() const { return mainDisplay_; }
    const std::shared_ptr<RenderPluginDelegate>& renderDelegate() const { return renderDelegate_; }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate) { renderDelegate_ = std::move(delegate); }
    long interfaceOrientation() const { return curOrientation_; }
    // The orientation a fixed root controller shows as it appears; the
    // engine view turns its content to it.
    void updateAppOrientation(long orientation);
    bool paused() const { return KovexIsPaused(); }
    void setPaused(bool paused) { KovexPause(paused ? 1 : 0); }
    const std::function<void()>& quitHandler() const { return quitHandler_; }
    void setQuitHandler(std::function<void()> handler) { quitHandler_ = std::move(handler); }

    // Set once the engine's interface is up (after startKovex); lifecycle
    // events before only print their line and toggle appInactive.
    bool engineUIReady() const { return engineUIReady_; }
    // Between resigning active and becoming active again, and after a quit.
    bool appInactive() const { return appInactive_; }
    void setAppInactive(bool inactive) { appInactive_ = inactive; }

private:
    void createUI();
    void showGameUI();
    std::shared_ptr<UIView> createSnapshotView();

    std::shared_ptr<UIWindow> window_;
    std::shared_ptr<KovexView> kovexView_;
    DisplayConnection* mainDisplay_ = nullptr;
    std::shared_ptr<RenderPluginDelegate> renderDelegate_;
    std::array<std::shared_ptr<UIViewController>, 5> viewControllerForOrientation_;
    std::shared_ptr<UIView> rootView_;
    std::shared_ptr<UIViewController> rootController_;
    std::shared_ptr<UIView> snapshotView_;
    long curOrientation_ = 0;
    std::function<void()> quitHandler_;
    bool engineUIReady_ = false;
    // Read by the render thread when it presents a frame.
    std::atomic<bool> appInactive_ = false;
    std::shared_ptr<CADisplayLink> displayLink_;
    bool renderingInited_ = false;
    bool processEventsAfterFrame_ = false;
    std::atomic<bool> skipPresentOnce_ = false;
};

// What the application's delegate answers so every shell function finds
// the controller through the shared application.
class KovexControllerOwner
{
public:
    virtual ~KovexControllerOwner() = default;
    virtual const std::shared_ptr<KovexAppController>& kovexController() const = 0;
};

std::shared_ptr<KovexAppController> KovexGetAppController();

// Refreshes of a 60 Hz screen between frames for a display-link rate.
int KovexDisplayLinkFrameIntervalFor(int framesPerSecond);
int KovexSelectedRenderingAPI();
// The first of the shell API codes, in order, whose context (or device)
// can be made becomes the selected API; 0 when none.
int KovexChooseRenderingAPI(const int* apis, int count);
// The context the API choice made (nullptr with Metal or without an API).
std::shared_ptr<EAGLContext> KovexGetMainEAGLContext();
// The device the Metal choice found (none with OpenGL ES or no Metal).
std::shared_ptr<MTLDevice> KovexGetMetalDevice();
void KovexNotifyGfxInited();
// One engine frame: the main context current, the player loop, the frame's
// end; with Metal the frame's command buffer is committed last.
void KovexRenderFrame();
// Forgets the API choice (tests launch several times in one process).
void KovexResetRenderingState();
std::shared_ptr<UIWindow> KovexGetMainWindow();
std::shared_ptr<KovexView> KovexGetEngineView();
void KovexCallbackPresent();
std::shared_ptr<UIViewController> KovexGetRootViewController();
void KovexPostControllerNotification(const std::string& name, const Value& userInfo);
// After a script quit and the engine clean-up: no frame runs any more; the
// controller's quit handler runs, or the process ends with code 0.
void KovexRequestApplicationQuit();
