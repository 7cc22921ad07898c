// Alerts and action sheets: buttons numbered as on the device, answered by
// index (the user's tap reaching the delegate with the index and the
// alert's tag) or by a tap on the button drawn for it, dismissed from code
// without a click, and recorded; the card shows in a window of its own in
// front of the application's, drawn on the screen.
#include "platform/uikit/Drawing.h"
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <memory>
#include <string>
#include <vector>

namespace {

// A screen that tells its alerts apart by tag, as the application's do.
class Screen : public UIAlertViewDelegate, public UIActionSheetDelegate {
public:
    // Each callback adds one line of text with the alert's tag and the button index, so comparing
    // the whole vector checks which callbacks came, in what order and with what arguments.
    void alertViewClickedButtonAtIndex(UIAlertView& alert, long index) override {
        events.push_back("clicked tag " + std::to_string(alert.tag()) + " button " + std::to_string(index));
    }
    void alertViewWillDismissWithButtonIndex(UIAlertView& alert, long index) override {
        events.push_back("willDismiss tag " + std::to_string(alert.tag()) + " button " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView& alert, long index) override {
        events.push_back("didDismiss tag " + std::to_string(alert.tag()) + " button " + std::to_string(index));
    }
    // The line holds the title looked up from the index, not the index itself, so a wrong
    // numbering of the sheet's buttons shows up as a wrong title.
    void actionSheetClickedButtonAtIndex(UIActionSheet& sheet, long index) override {
        events.push_back("sheet clicked " + sheet.buttonTitleAtIndex(index));
    }
    std::vector<std::string> events;
};

#if defined(__SANITIZE_ADDRESS__)
// An alert and an action sheet still showing when the program ends: the
// program's end, in a child process, finds nothing leaked (LeakSanitizer's
// check at exit would make the exit status non-zero and name the leak).
void EndWithAnAlertAndASheetShowing() {
    UIApplication::sharedApplication();
    auto screen = std::make_shared<Screen>();
    // The temporary pointer is gone at the end of this statement, so from here on the alert lives
    // only because it is showing. The sheet below is shown the same way.
    std::make_shared<UIAlertView>("提示", "是否下载", screen, "取消", std::vector<std::string>{"下载", "稍后"})->show();
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->setHidden(false);
    std::make_shared<UIActionSheet>("分享", screen, "取消", "删除", std::vector<std::string>{"微信"})
        ->showInView(window);
    // std::exit does not unwind this function: screen and window are still held by its locals when
    // the statics are destroyed and the leak check runs. A leak turns the 0 into another status,
    // which is what the test looks at.
    std::exit(0);
}

TEST(UIAlertViewDeathTest, AProgramEndingWithAnAlertShowingLeaksNothing) {
    // In this style the child process starts the test program anew and runs only this test up to
    // the death statement, so no alerts or windows of other tests are carried into it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(EndWithAnAlertAndASheetShowing(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(UIAlertViewTest, AnAnswerByIndexReachesTheDelegateWithTheIndexAndTag) {
    UIKitHarness h;
    auto screen = std::make_shared<Screen>();
    auto alert = std::make_shared<UIAlertView>("提示", "是否下载", screen, "取消", std::vector<std::string>{"下载"});
    alert->setTag(1);
    // The cancel title takes index 0 and the other titles follow from 1, in the order they were
    // given, so the single other button here is number 1.
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "下载");
    alert->show();
    alert.reset();  // a showing alert keeps itself

    ASSERT_NE(h.frontAlert(), nullptr);
    EXPECT_EQ(h.frontAlert()->message(), "是否下载");
    ASSERT_TRUE(h.answerAlert(1));
    // One answer gives three callbacks in a fixed order: the click, then will dismiss, then did
    // dismiss, each with the same index.
    EXPECT_EQ(screen->events, (std::vector<std::string>{"clicked tag 1 button 1", "willDismiss tag 1 button 1",
                                                        "didDismiss tag 1 button 1"}));
    EXPECT_EQ(h.frontAlert(), nullptr);
    // shownAlerts() is a record, not a list of what is on the screen: the alert stays in it after
    // it was answered, while frontAlert() is already null.
    ASSERT_EQ(UIAlertView::shownAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::shownAlerts()[0]->title(), "提示");

    // The result is kept in a variable because both its truth value and its message are checked.
    auto noAlert = h.answerAlert(0);
    EXPECT_FALSE(noAlert);
    EXPECT_NE(std::string(noAlert.message()).find("no alert"), std::string::npos);
}

TEST(UIAlertViewTest, TheFrontAlertIsAnsweredFirstAndCodeDismissesWithoutAClick) {
    UIKitHarness h;
    auto screen = std::make_shared<Screen>();
    auto first =
        std::make_shared<UIAlertView>("提示", "请先登录才能操作哦", screen, "取消", std::vector<std::string>{"登录"});
    first->setTag(0);
    auto second = std::make_shared<UIAlertView>("提示", "该专题暂无可观看视频", screen, "确定");
    // The two tags differ, so the recorded text tells which of the alerts was answered.
    second->setTag(10);
    first->show();
    second->show();
    // Index 1 exists on the first alert but not on the second, which is in front. The refusal
    // shows that an index the front alert lacks is not passed on to the alert behind it, and the
    // next line shows that the front alert is still up.
    EXPECT_FALSE(h.answerAlert(1)) << "the front alert has one button";
    ASSERT_TRUE(h.answerAlert(0));
    EXPECT_EQ(screen->events.front(), "clicked tag 10 button 0");
    EXPECT_EQ(h.frontAlert(), first);

    // Emptied so that the comparison below sees only what the dismissal from code brings: will and
    // did dismiss, with no clicked line before them.
    screen->events.clear();
    first->dismissWithClickedButtonIndexAnimated(0, false);
    EXPECT_EQ(screen->events, (std::vector<std::string>{"willDismiss tag 0 button 0", "didDismiss tag 0 button 0"}));
    EXPECT_FALSE(first->isVisible());
}

TEST(UIActionSheetTest, ButtonsRunDestructiveOthersCancelAndTheAnswerReachesTheDelegate) {
    UIKitHarness h;
    auto screen = std::make_shared<Screen>();
    // The mine screen's photo sheet: no title, no destructive button.
    auto sheet =
        std::make_shared<UIActionSheet>("", screen, "取消", "", std::vector<std::string>{"拍照", "从相册选择"});
    // The other titles come first as 0 and 1 and cancel closes the row as 2, unlike an alert,
    // where cancel is 0. A sheet without a destructive button reports -1 for it.
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"拍照", "从相册选择", "取消"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    auto other = std::make_shared<UIActionSheet>("t", nullptr, "取消", "删除", std::vector<std::string>{"a"});
    // A destructive button moves the others up by one: it is 0, "a" is 1 and cancel is 2.
    EXPECT_EQ(other->buttonTitles(), (std::vector<std::string>{"删除", "a", "取消"}));
    EXPECT_EQ(other->destructiveButtonIndex(), 0);

    sheet->setActionSheetStyle(UIActionSheetStyleBlackTranslucent);
    sheet->showInView(h.window());
    EXPECT_EQ(h.frontActionSheet(), sheet);
    EXPECT_EQ(sheet->shownInView(), h.window());
    // Index 1 is the second of the other titles here, because no destructive button stands before
    // them.
    ASSERT_TRUE(h.answerActionSheet(1));
    EXPECT_EQ(screen->events, (std::vector<std::string>{"sheet clicked 从相册选择"}));
    EXPECT_FALSE(sheet->isVisible());
    // The record keeps the answered sheet. The one named other was made but not shown, so it does
    // not count.
    EXPECT_EQ(UIActionSheet::shownActionSheets().size(), 1u);
}

// The button of the card with that title, in the overlay window.
std::shared_ptr<UIButton> cardButton(const std::shared_ptr<UIView>& root, const std::string& title) {
    // Searches depth first: a subview is looked at itself, then searched inside, before its next
    // sibling. The first button with the title wins, so a title should occur once below the root.
    // Null comes back when there is none.
    for (const auto& view : root->subviews()) {
        // The cast gives null for a view that is not a button, and the test after the semicolon
        // then skips it before its title is read.
        if (auto button = std::dynamic_pointer_cast<UIButton>(view); button && button->currentTitle() == title)
            return button;
        if (auto inside = cardButton(view, title)) return inside;
    }
    return nullptr;
}

// A finger's tap on the middle of the view, sent to the window in front
// (the one a finger on the screen would reach).
void tapInFrontWindow(const std::shared_ptr<UIView>& view) {
    // A failed ASSERT in a void helper leaves only the helper. A null view, as cardButton returns
    // for an unknown title, therefore fails the test here and no tap is sent.
    ASSERT_TRUE(view);
    auto windows = UIApplication::sharedApplication()->windows();
    ASSERT_FALSE(windows.empty());
    // windows() runs from back to front, so the last one is in front. The tap goes to that window
    // whatever window the view is in, so it reaches the view only if nothing covers it.
    const auto& front = windows.back();
    const CGRect b = view->bounds();
    front->tap(view->convertPointToView(CGPointMake(b.size.width / 2, b.size.height / 2), front));
}

// The screen's pixel at a point (the screen is drawn at its scale).
std::uint32_t screenPixel(const UIImage& screen, CGPoint point) {
    // Points become pixels by the screen's scale, cut to whole numbers: at scale 2 the point (10,
    // 10) is the pixel (20, 20). The point must lie on the screen, since the index below is used
    // without a range check.
    const auto x = static_cast<int>(point.x * screen.scale()), y = static_cast<int>(point.y * screen.scale());
    // Pixels are stored row by row: at 640 pixels a row, the pixel (20, 20) is entry 20 * 640 + 20
    // = 12820.
    return screen.argbPixels()[static_cast<std::size_t>(y * screen.pixelWidth() + x)];
}
int brightness(std::uint32_t argb) {
    // The mean of red, green and blue, from 0 to 255, with alpha left out: 0xff808080 gives 384 /
    // 3 = 128.
    return static_cast<int>(((argb >> 16) & 0xff) + ((argb >> 8) & 0xff) + (argb & 0xff)) / 3;
}

TEST(UIAlertViewTest, TheCardIsDrawnInFrontOfTheDimmedScreenAndItsButtonsAnswerIt) {
    UIKitHarness h;
    h.window()->setBackgroundColor(UIColor::whiteColor());
    auto beneath = UIButton::buttonWithType(UIButtonTypeCustom);
    // The button fills the whole window, so a tap that slips through the alert at any place is
    // counted.
    beneath->setFrame(h.window()->bounds());
    int beneathTaps = 0;
    beneath->addActionForControlEvents(UIControl::Action::block([&](const auto&) { ++beneathTaps; }),
                                       UIControlEventTouchUpInside);
    h.addToWindow(beneath);

    struct Case {
        std::vector<std::string> others;
        std::string tapped;
        long expectedIndex;
    };
    // One other title gives a card with two buttons, two give a card with three. Each card is
    // answered once by another button and once by cancel, which is 0 in both.
    const Case cases[] = {
        {{"下载"}, "下载", 1},
        {{"下载"}, "取消", 0},
        {{"拍照", "从相册选择"}, "从相册选择", 2},
        {{"拍照", "从相册选择"}, "取消", 0},
    };
    for (const auto& c : cases) {
        // A new screen and a new alert for each case, so that the first event below belongs to
        // this case's tap.
        auto screen = std::make_shared<Screen>();
        auto alert = std::make_shared<UIAlertView>("提示", "是否下载", screen, "取消", c.others);
        alert->show();
        ASSERT_TRUE(alert->overlayWindow());
        EXPECT_EQ(UIApplication::sharedApplication()->windows().back(), alert->overlayWindow());
        // The card is a direct child of its overlay window, so its frame can be compared with
        // points on the screen below.
        EXPECT_EQ(alert->superview(), alert->overlayWindow());

        // The card in the middle of the screen is light, the screen around it dimmed.
        auto drawn = snapshotScreenToImage();
        ASSERT_TRUE(drawn);
        const CGRect card = alert->frame();
        const CGSize screenSize = h.window()->bounds().size;
        EXPECT_NEAR(card.origin.x + card.size.width / 2, screenSize.width / 2, 1);
        EXPECT_NEAR(card.origin.y + card.size.height / 2, screenSize.height / 2, 1);
        EXPECT_GT(brightness(screenPixel(*drawn, CGPointMake(card.origin.x + 4, card.origin.y + 12))), 230);
        // This corner lies outside the card, over the white window. Undimmed it would be 255 and
        // under an opaque cover close to 0, so a value between 100 and 180 shows that the white
        // still comes through a dark layer.
        const int dimmed = brightness(screenPixel(*drawn, CGPointMake(10, 10)));
        EXPECT_LT(dimmed, 180);
        EXPECT_GT(dimmed, 100);

        tapInFrontWindow(cardButton(alert->overlayWindow(), c.tapped));
        // No tag was set on this alert, hence tag 0.
        EXPECT_EQ(screen->events.front(), "clicked tag 0 button " + std::to_string(c.expectedIndex)) << c.tapped;
        EXPECT_FALSE(alert->isVisible());
        EXPECT_EQ(alert->superview(), nullptr);
        EXPECT_EQ(alert->overlayWindow(), nullptr);
        // The answer takes the card out of its overlay and the overlay out of the window list. The
        // application's window is last again, and the next case starts from the same state.
        EXPECT_EQ(UIApplication::sharedApplication()->windows().back(), h.window());
    }
    EXPECT_EQ(beneathTaps, 0) << "a tap on a card reached the screen beneath it";
}

TEST(UIAlertViewTest, TheCardStaysInTheMiddleAndTheSheetAtTheFootWhenTheScreenTurns) {
    UIKitHarness h;
    auto alert = std::make_shared<UIAlertView>("提示", "是否下载", nullptr, "取消", std::vector<std::string>{"下载"});
    alert->show();
    auto sheet = std::make_shared<UIActionSheet>("", nullptr, "取消", "", std::vector<std::string>{"拍照"});
    sheet->showInView(h.window());
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationLandscapeRight);
    // Read after the turn and from the overlay itself. The ASSERT that follows makes sure the
    // overlay has turned, otherwise the checks below would be measured against upright numbers.
    const CGSize turned = alert->overlayWindow()->bounds().size;
    ASSERT_GT(turned.width, turned.height);
    // Within the two points its whole-point margins share out as it turns.
    const CGRect card = alert->frame();
    EXPECT_NEAR(card.origin.x + card.size.width / 2, turned.width / 2, 2);
    EXPECT_NEAR(card.origin.y + card.size.height / 2, turned.height / 2, 2);
    EXPECT_EQ(sheet->frame().size.width, turned.width);
    // Top plus height equals the screen's height, so the sheet's lower edge sits exactly on the
    // edge of the turned screen.
    EXPECT_EQ(sheet->frame().origin.y + sheet->frame().size.height, turned.height);
    auto cancel = cardButton(sheet, "取消");
    ASSERT_TRUE(cancel);
    // The button was laid out again for the new width, not merely moved: on a screen 480 points
    // wide it would be 464.
    EXPECT_EQ(cancel->frame().size.width, turned.width - 16);
    // The turn was made on the shared application, so the test takes it back itself.
    UIApplication::sharedApplication()->setStatusBarOrientation(UIInterfaceOrientationPortrait);
}

TEST(UIAlertViewTest, TwoButtonsShareARowWithCancelLeftAndMoreAreStackedWithCancelLast) {
    UIKitHarness h;
    auto two = std::make_shared<UIAlertView>("提示", "是否下载", nullptr, "取消", std::vector<std::string>{"下载"});
    two->show();
    auto cancel = cardButton(two, "取消"), other = cardButton(two, "下载");
    ASSERT_TRUE(cancel && other);
    // The same top means one row, and the smaller x puts cancel on the left.
    EXPECT_EQ(cancel->frame().origin.y, other->frame().origin.y);
    EXPECT_LT(cancel->frame().origin.x, other->frame().origin.x);
    // Dismissed so that only one alert is up when the next one shows.
    two->dismissWithClickedButtonIndexAnimated(0, false);

    auto three = std::make_shared<UIAlertView>("", "m", nullptr, "取消", std::vector<std::string>{"a", "b"});
    three->show();
    auto a = cardButton(three, "a"), b = cardButton(three, "b"), c = cardButton(three, "取消");
    ASSERT_TRUE(a && b && c);
    // The place on the card differs from the number: cancel is drawn below "a" and "b" although
    // its index is 0.
    EXPECT_LT(a->frame().origin.y, b->frame().origin.y);
    EXPECT_LT(b->frame().origin.y, c->frame().origin.y);
    // The lowest button ends exactly at the card's lower edge, with no margin left under it.
    EXPECT_EQ(c->frame().origin.y + c->frame().size.height, three->bounds().size.height);
}

TEST(UIActionSheetTest, TheSheetShowsAtTheFootOfTheScreenAndItsButtonsAnswerIt) {
    UIKitHarness h;
    h.window()->setBackgroundColor(UIColor::whiteColor());
    // Each of the four buttons is tapped once, on a sheet of its own, because a tap closes the
    // sheet.
    for (const std::string tapped : {"拍照", "从相册选择", "取消", "删除"}) {
        auto screen = std::make_shared<Screen>();
        auto sheet =
            std::make_shared<UIActionSheet>("", screen, "取消", "删除", std::vector<std::string>{"拍照", "从相册选择"});
        sheet->showInView(h.window());
        ASSERT_TRUE(sheet->overlayWindow());
        const CGSize screenSize = h.window()->bounds().size;
        EXPECT_EQ(sheet->frame().origin.y + sheet->frame().size.height, screenSize.height);
        auto cancel = cardButton(sheet, "取消"), destructive = cardButton(sheet, "删除");
        ASSERT_TRUE(cancel && destructive);
        // The cancel button is the lowest; the destructive one is red.
        for (const auto& title : {"拍照", "从相册选择", "删除"}) {
            auto button = cardButton(sheet, title);
            // Both corners are converted to window coordinates before they are compared. A frame
            // is relative to its own parent, and the buttons need not share one.
            EXPECT_LT(button->convertPointToView(CGPointZero, nullptr).y,
                      cancel->convertPointToView(CGPointZero, nullptr).y);
        }
        double red = 0, green = 0, blue = 0, alpha = 0;
        destructive->currentTitleColor()->getRedGreenBlueAlpha(&red, &green, &blue, &alpha);
        EXPECT_GT(red, 0.9);
        EXPECT_LT(blue, 0.3);

        auto drawn = snapshotScreenToImage();
        ASSERT_TRUE(drawn);
        // A spot four points inside the cancel button's corner, in window coordinates, which
        // screenPixel then takes as a point on the screen.
        const CGPoint cancelOnScreen = cancel->convertPointToView(CGPointMake(4, 4), nullptr);
        EXPECT_GT(brightness(screenPixel(*drawn, cancelOnScreen)), 230);
        EXPECT_LT(brightness(screenPixel(*drawn, CGPointMake(10, 10))), 180);

        tapInFrontWindow(cardButton(sheet, tapped));
        // The whole vector is compared, so a second click would fail too. The title comes back
        // through the sheet's numbering, which proves that the button drawn with a title also has
        // that title's index.
        EXPECT_EQ(screen->events, (std::vector<std::string>{"sheet clicked " + tapped}));
        EXPECT_FALSE(sheet->isVisible());
        EXPECT_EQ(sheet->overlayWindow(), nullptr);
    }
}

}  // namespace
