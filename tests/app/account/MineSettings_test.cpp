// The mine tab and the settings screen on the booted application: the
// sign-in gate, the header, the red dot of the messages row, the photo
// change, the cache size and its clearing, the log-out, and the screens
// pushed from settings and the member row: feedback, password change and
// member info.
#include "app/account/FeedbackVC.h"
#include "app/account/MineRootVC.h"
#include "app/account/PasswordScreens.h"
#include "app/account/PersonalLists.h"
#include "app/account/RegisterLoginRootViewController.h"
#include "app/account/SettingsViewController.h"
#include "app/account/VIPVC.h"
#include "app/download/DownloadManager.h"
#include "app/service/UIKitCategories.h"
#include "platform/net/ImageCache.h"
#include "platform/uikit/DeviceServicesImagePicker.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextView.h"
#include "tests/app/account/AccountFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace {

using accounttest::AccountTest;

// Drives the mine tab and the screens opened from it by taps, typed text and the virtual clock,
// then checks the views, the alerts, the shared MRUserInfo session and the requests sent.
// Navigation shows its result only after settleTransitions(), a request only after
// waitForReplies(), and a delayed effect only once the clock is advanced, so the checks follow
// those calls. Tests that need an account call signUp() before they open the screen under test;
// the others rely on starting signed out.
class MineTest : public AccountTest {
protected:
    // Takes the front of the stack, not its top, so it finds the root even while another screen
    // covers it, and it pops nothing. The result is null if the root is of another type.
    std::shared_ptr<MineRootVC> mine() {
        auto navigation = mineNavigation();
        settleTransitions();
        return std::dynamic_pointer_cast<MineRootVC>(navigation->viewControllers().front());
    }
    std::shared_ptr<UIViewController> top() { return mineNavigation()->topViewController(); }
    void backToMine() {
        mineNavigation()->popToRootViewControllerAnimated(false);
        settleTransitions();
    }
    // Looks at direct subviews only, so callers pass the cell's content view itself. A hidden dot
    // does not count, and a view without a background colour is skipped before the comparison.
    static long redDotsIn(const std::shared_ptr<UIView>& view) {
        long dots = 0;
        for (const auto& sub : view->subviews())
            if (sub->backgroundColor() && sub->backgroundColor()->isEqual(*UIColor::redColor()) && !sub->isHidden())
                ++dots;
        return dots;
    }
    // Picks the button by its title in the last visible sheet, so a change in button order does
    // not matter. A failed ASSERT returns from this helper only and the calling test runs on, so
    // the caller has to check the outcome itself.
    void chooseInSheet(const std::string& title) {
        auto sheets = UIActionSheet::visibleActionSheets();
        ASSERT_FALSE(sheets.empty());
        const auto& titles = sheets.back()->buttonTitles();
        const auto at = std::find(titles.begin(), titles.end(), title);
        ASSERT_NE(at, titles.end());
        sheets.back()->clickButtonAtIndex(at - titles.begin());
        settleTransitions();
    }
};

TEST_F(MineTest, SignedOutRowsAskToSignInExceptShopAndSettings) {
    auto screen = mine();
    ASSERT_TRUE(screen);
    auto header = screen->personageV();
    EXPECT_FALSE(header->loginBtn()->isHidden());
    EXPECT_FALSE(header->registerBtn()->isHidden());
    EXPECT_TRUE(header->nameLabel()->isHidden());
    EXPECT_FALSE(header->iconBtn()->isUserInteractionEnabled());

    struct Case {
        long section, row;
        bool opens;
    };
    // Section, row, and whether the row opens while signed out: only {1, 5} and {2, 0} do.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {1, 1, false}, {1, 2, false}, {1, 3, false},
                          {1, 4, false}, {1, 5, true},  {1, 6, false}, {2, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.section) + "," + std::to_string(c.row));
        // Cleared for each row, so that the alert check below speaks of this tap and not of an
        // earlier one.
        UIAlertView::resetAlertRecords();
        screen->myTabeleV()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(c.row, c.section));
        settleTransitions();
        // The two checks are opposites: a row either pushes a screen without an alert, or shows
        // the alert and leaves the mine screen on top.
        EXPECT_EQ(top() != screen, c.opens);
        EXPECT_EQ(UIAlertView::frontmostAlert() != nullptr, !c.opens);
        if (c.opens) {
            backToMine();
        } else {
            answerAlert(0);
        }
    }
    screen->myTabeleV()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 1));
    settleTransitions();
    EXPECT_EQ(UIAlertView::frontmostAlert()->message(), "为了您更好的使用，请先登录");
    // Button 0 above only closes the alert; button 1 goes on to the login. That login is presented
    // by the tab bar controller, while the header's register button below presents from the mine
    // screen, hence the two places looked in.
    answerAlert(1);
    auto login =
        std::dynamic_pointer_cast<RegisterLoginRootViewController>(delegate_->tabbarVC()->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->vcType(), 0u);
    // The first login has to be gone before the register button is tapped, so that the second
    // check finds a newly presented container, of type 1 instead of 0.
    login->dismissVC();
    settleTransitions();

    tap(header->registerBtn());
    settleTransitions();
    login = std::dynamic_pointer_cast<RegisterLoginRootViewController>(screen->presentedViewController());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->vcType(), 1u);
}

TEST_F(MineTest, NewMessagesPutOneRedDotOnTheMessagesRow) {
    auto screen = mine();
    auto center = NSNotificationCenter::defaultCenter();
    center->postNotificationName("HasNewMessage", nullptr);
    // Repeated reloads configure the cells again; a dot added each time without regard to the one
    // already there would make the count 4 or so instead of 1.
    for (int i = 0; i < 3; ++i) screen->myTabeleV()->reloadData();
    clock_->settle();
    // The row comes first in this call and the section second: (6, 1) is row 6 of section 1.
    auto cell = screen->myTabeleV()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(6, 1));
    ASSERT_TRUE(cell);
    EXPECT_EQ(redDotsIn(cell->contentView()), 1);
    ASSERT_TRUE(screen->badgeView());
    for (long row = 0; row < 6; ++row) {
        auto other = screen->myTabeleV()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 1));
        // The table may have no cell for a row, so a null one is passed over instead of failing
        // the test.
        if (other) {
            EXPECT_EQ(redDotsIn(other->contentView()), 0) << row;
        }
    }
    center->postNotificationName("NoNewMessage", nullptr);
    clock_->settle();
    // The cell is asked for again, since the one held from before need not be the one the table
    // shows now.
    cell = screen->myTabeleV()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(6, 1));
    EXPECT_EQ(redDotsIn(cell->contentView()), 0);
    EXPECT_FALSE(screen->badgeView());
}

TEST_F(MineTest, SignedInRowsOpenTheirScreensAndThePhotoUploads) {
    signUp("13711112222", "photo-pass");
    auto screen = mine();
    // Called by hand so that the header takes up the session just signed in, without leaving the
    // tab and coming back.
    screen->viewWillAppear(false);
    auto header = screen->personageV();
    EXPECT_FALSE(header->nameLabel()->isHidden());
    EXPECT_EQ(header->nameLabel()->text(), MRUserInfo::sharedMRUserInfo()->nickname());
    EXPECT_TRUE(header->loginBtn()->isHidden());

    // The observer's block writes to this local by reference, so the token must be removed before
    // the test ends.
    long hides = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName("HideTabbarNotification", screen.get(),
                                                                           [&](const NSNotification&) { ++hides; });
    struct Case {
        long section, row;
        const char* title;
    };
    const Case cases[] = {{0, 0, "会员中心"}, {1, 0, "稍后观看"}, {1, 1, "我的收藏"}, {1, 3, "播放记录"},
                          {1, 4, "我的关注"}, {1, 6, "我的消息"}, {2, 0, "设置"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const long before = hides;
        screen->myTabeleV()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(c.row, c.section));
        settleTransitions();
        ASSERT_NE(top(), screen);
        EXPECT_EQ(top()->title(), c.title);
        // Compared as a difference taken around this one tap, so notifications posted on the way
        // back from the previous screen do not count. Rows of section 1 post exactly one; the
        // member row and the settings row post none.
        EXPECT_EQ(hides - before, c.section == 1 ? 1 : 0);
        backToMine();
    }
    NSNotificationCenter::defaultCenter()->removeObserver(token);

    // A pick without an image (a movie) uploads nothing.
    const std::string photoBefore = MRUserInfo::sharedMRUserInfo()->photo();
    auto picker = std::make_shared<UIImagePickerController>();
    UIImagePickerMediaInfo movie;
    movie.mediaType = kUTTypeMovie;
    screen->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, movie);
    // A full second is longer than the half-second delay before an upload, so no request here
    // means that none was scheduled, not that it is still to come.
    clock_->advance(1);
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
    EXPECT_EQ(MRUserInfo::sharedMRUserInfo()->photo(), photoBefore);

    // An album photo: shown at once, uploaded half a second later.
    tap(header->iconBtn());
    chooseInSheet("从相册选择");
    auto shown = std::dynamic_pointer_cast<UIImagePickerController>(screen->presentedViewController());
    ASSERT_TRUE(shown);
    shown->pickImage(VornColor::imageWithColor(UIColor::orangeColor()));
    clock_->settle();
    // The button is already selected while no request is under way: the picture shows before the
    // upload starts. Advancing by 0.5 then reaches the delay, and the reply puts the new photo
    // path into the session.
    EXPECT_TRUE(header->iconBtn()->isSelected());
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
    clock_->advance(0.5);
    waitForReplies();
    EXPECT_NE(MRUserInfo::sharedMRUserInfo()->photo(), photoBefore);
    EXPECT_NE(MRUserInfo::sharedMRUserInfo()->photo().find("/photos/"), std::string::npos);
}

TEST_F(MineTest, SettingsShowAndClearTheCacheSize) {
    const std::string folder = ImageCache::sharedImageCache()->diskCachePath();
    // Only this file: the pictures the tabs loaded are written first, then removed.
    waitForReplies();
    // The size is not used. The call stands between the last reply and the removal so that pending
    // picture writes end first and do not land in the emptied folder.
    ImageCache::sharedImageCache()->getSize();
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // The size is shown in units of 1024 * 1024 bytes: 12950000 / 1048576 = 12.350, so "12.35M".
    // Dividing by 1000000 would give 12.95.
    std::ofstream(folder + "/picture", std::ios::binary) << std::string(12950000, 'x');
    auto settings = push(std::make_shared<SettingsViewController>());
    EXPECT_EQ(SettingsViewController::filePath(), "12.35M");
    auto cell = std::dynamic_pointer_cast<SettingCell>(
        settings->settingsTV()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(2, 1)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->omenLabel()->text(), "12.35M");
    EXPECT_FALSE(cell->omenLabel()->isHidden());
    EXPECT_EQ(cell->accessoryType(), UITableViewCellAccessoryNone);

    settings->settingsTV()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(2, 1));
    ASSERT_TRUE(UIAlertView::frontmostAlert());
    EXPECT_EQ(UIAlertView::frontmostAlert()->message(), "缓存大小为12.35M,确定要清楚缓存吗?");
    answerAlert(1);
    // The label changes as soon as the alert is answered, with one decimal, and does not wait for
    // the files to go. filePath() measures the folder and writes two decimals, so the loop below
    // waits for "0.00M".
    EXPECT_EQ(cell->omenLabel()->text(), "0.0M");
    // The store empties on the cache's own queue.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The cache's queue runs in real time, so the limit is real time too. It keeps a stuck queue
    // from hanging the test; the check after the loop then reports the size left.
    while (SettingsViewController::filePath() != "0.00M" && std::chrono::steady_clock::now() < deadline)
        clock_->settle();
    EXPECT_EQ(SettingsViewController::filePath(), "0.00M");
}

TEST_F(MineTest, SettingsGateSignedOutAndLogOutSignedIn) {
    auto settings = push(std::make_shared<SettingsViewController>());
    // Without a session there is no footer, and so no log-out button; further down, signed in, the
    // footer is footerV().
    EXPECT_FALSE(settings->settingsTV()->tableFooterView());
    for (const NSIndexPath& path :
         {NSIndexPath::indexPathForRowInSection(0, 0), NSIndexPath::indexPathForRowInSection(1, 1)}) {
        UIAlertView::resetAlertRecords();
        settings->settingsTV()->tapRowAtIndexPath(path);
        settleTransitions();
        ASSERT_TRUE(UIAlertView::frontmostAlert());
        EXPECT_EQ(UIAlertView::frontmostAlert()->tag(), 500);
        EXPECT_EQ(top(), settings);
        answerAlert(0);
    }
    // Row 0 of section 1 needs no session: it hands an address to the application instead of
    // showing the alert.
    settings->settingsTV()->tapRowAtIndexPath(NSIndexPath::indexPathForRowInSection(0, 1));
    settleTransitions();
    EXPECT_EQ(UIApplication::sharedApplication()->openedURLs().back(), "https://127.0.0.1/app/velora");
    backToMine();

    signUp("13622223333", "logout-pass");
    auto manager = DownloadManager::sharedDownloadManager();
    // A download under way (its video is never served: a closed loopback port).
    auto running = std::make_shared<DownloadModel>();
    running->setVideocode("1001");
    running->setVideoName("running");
    running->setVideoUrl("http://127.0.0.1:9/1001.mp4");
    manager->downLoadNewVideo(running);
    // Both counts must be 1 before the log-out, or finding them at zero afterwards would prove
    // nothing.
    ASSERT_EQ(manager->requestCount(), 1u);
    ASSERT_EQ(manager->model_array_list().size(), 1u);
    // A new screen is pushed after signing up, so that it is built with the session in place.
    settings = push(std::make_shared<SettingsViewController>());
    ASSERT_EQ(settings->settingsTV()->tableFooterView(), settings->footerV());
    tap(settings->footerV()->exitBton());
    settleTransitions();
    EXPECT_EQ(manager->requestCount(), 0u);
    EXPECT_TRUE(manager->model_array_list().empty());
    EXPECT_FALSE(MRUserInfo::sharedMRUserInfo()->isAreadyLoggin());
    // mine() pops nothing, so finding the root on top shows that the log-out itself closed the
    // settings.
    auto screen = mine();
    EXPECT_EQ(top(), screen);
    EXPECT_FALSE(screen->personageV()->loginBtn()->isHidden());
}

TEST_F(MineTest, FeedbackSendsBothTextsAndClosesASecondAfterThanks) {
    auto feedback = push(std::make_shared<FeedbackVC>());
    EXPECT_EQ(feedback->title(), "意见反馈");
    EXPECT_EQ(feedback->phoneTextField()->inputTextField()->placeholder(), "请输入您的联系方式");
    // The focus has to be there first, or the later check that Return gave it up would pass
    // without any effect.
    ASSERT_TRUE(feedback->textV()->becomeFirstResponder());
    feedback->textV()->insertText("画面很清楚");
    feedback->textV()->insertText("\n");  // Return closes the keyboard, adds no line
    EXPECT_EQ(feedback->textV()->text(), "画面很清楚");
    EXPECT_FALSE(feedback->textV()->isFirstResponder());

    // Refused by the service (an empty text): the screen stays with its texts.
    feedback->textV()->setText("");
    type(feedback->phoneTextField()->inputTextField(), "qq 12345");
    const long before = requestsFor("feedback");
    tap(feedback->submitButton());
    waitForReplies();
    // One more request shows that the screen sends the empty text and leaves the refusal to the
    // service.
    EXPECT_EQ(requestsFor("feedback"), before + 1);
    // Two seconds is well past the one-second close tested below, so a screen still on top has no
    // close pending.
    clock_->advance(2);
    EXPECT_EQ(top(), feedback);
    EXPECT_EQ(feedback->phoneTextField()->inputTextField()->text(), "qq 12345");

    feedback->textV()->setText("画面很清楚");
    tap(feedback->submitButton());
    waitForReplies();
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back(), "谢谢");
    // The steps bracket the delay: still open 0.9 s after the thanks, closed by 1.1 s.
    clock_->advance(0.9);
    EXPECT_EQ(top(), feedback);
    clock_->advance(0.2);
    EXPECT_NE(top(), feedback);
}

TEST_F(MineTest, ChangePasswordSendsBothRowsAndPopsOnSuccess) {
    signUp("13633334444", "old-pass");
    auto change = push(std::make_shared<FindPwVC>());
    EXPECT_EQ(change->title(), "修改密码");
    // The row named verifyPwTextField holds the new password here, not a repetition of the first
    // one.
    EXPECT_EQ(change->passwordTextField()->inputTextField()->placeholder(), "旧密码");
    EXPECT_EQ(change->verifyPwTextField()->inputTextField()->placeholder(), "新密码");
    EXPECT_FALSE(change->loginRegisterButton()->isDisabled());

    // Sent with nothing checked on the device: the service refuses, the screen stays.
    const long before = requestsFor("changepwd");
    tap(change->loginRegisterButton());
    waitForReplies();
    EXPECT_EQ(requestsFor("changepwd"), before + 1);
    EXPECT_EQ(top(), change);
    clock_->advance(3);  // the client's toast goes

    type(change->passwordTextField()->inputTextField(), "old-pass");
    type(change->verifyPwTextField()->inputTextField(), "new-pass");
    tap(change->loginRegisterButton());
    waitForReplies();
    settleTransitions();
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back(), "修改成功");
    EXPECT_NE(top(), change);
    bool signedIn = false;
    // Logs on at the service directly with the new password, since the toast alone would not show
    // that the change was stored.
    const Value reply = post(
        ServiceActions::logon,
        Value::dict(
            {{"useraccounts", "13633334444"}, {"password", "new-pass"}, {"mobiletype", "ios"}, {"regip", "127.0.0.1"}}),
        &signedIn);
    EXPECT_TRUE(signedIn && reply.containsKey("useraccounts"));
}

TEST_F(MineTest, MemberInfoSavesNicknameAndEmailIntoTheSession) {
    signUp("13644445555", "info-pass");
    // A known address in the session serves two checks: the field starts empty although the
    // session has one, and a refused save leaves it untouched.
    MRUserInfo::sharedMRUserInfo()->setEmail("kept@example.com");
    auto info = push(std::make_shared<VIPVC>());
    EXPECT_EQ(info->nick_label()->text(), MRUserInfo::sharedMRUserInfo()->nickname());
    EXPECT_EQ(info->email_textField()->text(), "");  // not filled from the session

    // Refused (a bad address): the session keeps its values.
    const std::string nickname = MRUserInfo::sharedMRUserInfo()->nickname();
    info->email_textField()->setText("not-an-address");
    tap(info->complete_btn());
    waitForReplies();
    EXPECT_EQ(MRUserInfo::sharedMRUserInfo()->email(), "kept@example.com");
    EXPECT_EQ(MRUserInfo::sharedMRUserInfo()->nickname(), nickname);
    clock_->advance(3);  // the client's toast goes

    info->nick_label()->setText("小星");
    info->email_textField()->setText("star@example.com");
    tap(info->complete_btn());
    waitForReplies();
    ASSERT_FALSE(toasts().empty());
    EXPECT_EQ(toasts().back(), "信息已保存");
    EXPECT_EQ(MRUserInfo::sharedMRUserInfo()->nickname(), "小星");
    EXPECT_EQ(MRUserInfo::sharedMRUserInfo()->email(), "star@example.com");
    // Unlike feedback and the password change, a successful save leaves this screen open.
    EXPECT_EQ(top(), info);
}

}  // namespace
