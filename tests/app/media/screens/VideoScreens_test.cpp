#include "app/browse/ItemRouting.h"
#include "app/download/DownloadManager.h"
#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/DownButton.h"
#include "platform/foundation/NSURL.h"
#include "platform/media/AVAudioSession.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/Video.h"
#include "app/media/screens/VideoViewController.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIDevice.h"
#include "tests/app/browse/BrowseFixture.h"
#include "tests/app/media/screens/ScreenVideos.h"

#include <gtest/gtest.h>

namespace {

using browsetest::BrowseTest;

using mediascreenstest::ScreenVideos;

class VideoScreensTest : public BrowseTest {
protected:
    void SetUp() override {
        mediaDir_ = ScreenVideos::shared().folder;
        BrowseTest::SetUp();
    }
    std::shared_ptr<VideoViewController> openFromRecommend(std::size_t index = 0) {
        auto list = recommend();
        auto opened = openRecommendItem(list, nullptr, list->arrayList()[index]);
        UIViewController::finishRunningTransitions();
        clock_->settle();
        waitForReplies();
        return std::dynamic_pointer_cast<VideoViewController>(opened);
    }
    std::shared_ptr<VideoViewController> openCode(const std::string& code) {
        auto model = std::make_shared<RecommendModel>();
        model->videocode = code;
        auto screen = std::make_shared<VideoViewController>();
        screen->recommendModel = model;
        return push(0, screen);
    }
    std::shared_ptr<VRPlayerViewController> presentedPlayer(const std::shared_ptr<UIViewController>& host) {
        UIViewController::finishRunningTransitions();
        clock_->settle();
        return std::dynamic_pointer_cast<VRPlayerViewController>(host->presentedViewController());
    }
    static std::shared_ptr<UIAlertView> frontAlert() {
        auto alerts = UIAlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.back();
    }
};

TEST(PlayDecisionTable, SignInFileAndNetworkDecide) {
    struct Case {
        bool needs, signedIn, file;
        int network;
        PlayDecision decision;
    };
    const Case cases[] = {
        {true, false, true, kNetworkKindWiFi, PlayDecision::SignIn},  // sign-in comes before the file
        {true, true, false, kNetworkKindWiFi, PlayDecision::Play},
        {false, false, true, kNetworkKindNone, PlayDecision::Play},    // downloaded: no network needed
        {false, false, true, kNetworkKindMobile, PlayDecision::Play},  // nor the mobile warning
        {false, false, false, kNetworkKindWiFi, PlayDecision::Play},
        {false, false, false, kNetworkKindMobile, PlayDecision::AskMobile},
        {false, false, false, kNetworkKindNone, PlayDecision::Nothing},
    };
    for (const Case& c : cases)
        EXPECT_EQ(playDecision(c.needs, c.signedIn, c.file, c.network), c.decision)
            << c.needs << c.signedIn << c.file << c.network;
}

TEST(PlayerTimeText, MinutesAndSecondsWithoutHours) {
    struct Case {
        long s, t;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "0:00 | 0:00"}, {5, 75, "0:05 | 1:15"}, {75, 75, "1:15 | 1:15"}, {3661, 3725, "1:01 | 2:05"}};
    for (const Case& c : cases) EXPECT_EQ(playerTimeText(c.s, c.t), c.text);
}

TEST(HoldLookKeys, TwoVideosInOneSecondKeepBothEntries) {
    const Value archive = Value::dict({{"1700000000", Value::dict()}, {"1700000000.1", Value::dict()}});
    EXPECT_EQ(holdLookKey(1700000000.4, Value::dict()), "1700000000");
    EXPECT_EQ(holdLookKey(1700000000.4, archive), "1700000000.2");
}

TEST_F(VideoScreensTest, DetailShowsCommentsPagesOnAndPutsASubmittedCommentAtRowThree) {
    bootToTabs();
    auto screen = openFromRecommend();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->videoModel());
    EXPECT_EQ(screen->videoModel()->videocode, "1001");
    EXPECT_FALSE(screen->des().empty());
    ASSERT_EQ(screen->arrayList().size(), 10u);  // 13 comments, 10 a page
    EXPECT_EQ(screen->table_view()->numberOfRowsInSection(0), 13);
    EXPECT_FALSE(refreshFooter(screen->table_view())->isHidden());
    EXPECT_EQ(screen->navigationItem().rightBarButtonItems().size(),
              9u);  // download, share, watch later, favourite, like, spacers

    screen->loadMoreData();  // page 2: the last three
    waitForReplies();
    EXPECT_EQ(screen->arrayList().size(), 13u);

    auto mine = std::make_shared<ReviewModel>();
    mine->nickname = "我";
    mine->commentcontent = "好看";
    mine->submittimes = "现在";
    screen->submitComplete(mine);
    auto row3 = std::dynamic_pointer_cast<ForumTableViewCell>(
        screen->table_view()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(3, 0)));
    ASSERT_TRUE(row3);
    EXPECT_EQ(row3->nickLabel()->text(), "我");
    EXPECT_EQ(row3->agoTimeLabel()->text(), "现在");
    EXPECT_EQ(screen->table_view()->numberOfRowsInSection(0), 17);
}

TEST_F(VideoScreensTest, AVideoWithoutCommentsShowsTheEmptyFooterAndASignedOutUserCannotType) {
    bootToTabs();
    auto screen = openCode("1003");
    auto footer = std::dynamic_pointer_cast<TitleTableViewCell>(screen->table_view()->tableFooterView());
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->titleLabel()->text(), "暂无评论");
    EXPECT_TRUE(refreshFooter(screen->table_view())->isHidden());

    auto input = std::dynamic_pointer_cast<ForumTableViewCell>(
        screen->table_view()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(2, 0)));
    ASSERT_TRUE(input);
    EXPECT_FALSE(input->textView()->isHidden());
    EXPECT_FALSE(input->textFieldShouldBeginEditing(*input->askField()));
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->message(), "请先登录");

    MRUserInfo::sharedMRUserInfo()->setIsAreadyLoggin(true);
    EXPECT_TRUE(input->textFieldShouldBeginEditing(*input->askField()));
    EXPECT_FALSE(screen->shadowView()->isHidden());
    input->askField()->setText("");
    EXPECT_TRUE(input->textFieldShouldReturn(*input->askField()));  // nothing posted, the veil goes
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
    EXPECT_TRUE(screen->shadowView()->isHidden());
}

// A comment row ends 10 points below its text, an empty one 10 below the
// avatar (15 + 50): 75 points. The text starts right of the avatar (20 + 50
// + 10) at 45.
TEST_F(VideoScreensTest, ACommentRowEndsTenPointsBelowItsTextOrItsAvatar) {
    const CGFloat screenWidth = UIScreen::mainScreen()->bounds().size.width;
    std::string several;
    for (int i = 0; i < 40; ++i) several += "海边的舞台太美了";
    CGFloat oneLine = 0;
    for (const std::string& text : {std::string(), std::string("好看"), several}) {
        auto review = std::make_shared<ReviewModel>();
        review->nickname = "我";
        review->submittimes = "现在";
        review->commentcontent = text;
        auto cell = std::make_shared<ForumTableViewCell>(UITableViewCellStyleDefault, "ForumCell");
        cell->setReviewModel(review);
        cell->set();
        const CGRect content = cell->contentLabel()->frame();
        EXPECT_EQ(content.origin.x, 80) << text;
        EXPECT_EQ(content.origin.y, 45) << text;
        EXPECT_LE(content.size.width, screenWidth - 130) << text;
        if (text.empty()) {
            EXPECT_EQ(content.size.height, 0);
            EXPECT_EQ(cell->frame().size.height, 75);
        } else {
            EXPECT_GT(content.size.height, 0) << text;
            EXPECT_EQ(cell->frame().size.height, CGRectGetMaxY(content) + 10) << text;
        }
        if (text == "好看") oneLine = cell->frame().size.height;
        if (text == several) {
            EXPECT_GT(cell->frame().size.height, oneLine + content.size.height / 2);
        }
    }

    // The description row: its text 10 below the heading, the row 10 below the text.
    auto description = std::make_shared<DescriptionTableViewCell>(UITableViewCellStyleDefault, "DescriptionCell");
    description->desLabel()->setText(several);
    description->set();
    const CGRect des = description->desLabel()->frame();
    EXPECT_EQ(des.origin.x, 20);
    EXPECT_EQ(des.origin.y, CGRectGetMaxY(description->titleLabel()->frame()) + 10);
    EXPECT_EQ(description->frame().size.width, screenWidth);
    EXPECT_EQ(description->frame().size.height, CGRectGetMaxY(des) + 10);
}

TEST_F(VideoScreensTest, ASignedInUsersCommentReachesTheServiceAndShowsAtRowThree) {
    bootToTabs();
    signUp("13731313131", "comment-pass");
    ASSERT_TRUE(MRUserInfo::sharedMRUserInfo()->isAreadyLoggin());
    auto screen = openFromRecommend();
    ASSERT_TRUE(screen);
    const long rows = screen->table_view()->numberOfRowsInSection(0);
    auto input = std::dynamic_pointer_cast<ForumTableViewCell>(
        screen->table_view()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(2, 0)));
    ASSERT_TRUE(input);
    ASSERT_TRUE(input->textFieldShouldBeginEditing(*input->askField()));
    input->askField()->setText("海边的舞台太美了");
    EXPECT_TRUE(input->textFieldShouldReturn(*input->askField()));
    waitForReplies();

    EXPECT_EQ(screen->table_view()->numberOfRowsInSection(0), rows + 1);
    auto row3 = std::dynamic_pointer_cast<ForumTableViewCell>(
        screen->table_view()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(3, 0)));
    ASSERT_TRUE(row3);
    EXPECT_EQ(row3->contentLabel()->text(), "海边的舞台太美了");
    EXPECT_EQ(row3->nickLabel()->text(), MRUserInfo::sharedMRUserInfo()->nickname());
    EXPECT_EQ(row3->agoTimeLabel()->text(), "现在");
    EXPECT_EQ(input->askField()->text(), "");

    // The service keeps it: the first comment of the first page now.
    const Value page = post(ServiceActions::GetComments, Value::dict({{"videocode", "1001"}, {"page", "1"}}));
    ASSERT_GT(page["comments"].count(), 0u);
    EXPECT_EQ(page["comments"][0]["commentcontent"].stringValue(), "海边的舞台太美了");
}

TEST_F(VideoScreensTest, AFailedDetailKeepsTheListsSignInRule) {
    bootToTabs();
    setFault("Detail", "status-500");
    auto model = std::make_shared<RecommendModel>();
    model->videocode = "1005";
    model->videourl = "http://127.0.0.1:1/videos/1005-sd.mp4";
    model->isneedlogin = true;
    auto screen = std::make_shared<VideoViewController>();
    screen->recommendModel = model;
    push(0, screen);
    ASSERT_TRUE(screen->videoModel());
    EXPECT_EQ(screen->videoModel()->videosd, model->videourl);
    screen->playEvent();
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->message(), "请先登录才能操作哦");
    EXPECT_FALSE(presentedPlayer(screen));
}

TEST_F(VideoScreensTest, OnAMobileNetworkCancelLeavesTheScreenAndContinuePlays) {
    bootToTabs();
    auto screen = openFromRecommend();
    setNetwork(NetworkStatus::cellular("CTRadioAccessTechnologyLTE"));
    screen->playEvent();
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->tag(), VideoViewController::kAlertMobile);
    frontAlert()->clickButtonAtIndex(0);
    EXPECT_FALSE(presentedPlayer(screen));
    screen->playEvent();
    frontAlert()->clickButtonAtIndex(1);
    EXPECT_TRUE(presentedPlayer(screen));
    EXPECT_EQ(Video::getInstance()->url(), screen->videoModel()->videosd);
}

TEST_F(VideoScreensTest, AVideoFromTheRecommendListPlaysToItsEndAndAgainFromTheDownloadedFile) {
    bootToTabs();
    auto screen = openFromRecommend();
    screen->playEvent();
    auto player = presentedPlayer(screen);
    ASSERT_TRUE(player);
    EXPECT_TRUE(OrientationsManeger::getInstance()->orientation());
    EXPECT_EQ(player->vrView()->openedURL()->absoluteString(), screen->videoModel()->videosd);
    ASSERT_TRUE(runUntil([&] { return !player->backBtn()->isHidden(); }, 5));  // ready
    EXPECT_NEAR(player->timeSlider()->maximumValue(), 4, 0.1);
    ASSERT_TRUE(runUntil([&] { return player->videoNumber() == 1; }, 6));  // the end: again from 0
    EXPECT_EQ(player->timeLeftLabel()->text().substr(player->timeLeftLabel()->text().size() - 4), "0:04");
    EXPECT_FALSE(player->vrView()->paused());
    EXPECT_LT(player->vrView()->currentTime(), 1);
    player->back();
    player->back();  // a second tap does nothing more
    UIViewController::finishRunningTransitions();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_FALSE(OrientationsManeger::getInstance()->orientation());
    // The player gives the sound back: other audio may resume.
    EXPECT_FALSE(AVAudioSession::sharedInstance().isActive());
    EXPECT_TRUE(AVAudioSession::sharedInstance().lastDeactivationNotifiedOthers());

    // Downloaded, it plays from the file without any network.
    auto item = std::make_shared<DownloadModel>();
    item->setVideocode("1001");
    item->setVideoUrl(screen->videoModel()->video4k);
    item->setStartTime("1");
    DownloadManager::sharedDownloadManager()->downLoadNewVideo(item);
    ASSERT_TRUE(runUntil([&] { return !screen->localVideoPath().empty(); }, 30));
    setNetwork(NetworkStatus::none());
    screen->playEvent();
    player = presentedPlayer(screen);
    ASSERT_TRUE(player);
    EXPECT_EQ(Video::getInstance()->url(), "file://" + screen->localVideoPath());
    EXPECT_TRUE(player->vrView()->openedURL()->isFileURL());
    ASSERT_TRUE(runUntil([&] { return player->videoNumber() == 1; }, 10));
}

TEST_F(VideoScreensTest, APlayListWrapsAndAPausedVideoKeepsItsControls) {
    bootToTabs();
    const std::string root = service_->root();
    auto player = std::make_shared<VRPlayerViewController>();
    player->setUrlStr_Arr({root + "videos/1001-sd.mp4", root + "videos/1002-sd.mp4", root + "videos/1001-4k.mp4"});
    delegate_->tabbarVC()->presentViewControllerAnimatedCompletion(player, false);
    UIViewController::finishRunningTransitions();
    ASSERT_TRUE(runUntil([&] { return !player->backBtn()->isHidden(); }, 5));
    player->playPause();  // paused: the 8-second hide does nothing
    clock_->advance(9);
    clock_->settle();
    EXPECT_TRUE(player->isShowing());
    player->playPause();
    ASSERT_TRUE(runUntil([&] { return !player->isShowing(); }, 6));  // playing again: hidden after 5 s
    player->tapDetected();
    EXPECT_FALSE(player->backBtn()->isHidden());  // the user can always leave
    ASSERT_TRUE(runUntil([&] { return player->isShowing(); }, 1));

    for (long next : {1, 2, 0}) {
        ASSERT_TRUE(runUntil([&] { return player->videoNumber() == next; }, 6)) << next;
        EXPECT_EQ(Video::getInstance()->url(), player->urlStr_Arr()[static_cast<std::size_t>(next)]);
    }

    player->sliderTapped(player->timeSlider()->frame().size.width / 2);  // the middle: half the length at once
    EXPECT_NEAR(player->timeSlider()->value(), player->timeSlider()->maximumValue() / 2, 0.01);
    player->controlMode();
    EXPECT_TRUE(player->vrView()->vrMode());
    EXPECT_EQ(player->vrButton()->titleForState(UIControlStateNormal), "单屏模式");
    player->mute();
    EXPECT_TRUE(player->vrView()->sensorsDisabled());
    EXPECT_EQ(player->muteButton()->titleForState(UIControlStateNormal), "开陀螺仪");
}

// Held upright, the device shows the VR player in the landscape it prefers
// for presentation; leaving it stands the detail screen upright again.
TEST_F(VideoScreensTest, TheVRPlayerComesUpInLandscapeRightAndLeavesInPortrait) {
    // Players of earlier tests may have left the flag and the interface turned.
    OrientationsManeger::getInstance()->setOrientation(false);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortrait);
    bootToTabs();
    auto screen = openFromRecommend();
    UIApplication::sharedApplication()->updateInterfaceOrientation();
    ASSERT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
    screen->playEvent();
    auto player = presentedPlayer(screen);
    ASSERT_TRUE(player);
    EXPECT_EQ(player->preferredInterfaceOrientationForPresentation(), UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationLandscapeRight);
    player->back();
    UIViewController::finishRunningTransitions();
    clock_->settle();
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
}

TEST_F(VideoScreensTest, TheQualityPanelAsksForSignInAndConsent) {
    bootToTabs();
    auto model = std::make_shared<RecommendModel>();
    model->videocode = "1002";
    model->videourl = service_->root() + "videos/1002-sd.mp4";
    model->videourl4k = service_->root() + "videos/1002-4k.mp4";
    auto button = DownButton::buttonWithFile(model);
    auto panelOf = [&] {
        button->downloadVideo();
        auto views = delegate_->tabbarVC()->view()->subviews();
        return std::dynamic_pointer_cast<DownLoadView>(views.back());
    };
    auto panel = panelOf();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->qualityButton(kQuality2kTag)->isHidden());
    panel->shareEvent(panel->qualityButton(kQuality4kTag));  // signed out
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->message(), "请先登录才能操作哦");
    EXPECT_TRUE(panel->superview());  // an alert leaves the panel

    MRUserInfo::sharedMRUserInfo()->setIsAreadyLoggin(true);
    setNetwork(NetworkStatus::cellular("CTRadioAccessTechnologyLTE"));
    panel->shareEvent(panel->qualityButton(kQuality2kTag));
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->tag(), kQuality2kTag);
    frontAlert()->clickButtonAtIndex(1);  // "继续下载"
    EXPECT_FALSE(panel->superview());
    auto manager = DownloadManager::sharedDownloadManager();
    ASSERT_EQ(manager->model_array_list().size(), 1u);
    EXPECT_EQ(manager->model_array_list()[0]->wwanDown(), "yes");
    EXPECT_EQ(manager->model_array_list()[0]->videoUrl(), model->videourl);
    EXPECT_TRUE(button->isSelected());

    // Without a 2k address the 4k button takes the left place.
    model->videourl.clear();
    model->videocode = "9999";
    auto lone = DownButton::buttonWithFile(model);
    button = lone;
    auto single = panelOf();
    EXPECT_TRUE(single->qualityButton(kQuality2kTag)->isHidden());
    EXPECT_EQ(single->qualityButton(kQuality4kTag)->center().x, single->card()->frame().size.width * 0.25);
}

TEST_F(VideoScreensTest, TheDownloadButtonIsSelectedWhileEitherArchiveHoldsTheItem) {
    bootToTabs();
    auto model = std::make_shared<RecommendModel>();
    model->videocode = "77";
    for (const char* archive : {"download", "downloadFinish"}) {
        Utils::deleteDataFile("download");
        Utils::deleteDataFile("downloadFinish");
        EXPECT_FALSE(DownButton::buttonWithFile(model)->isSelected());
        Utils::saveDataTo(Value::dict({{"77", Value::dict()}}), archive);
        auto button = DownButton::buttonWithFile(model);
        EXPECT_TRUE(button->isSelected()) << archive;
        EXPECT_FALSE(button->isUserInteractionEnabled()) << archive;
    }
}

TEST_F(VideoScreensTest, WatchLaterQueuesOnceAndAddingAFavouriteNeedsTheUser) {
    bootToTabs();
    auto model = std::make_shared<RecommendModel>();
    model->videocode = "1002";
    auto wait = WaitButton::buttonWithFile(model);
    wait->waitEvent();  // signed out
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->message(), "请先登录才能操作哦");
    auto favourite = FavoriteButton::buttonWithFile(model);
    EXPECT_FALSE(favourite->isSelected());
    UIAlertView::resetAlertRecords();
    favourite->favoriteEvent();
    ASSERT_TRUE(frontAlert());
    EXPECT_EQ(frontAlert()->message(), "请先登录才能操作哦");
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
    waitForReplies();
    EXPECT_EQ(requestsFor("Collection"), 0);

    MRUserInfo::sharedMRUserInfo()->setIsAreadyLoggin(true);
    wait->waitEvent();
    wait->waitEvent();
    EXPECT_TRUE(wait->isSelected());
    EXPECT_EQ(NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(Utils::loadDataFrom(kHoldLookArchive)).size(),
              1u);
    EXPECT_EQ(ProgressHUD::shownTexts().back(), "已添加");
}

// A favourite is taken back at once, with no sign-in check; the state follows
// the service's answer only.
TEST_F(VideoScreensTest, AFavouriteIsTakenBackWithoutASignInCheck) {
    bootToTabs();
    auto model = std::make_shared<RecommendModel>();
    model->videocode = "1002";
    model->isfavorite = true;
    auto favourite = FavoriteButton::buttonWithFile(model);
    ASSERT_TRUE(favourite->isSelected());

    UIAlertView::resetAlertRecords();
    favourite->favoriteEvent();  // signed out
    EXPECT_FALSE(frontAlert());
    waitForReplies();
    EXPECT_EQ(requestsFor("CancelCollection"), 1);
    EXPECT_TRUE(favourite->isSelected());  // the service refused: nothing changes

    signUp("13800000146", "secret146");
    favourite->favoriteEvent();  // now it is the user's: posted again, and taken back
    waitForReplies();
    EXPECT_EQ(requestsFor("CancelCollection"), 2);
    EXPECT_FALSE(favourite->isSelected());
    EXPECT_EQ(ProgressHUD::shownTexts().back(), "取消收藏");
    EXPECT_FALSE(frontAlert());

    favourite->favoriteEvent();  // not a favourite: adding posts "Collection"
    waitForReplies();
    EXPECT_EQ(requestsFor("Collection"), 1);
    EXPECT_TRUE(favourite->isSelected());
    EXPECT_EQ(ProgressHUD::shownTexts().back(), "已收藏");
}

}  // namespace
