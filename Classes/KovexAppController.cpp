/*
 * Turns the application's lifecycle callbacks into engine calls, and lets shell code find the
 * controller through the shared application's delegate. Launch prepares the engine, window, view
 * and main display; startKovex later installs the input hooks, starts graphics and loads the
 * application. Pause and focus changes wait for engineUIReady_, while appInactive_ is kept up to
 * date regardless. Notifications that arrive through the callbacks go to observers first and then
 * to the engine.
 */
#include "Classes/KovexAppController.h"

#include "Classes/DisplayManager.h"
#include "Classes/FullScreenVideoPlayback.h"
#include "Classes/KovexSensors.h"
#include "Classes/KovexStartup.h"
#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/KovexView.h"
#include "Classes/UI/KovexViewControllers.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Platform/iOS/GameCenterShellHooks.h"
#include "Runtime/Platform/iOS/Notifications.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellInputInterface.h"
#include "Runtime/Player/ScreenManager.h"

#include "Runtime/Platform/iOS/ShellSettings.h"
#include "platform/foundation/NSBundle.h"
#include "platform/quartz/CADisplayLink.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <cstdio>
#include <cstdlib>

namespace
{

// The device's launch-option key for a local notification that opened the application.
constexpr const char* kLaunchOptionsLocalNotificationKey = "UIApplicationLaunchOptionsLocalNotificationKey";

// Looked up on each call, so the touch hook keeps no view of its own and gets null while there is
// no controller or view.
std::shared_ptr<UIView> EngineViewForTouches()
{
    return KovexGetEngineView();
}

// The engine view's content orientation; the screen's before it exists.
int EngineViewContentOrientation()
{
    if (auto view = KovexGetEngineView())
        return view->contentOrientation();
    // Last resort: with neither a view nor a screen manager the answer is 1.
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetScreenOrientation() : 1;
}

void announce(const char* line)
{
    // Flushed at once, because stdout may be buffered and a line still in the buffer is lost if
    // the process is killed.
    std::puts(line);
    std::fflush(stdout);
}

} // namespace

bool KovexAppController::applicationDidFinishLaunchingWithOptions(UIApplication&, const Value& options)
{
    announce("-> applicationDidFinishLaunching()");
    // A notification that opened the application is handed over here directly, without the post to
    // observers that the callbacks further down make.
    if (options.containsKey(kLaunchOptionsLocalNotificationKey))
        KovexDidReceiveLocalNotification(options[kLaunchOptionsLocalNotificationKey]);
    if (options.containsKey(UIApplicationLaunchOptionsRemoteNotificationKey))
        KovexDidReceiveRemoteNotification(options[UIApplicationLaunchOptionsRemoteNotificationKey]);
    auto device = UIDevice::currentDevice();
    if (!device->isGeneratingDeviceOrientationNotifications())
        device->beginGeneratingDeviceOrientationNotifications();
    // Both handlers are set before the engine's start-up, so a quit or rotation request made
    // during it already has a receiver.
    KovexSetApplicationQuitHandler(&KovexRequestApplicationQuit);
    KovexSetAttemptRotationHandler(&KovexAttemptRotationToDeviceOrientation);
    KovexInitApplicationNoGraphics(NSBundle::mainBundle()->bundlePath().c_str());
    // The order matters: the chosen API decides what the rendering view is initialised for, and
    // createKovexView comes after both.
    selectRenderingAPI();
    KovexRenderingView::InitializeForAPI(renderingAPI());
    window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    kovexView_ = createKovexView();
    DisplayManager::Initialize();
    // A plain pointer that this controller does not own; it may be null, and then the window and
    // view are not attached to a display.
    mainDisplay_ = DisplayManager::Instance().mainDisplay();
    if (mainDisplay_)
        mainDisplay_->createWithWindowAndView(window_, kovexView_);
    createUI();
    InstallKeyboardShellCalls();
    KeyboardDelegate::Initialize();
    preStartKovex();
    return true;
}

// The snapshot over the inactive engine view needs system 8.0 or later.
std::shared_ptr<UIView> KovexAppController::createSnapshotView()
{
    if (!iosVersionAtLeast80 || !rootView_)
        return nullptr;
    // Only a plain view of the root view's size. When the result is null the caller adds nothing,
    // but the engine has been paused all the same.
    return std::make_shared<UIView>(rootView_->bounds());
}

void KovexAppController::startKovex(UIApplication&)
{
    KovexSetMotionSensorReporter(&ReportMotionSensorData);
    // The touch, game center and orientation hooks are all in place before graphics start and the
    // application loads, so nothing in those steps runs without them.
    TouchInputShellHooks touchHooks;
    touchHooks.engineView = &EngineViewForTouches;
    touchHooks.pollGameControllers = &PollGameControllers;
    touchHooks.readsRadius = iosVersionAtLeast80;
    touchHooks.readsType = iosVersionAtLeast90;
    SetTouchInputShellHooks(touchHooks);
    GameCenterShellHooks gameCenterHooks;
    gameCenterHooks.rootViewController = &KovexGetRootViewController;
    SetGameCenterShellHooks(gameCenterHooks);
    SetSensorContentOrientationSource(&EngineViewContentOrientation);
    KovexInitApplicationGraphics();
    // The sensors are the shell's, above the engine's seam: they start right
    // after its graphics start-up rather than inside it.
    StartMotionSensors();
    // The scripts learn the screens connected at launch before the first
    // scene loads; later changes come from the connection notifications.
    DisplayManager::Instance().updateDisplayListInKovex();
    KovexLoadApplication();
    showGameUI();
    // An existing link is kept, so frames are never driven by two links at once.
    if (!displayLink_)
        createDisplayLink();
    KovexSetPlayerFocus(1);
}

void KovexAppController::applicationWillResignActive(UIApplication&)
{
    announce("-> applicationWillResignActive()");
    if (engineUIReady_)
    {
        // The shell's own movie playback: the seam's stop call would only
        // come back up to it.
        KovexStopAllFullScreenVideos();
        KovexSetPlayerFocus(0);
        // With 0 or 1 the engine is paused and covered. With any other value it only loses focus
        // and its full-screen movies, and goes on running.
        const int behaviour = KovexAppInBackgroundBehavior();
        if (behaviour == 0 || behaviour == 1)
        {
            KovexWillPause();
            // One last frame has to come before KovexPause(1), because repaint runs no engine
            // frame once the player is paused.
            repaint();
            KovexPause(1);
            snapshotView_ = createSnapshotView();
            if (snapshotView_)
                rootView_->addSubview(snapshotView_);
        }
    }
    // Changed only after the last repaint above, so that frame starts with the flag as it was. It
    // is set even when the engine's interface is not up yet.
    appInactive_ = true;
}

void KovexAppController::applicationDidBecomeActive(UIApplication& application)
{
    announce("-> applicationDidBecomeActive()");
    // Taken away before the engine resumes, and dropped so that the next resign makes a new one.
    if (snapshotView_)
    {
        snapshotView_->removeFromSuperview();
        snapshotView_.reset();
    }
    if (engineUIReady_)
    {
        // Focus comes back only if the engine's own window is the key one; while another window is
        // key, the engine is left without focus.
        if (window_ && application.keyWindow() == window_)
        {
            application.setStatusBarHidden(false);
            application.setStatusBarStyle(UIStatusBarStyleDefault);
            // An engine that was not paused, for instance because its background behaviour was
            // neither 0 nor 1, skips the resume calls and only regains focus.
            if (KovexIsPaused())
            {
                KovexPause(0);
                KovexWillResume();
            }
            KovexSetPlayerFocus(1);
        }
        else
        {
            if (KovexIsPaused())
            {
                KovexWillPause();
                KovexPause(1);
            }
            KovexSetPlayerFocus(0);
        }
    }
    appInactive_ = false;
}

void KovexAppController::applicationWillEnterForeground(UIApplication&)
{
    announce("-> applicationWillEnterForeground()");
    if (!engineUIReady_)
        return;
    // iOS sends this callback before applicationDidBecomeActive, so the surface is dealt with
    // before the engine resumes.
    if (std::shared_ptr<KovexView> view = KovexGetEngineView())
        view->recreateGLESSurfaceIfNeeded();
}

void KovexAppController::applicationDidEnterBackground(UIApplication&)
{
    // Nothing to pause here: iOS sends applicationWillResignActive first, and the pausing is done
    // there.
    announce("-> applicationDidEnterBackground()");
}

void KovexAppController::applicationDidReceiveMemoryWarning(UIApplication&)
{
    announce("WARNING -> applicationDidReceiveMemoryWarning()");
}

void KovexAppController::applicationWillTerminate(UIApplication&)
{
    announce("-> applicationWillTerminate()");
    KovexCleanupPlayer();
    StopMotionSensors();
}

void KovexAppController::applicationDidReceiveLocalNotification(UIApplication&, const Value& notification)
{
    KovexPostControllerNotification(kKovexDidReceiveLocalNotification, notification);
    KovexDidReceiveLocalNotification(notification);
}

void KovexAppController::applicationDidReceiveRemoteNotification(UIApplication&, const Value& userInfo)
{
    KovexPostControllerNotification(kKovexDidReceiveRemoteNotification, userInfo);
    KovexDidReceiveRemoteNotification(userInfo);
}

void KovexAppController::applicationDidReceiveRemoteNotificationFetchCompletionHandler(
    UIApplication& application, const Value& userInfo, const std::function<void(long)>& handler)
{
    applicationDidReceiveRemoteNotification(application, userInfo);
    // Calling an empty std::function throws, hence the test. The handler runs as soon as the
    // notification is passed on, so work that an observer starts asynchronously is not waited for.
    if (handler)
        handler(1);
}

void KovexAppController::applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication&,
                                                                                     const Value::Bytes& token)
{
    KovexPostControllerNotification(kKovexDidRegisterForRemoteNotificationsWithDeviceToken, Value(token));
    KovexDidRegisterForRemoteNotifications(token);
}

void KovexAppController::applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication&,
                                                                                     const std::string& error)
{
    KovexPostControllerNotification(kKovexDidFailToRegisterForRemoteNotificationsWithError, Value(error));
    KovexDidFailToRegisterForRemoteNotifications(error);
}

bool KovexAppController::applicationOpenURLSourceApplicationAnnotation(UIApplication&, const std::string& url,
                                                                       const std::string* sourceApplication,
                                                                       const Value& annotation)
{
    Value userInfo = Value::dict();
    userInfo.setObjectForKey(Value(url), "url");
    // Missing values leave their key out instead of storing a null. A URL with no source
    // application and a null annotation gives a dictionary with "url" alone, so observers must
    // check for the other two keys.
    if (sourceApplication)
        userInfo.setObjectForKey(Value(*sourceApplication), "sourceApplication");
    if (!annotation.isNull())
        userInfo.setObjectForKey(annotation, "annotation");
    KovexPostControllerNotification(kKovexOnOpenURL, userInfo);
    return true;
}

std::shared_ptr<KovexAppController> KovexGetAppController()
{
    // The cast gives null when there is no delegate or it is not a KovexControllerOwner, so
    // callers have to test the result.
    auto owner = std::dynamic_pointer_cast<KovexControllerOwner>(UIApplication::sharedApplication()->delegate());
    return owner ? owner->kovexController() : nullptr;
}

std::shared_ptr<UIWindow> KovexGetMainWindow()
{
    auto controller = KovexGetAppController();
    // The window is asked of the main display, not read from the controller's own window_, so it
    // is null until launch has set the display.
    DisplayConnection* main = controller ? controller->mainDisplay() : nullptr;
    return main ? main->window() : nullptr;
}

std::shared_ptr<KovexView> KovexGetEngineView()
{
    auto controller = KovexGetAppController();
    return controller ? controller->kovexView() : nullptr;
}

std::shared_ptr<UIViewController> KovexGetRootViewController()
{
    auto controller = KovexGetAppController();
    return controller ? controller->rootViewController() : nullptr;
}

void KovexPostControllerNotification(const std::string& name, const Value& userInfo)
{
    // The controller goes along as the sender, which lets observers filter on it; without a
    // controller the sender is null.
    NSNotificationCenter::defaultCenter()->postNotificationName(
        name, std::static_pointer_cast<const void>(KovexGetAppController()), userInfo);
}

void KovexRequestApplicationQuit()
{
    // The local shared pointer keeps the controller alive while its quit handler runs.
    auto controller = KovexGetAppController();
    if (controller)
        controller->setAppInactive(true);
    // Without a controller or a handler the process ends here. Otherwise the handler decides: if
    // it returns, the process lives on with the controller marked inactive.
    if (!controller || !controller->quitHandler())
        std::exit(0);
    controller->quitHandler()();
}
