// UIKitHarness: what a UIKit test stands on. Making one installs the
// virtual clock, points the sandbox at a fresh temporary folder, picks the
// screen, and shows a key window of the screen's size; its end takes all
// of that away again, with the records of alerts, sheets and overlays and
// the simulated device's settings, so tests do not see each other.
//
// The user's actions go the way the user's did: taps are touches sent to
// the window at the view's centre (so what covers the view takes them),
// drags move a finger over the scroll view, typing goes key by key
// through the field's delegate, alerts are answered by button index. Each
// action settles the run loop afterwards (due work, layout). Actions
// answer an AssertionResult that says what went wrong:
//
//   UIKitHarness h(UIScreenKind::iPhone6);
//   h.setRootViewController(screen);
//   EXPECT_TRUE(h.tap(h.viewWithText("登录")));
//   EXPECT_TRUE(h.answerAlert(1));
#pragma once

#include "platform/dispatch/VirtualClock.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITableViewIndexPath.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class UIView;
class UIWindow;
class UIViewController;
class UIScrollView;
class UITableView;
class UICollectionView;
class UITextField;
class UITextView;
class UIAlertView;
class UIActionSheet;
class UIImage;

class UIKitHarness
{
public:
    explicit UIKitHarness(UIScreenKind screen = UIScreenKind::iPhone6);
    ~UIKitHarness();
    UIKitHarness(const UIKitHarness&) = delete;
    UIKitHarness& operator=(const UIKitHarness&) = delete;

    const std::shared_ptr<UIWindow>& window() const { return window_; }
    // Makes the controller the window's root and lets it appear and lay out.
    void setRootViewController(const std::shared_ptr<UIViewController>& controller);
    // Adds a plain view to the window (for tests of single views).
    void addToWindow(const std::shared_ptr<UIView>& view);
    const std::string& sandboxPath() const { return sandbox_.path(); }

    // Time.
    VirtualClock& clock() { return clock_; }
    void advance(NSTimeInterval seconds);
    // Runs what is due now and lays the window out.
    void settle();

    // Finding, in the window's tree (depth first, subview order); hidden
    // views are found too.
    std::shared_ptr<UIView> viewWithTag(long tag) const;
    // A label's text, a button's current title, a text field's text or
    // placeholder equal to text; visible views before hidden ones.
    std::shared_ptr<UIView> viewWithText(const std::string& text) const;
    template <typename T>
    std::vector<std::shared_ptr<T>> viewsOfClass() const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& view : allViews())
        {
            if (auto typed = std::dynamic_pointer_cast<T>(view))
                found.push_back(typed);
        }
        return found;
    }
    template <typename T>
    std::shared_ptr<T> viewOfClass() const
    {
        auto found = viewsOfClass<T>();
        return found.empty() ? nullptr : found.front();
    }
    std::vector<std::shared_ptr<UIView>> allViews() const;
    // Whether the view shows: in the window, not hidden (itself or an
    // ancestor), not transparent, and some of it on the screen.
    bool isVisible(const std::shared_ptr<UIView>& view) const;

    // Touches.
    ::testing::AssertionResult tap(const std::shared_ptr<UIView>& view);
    ::testing::AssertionResult tapText(const std::string& text);
    ::testing::AssertionResult tapAt(CGPoint windowPoint);
    // The row is scrolled into view, then tapped as a user's tap selects it.
    ::testing::AssertionResult tapRow(const std::shared_ptr<UITableView>& table, NSIndexPath indexPath);
    ::testing::AssertionResult tapItem(const std::shared_ptr<UICollectionView>& collection, NSIndexPath indexPath);
    // A swipe on the row that shows its delete button, then a tap on it.
    ::testing::AssertionResult swipeToDelete(const std::shared_ptr<UITableView>& table, NSIndexPath indexPath);
    // A finger put down on the middle of the view (a scroll view, a
    // container with a pan) and moved by translation, then lifted.
    ::testing::AssertionResult drag(const std::shared_ptr<UIView>& view, CGVector translation);
    // Drags the content by delta (the finger moves the other way).
    ::testing::AssertionResult scrollBy(const std::shared_ptr<UIScrollView>& scrollView, CGPoint delta);
    // Drags until the content's end shows.
    ::testing::AssertionResult scrollToBottom(const std::shared_ptr<UIScrollView>& scrollView);
    // Pulls the content down by distance from where it rests.
    ::testing::AssertionResult pullDown(const std::shared_ptr<UIScrollView>& scrollView, CGFloat distance);

    // The keyboard. The field is tapped first when it is not being edited.
    ::testing::AssertionResult typeText(const std::shared_ptr<UITextField>& field, const std::string& text);
    ::testing::AssertionResult typeText(const std::shared_ptr<UITextView>& textView, const std::string& text);
    ::testing::AssertionResult deleteBackward(const std::shared_ptr<UITextField>& field, int times = 1);
    // A composing keyboard: marked text, then its commitment as final.
    ::testing::AssertionResult composeText(const std::shared_ptr<UITextField>& field, const std::string& marked);
    ::testing::AssertionResult commitComposition(const std::shared_ptr<UITextField>& field, const std::string& final);
    ::testing::AssertionResult pressReturn(const std::shared_ptr<UITextField>& field);

    // Alerts and sheets.
    std::shared_ptr<UIAlertView> frontAlert() const;
    ::testing::AssertionResult answerAlert(long buttonIndex);
    std::shared_ptr<UIActionSheet> frontActionSheet() const;
    ::testing::AssertionResult answerActionSheet(long buttonIndex);

    // The window drawn as a PNG (in the sandbox when the path is relative).
    ::testing::AssertionResult snapshot(const std::string& path);
    std::shared_ptr<UIImage> snapshotImage() const;

    // A small opaque image of one colour, for pickers and image views.
    static std::shared_ptr<UIImage> testImage(CGSize size = {8, 8});

private:
    ::testing::AssertionResult ensureEditing(const std::shared_ptr<UIView>& field, bool editing);
    static void resetSharedState();

    VirtualClock clock_; // first in, last out: everything below runs on it
    TemporaryFolder sandbox_{"velora-uikit"};
    std::shared_ptr<UIWindow> window_;
};
