// UIWindow: the root of a tree of views, shown on the screen. Windows are
// created hidden; makeKeyAndVisible shows one and makes it the key window
// (the one that gets keyboard focus and whose controller answers the
// orientation). The application holds every visible window; a hidden one is
// the caller's to keep.
//
// sendEvent delivers touches: a touch that begins is hit-tested to the
// deepest visible interactive view; the gesture recognisers on that view
// and its ancestors see it first, then the view itself, unless a
// recogniser has taken the touch (UIGestureRecognizer.h).
#pragma once

#include "platform/uikit/UIView.h"

#include <map>
#include <memory>
#include <vector>

class UIViewController;
class UIEvent;
class UIScreen;

using UIWindowLevel = CGFloat;
inline constexpr UIWindowLevel UIWindowLevelNormal = 0;
inline constexpr UIWindowLevel UIWindowLevelStatusBar = 1000;
inline constexpr UIWindowLevel UIWindowLevelAlert = 2000;

inline constexpr const char* UIWindowDidBecomeKeyNotification = "UIWindowDidBecomeKeyNotification";
inline constexpr const char* UIWindowDidResignKeyNotification = "UIWindowDidResignKeyNotification";

class UIWindow : public UIView {
public:
    UIWindow();
    explicit UIWindow(CGRect frame);
    ~UIWindow() override;

    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    virtual void becomeKeyWindow() {}
    virtual void resignKeyWindow() {}
    // Shown windows join the application's list; hidden ones leave it (and
    // the key window passes to the front-most other visible one).
    void setHidden(bool hidden) override;

    // The screen the window shows on (nullptr: none).
    const std::shared_ptr<UIScreen>& screen() const { return screen_; }
    void setScreen(std::shared_ptr<UIScreen> screen) { screen_ = std::move(screen); }

    UIWindowLevel windowLevel() const { return windowLevel_; }
    void setWindowLevel(UIWindowLevel level) { windowLevel_ = level; }

    // The root's view fills the window (flexible width and height). Setting
    // another root while the window shows makes the old one disappear and
    // the new one appear.
    const std::shared_ptr<UIViewController>& rootViewController() const { return root_; }
    void setRootViewController(const std::shared_ptr<UIViewController>& controller);
    // The controller in front: the root's last presented controller.
    std::shared_ptr<UIViewController> topPresentedViewController() const;

    void sendEvent(const std::shared_ptr<UIEvent>& event);
    // Test conveniences: one finger down, moved, up (window coordinates).
    // tap() is down then up at one point.
    std::shared_ptr<UITouch> touchDown(CGPoint point);
    void touchMove(const std::shared_ptr<UITouch>& touch, CGPoint point);
    void touchUp(const std::shared_ptr<UITouch>& touch);
    void touchCancel(const std::shared_ptr<UITouch>& touch);
    void tap(CGPoint point);

    std::shared_ptr<UIResponder> nextResponder() const override;
    std::string description() const override;

private:
    friend class UIViewController;
    friend class UIApplication;
    void beginTouch(const std::shared_ptr<UITouch>& touch);

    UIWindowLevel windowLevel_ = UIWindowLevelNormal;
    std::shared_ptr<UIViewController> root_;
    std::shared_ptr<UIScreen> screen_;
    CGPoint lastTapPoint_{};
    double lastTapTime_ = -1;
    long lastTapCount_ = 0;
    // The fingers on the window between their beginning and their end;
    // every event lists them among its allTouches.
    std::vector<std::shared_ptr<UITouch>> activeTouches_;
};
