// The application booted on the virtual clock against the in-process
// stand-in service, with what the account tests do as a user would: type
// into fields, tap views, answer alerts, and sign an account up through the
// service's verification code.
#pragma once

#include "app/frame/AppDelegate.h"
#include "app/frame/CustomTabBarController.h"
#include "app/service/MRUserInfo.h"
#include "app/service/MRUserInfoManager.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "platform/foundation/NSDate.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/frame/FrameBootFixture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

namespace accounttest {

// The wall clock follows the virtual one, from a fixed day, plus the time
// the application spent suspended (when no timer of its own runs).
inline double& suspendedSeconds() {
    static double seconds = 0;
    return seconds;
}
inline double virtualWallClock() { return 1.7e9 + DispatchClock::now() + suspendedSeconds(); }

class AccountTest : public frametest::FrameBootTest {
protected:
    void SetUp() override {
        FrameBootTest::SetUp();
        suspendedSeconds() = 0;
        NSDate::setClock(&virtualWallClock);
        UIAlertView::resetAlertRecords();
        delegate_ = boot();
        ASSERT_TRUE(delegate_);
    }
    void TearDown() override {
        clock_->advance(5);
        UIViewController::finishRunningTransitions();
        if (MRUserInfo::sharedMRUserInfo()->isAreadyLoggin())
            MRUserInfoManager::sharedMRUserInfoManager()->userLogout();
        delegate_.reset();
        FrameBootTest::TearDown();
        NSDate::setClock(nullptr);
    }

    std::shared_ptr<UINavigationController> mineNavigation() {
        delegate_->tabbarVC()->setSelectedIndex(2);
        clock_->settle();
        return std::dynamic_pointer_cast<UINavigationController>(delegate_->tabbarVC()->viewControllers()[2]);
    }
    // Pushes the screen on the mine tab and lets it load.
    template <typename T>
    std::shared_ptr<T> push(std::shared_ptr<T> screen) {
        mineNavigation()->pushViewControllerAnimated(screen, false);
        settleTransitions();
        return screen;
    }
    template <typename T>
    std::shared_ptr<T> present(std::shared_ptr<T> screen) {
        delegate_->tabbarVC()->presentViewControllerAnimatedCompletion(screen, false);
        settleTransitions();
        return screen;
    }
    void settleTransitions() {
        clock_->advance(1);
        UIViewController::finishRunningTransitions();
        waitForReplies();
    }
    void answerAlert(long button) {
        auto alert = UIAlertView::frontmostAlert();
        ASSERT_TRUE(alert);
        alert->clickButtonAtIndex(button);
        settleTransitions();
    }
    // The texts the overlay showed, in order.
    static std::vector<std::string> toasts() { return ProgressHUD::shownTexts(); }

    std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace accounttest
