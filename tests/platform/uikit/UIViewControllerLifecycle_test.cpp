// The view lifecycle of controllers shown by a window, pushed and popped by
// a navigation controller, presented and dismissed, and switched by a tab
// bar controller: the calls and their order, with animated transitions
// ending on the virtual clock.
#include "platform/dispatch/VirtualClock.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationBar.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITabBarController.h"
#include "platform/uikit/UIWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Writes each lifecycle call as "name call" to a log shared by all the controllers of a test, so
// that the order between two controllers can be checked and not just the order within one.
class Recorder : public UIViewController {
public:
    Recorder(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}
    void viewDidLoad() override { add("viewDidLoad"); }
    void viewWillAppear(bool) override { add("viewWillAppear"); }
    void viewDidAppear(bool) override { add("viewDidAppear"); }
    void viewWillDisappear(bool) override { add("viewWillDisappear"); }
    void viewDidDisappear(bool) override { add("viewDidDisappear"); }
    void viewWillLayoutSubviews() override { add("viewWillLayoutSubviews"); }
    void viewDidLayoutSubviews() override { add("viewDidLayoutSubviews"); }

private:
    void add(const std::string& what) { log_->push_back(name_ + " " + what); }
    std::string name_;
    std::shared_ptr<Log> log_;
};

// Writes to the same log as the controllers, which fixes where "didShow" falls among their calls.
class NavDelegate : public UINavigationControllerDelegate {
public:
    explicit NavDelegate(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void navigationControllerDidShowViewControllerAnimated(UINavigationController&,
                                                           const std::shared_ptr<UIViewController>& shown,
                                                           bool) override {
        // Uses the title, not the recorder's name; the two agree because make() sets the title to
        // the name.
        log_->push_back("didShow " + shown->title());
    }

private:
    std::shared_ptr<Log> log_;
};

// The calls of one step: the step's own, then those after `advance` seconds.
struct Step {
    const char* name;
    std::function<void()> action;
    // Compared exactly, so a call that is missing, extra or out of order fails the step.
    Log now;
    double advance;
    Log later;
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared application is global state; it is reset before and after each test so that
        // none sees another's windows.
        UIApplication::resetSharedApplication();
        // Fixes the screen at 320 x 568 points, the size that the expected frames below rely on.
        UIScreen::setMainScreenKind(UIScreenKind::iPhone5);
    }
    void TearDown() override { UIApplication::resetSharedApplication(); }

    std::shared_ptr<Recorder> make(const std::string& name) {
        auto c = std::make_shared<Recorder>(name, log);
        c->setTitle(name);
        return c;
    }

    // Runs the steps in order on the same controllers, so each step starts from the state the last
    // one left. The log is cleared before the action and again before the clock moves, which
    // separates the calls made inside the action from those made when the transition ends.
    void run(VirtualClock& clock, const std::vector<Step>& steps) {
        for (const auto& step : steps) {
            // Names the step in a failure message, as all steps share the same checks.
            SCOPED_TRACE(step.name);
            log->clear();
            step.action();
            EXPECT_EQ(*log, step.now);
            log->clear();
            if (step.advance > 0) clock.advance(step.advance);
            // Checked for steps with no advance too: their later list is empty, and so must the
            // log be.
            EXPECT_EQ(*log, step.later);
        }
    }

    // The caller has to keep the returned window for as long as the test needs the controllers on
    // screen.
    std::shared_ptr<UIWindow> showInWindow(const std::shared_ptr<UIViewController>& root) {
        auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        return window;
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
};

// The three calls expected of a controller that comes on screen: the appearance, then one layout
// pass. For "B" they are "B viewWillAppear", "B viewWillLayoutSubviews", "B
// viewDidLayoutSubviews".
Log kAppearLayout(const std::string& n) {
    return {n + " viewWillAppear", n + " viewWillLayoutSubviews", n + " viewDidLayoutSubviews"};
}

Log join(std::initializer_list<Log> parts) {
    Log out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST_F(LifecycleTest, NavigationPushAndPopFollowTheDevicesOrder) {
    VirtualClock clock;
    auto a = make("A"), b = make("B"), c = make("C");
    auto nav = UINavigationController::initWithRootViewController(a);
    auto delegate = std::make_shared<NavDelegate>(log);
    nav->setDelegate(delegate);
    // Declared outside the steps because the first step creates it and the later ones still need
    // it.
    std::shared_ptr<UIWindow> window;

    // The stack goes A, AB, ABC, AB, then back to A. An animated step logs the "did" calls only
    // after the transition time; one without animation logs them all inside the call.
    run(clock,
        {
            {"the window shows the stack",
             [&] { window = showInWindow(nav); },
             join({{"A viewDidLoad"}, kAppearLayout("A"), {"A viewDidAppear", "didShow A"}}),
             0,
             {}},
            {"animated push",
             [&] { nav->pushViewControllerAnimated(b, true); },
             join({{"B viewDidLoad", "A viewWillDisappear"}, kAppearLayout("B")}),
             kUITransitionDuration,
             {"A viewDidDisappear", "B viewDidAppear", "didShow B"}},
            {"push without animation",
             [&] { nav->pushViewControllerAnimated(c, false); },
             join({{"C viewDidLoad", "B viewWillDisappear"},
                   kAppearLayout("C"),
                   {"B viewDidDisappear", "C viewDidAppear", "didShow C"}}),
             0,
             {}},
            {"animated pop",
             [&] { EXPECT_EQ(nav->popViewControllerAnimated(true), c); },
             join({{"C viewWillDisappear"}, kAppearLayout("B")}),
             kUITransitionDuration,
             {"C viewDidDisappear", "B viewDidAppear", "didShow B"}},
            {"pop to the root passes by what lies between",
             [&] {
                 // Puts C back on top so that there is a B between it and the root.
                 nav->pushViewControllerAnimated(c, false);
                 // Drops the calls of this push, which run() would otherwise count as part of the
                 // pop.
                 log->clear();
                 auto popped = nav->popToRootViewControllerAnimated(false);
                 // The popped controllers come back in stack order, lowest first. B is among them,
                 // yet it logs nothing, since it was not on screen.
                 EXPECT_EQ(popped, (std::vector<std::shared_ptr<UIViewController>>{b, c}));
             },
             join(
                 {{"C viewWillDisappear"}, kAppearLayout("A"), {"C viewDidDisappear", "A viewDidAppear", "didShow A"}}),
             0,
             {}},
            {"popping the root does nothing",
             [&] { EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr); },
             {},
             kUITransitionDuration,
             {}},
        });
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->topViewController(), a);
    // Leaving the stack also undoes the links to the container.
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(b->navigationController(), nullptr);
}

TEST_F(LifecycleTest, NavigationStackKeepsControllersAndBarsInPlace) {
    auto a = make("A"), b = make("B"), c = make("C");
    auto nav = UINavigationController::initWithRootViewController(a);
    auto window = showInWindow(nav);
    nav->pushViewControllerAnimated(b, false);
    nav->pushViewControllerAnimated(c, false);

    EXPECT_EQ(c->navigationController(), nav);
    // A controller that is not in the stack pops nothing: C is still on top for the next pop to
    // remove.
    EXPECT_TRUE(nav->popToViewControllerAnimated(make("stranger"), false).empty());
    auto popped = nav->popToViewControllerAnimated(b, false);
    // Must stop the test on failure, since the next line reads the first element.
    ASSERT_EQ(popped.size(), 1u);
    EXPECT_EQ(popped[0], c);

    nav->pushViewControllerAnimated(b, false);  // already in the stack: refused
    EXPECT_EQ(nav->viewControllers().size(), 2u);

    // Replaces the whole stack, the last entry being the top: C returns at the bottom, A moves to
    // the top and B is dropped.
    nav->setViewControllers({c, a});
    EXPECT_EQ(nav->topViewController(), a);
    EXPECT_EQ(a->view()->superview(), nav->view());
    EXPECT_EQ(b->parentViewController(), nullptr);

    // The content sits below the status and navigation bars when it does not
    // reach under them, and fills the container when the bar is hidden.
    a->setEdgesForExtendedLayout(0);
    nav->view()->layoutIfNeeded();
    // Asks for a second pass, so the frame checked is one that holds when layout is repeated.
    nav->view()->setNeedsLayout();
    nav->view()->layoutIfNeeded();
    // The 64 points are the 20 of the status bar and the 44 of the navigation bar.
    EXPECT_EQ(a->view()->frame(), CGRectMake(0, 64, 320, 568 - 64));
    nav->setNavigationBarHidden(true);
    // Hiding the bar moves the content at once, with no layout call in between.
    EXPECT_EQ(a->view()->frame(), CGRectMake(0, 0, 320, 568));
    // Compares addresses: the bar shows the top controller's own item.
    EXPECT_EQ(nav->navigationBar()->topItem(), &a->navigationItem());
}

TEST_F(LifecycleTest, AnEdgePanPopsTheTopControllerButNeverTheRoot) {
    VirtualClock clock;
    auto a = make("A"), b = make("B");
    auto nav = UINavigationController::initWithRootViewController(a);
    auto window = showInWindow(nav);
    // A level drag by one finger in two moves, a short one and then the rest. Advancing the clock
    // by a whole transition lets a pop that was started finish before the stack is checked.
    auto swipeBack = [&](CGPoint from, CGFloat to) {
        auto t = window->touchDown(from);
        window->touchMove(t, {from.x + 12, from.y});
        window->touchMove(t, {to, from.y});
        window->touchUp(t);
        clock.advance(kUITransitionDuration);
    };
    swipeBack({5, 300}, 200);  // at the root: nothing to pop
    EXPECT_EQ(nav->topViewController(), a);

    nav->pushViewControllerAnimated(b, false);
    // Travels 200 points, but from x = 100 and not from the edge.
    swipeBack({100, 300}, 300);  // not from the edge
    EXPECT_EQ(nav->topViewController(), b);
    // The same swipe pops B at the end of the test, so here only the disabled recognizer holds it
    // back.
    nav->interactivePopGestureRecognizer()->setEnabled(false);
    swipeBack({5, 300}, 300);
    EXPECT_EQ(nav->topViewController(), b);
    nav->interactivePopGestureRecognizer()->setEnabled(true);
    // 55 points of a 320 point wide screen; the last swipe covers 295.
    swipeBack({5, 300}, 60);  // not far enough
    EXPECT_EQ(nav->topViewController(), b);
    swipeBack({5, 300}, 300);
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(LifecycleTest, ModalPresentAndDismissRunCompletionsAfterTheTransition) {
    VirtualClock clock;
    auto a = make("A"), m = make("M");
    auto window = showInWindow(a);
    // Present and dismiss differ in their last calls: on presenting, M's viewDidAppear comes
    // before A's viewDidDisappear, while on dismissing the controller that leaves is told first.
    // The completion comes last both times. The refused presentation must not run its completion,
    // so "never" may not appear in the log.
    run(clock,
        {
            {"animated present",
             [&] { a->presentViewControllerAnimatedCompletion(m, true, [&] { log->push_back("presented"); }); },
             join({{"M viewDidLoad", "A viewWillDisappear"}, kAppearLayout("M")}),
             kUITransitionDuration,
             {"M viewDidAppear", "A viewDidDisappear", "presented"}},
            {"a second presentation is refused",
             [&] { a->presentViewControllerAnimatedCompletion(make("X"), false, [&] { log->push_back("never"); }); },
             {},
             0,
             {}},
            {"animated dismiss from the presented controller",
             [&] { m->dismissViewControllerAnimatedCompletion(true, [&] { log->push_back("dismissed"); }); },
             join({{"M viewWillDisappear"}, kAppearLayout("A")}),
             kUITransitionDuration,
             {"M viewDidDisappear", "A viewDidAppear", "dismissed"}},
        });
    // Both ends of the link are cleared, and the views below show that A is back in the window and
    // M is out of it.
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(m->presentingViewController(), nullptr);
    EXPECT_EQ(a->view()->superview(), window);
    EXPECT_EQ(m->view()->superview(), nullptr);
}

TEST_F(LifecycleTest, PresentationLinksTheOutermostControllerAndCoversIt) {
    auto a = make("A"), m = make("M");
    auto nav = UINavigationController::initWithRootViewController(a);
    auto window = showInWindow(nav);
    a->presentViewControllerAnimatedCompletion(m, false);
    // The navigation controller presents; its children see the presentation too.
    EXPECT_EQ(m->presentingViewController(), nav);
    EXPECT_EQ(a->presentedViewController(), m);
    EXPECT_EQ(window->topPresentedViewController(), m);
    // The covered controller's view is taken out of the window, not just hidden behind M.
    EXPECT_EQ(nav->view()->superview(), nullptr);
    EXPECT_EQ(m->view()->frame(), window->bounds());

    // A controller whose view is in no window cannot present.
    auto loose = make("L");
    loose->presentViewControllerAnimatedCompletion(make("Y"), false);
    EXPECT_EQ(loose->presentedViewController(), nullptr);

    // A did not present M itself; the call still reaches the presentation made by the navigation
    // controller around it.
    a->dismissViewControllerAnimatedCompletion(false);
    EXPECT_EQ(nav->view()->superview(), window);
    // With nothing presented, the window answers with its root controller.
    EXPECT_EQ(window->topPresentedViewController(), nav);
}

TEST_F(LifecycleTest, TabSwitchMovesAppearanceAndHidesTheBarForPushedScreens) {
    auto a = make("A"), b = make("B");
    auto nav = UINavigationController::initWithRootViewController(b);
    auto tabs = std::make_shared<UITabBarController>();
    tabs->setViewControllers({a, nav});
    auto window = showInWindow(tabs);
    EXPECT_EQ(tabs->selectedIndex(), 0u);
    EXPECT_EQ(a->tabBarController(), tabs);

    // Drops the calls from showing the window, so that only the switch is compared.
    log->clear();
    tabs->setSelectedIndex(1);
    // B's view is loaded only now, at its tab's first selection. The navigation controller passes
    // the appearance calls on to B, the controller it shows.
    EXPECT_EQ(*log, join({{"B viewDidLoad", "A viewWillDisappear"},
                          kAppearLayout("B"),
                          {"A viewDidDisappear", "B viewDidAppear"}}));
    // An index beyond the two tabs is ignored and the selection stays.
    tabs->setSelectedIndex(7);  // no such tab
    EXPECT_EQ(tabs->selectedIndex(), 1u);

    auto detail = make("D");
    // Set before the push, which is when the bar's visibility is decided.
    detail->setHidesBottomBarWhenPushed(true);
    nav->pushViewControllerAnimated(detail, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    // With the bar hidden, the tab's content takes the full screen height; the pop gives the bar
    // its space back.
    EXPECT_EQ(nav->view()->frame().size.height, 568);
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
    EXPECT_EQ(nav->view()->frame().size.height, 568 - kUITabBarHeight);

    // The badge is set on the item alone; the bar's label for that item has to follow.
    a->tabBarItem()->setBadgeValue("3");
    auto badge = tabs->tabBar()->badgeLabelForItem(a->tabBarItem());
    ASSERT_NE(badge, nullptr);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "3");
}

}  // namespace
