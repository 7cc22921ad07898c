// The application frame booted headless on the virtual clock against the
// in-process stand-in service.
#include "app/frame/AccountScreens.h"
#include "app/frame/AppDelegate.h"
#include "app/frame/BaseViewController.h"
#include "app/frame/CustomTabBarController.h"
#include "app/frame/DefaultViewController.h"
#include "app/frame/OrientationsManeger.h"
#include "app/frame/XYSpriteView.h"
#include "app/service/AppSettings.h"
#include "app/service/Utils.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StringFormat.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/frame/FrameBootFixture.h"
#include "tests/support/frame/TestTabRoots.h"
#include "tools/service/WebService.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace {

using FrameTest = frametest::FrameBootTest;

// Boots with no saved data and reads the engine's printed messages for the order of events, then
// checks which window is in front and what the first start leaves behind.
TEST_F(FrameTest, StartUpOrderAndFirstRunRoot) {
    // Capturing has to begin before boot, because the messages looked for are printed while it
    // runs.
    testing::internal::CaptureStdout();
    auto delegate = boot();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(delegate);
    // The controller heard the launch first, then becoming active; the
    // engine runs without its interface until the first AR/VR request.
    const auto launched = printed.find("-> applicationDidFinishLaunching()\n");
    // Stops here if the launch message is missing, since the next search starts from its position.
    ASSERT_NE(launched, std::string::npos) << printed;
    // Searching from the launch message onwards proves the order as well as the presence of the
    // second message.
    EXPECT_NE(printed.find("-> applicationDidBecomeActive()\n", launched), std::string::npos) << printed;
    const auto& engine = *delegate->kovexController();
    EXPECT_FALSE(engine.engineUIReady());
    EXPECT_FALSE(engine.appInactive());
    ASSERT_TRUE(delegate->kovexWindow());
    EXPECT_FALSE(delegate->kovexWindow()->isKeyWindow()) << "the application's window covers the engine's";
    // A first start sets this flag; opening the AR scene clears it, as the AR button test checks
    // at its end.
    EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->boolForKey("VRFirst"));
    // First start: no guide archive, the side-menu container at once.
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->sideViewController());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(delegate->tabbarVC()->selectedIndex(), 0u);
    EXPECT_EQ(delegate->tabbarVC()->barButtonArray().size(), 3u);
    // Three buttons share a width of 375, so each gets 125, and the line under the selected one is
    // half of that, 62.5.
    EXPECT_FLOAT_EQ(delegate->tabbarVC()->buttonW(), 125);
    EXPECT_DOUBLE_EQ(delegate->tabbarVC()->selectLine()->frame().size.width, 62.5);
    for (const char* name : {"recommend.plist", "titles.plist", "chanel.plist"})
        EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(documents() + "/" + name)) << name;
}

TEST_F(FrameTest, LaterStartShowsLaunchScreenThenSwitchesAfterFourSeconds) {
    // A saved guide archive is what makes this a later start. Without it the side-menu container
    // is the root at once, as in the test above.
    Utils::saveDataTo(Value("guide"), "guide");
    auto delegate = boot();
    auto launch = std::dynamic_pointer_cast<DefaultViewController>(delegate->window()->rootViewController());
    ASSERT_TRUE(launch);
    // 3.9 s and then 4.1 s in all enclose the four seconds from both sides. The time is virtual,
    // so the test does not really wait.
    clock_->advance(3.9);
    EXPECT_EQ(delegate->window()->rootViewController(), launch);
    clock_->advance(0.2);
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->sideViewController());
}

TEST_F(FrameTest, ListCachesAreCopiedOnlyWhenRecommendIsMissing) {
    {  // recommend present, titles missing: nothing copied
        // Presence of recommend.plist alone decides whether the copying runs, so this block saves
        // that one file and expects titles.plist to stay missing.
        const std::string docs = Sandbox::documentsPath();
        Utils::saveDataTo(Value("x"), "recommend.plist");
        boot();
        EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(docs + "/titles.plist"));
        // The shared application has to be dropped before the second boot in this test, and
        // recommend.plist removed, so that the next start finds the opposite situation.
        UIApplication::resetSharedApplication();
        std::filesystem::remove(docs + "/recommend.plist");
    }
    // recommend missing, titles present: that copy fails and is logged, the others happen.
    Utils::saveDataTo(Value("mine"), "titles.plist");
    std::vector<std::string> lines;
    // The sink refers to a local vector, so it is installed just for this boot and taken out
    // straight after it.
    setDebugLogSink([&](const std::string& line) { lines.push_back(line); });
    boot();
    setDebugLogSink(nullptr);
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(documents() + "/recommend.plist"));
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(documents() + "/chanel.plist"));
    // The copy does not overwrite an existing file: the text saved before the start is still
    // there.
    EXPECT_EQ(Utils::loadDataFrom("titles.plist").text(), "mine");
    int failures = 0;
    // Adds 1 for a line that contains the message and 0 otherwise. The result has to be exactly 1,
    // since titles.plist is the single copy that finds its target taken.
    for (const auto& line : lines) failures += line.find("ERR:copy file failed:") != std::string::npos;
    EXPECT_EQ(failures, 1);
}

// The two wider screens follow width × 0.828125: 375 gives 310.546875 and 414 gives 342.84375. A
// width of 320 is a case of its own, since that factor would give 265 where 270 is expected.
TEST(SideMenu, WidthForScreenWidths) {
    EXPECT_DOUBLE_EQ(AppDelegate::sideMenuWidthForScreenWidth(320), 270);
    EXPECT_DOUBLE_EQ(AppDelegate::sideMenuWidthForScreenWidth(375), 310.546875);
    EXPECT_DOUBLE_EQ(AppDelegate::sideMenuWidthForScreenWidth(414), 342.84375);
}

// The masks are UIKit's bits: 2 is portrait, 24 is the two landscape directions (8 + 16) and 26 is
// both together. A window that is not key gets portrait whatever the other flags say. For the key
// window the orientation flag gives landscape, and the web view flag adds portrait to that; the
// web view flag alone changes nothing.
TEST(Orientation, MaskForEveryFlagCombination) {
    struct Case {
        bool key, orientation, webView;
        unsigned long mask;
    };
    const Case cases[] = {
        {false, false, false, 2}, {false, false, true, 2}, {false, true, false, 2}, {false, true, true, 2},
        {true, false, false, 2},  {true, false, true, 2},  {true, true, false, 24}, {true, true, true, 26},
    };
    // The three flags are printed with a failure, so "110" names the case with key and orientation
    // set and the web view flag off.
    for (const auto& c : cases)
        EXPECT_EQ(AppDelegate::orientationMask(c.key, c.orientation, c.webView), c.mask)
            << c.key << c.orientation << c.webView;
}

// Follows one round trip between the two windows. Showing makes the engine's window key and keeps
// the device awake; hiding has to undo both, pause the engine, hide its view and announce the
// pause to video players once.
TEST_F(FrameTest, ShowThenHideKovexWindow) {
    auto delegate = boot();
    int pauses = 0;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(kPauseVRvideoNotification, nullptr,
                                                                           [&](const NSNotification&) { ++pauses; });
    delegate->showKovexWindow();
    EXPECT_TRUE(delegate->kovexWindow()->isKeyWindow());
    EXPECT_TRUE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    delegate->hideKovexWindow();
    // The observer refers to the local counter, so it is removed before the test ends.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    const auto& engine = *delegate->kovexController();
    EXPECT_TRUE(engine.paused());
    EXPECT_EQ(pauses, 1);
    EXPECT_TRUE(delegate->kovexWindow()->rootViewController()->view()->isHidden());
    EXPECT_FALSE(UIApplication::sharedApplication()->isIdleTimerDisabled());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    // The orientation rule: the engine window is not key now, portrait only.
    OrientationsManeger::getInstance()->setOrientation(true);
    auto& app = *UIApplication::sharedApplication();
    // The shared orientation flag is on for both questions, so the different answers come from
    // which window is key: 2 for the engine's and 24 for the application's.
    EXPECT_EQ(delegate->applicationSupportedInterfaceOrientationsForWindow(app, delegate->kovexWindow()), 2u);
    EXPECT_EQ(delegate->applicationSupportedInterfaceOrientationsForWindow(app, delegate->window()), 24u);
    // The orientation flag lives in a shared object, so it is put back for the tests that follow.
    OrientationsManeger::getInstance()->setOrientation(false);
}

// The terminal names the screen that shows at each switch: the engine's on
// every entry, the application's on every return, though neither appears
// anew after the first time.
TEST_F(FrameTest, EachWindowSwitchNamesTheScreenThatShows) {
    auto delegate = boot();
    std::vector<std::string> lines;
    // Installed after boot, so the screens named during the start do not count.
    setActivityLogSink([&](const std::string& line) { lines.push_back(line); });
    // Returns the screen lines gathered since the last call and then empties the list, so each
    // check sees the effect of one switch. rfind with position 0 tests for a prefix.
    const auto screens = [&] {
        std::vector<std::string> named;
        for (const auto& line : lines)
            if (line.rfind("screen ", 0) == 0) named.push_back(line);
        lines.clear();
        return named;
    };
    // Graphics not started, the engine's window holds its splash.
    const std::vector<std::string> entry{"screen SplashScreenController"};
    const std::vector<std::string> back{"screen PlainRecommendRoot"};
    // The second round matters most: both screens have been shown before by then, so a name tied
    // to first appearance would be missing.
    for (int round = 0; round < 2; ++round) {
        delegate->showKovexWindow();
        EXPECT_EQ(screens(), entry) << round;
        delegate->hideKovexWindow();
        EXPECT_EQ(screens(), back) << round;
    }
    // The sink refers to the local vector and has to go before that does.
    setActivityLogSink({});
}

TEST_F(FrameTest, TwoPositiveMessageChecksMakeOneDot) {
    auto delegate = boot();
    // The replies are handed straight to the handler, so the result does not depend on when a
    // request would have been answered.
    delegate->newMessageReply(Value::dict({{"code", 200}, {"ok", true}}));
    delegate->newMessageReply(Value::dict({{"code", 200}, {"ok", true}}));
    const auto& mineButton = delegate->tabbarVC()->barButtonArray().back();
    long dots = 0;
    // Counts how often the badge view occurs among the button's subviews; a second positive reply
    // must not add it again.
    for (const auto& subview : mineButton->subviews()) dots += subview == delegate->badgeView();
    EXPECT_EQ(dots, 1);
    // 375 / 6 is 62.5, the middle of a button 125 wide, and 8 more puts the dot at x = 70.5, just
    // right of the centre.
    EXPECT_EQ(delegate->badgeView()->frame(), CGRectMake(375.0 / 6 + 8, 8, 10, 10));
    // A negative reply clears the flag on the mine screen but leaves the dot standing. The dot
    // goes when the no-new-message notification is posted.
    delegate->newMessageReply(Value::dict({{"code", 200}, {"ok", false}}));
    EXPECT_TRUE(delegate->badgeView());
    EXPECT_FALSE(delegate->mineVc()->hasNewNessage());
    NSNotificationCenter::defaultCenter()->postNotificationName(kNoNewMessageNotification, nullptr);
    EXPECT_FALSE(delegate->badgeView());
}

// The answer is true as soon as one of the social handlers takes the address. The wx and wb
// schemes each find a taker, and an ordinary web address finds none. Two delegate entry points are
// used, one with the source application and one without.
TEST_F(FrameTest, SocialURLRoutingAnswersWhetherOneAccepted) {
    auto delegate = boot();
    auto& app = *UIApplication::sharedApplication();
    EXPECT_TRUE(delegate->applicationHandleOpenURL(app, "wx0000000000000000://oauth?code=1"));
    EXPECT_TRUE(delegate->applicationHandleOpenURL(app, "wb000000000://response"));
    EXPECT_FALSE(delegate->applicationOpenURLSourceApplicationAnnotation(app, "https://elsewhere/", "", Value()));
}

// Walks the AR button through its whole life: the prompt while the pack is missing, the indicator,
// a real download and unzip, the first opening that starts the engine, and a second opening that
// resumes it.
TEST_F(FrameTest, ARButtonPromptsDownloadsAndStartsTheEngineOnce) {
    auto delegate = boot();
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(delegate->tabbarVC()->viewControllers()[0]);
    auto screen = std::dynamic_pointer_cast<PlainRecommendRoot>(navigation->viewControllers()[0]);
    ASSERT_TRUE(screen);
    screen->downLoadWonder();
    // Taking the last of an empty list would be undefined, so an empty list becomes null and the
    // assertion below reports it.
    auto alert = UIAlertView::visibleAlerts().empty() ? nullptr : UIAlertView::visibleAlerts().back();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), 1);
    // The real download of the pack from the service, its progress shown
    // on the indicator, then unzipped before the button comes back.
    std::vector<double> progress;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        kDownloadTaskStatusChangeNotification, nullptr, [&](const NSNotification& n) {
            // Pause and other reports are skipped, so the list holds just the progress values of a
            // running download.
            if (n.userInfo["status"].stringValue() == "download")
                progress.push_back(n.userInfo["progress"].doubleValue());
        });
    // The indicator only moves forward.
    const auto post = [](double p) {
        // Progress travels as text, so 0.5 is sent as "0.500000".
        NSNotificationCenter::defaultCenter()->postNotificationName(
            kDownloadTaskStatusChangeNotification, nullptr,
            Value::dict({{"videoID", "ARRESOURCE"},
                         {"status", "download"},
                         {"progress", NSString::stringWithFormat("%f", p)}}));
    };
    post(0.5);
    // The indicator counts as begun one second after the first progress, so 1.1 s carries it just
    // past that point.
    clock_->advance(1.1);
    EXPECT_TRUE(screen->indicator()->isBegun());
    post(0.25);
    // The report of 0.25 came after 0.5 and is ignored, so the value stays where it was.
    EXPECT_DOUBLE_EQ(screen->indicator()->progress(), 0.5);
    // Drops the two values posted by hand, so that what is checked later came from the real
    // download.
    progress.clear();

    alert->clickButtonAtIndex(1);
    auto manager = DownloadManager::sharedDownloadManager();
    EXPECT_EQ(manager->downloadedFilePath(screen->model()), Sandbox::cachesPath() + "/downLoad/gs61.zip");
    // The button is disabled from the moment the download is accepted; its return is the signal
    // the loop below waits for.
    EXPECT_FALSE(screen->arItem()->isEnabled());
    // At most 200 rounds of 0.2 s, which is 40 s of virtual time. The loop ends as soon as the
    // button is enabled, and the checks after it fail if that did not happen.
    for (int i = 0; i < 200 && !screen->arItem()->isEnabled(); ++i) clock_->advance(0.2);
    NSNotificationCenter::defaultCenter()->removeObserver(token);
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_FALSE(screen->indicator()->isBegun());
    EXPECT_TRUE(screen->arItem()->isEnabled());
    // The button comes back after the unzipping and not merely after the transfer, so the unpacked
    // folder has to exist by now.
    EXPECT_TRUE(std::filesystem::is_directory(documents() + "/DownVRZip.app/gs6"));
    EXPECT_TRUE(Utils::loadDataFrom("downloadFinish").containsKey("ARRESOURCE"));

    // Camera access is granted beforehand, so the next press opens the scene and does not stop at
    // the system's prompt.
    AVCaptureDevice::setAuthorizationStatusForMediaType(AVMediaTypeVideo, AVAuthorizationStatusAuthorized);
    // The engine's screen is named once as the scene opens, though its
    // start puts it into the window before the window shows.
    std::vector<std::string> lines;
    setActivityLogSink([&](const std::string& line) {
        if (line.rfind("screen ", 0) == 0) lines.push_back(line);
    });
    screen->downLoadWonder();
    // Comparing the whole list catches a second line for the same screen as well as a missing one.
    EXPECT_EQ(lines, std::vector<std::string>{"screen KovexDefaultViewController"});
    setActivityLogSink({});
    EXPECT_TRUE(delegate->kovexWindow()->isKeyWindow());
    EXPECT_TRUE(delegate->kovexController()->engineUIReady());
    EXPECT_FALSE(delegate->kovexController()->paused());
    delegate->hideKovexWindow();
    EXPECT_TRUE(delegate->kovexController()->paused());
    screen->downLoadWonder();
    // The second opening has to take the engine out of the pause that hiding put it in.
    EXPECT_FALSE(delegate->kovexController()->paused());
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->boolForKey("VRFirst"));
}

// The camera not yet decided: the press asks the system's prompt and opens
// nothing, whatever the answer; once allowed, the next press opens the
// scene, and once refused the next one only tells where to allow it.
TEST_F(FrameTest, ThePressThatAsksForTheCameraOnlyAsks) {
    auto delegate = boot();
    auto navigation = std::dynamic_pointer_cast<UINavigationController>(delegate->tabbarVC()->viewControllers()[0]);
    auto screen = std::dynamic_pointer_cast<PlainRecommendRoot>(navigation->viewControllers()[0]);
    ASSERT_TRUE(screen);
    // The pack counts as there when its downloaded file is.
    std::filesystem::create_directories(Sandbox::cachesPath() + "/downLoad");
    // One byte is enough, because the presence of the file is what decides here; the pack is not
    // unzipped in this test.
    std::ofstream(Sandbox::cachesPath() + "/downLoad/gs61.zip").put('\0');
    // Refusal comes first, as it leaves the application's window in front for the next round. The
    // allowed round opens the scene and has to hide it again.
    for (const bool allow : {false, true}) {
        SCOPED_TRACE(allow ? "allowed" : "not allowed");
        // Puts the camera back to undecided; otherwise the second round would start with the
        // refusal of the first and not ask.
        AVCaptureDevice::resetAuthorization();
        std::function<void(bool)> answer;
        int asked = 0;
        // The prompt keeps the reply function and does not call it, so the test can look at the
        // screen while the question is still open and answer later.
        AVCaptureDevice::setAccessPrompt([&](const std::string&, std::function<void(bool)> reply) {
            ++asked;
            answer = std::move(reply);
        });
        screen->downLoadWonder();
        clock_->advance(0.1);
        ASSERT_EQ(asked, 1);
        EXPECT_TRUE(delegate->window()->isKeyWindow()) << "nothing opens while the prompt shows";
        // Answering is a step of its own: even a yes must not open the scene by itself, and the
        // time given after it would let a delayed opening show.
        answer(allow);
        clock_->advance(0.1);
        EXPECT_TRUE(delegate->window()->isKeyWindow()) << "the press that asked opens nothing";
        EXPECT_EQ(AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo),
                  allow ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied);
        // The second press meets a camera that is already decided. It opens the scene when access
        // was allowed and otherwise leaves the application's window key, without asking again.
        screen->downLoadWonder();
        clock_->advance(0.1);
        EXPECT_EQ(asked, 1) << "a decided camera is not asked again";
        EXPECT_EQ(delegate->kovexWindow()->isKeyWindow(), allow);
        if (allow) delegate->hideKovexWindow();
    }
    // The authorization belongs to the class and outlives this test, so it is reset for the next
    // one.
    AVCaptureDevice::resetAuthorization();
}

// A pack that finishes (or stops) within a second of its first progress:
// the indicator's delayed "begun" step must not run after the end, or every
// base screen shown later keeps its AR button disabled under an empty
// indicator.
TEST_F(FrameTest, APackEndingWithinASecondOfItsFirstProgressLeavesTheARButtonEnabled) {
    auto delegate = boot();
    auto recommend = std::dynamic_pointer_cast<UINavigationController>(delegate->tabbarVC()->viewControllers()[0]);
    auto screen = std::dynamic_pointer_cast<PlainRecommendRoot>(recommend->viewControllers()[0]);
    ASSERT_TRUE(screen);
    auto centre = NSNotificationCenter::defaultCenter();
    // Posts a first progress report for the pack by hand, so the moment it ends can be set to less
    // than a second later.
    const auto progress = [&] {
        centre->postNotificationName(
            kDownloadTaskStatusChangeNotification, nullptr,
            Value::dict({{"videoID", "ARRESOURCE"}, {"status", "download"}, {"progress", "0.5"}}));
    };
    // Two ways for a download to end, by the finish notification or by a pause report. They arrive
    // under different notification names, so both paths have to cancel the delayed step.
    struct Case {
        const char* end;
        std::function<void()> post;
    };
    const Case cases[] = {
        {"finish",
         [&] {
             centre->postNotificationName(kDownloadFinishNotification, nullptr,
                                          Value::dict({{"videocode", "ARRESOURCE"}}));
         }},
        {"pause",
         [&] {
             centre->postNotificationName(kDownloadTaskStatusChangeNotification, nullptr,
                                          Value::dict({{"videoID", "ARRESOURCE"}, {"status", "pause"}}));
         }},
    };
    // The end comes 0.3 s after the first progress, and another 1.5 s takes the clock to 1.8 s,
    // past the one-second mark where a step still pending would have run. The second pass also
    // shows that the indicator can start again after an end.
    for (const Case& c : cases) {
        progress();
        clock_->advance(0.3);
        c.post();
        clock_->advance(1.5);
        EXPECT_FALSE(screen->indicator()->isBegun()) << c.end;
        EXPECT_TRUE(screen->arItem()->isEnabled()) << c.end;
        EXPECT_FALSE(screen->indicator()->superview()) << c.end;
    }
    // A download still running a second later is marked begun as before.
    progress();
    // The counterpart: with no end posted, the delayed step has to run, so cancelling must not
    // reach a download that started later.
    clock_->advance(1.1);
    EXPECT_TRUE(screen->indicator()->isBegun());
    EXPECT_FALSE(screen->arItem()->isEnabled());
}

// With 76 frames a cycle takes 77 ticks: the first keeps frame 0, the next 75 go on to frame 75,
// and one more returns to 0 and counts the repeat.
TEST(Sprite, SplashLoopTickSequence) {
    auto sprite = std::make_shared<XYSpriteView>(CGRectMake(0, 0, 44, 58));
    // A repeat count of 0 does not end the loop: the sprite goes on into a second cycle below.
    sprite->formatImgCountRepeatCount("img_splash_%d.png", 76, 0);
    sprite->showImgWithIndex(0);
    sprite->start();
    std::vector<long long> cursor;
    // cursor[i] holds the frame after tick i + 1, hence the shift by one between the indexes and
    // the ticks below. 79 ticks cover one full cycle and the first two of the next.
    for (int tick = 1; tick <= 79; ++tick) {
        sprite->updateTimer(0.035);
        cursor.push_back(sprite->curImageIndex());
    }
    EXPECT_EQ(cursor[0], 0);    // the first tick keeps frame 0
    EXPECT_EQ(cursor[1], 1);    // tick 2 shows frame 1
    EXPECT_EQ(cursor[75], 75);  // tick 76 shows frame 75
    EXPECT_EQ(cursor[76], 0);   // tick 77: end of cycle, back to 0
    EXPECT_EQ(cursor[77], 0);   // tick 78 shows frame 0 again
    EXPECT_EQ(cursor[78], 1);
    EXPECT_EQ(sprite->curRepeatCount(), 1);
}

TEST(Sprite, RangeChecksAndFiniteRepeat) {
    auto sprite = std::make_shared<XYSpriteView>(CGRectMake(0, 0, 1, 1));
    sprite->formatImgCountRepeatCount("f%d.png", 4, 2);
    // Four images have the indexes 0 to 3, so an end of 4 is refused and the old end of 3 stays in
    // force.
    EXPECT_FALSE(sprite->setFromIndexToindex(0, 4));
    EXPECT_EQ(sprite->toIndex(), 3);
    struct Finish : XYSpriteDelegate {
        int finished = 0;
        void spriteFinished(XYSpriteView&) override { ++finished; }
    };
    auto delegate = std::make_shared<Finish>();
    sprite->setDelegate(delegate);
    sprite->start();
    // A pass over four frames takes five ticks, so two repeats are done after 10. The other 10
    // show that a stopped sprite does not report its finish again.
    for (int i = 0; i < 20; ++i) sprite->updateTimer(0.1);
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(sprite->state(), XYSpriteStateStopped);
    sprite->setIsTransformLR(true);
    sprite->setIsTransformUD(true);
    // Mirroring left to right turns the x scale to -1 and mirroring up and down does the same for
    // y, so both flags together have to combine in one transform.
    EXPECT_EQ(sprite->layer()->transform(), CATransform3DMakeScale(-1, -1, 1));
}

// -1 at either end selects the whole list; a paused sprite keeps its frame
// and resumes at its cursor.
TEST(Sprite, WholeListRangesAndPauseResumesAtTheCursor) {
    auto sprite = std::make_shared<XYSpriteView>(CGRectMake(0, 0, 1, 1));
    sprite->formatImgCountRepeatCount("f%d.png", 3, 0);
    // -1 is the one negative value with a meaning; -2 is refused.
    EXPECT_FALSE(sprite->setFromIndexToindex(-2, 0));
    // -1 as the end means the whole list backwards: from 3, the number of images, down to 0. The 2
    // given as the start is not used.
    ASSERT_TRUE(sprite->setFromIndexToindex(2, -1));
    EXPECT_EQ(sprite->fromIndex(), 3);
    EXPECT_EQ(sprite->toIndex(), 0);
    EXPECT_TRUE(sprite->isReverseOrder());
    // -1 as the start means the whole list forwards, from 0 to 3, and the order flag has to be
    // cleared again.
    ASSERT_TRUE(sprite->setFromIndexToindex(-1, 0));
    EXPECT_EQ(sprite->fromIndex(), 0);
    EXPECT_EQ(sprite->toIndex(), 3);
    EXPECT_FALSE(sprite->isReverseOrder());

    sprite->start();
    sprite->updateTimer(0.1);  // cursor 0 is the previous tick's: frame 0 stays
    sprite->updateTimer(0.1);
    EXPECT_EQ(sprite->curImageIndex(), 1);
    sprite->pause();
    // Ticks keep arriving while the sprite is paused; they must move neither the frame nor the
    // cursor.
    for (int i = 0; i < 5; ++i) sprite->updateTimer(0.1);
    EXPECT_EQ(sprite->curImageIndex(), 1);
    // The cursor for the next frame runs one ahead of the one shown: frame 1 is up and 2 is due,
    // which is where playing resumes.
    EXPECT_EQ(sprite->nameIndex(), 2);
    sprite->start();
    sprite->updateTimer(0.1);
    EXPECT_EQ(sprite->curImageIndex(), 2);
    sprite->updateTimer(0.1);  // end of the cycle: the end frame is past the list
    EXPECT_EQ(sprite->curImageIndex(), 0);
    EXPECT_EQ(sprite->nameIndex(), 0);
    // The wrap counts one repeat, and with a repeat count of 0 the sprite goes on playing.
    EXPECT_EQ(sprite->curRepeatCount(), 1);
    EXPECT_EQ(sprite->state(), XYSpriteStatePlaying);
}

// A second sprite under a key takes the first one's place: the manager no
// longer steps the first.
TEST(Sprite, ASecondSpriteUnderAKeyReplacesTheFirst) {
    auto manager = XYSpriteManager::sharedInstance();
    // The manager is shared across the process, so sprites left in it would upset the count at the
    // end.
    manager->clearAllSprites();
    auto make = [] {
        auto sprite = std::make_shared<XYSpriteView>(CGRectMake(0, 0, 1, 1));
        sprite->formatImgCountRepeatCount("f%d.png", 5, 0);
        sprite->start();
        return sprite;
    };
    auto first = make(), second = make();
    manager->setSprite("key", first);
    // Two rounds are needed to see a change, since the first tick after a start keeps frame 0 and
    // the second goes to frame 1.
    manager->updateSprites();
    manager->updateSprites();
    EXPECT_EQ(first->curImageIndex(), 1);
    manager->setSprite("key", second);
    manager->updateSprites();
    manager->updateSprites();
    // Still 1 after two more rounds, so the first sprite is no longer stepped, although it is
    // alive and was not paused.
    EXPECT_EQ(first->curImageIndex(), 1);
    EXPECT_EQ(second->curImageIndex(), 1);
    EXPECT_EQ(manager->sprites().size(), 1u);
    // Takes the second sprite out of the shared manager, so later tests start with an empty one.
    manager->clearAllSprites();
}

}  // namespace
