// Stand-in for the sign-in and registration container of the account room,
// which screens present when an action needs a signed-in user. It keeps the
// type it was made with and shows the bar title of that type with a back
// button that closes it.
#pragma once

#include "app/frame/VornBaseViewController.h"

class RegisterLoginRootViewController : public VornBaseViewController {
public:
    // 0: the login form, 1: registration.
    static std::shared_ptr<RegisterLoginRootViewController> registerLoginRootViewControllerType(unsigned long type);

    unsigned long vcType() const { return vcType_; }
    void setVcType(unsigned long type) { vcType_ = type; }
    std::string navTitle() const { return vcType_ != 0 ? "注册" : "登录"; }

    void viewDidLoad() override;

private:
    unsigned long vcType_ = 0;
};
