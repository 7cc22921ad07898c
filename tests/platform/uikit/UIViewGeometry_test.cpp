// View geometry: autoresizing on resize, conversions between views, tags,
// the tree's links and layout passes.
#include "platform/dispatch/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(UIViewGeometry, AutoresizingMasksFollowTheSuperviewsResize) {
    struct Case {
        const char* name;
        unsigned mask;
        CGRect expected;  // child (20, 30, 100, 50) in a 200 x 200 parent grown to 300 x 400
    };
    const Case cases[] = {
        {"none", UIViewAutoresizingNone, CGRectMake(20, 30, 100, 50)},
        {"flexible width", UIViewAutoresizingFlexibleWidth, CGRectMake(20, 30, 200, 50)},
        {"flexible left margin", UIViewAutoresizingFlexibleLeftMargin, CGRectMake(120, 30, 100, 50)},
        {"flexible height and top margin", UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleTopMargin,
         // 200 more points share top 30 and height 50 in proportion: 75 and 125.
         CGRectMake(20, 105, 100, 175)},
        {"both margins share the growth in proportion (20 and 80)",
         UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin, CGRectMake(40, 30, 100, 50)},
        {"width and height", UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight,
         CGRectMake(20, 30, 200, 250)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
        auto child = std::make_shared<UIView>(CGRectMake(20, 30, 100, 50));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(CGRectMake(0, 0, 300, 400));
        EXPECT_EQ(child->frame(), c.expected);
    }

    // Resizes reach grandchildren, and autoresizesSubviews off stops them.
    auto parent = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
    auto child = std::make_shared<UIView>(CGRectMake(0, 0, 200, 200));
    auto grandchild = std::make_shared<UIView>(CGRectMake(0, 0, 200, 10));
    child->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    grandchild->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    parent->addSubview(child);
    child->addSubview(grandchild);
    parent->setBounds(CGRectMake(0, 0, 320, 200));
    EXPECT_EQ(grandchild->frame().size.width, 320);
    child->setAutoresizesSubviews(false);
    parent->setBounds(CGRectMake(0, 0, 100, 200));
    EXPECT_EQ(child->frame().size.width, 100);
    EXPECT_EQ(grandchild->frame().size.width, 320);
}

TEST(UIViewGeometry, ConversionsFollowOriginsBoundsAndTransforms) {
    auto root = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    auto a = std::make_shared<UIView>(CGRectMake(10, 20, 100, 100));
    auto b = std::make_shared<UIView>(CGRectMake(5, 5, 50, 50));
    root->addSubview(a);
    a->addSubview(b);
    EXPECT_EQ(b->convertPointToView({1, 2}, root), CGPointMake(16, 27));
    EXPECT_EQ(root->convertPointToView({16, 27}, b), CGPointMake(1, 2));
    EXPECT_EQ(b->convertRectToView(CGRectMake(0, 0, 10, 10), nullptr), CGRectMake(15, 25, 10, 10));

    // A scrolled bounds origin moves what lies inside.
    a->setBounds(CGRectMake(0, 40, 100, 100));
    EXPECT_EQ(b->convertPointToView({0, 0}, root), CGPointMake(15, -15));
    a->setBounds(CGRectMake(0, 0, 100, 100));

    // A transform turns about the centre; the frame is the bounding box.
    a->setTransform(CGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(a->frame(), CGRectMake(-40, -30, 200, 200));
    EXPECT_EQ(a->convertPointToView({0, 0}, root), CGPointMake(-40, -30));
    EXPECT_EQ(root->hitTestWithEvent({150, 150}, nullptr), a);
}

TEST(UIViewGeometry, TreeLinksTagsAndLayoutPasses) {
    UIApplication::resetSharedApplication();
    auto window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto a = std::make_shared<UIView>(), b = std::make_shared<UIView>(), c = std::make_shared<UIView>();
    b->setTag(5);
    c->setTag(5);
    window->addSubview(a);
    a->addSubview(b);
    window->addSubview(c);
    EXPECT_EQ(b->window(), window);
    EXPECT_EQ(window->viewWithTag(5), b);  // depth first
    a->addSubview(window);                 // a cycle: refused
    EXPECT_EQ(window->superview(), nullptr);

    c->addSubview(b);  // moves it
    EXPECT_EQ(b->superview(), c);
    EXPECT_TRUE(a->subviews().empty());
    window->bringSubviewToFront(a);
    EXPECT_EQ(window->subviews().back(), a);
    window->insertSubviewBelowSubview(a, c);
    EXPECT_EQ(window->subviews().front(), a);

    // A mark for layout is served by the next turn of the run loop.
    struct Counting : UIView {
        int layouts = 0;
        void layoutSubviews() override { ++layouts; }
    };
    auto counting = std::make_shared<Counting>();
    window->addSubview(counting);
    NSRunLoop::mainRunLoop()->runOnce();
    int before = counting->layouts;
    EXPECT_GE(before, 1);
    counting->setNeedsLayout();
    counting->setNeedsLayout();
    NSRunLoop::mainRunLoop()->runOnce();
    EXPECT_EQ(counting->layouts, before + 1);

    // A view that outlives its superview loses the link.
    auto orphan = std::make_shared<UIView>();
    {
        auto parent = std::make_shared<UIView>();
        parent->addSubview(orphan);
    }
    EXPECT_EQ(orphan->superview(), nullptr);
    UIApplication::resetSharedApplication();
}

}  // namespace

// A bar with items settles after one layout pass: its own layout must not
// mark it for layout again (that made the run loop spin for ever).
TEST(UINavigationBarLayout, ItemsDoNotAskForAnotherPass) {
    auto bar = std::make_shared<UINavigationBar>(CGRect{{0, 0}, {320, 44}});
    auto item = std::make_shared<UINavigationItem>("推荐");
    auto left = std::make_shared<UIView>(CGRect{{0, 0}, {30, 30}});
    auto right = std::make_shared<UIView>(CGRect{{0, 0}, {30, 30}});
    item->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(left));
    item->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(right));
    bar->setTopItem(item.get(), false);
    bar->layoutIfNeeded();
    EXPECT_FALSE(bar->needsLayout());
    EXPECT_EQ(left->superview().get(), bar.get());
    EXPECT_EQ(right->superview().get(), bar.get());
    bar->layoutIfNeeded();
    EXPECT_FALSE(bar->needsLayout());
    EXPECT_EQ(right->superview().get(), bar.get());
}
