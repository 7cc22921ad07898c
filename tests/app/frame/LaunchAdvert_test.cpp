// The launch screen's start advertisement: which cached picture shows,
// what the service's answer does to the cache, and the count-down that
// ends the screen whatever the cache holds.
#include "app/frame/DefaultViewController.h"
#include "app/frame/KovexLeadView.h"
#include "app/service/Utils.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"
#include "tests/app/frame/FrameBootFixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Boots the whole application against the local service and checks how the launch screen uses
// guanggao.jpg and guanggao.png in Documents, and how the GetStartAdvs answer changes them. A test
// seeds the cache or the service first, then launch() boots and lets the replies in without moving
// the clock, so the screen can be inspected before its count-down ends at 4 s. A start shows what
// was cached before its own answer came; the effect of that answer is seen after restart() and a
// second launch().
std::string bytesOf(const std::shared_ptr<UIImage>& image, bool jpeg) {
    const auto data = jpeg ? UIImageJPEGRepresentation(image, 1.0) : UIImagePNGRepresentation(image);
    return data ? std::string(data->begin(), data->end()) : std::string();
}

class LaunchAdvertTest : public frametest::FrameBootTest {
protected:
    void SetUp() override {
        // The base class has to run first: it sets the sandbox root under which the archive is
        // then saved.
        FrameBootTest::SetUp();
        Utils::saveDataTo(Value("guide"), kGuideArchive);  // a later start: the launch screen comes first
    }
    std::string cached(const char* name) const { return documents() + "/" + name; }
    bool exists(const char* name) const { return std::filesystem::exists(cached(name)); }
    void cache(const char* name, const std::string& bytes) { writeFile(cached(name), bytes); }

    // Boots to the launch screen and lets its request (and the advert's
    // download) finish; time stands still meanwhile.
    std::shared_ptr<DefaultViewController> launch() {
        // The request leaves during boot, so faults, held replies and cached files must be in
        // place before this call.
        delegate_ = boot();
        // Taken before the wait; the result is null when the root is some other controller, which
        // is why callers assert it.
        auto screen = std::dynamic_pointer_cast<DefaultViewController>(delegate_->window()->rootViewController());
        waitForReplies();
        return screen;
    }
    // Ends one run of the application but keeps the service and the sandbox, so cached files carry
    // over to the next launch. Five seconds outlast the 4 s count-down, so that it does not run on
    // into the next start.
    void restart() {
        clock_->advance(5);
        UIApplication::resetSharedApplication();
        XYSpriteManager::sharedInstance()->clearAllSprites();
    }

    std::shared_ptr<AppDelegate> delegate_;
    // The two pictures differ in size, so a test can tell by the size which cache file is on
    // screen.
    const std::shared_ptr<UIImage> tallRed_ = UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(10, 20));
    const std::shared_ptr<UIImage> wideBlue_ = UIImage::imageWithColor(UIColor::blueColor(), CGSizeMake(30, 10));
};

TEST_F(LaunchAdvertTest, NoCacheShowsNoAdvertThenCachesTheServedOneForTheNextStart) {
    auto screen = launch();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->adview()->isHidden());
    EXPECT_TRUE(exists("guanggao.png")) << "the served advert is cached as PNG";
    EXPECT_FALSE(exists("guanggao.jpg"));

    // The count-down still runs behind the hidden overlay and ends at 4 s.
    std::vector<std::string> shown;
    // The label lags the clock by design of the count: 3 after one second, 2 after two, 1 after
    // three. The fourth step stands outside the loop because the root controller changes there.
    for (int second = 1; second <= 3; ++second) {
        clock_->advance(1);
        shown.push_back(screen->adview()->time_label->text());
        EXPECT_EQ(delegate_->window()->rootViewController(), screen);
    }
    clock_->advance(1);
    // The screen is no longer the window's root here; the test's own pointer keeps its label
    // readable.
    shown.push_back(screen->adview()->time_label->text());
    EXPECT_EQ(shown, (std::vector<std::string>{"3", "2", "1", "0"}));
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->sideViewController());
    const auto label = screen->adview()->time_label;
    EXPECT_DOUBLE_EQ(label->layer()->cornerRadius(), label->frame().size.width / 2);

    restart();
    auto next = launch();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->adview()->isHidden());
    EXPECT_TRUE(next->adview()->ad_imgview->image());
}

TEST_F(LaunchAdvertTest, WithBothCachedTheJpegShowsAndAFailedRequestKeepsBoth) {
    const std::string jpeg = bytesOf(tallRed_, true), png = bytesOf(wideBlue_, false);
    cache("guanggao.jpg", jpeg);
    cache("guanggao.png", png);
    setFault("GetStartAdvs", "status-500");
    auto screen = launch();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->adview()->isHidden());
    ASSERT_TRUE(screen->adview()->ad_imgview->image());
    // 10 by 20 is the JPEG; the PNG would give 30 by 10.
    EXPECT_EQ(screen->adview()->ad_imgview->image()->size(), CGSizeMake(10, 20));
    // The overlay lies over the splash sprite.
    const auto& layers = screen->view()->subviews();
    const auto adAt = std::find(layers.begin(), layers.end(), screen->adview());
    const auto spriteAt = std::find_if(layers.begin(), layers.end(), [](const std::shared_ptr<UIView>& v) {
        return std::dynamic_pointer_cast<XYSpriteView>(v) != nullptr;
    });
    ASSERT_NE(spriteAt, layers.end());
    // Subviews are ordered from back to front, so the later position is the one drawn on top.
    EXPECT_GT(adAt, spriteAt);
    EXPECT_EQ(readFile(cached("guanggao.jpg")), jpeg);
    EXPECT_EQ(readFile(cached("guanggao.png")), png);
    clock_->advance(4);
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->sideViewController());
}

TEST_F(LaunchAdvertTest, AnswerWithoutAnAdvertDeletesTheCache) {
    // An empty list and a list whose one entry has no fields both count as an answer without an
    // advert.
    for (const char* adverts : {R"({"advs": []})", R"({"advs": [{}]})"}) {
        SCOPED_TRACE(adverts);
        restartServiceWithAdverts(adverts);
        // Seeded in each round, since the round before deleted both files.
        cache("guanggao.jpg", bytesOf(tallRed_, true));
        cache("guanggao.png", bytesOf(wideBlue_, false));
        auto screen = launch();
        ASSERT_TRUE(screen);
        EXPECT_FALSE(screen->adview()->isHidden()) << "this start still shows what was cached";
        EXPECT_FALSE(exists("guanggao.jpg"));
        EXPECT_FALSE(exists("guanggao.png"));
        restart();
        auto next = launch();
        ASSERT_TRUE(next);
        EXPECT_TRUE(next->adview()->isHidden());
        // The second run is ended as well, so the next round restarts the service with no
        // application running on it.
        restart();
    }
}

TEST_F(LaunchAdvertTest, UnreachableAdvertPictureKeepsTheOldOne) {
    // Nothing listens on the discard port.
    restartServiceWithAdverts(R"({"advs": [{"advimg": "http://127.0.0.1:9/gone.jpg"}]})");
    const std::string png = bytesOf(wideBlue_, false);
    cache("guanggao.png", png);
    auto screen = launch();
    ASSERT_TRUE(screen);
    // The answer does name an advert, so the cache is not cleared; only the download fails, and
    // the 30 by 10 picture stays.
    EXPECT_EQ(screen->adview()->ad_imgview->image()->size(), CGSizeMake(30, 10));
    EXPECT_EQ(readFile(cached("guanggao.png")), png);
}

TEST_F(LaunchAdvertTest, CorruptCachedPictureShowsNothingAndIsReplaced) {
    cache("guanggao.png", "not a picture");
    auto screen = launch();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->adview()->isHidden());
    EXPECT_FALSE(screen->adview()->ad_imgview->image());
    // exists() would hold for the corrupt file too, so the replacement is proved by decoding it.
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(cached("guanggao.png"))) << "the served advert replaced it";
    clock_->advance(4);
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->sideViewController());
}

TEST_F(LaunchAdvertTest, AReplyAfterTheLaunchScreenHasGoneStillCachesTheAdvert) {
    HTTPReplyHold::holdRepliesTo("GetStartAdvs");
    // launch() would not do here: it waits for replies, and the held one cannot arrive before it
    // is released. It would also return a strong pointer and keep the screen alive.
    delegate_ = boot();
    // Weak, so that the test does not itself prolong the screen's life; the temporary from the
    // cast is gone after this statement.
    std::weak_ptr<DefaultViewController> screen =
        std::dynamic_pointer_cast<DefaultViewController>(delegate_->window()->rootViewController());
    ASSERT_FALSE(screen.expired());
    clock_->advance(4);
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->sideViewController());
    EXPECT_TRUE(screen.expired()) << "the launch screen is gone before the reply comes";
    // One held reply shows that the request was sent and is still unanswered after the screen has
    // gone.
    ASSERT_EQ(HTTPReplyHold::heldCount(), 1u);
    HTTPReplyHold::releaseHeldReplies();
    // Covers both the released reply and the picture download that follows from it.
    waitForReplies();
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(cached("guanggao.png"))) << "cached for the next start";
}

TEST_F(LaunchAdvertTest, ALateAnswerWithoutAnAdvertStillDeletesTheCache) {
    restartServiceWithAdverts(R"({"advs": []})");
    cache("guanggao.jpg", bytesOf(tallRed_, true));
    cache("guanggao.png", bytesOf(wideBlue_, false));
    HTTPReplyHold::holdRepliesTo("GetStartAdvs");
    delegate_ = boot();
    clock_->advance(4);
    EXPECT_EQ(delegate_->window()->rootViewController(), delegate_->sideViewController());
    // The files may only go once the reply is released, by which time the side controller is
    // already the root.
    ASSERT_EQ(HTTPReplyHold::heldCount(), 1u);
    HTTPReplyHold::releaseHeldReplies();
    waitForReplies();
    EXPECT_FALSE(exists("guanggao.jpg"));
    EXPECT_FALSE(exists("guanggao.png"));
}

TEST_F(LaunchAdvertTest, AnAnswerWithoutAListOfAdvertsKeepsTheCache) {
    const std::string jpeg = bytesOf(tallRed_, true);
    // A string, null, a list holding a number, and an object where the list belongs. Compare [{}],
    // which deletes the cache: [5] has no object in it and is treated as a malformed answer.
    for (const char* advs : {R"("none")", "null", "[5]", R"({"advimg": "x"})"}) {
        SCOPED_TRACE(advs);
        cache("guanggao.jpg", jpeg);
        reshapeReply("GetStartAdvs", "advs", advs);
        auto screen = launch();
        ASSERT_TRUE(screen);
        EXPECT_EQ(readFile(cached("guanggao.jpg")), jpeg);
        // No PNG either: none of these answers leads to a download.
        EXPECT_FALSE(exists("guanggao.png"));
        restart();
    }
}

}  // namespace
