#include "app/account/AccountInstall.h"

#include "app/account/MineRootVC.h"
#include "app/account/RegisterLoginRootViewController.h"

void installAccountScreens() {
    auto& screens = AccountScreens::shared();
    screens.mineRoot = [] { return std::make_shared<MineRootVC>(); };
    screens.signIn = [](unsigned long type) -> std::shared_ptr<UIViewController> {
        return RegisterLoginRootViewController::registerLoginRootViewControllerType(type);
    };
}
