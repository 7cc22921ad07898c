/*
 * Makes the container with its type already set, because viewDidLoad() reads the bar title from it
 * only once; a later setVcType() leaves the bar unchanged.
 */
#include "app/frame/RegisterLoginStandIn.h"

#include "platform/uikit/UIColor.h"

std::shared_ptr<RegisterLoginRootViewController> RegisterLoginRootViewController::registerLoginRootViewControllerType(
    unsigned long type) {
    auto controller = std::make_shared<RegisterLoginRootViewController>();
    controller->setVcType(type);
    return controller;
}

void RegisterLoginRootViewController::viewDidLoad() {
    VornBaseViewController::viewDidLoad();
    // Weak, so the back button's handler does not keep its own screen alive.
    std::weak_ptr<RegisterLoginRootViewController> weak = sharedAs<RegisterLoginRootViewController>();
    setNavgationBarTitleGoBack(navTitle(), [weak] {
        if (auto self = weak.lock()) self->dismissViewControllerAnimatedCompletion(true);
    });
    setStatusBarColorBackgroundColor(UIColor::whiteColor(), UIColor::colorWithRedGreenBlueAlpha(241 / 255.0, 241 / 255.0, 241 / 255.0, 1));
}
