// Stand-in for the engine's application controller and its shell
// functions until the engine shell exists: it makes its window at launch,
// records every call it receives, and keeps the player's paused and
// focused states and the pause messages the scripts would get.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

class UIApplication;
class UIWindow;

class KovexAppController {
public:
    KovexAppController() = default;

    // Makes its own window (main screen bounds) with a root controller,
    // makes it key and visible and turns view animations off.
    bool applicationDidFinishLaunchingWithOptions(UIApplication& application, const Value& launchOptions);
    void startKovex(UIApplication& application);

    void applicationWillResignActive(UIApplication& application);
    void applicationDidEnterBackground(UIApplication& application);
    void applicationWillEnterForeground(UIApplication& application);
    void applicationDidBecomeActive(UIApplication& application);
    void applicationWillTerminate(UIApplication& application);
    void applicationDidReceiveMemoryWarning(UIApplication& application);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(UIApplication& application,
                                                                     const Value::Bytes& token);
    void applicationDidReceiveRemoteNotification(UIApplication& application, const Value& userInfo);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(UIApplication& application,
                                                                     const std::string& error);
    void applicationDidReceiveLocalNotification(UIApplication& application, const Value& notification);

    const std::shared_ptr<UIWindow>& mainWindow() const { return window_; }
    // Every call received, by its name, in order.
    const std::vector<std::string>& calls() const { return calls_; }
    bool isStarted() const { return started_; }
    long startCount() const { return startCount_; }
    bool isPaused() const { return paused_; }
    bool hasPlayerFocus() const { return focus_; }
    // "pause:true" / "pause:false", what the scripts get at the next frame.
    const std::vector<std::string>& scriptPauseMessages() const { return pauseMessages_; }

    // The shell functions act on these.
    void setPaused(bool paused) { paused_ = paused; }
    void setPlayerFocus(bool focus) { focus_ = focus; }
    void queuePauseMessage(bool paused) { pauseMessages_.push_back(paused ? "pause:true" : "pause:false"); }

private:
    void record(std::string call) { calls_.push_back(std::move(call)); }

    std::shared_ptr<UIWindow> window_;
    std::vector<std::string> calls_;
    std::vector<std::string> pauseMessages_;
    bool started_ = false;
    long startCount_ = 0;
    bool paused_ = false;
    bool focus_ = false;
};

// The engine shell's functions, on the controller of the shared
// application's delegate.
std::shared_ptr<UIWindow> KovexGetMainWindow();
void KovexPause(int pause);
void KovexWillPause();
void KovexWillResume();
void KovexSetPlayerFocus(int focus);
