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
        if (MRUserInfo::sharedMRUserInfo()->isAreadyLoggin()) MRUserInfoManager::sharedMRUserInfoManager()->userLogout();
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
    void tap(const std::shared_ptr<UIView>& view) {
        ASSERT_TRUE(view);
        ASSERT_TRUE(view->window()) << "not on screen";
        const CGRect b = view->bounds();
        view->window()->tap(view->convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), nullptr));
        clock_->settle();
    }
    // Types as the keyboard does: into the focused field, key by key.
    void type(const std::shared_ptr<UITextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        if (!field->isEditing()) {
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        field->insertText(text);
        clock_->settle();
    }
    // A swipe on the row, then a tap on the delete button it shows.
    void swipeDelete(const std::shared_ptr<UITableView>& table, const NSIndexPath& path) {
        ASSERT_TRUE(table->swipeToDeleteRowAtIndexPath(path));
        clock_->settle();
        auto cell = table->cellForRowAtIndexPath(path);
        ASSERT_TRUE(cell);
        std::shared_ptr<UIButton> button;
        for (const auto& subview : cell->subviews())
            if (auto b = std::dynamic_pointer_cast<UIButton>(subview)) button = b;
        ASSERT_TRUE(button);
        EXPECT_EQ(button->currentTitle(), "删除");
        tap(button);
    }
    void answerAlert(long button) {
        auto alert = UIAlertView::frontmostAlert();
        ASSERT_TRUE(alert);
        alert->clickButtonAtIndex(button);
        settleTransitions();
    }
    // The code the service sent to the account.
    std::string outboxCode(const std::string& account) {
        httplib::Client http("127.0.0.1", service_->port());
        const auto reply = http.Get(("/_control/outbox?useraccounts=" + account).c_str());
        if (!reply || reply->status != 200) return "";
        return nlohmann::json::parse(reply->body).value("messagecode", "");
    }
    // Posts an action through the client and waits for its answer.
    Value post(const ServiceAction& action, Value parameters, bool* succeeded = nullptr) {
        Value answer;
        bool ok = false;
        NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
            serviceActionAddress(action), parameters,
            [&](const Value& reply) {
                answer = reply;
                ok = true;
            },
            [] {}, false);
        waitForReplies();
        if (succeeded) *succeeded = ok;
        return answer;
    }
    // A new account, signed in as the registration form would leave it.
    void signUp(const std::string& account, const std::string& password) {
        post(ServiceActions::SendMsg, Value::dict({{"useraccounts", account}}));
        const Value reply = post(ServiceActions::reg, Value::dict({{"useraccounts", account},
                                                                   {"password", password},
                                                                   {"mobiletype", "ios"},
                                                                   {"regip", "127.0.0.1"},
                                                                   {"messagecode", outboxCode(account)}}));
        ASSERT_TRUE(reply.containsKey("useraccounts"));
        MRUserInfoManager::sharedMRUserInfoManager()->setupDefaultUser(reply);
    }
    // The texts the overlay showed, in order.
    static std::vector<std::string> toasts() { return ProgressHUD::shownTexts(); }

    std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace accounttest
