// The application booted with the browsing screens, on the virtual clock,
// against the in-process stand-in service; helpers to reach the tabs and to
// wait for the screens' requests.
#pragma once

#include "app/browse/BrowseScreens.h"
#include "app/browse/ChanelRootVC.h"
#include "app/browse/RecommendRootVC.h"
#include "app/frame/CustomTabBarController.h"
#include "app/frame/KovexLeadView.h"
#include "app/frame/TabRootViewController.h"
#include "app/service/MRUserInfo.h"
#include "app/service/Utils.h"
#include "platform/net/NetworkStatusSource.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/frame/FrameBootFixture.h"

#include <chrono>
#include <thread>

namespace browsetest {

class BrowseTest : public frametest::FrameBootTest {
protected:
    void SetUp() override {
        FrameBootTest::SetUp();
        installBrowseScreens();
        setNetwork(NetworkStatus::wiFi());
    }
    void TearDown() override {
        clock_->advance(30);
        UIViewController::finishRunningTransitions();
        delegate_.reset();
        MRUserInfo::sharedMRUserInfo()->setIsAreadyLoggin(false);
        FrameBootTest::TearDown();
        AppDelegate::setTabRootMakers({});
        NetworkReachability::setStatusSource(nullptr);
    }
    static void setNetwork(NetworkStatus status) {
        NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(status));
    }
    // Boots past the first-start guide: the archive is there.
    void bootToTabs() {
        Utils::saveDataTo(Value("guide"), kGuideArchive);
        delegate_ = boot();
        clock_->advance(10);  // the launch screen's countdown
        waitForReplies();
    }
    std::shared_ptr<UINavigationController> tab(unsigned long index) {
        delegate_->tabbarVC()->setSelectedIndex(index);
        clock_->settle();
        return std::dynamic_pointer_cast<UINavigationController>(delegate_->tabbarVC()->viewControllers()[index]);
    }
    std::shared_ptr<RecommendRootVC> recommend() {
        return std::dynamic_pointer_cast<RecommendRootVC>(tab(0)->viewControllers().front());
    }
    std::shared_ptr<ChanelRootVC> chanel() {
        return std::dynamic_pointer_cast<ChanelRootVC>(tab(1)->viewControllers().front());
    }
    // Pushes the screen on the tab's stack and waits for its requests.
    template <typename Screen>
    std::shared_ptr<Screen> push(unsigned long tabIndex, std::shared_ptr<Screen> screen) {
        tab(tabIndex)->pushViewControllerAnimated(screen, false);
        clock_->settle();
        waitForReplies();
        return screen;
    }

    // Runs the virtual clock in small steps until the condition holds, within
    // a bound of virtual and of real time (players decode on real threads).
    // Once the virtual time is spent only those threads can make it hold: a
    // pause between looks leaves them the processor.
    template <typename Condition>
    bool runUntil(Condition condition, double virtualSeconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (double t = 0; !condition() && std::chrono::steady_clock::now() < deadline;) {
            if (t < virtualSeconds) {
                clock_->advance(0.05);
                t += 0.05;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            clock_->settle();
        }
        return condition();
    }

    std::shared_ptr<AppDelegate> delegate_;
};

}  // namespace browsetest
