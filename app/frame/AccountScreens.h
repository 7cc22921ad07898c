// The two screens of the account library that the frame opens itself: the
// mine tab's root, which the delegate keeps and tells of new messages, and
// the sign-in container, which the base screen's sign-in alert presents.
// The account library sits above the frame, so it hands the frame its makers
// (installAccountScreens of app/account) before the application launches.
#pragma once

#include "app/frame/TabRootViewController.h"

#include <functional>
#include <memory>

// What the delegate needs of the mine tab's root: a tab root with the
// animated menu button and the AR button.
class MineTabRoot : public TabRootViewController {
public:
    MineTabRoot() : TabRootViewController("mine", 22) {}
    virtual bool hasNewNessage() const = 0;
    // Without a reload: the red dot follows at the table's next reload.
    virtual void setHasNewNessage(bool hasNew) = 0;
};

struct AccountScreens {
    std::function<std::shared_ptr<MineTabRoot>()> mineRoot;
    // 0: the login form, 1: registration.
    std::function<std::shared_ptr<UIViewController>(unsigned long type)> signIn;

    static AccountScreens& shared();
    // The makers' screens; a clear log line and nothing when the account
    // library was not installed.
    static std::shared_ptr<MineTabRoot> makeMineRoot();
    static std::shared_ptr<UIViewController> makeSignIn(unsigned long type);
};
