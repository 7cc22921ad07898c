// The account screens on a 375 x 667 screen against the stand-in service,
// each written as build/screens/<screen>.png (or into VELORA_SCREENS_DIR).
#include "app/account/FeedbackVC.h"
#include "app/account/MessagesScreen.h"
#include "app/account/MineRootVC.h"
#include "app/account/PasswordScreens.h"
#include "app/account/PersonalLists.h"
#include "app/account/RegisterLoginRootViewController.h"
#include "app/account/SettingsViewController.h"
#include "app/account/VIPVC.h"
#include "app/service/Utils.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/uikit/Drawing.h"
#include "tests/app/account/AccountFixture.h"

#include <cstdlib>
#include <filesystem>

namespace {

// Brings the account screens into a presentable state by typing, taps and posts to the service,
// then writes the window as a PNG. Nothing compares the pictures: apart from a setup step failing,
// a test fails only when its file cannot be written. Screens that need content call
// signedInWithLists() before they are created, and shoot() comes last in each test because it lets
// all waiting work finish first.
class AccountShots : public accounttest::AccountTest {
protected:
    static std::filesystem::path folder() {
        // A variable that is unset and one that is set but empty both lead to the default folder.
        const char* dir = std::getenv("VELORA_SCREENS_DIR");
        return dir && *dir ? dir : VELORA_SCREENS_DEFAULT_DIR;
    }
    // The order matters: time passes first so that due timers fire, then the replies are awaited,
    // then transitions are ended, and the last settle runs what these steps queued.
    void shoot(const std::string& name) {
        clock_->advance(2);  // fades, toasts and transitions end
        waitForReplies();
        UIViewController::finishRunningTransitions();
        clock_->settle();
        std::filesystem::create_directories(folder());
        const std::string path = (folder() / (name + ".png")).string();
        std::string error;
        ASSERT_TRUE(snapshotWindowToPNG(delegate_->window(), path, &error)) << error;
        std::printf("screen %s\n", path.c_str());
    }
    // Signing up comes first because the posts carry only a video or artist code and no account.
    // It leaves three favourites, three views and two follows.
    void signedInWithLists() {
        signUp("13888886666", "screens-pass");
        for (const char* code : {"1001", "1002", "1003"}) {
            post(ServiceActions::Collection, Value::dict({{"videocode", code}}));
            post(ServiceActions::Views, Value::dict({{"videocode", code}}));
        }
        for (const char* artist : {"101", "102"}) post(ServiceActions::Follow, Value::dict({{"artisterid", artist}}));
    }
};

TEST_F(AccountShots, Login) {
    auto login = present(RegisterLoginRootViewController::registerLoginRootViewControllerType(0));
    type(login->loginOrQuickLoginContentView()->accountRow()->inputTextField(), "13888886666");
    // The focus is given up so that the picture shows the filled row and not one being edited.
    login->loginOrQuickLoginContentView()->accountRow()->inputTextField()->resignFirstResponder();
    shoot("login");
}

TEST_F(AccountShots, Registration) {
    auto container = present(RegisterLoginRootViewController::registerLoginRootViewControllerType(1));
    auto form = container->registerContentView();
    type(form->phoneTextField()->inputTextField(), "13888886666");
    // The code can be read from the outbox only once the service has handled this request, so the
    // tap and the wait come before outboxCode().
    tap(form->phoneTextField()->countDownButton());
    waitForReplies();
    clock_->advance(3);
    type(form->verifyTextField()->inputTextField(), outboxCode("13888886666"));
    type(form->passwordTextField()->inputTextField(), "screens-pass");
    type(form->verifyPwTextField()->inputTextField(), "screens-pass");
    form->verifyPwTextField()->inputTextField()->resignFirstResponder();
    shoot("registration");
}

TEST_F(AccountShots, PasswordReset) {
    auto reset = std::make_shared<FindPwdViewController>();
    reset->setTitle("找回密码");
    // Wrapped in a navigation controller so that the title set above has a bar to appear in.
    present(UINavigationController::initWithRootViewController(reset));
    reset->phoneTextField()->setText("13888886666");
    shoot("password-reset");
}

TEST_F(AccountShots, MineSignedOut) {
    // The returned controller is not needed; the call is made to bring up the mine tab.
    mineNavigation();
    shoot("mine-signed-out");
}

TEST_F(AccountShots, MineSignedIn) {
    signedInWithLists();
    auto navigation = mineNavigation();
    settleTransitions();
    // Refreshes the header from the session; the notification after it puts the red dot on the
    // messages row.
    navigation->viewControllers().front()->viewWillAppear(false);
    NSNotificationCenter::defaultCenter()->postNotificationName("HasNewMessage", nullptr);
    shoot("mine");
}

TEST_F(AccountShots, MemberInfo) {
    signedInWithLists();
    auto vip = std::make_shared<VIPVC>();
    vip->setTitle("会员中心");
    push(vip);
    shoot("member-info");
}

TEST_F(AccountShots, Messages) {
    signedInWithLists();
    auto news = push(std::make_shared<NewsViewController>());
    news->toggleEditing();
    // Tapped in editing mode, so the picture shows the second row as it looks when chosen.
    news->newsTabeleV()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(1, 0));
    shoot("messages");
}

TEST_F(AccountShots, Settings) {
    signedInWithLists();
    push(std::make_shared<SettingsViewController>());
    shoot("settings");
}

TEST_F(AccountShots, Feedback) {
    signedInWithLists();
    auto feedback = push(std::make_shared<FeedbackVC>());
    type(feedback->phoneTextField()->inputTextField(), "fan@example.com");
    feedback->phoneTextField()->inputTextField()->resignFirstResponder();
    shoot("feedback");
}

TEST_F(AccountShots, Favourites) {
    signedInWithLists();
    auto favourites = std::make_shared<FavoriteVC>();
    favourites->setTitle("我的收藏");
    push(favourites);
    // Editing starts after the push, when the list has rows for the tap on the first one to act
    // on.
    favourites->editButtonClicked();
    favourites->table_view()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 0));
    shoot("favourites");
}

TEST_F(AccountShots, History) {
    signedInWithLists();
    auto history = std::make_shared<HostoryVC>();
    history->setTitle("播放记录");
    push(history);
    shoot("history");
}

TEST_F(AccountShots, Follows) {
    signedInWithLists();
    auto follows = std::make_shared<GuanzhuVC>();
    follows->setTitle("我的关注");
    push(follows);
    shoot("follows");
}

TEST_F(AccountShots, WatchLater) {
    signedInWithLists();
    // Watch-later is read from a local archive, not from the service, so the favourites' records
    // are borrowed to fill it.
    const Value favourites = post(ServiceActions::MyCollection, Value::dict({{"page", "1"}}));
    Value archive = Value::dict();
    // Counts up per record, 1700000000, 1700000001 and so on, so that no record replaces another
    // under the same key.
    long key = 1700000000;
    for (const auto& record : VideoRecordList::recordsOfVideoList(favourites["videolist"]))
        archive.setObjectForKey(NSKeyedArchiver::encodeObject(*record), std::to_string(key++));
    // Saved before the screen is created, so that the archive is there when it loads.
    Utils::saveDataTo(archive, kHoldlookArchiveName);
    push(std::make_shared<HoldlookVC>());
    shoot("watch-later");
}

}  // namespace
