/*
 * Exercises the content player screen, the picture-set screen and the shared player, from plain
 * layout arithmetic up to playback of the four-second test video. The first tests build a bar, a
 * cell or a player manager alone; the later ones boot the tabs against the local service and push
 * a screen on top. Time is virtual, so seeks, timeouts and transitions are brought about by
 * settling or advancing the clock. The shared player outlives each test, so tests that listen to
 * it directly install a fresh recording delegate before loading anything. Where the network
 * matters it is set before the screen opens, because Wi-Fi starts the video at once and a mobile
 * connection holds it back.
 */
#include "app/media/screens/ContentDetailCells.h"
#include "app/media/screens/DWContentPlayerConsoleV.h"
#include "app/media/screens/VideoViewController.h"
#include "app/models/ColumnModel.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSURL.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/uikit/AVPlayerLayer.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "tests/app/media/screens/ContentScreensFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using contenttest::ContentScreensTest;
using contenttest::ContentVideos;

// What the shared player told its delegate, in order.
class RecordingPlayerDelegate : public MusicPlayerDelegate {
public:
    void playFinish() override { calls.push_back("finish"); }
    // Position reports stay out of the call list; otherwise a varying number of them would break
    // the exact sequences the tests compare.
    void playWithTime(float seconds) override {
        last = seconds;
        ++times;
    }
    void loadFinish() override { calls.push_back("ready"); }
    // Both flags go into one word: (true, true) is recorded as "keepUp+seek", (false, false) as
    // "empty".
    void playBackChangeSeekTime(bool ready, bool seek) override {
        calls.push_back(std::string(ready ? "keepUp" : "empty") + (seek ? "+seek" : ""));
    }
    void loadFail() override { calls.push_back("fail"); }
    std::vector<std::string> calls;
    float last = -1;
    long times = 0;
};

// The last visible alert counts as the front one; nullptr when none is showing.
std::shared_ptr<UIAlertView> frontContentAlert() {
    auto alerts = UIAlertView::visibleAlerts();
    return alerts.empty() ? nullptr : alerts.back();
}

// Gives nullptr when the row yields no cell or one of another class, so a wrong row shows up as a
// failed check on the pointer.
std::shared_ptr<DWContentPlayerCellTableViewCell>
contentRow(const std::shared_ptr<DWContentPlayerViewController>& screen, long row) {
    return std::dynamic_pointer_cast<DWContentPlayerCellTableViewCell>(
        screen->tabV()->cellForRowAtIndexPath(NSIndexPath::indexPathForRowInSection(row, 0)));
}

TEST(ContentConsole, ButtonsAreSquaresOfTheBarLessItsMargins) {
    DWContentPlayerConsoleV bar;
    bar.setFrame(CGRectMake(0, 0, 355, 30));
    // The bar is 30 high with 5 above and below, hence squares of 20. From the right: 355 - 10 -
    // 20 = 325 for full screen, 325 - 10 - 20 = 295 for VR. The slider takes what is left between
    // the gaps of 10, from 40 to 285.
    EXPECT_EQ(bar.btnPlay->frame(), CGRectMake(10, 5, 20, 20));
    EXPECT_EQ(bar.btnFullScreen->frame(), CGRectMake(325, 5, 20, 20));
    EXPECT_EQ(bar.btnFullImgV->frame(), CGRectMake(329, 7, 16, 16));  // 4 smaller, same right edge
    EXPECT_EQ(bar.btnVR->frame(), CGRectMake(295, 5, 20, 20));
    EXPECT_EQ(bar.sldV->frame(), CGRectMake(40, 5, 245, 20));
    bar.btnVR->setHidden(true);  // the slider keeps its place
    EXPECT_EQ(bar.sldV->frame(), CGRectMake(40, 5, 245, 20));
}

TEST(CaptionPanel, ShortCaptionsFitTheHeaderLongOnesScrollUp) {
    struct Case {
        CGFloat h;
        CaptionPanelGeometry g;
    };
    const CGFloat W = 375, A = 603;
    // Up to a caption height of 100 the panel keeps its least height, 130; above that it is the
    // caption plus 30, and the two rules meet at 100. For 250 the panel is 280 high and its
    // container starts 280 - 130 = 150 down, so 130 points show at first. The content height, 150
    // + 280 = 430, lets the rest scroll up by exactly 150.
    const Case cases[] = {
        {20, {CGRectMake(0, A - 130, W, 130), CGSizeMake(W, 130), CGRectMake(0, 0, W, 130)}},
        {99.5, {CGRectMake(0, A - 130, W, 130), CGSizeMake(W, 130), CGRectMake(0, 0, W, 130)}},
        {100, {CGRectMake(0, A - 130, W, 130), CGSizeMake(W, 130), CGRectMake(0, 0, W, 130)}},
        {250, {CGRectMake(0, A - 280, W, 280), CGSizeMake(W, 430), CGRectMake(0, 150, W, 280)}},
    };
    for (const Case& c : cases) {
        const CaptionPanelGeometry g = captionPanelGeometry(c.h, W, A);
        EXPECT_EQ(g.panel, c.g.panel) << c.h;
        EXPECT_EQ(g.contentSize, c.g.contentSize) << c.h;
        EXPECT_EQ(g.container, c.g.container) << c.h;
    }
}

TEST(ContentRows, HeightFollowsPictureAndCaptionWithTheBadgeInTheCorner) {
    DWContentPlayerCellTableViewCell cell(UITableViewCellStyleDefault, "cell");
    cell.setFrame(CGRectMake(0, 0, 375, 44));
    cell.lable->setText("");
    // 199.6875 is a 16:9 picture at the cell's inner width, 355 × 9 / 16. With no text, 15 points
    // remain besides the picture. At picture height 0 the badge's frame lies above the row, at y =
    // -40.
    for (CGFloat picture : {0.0, 100.0, 199.6875}) {
        cell.setPictureHeight(picture);
        EXPECT_DOUBLE_EQ(cell.sizeThatFits(CGSizeMake(375, 0)).height, 15 + picture) << picture;
        EXPECT_EQ(cell.badgeImgeView->frame(), CGRectMake(355 - 40, picture - 40, 40, 40)) << picture;
    }
    cell.lable->setText("一行字");
    cell.setPictureHeight(0);
    // The exact height depends on how the text is measured, so only the growth is checked.
    EXPECT_GT(cell.sizeThatFits(CGSizeMake(375, 0)).height, 15);
}

TEST(SharedPlayer, NewManagerIsStillAndMakesItsPlayerOnFirstUse) {
    auto manager = std::make_shared<MusicPlayerManager>();
    // State and volume are read before player() is called, as that call is what brings the player
    // into being.
    EXPECT_FALSE(manager->isPlaying());
    EXPECT_FLOAT_EQ(manager->volume(), 0.5f);
    EXPECT_TRUE(manager->player());
    // Two plays in a row leave one position timer.
    manager->play();
    // Held here so that it can still be asked after the manager has replaced it; a first timer
    // left running would report every position twice.
    auto first = manager->timer();
    manager->play();
    EXPECT_FALSE(first->isValid());
    EXPECT_TRUE(manager->timer()->isValid());
    manager->pause();
    EXPECT_FALSE(manager->timer());
}

// Buffering: the first stall only shows and hides the indicator; later
// recoveries also ask for a seek; without a delegate nothing changes.
TEST(SharedPlayer, BufferReportsAskForASeekFromTheSecondStallOn) {
    auto manager = std::make_shared<MusicPlayerManager>();
    // A stall nobody listens to must not count as the first one, or the first recovery below could
    // already ask for a seek.
    manager->observeValueForKeyPath("playbackBufferEmpty", Value::dict());
    EXPECT_FALSE(manager->notFirst());  // no delegate: flags untouched
    auto delegate = std::make_shared<RecordingPlayerDelegate>();
    manager->delegate = delegate;
    for (const char* key : {"playbackBufferEmpty", "playbackLikelyToKeepUp", "playbackBufferEmpty",
                            "playbackLikelyToKeepUp", "playbackLikelyToKeepUp"})
        manager->observeValueForKeyPath(key, Value::dict({{"new", true}}));
    // The last recovery has no stall before it and is reported plain: one stall gives at most one
    // seek request.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"empty", "keepUp", "empty", "keepUp+seek", "keepUp"}));
}

TEST_F(ContentScreensTest, SharedPlayerIgnoresTheEndOfAnotherPlayersItem) {
    auto manager = MusicPlayerManager::shareMusicPlayer();
    auto delegate = std::make_shared<RecordingPlayerDelegate>();
    manager->delegate = delegate;
    manager->playWithURL(service_->root() + "videos/1003-2k.mp4");
    // Waiting for any report at all, then checking that it is "ready", also catches a failure that
    // comes first.
    ASSERT_TRUE(runUntil([&] { return !delegate->calls.empty(); }, 5));
    EXPECT_EQ(delegate->calls.front(), "ready");
    EXPECT_TRUE(manager->isPlaying());

    // The AR scene's own player plays its item to the end.
    auto other =
        AVPlayer::playerWithURL(NSURL::fileURLWithPath((ContentVideos::shared().folder / "1003-2k.mp4").string()));
    bool otherEnded = false;
    // Filtered on the other player's item, so the flag cannot be set by the shared player's own
    // end.
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        AVPlayerItemDidPlayToEndTimeNotification, other->currentItem().get(),
        [&](const NSNotification&) { otherEnded = true; });
    ASSERT_TRUE(runUntil([&] { return other->currentItem()->status() == AVPlayerItemStatusReadyToPlay; }, 2));
    // Half a second before the end of a four-second video: the other item finishes soon, while the
    // shared one, started from the beginning, is still running.
    other->seekToTime(CMTimeMakeWithSeconds(3.5, 1000));
    other->play();
    ASSERT_TRUE(runUntil([&] { return otherEnded; }, 2));
    // The block writes to a local variable by reference, so it must be gone before this test
    // returns.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    // Counted rather than compared as a whole list, since buffering reports may come in between.
    const auto finishes = [&] { return std::count(delegate->calls.begin(), delegate->calls.end(), "finish"); };
    EXPECT_EQ(finishes(), 0);
    EXPECT_TRUE(manager->isPlaying());

    // Its own item's end is reported, once.
    ASSERT_TRUE(runUntil([&] { return finishes() > 0; }, 6));
    EXPECT_EQ(finishes(), 1);
}

TEST_F(ContentScreensTest, SeeksResumeOnlyWhenNotInterrupted) {
    auto manager = MusicPlayerManager::shareMusicPlayer();
    auto delegate = std::make_shared<RecordingPlayerDelegate>();
    manager->delegate = delegate;
    manager->playWithURL(service_->root() + "videos/1003-2k.mp4");
    ASSERT_TRUE(runUntil([&] { return manager->isPlaying(); }, 5));

    manager->seekWithTime(1);
    manager->seekWithTime(2.5f);  // overtakes the first
    // A seek holds playback until it completes; the clock has not been settled yet.
    EXPECT_FALSE(manager->isPlaying());
    clock_->settle();
    EXPECT_TRUE(manager->isPlaying());
    // The overtaken seek to 1 must neither move the position nor resume playback from there.
    EXPECT_NEAR(CMTimeGetSeconds(manager->player()->currentTime()), 2.5, 0.05);

    manager->seekWithTime(1);
    // Stop comes while the seek is still pending. Its completion must not start playback again,
    // and the position has to end at 0, not at the 1 second asked for.
    manager->stop();  // interrupts the seek: nothing plays again
    clock_->settle();
    // Extra time after settling gives a late resume the chance to show itself.
    clock_->advance(0.5);
    EXPECT_FALSE(manager->isPlaying());
    EXPECT_EQ(manager->player()->rate(), 0);
    EXPECT_NEAR(CMTimeGetSeconds(manager->player()->currentTime()), 0, 0.01);
}

TEST_F(ContentScreensTest, AnItemThatNeverBecomesReadyIsReportedWithinTheBound) {
    auto manager = MusicPlayerManager::shareMusicPlayer();
    auto delegate = std::make_shared<RecordingPlayerDelegate>();
    manager->delegate = delegate;
    manager->playWithURL("no address at all");
    // One second short of the bound nothing may be reported; the next 1.5 seconds go half a second
    // past it, and exactly one failure is expected.
    clock_->advance(MusicPlayerManager::kReadyTimeout - 1);
    EXPECT_TRUE(delegate->calls.empty());
    clock_->advance(1.5);
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"fail"});
}

TEST_F(ContentScreensTest, TheVRButtonNeedsAVRCodeAndRowOneTakesThePictureSet) {
    struct Case {
        const char* code;
        bool vr;
        const char* atlas;
    };
    // The three items keep the VR button and the picture set apart: 1003 has both, 1009 only VR,
    // 1015 only the set.
    const Case cases[] = {{"1003", true, "1008"}, {"1009", true, ""}, {"1015", false, "1012"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        setNetwork(NetworkStatus::cellular("CTRadioAccessTechnologyLTE"));  // nothing starts playing
        auto screen = openContent(c.code);
        // Cleared after the screen has opened, so what the session records by the end of this pass
        // comes from leaving it.
        AVAudioSession::sharedInstance().reset();  // what the screen does on leaving, seen below
        ASSERT_TRUE(screen->model());
        EXPECT_FALSE(screen->lbTitle()->text().empty());
        EXPECT_EQ(screen->consoleV()->btnVR->isHidden(), !c.vr);
        ASSERT_EQ(screen->tabV()->numberOfRowsInSection(0), 4);  // the text row and three pictures
        auto text = contentRow(screen, 0);
        ASSERT_TRUE(text);
        // The text row carries no picture; the pictures start at row 1.
        EXPECT_EQ(text->pictureHeight(), 0);
        EXPECT_EQ(text->lable->text(), screen->model()->textcontent);
        auto first = contentRow(screen, 1);
        ASSERT_TRUE(first);
        EXPECT_DOUBLE_EQ(first->pictureHeight(), (375.0 - 20) * 9 / 16);
        // The first character of an empty string is 0, so the badge is expected to be hidden just
        // where the table names no picture set.
        EXPECT_EQ(first->badgeImgeView->isHidden(), *c.atlas == 0);
        EXPECT_TRUE(contentRow(screen, 2)->badgeImgeView->isHidden());
        EXPECT_FALSE(screen->mgr());

        if (*c.atlas) {
            ASSERT_EQ(first->imgV->gestureRecognizers().size(), 1u);
            screen->gotoPictures();
            UIViewController::finishRunningTransitions();
            waitForReplies();
            auto pictures = std::dynamic_pointer_cast<DWContentAndPicViewController>(
                screen->navigationController()->topViewController());
            ASSERT_TRUE(pictures);
            EXPECT_EQ(pictures->infoId, c.atlas);
            EXPECT_TRUE(pictures->navigationItem().rightBarButtonItems().empty());  // no list record: no like or share
        }
        // Goes back to the root, not one step, because the picture set may lie on top of the
        // content screen; the next item then starts from the same stack.
        tab(0)->popToRootViewControllerAnimated(false);
        UIViewController::finishRunningTransitions();
        // Leaving gives the sound back: other audio may resume.
        EXPECT_FALSE(AVAudioSession::sharedInstance().isActive());
        EXPECT_TRUE(AVAudioSession::sharedInstance().lastDeactivationNotifiedOthers());
    }
}

TEST_F(ContentScreensTest, AColumnItemAsksForItsColid) {
    auto item = std::make_shared<ColumnModel>();
    item->colid = "1015";
    auto screen = std::make_shared<DWContentPlayerViewController>();
    screen->columnModel = item;
    setNetwork(NetworkStatus::cellular("CTRadioAccessTechnologyLTE"));
    push(0, screen);
    waitForReplies();
    // With no recommend item set, the code to ask for comes from the column item.
    EXPECT_EQ(screen->videocode(), "1015");
    ASSERT_TRUE(screen->model());
    EXPECT_EQ(screen->model()->atlas, "1012");

    // A like marks the list record and tells the list.
    struct Reloads : VideoViewDelegate {
        int count = 0;
        void hasZanRefresh() override { ++count; }
    };
    auto list = std::make_shared<Reloads>();
    screen->delegate = list;
    auto pictures = std::make_shared<DWContentAndPicViewController>();  // the same bar on the picture set
    pictures->columnModel = item;
    pictures->delegate = list;
    pictures->infoId = "1012";
    push(0, pictures);
    // Both bars work on the same list record although the picture set shows 1012 and the content
    // 1015. Each like tells the list once, hence a count of 2.
    for (const auto& bar : {screen->barButtons(), pictures->barButtons()}) {
        ASSERT_TRUE(bar.like);
        EXPECT_EQ(bar.items.size(), 3u);
        // The reply carries the new total, which replaces the old one: after both likes it is
        // still "7".
        bar.like->zanComplete(Value("7"));
    }
    EXPECT_TRUE(item->ispraises);
    EXPECT_EQ(item->likestotal, "7");
    EXPECT_EQ(list->count, 2);
}

TEST_F(ContentScreensTest, OnAMobileNetworkTheWarningComesBeforeAnyPlaying) {
    setNetwork(NetworkStatus::cellular("CTRadioAccessTechnologyLTE"));
    auto screen = openContent("1003");
    // The address is already known, so the player is missing because of the network and not for
    // want of something to play.
    ASSERT_FALSE(screen->url().empty());
    EXPECT_FALSE(screen->isWlan());
    EXPECT_FALSE(screen->mgr());

    for (long button : {0L, 1L}) {  // "取消观看", then "继续观看"
        screen->tapAction();
        auto alert = frontContentAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "提示");
        EXPECT_EQ(alert->message(), "您现在使用的是移动网络，继续观看可能产生超额流量费用。");
        EXPECT_EQ(alert->buttonTitleAtIndex(button), button ? "继续观看" : "取消观看");
        // On the second pass this also proves that the cancel button of the first pass started
        // nothing.
        EXPECT_FALSE(screen->mgr());
        alert->clickButtonAtIndex(button);
        clock_->settle();
    }
    ASSERT_TRUE(screen->mgr());
    ASSERT_TRUE(playUntil(screen, 0.5f));
    EXPECT_FLOAT_EQ(screen->duration(), 4);
    // The slider runs in seconds, so its maximum has to follow the video's duration.
    EXPECT_FLOAT_EQ(screen->consoleV()->sldV->maximumValue(), 4);
    EXPECT_FALSE(screen->playerHud());
    EXPECT_FALSE(screen->imgVplayer()->image());  // the cover gives way to the video
    EXPECT_EQ(screen->imgVplayer()->layer()->sublayers().size(), 1u);
    EXPECT_TRUE(screen->hideConsole());
}

TEST_F(ContentScreensTest, BufferingEventsReachTheScreenAndItsSlider) {
    auto screen = openContent("1003");  // Wi-Fi: starts at once
    ASSERT_TRUE(screen->mgr());
    ASSERT_TRUE(playUntil(screen, 1));
    // The slider shows the same seconds the screen reports, not a fraction of the duration.
    EXPECT_NEAR(screen->consoleV()->sldV->value(), screen->currentTime(), 1e-6);
    auto manager = screen->mgr();
    // The buffer changes are handed straight to the manager, so the test needs no real stall; the
    // reports still travel through the delegate to the screen.
    manager->observeValueForKeyPath("playbackBufferEmpty", Value::dict({{"new", true}}));
    EXPECT_TRUE(screen->playerHud());
    manager->observeValueForKeyPath("playbackLikelyToKeepUp", Value::dict({{"new", true}}));
    EXPECT_FALSE(screen->playerHud());
    EXPECT_TRUE(manager->isPlaying());
    // A second stall: the recovery seeks back to the last reported place.
    manager->observeValueForKeyPath("playbackBufferEmpty", Value::dict({{"new", true}}));
    // Read between stall and recovery, since this is the place the recovery must seek back to.
    const float at = screen->currentTime();
    manager->observeValueForKeyPath("playbackLikelyToKeepUp", Value::dict({{"new", true}}));
    EXPECT_FALSE(manager->isPlaying());  // seeking
    clock_->settle();
    EXPECT_TRUE(manager->isPlaying());
    EXPECT_NEAR(CMTimeGetSeconds(manager->player()->currentTime()), at, 0.02);

    // Pause and resume from the bar.
    screen->btnPlayAction();
    EXPECT_FALSE(manager->isPlaying());
    screen->btnPlayAction();
    EXPECT_TRUE(manager->isPlaying());
}

TEST_F(ContentScreensTest, FullScreenAndBackKeepThePosition) {
    auto screen = openContent("1003");
    ASSERT_TRUE(playUntil(screen, 1));
    auto navigation = screen->navigationController();
    // Kept for two later checks: the screen must remember this frame in full screen and put the
    // layer back to it afterwards.
    const CGRect layerFrame = screen->layer()->frame();
    EXPECT_EQ(layerFrame, CGRectMake(0, 0, 355, 355 * 9.0 / 16));

    screen->btnFullSCRAction();
    clock_->settle();
    EXPECT_TRUE(screen->Full());
    EXPECT_TRUE(screen->prefersStatusBarHidden());
    EXPECT_TRUE(UIInterfaceOrientationIsLandscape(UIApplication::sharedApplication()->statusBarOrientation()));
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // Hidden by full screen itself, as this item does have a VR version; the way back must show
    // the button again.
    EXPECT_TRUE(screen->consoleV()->btnVR->isHidden());
    EXPECT_EQ(screen->imgVplayer()->frame().size, CGSizeMake(667, 667 * 9.0f / 16));
    EXPECT_EQ(screen->blackV()->frame().size, screen->view()->bounds().size);
    EXPECT_EQ(screen->AVLFrame(), layerFrame);
    // The height again follows 16:9: 667 × 9 / 16 = 375.1875.
    EXPECT_EQ(screen->layer()->frame(), CGRectMake(0, 0, 667, 667 * 9.0f / 16));
    EXPECT_TRUE(screen->hideConsole());
    const float before = screen->currentTime();
    clock_->advance(0.5);
    EXPECT_GT(screen->currentTime(), before);  // playing on through the turn

    screen->btnFullSCRAction();
    clock_->settle();
    EXPECT_FALSE(screen->Full());
    EXPECT_EQ(UIApplication::sharedApplication()->statusBarOrientation(), UIInterfaceOrientationPortrait);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
    EXPECT_FALSE(screen->consoleV()->btnVR->isHidden());  // 1003 has a VR version
    EXPECT_EQ(screen->layer()->frame(), layerFrame);
    EXPECT_EQ(screen->blackV()->frame().size, CGSizeMake(355, 355 * 9.0f / 16));
    // Half a second has passed, but 0.4 is enough: the reported position may lag a little behind
    // the clock. A restart from 0 would still fail here.
    EXPECT_GE(screen->currentTime(), before + 0.4f);
    EXPECT_TRUE(screen->mgr()->isPlaying());
}

TEST_F(ContentScreensTest, TheEndBringsBackTheCoverAndALostVideoStopsTheSpinner) {
    auto screen = openContent("1003");
    // Playback has to be under way first. Before it starts there is no manager either, and the
    // wait for its end could succeed at once.
    ASSERT_TRUE(playUntil(screen, 0.1f));
    ASSERT_TRUE(runUntil([&] { return !screen->mgr(); }, 6));
    EXPECT_FALSE(screen->layer());
    EXPECT_FALSE(screen->hideConsole());
    EXPECT_EQ(screen->consoleV()->sldV->value(), 0);
    // The cover may return a little after the player is gone, so it gets a wait of its own.
    ASSERT_TRUE(runUntil([&] { return screen->imgVplayer()->image() != nullptr; }, 1));

    // 1015's video is not in the service's folder: it never plays, and the
    // spinner ends with the error (a load that hangs ends the same way
    // within the bound, SharedPlayer's test above).
    ProgressHUD::resetRecords();
    auto lost = openContent("1015");
    ASSERT_TRUE(runUntil([&] { return !lost->mgr(); }, MusicPlayerManager::kReadyTimeout + 1));
    EXPECT_FALSE(lost->playerHud());
    const auto texts = ProgressHUD::shownTexts();
    ASSERT_FALSE(texts.empty());
    // Only the last text is compared; other messages may have been shown before it.
    EXPECT_EQ(texts.back(), DWContentPlayerViewController::kLoadFailText);
}

// Back from the VR version the screen is built afresh: the cover with its
// control bar in sight, even though the bar was out of sight while the
// video played before.
TEST_F(ContentScreensTest, ComingBackShowsTheFreshScreensControlBar) {
    auto screen = openContent("1003");
    ASSERT_TRUE(playUntil(screen, 0.2f));
    // The time after which the bar has slid away; the fresh screen is later given the same wait.
    clock_->advance(DWContentPlayerViewController::kConsoleSeconds);
    ASSERT_TRUE(screen->hideConsole());
    // In sight means filling the bottom 30 points of the black view. The bounds are read at each
    // call, because the views are rebuilt on the way back.
    const auto inSight = [&] {
        const CGRect bar = screen->consoleV()->frame();
        return CGRectMake(0, screen->blackV()->bounds().size.height - 30, screen->blackV()->bounds().size.width, 30) ==
               bar;
    };
    EXPECT_FALSE(inSight());

    setNetwork(NetworkStatus::cellular("CTRadioAccessTechnologyLTE"));  // nothing starts on return
    screen->btnVRAction();
    UIViewController::finishRunningTransitions();
    waitForReplies();
    screen->navigationController()->popViewControllerAnimated(false);
    UIViewController::finishRunningTransitions();
    waitForReplies();
    // Waits as long as it takes a bar to hide during playback, so one that shows at first and then
    // slides away is caught too.
    clock_->advance(DWContentPlayerViewController::kConsoleSeconds);
    // With a video running the bar could rightly be hidden, and a bar in a detached view would
    // prove nothing, so both are ruled out before the position is checked.
    ASSERT_FALSE(screen->mgr());
    ASSERT_TRUE(screen->blackV()->superview());
    EXPECT_TRUE(inSight()) << "bar at y " << screen->consoleV()->frame().origin.y;
}

TEST_F(ContentScreensTest, PictureSetPagesZoomsAndPans) {
    auto screen = openPictures("1008");
    ASSERT_EQ(screen->kNumOfPic(), 5);
    ASSERT_EQ(screen->arrImgV().size(), 5u);
    EXPECT_EQ(screen->lbIndex()->text(), "1/5");
    EXPECT_FALSE(screen->lbTitle()->text().empty());
    EXPECT_EQ(screen->scrVText()->frame().size.height, 130);  // a short caption
    // There is one pan recogniser for the whole set; it has to sit on the picture being shown and
    // move along with the page.
    EXPECT_EQ(screen->pan()->view(), screen->arrImgV()[0]);

    auto left = std::make_shared<UISwipeGestureRecognizer>();
    left->setDirection(UISwipeGestureRecognizerDirectionLeft);
    auto right = std::make_shared<UISwipeGestureRecognizer>();
    right->setDirection(UISwipeGestureRecognizerDirectionRight);
    screen->swipAction(right);  // already at the first
    EXPECT_EQ(screen->index(), 0);
    // Index 4 is reached after four swipes from 0; going further must leave index, label, caption
    // and pan recogniser on the last picture.
    for (int i = 0; i < 6; ++i) screen->swipAction(left);  // the last swipe goes nowhere
    clock_->settle();
    EXPECT_EQ(screen->index(), 4);
    EXPECT_EQ(screen->lbIndex()->text(), "5/5");
    EXPECT_EQ(screen->lbContent()->text(), screen->arrStr()[4]);
    EXPECT_EQ(screen->pan()->view(), screen->arrImgV()[4]);

    // Double tap: 2x and the caption out of the way; again: back.
    auto picture = screen->arrImgV()[4];
    auto doubleTap = std::make_shared<UITapGestureRecognizer>();
    // Attached to the picture so that the handler, called directly here, receives a recogniser
    // that has a view.
    picture->addGestureRecognizer(doubleTap);
    screen->tapAction(doubleTap);
    EXPECT_TRUE(screen->zoomed());
    EXPECT_EQ(picture->transform(), CGAffineTransformMakeScale(2, 2));
    // An offset of -130 pushes the caption down by its panel's full height of 130, out of its
    // visible area.
    EXPECT_EQ(screen->scrVText()->contentOffset(), CGPointMake(0, -130));
    // While zoomed, a drag belongs to the picture: paging is switched off and the pan recogniser
    // is on.
    EXPECT_FALSE(screen->scrV()->isScrollEnabled());
    EXPECT_TRUE(screen->pan()->isEnabled());
    screen->tapAction(doubleTap);
    EXPECT_FALSE(screen->zoomed());
    EXPECT_TRUE(CGAffineTransformIsIdentity(picture->transform()));
    EXPECT_EQ(screen->scrVText()->contentOffset(), CGPointMake(0, 0));
    EXPECT_TRUE(screen->scrV()->isScrollEnabled());

    // Pinch steps multiply; a drag moves the zoomed picture.
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    picture->addGestureRecognizer(pinch);
    for (CGFloat step : {1.5, 2.0}) {
        pinch->setScale(step);
        screen->scalePic(pinch);
        // The handler must set the scale back to 1 after using it, so that each step multiplies
        // just once: 1.5 × 2 = 3.
        EXPECT_EQ(pinch->scale(), 1);
    }
    EXPECT_DOUBLE_EQ(picture->transform().a, 3);
    EXPECT_TRUE(screen->zoomed());
    screen->pan()->setTranslationInView(CGPointMake(10, -4), screen->view());
    screen->moveAction(screen->pan());
    // The shift is applied inside the picture's scaled coordinates, so it grows with the zoom: 10
    // × 3 = 30 and -4 × 3 = -12.
    EXPECT_DOUBLE_EQ(picture->transform().tx, 30);
    EXPECT_DOUBLE_EQ(picture->transform().ty, -12);
}

}  // namespace
