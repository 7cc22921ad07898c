// The account screens' own navigation bar, their base screen, the
// image bar button and the tabs' navigation stack, in a key window on the virtual clock.
#include "app/frame/BarButton.h"
#include "app/frame/CustomNavigationController.h"
#include "app/frame/VornBaseViewController.h"
#include "app/frame/VornNavitationBar.h"
#include "app/service/VornHelp.h"
#include "platform/dispatch/VirtualClock.h"
#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITextField.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

namespace {

bool sameColor(const std::shared_ptr<UIColor>& a, const std::shared_ptr<UIColor>& b) {
    return a && b && a->isEqual(*b);
}

class VornBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock_.emplace();
        savedVersion_ = UIDevice::currentDevice()->systemVersion();
    }
    void TearDown() override {
        UIViewController::finishRunningTransitions();
        if (window_) {
            window_->setRootViewController(nullptr);
            window_->setHidden(true);
            window_.reset();
        }
        UIDevice::currentDevice()->setSystemVersion(savedVersion_);
        UIScreen::setMainScreenKind(UIScreenKind::iPhone6);
        UIApplication::resetSharedApplication();
        clock_.reset();
    }
    // A screen shown as the key window's root, with its bar built.
    std::shared_ptr<VornBaseViewController> showScreen(const std::string& title, std::function<void()> goBack) {
        window_ = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        window_->makeKeyAndVisible();
        auto screen = std::make_shared<VornBaseViewController>();
        window_->setRootViewController(screen);
        screen->setNavgationBarTitleGoBack(title, std::move(goBack));
        clock_->settle();
        window_->layoutIfNeeded();
        return screen;
    }
    static long countOf(const std::shared_ptr<UIView>& parent, const std::shared_ptr<UIView>& child) {
        return std::count(parent->subviews().begin(), parent->subviews().end(), child);
    }

    std::optional<VirtualClock> clock_;
    std::shared_ptr<UIWindow> window_;
    std::string savedVersion_;
};

TEST_F(VornBaseTest, BarAndContentGeometryBySystemAndScreen) {
    struct Case {
        const char* version;
        UIScreenKind screen;
        CGFloat top, width, height;
    };
    const Case cases[] = {
        {"6.1", UIScreenKind::iPhone5, 0, 320, 568},
        {"7.0", UIScreenKind::iPhone5, 20, 320, 568},
        {"9.3", UIScreenKind::iPhone6, 20, 375, 667},
        {"9.3", UIScreenKind::iPhone6Plus, 20, 414, 736},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + " at width " + std::to_string(c.width));
        UIDevice::currentDevice()->setSystemVersion(c.version);
        UIScreen::setMainScreenKind(c.screen);
        auto screen = showScreen("登录", [] {});
        const auto& bar = screen->bar();
        ASSERT_TRUE(bar);
        EXPECT_EQ(bar->frame(), CGRectMake(0, c.top, c.width, 52.5));
        EXPECT_TRUE(sameColor(bar->backgroundColor(), UIColor::whiteColor()));
        EXPECT_EQ(bar->superview(), screen->view());
        const CGFloat bottom = c.top + 52.5;
        ASSERT_TRUE(screen->contentView());
        EXPECT_EQ(screen->contentView()->frame(), CGRectMake(0, bottom, c.width, c.height - bottom));
        EXPECT_TRUE(sameColor(screen->contentView()->backgroundColor(), UIColor::clearColor()));
        // The content lies below the bar in the view's order.
        const auto& views = screen->view()->subviews();
        auto content = std::find(views.begin(), views.end(), screen->contentView());
        auto barAt = std::find(views.begin(), views.end(), bar);
        ASSERT_NE(content, views.end());
        EXPECT_LT(content, barAt);

        // The back button (5, 1, 50, 50) is moved by the bar: left edge 20, centred.
        const auto& back = bar->leftButton();
        ASSERT_TRUE(back);
        EXPECT_EQ(back->frame(), CGRectMake(20, 1.25, 50, 50));
        EXPECT_EQ(back->imageForState(UIControlStateNormal), UIImage::imageNamed("ic_common_back_btn"));
        EXPECT_TRUE(back->imageForState(UIControlStateNormal));
        EXPECT_EQ(back->superview(), bar);

        // The title is black in the system font of 20, centred in the bar.
        const auto& label = bar->titleLabel();
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), "登录");
        EXPECT_TRUE(sameColor(label->textColor(), UIColor::blackColor()));
        EXPECT_DOUBLE_EQ(label->font()->pointSize(), 20);
        EXPECT_DOUBLE_EQ(label->center().x, c.width / 2);
        EXPECT_DOUBLE_EQ(label->center().y, 52.5 / 2);
    }
}

TEST_F(VornBaseTest, BackButtonRunsTheBlockAndRebuildingKeepsOneBarAndContent) {
    int first = 0, second = 0;
    auto screen = showScreen("找回密码", [&] { ++first; });
    auto bar = screen->bar();
    auto content = screen->contentView();
    auto firstBack = bar->leftButton();
    window_->tap(firstBack->convertPointToView(CGPointMake(25, 25), nullptr));
    EXPECT_EQ(first, 1);

    // Again: the same bar and content view, a new back button only.
    screen->setNavgationBarTitleGoBack("其他", [&] { ++second; });
    EXPECT_EQ(screen->bar(), bar);
    EXPECT_EQ(screen->contentView(), content);
    EXPECT_EQ(bar->titleLabel()->text(), "找回密码");
    EXPECT_EQ(countOf(screen->view(), content), 1);
    EXPECT_FALSE(firstBack->superview());
    screen->returnMenu();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);

    screen->setReturnBack(nullptr);
    screen->returnMenu();  // no block: nothing happens
    EXPECT_EQ(second, 1);
}

TEST_F(VornBaseTest, ColoursAndClosingTheKeyboard) {
    auto screen = showScreen("注册", [] {});
    auto grey = UIColor::colorWithRedGreenBlueAlpha(241 / 255.0, 241 / 255.0, 241 / 255.0, 1);
    screen->setStatusBarColorBackgroundColor(UIColor::redColor(), grey);
    EXPECT_TRUE(sameColor(screen->view()->backgroundColor(), UIColor::redColor()));
    EXPECT_TRUE(sameColor(screen->bar()->backgroundColor(), UIColor::redColor()));
    EXPECT_TRUE(sameColor(screen->contentView()->backgroundColor(), grey));

    auto field = std::make_shared<UITextField>(CGRectMake(10, 10, 200, 40));
    screen->contentView()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    screen->receiveKeyboard();
    EXPECT_FALSE(field->isFirstResponder());
}

TEST_F(VornBaseTest, BarTitleLabelKeepsTheSizeOfItsOwnFont) {
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    auto bold = UIFont::boldSystemFontOfSize(21);
    const std::string longTitle(200, 'W');
    for (const std::string& title : {std::string("登录"), longTitle}) {
        SCOPED_TRACE(title.size());
        auto bar = VornNavitationBar::initWithFrameWithTitleWithTitleColorWithFont(
            CGRectMake(0, 20, width, 52.5), title, UIColor::blackColor(), UIFont::systemFontOfSize(12));
        const auto& label = bar->titleLabel();
        const CGSize fitted = VornHelp::shareVornHelp()->adjustTextWithBoundSizeWithFontAndLineSpacing(
            title, CGSizeMake(width - 100, 52.5), bold, 0);
        EXPECT_EQ(label->frame().size, fitted);
        EXPECT_LE(label->frame().size.width, width - 100);
        EXPECT_GT(label->frame().size.width, 0);
        EXPECT_EQ(label->center(), CGPointMake(width / 2, 26.25));
        EXPECT_TRUE(label->adjustsFontSizeToFitWidth());
        EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    }
    // Without colour and font the label keeps white bold 21.
    auto plain = VornNavitationBar::initWithFrameWithTitleWithTitleColorWithFont(CGRectMake(0, 0, width, 52.5), "我的",
                                                                                 nullptr, nullptr);
    EXPECT_TRUE(sameColor(plain->titleLabel()->textColor(), UIColor::whiteColor()));
    EXPECT_DOUBLE_EQ(plain->titleLabel()->font()->pointSize(), 21);
    EXPECT_TRUE(plain->titleLabel()->font()->isBold());
}

TEST_F(VornBaseTest, TitleKindsReplaceEachOther) {
    auto image = UIImage::imageNamed("nav_back");
    ASSERT_TRUE(image);
    auto custom = std::make_shared<UIView>(CGRectMake(0, 0, 60, 30));
    auto bar = VornNavitationBar::initWithFrameWithTitleView(CGRectMake(0, 20, 375, 52.5), custom);
    EXPECT_EQ(custom->superview(), bar);
    EXPECT_EQ(custom->frame(), CGRectMake(157.5, 11.25, 60, 30));

    bar->setTitle("推荐");
    EXPECT_FALSE(custom->superview());
    EXPECT_FALSE(bar->titleView());
    ASSERT_TRUE(bar->titleLabel());
    EXPECT_EQ(bar->titleLabel()->superview(), bar);
    EXPECT_EQ(bar->title(), "推荐");

    bar->setTitleImage(image);
    auto label = bar->titleLabel();
    EXPECT_FALSE(label);
    ASSERT_TRUE(bar->titleImageView());
    EXPECT_EQ(bar->titleImageView()->superview(), bar);
    EXPECT_EQ(bar->titleImageView()->image(), image);
    EXPECT_EQ(bar->titleImageView()->frame().size, image->size());
    EXPECT_EQ(bar->titleImageView()->center(), CGPointMake(187.5, 26.25));

    // Back to a text: the label shows on the bar again, the image view is gone.
    auto imageView = bar->titleImageView();
    bar->setTitle("频道");
    EXPECT_FALSE(imageView->superview());
    ASSERT_TRUE(bar->titleLabel());
    EXPECT_EQ(bar->titleLabel()->superview(), bar);
    EXPECT_EQ(bar->titleLabel()->text(), "频道");

    auto withImage = VornNavitationBar::initWithFrameWithTitleImage(CGRectMake(0, 0, 320, 52.5), image);
    ASSERT_TRUE(withImage->titleImageView());
    EXPECT_EQ(withImage->titleImageView()->center(), CGPointMake(160, 26.25));
    EXPECT_TRUE(VornNavitationBar::initWithFrame(CGRectMake(0, 0, 320, 52.5))->subviews().empty());
    EXPECT_TRUE(
        VornNavitationBar::initWithFrameWithTitleImage(CGRectMake(0, 0, 320, 52.5), nullptr)->subviews().empty());
}

TEST_F(VornBaseTest, SideButtonsArePlacedAndReplaced) {
    auto bar = VornNavitationBar::initWithFrame(CGRectMake(0, 20, 375, 52.5));
    auto left = std::make_shared<UIButton>(CGRectMake(0, 0, 40, 30));
    auto right = std::make_shared<UIButton>(CGRectMake(3, 3, 50, 40));
    bar->setLeftButton(left);
    bar->setRightButton(right);
    EXPECT_EQ(left->frame(), CGRectMake(20, 11.25, 40, 30));
    EXPECT_EQ(right->frame(), CGRectMake(320, 6.25, 50, 40));
    EXPECT_EQ(left->superview(), bar);
    EXPECT_EQ(right->superview(), bar);

    auto newLeft = std::make_shared<UIButton>(CGRectMake(0, 0, 30, 30));
    auto newRight = std::make_shared<UIButton>(CGRectMake(0, 0, 30, 30));
    bar->setLeftButton(newLeft);
    bar->setRightButton(newRight);
    EXPECT_FALSE(left->superview());
    EXPECT_FALSE(right->superview());
    EXPECT_EQ(bar->leftButton(), newLeft);
    EXPECT_EQ(bar->rightButton(), newRight);
    EXPECT_EQ(newRight->frame(), CGRectMake(340, 11.25, 30, 30));
    EXPECT_EQ(bar->subviews().size(), 2u);
}

TEST_F(VornBaseTest, GradientRunsBetweenTheColoursInsideTheRect) {
    UIGraphicsBeginImageContext(CGSizeMake(20, 4));
    VornNavitationBar::DrawGradientColorRectPointPointOptionsStartColorEndColor(
        UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 10, 4), CGPointMake(0, 0), CGPointMake(10, 0), 0,
        UIColor::redColor(), UIColor::blueColor());
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(image);
    const UIImagePixel start = image->pixelAt(0, 1), end = image->pixelAt(9, 1), outside = image->pixelAt(15, 1);
    EXPECT_GT(start.red, 220);
    EXPECT_LT(start.blue, 35);
    EXPECT_GT(end.blue, 220);
    EXPECT_LT(end.red, 35);
    EXPECT_EQ(outside.alpha, 0);  // clipped to the rect
    // A null context or colour draws nothing and does not fail.
    VornNavitationBar::DrawGradientColorRectPointPointOptionsStartColorEndColor(
        nullptr, CGRectMake(0, 0, 1, 1), CGPointZero, CGPointZero, 0, UIColor::redColor(), nullptr);
}

TEST(BarButton, ShowsTheNamedImage) {
    auto button = BarButton::button("nav_back");
    ASSERT_TRUE(button->btnImage());
    EXPECT_EQ(button->btnImage(), UIImage::imageNamed("nav_back"));
    EXPECT_EQ(button->imageForState(UIControlStateNormal), button->btnImage());
    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
    auto missing = BarButton::button("no such image");
    EXPECT_FALSE(missing->btnImage());
    EXPECT_FALSE(missing->imageForState(UIControlStateNormal));
}

// The tabs' navigation stack, shown as the key window's root: its edge-swipe
// pop may begin only over a pushed screen that has been shown.
std::shared_ptr<CustomNavigationController> showStack(std::shared_ptr<UIWindow>& window) {
    window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    auto stack = CustomNavigationController::initWithRootViewController(std::make_shared<UIViewController>());
    window->setRootViewController(stack);
    window->makeKeyAndVisible();
    return stack;
}

// What the pop gesture's delegate answers now; false without a delegate.
bool popMayBegin(CustomNavigationController& stack) {
    auto pop = stack.interactivePopGestureRecognizer();
    auto delegate = pop->delegate();
    return delegate && delegate->gestureRecognizerShouldBegin(*pop);
}

TEST_F(VornBaseTest, PopGestureBeginsOnlyOverAShownPushedScreen) {
    auto stack = showStack(window_);
    clock_->settle();
    ASSERT_TRUE(stack->interactivePopGestureRecognizer()->delegate());
    EXPECT_EQ(stack->currentShowVC(), nullptr);
    EXPECT_FALSE(popMayBegin(*stack));  // never on the root

    auto pushed = std::make_shared<UIViewController>();
    stack->pushViewControllerAnimated(pushed, true);
    // Still sliding in: not shown yet, so no pop may start over it.
    EXPECT_NE(stack->currentShowVC(), pushed);
    EXPECT_FALSE(popMayBegin(*stack));
    clock_->advance(kUITransitionDuration);
    EXPECT_EQ(stack->currentShowVC(), pushed);
    EXPECT_TRUE(popMayBegin(*stack));

    stack->popViewControllerAnimated(true);
    clock_->advance(kUITransitionDuration);
    EXPECT_EQ(stack->currentShowVC(), nullptr);
    EXPECT_FALSE(popMayBegin(*stack));
}

TEST_F(VornBaseTest, StackLetsOtherGesturesBegin) {
    auto stack = showStack(window_);
    auto delegate = stack->interactivePopGestureRecognizer()->delegate();
    ASSERT_TRUE(delegate);
    UITapGestureRecognizer tap;
    EXPECT_TRUE(delegate->gestureRecognizerShouldBegin(tap));
}

}  // namespace
