// Alerts and action sheets: buttons numbered as on the device, answered by
// index (the user's tap reaching the delegate with the index and the
// alert's tag), dismissed from code without a click, and recorded.
#include "platform/uikit/UIActionSheet.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIWindow.h"
#include "tests/support/uikit/UIKitHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A screen that tells its alerts apart by tag, as the application's do.
class Screen : public UIAlertViewDelegate, public UIActionSheetDelegate {
public:
    void alertViewClickedButtonAtIndex(UIAlertView& alert, long index) override {
        events.push_back("clicked tag " + std::to_string(alert.tag()) + " button " + std::to_string(index));
    }
    void alertViewWillDismissWithButtonIndex(UIAlertView& alert, long index) override {
        events.push_back("willDismiss tag " + std::to_string(alert.tag()) + " button " + std::to_string(index));
    }
    void alertViewDidDismissWithButtonIndex(UIAlertView& alert, long index) override {
        events.push_back("didDismiss tag " + std::to_string(alert.tag()) + " button " + std::to_string(index));
    }
    void actionSheetClickedButtonAtIndex(UIActionSheet& sheet, long index) override {
        events.push_back("sheet clicked " + sheet.buttonTitleAtIndex(index));
    }
    std::vector<std::string> events;
};

TEST(UIAlertViewTest, AnAnswerByIndexReachesTheDelegateWithTheIndexAndTag) {
    UIKitHarness h;
    auto screen = std::make_shared<Screen>();
    auto alert = std::make_shared<UIAlertView>("提示", "是否下载", screen, "取消", std::vector<std::string>{"下载"});
    alert->setTag(1);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "下载");
    alert->show();
    alert.reset();  // a showing alert keeps itself

    ASSERT_NE(h.frontAlert(), nullptr);
    EXPECT_EQ(h.frontAlert()->message(), "是否下载");
    ASSERT_TRUE(h.answerAlert(1));
    EXPECT_EQ(screen->events, (std::vector<std::string>{"clicked tag 1 button 1", "willDismiss tag 1 button 1",
                                                        "didDismiss tag 1 button 1"}));
    EXPECT_EQ(h.frontAlert(), nullptr);
    ASSERT_EQ(UIAlertView::shownAlerts().size(), 1u);
    EXPECT_EQ(UIAlertView::shownAlerts()[0]->title(), "提示");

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
    second->setTag(10);
    first->show();
    second->show();
    EXPECT_FALSE(h.answerAlert(1)) << "the front alert has one button";
    ASSERT_TRUE(h.answerAlert(0));
    EXPECT_EQ(screen->events.front(), "clicked tag 10 button 0");
    EXPECT_EQ(h.frontAlert(), first);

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
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"拍照", "从相册选择", "取消"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    EXPECT_EQ(sheet->destructiveButtonIndex(), -1);
    auto other = std::make_shared<UIActionSheet>("t", nullptr, "取消", "删除", std::vector<std::string>{"a"});
    EXPECT_EQ(other->buttonTitles(), (std::vector<std::string>{"删除", "a", "取消"}));
    EXPECT_EQ(other->destructiveButtonIndex(), 0);

    sheet->setActionSheetStyle(UIActionSheetStyleBlackTranslucent);
    sheet->showInView(h.window());
    EXPECT_EQ(h.frontActionSheet(), sheet);
    EXPECT_EQ(sheet->shownInView(), h.window());
    ASSERT_TRUE(h.answerActionSheet(1));
    EXPECT_EQ(screen->events, (std::vector<std::string>{"sheet clicked 从相册选择"}));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(UIActionSheet::shownActionSheets().size(), 1u);
}

}  // namespace
