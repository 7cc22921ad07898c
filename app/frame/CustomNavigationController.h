// The navigation stack of each tab: portrait only, and its pop gesture may
// only begin over a pushed screen, never at the root.
#pragma once

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UINavigationController.h"

class CustomNavigationController : public UINavigationController,
                                   public UINavigationControllerDelegate,
                                   public UIGestureRecognizerDelegate {
public:
    static std::shared_ptr<CustomNavigationController>
    initWithRootViewController(const std::shared_ptr<UIViewController>& root);

    void viewDidLoad() override;
    void navigationControllerDidShowViewControllerAnimated(UINavigationController& navigationController,
                                                           const std::shared_ptr<UIViewController>& shown,
                                                           bool animated) override;
    bool popGestureShouldBegin() const;
    // The stack's own pop gesture follows popGestureShouldBegin; any other may begin.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    std::shared_ptr<UIViewController> currentShowVC() const { return currentShowVC_.lock(); }

    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override { return 2; }

private:
    std::weak_ptr<UIViewController> currentShowVC_;
};
